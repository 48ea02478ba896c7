#pragma once
// The head count: officers scan or type the booking numbers of the inmates they see into one
// list for the whole jail database; the check lists the chosen facility's present inmates who
// were not scanned, and a double click shows an unaccounted inmate's location history.
#include "foundation/forms/VtxThemeForm.h"

class QAction;
class QLineEdit;
class QPushButton;
class QTableView;

class TfrmHeadCountDiscrep : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmHeadCountDiscrep(QWidget *owner = nullptr);
    ~TfrmHeadCountDiscrep() override;

    QLineEdit *edBookNo = nullptr, *edScanned = nullptr, *edUnaccounted = nullptr;
    QTableView *dbgScanned = nullptr, *dbgHeadCountResults = nullptr;
    QAction *actHeadCountCheck = nullptr, *actDeleteScannedInmate = nullptr,
            *actPrepareForDiscrepCheck = nullptr;
    QPushButton *bbHeadCountCheck = nullptr, *bbDeleteScanned = nullptr, *bibtnPrepeareDescrepancy = nullptr,
                *bbPrintResults = nullptr, *bbClose = nullptr;

    void GoAddScanned();
    void actDeleteScannedInmateExecute();
    void actHeadCountCheckExecute();
    void dbgHeadCountResultsDblClick();
    void bbPrintResultsClick();
    void actPrepareForDiscrepCheckExecute();
    // The enabling rules of the actions (the update handlers).
    void UpdateActions();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void done(int r) override;

private:
    void FormCreate();
    void FormClose();
    void showScannedCount();
    bool m_closed = false;
};

// Shows the window modally with no owner and frees it; its modal result, 3 after a failure.
int ViewHeadCountDiscrep();
