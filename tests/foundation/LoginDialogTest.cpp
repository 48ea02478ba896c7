// Signing in through the real dialogs, headless: the modal driver types into the windows and the
// scripted responder answers the message boxes.
#include "SignInFixture.h"
#include "foundation/signin/frmChangePasswordDlg.h"
#include "foundation/signin/frmLoginDialog.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <gtest/gtest.h>

using namespace signin;

namespace {

// The same text is expected for a wrong password and for an unknown user, so the message does not
// tell which of the two was wrong.
const QString kInvalid = QStringLiteral(
    "Invalid user name or password. After 5 failed attempts in a row an account is locked for 10 minutes.");

// Fills both boxes and does not press anything, so each step can choose how to leave the dialog:
// the button, Enter or Escape.
void typeLogin(ui::ModalWindow &w, const QString &user, const QString &password) {
    w.setText("edtUserName", user);
    w.setText("edtPassword", password);
}

// Login does not return until its dialogs are closed, so a test must queue the window steps and
// the expected message boxes before it makes the call that opens them.
class LoginDialogTest : public SignInFixture {
protected:
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
};

} // namespace

TEST_P(LoginDialogTest, SignsInThroughTheDialog) {
    TdtmAccess &m = module();
    QStringList events;
    // Two handlers show that they run in the order they were added, that the sender is the access
    // module, and that the user name is already set when they run.
    m.AddAfterLoginEvent([&](QObject *sender) { events << "first:" + sender->objectName(); });
    m.AddAfterLoginEvent([&](QObject *) { events << "second:" + m.UserName(); });
    setRight("RMS", "ALL_APPS", "VIEWJUV", "FA");
    driver.then("frmLoginDialog", [](ui::ModalWindow &w) {
        EXPECT_EQ(w.title(), "Verantix Login: Jail Management");
        // Shown because Login was called with true as its second argument. isVisibleTo asks
        // whether the panel would show within its window, so the answer does not depend on the
        // window being on a screen.
        EXPECT_TRUE(w.find<QFrame>("pnlRequestChangePassword")->isVisibleTo(w.widget()));
        // Letters arrive upper-cased in both boxes; the password is masked.
        typeLogin(w, "jdoe", kPassword);
        EXPECT_EQ(w.text("edtUserName"), "JDOE");
        EXPECT_EQ(w.text("edtPassword"), kPassword.toUpper());
        EXPECT_EQ(w.find<QLineEdit>("edtPassword")->echoMode(), QLineEdit::Password);
        w.click("btnLogin");
    });
    EXPECT_EQ(m.Login("Jail Management", true), "JDOE");
    driver.verify();
    EXPECT_EQ(m.UserName(), "JDOE");
    EXPECT_EQ(m.LoginSessionKey().size(), 22);
    // The module holds the password as the box delivered it, in upper case, not as it was typed.
    EXPECT_EQ(m.Password(), kPassword.toUpper());
    EXPECT_TRUE(m.CanViewJuvenileInfo());
    EXPECT_EQ(events, (QStringList{"first:dtmAccess", "second:JDOE"}));
    // The names and the values are parallel lists: KVXPerNo goes with 0100, KVXUserName with JDOE
    // and KVXFullName with JOHN QUINCY DOE. A change to the order of one must be made in the
    // other.
    EXPECT_EQ(m.CustomFieldNames, (QStringList{"KVXPerNo", "KVXUserName", "KVXFullName", "KVXAgencyName",
                                               "KVXAgencyAbbrev", "KVXState"}));
    EXPECT_EQ(m.CustomFieldValues.mid(0, 3), (QStringList{"0100", "JDOE", "JOHN QUINCY DOE"}));
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM LoginHistory WHERE LoginSessionKey = :K AND Success = 1",
                         {{"K", m.LoginSessionKey()}})
                  .toInt(),
              1);

    // Signing out closes the session; freeing the module would do the same.
    const QString key = m.LoginSessionKey();
    // The key was copied beforehand, so the session's history row can still be found by it
    // afterwards, whatever Logout does to the module. Its LogoutStamp must then hold a value.
    m.Logout();
    EXPECT_EQ(m.UserName(), "");
    EXPECT_EQ(m.Password(), "");
    EXPECT_FALSE(m.CanViewJuvenileInfo());
    EXPECT_FALSE(
        ua->scalar("SELECT LogoutStamp FROM LoginHistory WHERE LoginSessionKey = :K", {{"K", key}}).isNull());
}

// A single Login call goes through three dialogs: a wrong password, an unknown user and a cancel.
// After a refusal the dialog comes back, and only the cancel ends the call, with an empty name.
TEST_P(LoginDialogTest, AWrongPasswordShowsAMessageThatWaitsForTheOfficerThenTheDialogAgain) {
    TdtmAccess &m = module();
    boxes.expect(kInvalid);
    boxes.expect(kInvalid);
    driver.then("frmLoginDialog", [](ui::ModalWindow &w) {
        typeLogin(w, "JDOE", "Corn-Field-41");
        w.click("btnLogin");
    });
    driver.then("frmLoginDialog", [](ui::ModalWindow &w) {
        // Enter in the password box acts as Login.
        typeLogin(w, "NOBODY", kPassword);
        w.key(Qt::Key_Return, Qt::NoModifier, "edtPassword");
    });
    driver.then("frmLoginDialog", [](ui::ModalWindow &w) {
        // Escape in the password box cancels although text was typed.
        typeLogin(w, "JDOE", kPassword);
        w.key(Qt::Key_Escape, Qt::NoModifier, "edtPassword");
    });
    EXPECT_EQ(m.Login("Jail Management", true), "");
    driver.verify();
    ASSERT_EQ(boxes.shown().size(), 2);
    for (const auto &r : boxes.shown()) {
        // A box with a button, not a notice that closes by itself before the officer has read it.
        EXPECT_EQ(r.box.type, ui::Box::Type::Message);
        EXPECT_EQ(r.box.caption, "Invalid Login Attempt");
        EXPECT_EQ(r.box.buttons, QList<int>{ui::Ok});
        EXPECT_EQ(r.box.seconds, 0);
    }
    EXPECT_EQ(m.UserName(), "");
    EXPECT_EQ(m.LoginSessionKey(), "");
    // Two refusals recorded; the cancelled third attempt reached no server.
    EXPECT_EQ(historyCount(), 2);
}

// The password typed here is correct, so the server accepts the sign-in and opens a session before
// the change is demanded. Cancelling the change must therefore undo a sign-in that had already
// succeeded.
TEST_P(LoginDialogTest, AnExpiredPasswordMustBeChangedOrTheSignInFails) {
    ua->execute("UPDATE Users SET PwdChangeNow = 1 WHERE UserName = 'JDOE'");
    TdtmAccess &m = module();
    driver.then("frmLoginDialog", [](ui::ModalWindow &w) {
        typeLogin(w, "JDOE", kPassword);
        w.click("btnLogin");
    });
    driver.then("frmChangePasswordDlg", [](ui::ModalWindow &w) {
        EXPECT_EQ(w.title(), "Change Password");
        EXPECT_EQ(w.find<QLabel>("lblMessage")->text(), "Your password has expired and must be changed.");
        EXPECT_TRUE(w.find<QFrame>("pnlMessage")->isVisibleTo(w.widget()));
        // The password was typed a moment ago: the old one is not asked.
        EXPECT_FALSE(w.find<QFrame>("pnlOldPassword")->isVisibleTo(w.widget()));
        EXPECT_EQ(w.widget()->focusWidget(), w.find<QWidget>("edtNewPassword"));
        EXPECT_EQ(w.text("edtUserName"), "JDOE");
        w.click("btnCancel");
    });
    EXPECT_EQ(m.Login("Jail Management", true), "");
    driver.verify();
    EXPECT_EQ(m.UserName(), "");
    EXPECT_EQ(m.LoginSessionKey(), "");
    // The session the server opened for it is closed again.
    EXPECT_EQ(
        ua->scalar("SELECT COUNT(*) FROM LoginHistory WHERE Success = 1 AND LogoutStamp IS NULL").toInt(), 0);

    // Changed this time: signed in, and the new password is the one that works.
    driver.then("frmLoginDialog", [](ui::ModalWindow &w) {
        typeLogin(w, "JDOE", kPassword);
        w.click("btnLogin");
    });
    driver.then("frmChangePasswordDlg", [](ui::ModalWindow &w) {
        w.setText("edtNewPassword", "Blue-Harbor-88");
        // Typed in other letter case than the new password on purpose: both boxes raise their text
        // to upper case, so the two still match.
        w.setText("edtConfirmNewPassword", "blue-harbor-88");
        w.key(Qt::Key_Return, Qt::NoModifier, "edtConfirmNewPassword");
    });
    EXPECT_EQ(m.Login("Jail Management", true), "JDOE");
    driver.verify();
    // The change must also clear the flag, or the next sign-in would demand another change.
    EXPECT_EQ(ua->scalar("SELECT PwdChangeNow FROM Users WHERE UserName = 'JDOE'").toInt(), 0);
    EXPECT_EQ(callLogin(kUser, "BLUE-HARBOR-88").result, 1);
    EXPECT_EQ(callLogin(kUser, kPassword).result, 0);
}

// The counterpart of the expired password: here the user ticked the box, nothing forces the
// change, and so cancelling it leaves the sign-in standing. The message panel stays hidden, as
// there is no demand to explain.
TEST_P(LoginDialogTest, AChangeAskedForInTheDialogMayBeCancelled) {
    TdtmAccess &m = module();
    driver.then("frmLoginDialog", [](ui::ModalWindow &w) {
        typeLogin(w, "JDOE", kPassword);
        w.setChecked("ckRequestChangePassword", true);
        w.click("btnLogin");
    });
    driver.then("frmChangePasswordDlg", [](ui::ModalWindow &w) {
        EXPECT_FALSE(w.find<QFrame>("pnlMessage")->isVisibleTo(w.widget()));
        w.reject();
    });
    EXPECT_EQ(m.Login("Jail Management", true), "JDOE");
    driver.verify();
}

TEST_P(LoginDialogTest, TheChangePasswordDialogRefusesUntilEverythingFits) {
    // Creates the module beforehand, so the dialog works with this one and does not bring its own.
    module();
    // The four boxes belong to the first four steps below, in this order. The fifth step meets
    // every condition and raises none.
    boxes.expect(ui::BoxIcon::Warning, "The old password is incorrect.");
    boxes.expect(ui::BoxIcon::Warning,
                 "The passwords you typed do not match. Type the same \r\npassword in both text boxes.");
    boxes.expect(ui::BoxIcon::Warning, "The password must be at least 8 characters long.");
    boxes.expect(ui::BoxIcon::Warning, "This password is too common. Please choose another one.");
    driver.then("frmChangePasswordDlg", [](ui::ModalWindow &w) {
        EXPECT_TRUE(w.find<QFrame>("pnlOldPassword")->isVisibleTo(w.widget()));
        EXPECT_EQ(w.widget()->focusWidget(), w.find<QWidget>("edtOldPassword"));
        // Only the old password is wrong here. The new one is typed alike twice and is long
        // enough, so no other check can be the cause of the refusal.
        w.setText("edtOldPassword", "Corn-Field-40");
        w.setText("edtNewPassword", "Green-Hill-12");
        w.setText("edtConfirmNewPassword", "Green-Hill-12");
        w.click("btnOK");
        // A wrong old password empties all three boxes.
        for (const char *box : {"edtOldPassword", "edtNewPassword", "edtConfirmNewPassword"})
            EXPECT_EQ(w.text(box), "") << box;
    });
    // The old password is right this time and the new ones differ in the last digit. The old one
    // stays in its box, and only the two new boxes are emptied.
    driver.then("frmChangePasswordDlg", [](ui::ModalWindow &w) {
        w.setText("edtOldPassword", kPassword);
        w.setText("edtNewPassword", "Green-Hill-12");
        w.setText("edtConfirmNewPassword", "Green-Hill-13");
        w.click("btnOK");
        EXPECT_EQ(w.text("edtOldPassword"), kPassword.toUpper());
        EXPECT_EQ(w.text("edtNewPassword"), "");
        EXPECT_EQ(w.text("edtConfirmNewPassword"), "");
    });
    // The old password is not typed again: it is still in its box from the step before. Short1 has
    // 6 characters, below the minimum of 8.
    driver.then("frmChangePasswordDlg", [](ui::ModalWindow &w) {
        w.setText("edtNewPassword", "Short1");
        w.setText("edtConfirmNewPassword", "Short1");
        w.click("btnOK");
        EXPECT_EQ(w.text("edtNewPassword"), "");
    });
    // password1 has 9 characters, so it passes the length check and is refused for being common.
    driver.then("frmChangePasswordDlg", [](ui::ModalWindow &w) {
        w.setText("edtNewPassword", "password1");
        w.setText("edtConfirmNewPassword", "password1");
        w.click("btnOK");
    });
    driver.then("frmChangePasswordDlg", [](ui::ModalWindow &w) {
        w.setText("edtNewPassword", "Green-Hill-12");
        w.setText("edtConfirmNewPassword", "Green-Hill-12");
        w.click("btnOK");
    });
    EXPECT_TRUE(ShowChangePasswordDialog("jdoe", true, QString()));
    driver.verify();
    EXPECT_EQ(boxes.shown().size(), 4);
    // The boxes delivered GREEN-HILL-12, and the lower-case spelling signs in as well, so letter
    // case does not count in the password.
    EXPECT_EQ(callLogin(kUser, "green-hill-12").result, 1);

    // Cancel changes nothing.
    driver.then("frmChangePasswordDlg", [](ui::ModalWindow &w) { w.click("btnCancel"); });
    EXPECT_FALSE(ShowChangePasswordDialog("JDOE", true, QString()));
    EXPECT_EQ(callLogin(kUser, "green-hill-12").result, 1);
}

TEST_P(LoginDialogTest, AnUnknownUserRaisesBeforeTheDialogShows) {
    // No module yet: the dialog brings one of its own and frees it again.
    ASSERT_EQ(dtmAccess, nullptr);
    try {
        // No window step is queued, since the error must come before any dialog. The name is given
        // in lower case and the message shows it in upper case.
        ShowChangePasswordDialog("nobody", true, QString());
        ADD_FAILURE() << "no error";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "User 'NOBODY' does not exist.");
    }
    // The dialog's own module must be freed on the error path too, not only after a normal return.
    EXPECT_EQ(dtmAccess, nullptr);
}

TEST_P(LoginDialogTest, AMappedAccountSignsInWithoutTheDialog) {
    setIni("UserAccess", "UseWindowsAuthentication", "1");
    ua->execute("UPDATE Users SET WindowsUserName = 'jdoe.os', UseWindowsAuthentication = 1");
    // Stands in for the account the process runs under. The dialog is skipped when the site
    // option, the user's row and this account name agree; the next test breaks them one at a time.
    TdtmAccess::SetWindowsUserNameProvider([] { return QStringLiteral("jdoe.os"); });
    TdtmAccess &m = module();
    int events = 0;
    m.AddAfterLoginEvent([&](QObject *) { ++events; });
    // The driver has no step: any window would fail the test.
    EXPECT_EQ(m.Login("Jail Management", true), "JDOE");
    EXPECT_EQ(m.UserName(), "JDOE");
    // Nobody typed a password, so there is none to hold.
    EXPECT_EQ(m.Password(), "");
    // As before, the mapped account signs in as a secondary sign-in, and the events run twice.
    EXPECT_EQ(m.LoginSessionKey(), "");
    EXPECT_EQ(events, 2);
    // Although the events ran twice, the history holds one successful sign-in.
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM LoginHistory WHERE UserName = 'JDOE' AND Success = 1").toInt(),
              1);

    // A name from the command line that the mapping covers signs in by itself too.
    access.reset();
    // After the reset this is a new module with nobody signed in. Unlike Login above, this way in
    // does open a session of its own and has a 22-character key.
    EXPECT_EQ(module().LoginByName("Jail Management", "jdoe", true), "JDOE");
    EXPECT_EQ(module().LoginSessionKey().size(), 22);
}

TEST_P(LoginDialogTest, WithoutTheMappingANameOnlyFillsInTheDialog) {
    struct Case {
        const char *name;
        QString iniFlag; // UserAccess/UseWindowsAuthentication
        int rowFlag;     // Users.UseWindowsAuthentication
        QString account; // the process's account
    };
    // Each case breaks one condition and keeps the others, so a failure points to the check that
    // was missed. The last one shows that the account name is compared exactly, although user
    // names are accepted in any letter case.
    const Case cases[] = {
        {"row not mapped", "1", 0, "jdoe.os"},
        {"site option off", "0", 1, "jdoe.os"},
        {"another account", "1", 1, "intruder"},
        {"account differs in letter case", "1", 1, "JDOE.OS"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The module goes before the settings change, so the one made below starts with the values
        // of this case.
        access.reset();
        setIni("UserAccess", "UseWindowsAuthentication", c.iniFlag);
        ua->execute("UPDATE Users SET WindowsUserName = 'jdoe.os', UseWindowsAuthentication = :F",
                    {{"F", c.rowFlag}});
        const QString account = c.account;
        // The account is captured by value, because the provider stays registered after this turn
        // of the loop has ended.
        TdtmAccess::SetWindowsUserNameProvider([account] { return account; });
        TdtmAccess &m = module();
        // SetUserName alone refuses and records the refusal.
        const int refusedBefore = ua->scalar("SELECT COUNT(*) FROM LoginHistory WHERE Success = 0").toInt();
        EXPECT_FALSE(m.SetUserName("JDOE", true));
        EXPECT_EQ(m.UserName(), "");
        // Compared with the count taken just before, since the cases share one database and the
        // refusals add up from case to case.
        EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM LoginHistory WHERE Success = 0").toInt(),
                  refusedBefore + 1);
        // The name from the command line fills in the dialog; the password is still asked.
        driver.then("frmLoginDialog", [](ui::ModalWindow &w) {
            EXPECT_EQ(w.text("edtUserName"), "JDOE");
            // With the name filled in, the password is all that is left to type, so the cursor
            // waits there.
            EXPECT_EQ(w.widget()->focusWidget(), w.find<QWidget>("edtPassword"));
            w.setText("edtPassword", kPassword);
            w.click("btnLogin");
        });
        EXPECT_EQ(m.LoginByName("Jail Management", "jdoe", true), "JDOE");
        driver.verify();
        // And without a name the plain sign-in asks too.
        driver.then("frmLoginDialog", [](ui::ModalWindow &w) { w.click("btnCancel"); });
        // The module is still signed in from the call above. Login asks nevertheless, and the
        // cancel returns an empty name, not the earlier one.
        EXPECT_EQ(m.Login("Jail Management", true), "");
        driver.verify();
    }
}

// Runs the fixture's tests once for each backend. The plain tests below call ShowLoginDialog
// directly, without the sign-in fixture, and read the results from its reference arguments.
INSTANTIATE_TEST_SUITE_P(Backends, LoginDialogTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

// The dialog on its own.
TEST(LoginDialog, KeysAndLayout) {
    ui::ModalDriver driver;
    QString user, password;
    // Starts as true, so the false expected afterwards shows that the dialog sets it even when the
    // panel with the check box is hidden.
    bool change = true;
    driver.then("frmLoginDialog", [](ui::ModalWindow &w) {
        EXPECT_FALSE(w.find<QFrame>("pnlRequestChangePassword")->isVisibleTo(w.widget()));
        EXPECT_EQ(w.widget()->focusWidget(), w.find<QWidget>("edtUserName"));
        w.setText("edtUserName", "asmith");
        // Enter in the user name moves on to the password.
        w.key(Qt::Key_Return, Qt::NoModifier, "edtUserName");
        EXPECT_EQ(w.widget()->focusWidget(), w.find<QWidget>("edtPassword"));
        w.setText("edtPassword", "Mixed-Case-1");
        w.click("btnLogin");
    });
    // The second argument decides whether the panel for requesting a password change is shown;
    // with false it is hidden.
    EXPECT_TRUE(ShowLoginDialog("Test", false, user, password, change));
    EXPECT_EQ(user, "ASMITH");
    EXPECT_EQ(password, "MIXED-CASE-1");
    EXPECT_FALSE(change);

    driver.then("frmLoginDialog", [](ui::ModalWindow &w) {
        w.setText("edtUserName", "asmith");
        w.click("btnCancel");
    });
    EXPECT_FALSE(ShowLoginDialog("Test", true, user, password, change));
    driver.verify();
}

TEST(LoginDialog, DisablesTheMainWindowWhileShown) {
    QMainWindow main;
    main.show();
    ui::ModalDriver driver;
    driver.then("frmLoginDialog", [&main](ui::ModalWindow &w) {
        // Has to be checked inside the step, while the dialog is open; once the call has returned,
        // the main window must be enabled again.
        EXPECT_FALSE(main.isEnabled());
        w.key(Qt::Key_Escape, Qt::NoModifier, "edtPassword");
    });
    QString user, password;
    bool change = false;
    EXPECT_FALSE(ShowLoginDialog("Test", false, user, password, change));
    driver.verify();
    EXPECT_TRUE(main.isEnabled());
}

// The title bar shows the whole title, with the program's name the desktop adds to it, beside the
// window's icon and buttons (about 100 pixels): before, the dialog was as narrow as its boxes and
// the title was cut.
TEST(LoginDialog, IsWideEnoughForItsWholeTitle) {
    // The display name belongs to the whole application, so it is kept here and put back at the
    // end for the tests that follow.
    const QString keep = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tarvex Module"));
    ui::ModalDriver driver;
    driver.then("frmLoginDialog", [](ui::ModalWindow &w) {
        QFont bold = w.widget()->font();
        // Measured in bold, so the width also suffices where the desktop draws titles in bold.
        bold.setBold(true);
        // Builds the text as the desktop would show it: the window's title, a dash between blanks,
        // then the display name set above.
        const QString shown = w.title() + QStringLiteral(" \u2014 Tarvex Module");
        EXPECT_GE(w.widget()->width(), QFontMetrics(bold).horizontalAdvance(shown) + 100);
        w.click("btnCancel");
    });
    QString user, password;
    bool change = false;
    EXPECT_FALSE(ShowLoginDialog("Jail Management", true, user, password, change));
    driver.verify();
    QGuiApplication::setApplicationDisplayName(keep);
}
