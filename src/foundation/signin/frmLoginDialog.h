#pragma once
// The sign-in dialog: user name and password (both upper-cased as typed, the password masked) and
// the wish to change the password after signing in.
#include "foundation/forms/VtxThemeForm.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmLoginDialog : public TVtxStartupForm {
    Q_OBJECT
public:
    explicit TfrmLoginDialog(QWidget *owner = nullptr);

    QPushButton *btnLogin;
    QPushButton *btnCancel;
    QFrame *pnlNamePassword;
    QLabel *lblUserName;
    QLabel *lblPassword;
    QLineEdit *edtUserName;
    QLineEdit *edtPassword;
    QLabel *imgLogin;
    QFrame *pnlRequestChangePassword;
    QCheckBox *ckRequestChangePassword;

    bool xbModalResult = false; // true only after Login
    bool AllowChangePassword() const { return FAllowChangePassword; }
    void SetAllowChangePassword(bool allow);
    bool RequestChangePassword() const;

protected:
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void doLogin();
    void fitTitle();
    bool FAllowChangePassword = false;
    QList<QWidget *> FDisabledWindows;
};

// Shows the dialog captioned "Verantix Login: " + caption. `initialUserName` (the name given on
// the command line) fills in the user name, and the password box then has the focus. Answers
// true after Login, with the two boxes' texts as shown (upper case) and the check box's state.
bool ShowLoginDialog(const QString &caption, bool allowChangePassword, QString &userName, QString &password,
                     bool &changePassword, const QString &initialUserName = QString());
