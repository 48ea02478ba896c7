#pragma once
// The reserved cell listing: the facility's bed reservations, those whose destination would house
// an inmate with someone on his keep-away list apart. Selected reservations become assignments in
// one batch; a keep-away conflict is resolved by reserving another bed.
#include "foundation/forms/VtxThemeForm.h"
#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

class TfrmReservedCells : public TVtxThemeForm {
    Q_OBJECT
public:
    // One reservation as the two tables keep it.
    struct TReservedRow {
        QString BookNo, LName, FName, MName, Title, CurrentCell, ReservedCell, ReservedBy, ReservedOn;
        QString ReserveBookFKey, CellNo, PersonNo, InmateKey;
        int CellKey = 0, BedNo = 0;
        QString DestinationFacilityId, DestinationFacilityDesc;
    };

    explicit TfrmReservedCells(QWidget *owner = nullptr);
    ~TfrmReservedCells() override;

    bool FCanAssignCell = false;
    QString FLockBookNo;
    QString FAgencyName, FCurrentUserName;
    int FPanelInitialWidth = 0;
    QList<TReservedRow> Reservations, Violations;

    QLabel *lblReservedCells = nullptr, *lblViolations = nullptr, *lblViolationsHint = nullptr;
    QWidget *pnlViolations = nullptr;
    QTableWidget *grdReservedCells = nullptr, *grdViolations = nullptr;
    QPushButton *btnPrintSelected = nullptr, *btnClose = nullptr, *btnAssignSelected = nullptr,
                *btnSelectAll = nullptr;

    void FormCreate();
    void btnSelectAllClick();
    void btnPrintSelectedClick();
    void btnAssignSelectedClick();
    void grdViolationsDblClick(int row);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void FillTables();
    void SetLabels();
    void ShowSelectedCount();
    QList<int> SelectedRows() const;
    void AssignSelected(const QList<int> &rows);
};

extern TfrmReservedCells *frmReservedCells;

// The main window's entry: the listing for the current facility, run modally and freed.
void ViewReservedCells();
