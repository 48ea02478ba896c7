#pragma once
// "Keep From Details": one keep-from row (or a deleted one from KeepFromHistory) with the other
// person's picture, the type and the comments, which on closing are copied to the other person's
// row naming this person.
#include "foundation/forms/VtxThemeForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TKvxMSQuery;
namespace db {
class DataSet;
}

class TfrmKPFROM : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmKPFROM(QWidget *owner = nullptr);
    ~TfrmKPFROM() override;

    QString FKeepFromRecordUniqueKey, FCallerUserName, xsAddKeepFromAccess;
    bool FViewOnlyAccess = true;
    bool FDeleted = false;
    TKvxMSQuery *qryKeepFromSelectedRecord = nullptr, *qryKeepFromHistory = nullptr,
                *qryKeepFromTypes = nullptr;

    QLineEdit *edtBookNo = nullptr, *edtMNINo = nullptr, *edtFirstName = nullptr, *edtMiddleName = nullptr,
              *edtLastName = nullptr, *edtFacility = nullptr, *edtCellNo = nullptr,
              *edtDeletionDate = nullptr;
    QComboBox *cbKeepFromType = nullptr;
    QLabel *imgPicture = nullptr;
    QPlainTextEdit *memComments = nullptr, *memReason = nullptr;
    QWidget *pnlDetails = nullptr, *pnlDeleted = nullptr;
    QPushButton *btnChangePicture = nullptr, *btnSpellCheck = nullptr, *btnClose = nullptr;

    // Binds to the row (history when deleted), reads the caller's right and shows modally.
    int Execute();
    // The row shown.
    db::DataSet *Record() const;

protected:
    void done(int r) override;

private:
    void showPicture();
    void changePicture();
    void spellCheck();
    void updateControls();
    // The comments and type copied to the other person's row naming this person.
    void GoLateralTransferComments();
    void fail(const std::exception &e, const char *method);
};

// Opens the details of the keep-from row keyed `uniqueKey` (of KeepFromHistory when deleted):
// the dialog's modal result, 3 after a failure (shown).
int ViewKPFromRec(const QString &uniqueKey, const QString &callerUserName, bool viewOnly, bool deleted);
