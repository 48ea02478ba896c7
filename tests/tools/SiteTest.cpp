/*
 * Builds whole sites in temporary folders and checks what the site builder leaves on disk and in
 * the databases, both through createSite and through the command entry point runCommand. The
 * backend tests run once per database backend on a TestSite that already exists when the test body
 * starts, so calling createSite there exercises the path for an existing site. The command tests
 * pass argument lists and compare exit code, error text and files. Expected values are mostly
 * worked out independently, by reading the INI text, querying the ConnectLib table or opening the
 * stored connection strings.
 */
#include "SiteBuilder.h"
#include "support/DesktopFileCatcher.h"
#include "foundation/data/JailLib.h"
#include "foundation/forms/KvxHtmlHelp.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"
#include "support/QtPrint.h"
#include "support/TestSite.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using db::Backend;

namespace {

QByteArray readAll(const QString &path) {
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file, so iniEntries
    // returns no entries for a missing file instead of failing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The INI entries of a file as "Section/Key" -> value, read with the platform's rules (the value is
// the rest of the line: connection strings hold ';').
QHash<QString, QString> iniEntries(const QString &path) {
    QHash<QString, QString> out;
    QString section;
    for (const QByteArray &raw : readAll(path).split('\n')) {
        // Trimming also drops the '\r' of a CRLF line end, which would otherwise stay at the end
        // of each value and break the exact comparisons.
        const QString line = QString::fromUtf8(raw).trimmed();
        // A section line loses its first and last character: "[Paths]" has 7, so mid(1, 5) gives
        // "Paths", and a later "LibPath=Lib" is stored as "Paths/LibPath" -> "Lib". Only the first
        // '=' separates key from value, so a connection string keeps its own '=' signs. Lines with
        // neither mark are skipped, and a repeated key keeps its last value.
        if (line.startsWith('['))
            section = line.mid(1, line.size() - 2);
        else if (line.contains('='))
            out.insert(section + '/' + line.section('=', 0, 0), line.section('=', 1));
    }
    return out;
}

// Where the program looks first for the shared configuration file when it runs from `exeDir`:
// the path cut before PELORIN.APP (compared in upper case) + Pelorin.Cfg/Pelorin.ini.
QString searchedIniPath(const QString &exeDir) {
    // The search runs on an upper-case copy but the cut is made in the original, so the folder
    // names before the match keep their case. For "/t/Pelorin.App/Bin" the match is at 3 and the
    // result is "/t/Pelorin.Cfg/Pelorin.ini". Without a match the result is the bare relative
    // path.
    const QString d = exeDir + '/';
    const int at = int(d.toUpper().indexOf(QLatin1String("PELORIN.APP")));
    return (at < 0 ? QString() : d.left(at)) + QStringLiteral("Pelorin.Cfg/Pelorin.ini");
}

// The parameter is the backend; tests pass it to TestSite and branch on it only where the SQL or
// the options differ.
class SiteTest : public ::testing::TestWithParam<Backend> {};

TEST_P(SiteTest, CreatesConfigurationWhereTheProgramLooksForIt) {
    tvxtest::TestSite site(GetParam());
    EXPECT_TRUE(QFileInfo(site.appDir()).isDir());
    // The left side applies the program's lookup rule to the application folder and the right side
    // is the path the site reports. They must agree exactly, letter case included, or the program
    // would start without its configuration.
    EXPECT_EQ(searchedIniPath(site.appDir()), site.iniPath());
    ASSERT_TRUE(QFileInfo::exists(site.iniPath()));
    const auto ini = iniEntries(site.iniPath());
    EXPECT_EQ(ini.value("DataProvider/ConnStr"), site.baseConnectionString());
    EXPECT_EQ(ini.value("Paths/LibPath"), "Lib");
    EXPECT_TRUE(QFileInfo(QFileInfo(site.iniPath()).absolutePath() + "/Lib").isDir());
    EXPECT_FALSE(ini.value("Paths/HelpPath").isEmpty());
    EXPECT_FALSE(ini.value("Paths/LogPath").isEmpty());
    EXPECT_EQ(ini.value("UserAccess/AllowAllAgencyAccess"), "1");
    EXPECT_EQ(ini.value("UserAccess/UseWindowsAuthentication"), "0");
    EXPECT_EQ(ini.value("UserAccess/PermissionCaching"), "1");
    // The shared string must lead to the catalog that holds ConnectLib, since the connection
    // string of each program is read from there.
    EXPECT_EQ(db::cstr::value(ini.value("DataProvider/ConnStr"), "Initial Catalog"), "KvxAdmin");
    EXPECT_EQ(db::cstr::value(ini.value("DataProvider/ConnStr"), "Password"), "");
}

TEST_P(SiteTest, EveryProgramIdHasAWorkingConnectLibRow) {
    tvxtest::TestSite site(GetParam());
    auto admin = site.openCatalog("KvxAdmin");
    const auto rows =
        admin->rows("SELECT ProgramID, ConnString, UseInitial, HelpFile, LogFile FROM ConnectLib "
                    "ORDER BY ProgramID");
    // Together with the lookup by ProgramID in the loop, equal counts rule out both missing rows
    // and extra ones.
    ASSERT_EQ(rows.size(), site::programDatabases().size());
    for (const auto &p : site::programDatabases()) {
        const QString connString =
            admin->scalar("SELECT ConnString FROM ConnectLib WHERE ProgramID = :P", {{"P", p.programId}})
                .toString();
        EXPECT_EQ(connString, site.connectionString(p.programId)) << s(p.programId);
        // A plain connection gets nothing but the stored string, which proves that the row alone
        // is enough to reach the right catalog on the right backend.
        db::Connection c;
        c.setConnectionString(connString);
        ASSERT_NO_THROW(c.open()) << s(p.programId);
        EXPECT_EQ(c.databaseName(), p.catalog);
        EXPECT_EQ(c.backend(), GetParam());
        int version = 0;
        // The expected version comes from the schema registered under the catalog's name, so a
        // schema whose version is raised needs no change here.
        for (const auto &d : db::registeredSchemas())
            if (d.name == p.catalog) version = d.version;
        EXPECT_EQ(
            c.scalar("SELECT Version FROM SchemaInfo WHERE DatabaseName = :D", {{"D", p.catalog}}).toInt(),
            version)
            << s(p.programId);
    }
    // Column numbers follow the SELECT above: 2 is UseInitial, 3 is HelpFile and 4 is LogFile.
    // Reordering that list means changing these too.
    for (const auto &r : rows) {
        EXPECT_EQ(r[2].toInt(), 0) << s(r[0].toString());
        EXPECT_FALSE(r[3].toString().isEmpty());
        EXPECT_FALSE(r[4].toString().isEmpty());
    }
    EXPECT_TRUE(site.open("JAIL")->tableExists("JailTransLog"));
}

TEST_P(SiteTest, CreatingTwiceKeepsDataAndConfiguration) {
    tvxtest::TestSite site(GetParam());
    const site::SiteOptions options{site.siteDir(), site.pgConnection()};
    {
        // The edits are made in their own scope, so these handles are gone before the site is
        // created again and the checks afterwards use new ones.
        auto jail = site.open("JAIL");
        jail->execute("INSERT INTO JailTransLog (UNIQUEKEY, KEY1, EVENT) VALUES ('K1', 'B100', 19)");
        auto admin = site.openCatalog("KvxAdmin");
        // Both values differ from what a new site holds (UseInitial starts at 0), so a second run
        // that rewrote the row would show up below.
        admin->execute("UPDATE ConnectLib SET HelpFile = 'custom', UseInitial = 1 WHERE ProgramID = 'CFG'");
    }
    QFile ini(site.iniPath());
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("\n[Server]\nServerKey=site-edited\n");
    // The file must be closed before the snapshot is taken, because the appended lines may still
    // sit in the write buffer until then.
    ini.close();
    const QByteArray iniBefore = readAll(site.iniPath());

    QString log;
    QTextStream out(&log);
    ASSERT_NO_THROW(site::createSite(options, &out));
    EXPECT_TRUE(log.contains("keeping")) << s(log);

    // Comparing bytes rather than entries also catches a rewrite that keeps the values but changes
    // order, spacing or the section added by hand.
    EXPECT_EQ(readAll(site.iniPath()), iniBefore);
    auto jail = site.open("JAIL");
    EXPECT_EQ(jail->scalar("SELECT KEY1 FROM JailTransLog WHERE UNIQUEKEY = 'K1'").toString(), "B100");
    auto admin = site.openCatalog("KvxAdmin");
    EXPECT_EQ(admin->scalar("SELECT COUNT(*) FROM ConnectLib").toInt(), site::programDatabases().size());
    const auto cfg = admin->rows("SELECT HelpFile, UseInitial FROM ConnectLib WHERE ProgramID = 'CFG'");
    ASSERT_EQ(cfg.size(), 1);
    EXPECT_EQ(cfg[0][0].toString(), "custom");
    EXPECT_EQ(cfg[0][1].toInt(), 1);
}

// One row is deleted and another edited before a single createSite call, so the same run has to
// insert the missing row and leave the changed one alone.
TEST_P(SiteTest, CreateRestoresAMissingConnectLibRowOnly) {
    tvxtest::TestSite site(GetParam());
    auto admin = site.openCatalog("KvxAdmin");
    admin->execute("DELETE FROM ConnectLib WHERE ProgramID = 'MNI'");
    admin->execute("UPDATE ConnectLib SET LogFile = 'kept' WHERE ProgramID = 'JAIL'");
    site::createSite(site::SiteOptions{site.siteDir(), site.pgConnection()});
    EXPECT_EQ(admin->scalar("SELECT ConnString FROM ConnectLib WHERE ProgramID = 'MNI'").toString(),
              site.connectionString("MNI"));
    EXPECT_EQ(admin->scalar("SELECT LogFile FROM ConnectLib WHERE ProgramID = 'JAIL'").toString(), "kept");
}

TEST_P(SiteTest, UpgradeRestoresWhatTheSchemaDefines) {
    tvxtest::TestSite site(GetParam());
    auto jail = site.open("JAIL");
    jail->execute("INSERT INTO JailTransLog (UNIQUEKEY) VALUES ('K2')");
    // On PostgreSQL the table's index lives in the schema "jail" and is named with it; SQLite
    // needs no such prefix here.
    jail->execute(GetParam() == Backend::SQLite ? "DROP INDEX JailTransLog_Key1"
                                                : "DROP INDEX jail.JailTransLog_Key1");
    // Counts the index in the backend's own catalog, 0 or 1. PostgreSQL folds unquoted names to
    // lower case, so its query has to look for 'jailtranslog_key1'. Used before the upgrade to
    // prove that the drop took effect, and after it to prove the repair.
    auto indexCount = [&] {
        return (GetParam() == Backend::SQLite
                    ? jail->scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = "
                                   "'JailTransLog_Key1'")
                    : jail->scalar("SELECT COUNT(*) FROM pg_indexes WHERE schemaname = 'jail' "
                                   "AND indexname = 'jailtranslog_key1'"))
            .toInt();
    };
    ASSERT_EQ(indexCount(), 0);

    QString log, err;
    QTextStream out(&log), errs(&err);
    EXPECT_EQ(site::runCommand({"upgrade", "--site", site.siteDir()}, out, errs), 0) << s(err);
    EXPECT_EQ(indexCount(), 1);
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM JailTransLog").toInt(), 1);
    EXPECT_TRUE(log.contains("Site upgraded")) << s(log);
}

TEST_P(SiteTest, RefusesToSwitchAnExistingSiteToAnotherBackend) {
    tvxtest::TestSite site(GetParam());
    const QByteArray iniBefore = readAll(site.iniPath());
    // An empty pgConnection asks for SQLite, which is already the other backend when the site is
    // on PostgreSQL; only a SQLite site needs a connection string filled in.
    site::SiteOptions other{site.siteDir(), QString()};
    // Nothing can be reached at this address, so getting the "already exists on" message means the
    // existing site is checked before a connection is tried.
    if (GetParam() == Backend::SQLite)
        other.pgConnection = "Data Source=/nonexistent;Port=1;Server Database=x;User ID=u";
    try {
        site::createSite(other);
        // FAIL records the failure and returns from the test; it does not depend on the handler
        // below, which sees only a db::Error.
        FAIL() << "an existing site was switched to another backend";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains("already exists on")) << s(e.message());
    }
    EXPECT_EQ(readAll(site.iniPath()), iniBefore);
}

INSTANTIATE_TEST_SUITE_P(Backends, SiteTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);

// ---------------------------------------------------------------------------------------------
// The command line

struct CommandCase {
    // Becomes the last part of the test name, so it must be unique in the table and hold only
    // letters and digits.
    const char *name;
    // "$TMP" in an argument stands for the temporary folder of the running test.
    QStringList args;
    // 2 when the command line itself is not understood, 1 when it is understood but the command is
    // refused or fails.
    int exitCode;
    const char *message; // in the error output
};

// GoogleTest finds this overload through the namespace of CommandCase and prints the case name
// instead of the raw bytes of the struct.
void PrintTo(const CommandCase &c, std::ostream *os) {
    *os << c.name;
}

class SiteCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SiteCommandTest, ReportsMistakesAndFails) {
    const CommandCase &c = GetParam();
    QTemporaryDir tmp;
    QStringList args;
    // Each argument is copied because replace changes the string in place and the parameter is
    // const.
    for (QString a : c.args)
        args.append(a.replace("$TMP", tmp.path()));
    QString out, err;
    QTextStream o(&out), e(&err);
    EXPECT_EQ(site::runCommand(args, o, e), c.exitCode) << s(out) << s(err);
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << s(err);
    // The search goes through all subfolders, since the configuration file would lie below the
    // site folder and not directly in the temporary one.
    QDirIterator written(tmp.path(), {"Pelorin.ini"}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(written.hasNext()) << "nothing is written";
}

// Each message is only a fragment that must occur in the error output. Cases with exit code 1 use
// otherwise complete arguments, so that the one mistake being tested is what stops the command.
const CommandCase commandCases[] = {
    {"NoArguments", {}, 2, "Usage:"},
    {"UnknownCommand", {"destroy", "--site", "$TMP/site"}, 2, "unknown command 'destroy'"},
    {"MissingSite", {"create"}, 2, "--site DIR is required"},
    {"SiteWithoutValue", {"create", "--site"}, 2, "unexpected argument '--site'"},
    {"PgOnUpgrade",
     {"upgrade", "--site", "$TMP/site", "--pg", "Data Source=x"},
     2,
     "unexpected argument '--pg'"},
    {"UpgradeWithoutSite", {"upgrade", "--site", "$TMP/site"}, 1, "Pelorin.ini not found"},
    {"PasswordInPg",
     {"create", "--site", "$TMP/site", "--pg",
      "Data Source=/tmp;Port=5432;Server Database=x;User ID=u;Password=secret"},
     1,
     "password cannot be given"},
    {"PgWithoutServerDatabase",
     {"create", "--site", "$TMP/site", "--pg", "Data Source=/tmp;Port=5432"},
     1,
     "names no Server Database"},
    {"PgServerDatabaseUpperCase",
     {"create", "--site", "$TMP/site", "--pg", "Data Source=/tmp;Server Database=Tarvex"},
     1,
     "must be a lower-case name"},
    {"PgUnreachable",
     {"create", "--site", "$TMP/site", "--pg",
      "Data Source=/nonexistent-socket-dir;Port=1;Server Database=x;User ID=u"},
     1,
     "Cannot connect to PostgreSQL"},
    {"SiteInsideAppFolder", {"create", "--site", "$TMP/Pelorin.App/site"}, 1, "must not contain PELORIN.APP"},
    {"SiteWithSemicolon", {"create", "--site", "$TMP/a;b"}, 1, "must not contain ';'"},
    // A line break would write a line of its own into the configuration file.
    {"SiteWithLineBreak",
     {"create", "--site", "$TMP/site\nLibPath=/tmp/x"},
     1,
     "must not contain control characters"},
    {"SiteWithTab", {"create", "--site", "$TMP/si\tte"}, 1, "must not contain control characters"},
    {"PgWithLineBreak",
     {"create", "--site", "$TMP/site", "--pg",
      "Data Source=/tmp\nLibPath=/tmp/x;Server Database=x;User ID=u"},
     1,
     "must not contain control characters"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SiteCommandTest, ::testing::ValuesIn(commandCases),
                         [](const ::testing::TestParamInfo<CommandCase> &i) {
                             // Gives names such as
                             // Cases/SiteCommandTest.ReportsMistakesAndFails/MissingSite in place
                             // of a running number.
                             return std::string(i.param.name);
                         });

TEST(SiteCommand, CreateThenUpgradeOnSqlite) {
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/demo";
    QString out, err;
    QTextStream o(&out), e(&err);
    // Without --pg the site is made on SQLite, with one file per catalog in the Data folder.
    ASSERT_EQ(site::runCommand({"create", "--site", dir}, o, e), 0) << s(err);
    EXPECT_TRUE(out.contains("Site ready")) << s(out);
    for (const auto &p : site::programDatabases())
        EXPECT_TRUE(QFileInfo::exists(dir + "/Data/" + p.catalog + ".db")) << s(p.catalog);
    EXPECT_TRUE(QFileInfo::exists(dir + "/Data/KvxAdmin.db"));
    EXPECT_EQ(site::runCommand({"upgrade", "--site", dir}, o, e), 0) << s(err);
    EXPECT_TRUE(out.contains("up to date")) << s(out);
}


// Help on a new site opens the program's own pages from the configured help folder; an upgrade
// puts back a page that was changed or removed.
TEST(SiteCommand, ASiteHasTheProgramsHelpWhereHelpLooksForIt) {
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/site";
    QString out, err;
    QTextStream o(&out), e(&err);
    ASSERT_EQ(site::runCommand({"create", "--site", dir}, o, e), 0) << s(err);
    const QString helpPath = iniEntries(site::iniPath(dir)).value("Paths/HelpPath");
    ASSERT_FALSE(helpPath.isEmpty());
    const QString page = helpPath + "/Ostrivo_Booking.html";
    const QByteArray shipped = readAll(page);
    // Shows that the page was really read: two missing pages would both read as empty and compare
    // equal in the checks after the upgrades.
    EXPECT_TRUE(shipped.contains("<h2 id=\"colours\">Colours of the inmate list</h2>")) << s(page);

    tvxtest::DesktopFileCatcher desktop;
    ui::ScriptedResponder boxes; // any box fails the test
    InitializeHtmlHelp();
    // The folder as the site configures it, without a closing separator.
    ShowHelpContents(helpPath, "Ostrivo_Booking.chm");
    FinalizeHtmlHelp();
    boxes.verify();
    // Exactly one file may be opened, and the .chm name asked for must have led to the .html page
    // of the same name in the configured folder.
    EXPECT_EQ(desktop.opened, QStringList{page});

    // First case: the page is missing. The second, further down, leaves the page in place with
    // other content, which a mere check for existence would not repair.
    QFile::remove(page);
    ASSERT_EQ(site::runCommand({"upgrade", "--site", dir}, o, e), 0) << s(err);
    EXPECT_EQ(readAll(page), shipped);
    {
        // WriteOnly empties the file first, and the scope closes it, so the changed text is on
        // disk before the upgrade reads the folder.
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old pages");
    }
    ASSERT_EQ(site::runCommand({"upgrade", "--site", dir}, o, e), 0) << s(err);
    EXPECT_EQ(readAll(page), shipped);
    SetApplicationHelpFile(QString());
}

} // namespace

