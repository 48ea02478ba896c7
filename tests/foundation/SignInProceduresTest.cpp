// The sign-in procedures on both backends: passwords, lockout, expiry, history, strength.
#include "SignInFixture.h"
#include <gtest/gtest.h>

using namespace signin;

namespace {

class SignInProceduresTest : public SignInFixture {};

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
            EXPECT_EQ(a.message, "Invalid user name or password.");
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
    // Two failures, then success: the count starts again.
    EXPECT_EQ(callLogin(kUser, wrong).result, 0);
    EXPECT_EQ(callLogin(kUser, wrong).result, 0);
    EXPECT_EQ(callLogin(kUser, kPassword).result, 1);
    EXPECT_EQ(callLogin(kUser, wrong).message, "Invalid user name or password.");
    EXPECT_EQ(callLogin(kUser, wrong).message, "Invalid user name or password.");
    // The third in a row locks, and says so.
    const LoginAnswer locking = callLogin(kUser, wrong);
    EXPECT_EQ(locking.result, 0);
    EXPECT_EQ(locking.message,
              "Invalid user name or password. After 3 failed attempts in a row this account is "
              "locked for 10 minutes.");
    // Locked: even the right password is refused, with the time left.
    clock.now = clock.now.addSecs(30);
    LoginAnswer refused = callLogin(kUser, kPassword);
    EXPECT_EQ(refused.result, 0);
    EXPECT_EQ(refused.message,
              "This account is locked after too many failed sign-in attempts. Try again in 10 minutes.");
    clock.now = clock.now.addSecs(9 * 60);
    refused = callLogin(kUser, kPassword);
    EXPECT_EQ(refused.result, 0);
    EXPECT_EQ(refused.message,
              "This account is locked after too many failed sign-in attempts. Try again in 1 minute.");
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

TEST_P(SignInProceduresTest, DefaultsLockAfterFiveFailuresForTenMinutes) {
    ManualClock clock;
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(callLogin(kUser, "Wrong-Guess-" + QString::number(i)).message,
                  "Invalid user name or password.")
            << i;
    EXPECT_EQ(callLogin(kUser, "Wrong-Guess-5").message,
              "Invalid user name or password. After 5 failed attempts in a row this account is locked for 10 "
              "minutes.");
    clock.now = clock.now.addSecs(10 * 60 - 1);
    EXPECT_EQ(callLogin(kUser, kPassword).result, 0);
    clock.now = clock.now.addSecs(1);
    EXPECT_EQ(callLogin(kUser, kPassword).result, 1);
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
    EXPECT_TRUE(check.value(kProcResult).toBool());
    check.set("Password", "Corn-Field-4");
    ua->callProcedure("fnkvx_CheckPassword", check);
    EXPECT_FALSE(check.value(kProcResult).toBool());
    db::Params none{{"UserName", "NOBODY"}, {"Password", kPassword}};
    ua->callProcedure("fnkvx_CheckPassword", none);
    EXPECT_FALSE(none.value(kProcResult).toBool());

    // Two hashes of one password differ (salted), and both verify.
    db::Params h1{{"Password", "Quiet-River-9"}}, h2{{"Password", "Quiet-River-9"}};
    ua->callProcedure("fnkvx_EncryptPassword", h1);
    ua->callProcedure("fnkvx_EncryptPassword", h2);
    EXPECT_NE(h1.value(kProcResult).toString(), h2.value(kProcResult).toString());
    EXPECT_TRUE(PasswordMatchesHash("quiet-river-9", h1.value(kProcResult).toString()));
    EXPECT_TRUE(PasswordMatchesHash("QUIET-RIVER-9", h2.value(kProcResult).toString()));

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
        EXPECT_EQ(p.value(kProcResult).toBool(), c.ok);
        EXPECT_EQ(p.value("ErrorMessage").toString(), c.message);
    }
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
