// A site made before the movement table took the transport columns (jail schema 8: DEST of 60
// characters, no judge, vehicle, city, state or transport flag) is upgraded in place: its old rows
// stay, and a destination of the full 75 characters is stored and read back whole.
#include "SiteBuilder.h"
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"
#include "support/QtPrint.h"
#include "support/TestSite.h"
#include <QTextStream>
#include <gtest/gtest.h>

using db::Backend;

namespace {

const char *const kJailVersion8Move = R"(database Jail
version 8
table TVXMOVE
  BOOKNO         varchar(15)
  MOVENO         varchar(15)
  MOVEINT        int
  KORVID         varchar(15)
  MOVETYPE       varchar(1)
  DATE           datetime
  TIME           datetime
  SCHMOVDATE     datetime
  SCHMOVTIME     datetime
  APPROX_AGE     int
  DEST           varchar(60)
  COMMENTS       memo
  COURT          varchar(60)
  FACICODE       varchar(10)
  FACILITY       varchar(45)
  CELLKEY        int
  CELLNO         varchar(45)
  MOVELINK       varchar(22)
  FK_DISPO       varchar(22)
  CreatedByFKey  varchar(22)
  FIRSTAPPEAR    bit default 0
  MOVEUPDATE     bit default 0
  CANCELED       bit default 0
  COMPLETE       bit default 0
  RELEASED       bit default 0
  UNIQUEKEY      varchar(22) not null
  primary key (UNIQUEKEY)
  unique index TVXMOVE_Number (BOOKNO, MOVEINT)
)";

class MoveTableUpgradeTest : public ::testing::TestWithParam<Backend> {};

TEST_P(MoveTableUpgradeTest, OldSiteUpgradedStoresAFullLengthDestination) {
    tvxtest::TestSite site(GetParam());
    auto jail = site.open("JAIL");
    // Put the site back to schema 8 with the movement table as that version made it.
    jail->execute("DROP TABLE TVXMOVE");
    jail->execute("UPDATE SchemaInfo SET Version = 8 WHERE DatabaseName = 'Jail'");
    db::buildSchema(*jail, db::parseSchema(QString::fromLatin1(kJailVersion8Move)));
    const QStringList before = jail->tableColumns("TVXMOVE");
    ASSERT_FALSE(before.contains("JUDGE", Qt::CaseInsensitive));
    const QString oldDest(60, QLatin1Char('o'));
    jail->execute("INSERT INTO TVXMOVE (BOOKNO, MOVEINT, DEST, UNIQUEKEY) VALUES ('B1', 1, :D, 'OLD')",
                  {{"D", oldDest}});

    QString log, err;
    QTextStream out(&log), errs(&err);
    ASSERT_EQ(site::runCommand({"upgrade", "--site", site.siteDir()}, out, errs), 0) << s(err);
    jail = site.open("JAIL");
    EXPECT_GT(jail->scalar("SELECT Version FROM SchemaInfo WHERE DatabaseName = 'Jail'").toInt(), 8);

    const QString dest = QStringLiteral("Move To Cell - ") + QString(60, QLatin1Char('x'));
    ASSERT_EQ(dest.size(), 75);
    jail->execute(
        "INSERT INTO TVXMOVE (BOOKNO, MOVEINT, DEST, JUDGE, VEHICLE, CITY, STATE, TRANSREQ, UNIQUEKEY) "
        "VALUES ('B1', 2, :D, 'J', 'V', 'C', 'ST', 1, 'NEW')",
        {{"D", dest}});
    EXPECT_EQ(jail->scalar("SELECT DEST FROM TVXMOVE WHERE UNIQUEKEY = 'NEW'").toString(), dest);
    EXPECT_EQ(jail->scalar("SELECT DEST FROM TVXMOVE WHERE UNIQUEKEY = 'OLD'").toString(), oldDest);
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM TVXMOVE WHERE TRANSREQ = 1 AND STATE = 'ST'").toInt(), 1);
}

// A site whose movement city holds 10 characters (jail schema 15) is upgraded to hold a court's
// whole city of 30: old rows stay, the longer name is stored and read back whole.
TEST_P(MoveTableUpgradeTest, OldSiteUpgradedStoresACourtsWholeCity) {
    tvxtest::TestSite site(GetParam());
    site::loadSchemas();
    auto jail = site.open("JAIL");
    db::DatabaseDef old;
    for (const db::DatabaseDef &d : db::registeredSchemas())
        if (d.name.compare("Jail", Qt::CaseInsensitive) == 0) old = d;
    ASSERT_FALSE(old.name.isEmpty());
    old.version = 15;
    const db::TableDef *move = old.table("TVXMOVE");
    ASSERT_NE(move, nullptr);
    old.tables = {*move};
    for (db::ColumnDef &c : old.tables[0].columns)
        if (c.name == "CITY") c.size = 10;
    jail->execute("DROP TABLE TVXMOVE");
    jail->execute("UPDATE SchemaInfo SET Version = 15 WHERE DatabaseName = 'Jail'");
    db::buildSchema(*jail, old);
    // PostgreSQL's text type has no length: a site made with varchar(10) is what refused.
    if (GetParam() == Backend::PostgreSQL)
        jail->execute("ALTER TABLE jail.tvxmove ALTER COLUMN city TYPE varchar(10)");
    jail->execute(
        "INSERT INTO TVXMOVE (BOOKNO, MOVEINT, CITY, UNIQUEKEY) VALUES ('B1', 1, 'SPRINGFLD', 'OLD')");

    QString log, err;
    QTextStream out(&log), errs(&err);
    ASSERT_EQ(site::runCommand({"upgrade", "--site", site.siteDir()}, out, errs), 0) << s(err);
    jail = site.open("JAIL");
    EXPECT_GE(jail->scalar("SELECT Version FROM SchemaInfo WHERE DatabaseName = 'Jail'").toInt(), 16);
    if (GetParam() == Backend::SQLite) {
        EXPECT_EQ(
            jail->scalar("SELECT type FROM pragma_table_info('TVXMOVE') WHERE name = 'CITY'").toString(),
            "VARCHAR(30)");
    }
    const QString city = QStringLiteral("NORTH SPRINGFIELD HEIGHTS EAST");
    ASSERT_EQ(city.size(), 30);
    jail->execute("INSERT INTO TVXMOVE (BOOKNO, MOVEINT, CITY, UNIQUEKEY) VALUES ('B1', 2, :C, 'NEW')",
                  {{"C", city}});
    EXPECT_EQ(jail->scalar("SELECT CITY FROM TVXMOVE WHERE UNIQUEKEY = 'NEW'").toString(), city);
    EXPECT_EQ(jail->scalar("SELECT CITY FROM TVXMOVE WHERE UNIQUEKEY = 'OLD'").toString(), "SPRINGFLD");
}

INSTANTIATE_TEST_SUITE_P(Backends, MoveTableUpgradeTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
