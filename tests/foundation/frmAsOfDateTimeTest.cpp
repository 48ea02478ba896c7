/*
 * Checks the dialog that asks for an as-of date and time: both are required, both start at the
 * current minute, and Backspace empties the time. Each test queues its steps with the modal driver
 * before exec(), because exec() returns only when the dialog closes. A refused OK leaves the
 * dialog open, so those cases need a further step to cancel it.
 */
#include "foundation/forms/frmAsOfDateTime.h"
#include "LocalZone.h"
#include "QtPrint.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "platform/ui/DateTimeEdit.h"
#include <gtest/gtest.h>

TEST(frmAsOfDateTime, BothBoxesAreRequired) {
    struct Case {
        const char *what;
        QDate date;
        QTime time;
        QString refusal;
    };
    // The date is checked first: with both boxes empty, the message is about the date.
    const QList<Case> cases = {
        {"nothing", {}, {}, "An as of date must be entered."},
        {"time only", {}, QTime(8, 0), "An as of date must be entered."},
        {"date only", QDate(2024, 6, 1), {}, "A time must be entered."},
        {"both", QDate(2024, 6, 1), QTime(23, 59), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TfrmAsOfDateTime frm;
        EXPECT_EQ(frm.windowTitle(), "Select an As of Date/Time Range");
        ui::ScriptedResponder boxes;
        ui::ModalDriver driver;
        driver.then("frmAsOfDateTime", [&](ui::ModalWindow &w) {
            // The boxes open filled with the current time, so an empty one has to be cleared
            // explicitly.
            if (c.date.isValid())
                w.setDate("edtFromDate", c.date);
            else
                w.find<ui::DateTimeEdit>("edtFromDate")->setNull();
            if (c.time.isValid())
                w.setTime("edtFromTime", c.time);
            else
                w.find<ui::DateTimeEdit>("edtFromTime")->setNull();
            w.click("btnOK");
        });
        // The warning and the closing step are queued only for cases that are refused; an accepted
        // OK ends the dialog by itself.
        if (!c.refusal.isEmpty()) {
            boxes.expect(ui::BoxIcon::Warning, c.refusal);
            driver.then("frmAsOfDateTime", [](ui::ModalWindow &w) { w.click("btnCancel"); });
        }
        EXPECT_EQ(frm.exec(), c.refusal.isEmpty() ? 1 : 2);
        if (c.refusal.isEmpty()) {
            // The text forms are month first and 24-hour, beside the typed values below.
            EXPECT_EQ(frm.xsAsOfDate, "06/01/2024");
            EXPECT_EQ(frm.xsAsOfTime, "23:59");
            EXPECT_EQ(frm.AsOfDate(), c.date);
            EXPECT_EQ(frm.AsOfTime(), c.time);
        }
    }
}

TEST(frmAsOfDateTime, TheBoxesStartAtTheCurrentMinute) {
    TfrmAsOfDateTime frm;
    ui::ModalDriver driver;
    driver.then("frmAsOfDateTime", [](ui::ModalWindow &w) { w.click("btnOK"); });
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_EQ(frm.exec(), 1);
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime asOf(frm.AsOfDate(), frm.AsOfTime());
    // Taken to the minute, between the opening and the answer.
    EXPECT_TRUE(tvxtest::readingWithin(asOf, before.addSecs(-before.time().second() - 1), after))
        << asOf.toString().toStdString();
    EXPECT_EQ(asOf.time().second(), 0);
}

TEST(frmAsOfDateTime, BackspaceClearsTheTimeBox) {
    TfrmAsOfDateTime frm;
    ui::ScriptedResponder boxes;
    boxes.expect("A time must be entered.");
    bool emptied = false;
    ui::ModalDriver driver;
    driver.then("frmAsOfDateTime", [&](ui::ModalWindow &w) {
        w.setDate("edtFromDate", QDate(2024, 6, 1));
        w.setTime("edtFromTime", QTime(10, 30));
        // One Backspace empties the whole box, not just a digit, and OK then refuses the missing
        // time.
        w.key(Qt::Key_Backspace, Qt::NoModifier, "edtFromTime");
        emptied = w.find<ui::DateTimeEdit>("edtFromTime")->isNull();
        w.click("btnOK");
    });
    driver.then("frmAsOfDateTime", [](ui::ModalWindow &w) { w.click("btnCancel"); });
    EXPECT_EQ(frm.exec(), 2);
    EXPECT_TRUE(emptied);
}
