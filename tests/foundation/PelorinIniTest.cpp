/*
 * Checks how the settings file is found and read, how an overlay changes its connection string,
 * and how a program's own string is looked up in ConnectLib. The file tests build folder trees in
 * temporary directories and set the executable path from which the search starts. A settings
 * object looks for its file and reads it while it is constructed, so that path must be set first.
 * The last test runs on each backend and follows a looked-up string into a database component,
 * which asks for it again at each connect.
 */
#include "QtPrint.h"
#include "TestSite.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/config/PelorinIni.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates missing folders and replaces an existing file, which lets a test rewrite its settings. A
// failed open ends only this function: the calling test is marked as failed but runs on.
void writeFile(const QString &path, const QString &text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// The path is static and outlives a test, so the destructor resets it even when a test leaves
// early. Declare the guard before the settings object that is to use it.
struct SearchGuard {
    explicit SearchGuard(const QString &exe) { TPelorinIni::SetExecutablePathForSearch(exe); }
    ~SearchGuard() { TPelorinIni::SetExecutablePathForSearch(QString()); }
};

} // namespace

// An overlay piece replaces the base piece of the same name in its place, an empty value removes
// it, and a new name goes to the end. In the first case b=20 takes the place of B=2, A= drops A=1,
// and D=4 is appended.
TEST(ConnectionStringOverlay, FollowsTheRule) {
    struct {
        const char *base, *overlay, *result;
    } cases[] = {
        {"A=1;B=2;C=3", "b=20;A=;D=4", "b=20;C=3;D=4"},
        {"Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=Jail", "Integrated Security=;User ID=x",
         "Provider=SQLOLEDB.1;Initial Catalog=Jail;User ID=x"},
        {"A=1;", "", "A=1"},
        {"A=1", "A=2;A=3", "A=2"}, // the first overlay piece of a name decides
        {"", "X=1", ";X=1"},       // an empty base is one empty piece
        // names compare trimmed on both sides, as the connection reads them
        {"Provider=X; Integrated Security=SSPI ; User ID=y", "Integrated Security=;User ID=x",
         "Provider=X;User ID=x"},
        {"A=1;B=2", " b =20; A =", "b=20"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ApplyConnectionStringOverlay(c.base, c.overlay), QString(c.result)) << c.base << " + " << c.overlay;
}

TEST(PelorinIniSearch, FindsTheFileBesideTheAppFolder) {
    QTemporaryDir tmp;
    const QString root = tmp.path();
    const QString exe = root + "/Apps/Pelorin.App/Jail/tarvex";
    writeFile(exe, "");
    writeFile(root + "/Apps/Pelorin.Cfg/Pelorin.ini", "[DataProvider]\nConnStr=Backend=SQLite;Initial Catalog=KvxAdmin\n");
    // The executable lies one folder below Pelorin.App, so the search has to climb to that folder
    // before it can look in Pelorin.Cfg beside it.
    EXPECT_EQ(FindPelorinIni(exe), root + "/Apps/Pelorin.Cfg/Pelorin.ini");
    EXPECT_EQ(FindPelorinIniFolder(exe), root + "/Apps/Pelorin.Cfg/");
    // Letter case of the folders does not matter, as on the workstations it came from.
    const QString exe2 = root + "/Other/PELORIN.APP/tarvex";
    writeFile(exe2, "");
    writeFile(root + "/Other/pelorin.cfg/PELORIN.INI", "[DataProvider]\nConnStr=x\n");
    EXPECT_EQ(FindPelorinIni(exe2), root + "/Other/pelorin.cfg/PELORIN.INI");

    // The mobile file beside the executable wins and sets IsMobile.
    writeFile(root + "/Apps/Pelorin.App/Jail/Brevane.ini", "[DataProvider]\nConnStr=mobile\n[Server]\nServerKey=K\n");
    EXPECT_EQ(FindPelorinIni(exe), root + "/Apps/Pelorin.App/Jail/Brevane.ini");
    SearchGuard g(exe);
    TPelorinIni ini;
    EXPECT_TRUE(ini.IsMobile());
    EXPECT_EQ(ini.ConnectionString(), "mobile");
    EXPECT_EQ(ini.ServerKey(), "K");

    // Outside any app folder, and with no file at the filesystem root: not found. The current
    // folder is never searched.
    const QString lost = root + "/Elsewhere/tarvex";
    writeFile(lost, "");
    writeFile(root + "/Elsewhere/Pelorin.Cfg/Pelorin.ini", "[DataProvider]\nConnStr=x\n");
    // The current folder belongs to the whole process, so it is put back after the search.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(root + "/Elsewhere");
    try {
        FindPelorinIni(lost);
        // ADD_FAILURE lets the test go on to restore the current folder; FAIL would return before
        // that.
        ADD_FAILURE() << "found a file relative to the current folder";
    } catch (const EIniFileException &e) {
        EXPECT_EQ(e.message(), "Pelorin.ini not found.");
    }
    QDir::setCurrent(cwd);
}

TEST(PelorinIniSearch, TheMobileFileIsFoundByOneRuleWhateverItsLetterCase) {
    for (const char *name : {"Brevane.ini", "BREVANE.INI", "brevane.INI"}) {
        SCOPED_TRACE(name);
        // A new tree for each spelling, so that just one mobile file exists at a time.
        QTemporaryDir tmp;
        const QString app = tmp.path() + "/Pelorin.App/";
        writeFile(app + "tarvex", "");
        // The shared file is there too: a search that missed the mobile file would answer "shared"
        // and not merely fail.
        writeFile(tmp.path() + "/Pelorin.Cfg/Pelorin.ini", "[DataProvider]\nConnStr=shared\n");
        writeFile(app + name, "[DataProvider]\nConnStr=mobile\n");
        // The configuration file, its folder and the settings all take the mobile file.
        EXPECT_EQ(FindPelorinIni(app + "tarvex"), app + name);
        EXPECT_EQ(FindPelorinIniFolder(app + "tarvex"), app);
        SearchGuard g(app + "tarvex");
        TPelorinIni ini;
        EXPECT_TRUE(ini.IsMobile());
        EXPECT_EQ(ini.PelorinIni(), app + name);
        EXPECT_EQ(ini.ConnectionString(), "mobile");
    }
}

TEST(PelorinIniSettings, ReadsDefaultsOverridesAndErrors) {
    QTemporaryDir tmp;
    const QString exe = tmp.path() + "/Pelorin.App/tarvex";
    writeFile(exe, "");
    const QString file = tmp.path() + "/Pelorin.Cfg/Pelorin.ini";
    // Section and key names are written in mixed case on purpose, as they are matched without
    // regard to it. The value of connstr contains equals signs itself; only the first one on the
    // line ends the key.
    writeFile(file, "[paths]\nhelppath=/help\nLibPath=Lib\n[Paging]\nEnabled=abc\n[DATAPROVIDER]\nconnstr=A=1;B=2\n");
    SearchGuard g(exe);
    TPelorinIni ini;
    EXPECT_EQ(ini.PelorinIni(), file);
    EXPECT_FALSE(ini.IsMobile());
    EXPECT_EQ(ini.HelpFilePath(), "/help");
    EXPECT_EQ(ini.LogFilePath(), "");
    EXPECT_FALSE(ini.PagingEnabled()); // not a number: the default
    // A relative path is taken from the folder of the settings file, not from the current folder.
    EXPECT_EQ(ini.LibPath(), tmp.path() + "/Pelorin.Cfg/Lib");
    // B= removes B=2 and C=3 is appended, giving A=1;C=3.
    ini.SetConnectionStringOverlay("B=;C=3");
    EXPECT_EQ(ini.ConnectionString(), "A=1;C=3");

    try {
        ini.SetServerKey("x");
        ADD_FAILURE();
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "Cannot set ServerKey when OverrideSettings is False");
    }
    try {
        // Even the file already in use is refused: this setter depends on a flag of its own, apart
        // from the one for the settings.
        ini.SetPelorinIni(file);
        ADD_FAILURE();
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "Cannot set PelorinIni when OverrideIniFileName is False");
    }
    ini.SetOverrideSettings(true);
    ini.SetLibPathUnexpanded("/opt/lib");
    // An absolute path is used as it stands, without the settings folder in front.
    EXPECT_EQ(ini.LibPath(), "/opt/lib");
    ini.SetOverrideSettings(false); // read again from the file
    EXPECT_EQ(ini.LibPathUnexpanded(), "Lib");

    ini.SetOverrideIniFileName(true);
    try {
        ini.SetPelorinIni(tmp.path() + "/none.ini");
        ADD_FAILURE();
    } catch (const EIniFileException &e) {
        EXPECT_EQ(e.message(), "File not found: '" + tmp.path() + "/none.ini'");
    }

    // The object above has already read its values; only a new one meets the missing key, and its
    // constructor throws.
    writeFile(file, "[DataProvider]\nOther=1\n");
    try {
        TPelorinIni broken;
        ADD_FAILURE();
    } catch (const EIniFileException &e) {
        EXPECT_EQ(e.message(), "Database connection information not found in " + file + " (DataProvider.ConnStr)");
    }
}

// Keeps no state of its own: the test builds its site itself, from the backend it is given.
class ConfigInfoTest : public ::testing::TestWithParam<db::Backend> {};

TEST_P(ConfigInfoTest, LooksUpProgramValuesAtEveryConnect) {
    tvxtest::TestSite site(GetParam());
    SearchGuard g(site.appDir() + "/tarvex");
    TKvxConfigInfo config;
    EXPECT_EQ(config.PelorinIni(), site.iniPath());
    QStringList programs;
    config.GetProgramList(programs);
    EXPECT_TRUE(programs.contains("JAIL"));
    EXPECT_TRUE(programs.contains("MNI"));
    EXPECT_EQ(config.GetConnectString("jail"), site.connectionString("JAIL"));
    // An unknown or empty program answers an empty string and does not throw.
    EXPECT_EQ(config.GetConnectString("NOSUCH"), "");
    EXPECT_EQ(config.GetConnectString(""), "");
    // The quotes are part of the name looked for. Joined into the statement as text, the condition
    // would hold for every row and answer some program's string.
    EXPECT_EQ(config.LookupProgramValue("x' OR '1'='1", "ConnString", "d"), "");

    auto admin = site.open("CFG");
    admin->close();
    // A separate connection changes the rows, so the component gets no notice of it and can see a
    // change only by reading the table again.
    db::Connection base;
    base.setConnectionString(site.baseConnectionString());
    base.execute("UPDATE ConnectLib SET HelpFile = '/h', UseInitial = 0 WHERE ProgramID = 'CFG'");
    EXPECT_EQ(config.GetHelpPath("CFG"), "/h");

    TKvxSQLDatabase conn;
    conn.SetProgramName("JAIL");
    EXPECT_EQ(conn.connectionString(), ""); // no configuration component yet
    conn.SetKvxConfigInfo(&config);
    EXPECT_EQ(conn.connectionString(), site.connectionString("JAIL"));
    conn.open();
    EXPECT_EQ(conn.databaseName().toLower(), "jail");
    conn.close();

    // A changed row takes effect at the next connect; UseInitial answers the file's own string.
    base.execute("UPDATE ConnectLib SET ConnString = :S WHERE ProgramID = 'JAIL'",
                 {{"S", site.connectionString("CFG")}});
    conn.open();
    // The program name is still JAIL; only its row now points to the other catalog.
    EXPECT_EQ(conn.databaseName().toLower(), "cfg");
    conn.close();
    base.execute("UPDATE ConnectLib SET UseInitial = 1 WHERE ProgramID = 'JAIL'");
    // The row still has its own ConnString, but UseInitial takes precedence over it.
    EXPECT_EQ(config.GetConnectString("JAIL"), config.ConnectionString());

    // Under a snapshot (start-up) the program list is read once; after it, as it is now.
    {
        // The snapshot is not handed to the component: it works for as long as it is in scope.
        TKvxConfigInfo::LookupSnapshot snapshot;
        const qint64 statements = db::activity().statementsRun;
        EXPECT_EQ(config.GetHelpPath("CFG"), "/h");
        base.execute("UPDATE ConnectLib SET HelpFile = '/h2' WHERE ProgramID = 'CFG'");
        // The old value is expected here, since the update came after the list was read.
        EXPECT_EQ(config.GetHelpPath("cfg"), "/h");
        EXPECT_EQ(config.GetConnectString("CFG"), site.connectionString("CFG"));
        EXPECT_EQ(config.GetConnectString("NOSUCH"), "");
        EXPECT_EQ(config.GetConnectString("JAIL"), config.ConnectionString()); // UseInitial
        // Five lookups cost one statement, the reading of the list; the update is the second.
        EXPECT_EQ(db::activity().statementsRun, statements + 2); // the list and the update
    }
    EXPECT_EQ(config.GetHelpPath("CFG"), "/h2");

    conn.SetProgramName("");
    EXPECT_EQ(conn.connectionString(), "");
    // Created without an owner, so the unique_ptr deletes it, and does so before the connection it
    // uses goes out of scope.
    std::unique_ptr<TKvxMSQuery> q(conn.CreateDataSet(nullptr));
    EXPECT_TRUE(q->RecordLocksMake);
    EXPECT_EQ(q->connection(), &conn);
}

INSTANTIATE_TEST_SUITE_P(Backends, ConfigInfoTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);
