#include "mainwindow/InmateListQuery.h"
#include "QtPrint.h"
#include "TestSite.h"
#include "foundation/procedures/ServerFunctions.h"
#include "platform/db/DataSet.h"
#include <gtest/gtest.h>

namespace {

// Noon, so that the 24-hour window starts on the day before.
const QDateTime kNow(QDate(2024, 6, 10), QTime(12, 0));

class InmateListQueryTest : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override {
        RegisterServerFunctions();
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        jail = site->open("JAIL");
        // Current bookings: number, facility, hours since booking, checked out, weekender,
        // federal, other county, jurisdiction.
        struct B {
            const char *no, *faci;
            int hours;
            int out, weekender, federal, other;
            const char *juris;
        };
        const B current[] = {
            {"B1", "MAIN", 2, 0, 0, 0, 0, nullptr},    {"B2", "MAIN", 30, 1, 1, 0, 0, nullptr},
            {"B3", "MAIN", 120, 0, 0, 1, 0, nullptr},  {"B4", "MAIN", 240, 0, 0, 0, 1, "XCO"},
            {"B5", "MAIN", 1, 0, 0, 0, 1, "OWN"},      {"B6", "EAST", 1, 0, 1, 1, 1, "XCO"},
            {"B7", "MAIN", 2400, 0, 0, 0, 0, nullptr},
        };
        for (const B &b : current)
            jail->execute(
                "INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, FACICODE, BOOKTIMESTAMP, NAMERELEAS, CHECKEDIN, "
                "WEEKENER, FEDERAL, OTHERCOUNTY, JURISDICTIONCODE) VALUES (:NO, :KEY, :FACI, :TS, :OUT, "
                ":IN, :WK, :FED, :OTH, :JUR)",
                {{"NO", b.no},
                 {"KEY", QStringLiteral("K%1").arg(b.no)},
                 {"FACI", b.faci},
                 {"TS", kNow.addSecs(-3600LL * b.hours)},
                 {"OUT", b.out},
                 {"IN", b.out ? 0 : 1},
                 {"WK", b.weekender},
                 {"FED", b.federal},
                 {"OTH", b.other},
                 {"JUR", b.juris ? QVariant(QString::fromLatin1(b.juris)) : QVariant()}});
        // Released bookings: number, facility, hours since release, archived (-1: null).
        struct H {
            const char *no, *faci;
            int hours, archived;
        };
        const H released[] = {{"H1", "MAIN", 3, 0},  {"H2", "MAIN", 3, 1}, {"H3", "MAIN", 20, 0},
                              {"H4", "MAIN", 30, 0}, {"H5", "EAST", 1, 0}, {"H6", "MAIN", 1, -1},
                              {"H7", "MAIN", 400, 0}};
        for (const H &h : released) {
            const QDateTime rel = kNow.addSecs(-3600LL * h.hours);
            jail->execute(
                "INSERT INTO TVXHISTO (BOOKNO, UNIQUEKEY, FACICODE, NAMERELEAS, CHECKEDIN, RELDATE, RELTIME, "
                "ARCHIVED) VALUES (:NO, :KEY, :FACI, 1, 0, :RD, :RT, :AR)",
                {{"NO", h.no},
                 {"KEY", QStringLiteral("K%1").arg(h.no)},
                 {"FACI", h.faci},
                 {"RD", QDateTime(rel.date(), QTime(0, 0))},
                 {"RT", QDateTime(QDate(1899, 12, 30), rel.time())},
                 {"AR", h.archived < 0 ? QVariant() : QVariant(h.archived)}});
        }
    }

    QStringList list(int tab, int item, bool archived = false, bool archUnArch = false) {
        TInmateListChoice c;
        c.Tab = tab;
        c.TimeWindowItem = item;
        c.ShowArchived = archived;
        c.ShowArchUnArch = archUnArch;
        c.FacilityID = "MAIN";
        c.AgencyAbbrev = "OWN";
        c.Now = kNow;
        db::DataSet q(jail.get());
        // The list's own lines: the search rewrites the line after WHERE, the macros stay.
        q.setSqlLines({"SELECT BOOKNO FROM &TableName (READUNCOMMITTED)", "WHERE", "  1 = 1", "  &UserFilter",
                       "ORDER BY BOOKNO"});
        ApplyInmateListQuery(q, BuildInmateListQuery(c));
        QStringList lines = q.sqlLines();
        lines[2] = "  1 = 1";
        q.setSqlLines(lines);
        q.open();
        QStringList nos;
        for (q.first(); !q.eof(); q.next())
            nos << q.fieldByName("BOOKNO")->asString();
        return nos;
    }

    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<db::Connection> jail;
};

} // namespace

TEST_P(InmateListQueryTest, TabsAndTimeWindowOfCurrentBookings) {
    const struct {
        int tab, item;
        QStringList expected;
    } cases[] = {
        {itAllInmates, 0, {"B1", "B5"}}, // checked-in and checked-out alike, booked in the last 24 hours
        {itAllInmates, 1, {"B1", "B2", "B5"}},
        {itAllInmates, 2, {"B1", "B2", "B3", "B5"}},
        {itAllInmates, 3, {"B1", "B2", "B3", "B4", "B5"}},
        {itAllInmates, kTimeWindowAll, {"B1", "B2", "B3", "B4", "B5", "B7"}},
        {itWeekenders, 1, {"B2"}},
        {itFederal, 1, {}},
        {itFederal, 2, {"B3"}},
        {itOtherJurisdictions, kTimeWindowAll, {"B4"}}, // the agency's own jurisdiction is not another one
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << " item " << c.item);
        EXPECT_EQ(list(c.tab, c.item), c.expected);
    }
}

TEST_P(InmateListQueryTest, ReleasedTabWindowAndArchiveBoxes) {
    const struct {
        int item;
        bool archived, archUnArch;
        QStringList expected;
    } cases[] = {
        {0, false, false, {"H1", "H3", "H6"}}, // released in the last 24 hours; unarchived (null counts)
        {1, false, false, {"H1", "H3", "H4", "H6"}},
        {0, true, false, {"H2"}},
        {0, false, true, {"H1", "H2", "H3", "H6"}},
        {0, true, true, {"H2"}}, // "Show Archived" wins when both are checked
        {kTimeWindowAll, false, false, {"H1", "H3", "H4", "H6", "H7"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "item " << c.item << " archived " << c.archived << " both " << c.archUnArch);
        EXPECT_EQ(list(itReleased, c.item, c.archived, c.archUnArch), c.expected);
    }
}

TEST_P(InmateListQueryTest, FacilityTravelsAsAValue) {
    // A hostile facility code is data, not SQL: it matches nothing and breaks nothing.
    TInmateListChoice c;
    c.FacilityID = "MAIN' OR '1' = '1";
    c.TimeWindowItem = kTimeWindowAll;
    c.Now = kNow;
    const TInmateListQuery q = BuildInmateListQuery(c);
    EXPECT_FALSE(q.UserFilter.contains("MAIN"));
    db::DataSet ds(jail.get());
    ds.setSql("SELECT BOOKNO FROM &TableName WHERE 1 = 1 &UserFilter");
    ApplyInmateListQuery(ds, q);
    ds.open();
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_EQ(BuildInmateListQuery(c).ResultsLimit, 0);
    c.Tab = itReleased;
    EXPECT_EQ(BuildInmateListQuery(c).ResultsLimit, kReleasedListLimit);
}

// After a release the window searches the released tab for the booking's number, with the search
// bar's prefix match; on PostgreSQL the released bookings' index on the lower-cased number serves
// it (the history holds every booking ever released).
TEST_P(InmateListQueryTest, ReleasedBookingNumberSearchFindsItByPrefix) {
    const QString search = "SELECT BOOKNO FROM TVXHISTO (READUNCOMMITTED) WHERE ((BookNo LIKE :FLTR_1 ESCAPE '!')) "
                           "AND NAMERELEAS <> 0 ORDER BY BOOKNO";
    QStringList found;
    for (const auto &r : jail->rows(search, {{"FLTR_1", "h1%"}}))
        found << r[0].toString();
    EXPECT_EQ(found, QStringList{"H1"});
    if (GetParam() != db::Backend::PostgreSQL) return;
    jail->execute("SET enable_seqscan = off");
    QString plan;
    // The server prepares no EXPLAIN: the value stands in the text here.
    for (const auto &r : jail->rows("EXPLAIN " + QString(search).replace(":FLTR_1", "'H1%'")))
        plan += r.last().toString() + '\n';
    jail->execute("RESET enable_seqscan");
    EXPECT_TRUE(plan.contains("tvxhisto_booknolike")) << plan.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, InmateListQueryTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
