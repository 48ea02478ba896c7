/*
 * Asks for the reason of a check-in or check-out, judges whether its time is allowed, and writes
 * it for one booking. The two Can... methods only read, and the operations do not call them. Both
 * operations go through runGuarded, which looks up the officer and opens a transaction for the
 * booking in dtmTarvex->xsTvxNO. Inside it the booking row changes only from the expected state; a
 * refusal is thrown, so the transaction is undone before a message appears. InmateSource must stay
 * on the inmate's row for the whole call, because its current row is read throughout.
 */
#include "dmCheckInOut.h"
#include "booking/dtmSentencingNew.h"
#include "booking/dtmTarvex.h"
#include "dtmCell.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/db/DataSet.h"
#include "platform/os/LocalTime.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"

// Points to the module without owning it; the unique_ptr from NewCheckInOutModule does.
TdmCheckInOut *dmCheckInOut = nullptr;

namespace {

// Another workstation changed the booking row first: the operation is rolled back.
struct AnotherUserFirst {};
// The property could not be released: the check-out is rolled back.
struct PropertyRefused {};

QString sourceText(const db::DataSet *row, const char *field) {
    return CurrentRowText(row, field).trimmed();
}

// A missing row or a missing field counts as null, just like a null value.
bool sourceNull(const db::DataSet *row, const char *field) {
    const db::Field *f = row ? row->findField(QLatin1String(field)) : nullptr;
    return !f || f->isNull();
}

// The row's cell key; null reads as 0.
int sourceCellKey(const db::DataSet *row) {
    const db::Field *f = row ? row->findField(QStringLiteral("CELLKEY")) : nullptr;
    return f ? int(f->asInteger()) : 0;
}

} // namespace

TdmCheckInOut::TdmCheckInOut(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dmCheckInOut"));
    db::Connection *jail = dtmTarvex->dbJAIL;
    // One query serves both dialogs, with the parameter choosing check-in or check-out reasons.
    // Codes below 1 are not offered. READUNCOMMITTED lets the list open without waiting for
    // another session's locks.
    qryCfgCheckInOutReasons_Select = NewModuleQuery(
        this, "qryCfgCheckInOutReasons_Select", jail,
        QStringLiteral("SELECT CheckInOutReasonCode, CheckInOutReasonString, ReasonIsForCheckIn, "
                       "ClockStopsOnCheckOutFlag, KeepCell, UNIQUEKEY FROM CfgCheckInOutReasons "
                       "(READUNCOMMITTED) WHERE ReasonIsForCheckIn = :ReasonIsForCheckIn AND "
                       "CheckInOutReasonCode >= 1 ORDER BY CheckInOutReasonString"));
    qryCfgCheckInOutReasons_Select->readOnly = true;
    // latestRow reads the two times by position, so the column order is part of the contract: the
    // time that starts the row, by which it is sorted, comes first, and the time that ends it
    // second. In qryLatestOut the two names are therefore swapped.
    qryLatestIn =
        NewModuleQuery(this, "qryLatestIn", jail,
                       QStringLiteral("SELECT TOP 1 CheckInTime, CheckOutTime FROM CheckInOut WHERE "
                                      "BookNo = :BookNo ORDER BY CheckInTime DESC"));
    qryLatestOut =
        NewModuleQuery(this, "qryLatestOut", jail,
                       QStringLiteral("SELECT TOP 1 CheckOutTime, CheckInTime FROM CheckOutIn WHERE "
                                      "BookNo = :BookNo ORDER BY CheckOutTime DESC"));
    for (TKvxMSQuery *q : {qryLatestIn, qryLatestOut})
        q->readOnly = true;
}

TdmCheckInOut::~TdmCheckInOut() {
    // Clears the global only if it still points here, so destroying an older module does not
    // unhook a newer one.
    if (dmCheckInOut == this) dmCheckInOut = nullptr;
}

std::unique_ptr<ICheckInOut> NewCheckInOutModule() {
    auto m = std::make_unique<TdmCheckInOut>();
    dmCheckInOut = m.get();
    return m;
}

QString TdmCheckInOut::AnotherUserText(const QString &inOrOut, const QString &name) {
    return QStringLiteral("Another user has checked %1 inmate [%2]. The inmate will be updated.")
        .arg(inOrOut, name);
}

// --- the reason dialog ------------------------------------------------------------------------

bool TdmCheckInOut::tryGetReason(TReasonInfo &reason, QWidget *parent, bool checkIn) {
    // A refusal leaves Reason empty but the other members as they were, so callers must go by the
    // result. KeepCell and StopClock are set for a check-out only.
    reason.Reason.clear();
    TKvxMSQuery *q = qryCfgCheckInOutReasons_Select;
    // Closes the list on every way out. It is declared before the dialog, so it is destroyed after
    // it and the dialog never outlives its open rows.
    struct Close {
        TKvxMSQuery *q;
        ~Close() { q->close(); }
    } closeList{q};
    q->close();
    q->setParam(QStringLiteral("ReasonIsForCheckIn"), checkIn);
    q->open();
    QList<ui::LookupDialog::Column> columns{
        {QStringLiteral("CheckInOutReasonString"), QStringLiteral("Reason"), 30}};
    // The flags' columns as wide as their bold titles, which five characters would cut.
    if (!checkIn)
        columns << ui::LookupDialog::Column{QStringLiteral("ClockStopsOnCheckOutFlag"),
                                            QStringLiteral("Sentencing Clock Stops?"), 27}
                << ui::LookupDialog::Column{QStringLiteral("KeepCell"), QStringLiteral("Inmate Keeps Cell?"),
                                            22};
    ui::LookupDialog dlg(
        q, checkIn ? QStringLiteral("Reason for Check In") : QStringLiteral("Reason for Check Out"), columns,
        false, parent);
    dlg.setObjectName(QStringLiteral("dlgCheckInOutReason"));
    dlg.setMaximumRows(5); // a short list, grown no further: five rows, whole
    // Accepting an empty list chooses nothing, so it counts as a cancel. After this the choice is
    // read from the query's current row.
    if (dlg.exec() != QDialog::Accepted || q->isEmpty()) return false;
    const db::Field *code = q->fieldByName(QStringLiteral("CheckInOutReasonCode"));
    if (code->isNull()) return false;
    reason.Reason = q->fieldByName(QStringLiteral("CheckInOutReasonString"))->asString();
    reason.ReasonCode = int(code->asInteger());
    if (!checkIn) {
        reason.KeepCell = q->fieldByName(QStringLiteral("KeepCell"))->asBoolean();
        reason.StopClock = q->fieldByName(QStringLiteral("ClockStopsOnCheckOutFlag"))->asBoolean();
    }
    return true;
}

bool TdmCheckInOut::TryGetCheckInReason(TReasonInfo &CheckInReason, QWidget *parent) {
    return tryGetReason(CheckInReason, parent, true);
}

bool TdmCheckInOut::TryGetCheckOutReason(TReasonInfo &CheckOutReason, QWidget *parent) {
    return tryGetReason(CheckOutReason, parent, false);
}

// --- the rules --------------------------------------------------------------------------------

namespace {

// The newest row of the query for the booking: found, and its two times (null: invalid), each the
// moment its clock reading names (in the hour the clock repeats, the one that has come latest).
struct LatestRow {
    bool found = false;
    QDateTime first, second;
};

LatestRow latestRow(TKvxMSQuery *q, const QString &bookNo) {
    LatestRow r;
    // Closed first so that the new booking number takes effect, and closed again at the end so
    // that the next call reads fresh data.
    q->close();
    q->setParam(QStringLiteral("BookNo"), bookNo);
    q->open();
    if (!q->isEmpty()) {
        r.found = true;
        // Taken once, so both times of the row are resolved against the same present moment.
        const QDateTime now = TdtmTarvex::Now();
        r.first = os::localMoment(q->field(0)->asDateTime(), now);
        r.second = os::localMoment(q->field(1)->asDateTime(), now);
    }
    q->close();
    return r;
}

} // namespace

// The inmate must be out: the latest stay exists and has an end. The check-in must come strictly
// after that end. If the stay ended at 10:00, a check-in at 10:00 gives cirBadTime and one at
// 10:01 gives cirOk.
TCheckInResult TdmCheckInOut::CanCheckInInmate(const QString &BookNo, const QDateTime &CheckInTime) {
    const LatestRow stay = latestRow(qryLatestIn, BookNo); // CheckInTime, CheckOutTime
    if (!stay.found) return cirNoBookingRecord;
    // A stay without an end is still running, so the inmate is already in.
    if (!stay.second.isValid()) return cirAlready;
    if (stay.second >= CheckInTime) return cirBadTime;
    return cirOk;
}

// The mirror of CanCheckInInmate: the latest stay must still be open, and the check-out must be
// later than its start. For a stay begun at 08:00, 08:00 is refused and 08:01 passes this test.
TCheckInResult TdmCheckInOut::CanCheckOutInmate(const QString &BookNo, const QDateTime &CheckOutTime) {
    const LatestRow stay = latestRow(qryLatestIn, BookNo); // CheckInTime, CheckOutTime
    if (!stay.found) return cirNoBookingRecord;
    if (stay.second.isValid()) return cirAlready;
    // A stay without a start time cannot be compared, so it does not block the check-out.
    if (stay.first.isValid() && stay.first >= CheckOutTime) return cirBadTime;
    // The absences are kept in a table of their own, so their last return is tested as well. A
    // booking that was never out has no row there and passes.
    const LatestRow absence = latestRow(qryLatestOut, BookNo); // CheckOutTime, CheckInTime
    if (absence.found && absence.second.isValid() && absence.second >= CheckOutTime) return cirBadTime;
    return cirOk;
}

// --- the operations ---------------------------------------------------------------------------

// Told once the transaction is gone, so that no lock waits on the officer.
void TdmCheckInOut::tellAnotherUserFirst(const QString &inOrOut) {
    // Reads the name from the row runGuarded remembered, so that row must still be current when
    // the transaction has ended.
    const db::DataSet *row = FInmateSource;
    ui::MessageBox::error(
        AnotherUserText(inOrOut, FormatPersonName(sourceText(row, "FNAME"), sourceText(row, "MNAME"),
                                                  sourceText(row, "LNAME"), QString())));
}

void TdmCheckInOut::lookUpOfficer() {
    FUserLongName = AccessGetUserLongName(dtmTarvex->xsTvxUserName);
    FUserPerNo = AccessGetLoginPERNO(dtmTarvex->xsTvxUserName);
}

// The operation's writes in one transaction on the jail session, for the booking xsTvxNO; false
// (rolled back and told) when another workstation changed the booking row first.
bool TdmCheckInOut::runGuarded(db::DataSet *InmateSource, const QString &inOrOut,
                               const std::function<void(db::Connection &, const QString &)> &work) {
    FInmateSource = InmateSource;
    // The officer is looked up before the transaction starts, which keeps these reads out of it.
    lookUpOfficer();
    db::Connection &c = *dtmTarvex->dbJAIL;
    try {
        // The exception has to leave inTransaction to undo the writes, so it is caught outside and
        // not in `work`. Other exceptions pass on to the caller.
        db::inTransaction(c, [&] { work(c, dtmTarvex->xsTvxNO); });
        return true;
    } catch (const AnotherUserFirst &) {
        tellAnotherUserFirst(inOrOut);
        return false;
    }
}

namespace {
// The booking row changes only while it is still in the state the operation expects.
void guardedBookingUpdate(db::Connection &c, const QString &sql, const QString &facility,
                          const QString &bookNo) {
    // The WHERE clause carries the expected CheckedIn value. If another workstation has already
    // checked the inmate in, CheckedIn = 0 no longer matches, the count is 0 instead of 1, and the
    // throw undoes what was written before on this connection.
    if (c.execute(sql, {{QStringLiteral("FACICODE"), facility}, {QStringLiteral("BOOKNO"), bookNo}}) != 1)
        throw AnotherUserFirst{};
}
} // namespace

bool TdmCheckInOut::CheckInInmate(db::DataSet *InmateSource, const TReasonInfo &CheckInReason,
                                  const QDateTime &CheckInTime) {
    return runGuarded(InmateSource, QStringLiteral("in"), [&](db::Connection &c, const QString &bookNo) {
        const int cellKey = sourceCellKey(InmateSource);
        // A key of 0 means the row names no cell, so there is no movement to record. An inmate who
        // kept the cell at check-out still has its key.
        if (cellKey != 0)
            dtmCell->AddCellMovementToMoveTable(bookNo, QStringLiteral("Checked In Cell"),
                                                sourceText(InmateSource, "CELLNO"), cellKey, &c);
        guardedBookingUpdate(
            c,
            QStringLiteral("UPDATE TARVEX SET NAMERELEAS = 0, CHECKEDIN = 1 WHERE FACICODE = "
                           ":FACICODE AND BOOKNO = :BOOKNO AND CheckedIn = 0"),
            dtmTarvex->xsFacilityID, bookNo);
        // Two records follow the booking row: the stay, which is given new keys, and the absence,
        // which is given none. Both get the same time, reason and officer, so they agree.
        dtmSentencingNew->CheckInOut_CheckIn(bookNo, NewUniqueKey(), CheckInTime, CheckInReason.ReasonCode,
                                             FUserLongName, FUserPerNo, NewUniqueKey());
        dtmSentencingNew->CheckOutIn_CheckIn(bookNo, CheckInTime, CheckInReason.ReasonCode, FUserLongName,
                                             FUserPerNo);
    });
}

// Booking, facility and officer come as arguments and not from dtmTarvex or the members, so the
// caller decides whom it works for. The caller must also supply the transaction: a refusal is
// thrown after earlier writes, and only a rollback removes them. AnotherUserFirst and
// PropertyRefused are local to this file, so code elsewhere cannot catch them by name.
void TdmCheckInOut::CheckOutOnConnection(db::Connection &c, db::DataSet *InmateSource, const QString &bookNo,
                                         const QString &facility, const QString &mniNo,
                                         const TReasonInfo &CheckOutReason, const QDateTime &CheckOutTime,
                                         bool ReleaseProperty, const QString &officerName,
                                         const QString &officerNo) {
    // Whether a cell key exists is passed separately, because a null key reads as 0 in
    // sourceCellKey.
    TdtmCell::CheckOutOfCellOnConnection(c, bookNo, sourceCellKey(InmateSource),
                                         !sourceNull(InmateSource, "CELLKEY"),
                                         sourceText(InmateSource, "CELLNO"), sourceText(InmateSource, "BED"),
                                         sourceText(InmateSource, "KORVID"), CheckOutReason.KeepCell);
    // Fixed texts only: the place columns are emptied when the inmate gives up the cell.
    guardedBookingUpdate(
        c,
        QStringLiteral("UPDATE TARVEX SET NAMERELEAS = 1, CHECKEDIN = 0") +
            (CheckOutReason.KeepCell ? QString()
                                     : QStringLiteral(", CellKey = Null, CellLocation = Null, Phase = Null, "
                                                      "Floor = Null, Bed = Null, Tower = Null, Pod = Null, "
                                                      "CellNo = Null")) +
            QStringLiteral(" WHERE FACICODE = :FACICODE AND BOOKNO = :BOOKNO AND CheckedIn = 1"),
        facility, bookNo);
    if (ReleaseProperty) {
        // LNAME DOE, FNAME JOHN and MNAME Q give "DOE, JOHN Q".
        const QString toName = sourceText(InmateSource, "LNAME") + QStringLiteral(", ") +
                               sourceText(InmateSource, "FNAME") + QStringLiteral(" ") +
                               sourceText(InmateSource, "MNAME");
        // By now the cell and the booking row have been changed, so a refusal must throw;
        // returning would let the transaction commit a check-out without its property release.
        if (!dtmCell->ReleasePropertyOnInmateRelease(bookNo, mniNo, officerName, officerNo, toName, &c))
            throw PropertyRefused{};
    }
    // The stay is ended and the absence begun with the same time and reason. The absence gets the
    // new key and also records whether the sentencing clock stops.
    TdtmSentencingNew::CheckInOut_CheckOutOn(c, bookNo, CheckOutTime, CheckOutReason.ReasonCode, officerName,
                                             officerNo);
    TdtmSentencingNew::CheckOutIn_CheckOutOn(c, bookNo, NewUniqueKey(), CheckOutTime,
                                             CheckOutReason.ReasonCode, officerName, officerNo,
                                             CheckOutReason.StopClock);
}

bool TdmCheckInOut::CheckOutInmate(db::DataSet *InmateSource, const TReasonInfo &CheckOutReason,
                                   const QDateTime &CheckOutTime, bool ReleaseProperty) {
    // runGuarded catches only AnotherUserFirst, so PropertyRefused passes through it and reaches
    // this handler once the transaction has been left. The box therefore holds no lock while it
    // waits. False means that nothing was checked out, and in both cases the user has already been
    // told why.
    try {
        return runGuarded(InmateSource, QStringLiteral("out"), [&](db::Connection &c, const QString &bookNo) {
            CheckOutOnConnection(c, InmateSource, bookNo, dtmTarvex->xsFacilityID, dtmTarvex->xsTvxMNINO,
                                 CheckOutReason, CheckOutTime, ReleaseProperty, FUserLongName, FUserPerNo);
        });
    } catch (const PropertyRefused &) {
        ui::MessageBox::warning(
            QStringLiteral("The property records for this inmate are being edited by another user. Check out "
                           "process will be aborted. Please try again later."));
        return false;
    }
}
