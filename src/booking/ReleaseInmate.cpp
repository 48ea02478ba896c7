// The release of a booking: everything that still ties the person to the facility undone, and the
// booking row moved to the history table. The caller holds the locks and the transaction.
#include "ReleaseInmate.h"
#include "OfficerLog.h"
#include "dtmSentencingNew.h"
#include "dtmTarvex.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/data/dtmJailEmpMast.h"
#include "foundation/forms/frmJail_Progress.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/db/DataSet.h"
#include "platform/ui/MessageBox.h"
#include <QLabel>
#include <QProgressBar>
#include <memory>

namespace {

// The static inside the function is built on first use, so a registration made early in start-up
// finds it ready, whatever the order of other globals.
TReleaseHousingLink &releaseHousing() {
    static TReleaseHousingLink link;
    return link;
}

const char *const kReleaseProgressText = "Please while the system validation release data. Interrupting this "
                                         "process may cause errors. (Can take couple of seconds)";

// A progress window for the length of one group of steps.
std::unique_ptr<TfrmJail_Progress> releaseProgress(const QString &text, int maximum, int step) {
    // The window belongs to the returned pointer and goes with it, so a reset or an exception
    // passing through also removes it.
    auto w = std::make_unique<TfrmJail_Progress>();
    w->lblProcess->setText(text);
    w->prgJAIL->setRange(0, maximum);
    w->prgJAIL->setValue(0);
    w->Step = step;
    w->show();
    return w;
}

QString bookingText(const db::DataSet *d, const char *name) {
    const db::Field *f = d->fieldByName(QLatin1String(name));
    return f->isNull() ? QString() : f->asString().trimmed();
}

// A time of day with the zero date, as the time columns hold it.
QDateTime zeroDateTime(const QTime &t) {
    return QDateTime(QDate(1899, 12, 30), t);
}

QString spanText(qint64 seconds) {
    // A negative span wraps into the day: -3600 becomes 82800 and shows 23:00:00. 3725 shows
    // 01:02:05, and 90000 loses its full day and shows 01:00:00.
    seconds = ((seconds % 86400) + 86400) % 86400; // a span shown as a time of day
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Checks the three steps GoReleaseInmate calls, so a gap is reported before the first write rather
// than halfway through. ReleaseProperty is not tested, because that method does not call it.
const TReleaseHousingLink &housingForRelease() {
    const TReleaseHousingLink &l = releaseHousing();
    if (!l.ReservedCellAndBed || !l.Unreserve || !l.LeaveCell)
        throw db::Error(QStringLiteral("The cell module is not available."));
    return l;
}

} // namespace

// Replaces the whole link: a step left empty in a later call is empty afterwards, even if an
// earlier call had filled it.
void SetReleaseHousingLink(TReleaseHousingLink link) {
    releaseHousing() = std::move(link);
}

// Hands out the stored link untested, so a caller has to check a step for emptiness before calling
// it.
const TReleaseHousingLink &ReleaseHousingLink() {
    return releaseHousing();
}

// Releases the current row of tblTarvex in the order the steps depend on: the person's index row
// first, then moves, reservation, watches, visits, cell and check-out, and last the copy to
// history and the delete. A standard exception is shown here and leaves as db::Abort, so the
// caller has to roll back but need not report it again.
void TdtmTarvex::GoReleaseInmate() {
    auto progress = releaseProgress(QLatin1String(kReleaseProgressText), 100, 10);
    db::DataSet *b = tblTarvex;
    try {
        // Nothing of a release may stay without the rest: the caller's transaction is a must.
        if (!dbJAIL->inTransaction())
            throw db::Error(QStringLiteral("The release must run inside a transaction."));
        if (!b->isActive() || b->isEmpty())
            throw db::Error(QStringLiteral("There is no booking to release."));
        const TReleaseHousingLink &housing = housingForRelease();
        db::Connection &c = *dbJAIL;
        // Remembers the row's place for MoveReleaseInmateToHistory, which returns to it before
        // copying.
        xbToBeReleaseBookmark = b->bookmark();
        const QString bookNo = xsTvxNO, korvid = xsTvxMNINO, bookKey = bookingText(b, "UNIQUEKEY");
        const QString perNo = AccessGetLoginPERNO(xsTvxUserName);
        const QString longName = AccessGetUserLongName(xsTvxUserName);
        // One moment serves the log entries, watch ends, visit ends and the check-out, so they
        // agree with each other.
        const QDateTime now = Now();

        // The flags are first set as for someone who has left. This write also takes the row lock
        // that the question after it relies on, so the two must not change places.
        c.execute(
            QStringLiteral("UPDATE MNI.dbo.MNI SET TARVEX = :INJAIL, JAILHIST = :NOTINJAIL WHERE KORVID = "
                           ":KORVID"),
            {{QStringLiteral("INJAIL"), false},
             {QStringLiteral("NOTINJAIL"), true},
             {QStringLiteral("KORVID"), korvid}});
        // A booking of the same person that another workstation committed meanwhile keeps the
        // person in jail: the index row is locked by now, so it is seen here.
        if (HeldByAnotherBooking(korvid, bookNo))
            c.execute(QStringLiteral("UPDATE MNI.dbo.MNI SET TARVEX = :INJAIL, JAILHIST = :NOTINJAIL WHERE KORVID = "
                                     ":KORVID"),
                      {{QStringLiteral("INJAIL"), true},
                       {QStringLiteral("NOTINJAIL"), false},
                       {QStringLiteral("KORVID"), korvid}});
        // Matched by person and booking number, so moves of the person's other bookings keep their
        // state.
        c.execute(
            QStringLiteral("UPDATE TVXMOVE SET RELEASED = :RELEASED WHERE KORVID = :KORVID AND BOOKNO = "
                           ":BOOKNO"),
            {{QStringLiteral("RELEASED"), true},
             {QStringLiteral("KORVID"), korvid},
             {QStringLiteral("BOOKNO"), bookNo}});
        progress->StepIt();

        // Read before Unreserve, since afterwards there is no reservation left to describe in the
        // log.
        const QString reserved = housing.ReservedCellAndBed(bookKey);
        // Without a reservation Unreserve returns false and no log row is written; with one, a
        // failed log row stops the release.
        if (housing.Unreserve(bookKey, c) &&
            !AppendTransLogRow(qryJailTransLog,
                               UserTransEvent(xsTvxUserName, bookNo, korvid, reserved,
                                              QStringLiteral("Tarvex/TvxHisto"), GetLogModuleName(),
                                              QStringLiteral("Cancel Reservation (Cell Assignment)"),
                                              etCancel)))
            throw db::Abort(); // the log's failure has been shown
        progress->StepIt();

        // Open watches end with the release, each noted in the officer log.
        const auto watches = c.rows(
            QStringLiteral("Select UniqueKey FROM TvxWatchLog WHERE BookNo = :BookNo AND Complete = 0"),
            {{QStringLiteral("BookNo"), bookNo}});
        // The entries need the list of open watches, so it is read before the update further down
        // marks them complete and the same condition would find none.
        if (!watches.isEmpty()) {
            const QString logKey =
                dtmSharedINI ? dtmSharedINI->GetStringValue(QStringLiteral("Tarvex"),
                                                            QStringLiteral("WatchReleaseCompleteLogCodeKey"),
                                                            QString())
                             : QString();
            // Both stay null when no key is configured or CfgLog has no such row; the entries are
            // written all the same, without a code.
            QVariant logCode, codeDesc;
            if (!logKey.isEmpty()) {
                const auto code =
                    c.rows(QStringLiteral("Select LogCode, CodeDesc FROM CfgLog WHERE UniqueKey = :KEY"),
                           {{QStringLiteral("KEY"), logKey}});
                if (!code.isEmpty()) logCode = code.first().value(0), codeDesc = code.first().value(1);
            }
            TOfficerLogDorm dorm;
            if (!bookingText(b, "CELLKEY").isEmpty()) dorm = BookingCellDorm(c, bookNo);
            const QVariant &dormCode = dorm.Code, &dormDesc = dorm.Desc;
            const QString officer = dtmAccess ? dtmAccess->GetLoginName(perNo) : QString();
            const int running =
                GetLastJailLogRunningCountForSpecificFacilityDorm(xsFacilityID, dormCode.toString(), &c);
            db::DataSet *log = qryOfficerLog;
            if (!log->isActive()) log->open();
            // One entry per watch, tied to it by WatchLogFKey, which takes the UniqueKey read
            // above.
            for (const QVariantList &watch : watches) {
                QString number;
                // The number is drawn before the append, so a numbering failure leaves no
                // half-filled row for this watch.
                if (!dtmMastCfg || !dtmMastCfg->GetNextNumber(QStringLiteral("JLG"), QString(), number))
                    throw db::Abort(); // the numbering told its failure
                log->append();
                auto set = [log](const char *name, const QVariant &v) {
                    log->fieldByName(QLatin1String(name))->setValue(v);
                };
                set("JailLogNo", number);
                set("DATE", QDateTime(now.date(), QTime(0, 0)));
                set("TIME", now);
                set("LogEntry", QStringLiteral("Watch Closed Automatically Due To Inmate Release"));
                set("PerNo", perNo);
                set("Officer", officer);
                set("UserName", xsTvxUserName);
                set("Priority", false);
                set("LogCode", logCode);
                set("CodeDesc", codeDesc);
                set("FaciCode", xsFacilityID);
                set("Facility", xsFacilityDesc);
                set("DoormsCode", dormCode);
                set("DoormsDesc", dormDesc);
                set("runningcount", running);
                set("OccurrenceDateTime", now);
                set("WatchLogFKey", watch.value(0));
                if (!b->fieldByName(QStringLiteral("CellNo"))->isNull())
                    set("CellNo", bookingText(b, "CellNo"));
                log->post();
            }
        }
        // Needs no test for open watches, as it touches no row when there are none. A suspended
        // watch is ended too and loses its Suspend mark.
        c.execute(QStringLiteral(
                      "UPDATE TvxWatchLog SET Suspend = 0, Complete = 1, WatchEnd = :NOW, WatchEndPerNo = "
                      ":PerNo WHERE BookNo = :BookNo AND Complete = 0"),
                  {{QStringLiteral("NOW"), now},
                   {QStringLiteral("PerNo"), perNo},
                   {QStringLiteral("BookNo"), bookNo}});
        progress->StepIt();

        c.execute(
            QStringLiteral("UPDATE TvxVisit SET Active = 0, Completed = 1 WHERE Inm_BookNo = :BOOKNO AND "
                           "Active = 1"),
            {{QStringLiteral("BOOKNO"), bookNo}});
        // A visit still on goes out now, or at its time in when that lies later in the day.
        const QDateTime outTime = zeroDateTime(now.time());
        // Read first and then updated one by one, because time out and total depend on each row's
        // own time in.
        const auto visits = c.rows(
            QStringLiteral("SELECT UniqueKey, TimeIn FROM TvxVstLog WHERE BookNo = :BOOKNO AND Active = 1"),
            {{QStringLiteral("BOOKNO"), bookNo}});
        for (const QVariantList &v : visits) {
            const QDateTime in = v.value(1).toDateTime();
            // Only times of day are compared. With a release at 14:20, a visit in since 13:05 gets
            // out 14:20 and total 01:15:00; one with time in 15:00 gets out 15:00 and total
            // 00:00:00, so the span does not turn negative.
            const bool laterInDay = in.isValid() && in.time() > now.time();
            // Without a time in there is no span to tell.
            const QVariant total =
                in.isValid() ? QVariant(spanText(in.time().secsTo(laterInDay ? in.time() : now.time())))
                             : QVariant(QMetaType::fromType<QString>());
            c.execute(
                QStringLiteral("UPDATE TvxVstLog SET TimeOut = :OUT, Active = 0, Completed = 1, TotalTime = "
                               ":TOTAL WHERE UniqueKey = :KEY"),
                {{QStringLiteral("OUT"), laterInDay ? v.value(1) : QVariant(outTime)},
                 {QStringLiteral("TOTAL"), total},
                 {QStringLiteral("KEY"), v.value(0)}});
        }
        progress->StepIt();

        // Without a cell key LeaveCell is not called at all, and a bed text on its own is ignored.
        if (!b->fieldByName(QStringLiteral("CELLKEY"))->isNull()) {
            const int cellKey = int(b->fieldByName(QStringLiteral("CELLKEY"))->asInteger());
            int bedKey = 0;
            const QString bed = bookingText(b, "BED");
            if (!bed.isEmpty()) {
                bool whole = false;
                bedKey = bed.toInt(&whole);
                // A blank bed keeps key 0, which means no bed. For text such as 12A toInt also
                // yields 0, so it has to stop the release here or it would pass as no bed.
                if (!whole) throw db::Error(QStringLiteral("'%1' is not a valid integer value").arg(bed));
            }
            housing.LeaveCell(cellKey, bedKey, c);
        }
        progress->StepIt();

        TdtmSentencingNew::CheckInOut_CheckOutOn(c, bookNo, now, -2, longName, perNo);
        c.execute(
            QStringLiteral("UPDATE TARVEX SET CHECKEDIN = :CHECKEDIN WHERE KORVID = :KORVID AND BOOKNO = "
                           ":BOOKNO"),
            {{QStringLiteral("CHECKEDIN"), false},
             {QStringLiteral("KORVID"), korvid},
             {QStringLiteral("BOOKNO"), bookNo}});
        // Has to run while b still stands on the booking, because the method takes the UNIQUEKEY
        // from the current row of tblTarvex.
        CallProgramUnassignJMS(QStringLiteral("Inmate Released by: ") + longName + QStringLiteral(" (") +
                               perNo + QStringLiteral(")"));
        // The transfer shows a window of its own, so this one closes first and a new one opens
        // afterwards.
        progress.reset();

        // Copy first, delete second: the copy reads the loaded row, and if posting it fails the
        // delete is not reached.
        MoveReleaseInmateToHistory(b, qryTvxHisto);
        progress = releaseProgress(QLatin1String(kReleaseProgressText), 8, 1);
        // The row goes by its key; the record locks on it stay until the caller's transaction ends,
        // so that no other workstation edits a row on its way out.
        if (c.execute(
                QStringLiteral("DELETE FROM TARVEX WHERE UNIQUEKEY = :KEY AND KORVID = :KORVID AND BOOKNO = "
                               ":BOOKNO"),
                {{QStringLiteral("KEY"), bookKey},
                 {QStringLiteral("KORVID"), korvid},
                 {QStringLiteral("BOOKNO"), bookNo}}) != 1)
            throw db::Error(QStringLiteral("Booking %1 was not found.").arg(bookNo));
        progress->StepIt();
        // Reached only when exactly one row was deleted; any other count has thrown by now.
        xbIsRelease = true;
        qryTvxHisto->refresh();
        b->close();
        b->open();
        if (!qryPrevBookings->isActive())
            qryPrevBookings->open();
        else
            qryPrevBookings->refresh();
    } catch (const db::Abort &) {
        // Passed on without a message, since the throwing step has already told its failure.
        progress.reset();
        qryGeneric->close();
        throw;
    } catch (const std::exception &e) {
        // The window goes before the message box appears, and rows still being edited are
        // cancelled so that no half-filled entry stays pending in these queries.
        progress.reset();
        qryGeneric->close();
        if (qryOfficerLog->isEditing()) qryOfficerLog->cancel();
        if (qryTvxHisto->isEditing()) qryTvxHisto->cancel();
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" On: TdtmTarvex.GoReleaseInmate"));
        throw db::Abort();
    }
}

// Copies the booking into the history table column by column, matched by name; columns the
// destination lacks are skipped. Relies on xbToBeReleaseBookmark having been set by
// GoReleaseInmate.
void TdtmTarvex::MoveReleaseInmateToHistory(db::DataSet *xSource, db::DataSet *xDestination) {
    auto progress =
        releaseProgress(QStringLiteral("Please wait, inmate release data transfer to history in "
                                       "progress... (Can take couple of seconds, (DON'T INTERRUPT)"),
                        xSource->fieldCount() + 2, 1);
    // A history query that is already open keeps its parameters; only a closed one is bound to the
    // current booking here.
    if (!xDestination->isActive()) {
        xDestination->setParam(QStringLiteral("BOOKNO"), xsTvxNO);
        xDestination->setParam(QStringLiteral("UNIQUEKEY"), xsInmateRecordUniqueKey);
        xDestination->open();
    }
    xDestination->append();
    try {
        // Returns to the remembered row, so a cursor moved by a step in between cannot send
        // another booking to history.
        if (!xSource->gotoBookmark(xbToBeReleaseBookmark))
            throw db::Error(QStringLiteral("The booking row to release is no longer there."));
        for (int i = 0; i < xSource->fieldCount(); ++i) {
            const db::Field *from = xSource->field(i);
            progress->StepIt();
            const QString name = from->name().toUpper();
            db::Field *to = xDestination->findField(from->name());
            // The two computed columns are the history table's own.
            if (!to || name == QLatin1String("CONFINMENTDAYS") || name == QLatin1String("FULLNAME")) continue;
            // Set to true whatever the booking row holds, so the history row shows the outcome of
            // the release.
            if (name == QLatin1String("NAMERELEAS"))
                to->setValue(true);
            // Checked out by this release: the row in hand still holds what was read before it.
            else if (name == QLatin1String("ACCOUNT") || name == QLatin1String("CHECKEDIN"))
                to->setValue(false);
            else
                to->setValue(from->value());
        }
        xDestination->post();
    } catch (...) {
        // Otherwise the unfinished append would stay pending in the destination. The exception
        // then goes on to the caller.
        if (xDestination->isEditing()) xDestination->cancel();
        throw;
    }
}

// Fills and runs the stored procedure for the current row of tblTarvex. Without dtmJailEmpMast,
// RemovedBy goes in empty instead of raising an error. The removal time is read anew here, so it
// can differ slightly from the release's own moment.
void TdtmTarvex::CallProgramUnassignJMS(const QString &RemovalReason) {
    const QString perNo = AccessGetLoginPERNO(xsTvxUserName);
    TKvxMSStoredProc *p = spkvxProgramUnassignJMS;
    p->setParam(QStringLiteral("Uniquekey"), NewUniqueKey());
    p->setParam(QStringLiteral("InmateFkey"), bookingText(tblTarvex, "UNIQUEKEY"));
    p->setParam(QStringLiteral("RemovedBy"),
                dtmJailEmpMast ? dtmJailEmpMast->GetEmployeeUniqueKey(perNo) : QString());
    p->setParam(QStringLiteral("RemovedDateTime"), Now());
    p->setParam(QStringLiteral("RemovalReason"), RemovalReason);
    p->ExecProc();
}

// Does nothing when no list display is attached.
void TdtmTarvex::ShowReleasedBooking(const QString &bookNo) {
    if (m_listDisplay) m_listDisplay->ShowReleasedBooking(bookNo);
}
