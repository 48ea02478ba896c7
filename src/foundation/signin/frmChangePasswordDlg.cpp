/*
 * Asks for a new password twice, and for the old one when required, and stores it through the
 * sign-in module. ShowChangePasswordDialog is the entry: it finds or creates a module, sets the
 * message, the old-password rule and the user name, then runs the dialog. okClick makes its checks
 * in turn and closes with result 1 only once UpdateUserPassword has agreed; a refusal leaves the
 * dialog open for another try. The user name must be set before OK is used, since both password
 * calls go by FUserName.
 */
#include "foundation/signin/frmChangePasswordDlg.h"
#include "platform/ui/Keys.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/db/Connection.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UpperCaseValidator.h"
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>
#include <memory>

namespace {

QFrame *panel(QWidget *parent, const char *name) {
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    return f;
}

// The boxes use the same validator class as the sign-in dialog, so a password passes the same
// input rule when it is set here and when it is typed at sign-in. The box owns its validator.
QLineEdit *passwordBox(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    e->setValidator(new ui::UpperCaseValidator(e));
    e->setMinimumWidth(180);
    return e;
}

} // namespace

// The module is only kept as a pointer, not owned, so it must outlive the dialog.
TfrmChangePasswordDlg::TfrmChangePasswordDlg(TdtmAccess *access, QWidget *owner)
    : TVtxThemeForm(owner,
                    Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
      FAccess(access) {
    setObjectName(QStringLiteral("frmChangePasswordDlg"));
    setWindowTitle(QStringLiteral("Change Password"));

    pnlMessage = panel(this, "pnlMessage");
    lblMessage = new QLabel(pnlMessage);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    (new QHBoxLayout(pnlMessage))->addWidget(lblMessage);

    pnlUserName = panel(this, "pnlUserName");
    lblUserName = new QLabel(QStringLiteral("User Name"), pnlUserName);
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    edtUserName = new QLineEdit(pnlUserName);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    edtUserName->setReadOnly(true);
    edtUserName->setFocusPolicy(Qt::NoFocus);
    // A box that cannot be typed into looks it, so nobody tries to change the name here.
    QPalette ro = edtUserName->palette();
    ro.setColor(QPalette::Base, ro.color(QPalette::Window));
    edtUserName->setPalette(ro);

    pnlOldPassword = panel(this, "pnlOldPassword");
    lblOldPassword = new QLabel(QStringLiteral("&Old Password"), pnlOldPassword);
    lblOldPassword->setObjectName(QStringLiteral("lblOldPassword"));
    edtOldPassword = passwordBox(pnlOldPassword, "edtOldPassword");
    lblOldPassword->setBuddy(edtOldPassword);

    pnlNewPassword = panel(this, "pnlNewPassword");
    lblNewPassword = new QLabel(QStringLiteral("&New Password"), pnlNewPassword);
    lblNewPassword->setObjectName(QStringLiteral("lblNewPassword"));
    lblConfirmNewPassword = new QLabel(QStringLiteral("&Confirm New Password"), pnlNewPassword);
    lblConfirmNewPassword->setObjectName(QStringLiteral("lblConfirmNewPassword"));
    edtNewPassword = passwordBox(pnlNewPassword, "edtNewPassword");
    edtConfirmNewPassword = passwordBox(pnlNewPassword, "edtConfirmNewPassword");
    lblNewPassword->setBuddy(edtNewPassword);
    lblConfirmNewPassword->setBuddy(edtConfirmNewPassword);

    // One column of labels for all panels.
    const int labelWidth = lblConfirmNewPassword->sizeHint().width();
    // Every label gets the width of the longest one, because each panel has its own grid and the
    // columns would otherwise not line up.
    auto row = [labelWidth](QGridLayout *g, int r, QLabel *l, QWidget *w) {
        l->setMinimumWidth(labelWidth);
        g->addWidget(l, r, 0);
        g->addWidget(w, r, 1);
    };
    auto *gUser = new QGridLayout(pnlUserName);
    row(gUser, 0, lblUserName, edtUserName);
    auto *gOld = new QGridLayout(pnlOldPassword);
    row(gOld, 0, lblOldPassword, edtOldPassword);
    auto *gNew = new QGridLayout(pnlNewPassword);
    row(gNew, 0, lblNewPassword, edtNewPassword);
    row(gNew, 1, lblConfirmNewPassword, edtConfirmNewPassword);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // With auto-default on, a dialog button may press itself on Enter; here the event filter
    // decides what Enter does in each box.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *main = new QVBoxLayout(this);
    for (QWidget *w : {static_cast<QWidget *>(pnlMessage), static_cast<QWidget *>(pnlUserName),
                       static_cast<QWidget *>(pnlOldPassword), static_cast<QWidget *>(pnlNewPassword)})
        main->addWidget(w);
    main->addLayout(buttons);
    // The window follows its layout's size and cannot be resized by hand, so hiding a panel also
    // shrinks the dialog.
    main->setSizeConstraint(QLayout::SetFixedSize);

    for (QLineEdit *e : {edtOldPassword, edtNewPassword, edtConfirmNewPassword})
        e->installEventFilter(this);
    connect(btnOK, &QPushButton::clicked, this, [this] { okClick(); });
    // Result 2 stands for Cancel; ShowChangePasswordDialog counts anything but 1 as not changed.
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    // These come last because both setters touch panels built above. The empty message hides its
    // panel until a caller supplies a text.
    SetPasswordMessage(QString());
    SetRequireOldPassword(true);
}

// The check comes before any assignment, so when it throws, the earlier name stays in place. The
// name is kept in upper case: "smith" is stored and shown as "SMITH".
void TfrmChangePasswordDlg::SetUserName(const QString &name) {
    if (!FAccess || !FAccess->CheckUserExists(name))
        throw db::Error(QStringLiteral("User ") + db::quoted(name.toUpper()) +
                        QStringLiteral(" does not exist."));
    FUserName = name.toUpper();
    edtUserName->setText(FUserName);
}

// Turning this off hides the box and also makes okClick skip the old-password check. Set it before
// the dialog is shown, because showEvent picks the first focus from it.
void TfrmChangePasswordDlg::SetRequireOldPassword(bool require) {
    FRequireOldPassword = require;
    pnlOldPassword->setVisible(require);
    adjustSize();
}

void TfrmChangePasswordDlg::SetPasswordMessage(const QString &message) {
    FPasswordMessage = message;
    lblMessage->setText(message);
    pnlMessage->setVisible(!message.isEmpty());
    adjustSize();
}

void TfrmChangePasswordDlg::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    // Each showing starts with empty boxes, so text from an earlier use of the same dialog object
    // does not come back.
    edtOldPassword->clear();
    edtNewPassword->clear();
    edtConfirmNewPassword->clear();
    if (FRequireOldPassword)
        edtOldPassword->setFocus();
    else
        edtNewPassword->setFocus();
}

// Enter walks from the old password to the new one, then to the confirmation, and there presses
// OK. Returning true stops the key from reaching the box or the dialog; other keys go on to the
// base class.
bool TfrmChangePasswordDlg::eventFilter(QObject *watched, QEvent *e) {
    if (e->type() == QEvent::KeyPress && ui::isEnterKey(static_cast<QKeyEvent *>(e))) {
        if (watched == edtOldPassword) {
            edtNewPassword->setFocus();
            return true;
        }
        if (watched == edtNewPassword) {
            edtConfirmNewPassword->setFocus();
            return true;
        }
        if (watched == edtConfirmNewPassword) {
            btnOK->click();
            return true;
        }
    }
    return TVtxThemeForm::eventFilter(watched, e);
}

void TfrmChangePasswordDlg::okClick() {
    // When the old password is not required, the left side is false and the module is not asked at
    // all. A wrong one empties all three boxes, so the user starts over.
    if (FRequireOldPassword && !FAccess->CheckUserPassWord(FUserName, edtOldPassword->text())) {
        ui::MessageBox::warning(QStringLiteral("The old password is incorrect."));
        edtOldPassword->clear();
        edtNewPassword->clear();
        edtConfirmNewPassword->clear();
        edtOldPassword->setFocus();
        return;
    }
    // The comparison is exact. Two empty boxes count as equal, so the decision on an empty new
    // password lies with UpdateUserPassword.
    if (edtNewPassword->text() != edtConfirmNewPassword->text()) {
        ui::MessageBox::warning(QStringLiteral(
            "The passwords you typed do not match. Type the same \r\npassword in both text boxes."));
        edtNewPassword->clear();
        edtConfirmNewPassword->clear();
        edtNewPassword->setFocus();
        return;
    }
    QString message;
    // On refusal the module's reason arrives in the message variable and is shown below. The old
    // password stays typed, so only the new one has to be entered again.
    if (FAccess->UpdateUserPassword(FUserName, edtNewPassword->text(), message)) {
        done(1);
        return;
    }
    ui::MessageBox::warning(message);
    edtNewPassword->clear();
    edtConfirmNewPassword->clear();
    edtNewPassword->setFocus();
}

bool ShowChangePasswordDialog(const QString &userName, bool requireOldPassword, const QString &message,
                              TdtmAccess *access) {
    // Without a sign-in module the dialog brings one of its own into the global for its duration.
    struct PrivateAccess {
        // Stays false when a global module already existed, so the destructor deletes only a
        // module made by this call.
        bool created = false;
        ~PrivateAccess() {
            if (created) {
                delete dtmAccess;
                dtmAccess = nullptr;
            }
        }
    } own;
    if (!access) {
        if (!dtmAccess) {
            dtmAccess = new TdtmAccess();
            own.created = true;
        }
        access = dtmAccess;
    }
    // Declared after the private module's guard and so destroyed before it: the dialog never
    // outlives the module it points to, even when SetUserName throws.
    TfrmChangePasswordDlg dlg(access);
    dlg.SetPasswordMessage(message);
    dlg.SetRequireOldPassword(requireOldPassword);
    // An unknown user throws db::Error here, before anything is shown, and the error passes to the
    // caller.
    dlg.SetUserName(userName);
    const int result = dlg.exec();
    dlg.edtOldPassword->clear();
    dlg.edtNewPassword->clear();
    dlg.edtConfirmNewPassword->clear();
    return result == 1;
}
