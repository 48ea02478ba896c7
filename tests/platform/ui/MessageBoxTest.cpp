/*
 * Checks the message box facade from two sides. In the first tests a ScriptedResponder stands in
 * as the current responder, so each box the facade completes is recorded and answered from a queue
 * of expectations. The DialogResponder tests let real windows open instead; since those calls
 * block until the window closes, a ModalDriver step is queued first, reads the window while it is
 * open and then closes it. Values the steps capture are compared after the call returns. Settings
 * shared by the whole process, such as the display name and the notice speed, are put back at the
 * end of the test that changes them.
 */
#include "platform/ui/MessageBox.h"
#include "QtPrint.h"
#include "ScreenFit.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "platform/ui/DialogResponder.h"
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace ui;

namespace {

// Collects the failures a helper reports instead of failing the test.
struct Failures {
    // Filled through the lambda from handler(), which may still be called while a responder is
    // being destroyed.
    QStringList messages;
    // The lambda captures this, so the Failures object must outlive every responder given the
    // handler; the tests declare it first and put the responder in an inner scope.
    FailureHandler handler() {
        return [this](const QString &m) { messages << m; };
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The facade completes captions, default and escape buttons before the responder sees the box.

TEST(MessageBoxFacade, StandardBoxesCarryTheirCaptionsButtonsAndDefaults) {
    // One facade call with the completed box it must produce. The escape button is the answer that
    // dismissing the box stands for.
    struct Case {
        const char *what;
        std::function<void()> show;
        BoxIcon icon;
        QString caption;
        QList<int> buttons;
        int defaultButton;
        int escapeButton;
    };
    // The rows cover both values passed in and values filled in. Confirm with Yes and No gets Yes
    // as its default and No as its escape button; once Cancel is present, as in yes/no/cancel,
    // Cancel becomes the escape button instead of No.
    const QList<Case> cases = {
        {"warning", [] { MessageBox::warning("w"); }, BoxIcon::Warning, "Warning", {Ok}, Ok, Ok},
        {"error", [] { MessageBox::error("e"); }, BoxIcon::Error, "Error", {Ok}, Ok, Ok},
        {"information",
         [] { MessageBox::information("i"); },
         BoxIcon::Information,
         "Information",
         {Ok},
         Ok,
         Ok},
        {"plain message", [] { MessageBox::message("m"); }, BoxIcon::None, "Tarvex Module", {Ok}, Ok, Ok},
        {"confirm", [] { MessageBox::confirm("c"); }, BoxIcon::Question, "Confirm", {Yes, No}, Yes, No},
        {"confirm, No default",
         [] { MessageBox::confirm("c", No); },
         BoxIcon::Question,
         "Confirm",
         {Yes, No},
         No,
         No},
        {"yes/no/cancel",
         [] { MessageBox::yesNoCancel("y"); },
         BoxIcon::Question,
         "Confirm",
         {Yes, No, Cancel},
         Yes,
         Cancel},
        {"own caption",
         [] { MessageBox::warning("w", "Tarvex Cell Assigment"); },
         BoxIcon::Warning,
         "Tarvex Cell Assigment",
         {Ok},
         Ok,
         Ok},
        {"yes/no/all information",
         [] {
             // Neither caption nor default is passed: the icon supplies "Information", the first
             // button becomes the default, and No is the escape button because there is no Cancel.
             MessageBox::ask(BoxIcon::Information, "a", {Yes, No, All});
         },
         BoxIcon::Information,
         "Information",
         {Yes, No, All},
         Yes,
         No},
        {"default not among the buttons",
         [] {
             // Yes is asked for as default but the box has only Ok and Cancel, so the default
             // falls back to the first button, Ok.
             MessageBox::ask(BoxIcon::Warning, "a", {Ok, Cancel}, Yes);
         },
         BoxIcon::Warning,
         "Warning",
         {Ok, Cancel},
         Ok,
         Cancel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new responder for each case keeps the recorded list to the one box this case raises.
        ScriptedResponder boxes;
        // The first button is a valid answer for every case, so the script itself causes no
        // failure whatever the text is.
        boxes.expectAny(c.buttons.first());
        c.show();
        // Stops here if nothing was recorded, as last() below needs a box to return.
        ASSERT_EQ(boxes.shown().size(), 1);
        const Box &b = boxes.last().box;
        EXPECT_EQ(b.icon, c.icon);
        EXPECT_EQ(b.caption, c.caption);
        EXPECT_EQ(b.buttons, c.buttons);
        EXPECT_EQ(b.defaultButton, c.defaultButton);
        EXPECT_EQ(b.escapeButton, c.escapeButton);
    }
}

// Covers how answers are turned into return values: confirm gives true for Yes and false for No,
// while prompt also writes to the caller's string, and does so only when it is accepted.
TEST(MessageBoxFacade, ConfirmIsTrueOnlyOnYesAndPromptKeepsValueWhenCancelled) {
    ScriptedResponder boxes;
    // The same text is queued twice because expectations are used up in order: the first confirm
    // gets Yes, the second No.
    boxes.expect("Include checked out inmates?", Yes).expect("Include checked out inmates?", No);
    EXPECT_TRUE(MessageBox::confirm("Include checked out inmates?"));
    EXPECT_FALSE(MessageBox::confirm("Include checked out inmates?"));

    Answer typed;
    typed.result = Ok;
    typed.text = "SMITH";
    boxes.expect("Last name", typed);
    Answer cancelled;
    cancelled.result = Cancel;
    // The cancelled answer carries a text on purpose, to show that the result decides whether the
    // value is replaced, not the presence of a text.
    cancelled.text = "IGNORED";
    boxes.expect("Last name", cancelled);
    QString value = "DOE";
    EXPECT_TRUE(MessageBox::prompt("Search", "Last name", value));
    EXPECT_EQ(value, "SMITH");
    EXPECT_FALSE(MessageBox::prompt("Search", "Last name", value));
    // Still the text from the accepted prompt: "IGNORED" was dropped with the Cancel.
    EXPECT_EQ(value, "SMITH");
}

// ---------------------------------------------------------------------------------------------
// Scripted responder

TEST(ScriptedResponder, RecordsEveryBoxWithItsAnswer) {
    ScriptedResponder boxes;
    // Three ways to match, one for each box below: icon with exact text, part of the text, and no
    // condition at all. The order must be that of the calls.
    boxes.expect(BoxIcon::Warning, "Range of days must be entered.")
        .expectContaining("lock", Ok)
        .expectAny(2);
    MessageBox::warning("Range of days must be entered.");
    MessageBox::error("The requested lock could not be granted.");
    // A button row answers with the position of the choice counted from 1, so the scripted 2
    // stands for "Two".
    const int r = MessageBox::buttonRow("Cap", "Pick", {"One", "Two", "Three"});
    EXPECT_EQ(r, 2);
    EXPECT_EQ(boxes.texts(), QStringList({"Range of days must be entered.",
                                          "The requested lock could not be granted.", "Pick"}));
    EXPECT_EQ(boxes.shown()[2].box.type, Box::Type::ButtonRow);
    EXPECT_EQ(boxes.shown()[2].box.choices, QStringList({"One", "Two", "Three"}));
    // No box fell outside the script, and pending() being 0 shows that no expectation was left
    // over either.
    EXPECT_EQ(boxes.unexpectedCount(), 0);
    EXPECT_EQ(boxes.pending(), 0);
}

// A box that does not fit the script must be reported, yet the calling code still needs an answer
// to go on with. The expected answers are the ones that agree to nothing where the box offers such
// a choice: Cancel, No, or 0 for a button row, and Ok where it is the sole button.
TEST(ScriptedResponder, ReportsBoxesThatDoNotMatchTheScriptAndAnswersThemSafely) {
    struct Case {
        const char *what;
        std::function<void(ScriptedResponder &)> script;
        // Returns the answer as a number; rows that use confirm turn its bool back into Yes or No
        // so that all rows compare alike.
        std::function<int()> show;
        int safeAnswer;
        QString failureContains;
    };
    const QList<Case> cases = {
        {"no script at all", [](ScriptedResponder &) {}, [] { return MessageBox::yesNoCancel("Save?"); },
         Cancel, "Unexpected question box \"Save?\""},
        {"other text", [](ScriptedResponder &s) { s.expect("Delete this case?", Yes); },
         [] { return MessageBox::confirm("Delete all cases?") ? Yes : No; }, No,
         "Expected box \"Delete this case?\""},
        {"other icon", [](ScriptedResponder &s) { s.expect(BoxIcon::Error, "Oops"); },
         [] { return MessageBox::ask(BoxIcon::Warning, "Oops", {Ok}); }, Ok, "Expected error box"},
        {"answer that is no button of the box", [](ScriptedResponder &s) { s.expect("Continue?", Cancel); },
         [] { return MessageBox::confirm("Continue?") ? Yes : No; }, No, "is not a button"},
        {"choice beyond the buttons", [](ScriptedResponder &s) { s.expect("Pick", 4); },
         [] {
             // Two choices allow the answers 1 and 2, so the scripted 4 is refused and the row
             // answers 0, as if closed without a choice.
             return MessageBox::buttonRow("Cap", "Pick", {"A", "B"});
         },
         0, "is not a button"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Failures f;
        {
            // The inner scope destroys the responder before the messages are counted. A single
            // message therefore also shows that the mismatched expectation is not reported a
            // second time as never shown.
            ScriptedResponder boxes(f.handler());
            c.script(boxes);
            EXPECT_EQ(c.show(), c.safeAnswer);
            EXPECT_EQ(boxes.unexpectedCount(), 1);
        }
        // Prints all messages when the count is wrong, and guards the index used on the next line.
        ASSERT_EQ(f.messages.size(), 1) << f.messages.join('\n').toStdString();
        EXPECT_TRUE(f.messages[0].contains(c.failureContains)) << f.messages[0].toStdString();
    }
}

// Responders nest like a stack: constructing one makes it current, and destroying it brings back
// the one before. Destruction is also when unused expectations are reported.
TEST(ScriptedResponder, ReportsScriptedBoxesThatNeverCameAndRestoresThePreviousResponder) {
    Failures f;
    Responder *before = responder();
    {
        ScriptedResponder outer(f.handler());
        {
            ScriptedResponder inner(f.handler());
            inner.expect("Never shown");
            EXPECT_EQ(responder(), &inner);
        }
        // The inner responder is gone by now, so the outer one must be current again.
        EXPECT_EQ(responder(), &outer);
    }
    EXPECT_EQ(responder(), before);
    // Both responders share the handler, but only the inner one had an expectation left, hence one
    // message.
    ASSERT_EQ(f.messages.size(), 1);
    EXPECT_EQ(f.messages[0], "Expected box never shown: \"Never shown\"");
}

// ---------------------------------------------------------------------------------------------
// The real windows, driven through the modal driver.

TEST(DialogResponder, MessageBoxShowsTheButtonsAndAnswersThePressedOne) {
    ModalDriver driver;
    QStringList buttons;
    QString defaultName, text, title;
    // The step runs inside the blocking ask() below. It copies names and texts out as values,
    // since the window is not to be relied on after the call returns.
    driver.then("MessageBox", [&](ModalWindow &w) {
        auto *mb = qobject_cast<QMessageBox *>(w.widget());
        // A failed ASSERT leaves only this lambda, not the test, so the lines below are skipped
        // and the box is not clicked.
        ASSERT_TRUE(mb);
        for (QAbstractButton *b : mb->buttons())
            buttons << b->objectName();
        defaultName = mb->defaultButton() ? mb->defaultButton()->objectName() : QString();
        text = mb->text();
        title = w.title();
        w.click("btnNo");
    });
    const int r = MessageBox::ask(
        BoxIcon::Warning, "Deleting this case will remove all associated charges.\r\nSure?", {Yes, No}, No);
    EXPECT_EQ(r, No);
    // The order of buttons in a QMessageBox depends on the platform's style, so the names are
    // sorted before they are compared.
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"btnNo", "btnYes"}));
    EXPECT_EQ(defaultName, "btnNo");
    // The "\r\n" passed in arrives in the window as a plain "\n".
    EXPECT_EQ(text, "Deleting this case will remove all associated charges.\nSure?");
    EXPECT_EQ(title, "Warning");
}

TEST(DialogResponder, EscapeAnswersTheEscapeButton) {
    ModalDriver driver;
    // Presses the key rather than a button, so the answer has to come from the escape button of
    // the box, which is Cancel here.
    driver.then("MessageBox", [](ModalWindow &w) { w.key(Qt::Key_Escape); });
    EXPECT_EQ(MessageBox::yesNoCancel("Save changes?"), Cancel);
}

TEST(DialogResponder, ButtonRowPutsTheFirstCaptionRightmostAndWidensForLongCaptions) {
    ModalDriver driver;
    QList<int> lefts;
    int width = 0;
    bool fits = true;
    // Positions and widths are measured while the dialog is open and laid out; the comparisons
    // follow once it has closed.
    driver.then("ButtonDialog", [&](ModalWindow &w) {
        width = w.widget()->width();
        for (int i = 1; i <= 3; ++i) {
            // The buttons are named from 1, in the order of the captions, so lefts[0] belongs to
            // the first caption.
            auto *b = w.find<QPushButton>(QString("Button%1").arg(i));
            lefts << b->x();
            // Stays true only if each button lies within the window and is at least as wide as its
            // caption. Ampersands are removed before measuring because a single one marks the
            // shortcut key and is not drawn; for "&&", which draws one, the measure is slightly
            // low, so this is a lower bound.
            fits = fits && b->geometry().right() < w.widget()->width() && b->x() >= 0 &&
                   b->width() >= b->fontMetrics().horizontalAdvance(b->text().remove('&'));
        }
        w.click("Button2");
    });
    const QStringList captions = {" Cancel Link && E&xit Cell Assigment", " Cancel Link && &Resume ",
                                  " &Assign Cell to Inmate SMITH, JOHN ALEXANDER"};
    const int r = MessageBox::buttonRow("Tarvex Cell Assigment", "Link: A-101 to: SMITH, JOHN?", captions);
    EXPECT_EQ(r, 2);
    ASSERT_EQ(lefts.size(), 3);
    // Falling left edges mean the first caption is at the right and the last at the left.
    EXPECT_GT(lefts[0], lefts[1]);
    EXPECT_GT(lefts[1], lefts[2]);
    EXPECT_GT(width, 450);
    EXPECT_TRUE(fits);
}

TEST(DialogResponder, ButtonColumnStacksCentredButtons) {
    ModalDriver driver;
    QList<QRect> rects;
    int width = 0;
    driver.then("ButtonColumnDialog", [&](ModalWindow &w) {
        width = w.widget()->width();
        for (int i = 1; i <= 3; ++i)
            rects << w.find<QPushButton>(QString("Button%1").arg(i))->geometry();
        w.click("Button3");
    });
    EXPECT_EQ(MessageBox::buttonColumn("Choose", "Which report?", {"Roster", "Count", "Labels"}), 3);
    ASSERT_EQ(rects.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Allows one pixel because both centres are rounded to whole pixels: a window 301 wide
        // gives 150.
        EXPECT_NEAR(rects[i].center().x(), width / 2, 1);
        if (i) {
            // Measured from top to top, so the distance includes the button's own height; the
            // first button has none above it to compare with.
            EXPECT_EQ(rects[i].top() - rects[i - 1].top(), 35);
        }
    }
}

// Zero is free to mean "no choice" because the buttons count from 1.
TEST(DialogResponder, ClosingAButtonDialogOtherwiseAnswersZero) {
    ModalDriver driver;
    driver.then("ButtonDialog", [](ModalWindow &w) { w.reject(); });
    EXPECT_EQ(MessageBox::buttonRow("Cap", "Text", {"A", "B"}), 0);
}

TEST(DialogResponder, TimedNoticeShowsForItsTimeKeepsPaintingAndTakesNoFocus) {
    // Makes one notice second last 40 ms, so the 5 second notice below takes about 5 * 40 = 200
    // ms. The setting is static and must be put back for later tests.
    DialogResponder::setNoticeMillisecondsPerSecond(40);
    // Both flags start at the failing value, so a notice that is never found fails the test
    // instead of passing unnoticed.
    bool sawNotice = false, takesFocus = true;
    QString shownText;
    int timersRun = 0;
    // Runs while the notice waits: the program's own events go on and the notice is up.
    QTimer::singleShot(60, [&] {
        ++timersRun;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "TimedMessage" && w->isVisible()) {
                sawNotice = true;
                shownText = w->findChild<QLabel *>("lblText")->text();
                // Becomes false only if the window both refuses focus from the window system and
                // has no focus policy of its own.
                takesFocus = !w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) ||
                             w->focusPolicy() != Qt::NoFocus;
            }
        // A second timer started from within the first fires at about 80 ms, well inside the 200
        // ms, and shows that events go on being handled. The captured locals stay valid because
        // timedNotice has not returned yet.
        QTimer::singleShot(20, [&] { ++timersRun; });
    });
    QElapsedTimer t;
    t.start();
    MessageBox::timedNotice("Sign In", "Your password expires in 5 days.", 5);
    const qint64 took = t.elapsed();
    DialogResponder::setNoticeMillisecondsPerSecond(1000);

    // The lower limit is 10 ms under the nominal 200 to allow for timer rounding; the upper one is
    // wide so that a slow machine does not fail.
    EXPECT_GE(took, 190);
    EXPECT_LT(took, 2000);
    EXPECT_TRUE(sawNotice);
    EXPECT_EQ(timersRun, 2);
    EXPECT_EQ(shownText, "Your password expires in 5 days.");
    EXPECT_FALSE(takesFocus);
    // Once the call has returned, no notice window may be left behind, not even a hidden one.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), "TimedMessage");
}

TEST(DialogResponder, TextPromptAnswersTheTypedText) {
    ModalDriver driver;
    driver.then("TextPrompt", [](ModalWindow &w) {
        w.setText("edtValue", "Weekend crew");
        w.click("btnOK");
    });
    // Starts with a value so that the test shows it being replaced, not merely filled in.
    QString v = "old";
    EXPECT_TRUE(MessageBox::prompt("Save Search", "Name:", v));
    EXPECT_EQ(v, "Weekend crew");
}

// Every box of the facade is as wide as its whole title, with the program's name the desktop adds
// to it, in bold beside the title bar's icon and buttons (about 100 pixels): before, the boxes
// were sized by their text (and prompts at 320 pixels) and the window manager cut the title.
TEST(DialogResponder, EveryBoxIsAsWideAsItsWholeTitle) {
    // The display name is global to the application and is part of the needed width, so it is
    // fixed for this test and restored at the end.
    const QString keep = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tarvex Module"));
    auto needed = [](QWidget *w) { return tvxtest::titleBarNeeds(w); };
    // Here window is the object name the driver waits for, which differs with the kind of box;
    // raise makes the blocking call.
    struct Case {
        const char *what, *window;
        std::function<void()> raise;
    };
    const QList<Case> cases = {
        {"question", "MessageBox", [] { MessageBox::confirm("Delete?"); }},
        {"information", "MessageBox", [] { MessageBox::information("Saved."); }},
        {"warning", "MessageBox", [] { MessageBox::warning("Range of days must be entered."); }},
        {"error", "MessageBox", [] { MessageBox::error("No."); }},
        {"plain", "MessageBox", [] { MessageBox::message("Done."); }},
        {"prompt", "TextPrompt",
         [] {
             QString v;
             // The prompt needs a string to write to; its content does not matter because the step
             // rejects the window.
             MessageBox::prompt("Reason for Deleting Keep From", "Reason", v);
         }},
        {"button row", "ButtonDialog",
         [] {
             MessageBox::buttonRow("A Caption Longer Than The Two Buttons Below It", "Go?", {"Yes", "No"});
         }},
        {"button column", "ButtonColumnDialog",
         [] {
             MessageBox::buttonColumn("Choose The Report To Print For This Inmate", "Which?", {"A", "B"});
         }},
    };
    for (const Case &c : cases) {
        ModalDriver driver;
        // Both start at 0, so the comparison alone would pass if the step never ran; it is the
        // driver that has to report that.
        int width = 0, wanted = 0;
        driver.then(QLatin1String(c.window), [&](ModalWindow &w) {
            width = w.widget()->width();
            // Taken from the live window, as the need depends on that window's own title.
            wanted = needed(w.widget());
            w.reject();
        });
        c.raise();
        driver.verify();
        EXPECT_GE(width, wanted) << c.what;
    }
    Box notice;
    notice.type = Box::Type::Notice;
    notice.caption = "Your Password Will Expire Soon, Change It At Sign In";
    notice.text = "5 days.";
    // The notice is built directly rather than raised through the facade, so neither the driver
    // nor a wait is needed. The caller owns the dialog, hence the unique_ptr.
    std::unique_ptr<QDialog> shown(DialogResponder::createNotice(notice));
    EXPECT_GE(shown->width(), needed(shown.get())) << "timed notice";
    QGuiApplication::setApplicationDisplayName(keep);
}
