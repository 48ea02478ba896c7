#include "Connection.h"
#include "Dialect.h"
#include "LockStore.h"
#include "Registry.h"
#include "Schema.h"
#include "Session.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QWaitCondition>
#include <libpq-fe.h>

// The PostgreSQL dialect: a site is one server database with one schema per logical database; a
// session reaches the others by their schema names.

namespace db {

namespace {

// ---------------------------------------------------------------------------------------------
// sessions kept for reuse

// A new server session costs the server a process start and its catalogue caches: about 20 ms on
// a quiet machine, and the server starts them one at a time, so under load they queue. Every unit
// of work opens a link of its own, so the session of one that has ended is kept a minute, idle,
// for the next link to the same server as the same user on the same thread.
struct ParkedSession {
    QSqlDatabase db;
    QString server; // host, port, database, user and password
    QThread *thread = nullptr;
    QDeadlineTimer expiry;
};

const int kParkedPerServer = 2;
const int kParkedMs = 60000;

QMutex &parkedMutex() {
    static QMutex m;
    return m;
}

// Sessions being opened ahead on worker threads, per server and the thread that will take them;
// a link that finds none parked waits for one of these instead of opening another.
QHash<QPair<QString, QThread *>, int> &openingAhead() {
    static auto *h = new QHash<QPair<QString, QThread *>, int>;
    return *h;
}

// Told when a session opened ahead is parked or has failed.
QWaitCondition &aheadDone() {
    static QWaitCondition w;
    return w;
}

// Never destroyed: a process that ends without closeParkedSessions() leaves them to the system
// (an outside library has a copy of this list, and may be unloaded before the program ends).
QList<ParkedSession> &parkedSessions() {
    static auto *p = new QList<ParkedSession>;
    return *p;
}

QString serverOf(const QString &cs) {
    return QStringList{dataSourceOf(cs), cstr::value(cs, QStringLiteral("Port")),
                       cstr::value(cs, QStringLiteral("Server Database")), cstr::value(cs, QStringLiteral("User ID")),
                       cstr::value(cs, QStringLiteral("Password"))}
        .join(QChar(0));
}

// Takes the parked sessions that `take` accepts out of the list (the caller closes them).
QList<QSqlDatabase> takeParkedIf(const std::function<bool(const ParkedSession &)> &take) {
    QList<QSqlDatabase> out;
    QMutexLocker lock(&parkedMutex());
    QList<ParkedSession> &list = parkedSessions();
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (take(list[i])) out << list.takeAt(i).db;
    return out;
}

void closeExpiredSessions() {
    QThread *me = QThread::currentThread();
    for (QSqlDatabase &db : takeParkedIf([me](const ParkedSession &p) { return p.thread == me && p.expiry.hasExpired(); }))
        closeQtConnection(db);
}

// A parked session of the link's server, alive, put on the link; false when there is none.
bool adoptParkedSession(Link &l) {
    closeExpiredSessions();
    const QString server = serverOf(l.connectionString);
    QThread *me = QThread::currentThread();
    for (;;) {
        ParkedSession found;
        {
            QMutexLocker lock(&parkedMutex());
            QList<ParkedSession> &list = parkedSessions();
            qsizetype at = -1;
            for (;;) {
                for (qsizetype i = list.size() - 1; i >= 0 && at < 0; --i)
                    if (list[i].thread == me && list[i].server == server) at = i;
                if (at >= 0 || openingAhead().value({server, me}) == 0) break;
                aheadDone().wait(&parkedMutex());
            }
            if (at < 0) return false;
            found = list.takeAt(at);
        }
        // The server may have ended it meanwhile (restarted, or its database dropped). The search
        // path goes back to the server's, as a new session has it.
        PGconn *c = serverSessionOf(found.db);
        PGresult *r = c ? PQexec(c, "RESET search_path") : nullptr;
        const bool alive = r && PQresultStatus(r) == PGRES_COMMAND_OK && PQtransactionStatus(c) == PQTRANS_IDLE;
        PQclear(r);
        if (!alive) {
            closeQtConnection(found.db);
            continue;
        }
        l.db = found.db;
        l.searchPath.clear();
        return true;
    }
}

// Keeps the link's session for reuse when it is idle and healthy: `l.db` is then taken from it.
void parkSession(Link &l) {
    if (!l.db.isOpen() || l.txDepth > 0 || !l.nested.isEmpty() || QCoreApplication::closingDown()) return;
    PGconn *c = serverSessionOf(l.db);
    if (!c || PQstatus(c) != CONNECTION_OK || PQtransactionStatus(c) != PQTRANS_IDLE) return;
    ParkedSession p;
    p.db = l.db;
    p.server = serverOf(l.connectionString);
    p.thread = QThread::currentThread();
    p.expiry = QDeadlineTimer(kParkedMs);
    QList<QSqlDatabase> surplus;
    {
        QMutexLocker lock(&parkedMutex());
        QList<ParkedSession> &list = parkedSessions();
        list.append(p);
        int same = 0;
        for (qsizetype i = list.size() - 1; i >= 0; --i)
            if (list[i].thread == p.thread && list[i].server == p.server && ++same > kParkedPerServer)
                surplus << list.takeAt(i).db;
    }
    for (QSqlDatabase &db : surplus)
        closeQtConnection(db);
    l.db = QSqlDatabase();
}

// libpq's "fe_sendauth: no password supplied" does not say where a password was looked for: the
// one who starts the program (or tvx-site) is told, for the server and user of the connection.
QString noPasswordText(const QString &host, const QString &port, const QString &user) {
    const bool named = !qEnvironmentVariableIsEmpty("PGPASSFILE");
    const QString file =
        named ? qEnvironmentVariable("PGPASSFILE") : QDir::homePath() + QStringLiteral("/.pgpass");
    const QFileInfo info(file);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QString state = !info.exists() ? QStringLiteral("there is no such file")
                          : (info.permissions() & others) != 0
                              ? QStringLiteral("it is not read while others may read it (chmod 600 it)")
                              : QStringLiteral("no line of it matches");
    return QStringLiteral(
               "the server asks for the password of %1 and none was found. It is taken from PGPASSWORD "
               "(not set) or else from the password file %2 %3: %4; a line %5:%6:*:%1:PASSWORD gives it.")
        .arg(user, file,
             named ? QStringLiteral("that PGPASSFILE names")
                   : QStringLiteral("(PGPASSFILE may name another)"),
             state, host, port.isEmpty() ? QStringLiteral("5432") : port);
}

// A new server session of the connection string's server, its settings made. Sessions opened
// ahead are counted on the thread that asked for them.
QSqlDatabase openServerSession(const QString &cs, bool count = true) {
    const QString host = dataSourceOf(cs);
    const QString serverDb = cstr::value(cs, QStringLiteral("Server Database"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), uniqueQtConnectionName("db"));
    db.setHostName(host);
    const QString port = cstr::value(cs, QStringLiteral("Port"));
    if (!port.isEmpty()) db.setPort(port.toInt());
    db.setDatabaseName(serverDb);
    db.setUserName(cstr::value(cs, QStringLiteral("User ID")));
    db.setPassword(cstr::value(cs, QStringLiteral("Password")));
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (count) countLinkOpened();
    if (!db.open()) {
        QString msg = db.lastError().text();
        if (msg.contains(QLatin1String("no password supplied")))
            msg = noPasswordText(host, port, db.userName());
        closeQtConnection(db);
        throw Error(QStringLiteral("Cannot connect to PostgreSQL database '%1' on '%2': %3")
                        .arg(serverDb, host, msg));
    }
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET client_min_messages TO warning"));
    // The program's statements are short: starting the server's parallel workers cost more than
    // they saved (the released bookings' count, 250,000 rows: 90-170 ms in parallel, 54 ms
    // alone), and many workstations would compete for the few workers.
    q.exec(QStringLiteral("SET max_parallel_workers_per_gather TO 0"));
    return db;
}

// Opens `count` sessions on this (worker) thread, one after another, and parks each for
// `taker`. After a failure it opens no more: the links that would have taken them connect, and
// report, on their own, rather than each waiting out the server's time-out here first.
void openAheadFor(const QString &cs, QThread *taker, int count) {
    const QPair<QString, QThread *> key{serverOf(cs), taker};
    for (int left = count; left > 0; --left) {
        QSqlDatabase db;
        try {
            db = openServerSession(cs, false);
            // Its driver must live on the thread that runs its statements.
            db.driver()->moveToThread(taker);
        } catch (const std::exception &) {
            db = QSqlDatabase();
        }
        QMutexLocker lock(&parkedMutex());
        const bool opened = db.isOpen();
        // The list keeps the only handle: the taker may close it at once.
        if (opened) parkedSessions().append({db, key.first, taker, QDeadlineTimer(kParkedMs)});
        db = QSqlDatabase();
        const int ended = opened ? 1 : left;
        if ((openingAhead()[key] -= ended) <= 0) openingAhead().remove(key);
        aheadDone().wakeAll();
        if (!opened) return;
    }
}

void connect(Link &l, const QString &catalog) {
    const QString &cs = l.connectionString;
    const QString host = dataSourceOf(cs);
    const QString serverDb = cstr::value(cs, QStringLiteral("Server Database"));
    if (serverDb.isEmpty()) throw Error(QStringLiteral("The connection string names no Server Database."));
    if (!catalog.isEmpty() && !isPlainName(catalog))
        throw Error(QStringLiteral("Invalid database name '%1'.").arg(catalog));
    l.siteKey = QStringLiteral("pg|%1|%2|%3").arg(host, cstr::value(cs, "Port"), serverDb);
    if (adoptParkedSession(l)) return;
    l.db = openServerSession(cs);
}

void useSchema(Link &l, const QString &schema) {
    QSqlQuery q(l.db);
    if (!q.exec(QStringLiteral("SET search_path TO %1, public").arg(schema)))
        throw Error(q.lastError().text());
    l.searchPath = schema;
}

// ---------------------------------------------------------------------------------------------
// record locks

// A session-level advisory lock per lock name, taken on a connection of the store's own: the
// server drops it when that session ends, however it ends. The holder details stay in a table
// beside it, written by the holder session (holderpid).
class PostgresLockStore final : public LockStore {
public:
    explicit PostgresLockStore(const Link &link) : m_name(uniqueQtConnectionName("locks")) {
        const QSqlDatabase &src = link.db;
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        m_db.setHostName(src.hostName());
        m_db.setPort(src.port());
        m_db.setDatabaseName(src.databaseName());
        m_db.setUserName(src.userName());
        m_db.setPassword(src.password());
        // A server that is down answers a new lock in seconds rather than the network's minutes.
        m_db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        countLinkOpened();
        openLockConnection(m_db, m_name);
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("SET client_min_messages TO warning"));
        // Two workstations creating the store at once would collide in the catalogue ("IF NOT
        // EXISTS" is not safe against a concurrent create): one creates while the other waits.
        checkLockQuery(q, q.exec(QStringLiteral("BEGIN")));
        checkLockQuery(q,
                       q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('kvx_record_locks'))")));
        checkLockQuery(
            q, q.exec(QStringLiteral(
                   "CREATE TABLE IF NOT EXISTS public.kvx_record_locks (lockname text PRIMARY KEY, "
                   "databasename text, tablename text, uniquekey text, computername text, username text, "
                   "programname text, timelocked timestamp(3), holderpid integer)")));
        checkLockQuery(q, q.exec(QStringLiteral("COMMIT")));
    }

    ~PostgresLockStore() override { closeQtConnection(m_db); }

    bool take(const QString &name, const LockHolder &me, LockHolder *holder) override {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT pg_try_advisory_lock(hashtext(?), hashtext(reverse(?)))"));
        q.addBindValue(name);
        q.addBindValue(name);
        checkLockQuery(q, q.exec());
        if (!q.next() || !q.value(0).toBool()) {
            if (holder) {
                if (auto h = this->holder(name)) *holder = *h;
            }
            return false;
        }
        QSqlQuery up(m_db);
        up.prepare(QStringLiteral(
            "INSERT INTO public.kvx_record_locks (lockname, databasename, tablename, uniquekey, "
            "computername, "
            "username, programname, timelocked, holderpid) VALUES (?,?,?,?,?,?,?,?, pg_backend_pid()) "
            "ON CONFLICT (lockname) DO UPDATE SET databasename = EXCLUDED.databasename, tablename = "
            "EXCLUDED.tablename, uniquekey = EXCLUDED.uniquekey, computername = EXCLUDED.computername, "
            "username = "
            "EXCLUDED.username, programname = EXCLUDED.programname, timelocked = EXCLUDED.timelocked, "
            "holderpid = "
            "EXCLUDED.holderpid"));
        up.addBindValue(name);
        for (const QVariant &v : lockHolderValues(me))
            up.addBindValue(v);
        if (!up.exec()) {
            const QString msg = up.lastError().text();
            unlock(name);
            throw Error(QStringLiteral("Record lock store: ") + msg);
        }
        return true;
    }

    void release(const QString &name) override {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral(
            "DELETE FROM public.kvx_record_locks WHERE lockname = ? AND holderpid = pg_backend_pid()"));
        q.addBindValue(name);
        q.exec();
        unlock(name);
    }

    std::optional<LockHolder> holder(const QString &name) override {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT %1 FROM public.kvx_record_locks WHERE lockname = ?")
                      .arg(QLatin1String(kLockHolderColumns)));
        q.addBindValue(name);
        checkLockQuery(q, q.exec());
        if (!q.next()) return std::nullopt;
        return lockHolderFrom(q);
    }

    // The server's own list of the locks this session holds.
    bool holds(const QString &name) override {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral(
            "SELECT COUNT(*) FROM pg_catalog.pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid() "
            "AND granted AND objsubid = 2 AND classid = (hashtext(?)::bigint & 4294967295)::oid "
            "AND objid = (hashtext(reverse(?))::bigint & 4294967295)::oid"));
        q.addBindValue(name);
        q.addBindValue(name);
        checkLockQuery(q, q.exec());
        return q.next() && q.value(0).toInt() > 0;
    }

    bool alive() override {
        QSqlQuery q(m_db);
        return q.exec(QStringLiteral("SELECT 1")) && q.next();
    }

private:
    void unlock(const QString &name) {
        QSqlQuery un(m_db);
        un.prepare(QStringLiteral("SELECT pg_advisory_unlock(hashtext(?), hashtext(reverse(?)))"));
        un.addBindValue(name);
        un.addBindValue(name);
        un.exec();
    }

    QString m_name;
    QSqlDatabase m_db;
};

// ---------------------------------------------------------------------------------------------
// the dialect

class PostgresDialect final : public Dialect {
public:
    Backend backend() const override { return Backend::PostgreSQL; }
    QString name() const override { return QStringLiteral("PostgreSQL"); }
    bool isNamed(const QString &v) const override {
        return Dialect::isNamed(v) || v.compare(QLatin1String("Postgres"), Qt::CaseInsensitive) == 0;
    }

    QString sessionKey(const QString &s) const override {
        return QStringLiteral("pg|%1|%2|%3|%4|%5")
            .arg(dataSourceOf(s), cstr::value(s, "Port"), cstr::value(s, "Server Database"),
                 cstr::value(s, "User ID"), catalogOf(s).toLower());
    }

    void open(Link &l, const QString &catalog) const override {
        connect(l, catalog);
        if (!catalog.isEmpty()) useSchema(l, catalog.toLower());
    }

    // One server session; each statement runs with its logical database's schema first in the
    // search path, set when the schema changes.
    QStringList openUnit(Link &l, const QStringList &, const QStringList &) const override {
        connect(l, QString());
        return {};
    }

    void close(Link &l) const override { parkSession(l); }

    void openAhead(const QString &cs, int count) const override {
        if (count <= 0 || cstr::value(cs, QStringLiteral("Server Database")).isEmpty()) return;
        QThread *taker = QThread::currentThread();
        {
            QMutexLocker lock(&parkedMutex());
            openingAhead()[{serverOf(cs), taker}] += count;
        }
        for (int i = 0; i < count; ++i)
            countLinkOpened();
        // One after another on one thread: the server starts its sessions one at a time, and
        // sessions asked for together would all be ready only when the last is.
        QThread *t = QThread::create(openAheadFor, cs, taker, count);
        QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
        t->start();
    }
    void reach(Session &, const QStringList &) const override {}

    void enter(Session &s) const override {
        Link &l = *s.link;
        if (!l.unit || s.catalog.isEmpty()) return;
        const QString schema = s.catalog.toLower();
        if (l.searchPath != schema) useSchema(l, schema);
    }

    // A rollback also undoes the search path set since.
    void rolledBack(Link &l) const override {
        if (l.unit) l.searchPath.clear();
    }

    void begin(Link &l) const override {
        QSqlQuery q(l.db);
        if (!q.exec(QStringLiteral("BEGIN"))) throw Error(q.lastError().text());
    }

    void serialize(Connection &c, const QString &name) const override {
        c.scalar(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(:LOCKNAME))"),
                 Params{{QStringLiteral("LOCKNAME"), name}});
    }

    bool likeMatchesCase() const override { return true; }
    bool anySubquery() const override { return true; }
    QString databaseQualifier(const QString &database) const override { return database.toLower(); }

    QString ownSchema(const Session &s) const override {
        return s.catalog.isEmpty() ? QStringLiteral("public") : s.catalog.toLower();
    }
    QString ownTablePrefix(Session &, QSet<QString> *) const override { return {}; }

    ColumnInfo readColumns(Session &s, const QString &schema, const QString &table) const override {
        ColumnInfo info;
        QSqlQuery q(s.link->db);
        // The catalogues, not information_schema: its views cost a hundred milliseconds a table,
        // paid for every table each module opens at start-up.
        q.prepare(QStringLiteral(
            "SELECT a.attname, CASE WHEN a.atttypid IN ('pg_catalog.varchar'::pg_catalog.regtype, "
            "'pg_catalog.bpchar'::pg_catalog.regtype) AND a.atttypmod > 4 THEN a.atttypmod - 4 ELSE 0 END "
            "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = ? AND c.relname = ? "
            "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"));
        q.addBindValue(schema);
        q.addBindValue(table.toLower());
        if (q.exec())
            while (q.next()) {
                info.names.append(q.value(0).toString());
                info.lengths.append(q.value(1).toInt());
            }
        QSqlQuery k(s.link->db);
        k.prepare(QStringLiteral(
            "SELECT a.attname FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c ON c.oid = i.indrelid "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum = ANY (i.indkey) "
            "WHERE i.indisprimary AND n.nspname = ? AND c.relname = ? "
            "ORDER BY array_position(i.indkey::int2[], a.attnum)"));
        k.addBindValue(schema);
        k.addBindValue(table.toLower());
        if (k.exec())
            while (k.next())
                info.primaryKey.append(k.value(0).toString());
        return info;
    }

    QStringList declaredResultTypes(Session &, const QString &) const override { return {}; }
    bool fieldsFromSchema() const override { return true; }

    QList<IndexInfo> indexes(Connection &c, const QString &table) const override {
        QList<IndexInfo> out;
        const auto list = c.rows(
            QStringLiteral(
                "SELECT i.relname, a.attname FROM pg_index x JOIN pg_class t ON t.oid = x.indrelid "
                "JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_namespace n ON n.oid = t.relnamespace "
                "JOIN LATERAL unnest(x.indkey) WITH ORDINALITY AS k(attnum, ord) ON true "
                "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.attnum "
                "WHERE t.relname = lower(:T) AND n.nspname = lower(:S) ORDER BY i.relname, k.ord"),
            {{QStringLiteral("T"), table}, {QStringLiteral("S"), c.databaseName()}});
        for (const QVariantList &r : list) {
            if (out.isEmpty() || out.last().name != r[0].toString()) out << IndexInfo{r[0].toString(), {}};
            out.last().columns << r[1].toString().toUpper();
        }
        return out;
    }

    QString columnType(const ColumnDef &c) const override {
        const QString &t = c.type;
        // citext keeps the case-insensitive comparisons of the old server's collation.
        if (t == "varchar" || t == "char" || t == "memo") return QStringLiteral("citext");
        if (t == "int") return QStringLiteral("integer");
        if (t == "smallint") return QStringLiteral("smallint");
        if (t == "bigint") return QStringLiteral("bigint");
        if (t == "bit") return QStringLiteral("smallint");
        if (t == "float") return QStringLiteral("double precision");
        if (t == "money") return QStringLiteral("numeric(19,4)");
        if (t == "datetime") return QStringLiteral("timestamp(3)");
        if (t == "blob") return QStringLiteral("bytea");
        if (t == "autoinc") return QStringLiteral("bigint generated by default as identity primary key");
        return {};
    }

    // An index lives in the schema of its table; its name is unique per schema.
    QString indexName(const QString &, const QString &index) const override { return index; }
    QString indexTable(const QString &schema, const QString &table) const override {
        return schema + '.' + table;
    }

    bool indexExists(Connection &c, const QString &schema, const QString &index) const override {
        return !c.scalar(QStringLiteral(
                             "SELECT 1 FROM pg_catalog.pg_indexes WHERE schemaname = :S AND indexname = :N"),
                         Params{{QStringLiteral("N"), index.toLower()}, {QStringLiteral("S"), schema}})
                    .isNull();
    }

    bool buildsIndex(const IndexDef &) const override { return true; }

    // A column made with a length limit (varchar(n), char(n)) takes the declared type, which has
    // none; its indexes are rebuilt with it.
    void widenColumn(Connection &c, const QString &schema, const QString &table,
                     const ColumnDef &column) const override {
        c.execute(QStringLiteral("ALTER TABLE %1.%2 ALTER COLUMN %3 TYPE %4")
                      .arg(schema, table, column.name, columnType(column)));
    }

    void prepareSchema(Connection &c, const QString &schema) const override {
        c.execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext SCHEMA public"));
        c.execute(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(schema));
    }

    // The schemas are created as their tables are built.
    void createDatabases(const QString &, const QStringList &) const override {}

    bool installFunctions(Connection &c) const override {
        if (!c.isOpen()) c.open();
        for (const ScalarFunction *f : registeredFunctions()) {
            if (f->postgresDefinition.isEmpty()) continue;
            // Definitions are our own fixed text: run as written, not through the statement mapper.
            QSqlQuery q(c.sqlDatabase());
            if (!q.exec(f->postgresDefinition))
                throw Error(
                    QStringLiteral("Cannot create function %1: %2").arg(f->name, q.lastError().text()));
        }
        return true;
    }

    std::unique_ptr<LockStore> openLockStore(const Link &link) const override {
        return std::make_unique<PostgresLockStore>(link);
    }
};

} // namespace

const Dialect &postgresDialect() {
    static const PostgresDialect d;
    return d;
}

void closeParkedSessions() {
    QThread *me = QThread::currentThread();
    {
        // Those still being opened are parked first, then closed with the rest.
        QMutexLocker lock(&parkedMutex());
        for (;;) {
            bool opening = false;
            for (auto it = openingAhead().cbegin(); it != openingAhead().cend() && !opening; ++it)
                opening = it.key().second == me;
            if (!opening) break;
            aheadDone().wait(&parkedMutex());
        }
    }
    for (QSqlDatabase &db : takeParkedIf([me](const ParkedSession &p) { return p.thread == me; }))
        closeQtConnection(db);
}

} // namespace db
