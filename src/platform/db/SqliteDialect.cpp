#include "BoolText.h"
#include "Connection.h"
#include "Dialect.h"
#include "ExpressionSource.h"
#include "LockStore.h"
#include "Registry.h"
#include "Schema.h"
#include "Session.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The SQLite dialect: a site is a folder with one file per logical database; a session opens its
// own file and attaches the others under their database names.

namespace db {

const Dialect &sqliteDialect();

// ---------------------------------------------------------------------------------------------
// functions registered on every connection

namespace {

QVariant fromSqlite(sqlite3_value *v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default:
        return QVariant();
    }
}

void toSqlite(sqlite3_context *ctx, const QVariant &vIn) {
    const QVariant v = Session::bindable(vIn);
    if (v.isNull()) return sqlite3_result_null(ctx);
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return sqlite3_result_int64(ctx, v.toLongLong());
    case QMetaType::Double:
        return sqlite3_result_double(ctx, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray s = v.toString().toUtf8();
        return sqlite3_result_text(ctx, s.constData(), int(s.size()), SQLITE_TRANSIENT);
    }
    }
}

// Statements that functions run, prepared once per handle: a list calls a function on every row,
// and translating and preparing its statement each time cost more than running it.
struct FunctionStatements {
    std::mutex lock;
    QHash<sqlite3 *, QHash<QString, sqlite3_stmt *>> byHandle;
};

FunctionStatements &functionStatements() {
    static FunctionStatements s;
    return s;
}

void finalizeFunctionStatements(sqlite3 *h) {
    FunctionStatements &fs = functionStatements();
    std::lock_guard<std::mutex> guard(fs.lock);
    for (sqlite3_stmt *stmt : fs.byHandle.take(h))
        sqlite3_finalize(stmt);
}

class SqliteFunctionContext : public FunctionContext {
public:
    explicit SqliteFunctionContext(sqlite3 *h) : m_h(h) {}
    QVariant scalar(const QString &portableSql, const QVariantList &args) override {
        // A cached statement still running (a function called again from its own statement) is
        // left alone and a fresh one is used.
        sqlite3_stmt *stmt = cached(portableSql);
        const bool owned = stmt == nullptr;
        if (owned) stmt = prepare(portableSql);
        for (int i = 0; i < args.size() && i < sqlite3_bind_parameter_count(stmt); ++i) {
            const QVariant v = Session::bindable(args[i]);
            if (v.isNull())
                sqlite3_bind_null(stmt, i + 1);
            else if (v.metaType().id() == QMetaType::Double)
                sqlite3_bind_double(stmt, i + 1, v.toDouble());
            else if (v.canConvert<qint64>() &&
                     (v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::LongLong))
                sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            else {
                const QByteArray s = v.toString().toUtf8();
                sqlite3_bind_text(stmt, i + 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            }
        }
        QVariant r;
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_count(stmt) > 0)
            r = fromSqlite(sqlite3_column_value(stmt, 0));
        if (owned) {
            keep(portableSql, stmt);
        } else {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
        return r;
    }

private:
    sqlite3_stmt *prepare(const QString &portableSql) {
        const TranslatedSql t = translateSql(portableSql, sqliteDialect(), QString());
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = t.text.toUtf8();
        if (sqlite3_prepare_v3(m_h, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            throw Error(QString::fromUtf8(sqlite3_errmsg(m_h)));
        }
        return stmt;
    }
    sqlite3_stmt *cached(const QString &portableSql) {
        FunctionStatements &fs = functionStatements();
        std::lock_guard<std::mutex> guard(fs.lock);
        sqlite3_stmt *stmt = fs.byHandle.value(m_h).value(portableSql);
        return stmt && !sqlite3_stmt_busy(stmt) ? stmt : nullptr;
    }
    // A fresh statement goes into the cache when its text has none yet, else it is finalised.
    void keep(const QString &portableSql, sqlite3_stmt *stmt) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        FunctionStatements &fs = functionStatements();
        std::lock_guard<std::mutex> guard(fs.lock);
        QHash<QString, sqlite3_stmt *> &mine = fs.byHandle[m_h];
        if (mine.contains(portableSql))
            sqlite3_finalize(stmt);
        else
            mine.insert(portableSql, stmt);
    }

    sqlite3 *m_h;
};

void callFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    const auto *f = static_cast<const ScalarFunction *>(sqlite3_user_data(ctx));
    QVariantList args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i)
        args.append(fromSqlite(argv[i]));
    try {
        SqliteFunctionContext fc(sqlite3_context_db_handle(ctx));
        toSqlite(ctx, f->sqlite(fc, args));
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

sqlite3 *handleOf(const QSqlDatabase &db) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3 *const *>(h.data());
}

void registerFunctions(sqlite3 *handle) {
    for (const ScalarFunction *fp : registeredFunctions()) {
        const ScalarFunction &f = *fp;
        if (!f.sqlite) continue;
        const QByteArray nm = f.name.toUtf8();
        sqlite3_create_function_v2(handle, nm.constData(), f.argCount,
                                   SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0),
                                   const_cast<ScalarFunction *>(&f), callFunction, nullptr, nullptr, nullptr);
    }
}

// Registers the functions on the link's connection when any were registered since it last did.
void registerNewFunctions(Link &l) {
    const int now = functionRegistrations();
    if (l.functionsRegistered == now) return;
    if (sqlite3 *h = handleOf(l.db)) registerFunctions(h);
    l.functionsRegistered = now;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// files and attachments

namespace {

// SQLite's default limit of attached databases per connection.
constexpr int kMaxAttached = 10;

QString checkedDataDir(Link &l) {
    l.dataDir = QDir::cleanPath(dataSourceOf(l.connectionString));
    if (l.dataDir.isEmpty())
        throw Error(QStringLiteral("The connection string names no Data Source folder."));
    l.siteKey = QStringLiteral("sqlite|") + l.dataDir;
    return l.dataDir;
}

// The site's logical databases: its files but the lock store's, by name.
QStringList siteDatabases(const QString &dataDir) {
    QStringList out;
    for (const QFileInfo &fi :
         QDir(dataDir).entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name)) {
        const QString nm = fi.completeBaseName();
        if (nm.compare(QLatin1String("tempdb"), Qt::CaseInsensitive) == 0 || !isPlainName(nm)) continue;
        out.append(nm);
    }
    return out;
}

// The file of a logical database, found regardless of letter case; "" when there is none.
QString fileOf(const QString &dataDir, const QString &database) {
    QString file;
    for (const QFileInfo &fi : QDir(dataDir).entryInfoList({QStringLiteral("*.db")}, QDir::Files))
        if (fi.completeBaseName().compare(database, Qt::CaseInsensitive) == 0) file = fi.absoluteFilePath();
    return file;
}

// A site's files keep a rollback journal: only with it does SQLite commit the files of one
// connection together (through a super-journal naming them all), and a transaction that spans
// logical databases relies on that; in WAL each file commits on its own, and a crash can keep one
// file's part of a release without the other's. FULL makes such a commit survive a power cut.
// A file left in WAL (by an earlier version) is switched back here. Switching takes the file to
// itself: while another workstation still has it open it stays in WAL, until a later start.
void useRollbackJournal(const QSqlDatabase &db, const QString &schema, const QString &file) {
    bool wal = false;
    {
        QSqlQuery q(db);
        wal = q.exec(QStringLiteral("PRAGMA %1.journal_mode").arg(schema)) && q.next() &&
              q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    }
    if (wal) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(schema)) || !q.next() ||
            q.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
            qWarning("%s stays in WAL mode while another connection has it open: %s",
                     qPrintable(file), qPrintable(q.lastError().text()));
    }
    QSqlQuery(db).exec(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(schema));
}

void openFile(Link &l, const QString &file) {
    l.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), uniqueQtConnectionName("db"));
    l.db.setDatabaseName(file);
    const QString timeout =
        cstr::value(l.connectionString, QStringLiteral("Busy Timeout"), QStringLiteral("10000"));
    l.busyTimeout = timeout.toInt();
    l.db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(l.busyTimeout));
    countLinkOpened();
    if (!l.db.open())
        throw Error(QStringLiteral("Cannot open database %1: %2").arg(file, l.db.lastError().text()));
    useRollbackJournal(l.db, QStringLiteral("main"), file);
    registerNewFunctions(l);
}

bool isMain(const Link &l, const QString &database) {
    return database.compare(l.mainCatalog, Qt::CaseInsensitive) == 0;
}

void attach(Link &l, const QStringList &databases) {
    for (const QString &d : databases) {
        const QString low = d.toLower();
        if (l.attached.contains(low) || isMain(l, d)) continue;
        if (!isPlainName(d)) throw Error(QStringLiteral("Invalid database name '%1'.").arg(d));
        const QString file = fileOf(l.dataDir, d);
        if (file.isEmpty()) throw Error(QStringLiteral("Database '%1' not found in %2").arg(d, l.dataDir));
        if (l.txDepth > 0)
            throw Error(QStringLiteral("Database '%1' cannot be attached inside a transaction.").arg(d));
        QSqlQuery q(l.db);
        q.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + d);
        q.addBindValue(file);
        if (!q.exec())
            throw Error(QStringLiteral("Cannot attach database %1: %2").arg(d, q.lastError().text()));
        l.attached.insert(low);
        useRollbackJournal(l.db, d, file);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// record locks

namespace {

// Session files this process made, removed when it ends normally (a killed process leaves its file
// to the next process that sweeps the folder). Plain strings: removed after Qt has gone.
struct OwnSessionFiles {
    std::vector<std::string> paths;
    ~OwnSessionFiles() {
        for (const std::string &p : paths)
            ::unlink(p.c_str());
    }
};

OwnSessionFiles &ownSessionFiles() {
    static OwnSessionFiles f;
    return f;
}

// Lock rows live in the site's tempdb.db. Each process keeps an exclusive flock on a session file
// of its own in the folder "sessions" for as long as it runs; a lock row whose session file is not
// locked (or gone) belongs to an ended process, even a killed one, and is taken over. Other
// processes only read a session file to probe it: the site's folder may be shared by workstations
// running under other operating-system accounts, which cannot write the holder's file.
class SqliteLockStore final : public LockStore {
public:
    explicit SqliteLockStore(const Link &link) : m_name(uniqueQtConnectionName("locks")) {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(link.dataDir + QStringLiteral("/tempdb.db"));
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        countLinkOpened();
        openLockConnection(m_db, m_name);
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        checkLockQuery(
            q, q.exec(QStringLiteral(
                   "CREATE TABLE IF NOT EXISTS KvxRecordLocks (LockName TEXT PRIMARY KEY, DatabaseName TEXT, "
                   "TableName TEXT, UniqueKey TEXT, ComputerName TEXT, UserName TEXT, ProgramName TEXT, "
                   "TimeLocked TEXT, SessionId TEXT)")));
        m_dir = link.dataDir + QStringLiteral("/sessions");
        if (!QFileInfo::exists(m_dir) && QDir().mkpath(m_dir))
            // The accounts that share the site's folder share this one.
            QFile::setPermissions(m_dir, QFileInfo(link.dataDir).permissions());
        createSessionFile();
        sweep();
    }

    bool take(const QString &name, const LockHolder &me, LockHolder *holder) override {
        QSqlQuery q(m_db);
        checkLockQuery(q, q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        try {
            QSqlQuery sel(m_db);
            sel.prepare(QStringLiteral("SELECT %1, SessionId FROM KvxRecordLocks WHERE LockName = ?")
                            .arg(QLatin1String(kLockHolderColumns)));
            sel.addBindValue(name);
            checkLockQuery(sel, sel.exec());
            if (sel.next()) {
                if (sessionAlive(sel.value(7).toString())) {
                    if (holder) *holder = lockHolderFrom(sel);
                    sel.finish();
                    q.exec(QStringLiteral("ROLLBACK"));
                    return false;
                }
                sel.finish();
                QSqlQuery del(m_db);
                del.prepare(QStringLiteral("DELETE FROM KvxRecordLocks WHERE LockName = ?"));
                del.addBindValue(name);
                checkLockQuery(del, del.exec());
            }
            QSqlQuery ins(m_db);
            ins.prepare(QStringLiteral(
                            "INSERT INTO KvxRecordLocks (LockName, %1, SessionId) VALUES (?,?,?,?,?,?,?,?,?)")
                            .arg(QLatin1String(kLockHolderColumns)));
            ins.addBindValue(name);
            for (const QVariant &v : lockHolderValues(me))
                ins.addBindValue(v);
            ins.addBindValue(m_sessionId);
            checkLockQuery(ins, ins.exec());
            checkLockQuery(q, q.exec(QStringLiteral("COMMIT")));
        } catch (...) {
            q.exec(QStringLiteral("ROLLBACK"));
            throw;
        }
        return true;
    }

    void release(const QString &name) override {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("DELETE FROM KvxRecordLocks WHERE LockName = ? AND SessionId = ?"));
        q.addBindValue(name);
        q.addBindValue(m_sessionId);
        q.exec();
    }

    std::optional<LockHolder> holder(const QString &name) override {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT %1, SessionId FROM KvxRecordLocks WHERE LockName = ?")
                      .arg(QLatin1String(kLockHolderColumns)));
        q.addBindValue(name);
        checkLockQuery(q, q.exec());
        if (!q.next() || !sessionAlive(q.value(7).toString())) return std::nullopt;
        return lockHolderFrom(q);
    }

    bool holds(const QString &name) override {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM KvxRecordLocks WHERE LockName = ? AND SessionId = ?"));
        q.addBindValue(name);
        q.addBindValue(m_sessionId);
        checkLockQuery(q, q.exec());
        return q.next() && q.value(0).toInt() > 0;
    }

    bool alive() override { return m_db.isOpen(); }

private:
    QByteArray pathOf(const QString &sessionId) const {
        return QFile::encodeName(m_dir + '/' + sessionId + QStringLiteral(".lock"));
    }

    // A holder session is alive while its process keeps the flock on its session file.
    // The file is made under a new name and locked; a probe that found it before the lock may
    // have removed it as stale, so it counts only while its name still leads to it.
    void createSessionFile() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const QString id = QUuid::createUuid().toString(QUuid::Id128);
            const QByteArray path = pathOf(id);
            const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0644);
            if (fd < 0) break;
            // Readable by every account, whatever this process's umask.
            ::fchmod(fd, 0644);
            struct stat mine {
            }, named{};
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &mine) == 0 &&
                ::stat(path.constData(), &named) == 0 && mine.st_ino == named.st_ino &&
                mine.st_dev == named.st_dev) {
                m_sessionId = id;
                ownSessionFiles().paths.push_back(path.toStdString());
                return; // the descriptor stays open, and locked, until the process ends
            }
            ::close(fd);
        }
        throw Error(QStringLiteral("Record lock store: cannot create a session file in ") + m_dir);
    }

    // A holder session is alive while its process keeps the flock on its session file. The probe
    // only reads the file: a shared lock granted means the holder has ended, and the file goes.
    bool sessionAlive(const QString &sessionId) const {
        if (sessionId == m_sessionId) return true;
        if (sessionId.isEmpty() || sessionId.contains('/') || sessionId.contains(QLatin1String("..")))
            return false;
        const QByteArray path = pathOf(sessionId);
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        // A file that cannot be read tells nothing: its holder is taken for alive rather than
        // have its row edited over.
        if (fd < 0) return errno != ENOENT;
        const bool alive = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
        if (!alive) {
            ::unlink(path.constData());
            ::flock(fd, LOCK_UN);
        }
        ::close(fd);
        return alive;
    }

    // Removes the lock rows and the session files of ended processes.
    void sweep() {
        QStringList ended;
        {
            QSqlQuery q(m_db);
            if (q.exec(QStringLiteral("SELECT DISTINCT SessionId FROM KvxRecordLocks")))
                while (q.next())
                    if (!sessionAlive(q.value(0).toString())) ended.append(q.value(0).toString());
        }
        for (const QString &id : std::as_const(ended)) {
            QSqlQuery del(m_db);
            del.prepare(QStringLiteral("DELETE FROM KvxRecordLocks WHERE SessionId = ?"));
            del.addBindValue(id);
            del.exec();
        }
        for (const QFileInfo &fi : QDir(m_dir).entryInfoList({QStringLiteral("*.lock")}, QDir::Files))
            sessionAlive(fi.completeBaseName());
    }

    QString m_name;
    QSqlDatabase m_db;
    QString m_dir;
    QString m_sessionId;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// the dialect

namespace {

class SqliteDialect final : public Dialect {
public:
    Backend backend() const override { return Backend::SQLite; }
    QString name() const override { return QStringLiteral("SQLite"); }

    QString sessionKey(const QString &cs) const override {
        return QStringLiteral("sqlite|") + QDir::cleanPath(dataSourceOf(cs)) + '|' + catalogOf(cs).toLower();
    }

    void open(Link &l, const QString &catalog) const override {
        const QString dataDir = checkedDataDir(l);
        if (catalog.isEmpty()) throw Error(QStringLiteral("The connection string names no Initial Catalog."));
        if (!isPlainName(catalog)) throw Error(QStringLiteral("Invalid database name '%1'.").arg(catalog));
        const QString file = dataDir + '/' + catalog + QStringLiteral(".db");
        const bool create = boolFromText(cstr::value(l.connectionString, QStringLiteral("Create")),
                                         BoolSpelling::Words | BoolSpelling::Untrimmed)
                                .value_or(false);
        if (!QFileInfo::exists(file)) {
            if (!create) throw Error(QStringLiteral("Database file not found: %1").arg(file));
            if (!QDir().mkpath(dataDir))
                throw Error(QStringLiteral("Cannot create the folder %1").arg(dataDir));
        }
        openFile(l, file);
        l.mainCatalog = catalog;
        // Attach the site's other logical databases now: ATTACH is refused inside a transaction.
        QStringList others = siteDatabases(dataDir);
        others.removeIf([&](const QString &d) { return isMain(l, d); });
        attach(l, others.mid(0, kMaxAttached - 1));
    }

    // One connection whose main file is the first of the unit's databases by name and the others
    // attached after it in that order: a transaction write-locks its files in attachment order, so
    // two units (in any processes) take their files in one order and never wait on each other
    // crosswise. The required databases come first, then the wanted ones, then the site's others,
    // as far as SQLite's limit of attachments allows.
    QStringList openUnit(Link &l, const QStringList &required, const QStringList &wanted) const override {
        const QString dataDir = checkedDataDir(l);
        const QStringList site = siteDatabases(dataDir);
        QStringList chosen;
        auto add = [&](const QString &d) {
            for (const QString &s : site)
                if (s.compare(d, Qt::CaseInsensitive) == 0) {
                    if (!chosen.contains(s)) chosen.append(s);
                    return true;
                }
            return false;
        };
        for (const QString &d : required)
            if (!add(d)) throw Error(QStringLiteral("Database '%1' not found in %2").arg(d, dataDir));
        if (chosen.size() > kMaxAttached + 1)
            throw Error(
                QStringLiteral("A unit of work spans at most %1 databases on SQLite.").arg(kMaxAttached + 1));
        for (const QStringList *more : {&wanted, &site})
            for (const QString &d : *more)
                if (chosen.size() <= kMaxAttached) add(d);
        std::sort(chosen.begin(), chosen.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        if (chosen.isEmpty()) throw Error(QStringLiteral("No database found in %1").arg(dataDir));
        openFile(l, fileOf(dataDir, chosen.first()));
        l.mainCatalog = chosen.first();
        attach(l, chosen.mid(1));
        return chosen;
    }

    void close(Link &l) const override {
        sqlite3 *h = handleOf(l.db);
        if (!h) return;
        finalizeFunctionStatements(h);
        // SQLite keeps its planner statistics only when asked; this refreshes those of tables
        // that have grown, so that a site that started empty gets its indexes weighed right. Not
        // at the end of a unit of work: the user action that ran it would wait for that.
        // It is worth a try only: it writes the statistics of every attached file, and waiting for
        // a lock there would hold this link's read locks while another workstation, committing,
        // waits for them (neither gets on until the busy timeout). The limit keeps it short on
        // big tables, as SQLite advises for this pragma.
        if (!l.unit) {
            sqlite3_busy_timeout(h, 0);
            QSqlQuery q(l.db);
            q.exec(QStringLiteral("PRAGMA analysis_limit=400"));
            q.exec(QStringLiteral("PRAGMA optimize"));
        }
    }

    void reach(Session &s, const QStringList &databases) const override {
        Link &l = *s.link;
        if (l.unit) {
            for (const QString &d : databases)
                if (!isMain(l, d) && !l.attached.contains(d.toLower()))
                    throw Error(QStringLiteral("Database '%1' is not part of the unit of work.").arg(d));
            return;
        }
        attach(l, databases);
    }

    // A module registers its functions when it is made, which may be after the site's session
    // opened (sign-in opens it first).
    void enter(Session &s) const override { registerNewFunctions(*s.link); }
    void rolledBack(Link &) const override {}
    // BEGIN IMMEDIATE takes the write lock of each file of the link in turn, and SQLite waits for
    // a busy one holding those it has: two workstations whose links list the files in another
    // order would wait for each other until the busy timeout. It is asked without waiting, and
    // retried with nothing held, until the link's busy timeout has passed.
    void begin(Link &l) const override {
        QSqlQuery q(l.db);
        if (!withoutWaiting(l, [&] { return q.exec(QStringLiteral("BEGIN IMMEDIATE")); }))
            throw Error(q.lastError().text());
    }
    // A statement outside a transaction that finds a file locked does not wait holding the locks
    // it took on the link's other files: a workstation committing a transaction over several files
    // may be waiting for exactly those, and each would wait for the other until the busy timeout
    // ("database is locked"). It gives them up (the statement is undone whole) and tries again,
    // until the link's busy timeout has passed.
    bool execute(Link &l, const std::function<bool()> &exec) const override {
        sqlite3 *h = handleOf(l.db);
        if (!h || !sqlite3_get_autocommit(h)) return exec();
        return withoutWaiting(l, exec);
    }

    // Runs `exec` with SQLite's busy wait off; a busy or locked answer is tried again after a
    // short random pause, with nothing held, until the link's busy timeout has passed.
    static bool withoutWaiting(Link &l, const std::function<bool()> &exec) {
        sqlite3 *h = handleOf(l.db);
        if (!h) return exec();
        sqlite3_busy_timeout(h, 0);
        QElapsedTimer waited;
        waited.start();
        bool ok = false;
        for (;;) {
            ok = exec();
            const int code = sqlite3_errcode(h) & 0xff;
            if (ok || (code != SQLITE_BUSY && code != SQLITE_LOCKED) || waited.elapsed() >= l.busyTimeout) break;
            QThread::msleep(2 + QRandomGenerator::global()->bounded(20));
        }
        sqlite3_busy_timeout(h, l.busyTimeout);
        return ok;
    }
    // The transaction began with BEGIN IMMEDIATE and holds the database's write lock already.
    void serialize(Connection &, const QString &) const override {}

    bool likeMatchesCase() const override { return false; }
    bool anySubquery() const override { return false; }
    QString databaseQualifier(const QString &database) const override { return database; }

    QString ownSchema(const Session &s) const override {
        return isMain(*s.link, s.catalog) ? QStringLiteral("main") : s.catalog;
    }

    // SQLite looks an unqualified name up in the main file first, then in the attached ones: on a
    // unit's link, whose main file may be another database's, the own tables are qualified.
    QString ownTablePrefix(Session &s, QSet<QString> *tables) const override {
        if (isMain(*s.link, s.catalog)) return {};
        reach(s, {s.catalog});
        QSqlQuery q(s.link->db);
        if (q.exec(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type IN ('table', 'view')")
                       .arg(s.catalog)))
            while (q.next())
                tables->insert(q.value(0).toString().toLower());
        return s.catalog;
    }

    ColumnInfo readColumns(Session &s, const QString &schema, const QString &table) const override {
        ColumnInfo info;
        QSqlQuery q(s.link->db);
        // Qualified: table_info would also find a same-named table of an attached database.
        if (q.exec(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, table))) {
            QList<QPair<int, QString>> pk;
            static const QRegularExpression length(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
            while (q.next()) {
                info.names.append(q.value(1).toString());
                const QRegularExpressionMatch m = length.match(q.value(2).toString());
                info.lengths.append(m.hasMatch() ? m.captured(1).toInt() : 0);
                if (q.value(5).toInt() > 0) pk.append({q.value(5).toInt(), q.value(1).toString()});
            }
            std::sort(pk.begin(), pk.end());
            for (const auto &p : pk)
                info.primaryKey.append(p.second);
        }
        return info;
    }

    QStringList declaredResultTypes(Session &s, const QString &translatedSql) const override {
        QStringList types;
        sqlite3 *handle = handleOf(s.link->db);
        if (!handle) return types;
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = translatedSql.toUtf8();
        if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) == SQLITE_OK &&
            stmt) {
            const int n = sqlite3_column_count(stmt);
            for (int i = 0; i < n; ++i) {
                const char *d = sqlite3_column_decltype(stmt, i);
                types.append(d ? QString::fromUtf8(d).toUpper() : QString());
            }
        }
        if (stmt) sqlite3_finalize(stmt);
        return types;
    }

    // SQLite declares no type for an expression: a date the statement computes (MIN, CASE,
    // COALESCE, a subquery) arrives as the text it is stored as. What the statement takes it from
    // says what it is: each operand put in the expression's place, SQLite declares its type.
    QString expressionSourceType(Session &s, const QString &translatedSql, int column,
                                 int columnCount) const override {
        sqlite3 *handle = handleOf(s.link->db);
        if (!handle) return {};
        const auto declared = [handle, column](const QString &statement) {
            QString type;
            sqlite3_stmt *stmt = nullptr;
            const QByteArray text = statement.toUtf8();
            if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) == SQLITE_OK &&
                stmt && column < sqlite3_column_count(stmt)) {
                const char *d = sqlite3_column_decltype(stmt, column);
                if (d) type = QString::fromUtf8(d).toUpper();
            }
            if (stmt) sqlite3_finalize(stmt);
            return type;
        };
        // A registered function gives what its server definition returns.
        const auto function = [](const QString &name) {
            static const QRegularExpression returnsDateTime(QStringLiteral("\\bRETURNS\\s+timestamp\\b"),
                                                            QRegularExpression::CaseInsensitiveOption);
            for (const ScalarFunction *f : registeredFunctions())
                if (f->name.compare(name, Qt::CaseInsensitive) == 0)
                    return f->postgresDefinition.contains(returnsDateTime) ? QStringLiteral("DATETIME")
                                                                           : QString();
            return QString();
        };
        return db::expressionSourceType(translatedSql, column, columnCount, declared, function);
    }

    bool fieldsFromSchema() const override { return false; }

    QList<IndexInfo> indexes(Connection &c, const QString &table) const override {
        QList<IndexInfo> out;
        const auto list = c.rows(QStringLiteral("SELECT name FROM pragma_index_list(:T) ORDER BY seq DESC"),
                                 {{QStringLiteral("T"), table}});
        for (const QVariantList &r : list) {
            IndexInfo d;
            d.name = r[0].toString();
            for (const QVariantList &col :
                 c.rows(QStringLiteral(
                            "SELECT name, desc FROM pragma_index_xinfo(:I) WHERE key = 1 ORDER BY seqno"),
                        {{QStringLiteral("I"), d.name}}))
                d.columns << col[0].toString();
            out << d;
        }
        return out;
    }

    QString columnType(const ColumnDef &c) const override {
        const QString &t = c.type;
        // The declared names stay readable: the data layer types fields by them.
        if (t == "varchar") return QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(c.size);
        if (t == "char") return QStringLiteral("CHAR(%1) COLLATE NOCASE").arg(c.size);
        // "TEXT" in the declared type gives the column text affinity: "007" stays "007".
        if (t == "memo") return QStringLiteral("MEMO TEXT COLLATE NOCASE");
        if (t == "int") return QStringLiteral("INT");
        if (t == "smallint") return QStringLiteral("SMALLINT");
        if (t == "bigint") return QStringLiteral("BIGINT");
        if (t == "bit") return QStringLiteral("BIT");
        if (t == "float") return QStringLiteral("FLOAT");
        if (t == "money") return QStringLiteral("MONEY");
        if (t == "datetime") return QStringLiteral("DATETIME");
        if (t == "blob") return QStringLiteral("BLOB");
        if (t == "autoinc") return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        return {};
    }

    // SQLite puts the schema on the index name and looks the table up in that schema.
    QString indexName(const QString &schema, const QString &index) const override {
        return schema + '.' + index;
    }
    QString indexTable(const QString &, const QString &table) const override { return table; }

    bool indexExists(Connection &c, const QString &schema, const QString &index) const override {
        return !c.scalar(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'index' AND name = :N")
                             .arg(schema),
                         Params{{QStringLiteral("N"), index}})
                    .isNull();
    }

    bool buildsIndex(const IndexDef &index) const override { return !index.postgresOnly; }
    // SQLite keeps no length, and a longer text type has the same affinity and collation: only the
    // table's declaration changes, through the schema table as SQLite documents for changes that
    // leave the stored rows as they are, with the schema version raised so that every session
    // reads the declaration again.
    void widenColumn(Connection &c, const QString &schema, const QString &table,
                     const ColumnDef &column) const override {
        QSqlQuery q(c.session()->link->db);
        auto run = [&](const QString &sql, const QVariantList &values = {}) {
            q.prepare(sql);
            for (const QVariant &v : values)
                q.addBindValue(v);
            if (!q.exec())
                throw Error(QStringLiteral("Cannot widen column %1.%2: %3")
                                .arg(table, column.name, q.lastError().text()));
        };
        run(QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type = 'table' AND lower(name) = "
                           "lower(?)")
                .arg(schema),
            {table});
        if (!q.next())
            throw Error(QStringLiteral("Cannot widen column %1.%2: no such table").arg(table, column.name));
        const QString name = q.value(0).toString();
        QString sql = q.value(1).toString();
        // The column's definition: its name after "(" or ",", then its text type and length.
        const QRegularExpression definition(
            QStringLiteral("([(,]\\s*\"?%1\"?\\s+)(VARCHAR|CHAR)\\s*\\(\\s*\\d+\\s*\\)")
                .arg(QRegularExpression::escape(column.name)),
            QRegularExpression::CaseInsensitiveOption);
        int found = 0;
        for (auto it = definition.globalMatch(sql); it.hasNext(); it.next())
            ++found;
        if (found != 1)
            throw Error(QStringLiteral("Cannot widen column %1.%2: its declaration was not found")
                            .arg(table, column.name));
        sql.replace(definition, QStringLiteral("\\1%1(%2)").arg(column.type.toUpper()).arg(column.size));
        run(QStringLiteral("PRAGMA %1.schema_version").arg(schema));
        if (!q.next())
            throw Error(
                QStringLiteral("Cannot widen column %1.%2: no schema version").arg(table, column.name));
        const qint64 version = q.value(0).toLongLong();
        run(QStringLiteral("PRAGMA writable_schema = ON"));
        try {
            run(QStringLiteral("UPDATE %1.sqlite_master SET sql = ? WHERE type = 'table' AND name = ?")
                    .arg(schema),
                {sql, name});
            run(QStringLiteral("PRAGMA %1.schema_version = %2").arg(schema).arg(version + 1));
        } catch (...) {
            run(QStringLiteral("PRAGMA writable_schema = OFF"));
            throw;
        }
        run(QStringLiteral("PRAGMA writable_schema = OFF"));
    }

    void prepareSchema(Connection &, const QString &) const override {}

    // The data layer opens only existing files; an empty file is an empty SQLite database.
    void createDatabases(const QString &base, const QStringList &catalogs) const override {
        const QString dir = cstr::value(base, QStringLiteral("Data Source"));
        if (!QDir().mkpath(dir)) throw Error(QStringLiteral("Cannot create the folder %1").arg(dir));
        for (const QString &catalog : catalogs) {
            QFile f(dir + '/' + catalog + QStringLiteral(".db"));
            if (f.exists()) continue;
            if (!f.open(QIODevice::WriteOnly))
                throw Error(QStringLiteral("Cannot create %1: %2").arg(f.fileName(), f.errorString()));
        }
    }

    bool installFunctions(Connection &) const override { return false; }

    std::unique_ptr<LockStore> openLockStore(const Link &link) const override {
        return std::make_unique<SqliteLockStore>(link);
    }
};

} // namespace

const Dialect &sqliteDialect() {
    static const SqliteDialect d;
    return d;
}

} // namespace db
