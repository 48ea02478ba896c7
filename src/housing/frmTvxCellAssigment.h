#pragma once
// The cell dialog: dorms of the current facility, their cells and beds; in assignment mode the
// chosen bed is checked against the housing rules in their order (hold, keep-away, same place,
// capacity, bed, reservations, custody level), confirmed, and written through the cell data
// module in one transaction.
#include <QDialog>
#include <QList>
#include <QVariant>

class TKvxSQLDatabase;
class TKvxMSQuery;
class QLabel;
class QPushButton;
class QTableView;

class TfrmTvxCellAssigment : public QDialog {
    Q_OBJECT
public:
    enum class TCellViewMode { Assign, Reserve };
    enum class TAssignOutcome { Resume, Cancel, Ok, Error };

    explicit TfrmTvxCellAssigment(QWidget *parent = nullptr);
    ~TfrmTvxCellAssigment() override;

    TCellViewMode FCellViewMode = TCellViewMode::Assign;
    TKvxSQLDatabase *dbJail = nullptr; // program ID "JAIL"
    TKvxMSQuery *qryCfgDorms = nullptr, *QryCfgCell = nullptr, *qryCfgBed = nullptr;
    QTableView *grdDorms = nullptr, *grdCells = nullptr, *grdBeds = nullptr;
    QLabel *lblDorms = nullptr, *lblCells = nullptr, *lblBeds = nullptr;
    QPushButton *btnAssign = nullptr, *btnClose = nullptr;

    void OpenDataSets();
    void btnAssignClick();

private:
    // A reservation the user agreed to cancel: ended with the write, logged after it.
    struct TCancelledReservation {
        QString bookKey, bookNo, personNo, text;
    };
    TAssignOutcome AssignCell();
    TAssignOutcome ReserveCell();
    bool ReservationsLetGo(const QString &bookKey, QList<TCancelledReservation> &cancel);
    bool CustodyAllows(const QVariantList &inmateFlags);
    void LogCancelled(const QList<TCancelledReservation> &cancel);
    void ReadCells();
    void ReadBeds();
    void ReadAgainOnTheChosenBed();
};

// Runs the dialog modally for the booking in use; true when it closed after a completed assignment.
bool ViewCellAssignment(TfrmTvxCellAssigment::TCellViewMode mode);
bool ViewCellAssignmentForAssign();
bool ViewCellAssignmentForReserve();

// Whether the facility is in the configuration's facility table.
bool FacilityConfigured(const QString &facilityId);

// The record view's actions on the booking in use: the dialog when the facility is configured, and
// giving up the cell. True when the booking row changed.
bool AssignCellFromRecordView();
bool UnAssignCellFromRecordView();
// Reservations of the booking in use: in the current facility, given up, or in a facility the
// user picks (the facility fields come back afterwards). True when a reservation changed.
bool ReserveCellFromRecordView();
bool UnreserveCellFromRecordView();
bool ReserveCellAtFacilityFromRecordView();
