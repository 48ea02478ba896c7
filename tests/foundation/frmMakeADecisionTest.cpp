/*
 * Checks how a question with two buttons turns the way it was ended into a bool. For each case
 * MakeADecision opens the dialog, a scripted step copies its texts into locals and then ends it,
 * and the texts are compared once the call has returned.
 */
#include "foundation/forms/frmMakeADecision.h"
#include "QtPrint.h"
#include "harness/ModalDriver.h"
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(frmMakeADecision, FirstButtonIsTrueEverythingElseFalse) {
    struct Case {
        const char *what;
        std::function<void(ui::ModalWindow &)> act;
        bool expected;
    };
    // Escape and closing the window give the same false as the second button, so a caller cannot
    // tell them apart.
    const QList<Case> cases = {
        {"first button", [](ui::ModalWindow &w) { w.click("btnFirst"); }, true},
        {"second button", [](ui::ModalWindow &w) { w.click("btnSecond"); }, false},
        {"escape", [](ui::ModalWindow &w) { w.key(Qt::Key_Escape); }, false},
        {"closed", [](ui::ModalWindow &w) { w.widget()->close(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString title, message, first, second;
        ui::ModalDriver driver;
        driver.then("frmMakeADecision", [&](ui::ModalWindow &w) {
            title = w.title();
            message = w.find<QLabel>("lblMessage")->text();
            first = w.find<QPushButton>("btnFirst")->text();
            second = w.find<QPushButton>("btnSecond")->text();
            // Comes last in the step, as it ends the dialog whose texts are read above.
            c.act(w);
        });
        EXPECT_EQ(MakeADecision("Property", "Release the property to the inmate\r\nor to a relative?",
                                "&Inmate", "&Relative"),
                  c.expected);
        EXPECT_EQ(title, "Property");
        // The CRLF passed in is a single LF by the time it is in the label.
        EXPECT_EQ(message, "Release the property to the inmate\nor to a relative?");
        EXPECT_EQ(first, "&Inmate");
        EXPECT_EQ(second, "&Relative");
    }
}
