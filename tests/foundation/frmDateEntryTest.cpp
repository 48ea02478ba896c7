/*
 * Checks EnterDate, which shows a one-date dialog and returns the date, or an invalid one when
 * cancelled. The driver step is queued first, because the call blocks until the dialog closes.
 */
#include "foundation/forms/frmDateEntry.h"
#include "QtPrint.h"
#include "harness/ModalDriver.h"
#include "platform/ui/DateTimeEdit.h"
#include <QLabel>
#include <gtest/gtest.h>

TEST(frmDateEntry, AnswersTheChosenDateOrZero) {
    struct Case {
        const char *what;
        QDate defaultValue;
        QDate typed; // invalid: leave the picker alone
        const char *button;
        QDate expectedShown;
        QDate expected;
    };
    const QDate d1(2024, 2, 29), d2(2023, 12, 31);
    // An invalid default makes the picker start at today. The picker's first value is noted before
    // typing, so expectedShown stays d1 even where d2 is typed.
    const QList<Case> cases = {
        {"default kept", d1, {}, "btnOK", d1, d1},
        {"another date chosen", d1, d2, "btnOK", d1, d2},
        {"no default starts today", {}, {}, "btnOK", QDate::currentDate(), QDate::currentDate()},
        {"cancelled after typing", d1, d2, "btnCancel", d1, QDate()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDate shown;
        QString label;
        ui::ModalDriver driver;
        driver.then("frmDateEntry", [&](ui::ModalWindow &w) {
            shown = w.find<ui::DateTimeEdit>("dtpDate")->dateValue();
            label = w.find<QLabel>("lblDate")->text();
            if (c.typed.isValid()) w.setDate("dtpDate", c.typed);
            w.click(c.button);
        });
        // Cancelling discards the typed d2 and returns a null QDate, not the default.
        EXPECT_EQ(EnterDate("Release Date", "Enter the release date.", c.defaultValue), c.expected);
        EXPECT_EQ(shown, c.expectedShown);
        EXPECT_EQ(label, "Date:");
    }
}
