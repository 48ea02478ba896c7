/*
 * Checks db::PgResult, which sends a statement and its values to PostgreSQL in one exchange,
 * against the Qt driver and the server itself. One test reads the same row through both and
 * compares types, field details and values; the others go through db::Connection to see values,
 * changed-row counts and errors. Each test gets its own site with a catalog and a Sample table
 * from SetUp(), and is skipped when the test backends do not include PostgreSQL.
 */
#include "platform/db/PgResult.h"
#include "platform/db/Connection.h"
#include "platform/db/Session.h"
#include "support/QtPrint.h"
#include "support/TestSite.h"
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class PgResultTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto all = tvxtest::backends();
        // The skip returns from SetUp() and keeps the test body from running, so the null site and
        // conn are not used.
        if (std::find(all.begin(), all.end(), db::Backend::PostgreSQL) == all.end())
            GTEST_SKIP() << "no PostgreSQL server for the tests";
        site = std::make_unique<tvxtest::TestSite>(db::Backend::PostgreSQL);
        site->addCatalog(QStringLiteral("PgResultTest"));
        conn = site->openCatalog(QStringLiteral("PgResultTest"));
        conn->execute("CREATE TABLE Sample (ID int, NOTE varchar(20))");
    }
    std::unique_ptr<tvxtest::TestSite> site;
    // Declared after site, so it is destroyed first and the connection is gone before the site
    // that made it.
    std::unique_ptr<db::Connection> conn;
};

// Every kind of value the server sends, read once by the Qt driver and once in one exchange:
// the same types and the same values, nulls included.
TEST_F(PgResultTest, ReadsEveryTypeAsTheDriverDoes) {
    // Besides plain values the list has edges: numbers beyond 32 bits, NaN and infinity, a date
    // before Christ, fractions finer than milliseconds, a local time that daylight saving skips in
    // much of Europe, bytes with a zero among them, and typed nulls.
    const QString columns = QStringLiteral(
        "true, false, CAST(-7 AS smallint), 2147483647, CAST(-9000000000 AS bigint), CAST(9000000000 AS bigint),"
        " CAST(12.50 AS numeric(12,2)), CAST(-0.125 AS double precision), CAST('NaN' AS double precision),"
        " CAST('Infinity' AS double precision), CAST('2026-12-16' AS date), CAST('0044-03-15 BC' AS date),"
        " CAST('10:11:12' AS time), CAST('10:11:12.5' AS time), CAST('23:59:59.123456' AS time),"
        " CAST('2026-12-16 10:11:12' AS timestamp), CAST('2026-12-16 10:11:12.345' AS timestamp),"
        " CAST('2026-12-16 10:11:12.3456' AS timestamp), CAST('1899-12-30 00:00:00' AS timestamp),"
        " CAST('2026-03-29 02:30:00' AS timestamp), CAST('2026-12-16 10:11:12+02' AS timestamptz),"
        " CAST('infinity' AS timestamp), CAST('ab\\000c\\377' AS bytea), CAST('' AS bytea),"
        " 'Zoë Łódź ✓', CAST('Ab' AS char(5)), CAST('' AS varchar(3)), CAST('MiXeD' AS citext),"
        " CAST(NULL AS int), CAST(NULL AS bigint), CAST(NULL AS boolean), CAST(NULL AS numeric),"
        " CAST(NULL AS date), CAST(NULL AS time), CAST(NULL AS timestamp), CAST(NULL AS bytea),"
        " CAST(NULL AS text), CAST(26 AS oid)");
    QSqlDatabase &sqlDb = conn->sqlDatabase();
    QSqlQuery driver(sqlDb);
    ASSERT_TRUE(driver.exec(QStringLiteral("SELECT ") + columns + QStringLiteral(" WHERE 1 = 1")))
        << s(driver.lastError().text());
    ASSERT_TRUE(driver.next());

    // The query takes over the PgResult and deletes it. Both queries run in one session, so
    // differing session settings cannot explain a mismatch.
    QSqlQuery ours(new db::PgResult(sqlDb.driver(), db::serverSessionOf(sqlDb)));
    // The bound 1 makes this a statement with parameters while it selects the same columns.
    ASSERT_TRUE(ours.prepare(QStringLiteral("SELECT ") + columns + QStringLiteral(" WHERE 1 = ?")));
    ours.addBindValue(1);
    ASSERT_TRUE(ours.exec()) << s(ours.lastError().text());
    ASSERT_TRUE(ours.next());

    const QSqlRecord want = driver.record(), got = ours.record();
    ASSERT_EQ(got.count(), want.count());
    for (int i = 0; i < want.count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got.fieldName(i), want.fieldName(i));
        EXPECT_EQ(got.field(i).metaType(), want.field(i).metaType());
        EXPECT_EQ(got.field(i).length(), want.field(i).length());
        EXPECT_EQ(got.field(i).precision(), want.field(i).precision());
        const QVariant a = driver.value(i), b = ours.value(i);
        EXPECT_EQ(b.metaType(), a.metaType()) << s(a.toString());
        EXPECT_EQ(b.isNull(), a.isNull());
        EXPECT_EQ(ours.isNull(i), driver.isNull(i));
        // NaN differs from itself, so an equality check would fail on matching values.
        if (a.typeId() == QMetaType::Double && std::isnan(a.toDouble()))
            EXPECT_TRUE(std::isnan(b.toDouble()));
        else
            EXPECT_EQ(b, a) << s(a.toString()) << " / " << s(b.toString());
        if (a.typeId() == QMetaType::QDateTime) {
            // Date-times with different time specs can compare equal when they name the same
            // instant, so the spec is compared by itself.
            EXPECT_EQ(b.toDateTime().timeSpec(), a.toDateTime().timeSpec());
        }
    }
    EXPECT_FALSE(ours.next());
}

// Parameters of every kind reach the server unchanged, and a failing statement says why.
TEST_F(PgResultTest, SendsValuesAndReportsErrors) {
    // The size is given because the bytes contain a zero, at which the text would otherwise end.
    const QByteArray bytes("a\0b'\\\xff", 6);
    const QList<std::pair<QString, QVariant>> params{
        {"ID", 3},
        {"NOTE", QStringLiteral("O'Brien \\ ✓")},
        {"B", bytes},
        {"N", QVariant(QMetaType::fromType<QString>())},
        {"D", 2.5},
    };
    db::Params p;
    for (const auto &[name, value] : params)
        p.set(name, value);
    const auto row = conn->rows("SELECT :ID + 1, :NOTE, :B, :N, :D * 2.0", p);
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0][0].toInt(), 4);
    EXPECT_EQ(row[0][1].toString(), QStringLiteral("O'Brien \\ ✓"));
    EXPECT_EQ(row[0][2].toByteArray(), bytes);
    EXPECT_TRUE(row[0][3].isNull());
    EXPECT_DOUBLE_EQ(row[0][4].toDouble(), 5.0);

    // p also carries B, N and D, which this statement does not name. Sample has no key, so the
    // same row can go in twice and the update below changes 2.
    conn->execute("INSERT INTO Sample (ID, NOTE) VALUES (:ID, :NOTE)", p);
    conn->execute("INSERT INTO Sample (ID, NOTE) VALUES (:ID, :NOTE)", p);
    EXPECT_EQ(conn->execute("UPDATE Sample SET NOTE = :N WHERE ID = :ID", p), 2) << "rows changed";
    // A question mark inside a text is no parameter.
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Sample WHERE ID = :ID AND NOTE IS NULL AND '?' <> ':N?'", p).toInt(), 2);

    try {
        conn->scalar("SELECT ID FROM NoSuchTable WHERE ID = :ID", p);
        FAIL() << "no error";
    } catch (const db::Error &e) {
        // PostgreSQL folds unquoted names to lower case, hence the search without regard to case.
        EXPECT_TRUE(e.message().contains(QStringLiteral("nosuchtable"), Qt::CaseInsensitive)) << s(e.message());
    }
    // The session stays usable after the error.
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Sample WHERE ID = :ID", p).toInt(), 2);
}

// The statement goes with its values in one exchange: the server keeps no named statement for it
// (the Qt driver prepares one, executes it and frees it).
TEST_F(PgResultTest, AStatementWithParametersIsNotPreparedByName) {
    // The view lists the statements prepared in the current session. A named one made for this
    // query would count itself and give 1 instead of 0.
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM pg_prepared_statements WHERE 1 = :ONE", {{"ONE", 1}}).toInt(), 0);
}

} // namespace
