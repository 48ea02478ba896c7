#pragma once
// The change-password dialog: the old password (when required), the new one twice.
#include "foundation/forms/VtxThemeForm.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TdtmAccess;

class TfrmChangePasswordDlg : public TVtxThemeForm {
    Q_OBJECT
public:
    // `access`: the sign-in module that checks and stores the password.
    explicit TfrmChangePasswordDlg(TdtmAccess *access, QWidget *owner = nullptr);

    QFrame *pnlMessage;
    QLabel *lblMessage;
    QFrame *pnlUserName;
    QLabel *lblUserName;
    QLineEdit *edtUserName;
    QFrame *pnlOldPassword;
    QLabel *lblOldPassword;
    QLineEdit *edtOldPassword;
    QFrame *pnlNewPassword;
    QLabel *lblNewPassword;
    QLabel *lblConfirmNewPassword;
    QLineEdit *edtNewPassword;
    QLineEdit *edtConfirmNewPassword;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    QString UserName() const { return FUserName; }
    // Throws db::Error "User 'NAME' does not exist." for an unknown user.
    void SetUserName(const QString &name);
    bool RequireOldPassword() const { return FRequireOldPassword; }
    void SetRequireOldPassword(bool require);
    QString PasswordMessage() const { return FPasswordMessage; }
    void SetPasswordMessage(const QString &message);

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void okClick();
    TdtmAccess *FAccess;
    QString FUserName;
    bool FRequireOldPassword = true;
    QString FPasswordMessage;
};

// Shows the dialog for the user; answers true when the password was changed. Uses `access`, else
// the global dtmAccess, else a sign-in module of its own for the dialog's duration.
bool ShowChangePasswordDialog(const QString &userName, bool requireOldPassword, const QString &message,
                              TdtmAccess *access = nullptr);
