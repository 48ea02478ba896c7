#pragma once
// The list of a booking's classification records. In custody mode (xbCustodyAssessment of the
// booking module) it lists the booking's custody classifications, newest first, and adds one of
// the three kinds, opens one in the custody window, or deletes one. Otherwise it lists the
// booking's classification interviews (qryAsses) and adds, views, copies and deletes them in the
// built-in questionnaires or a site-defined interview form.
#include "foundation/forms/VtxThemeForm.h"

class QAction;
class QPushButton;
class QTableView;

class TfrmAssesSelection : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmAssesSelection(QWidget *owner = nullptr, bool UseDefForm = true, bool DefaultFormPREA = false);

    QTableView *grdCustody = nullptr, *grdAsses = nullptr;
    QAction *actAddCustody = nullptr, *actViewCustody = nullptr, *actDeleteCustody = nullptr;
    QAction *actAddAsses = nullptr, *actViewAsses = nullptr, *actDeleteAsses = nullptr, *actCopyAsses = nullptr;
    // A site-defined form's layout in the form designer: shown with that form, for the site's
    // configuration administrators.
    QAction *actDesignForm = nullptr;
    QPushButton *btnClose = nullptr, *btnView = nullptr, *btnAdd = nullptr, *btnDelete = nullptr, *btnCopy = nullptr,
                *btnDesignForm = nullptr;
    bool FUseDefForm = true, FDefaultFormPREA = false;
    bool FMayDesign = false; // the configuration right, read when the list opens

    void UpdateActions();

private:
    bool custodyMode() const;
    void addAsses();
    void viewAsses();
    void copyAsses();
    void deleteAsses();
    void designForm();
    // The interview window of the opener's choice on the current row.
    void openInterview();
    void addCustody();
    void viewCustody();
    void deleteCustody();
};

// Shows the list window; the modal result.
int ViewAssesSelection(bool UseDefForm, bool DefaultFormPREA);

// Whether site-defined interview forms can be shown (the form store was made at start-up).
bool SiteDefinedInterviewAvailable();
// The "Print Inmate Assessment Report" audit row of the current qryAsses row (after a site-defined
// interview printed).
void LogInterviewPrint();
