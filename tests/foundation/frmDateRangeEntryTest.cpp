/*
 * Checks EnterDateRange, which starts from the caller's two dates, writes the picked ones back
 * into the same variables and returns the button's result. It also checks that longer instructions
 * make the dialog taller.
 */
#include "foundation/forms/frmDateRangeEntry.h"
#include "QtPrint.h"
#include "harness/ModalDriver.h"
#include "platform/ui/DateTimeEdit.h"
#include <QLabel>
#include <gtest/gtest.h>

TEST(frmDateRangeEntry, StartsAtTheGivenDatesAndWritesBothBackWhateverTheResult) {
    for (const char *button : {"btnOK", "btnCancel"}) {
        SCOPED_TRACE(button);
        QDate start(2024, 1, 1), end(2024, 1, 31);
        QDate shownStart, shownEnd;
        QStringList labels;
        ui::ModalDriver driver;
        driver.then("frmDateRangeEntry", [&](ui::ModalWindow &w) {
            shownStart = w.find<ui::DateTimeEdit>("dtpStartDate")->dateValue();
            shownEnd = w.find<ui::DateTimeEdit>("dtpEndDate")->dateValue();
            labels << w.find<QLabel>("lblStartDate")->text() << w.find<QLabel>("lblEndDate")->text();
            // Only the end date is changed, so the start must come back as it was given.
            w.setDate("dtpEndDate", QDate(2024, 2, 15));
            w.click(button);
        });
        const int r = EnterDateRange("Booking Report", "Bookings between:", start, end);
        EXPECT_EQ(r, QString(button) == "btnOK" ? 1 : 2);
        EXPECT_EQ(shownStart, QDate(2024, 1, 1));
        EXPECT_EQ(shownEnd, QDate(2024, 1, 31));
        EXPECT_EQ(labels, QStringList({"Starting Date:", "Ending Date:"}));
        // Both variables are written even on Cancel, so a caller that wants the old dates back
        // must keep copies and look at the result.
        EXPECT_EQ(start, QDate(2024, 1, 1));
        EXPECT_EQ(end, QDate(2024, 2, 15));
    }
}

TEST(frmDateRangeEntry, LongInstructionsPushTheDateRowsDown) {
    // Opens the dialog with the given text and returns its height, the top of the first date box
    // and the bottom of the instructions, measured while it is shown.
    auto measure = [](const QString &instructions) {
        int height = 0, startTop = 0, labelBottom = 0;
        ui::ModalDriver driver;
        driver.then("frmDateRangeEntry", [&](ui::ModalWindow &w) {
            height = w.widget()->height();
            startTop = w.find<QWidget>("dtpStartDate")->y();
            labelBottom = w.find<QWidget>("lblInstructions")->geometry().bottom();
            w.click("btnOK");
        });
        QDate s, e;
        EnterDateRange("Range", instructions, s, e);
        return std::tuple{height, startTop, labelBottom};
    };
    const auto [h1, top1, bottom1] = measure("Pick a range.");
    const auto [h2, top2, bottom2] =
        measure(QString("Pick the first and the last booking date of the report. ").repeated(6));
    // The two layouts are compared with each other, not with fixed pixel values, which would
    // depend on the font.
    EXPECT_GT(h2, h1);
    EXPECT_GT(top2, top1);
    EXPECT_LT(bottom1, top1);
    EXPECT_LT(bottom2, top2) << "the text never runs under the dates";
}
