#pragma once
// Cell maintenance hold: an empty cell of the current facility is taken out of use with a
// comment, the officer's name and the time; the hold is changed or removed here too.
#include "foundation/forms/VtxThemeForm.h"

class TKvxSQLDatabase;
class TKvxMSQuery;
class QAction;
class QLabel;
class QPushButton;
class QTableView;

class TfrmCellMaintenanceHold : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmCellMaintenanceHold(QWidget *owner = nullptr);
    ~TfrmCellMaintenanceHold() override;

    TKvxSQLDatabase *dbJail = nullptr; // program ID "JAIL"
    TKvxMSQuery *qryCfgDorms = nullptr, *QryCfgCell = nullptr;
    QTableView *grdDorms = nullptr, *grdCells = nullptr;
    QLabel *lblDorms = nullptr, *lblCells = nullptr;
    QAction *actSetMaintenanceHold = nullptr, *actRemoveMaintenanceHold = nullptr,
            *actEditMaintenanceHoldComment = nullptr;
    QPushButton *btnSetHold = nullptr, *btnRemoveHold = nullptr, *btnEditComment = nullptr,
                *btnClose = nullptr;

    void OpenDataSets();
    void UpdateActions();
    void actSetMaintenanceHoldExecute();
    void actRemoveMaintenanceHoldExecute();
    void actEditMaintenanceHoldCommentExecute();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void ReadCells();
    // Writes the chosen cell's hold under its record lock and reads the list again on that row.
    void WriteHold(bool hold, const QString &comment, bool commentOnly);
    QString m_filter;
};

// Creates the window, runs it modally, frees it; answers its modal result.
int ViewCellMaintenanceHold();
