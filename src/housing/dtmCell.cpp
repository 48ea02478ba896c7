/*
 * Moves inmates between cells and beds and keeps the records that depend on it in step: the cell's
 * head count, the bed's availability, the booking row's housing columns, movement rows, bed
 * reservations and the place shown on keep-from lists. The free functions at the top hold the
 * shared SQL, and the methods combine them, mostly inside one transaction on dbJail. A move reads
 * the old housing, logs the departure, gives up the old place, takes the new one under a guard,
 * then ends a matching reservation and logs the arrival. Methods taking a connection fall back to
 * dbJail when given null, so a caller can draw their writes into its own transaction. Facility and
 * user come from dtmTarvex, which may be null. Keep-away checks, property release and bed texts
 * complete the module.
 */
#include "dtmCell.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/data/dtmJailEmpMast.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/db/Params.h"
#include "platform/ui/MessageBox.h"
#include <QDateTime>

// Null while no module exists. The destructor resets it, and CheckOutOfCellOnConnection tests it
// before use.
TdtmCell *dtmCell = nullptr;

namespace {

// Reads the exception text as UTF-8, the encoding toStdString uses when a QString message is put
// into an ECellTaken.
QString what(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

// Date columns get midnight of the current day; the time of day goes into a column of its own
// through timeNow.
QDateTime today() {
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}
// A bare time is stored on 1899-12-30, day zero of the Delphi and OLE date type, so 14:05 becomes
// 1899-12-30 14:05.
QDateTime timeNow() {
    return QDateTime(QDate(1899, 12, 30), QTime::currentTime());
}

// What the booking row said about housing at one moment. It does not follow later writes, so read
// it before the row is changed if the old place is still needed. A key of 0 stands for no cell or
// no bed.
struct BookingHousing {
    bool found = false;
    int cellKey = 0, bedKey = 0;
    QString korvid, uniqueKey, cellNo, city, state;
};

// Returns found = false and zero keys for an unknown booking instead of raising; callers that need
// the booking must test found. A NULL CELLKEY also comes back as 0.
BookingHousing readBooking(db::Connection &c, const QString &bookNo) {
    BookingHousing b;
    const auto rows =
        c.rows(QStringLiteral("SELECT CELLKEY, BED, KORVID, UNIQUEKEY, CELLNO, CITY, STATE FROM "
                              "TARVEX WHERE BOOKNO = :BOOKNO"),
               {{QStringLiteral("BOOKNO"), bookNo}});
    if (rows.isEmpty()) return b;
    const QVariantList &r = rows.first();
    b.found = true;
    b.cellKey = r.value(0).toInt();
    bool numeric = false;
    // BED is handled as text, since AssignOnConnection writes it with QString::number. "12 " gives
    // 12, while NULL, an empty text or "A1" gives 0 and so counts as no bed.
    b.bedKey = r.value(1).toString().trimmed().toInt(&numeric);
    if (!numeric) b.bedKey = 0;
    b.korvid = r.value(2).toString().trimmed();
    b.uniqueKey = r.value(3).toString().trimmed();
    b.cellNo = r.value(4).toString().trimmed();
    b.city = r.value(5).toString();
    b.state = r.value(6).toString();
    return b;
}

// Takes the booking row's write lock for the rest of the transaction, so that two workstations
// moving or checking out the same inmate take turns and each reads the housing the other left.
void lockBooking(db::Connection &c, const QString &bookNo) {
    // Setting the column to itself leaves the data unchanged. The lock lasts only as long as the
    // transaction, so call this inside one and before readBooking. An unknown booking updates no
    // row and raises nothing.
    c.execute(QStringLiteral("UPDATE TARVEX SET BOOKNO = BOOKNO WHERE BOOKNO = :BOOKNO"),
              {{QStringLiteral("BOOKNO"), bookNo}});
}

// The cell level's condition, or the dorm level's (every cell of the cell's dorm), on `column`.
QString keepAwayPlace(const QString &column) {
    // Without dtmTarvex the check is made at cell level. Both forms use :CELLKEY, so the caller
    // binds the same parameter whichever one is returned.
    if (dtmTarvex == nullptr || dtmTarvex->KeepFromAtCellLevel())
        return column + QStringLiteral(" = :CELLKEY");
    return column +
           QStringLiteral(" IN (SELECT CellKey FROM CfgCell (READUNCOMMITTED) WHERE DormCode IN "
                          "(SELECT DormCode FROM CfgCell (READUNCOMMITTED) WHERE CellKey = :CELLKEY))");
}

// The statements behind the counters: one place each.
void countOut(db::Connection &c, int cellKey) {
    // The OnCell <> 0 condition keeps the count from going below zero: a cell at 3 goes to 2, a
    // cell at 0 stays at 0. The row count is not checked, so a cell already at 0 does not stop a
    // move.
    c.execute(
        QStringLiteral("UPDATE CfgCell SET OnCell = OnCell - 1 WHERE CellKey = :CELLKEY AND OnCell <> 0"),
        {{QStringLiteral("CELLKEY"), cellKey}});
}
// Sets the flag whatever it was before, so repeating the call does no harm. It cannot tell whether
// a bed was still free; AssignOnConnection uses its own guarded statement to take one.
void setBedFree(db::Connection &c, int cellKey, int bedKey, bool free) {
    c.execute(QStringLiteral(
                  "UPDATE CfgBed SET Available = :AVAILABLE WHERE CellKey = :CELLKEY AND BedNo = :BEDNO"),
              {{QStringLiteral("AVAILABLE"), free},
               {QStringLiteral("CELLKEY"), cellKey},
               {QStringLiteral("BEDNO"), bedKey}});
}

// Empty when dtmTarvex is null; the SQL that binds it then compares with or stores an empty text.
QString facilityId() {
    return dtmTarvex ? dtmTarvex->xsFacilityID.trimmed() : QString();
}
QString facilityDesc() {
    return dtmTarvex ? dtmTarvex->xsFacilityDesc : QString();
}

// The two forms of a bed's place: AssignOnConnection stores shortText in CELLNO and longText in
// CELLLOCATION.
struct BedTexts {
    QString shortText, longText;
};

// Finds the bed by BedNo alone and joins its cell, so no cell key is needed. Both texts stay empty
// when the bed has no row, no matching cell, or a cell whose description is blank.
BedTexts bedTexts(db::Connection &c, int bedKey) {
    const auto rows = c.rows(
        QStringLiteral("SELECT Jail.DBO.fnkvx_GetCellDescription(C.CellKey), C.Facility, C.DormCode, C.Pod, "
                       "C.CellNo, B.BedDesc FROM CfgBed B JOIN CfgCell C ON C.CellKey = B.CellKey WHERE "
                       "B.BedNo = :BEDNO"),
        {{QStringLiteral("BEDNO"), bedKey}});
    if (rows.isEmpty()) return {};
    const QVariantList &r = rows.first();
    const QString cell = r.value(0).toString().trimmed();
    if (cell.isEmpty()) return {};
    const QString bed = r.value(5).toString().trimmed();
    QStringList parts;
    // Each label belongs to the column one place further on, as column 0 is the description.
    // Facility "Main", dorm "B", a blank pod and cell "12" with bed "2" give "Main, Dorm B, Cell
    // 12, Bed 2"; the blank pod is left out together with its label.
    const QString labels[] = {QString(), QStringLiteral("Dorm "), QStringLiteral("Pod "),
                              QStringLiteral("Cell ")};
    for (int i = 0; i < 4; ++i)
        if (!r.value(i + 1).toString().trimmed().isEmpty())
            parts << labels[i] + r.value(i + 1).toString().trimmed();
    BedTexts t;
    // The short text is the cell description, then an asterisk and the bed if there is one:
    // description "B-12" with bed "2" gives "B-12*2".
    t.shortText = bed.isEmpty() ? cell : cell + QStringLiteral("*") + bed;
    t.longText =
        parts.join(QStringLiteral(", ")) + (bed.isEmpty() ? QString() : QStringLiteral(", Bed ") + bed);
    return t;
}

} // namespace

TdtmCell::TdtmCell(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmCell"));
    // Must exist before dbJail is created, because Create is handed this object.
    KvxConfigInfo = new TKvxConfigInfo(this);
    KvxConfigInfo->setObjectName(QStringLiteral("KvxConfigInfo"));
    dbJail = TKvxSQLDatabase::Create(this, QStringLiteral("dbJail"), QStringLiteral("JAIL"), KvxConfigInfo);
}

// Clears the global only if it points to this object, so destroying another instance leaves the
// current module reachable.
TdtmCell::~TdtmCell() {
    if (dtmCell == this) dtmCell = nullptr;
}

// Picks the caller's connection or dbJail. The pointer is borrowed; nothing here frees it.
db::Connection *TdtmCell::conn(db::Connection *given) const {
    return given ? given : dbJail;
}

QString TdtmCell::CellFullText() {
    return QStringLiteral("Cell already full. Please pick another one.");
}
QString TdtmCell::BedTakenText() {
    return QStringLiteral("This cell bed is already taken. Please pick another one.");
}

// --- counters and beds ------------------------------------------------------------------------

void TdtmCell::SubtracInmateFromCell(int cellKey, db::Connection *connection) {
    // Key 0 means no cell, so callers may pass an unhoused booking's key without testing it.
    if (cellKey == 0) return;
    try {
        countOut(*conn(connection), cellKey);
    } catch (const std::exception &e) {
        // Inside the caller's transaction the caller reports it, and nothing of its work stays.
        if (conn(connection)->inTransaction()) throw;
        // Reached only outside a transaction, where no caller's work depends on the count. The
        // error ends in this message and the caller gets no sign of it.
        ui::MessageBox::warning(what(e) + QStringLiteral(" On: SubtracInmateFromCell"));
    }
}

// Adds one without looking at the cell's capacity; the check against Allow is part of the guarded
// statement in AssignOnConnection.
void TdtmCell::AddInmateToCell(int cellKey) {
    if (cellKey == 0) return;
    try {
        dbJail->execute(QStringLiteral("UPDATE CfgCell SET OnCell = OnCell + 1 WHERE CellKey = :CELLKEY"),
                        {{QStringLiteral("CELLKEY"), cellKey}});
    } catch (const std::exception &e) {
        ui::MessageBox::error(what(e) + QStringLiteral(" Location : AddInmateToCell"));
    }
}

void TdtmCell::UpdateBedOccupancy(int cellKey, int bedKey, const QString &action,
                                  db::Connection *connection) {
    if (cellKey == 0 || bedKey == 0) return;
    try {
        // Only the exact text "ADD" marks the bed as taken. Every other action, "add" in lower
        // case included, marks it as available.
        setBedFree(*conn(connection), cellKey, bedKey, action != QLatin1String("ADD"));
    } catch (const std::exception &e) {
        if (conn(connection)->inTransaction()) throw;
        ui::MessageBox::error(what(e) + QStringLiteral(" Location : UpdateBedOccupancy"));
    }
}

// --- assignment -------------------------------------------------------------------------------

// The counters change only through guarded statements that raise, so that a failure rolls the
// whole move back instead of being shown and passed over.
void TdtmCell::AssignOnConnection(db::Connection &c, const QString &bookNo, int cellKey, int bedKey,
                                  const QString &faciCode, const QString &faciDesc) {
    // The lock must come before the read. Read first, and another workstation could move the
    // inmate in between, so that the wrong cell would be counted down and the wrong bed freed.
    lockBooking(c, bookNo);
    const BookingHousing old = readBooking(c, bookNo);
    // The lock statement passes silently over a missing booking, so this test is what stops the
    // move before a counter changes.
    if (!old.found) throw db::Error(QStringLiteral("Booking %1 was not found.").arg(bookNo));
    const bool cellChanged = old.cellKey != cellKey;
    // A bed is addressed by cell and bed together, so a new cell always means a new bed. Going
    // from cell 5 bed 11 to cell 5 bed 12 leaves the counter alone, frees 11 and takes 12;
    // assigning the same cell and bed again touches neither counter nor flags and just rewrites
    // the row.
    const bool bedChanged = old.bedKey != bedKey || cellChanged;
    if (old.cellKey != 0 && cellChanged) countOut(c, old.cellKey);
    if (old.cellKey != 0 && old.bedKey != 0 && bedChanged) setBedFree(c, old.cellKey, old.bedKey, true);
    // Room and bed are taken only while still there: another workstation may have taken them
    // since the dialog read the cell.
    if (cellChanged && cellKey != 0 &&
        c.execute(
            QStringLiteral("UPDATE CfgCell SET OnCell = OnCell + 1 WHERE CellKey = :CELLKEY AND (Allow = 0 "
                           "OR AllowMany = 1 OR OnCell < Allow)"),
            {{QStringLiteral("CELLKEY"), cellKey}}) != 1)
        throw ECellTaken(CellFullText().toStdString());
    // Both takes judge by the number of rows changed, so test and write are one step. With Allow 4
    // and OnCell 3 the counter goes to 4; the next inmate finds 4 < 4 false, no row changes and
    // ECellTaken is raised. Allow 0 or AllowMany 1 lifts the limit. A bed works the same way
    // through Available = 1. Splitting this into a SELECT and an UPDATE would let two workstations
    // both pass.
    if (bedChanged && cellKey != 0 && bedKey != 0 &&
        c.execute(
            QStringLiteral("UPDATE CfgBed SET Available = 0 WHERE CellKey = :CELLKEY AND BedNo = :BEDNO AND "
                           "Available = 1"),
            {{QStringLiteral("CELLKEY"), cellKey}, {QStringLiteral("BEDNO"), bedKey}}) != 1)
        throw ECellTaken(BedTakenText().toStdString());
    const auto cell =
        c.rows(QStringLiteral("SELECT Phase, Floor, Tower, Pod FROM CfgCell WHERE CellKey = :CELLKEY"),
               {{QStringLiteral("CELLKEY"), cellKey}});
    // Cell key 0 or an unknown cell gives four null values, so Phase, Floor, Tower and Pod are
    // emptied instead of keeping those of the old cell.
    const QVariantList place = cell.isEmpty() ? QVariantList{{}, {}, {}, {}} : cell.first();
    const BedTexts texts = bedTexts(c, bedKey);
    c.execute(
        QStringLiteral("UPDATE TARVEX SET CELLKEY = :CELLKEY, CELLLOCATION = :LOC, FACICODE = :FACICODE, "
                       "FACILITY = :FACILITY, PHASE = :PHASE, FLOOR = :FLOOR, BED = :BED, TOWER = :TOWER, "
                       "POD = :POD, CELLNO = :CELLNO WHERE BOOKNO = :BOOKNO"),
        {{QStringLiteral("CELLKEY"), cellKey},
         {QStringLiteral("LOC"), texts.longText},
         {QStringLiteral("FACICODE"), faciCode},
         {QStringLiteral("FACILITY"), faciDesc},
         {QStringLiteral("PHASE"), place.value(0)},
         {QStringLiteral("FLOOR"), place.value(1)},
         {QStringLiteral("BED"), QString::number(bedKey)},
         {QStringLiteral("TOWER"), place.value(2)},
         {QStringLiteral("POD"), place.value(3)},
         {QStringLiteral("CELLNO"), texts.shortText},
         {QStringLiteral("BOOKNO"), bookNo}});
}

bool TdtmCell::AssignInmateToCellWithFacility(const QString &bookNo, int cellKey, int bedKey,
                                              const QString &faciCode, const QString &faciDesc) {
    try {
        // Wraps the assignment in a transaction of its own and turns a failure into a warning and
        // false. It writes no movement row and ends no reservation; MoveInmateToCell does those as
        // well.
        db::inTransaction(*dbJail,
                          [&] { AssignOnConnection(*dbJail, bookNo, cellKey, bedKey, faciCode, faciDesc); });
        return true;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(what(e) + QStringLiteral(" / Procedure : TdtmCell.AssignInmateToCell"));
        return false;
    }
}

bool TdtmCell::AssignInmateToCell(const QString &bookNo, int cellKey, int bedKey) {
    // Uses the facility held by dtmTarvex; when that is null, the booking's facility columns are
    // written as empty texts.
    return AssignInmateToCellWithFacility(bookNo, cellKey, bedKey, facilityId(), facilityDesc());
}

void TdtmCell::MoveInmateToCell(const QString &bookNo, int cellKey, int bedKey,
                                const QStringList &cancelKeys) {
    db::Connection &c = *dbJail;
    // Everything up to the closing bracket stands or falls together, and exceptions, ECellTaken
    // among them, go on to the caller without a message here.
    db::inTransaction(c, [&] {
        // Cancelling comes before the bed's reservation is read below, so a reservation cancelled
        // here is not then marked as completed. If the move fails, the cancellations are undone
        // with it.
        cancelReservations(c, cancelKeys);
        // Read before the assignment overwrites the row: the departure entry needs the old cell's
        // text and key.
        const BookingHousing old = readBooking(c, bookNo);
        if (!old.found) throw db::Error(QStringLiteral("Booking %1 was not found.").arg(bookNo));
        // A booking that had no cell gets no departure entry, only the arrival one.
        if (old.cellKey > 0)
            AddCellMovementToMoveTable(bookNo, QStringLiteral("Remove From Cell"), old.cellNo, old.cellKey,
                                       &c);
        AssignOnConnection(c, bookNo, cellKey, bedKey, facilityId(), facilityDesc());
        const auto reservedFor =
            c.scalar(QStringLiteral("SELECT ReserveBookFKey FROM CfgBed WHERE BedNo = :BEDNO"),
                     {{QStringLiteral("BEDNO"), bedKey}});
        // Completes the reservation only when the bed was held for this very booking. The test for
        // an empty key matters because an unreserved bed also reads as an empty text, and two
        // empty values would count as a match.
        if (!old.uniqueKey.isEmpty() && reservedFor.toString().trimmed() == old.uniqueKey) {
            bool had = false;
            endReservation(c, old.uniqueKey, true, &had);
        }
        const BedTexts texts = bedTexts(c, bedKey);
        AddCellMovementToMoveTable(bookNo, QStringLiteral("Move To Cell"), texts.shortText, cellKey, &c);
        UpdateKeepFromListInmateCell(old.korvid, facilityDesc(), texts.shortText, &c);
    });
    // Set after the transaction, so a move that was rolled back leaves the shared cell key as it
    // was.
    if (dtmTarvex) dtmTarvex->xiGetCellKey = cellKey;
}

namespace {
// The booking leaves its cell and bed: counter, bed flag and the row's housing columns.
void vacate(db::Connection &c, const QString &bookNo, const BookingHousing &old) {
    // Works from the housing the caller read beforehand. Once the columns are NULL, readBooking
    // gives cell key 0, so a following AssignOnConnection does not count the inmate out a second
    // time. FACICODE and FACILITY are left as they are.
    if (old.cellKey != 0) countOut(c, old.cellKey);
    if (old.cellKey != 0 && old.bedKey != 0) setBedFree(c, old.cellKey, old.bedKey, true);
    c.execute(
        QStringLiteral("UPDATE TARVEX SET CELLKEY = NULL, CELLLOCATION = NULL, PHASE = NULL, FLOOR = NULL, "
                       "BED = NULL, TOWER = NULL, POD = NULL, CELLNO = NULL WHERE BOOKNO = :BOOKNO"),
        {{QStringLiteral("BOOKNO"), bookNo}});
}
} // namespace

void TdtmCell::MoveReservedInmates(const QList<TReservedMove> &moves) {
    db::Connection &c = *dbJail;
    // One transaction for the whole batch: if a single booking is missing or a single place is
    // taken, nobody moves.
    db::inTransaction(c, [&] {
        // Everybody out first: a bed another inmate of the batch leaves is free for the taking.
        for (const TReservedMove &m : moves) {
            // Two inmates swapping beds 11 and 12 show why the departures need a loop of their
            // own: handled one after the other, the first would find the second's bed still marked
            // as taken and the batch would fail.
            const BookingHousing old = readBooking(c, m.bookNo);
            if (!old.found) throw db::Error(QStringLiteral("Booking %1 was not found.").arg(m.bookNo));
            AddCellMovementToMoveTable(m.bookNo, QStringLiteral("Remove From Cell"), old.cellNo, old.cellKey,
                                       &c);
            vacate(c, m.bookNo, old);
        }
        for (const TReservedMove &m : moves) {
            // The loop above has emptied the housing, so this call only takes the new place.
            // Facility code and text come from the move itself, not from dtmTarvex.
            AssignOnConnection(c, m.bookNo, m.cellKey, m.bedKey, m.faciCode, m.faciDesc);
            const BedTexts texts = bedTexts(c, m.bedKey);
            UpdateKeepFromListInmateCell(m.personNo, m.faciDesc, texts.shortText, &c);
            bool had = false;
            // Does nothing when the booking holds no reservation; the had flag is required by the
            // call but not used here.
            endReservation(c, m.bookKey, true, &had);
            AddCellMovementToMoveTable(m.bookNo, QStringLiteral("Move To Cell"), texts.shortText, m.cellKey,
                                       &c);
        }
    });
}

bool TdtmCell::UnassignInmateFromCell(const QString &bookNo) {
    db::Connection &c = *dbJail;
    bool housed = false;
    db::inTransaction(c, [&] {
        const BookingHousing old = readBooking(c, bookNo);
        // Leaves the lambda only, so the method then returns false. An unknown booking and an
        // unhoused one get the same answer.
        if (!old.found || old.cellKey == 0) return;
        housed = true;
        AddCellMovementToMoveTable(bookNo, QStringLiteral("Remove From Cell"), old.cellNo, old.cellKey, &c);
        vacate(c, bookNo, old);
        // Blanks the inmate's place on the lists of people to be kept from them, as there is no
        // longer a cell to show.
        UpdateKeepFromListInmateCell(old.korvid, QString(), QString(), &c);
        // Passes on the key of the cell just left, whereas MoveInmateToCell stores the new one.
        if (dtmTarvex) dtmTarvex->xiGetCellKey = old.cellKey;
    });
    return housed;
}

// --- movements --------------------------------------------------------------------------------

QString TdtmCell::createdByKey() {
    // Without these modules the user cannot be looked up, and movement rows are written with an
    // empty creator.
    if (dtmTarvex == nullptr || dtmJailEmpMast == nullptr) return {};
    return dtmJailEmpMast->GetEmployeeUniqueKey(AccessGetLoginPERNO(dtmTarvex->xsTvxUserName));
}

namespace {
// One cell movement row; `complete` false leaves it open (a reservation) without a schedule.
QString appendMove(db::Connection &c, const QString &bookNo, const QString &dest, int cellKey, bool complete,
                   const QString &createdBy) {
    // Supplies the person, city and state for the row. Cell and destination come from the caller,
    // because the booking may already point somewhere else by now.
    const BookingHousing b = readBooking(c, bookNo);
    // Made outside the numbering callback so that the key returned is the one stored; ReserveCell
    // writes it to the bed to link the two.
    const QString key = NewUniqueKey();
    // The helper supplies the movement number in its text and integer forms, and the callback does
    // the insert with them. The destination is cut to 75 characters. An open movement gets NULL
    // schedule columns and COMPLETE false, which endReservation later settles.
    InsertWithNextNumber(c, TvxNumberKind::Move, {bookNo}, [&](const QString &moveNo, int moveInt) {
        c.execute(
            QStringLiteral(
                "INSERT INTO TVXMOVE (MOVENO, MOVEINT, BOOKNO, KORVID, DATE, TIME, SCHMOVDATE, "
                "SCHMOVTIME, JUDGE, VEHICLE, COURT, DEST, CANCELED, FACICODE, FACILITY, CITY, STATE, "
                "TRANSREQ, COMPLETE, MOVETYPE, CELLKEY, CreatedByFKey, UNIQUEKEY) VALUES (:MOVENO, "
                ":MOVEINT, :BOOKNO, :KORVID, :DATE, :TIME, :SCHDATE, :SCHTIME, 'NONE', 'NONE', 'NONE', "
                ":DEST, 0, :FACICODE, :FACILITY, :CITY, :STATE, 1, :COMPLETE, 'C', :CELLKEY, :BY, :KEY)"),
            {{QStringLiteral("MOVENO"), moveNo},
             {QStringLiteral("MOVEINT"), moveInt},
             {QStringLiteral("BOOKNO"), bookNo},
             {QStringLiteral("KORVID"), b.korvid},
             {QStringLiteral("DATE"), today()},
             {QStringLiteral("TIME"), timeNow()},
             {QStringLiteral("SCHDATE"), complete ? QVariant(today()) : QVariant()},
             {QStringLiteral("SCHTIME"), complete ? QVariant(timeNow()) : QVariant()},
             {QStringLiteral("DEST"), dest.left(75)},
             {QStringLiteral("FACICODE"), facilityId()},
             {QStringLiteral("FACILITY"), facilityDesc()},
             {QStringLiteral("CITY"), b.city},
             {QStringLiteral("STATE"), b.state},
             {QStringLiteral("COMPLETE"), complete},
             {QStringLiteral("CELLKEY"), cellKey},
             {QStringLiteral("BY"), createdBy},
             {QStringLiteral("KEY"), key}});
    });
    return key;
}
} // namespace

void TdtmCell::AddCellMovementToMoveTable(const QString &bookNo, const QString &moveType,
                                          const QString &cellText, int cellKey, db::Connection *connection) {
    // Logs something that has already happened, hence complete. Type "Move To Cell" and text
    // "B-12*2" give the destination "Move To Cell - B-12*2".
    appendMove(*conn(connection), bookNo, moveType + QStringLiteral(" - ") + cellText, cellKey, true,
               createdByKey());
}

QString TdtmCell::AddReserveCellMovementRecord(const QString &bookNo, const QString &cellText, int cellKey) {
    try {
        // Writes just the open movement and leaves the bed unmarked; ReserveCell does both in one
        // transaction. The returned key is empty if the insert failed.
        return appendMove(*dbJail, bookNo, QStringLiteral("Reserve Cell - ") + cellText, cellKey, false,
                          createdByKey());
    } catch (const std::exception &e) {
        ui::MessageBox::warning(what(e) +
                                QStringLiteral(" / Procedure : TdtmCell.AddReserveCellMovementRecord"));
        return {};
    }
}

// --- reservations -----------------------------------------------------------------------------

QString TdtmCell::ReserveCell(const QString &bookNo, int cellKey, int bedKey, const QStringList &cancelKeys) {
    db::Connection &c = *dbJail;
    QString text;
    db::inTransaction(c, [&] {
        // Must run before the bed is claimed: a bed held by one of the cancelled bookings has its
        // ReserveBookFKey cleared here and can then pass the guard below.
        cancelReservations(c, cancelKeys);
        const BookingHousing b = readBooking(c, bookNo);
        if (!b.found) throw db::Error(QStringLiteral("Booking %1 was not found.").arg(bookNo));
        text = bedTexts(c, bedKey).shortText;
        // The movement goes in first because the bed row stores its key. If the bed turns out to
        // be reserved, the exception rolls this row back too.
        const QString moveKey =
            appendMove(c, bookNo, QStringLiteral("Reserve Cell - ") + text, cellKey, false, createdByKey());
        // Claims the bed only while nobody holds it, NULL and an empty text both counting as free.
        // Of two workstations reserving the same bed, the second changes no row and gets
        // ECellTaken. Neither Available nor OnCell changes, so a reserved bed is not yet an
        // occupied one.
        if (c.execute(QStringLiteral(
                          "UPDATE CfgBed SET ReserveBookFKey = :BOOK, ReserveMoveFKey = :MOVE, "
                          "ReservedByFKey = :BY, ReserveDateTime = :AT WHERE BedNo = :BEDNO AND CellKey = "
                          ":CELLKEY AND (ReserveBookFKey IS NULL OR ReserveBookFKey = '')"),
                      {{QStringLiteral("BOOK"), b.uniqueKey},
                       {QStringLiteral("MOVE"), moveKey},
                       {QStringLiteral("BY"), createdByKey()},
                       {QStringLiteral("AT"), QDateTime::currentDateTime()},
                       {QStringLiteral("BEDNO"), bedKey},
                       {QStringLiteral("CELLKEY"), cellKey}}) != 1)
            throw ECellTaken("The cell is already reserved for another inmate.");
    });
    return text;
}

void TdtmCell::cancelReservations(db::Connection &c, const QStringList &bookKeys) {
    // Runs in the caller's transaction. Keys without a reservation are passed over, so the list
    // may hold bookings that have none.
    for (const QString &key : bookKeys) {
        bool had = false;
        endReservation(c, key, false, &had);
    }
}

// Closes a reservation on both sides, the movement and the bed. With completion true the movement
// gets COMPLETE 1 and CANCELED 0, with false the reverse. The had flag tells the caller whether
// there was anything to end.
void TdtmCell::endReservation(db::Connection &c, const QString &bookKey, bool completion, bool *had) {
    // One call ends one reservation, the one with the lowest BedNo.
    // GetReservedCellAndBedShortDescription sorts the same way, so it names the bed that would be
    // ended next.
    const auto beds = c.rows(
        QStringLiteral(
            "SELECT UniqueKey, ReserveMoveFKey FROM CfgBed WHERE ReserveBookFKey = :KEY ORDER BY BedNo"),
        {{QStringLiteral("KEY"), bookKey}});
    *had = !beds.isEmpty();
    if (beds.isEmpty()) return;
    c.execute(QStringLiteral(
                  "UPDATE TVXMOVE SET COMPLETE = :COMPLETE, CANCELED = :CANCELED WHERE UNIQUEKEY = :MOVE"),
              {{QStringLiteral("COMPLETE"), completion},
               {QStringLiteral("CANCELED"), !completion},
               {QStringLiteral("MOVE"), beds.first().value(1)}});
    // NULL in ReserveBookFKey is what makes the bed claimable in ReserveCell again. The movement
    // key was read beforehand, so clearing it here loses nothing.
    c.execute(
        QStringLiteral("UPDATE CfgBed SET ReserveBookFKey = NULL, ReserveMoveFKey = NULL, ReserveDateTime = "
                       "NULL WHERE UniqueKey = :BED"),
        {{QStringLiteral("BED"), beds.first().value(0)}});
}

bool TdtmCell::UnreserveCell(const QString &bookKey, db::Connection *connection) {
    bool had = false;
    db::Connection &c = *conn(connection);
    // Cancels the reservation. The method returns false if the booking held none, and database
    // errors go on to the caller.
    db::inTransaction(c, [&] { endReservation(c, bookKey, false, &had); });
    return had;
}

bool TdtmCell::ReserveComplete(const QString &bookKey) {
    bool had = false;
    // Marks the reservation's movement as complete and releases the hold on the bed, but houses
    // nobody; the assignment is a separate step.
    db::inTransaction(*dbJail, [&] { endReservation(*dbJail, bookKey, true, &had); });
    return had;
}

QString TdtmCell::GetReservedCellAndBedShortDescription(const QString &bookKey) {
    const QVariant bed =
        dbJail->scalar(QStringLiteral("SELECT BedNo FROM CfgBed WHERE ReserveBookFKey = :KEY ORDER BY BedNo"),
                       {{QStringLiteral("KEY"), bookKey}});
    // A null bed number means the booking holds no reservation, which gives an empty text.
    return bed.isNull() ? QString() : bedTexts(*dbJail, bed.toInt()).shortText;
}

// --- keep-away --------------------------------------------------------------------------------

bool TdtmCell::InmateEnemyHouseOnDormCell(int cellKey, const QString &personNo, const QString &bookNo) {
    // Counts bookings with NAMERELEAS 0 in the current facility whose person stands on this
    // person's keep-from list and whose cell is in the checked place. The inmate's own booking is
    // left out. READUNCOMMITTED keeps the check from waiting on other workstations' locks, at the
    // price that it may see moves not yet committed.
    try {
        return dbJail
                   ->scalar(QStringLiteral(
                                "SELECT COUNT(*) FROM TARVEX J (READUNCOMMITTED) WHERE J.NAMERELEAS = 0 AND "
                                "J.BOOKNO <> :BOOKNO AND J.FACICODE = :FACICODE AND J.KORVID IN (SELECT "
                                "KPF_MNINO FROM TVXKPFROM (READUNCOMMITTED) WHERE KORVID = :MNINO) AND ") +
                                keepAwayPlace(QStringLiteral("J.CELLKEY")),
                            {{QStringLiteral("BOOKNO"), bookNo},
                             {QStringLiteral("FACICODE"), facilityId()},
                             {QStringLiteral("MNINO"), personNo},
                             {QStringLiteral("CELLKEY"), cellKey}})
                   .toInt() > 0;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(what(e) + QStringLiteral(" On: InmateEnemyHouseOnDormCell"));
        // A failed check answers as if there were a conflict, so an error is not mistaken for a
        // free place.
        return true;
    }
}

bool TdtmCell::InmateEnemyReserveOnDormCell(int cellKey, const QString &personNo) {
    try {
        // The same question for people who are not there yet: the bed's reservation leads to the
        // booking, and the bed's cell, not the booking's present one, is compared. Facility and
        // release state play no part here.
        return dbJail
                   ->scalar(QStringLiteral(
                                "SELECT COUNT(*) FROM CfgBed B (READUNCOMMITTED) JOIN TARVEX J "
                                "(READUNCOMMITTED) ON J.UNIQUEKEY = B.ReserveBookFKey WHERE J.KORVID IN "
                                "(SELECT KPF_MNINO FROM TVXKPFROM (READUNCOMMITTED) WHERE KORVID = :MNINO) "
                                "AND ") +
                                keepAwayPlace(QStringLiteral("B.CellKey")),
                            {{QStringLiteral("MNINO"), personNo}, {QStringLiteral("CELLKEY"), cellKey}})
                   .toInt() > 0;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(what(e) + QStringLiteral(" On: InmateEnemyReserveOnDormCell"));
        // As with the check on housed inmates, an error counts as a conflict.
        return true;
    }
}

namespace {
// Matches on KPF_MNINO, so it changes the rows in which this person is the one to be kept away
// from, on everyone's list, and not the person's own list. Empty arguments store empty texts, not
// NULL.
void keepFromPlace(db::Connection &c, const QString &personNo, const QString &facility, const QString &cellText) {
    c.execute(QStringLiteral("UPDATE TVXKPFROM SET FACILITY = :FACILITY, CELLNO = :CELLNO WHERE KPF_MNINO = :MNINO"),
              {{QStringLiteral("FACILITY"), facility},
               {QStringLiteral("CELLNO"), cellText},
               {QStringLiteral("MNINO"), personNo}});
}
} // namespace

void TdtmCell::UpdateKeepFromListInmateCell(const QString &personNo, const QString &facility,
                                            const QString &cellText, db::Connection *connection) {
    // Shows no message of its own; an error reaches the caller, whose transaction can then be
    // rolled back.
    keepFromPlace(*conn(connection), personNo, facility, cellText);
}

void TdtmCell::CheckOutOfCellOnConnection(db::Connection &c, const QString &bookNo, int cellKey, bool hasCellKey,
                                          const QString &cellText, const QString &bed, const QString &personNo,
                                          bool keepCell) {
    // Goes through the global module, so with none present the movement gets an empty creator and
    // the check-out still proceeds.
    const QString by = dtmCell ? dtmCell->createdByKey() : QString();
    // The list row the officer acted on may be older than another workstation's move: the cell
    // and bed given up are the ones the booking holds now, read under its row lock.
    lockBooking(c, bookNo);
    // The values passed in are used only if the booking row cannot be found; otherwise the ones
    // read below replace them.
    QString cellTextNow = cellText, bedNow = bed;
    if (const BookingHousing now = readBooking(c, bookNo); now.found) {
        cellKey = now.cellKey;
        hasCellKey = now.cellKey != 0;
        cellTextNow = now.cellNo;
        // As stored: a bed that is no number is refused below, as before.
        bedNow = c.scalar(QStringLiteral("SELECT BED FROM TARVEX WHERE BOOKNO = :BOOKNO"),
                          {{QStringLiteral("BOOKNO"), bookNo}})
                     .toString()
                     .trimmed();
    }

    // The inmate is out but the place stays theirs: only the movement is logged, while head count,
    // bed flag and keep-from lists remain unchanged.
    if (keepCell) {
        appendMove(c, bookNo, QStringLiteral("Checked Out Of Cell - ") + cellTextNow, cellKey, true, by);
        return;
    }
    appendMove(c, bookNo, QStringLiteral("Remove From Cell - ") + cellTextNow, cellKey, true, by);
    // Gives up the counter and the bed but, unlike vacate, does not clear the housing columns of
    // the booking row.
    if (cellKey != 0) countOut(c, cellKey);
    if (hasCellKey && !bedNow.isEmpty()) {
        bool whole = false;
        const int bedKey = bedNow.toInt(&whole);
        // Raises so that the caller's transaction undoes the movement and the count. Bed "12" is
        // freed, "0" passes without freeing anything and "A1" ends here, where readBooking would
        // have turned it into 0.
        if (!whole) throw db::Error(QStringLiteral("'%1' is not a valid integer value").arg(bedNow));
        if (cellKey != 0 && bedKey != 0) setBedFree(c, cellKey, bedKey, true);
    }
    keepFromPlace(c, personNo, QString(), QString());
}

// --- property ---------------------------------------------------------------------------------

bool TdtmCell::InmatePropertyReleased(const QString &bookNo) {
    try {
        // A property record whose flag is NULL counts as not released. A booking without property
        // records gives 0 and therefore true.
        return dbJail
                   ->scalar(QStringLiteral(
                                "SELECT COUNT(*) FROM TVXIPROP WHERE BOOKNO = :BOOKNO AND (PROPRELEASE = 0 "
                                "OR PROPRELEASE IS NULL)"),
                            {{QStringLiteral("BOOKNO"), bookNo}})
                   .toInt() == 0;
    } catch (const std::exception &e) {
        ui::MessageBox::error(what(e) + QStringLiteral(" Error On InmatePropertyReleased"));
        // An error answers "not released", so a failed query is not taken for finished property.
        return false;
    }
}

bool TdtmCell::ReleasePropertyOnInmateRelease(const QString &bookNo, const QString &personNo,
                                              const QString &officerName, const QString &officerNo,
                                              const QString &releaseToName, db::Connection *connection) {
    db::Connection &c = *conn(connection);
    const QString items = QStringLiteral("BOOKNO = :BOOKNO AND PROPERTYNO = :PROPERTYNO");
    // Shared by locking and unlocking. PROPERTYNO is replaced on each pass, so in the catch block
    // the keys still name the record locked last.
    db::Params keys{{QStringLiteral("BOOKNO"), bookNo}};
    // True only between locking and unlocking a record's items, so the catch block unlocks just
    // what is still held.
    bool locked = false;
    try {
        const auto records =
            c.rows(QStringLiteral("SELECT PROPERTYNO, PROPRELEASE FROM TVXIPROP WHERE BOOKNO = "
                                  ":BOOKNO ORDER BY PROPERTYNO"),
                   {{QStringLiteral("BOOKNO"), bookNo}});
        for (const QVariantList &r : records) {
            keys.set(QStringLiteral("PROPERTYNO"), r.value(0));
            LockRecordsWhere(&c, QStringLiteral("TVXPITEMS"), items, nullptr, keys);
            locked = true;
            // A record released earlier keeps its return date, officer and recipient. A NULL flag
            // reads as false and is released now.
            if (!r.value(1).toBool()) {
                c.execute(
                    QStringLiteral("UPDATE TVXIPROP SET RETDATE = :D, RETTIME = :T, RETOFFNO = :OFFNO, "
                                   "RETOFFNAME = :OFFNAME, RELEASETOMNINO = :MNINO, RELEASETONAME = :TONAME, "
                                   "PROPRELEASE = 1 WHERE BOOKNO = :BOOKNO AND PROPERTYNO = :PROPERTYNO"),
                    {{QStringLiteral("D"), today()},
                     {QStringLiteral("T"), timeNow()},
                     {QStringLiteral("OFFNO"), officerNo},
                     {QStringLiteral("OFFNAME"), officerName},
                     {QStringLiteral("MNINO"), personNo},
                     {QStringLiteral("TONAME"), releaseToName},
                     {QStringLiteral("BOOKNO"), bookNo},
                     {QStringLiteral("PROPERTYNO"), r.value(0)}});
                GoreleasePropertyItems(bookNo, r.value(0).toString(), releaseToName, personNo, &c);
                ClearAllContainersOnPropertyRelease(bookNo, &c);
            }
            UnlockRecordsWhere(&c, QStringLiteral("TVXPITEMS"), items, keys);
            locked = false;
        }
        return true;
    } catch (const std::exception &e) {
        if (locked) {
            try {
                UnlockRecordsWhere(&c, QStringLiteral("TVXPITEMS"), items, keys);
            } catch (const std::exception &) {
                // the locks end with the session anyway
            }
        }
        // Unlike the counter methods this one does not raise again, even inside the caller's
        // transaction. The caller has to act on false if its other writes are to be undone.
        ui::MessageBox::warning(what(e) + QStringLiteral(" Error On:ReleasePropertyOnInmateRelease"));
        return false;
    }
}

void TdtmCell::GoreleasePropertyItems(const QString &bookNo, const QString &propertyNo, const QString &name,
                                      const QString &personNo, db::Connection *connection) {
    try {
        // Takes one time stamp for the whole property record, so its items share the same release
        // time.
        TdtmTarvex::ReleasePropertyRecordItems(*conn(connection), bookNo, propertyNo, name, personNo,
                                               QDateTime::currentDateTime());
    } catch (const std::exception &e) {
        ui::MessageBox::warning(what(e) + QStringLiteral(" Location :  GoReleasePropertyItems"));
    }
}

void TdtmCell::ClearAllContainersOnPropertyRelease(const QString &bookNo, db::Connection *connection) {
    try {
        TdtmTarvex::FreeBookingContainers(bookNo, *conn(connection));
    } catch (const std::exception &) {
        // any error ends the walk without a message
    }
}

// --- texts ------------------------------------------------------------------------------------

QString TdtmCell::GetCellAndBedShortDescription(int bedKey) {
    // Gives the same form that is stored in the booking's CELLNO, and an empty text for an unknown
    // bed.
    return bedTexts(*dbJail, bedKey).shortText;
}
// Gives the form stored in CELLLOCATION, with the same empty result for an unknown bed.
QString TdtmCell::GetCellAndBedLongDescription(int bedKey) {
    return bedTexts(*dbJail, bedKey).longText;
}
