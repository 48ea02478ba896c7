/*
 * Checks the loading of code tables into a site's databases, both directly through
 * loadCodeTables() and through the site command. Every test gets a site of its own and runs once
 * per database backend. Loads go by the site's folder, while the results are read back over
 * separate JAIL and CFG connections, so the tests see what was really stored. Several tests load
 * twice, to show that a repeated load adds nothing and keeps what the site has changed.
 */
#include "CodeTables.h"
#include "SiteBuilder.h"
#include "foundation/data/JailLib.h"
#include "platform/db/Connection.h"
#include "support/TestSite.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    // The query must give a single number, as the first value of its first row is what counts.
    int count(db::Connection &c, const QString &sql) { return c.scalar(sql).toInt(); }
    // The load's error text; empty when it loaded.
    QString loadError(const QString &text) {
        try {
            // Just db::Error is turned into text; an exception of another type leaves the helper
            // and fails the test.
            site::loadCodeTables(site->siteDir(), text, "test.txt");
        } catch (const db::Error &e) {
            return e.message();
        }
        return {};
    }
    // Declared before the connections, so it is destroyed after them and the site outlives its
    // open connections.
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<db::Connection> jail, cfg;
};

} // namespace

// Loads the demo set, checks that its rows refer to each other properly, then changes one row and
// loads again to show that the second load leaves it alone.
TEST_P(CodeTablesTest, TheDemoSetLoadsOnceAndKeepsTheSitesChanges) {
    // The result is the number of rows added, which is why the same call below must give 0.
    const int added = site::loadCodeTables(site->siteDir(), site::demoCodeTables(), "demo-codes.txt");
    EXPECT_GT(added, 100);
    EXPECT_EQ(count(*cfg, "SELECT COUNT(*) FROM CFGAGNCY WHERE IS_PRIMARY = 1"), 1);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CFGFACI"), 1);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CFGDORMS WHERE FACILITYID = 'HCDC'"), 3);
    // Beds and containers point at the rows the file names, not at made-up counters.
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CfgBed B INNER JOIN CfgCell C ON C.CellKey = B.CellKey "
                           "AND C.CellNo = B.CellNo"),
              count(*jail, "SELECT COUNT(*) FROM CfgBed"));
    // The join goes through CellKey alone, so the four beds prove that the key stored with each
    // bed is really that of cell A201.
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

    // The changed column is a description, not the key, so the second load must recognise the row
    // by its key and neither overwrite nor double it.
    jail->execute("UPDATE CFGFACI SET FACILITYDESC = 'Renamed by the site' WHERE FACILITYID = 'HCDC'");
    QString out;
    QTextStream log(&out);
    EXPECT_EQ(site::loadCodeTables(site->siteDir(), site::demoCodeTables(), "demo-codes.txt", &log), 0);
    EXPECT_TRUE(out.contains("Jail.CFGFACI: 0 rows added")) << out.toStdString();
    EXPECT_EQ(jail->scalar("SELECT FACILITYDESC FROM CFGFACI").toString(), "Renamed by the site");
    // Twelve beds after two loads: a load that failed to recognise its own rows would have left
    // more.
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CfgBed"), 12);
}

// Each faulty text must give its exact message and leave CFGFACI empty. The cases share one
// database, so a row left behind by one case would also fail those after it.
TEST_P(CodeTablesTest, AFaultyFileNamesItsLineAndWritesNothing) {
    const QString good = "[Jail.CFGFACI]\nFACILITYID | FACILITYDESC\nMAIN | Main Jail\n";
    struct Case {
        QString text;
        QString error;
    };
    // The column heading with a statement in it is looked up whole as a column name and refused.
    // The bed case uses a reference, which must match exactly one row: no cell Z9 exists, so it
    // matches 0.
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
        // The texts that start with the correct section would have added one row, so 0 shows that
        // the whole load is undone and not just the faulty section.
        EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CFGFACI"), 0) << c.text.toStdString();
    }
    // A value is only ever a value.
    EXPECT_EQ(loadError("[Jail.CFGFACI]\nFACILITYID | FACILITYDESC\nO'HARA | x'); DELETE FROM CFGFACI; --\n"),
              "");
    // The doubled quote is SQL's way to write O'HARA. Finding the row with its description intact
    // shows that the quote and the statement in the file were stored as text.
    EXPECT_EQ(jail->scalar("SELECT FACILITYDESC FROM CFGFACI WHERE FACILITYID = 'O''HARA'").toString(),
              "x'); DELETE FROM CFGFACI; --");
}

// The exit codes tell the outcomes apart: 0 for a load, 2 when neither the demo set nor a file is
// asked for, and 1 when the named file does not exist.
TEST_P(CodeTablesTest, TheSiteCommandLoadsCodes) {
    QString out, err;
    QTextStream o(&out), e(&err);
    EXPECT_EQ(site::runCommand({"codes", "--site", site->siteDir(), "--demo"}, o, e), 0) << err.toStdString();
    // The stream may still hold text back, so it is flushed before the string is examined.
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
    // Gives the rows instead of the value, so that a missing setting differs from one that is off
    // and a doubled one shows up.
    auto setting = [&] {
        return cfg->rows("SELECT VariableValue FROM SharedIni WHERE VariableGroup = 'JailReports' AND "
                         "VariableId = 'CaptureSignatures'");
    };
    // Without --on or --off the command is refused, and the next check shows that it wrote no
    // setting.
    EXPECT_EQ(site::runCommand({"signing", "--site", site->siteDir()}, o, e), 2);
    EXPECT_TRUE(setting().isEmpty());
    // Run before any codes are loaded, so no printout is set up for signatures yet and the command
    // must say so while still succeeding.
    ASSERT_EQ(site::runCommand({"signing", "--site", site->siteDir(), "--on"}, o, e), 0) << err.toStdString();
    o.flush();
    EXPECT_TRUE(out.contains("No printout is configured for signatures")) << out.toStdString();
    site::loadCodeTables(site->siteDir(), site::demoCodeTables(), "demo-codes.txt");
    // The row exists since the first --on, so both passes must change it in place: one row each
    // time, holding 0 and then 1.
    for (const char *level : {"--off", "--on"}) {
        // Emptied for each pass, so that the printout named by --off cannot satisfy the check for
        // --on.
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

// The demo set names the incident report's signers in JailConfig.Ini and captions the signing
// boxes by the signer alone ("Inmate signature:"). A site made before gets what it lacks from
// the command: its own options and rows it changed stay, earlier demo captions are brought up to
// date, and a second run changes nothing.
TEST_P(CodeTablesTest, TheDemoSettingsNameTheSignersAndKeepWhatTheSiteChanged) {
    const QString folder = QFileInfo(site->iniPath()).absolutePath() + QLatin1Char('/');
    // Finds the file whatever the case of its name, because the test writes it as jailconfig.ini
    // and a file system may tell the two spellings apart. The two fallback texts keep a missing
    // file and a missing option distinct from an option that is present but empty.
    const auto label = [&](const char *key) {
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.ini")}, QDir::Files);
        QString name;
        for (const QString &f : files)
            if (f.compare(QLatin1String("JailConfig.Ini"), Qt::CaseInsensitive) == 0) name = f;
        return name.isEmpty() ? QStringLiteral("(no file)")
                              : ReadJailIniFileStr(folder, name, QStringLiteral("REPORTS"),
                                                   QLatin1String(key), QStringLiteral("Not Applicable"));
    };
    const auto caption = [&](const char *key) {
        return cfg
            ->scalar(QStringLiteral("SELECT Caption FROM CfgSignatureFields WHERE UniqueKey = :K"),
                     {{QStringLiteral("K"), QLatin1String(key)}})
            .toString()
            .trimmed();
    };
    // Returns what the command printed, so that the first and second run can be compared by their
    // reported counts.
    const auto codesDemo = [&] {
        QString out, err;
        QTextStream o(&out), e(&err);
        EXPECT_EQ(site::runCommand({"codes", "--site", site->siteDir(), "--demo"}, o, e), 0)
            << err.toStdString();
        o.flush();
        return out;
    };
    // A site made with an earlier demo set: its captions, one of them changed by the site, and
    // local options of its own (a signer renamed, one left off, another section).
    cfg->execute(
        "INSERT INTO CfgSignatureFields (UniqueKey, ReportTypeFKey, Pos, Caption, SignatureType) VALUES "
        "('DemoSigField01-1', 1, 1, 'Inmate Signature', 1), "
        "('DemoSigField01-2', 1, 2, 'Officer Signature', 2), "
        "('DemoSigField06-1', 6, 1, 'Arrestee', 1)");
    {
        // Written in lower case on purpose of the check: the command has to add its options to
        // this file, whatever the spelling of its name.
        QFile ini(folder + QStringLiteral("jailconfig.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The Lieutenant option is present with an empty value. That counts as the site's choice,
        // so it must stay empty and not receive the demo label.
        ini.write("[GUI]\nShowWarningLabels=0\n\n[REPORTS]\nSupervisorSignatureLabel=Watch Commander\n"
                  "LieutenantSignatureLabel=\n");
    }
    const QString first = codesDemo();
    const struct {
        const char *key, *label;
    } labels[] = {{"ReportingOfficerSignatureLabel", "Reporting Officer"},
                  {"SupervisorSignatureLabel", "Watch Commander"},
                  {"SecuritySergeantSignatureLabel", "Security Sergeant"},
                  {"ShiftCommanderSignatureLabel", "Shift Commander"},
                  {"LieutenantSignatureLabel", ""},
                  {"DivisionCommanderSignatureLabel", "Division Commander"},
                  {"DepartmentDirectorSignatureLabel", "Jail Administrator"},
                  {"BureauSupervisorSignatureLabel", "Bureau Supervisor Review:"}};
    for (const auto &l : labels)
        EXPECT_EQ(label(l.key), QLatin1String(l.label)) << l.key;
    // An option in another section must survive the rewriting of the file; the fallback of 1 would
    // show if it had been lost.
    EXPECT_EQ(ReadJailIniFileStr(folder, QStringLiteral("jailconfig.ini"), QStringLiteral("GUI"),
                                 QStringLiteral("ShowWarningLabels"), QStringLiteral("1")),
              "0");
    // The two old demo captions lose the word Signature, Arrestee stays as the site's own wording,
    // and the rows that were not inserted above, such as DemoSigField06-2, are added.
    const struct {
        const char *key, *caption;
    } captions[] = {{"DemoSigField01-1", "Inmate"},   {"DemoSigField01-2", "Officer"},
                    {"DemoSigField06-1", "Arrestee"}, {"DemoSigField06-2", "Officer"},
                    {"DemoSigField10-1", "Inmate"},   {"DemoSigField39-2", "Officer"}};
    for (const auto &c : captions)
        EXPECT_EQ(caption(c.key), QLatin1String(c.caption)) << c.key;
    EXPECT_EQ(cfg->scalar("SELECT COUNT(*) FROM CfgSignatureFields WHERE Caption LIKE '%Signature%'").toInt(),
              0);
    // Eight labels are checked above and the file already held two of them, Supervisor and
    // Lieutenant, which leaves six to add.
    EXPECT_TRUE(first.contains("6 options added")) << first.toStdString();
    // Run again: nothing more to add or change.
    const QString second = codesDemo();
    EXPECT_TRUE(second.contains("0 options added")) << second.toStdString();
    // Arrestee still differs from the demo caption, so a count of 0 shows that it is not taken for
    // an outdated one.
    EXPECT_TRUE(second.contains("brought up to date: 0")) << second.toStdString();
    EXPECT_EQ(label("SupervisorSignatureLabel"), "Watch Commander");
    EXPECT_EQ(caption("DemoSigField06-1"), "Arrestee");
}

// A new demo site gets the whole JailConfig.Ini, with its comments.
TEST_P(CodeTablesTest, ANewDemoSiteGetsTheDemoJailConfig) {
    QString out, err;
    QTextStream o(&out), e(&err);
    ASSERT_EQ(site::runCommand({"codes", "--site", site->siteDir(), "--demo"}, o, e), 0) << err.toStdString();
    QFile ini(QFileInfo(site->iniPath()).absolutePath() + QStringLiteral("/JailConfig.Ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    // A leading semicolon marks a comment line, so the file was written with its comments and not
    // merely as a list of options.
    EXPECT_TRUE(text.startsWith(QLatin1Char(';'))) << text.toStdString();
    EXPECT_TRUE(text.contains("ReportingOfficerSignatureLabel=Reporting Officer")) << text.toStdString();
    // No caption was changed beforehand, so all eight rows carry one of the two demo captions.
    EXPECT_EQ(
        cfg->scalar("SELECT COUNT(*) FROM CfgSignatureFields WHERE Caption IN ('Inmate', 'Officer')").toInt(),
        8);
}

// The backends come from the test support code, and backendName supplies the suffix that tells the
// runs apart in the test names.
INSTANTIATE_TEST_SUITE_P(Backends, CodeTablesTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
