#pragma once
// An inmate's location history: the rows the inmate tracking system outside this program writes
// to InmateTracking, through the booking module's qryTrackingHist.
#include "foundation/forms/VtxThemeForm.h"

class QPushButton;
class QTableView;

class TfrmTrackingHist : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmTrackingHist(QWidget *owner = nullptr);

    QTableView *dbgTrackHist = nullptr;
    QPushButton *bbPrintLocationHist = nullptr, *bbClose = nullptr;

    void bbPrintLocationHistClick();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
};

// Opens the booking's history in qryTrackingHist (closed again when opening fails).
void OpenTrackingHist(const QString &bookNo);
// Shows the window modally over the opened history and frees it; its modal result, 3 after a
// failure.
int ViewTrackHist();
