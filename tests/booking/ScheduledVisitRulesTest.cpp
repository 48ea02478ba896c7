// The rules every scheduling window shares: the proposed time, the past-time refusal and the
// duplicate rule under each value of Tarvex/ScheduleMultipleVisitsOptions.
#include "TestSite.h"
#include "booking/ScheduledVisits.h"
#include "platform/db/Connection.h"
#include <gtest/gtest.h>

namespace {

// A fixed day keeps the results independent of the date on which the tests run.
const QDate kDay(2031, 6, 10);

// Seconds are zero, so a value made here lies exactly on its minute.
QDateTime at(int h, int m, QDate day = kDay) {
    return QDateTime(day, QTime(h, m));
}

TEST(ScheduledVisitTimes, ProposalIsTheNextFullHour) {
    EXPECT_EQ(ProposedVisitTime(at(14, 20)), at(15, 0));
    // One millisecond past 14:00 already belongs to the next hour, which a look at the minutes and
    // seconds alone would miss.
    EXPECT_EQ(ProposedVisitTime(QDateTime(kDay, QTime(14, 0, 0, 1))), at(15, 0));
    // After 23:00 the hour wraps on the same day: a moment in the past, which the next rule refuses.
    EXPECT_EQ(ProposedVisitTime(at(23, 30)), at(0, 0));
    EXPECT_FALSE(ScheduledVisitRefusal(kDay, QTime(0, 0), at(23, 30)).isEmpty());
}

TEST(ScheduledVisitTimes, PastMomentsAreRefused) {
    // The 30 seconds matter: 14:20 lies half a minute before this moment and is refused, while
    // 14:21 lies half a minute after it and is accepted.
    const QDateTime now(kDay, QTime(14, 20, 30));
    const QString past = QStringLiteral("The scheduled time frame cannot be before 06/10/2031 14:20:30.");
    // An empty refusal means that the moment is accepted. A missing date and a missing time give
    // the same prompt, and neither is reported as a time in the past.
    const struct {
        QDate date;
        QTime time;
        QString refusal;
    } cases[] = {
        {QDate(), QTime(9, 0), QStringLiteral("Please enter a date and time.")},
        {kDay, QTime(), QStringLiteral("Please enter a date and time.")},
        {kDay.addDays(-1), QTime(23, 0), past},
        {kDay, QTime(14, 20), past}, // earlier than now by seconds
        {kDay, QTime(14, 21), QString()},
        {kDay, QTime(15, 0), QString()}, // the proposal
        {kDay.addDays(1), QTime(8, 0), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScheduledVisitRefusal(c.date, c.time, now), c.refusal) << c.date.toString().toStdString() << ' '
                                                                         << c.time.toString().toStdString();
    // The setting's numbers 0, 1 and 2 each choose a rule of their own. A number outside them,
    // such as 7, gets the same rule as 1.
    EXPECT_EQ(ScheduleDuplicateRule(0), TScheduleDuplicateRule::SamePersonSameDay);
    EXPECT_EQ(ScheduleDuplicateRule(1), TScheduleDuplicateRule::SameRowSameDay);
    EXPECT_EQ(ScheduleDuplicateRule(2), TScheduleDuplicateRule::SameRowSameMinute);
    EXPECT_EQ(ScheduleDuplicateRule(7), TScheduleDuplicateRule::SameRowSameDay);
}

// Seeds three visitor rows over two people and two inmates. P1 has a row for each inmate, and that
// is what lets a test tell a rule about the row from a rule about the person.
class ScheduledVisitRulesTest : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        jail = site->open(QStringLiteral("JAIL"));
        // Person P1 visits inmates B1 (row V1) and B2 (row V2); person P2 visits B1 (row V3).
        for (const auto &[key, book, person, last] : {std::tuple{"V1", "B1", "P1", "SMITH"},
                                                       {"V2", "B2", "P1", "SMITH"},
                                                       {"V3", "B1", "P2", "JONES"}})
            jail->execute(QStringLiteral("INSERT INTO TVXVISIT (UNIQUEKEY, INM_BOOKNO, VKORVID, LNAME, FNAME) VALUES "
                                         "(:K, :B, :P, :L, 'AL')"),
                          {{QStringLiteral("K"), QLatin1String(key)},
                           {QStringLiteral("B"), QLatin1String(book)},
                           {QStringLiteral("P"), QLatin1String(person)},
                           {QStringLiteral("L"), QLatin1String(last)}});
        // The booking number doubles as the first name, so an expected inmate name such as "DOE B2
        // Q" shows which booking it was read from.
        for (const char *b : {"B1", "B2"})
            jail->execute(QStringLiteral("INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, LNAME, FNAME, MNAME) VALUES (:B, :K, "
                                         "'DOE', :B, 'Q')"),
                          {{QStringLiteral("B"), QLatin1String(b)}, {QStringLiteral("K"), QStringLiteral("K") + b}});
    }
    // Schedules a visit for a visitor row, linked by that row's key in TvxVisitFKey. The key
    // argument is the scheduled visit's own, which a test can later pass as the one to leave out.
    void visit(const char *key, const char *visitor, const QDateTime &when, bool noShow = false) {
        jail->execute(QStringLiteral("INSERT INTO TvxVisitScheduled (UniqueKey, TvxVisitFKey, ScheduledDateTime, "
                                     "ConfirmedNoShow) VALUES (:K, :V, :D, :N)"),
                      {{QStringLiteral("K"), QLatin1String(key)},
                       {QStringLiteral("V"), QLatin1String(visitor)},
                       {QStringLiteral("D"), when},
                       {QStringLiteral("N"), noShow ? 1 : 0}});
    }
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<db::Connection> jail;
};

// Row V1 has a visit at 10:00 on the day and a confirmed no-show at 16:00.
TEST_P(ScheduledVisitRulesTest, DuplicateRuleUnderEachSetting) {
    visit("S1", "V1", at(10, 0));
    visit("S2", "V1", at(16, 0), true);
    using R = TScheduleDuplicateRule;
    // The field exclude names the scheduled visit being moved, which must not clash with itself.
    // With S1 left out, V1 has just the no-show S2 on that day, so even 16:00 is free. The minute
    // rule ignores seconds: 10:00:40 clashes with 10:00. Under the person rule V2 clashes through
    // V1, as both rows belong to P1.
    const struct {
        R rule;
        const char *visitor;
        QDateTime when;
        const char *exclude;
        bool clash;
        const char *why;
    } cases[] = {
        {R::SameRowSameDay, "V1", at(14, 0), "", true, "same row, same day"},
        {R::SameRowSameDay, "V1", at(10, 0, kDay.addDays(1)), "", false, "another day"},
        {R::SameRowSameDay, "V1", at(16, 0), "S1", false, "moving S1 within its day; the no-show does not count"},
        {R::SameRowSameDay, "V2", at(14, 0), "", false, "the same person for another inmate"},
        {R::SameRowSameDay, "V3", at(10, 0), "", false, "another person"},
        {R::SameRowSameMinute, "V1", at(14, 0), "", false, "same day at another time"},
        {R::SameRowSameMinute, "V1", QDateTime(kDay, QTime(10, 0, 40)), "", true, "same day at the same time"},
        {R::SameRowSameMinute, "V1", at(16, 0), "", false, "the same time as a no-show"},
        {R::SamePersonSameDay, "V2", at(14, 0), "", true, "the person is scheduled for another inmate"},
        {R::SamePersonSameDay, "V3", at(14, 0), "", false, "another person"},
        {R::SamePersonSameDay, "V1", at(12, 0), "S1", false, "moving the person's only counted visit"},
    };
    // The function returns a count; the rules are about whether there is a clash, so the
    // comparison is with zero.
    for (const auto &c : cases)
        EXPECT_EQ(ScheduledVisitClashes(*jail, QLatin1String(c.visitor), QLatin1String(c.exclude), c.when, c.rule) > 0,
                  c.clash)
            << c.why;
}

// The group check lists the clashing chosen rows once each, with the visitor's and the inmate's
// names; a person clash names the chosen row of that person.
TEST_P(ScheduledVisitRulesTest, GroupCheckNamesEachClashingVisitorOnce) {
    // V1 gets two visits on the day, so that a check listing visits instead of visitors would name
    // it twice. V3 has nothing but a no-show, which must not bring it into the list.
    visit("S1", "V1", at(9, 0));
    visit("S2", "V1", at(11, 0));
    visit("S3", "V3", at(13, 0), true);
    const QStringList chosen{QStringLiteral("V2"), QStringLiteral("V3")};
    auto keys = [](const QList<TScheduledVisitClash> &l) {
        QStringList out;
        for (const auto &c : l)
            out << c.UniqueKey;
        return out;
    };
    // Neither chosen row has a counted visit of its own, so the row rule finds nothing.
    EXPECT_TRUE(ScheduledVisitClashesOf(*jail, chosen, at(15, 0), TScheduleDuplicateRule::SameRowSameDay).isEmpty());
    // P1 is scheduled under V1, which was not chosen. The clash is therefore reported against V2,
    // the chosen row of the same person.
    const auto person = ScheduledVisitClashesOf(*jail, chosen, at(15, 0), TScheduleDuplicateRule::SamePersonSameDay);
    // Asserted, not just expected, because the next lines index the first entry.
    ASSERT_EQ(keys(person), QStringList{QStringLiteral("V2")});
    EXPECT_EQ(person[0].VisitorName, "SMITH AL");
    EXPECT_EQ(person[0].InmateName, "DOE B2 Q");
    const QStringList both{QStringLiteral("V1"), QStringLiteral("V3")};
    EXPECT_EQ(keys(ScheduledVisitClashesOf(*jail, both, at(15, 0), TScheduleDuplicateRule::SameRowSameDay)),
              QStringList{QStringLiteral("V1")});
    // Nothing of V1 lies at 15:00, so the minute rule is satisfied although the day is taken. At
    // 11:00 it meets S2.
    EXPECT_TRUE(ScheduledVisitClashesOf(*jail, both, at(15, 0), TScheduleDuplicateRule::SameRowSameMinute).isEmpty());
    EXPECT_EQ(keys(ScheduledVisitClashesOf(*jail, both, at(11, 0), TScheduleDuplicateRule::SameRowSameMinute)),
              QStringList{QStringLiteral("V1")});
}

// Every ban row counts: a permanent one always, a dated one until its day has come.
TEST_P(ScheduledVisitRulesTest, BanTestReadsEveryBanRow) {
    const QDate today = kDay;
    // Adds a visitor row with STATUS 2, the ban rows of this test. A permanent ban is given
    // without an end date.
    auto ban = [&](const char *key, const char *person, bool permanent, QVariant expired) {
        jail->execute(QStringLiteral("INSERT INTO TVXVISIT (UNIQUEKEY, VKORVID, STATUS, PERMANENTBAN, EXPIRED) VALUES "
                                     "(:K, :P, 2, :B, :E)"),
                      {{QStringLiteral("K"), QLatin1String(key)},
                       {QStringLiteral("P"), QLatin1String(person)},
                       {QStringLiteral("B"), permanent ? 1 : 0},
                       {QStringLiteral("E"), expired}});
    };
    // The order matters: a test of the first row alone would find the expired ban and let Q1 in.
    ban("X1", "Q1", false, QDateTime(today.addDays(-3), QTime(0, 0))); // expired first
    ban("X2", "Q1", true, QVariant());                                 // permanent second
    // The comparison is by day, not by moment. A ban that runs out at 15:00 today no longer holds
    // at any time today.
    ban("X3", "Q2", false, QDateTime(today, QTime(15, 0)));            // ends today
    ban("X4", "Q3", false, QDateTime(today.addDays(1), QTime(0, 0)));  // ends tomorrow
    EXPECT_TRUE(ScheduledVisitorBanned(*jail, QStringLiteral("Q1"), today));
    EXPECT_FALSE(ScheduledVisitorBanned(*jail, QStringLiteral("Q2"), today));
    EXPECT_TRUE(ScheduledVisitorBanned(*jail, QStringLiteral("Q3"), today));
    EXPECT_FALSE(ScheduledVisitorBanned(*jail, QStringLiteral("P1"), today)) << "allowed visitor";
}

INSTANTIATE_TEST_SUITE_P(Backends, ScheduledVisitRulesTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
