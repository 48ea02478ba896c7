/*
 * Checks the SQL functions that form keys from GUID text and that split or join dates and times,
 * running each test once per backend. The fixture registers the functions, builds a fresh site
 * with a Moments catalog and keeps one connection to it. Tests put rows into Stamps through that
 * connection, call the functions inside SQL text and compare the answers with values computed in
 * C++ or written out by hand. Registration has to come before the site is made, and the connection
 * has to go before the site does.
 */
#include "foundation/procedures/ServerFunctions.h"
#include "QtPrint.h"
#include "TestSite.h"
#include "foundation/data/UniqueKey.h"
#include "platform/db/DataSet.h"
#include "platform/db/Registry.h"
#include "platform/db/Schema.h"
#include <QSet>
#include <QUuid>
#include <gtest/gtest.h>

using namespace db;

namespace {

// Both datetime columns may be NULL, which lets a test insert a bare UniqueKey or leave out the
// date alone.
const char *kMoments = R"(
database Moments
version 1
table Stamps
  UniqueKey  varchar(22) not null
  BOOKDATE   datetime
  BOOKTIME   datetime
  primary key (UniqueKey)
)";

// Builds a local-time value; with the time arguments left out it is midnight, so at(2024, 3, 10)
// doubles as a plain date.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

class ServerFunctionsTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        // Before the site exists: PostgreSQL sites get the functions at set-up, SQLite sessions
        // take them when they open.
        RegisterServerFunctions();
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        site->addCatalog("Moments");
        conn = site->openCatalog("Moments");
        const DatabaseDef def = parseSchema(kMoments, "moments");
        registerSchema(def);
        buildSchema(*conn, def);
    }
    void TearDown() override {
        // The connection goes first, so that nothing is still open on the site when it is torn
        // down.
        conn.reset();
        site.reset();
    }
    // Date and time are QVariants so that a typed null can be passed to store NULL.
    void addStamp(const QString &key, const QVariant &date, const QVariant &time) {
        conn->execute("INSERT INTO Stamps (UniqueKey, BOOKDATE, BOOKTIME) VALUES (:K, :D, :T)",
                      {{"K", key}, {"D", date}, {"T", time}});
    }
    // Returns the first column of each row, in the order the query gives. A comparison with a
    // fixed list therefore needs an ORDER BY in the SQL.
    QStringList keys(const QString &sql, const Params &p = {}) {
        QStringList out;
        for (const QVariantList &r : conn->rows(sql, p))
            out << r[0].toString();
        return out;
    }
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> conn;
};

} // namespace

TEST_P(ServerFunctionsTest, GetUniqueIdFormsTheWorkstationKey) {
    // Upper and lower case, with and without braces, and the two extremes of all zeros and all Fs.
    QStringList guids = {"{00112233-4455-6677-8899-AABBCCDDEEFF}", "{00000000-0000-0000-0000-000000000000}",
                         "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}", "00112233-4455-6677-8899-aabbccddeeff"};
    // Odd rounds add braces and even ones leave them out, ten of each. These GUIDs are random, so
    // the expected key is computed by UniqueKeyFromGuidText and not written out.
    for (int i = 0; i < 20; ++i)
        guids << QUuid::createUuid().toString(i % 2 ? QUuid::WithBraces : QUuid::WithoutBraces);
    for (const QString &g : guids) {
        // The three-part name is used here and the shorter dbo form below; both have to resolve on
        // each backend.
        const QVariant key = conn->scalar("SELECT KvxAdmin.dbo.fnkvx_GetUniqueID(:G)", {{"G", g}});
        EXPECT_EQ(key.toString(), UniqueKeyFromGuidText(g)) << g.toStdString();
    }
    // not a GUID, or NULL: no key
    for (const QVariant &bad :
         {QVariant("{0011-22}"), QVariant("no digits here"), QVariant(QMetaType::fromType<QString>())})
        EXPECT_TRUE(conn->scalar("SELECT dbo.fnkvx_GetUniqueID(:G)", {{"G", bad}}).isNull())
            << bad.toString().toStdString();
}

TEST_P(ServerFunctionsTest, RowsInsertedBySqlTextGetFreshKeys) {
    for (int i = 0; i < 5; ++i)
        conn->execute("INSERT INTO Stamps (UniqueKey) VALUES (KvxAdmin.dbo.fnkvx_GetUniqueID(NEWID()))");
    const QStringList all = keys("SELECT UniqueKey FROM Stamps");
    ASSERT_EQ(all.size(), 5);
    // The set drops duplicates, so a size of 5 means five different keys.
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 5);
    for (const QString &k : all) {
        EXPECT_EQ(k.size(), kUniqueKeyLength) << k.toStdString();
        // A GUID has 128 bits. The last 21 characters carry six bits each, 126 in all, which
        // leaves two bits for the first one: four values, 0 to 3.
        EXPECT_TRUE(k[0] >= QLatin1Char('0') && k[0] <= QLatin1Char('3')) << k.toStdString();
    }
}

TEST_P(ServerFunctionsTest, DateAndTimePartsMakeTheFullMoment) {
    struct Case {
        // The key, date and time go into the row; justDate, justTime and moment are the expected
        // answers.
        const char *key;
        QDateTime date, time;
        QDateTime justDate, justTime, moment;
    };
    // JustTheTime moves a time of day onto this date. In case B, 2020-01-01 13:14:15 becomes
    // 1899-12-30 13:14:15.
    const QDate base(1899, 12, 30);
    const Case cases[] = {
        // time of day kept to the millisecond
        {"A", at(2024, 3, 10), at(1899, 12, 30, 2, 30, 15, 250), at(2024, 3, 10),
         at(1899, 12, 30, 2, 30, 15, 250), at(2024, 3, 10, 2, 30, 15, 250)},
        // a date column that carries a time, a time column that carries a date
        {"B", at(2023, 12, 31, 18, 0), at(2020, 1, 1, 13, 14, 15), at(2023, 12, 31),
         at(1899, 12, 30, 13, 14, 15), at(2023, 12, 31, 13, 14, 15)},
        // the last millisecond of a leap day
        {"C", at(2024, 2, 29, 9, 9), at(1899, 12, 30, 23, 59, 59, 999), at(2024, 2, 29),
         at(1899, 12, 30, 23, 59, 59, 999), at(2024, 2, 29, 23, 59, 59, 999)},
        // midnight
        {"D", at(1999, 12, 31), at(1899, 12, 30), at(1999, 12, 31), QDateTime(base, QTime(0, 0)),
         at(1999, 12, 31)},
    };
    for (const Case &c : cases)
        addStamp(c.key, c.date, c.time);
    // A time without a date: the time part survives, but the full moment is NULL.
    addStamp("N", QVariant(QMetaType::fromType<QDateTime>()), at(1899, 12, 30, 8, 0));

    DataSet q(conn.get());
    // M joins the raw columns, M2 the parts already stripped by the other two functions. They must
    // agree, because fnkvx_DateTime itself ignores the hours of the date and the day of the time:
    // case B has 18:00 in its date column, yet gives 13:14:15.
    q.setSql("SELECT UniqueKey, dbo.JustTheDate(BOOKDATE) AS JD, dbo.JustTheTime(BOOKTIME) AS JT,\n"
             "  dbo.fnkvx_DateTime(BOOKDATE, BOOKTIME) AS M, dbo.fnkvx_DateTime(dbo.JustTheDate(BOOKDATE),\n"
             "  dbo.JustTheTime(BOOKTIME)) AS M2\nFROM Stamps WHERE UniqueKey = :K");
    for (const Case &c : cases) {
        // Closed before the parameter changes, so that each open runs the query for the new key.
        q.close();
        q.setParam("K", c.key);
        q.open();
        ASSERT_EQ(q.recordCount(), 1) << c.key;
        EXPECT_EQ(q.fieldByName("JD")->asDateTime(), c.justDate) << c.key;
        EXPECT_EQ(q.fieldByName("JT")->asDateTime(), c.justTime) << c.key;
        EXPECT_EQ(q.fieldByName("M")->asDateTime(), c.moment) << c.key;
        EXPECT_EQ(q.fieldByName("M2")->asDateTime(), c.moment) << c.key;
    }
    q.close();
    q.setParam("K", "N");
    q.open();
    EXPECT_TRUE(q.fieldByName("JD")->isNull());
    EXPECT_FALSE(q.fieldByName("JT")->isNull());
    EXPECT_TRUE(q.fieldByName("M")->isNull());
}

TEST_P(ServerFunctionsTest, ComparisonsAndOrderAgreeOnBothBackends) {
    // The hours in BOOKDATE contradict BOOKTIME on purpose. The full moments are EARLY May 1
    // 06:00, MID May 2 12:00, LATE May 2 22:30 and OUT May 3 00:00, whereas sorting by BOOKDATE
    // alone would put LATE before MID.
    addStamp("EARLY", at(2024, 5, 1, 23, 0), at(1899, 12, 30, 6, 0));
    addStamp("LATE", at(2024, 5, 2, 1, 0), at(2001, 7, 4, 22, 30)); // time column from another day
    addStamp("MID", at(2024, 5, 2, 15, 0), at(1899, 12, 30, 12, 0));
    addStamp("OUT", at(2024, 5, 3), at(1899, 12, 30, 0, 0));

    // A date range by whole days includes the last day's later hours.
    EXPECT_EQ(keys("SELECT UniqueKey FROM Stamps WHERE dbo.JustTheDate(BOOKDATE) BETWEEN :D1 AND :D2 "
                   "ORDER BY UniqueKey",
                   {{"D1", QDate(2024, 5, 1)}, {"D2", QDate(2024, 5, 2)}}),
              QStringList({"EARLY", "LATE", "MID"}));
    // Time parts compare by time of day alone, whatever date they carry.
    EXPECT_EQ(keys("SELECT UniqueKey FROM Stamps WHERE dbo.JustTheTime(BOOKTIME) > dbo.JustTheTime(:T) "
                   "ORDER BY UniqueKey",
                   {{"T", at(2030, 1, 1, 11, 59)}}),
              QStringList({"LATE", "MID"}));
    // Full moments order chronologically.
    EXPECT_EQ(keys("SELECT UniqueKey FROM Stamps ORDER BY dbo.fnkvx_DateTime(BOOKDATE, BOOKTIME) DESC"),
              QStringList({"OUT", "LATE", "MID", "EARLY"}));
    // MID falls exactly on the bound of May 2 12:00, so the strict comparison leaves it out and
    // EARLY alone remains.
    EXPECT_EQ(keys("SELECT UniqueKey FROM Stamps WHERE dbo.fnkvx_DateTime(BOOKDATE, BOOKTIME) < :M ORDER BY "
                   "UniqueKey",
                   {{"M", at(2024, 5, 2, 12, 0)}}),
              QStringList({"EARLY"}));
}

TEST_P(ServerFunctionsTest, RegisteringAgainChangesNothing) {
    // SetUp has registered the functions already, so this call is a repeat.
    RegisterServerFunctions();
    InstallServerFunctions(*conn); // recreates them on PostgreSQL, as an upgrade of a site does
    int n = 0;
    // Names are compared without regard to case, so a second entry in another spelling would be
    // counted too.
    for (const ScalarFunction *f : registeredFunctions())
        if (f->name.compare("JustTheDate", Qt::CaseInsensitive) == 0) ++n;
    EXPECT_EQ(n, 1);
    // A key written out in full pins the encoding itself; a comparison with UniqueKeyFromGuidText
    // would still pass if both sides changed together.
    EXPECT_EQ(
        conn->scalar("SELECT dbo.fnkvx_GetUniqueID(:G)", {{"G", "{00112233-4455-6677-8899-AABBCCDDEEFF}"}})
            .toString(),
        "004I8pH5LcTuYPghlCtUx|");
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerFunctionsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
