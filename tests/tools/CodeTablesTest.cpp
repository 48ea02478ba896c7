#include "CodeTables.h"
#include "SiteBuilder.h"
#include "platform/db/Connection.h"
#include "support/TestSite.h"
#include <QTextStream>
#include <gtest/gtest.h>

using db::Backend;

namespace {

class CodeTablesTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        jail = site->open("JAIL");
        cfg = site->open("CFG");
    }
    int count(db::Connection &c, const QString &sql) { return c.scalar(sql).toInt(); }
    // The load's error text; empty when it loaded.
    QString loadError(const QString &text) {
        try {
            site::loadCodeTables(site->siteDir(), text, "test.txt");
        } catch (const db::Error &e) {
            return e.message();
        }
        return {};
    }
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<db::Connection> jail, cfg;
};

} // namespace

TEST_P(CodeTablesTest, TheDemoSetLoadsOnceAndKeepsTheSitesChanges) {
    const int added = site::loadCodeTables(site->siteDir(), site::demoCodeTables(), "demo-codes.txt");
    EXPECT_GT(added, 100);
    EXPECT_EQ(count(*cfg, "SELECT COUNT(*) FROM CFGAGNCY WHERE IS_PRIMARY = 1"), 1);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CFGFACI"), 1);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CFGDORMS WHERE FACILITYID = 'HCDC'"), 3);
    // Beds and containers point at the rows the file names, not at made-up counters.
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CfgBed B INNER JOIN CfgCell C ON C.CellKey = B.CellKey "
                           "AND C.CellNo = B.CellNo"),
              count(*jail, "SELECT COUNT(*) FROM CfgBed"));
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CfgBed B INNER JOIN CfgCell C ON C.CellKey = B.CellKey "
                           "WHERE C.CellNo = 'A201'"),
              4);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CFGPROPC P INNER JOIN CFGPROPL L ON L.LOCKEY = P.LOCKEY "
                           "AND L.LOCATIONCODE = P.LOCATIONCODE"),
              9);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CfgCell WHERE UniqueKey IS NULL OR UniqueKey = ''"), 0);
    // The case bond tab has judge's and officer's bond types to offer.
    EXPECT_EQ(count(*cfg, "SELECT COUNT(*) FROM SharedIni WHERE VariableGroup = 'UserStrings' AND "
                          "VariableId LIKE 'BondJudgeOption%'"),
              4);
    EXPECT_EQ(count(*cfg, "SELECT COUNT(*) FROM SharedIni WHERE VariableGroup = 'UserStrings' AND "
                          "VariableId LIKE 'BondLEOOption%'"),
              2);

    jail->execute("UPDATE CFGFACI SET FACILITYDESC = 'Renamed by the site' WHERE FACILITYID = 'HCDC'");
    QString out;
    QTextStream log(&out);
    EXPECT_EQ(site::loadCodeTables(site->siteDir(), site::demoCodeTables(), "demo-codes.txt", &log), 0);
    EXPECT_TRUE(out.contains("Jail.CFGFACI: 0 rows added")) << out.toStdString();
    EXPECT_EQ(jail->scalar("SELECT FACILITYDESC FROM CFGFACI").toString(), "Renamed by the site");
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CfgBed"), 12);
}

TEST_P(CodeTablesTest, AFaultyFileNamesItsLineAndWritesNothing) {
    const QString good = "[Jail.CFGFACI]\nFACILITYID | FACILITYDESC\nMAIN | Main Jail\n";
    struct Case {
        QString text;
        QString error;
    };
    const QList<Case> cases{
        {good + "[Jail.NOSUCH]\nA\nx\n", "test.txt:6: database Jail has no table NOSUCH"},
        {good + "[Jail.CFGDORMS]\nFACILITYID | DORMCODE; DROP TABLE CFGFACI\nMAIN | A\n",
         "test.txt:6: table CFGDORMS has no column DORMCODE; DROP TABLE CFGFACI"},
        {good + "[Jail.CFGPROPL]\nLOCKEY | LOCATIONCODE\n7 | X\n",
         "test.txt:6: CFGPROPL.LOCKEY is a counter the database fills"},
        {good + "[Jail.CFGDORMS] key FACILITYID, DORMCODE\nFACILITYID | DORMCODE\nMAIN\n",
         "test.txt:6: 1 values for 2 columns"},
        {good + "[Jail.CfgBed] key CellNo\nCellKey | CellNo\n@CfgCell.CellKey(CellNo=Z9) | Z9\n",
         "test.txt:6: @CfgCell.CellKey(CellNo=Z9) matches 0 rows, not one"},
        {"MAIN | Main\n", "test.txt:1: a row before the first [Database.Table]"},
        {"[Nowhere.CFGFACI]\nFACILITYID\nX\n", "test.txt:3: no logical database Nowhere"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(loadError(c.text), c.error) << c.text.toStdString();
        EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CFGFACI"), 0) << c.text.toStdString();
    }
    // A value is only ever a value.
    EXPECT_EQ(loadError("[Jail.CFGFACI]\nFACILITYID | FACILITYDESC\nO'HARA | x'); DELETE FROM CFGFACI; --\n"),
              "");
    EXPECT_EQ(jail->scalar("SELECT FACILITYDESC FROM CFGFACI WHERE FACILITYID = 'O''HARA'").toString(),
              "x'); DELETE FROM CFGFACI; --");
}

TEST_P(CodeTablesTest, TheSiteCommandLoadsCodes) {
    QString out, err;
    QTextStream o(&out), e(&err);
    EXPECT_EQ(site::runCommand({"codes", "--site", site->siteDir(), "--demo"}, o, e), 0) << err.toStdString();
    o.flush();
    EXPECT_TRUE(out.contains("Code tables loaded:")) << out.toStdString();
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CFGFACI"), 1);
    EXPECT_EQ(site::runCommand({"codes", "--site", site->siteDir()}, o, e), 2);
    EXPECT_EQ(site::runCommand(
                  {"codes", "--site", site->siteDir(), "--file", site->siteDir() + "/missing.txt"}, o, e),
              1);
}

TEST_P(CodeTablesTest, TheSiteCommandTurnsSigningOnAndOffAndNamesTheSignedPrintouts) {
    QString out, err;
    QTextStream o(&out), e(&err);
    auto setting = [&] {
        return cfg->rows("SELECT VariableValue FROM SharedIni WHERE VariableGroup = 'JailReports' AND "
                         "VariableId = 'CaptureSignatures'");
    };
    EXPECT_EQ(site::runCommand({"signing", "--site", site->siteDir()}, o, e), 2);
    EXPECT_TRUE(setting().isEmpty());
    ASSERT_EQ(site::runCommand({"signing", "--site", site->siteDir(), "--on"}, o, e), 0) << err.toStdString();
    o.flush();
    EXPECT_TRUE(out.contains("No printout is configured for signatures")) << out.toStdString();
    site::loadCodeTables(site->siteDir(), site::demoCodeTables(), "demo-codes.txt");
    for (const char *level : {"--off", "--on"}) {
        out.clear();
        ASSERT_EQ(site::runCommand({"signing", "--site", site->siteDir(), level}, o, e), 0)
            << err.toStdString();
        o.flush();
        const auto rows = setting();
        ASSERT_EQ(rows.size(), 1) << level;
        EXPECT_EQ(rows[0][0].toString(), QLatin1String(level) == QLatin1String("--on") ? "1" : "0");
        EXPECT_TRUE(out.contains("Property Report (6)")) << out.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CodeTablesTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
