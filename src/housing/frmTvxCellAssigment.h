#pragma once
// The cell dialog: dorms of the current facility, their cells and beds; in assignment mode the
// chosen bed is checked against the housing rules in their order (hold, keep-away, same place,
// capacity, bed, reservations, custody level), confirmed, and written through the cell data
// module in one transaction.
#include <QDialog>

class TKvxConfigInfo;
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
    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbJail = nullptr;
    TKvxMSQuery *qryCfgDorms = nullptr, *QryCfgCell = nullptr, *qryCfgBed = nullptr;
    QTableView *grdDorms = nullptr, *grdCells = nullptr, *grdBeds = nullptr;
    QLabel *lblDorms = nullptr, *lblCells = nullptr, *lblBeds = nullptr;
    QPushButton *btnAssign = nullptr, *btnClose = nullptr;

    void OpenDataSets();
    void btnAssignClick();

private:
    TAssignOutcome AssignCell();
    bool ReservationsLetGo(const QString &bookKey);
    void ReadCells();
    void ReadBeds();
};

// Runs the dialog modally for the booking in use; true when it closed after a completed assignment.
bool ViewCellAssignment(TfrmTvxCellAssigment::TCellViewMode mode);
bool ViewCellAssignmentForAssign();

// The record view's actions on the booking in use: the dialog when the facility is configured, and
// giving up the cell. True when the booking row changed.
bool AssignCellFromRecordView();
bool UnAssignCellFromRecordView();
