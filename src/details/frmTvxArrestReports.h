#pragma once
// "Arrest Reports": the booked person's arrest reports and served warrants, the chosen report's
// charges and victims; the officer picks a report and some of its charges and imports them into
// the case being edited (the booking module's ImportArrestCharges).
#include "foundation/forms/VtxThemeForm.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TfraTvxGenericGrid;

class TfrmTvxArrestReports : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmTvxArrestReports(QWidget *owner = nullptr);

    TfraTvxGenericGrid *grdArrest = nullptr, *grdCharges = nullptr, *grdVictims = nullptr;
    QCheckBox *chkShowImported = nullptr;
    QLabel *lblCharges = nullptr, *lblVictims = nullptr;
    QPushButton *btnSelectAllCharges = nullptr, *btnImport = nullptr, *btnClose = nullptr;

    // The checks of the chosen report and charges, then the import; the window closes after it.
    // False when a check refused.
    bool ImportArrestCharges();
    void SelectAllCharges();
    void ShowImported(bool all);

protected:
    void done(int r) override;

private:
    void fail(const std::exception &e, const char *handler);
    // Tells why the chosen report and charges may not be imported, and answers whether it did.
    bool refused();
    QString m_caseArrestNo;
};

// Creates the window, shows it modally and frees it; 3 after an error.
int ViewArrestReportsList();
