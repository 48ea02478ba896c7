/*
 * Opens the start and end picker dialog through EnterDateTimeRange and checks both directions of
 * its two by-reference values. Both pickers open at the current time whatever the caller passed
 * in, and what they hold is written back even on Cancel.
 */
#include "foundation/forms/frmDateTimeRangeEntry.h"
#include "QtPrint.h"
#include "harness/ModalDriver.h"
#include "platform/ui/DateTimeEdit.h"
#include <QLabel>
#include <gtest/gtest.h>

TEST(frmDateTimeRangeEntry, OpensAtNowAndWritesBothValuesBack) {
    // Values far in the past, so pickers that opened at them would fail the checks against now.
    QDateTime start(QDate(2001, 1, 1), QTime(1, 1)), end = start;
    QDateTime shownStart, shownEnd;
    QStringList labels;
    // A minute of slack allows for dropped seconds: at 10:15:40 a picker showing 10:15:00 is still
    // later than 10:14:40.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-60);
    ui::ModalDriver driver;
    driver.then("frmDateTimeRangeEntry", [&](ui::ModalWindow &w) {
        shownStart = w.find<ui::DateTimeEdit>("dtpStart")->value();
        shownEnd = w.find<ui::DateTimeEdit>("dtpEnd")->value();
        labels << w.find<QLabel>("lblStart")->text() << w.find<QLabel>("lblEnd")->text();
        w.setDateTime("dtpStart", QDateTime(QDate(2024, 3, 1), QTime(6, 0)));
        w.click("btnCancel");
    });
    EXPECT_EQ(EnterDateTimeRange("Check-Out Log", "From when to when?", start, end), 2);
    EXPECT_GE(shownStart, before);
    EXPECT_LE(shownStart, QDateTime::currentDateTime());
    EXPECT_EQ(shownStart, shownEnd);
    EXPECT_EQ(labels, QStringList({"Starting Date + Time:", "Ending Date + Time:"}));
    EXPECT_EQ(start, QDateTime(QDate(2024, 3, 1), QTime(6, 0)));
    EXPECT_EQ(end, shownEnd);
}
