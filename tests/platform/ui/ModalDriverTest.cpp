/*
 * Tests the ModalDriver against a small real dialog: steps are queued first, then exec() blocks
 * while the driver finds the open window, checks its object name if the step gives one, and runs
 * the step on it. Steps are used in order, one for each time a window waits for input, so a window
 * that stays open takes the next one. Failures go to a handler, which lets the tests provoke them
 * and read the messages. In the failure cases the driver must also close the window, or exec()
 * would never return.
 */
#include "harness/ModalDriver.h"
#include "QtPrint.h"
#include "platform/ui/DateTimeEdit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Gathers the driver's reports as text so that an expected failure does not fail the test itself.
struct DriverFailures {
    QStringList messages;
    FailureHandler handler() {
        // Captures this, so the object has to be declared before the driver and outlive it: unused
        // steps are reported only as the driver is destroyed.
        return [this](const QString &m) { messages << m; };
    }
};

// A small window with one editor of each kind; OK accepts only when the name is filled in.
class Form : public QDialog {
public:
    Form() {
        // Steps find the window and its editors by object name, so these names have to agree with
        // the strings used in the tests.
        setObjectName("frmTest");
        setWindowTitle("Test Form");
        auto *v = new QVBoxLayout(this);
        name = new QLineEdit(this);
        name->setObjectName("edtName");
        memo = new QPlainTextEdit(this);
        memo->setObjectName("memNotes");
        check = new QCheckBox("Federal", this);
        check->setObjectName("chkFederal");
        combo = new QComboBox(this);
        combo->setObjectName("cboRace");
        combo->addItems({"ASIAN", "BLACK", "WHITE"});
        date = new DateTimeEdit(DateTimeEdit::Kind::Date, this);
        date->setObjectName("dtpDate");
        ok = new QPushButton("OK", this);
        ok->setObjectName("btnOK");
        disabled = new QPushButton("Never", this);
        disabled->setObjectName("btnDisabled");
        // Disabled from the start for the case where a click must be refused; the nested window
        // test enables it and uses it to open the second form.
        disabled->setEnabled(false);
        for (QWidget *w : std::initializer_list<QWidget *>{name, memo, check, combo, date, ok, disabled})
            v->addWidget(w);
        // QLineEdit emits textEdited for input by the user but not for setText() calls in code, so
        // the list shows whether the driver really typed.
        connect(name, &QLineEdit::textEdited, this, [this](const QString &t) { edited << t; });
        // With an empty name the click does nothing and the dialog stays open; several tests rely
        // on this to keep the window up after a step.
        connect(ok, &QPushButton::clicked, this, [this] {
            if (!name->text().isEmpty()) accept();
        });
    }
    QLineEdit *name;
    QPlainTextEdit *memo;
    QCheckBox *check;
    QComboBox *combo;
    DateTimeEdit *date;
    QPushButton *ok;
    QPushButton *disabled;
    // The full text after each edit, oldest first.
    QStringList edited;
};

} // namespace

TEST(ModalDriver, FillsInWidgetsByNameAndPressesButtons) {
    Form f;
    ModalDriver driver;
    // Has to be queued before exec(), which does not return until the step has closed the form.
    driver.then("frmTest", [](ModalWindow &w) {
        w.setText("edtName", "SMITH");
        w.setText("memNotes", "Two lines");
        w.setChecked("chkFederal", true);
        w.selectItem("cboRace", "WHITE");
        // A leap day, which exists in 2024, so the date must arrive unchanged.
        w.setDate("dtpDate", QDate(2024, 2, 29));
        w.click("btnOK");
    });
    EXPECT_EQ(f.exec(), QDialog::Accepted);
    EXPECT_EQ(f.name->text(), "SMITH");
    // Typed key by key, as a user would: every keystroke is an edit.
    EXPECT_EQ(f.edited, QStringList({"S", "SM", "SMI", "SMIT", "SMITH"}));
    EXPECT_EQ(f.memo->toPlainText(), "Two lines");
    EXPECT_TRUE(f.check->isChecked());
    EXPECT_EQ(f.combo->currentText(), "WHITE");
    EXPECT_EQ(f.date->dateValue(), QDate(2024, 2, 29));
    EXPECT_EQ(driver.handled(), QStringList({"frmTest"}));
}

// The first click is refused because the name is empty. The window is still there, so the second
// step runs on the same form, fills in the name and gets it accepted.
TEST(ModalDriver, AWindowThatStaysOpenGetsTheNextStep) {
    Form f;
    ModalDriver driver;
    int stillOpen = 0;
    driver
        .then([](ModalWindow &w) { w.click("btnOK"); }) // refused: no name yet
        .then([&](ModalWindow &w) {
            // Read inside the step, since the form is hidden by the time exec() returns.
            stillOpen = w.widget()->isVisible();
            w.setText("edtName", "DOE");
            w.click("btnOK");
        });
    EXPECT_EQ(f.exec(), QDialog::Accepted);
    EXPECT_EQ(stillOpen, 1);
    EXPECT_EQ(driver.stepsLeft(), 0);
}

// Each case sets up one mistake and expects two things: a message that names it, and a window
// closed by the driver so that exec() returns. In the last case the step itself succeeds, but OK
// is refused for lack of a name and no step is left to close the form.
TEST(ModalDriver, NeverBlocksAndReportsWhatWentWrong) {
    struct Case {
        const char *what;
        std::function<void(ModalDriver &)> steps;
        QString failureContains;
    };
    const QList<Case> cases = {
        {"no step for the window", [](ModalDriver &) {}, "Unexpected modal window 'frmTest'"},
        {"another window expected", [](ModalDriver &d) { d.then("frmOther", [](ModalWindow &) {}); },
         "Expected modal window 'frmOther', found 'frmTest'"},
        {"missing widget", [](ModalDriver &d) { d.then([](ModalWindow &w) { w.click("btnMissing"); }); },
         "Widget 'btnMissing' not found"},
        {"disabled button", [](ModalDriver &d) { d.then([](ModalWindow &w) { w.click("btnDisabled"); }); },
         "Button 'btnDisabled' is disabled"},
        {"unknown combo item",
         [](ModalDriver &d) { d.then([](ModalWindow &w) { w.selectItem("cboRace", "PURPLE"); }); },
         "has no item 'PURPLE'"},
        {"window left open after the last step",
         [](ModalDriver &d) { d.then([](ModalWindow &w) { w.click("btnOK"); }); }, "left open"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DriverFailures fails;
        Form f;
        QElapsedTimer t;
        t.start();
        {
            ModalDriver driver(fails.handler());
            // Shortens the driver's waiting time to keep the cases quick; the 3000 limit below
            // leaves ample room above it and catches a driver that hangs.
            driver.setPatience(150);
            c.steps(driver);
            EXPECT_EQ(f.exec(), 0); // closed by the driver
        }
        EXPECT_LT(t.elapsed(), 3000);
        // Only the first message is checked, because one mistake may lead to further reports.
        ASSERT_FALSE(fails.messages.isEmpty());
        EXPECT_TRUE(fails.messages.first().contains(c.failureContains))
            << fails.messages.first().toStdString();
    }
}

// No window is opened at all. The inner scope ends the driver's life, and that is when the
// leftover step is reported.
TEST(ModalDriver, ReportsStepsThatNeverRan) {
    DriverFailures fails;
    {
        ModalDriver driver(fails.handler());
        driver.then("frmDateEntry", [](ModalWindow &) {});
    }
    EXPECT_EQ(fails.messages, QStringList({"Expected modal window 'frmDateEntry' never appeared"}));
}

// The first step's click runs inner->exec() and does not return until the inner form closes. The
// driver must therefore start the second step while the first is still in progress, and then go
// back to the outer form for the third.
TEST(ModalDriver, HandlesAWindowOpenedFromAStep) {
    Form outer;
    Form *inner = new Form;
    inner->setObjectName("frmInner");
    // Passing Qt::Dialog keeps the form a window of its own; without the flag it would become a
    // plain child inside the outer form. The outer form now owns it and deletes it, so it can
    // still be read after exec() returns.
    inner->setParent(&outer, Qt::Dialog);
    QObject::connect(outer.disabled, &QPushButton::clicked, inner, [inner] { inner->exec(); });
    outer.disabled->setEnabled(true);
    ModalDriver driver;
    driver.then("frmTest", [](ModalWindow &w) { w.click("btnDisabled"); })
        .then("frmInner",
              [](ModalWindow &w) {
                  w.setText("edtName", "INNER");
                  w.click("btnOK");
              })
        .then("frmTest", [](ModalWindow &w) {
            w.setText("edtName", "OUTER");
            w.click("btnOK");
        });
    EXPECT_EQ(outer.exec(), QDialog::Accepted);
    EXPECT_EQ(inner->name->text(), "INNER");
    // The outer form appears twice: once for the click that opened the inner one, and again after
    // that had closed.
    EXPECT_EQ(driver.handled(), QStringList({"frmTest", "frmInner", "frmTest"}));
}
