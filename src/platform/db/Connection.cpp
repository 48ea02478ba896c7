/*
 * Runs SQL for the program through three layers: a Connection is the handle callers use, a Session
 * translates and runs statements and caches what it learned, and a Link holds the database
 * connection and its transaction depth. Connections whose strings give the same session key share
 * one Session, found through a registry of weak pointers. Statements go through session(), which
 * may route them to the session of an open unit of work. There, transactions become savepoints on
 * the shared link and have to end in reverse order of their start.
 */
#include "Connection.h"
#include "AsideRead.h"
#include "PgResult.h"
#include "RecordLocks.h"
#include "Registry.h"
#include "Schema.h"
#include "Session.h"
#include <libpq-fe.h>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace db {

namespace {
// With TZ unset, glibc looks at /etc/localtime again at every local-time conversion: a file
// system call for each date read from the database, a third of a list's reading time. Naming the
// same file once keeps the zone and drops the calls. Done before main, while there is one thread.
const bool g_localZoneNamed = [] {
    const char *tz = std::getenv("TZ");
    if ((!tz || !*tz) && ::access("/etc/localtime", R_OK) == 0) ::setenv("TZ", ":/etc/localtime", 1);
    return true;
}();
} // namespace

// ---------------------------------------------------------------------------------------------
// connection strings

namespace cstr {
// "Host=a; Database = b;" gives (Host, a) and (Database, b). Only the first '=' splits, so a value
// may contain more of them; a piece without one becomes a name with an empty value.
QList<QPair<QString, QString>> parse(const QString &s) {
    QList<QPair<QString, QString>> out;
    for (const QString &piece : s.split(';')) {
        if (piece.trimmed().isEmpty()) continue;
        const int eq = int(piece.indexOf('='));
        if (eq < 0) out.append({piece.trimmed(), QString()});
        else out.append({piece.left(eq).trimmed(), piece.mid(eq + 1).trimmed()});
    }
    return out;
}

// The first entry of that name wins, in any case of letters. An entry that is present but empty
// returns the empty text, not the fallback.
QString value(const QString &s, const QString &name, const QString &fallback) {
    for (const auto &p : parse(s))
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) return p.second;
    return fallback;
}

Backend backendOf(const QString &s) {
    return dialectOf(s).backend();
}
} // namespace cstr

// An "Initial Catalog" that is present but empty counts as absent, so "Database" is asked next.
QString catalogOf(const QString &s) {
    QString c = cstr::value(s, QStringLiteral("Initial Catalog"));
    if (c.isEmpty()) c = cstr::value(s, QStringLiteral("Database"));
    return c;
}

QString dataSourceOf(const QString &s) {
    QString d = cstr::value(s, QStringLiteral("Data Source"));
    if (d.isEmpty()) d = cstr::value(s, QStringLiteral("Host"));
    return d;
}

// No dots are allowed, so a qualified name has to be split before it is checked here.
bool isPlainName(const QString &name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

namespace {

// Weak pointers: the registry lets connections find a shared session but does not keep it alive.
// An entry can therefore outlive its session, and users have to test what lock() returns.
QHash<QString, std::weak_ptr<Session>> &sessions() {
    static QHash<QString, std::weak_ptr<Session>> s;
    return s;
}

// Sessions are also opened ahead on worker threads.
std::atomic<int> &sessionCounter() {
    static std::atomic<int> n{0};
    return n;
}

Activity &activityCounts() {
    static Activity a;
    return a;
}

StatementObserver &statementObserver() {
    static StatementObserver o;
    return o;
}

} // namespace

Activity activity() { return activityCounts(); }

void countLinkOpened() { ++activityCounts().linksOpened; }

// Returns the observer that was set before, so a caller can put it back afterwards.
StatementObserver setStatementObserver(StatementObserver observer) {
    return std::exchange(statementObserver(), std::move(observer));
}

QString uniqueQtConnectionName(const char *kind) {
    // Qt's connection names are process-wide; a library loaded into the process may carry its own
    // copy of this layer, so each copy names its connections by an address of its own.
    static const QString copy = QString::number(quintptr(&sessionCounter()), 16);
    return QStringLiteral("tvx_%1_%2_%3").arg(QLatin1String(kind), copy).arg(++sessionCounter());
}

// Fixed width with the largest unit first, so the texts sort in time order for four-digit years.
// Bound dates and times are written in this form too.
QString sqlDateTimeText(const QDateTime &dt) { return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

namespace {
// Reads "yyyy-MM-dd[ HH:mm[:ss[.zzz]]]" (or with 'T') without the cost of format parsing.
bool fastParse(const QString &s, QDateTime *out) {
    const int n = int(s.size());
    // Ten characters are a full date; this test also makes the fixed index reads after it valid.
    if (n < 10 || s[4] != '-' || s[7] != '-') return false;
    auto num = [&](int at, int len, int *v) {
        int r = 0;
        for (int i = at; i < at + len; ++i) {
            // The bounds test lets callers ask for digits past the end: a text cut off after
            // "10:20:3" fails here and is not read beyond its length.
            if (i >= n) return false;
            const ushort c = s[i].unicode();
            if (c < '0' || c > '9') return false;
            r = r * 10 + (c - '0');
        }
        *v = r;
        return true;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0, ms = 0;
    if (!num(0, 4, &y) || !num(5, 2, &mo) || !num(8, 2, &d)) return false;
    if (n > 10) {
        // Anything after the date must bring at least hours and minutes, 16 characters in all.
        if ((s[10] != ' ' && s[10] != 'T') || n < 16 || !num(11, 2, &h) || s[13] != ':' || !num(14, 2, &mi)) return false;
        if (n > 16) {
            if (s[16] != ':' || !num(17, 2, &sec)) return false;
            if (n > 19) {
                if (s[19] != '.') return false;
                // Up to three digits are read and scaled to milliseconds: ".5" gives 5, then 50,
                // then 500. Digits after the third are not looked at, so ".123456" gives 123.
                int digits = qMin(3, n - 20), frac = 0;
                if (digits <= 0 || !num(20, digits, &frac)) return false;
                for (int i = digits; i < 3; ++i) frac *= 10;
                ms = frac;
            }
        }
    }
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec, ms);
    // The digits may still spell an impossible value, such as month 13 or hour 25.
    if (!date.isValid() || !time.isValid()) return false;
    *out = QDateTime(date, time);
    return true;
}
} // namespace

QDateTime parseSqlDateTime(const QVariant &v) {
    if (v.isNull()) return {};
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate) return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    if (s.isEmpty()) return {};
    QDateTime d;
    if (fastParse(s, &d)) return d;
    // Second try for text fastParse refuses, such as "2024-01-02T10:20:30Z". What this cannot read
    // either comes back as an invalid QDateTime.
    return QDateTime::fromString(s, Qt::ISODateWithMs);
}

// ---------------------------------------------------------------------------------------------
// Session

void closeQtConnection(QSqlDatabase &db) {
    // The order matters: the name is read while the handle still has it, and the handle is emptied
    // before removeDatabase(), which expects no QSqlDatabase object to be using the connection any
    // more.
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    if (!name.isEmpty()) QSqlDatabase::removeDatabase(name);
}

Link::~Link() {
    if (db.isOpen()) {
        // Rolled back before the dialect gets the link, so that a session kept for reuse does not
        // carry an open transaction to its next user.
        if (txDepth > 0) db.rollback();
        dialect->close(*this); // may keep the session for reuse: `db` is then empty
    }
    closeQtConnection(db);
}

Session::Session(const QString &k, const QString &cs) : key(k), connectionString(cs), catalog(catalogOf(cs)) {
    const Dialect &d = dialectOf(cs);
    // The dialect opens the link and fills link->db, so the session's own copy of the handle can
    // only be taken afterwards.
    link = std::make_shared<Link>(d, cs);
    d.open(*link, catalog);
    db = link->db;
}

// A second session on a link that is already open, for another catalog. It shares the link's
// transaction state and opens nothing.
Session::Session(std::shared_ptr<Link> l, const QString &c)
    : connectionString(l->connectionString), catalog(c), link(std::move(l)) {
    db = link->db;
}

// The link closes with its last session.
Session::~Session() = default;

// Translations are cached under the original text. The reference points into that cache, which a
// later call may empty, so use it before translating other statements.
const TranslatedSql &Session::translated(const QString &sql) {
    auto it = m_translated.find(sql);
    if (it == m_translated.end()) {
        // The dialect is asked for the prefix and the table list once, at the first translation,
        // and every later one reuses them.
        if (!m_prefixKnown) {
            m_ownPrefix = dialect().ownTablePrefix(*this, &m_ownTables);
            m_prefixKnown = true;
        }
        // The cache is emptied as a whole once it has passed 2000 entries, which bounds memory
        // when callers build values into their SQL text.
        if (m_translated.size() > 2000) m_translated.clear();
        it = m_translated.insert(sql, translateSql(sql, dialect(), catalog, m_ownPrefix, &m_ownTables));
    }
    return *it;
}

// Dates, times and flags are brought to one stored form, the same for both backends: a time of
// 08:30 becomes "1899-12-30 08:30:00.000", true becomes 1. Nulls and other types pass through
// unchanged.
QVariant Session::bindable(const QVariant &v) {
    if (v.isNull()) return v;
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: return sqlDateTimeText(v.toDateTime());
    case QMetaType::QDate: return sqlDateTimeText(v.toDate().startOfDay());
    case QMetaType::QTime: return sqlDateTimeText(QDateTime(QDate(1899, 12, 30), v.toTime()));
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    default: return v;
    }
}

// Runs one statement in the caller's SQL: translates it, makes the databases it names reachable,
// binds the values by name, and executes. Errors quote the caller's text, not the translated one.
QSqlQuery Session::run(const QString &sql, const Params &params, bool forwardOnly) {
    ++activityCounts().statementsRun;
    QElapsedTimer clock;
    if (statementObserver()) clock.start();
    const TranslatedSql &t = translated(sql);
    if (!t.databases.isEmpty()) dialect().reach(*this, t.databases);
    dialect().enter(*this);
    // A statement with parameters goes to PostgreSQL with its values in one exchange.
    pg_conn *const pg = t.paramNames.isEmpty() ? nullptr : serverSession();
    // The QSqlQuery takes ownership of the PgResult. Without parameters, or on another backend,
    // the driver's own result class is used.
    QSqlQuery q = pg ? QSqlQuery(new PgResult(db.driver(), pg)) : QSqlQuery(db);
    q.setForwardOnly(forwardOnly);
    if (t.paramNames.isEmpty()) {
        // The dialect receives the call as a function, so it has control over the execution
        // itself; the result says whether it succeeded.
        if (!dialect().execute(*link, [&] { return q.exec(t.text); }))
            throw Error(q.lastError().text() + QStringLiteral("\nSQL: ") + sql.trimmed());
    } else {
        if (!q.prepare(t.text)) throw Error(q.lastError().text() + QStringLiteral("\nSQL: ") + sql.trimmed());
        // Values are bound in the order of the translated text. A name the caller did not supply
        // is bound as null and raises no error.
        for (const QString &nm : t.paramNames) {
            const Param *p = params.find(nm);
            QVariant v = p ? bindable(p->value) : QVariant();
            // An invalid QVariant has no type at all, so it becomes a null of type QString before
            // it is bound.
            if (v.isNull() && !v.metaType().isValid()) v = QVariant(QMetaType::fromType<QString>());
            q.addBindValue(v);
        }
        if (!dialect().execute(*link, [&] { return q.exec(); }))
            throw Error(q.lastError().text() + QStringLiteral("\nSQL: ") + sql.trimmed());
    }
    // Eight characters are just enough for "ROLLBACK", the longest word tested. A schema change
    // drops the cached column lists, which could otherwise describe a table as it was before.
    const QString head = t.text.trimmed().left(8).toUpper();
    if (head.startsWith(QLatin1String("CREATE")) || head.startsWith(QLatin1String("ALTER")) ||
        head.startsWith(QLatin1String("DROP")))
        invalidateColumns();
    // Covers a rollback sent as plain SQL, "ROLLBACK TO" included, so the dialect hears of it as
    // it does from Connection::rollback().
    if (head.startsWith(QLatin1String("ROLLBACK"))) dialect().rolledBack(*link);
    // Reached only by statements that succeeded. The time includes translation and execution but
    // not the caller's reading of rows.
    if (statementObserver()) statementObserver()(sql, catalog, clock.nsecsElapsed());
    return q;
}

// "a = ? AND b = '?'" becomes "a = $1 AND b = '?'". A doubled quote inside a literal flips the
// state twice and so leaves it unchanged.
QByteArray numberedParameters(const QString &text) {
    QString out;
    out.reserve(text.size() + 16);
    int n = 0;
    bool quoted = false;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\'')) quoted = !quoted;
        if (ch == QLatin1Char('?') && !quoted)
            out += QLatin1Char('$') + QString::number(++n);
        else
            out += ch;
    }
    return out.toUtf8();
}

pg_conn *Session::serverSession() const {
    return serverSessionOf(db);
}

// Gives nullptr when the driver's handle is not a libpq connection. Session::run relies on that to
// choose between its two query classes.
pg_conn *serverSessionOf(const QSqlDatabase &db) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // The driver names the handle by libpq's struct.
    if (!h.isValid() || (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(h.data());
}

// Calls libpq directly and returns the first column of each row. Values are handed to PgParams as
// given, without the conversions of bindable().
QList<QByteArray> Session::runBinary(const QString &sql, const Params &params) {
    if (backend() != Backend::PostgreSQL) throw Error(QStringLiteral("Binary statements are for PostgreSQL only"));
    ++activityCounts().statementsRun;
    QElapsedTimer clock;
    if (statementObserver()) clock.start();
    const TranslatedSql &t = translated(sql);
    if (!t.databases.isEmpty()) dialect().reach(*this, t.databases);
    dialect().enter(*this);
    PGconn *conn = serverSession();
    if (!conn) throw Error(QStringLiteral("The server session is not available\nSQL: ") + sql.trimmed());
    // A result the driver has not finished reading would make the server refuse the statement.
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        throw Error(QStringLiteral("The server session is busy with another statement\nSQL: ") + sql.trimmed());

    QList<QVariant> values;
    for (const QString &name : t.paramNames) {
        const Param *p = params.find(name);
        values << (p ? p->value : QVariant());
    }
    // Has to stay alive until PQexecParams returns, since libpq reads the values through its
    // pointers.
    const PgParams p(values);
    const QByteArray text = numberedParameters(t.text);
    // The final 1 asks for results in binary, so the bytes below need no decoding.
    PGresult *r = PQexecParams(conn, text.constData(), p.count(), p.types.data(), p.pointers.data(),
                               p.lengths.data(), p.formats.data(), 1);
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // Copied before PQclear, which frees the message together with the result.
        const QString why = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        throw Error(why + QStringLiteral("\nSQL: ") + sql.trimmed());
    }
    QList<QByteArray> out;
    if (status == PGRES_TUPLES_OK && PQnfields(r) > 0) {
        const int rows = PQntuples(r);
        out.reserve(rows);
        // A null gives an empty array, as an empty value does. Building the others from pointer
        // and length keeps zero bytes inside them.
        for (int i = 0; i < rows; ++i)
            out.append(PQgetisnull(r, i, 0) ? QByteArray() : QByteArray(PQgetvalue(r, i, 0), PQgetlength(r, i, 0)));
    }
    PQclear(r);
    if (statementObserver()) statementObserver()(sql, catalog, clock.nsecsElapsed());
    return out;
}

// Cached by translated text, so the dialect works the types out once per statement and not at
// every run.
QStringList Session::declTypes(const QString &translatedSql) {
    auto it = m_declTypes.find(translatedSql);
    if (it != m_declTypes.end()) return *it;
    const QStringList types = dialect().declaredResultTypes(*this, translatedSql);
    m_declTypes.insert(translatedSql, types);
    return types;
}

QString Session::expressionSourceType(const QString &translatedSql, int column, int columnCount) {
    // Two levels of cache, statement and then column: the dialect is asked only for columns
    // somebody needs.
    QHash<int, QString> &known = m_sourceTypes[translatedSql];
    auto it = known.find(column);
    if (it == known.end())
        it = known.insert(column, dialect().expressionSourceType(*this, translatedSql, column, columnCount));
    return *it;
}

void Session::ensureAttached(const QStringList &databases) {
    dialect().reach(*this, databases);
}

// Describes a table from the cache, or reads it once through the dialect. The key is the
// lower-cased name as the caller wrote it, so "Orders" and "ORDERS" share an entry while
// "dbo.Orders" gets its own.
const ColumnInfo &Session::columns(const QString &tableIn) {
    const QString key = tableIn.toLower();
    auto it = m_columns.find(key);
    if (it != m_columns.end()) return *it;
    // "table", "db.table", "db..table", "db.dbo.table", "dbo.table"
    const TableRef ref = tableReference(tableIn, catalog);
    QString schema = ref.database;
    const QString &table = ref.table;
    // A name that is not plain never reaches the dialect. It is remembered with no columns, which
    // makes tableExists() answer false.
    if (!isPlainName(table) || (!schema.isEmpty() && !isPlainName(schema))) return *m_columns.insert(key, {});
    if (schema.isEmpty() || schema.compare(catalog, Qt::CaseInsensitive) == 0) {
        schema = dialect().ownSchema(*this);
    } else {
        // The other database has to be reachable before its qualifier is used to read the columns.
        dialect().reach(*this, {schema});
        schema = dialect().databaseQualifier(schema);
    }
    ColumnInfo info = dialect().readColumns(*this, schema, table);
    // Both lists are changed alike, so a key column still matches its entry among the names. An
    // empty answer keeps the name the database reported.
    for (QStringList *names : {&info.names, &info.primaryKey})
        for (QString &c : *names) {
            const QString d = declaredColumnName(c);
            if (!d.isEmpty()) c = d;
        }
    return *m_columns.insert(key, info);
}

// ---------------------------------------------------------------------------------------------
// Connection

Connection::Connection(QObject *parent) : QObject(parent) {}

Connection::~Connection() {
    if (m_session) close();
}

// Only stores the text. An open connection stays on its session until the next open() finds a
// different key.
void Connection::setConnectionString(const QString &s) {
    if (s == m_connectionString) return;
    m_connectionString = s;
}

void Connection::open() {
    // Runs before the connection string is read, so a change it makes to the string still counts.
    beforeConnect();
    const QString key = dialectOf(m_connectionString).sessionKey(m_connectionString);
    // Already on the right session: nothing is reopened and afterConnect is not emitted.
    if (m_session && m_session->key == key) return;
    if (m_session) close();
    // lock() gives null both for a key never seen and for a session that has ended; either way a
    // new one is made and replaces the entry.
    std::shared_ptr<Session> s = sessions().value(key).lock();
    if (!s) {
        s = std::make_shared<Session>(key, m_connectionString);
        sessions().insert(key, s);
    }
    m_session = s;
    emit afterConnect();
}

void Connection::close() {
    if (!m_session) return;
    emit beforeDisconnect();
    // The registry's weak pointer does not count, so 1 means that nobody else holds the session.
    if (m_session.use_count() == 1) {
        // The last handle ends the session, and with it the record locks it took.
        try {
            // Needs the session still in place, so it comes before the reset. Errors are swallowed
            // because the destructor closes too and must not throw.
            releaseAllRecordLocks(*this);
        } catch (...) {
        }
        sessions().remove(m_session->key);
    }
    m_session.reset();
}

// Inside a unit of work this can be another session than m_session, and routing can throw. Ask
// again for each operation and do not keep the pointer.
Session *Connection::session() const {
    return routedSession(m_session.get());
}

// Works before open() too: the connection string alone decides the backend.
Backend Connection::backend() const {
    if (m_session) return m_session->backend();
    return cstr::backendOf(m_connectionString);
}

QString Connection::databaseName() const { return m_session ? m_session->catalog : catalogOf(m_connectionString); }

QSqlDatabase &Connection::sqlDatabase() const {
    if (!m_session) throw Error(QStringLiteral("The connection is not open."));
    return session()->db;
}

int Connection::execute(const QString &sql, const Params &params) {
    if (!m_session) open();
    QSqlQuery q = session()->run(sql, params);
    // Qt reports -1 when the number of rows cannot be determined.
    return q.numRowsAffected();
}

// Value of the first column of the first row. No row gives an invalid QVariant, so isNull() is
// true both for a missing row and for a null value.
QVariant Connection::scalar(const QString &sql, const Params &params) {
    if (!m_session) open();
    QSqlQuery q = session()->run(sql, params);
    if (q.next()) return q.value(0);
    return {};
}

QList<QVariantList> Connection::rows(const QString &sql, const Params &params, QStringList *columns) {
    if (!m_session) open();
    QSqlQuery q = session()->run(sql, params);
    QList<QVariantList> out;
    const QSqlRecord rec = q.record();
    // Filled from the result's description, so the names are there even when no row comes back.
    if (columns) {
        columns->clear();
        for (int i = 0; i < rec.count(); ++i) columns->append(rec.fieldName(i));
    }
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < rec.count(); ++i) r.append(q.value(i));
        out.append(r);
    }
    return out;
}

namespace {
// Shared by transactions and procedure calls, so nested savepoints in this process do not repeat a
// number.
int savepointCounter = 0;
}

void Connection::startTransaction() {
    if (!m_session) open();
    Link &l = *session()->link;
    if (l.unit) {
        // Inside a unit of work a connection's own transaction is a savepoint of the unit's.
        const QString sp = QStringLiteral("tvx_tx_%1").arg(++savepointCounter);
        QSqlQuery q(l.db);
        if (!q.exec(QStringLiteral("SAVEPOINT ") + sp)) throw Error(q.lastError().text());
        ++l.txDepth;
        // Noted only after the SAVEPOINT succeeded. The entry names this connection, so that only
        // it can end the savepoint.
        l.nested.append({this, sp});
        return;
    }
    // Outside a unit of work there is one level only. The depth sits on the link, so a second
    // connection sharing the session is refused as well.
    if (l.txDepth > 0) throw Error(QStringLiteral("A transaction is already active."));
    l.dialect->begin(l);
    l.txDepth = 1;
}

namespace {
// The savepoint that `c` opened last inside a unit of work, as its own transaction.
QString ownSavepoint(const Link &l, const Connection *c) {
    // Only the innermost savepoint may be ended, and only by its opener: if A and then B start
    // one, A gets this error until B has finished.
    if (l.nested.isEmpty() || l.nested.last().first != c) throw Error(QStringLiteral("No transaction is active."));
    return l.nested.last().second;
}
} // namespace

void Connection::commit() {
    if (!inTransaction()) throw Error(QStringLiteral("No transaction is active."));
    Link &l = *session()->link;
    QSqlQuery q(l.db);
    if (l.unit) {
        // Releasing merges the work into the surrounding unit; it becomes permanent only if the
        // unit itself commits. The entry is removed after success, so a failed release leaves it
        // in place.
        if (!q.exec(QStringLiteral("RELEASE SAVEPOINT ") + ownSavepoint(l, this))) throw Error(q.lastError().text());
        l.nested.removeLast();
        --l.txDepth;
        return;
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        // A refused commit leaves the transaction open, and on SQLite the lock it was taking keeps
        // every other reader of the file out: it ends here, whole, whatever the caller does next.
        const QString why = q.lastError().text();
        // Cleared before the ROLLBACK, whose own result is not checked: the caller gets the reason
        // the commit was refused.
        l.txDepth = 0;
        QSqlQuery(l.db).exec(QStringLiteral("ROLLBACK"));
        l.dialect->rolledBack(l);
        throw Error(why);
    }
    l.txDepth = 0;
}

void Connection::rollback() {
    if (!inTransaction()) throw Error(QStringLiteral("No transaction is active."));
    Link &l = *session()->link;
    QSqlQuery q(l.db);
    if (l.unit) {
        const QString sp = ownSavepoint(l, this);
        // The bookkeeping is undone before the SQL runs, so the depth does not stay raised if a
        // statement fails.
        l.nested.removeLast();
        --l.txDepth;
        // ROLLBACK TO undoes the work but leaves the savepoint itself open, so it has to be
        // released as well.
        const bool ok = q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + sp) &&
                        q.exec(QStringLiteral("RELEASE SAVEPOINT ") + sp);
        l.dialect->rolledBack(l);
        if (!ok) throw Error(q.lastError().text());
        return;
    }
    l.txDepth = 0;
    const bool ok = q.exec(QStringLiteral("ROLLBACK"));
    // The dialect is told before the outcome is checked, so it learns of the rollback even when
    // the statement reports an error.
    l.dialect->rolledBack(l);
    if (!ok) throw Error(q.lastError().text());
}

// Looks at the link, so it is also true for a transaction that another connection on the same link
// started.
bool Connection::inTransaction() const {
    try {
        return m_session && session()->link->txDepth > 0;
    } catch (const Error &) {
        return false; // a database the open unit of work cannot reach
    }
}

// Runs a registered procedure in one of three ways: bare when it manages its own transaction, in a
// new transaction when none is active, or behind a savepoint of the active one. In the last two,
// an exception undoes its work and is passed on.
void Connection::callProcedure(const QString &name, Params &params) {
    const RegisteredProcedure found = findProcedure(name);
    const Procedure &p = found.run;
    if (!p) throw Error(QStringLiteral("Could not find stored procedure '%1'.").arg(name));
    if (!m_session) open();
    if (found.transaction == ProcedureTransaction::Own) {
        p(*this, params);
        return;
    }
    if (!inTransaction()) {
        startTransaction();
        try {
            p(*this, params);
        } catch (...) {
            // The procedure may have ended the transaction itself. rollback() would then throw and
            // hide the original error.
            if (inTransaction()) rollback();
            throw;
        }
        commit();
        return;
    }
    // With a savepoint, a failing procedure loses only its own changes; what the caller did
    // earlier in the transaction stays.
    const QString sp = QStringLiteral("tvx_sp_%1").arg(++savepointCounter);
    Link &l = *session()->link;
    QSqlQuery q(l.db);
    if (!q.exec("SAVEPOINT " + sp)) throw Error(q.lastError().text());
    // Counted by hand, since this savepoint is not listed in l.nested; both the error path and the
    // normal end take it off again.
    ++l.txDepth;
    try {
        p(*this, params);
    } catch (...) {
        --l.txDepth;
        q.exec("ROLLBACK TO SAVEPOINT " + sp);
        q.exec("RELEASE SAVEPOINT " + sp);
        // Told here as after every other rollback, because the outer transaction goes on.
        l.dialect->rolledBack(l);
        throw;
    }
    --l.txDepth;
    q.exec("RELEASE SAVEPOINT " + sp);
}

void Connection::serialize(const QString &name) {
    // Requires an open transaction, whether started here or on the same link by another
    // connection.
    if (!inTransaction()) throw Error(QStringLiteral("No transaction is active."));
    session()->dialect().serialize(*this, name);
}

QStringList Connection::tableColumns(const QString &table) {
    if (!m_session) open();
    return session()->columns(table).names;
}

// A table exists when columns are known for it. The answer comes from the session's column cache,
// which run() drops after CREATE, ALTER or DROP.
bool Connection::tableExists(const QString &table) { return !tableColumns(table).isEmpty(); }

QList<IndexInfo> Connection::indexes(const QString &table) {
    if (!m_session) open();
    return session()->dialect().indexes(*this, table);
}

// The returned pointers own their sessions: while the list lives, a close() elsewhere does not
// count as the last handle and skips releasing the record locks.
QList<std::shared_ptr<Session>> openSessions(const QString &siteKey) {
    QList<std::shared_ptr<Session>> out;
    for (const auto &w : std::as_const(sessions()))
        if (auto s = w.lock(); s && s->link->siteKey == siteKey) out.append(s);
    return out;
}

void openSessionsAhead(const QString &connectionString, int count) {
    dialectOf(connectionString).openAhead(connectionString, count);
}

void closeAllSessions() {
    AsideRead::closeAll();
    closeParkedSessions();
    for (auto &w : sessions()) {
        if (auto s = w.lock()) s.reset();
    }
    // Drops the registry's weak entries. A connection still holding a session keeps it, while the
    // next open() of that key by another one creates a new session.
    sessions().clear();
}

} // namespace db
