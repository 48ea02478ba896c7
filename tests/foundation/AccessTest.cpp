// The sign-in module's answers on both backends: access levels with and without the cache,
// agency-scoped levels, officer and agency lookups, rights administration, the module's forms.
#include "SignInFixture.h"
#include "foundation/data/KeptReads.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/signin/UserAccessHelper.h"
#include "harness/ScriptedResponder.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace signin;

namespace {

// Fixture for the sign-in module's answers. It adds officer details and two agencies to the base
// sign-in data. Tests write rights and rows straight through `ua`, `em` and `cfg`, then ask the
// module, so what the module holds back from an earlier read becomes visible. `module()` hands out
// the current module and `access.reset()` drops it; a test that changes an option with `setIni`
// does so before the module is made, because the options shape the module as it is built.
class AccessTest : public SignInFixture {
protected:
    void SetUp() override {
        SignInFixture::SetUp();
        // These values are the answers the lookup tests expect of officer 0100, login JDOE. The
        // badge answer joins two of them: EMPID 'E17' and BADGE_NUMBER '4711' read as "E17/4711".
        em->execute("UPDATE EmpMast SET UNIT = 'PATROL', RANK = 'SGT', EMPID = 'E17', BADGE_NUMBER = '4711', "
                    "SSN = '123-45-6789', PrimaryAgency = 'SOX', Office_No = '555-0100' WHERE PERNO = :P",
                    {{"P", kPerNo}});
        // SOX is both the site's primary agency and the officer's own; PDY is the foreign one. The
        // agency-scoped cases need that contrast, and the lookups need exactly one row with
        // IS_PRIMARY set.
        const QList<std::tuple<QString, QString, QString, int>> agencies{
            {"SOX", "Sheriff's Office X", "TX", 1}, {"PDY", "Police Department Y", "OK", 0}};
        for (const auto &a : agencies)
            cfg->execute("INSERT INTO CFGAGNCY (ORG_ABBREV, ORG, ORG_STATEA, IS_PRIMARY, UNIQUEKEY) "
                         "VALUES (:A, :O, :S, :P, :K)",
                         {{"A", std::get<0>(a)},
                          {"O", std::get<1>(a)},
                          {"S", std::get<2>(a)},
                          {"P", std::get<3>(a)},
                          {"K", NewUniqueKey()}});
    }
    ui::ScriptedResponder boxes;
};

} // namespace

TEST_P(AccessTest, EmptyLoginIsNoneWithoutAnyQuery) {
    TdtmAccess &m = module();
    for (const QString &login : {QString(), QStringLiteral("   ")})
        EXPECT_EQ(m.GetAccessLevel(login, "JAIL", "TARVEX", "RUN"), "XX");
    // The count is the point here: a blank login, even one of blanks alone, must be answered
    // before the database is asked. A check of "XX" alone would also pass if a query had simply
    // found nobody.
    EXPECT_EQ(m.UserAccessHelper()->QueryCount(), 0);
    EXPECT_EQ(m.GetLoginPERNO(""), "");
    EXPECT_EQ(m.UserAccessHelper()->QueryCount(), 0);
}

TEST_P(AccessTest, LevelsAreTrimmedAndUpperCasedAndMissingOnesAreNone) {
    // The stored levels are untidy on purpose: lower case, padded with blanks, empty, and NULL.
    // The typed QVariant on the SEAL right binds a real NULL, which is a different stored value
    // from the empty string of EXPUNGEMENT, yet both must read as "XX".
    setRight("JAIL", "TARVEX", "RUN", "fa");
    setRight("JAIL", "TARVEX", "BOOK_INMATE", " la ");
    setRight("JAIL", "TARVEX", "EXPUNGEMENT", "");
    setRight("JAIL", "TARVEX", "SEAL", QVariant(QMetaType::fromType<QString>()));
    TdtmAccess &m = module();
    struct Case {
        QString login, suite, module, section, level;
    };
    // The second case pads and lower-cases the question instead of the stored value, so both sides
    // are normalised. The last three miss on the section, the suite and the login in turn; a miss
    // on one part is enough for "XX".
    const Case cases[] = {
        {"JDOE", "JAIL", "TARVEX", "RUN", "FA"},         {" jdoe ", "jail", "tarvex", " run ", "FA"},
        {"JDOE", "JAIL", "TARVEX", "BOOK_INMATE", "LA"}, {"JDOE", "JAIL", "TARVEX", "EXPUNGEMENT", "XX"},
        {"JDOE", "JAIL", "TARVEX", "SEAL", "XX"},        {"JDOE", "JAIL", "TARVEX", "NO_SUCH_RIGHT", "XX"},
        {"JDOE", "RMS", "TARVEX", "RUN", "XX"},          {"NOBODY", "JAIL", "TARVEX", "RUN", "XX"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(m.GetAccessLevel(c.login, c.suite, c.module, c.section), c.level)
            << c.login.toStdString() << ' ' << c.section.toStdString();
    EXPECT_EQ(m.GetAccessLevelByPerNo(" 0100 ", "jail", "TARVEX", "run"), "FA");
    EXPECT_EQ(m.GetAccessLevelByPerNo("", "JAIL", "TARVEX", "RUN"), "XX");
    EXPECT_EQ(m.GetLoginPERNO(" jdoe "), "0100");
    EXPECT_EQ(m.GetLoginPERNO("NOBODY"), "");
}

TEST_P(AccessTest, CachedLevelsStayUntilRestartUncachedOnesFollowTheDatabase) {
    for (const bool caching : {true, false}) {
        SCOPED_TRACE(caching ? "caching" : "no caching");
        // The old module has to go before the option changes, since the choice of helper is made
        // when a module is built. The two writes below also undo the first round, which leaves RUN
        // at "XX" and AUTH_RELEASE at "FA".
        access.reset();
        setIni("UserAccess", "PermissionCaching", caching ? "1" : "0");
        setRight("JAIL", "TARVEX", "RUN", "FA");
        ua->execute("DELETE FROM AccessV4 WHERE Section = 'AUTH_RELEASE'");
        TdtmAccess &m = module();
        EXPECT_EQ(caching, dynamic_cast<TUserAccessCachingHelper *>(m.UserAccessHelper()) != nullptr);
        EXPECT_EQ(m.GetAccessLevel("JDOE", "JAIL", "TARVEX", "RUN"), "FA");
        // Asking for a right that has no row yet matters: with caching on, the "XX" is kept like
        // any other answer, so the right granted below stays unseen by this module.
        EXPECT_EQ(m.GetAccessLevel("JDOE", "JAIL", "TARVEX", "AUTH_RELEASE"), "XX");
        const int queries = m.UserAccessHelper()->QueryCount();

        // An administrator changes both rights meanwhile.
        setRight("JAIL", "TARVEX", "RUN", "XX");
        setRight("JAIL", "TARVEX", "AUTH_RELEASE", "FA");
        // The question is repeated in lower case to show that the cache finds the same entry
        // whatever the case of the login, suite, module and section.
        EXPECT_EQ(m.GetAccessLevel("jdoe", "jail", "tarvex", "run"), caching ? "FA" : "XX");
        EXPECT_EQ(m.GetAccessLevel("JDOE", "JAIL", "TARVEX", "AUTH_RELEASE"), caching ? "XX" : "FA");
        // Without the cache the two questions cost two queries each, four in all. Zero with the
        // cache means that the officer number behind the login is kept as well as the level;
        // keeping levels alone would still leave a query per question.
        EXPECT_EQ(m.UserAccessHelper()->QueryCount() - queries, caching ? 0 : 4);

        // Unknown logins are asked again each time: only officer numbers found are kept.
        const int before = m.UserAccessHelper()->QueryCount();
        // This runs in both rounds and expects two queries in both, so a login created later can
        // be found without a restart even when caching is on.
        m.GetLoginPERNO("NOBODY");
        m.GetLoginPERNO("NOBODY");
        EXPECT_EQ(m.UserAccessHelper()->QueryCount() - before, 2);
    }
}

TEST(UserAccessCachingHelper, KeysJoinTheFourPartsWithCharacter28) {
    // The first part is the officer number, not the login. The order of the parts is pinned too,
    // as the expected text is built piece by piece.
    EXPECT_EQ(TUserAccessCachingHelper::LevelKey("0100", "JAIL", "TARVEX", "RUN"),
              QString("0100") + QChar(28) + "JAIL" + QChar(28) + "TARVEX" + QChar(28) + "RUN");
    // Without a separator "A"+"BC" and "AB"+"C" would share a key.
    EXPECT_NE(TUserAccessCachingHelper::LevelKey("A", "BC", "D", "E"),
              TUserAccessCachingHelper::LevelKey("AB", "C", "D", "E"));
}

TEST_P(AccessTest, AgencyScopedLevels) {
    setRight("JAIL", "TARVEX", "RUN", "FA");
    setRight("JAIL", "TARVEX", "BOOK_INMATE", "LA");
    struct Case {
        bool allowAll;
        QString section, agency, level;
    };
    // For a foreign agency the level is capped at "LA": "FA" drops to "LA", "LA" stays, and a
    // missing right stays "XX" rather than being raised to the cap. A blank agency counts as the
    // officer's own. With allowAll set the cap is gone, but a missing right is still "XX".
    const Case cases[] = {
        {false, "RUN", "PDY", "LA"},
        {false, "RUN", "pdy ", "LA"},
        {false, "RUN", "SOX", "FA"},
        {false, "RUN", "sox", "FA"},
        {false, "RUN", "", "FA"},
        {false, "RUN", "  ", "FA"},
        {false, "BOOK_INMATE", "PDY", "LA"},
        {false, "EXPUNGEMENT", "PDY", "XX"},
        {true, "RUN", "PDY", "FA"},
        {true, "EXPUNGEMENT", "PDY", "XX"},
    };
    for (const bool allowAll : {false, true}) {
        access.reset();
        setIni("UserAccess", "AllowAllAgencyAccess", allowAll ? "1" : "0");
        TdtmAccess &m = module();
        EXPECT_EQ(m.AllowAllAgencyAccess(), allowAll);
        for (const Case &c : cases) {
            // Both settings share one table, so rows meant for the other setting are passed over;
            // the module is built once for each setting.
            if (c.allowAll != allowAll) continue;
            EXPECT_EQ(m.GetAccessLevelByAgency("JDOE", "JAIL", "TARVEX", c.section, c.agency), c.level)
                << allowAll << ' ' << c.section.toStdString() << " '" << c.agency.toStdString() << "'";
        }
        // A report number's agency is its leading letters.
        EXPECT_EQ(m.GetAccessLevelByReportNumber("JDOE", "JAIL", "TARVEX", "RUN", "PDY24ABC0001"),
                  allowAll ? "FA" : "LA");
        // The letters end at the first digit, so "SOX24ABC0001" gives SOX and the later "ABC"
        // plays no part. An empty number yields no agency and is treated like the blank agency
        // above.
        EXPECT_EQ(m.GetAccessLevelByReportNumber("JDOE", "JAIL", "TARVEX", "RUN", "SOX24ABC0001"), "FA");
        EXPECT_EQ(m.GetAccessLevelByReportNumber("JDOE", "JAIL", "TARVEX", "RUN", ""), "FA");
    }
}

TEST_P(AccessTest, OfficerAndAgencyLookups) {
    TdtmAccess &m = module();
    struct Case {
        const char *what;
        QString answer, expected;
    };
    // The answers are fetched while this table is built, so they all reflect the rows of SetUp and
    // not the updates further down. The agency name with quotes must be compared as plain text:
    // spliced into the SQL, its condition would hold for every row and a name would come back
    // instead of "".
    const Case cases[] = {
        {"OFFNAME", m.GetLoginOFFNAME("jdoe"), "JOHN QUINCY DOE"},
        {"OFFRANK", m.GetLoginOFFRANK("JDOE"), "SGT"},
        {"Rank", m.GetLoginRank("JDOE"), "SGT"},
        {"Unit", m.GetUserUnit("JDOE"), "PATROL"},
        {"SSN", m.GetLoginSSN("JDOE"), "123-45-6789"},
        {"OFFBADGE", m.GetLoginOFFBADGE("JDOE"), "E17/4711"},
        {"long name", m.GetUserLongName("JDOE", false), "JOHN QUINCY DOE"},
        {"long name, last first", m.GetUserLongName("JDOE", true), "DOE, JOHN QUINCY"},
        {"unknown login", m.GetLoginOFFNAME("NOBODY"), ""},
        {"login of officer", m.GetLoginName("0100"), "JDOE"},
        {"login of unknown officer", m.GetLoginName("9999"), ""},
        {"employee name", m.GetEmployeeNameByPerNo("0100"), "JOHN QUINCY DOE"},
        {"user's agency", m.GetUserPrimaryAgency("jdoe"), "SOX"},
        {"blank login's agency", m.GetUserPrimaryAgency(" "), ""},
        {"primary agency", m.GetPrimaryAgency(), "SOX"},
        {"agency name", m.GetAgencyNameFromAbrev("PDY"), "Police Department Y"},
        {"agency name, quote", m.GetAgencyNameFromAbrev("X' OR '1'='1"), ""},
        {"agency state", m.GetPrimaryAgencyState("SOX"), "TX"},
        {"blank agency state", m.GetPrimaryAgencyState(""), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.what;
    EXPECT_TRUE(m.CheckUserExists("jdoe"));
    EXPECT_FALSE(m.CheckUserExists("NOBODY"));

    // Without a middle name the names close up, once the rows this workstation keeps have aged.
    em->execute("UPDATE EmpMast SET MNAME = NULL WHERE PERNO = '0100'");
    // The middle name is already NULL in the database, yet the old name is still expected: the
    // employee row is a kept read, and `forgetAll` stands in for its ageing.
    EXPECT_EQ(m.GetUserLongName("JDOE", false), "JOHN QUINCY DOE");
    keptreads::forgetAll();
    EXPECT_EQ(m.GetUserLongName("JDOE", false), "JOHN DOE");
    EXPECT_EQ(m.GetUserLongName("JDOE", true), "DOE, JOHN");
    // No primary agency row: empty.
    cfg->execute("UPDATE CFGAGNCY SET IS_PRIMARY = 0");
    keptreads::forgetAll();
    EXPECT_EQ(m.GetPrimaryAgency(), "");
    // The sign-in's check of a user asks the server every time.
    ua->execute("UPDATE Users SET UserName = 'JDOE2' WHERE UserName = 'JDOE'");
    // There is deliberately no `forgetAll` before this line. The same login was found earlier in
    // the test, so an answer from a kept row would still be true.
    EXPECT_FALSE(m.CheckUserExists("jdoe"));
}

// The officer's long name leaves out a part the employee row lacks, with its blank or comma: an
// officer known by one name alone (the site's first user, "ADMIN") reads as that name.
TEST_P(AccessTest, LongNameLeavesOutMissingParts) {
    TdtmAccess &m = module();
    struct Case {
        const char *first, *middle, *last;
        const char *firstFirst, *lastFirst;
    };
    // A separator appears only between two parts that exist. With "", "Q", "DOE" the forms are "Q
    // DOE" and "DOE, Q"; with "JOHN", "Q", "" there is no last name to put in front, so both forms
    // are "JOHN Q" without a comma.
    const Case cases[] = {
        {"", "", "ADMIN", "ADMIN", "ADMIN"},   {nullptr, nullptr, "ADMIN", "ADMIN", "ADMIN"},
        {"JOHN", "", "", "JOHN", "JOHN"},      {"", "Q", "DOE", "Q DOE", "DOE, Q"},
        {"JOHN", "Q", "", "JOHN Q", "JOHN Q"}, {"", "", "", "", ""},
    };
    for (const Case &c : cases) {
        // Turns nullptr into a typed NULL and "" into an empty string, so the table can cover both
        // ways in which a name part may be missing.
        const auto part = [](const char *p) {
            return p ? QVariant(QLatin1String(p)) : QVariant(QMetaType::fromType<QString>());
        };
        em->execute("UPDATE EmpMast SET FNAME = :F, MNAME = :M, LNAME = :L WHERE PERNO = :P",
                    {{"F", part(c.first)}, {"M", part(c.middle)}, {"L", part(c.last)}, {"P", kPerNo}});
        // Needed in every round: the employee row read in the previous round would otherwise
        // answer for this one.
        keptreads::forgetAll();
        SCOPED_TRACE(QStringLiteral("'%1' '%2' '%3'")
                         .arg(QLatin1String(c.first), QLatin1String(c.middle), QLatin1String(c.last))
                         .toStdString());
        EXPECT_EQ(m.GetUserLongName("JDOE", false), QLatin1String(c.firstFirst));
        EXPECT_EQ(m.GetUserLongName("JDOE", true), QLatin1String(c.lastFirst));
    }
}

TEST_P(AccessTest, TelephoneIsCachedUntilSignOut) {
    // The sign-in below depends on three things agreeing: the site option, the user's own flag
    // with its Windows name, and the provider returning that same name. The option is set before
    // `module()` so that the module sees it.
    setIni("UserAccess", "UseWindowsAuthentication", "1");
    ua->execute("UPDATE Users SET WindowsUserName = 'jdoe.os', UseWindowsAuthentication = 1");
    TdtmAccess::SetWindowsUserNameProvider([] { return QStringLiteral("jdoe.os"); });
    TdtmAccess &m = module();
    EXPECT_EQ(m.Telephone(), ""); // nobody signed in
    ASSERT_TRUE(m.SetUserName("JDOE", true));
    EXPECT_EQ(m.Telephone(), "555-0100");
    em->execute("UPDATE EmpMast SET Office_No = '555-0199'");
    EXPECT_EQ(m.Telephone(), "555-0100");
    m.Logout();
    EXPECT_EQ(m.Telephone(), "");
}

TEST_P(AccessTest, RightsAdministration) {
    TdtmAccess &m = module();
    // Counts catalogue rows for one level of the test right, which shows both duplicates and rows
    // removed by mistake.
    auto catalogueRows = [&](const QString &level) {
        return ua
            ->scalar("SELECT COUNT(*) FROM UAMODULES WHERE SUITE = 'JAIL' AND MODULE = 'TESTMOD' AND "
                     "SECTION = 'NEWRIGHT' AND LEVEL = :L",
                     {{"L", level}})
            .toInt();
    };
    m.AddAccessLevel("JAIL", "TESTMOD", "NEWRIGHT", "FA", "Test module", "New right", "Full access");
    // Suite, module, section and level identify a catalogue row. This second call repeats all
    // four, so it adds nothing and leaves the first descriptions in place, as the "Test module"
    // check confirms.
    m.AddAccessLevel("JAIL", "TESTMOD", "NEWRIGHT", "FA", "Other", "Other", "Other");
    m.AddAccessLevel("JAIL", "TESTMOD", "NEWRIGHT", "LA", "Test module", "New right", "Limited access");
    EXPECT_EQ(catalogueRows("FA"), 1);
    EXPECT_EQ(catalogueRows("LA"), 1);
    EXPECT_EQ(
        ua->scalar("SELECT MODULEDESC FROM UAMODULES WHERE MODULE = 'TESTMOD' AND LEVEL = 'FA'").toString(),
        "Test module");
    EXPECT_EQ(ua->scalar("SELECT AVAILABLE FROM UAMODULES WHERE MODULE = 'TESTMOD' AND LEVEL = 'FA'").toInt(),
              1);

    // A new row takes the given level; an existing one takes the given level too (never more).
    m.AddUserAccess("JAIL", "TESTMOD", "NEWRIGHT", "LA", "0100");
    EXPECT_EQ(m.GetAccessLevelByPerNo("0100", "JAIL", "TESTMOD", "NEWRIGHT"), "LA");
    // The level just read may be held by the module's cache. Starting a new module before the next
    // read makes the checks below see what was written to the table.
    access.reset();
    module().AddUserAccess("JAIL", "TESTMOD", "NEWRIGHT", "XX", "0100");
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM AccessV4 WHERE Module = 'TESTMOD'").toInt(), 1);
    EXPECT_EQ(module().GetAccessLevelByPerNo("0100", "JAIL", "TESTMOD", "NEWRIGHT"), "XX");
    module().AddUserAccess("JAIL", "TESTMOD", "NEWRIGHT", "FA", "0100");
    access.reset();
    EXPECT_EQ(module().GetAccessLevelByPerNo("0100", "JAIL", "TESTMOD", "NEWRIGHT"), "FA");

    // Deleting a level removes it from the catalogue and from every officer holding it.
    module().AddUserAccess("JAIL", "TESTMOD", "NEWRIGHT", "LA", "0200");
    // Officer 0100 now holds "FA" and officer 0200 "LA" for the same right. Deleting "FA" must
    // therefore take one row from the catalogue and one from AccessV4, and leave the "LA" row in
    // both.
    module().DeleteAccessLevel("JAIL", "TESTMOD", "NEWRIGHT", "FA");
    EXPECT_EQ(catalogueRows("FA"), 0);
    EXPECT_EQ(catalogueRows("LA"), 1);
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM AccessV4 WHERE Module = 'TESTMOD' AND Level = 'FA'").toInt(),
              0);
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM AccessV4 WHERE Module = 'TESTMOD' AND Level = 'LA'").toInt(),
              1);
}

TEST_P(AccessTest, ConfigurationFileFormHasNoBuiltInLogin) {
    QTemporaryDir tmp;
    const QString file = tmp.path() + "/service.ini";
    // Neither the given file nor the site's file names a login: the site's strings stand as they are.
    for (const QByteArray &content : {QByteArray(), QByteArray("[SQL]\nUsername=svc\n")}) {
        // The second content names a user but no password. That does not amount to a login either,
        // so the overlay stays empty and the connection string equals the site's. Closing the file
        // first makes sure its text is on disk when the module reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        TdtmAccess m(nullptr, file);
        EXPECT_EQ(m.KvxConfigInfo->ConnectionStringOverlay(), "");
        EXPECT_EQ(m.dbUserAccess->connectionString(), site->connectionString("UserAccess"));
        EXPECT_EQ(m.GetPrimaryAgency(), "SOX");
    }
    // The site's shared file may name the login for every module of this form (the test server
    // has no such login: the module would fail to connect there).
    setIni("SQL", "Username", "svc");
    setIni("SQL", "Password", "from-site");
    if (GetParam() == db::Backend::SQLite) {
        // The given file still holds only the user name from the last round of the loop, so the
        // password can come only from the site's file. The overlay also blanks Integrated
        // Security, so that the named login is not combined with an integrated sign-in.
        TdtmAccess m(nullptr, file);
        EXPECT_EQ(m.KvxConfigInfo->ConnectionStringOverlay(),
                  "Integrated Security=;User ID=svc;Password=from-site");
    }
    // A ';' would smuggle other pairs into every connection string.
    QFile f(file);
    // Opening for writing empties the file, so this login replaces the earlier content.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[SQL]\nUsername=svc\nPassword=x;Backend=Other\n");
    f.close();
    try {
        TdtmAccess m(nullptr, file);
        ADD_FAILURE() << "accepted a login with ';'";
    } catch (const db::Error &e) {
        // The whole message is compared, so on the server backend a failed connection would not
        // pass for this refusal. The message states the rule without repeating the password, which
        // the next check confirms.
        EXPECT_EQ(e.message(), "The SQL login of the configuration file cannot contain ';'.");
        EXPECT_FALSE(e.message().contains("x;Backend"));
    }
}

TEST_P(AccessTest, ConfigurationFileLoginBecomesTheOverlayOfEveryConnection) {
    if (GetParam() != db::Backend::SQLite) GTEST_SKIP() << "the server has no login 'svc'";
    QTemporaryDir tmp;
    const QString file = tmp.path() + "/service.ini";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[SQL]\nUsername=svc\nPassword=file-secret\n");
    f.close();
    TdtmAccess m(nullptr, file);
    // The module holds three separate connections, and the login must reach each of them; one left
    // out would go on signing in with the site's own string.
    for (TKvxSQLDatabase *d : {m.dbCFG, m.dbEmpMast, m.dbUserAccess}) {
        EXPECT_EQ(db::cstr::value(d->connectionString(), "User ID"), "svc");
        EXPECT_EQ(db::cstr::value(d->connectionString(), "Password"), "file-secret");
    }
    // A real read after the string checks shows that the configuration connection still works with
    // the overlay in place.
    EXPECT_EQ(m.GetPrimaryAgency(), "SOX");
}

TEST_P(AccessTest, OverlayFormSetsTheConfigurationOverride) {
    // The flag turns the override on and the text is laid over the site's string as a key and
    // value pair, so a single setting can be changed without restating the rest.
    TdtmAccess m(nullptr, true, "Busy Timeout=2500");
    EXPECT_TRUE(m.KvxConfigInfo->OverrideSettings());
    EXPECT_EQ(db::cstr::value(m.dbUserAccess->connectionString(), "Busy Timeout"), "2500");
}

TEST_P(AccessTest, ReadsTheUserAccessOptionsOfTheSharedFile) {
    {
        // The test has set no option yet, so this module shows the starting values: all agencies
        // allowed, no Windows sign-in, levels cached. The settings below reverse all three, so an
        // option that was not read would show up. The inner scope ends this module before the file
        // changes.
        TdtmAccess m;
        EXPECT_TRUE(m.AllowAllAgencyAccess());
        EXPECT_FALSE(m.UseWindowsAuthentication());
        EXPECT_NE(dynamic_cast<TUserAccessCachingHelper *>(m.UserAccessHelper()), nullptr);
        EXPECT_EQ(m.UserName(), "");
        EXPECT_EQ(m.LibPath(), QFileInfo(site->iniPath()).absolutePath() + "/Lib");
    }
    setIni("UserAccess", "AllowAllAgencyAccess", "0");
    setIni("UserAccess", "UseWindowsAuthentication", "1");
    setIni("UserAccess", "PermissionCaching", "0");
    TdtmAccess m;
    EXPECT_FALSE(m.AllowAllAgencyAccess());
    EXPECT_TRUE(m.UseWindowsAuthentication());
    EXPECT_EQ(dynamic_cast<TUserAccessCachingHelper *>(m.UserAccessHelper()), nullptr);
}

// The TEST_P cases run once for each backend given by `backends()`. The plain TEST cases need no
// database and run once.
INSTANTIATE_TEST_SUITE_P(Backends, AccessTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

TEST(StrToKvxAccessLevel, ReadsTheThreeCodesInAnyCase) {
    const std::pair<const char *, TKvxAccessLevel> cases[] = {{"XX", salNone},    {"xx", salNone},
                                                              {"LA", salLimited}, {"la", salLimited},
                                                              {"FA", salFull},    {"Fa", salFull}};
    for (const auto &[code, level] : cases)
        EXPECT_EQ(StrToKvxAccessLevel(code), level) << code;
    // The order of the values is part of the contract: levels can be compared with `<`, from none
    // through limited to full.
    EXPECT_LT(salNone, salLimited);
    EXPECT_LT(salLimited, salFull);
    // Case is forgiven but blanks are not: " FA" is refused here, although the module accepts a
    // stored level with blanks around it. Trimming is thus up to the caller of this function, and
    // an empty text is an error rather than "none".
    for (const QString &bad :
         {QStringLiteral("ZZ"), QStringLiteral(""), QStringLiteral(" FA"), QStringLiteral("F")}) {
        try {
            StrToKvxAccessLevel(bad);
            ADD_FAILURE() << "accepted '" << bad.toStdString() << "'";
        } catch (const ConvertError &e) {
            EXPECT_EQ(QString::fromStdString(e.what()), "Invalid access level '" + bad + "'");
        }
    }
}
