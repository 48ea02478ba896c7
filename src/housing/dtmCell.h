#pragma once
// The cell data module: the only writer of the cell and bed counters, the cell movements of a
// booking, bed reservations, the housing copy on other inmates' keep-away rows and the release of
// a booking's property. Windows call these operations; none writes those tables itself.
//
// Writers take an optional connection: with one, their statements join the caller's open
// transaction; without one they run on the module's own jail connection. Every operation that
// writes more than one row runs in one transaction (a savepoint of the caller's when one is
// open), so that a failure part-way leaves counters, beds and booking rows as they were.
//
// Taking a bed is a guarded write: the bed is claimed only while it is still free and the cell
// counted only while it still has room, in the same transaction as the booking row. Of two
// workstations going for the last bed, one gets it and the other is refused with the capacity or
// bed text of the assignment rules.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <stdexcept>

class TKvxConfigInfo;
class TKvxSQLDatabase;
namespace db {
class Connection;
}

// A guarded write found the bed taken or the cell full since the dialog read it: the text is the
// one the assignment rules show for that case.
class ECellTaken : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString text() const { return QString::fromUtf8(what()); }
};

class TdtmCell : public QObject {
    Q_OBJECT
public:
    explicit TdtmCell(QObject *owner = nullptr);
    ~TdtmCell() override;

    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbJail = nullptr; // program ID "JAIL"

    // --- counters and beds -------------------------------------------------------------------
    void SubtracInmateFromCell(int cellKey, db::Connection *connection = nullptr);
    void AddInmateToCell(int cellKey);
    // "ADD" occupies the bed; any other text frees it.
    void UpdateBedOccupancy(int cellKey, int bedKey, const QString &action,
                            db::Connection *connection = nullptr);

    // --- assignment --------------------------------------------------------------------------
    // Moves a current booking into the cell and bed: the old cell and bed freed, the new ones
    // taken (guarded, see above), the booking row's housing columns written, all in one
    // transaction. False (with the warning shown) when it failed; nothing of it is kept then.
    bool AssignInmateToCellWithFacility(const QString &bookNo, int cellKey, int bedKey,
                                        const QString &faciCode, const QString &faciDesc);
    bool AssignInmateToCell(const QString &bookNo, int cellKey, int bedKey);
    // The writes of an assignment on the caller's connection, inside the caller's transaction:
    // the old cell and bed freed, the new ones taken (guarded; ECellTaken when gone), the booking
    // row's housing columns written. The demo generator houses its bookings through it too.
    static void AssignOnConnection(db::Connection &c, const QString &bookNo, int cellKey, int bedKey,
                                   const QString &faciCode, const QString &faciDesc);

    // The whole housing change of the cell dialog in one transaction: the "Remove From Cell"
    // movement of the old cell, the assignment, the completion of this booking's reservation of
    // that bed, the "Move To Cell" movement and the keep-away copy. Throws ECellTaken when the bed
    // or the room went to another workstation meanwhile, and any other error as it came; nothing
    // is written then.
    // `cancelKeys`: bookings whose reservations the user agreed to cancel; they end in the same
    // transaction.
    void MoveInmateToCell(const QString &bookNo, int cellKey, int bedKey, const QStringList &cancelKeys = {});
    // The reserved-cell listing's bulk move: every booking leaves its cell first and then takes
    // its reserved bed, so that inmates may swap beds; each gets its "Remove From Cell" and "Move
    // To Cell" movements, its reservation completed and the keep-away copy. One transaction for
    // the batch: ECellTaken or any other error leaves every booking where it was.
    struct TReservedMove {
        QString bookNo, personNo, bookKey;
        int cellKey = 0, bedKey = 0;
        QString faciCode, faciDesc;
    };
    void MoveReservedInmates(const QList<TReservedMove> &moves);
    // Unassigning: the "Remove From Cell" movement, the cell counted down, the bed freed, the
    // booking row's housing columns cleared and the keep-away copy cleared, in one transaction.
    // False when the booking has no cell (nothing written).
    bool UnassignInmateFromCell(const QString &bookNo);

    // --- movements ---------------------------------------------------------------------------
    void AddCellMovementToMoveTable(const QString &bookNo, const QString &moveType, const QString &cellText,
                                    int cellKey, db::Connection *connection = nullptr);
    QString AddReserveCellMovementRecord(const QString &bookNo, const QString &cellText, int cellKey);

    // --- reservations ------------------------------------------------------------------------
    // Reserves the bed for the booking (its UNIQUEKEY) with an open reservation movement, after
    // cancelling the reservations of `cancelKeys`, in one transaction; throws ECellTaken when the
    // bed holds another reservation by then. Answers the bed's short text.
    QString ReserveCell(const QString &bookNo, int cellKey, int bedKey, const QStringList &cancelKeys = {});
    bool UnreserveCell(const QString &bookKey, db::Connection *connection = nullptr);
    bool ReserveComplete(const QString &bookKey);
    QString GetReservedCellAndBedShortDescription(const QString &bookKey);

    // --- keep-away ---------------------------------------------------------------------------
    bool InmateEnemyHouseOnDormCell(int cellKey, const QString &personNo, const QString &bookNo);
    bool InmateEnemyReserveOnDormCell(int cellKey, const QString &personNo);
    // The cell steps of a check-out on `c`, inside the caller's transaction: the movement "Checked
    // Out Of Cell" when the inmate keeps cell and bed; otherwise "Remove From Cell", the count, the
    // bed (`bed` a bed key, only when the booking has a cell key) and the place shown on other
    // inmates' keep-away rows naming the person. Raises on any failure (a bed that is no whole number
    // too), so that the caller's transaction leaves nothing.
    static void CheckOutOfCellOnConnection(db::Connection &c, const QString &bookNo, int cellKey, bool hasCellKey,
                                           const QString &cellText, const QString &bed, const QString &personNo,
                                           bool keepCell);
    void UpdateKeepFromListInmateCell(const QString &personNo, const QString &facility,
                                      const QString &cellText, db::Connection *connection = nullptr);

    // --- property ----------------------------------------------------------------------------
    bool InmatePropertyReleased(const QString &bookNo);
    // Releases every unreleased property record of the booking with its items and frees their
    // containers, joining the caller's transaction when a connection is given. False (warning
    // shown) on an error; the caller decides about its transaction.
    bool ReleasePropertyOnInmateRelease(const QString &bookNo, const QString &personNo,
                                        const QString &officerName, const QString &officerNo,
                                        const QString &releaseToName, db::Connection *connection = nullptr);
    void GoreleasePropertyItems(const QString &bookNo, const QString &propertyNo, const QString &name,
                                const QString &personNo, db::Connection *connection = nullptr);
    void ClearAllContainersOnPropertyRelease(const QString &bookNo, db::Connection *connection = nullptr);

    // --- texts -------------------------------------------------------------------------------
    QString GetCellAndBedShortDescription(int bedKey);
    QString GetCellAndBedLongDescription(int bedKey);

    // Texts of the guarded writes' refusals (the assignment rules' own).
    static QString CellFullText();
    static QString BedTakenText();

private:
    db::Connection *conn(db::Connection *given) const;
    void endReservation(db::Connection &c, const QString &bookKey, bool completion, bool *had);
    void cancelReservations(db::Connection &c, const QStringList &bookKeys);
    QString createdByKey();
};

extern TdtmCell *dtmCell;
