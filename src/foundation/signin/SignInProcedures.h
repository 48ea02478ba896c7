#pragma once
// The suite's sign-in procedures and password functions, implemented once in C++ and registered
// with the data layer so that they run on both backends, each inside a transaction:
//
//   kvxsp_Login (UserName, Password, PasswordExpired in/out, ErrorMessage in/out, PrimaryLogin,
//                ModuleName, ModuleVersion, LoginSessionKey in/out)     RETURN_VALUE 1 accepted, 0 refused
//   kvxsp_Logout (LoginSessionKey)
//   kvxsp_WriteLoginHistory (UserName, Success, PrimaryLogin, ModuleName, ModuleVersion,
//                            LoginSessionKey in/out)                   a new session key for a primary call
//   kvxsp_CheckPasswordStrength (UserName, Password, ErrorMessage in/out)  RETURN_VALUE true/false
//   fnkvx_CheckPassword (UserName, Password)                           RETURN_VALUE true/false
//   fnkvx_EncryptPassword (Password)                                   RETURN_VALUE the hash text
//
// They work on the tables of the UserAccess database (Users, LoginHistory) and are called on a
// UserAccess connection (on PostgreSQL any connection of the site will do).
//
// Passwords are kept only as libsodium password hashes (Argon2id, salted). They compare without
// regard to letter case, because the sign-in dialogs upper-case what is typed; every other road
// (the site command) follows the same rule. No password is ever written to a table, a message
// or a log.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}

// Registers the procedures with the data layer (idempotent). The sign-in module and the site
// command call it; so may tests.
void RegisterSignInProcedures();

// The lockout and password-age rules. The settings module takes them over (table SharedIni,
// group "UserAccess", keys "MaxFailedLogins", "LockoutMinutes", "PasswordMaxAgeDays") by
// installing a provider; until then the defaults hold.
struct TSignInSettings {
    int MaxFailedLogins = 5;     // failed attempts in a row that lock an account; 0: never locks
    int LockoutMinutes = 10;     // how long a locked account stays locked
    int PasswordMaxAgeDays = 90; // a password older than this must be changed; 0: never expires
};
TSignInSettings SignInSettings();
// nullptr restores the defaults.
void SetSignInSettingsProvider(std::function<TSignInSettings()> provider);

// The clock of the sign-in rules; tests stand in their own (nullptr: the system clock).
QDateTime SignInNow();
void SetSignInClock(std::function<QDateTime()> clock);

// The password rules of kvxsp_CheckPasswordStrength: empty when the password is acceptable,
// else the reason.
QString PasswordStrengthProblem(const QString &userName, const QString &password);
constexpr int kMinPasswordLength = 8;
// The shipped list of passwords too common to use (upper case).
const QStringList &BannedPasswords();

// Work for the calling thread while the next kvxsp_Login works out its password hash on another
// thread: the program warms its jail session then. It runs once, for a known name and an unknown
// one alike; what it throws is dropped, since the sign-in does not depend on it. Empty: none.
void SetWorkDuringNextSignInHash(std::function<void()> work);

// A new salted hash of the password, and its check. Throws db::Error when hashing fails.
QString EncryptPassword(const QString &password);
bool PasswordMatchesHash(const QString &password, const QString &hash);

// The cost of new password hashes (Argon2id passes and memory in bytes); the program always uses
// libsodium's interactive level. Test programs lower it, since each test signs in several times
// and the hash would otherwise be most of its time; a hash keeps the cost it was made with, and a
// sign-in replaces one made at another cost.
struct TPasswordHashCost {
    unsigned long long Passes;
    size_t Memory;
};
TPasswordHashCost InteractivePasswordHashCost();
void SetPasswordHashCost(TPasswordHashCost cost);

// The one text kvxsp_Login answers in ErrorMessage for every refusal (unknown name, wrong
// password, locked account), so that no answer tells whether a login name exists. It names the
// lockout rule when there is one.
extern const char *const kInvalidLoginText; // "Invalid user name or password."
QString RefusedSignInText(const TSignInSettings &settings);
