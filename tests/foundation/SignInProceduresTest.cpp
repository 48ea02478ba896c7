// The sign-in procedures on both backends: passwords, lockout, expiry, history, strength.
#include "LocalZone.h"
#include "SignInFixture.h"
#include "support/ChildWorkstation.h"
#include <QElapsedTimer>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <thread>

using namespace signin;

namespace {

class SignInProceduresTest : public SignInFixture {};

// The answer to every refused sign-in under the default rules.
const QString kRefused = QStringLiteral(
    "Invalid user name or password. After 5 failed attempts in a row an account is locked for 10 minutes.");

struct PasswordCase {
    const char *name;
    QString user;
    QString password;
    bool accepted;
};

} // namespace

TEST_P(SignInProceduresTest, AcceptsTheRightPasswordOnlyAndRecordsEveryAttempt) {
    const PasswordCase cases[] = {
        {"right", kUser, kPassword, true},
        {"right, typed upper-cased by the dialog", kUser, kPassword.toUpper(), true},
        {"right, user name in lower case", kUser.toLower(), kPassword, true},
        {"wrong", kUser, QStringLiteral("Corn-Field-43"), false},
        {"right one with a blank", kUser, kPassword + ' ', false},
        {"empty", kUser, QString(), false},
        {"unknown user", QStringLiteral("NOBODY"), kPassword, false},
        {"empty user", QString(), kPassword, false},
    };
    int rows = historyCount();
    for (const PasswordCase &c : cases) {
        SCOPED_TRACE(c.name);
        const LoginAnswer a = callLogin(c.user, c.password);
        EXPECT_EQ(a.result, c.accepted ? 1 : 0);
        EXPECT_FALSE(a.expired);
        if (c.accepted) {
            EXPECT_EQ(a.message, "");
            EXPECT_EQ(a.sessionKey.size(), 22);
        } else {
            // The same words for an unknown user and a wrong password: nothing tells them apart.
            EXPECT_EQ(a.message, kRefused);
            EXPECT_EQ(a.sessionKey, "");
        }
        EXPECT_EQ(historyCount(), ++rows);
    }
    // Three accepted sessions, each with its own key, five refusals; no password in any row, in
    // any spelling.
    EXPECT_EQ(
        ua->scalar("SELECT COUNT(DISTINCT LoginSessionKey) FROM LoginHistory WHERE Success = 1").toInt(), 3);
    EXPECT_EQ(
        ua->scalar("SELECT COUNT(*) FROM LoginHistory WHERE Success = 0 AND LoginSessionKey IS NULL").toInt(),
        5);
    const QString all = historyText().toUpper();
    EXPECT_FALSE(all.contains("CORN-FIELD")) << all.toStdString();
    // The stored hash is a salted slow hash, not the password.
    const QString hash = ua->scalar("SELECT EncryptedPassword FROM Users WHERE UserName = 'JDOE'").toString();
    EXPECT_TRUE(hash.startsWith("$argon2id$")) << hash.toStdString();
    EXPECT_FALSE(hash.toUpper().contains("CORN"));
}

TEST_P(SignInProceduresTest, LocksAfterFailuresInARowAndUnlocksAfterTheSetMinutes) {
    ManualClock clock;
    SetSignInSettingsProvider([] {
        TSignInSettings s;
        s.MaxFailedLogins = 3;
        s.LockoutMinutes = 10;
        return s;
    });
    const QString wrong = QStringLiteral("Not-The-One-1");
    const QString refused = QStringLiteral("Invalid user name or password. After 3 failed attempts in a row "
                                           "an account is locked for 10 minutes.");
    // Two failures, then success: the count starts again.
    EXPECT_EQ(callLogin(kUser, wrong).result, 0);
    EXPECT_EQ(callLogin(kUser, wrong).result, 0);
    EXPECT_EQ(callLogin(kUser, kPassword).result, 1);
    EXPECT_EQ(callLogin(kUser, wrong).message, refused);
    EXPECT_EQ(callLogin(kUser, wrong).message, refused);
    // The third in a row locks, in the same words.
    const LoginAnswer locking = callLogin(kUser, wrong);
    EXPECT_EQ(locking.result, 0);
    EXPECT_EQ(locking.message, refused);
    EXPECT_FALSE(ua->scalar("SELECT LockedUntil FROM Users WHERE UserName = 'JDOE'").isNull());
    // Locked: even the right password is refused, still in the same words.
    clock.now = clock.now.addSecs(30);
    LoginAnswer a = callLogin(kUser, kPassword);
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.message, refused);
    clock.now = clock.now.addSecs(9 * 60);
    a = callLogin(kUser, kPassword);
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.message, refused);
    // Other accounts are not affected.
    site::UserOptions other;
    other.userName = "ASMITH";
    other.password = "Stone-Bridge-77";
    other.mustChange = false;
    site::addUser(site->siteDir(), other);
    EXPECT_EQ(callLogin("ASMITH", "Stone-Bridge-77").result, 1);
    // Ten minutes after the lock the right password works again.
    clock.now = clock.now.addSecs(31);
    EXPECT_EQ(callLogin(kUser, kPassword).result, 1);
    EXPECT_EQ(ua->scalar("SELECT FailedLogins FROM Users WHERE UserName = 'JDOE'").toInt(), 0);
    EXPECT_TRUE(ua->scalar("SELECT LockedUntil FROM Users WHERE UserName = 'JDOE'").isNull());
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM LoginHistory WHERE Message = 'Account locked'").toInt(), 2);
}

// Where the clock goes back an hour (11/01/2026 02:00 CDT is 01:00 CST), a lock set before the
// change or in either pass of the repeated hour holds its ten minutes, not one more or less.
TEST_P(SignInProceduresTest, ALockHoldsItsWholeLengthWhenTheClockGoesBack) {
    tvxtest::LocalZone zone("America/Chicago");
    ManualClock clock;
    const QDateTime change(QDate(2026, 11, 1), QTime(7, 0), Qt::UTC);
    const struct {
        const char *what;
        int minutesFromChange;
    } cases[] = {{"at 01:55 CDT, until 01:05 CST", -5},
                 {"at 00:55 CDT, until 01:05 CDT", -65},
                 {"at 01:30 CDT", -30},
                 {"at 01:30 CST", 30}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ua->execute("UPDATE Users SET FailedLogins = 0, LockedUntil = NULL WHERE UserName = 'JDOE'");
        clock.now = change.addSecs(60 * c.minutesFromChange).toLocalTime();
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(callLogin(kUser, "Wrong-Guess").result, 0);
        clock.now = clock.now.addSecs(10 * 60 - 1);
        EXPECT_EQ(callLogin(kUser, kPassword).result, 0)
            << "still locked at " << clock.now.toString().toStdString();
        clock.now = clock.now.addSecs(1);
        EXPECT_EQ(callLogin(kUser, kPassword).result, 1) << "open at " << clock.now.toString().toStdString();
    }
}

TEST_P(SignInProceduresTest, DefaultsLockAfterFiveFailuresForTenMinutes) {
    ManualClock clock;
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(callLogin(kUser, "Wrong-Guess-" + QString::number(i)).message, kRefused) << i;
    clock.now = clock.now.addSecs(10 * 60 - 1);
    EXPECT_EQ(callLogin(kUser, kPassword).result, 0);
    clock.now = clock.now.addSecs(1);
    EXPECT_EQ(callLogin(kUser, kPassword).result, 1);
}

// Whether a login name exists must not show: not in the words of the answer, not in the lockout
// that five failures bring, not in the time the answer takes, and an unknown name (perhaps a
// password typed into the wrong box) is not kept in the history.
TEST_P(SignInProceduresTest, AnUnknownNameIsAnsweredAsAWrongPasswordIs) {
    ManualClock clock;
    // The fifth failure locks JDOE, the sixth meets the lock.
    for (int round = 1; round <= 6; ++round) {
        SCOPED_TRACE(round);
        const LoginAnswer known = callLogin(kUser, "Wrong-Guess-" + QString::number(round));
        const LoginAnswer unknown = callLogin("NOBODY", "Wrong-Guess-" + QString::number(round));
        EXPECT_EQ(known.result, 0);
        EXPECT_EQ(unknown.result, 0);
        EXPECT_EQ(known.message, unknown.message);
        EXPECT_EQ(known.message, kRefused);
    }
    EXPECT_FALSE(ua->scalar("SELECT LockedUntil FROM Users WHERE UserName = 'JDOE'").isNull());
    EXPECT_EQ(callLogin(kPassword, kPassword).message, kRefused); // a password typed as the name
    // The history names the existing user, and nobody else.
    db::Params p{{"UserName", kPassword},  {"Success", false},     {"PrimaryLogin", true},
                 {"ModuleName", "tarvex"}, {"ModuleVersion", "1"}, {"LoginSessionKey", QString()}};
    ua->callProcedure("kvxsp_WriteLoginHistory", p);
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM LoginHistory WHERE UserName = 'JDOE'").toInt(), 6);
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM LoginHistory WHERE UserName IS NULL").toInt(), 8);
    const QString all = historyText().toUpper();
    EXPECT_FALSE(all.contains("CORN-FIELD")) << all.toStdString();
    EXPECT_FALSE(all.contains("NOBODY")) << all.toStdString();
}

TEST_P(SignInProceduresTest, EveryRefusalTakesTheTimeOfOnePasswordCheck) {
    // At the program's own cost, where the hash is what a refusal's time is made of.
    SetPasswordHashCost(InteractivePasswordHashCost());
    const auto cheapAgain = qScopeGuard([] { SetPasswordHashCost({1, 8192}); });
    const QString hash = EncryptPassword(kPassword);
    ua->execute("UPDATE Users SET EncryptedPassword = :H WHERE UserName = :U", {{"H", hash}, {"U", kUser}});
    SetSignInSettingsProvider([] {
        TSignInSettings s;
        s.MaxFailedLogins = 0; // nothing locks while the times are taken
        return s;
    });
    // The quickest of a few tries of each kind: the slow password hash dominates every one of them,
    // while a refusal that skips it takes a few milliseconds at most.
    struct Kind {
        const char *name;
        QString user, password;
        bool locked;
        qint64 best = std::numeric_limits<qint64>::max();
    };
    Kind kinds[] = {{"wrong password", kUser, "Wrong-Guess-1", false},
                    {"unknown name", "NOBODY", "Wrong-Guess-1", false},
                    {"empty name", "", "Wrong-Guess-1", false},
                    {"locked account", kUser, kPassword, true}};
    for (int round = 0; round < 3; ++round) {
        for (Kind &k : kinds) {
            ua->execute("UPDATE Users SET LockedUntil = :L WHERE UserName = 'JDOE'",
                        {{"L", k.locked ? QVariant(QDateTime::currentDateTimeUtc().addSecs(3600))
                                        : QVariant(QMetaType::fromType<QDateTime>())}});
            QElapsedTimer t;
            t.start();
            const LoginAnswer a = callLogin(k.user, k.password);
            k.best = qMin(k.best, t.nsecsElapsed());
            EXPECT_EQ(a.result, 0) << k.name;
            EXPECT_EQ(a.message, "Invalid user name or password.") << k.name;
        }
    }
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        // Wide margins for a busy machine: a refusal without the hash is a hundred times quicker.
        EXPECT_GT(k.best * 4, kinds[0].best) << k.best << " ns against " << kinds[0].best;
        EXPECT_GT(kinds[0].best * 4, k.best) << k.best << " ns against " << kinds[0].best;
    }
}

TEST_P(SignInProceduresTest, AnswersExpiryFromChangeNowAndTheAgeLimit) {
    ManualClock clock;
    struct Case {
        const char *name;
        int changeNow;
        int daysSinceChange; // -1: never changed
        int maxAgeDays;
        bool expired;
    };
    const Case cases[] = {
        {"change demanded", 1, 0, 90, true},
        {"older than the limit", 0, 91, 90, true},
        {"exactly at the limit", 0, 90, 90, true},
        {"younger than the limit", 0, 89, 90, false},
        {"no limit", 0, 4000, 0, false},
        {"never changed", 0, -1, 90, true},
        {"change demanded, no limit", 1, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetSignInSettingsProvider([&c] {
            TSignInSettings s;
            s.PasswordMaxAgeDays = c.maxAgeDays;
            return s;
        });
        ua->execute("UPDATE Users SET PwdChangeNow = :N, PwdLastChanged = :D WHERE UserName = 'JDOE'",
                    {{"N", c.changeNow},
                     {"D", c.daysSinceChange < 0 ? QVariant(QMetaType::fromType<QDateTime>())
                                                 : QVariant(clock.now.addDays(-c.daysSinceChange))}});
        const LoginAnswer a = callLogin(kUser, kPassword);
        EXPECT_EQ(a.result, 1); // an expired password still signs in: the program demands the change
        EXPECT_EQ(a.expired, c.expired);
    }
}

TEST_P(SignInProceduresTest, WorkForTheNextHashRunsOnceOnTheCallersThreadAndChangesNoAnswer) {
    const PasswordCase cases[] = {
        {"right", kUser, kPassword, true},
        {"wrong", kUser, QStringLiteral("Corn-Field-43"), false},
        {"unknown user", QStringLiteral("NOBODY"), kPassword, false},
    };
    for (const bool throws : {false, true}) {
        for (const PasswordCase &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (throws ? ", work that throws" : ""));
            int runs = 0;
            std::thread::id ranOn;
            SetWorkDuringNextSignInHash([&] {
                ++runs;
                ranOn = std::this_thread::get_id();
                // Its own statement on another session of the site, as the program's is.
                EXPECT_EQ(site->open(QStringLiteral("Jail"))->scalar("SELECT COUNT(*) FROM TARVEX").toInt(), 0);
                if (throws) throw db::Error(QStringLiteral("The server went away."));
            });
            EXPECT_EQ(callLogin(c.user, c.password).result, c.accepted ? 1 : 0);
            EXPECT_EQ(runs, 1);
            EXPECT_EQ(ranOn, std::this_thread::get_id());
            // Given once, it is gone after the sign-in it ran beside.
            EXPECT_EQ(callLogin(c.user, c.password).result, c.accepted ? 1 : 0);
            EXPECT_EQ(runs, 1);
        }
    }
}

TEST_P(SignInProceduresTest, SessionKeysForPrimarySignInsAndTheirEnd) {
    // A secondary sign-in gets no session.
    EXPECT_EQ(callLogin(kUser, kPassword, false).sessionKey, "");
    const QString key = callLogin(kUser, kPassword, true).sessionKey;
    ASSERT_EQ(key.size(), 22);
    db::Params out{{"LoginSessionKey", key}};
    ua->callProcedure("kvxsp_Logout", out);
    EXPECT_FALSE(
        ua->scalar("SELECT LogoutStamp FROM LoginHistory WHERE LoginSessionKey = :K", {{"K", key}}).isNull());

    // The history writer: a key for a primary call only.
    for (bool primary : {false, true}) {
        db::Params p{{"UserName", kUser}, {"Success", true},      {"PrimaryLogin", primary},
                     {"ModuleName", "x"}, {"ModuleVersion", "1"}, {"LoginSessionKey", QString()}};
        ua->callProcedure("kvxsp_WriteLoginHistory", p);
        EXPECT_EQ(p.value("LoginSessionKey").toString().size(), primary ? 22 : 0);
    }
}

TEST_P(SignInProceduresTest, PasswordFunctionsAndTheStrengthCheck) {
    db::Params check{{"UserName", "jdoe"}, {"Password", kPassword.toLower()}};
    ua->callProcedure("fnkvx_CheckPassword", check);
    EXPECT_TRUE(check.value(db::kReturnValue).toBool());
    check.set("Password", "Corn-Field-4");
    ua->callProcedure("fnkvx_CheckPassword", check);
    EXPECT_FALSE(check.value(db::kReturnValue).toBool());
    db::Params none{{"UserName", "NOBODY"}, {"Password", kPassword}};
    ua->callProcedure("fnkvx_CheckPassword", none);
    EXPECT_FALSE(none.value(db::kReturnValue).toBool());

    // Two hashes of one password differ (salted), and both verify.
    db::Params h1{{"Password", "Quiet-River-9"}}, h2{{"Password", "Quiet-River-9"}};
    ua->callProcedure("fnkvx_EncryptPassword", h1);
    ua->callProcedure("fnkvx_EncryptPassword", h2);
    EXPECT_NE(h1.value(db::kReturnValue).toString(), h2.value(db::kReturnValue).toString());
    EXPECT_TRUE(PasswordMatchesHash("quiet-river-9", h1.value(db::kReturnValue).toString()));
    EXPECT_TRUE(PasswordMatchesHash("QUIET-RIVER-9", h2.value(db::kReturnValue).toString()));

    struct Case {
        QString user, password;
        bool ok;
        QString message;
    };
    const Case cases[] = {
        {"JDOE", "Seven77", false, "The password must be at least 8 characters long."},
        {"JDOE", "", false, "The password must be at least 8 characters long."},
        {"LONGUSERNAME", "longusername", false, "The password must not be the same as the user name."},
        {"JDOE", "password1", false, "This password is too common. Please choose another one."},
        {"JDOE", "QWERTYUIOP", false, "This password is too common. Please choose another one."},
        {"JDOE", "Eight888", true, ""},
        {"JDOE", "a much longer pass phrase", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        db::Params p{{"UserName", c.user}, {"Password", c.password}, {"ErrorMessage", QString()}};
        ua->callProcedure("kvxsp_CheckPasswordStrength", p);
        EXPECT_EQ(p.value(db::kReturnValue).toBool(), c.ok);
        EXPECT_EQ(p.value("ErrorMessage").toString(), c.message);
    }
}

// Run only as a child of the test below: wrong guesses at JDOE's password.
TEST(SignInChild, DISABLED_GuessesWrongPasswords) {
    RegisterSignInProcedures();
    db::Connection ua;
    ua.setConnectionString(qEnvironmentVariable("TVX_CHILD_CONNECTION"));
    ua.open();
    tvxtest::childWaitForGo();
    int failed = 0;
    for (int i = 0; i < 2; ++i) {
        try {
            db::Params p{{"UserName", kUser},         {"Password", "Wrong-Guess-" + QString::number(i)},
                         {"PrimaryLogin", true},      {"ModuleName", "tarvex"},
                         {"ModuleVersion", "1.0"},    {"PasswordExpired", false},
                         {"ErrorMessage", QString()}, {"LoginSessionKey", QString()}};
            ua.callProcedure("kvxsp_Login", p);
            if (p.value(db::kReturnValue).toInt() != 0) ++failed;
        } catch (const std::exception &e) {
            std::cout << "ERROR " << e.what() << std::endl;
            ++failed;
        }
    }
    std::cout << "DONE " << failed << std::endl;
}

// Six workstations guess at once: every guess counts, exactly five passwords are checked before
// the lock, and no later failure lifts the lock.
TEST_P(SignInProceduresTest, ParallelGuessesAreAllCountedAndTheLockHolds) {
    const QMap<QString, QString> env{{"TVX_CHILD_CONNECTION", site->connectionString("UserAccess")}};
    std::vector<std::unique_ptr<tvxtest::ChildWorkstation>> children;
    for (int i = 0; i < 6; ++i)
        children.push_back(
            std::make_unique<tvxtest::ChildWorkstation>("SignInChild.DISABLED_GuessesWrongPasswords", env));
    for (auto &c : children)
        ASSERT_TRUE(c->waitFor("READY"));
    for (auto &c : children)
        c->say("GO");
    for (auto &c : children) {
        ASSERT_TRUE(c->waitFor("DONE", 120));
        EXPECT_TRUE(c->output().contains("DONE 0")) << c->output().toStdString();
    }
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM LoginHistory WHERE Message LIKE 'Wrong password%'").toInt(),
              5);
    EXPECT_EQ(ua->scalar("SELECT COUNT(*) FROM LoginHistory WHERE Message = 'Account locked'").toInt(), 7);
    EXPECT_FALSE(ua->scalar("SELECT LockedUntil FROM Users WHERE UserName = 'JDOE'").isNull());
    EXPECT_EQ(callLogin(kUser, kPassword).result, 0) << "still locked";
}

INSTANTIATE_TEST_SUITE_P(Backends, SignInProceduresTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

TEST(BannedPasswords, AreUpperCaseAndLongEnoughToMatter) {
    // Shorter ones are refused by length already; a lower-case entry could never match.
    for (const QString &p : BannedPasswords()) {
        EXPECT_GE(p.size(), kMinPasswordLength) << p.toStdString();
        EXPECT_EQ(p, p.toUpper()) << p.toStdString();
    }
}
