// Dates and times as officers type them, read by the one rule every date box and search uses.
#include "platform/db/Formats.h"
#include "support/QtPrint.h"
#include <gtest/gtest.h>

namespace {

class DateEntryTest : public ::testing::Test {
protected:
    void SetUp() override { keep = db::displayFormats(); }
    void TearDown() override { db::displayFormats() = keep; }
    db::DisplayFormats keep;
};

QString iso(const QDateTime &v) {
    return v.toString(Qt::ISODate);
}

} // namespace

// A two-digit year is the one within fifty years of the day it is typed.
TEST_F(DateEntryTest, TwoDigitYearsWithinFiftyYearsOfToday) {
    struct Case {
        int typed;
        QDate today;
        int year;
    };
    const QList<Case> cases = {
        {26, QDate(2026, 12, 18), 2026}, {75, QDate(2026, 12, 18), 2075}, {76, QDate(2026, 12, 18), 1976},
        {0, QDate(2026, 12, 18), 2000},  {99, QDate(2026, 12, 18), 1999}, {10, QDate(2090, 1, 1), 2110},
        {40, QDate(2090, 1, 1), 2040},   {39, QDate(2090, 1, 1), 2139},
    };
    for (const Case &c : cases)
        EXPECT_EQ(db::yearOfTwoDigits(c.typed, c.today), c.year)
            << c.typed << " on " << s(c.today.toString(Qt::ISODate));
}

// Text typed into a search or a date field reads as the box would read it: separators optional,
// a two-digit year within fifty years, 12-hour times with AM or PM; never as another value.
TEST_F(DateEntryTest, TypedTextReadsAsTheDateTyped) {
    db::displayFormats().shortDateFormat = "mm/dd/yyyy";
    db::displayFormats().longTimeFormat = "hh:nn:ss";
    const int year60 = db::yearOfTwoDigits(60, QDate::currentDate());
    struct Case {
        const char *typed;
        QDateTime read;
    };
    const QList<Case> cases = {
        {"12/18/2026", QDateTime(QDate(2026, 12, 18), QTime(0, 0))},
        {"121826", QDateTime(QDate(2026, 12, 18), QTime(0, 0))},
        {"12182026 1430", QDateTime(QDate(2026, 12, 18), QTime(14, 30))},
        {"12/18/60", QDateTime(QDate(year60, 12, 18), QTime(0, 0))},
        {"12-18-2026 2:30:15 pm", QDateTime(QDate(2026, 12, 18), QTime(14, 30, 15))},
        {"2026-12-18 14:30:00", QDateTime(QDate(2026, 12, 18), QTime(14, 30))}, // as the data layer writes
        {"13/45/2026", QDateTime()},
        {"1182026", QDateTime()}, // 1/18 or 11/8
        {"12/18/026", QDateTime()},
        {"12/18/2026 14:30 PM", QDateTime()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(iso(db::parseDateTimeText(QLatin1String(c.typed))), iso(c.read)) << c.typed;

    // In the site's own format, month names and its AM and PM words included.
    db::displayFormats().shortDateFormat = "dd-mmm-yyyy";
    db::displayFormats().timePMString = "p.m.";
    for (const char *typed : {"18-Dec-2026", "18 december 26", "18122026"})
        EXPECT_EQ(iso(db::parseDateTimeText(QLatin1String(typed))), "2026-12-18T00:00:00") << typed;
    const db::DateTimeEntry pm = db::readDateTimeEntry("2:30 p.m.", "h:nn ampm");
    EXPECT_EQ(pm.value.time(), QTime(14, 30));
    const db::DateTimeEntry unsaid = db::readDateTimeEntry("2:30", "h:nn ampm");
    EXPECT_FALSE(unsaid.value.isValid());
    EXPECT_TRUE(unsaid.refusal.startsWith("'2:30' is not a valid time. Enter a time such as "))
        << s(unsaid.refusal);
}
