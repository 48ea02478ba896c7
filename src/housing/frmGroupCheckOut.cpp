/*
 * Checks out a group of inmates picked from the facility's list. The selection lives in
 * m_selected, a map from booking number to unique key; marks in the upper grid, SelectAll,
 * ClearSelected and RemoveSelected change it, and readSelected then fills the lower grid from it.
 * Because it is kept apart from the marks it survives a new reading of the list, after which
 * AfterRequery marks its rows again. m_quiet is set while the code changes marks itself. Run leads
 * to GroupCheckOut, which settles warnings, reason and time for the whole group before the first
 * inmate is checked out.
 */
#include "frmGroupCheckOut.h"
#include "HousingGrid.h"
#include "booking/dtmJailMNI.h"
#include "booking/dtmTarvex.h"
#include "dmCheckInOut.h"
#include "dtmCell.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxGridSortLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/forms/frmTimeStampEntry.h"
#include "frmProgressBar.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// FACICODE and CHECKEDIN are parameters and UserFilter is a macro in the text, so all three are
// set before the list opens. READUNCOMMITTED reads without waiting for other users' locks and may
// show changes not yet committed.
const char *const kGroupListSql = "SELECT UniqueKey, CheckedIn, KORVID, BookNo, OCA_ID, NameReleas, "
                                  "Weekener, LName, FName, MName, CellKey, "
                                  "CellLocation, Phase, Floor, Bed, Tower, Pod, CellNo FROM TARVEX "
                                  "(READUNCOMMITTED) WHERE FACICODE = :FACICODE "
                                  "AND CHECKEDIN = :CHECKEDIN &UserFilter ORDER BY LName, FName, MName";

// "Inmate B1 DOE, JOHN Q added." of a row of the list.
QString selectionAction(const db::DataSet *list, int row, const char *what) {
    // The three values go into one arg call, which fills the placeholders in a single pass, so a
    // percent sign within a name is not taken for a placeholder.
    return QStringLiteral("Inmate %1 %2 %3.")
        .arg(TGroupCheckInOutForm::ValueAt(list, row, "BookNo").toString().trimmed(),
             FormatPersonName(TGroupCheckInOutForm::ValueAt(list, row, "FName").toString().trimmed(),
                              TGroupCheckInOutForm::ValueAt(list, row, "MName").toString().trimmed(),
                              TGroupCheckInOutForm::ValueAt(list, row, "LName").toString().trimmed(),
                              QString()),
             QLatin1String(what));
}

// The lower grid: Delete or a double click takes the inmate off the selection.
class TSelectedKeys : public QObject {
public:
    TSelectedKeys(TfrmGroupCheckOut *form, QTableView *grid) : QObject(grid), m_form(form), m_grid(grid) {}

protected:
    // Answers true for Delete so that the grid does not handle the key as well; other events pass
    // on.
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete) {
            removeCurrent();
            return true;
        }
        return false;
    }

public:
    // The current index is invalid when the grid is empty or no row is current. The booking number
    // is taken out before RemoveSelected runs, because that call reads the grid's dataset again.
    void removeCurrent() {
        const db::DataSet *s = m_form->vrtSelectedInmates;
        const QModelIndex i = m_grid->currentIndex();
        if (!s->isActive() || !i.isValid()) return;
        m_form->RemoveSelected(TGroupCheckInOutForm::ValueAt(s, i.row(), "BookNo").toString().trimmed());
    }

private:
    TfrmGroupCheckOut *m_form;
    QTableView *m_grid;
};

} // namespace

TfrmGroupCheckOut::TfrmGroupCheckOut(QWidget *owner)
    : TGroupCheckInOutForm(owner, "frmGroupCheckOut", QStringLiteral("Group Check Out"),
                           dtmTarvex->qryGroupCheckInOut, "btnCheckOut", QStringLiteral("C&heck Out"),
                           false) {
    lblAction = new QLabel(this);
    lblAction->setObjectName(QStringLiteral("lblAction"));
    m_body->addWidget(lblAction);
    vrtSelectedInmates = NewModuleQuery(this, "vrtSelectedInmates", dtmTarvex->dbJAIL);
    vrtSelectedInmates->readOnly = true;
    const QFontMetrics fm(font());
    // Turns a column width in characters into pixels: with an average width of 7 pixels, 22
    // characters give 22 * 7 + 12 = 166.
    const auto chars = [&fm](int n) { return n * fm.averageCharWidth() + 12; };
    dgrSelectedInmates = NewHousingGrid(this, "dgrSelectedInmates", vrtSelectedInmates,
                                        {{QStringLiteral("BookNo"), QStringLiteral("Booking No"), chars(22)},
                                         {QStringLiteral("LName"), QStringLiteral("Last Name"), chars(20)},
                                         {QStringLiteral("FName"), QStringLiteral("First Name"), chars(20)},
                                         {QStringLiteral("MName"), QStringLiteral("Middle Name"), chars(20)},
                                         {QStringLiteral("CellNo"), QStringLiteral("Cell"), chars(35)},
                                         {QStringLiteral("Weekener"), QStringLiteral("Weekender"), chars(5)}},
                                        GroupWeekenderColors, false);
    dgrSelectedInmates->setToolTip(
        QStringLiteral("Delete or a double click takes the inmate off the selection."));
    auto *keys = new TSelectedKeys(this, dgrSelectedInmates);
    dgrSelectedInmates->installEventFilter(keys);
    connect(dgrSelectedInmates, &QTableView::doubleClicked, keys, [keys] { keys->removeCurrent(); });
    m_body->addWidget(dgrSelectedInmates, 1);
    connect(dgrInmates->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmGroupCheckOut::marksChanged);
    readSelected();
    lblCount->setText(QStringLiteral("0 Selected"));
}

void TfrmGroupCheckOut::showCount() {
    const int n = int(m_selected.size());
    lblCount->setText(n == 1 ? QStringLiteral("1 Inmate Selected")
                             : QStringLiteral("%1 Inmates Selected").arg(n));
}

// The selected bookings, each number a parameter of its own.
void TfrmGroupCheckOut::readSelected() {
    // Bookings B1 and B2 give IN (:S0, :S1) with S0 = B1 and S1 = B2; the loops share one books
    // list, so names and values match. With nothing selected the text is IN (NULL), which is valid
    // SQL and matches no row, so the lower grid is open but empty.
    TKvxMSQuery *s = vrtSelectedInmates;
    s->close();
    QStringList names;
    const QStringList books = m_selected.keys();
    for (int i = 0; i < books.size(); ++i)
        names << QStringLiteral(":S%1").arg(i);
    s->setSql(QStringLiteral(
                  "SELECT UniqueKey, BookNo, FName, LName, MName, CellNo, Weekener, KORVID, CellKey, Bed "
                  "FROM TARVEX (READUNCOMMITTED) WHERE BookNo IN (") +
              (names.isEmpty() ? QStringLiteral("NULL") : names.join(QStringLiteral(", "))) +
              QStringLiteral(") ORDER BY BookNo"));
    for (int i = 0; i < books.size(); ++i)
        s->setParam(QStringLiteral("S%1").arg(i), books[i]);
    s->open();
}

// Adds newly marked rows to m_selected and takes unmarked ones off. While the list is closed
// nothing is changed, so marks that vanish then do not empty the selection. When several rows
// change at once, lblAction names the last one handled.
void TfrmGroupCheckOut::marksChanged(const QItemSelection &selected, const QItemSelection &deselected) {
    if (m_quiet) return;
    db::DataSet *list = List();
    if (!list->isActive()) return;
    QString action;
    // The selection holds an index for each column of a row; column 0 stands for the row, so an
    // inmate is handled once.
    for (const QModelIndex &i : deselected.indexes()) {
        if (i.column() != 0) continue;
        const QString book = ValueAt(list, i.row(), "BookNo").toString().trimmed();
        if (m_selected.remove(book)) action = selectionAction(list, i.row(), "removed");
    }
    QItemSelection refused;
    for (const QModelIndex &i : selected.indexes()) {
        if (i.column() != 0) continue;
        const QString book = ValueAt(list, i.row(), "BookNo").toString().trimmed();
        if (book.isEmpty()) { // a row without a booking number cannot be selected
            refused.select(i, i.siblingAtColumn(m_model->columnCount() - 1));
            continue;
        }
        if (m_selected.contains(book)) continue;
        m_selected.insert(book, ValueAt(list, i.row(), "UniqueKey").toString().trimmed());
        action = selectionAction(list, i.row(), "added");
    }
    if (!refused.isEmpty()) {
        // Deselecting raises selectionChanged and so enters this method again; m_quiet makes that
        // inner call return at once.
        m_quiet = true;
        dgrInmates->selectionModel()->select(refused, QItemSelectionModel::Deselect);
        m_quiet = false;
    }
    if (!action.isEmpty()) lblAction->setText(action);
    readSelected();
    showCount();
}

void TfrmGroupCheckOut::RemoveSelected(const QString &bookNo) {
    if (!m_selected.contains(bookNo)) return;
    const db::DataSet *s = vrtSelectedInmates;
    // The name in the message comes from the lower grid's dataset, so it is looked up before
    // readSelected drops the row.
    for (int r = 0; r < s->recordCount(); ++r)
        if (ValueAt(s, r, "BookNo").toString().trimmed() == bookNo)
            lblAction->setText(selectionAction(s, r, "removed"));
    m_selected.remove(bookNo);
    // The list row keeps its mark until the list is read again.
    readSelected();
    showCount();
}

void TfrmGroupCheckOut::SelectAll() {
    // The message counts just the new inmates: with 3 selected already and 10 listed including
    // those 3, it says 7 inmates added.
    const int before = int(m_selected.size());
    // Keeps marksChanged out, so the loop below fills the map and the lower grid is read once.
    m_quiet = true;
    dgrInmates->selectAll();
    m_quiet = false;
    db::DataSet *list = List();
    // Goes through the list's rows, not the marks, and leaves rows without a booking number out of
    // the map. Inmates selected earlier who are not in the list now stay selected.
    for (int r = 0; list->isActive() && r < list->recordCount(); ++r) {
        const QString book = ValueAt(list, r, "BookNo").toString().trimmed();
        if (!book.isEmpty() && !m_selected.contains(book))
            m_selected.insert(book, ValueAt(list, r, "UniqueKey").toString().trimmed());
    }
    lblAction->setText(QStringLiteral("%1 inmates added.").arg(m_selected.size() - before));
    readSelected();
    showCount();
}

void TfrmGroupCheckOut::ClearSelected() {
    // Written before the map is cleared, since the count would be 0 afterwards.
    lblAction->setText(QStringLiteral("%1 inmates removed.").arg(m_selected.size()));
    m_quiet = true;
    dgrInmates->clearSelection();
    m_quiet = false;
    m_selected.clear();
    readSelected();
    showCount();
}

// Answers the map's values, which are unique keys and not booking numbers; AfterRequery hands them
// to MarkKeys.
QSet<QString> TfrmGroupCheckOut::KeysToKeep() const {
    const QList<QString> keys = m_selected.values();
    return QSet<QString>(keys.begin(), keys.end());
}

void TfrmGroupCheckOut::AfterRequery(const QSet<QString> &) {
    // The selection is the window's own: every listed inmate of it is marked again.
    m_quiet = true;
    // m_quiet keeps the marking from running marksChanged, which would read the lower grid again
    // for an unchanged selection.
    MarkKeys(KeysToKeep());
    m_quiet = false;
}

// When nobody was checked out, which includes a cancelled question, the list is read again on the
// same row.
bool TfrmGroupCheckOut::Run() {
    if (!CanRun(!m_selected.isEmpty())) return false;
    bool done = false;
    Busy([&] { done = GroupCheckOut(); });
    if (!done) Requery(RowText(List(), "UniqueKey"));
    return done;
}

bool TfrmGroupCheckOut::GroupCheckOut() {
    TdtmTarvex *t = dtmTarvex;
    // Reads the selected inmates anew, so the checks and the check-out work on current rows rather
    // than on those read when the selection last changed.
    readSelected();
    TKvxMSQuery *inmates = vrtSelectedInmates;
    TdmCheckInOut module;
    dmCheckInOut = &module;
    // The module is a local object; this clears the shared pointer on each early return too, and
    // runs before the module is destroyed.
    struct Clear {
        ~Clear() { dmCheckInOut = nullptr; }
    } clear;
    bool answer = false;
    bool progress = false;
    try {
        // The warnings: each names the inmates it concerns and may end the run.
        const struct {
            const char *heading;
            std::function<bool()> applies;
        } warnings[] = {
            {"The following inmate(s) have pending warrants: \r\n\r\n",
             [&] { return dtmJailMNI && dtmJailMNI->InmateHasWarrants(RowText(inmates, "KORVID")); }},
            {"The following inmate(s) have pending cases : \r\n\r\n",
             [&] { return t->CheckIfCasesPending(); }},
            {"The following inmate(s) have victims that need to be notified: \r\n\r\n",
             [&] { return !t->InmateVictimsNeedToBeNotify(t->xsTvxNO); }},
        };
        // Each warning that concerns someone brings one question with all its inmates listed; an
        // answer other than Yes ends the run before anyone is checked out.
        for (const auto &w : warnings) {
            QStringList lines;
            for (inmates->first(); !inmates->eof(); inmates->next()) {
                // Both are set before applies runs, because CheckIfCasesPending takes no argument
                // and the victims test is given xsTvxNO.
                t->xsTvxMNINO = RowText(inmates, "KORVID");
                t->xsTvxNO = RowText(inmates, "BookNo");
                if (w.applies()) lines << InmateLine(inmates);
            }
            if (!lines.isEmpty() &&
                ui::MessageBox::ask(ui::BoxIcon::Warning,
                                    QLatin1String(w.heading) + lines.join(QStringLiteral("\r\n")) +
                                        QStringLiteral("\r\n\r\nDo you want to continue the checkout?"),
                                    {ui::Yes, ui::No}) != ui::Yes)
                return false;
        }
        TReasonInfo reason;
        if (!module.TryGetCheckOutReason(reason, this)) return false;
        QDateTime time;
        if (EnterTimeStampDefault(QStringLiteral("Check Out"), QStringLiteral("Set time for Check Out."),
                                  time, QDateTime::currentDateTime()) != 1)
            return false;
        // Every inmate's time first: nobody is checked out when one is refused.
        QString refused;
        for (inmates->first(); !inmates->eof(); inmates->next())
            if (module.CanCheckOutInmate(RowText(inmates, "BookNo"), time) != cirOk)
                refused += InmateLine(inmates) + QStringLiteral("\r\n");
        if (!refused.isEmpty()) {
            ui::MessageBox::message(
                QStringLiteral("The check out time must be after the latest check in time. "
                               "Could not check out the following inmates: \r\n\r\n") +
                refused);
            return false;
        }
        const int count = inmates->recordCount();
        const auto progressText = [count](int position) {
            return QStringLiteral("%1 of %2 inmates checked out.").arg(position).arg(count);
        };
        progress = count >= 11;
        if (progress) TfrmProgressBar::_Execute(progressText(0), true, false, 0);
        bool askProperty = true, releaseProperty = false;
        int position = 0;
        for (inmates->first(); !inmates->eof(); inmates->next()) {
            // Raised before the check-out, so the text counts the inmate being worked on: the
            // first of 20 shows 1 of 20.
            ++position;
            if (progress)
                TfrmProgressBar::_Execute(progressText(position), false, false,
                                          ProgressPercent(position, count));
            const QString book = RowText(inmates, "BookNo");
            t->xsTvxMNINO = RowText(inmates, "KORVID");
            t->xsTvxNO = book;
            if (askProperty && dtmCell && !dtmCell->InmatePropertyReleased(book)) {
                const int a = ui::MessageBox::ask(
                    ui::BoxIcon::Question,
                    QStringLiteral("Inmate's [") + InmateName(inmates) +
                        QStringLiteral(
                            "] property has not been released. Do you want to release property to "
                            "inmate? If you select Yes, property will automatically be released to "
                            "the inmate. If you select Yes To All, property will automatically be "
                            "released all inmates being released that have property."),
                    {ui::Yes, ui::No, ui::NoToAll, ui::YesToAll});
                // Yes and No leave askProperty on, so the next inmate with unreleased property
                // brings the question again. With four such inmates, No to the first and Yes To
                // All at the second passes true for the last three and asks no more.
                releaseProperty = a == ui::Yes || a == ui::YesToAll;
                askProperty = a != ui::NoToAll && a != ui::YesToAll;
            }
            module.CheckOutInmate(inmates, reason, time, releaseProperty);
            // True from the first inmate checked out on, and it stays true if a later one throws;
            // the check-outs done before that are not undone here.
            answer = true;
        }
        if (progress) TfrmProgressBar::_Execute(progressText(position), false, false, 100);
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        // The progress window goes before the warning appears; setting progress to false keeps the
        // call after the catch block from closing it a second time.
        if (progress) TfrmProgressBar::_Execute(QString(), false, true, 0);
        progress = false;
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TfrmGroupCheckInOut.CheckOut"));
    }
    if (progress) TfrmProgressBar::_Execute(QString(), false, true, 0);
    return answer;
}

void ViewGroupCheckOut() {
    TfrmGroupCheckOut window;
    db::DataSet *list = dtmTarvex->qryGroupCheckInOut;
    list->close();
    list->setSql(QString::fromLatin1(kGroupListSql));
    list->setParam(QStringLiteral("FACICODE"), dtmTarvex->xsFacilityID);
    list->setParam(QStringLiteral("CHECKEDIN"), true);
    list->setMacro(QStringLiteral("UserFilter"), QString());
    list->open();
    // Declared after the window, so the shared list is closed while the window still exists.
    struct Close {
        db::DataSet *list;
        ~Close() { list->close(); }
    } closeList{list};
    window.GridSorter->SetSortOrder(QStringLiteral("Name"), false);
    window.exec();
}
