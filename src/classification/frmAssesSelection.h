#pragma once
// The list of a booking's classification records. In custody mode (xbCustodyAssessment of the
// booking module) it lists the booking's custody classifications, newest first, and adds one of
// the three kinds, opens one in the custody window, or deletes one. Otherwise it lists the
// booking's classification interviews (qryAsses) and adds, views, copies and deletes them in the
// built-in questionnaires or a site-defined interview form.
#include "foundation/forms/VtxThemeForm.h"
#include <functional>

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
    QPushButton *btnClose = nullptr, *btnView = nullptr, *btnAdd = nullptr, *btnDelete = nullptr, *btnCopy = nullptr;
    bool FUseDefForm = true, FDefaultFormPREA = false;

    void UpdateActions();

private:
    bool custodyMode() const;
    void addAsses();
    void viewAsses();
    void copyAsses();
    void deleteAsses();
    // The interview window of the opener's choice on the current row.
    void openInterview();
    void addCustody();
    void viewCustody();
    void deleteCustody();
};

// Shows the list window; the modal result.
int ViewAssesSelection(bool UseDefForm, bool DefaultFormPREA);

// The site-defined interview form on the current row of qryAsses: the form store's side registers
// it at start-up; until then the record view offers no site-defined interview.
void SetSiteDefinedInterviewOpener(std::function<void()> opener);
bool SiteDefinedInterviewAvailable();
// The "Print Inmate Assessment Report" audit row of the current qryAsses row (after a site-defined
// interview printed).
void LogInterviewPrint();
