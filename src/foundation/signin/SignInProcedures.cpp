#include "foundation/signin/SignInProcedures.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/UniqueKey.h"
#include "platform/db/BoolText.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Registry.h"
#include <QSet>
#include <functional>
#include <future>
#include <utility>
#include <mutex>
#include <sodium.h>

const char *const kInvalidLoginText = "Invalid user name or password.";

namespace {

std::function<TSignInSettings()> &settingsProvider() {
    static std::function<TSignInSettings()> p;
    return p;
}

std::function<QDateTime()> &signInClock() {
    static std::function<QDateTime()> c;
    return c;
}

void initSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) throw db::Error(QStringLiteral("The password library cannot be initialised."));
    });
}

// Passwords compare without regard to letter case: the dialogs upper-case what is typed.
QByteArray normalised(const QString &password) {
    return password.toUpper().toUtf8();
}

QString param(const db::Params &p, const char *name) {
    return p.value(QLatin1String(name)).toString();
}
bool flag(const db::Params &p, const char *name) {
    const QVariant v = p.value(QLatin1String(name));
    if (v.metaType().id() == QMetaType::QString)
        return db::boolFromText(v.toString(), db::BoolSpelling::Words | db::BoolSpelling::ZeroOne)
            .value_or(false);
    return v.toBool();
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

void writeHistory(db::Connection &c, const HistoryRow &h) {
    c.execute(
        QStringLiteral("INSERT INTO UserAccess..LoginHistory (LoginStamp, UserName, Success, PrimaryLogin, "
                       "ModuleName, ModuleVersion, ComputerName, Message, LoginSessionKey, UNIQUEKEY) "
                       "VALUES (:LoginStamp, :UserName, :Success, :PrimaryLogin, :ModuleName, "
                       ":ModuleVersion, :ComputerName, :Message, :LoginSessionKey, :UNIQUEKEY)"),
        db::Params{{QStringLiteral("LoginStamp"), SignInNow()},
                   {QStringLiteral("UserName"), h.userName.trimmed().isEmpty()
                                                    ? QVariant(QMetaType::fromType<QString>())
                                                    : QVariant(h.userName.trimmed().left(kUserNameSize))},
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

TPasswordHashCost &hashCost() {
    static TPasswordHashCost cost = InteractivePasswordHashCost();
    return cost;
}

// A hash of random bytes that nobody kept, made at the current cost: a name that is not a user's
// is checked against it, so that its refusal costs what a wrong password costs.
const char *const kInteractiveDummyHash =
    "$argon2id$v=19$m=65536,t=2,p=1$PoQhiBFuQX0+xmillwM0pw$rjXIiPUvOwem8AKTqvXgahRbePzkqnU4NXYozlT+vik";

QString dummyHash() {
    const TPasswordHashCost cost = hashCost();
    const TPasswordHashCost interactive = InteractivePasswordHashCost();
    if (cost.Passes == interactive.Passes && cost.Memory == interactive.Memory)
        return QString::fromLatin1(kInteractiveDummyHash);
    static QString made;
    static TPasswordHashCost madeAt{0, 0};
    if (made.isEmpty() || madeAt.Passes != cost.Passes || madeAt.Memory != cost.Memory) {
        char secret[32];
        randombytes_buf(secret, sizeof secret);
        made = EncryptPassword(QString::fromLatin1(QByteArray(secret, sizeof secret).toHex()));
        madeAt = cost;
    }
    return made;
}

std::mutex workMutex;
std::function<void()> &workDuringHash() {
    static std::function<void()> w;
    return w;
}

// Checks the password with exactly one slow hash whatever the stored text, so that no answer is
// quicker than another. Only a real stored hash can match. `work`, when given, runs on this thread
// while the hash is worked out on another.
bool checkPassword(const QString &password, const QString &hash, bool known,
                   const std::function<void()> &work = {}) {
    const bool usable = known && !hash.isEmpty() && hash.size() < crypto_pwhash_STRBYTES;
    const QString checked = usable ? hash : dummyHash();
    bool matches = false;
    if (work) {
        auto pending = std::async(std::launch::async, [&] { return PasswordMatchesHash(password, checked); });
        try {
            work();
        } catch (...) {
        }
        matches = pending.get();
    } else {
        matches = PasswordMatchesHash(password, checked);
    }
    return usable && matches;
}

// The stored spelling of a login name, or empty when no user has it.
QString storedUserName(db::Connection &c, const QString &userName, QString *hash = nullptr) {
    if (userName.trimmed().isEmpty()) return {};
    const QList<QVariantList> rows =
        c.rows(QStringLiteral(
                   "SELECT UserName, EncryptedPassword FROM UserAccess..Users WHERE UserName = :UserName"),
               db::Params{{QStringLiteral("UserName"), userName.trimmed()}});
    if (rows.isEmpty()) return {};
    if (hash) *hash = rows[0].value(1).toString();
    return rows[0].value(0).toString().trimmed();
}

void loginLocked(db::Connection &c, db::Params &p, HistoryRow &h, const QString &storedName,
                 const QString &hash, bool matches, const std::function<void(const QString &)> &refuse);

// kvxsp_Login: checks the password, keeps the lockout count, answers expiry, records the attempt
// and hands out a session key for a primary sign-in.
//
// Every refusal (unknown name, wrong password, locked account) gives the same text after the same
// work, one slow hash, so that no answer tells whether a login name exists. The history keeps the
// stored name of an existing user and no name at all for an unknown one (it may be a password
// typed into the wrong box).
//
// The password is checked before the user's row is locked, so that parallel attempts do not queue
// behind each other's hashing; the lockout state is then read and written under the row lock, so
// that parallel failures are all counted and an attempt that ends after a lock was set is refused
// as locked. A lock ends only by its expiry or a successful sign-in after it.
void procLogin(db::Connection &c, db::Params &p) {
    const QString password = param(p, "Password");
    const bool primary = flag(p, "PrimaryLogin");
    HistoryRow h{QString(), false, primary, param(p, "ModuleName"), param(p, "ModuleVersion"), {}, {}};
    p.setOutput(QStringLiteral("PasswordExpired"), false);
    p.setOutput(QStringLiteral("ErrorMessage"), QString());
    p.setOutput(QStringLiteral("LoginSessionKey"), QString());
    const TSignInSettings settings = SignInSettings();
    auto refuse = [&](const QString &historyText) {
        h.message = historyText;
        writeHistory(c, h);
        p.setOutput(QStringLiteral("ErrorMessage"), RefusedSignInText(settings));
        p.setReturnValue(0);
    };

    QString hash;
    const QString storedName = storedUserName(c, param(p, "UserName"), &hash);
    std::function<void()> work;
    {
        const std::lock_guard<std::mutex> lock(workMutex);
        work = std::exchange(workDuringHash(), {});
    }
    bool matches = checkPassword(password, hash, !storedName.isEmpty(), work);
    if (storedName.isEmpty()) {
        refuse(QStringLiteral("Unknown user name"));
        return;
    }
    h.userName = storedName;
    // The hash is checked; only now the transaction opens (on SQLite it holds the site's write lock).
    db::inTransaction(c, [&] { loginLocked(c, p, h, storedName, hash, matches, refuse); });
}

// LockedUntil holds its moment in UTC: a local time of the hour the clock repeats in autumn names
// two moments, and a lock set before or during that hour could end as soon as it was set.
QDateTime storedUtc(const db::Field *f) {
    const QDateTime stored = f->asDateTime();
    return stored.date().isValid() ? QDateTime(stored.date(), stored.time(), Qt::UTC) : QDateTime();
}

// The part of kvxsp_Login that reads and writes the user's lockout state, under the user's row lock.
void loginLocked(db::Connection &c, db::Params &p, HistoryRow &h, const QString &storedName,
                 const QString &hash, bool matches, const std::function<void(const QString &)> &refuse) {
    const QString password = param(p, "Password");
    const TSignInSettings settings = SignInSettings();
    const db::Params key{{QStringLiteral("UserName"), storedName}};
    // Takes the row lock (SQLite: the transaction holds the write lock already).
    c.execute(
        QStringLiteral("UPDATE UserAccess..Users SET FailedLogins = FailedLogins WHERE UserName = :UserName"),
        key);
    db::DataSet user(&c);
    user.setSql(
        QStringLiteral("SELECT EncryptedPassword, PwdLastChanged, PwdChangeNow, FailedLogins, LockedUntil "
                       "FROM UserAccess..Users WHERE UserName = :UserName"));
    user.setParam(QStringLiteral("UserName"), storedName);
    user.readOnly = true;
    user.open();
    if (user.isEmpty()) { // removed meanwhile
        h.userName.clear();
        refuse(QStringLiteral("Unknown user name"));
        return;
    }
    const QString currentHash = user.fieldByName(QStringLiteral("EncryptedPassword"))->asString();
    if (currentHash != hash) matches = checkPassword(password, currentHash, true); // changed meanwhile
    const QDateTime now = SignInNow();
    const QDateTime lockedUntil = storedUtc(user.fieldByName(QStringLiteral("LockedUntil")));
    if (lockedUntil.isValid() && now < lockedUntil) {
        // Attempts while locked are recorded but neither answered differently nor counted.
        refuse(QStringLiteral("Account locked"));
        return;
    }
    if (!matches) {
        const int failed = int(user.fieldByName(QStringLiteral("FailedLogins"))->asInteger()) + 1;
        if (settings.MaxFailedLogins > 0 && failed >= settings.MaxFailedLogins) {
            db::Params lock = key;
            lock.set(QStringLiteral("LockedUntil"),
                     now.toUTC().addSecs(qint64(settings.LockoutMinutes) * 60));
            c.execute(
                QStringLiteral("UPDATE UserAccess..Users SET FailedLogins = 0, LockedUntil = :LockedUntil "
                               "WHERE UserName = :UserName"),
                lock);
            refuse(QStringLiteral("Wrong password; account locked"));
        } else {
            c.execute(QStringLiteral("UPDATE UserAccess..Users SET FailedLogins = FailedLogins + 1 "
                                     "WHERE UserName = :UserName"),
                      key);
            refuse(QStringLiteral("Wrong password"));
        }
        return;
    }

    bool expired = user.fieldByName(QStringLiteral("PwdChangeNow"))->asBoolean();
    if (!expired && settings.PasswordMaxAgeDays > 0) {
        const QDateTime changed = user.fieldByName(QStringLiteral("PwdLastChanged"))->asDateTime();
        expired = !changed.isValid() || changed.addDays(settings.PasswordMaxAgeDays) <= now;
    }
    // A hash made with weaker parameters than today's is replaced while the password is at hand.
    if (crypto_pwhash_str_needs_rehash(currentHash.toLatin1().constData(), hashCost().Passes, hashCost().Memory) !=
        0) {
        db::Params rehash = key;
        rehash.set(QStringLiteral("EncryptedPassword"), EncryptPassword(password));
        c.execute(QStringLiteral("UPDATE UserAccess..Users SET EncryptedPassword = :EncryptedPassword "
                                 "WHERE UserName = :UserName"),
                  rehash);
    }
    c.execute(
        QStringLiteral(
            "UPDATE UserAccess..Users SET FailedLogins = 0, LockedUntil = NULL WHERE UserName = :UserName"),
        key);
    if (h.primary) h.sessionKey = NewUniqueKey();
    h.success = true;
    h.message = expired ? QStringLiteral("Accepted; password expired") : QStringLiteral("Accepted");
    writeHistory(c, h);
    p.setOutput(QStringLiteral("PasswordExpired"), expired);
    p.setOutput(QStringLiteral("LoginSessionKey"), h.sessionKey);
    p.setReturnValue(1);
}

void procLogout(db::Connection &c, db::Params &p) {
    const QString key = param(p, "LoginSessionKey").trimmed();
    if (key.isEmpty()) return;
    c.execute(
        QStringLiteral("UPDATE UserAccess..LoginHistory SET LogoutStamp = :LogoutStamp "
                       "WHERE LoginSessionKey = :LoginSessionKey AND LogoutStamp IS NULL"),
        db::Params{{QStringLiteral("LogoutStamp"), SignInNow()}, {QStringLiteral("LoginSessionKey"), key}});
}

// Records the stored name of an existing user only: an unknown name may be a password typed into
// the wrong box.
void procWriteLoginHistory(db::Connection &c, db::Params &p) {
    HistoryRow h{storedUserName(c, param(p, "UserName")),
                 flag(p, "Success"),
                 flag(p, "PrimaryLogin"),
                 param(p, "ModuleName"),
                 param(p, "ModuleVersion"),
                 {},
                 {}};
    h.message = h.success ? QStringLiteral("Signed in without a password") : QStringLiteral("Refused");
    if (h.primary && h.success) h.sessionKey = NewUniqueKey();
    writeHistory(c, h);
    p.setOutput(QStringLiteral("LoginSessionKey"), h.sessionKey);
}

void procCheckPasswordStrength(db::Connection &, db::Params &p) {
    const QString problem = PasswordStrengthProblem(param(p, "UserName"), param(p, "Password"));
    p.setOutput(QStringLiteral("ErrorMessage"), problem);
    p.setReturnValue(problem.isEmpty());
}

void fnCheckPassword(db::Connection &c, db::Params &p) {
    QString hash;
    const bool known = !storedUserName(c, param(p, "UserName"), &hash).isEmpty();
    p.setReturnValue(checkPassword(param(p, "Password"), hash, known));
}

void fnEncryptPassword(db::Connection &, db::Params &p) {
    p.setReturnValue(EncryptPassword(param(p, "Password")));
}

} // namespace

void RegisterSignInProcedures() {
    static bool done = false;
    if (done) return;
    done = true;
    db::registerProcedure(QStringLiteral("kvxsp_Login"), procLogin, db::ProcedureTransaction::Own);
    db::registerProcedure(QStringLiteral("kvxsp_Logout"), procLogout);
    db::registerProcedure(QStringLiteral("kvxsp_WriteLoginHistory"), procWriteLoginHistory);
    db::registerProcedure(QStringLiteral("kvxsp_CheckPasswordStrength"), procCheckPasswordStrength);
    db::registerProcedure(QStringLiteral("fnkvx_CheckPassword"), fnCheckPassword);
    db::registerProcedure(QStringLiteral("fnkvx_EncryptPassword"), fnEncryptPassword);
}

void SetWorkDuringNextSignInHash(std::function<void()> work) {
    const std::lock_guard<std::mutex> lock(workMutex);
    workDuringHash() = std::move(work);
}

TSignInSettings SignInSettings() {
    return settingsProvider() ? settingsProvider()() : TSignInSettings{};
}

void SetSignInSettingsProvider(std::function<TSignInSettings()> provider) {
    settingsProvider() = std::move(provider);
}

QDateTime SignInNow() {
    return signInClock() ? signInClock()() : QDateTime::currentDateTime();
}

void SetSignInClock(std::function<QDateTime()> c) {
    signInClock() = std::move(c);
}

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

QString PasswordStrengthProblem(const QString &userName, const QString &password) {
    const QString p = password.toUpper();
    if (password.size() < kMinPasswordLength)
        return QStringLiteral("The password must be at least %1 characters long.").arg(kMinPasswordLength);
    if (!userName.trimmed().isEmpty() && p.trimmed() == userName.trimmed().toUpper())
        return QStringLiteral("The password must not be the same as the user name.");
    static const QSet<QString> banned(BannedPasswords().begin(), BannedPasswords().end());
    if (banned.contains(p.trimmed()))
        return QStringLiteral("This password is too common. Please choose another one.");
    return {};
}

QString EncryptPassword(const QString &password) {
    initSodium();
    const QByteArray pw = normalised(password);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), hashCost().Passes, hashCost().Memory) != 0)
        throw db::Error(QStringLiteral("The password could not be encrypted (out of memory)."));
    return QString::fromLatin1(out);
}

TPasswordHashCost InteractivePasswordHashCost() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

void SetPasswordHashCost(TPasswordHashCost cost) {
    hashCost() = cost;
}

bool PasswordMatchesHash(const QString &password, const QString &hash) {
    if (hash.isEmpty() || password.isEmpty()) return false;
    initSodium();
    const QByteArray h = hash.toLatin1();
    if (h.size() >= crypto_pwhash_STRBYTES) return false;
    const QByteArray pw = normalised(password);
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
}

QString RefusedSignInText(const TSignInSettings &settings) {
    const QString invalid = QString::fromLatin1(kInvalidLoginText);
    if (settings.MaxFailedLogins <= 0) return invalid;
    return invalid +
           QStringLiteral(" After %1 failed attempts in a row an account is locked for %2 %3.")
               .arg(settings.MaxFailedLogins)
               .arg(settings.LockoutMinutes)
               .arg(settings.LockoutMinutes == 1 ? QStringLiteral("minute") : QStringLiteral("minutes"));
}
