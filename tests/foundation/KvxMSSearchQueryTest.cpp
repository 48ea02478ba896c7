/*
 * Runs the search query and stored procedure components against a small real table, and checks
 * what a refused PostgreSQL login reports. For the parameterized tests the fixture builds the
 * Scratch schema on the given backend and inserts three rows. The tests compare both the SQL text
 * the components generate and the data they read or change.
 */
#include "QtPrint.h"
#include "TestSite.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/db/Registry.h"
#include "platform/db/Schema.h"
#include <gtest/gtest.h>

using namespace db;

namespace {

const char *kScratch = R"(
database Scratch
version 1
table Names
  UniqueKey varchar(22) not null
  LNAME     varchar(30)
  FNAME     varchar(30)
  primary key (UniqueKey)
  index Names_Name (LNAME, FNAME)
)";

class SearchQueryTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        site->addCatalog("Scratch");
        conn = site->openCatalog("Scratch");
        const DatabaseDef def = parseSchema(kScratch, "scratch");
        registerSchema(def);
        buildSchema(*conn, def);
        // Inserted out of name order, with SMITH twice, so that sorting by LNAME and then FNAME
        // gives K2, K3, K1, which is neither the insert order nor the key order.
        conn->execute("INSERT INTO Names VALUES ('K1', 'SMITH', 'ZED'), ('K2', 'ADAMS', 'BO'), ('K3', 'SMITH', 'AL')");
    }
    std::unique_ptr<tvxtest::TestSite> site;
    // Declared after the site, so it is destroyed before it.
    std::unique_ptr<Connection> conn;
};

} // namespace

TEST_P(SearchQueryTest, OrdersByTheChosenIndex) {
    TKvxMSSearchQuery q(nullptr, conn.get());
    // The blanks around the name must not reach the FROM line.
    q.SetTableName(" Names ");
    EXPECT_EQ(q.sqlLines(), (QStringList{"SELECT *", "FROM Names"}));
    const TKvxIndexDef *def = nullptr;
    for (const TKvxIndexDef &d : q.IndexDefs())
        if (d.Name.compare("Names_Name", Qt::CaseInsensitive) == 0) def = &d;
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->Fields.toUpper(), "LNAME;FNAME");

    q.open();
    q.SetIndexName(def->Name);
    EXPECT_TRUE(q.isActive()); // the open state is kept
    EXPECT_EQ(orderByOf(q.sql()).toUpper(), "LNAME, FNAME");
    QStringList order;
    for (q.first(); !q.eof(); q.next()) order << q.fieldByName("UniqueKey")->asString();
    EXPECT_EQ(order, (QStringList{"K2", "K3", "K1"}));

    try {
        // Picks a spelling that differs from the real name in letter case alone: Names_Name
        // becomes NAMES_NAME. It must be refused, so the lookup is exact.
        q.SetIndexName(def->Name.toUpper() == def->Name ? def->Name.toLower() : def->Name.toUpper());
        ADD_FAILURE();
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), "IndexName entered is not in IndexDefs.");
    }
    q.SetIndexName("");
    EXPECT_EQ(orderByOf(q.sql()), "");
}

TEST_P(SearchQueryTest, StoredProcedureRunsInATransaction) {
    registerProcedure("tvxtest_Rename", [](Connection &c, Params &p) {
        c.execute("UPDATE Names SET LNAME = :N WHERE UniqueKey = :K", p);
        p.set("Changed", c.scalar("SELECT COUNT(*) FROM Names WHERE LNAME = :N", p));
        // Thrown after the UPDATE, so there is a change to undo.
        if (p.value("Fail").toBool()) throw Error("refused");
    });
    TKvxMSStoredProc sp(nullptr, conn.get());
    // Registered under the bare name; the database and owner prefix must not hinder the lookup.
    sp.StoredProcName = "KvxAdmin.dbo.tvxtest_Rename";
    sp.params().set("K", "K1").set("N", "JONES");
    sp.ExecProc();
    EXPECT_EQ(sp.params().value("Changed").toInt(), 1);
    // A failure rolls the whole procedure back.
    sp.params().set("K", "K2").set("Fail", true);
    // N is still JONES from the first call, so without the rollback K2 would now read JONES
    // instead of ADAMS.
    EXPECT_THROW(sp.ExecProc(), Error);
    EXPECT_EQ(conn->scalar("SELECT LNAME FROM Names WHERE UniqueKey = 'K2'").toString(), "ADAMS");
    sp.StoredProcName = "nosuch_proc";
    EXPECT_THROW(sp.ExecProc(), Error);
}

INSTANTIATE_TEST_SUITE_P(Backends, SearchQueryTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);

TEST(PostgresLogin, RefusedLoginNamesTheServer) {
    if (tvxtest::backends().size() < 2) GTEST_SKIP() << "no PostgreSQL server given";
    Connection c;
    c.setConnectionString(tvxtest::pgServer() + ";Server Database=no_such_database_xyz;Initial Catalog=Jail;Backend=PostgreSQL");
    try {
        c.open();
        FAIL();
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains("Cannot connect to PostgreSQL database 'no_such_database_xyz'")) << e.what();
    }
    EXPECT_FALSE(c.isOpen());
}
