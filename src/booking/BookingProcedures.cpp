/*
 * Three booking procedures run here as SQL issued from C++. Each handler reads its arguments by
 * name from the parameter set, runs its statements on the connection it is handed, and puts its
 * answer into the return value of that same set. RegisterBookingProcedures ties the handlers to
 * the names the callers use, so it has to run before the first such call. The handlers share no
 * state, and an error in a statement is not caught here.
 */
#include "BookingProcedures.h"
#include "foundation/data/UniqueKey.h"
#include "platform/db/Connection.h"
#include "platform/db/Registry.h"

namespace {

// A stay and the absence that its check-out began go together (the procedure runs in one
// transaction): the absence is the booking's one that starts at the stay's stored check-out time.
void deleteCheckInOutRecord(db::Connection &c, db::Params &p) {
    // Both statements bind the same pair, so a stay's key passed with another booking's number
    // matches nothing and the answer is 0.
    const db::Params keys{{QStringLiteral("KEY"), p.value(QStringLiteral("CheckInOutUniqueKey"))},
                          {QStringLiteral("BOOKNO"), p.value(QStringLiteral("BookNo"))}};
    // COALESCE makes a missing reason 0, which passes both tests. Without it NULL <> -1 would be
    // unknown in SQL, and a stay with no reason code could not be deleted.
    const QString stay = QStringLiteral("FROM CheckInOut WHERE UniqueKey = :KEY AND BookNo = :BOOKNO AND "
                                        "COALESCE(CheckInReasonCode, 0) <> -1 "
                                        "AND COALESCE(CheckOutReasonCode, 0) <> -2");
    // The absence goes first, because its subquery reads the check-out time from the stay that the
    // next statement removes. A stay that is protected or still open gives a null time, which
    // equals no absence.
    c.execute(QStringLiteral("DELETE FROM CheckOutIn WHERE BookNo = :BOOKNO AND CheckOutTime = (SELECT "
                             "CheckOutTime ") +
                  stay + QLatin1Char(')'),
              keys);
    const int n = c.execute(QStringLiteral("DELETE ") + stay, keys);
    p.setReturnValue(n == 1 ? 1 : 0);
}

void deleteKeepFromRecord(db::Connection &c, db::Params &p) {
    const QVariant perNo = p.value(QStringLiteral("DeletedByPerno"));
    // A null result is bound below as a null of string type, so the history row is written even
    // when the officer's name is not found.
    const QVariant name = c.scalar(
        QStringLiteral("SELECT NAME FROM EMPMAST.dbo.EMPMAST (READUNCOMMITTED) WHERE PERNO = :PERNO"),
        {{QStringLiteral("PERNO"), perNo}});
    // One INSERT ... SELECT copies the row and adds the deletion data. The history row gets a new
    // key of its own; an unknown KeepFromKey selects nothing, n is 0 and so is the answer.
    const int n = c.execute(
        QStringLiteral(
            "INSERT INTO KeepFromHistory (BOOKNO, KORVID, KPF_BOOKNO, KPF_MNINO, LNAME, FNAME, MNAME, "
            "CELLNO, "
            "FACILITY, KPFROM_INM_PIC, KEEPFROMTYPE, COMMENTS, AddedByPerno, AddedOn, VIC_UPDATE, "
            "DeletedByPerno, DeletedByName, Comment, DeleteDate, UNIQUEKEY) "
            "SELECT BOOKNO, KORVID, KPF_BOOKNO, KPF_MNINO, LNAME, FNAME, MNAME, CELLNO, FACILITY, "
            "KPFROM_INM_PIC, KEEPFROMTYPE, COMMENTS, AddedByPerno, AddedOn, VIC_UPDATE, :PERNO, :NAME, "
            ":COMMENT, :DELETEDATE, :NEWKEY FROM TVXKPFROM WHERE UNIQUEKEY = :KEY"),
        {{QStringLiteral("PERNO"), perNo},
         {QStringLiteral("NAME"), name.isNull() ? QVariant(QMetaType::fromType<QString>()) : name},
         {QStringLiteral("COMMENT"), p.value(QStringLiteral("Comment"))},
         {QStringLiteral("DELETEDATE"), p.value(QStringLiteral("DeleteDate"))},
         {QStringLiteral("NEWKEY"), NewUniqueKey()},
         {QStringLiteral("KEY"), p.value(QStringLiteral("KeepFromKey"))}});
    p.setReturnValue(n == 1 ? 1 : 0);
}

void programUnassign(db::Connection &c, db::Params &p) {
    // Active = 1 keeps the removal data of assignments ended earlier. With two active and one
    // ended, two rows change and 2 is returned; a repeated call returns 0.
    const int n = c.execute(
        QStringLiteral(
            "UPDATE InmateProgramAssignment SET Active = 0, RemovalKey = :KEY, RemovedBy = :BY, "
            "RemovedDateTime = :AT, RemovalReason = :REASON WHERE InmateFKey = :INMATE AND Active = 1"),
        {{QStringLiteral("KEY"), p.value(QStringLiteral("Uniquekey"))},
         {QStringLiteral("BY"), p.value(QStringLiteral("RemovedBy"))},
         {QStringLiteral("AT"), p.value(QStringLiteral("RemovedDateTime"))},
         {QStringLiteral("REASON"), p.value(QStringLiteral("RemovalReason"))},
         {QStringLiteral("INMATE"), p.value(QStringLiteral("InmateFkey"))}});
    p.setReturnValue(n);
}

} // namespace

void RegisterBookingProcedures() {
    // A repeated call returns at the test below, so each name is registered once.
    static bool done = false;
    if (done) return;
    done = true;
    db::registerProcedure(QStringLiteral("spkvx_DeleteCheckInOutRecord"), deleteCheckInOutRecord);
    db::registerProcedure(QStringLiteral("spkvx_DeleteKeepFromRecord"), deleteKeepFromRecord);
    db::registerProcedure(QStringLiteral("spkvx_ProgramUnassignJMS"), programUnassign);
}
