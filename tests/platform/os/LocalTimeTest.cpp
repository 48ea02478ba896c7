// Moments from a date and time of day on a workstation in a zone with daylight saving.
#include "platform/os/LocalTime.h"
#include "LocalZone.h"
#include <gtest/gtest.h>

namespace {
// A moment given in UTC, as the workstation holds it.
QDateTime utc(int month, int day, int hour, int minute) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC).toLocalTime();
}
} // namespace

// On 11/01/2026 01:00-02:00 comes twice (CDT, then CST); on 03/08/2026 02:00-03:00 never comes.
TEST(LocalTime, ATimeOfTheRepeatedHourNamesTwoMomentsAndOfTheSkippedHourNone) {
    tvxtest::LocalZone zone("America/Chicago");
    EXPECT_EQ(os::localMoments(QDate(2026, 11, 1), QTime(1, 30)),
              QList<QDateTime>({utc(11, 1, 6, 30), utc(11, 1, 7, 30)}));
    EXPECT_EQ(os::localMoments(QDate(2026, 11, 1), QTime(2, 0)), QList<QDateTime>({utc(11, 1, 8, 0)}));
    EXPECT_EQ(os::localMoments(QDate(2026, 11, 1), QTime(0, 59)), QList<QDateTime>({utc(11, 1, 5, 59)}));
    EXPECT_EQ(os::localMoments(QDate(2026, 3, 8), QTime(2, 30)), QList<QDateTime>());
    EXPECT_EQ(os::localMoments(QDate(2026, 3, 8), QTime(3, 0)), QList<QDateTime>({utc(3, 8, 8, 0)}));
    EXPECT_EQ(os::localMoments(QDate(2026, 7, 1), QTime(0, 0)), QList<QDateTime>({utc(7, 1, 5, 0)}));
}

// A time typed in the repeated hour is the latest of its moments that has come, or the earlier
// when neither has; the one the moment names keeps its pass of the hour.
TEST(LocalTime, ATypedTimeOfTheRepeatedHourIsTheMomentThatHasComeLatest) {
    tvxtest::LocalZone zone("America/Chicago");
    const QDateTime firstPass = utc(11, 1, 6, 30), secondPass = utc(11, 1, 7, 30); // both 01:30
    const struct {
        const char *what;
        QDateTime now;
        QTime typed;
        QDateTime meant;
    } cases[] = {
        {"01:00 typed at 01:30 CDT: half an hour ago", firstPass, QTime(1, 0), utc(11, 1, 6, 0)},
        {"01:30 typed at 01:30 CDT: now", firstPass, QTime(1, 30), firstPass},
        {"01:45 typed at 01:30 CDT: in a quarter of an hour", firstPass, QTime(1, 45), utc(11, 1, 6, 45)},
        {"01:00 typed at 01:30 CST: half an hour ago", secondPass, QTime(1, 0), utc(11, 1, 7, 0)},
        {"01:45 typed at 01:30 CST: the first pass", secondPass, QTime(1, 45), utc(11, 1, 6, 45)},
        {"01:55 typed at 01:58 CDT the day before: a day ahead", utc(10, 31, 6, 58), QTime(1, 55),
         utc(11, 1, 6, 55)},
        {"01:55 typed a day later", utc(11, 2, 7, 58), QTime(1, 55), utc(11, 1, 7, 55)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QDateTime got = os::localMoment(QDate(2026, 11, 1), c.typed, c.now);
        EXPECT_EQ(got, c.meant) << got.toUTC().toString(Qt::ISODate).toStdString();
        EXPECT_EQ(got.time(), c.typed) << "the clock's reading is kept";
    }
    EXPECT_FALSE(os::localMoment(QDate(2026, 3, 8), QTime(2, 30), utc(3, 8, 12, 0)).isValid());
    EXPECT_EQ(os::localMoment(QDate(2026, 7, 1), QTime(9, 0), utc(1, 1, 0, 0)), utc(7, 1, 14, 0));
    EXPECT_EQ(os::startOfMinute(utc(11, 1, 7, 30).addSecs(59)), secondPass);
}
