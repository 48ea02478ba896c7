#pragma once
// "Persons": adds an inmate, an officer or a visitor to the persons involved of the open incident.
#include "foundation/forms/VtxThemeForm.h"

class QPushButton;
class QRadioButton;
namespace db {
class DataSet;
}

class TfrmPersonsSelection : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmPersonsSelection(QWidget *owner = nullptr);

    QRadioButton *rbInmate = nullptr, *rbOfficer = nullptr, *rbVisitor = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;
    QString FKeyOfAddedPerson; // the row last added while the dialog is open

    // The search of the chosen kind; a chosen person not yet listed is added. Closes with OK.
    void btnOkClick();
    // Its audit row when nothing was added; closes with Cancel.
    void btnCancelClick();

private:
    void AddSelectedPerson(int type, db::DataSet *list);
};

// Runs the dialog; `key` receives the key of the person added (empty when none).
int SelectPersonInvolved(QString &key);
