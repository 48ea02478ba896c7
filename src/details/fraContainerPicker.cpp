/*
 * Lets the user pick one container from two grids, the inmate's own and the available ones, by
 * mouse, keyboard or a prefix typed in the search box. Open loads both lists and keeps the
 * location and booking number, which Reopen uses again, so Open has to come first. The choice is
 * kept as an id in FSelectedContainerId, where 0 or no value means none, and its change callback
 * updates the grids and emits selectionChanged. Ids and names are read from the current record of
 * each list, so showSelection keeps the records in step with the choice.
 */
#include "fraContainerPicker.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/ui/DataSetModel.h"
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Hides a grid's selection while the choice lies in the other grid.
const char *const kNoSelectionStyle =
    "QTableView { selection-background-color: palette(base); selection-color: palette(text); }";

// Builds a read-only grid with one column, where a whole row is selected at a time. The model is
// owned by the view and goes away with it.
QTableView *containerGrid(QWidget *parent, const char *name, TKvxMSQuery *list) {
    auto *v = new QTableView(parent);
    v->setObjectName(QLatin1String(name));
    auto *model = new ui::DataSetModel(list, v);
    model->setColumns({{QStringLiteral("CONTAINER"), QStringLiteral("Container"), 0}});
    ui::linkView(v, model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->horizontalHeader()->setStretchLastSection(true);
    v->verticalHeader()->hide();
    return v;
}

// Gives 0 for a closed or empty list, so callers that compare the result with a chosen id must
// first make sure that id is not 0.
int currentContainer(const TKvxMSQuery *list) {
    if (!list->isActive() || list->isEmpty()) return 0;
    return int(list->fieldByName(QStringLiteral("CONTAINERID"))->asInteger());
}

// Needs a current record; callers check that first. Trimming lets a stored "A12  " equal a typed
// "A12" in Search.
QString currentName(const TKvxMSQuery *list) {
    return list->fieldByName(QStringLiteral("CONTAINER"))->asString().trimmed();
}

} // namespace

TfraContainerPicker::TfraContainerPicker(const QString &searchCaption, const QString &freeCaption,
                                         QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("fraContainerPicker"));
    FCommon = new TdmPropertyCommon(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *find = new QHBoxLayout;
    auto *caption = new QLabel(searchCaption, this);
    caption->setObjectName(QStringLiteral("lblFindContainer"));
    caption->setWordWrap(true);
    find->addWidget(caption);
    edtFindContainer = new QLineEdit(this);
    edtFindContainer->setObjectName(QStringLiteral("edtFindContainer"));
    find->addWidget(edtFindContainer, 1);
    layout->addLayout(find);
    layout->addWidget(new QLabel(QStringLiteral("In use by this inmate"), this));
    grdInmateContainers = containerGrid(this, "grdInmateContainers", FCommon->qryInmateContainers);
    layout->addWidget(grdInmateContainers, 1);
    layout->addWidget(new QLabel(freeCaption, this));
    grdAvailableContainers = containerGrid(this, "grdAvailableContainers", FCommon->qryAvailableContainers);
    layout->addWidget(grdAvailableContainers, 2);

    // Listeners hear of a change only after the grids show it.
    FSelectedContainerId.OnValueChanged = [this] {
        showSelection();
        emit selectionChanged();
    };
    connect(edtFindContainer, &QLineEdit::textChanged, this, [this] {
        if (!FQuiet) Search();
    });
    for (QTableView *g : {grdInmateContainers, grdAvailableContainers}) {
        g->installEventFilter(this);
        // A click picks the row's container and empties the search box without searching.
        connect(g, &QTableView::pressed, this, [this, g] {
            // clear() emits textChanged at once. Without the flag, Search would see an empty text
            // and call ChooseDefault, replacing the row just clicked. As Search is skipped, the
            // yellow is removed by hand.
            FQuiet = true;
            edtFindContainer->clear();
            edtFindContainer->setStyleSheet(QString());
            FQuiet = false;
            chooseCurrentOf(g);
        });
        // Moving through a grid with the keys picks the row it lands on.
        connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, g] {
            // Search, ChooseDefault and showSelection also move the current row. The focus test
            // keeps such moves from being taken for the user's choice.
            if (g->hasFocus()) chooseCurrentOf(g);
        });
    }
}

// Watches both grids but swallows nothing: the event goes on to the base class, so the grid still
// handles the click or key itself.
bool TfraContainerPicker::eventFilter(QObject *watched, QEvent *event) {
    // A click into a grid picks its row, beside the rows too; Space picks the row a grid is on.
    // Reaching a grid by Tab, or the window coming back to it, leaves the choice as it is.
    const bool clickedInto = event->type() == QEvent::FocusIn &&
                             static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
    // The key must come without modifiers, so Ctrl+Space or Shift+Space picks nothing.
    const bool space = event->type() == QEvent::KeyPress &&
                       static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space &&
                       static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier;
    if (clickedInto || space)
        for (QTableView *g : {grdInmateContainers, grdAvailableContainers})
            if (watched == g) chooseCurrentOf(g);
    return QWidget::eventFilter(watched, event);
}

TKvxMSQuery *TfraContainerPicker::listOf(QTableView *grid) const {
    return grid == grdInmateContainers ? FCommon->qryInmateContainers : FCommon->qryAvailableContainers;
}

// An empty or closed list leaves the earlier choice in place.
void TfraContainerPicker::chooseCurrentOf(QTableView *grid) {
    TKvxMSQuery *list = listOf(grid);
    if (!list->isActive() || list->isEmpty()) return;
    FSelectedContainerId.SetValue(currentContainer(list));
    showSelection(); // the other grid may have held the same number
}

// The connection is set before the lists are opened on it. Neither this method nor Reopen sets a
// choice itself; ChooseDefault does that.
void TfraContainerPicker::Open(db::Connection *connection, int locationId, const QString &bookingNumber) {
    FLocationId = locationId;
    FBookingNumber = bookingNumber;
    FCommon->SetConnection(connection);
    FCommon->OpenContainers(locationId, bookingNumber);
}

void TfraContainerPicker::Reopen() {
    FCommon->OpenContainers(FLocationId, FBookingNumber);
}

bool TfraContainerPicker::IsEmpty() const {
    return FCommon->qryInmateContainers->isEmpty() && FCommon->qryAvailableContainers->isEmpty();
}

int TfraContainerPicker::Selected() const {
    return FSelectedContainerId.HasValue() ? FSelectedContainerId.Value() : 0;
}

// Looks only at the current record of each list and does not search, so it depends on
// showSelection having moved to the chosen row. Gives an empty name when neither record matches.
QString TfraContainerPicker::SelectedName() const {
    const int id = Selected();
    if (!id) return {};
    for (TKvxMSQuery *list : {FCommon->qryInmateContainers, FCommon->qryAvailableContainers})
        if (currentContainer(list) == id) return currentName(list);
    return {};
}

// With inmate rows 14 and 20 the choice becomes 14, whatever is available. If that list is empty,
// the first available container is taken, and if both are empty the choice is cleared.
void TfraContainerPicker::ChooseDefault() {
    // The booking's own container first, so that its items stay together.
    for (TKvxMSQuery *list : {FCommon->qryInmateContainers, FCommon->qryAvailableContainers}) {
        if (list->isActive() && !list->isEmpty()) {
            list->first();
            FSelectedContainerId.SetValue(currentContainer(list));
            showSelection();
            return;
        }
    }
    FSelectedContainerId.ClearValue();
}

// Moves the inmate list to the container and shows its name, but leaves the choice itself
// unchanged. Returns false with the box untouched for id 0, a closed list or a container the
// inmate does not use.
bool TfraContainerPicker::PutInSearchBox(int containerId) {
    TKvxMSQuery *list = FCommon->qryInmateContainers;
    if (!containerId || !list->isActive() || !list->locate(QStringLiteral("CONTAINERID"), containerId))
        return false;
    // Keeps the new text from starting a search.
    FQuiet = true;
    edtFindContainer->setText(currentName(list));
    FQuiet = false;
    return true;
}

// Chooses while the user types. If the first match for "A1" is "A12", that container is chosen and
// the box turns yellow; typing the final "2" makes the match exact and removes the colour.
// Emptying the box goes back to the default.
void TfraContainerPicker::Search() {
    const QString text = edtFindContainer->text();
    if (text.isEmpty()) {
        edtFindContainer->setStyleSheet(QString());
        ChooseDefault();
        return;
    }
    db::LocateOptions prefix;
    prefix.partialKey = true;
    bool exact = false;
    // The inmate's list is tried first and the first match ends the loop. When neither list
    // matches, the earlier choice stays and the box is yellow.
    for (TKvxMSQuery *list : {FCommon->qryInmateContainers, FCommon->qryAvailableContainers}) {
        if (list->isActive() && list->locate(QStringLiteral("CONTAINER"), text, prefix)) {
            FSelectedContainerId.SetValue(currentContainer(list));
            exact = currentName(list) == text;
            break;
        }
    }
    // Yellow while the text names no container exactly.
    edtFindContainer->setStyleSheet(exact ? QString() : QStringLiteral("QLineEdit { background: yellow; }"));
    showSelection();
}

// Disables the controls only; the choice is kept and can still be read.
void TfraContainerPicker::SetReadOnly(bool readOnly) {
    for (QWidget *w :
         std::initializer_list<QWidget *>{edtFindContainer, grdInmateContainers, grdAvailableContainers})
        w->setEnabled(!readOnly);
}

// Brings both lists to the chosen id where they hold it, then highlights one grid at most. With no
// choice, no record is moved and both grids hide their selection.
void TfraContainerPicker::showSelection() {
    const int id = Selected();
    TKvxMSQuery *mine = FCommon->qryInmateContainers, *free = FCommon->qryAvailableContainers;
    for (TKvxMSQuery *list : {mine, free})
        if (id && list->isActive() && currentContainer(list) != id)
            list->locate(QStringLiteral("CONTAINERID"), id);
    // Only the grid that holds the choice shows it.
    const bool inMine = id && currentContainer(mine) == id;
    // If both lists stand on the same id, the inmate's grid wins and the other stays plain.
    const bool inFree = id && !inMine && currentContainer(free) == id;
    grdInmateContainers->setStyleSheet(inMine ? QString() : QLatin1String(kNoSelectionStyle));
    grdAvailableContainers->setStyleSheet(inFree ? QString() : QLatin1String(kNoSelectionStyle));
}
