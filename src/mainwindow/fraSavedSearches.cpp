/*
 * Keeps a list widget in step with the SavedSearches rows of one program and one PerNo. fill()
 * turns each row into a list item that carries its TKvxSavedSearch, and leaves the query open so
 * that rename and delete can find the row again by its unique key. FFilling is raised while the
 * code itself changes items, so that the itemChanged handler acts on the officer's renames alone.
 * Setting the program name or PerNo reloads the list; setting the connection just closes the
 * query, so a load must follow it. Opening a search passes its state string to OnOpenSearch.
 */
#include "fraSavedSearches.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/ui/MessageBox.h"
#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Holds a whole TKvxSavedSearch in a QVariant, which is why the header declares that class as a
// metatype.
const int kSearchRole = Qt::UserRole;
const int kCaptionRole = Qt::UserRole + 1; // the name as stored, to restore a refused rename

// Enter in the list opens the selected search.
class EnterFilter : public QObject {
public:
    // The frame is the parent, so the filter is freed with it and m_frame stays valid for the
    // filter's life.
    EnterFilter(TfraSavedSearches *frame) : QObject(frame), m_frame(frame) {}
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent *>(e)->key();
            // While an editor is open on the current item, Enter is passed on, so that confirming
            // a name does not open the search.
            if ((k == Qt::Key_Return || k == Qt::Key_Enter) &&
                !m_frame->lvSavedSearches->isPersistentEditorOpen(m_frame->lvSavedSearches->currentItem())) {
                m_frame->OpenSelectedSearch();
                // The key is consumed even when no search is selected and nothing was opened.
                return true;
            }
        }
        return false;
    }

private:
    TfraSavedSearches *m_frame;
};

// Builds the rich-text tooltip. The summary is escaped because a < in a searched value would be
// read as markup; the pre element keeps the line breaks.
QString summaryHint(const QString &summary) {
    // Courier New, so that the colons of the summary lines stand in one column.
    return QStringLiteral("<pre style=\"font-family:'Courier New',monospace\">") +
           QString(summary).replace(QLatin1String("\r\n"), QLatin1String("\n")).toHtmlEscaped() + "</pre>";
}
// A list item carrying a saved search, named as the officer can edit it.
QListWidgetItem *searchItem(const QString &name, const TKvxSavedSearch &s) {
    // The roles are set before the item joins a list, so they raise no itemChanged.
    auto *item = new QListWidgetItem(QApplication::style()->standardIcon(QStyle::SP_DirIcon), name);
    item->setData(kSearchRole, QVariant::fromValue(s));
    item->setData(kCaptionRole, name);
    item->setToolTip(summaryHint(s.FSummary));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}
// The key of the search an item carries; empty for none.
QString searchKey(const QListWidgetItem *item) {
    // Accepts null, so that callers can pass currentItem() of an empty list directly.
    return item && item->data(kSearchRole).isValid()
               ? item->data(kSearchRole).value<TKvxSavedSearch>().FUniqueKey
               : QString();
}
} // namespace

TKvxSavedSearch::TKvxSavedSearch(const QString &AStateStr, const QString &ASummary)
    : FStateStr(AStateStr), FSummary(ASummary), FUniqueKey(NewUniqueKey()) {}
// For a search read from its row. All three arguments are strings, so the compiler will not notice
// a swapped order: the key comes before the summary here.
TKvxSavedSearch::TKvxSavedSearch(const QString &AStateStr, const QString &AUniqueKey, const QString &ASummary)
    : FStateStr(AStateStr), FSummary(ASummary), FUniqueKey(AUniqueKey) {}

TfraSavedSearches::TfraSavedSearches(QWidget *AOwner) : QFrame(AOwner) {
    setObjectName(QStringLiteral("fraSavedSearches"));
    setFixedWidth(150);
    gbSavedSearches = new QGroupBox(QStringLiteral("Saved Searches"), this);
    gbSavedSearches->setObjectName(QStringLiteral("gbSavedSearches"));
    lvSavedSearches = new QListWidget(gbSavedSearches);
    lvSavedSearches->setObjectName(QStringLiteral("lvSavedSearches"));
    // The widget sorts by name itself, so a new or renamed search moves to its place without a
    // reload.
    lvSavedSearches->setSortingEnabled(true);
    // With no triggers, editing starts just where the code calls editItem: after a save and from
    // the Rename command.
    lvSavedSearches->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvSavedSearches->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *gl = new QVBoxLayout(gbSavedSearches);
    gl->setContentsMargins(4, 4, 4, 4);
    gl->addWidget(lvSavedSearches);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(gbSavedSearches);

    pmSavedSearches = new QMenu(this);
    pmSavedSearches->setObjectName(QStringLiteral("pmSavedSearches"));
    // Adds a menu entry and ties it to its handler in one step.
    auto action = [&](const char *name, const QString &caption, void (TfraSavedSearches::*slot)()) {
        auto *a = pmSavedSearches->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    miSavedSearchOpen =
        action("miSavedSearchOpen", QStringLiteral("Open"), &TfraSavedSearches::miSavedSearchOpenClick);
    pmSavedSearches->setDefaultAction(miSavedSearchOpen);
    miSavedSearchDelete =
        action("miSavedSearchDelete", QStringLiteral("Delete"), &TfraSavedSearches::miSavedSearchDeleteClick);
    miSavedSearchRename = action("miSavedSearchRename", QStringLiteral("Rename..."),
                                 &TfraSavedSearches::miSavedSearchRenameClick);
    miRefreshSearches =
        action("miRefreshSearches", QStringLiteral("Refresh"), &TfraSavedSearches::miRefreshSearchesClick);
    // A scroll area reports the point in viewport coordinates, so the viewport does the mapping.
    connect(lvSavedSearches, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmSavedSearches->popup(lvSavedSearches->viewport()->mapToGlobal(p)); });
    connect(lvSavedSearches, &QListWidget::itemDoubleClicked, this, [this] { OpenSelectedSearch(); });
    // itemChanged also fires for changes made by the code; without the FFilling test, restoring a
    // refused name would start another rename.
    connect(lvSavedSearches, &QListWidget::itemChanged, this, [this](QListWidgetItem *i) {
        if (!FFilling) lvSavedSearchesEdited(i);
    });
    lvSavedSearches->installEventFilter(new EnterFilter(this));

    FMakeVisibleTimer = new QTimer(this);
    FMakeVisibleTimer->setInterval(100);
    FMakeVisibleTimer->setSingleShot(false);
    connect(FMakeVisibleTimer, &QTimer::timeout, this, &TfraSavedSearches::FMakeVisibleTimerTimer);

    qrySavedSearches = new TKvxMSQuery(this);
    qrySavedSearches->setObjectName(QStringLiteral("qrySavedSearches"));
    // Selects every column that SaveSearch fills, because new rows are appended through this same
    // query.
    qrySavedSearches->setSql(
        QStringLiteral("SELECT UniqueKey, ProgramName, PerNo, SearchName, SearchState, SearchSummary\n"
                       "FROM SavedSearches\n"
                       "WHERE ProgramName = :ProgramName AND PerNo = :PerNo\n"
                       "ORDER BY SearchName"));

    SetUseWindowsFontsAndColors(false);
    // Searches are kept per executable name: Jail.exe gives JAIL. The field is set directly,
    // because SetProgramName would load the list before a PerNo is known.
    FProgramName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toUpper();
    // A mobile installation keeps no saved searches unless the owner sets a connection.
    if (dtmAccess && !(dtmAccess->KvxConfigInfo && dtmAccess->KvxConfigInfo->IsMobile())) {
        SetConnection(dtmAccess->dbEmpMast);
        // The login callback may be called after this panel is gone; the guarded pointer is then
        // null and the call does nothing.
        QPointer<TfraSavedSearches> self(this);
        dtmAccess->AddAfterLoginEvent([self](QObject *s) {
            if (self) self->LoadPerNoFromLogin(s);
        });
        // Covers a panel built after sign-in, which would otherwise stay empty until the next
        // login.
        if (!dtmAccess->UserName().isEmpty()) LoadPerNoFromLogin();
    }
}

TfraSavedSearches::~TfraSavedSearches() = default;

void TfraSavedSearches::LoadPerNoFromLogin(QObject *) {
    if (dtmAccess) SetPerNo(dtmAccess->GetLoginPERNO(dtmAccess->UserName()));
}

db::Connection *TfraSavedSearches::Connection() const {
    return qrySavedSearches->connection();
}
// The items on show stay until the next load. Until then locateKey finds nothing, as the query is
// closed.
void TfraSavedSearches::SetConnection(db::Connection *c) {
    qrySavedSearches->close();
    qrySavedSearches->setConnection(c);
}

void TfraSavedSearches::SetProgramName(const QString &v) {
    FProgramName = v;
    LoadSearchList();
}

void TfraSavedSearches::SetPerNo(const QString &v) {
    FPerNo = v;
    LoadSearchList();
}

// Rebuilds the items from the database and drops the selection; RefreshSavedList is the one that
// puts it back. Without a connection the list ends up empty.
void TfraSavedSearches::fill() {
    FFilling = true;
    lvSavedSearches->clear();
    qrySavedSearches->close();
    if (qrySavedSearches->connection()) {
        qrySavedSearches->setParam(QStringLiteral("ProgramName"), FProgramName);
        qrySavedSearches->setParam(QStringLiteral("PerNo"), FPerNo);
        qrySavedSearches->open();
        for (qrySavedSearches->first(); !qrySavedSearches->eof(); qrySavedSearches->next()) {
            const TKvxSavedSearch s(qrySavedSearches->fieldByName("SearchState")->asString(),
                                    qrySavedSearches->fieldByName("UniqueKey")->asString(),
                                    qrySavedSearches->fieldByName("SearchSummary")->asString());
            lvSavedSearches->addItem(searchItem(qrySavedSearches->value("SearchName").toString(), s));
        }
    }
    FFilling = false;
}

void TfraSavedSearches::LoadSearchList() {
    lvSavedSearches->setSortingEnabled(true);
    fill();
    // One pixel out and back, 150 to 151 to 150, makes the panel resize after a load and leaves
    // its width unchanged.
    setFixedWidth(width() + 1);
    setFixedWidth(width() - 1);
}

void TfraSavedSearches::RefreshSavedList() {
    // Both must be read before fill(), which clears the list.
    const int selected = lvSavedSearches->currentRow();
    const QString key = searchKey(lvSavedSearches->currentItem());
    fill();
    if (lvSavedSearches->count() == 0) return;
    // The same search where it is still listed (the officer's other workstations add and remove
    // searches, which moves the others); else the one now at its place, else the last.
    int row = -1;
    for (int i = 0; i < lvSavedSearches->count() && row < 0 && !key.isEmpty(); ++i)
        if (searchKey(lvSavedSearches->item(i)) == key) row = i;
    // With the last of five searches (row 4) gone, four remain and row 3 is taken. With nothing
    // selected before, currentRow() was -1 and the last row is taken too.
    if (row < 0)
        row = selected >= 0 && selected < lvSavedSearches->count() ? selected : lvSavedSearches->count() - 1;
    lvSavedSearches->setCurrentRow(row);
    lvSavedSearches->scrollToItem(lvSavedSearches->currentItem());
}

// On success the query stands on the found row, which the caller's edit() or remove() then acts
// on, so the result must be checked first.
bool TfraSavedSearches::locateKey(const QString &key) {
    return qrySavedSearches->isActive() && qrySavedSearches->locate(QStringLiteral("UniqueKey"), key);
}

// Stores the search under a free name first and then opens the name for editing, so that leaving
// the editor without a change still keeps the search. The refresh brings in names added elsewhere
// before a free one is sought.
void TfraSavedSearches::SaveSearch(const QString &ASearchState, const QString &ASearchSummary) {
    RefreshSavedList();
    QString name;
    // Takes the lowest free number: with Search 1 and Search 3 listed, the new one is Search 2.
    for (int n = 1;; ++n) {
        name = QStringLiteral("Search %1").arg(n);
        bool taken = false;
        for (int i = 0; i < lvSavedSearches->count() && !taken; ++i)
            taken = lvSavedSearches->item(i)->text().compare(name, Qt::CaseInsensitive) == 0;
        if (!taken) break;
    }
    const TKvxSavedSearch s(ASearchState, ASearchSummary);
    qrySavedSearches->append();
    qrySavedSearches->fieldByName("UniqueKey")->setValue(s.FUniqueKey);
    qrySavedSearches->fieldByName("ProgramName")->setValue(FProgramName);
    qrySavedSearches->fieldByName("PerNo")->setValue(FPerNo);
    qrySavedSearches->fieldByName("SearchName")->setValue(name);
    qrySavedSearches->fieldByName("SearchState")->setValue(ASearchState);
    qrySavedSearches->fieldByName("SearchSummary")->setValue(ASearchSummary);
    qrySavedSearches->post();

    FFilling = true;
    QListWidgetItem *item = searchItem(name, s);
    lvSavedSearches->addItem(item);
    FFilling = false;
    // A hidden panel is shown first, since the name is edited in the list itself.
    SetVisible(true);
    // Lets the newly shown list be laid out before it is scrolled and the editor placed.
    QCoreApplication::processEvents();
    lvSavedSearches->setCurrentItem(item);
    lvSavedSearches->scrollToItem(item);
    lvSavedSearches->editItem(item);
}

void TfraSavedSearches::OpenSelectedSearch() {
    QListWidgetItem *item = lvSavedSearches->currentItem();
    if (!item || !item->data(kSearchRole).isValid()) return;
    if (OnOpenSearch) OnOpenSearch(item->data(kSearchRole).value<TKvxSavedSearch>().FStateStr);
}

void TfraSavedSearches::miSavedSearchRenameClick() {
    if (QListWidgetItem *item = lvSavedSearches->currentItem()) lvSavedSearches->editItem(item);
}

// Checks a name typed into the list and then stores it. An empty or duplicate name is put back
// from kCaptionRole, and the row stays untouched.
void TfraSavedSearches::lvSavedSearchesEdited(QListWidgetItem *item) {
    const QString oldName = item->data(kCaptionRole).toString();
    const QString newName = item->text().trimmed();
    if (item->text() == oldName) return;
    auto restore = [&] {
        FFilling = true;
        item->setText(oldName);
        FFilling = false;
    };
    if (newName.isEmpty()) return restore();
    for (int i = 0; i < lvSavedSearches->count(); ++i) {
        QListWidgetItem *other = lvSavedSearches->item(i);
        // The item itself is skipped, so a change of case alone, such as search 1 to Search 1, is
        // accepted.
        if (other != item && other->text().compare(newName, Qt::CaseInsensitive) == 0) {
            ui::MessageBox::error(QStringLiteral("A search with the name you specified already exists.\r\n"
                                                 "Specify a different search name."));
            return restore();
        }
    }
    FFilling = true;
    item->setText(newName);
    item->setData(kCaptionRole, newName);
    FFilling = false;
    const QString key = searchKey(item);
    if (locateKey(key)) {
        qrySavedSearches->edit();
        qrySavedSearches->fieldByName("SearchName")->setValue(newName);
        qrySavedSearches->post();
    }
    // Sorting may have moved the renamed item; the scroll waits 100 ms so that it works on the new
    // order.
    FMakeVisibleTimer->start();
}

// The timer repeats, so it has to be stopped here to run once for each rename.
void TfraSavedSearches::FMakeVisibleTimerTimer() {
    FMakeVisibleTimer->stop();
    if (QListWidgetItem *item = lvSavedSearches->currentItem()) lvSavedSearches->scrollToItem(item);
}

void TfraSavedSearches::miSavedSearchDeleteClick() {
    // Noted before the refresh, which may move the selection to a neighbour when this search no
    // longer exists.
    const QString chosen = searchKey(lvSavedSearches->currentItem());
    RefreshSavedList();
    QListWidgetItem *item = lvSavedSearches->currentItem();
    if (!item) return;
    // The chosen search is gone meanwhile: the one now highlighted is no one's choice to delete.
    if (!chosen.isEmpty() && searchKey(item) != chosen) return;
    if (const QString key = searchKey(item); !key.isEmpty() && locateKey(key)) qrySavedSearches->remove();
    // Deleting a QListWidgetItem also takes it out of its list.
    delete item;
}

// FVisible keeps the requested state for ToggleVisible, because Qt's isVisible() is also false
// while a parent is hidden. The splitter and the menu item are optional.
void TfraSavedSearches::SetVisible(bool Value) {
    FVisible = Value;
    setVisible(Value);
    gbSavedSearches->setVisible(Value);
    if (FSavedSearchesSplitter) FSavedSearchesSplitter->setVisible(Value);
    if (FShowHideSavedSearchesMenuItem)
        FShowHideSavedSearchesMenuItem->setText(Value ? QStringLiteral("Hide Saved Sea&rches")
                                                      : QStringLiteral("Show Saved Sea&rches"));
}

// Call it once for an action: a second connection would toggle the panel twice on one click.
void TfraSavedSearches::SetShowHideSavedSearchesMenuItem(QAction *item) {
    FShowHideSavedSearchesMenuItem = item;
    if (item) connect(item, &QAction::triggered, this, &TfraSavedSearches::ToggleVisible);
}

void TfraSavedSearches::SetUseWindowsFontsAndColors(bool Value) {
    FUseWindowsFontsAndColors = Value;
    if (parentWidget()) {
        setFont(parentWidget()->font());
        lvSavedSearches->setFont(parentWidget()->font());
    }
    // Starts from the application palette each time, so that switching back to Windows colours
    // drops the black and white set below.
    QPalette p = QApplication::palette(lvSavedSearches);
    if (!Value) {
        p.setColor(QPalette::Base, Qt::black);
        p.setColor(QPalette::Text, Qt::white);
    }
    lvSavedSearches->setPalette(p);
}
