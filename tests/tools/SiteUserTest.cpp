// The first user of a site and the user commands of tvx-site.
#include "DemoData.h"
#include "SiteBuilder.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/signin/SignInProcedures.h"
#include "foundation/signin/UserAccessHelper.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/db/Connection.h"
#include "support/QtPrint.h"
#include "support/SiteCommand.h"
#include "support/TestSite.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using db::Backend;

namespace {

// An environment variable for the duration of a scope.
struct EnvGuard {
    QByteArray name;
    // The name is kept as its own byte array because the destructor needs it again at the end of
    // the scope. The value goes into the environment of the whole test process, and the destructor
    // removes the variable rather than putting an earlier value back, so a value set outside the
    // tests is gone after the first guard.
    EnvGuard(const char *n, const QString &value) : name(n) { qputenv(n, value.toUtf8()); }
    ~EnvGuard() { qunsetenv(name.constData()); }
};

// Answers the password questions of the site command from a callable for the length of a scope.
// The destructor installs a null reader, so a later test does not call into a lambda whose
// captured variables are gone.
struct ReaderGuard {
    explicit ReaderGuard(site::PasswordReader r) { site::setPasswordReader(std::move(r)); }
    ~ReaderGuard() { site::setPasswordReader(nullptr); }
};

using CommandRun = tvxtest::SiteCommandRun;

CommandRun run(const QStringList &args) {
    return tvxtest::runSiteCommand(args);
}

// Signs in through the stored procedure and answers its return value: the tests expect 1 for an
// accepted password and 0 for a refused one. The parameter list is a local, non-const object
// because callProcedure puts the return value into it, from where the last line reads it.
int login(db::Connection &ua, const QString &user, const QString &password) {
    db::Params p{{"UserName", user},     {"Password", password},        {"PrimaryLogin", false},
                 {"ModuleName", "test"}, {"ModuleVersion", "1"},        {"PasswordExpired", false},
                 {"ErrorMessage", ""},   {"LoginSessionKey", QString()}};
    ua.callProcedure("kvxsp_Login", p);
    return p.value(db::kReturnValue).toInt();
}

// Runs each test below once for every backend the instantiation hands over, on a site made anew
// for that run. Two open connections let a test read the stored rows directly, beside what the
// commands and the sign-in module report.
class SiteUserTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        ua = site->open("UserAccess");
        em = site->open("EmpMast");
    }
    void TearDown() override {
        // Both connections are released before the site goes, since they point into its databases.
        // The members are declared in the order site, then connections, so plain destruction would
        // release them in the same order.
        em.reset();
        ua.reset();
        site.reset();
    }
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<db::Connection> ua, em;
};

} // namespace

TEST_P(SiteUserTest, TheFirstUserGetsFullRightsAndAnOfficerNumber) {
    // A new site has the catalogue of rights and no user.
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM Users").toInt(), 0);
    // Three catalogue rows belong to each known right: with 40 rights the table would hold 120.
    // The same count is checked again at the end of the test, where creating the site a second
    // time must not add rows.
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM UAMODULES").toInt(), KnownAccessRights().size() * 3);

    site::FirstUser admin{"admin", "Quiet-Lantern-5", "", "Pat Q Admin", ""};
    QString log;
    QTextStream out(&log);
    site::createSite(site::SiteOptions{site->siteDir(), site->pgConnection()}, &out, &admin);
    out.flush();
    EXPECT_FALSE(log.toUpper().contains("QUIET-LANTERN")) << s(log);
    EXPECT_TRUE(log.contains("Added user ADMIN (officer number 0001)")) << s(log);

    const auto users = ua->rows("SELECT UserName, PerNo, EncryptedPassword, PwdChangeNow FROM Users");
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0][0].toString(), "ADMIN");
    EXPECT_EQ(users[0][1].toString(), "0001");
    EXPECT_TRUE(users[0][2].toString().startsWith("$argon2id$"));
    EXPECT_EQ(users[0][3].toInt(), 0); // the administrator chose the password
    const auto emp = em->rows("SELECT PERNO, FNAME, MNAME, LNAME, NAME FROM EmpMast");
    ASSERT_EQ(emp.size(), 1);
    EXPECT_EQ(emp[0][0].toString(), "0001");
    EXPECT_EQ(emp[0][1].toString(), "PAT");
    EXPECT_EQ(emp[0][2].toString(), "Q");
    EXPECT_EQ(emp[0][3].toString(), "ADMIN");
    EXPECT_EQ(emp[0][4].toString(), "PAT Q ADMIN");
    // The password was given as Quiet-Lantern-5 and is accepted here in lower case, so sign-in
    // does not tell upper from lower case in passwords.
    EXPECT_EQ(login(*ua, "ADMIN", "quiet-lantern-5"), 1);

    // Every right the program checks answers "FA" through the sign-in module.
    TPelorinIni::SetExecutablePathForSearch(site->appDir() + "/tarvex");
    {
        // The sign-in module lives in a block of its own, so it is gone before the search path it
        // was created under is cleared below. The path is a static setting, which a later test
        // would otherwise inherit from a site that no longer exists.
        TdtmAccess access;
        for (const TKvxAccessRight &r : KnownAccessRights())
            EXPECT_EQ(access.GetAccessLevel("admin", r.Suite, r.Module, r.Section), "FA")
                << s(r.Suite + '/' + r.Module + '/' + r.Section);
    }
    TPelorinIni::SetExecutablePathForSearch(QString());
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM AccessV4 WHERE PerNo = '0001' AND Level = 'FA'").toInt(),
              KnownAccessRights().size());

    // Created again with another password: the user stays as it was.
    site::FirstUser again{"ADMIN", "Other-Lantern-6", "", "", ""};
    site::createSite(site::SiteOptions{site->siteDir(), site->pgConnection()}, nullptr, &again);
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM Users").toInt(), 1);
    EXPECT_EQ(login(*ua, "ADMIN", "Quiet-Lantern-5"), 1);
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM UAMODULES").toInt(), KnownAccessRights().size() * 3);
}

TEST_P(SiteUserTest, UserCommandsAddSetPasswordsAndGrant) {
    const QString dir = site->siteDir();
    {
        // The variable stays set for all five adds of this block, the refused ones included, so
        // each refusal comes from the name or the officer number and not from a missing password.
        EnvGuard pw("TVX_USER_PASSWORD", "Silver-Gate-31");
        const CommandRun r = run({"user", "add", "--site", dir, "--user", "asmith", "--name", "Ann Smith"});
        ASSERT_EQ(r.code, 0) << s(r.err);
        EXPECT_FALSE(r.out.toUpper().contains("SILVER-GATE")) << s(r.out);
        const CommandRun w = run({"user", "add", "--site", dir, "--user", "bjones", "--perno", "B77",
                                  "--windows-user", "bjones.os", "--full-rights", "--no-change-required"});
        ASSERT_EQ(w.code, 0) << s(w.err);
        // Refusals: the same name again, a name the dialog could not take.
        const CommandRun dup = run({"user", "add", "--site", dir, "--user", "ASMITH"});
        // The user was added as asmith and is asked for again as ASMITH: upper and lower case do
        // not make two names. The officer number b77 further down is matched with B77 in the same
        // way.
        EXPECT_EQ(dup.code, 1);
        EXPECT_TRUE(dup.err.contains("The user ASMITH exists already.")) << s(dup.err);
        const CommandRun bad = run({"user", "add", "--site", dir, "--user", "a b"});
        EXPECT_EQ(bad.code, 1);
        EXPECT_TRUE(bad.err.contains("must be 1 to 15 letters")) << s(bad.err);
        const CommandRun taken = run({"user", "add", "--site", dir, "--user", "cdoe", "--perno", "b77"});
        EXPECT_EQ(taken.code, 1);
        EXPECT_TRUE(taken.err.contains("belongs to another user")) << s(taken.err);
    }
    // An officer number was drawn for ASMITH; the user must change the password first.
    const auto a =
        ua->rows("SELECT PerNo, PwdChangeNow, UseWindowsAuthentication FROM Users WHERE UserName = 'ASMITH'");
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0][0].toString(), "0001");
    // Set because the add came without --no-change-required; BJONES below was added with it and
    // has 0.
    EXPECT_EQ(a[0][1].toInt(), 1);
    EXPECT_EQ(a[0][2].toInt(), 0);
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM AccessV4 WHERE PerNo = '0001'").toInt(), 0);
    const auto b =
        ua->rows("SELECT PerNo, PwdChangeNow, WindowsUserName, UseWindowsAuthentication FROM Users "
                 "WHERE UserName = 'BJONES'");
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(b[0][0].toString(), "B77");
    EXPECT_EQ(b[0][1].toInt(), 0);
    // The Windows name keeps the case it was typed in, unlike the user name; naming one also
    // switches Windows authentication on for the user.
    EXPECT_EQ(b[0][2].toString(), "bjones.os");
    EXPECT_EQ(b[0][3].toInt(), 1);
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM AccessV4 WHERE PerNo = 'B77' AND Level = 'FA'").toInt(),
              KnownAccessRights().size());
    EXPECT_EQ(em->scalar("SELECT NAME FROM EmpMast WHERE PERNO = '0001'").toString(), "ANN SMITH");

    // grant: one right, every right, refusals.
    CommandRun g = run({"user", "grant", "--site", dir, "--user", "asmith", "--right", "JAIL/TARVEX/RUN",
                        "--right", "jail/tarvex/BOOK_INMATE", "--level", "la"});
    ASSERT_EQ(g.code, 0) << s(g.err);
    // Two rights in one command give two rows. The level was typed as la and is found as LA, so it
    // is stored in upper case, and a right may be typed in lower case too.
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM AccessV4 WHERE PerNo = '0001' AND Level = 'LA'").toInt(), 2);
    // Without --level the grant gives FA. RUN held LA from the command before, so this also shows
    // that a second grant replaces the level of a right already held.
    g = run({"user", "grant", "--site", dir, "--user", "asmith", "--right", "JAIL/TARVEX/RUN"});
    ASSERT_EQ(g.code, 0) << s(g.err);
    EXPECT_EQ(
        ua->scalar(
              "SELECT Level FROM AccessV4 WHERE PerNo = '0001' AND Section = 'RUN' AND Module = 'TARVEX'")
            .toString(),
        "FA");
    g = run({"user", "grant", "--site", dir, "--user", "bjones", "--all", "--level", "XX"});
    ASSERT_EQ(g.code, 0) << s(g.err);
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM AccessV4 WHERE PerNo = 'B77' AND Level = 'XX'").toInt(),
              KnownAccessRights().size());
    // All rights were at FA before and are at XX now. The total without a level condition equals
    // the number of rights as well, so no old FA row is left beside the new ones.
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM AccessV4 WHERE PerNo = 'B77'").toInt(),
              KnownAccessRights().size());
    struct Refusal {
        QStringList args;
        const char *message;
    };
    const Refusal refusals[] = {
        {{"--user", "asmith", "--right", "JAIL/TARVEX/RUN", "--level", "ZZ"}, "must be FA, LA or XX"},
        {{"--user", "asmith", "--right", "JAIL/TARVEX"}, "must be written SUITE/MODULE/SECTION"},
        {{"--user", "asmith", "--right", "JAIL/TARVEX/RUN' OR '1'='1"},
         "must be written SUITE/MODULE/SECTION"},
        {{"--user", "nobody", "--all"}, "No user NOBODY on this site."},
    };
    for (const Refusal &r : refusals) {
        const CommandRun x = run(QStringList{"user", "grant", "--site", dir} + r.args);
        EXPECT_EQ(x.code, 1) << s(r.args.join(' '));
        EXPECT_TRUE(x.err.contains(r.message)) << s(x.err);
    }

    // passwd: a new password, the lockout ended, the change demanded unless waived.
    ua->execute("UPDATE Users SET FailedLogins = 3, LockedUntil = :T WHERE UserName = 'ASMITH'",
                {{"T", QDateTime::currentDateTimeUtc().addSecs(3600)}});
    {
        EnvGuard pw("TVX_USER_PASSWORD", "Golden-Gate-32");
        const CommandRun p =
            run({"user", "passwd", "--site", dir, "--user", "asmith", "--no-change-required"});
        ASSERT_EQ(p.code, 0) << s(p.err);
        EXPECT_FALSE(p.out.toUpper().contains("GOLDEN")) << s(p.out);
    }
    // The account was locked for an hour just above, so a sign-in that answers 1 right after the
    // command shows that the lock went with the old password. The case of the password does not
    // matter here either.
    EXPECT_EQ(login(*ua, "ASMITH", "golden-gate-32"), 1);
    EXPECT_EQ(login(*ua, "ASMITH", "Silver-Gate-31"), 0);
    EXPECT_EQ(ua->scalar("SELECT PwdChangeNow FROM Users WHERE UserName = 'ASMITH'").toInt(), 0);
    {
        EnvGuard weak("TVX_USER_PASSWORD", "password");
        const CommandRun p = run({"user", "passwd", "--site", dir, "--user", "asmith"});
        EXPECT_EQ(p.code, 1);
        EXPECT_TRUE(p.err.contains("too common")) << s(p.err);
    }
    EXPECT_EQ(login(*ua, "ASMITH", "golden-gate-32"), 1);
}

// An officer added to a site reads as the site's officers read in Booked By and the officer lists
// (the employee's NAME): rank, first, middle and last name, as the demo site's "DEP ALAN FROST".
TEST_P(SiteUserTest, AnAddedOfficerReadsLikeTheSiteOfficers) {
    demo::DemoOptions o;
    o.currentBookings = 10;
    o.releasedBookings = 40;
    demo::generateDemoData(
        {site->connectionString("JAIL"), site->connectionString("MNI"), site->connectionString("CFG")}, o);
    const QString dir = site->siteDir();
    {
        EnvGuard pw("TVX_USER_PASSWORD", "Silver-Gate-31");
        for (const QStringList &args : {QStringList{"--user", "jdoe", "--name", "JANE DOE"},
                                        QStringList{"--user", "tross", "--rank", "Sgt", "--name",
                                                    "Tom  Lee Ross", "--perno", "2001"}}) {
            // The second set of arguments has two spaces inside the name and a rank in mixed case;
            // the expected text below reads SGT TOM LEE ROSS, so the spaces are joined and the
            // rank goes in front.
            const CommandRun r = run(QStringList{"user", "add", "--site", dir} + args);
            ASSERT_EQ(r.code, 0) << s(r.err);
        }
    }
    // The list of the site's users names them so.
    const CommandRun list = run({"user", "list", "--site", dir});
    ASSERT_EQ(list.code, 0) << s(list.err);
    // One line per user with user name, officer number and full name between tabs. The demo's
    // officers are missing because they are employees without a user. JDOE gets the drawn number
    // 0001, which is clear of the demo's numbers 1021 to 1090.
    EXPECT_EQ(list.out, "JDOE\t0001\tJANE DOE\nTROSS\t2001\tSGT TOM LEE ROSS\n");
    TPelorinIni::SetExecutablePathForSearch(site->appDir() + "/tarvex");
    {
        TdtmAccess access;
        EXPECT_EQ(access.GetLoginOFFNAME("JDOE"), "JANE DOE");
        EXPECT_EQ(access.GetLoginOFFNAME("TROSS"), "SGT TOM LEE ROSS");
        EXPECT_EQ(access.GetLoginRank("TROSS"), "SGT");
    }
    TPelorinIni::SetExecutablePathForSearch(QString());
    // Every officer of the site, generated or added, reads the same way, with the officer number as
    // call number (the order of the officer lists).
    const auto officers = em->rows("SELECT RANK, FNAME, MNAME, LNAME, NAME, CALLNO, PERNO FROM EmpMast");
    EXPECT_GE(officers.size(), 10);
    for (const QVariantList &e : officers) {
        // The expected name is built again from its four parts, leaving out the empty ones: SGT,
        // TOM, LEE, ROSS gives SGT TOM LEE ROSS, while JANE DOE has no rank and no middle name to
        // leave a gap.
        QStringList words;
        for (int i = 0; i < 4; ++i)
            if (!e[i].toString().trimmed().isEmpty()) words << e[i].toString().trimmed();
        EXPECT_EQ(e[4].toString(), words.join(' ')) << s(e[6].toString());
        EXPECT_EQ(e[5].toString(), e[6].toString()) << s(e[4].toString());
    }
    EXPECT_EQ(
        em->scalar("SELECT COUNT(*) FROM EmpMast WHERE NAME = 'DEP ALAN FROST' AND RANK = 'DEP'").toInt(), 1);
}

// A site that has its users already gets no first user and asks for no password: a further
// workstation's folder of a PostgreSQL site (or a site created again) starts without a question.
TEST_P(SiteUserTest, AFurtherWorkstationOfASiteWithUsersIsAskedNoPassword) {
    {
        EnvGuard pw("TVX_USER_PASSWORD", "Silver-Gate-31");
        const CommandRun r =
            run({"user", "add", "--site", site->siteDir(), "--user", "asmith", "--full-rights"});
        ASSERT_EQ(r.code, 0) << s(r.err);
    }
    QTemporaryDir tmp;
    // A PostgreSQL site keeps its databases on the server, so a fresh folder can join it as a
    // second workstation. An SQLite site keeps them in its folder, so there the test meets
    // existing users by creating the same folder again.
    const QString folder = GetParam() == Backend::PostgreSQL ? tmp.path() + "/ws2" : site->siteDir();
    QStringList args{"create", "--site", folder, "--admin-user", "ADMIN"};
    if (GetParam() == Backend::PostgreSQL) args << "--pg" << site->pgConnection();
    // No password anywhere, nobody to ask.
    const CommandRun r = run(args);
    ASSERT_EQ(r.code, 0) << s(r.err);
    EXPECT_TRUE(r.out.contains("The site has its users already: ADMIN was not added")) << s(r.out);
    EXPECT_FALSE(r.out.contains("No user was created")) << s(r.out);
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM Users").toInt(), 1);
    EXPECT_TRUE(QFileInfo::exists(folder + "/Pelorin.Cfg/Pelorin.ini"));
    if (GetParam() == Backend::PostgreSQL) {
        // The workstation's folder names the same server database.
        QFile ini(folder + "/Pelorin.Cfg/Pelorin.ini");
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(ini.readAll()).contains("Server Database=" + site->serverDatabase()));
    }
    // The same holds for the routine the command calls.
    site::FirstUser admin{"ADMIN", "Quiet-Lantern-5", "", "", ""};
    site::createSite(site::SiteOptions{folder, site->pgConnection()}, nullptr, &admin);
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM Users").toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, SiteUserTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

TEST(SiteUserCommand, CreateWithAnAdministratorOnSqlite) {
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/demo";
    const QString ini = dir + "/Pelorin.Cfg/Pelorin.ini";
    // No password anywhere: refused before anything is written.
    CommandRun r = run({"create", "--site", dir, "--admin-user", "ADMIN"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("No password given: set TVX_ADMIN_PASSWORD")) << s(r.err);
    EXPECT_FALSE(QFileInfo::exists(ini));
    {
        // A password the rules refuse, from the environment.
        EnvGuard pw("TVX_ADMIN_PASSWORD", "admin");
        r = run({"create", "--site", dir, "--admin-user", "ADMIN"});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains("at least 8 characters")) << s(r.err);
        EXPECT_FALSE(QFileInfo::exists(ini));
    }
    {
        // Asked on the terminal: the two answers must agree.
        QStringList answers{"Tall-Cedar-70", "Tall-Cedar-71"};
        // The reader hands out the answers one by one and reports failure when none is left. It
        // captures the list by reference, so the list can be refilled for the second run and must
        // outlive the guard, which its earlier declaration ensures.
        ReaderGuard reader([&answers](const QString &, QString *pw) {
            if (answers.isEmpty()) return false;
            *pw = answers.takeFirst();
            return true;
        });
        r = run({"create", "--site", dir, "--admin-user", "ADMIN"});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains("The two passwords differ.")) << s(r.err);
        EXPECT_FALSE(QFileInfo::exists(ini));
        answers = QStringList{"Tall-Cedar-70", "Tall-Cedar-70"};
        r = run({"create", "--site", dir, "--admin-user", "ADMIN", "--perno", "A1", "--name", "Kim Lee"});
        ASSERT_EQ(r.code, 0) << s(r.err);
        EXPECT_FALSE(r.out.toUpper().contains("TALL-CEDAR")) << s(r.out);
        EXPECT_TRUE(r.out.contains("Site ready")) << s(r.out);
    }
    EXPECT_TRUE(QFileInfo::exists(ini));
    db::Connection ua;
    ua.setConnectionString("Backend=SQLite;Data Source=" + dir + "/Data;Initial Catalog=UserAccess");
    ua.open();
    EXPECT_EQ(ua.scalar("SELECT PerNo FROM Users WHERE UserName = 'ADMIN'").toString(), "A1");
    EXPECT_EQ(login(ua, "admin", "TALL-CEDAR-70"), 1);
    // No password is kept in the configuration.
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().toUpper().contains("TALL-CEDAR"));
}

TEST(SiteUserCommand, ReportsMistakesBeforeDoingAnything) {
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/site";
    struct Case {
        QStringList args;
        int code;
        const char *message;
    };
    // Exit code 2 stands for a command line that cannot be understood, such as a missing or
    // misplaced option. Exit code 1 stands for one that is well formed but cannot be carried out,
    // such as a bad user name or a folder without a site.
    const Case cases[] = {
        {{"user"}, 2, "user needs one of add, passwd, grant"},
        {{"user", "remove", "--site", dir}, 2, "user needs one of add, passwd, grant"},
        {{"user", "add", "--site", dir}, 2, "--user NAME is required"},
        {{"user", "grant", "--site", dir, "--user", "x"}, 2, "either --right SUITE/MODULE/SECTION or --all"},
        {{"user", "grant", "--site", dir, "--user", "x", "--all", "--right", "A/B/C"}, 2, "either --right"},
        {{"user", "add", "--site", dir, "--user", "x", "--right", "A/B/C"},
         2,
         "unexpected argument '--right'"},
        {{"user", "passwd", "--site", dir, "--user", "x", "--full-rights"},
         2,
         "unexpected argument '--full-rights'"},
        {{"upgrade", "--site", dir, "--admin-user", "x"}, 2, "unexpected argument '--admin-user'"},
        {{"create", "--site", dir, "--perno", "7"}, 2, "--perno, --name and --rank need --admin-user"},
        {{"create", "--site", dir, "--admin-user", "a;b"}, 1, "must be 1 to 15 letters"},
        {{"user", "add", "--site", dir, "--user", "x"}, 1, "No site at"},
        {{"user", "grant", "--site", dir, "--user", "x", "--all"}, 1, "No site at"},
    };
    // With a password at hand, the create case with the name a;b fails on the name rather than on
    // a missing password.
    EnvGuard pw("TVX_ADMIN_PASSWORD", "Bright-Meadow-4");
    for (const Case &c : cases) {
        const CommandRun r = run(c.args);
        EXPECT_EQ(r.code, c.code) << s(c.args.join(' ')) << s(r.err);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << s(c.args.join(' ')) << ": " << s(r.err);
        // Checked after each case, because the cases share one folder and a site made by one of
        // them would change the outcome of the next.
        EXPECT_FALSE(QFileInfo::exists(dir + "/Pelorin.Cfg/Pelorin.ini"));
    }
}
