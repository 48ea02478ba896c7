// The day count handed to outside libraries, on a workstation in a zone with daylight saving.
#include "LocalZone.h"
#include "platform/libs/SharedLibrary.h"
#include <QDateTime>
#include <gtest/gtest.h>

// Calendar days from 12/30/1899 and the time of day as the fraction, whatever the season: in
// summer, on the days the clock changes and before the day zero.
TEST(DayCount, CountsCalendarDaysAndTheTimeOfDayInEverySeason) {
    tvxtest::LocalZone zone("America/Chicago");
    ASSERT_EQ(QDateTime(QDate(2026, 7, 1), QTime(0, 0)).offsetFromUtc(), -5 * 3600) << "the zone took effect";
    const struct {
        QDate date;
        QTime time;
        double count;
    } cases[] = {
        {QDate(2026, 7, 1), QTime(0, 0), 46204.0},
        {QDate(2026, 7, 1), QTime(18, 0), 46204.75},
        {QDate(2026, 1, 15), QTime(12, 0), 46037.5},
        {QDate(2026, 3, 8), QTime(1, 30), 46089.0 + 1.5 / 24},  // before the clock goes forward
        {QDate(2026, 3, 8), QTime(3, 30), 46089.0 + 3.5 / 24},  // after it
        {QDate(2026, 11, 1), QTime(1, 30), 46327.0 + 1.5 / 24}, // the hour the clock repeats
        {QDate(2026, 11, 1), QTime(23, 0), 46327.0 + 23.0 / 24},
        {QDate(1899, 12, 30), QTime(6, 0), 0.25},
        {QDate(1899, 12, 29), QTime(6, 0), -1.25},
    };
    for (const auto &c : cases) {
        const QDateTime t(c.date, c.time);
        EXPECT_NEAR(libs::dayCount(t), c.count, 1e-9) << t.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(libs::dayCount(QDateTime()), 0);
}
