#pragma once
// The list of a booking's classification records. In custody mode (xbCustodyAssessment of the
// booking module) it lists the booking's custody classifications, newest first, and adds one of
// the three kinds, opens one in the custody window, or deletes one.
#include "foundation/forms/VtxThemeForm.h"

class QAction;
class QPushButton;
class QTableView;

class TfrmAssesSelection : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmAssesSelection(QWidget *owner = nullptr);

    QTableView *grdCustody = nullptr;
    QAction *actAddCustody = nullptr, *actViewCustody = nullptr, *actDeleteCustody = nullptr;
    QPushButton *btnClose = nullptr, *btnView = nullptr, *btnAdd = nullptr, *btnDelete = nullptr;

    void UpdateActions();

private:
    void addCustody();
    void viewCustody();
    void deleteCustody();
};

// Shows the list window; the modal result.
int ViewAssesSelection(bool UseDefForm, bool DefaultFormPREA);
