#pragma once
// The recipient of released property: a person picked in the name index (with their number) or a
// name typed in (without one), shown over the items that will be released and those that cannot be.
#include "PropertyItemCommon.h"
#include "foundation/forms/VtxThemeForm.h"

class IUserInformation;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfrmPropertyRelease : public TVtxThemeForm {
    Q_OBJECT
public:
    // The items are the caller's; the dialog only reads them.
    static TfrmPropertyRelease *CreateForRelease(QWidget *owner, const QString &inmateName,
                                                 const QList<TItemForRelease> &items,
                                                 IUserInformation *userInfo);
    TfrmPropertyRelease(QWidget *owner, const QString &inmateName, const QList<TItemForRelease> &items,
                        IUserInformation *userInfo);

    TMniResult ReleaseTo; // filled when the dialog ends with OK

    QLabel *lblInmateName = nullptr, *lblMniNumber = nullptr, *lblCantRelease = nullptr,
           *lblItemsToRelease = nullptr, *lblItemCount = nullptr;
    QLineEdit *edtName = nullptr;
    QPushButton *btnPick = nullptr, *btnReleaseProperty = nullptr, *btnCancel = nullptr;
    QListWidget *lstErrors = nullptr, *lstItems = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void pick();
    void nameChanged();
    void updateRelease();
    QString FSelectedMni;
    IUserInformation *FUserInfo = nullptr;
    const QList<TItemForRelease> &FItemsList;
};

// Shows the recipient dialog; `result` is filled only when it ends with OK, else both texts are
// empty. Answers whether it ended with OK.
bool SelectReleaseRecipient(const QString &inmateName, const QList<TItemForRelease> &items,
                            IUserInformation *userInfo, TMniResult &result);

// Offers the dialog to the record view's release of a whole record to a relative.
void RegisterPropertyRecipientDialog();
