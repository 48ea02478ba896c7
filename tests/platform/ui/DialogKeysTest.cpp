// Enter in a window's box clicks only the default button its code chose, never the first button
// or one that had the focus before; Enter on a focused button clicks that button; Escape cancels.
// The message facade's button dialogs answer Enter and Escape as their callers say.
#include "platform/ui/DialogKeys.h"
#include "harness/ModalDriver.h"
#include "platform/ui/MessageBox.h"
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// A window as the program builds them: a box, then "Pick", "Save" (closes with OK) and "Cancel".
class Window : public QDialog {
public:
    explicit Window(const char *defaultButton) {
        setObjectName(QStringLiteral("wndKeys"));
        auto *layout = new QVBoxLayout(this);
        box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("edtBox"));
        layout->addWidget(box);
        for (const char *name : {"btnPick", "btnSave", "btnCancel"}) {
            auto *b = new QPushButton(QLatin1String(name).mid(3), this);
            b->setObjectName(QLatin1String(name));
            layout->addWidget(b);
            connect(b, &QPushButton::clicked, this, [this, b] {
                clicked << b->objectName();
                if (b->objectName() == QLatin1String("btnSave")) accept();
                if (b->objectName() == QLatin1String("btnCancel")) reject();
            });
            if (QLatin1String(name) == QLatin1String(defaultButton)) b->setDefault(true);
        }
    }
    QLineEdit *box;
    QStringList clicked;
};

} // namespace

TEST(DialogKeys, EnterInABoxClicksOnlyTheDefaultTheWindowChose) {
    giveEnterOnlyToDefaultButtons();
    struct Case {
        const char *name;
        const char *defaultButton;   // "": none
        QList<const char *> focused; // in turn; the last has the focus when the key comes
        int key;
        QStringList clicked;
        int result; // -1: still open after the key
    } cases[] = {
        {"no default: Enter in the box clicks nothing", "", {"edtBox"}, Qt::Key_Return, {}, -1},
        {"keypad Enter likewise", "", {"edtBox"}, Qt::Key_Enter, {}, -1},
        {"a button had the focus before the box", "", {"btnPick", "edtBox"}, Qt::Key_Return, {}, -1},
        {"the window's default", "btnSave", {"btnPick", "edtBox"}, Qt::Key_Return, {"btnSave"}, 1},
        {"a focused button rather than the default", "btnSave", {"btnPick"}, Qt::Key_Return, {"btnPick"}, -1},
        {"a focused button in a window without a default",
         "",
         {"btnCancel"},
         Qt::Key_Return,
         {"btnCancel"},
         0},
        {"Escape in the box cancels", "btnSave", {"edtBox"}, Qt::Key_Escape, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window window(c.defaultButton);
        bool open = false;
        ModalDriver driver;
        driver.then("wndKeys", [&](ModalWindow &w) {
            for (const char *name : c.focused)
                w.find<QWidget>(QLatin1String(name))->setFocus(Qt::TabFocusReason);
            w.key(c.key);
            open = w.widget()->isVisible();
            if (open) w.reject();
        });
        const int result = window.exec();
        driver.verify();
        EXPECT_EQ(window.clicked, c.clicked);
        EXPECT_EQ(open ? -1 : result, c.result);
    }
}

// The facade's button row: its default answers Enter and has the focus as it opens; Escape
// answers its escape choice. Without them, Enter answers the button with the focus (the first)
// and Escape closes with no answer.
TEST(DialogKeys, AButtonRowAnswersEnterAndEscapeAsItsCallerSays) {
    giveEnterOnlyToDefaultButtons();
    struct Case {
        const char *name;
        int defaultChoice, escapeChoice, key, answer;
    } cases[] = {
        {"Enter: the default", 2, 2, Qt::Key_Return, 2},
        {"Escape: the escape choice", 3, 2, Qt::Key_Escape, 2},
        {"Enter without a default: the first button", 0, 0, Qt::Key_Return, 1},
        {"Escape without an escape choice: none", 0, 0, Qt::Key_Escape, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString focused;
        ModalDriver driver;
        driver.then("ButtonDialog", [&](ModalWindow &w) {
            focused = w.widget()->focusWidget() ? w.widget()->focusWidget()->objectName() : QString();
            w.key(c.key);
        });
        EXPECT_EQ(MessageBox::buttonRow("Tarvex Cell Assigment", "Link: A-101 to: SMITH, JOHN?",
                                        {" Cancel Link && E&xit Cell Assigment", " Cancel Link && &Resume ",
                                         " &Assign Cell to Inmate SMITH, JOHN"},
                                        c.defaultChoice, c.escapeChoice),
                  c.answer);
        driver.verify();
        EXPECT_EQ(focused, QStringLiteral("Button%1").arg(c.defaultChoice ? c.defaultChoice : 1));
    }
}
