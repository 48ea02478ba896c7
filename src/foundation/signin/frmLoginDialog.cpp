/*
 * Asks for a user name and password in a modal window and hands back what was typed; checking the
 * password is left to the caller. ShowLoginDialog creates the dialog, fills in the title and any
 * known name, runs it and reads the boxes before deleting it. The Login button, or Enter in the
 * password box or check box, goes through doLogin, which sets xbModalResult, the flag that becomes
 * the function's answer. While the dialog is shown, visible main windows are disabled, and
 * hideEvent enables them again.
 */
#include "foundation/signin/frmLoginDialog.h"
#include "platform/ui/DialogSize.h"
#include "platform/ui/Keys.h"
#include "platform/ui/UpperCaseValidator.h"
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// The sign-in picture: a closed padlock.
QPixmap padlock() {
    QPixmap pm(48, 48);
    // A new pixmap has undefined contents, so it is cleared before drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 98, 110), 5, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree: 180 * 16 = 2880 is the upper half circle.
    // Its ends lie at half height, y = 4 + 12 = 16, where the two straight legs begin.
    p.drawArc(QRectF(13, 4, 22, 24), 0, 180 * 16);
    p.drawLine(QPointF(13, 16), QPointF(13, 22));
    p.drawLine(QPointF(35, 16), QPointF(35, 22));
    QLinearGradient body(0, 20, 0, 46);
    body.setColorAt(0, QColor(232, 190, 80));
    body.setColorAt(1, QColor(184, 134, 30));
    p.setPen(QPen(QColor(120, 86, 20), 1.2));
    p.setBrush(body);
    // The body starts at y 21 and is drawn after the legs, which end at 22, so it covers their
    // lower ends.
    p.drawRoundedRect(QRectF(7, 21, 34, 24), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 50, 10));
    p.drawEllipse(QPointF(24, 31), 3.5, 3.5);
    p.drawRect(QRectF(22.5, 32, 3, 7));
    p.end();
    return pm;
}

} // namespace

// The window flags ask for a title bar but no close button, so the dialog is left through its own
// buttons or keys.
TfrmLoginDialog::TfrmLoginDialog(QWidget *owner)
    : TVtxStartupForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmLoginDialog"));

    btnLogin = new QPushButton(QStringLiteral("&Login"), this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter is handled per box below; no button presses itself.
    btnLogin->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    pnlNamePassword = new QFrame(this);
    pnlNamePassword->setObjectName(QStringLiteral("pnlNamePassword"));
    pnlNamePassword->setFrameShape(QFrame::StyledPanel);
    lblUserName = new QLabel(QStringLiteral("&User Name:"), pnlNamePassword);
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    lblPassword = new QLabel(QStringLiteral("&Password:"), pnlNamePassword);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    edtUserName = new QLineEdit(pnlNamePassword);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    edtPassword = new QLineEdit(pnlNamePassword);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    for (QLineEdit *e : {edtUserName, edtPassword}) {
        e->setValidator(new ui::UpperCaseValidator(e));
        e->setMinimumWidth(180);
        e->installEventFilter(this);
    }
    lblUserName->setBuddy(edtUserName);
    lblPassword->setBuddy(edtPassword);
    imgLogin = new QLabel(pnlNamePassword);
    imgLogin->setObjectName(QStringLiteral("imgLogin"));
    imgLogin->setPixmap(padlock());
    auto *grid = new QGridLayout(pnlNamePassword);
    grid->addWidget(lblUserName, 0, 0);
    grid->addWidget(edtUserName, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(edtPassword, 1, 1);
    grid->addWidget(imgLogin, 0, 2, 2, 1, Qt::AlignCenter);

    pnlRequestChangePassword = new QFrame(this);
    pnlRequestChangePassword->setObjectName(QStringLiteral("pnlRequestChangePassword"));
    ckRequestChangePassword =
        new QCheckBox(QStringLiteral("&Change password after login"), pnlRequestChangePassword);
    ckRequestChangePassword->setObjectName(QStringLiteral("ckRequestChangePassword"));
    // Watched as well, so that Enter on the check box signs in instead of doing nothing.
    ckRequestChangePassword->installEventFilter(this);
    auto *checkRow = new QHBoxLayout(pnlRequestChangePassword);
    checkRow->setContentsMargins(9, 0, 9, 6);
    checkRow->addWidget(ckRequestChangePassword);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    auto *main = new QVBoxLayout(this);
    main->addLayout(buttons);
    main->addWidget(pnlNamePassword);
    main->addWidget(pnlRequestChangePassword);
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnLogin, &QPushButton::clicked, this, [this] { doLogin(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    // The check box is hidden until the caller allows it.
    SetAllowChangePassword(false);
}

// Hiding the panel does not clear the check box; RequestChangePassword reports its state either
// way.
void TfrmLoginDialog::SetAllowChangePassword(bool allow) {
    FAllowChangePassword = allow;
    pnlRequestChangePassword->setVisible(allow);
    adjustSize();
}

bool TfrmLoginDialog::RequestChangePassword() const {
    return ckRequestChangePassword->isChecked();
}

// The flag is set before the dialog closes, because ShowLoginDialog reads it, and not the result
// code, once exec returns.
void TfrmLoginDialog::doLogin() {
    xbModalResult = true;
    done(1);
}

// The title is set only after construction, so the width is worked out again whenever the title or
// the font changes.
void TfrmLoginDialog::changeEvent(QEvent *e) {
    TVtxStartupForm::changeEvent(e);
    if (e->type() == QEvent::WindowTitleChange || e->type() == QEvent::FontChange) fitTitle();
}

// The dialog is as wide as its title bar needs to show the whole title: it would otherwise be cut.
void TfrmLoginDialog::fitTitle() {
    const QMargins m = layout()->contentsMargins();
    // The margins lie outside the panel and are taken off first: a title bar of 300 with side
    // margins of 9 gives the panel at least 282.
    pnlNamePassword->setMinimumWidth(ui::titleBarWidth(this) - m.left() - m.right());
}

void TfrmLoginDialog::showEvent(QShowEvent *e) {
    TVtxStartupForm::showEvent(e);
    // Reset at each showing, so an earlier accepted sign-in cannot count for this one.
    xbModalResult = false;
    // The main window takes no input while the sign-in is asked.
    FDisabledWindows.clear();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible() && w->isEnabled()) {
            // Only windows that were enabled are listed; one already disabled by other code is
            // left alone and stays disabled afterwards.
            w->setEnabled(false);
            FDisabledWindows.append(w);
        }
    // With a name already filled in, only the password is missing, so typing starts there.
    if (edtUserName->text().isEmpty())
        edtUserName->setFocus();
    else
        edtPassword->setFocus();
}

// Runs however the dialog was closed, so the main windows come back after a cancel as well as
// after a sign-in.
void TfrmLoginDialog::hideEvent(QHideEvent *e) {
    for (QWidget *w : FDisabledWindows)
        w->setEnabled(true);
    FDisabledWindows.clear();
    TVtxStartupForm::hideEvent(e);
}

bool TfrmLoginDialog::eventFilter(QObject *watched, QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(e);
        if (watched == edtUserName && ui::isEnterKey(k)) {
            // The next child in tab order is the password box, since it was created right after
            // the name box.
            focusNextChild();
            return true;
        }
        if ((watched == edtPassword || watched == ckRequestChangePassword) && ui::isEnterKey(k)) {
            doLogin();
            return true;
        }
        // Escape in the password box closes with 2, like Cancel, and leaves xbModalResult false.
        // In the other boxes the key goes on to the base class.
        if (watched == edtPassword && k->key() == Qt::Key_Escape) {
            done(2);
            return true;
        }
    }
    return TVtxStartupForm::eventFilter(watched, e);
}

// The three output values are written even after a cancel, so a caller must look at the answer
// before using them.
bool ShowLoginDialog(const QString &caption, bool allowChangePassword, QString &userName, QString &password,
                     bool &changePassword, const QString &initialUserName) {
    // The guarded pointer turns null if the dialog is destroyed while exec runs; the outputs then
    // keep their old values and the answer is false.
    QPointer<TfrmLoginDialog> dlg = new TfrmLoginDialog();
    // Closing must not delete the dialog, because its boxes are read after exec.
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    dlg->setWindowTitle(QStringLiteral("Verantix Login: ") + caption);
    dlg->SetAllowChangePassword(allowChangePassword);
    // A given name is trimmed and put in upper case, so " smith " appears as "SMITH"; a blank one
    // leaves the box empty. This must precede exec, since showEvent chooses the focus by it.
    if (!initialUserName.trimmed().isEmpty()) dlg->edtUserName->setText(initialUserName.trimmed().toUpper());
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->exec();
    bool result = false;
    if (dlg) {
        userName = dlg->edtUserName->text();
        password = dlg->edtPassword->text();
        changePassword = dlg->RequestChangePassword();
        result = dlg->xbModalResult;
        // The typed password does not outlive the window.
        dlg->edtPassword->clear();
        // The dialog has no owner window that would delete it, so it is deleted here.
        delete dlg;
    }
    return result;
}
