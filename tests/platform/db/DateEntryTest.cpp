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

// A two-digit year is read within the eighty years before the year it is typed in and the nineteen
// after; in a date of birth it is the latest date so written that has come.
TEST_F(DateEntryTest, TwoDigitYearsAsOfficersMeanThem) {
    const QDate dec18(2026, 12, 18);
    struct Near {
        int typed;
        QDate today;
        int year;
    };
    const QList<Near> near = {
        {26, dec18, 2026},
        {45, dec18, 2045},
        {46, dec18, 1946},
        {61, dec18, 1961},
        {75, dec18, 1975},
        {0, dec18, 2000},
        {99, dec18, 1999},
        {9, QDate(2090, 1, 1), 2109},
        {10, QDate(2090, 1, 1), 2010},
    };
    for (const Near &c : near)
        EXPECT_EQ(db::yearOfTwoDigits(c.typed, c.today), c.year)
            << c.typed << " on " << s(c.today.toString(Qt::ISODate));

    struct Born {
        int typed, month, day;
        QDate today, born;
    };
    const QList<Born> born = {
        {61, 3, 7, dec18, QDate(1961, 3, 7)},
        {75, 7, 30, dec18, QDate(1975, 7, 30)},
        {26, 12, 18, dec18, QDate(2026, 12, 18)},
        {26, 12, 19, dec18, QDate(1926, 12, 19)},
        {0, 1, 1, dec18, QDate(2000, 1, 1)},
        {27, 1, 1, dec18, QDate(1927, 1, 1)},
        {0, 2, 29, QDate(2101, 3, 1), QDate(2000, 2, 29)}, // 2100 has no 29 February
        {26, 2, 30, dec18, QDate()},
    };
    for (const Born &c : born)
        EXPECT_EQ(db::pastDateOfTwoDigits(c.typed, c.month, c.day, c.today), c.born)
            << c.month << "/" << c.day << "/" << c.typed << " on " << s(c.today.toString(Qt::ISODate));

    // The rule of the box: typed text read both ways, today being the day the test runs.
    const QDate today = QDate::currentDate();
    const auto yy = [](int year) { return QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0')); };
    const int ahead = today.year() + 30, past = today.year() - 65;
    for (const QString &typed : {"03/07/" + yy(ahead), "0307" + yy(ahead)}) {
        EXPECT_EQ(db::readDateTimeEntry(typed, "mm/dd/yyyy").value.date(), QDate(ahead - 100, 3, 7))
            << s(typed);
        EXPECT_EQ(db::readDateTimeEntry(typed, "mm/dd/yyyy", db::TwoDigitYears::Past).value.date(),
                  QDate(ahead - 100, 3, 7))
            << s(typed);
    }
    const QString soon = "03/07/" + yy(today.year() + 10);
    EXPECT_EQ(db::readDateTimeEntry(soon, "mm/dd/yyyy").value.date(), QDate(today.year() + 10, 3, 7));
    EXPECT_EQ(db::readDateTimeEntry(soon, "mm/dd/yyyy", db::TwoDigitYears::Past).value.date(),
              QDate(today.year() - 90, 3, 7));
    EXPECT_EQ(db::readDateTimeEntry("3/7/" + yy(past), "m/d/yyyy", db::TwoDigitYears::Past).value.date(),
              QDate(past, 3, 7));
}

// Text typed into a search or a date field reads as the box would read it: separators optional,
// a two-digit year as meant, 12-hour times with AM or PM; never as another value.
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
