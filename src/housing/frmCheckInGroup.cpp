/*
 * Checks in a marked group of absent inmates with one reason and one time. ViewGroupCheckIn opens
 * the list for the current facility and runs the window, and the base form's Run leads to CheckIn,
 * which does the work. CheckIn first tests the marked bookings against the chosen time through a
 * query of dtmSentencingNew, and one overlap ends the run; a second pass then checks the inmates
 * in one after another. Both passes move the list's current record, so the key of the row to
 * return to is saved first and the list is read again at the end.
 */
#include "frmCheckInGroup.h"
#include "HousingGrid.h"
#include "booking/dtmSentencingNew.h"
#include "booking/dtmTarvex.h"
#include "dmCheckInOut.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxGridSortLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/frmTimeStampEntry.h"
#include "frmProgressBar.h"
#include "platform/db/DataSet.h"
#include "platform/os/LocalTime.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>

namespace {

TfrmCheckInGroup *g_checkInGroup = nullptr;

// The booking's absences that overlap a check-in at `at`.
bool overlapsCheckInTime(const QString &bookNo, const QDateTime &at) {
    // The query belongs to the shared module dtmSentencingNew, so it is closed before the
    // parameters change and again once the answer is taken. The check-in time goes into the
    // parameter called CheckOutDateTime. One row is enough for true.
    TKvxMSQuery *q = dtmSentencingNew->qryCheckCheckInTime;
    q->close();
    q->setParam(QStringLiteral("BookNo"), bookNo);
    q->setParam(QStringLiteral("CheckOutDateTime"), at);
    q->open();
    const bool any = !q->isEmpty();
    q->close();
    return any;
}

} // namespace

// The window owns its list (made before the window, which shows it).
static TKvxMSQuery *newCheckInList() {
    // Has no parent yet, because the base constructor needs the list before the window exists. The
    // inner join shows an inmate just when an open CheckOutIn row exists, and two open rows would
    // give two lines. FACICODE and the UserFilter macro have to be set before opening.
    TKvxMSQuery *q = NewModuleQuery(
        nullptr, "qryGroupCheckInOut", dtmTarvex->dbJAIL,
        QStringLiteral(
            "SELECT T.UniqueKey, T.CheckedIn, T.KORVID, T.BookNo, T.OCA_ID, T.NameReleas, T.Weekener, "
            "T.LName, T.FName, T.MName, T.CellKey, T.CellLocation, T.Phase, T.Floor, T.Bed, T.Tower, "
            "T.Pod, T.CellNo, O.CheckOutTime FROM TARVEX T (READUNCOMMITTED) JOIN CheckOutIn O "
            "(READUNCOMMITTED) ON O.BookNo = T.BookNo AND O.CheckInTime IS NULL WHERE T.FACICODE = "
            ":FACICODE AND T.CheckedIn = 0 &UserFilter ORDER BY T.LName, T.FName, T.MName"));
    q->readOnly = true;
    return q;
}

TfrmCheckInGroup::TfrmCheckInGroup(QWidget *owner)
    : TGroupCheckInOutForm(owner, "frmCheckInGroup", QStringLiteral("Group Check In"), newCheckInList(),
                           "btnCheckIn", QStringLiteral("C&heck In"), true) {
    qryGroupCheckInOut = static_cast<TKvxMSQuery *>(List());
    qryGroupCheckInOut->setParent(this);
    ShowDateAndShortTime(qryGroupCheckInOut, {QStringLiteral("CheckOutTime")});
    connect(dgrInmates->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmCheckInGroup::showMarkedCount);
    // A model reset drops the selection without a selectionChanged signal, so without this second
    // connection the label would keep its old number after the list is read again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TfrmCheckInGroup::showMarkedCount);
    showMarkedCount();
}

void TfrmCheckInGroup::showMarkedCount() {
    lblCount->setText(QStringLiteral("%1 Selected").arg(MarkedCount()));
}

bool TfrmCheckInGroup::CheckIn() {
    if (!CanRun(MarkedCount() > 0)) return false;
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *list = qryGroupCheckInOut;
    const QString back = RowText(list, "UniqueKey");
    QList<int> marked;
    for (const QModelIndex &i : dgrInmates->selectionModel()->selectedRows())
        marked << i.row();
    // selectedRows promises no order. Once sorted, both passes go down the list and the messages
    // name the inmates in list order.
    std::sort(marked.begin(), marked.end());
    bool answer = false;
    TdmCheckInOut module;
    // Points the shared pointer at a module on this stack, so it must be null again before the
    // method returns. A return inside the lambda leaves just the lambda, so cancelling also
    // reaches that reset and the Requery.
    dmCheckInOut = &module;
    Busy([&] {
        try {
            TReasonInfo reason;
            if (!module.TryGetCheckInReason(reason, this)) return;
            QDateTime time;
            if (EnterTimeStampDefault(QStringLiteral("Check In"), QStringLiteral("Set time for Check In."),
                                      time, QDateTime::currentDateTime()) != 1)
                return;
            // Nobody is checked in when one inmate's absences overlap the time.
            QStringList overlapping;
            // Collects every overlapping inmate instead of stopping at the first, so the officer
            // can correct the selection in one go.
            for (int r : marked) {
                list->setRecNo(r);
                if (overlapsCheckInTime(RowText(list, "BookNo"), time)) overlapping << InmateLine(list);
            }
            if (!overlapping.isEmpty()) {
                ui::MessageBox::warning(
                    QStringLiteral(
                        "The following inmate(s) were Checked Out during the selected time period: "
                        "\r\n\r\n") +
                    overlapping.join(QStringLiteral("\r\n")) +
                    QStringLiteral("\r\n\r\nPlease select a new date and time or remove the inmates from the "
                                   "selection."));
                return;
            }
            const int count = int(marked.size());
            // Ten marked inmates run without the progress window, eleven open it.
            const bool progress = count >= 11;
            const auto progressText = [count](int done) {
                return QStringLiteral("%1 of %2 inmates checked in.").arg(done).arg(count);
            };
            if (progress) TfrmProgressBar::_Execute(progressText(0), true, false, 0);
            struct Kill {
                bool on;
                // Takes the progress window down on leaving the try block; after an exception this
                // happens before the handler shows its warning.
                ~Kill() {
                    if (on) TfrmProgressBar::_Execute(QString(), false, true, 0);
                }
            } kill{progress};
            int checkedIn = 0;
            QStringList refused;
            for (int r : marked) {
                list->setRecNo(r);
                if (list->fieldByName(QStringLiteral("CheckedIn"))->asBoolean()) continue;
                t->xsTvxMNINO = RowText(list, "KORVID");
                t->xsTvxNO = RowText(list, "BookNo");
                const db::Field *out = list->fieldByName(QStringLiteral("CheckOutTime"));
                // Equal moments are refused as well: a check-out moment of 14:00 refuses a
                // check-in at 14:00 and lets 14:01 pass. A refusal skips that inmate and the run
                // goes on, unlike an overlap. A null check-out time is not compared.
                if (!out->isNull() && os::localMoment(out->asDateTime(), TdtmTarvex::Now()) >= time)
                    refused << InmateName(list);
                else if (module.CheckInInmate(list, reason, time))
                    ++checkedIn;
                // The bar follows the inmates checked in, not the rows visited, so a refused one
                // does not move it; the call after the loop sets it to 100 in either case.
                if (progress)
                    TfrmProgressBar::_Execute(progressText(checkedIn), false, false,
                                              ProgressPercent(checkedIn, count));
            }
            if (progress) TfrmProgressBar::_Execute(progressText(checkedIn), false, false, 100);
            QString report = QStringLiteral("Successfully checked in %1 inmate(s).").arg(checkedIn);
            if (!refused.isEmpty())
                report +=
                    QStringLiteral("\r\n\r\nCould not check in the following %1 inmate(s) because the check "
                                   "in time is before their check out time.\r\n")
                        .arg(refused.size()) +
                    refused.join(QStringLiteral("\r\n"));
            ui::MessageBox::information(report);
            answer = refused.isEmpty();
        } catch (const std::exception &e) {
            ui::setScreenCursor(Qt::ArrowCursor);
            ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                    QStringLiteral(" / procedure: TCheckInGroupForm.CheckIn"));
            answer = false;
        }
    });
    dmCheckInOut = nullptr;
    Requery(back);
    return answer;
}

void ViewGroupCheckIn() {
    TfrmCheckInGroup window;
    g_checkInGroup = &window;
    struct Clear {
        ~Clear() { g_checkInGroup = nullptr; }
    } clear;
    db::DataSet *list = window.qryGroupCheckInOut;
    list->close();
    list->setParam(QStringLiteral("FACICODE"), dtmTarvex->xsFacilityID);
    list->setMacro(QStringLiteral("UserFilter"), QString());
    list->open();
    window.GridSorter->SetSortOrder(QStringLiteral("Name"), false);
    window.exec();
    list->close();
}
