/*
 * Builds and drives a dialog for handling several inmates at once: search boxes, a grid of the
 * given list, and buttons to mark rows and run the work. The marks are the grid's selected rows,
 * which reopening or sorting the list would lose. Search and Requery therefore go through
 * KeepMarksAround, and the sorter's two callbacks do the same: take the keys to keep, do the work,
 * then hand the keys to AfterRequery. Rows are recognised by UniqueKey, since their numbers
 * change. The run button calls Run and closes the dialog only when that answers true.
 */
#include "GroupCheckInOutForm.h"
#include "HousingGrid.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxGridSortLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UpperCaseValidator.h"
#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The dorm list forgets its choice on Delete or Backspace.
class TDormKeys : public QObject {
public:
    using QObject::QObject;

protected:
    // `watched` is cast without a check, so this filter may be installed only on a LookupCombo.
    // Returning true consumes the key, and the combo does not handle it a second time.
    bool eventFilter(QObject *watched, QEvent *e) override {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
                static_cast<ui::LookupCombo *>(watched)->clearChoice();
                return true;
            }
        }
        return false;
    }
};

} // namespace

// Colours just the Weekener cell, and only when the row's flag is set; other cells get the default
// colours.
ui::GridCellColors GroupWeekenderColors(const QString &field, const ui::GridRowValue &row) {
    ui::GridCellColors c;
    if (ui::sameField(field, "Weekener") && ui::gridFlag(row(QStringLiteral("Weekener")))) {
        c.Brush = ui::gridcolor::Red;
        c.Font = ui::gridcolor::White;
    }
    return c;
}

// `list` is kept as a plain pointer and used by every search, so it must outlive the dialog.
// `name` and `runButton` become object names, so that each form built on this one can have its
// own.
TGroupCheckInOutForm::TGroupCheckInOutForm(QWidget *owner, const char *name, const QString &caption,
                                           db::DataSet *list, const char *runButton,
                                           const QString &runCaption, bool checkOutTime)
    : QDialog(owner), m_list(list) {
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    resize(1024, 740);
    auto *layout = new QVBoxLayout(this);

    // The search.
    auto *search = new QGroupBox(QStringLiteral("Search"), this);
    search->setObjectName(QStringLiteral("grpSearch"));
    auto *grid = new QGridLayout(search);
    const auto box = [this, search](const char *objectName) {
        auto *e = new QLineEdit(search);
        e->setObjectName(QLatin1String(objectName));
        // Enter in a box starts the search; Qt sends returnPressed only while the validator
        // accepts the text.
        e->setValidator(new ui::UpperCaseValidator(e));
        connect(e, &QLineEdit::returnPressed, this, &TGroupCheckInOutForm::Search);
        return e;
    };
    edtLastName = box("edtLastName");
    edtFirstName = box("edtFirstName");
    edtMiddleName = box("edtMiddleName");
    cmbDormCode = new ui::LookupCombo(search);
    cmbDormCode->setObjectName(QStringLiteral("cmbDormCode"));
    cmbDormCode->setToolTip(QStringLiteral("Delete clears the dorm."));
    // Parented to the combo, so the filter lives exactly as long as the combo it watches.
    cmbDormCode->installEventFilter(new TDormKeys(cmbDormCode));
    // This query belongs to dtmJAILCFG and is not a private copy. It is closed before the facility
    // is set, so that the reopened list holds this facility's dorms, and it stays open because the
    // combo reads from it.
    m_dorms = dtmJAILCFG->qryDorm;
    m_dorms->close();
    m_dorms->setParam(QStringLiteral("FACILITYID"), dtmTarvex->xsFacilityID.trimmed());
    m_dorms->open();
    cmbDormCode->setListSource(m_dorms, QStringLiteral("DORMCODE"), QStringLiteral("DORMDESC"));
    // Start without a dorm, so that the first search is not narrowed by one.
    cmbDormCode->clearChoice();
    chkWeekender = new QCheckBox(QStringLiteral("Weekender"), search);
    chkWeekender->setObjectName(QStringLiteral("chkWeekender"));
    actSearch = new QAction(QStringLiteral("Search (F8)"), this);
    actSearch->setObjectName(QStringLiteral("actSearch"));
    actSearch->setShortcut(Qt::Key_F8);
    actClear = new QAction(QStringLiteral("Clear (F9)"), this);
    actClear->setObjectName(QStringLiteral("actClear"));
    actClear->setShortcut(Qt::Key_F9);
    // A QAction's shortcut works only once the action is added to a widget; without these two
    // lines F8 and F9 would do nothing, though the buttons would still work.
    addAction(actSearch);
    addAction(actClear);
    connect(actSearch, &QAction::triggered, this, &TGroupCheckInOutForm::Search);
    connect(actClear, &QAction::triggered, this, &TGroupCheckInOutForm::ClearSearch);
    const auto actionButton = [search](QAction *a, const char *objectName) {
        auto *b = new QPushButton(a->text(), search);
        b->setObjectName(QLatin1String(objectName));
        // Push buttons in a QDialog are otherwise candidates for Enter, which would press one of
        // them while Enter in a search box is meant to search.
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
        return b;
    };
    const auto label = [search](const char *text) { return new QLabel(QLatin1String(text), search); };
    grid->addWidget(label("Last Name"), 0, 0);
    grid->addWidget(edtLastName, 1, 0);
    grid->addWidget(label("First Name"), 0, 1);
    grid->addWidget(edtFirstName, 1, 1);
    grid->addWidget(label("Middle Name"), 0, 2);
    grid->addWidget(edtMiddleName, 1, 2);
    grid->addWidget(label("Dorm Code"), 0, 3);
    grid->addWidget(cmbDormCode, 1, 3);
    grid->addWidget(chkWeekender, 1, 4);
    grid->addWidget(actionButton(actSearch, "btnSearch"), 1, 5);
    grid->addWidget(actionButton(actClear, "btnClear"), 1, 6);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 3);
    grid->setColumnStretch(3, 3);
    layout->addWidget(search);

    // The inmates: the marks of the grid are its selected rows.
    QList<THousingColumn> columns{{"BookNo", "Booking No", 22}, {"LName", "Last Name", 20},
                                  {"FName", "First Name", 20},  {"MName", "Middle Name", 20},
                                  {"CellNo", "Cell", 35},       {"Weekener", "Weekender", 5}};
    if (checkOutTime) columns.append({"CheckOutTime", "Check Out Time", 24});
    // Widths are given in characters and turned into pixels with some room to spare: at an average
    // of 7 pixels, Booking No gets 22 * 7 + 12 = 166.
    const QFontMetrics fm(font());
    QList<ui::DataSetModel::Column> cols;
    for (const THousingColumn &c : columns)
        cols.append({QLatin1String(c.field), QLatin1String(c.title), c.chars * fm.averageCharWidth() + 12});
    // Apart from the list's current row, so that walking the list keeps the marks.
    dgrInmates = NewHousingGrid(this, "dgrInmates", list, cols, GroupWeekenderColors, false);
    // The selection's row numbers are used directly as row numbers of the list, so the grid must
    // sit on the DataSetModel itself, with no sorting or filtering proxy between.
    m_model = qobject_cast<ui::DataSetModel *>(dgrInmates->model());
    dgrInmates->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GridSorter = new TKvxGridSorter(this, dgrInmates);
    GridSorter->setObjectName(QStringLiteral("GridSorter"));
    GridSorter->SecondarySortFields = QStringLiteral("LNAME, FNAME, MNAME");
    GridSorter->AltSortDefs() << QStringLiteral("Name=LNAME, FNAME, MNAME") << QStringLiteral("Selected=");
    // Sorting moves the rows while the selection knows only positions. The keys are taken before
    // the sort, wait in m_keptOverSort, and are handed back once the new order stands.
    GridSorter->BeforeSort = [this](TKvxGridSorter *) { m_keptOverSort = KeysToKeep(); };
    GridSorter->AfterSort = [this](TKvxGridSorter *) {
        AfterRequery(m_keptOverSort);
        m_keptOverSort.clear();
    };
    // A click on a column header sorts through the model, with the grid switched off meanwhile.
    connect(dgrInmates->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { GridOff([this, column] { m_model->sort(column); }); });
    layout->addWidget(dgrInmates, 3);
    // Left empty here; it shares the spare height with the grid as 2 parts to 3.
    m_body = new QVBoxLayout;
    layout->addLayout(m_body, 2);

    auto *buttons = new QHBoxLayout;
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    buttons->addWidget(lblCount);
    const auto button = [this, buttons](const char *objectName, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(objectName));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnSelectAll = button("btnSelectAll", QStringLiteral("&Select All"));
    btnClearSelected = button("btnClearSelected", QStringLiteral("C&lear Selected"));
    buttons->addStretch();
    btnRun = button(runButton, runCaption);
    btnClose = button("btnClose", QStringLiteral("&Close"));
    layout->addLayout(buttons);
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { SelectAll(); });
    connect(btnClearSelected, &QPushButton::clicked, this, [this] { ClearSelected(); });
    connect(btnRun, &QPushButton::clicked, this, &TGroupCheckInOutForm::runClicked);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns the conditions as text and, as a side effect, sets their parameters on `list`. Each
// condition starts with " AND ", so the text must follow an existing WHERE. Typing "smi" as last
// name and ticking Weekender gives " AND LName LIKE :SrchLName AND Weekener = 1" with SrchLName =
// "SMI%", which matches names that begin with SMI. With nothing filled in, the result is empty.
QString TGroupCheckInOutForm::SearchFilter(db::DataSet *list) const {
    // Fixed conditions; what the officer typed travels as parameters.
    QString filter;
    const struct {
        QLineEdit *edit;
        const char *condition, *param;
    } names[] = {{edtLastName, " AND LName LIKE :SrchLName", "SrchLName"},
                 {edtFirstName, " AND FName LIKE :SrchFName", "SrchFName"},
                 {edtMiddleName, " AND MName LIKE :SrchMName", "SrchMName"}};
    for (const auto &n : names) {
        const QString typed = n.edit->text().trimmed().toUpper();
        if (typed.isEmpty()) continue;
        filter += QLatin1String(n.condition);
        list->setParam(QLatin1String(n.param), typed + QLatin1Char('%'));
    }
    // The key is invalid or blank when no dorm is chosen, and then no condition is added.
    const QVariant dorm = cmbDormCode->keyValue();
    if (dorm.isValid() && !dorm.toString().trimmed().isEmpty()) {
        // The dorm is found through the cell: CfgCell tells which cells belong to it.
        filter += QStringLiteral(" AND CellKey IN (SELECT CellKey FROM CfgCell WHERE DormCode = :SrchDorm)");
        list->setParam(QStringLiteral("SrchDorm"), dorm.toString().trimmed());
    }
    if (chkWeekender->isChecked()) filter += QStringLiteral(" AND Weekener = 1");
    return filter;
}

// Runs `work` with the grid disabled. The guard's destructor enables it again even when `work`
// throws. It does not remember the former state, so a nested call enables the grid as soon as the
// inner one ends.
void TGroupCheckInOutForm::GridOff(const std::function<void()> &work) {
    dgrInmates->setEnabled(false);
    struct On {
        QTableView *grid;
        ~On() { grid->setEnabled(true); }
    } on{dgrInmates};
    work();
}

// The keys must be taken before `work` runs, because a closed list has no rows to read them from.
// If `work` throws, AfterRequery is not called.
void TGroupCheckInOutForm::KeepMarksAround(const std::function<void()> &work) {
    const QSet<QString> kept = KeysToKeep();
    GridOff(work);
    AfterRequery(kept);
}

void TGroupCheckInOutForm::Search() {
    try {
        KeepMarksAround([this] {
            // Read before the close, while there still is a current row.
            const QString current = RowText(m_list, "UniqueKey");
            m_list->close();
            const QString filter = SearchFilter(m_list);
            m_list->setMacro(QStringLiteral("UserFilter"), filter);
            m_list->open();
            // Only a narrowed search tries to return to the row that was current; the unfiltered
            // list starts at its top.
            if (filter.isEmpty() || current.isEmpty() ||
                !m_list->locate(QStringLiteral("UniqueKey"), current))
                m_list->first();
        });
    } catch (const std::exception &e) {
        // This runs as a slot, and an exception must not escape into Qt's event loop. The list may
        // be left closed after a failure, which is why MarkedKeys, MarkKeys and CanRun ask
        // isActive first.
        ui::MessageBox::warning(QString::fromUtf8(e.what()));
    }
}

// Empties the boxes only; the list keeps its rows until the next Search.
void TGroupCheckInOutForm::ClearSearch() {
    for (QLineEdit *e : {edtLastName, edtFirstName, edtMiddleName})
        e->clear();
    cmbDormCode->clearChoice();
    chkWeekender->setChecked(false);
}

// Reopens the list with the filter of the last search, so anything typed since then has no effect
// yet. `key` names the row to stand on; an empty or vanished key leads to the first row. Unlike
// Search, it lets exceptions pass to the caller.
void TGroupCheckInOutForm::Requery(const QString &key) {
    KeepMarksAround([this, &key] {
        m_list->close();
        m_list->open();
        if (key.isEmpty() || !m_list->locate(QStringLiteral("UniqueKey"), key)) m_list->first();
    });
}

// Gives the trimmed UniqueKey of every selected row, or an empty set when the list is closed or
// lacks that field. MarkKeys trims in the same way, and the two must stay alike for keys to match.
QSet<QString> TGroupCheckInOutForm::MarkedKeys() const {
    QSet<QString> keys;
    const db::Field *f = m_list->isActive() ? m_list->findField(QStringLiteral("UniqueKey")) : nullptr;
    if (!f) return keys;
    for (const QModelIndex &i : dgrInmates->selectionModel()->selectedRows())
        keys.insert(m_list->valueAt(i.row(), f->index()).toString().trimmed());
    return keys;
}

int TGroupCheckInOutForm::MarkedCount() const {
    return int(dgrInmates->selectionModel()->selectedRows().size());
}

// Replaces the present marks instead of adding to them. Keys that are not in the list now are
// passed over without notice.
void TGroupCheckInOutForm::MarkKeys(const QSet<QString> &keys) {
    QItemSelectionModel *sel = dgrInmates->selectionModel();
    sel->clearSelection();
    const db::Field *f = m_list->isActive() ? m_list->findField(QStringLiteral("UniqueKey")) : nullptr;
    if (!f || keys.isEmpty()) return;
    // Collected first and applied in one step, so the selection changes once and not once for each
    // row. Each range reaches the last column because selectedRows, used by MarkedKeys and
    // MarkedCount, reports only rows selected across their full width.
    QItemSelection marks;
    for (int r = 0; r < m_list->recordCount(); ++r)
        if (keys.contains(m_list->valueAt(r, f->index()).toString().trimmed()))
            marks.select(m_model->index(r, 0), m_model->index(r, m_model->columnCount() - 1));
    sel->select(marks, QItemSelectionModel::Select);
}

void TGroupCheckInOutForm::SelectAll() {
    dgrInmates->selectAll();
}

void TGroupCheckInOutForm::ClearSelected() {
    dgrInmates->clearSelection();
}

// The list is tested before the selection, so an empty list gets its own message and not a request
// to select someone.
bool TGroupCheckInOutForm::CanRun(bool anySelected) {
    if (!m_list->isActive() || m_list->isEmpty()) {
        ui::MessageBox::information(QStringLiteral("There are no inmates available."));
        return false;
    }
    if (!anySelected) {
        ui::MessageBox::information(QStringLiteral("Please select an inmate."));
        return false;
    }
    return true;
}

void TGroupCheckInOutForm::Busy(const std::function<void()> &work) {
    // Declared before GridOff is called, so the wait cursor lasts until the grid is enabled again.
    ui::WaitCursor wait;
    GridOff(work);
}

void TGroupCheckInOutForm::runClicked() {
    // When Run answers false the dialog stays open, with its search and marks as they are.
    if (Run()) accept();
}

// Reads the current row and gives "LAST, FIRST MIDDLE"; InmateLine puts the booking number and a
// space in front.
QString TGroupCheckInOutForm::InmateName(const db::DataSet *row) {
    return RowText(row, "LName") + QStringLiteral(", ") + RowText(row, "FName") + QStringLiteral(" ") +
           RowText(row, "MName");
}

QString TGroupCheckInOutForm::InmateLine(const db::DataSet *row) {
    return RowText(row, "BookNo") + QStringLiteral(" ") + InmateName(row);
}

QString TGroupCheckInOutForm::RowText(const db::DataSet *row, const char *field) {
    return CurrentRowText(row, field).trimmed();
}

// Reads any row by number, where RowText reads the current one. A field the list does not have
// gives an invalid QVariant, so callers can ask for columns that only some lists carry.
QVariant TGroupCheckInOutForm::ValueAt(const db::DataSet *list, int row, const char *field) {
    const db::Field *f = list->findField(QLatin1String(field));
    return f ? list->valueAt(row, f->index()) : QVariant();
}

int TGroupCheckInOutForm::ProgressPercent(int done, int count) {
    return count > 0 ? int(std::lround(100.0 * done / count)) : 100;
}
