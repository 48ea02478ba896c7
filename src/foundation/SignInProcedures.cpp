/*
 * Carries out sign-in, sign-out and password checks in C++ under stored-procedure names, against
 * the Users and LoginHistory tables of UserAccess. RegisterSignInProcedures has to run before
 * those names can be called. Each procedure reads its input from the Params it is given and puts
 * its answer into the same Params through setOut and setResult. procLogin is the main path: it
 * finds the user, tests the lock, then the password, then its age, and writes a history row for
 * each of these outcomes. Settings and clock come from replaceable functions, and all hashing goes
 * through EncryptPassword and PasswordMatchesHash.
 */
#include "SignInProcedures.h"
#include "KvxMSQuery.h"
#include "UniqueKey.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Registry.h"
#include <QSet>
#include <mutex>
#include <sodium.h>

const char *const kProcResult = "RETURN_VALUE";
// Answers both an unknown user name and a wrong password below the limit; only the history text
// tells the two apart.
const char *const kInvalidLoginText = "Invalid user name or password.";

namespace {

// A function-local static exists as soon as it is first asked for, so the provider can be set even
// during another unit's static initialisation. Empty means the defaults of TSignInSettings.
std::function<TSignInSettings()> &settingsProvider() {
    static std::function<TSignInSettings()> p;
    return p;
}

// Empty means the system clock.
std::function<QDateTime()> &signInClock() {
    static std::function<QDateTime()> c;
    return c;
}

void initSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        // sodium_init answers 1 when the library was already initialised, so only a negative value
        // is an error. A throw leaves the once flag unset, and the next call tries again.
        if (sodium_init() < 0) throw db::Error(QStringLiteral("The password library cannot be initialised."));
    });
}

// Passwords compare without regard to letter case: the dialogs upper-case what is typed.
QByteArray normalised(const QString &password) {
    // Hashing and checking both pass through here, so "Abc" and "ABC" give the same bytes.
    // Changing this step would stop stored hashes from matching.
    return password.toUpper().toUtf8();
}

QString param(const db::Params &p, const char *name) {
    return p.value(QLatin1String(name)).toString();
}
bool flag(const db::Params &p, const char *name) {
    const QVariant v = p.value(QLatin1String(name));
    // Texts are judged here because QVariant::toBool takes nearly any non-empty text as true: "N"
    // would count as true there but is false here, while " true " is true.
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("1") || s == QLatin1String("TRUE");
    }
    return v.toBool();
}

// Fills the parameter if the caller passed one, keeping its declared direction, and otherwise adds
// it as an output, so callers need not declare every output.
void setOut(db::Params &p, const char *name, const QVariant &value) {
    db::Param *x = p.find(QLatin1String(name));
    if (x) {
        x->value = value;
        return;
    }
    db::Param n;
    n.name = QLatin1String(name);
    n.value = value;
    n.direction = db::ParamDirection::Output;
    p.add(n);
}

void setResult(db::Params &p, const QVariant &value) {
    db::Param *x = p.find(QLatin1String(kProcResult));
    if (x) {
        x->value = value;
        return;
    }
    db::Param n;
    n.name = QLatin1String(kProcResult);
    n.value = value;
    n.direction = db::ParamDirection::ReturnValue;
    p.add(n);
}

// Column sizes of LoginHistory and Users: longer texts are cut to fit.
constexpr int kUserNameSize = 15;
constexpr int kModuleSize = 128;
constexpr int kMessageSize = 300;
constexpr int kComputerSize = 64;

struct HistoryRow {
    QString userName;
    bool success = false;
    bool primary = false;
    QString moduleName, moduleVersion, message, sessionKey;
};

// Overlong texts are cut, so an attempt with a very long name can still be recorded; the name is
// trimmed before the cut. An empty session key is stored as NULL, which no key given to procLogout
// can match.
void writeHistory(db::Connection &c, const HistoryRow &h) {
    c.execute(
        QStringLiteral("INSERT INTO UserAccess..LoginHistory (LoginStamp, UserName, Success, PrimaryLogin, "
                       "ModuleName, ModuleVersion, ComputerName, Message, LoginSessionKey, UNIQUEKEY) "
                       "VALUES (:LoginStamp, :UserName, :Success, :PrimaryLogin, :ModuleName, "
                       ":ModuleVersion, :ComputerName, :Message, :LoginSessionKey, :UNIQUEKEY)"),
        db::Params{{QStringLiteral("LoginStamp"), SignInNow()},
                   {QStringLiteral("UserName"), h.userName.trimmed().left(kUserNameSize)},
                   {QStringLiteral("Success"), h.success},
                   {QStringLiteral("PrimaryLogin"), h.primary},
                   {QStringLiteral("ModuleName"), h.moduleName.left(kModuleSize)},
                   {QStringLiteral("ModuleVersion"), h.moduleVersion.left(kModuleSize)},
                   {QStringLiteral("ComputerName"), KvxComputerName().left(kComputerSize)},
                   {QStringLiteral("Message"), h.message.left(kMessageSize)},
                   {QStringLiteral("LoginSessionKey"),
                    h.sessionKey.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : h.sessionKey},
                   {QStringLiteral("UNIQUEKEY"), NewUniqueKey()}});
}

// Rounds up and never goes below 1, so a locked user is not told "0 minutes": 61 seconds give 120
// / 60 = 2, 60 seconds give 1, and less than a second gives 0, raised to 1.
int minutesUntil(const QDateTime &now, const QDateTime &until) {
    const qint64 secs = now.secsTo(until);
    return int(qMax<qint64>(1, (secs + 59) / 60));
}

// kvxsp_Login: checks the password, keeps the lockout count, answers expiry, records the attempt
// and hands out a session key for a primary sign-in.
void procLogin(db::Connection &c, db::Params &p) {
    const QString userName = param(p, "UserName");
    const QString password = param(p, "Password");
    const bool primary = flag(p, "PrimaryLogin");
    HistoryRow h{userName, false, primary, param(p, "ModuleName"), param(p, "ModuleVersion"), {}, {}};
    // Set in advance so that a refused caller finds every output defined: not expired, and no
    // session key.
    setOut(p, "PasswordExpired", false);
    setOut(p, "ErrorMessage", QString());
    setOut(p, "LoginSessionKey", QString());
    // The user gets errorMessage while the history keeps the precise reason. It does not leave
    // procLogin, so each call must be followed by a return.
    auto refuse = [&](const QString &errorMessage, const QString &historyText) {
        h.message = historyText;
        writeHistory(c, h);
        setOut(p, "ErrorMessage", errorMessage);
        setResult(p, 0);
    };

    db::DataSet user(&c);
    user.setSql(
        QStringLiteral("SELECT UserName, EncryptedPassword, PwdLastChanged, PwdChangeNow, FailedLogins, "
                       "LockedUntil FROM UserAccess..Users WHERE UserName = :UserName"));
    user.setParam(QStringLiteral("UserName"), userName.trimmed());
    user.readOnly = true;
    user.open();
    // There is no row whose failures could be counted, but the attempt is still recorded under the
    // typed name.
    if (userName.trimmed().isEmpty() || user.isEmpty()) {
        refuse(QString::fromLatin1(kInvalidLoginText), QStringLiteral("Unknown user name"));
        return;
    }
    // The updates below use the name as stored rather than as typed, so they address the row that
    // was read.
    const QString storedName = user.fieldByName(QStringLiteral("UserName"))->asString();
    const db::Params key{{QStringLiteral("UserName"), storedName}};
    const TSignInSettings settings = SignInSettings();
    // Read once, so the lock test, a new lock and the password age are all measured from the same
    // moment.
    const QDateTime now = SignInNow();
    const QDateTime lockedUntil = user.fieldByName(QStringLiteral("LockedUntil"))->asDateTime();
    // Comes before the password check, so even the right password is refused during a lock. At the
    // exact moment of LockedUntil the account is open again.
    if (lockedUntil.isValid() && now < lockedUntil) {
        // Attempts while locked are recorded but neither checked nor counted.
        refuse(LockedAccountText(minutesUntil(now, lockedUntil)), QStringLiteral("Account locked"));
        return;
    }
    const QString hash = user.fieldByName(QStringLiteral("EncryptedPassword"))->asString();
    if (!PasswordMatchesHash(password, hash)) {
        const int failed = int(user.fieldByName(QStringLiteral("FailedLogins"))->asInteger()) + 1;
        // The current attempt is included: with a limit of 5 and 4 stored failures, failed is 5
        // and the account locks. A limit of 0 turns locking off, though failures are still
        // counted.
        if (settings.MaxFailedLogins > 0 && failed >= settings.MaxFailedLogins) {
            db::Params lock = key;
            // Widened to 64 bits before multiplying, so a large setting cannot overflow; 15
            // minutes become 900 seconds. The count goes back to 0 with the lock, which gives the
            // user the full number of tries afterwards.
            lock.set(QStringLiteral("LockedUntil"), now.addSecs(qint64(settings.LockoutMinutes) * 60));
            c.execute(
                QStringLiteral("UPDATE UserAccess..Users SET FailedLogins = 0, LockedUntil = :LockedUntil "
                               "WHERE UserName = :UserName"),
                lock);
            refuse(AccountLockedNowText(failed, settings.LockoutMinutes),
                   QStringLiteral("Wrong password; account locked"));
        } else {
            // Only an account that is not locked gets here, so setting LockedUntil to NULL merely
            // clears a lock that has run out.
            db::Params count = key;
            count.set(QStringLiteral("FailedLogins"), failed);
            c.execute(QStringLiteral(
                          "UPDATE UserAccess..Users SET FailedLogins = :FailedLogins, LockedUntil = NULL "
                          "WHERE UserName = :UserName"),
                      count);
            refuse(QString::fromLatin1(kInvalidLoginText), QStringLiteral("Wrong password"));
        }
        return;
    }

    bool expired = user.fieldByName(QStringLiteral("PwdChangeNow"))->asBoolean();
    if (!expired && settings.PasswordMaxAgeDays > 0) {
        const QDateTime changed = user.fieldByName(QStringLiteral("PwdLastChanged"))->asDateTime();
        // A missing change date counts as expired. With a limit of 90 days, a password changed on
        // 1 March expires on 30 May at the same time of day. Expiry does not refuse the sign-in:
        // the result is still 1, and acting on PasswordExpired is up to the caller.
        expired = !changed.isValid() || changed.addDays(settings.PasswordMaxAgeDays) <= now;
    }
    // A hash made with weaker parameters than today's is replaced while the password is at hand.
    if (crypto_pwhash_str_needs_rehash(hash.toLatin1().constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                       crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        // PwdLastChanged is left alone, because the password itself stays the same and its age
        // must go on counting.
        db::Params rehash = key;
        rehash.set(QStringLiteral("EncryptedPassword"), EncryptPassword(password));
        c.execute(QStringLiteral("UPDATE UserAccess..Users SET EncryptedPassword = :EncryptedPassword "
                                 "WHERE UserName = :UserName"),
                  rehash);
    }
    // Resetting the count on success makes the limit apply to failures in a row, not to a lifetime
    // total.
    c.execute(
        QStringLiteral(
            "UPDATE UserAccess..Users SET FailedLogins = 0, LockedUntil = NULL WHERE UserName = :UserName"),
        key);
    // Made before the history row is written, because that row and the caller must hold the same
    // key for procLogout to find the sign-in later.
    if (primary) h.sessionKey = NewUniqueKey();
    h.success = true;
    h.message = expired ? QStringLiteral("Accepted; password expired") : QStringLiteral("Accepted");
    // Written before the outputs are set: if the insert throws, the caller gets no success result
    // and no key.
    writeHistory(c, h);
    setOut(p, "PasswordExpired", expired);
    setOut(p, "LoginSessionKey", h.sessionKey);
    setResult(p, 1);
}

// An empty key, as a non-primary sign-in has, is ignored. The test for a NULL LogoutStamp keeps
// the first sign-out time when the call is repeated.
void procLogout(db::Connection &c, db::Params &p) {
    const QString key = param(p, "LoginSessionKey").trimmed();
    if (key.isEmpty()) return;
    c.execute(
        QStringLiteral("UPDATE UserAccess..LoginHistory SET LogoutStamp = :LogoutStamp "
                       "WHERE LoginSessionKey = :LoginSessionKey AND LogoutStamp IS NULL"),
        db::Params{{QStringLiteral("LogoutStamp"), SignInNow()}, {QStringLiteral("LoginSessionKey"), key}});
}

// Checks no password: the caller's Success flag decides the recorded text and, together with
// PrimaryLogin, whether a session key is made.
void procWriteLoginHistory(db::Connection &c, db::Params &p) {
    HistoryRow h{param(p, "UserName"),
                 flag(p, "Success"),
                 flag(p, "PrimaryLogin"),
                 param(p, "ModuleName"),
                 param(p, "ModuleVersion"),
                 {},
                 {}};
    h.message = h.success ? QStringLiteral("Signed in without a password") : QStringLiteral("Refused");
    if (h.primary && h.success) h.sessionKey = NewUniqueKey();
    writeHistory(c, h);
    setOut(p, "LoginSessionKey", h.sessionKey);
}

void procCheckPasswordStrength(db::Connection &, db::Params &p) {
    const QString problem = PasswordStrengthProblem(param(p, "UserName"), param(p, "Password"));
    setOut(p, "ErrorMessage", problem);
    // The result is true when there is no problem text, so result and ErrorMessage always agree.
    setResult(p, problem.isEmpty());
}

// Only compares: the failure count, the lock and the history stay as they are. An empty hash gives
// false.
void fnCheckPassword(db::Connection &c, db::Params &p) {
    const QString hash =
        c.scalar(QStringLiteral("SELECT EncryptedPassword FROM UserAccess..Users WHERE UserName = :UserName"),
                 db::Params{{QStringLiteral("UserName"), param(p, "UserName").trimmed()}})
            .toString();
    setResult(p, PasswordMatchesHash(param(p, "Password"), hash));
}

// The hash contains a random salt, so two calls with the same password give different texts.
// Compare through fnkvx_CheckPassword, not by equality.
void fnEncryptPassword(db::Connection &, db::Params &p) {
    setResult(p, EncryptPassword(param(p, "Password")));
}

} // namespace

void RegisterSignInProcedures() {
    static bool done = false;
    if (done) return;
    done = true;
    db::registerProcedure(QStringLiteral("kvxsp_Login"), procLogin);
    db::registerProcedure(QStringLiteral("kvxsp_Logout"), procLogout);
    db::registerProcedure(QStringLiteral("kvxsp_WriteLoginHistory"), procWriteLoginHistory);
    db::registerProcedure(QStringLiteral("kvxsp_CheckPasswordStrength"), procCheckPasswordStrength);
    db::registerProcedure(QStringLiteral("fnkvx_CheckPassword"), fnCheckPassword);
    db::registerProcedure(QStringLiteral("fnkvx_EncryptPassword"), fnEncryptPassword);
}

TSignInSettings SignInSettings() {
    // The provider is asked on every call, so changed settings apply from the next sign-in.
    return settingsProvider() ? settingsProvider()() : TSignInSettings{};
}

void SetSignInSettingsProvider(std::function<TSignInSettings()> provider) {
    settingsProvider() = std::move(provider);
}

// Lock times, password age and history stamps are all taken from here, so a replacement clock
// moves them together.
QDateTime SignInNow() {
    return signInClock() ? signInClock()() : QDateTime::currentDateTime();
}

void SetSignInClock(std::function<QDateTime()> c) {
    // Passing an empty function brings back the system clock.
    signInClock() = std::move(c);
}

// Entries must be in upper case and without outer blanks, because PasswordStrengthProblem looks
// them up in that form. Only whole passwords match: "PASSWORD123" is caught here, "PASSWORD1234"
// is not.
const QStringList &BannedPasswords() {
    // Passwords of eight characters or more that appear at the top of every list of leaked
    // passwords, plus the obvious ones of a records office.
    static const QStringList list{
        "PASSWORD",      "PASSWORD1",    "PASSWORD12",   "PASSWORD123", "PASSWORD!",   "P@SSWORD",
        "P@SSW0RD",      "PASSW0RD",     "12345678",     "123456789",   "1234567890",  "0123456789",
        "87654321",      "11111111",     "00000000",     "12341234",    "11223344",    "12121212",
        "88888888",      "123123123",    "1Q2W3E4R",     "1Q2W3E4R5T",  "QWERTYUI",    "QWERTYUIOP",
        "QWERTY123",     "QWERTY12",     "1QAZ2WSX",     "ZAQ12WSX",    "ASDFGHJKL",   "ASDFASDF",
        "ABCD1234",      "ABC12345",     "ABCDEFGH",     "ILOVEYOU",    "ILOVEYOU1",   "SUNSHINE",
        "PRINCESS",      "FOOTBALL",     "BASEBALL",     "BASKETBALL",  "SUPERMAN",    "BATMAN123",
        "STARWARS",      "WELCOME1",     "WELCOME123",   "LETMEIN1",    "LETMEIN123",  "CHANGEME",
        "CHANGEME1",     "TRUSTNO1",     "MONKEY123",    "DRAGON123",   "MASTER123",   "ADMIN123",
        "ADMINISTRATOR", "ADMIN1234",    "PASSPASS",     "COMPUTER",    "INTERNET",    "WHATEVER",
        "PASSWORD2024",  "PASSWORD2025", "PASSWORD2026", "SUMMER2024",  "SUMMER2025",  "WINTER2024",
        "WINTER2025",    "SPRING2025",   "AUTUMN2025",   "MICHAEL1",    "JENNIFER",    "JORDAN23",
        "CHARLIE1",      "SHADOW12",     "MUSTANG1",     "MIDNIGHT",    "FREEDOM1",    "ABCDEF123",
        "AAAAAAAA",      "QQQQQQQQ",     "JAIL1234",     "JAILHOUSE",   "SHERIFF1",    "SHERIFF123",
        "DEPUTY123",     "OFFICER1",     "OFFICER123",   "POLICE123",   "CORRECTIONS", "BOOKING1",
        "INMATE123",     "COUNTY123",    "TARVEX123",    "TARVEX1234"};
    return list;
}

// Returns the first problem found, or an empty text when the password is acceptable. The length
// counts blanks, while the two later tests trim them and ignore letter case, so "Jail1234 " is
// still found as "JAIL1234".
QString PasswordStrengthProblem(const QString &userName, const QString &password) {
    const QString p = password.toUpper();
    if (password.size() < kMinPasswordLength)
        return QStringLiteral("The password must be at least %1 characters long.").arg(kMinPasswordLength);
    if (!userName.trimmed().isEmpty() && p.trimmed() == userName.trimmed().toUpper())
        return QStringLiteral("The password must not be the same as the user name.");
    // Built once, on the first call that gets this far. Both iterators belong to the same list
    // because BannedPasswords returns a reference to its static.
    static const QSet<QString> banned(BannedPasswords().begin(), BannedPasswords().end());
    if (banned.contains(p.trimmed()))
        return QStringLiteral("This password is too common. Please choose another one.");
    return {};
}

QString EncryptPassword(const QString &password) {
    initSodium();
    const QByteArray pw = normalised(password);
    // The size includes the closing zero, so the buffer can be read as a C string. The text holds
    // salt and cost limits beside the hash, so one column is enough to check a password later.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw db::Error(QStringLiteral("The password could not be encrypted (out of memory)."));
    return QString::fromLatin1(out);
}

bool PasswordMatchesHash(const QString &password, const QString &hash) {
    if (hash.isEmpty() || password.isEmpty()) return false;
    initSodium();
    const QByteArray h = hash.toLatin1();
    // A hash from EncryptPassword is always shorter than this, as the constant counts the closing
    // zero; a longer text cannot be one.
    if (h.size() >= crypto_pwhash_STRBYTES) return false;
    const QByteArray pw = normalised(password);
    // The limits stored in the hash are used, so hashes made with older settings still verify and
    // procLogin can then replace them.
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
}

QString LockedAccountText(int minutesLeft) {
    return QStringLiteral(
               "This account is locked after too many failed sign-in attempts. Try again in %1 %2.")
        .arg(minutesLeft)
        .arg(minutesLeft == 1 ? QStringLiteral("minute") : QStringLiteral("minutes"));
}

// The attempts include the one just refused. The first sentence repeats kInvalidLoginText, so
// change the two together.
QString AccountLockedNowText(int attempts, int minutes) {
    return QStringLiteral("Invalid user name or password. After %1 failed attempts in a row this account is "
                          "locked for %2 %3.")
        .arg(attempts)
        .arg(minutes)
        .arg(minutes == 1 ? QStringLiteral("minute") : QStringLiteral("minutes"));
}
