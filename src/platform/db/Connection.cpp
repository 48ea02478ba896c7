#include "Connection.h"
#include "RecordLocks.h"
#include "Registry.h"
#include "Schema.h"
#include "Session.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QUuid>
#include <mutex>
#include <sqlite3.h>

namespace db {

// ---------------------------------------------------------------------------------------------
// connection strings

namespace cstr {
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

QString value(const QString &s, const QString &name, const QString &fallback) {
    for (const auto &p : parse(s))
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) return p.second;
    return fallback;
}

Backend backendOf(const QString &s) {
    const QString b = value(s, QStringLiteral("Backend"), QStringLiteral("SQLite"));
    if (b.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) return Backend::SQLite;
    if (b.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0 ||
        b.compare(QLatin1String("Postgres"), Qt::CaseInsensitive) == 0)
        return Backend::PostgreSQL;
    throw Error(QStringLiteral("Unknown database backend '%1' in the connection string.").arg(b));
}
} // namespace cstr

namespace {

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

const QRegularExpression &plainName() {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re;
}

QString sessionKey(const QString &s) {
    const Backend b = cstr::backendOf(s);
    if (b == Backend::SQLite)
        return QStringLiteral("sqlite|") + QDir::cleanPath(dataSourceOf(s)) + '|' + catalogOf(s).toLower();
    return QStringLiteral("pg|%1|%2|%3|%4|%5")
        .arg(dataSourceOf(s), cstr::value(s, "Port"), cstr::value(s, "Server Database"), cstr::value(s, "User ID"),
             catalogOf(s).toLower());
}

QHash<QString, std::weak_ptr<Session>> &sessions() {
    static QHash<QString, std::weak_ptr<Session>> s;
    return s;
}

int &sessionCounter() {
    static int n = 0;
    return n;
}

} // namespace

QString uniqueQtConnectionName(const char *kind) {
    // Qt's connection names are process-wide; a library loaded into the process may carry its own
    // copy of this layer, so each copy names its connections by an address of its own.
    static const QString copy = QString::number(quintptr(&sessionCounter()), 16);
    return QStringLiteral("tvx_%1_%2_%3").arg(QLatin1String(kind), copy).arg(++sessionCounter());
}

QString sqlDateTimeText(const QDateTime &dt) { return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

namespace {
// Reads "yyyy-MM-dd[ HH:mm[:ss[.zzz]]]" (or with 'T') without the cost of format parsing.
bool fastParse(const QString &s, QDateTime *out) {
    const int n = int(s.size());
    if (n < 10 || s[4] != '-' || s[7] != '-') return false;
    auto num = [&](int at, int len, int *v) {
        int r = 0;
        for (int i = at; i < at + len; ++i) {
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
        if ((s[10] != ' ' && s[10] != 'T') || n < 16 || !num(11, 2, &h) || s[13] != ':' || !num(14, 2, &mi)) return false;
        if (n > 16) {
            if (s[16] != ':' || !num(17, 2, &sec)) return false;
            if (n > 19) {
                if (s[19] != '.') return false;
                int digits = qMin(3, n - 20), frac = 0;
                if (digits <= 0 || !num(20, digits, &frac)) return false;
                for (int i = digits; i < 3; ++i) frac *= 10;
                ms = frac;
            }
        }
    }
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec, ms);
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
    return QDateTime::fromString(s, Qt::ISODateWithMs);
}

// ---------------------------------------------------------------------------------------------
// Session

Session::Session(const QString &k, const QString &cs) : key(k), connectionString(cs) {
    backend = cstr::backendOf(cs);
    catalog = catalogOf(cs);
    if (backend == Backend::SQLite) openSqlite();
    else openPostgres();
}

namespace {
void finalizeFunctionStatements(sqlite3 *h);
}

Session::~Session() {
    const QString name = db.connectionName();
    if (db.isOpen()) {
        const QVariant h = db.driver()->handle();
        const bool sqlite = h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0;
        if (sqlite) finalizeFunctionStatements(*static_cast<sqlite3 *const *>(h.data()));
        if (txDepth > 0) db.rollback();
        // SQLite keeps its planner statistics only when asked; this refreshes those of tables
        // that have grown, so that a site that started empty gets its indexes weighed right.
        if (sqlite) QSqlQuery(db).exec(QStringLiteral("PRAGMA optimize"));
        db.close();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

void Session::openSqlite() {
    dataDir = QDir::cleanPath(dataSourceOf(connectionString));
    if (dataDir.isEmpty()) throw Error(QStringLiteral("The connection string names no Data Source folder."));
    if (catalog.isEmpty()) throw Error(QStringLiteral("The connection string names no Initial Catalog."));
    if (!plainName().match(catalog).hasMatch())
        throw Error(QStringLiteral("Invalid database name '%1'.").arg(catalog));
    siteKey = QStringLiteral("sqlite|") + dataDir;
    const QString file = dataDir + '/' + catalog + QStringLiteral(".db");
    const bool create = cstr::value(connectionString, QStringLiteral("Create")).compare("true", Qt::CaseInsensitive) == 0;
    if (!QFileInfo::exists(file)) {
        if (!create) throw Error(QStringLiteral("Database file not found: %1").arg(file));
        if (!QDir().mkpath(dataDir)) throw Error(QStringLiteral("Cannot create the folder %1").arg(dataDir));
    }
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), uniqueQtConnectionName("db"));
    db.setDatabaseName(file);
    const QString timeout = cstr::value(connectionString, QStringLiteral("Busy Timeout"), QStringLiteral("10000"));
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(timeout.toInt()));
    if (!db.open()) throw Error(QStringLiteral("Cannot open database %1: %2").arg(file, db.lastError().text()));
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    registerSqliteFunctions();
    // Attach the site's other logical databases now: ATTACH is refused inside a transaction.
    QStringList others;
    for (const QFileInfo &fi : QDir(dataDir).entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name)) {
        const QString nm = fi.completeBaseName();
        if (nm.compare(catalog, Qt::CaseInsensitive) == 0 || nm.compare("tempdb", Qt::CaseInsensitive) == 0) continue;
        if (plainName().match(nm).hasMatch()) others.append(nm);
    }
    ensureAttached(others.mid(0, 9));
}

void Session::ensureAttached(const QStringList &databases) {
    if (backend != Backend::SQLite) return;
    for (const QString &d : databases) {
        const QString low = d.toLower();
        if (m_attached.contains(low) || low == catalog.toLower()) continue;
        if (!plainName().match(d).hasMatch()) throw Error(QStringLiteral("Invalid database name '%1'.").arg(d));
        // find the file regardless of letter case
        QString file;
        for (const QFileInfo &fi : QDir(dataDir).entryInfoList({QStringLiteral("*.db")}, QDir::Files))
            if (fi.completeBaseName().compare(d, Qt::CaseInsensitive) == 0) file = fi.absoluteFilePath();
        if (file.isEmpty()) throw Error(QStringLiteral("Database '%1' not found in %2").arg(d, dataDir));
        if (txDepth > 0)
            throw Error(QStringLiteral("Database '%1' cannot be attached inside a transaction.").arg(d));
        QSqlQuery q(db);
        q.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + d);
        q.addBindValue(file);
        if (!q.exec()) throw Error(QStringLiteral("Cannot attach database %1: %2").arg(d, q.lastError().text()));
        m_attached.insert(low);
    }
}

void Session::openPostgres() {
    const QString host = dataSourceOf(connectionString);
    const QString serverDb = cstr::value(connectionString, QStringLiteral("Server Database"));
    if (serverDb.isEmpty()) throw Error(QStringLiteral("The connection string names no Server Database."));
    if (!catalog.isEmpty() && !plainName().match(catalog).hasMatch())
        throw Error(QStringLiteral("Invalid database name '%1'.").arg(catalog));
    siteKey = QStringLiteral("pg|%1|%2|%3").arg(host, cstr::value(connectionString, "Port"), serverDb);
    db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), uniqueQtConnectionName("db"));
    db.setHostName(host);
    const QString port = cstr::value(connectionString, QStringLiteral("Port"));
    if (!port.isEmpty()) db.setPort(port.toInt());
    db.setDatabaseName(serverDb);
    db.setUserName(cstr::value(connectionString, QStringLiteral("User ID")));
    db.setPassword(cstr::value(connectionString, QStringLiteral("Password")));
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open()) {
        const QString msg = db.lastError().text();
        const QString name = db.connectionName();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw Error(QStringLiteral("Cannot connect to PostgreSQL database '%1' on '%2': %3").arg(serverDb, host, msg));
    }
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET client_min_messages TO warning"));
    if (!catalog.isEmpty()) q.exec(QStringLiteral("SET search_path TO %1, public").arg(catalog.toLower()));
}

const TranslatedSql &Session::translated(const QString &sql) {
    auto it = m_translated.find(sql);
    if (it == m_translated.end()) {
        if (m_translated.size() > 2000) m_translated.clear();
        it = m_translated.insert(sql, translateSql(sql, backend, catalog));
    }
    return *it;
}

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

QSqlQuery Session::run(const QString &sql, const Params &params, bool forwardOnly) {
    const TranslatedSql &t = translated(sql);
    if (backend == Backend::SQLite && !t.databases.isEmpty()) ensureAttached(t.databases);
    QSqlQuery q(db);
    q.setForwardOnly(forwardOnly);
    if (t.paramNames.isEmpty()) {
        if (!q.exec(t.text)) throw Error(q.lastError().text() + QStringLiteral("\nSQL: ") + sql.trimmed());
    } else {
        if (!q.prepare(t.text)) throw Error(q.lastError().text() + QStringLiteral("\nSQL: ") + sql.trimmed());
        for (const QString &nm : t.paramNames) {
            const Param *p = params.find(nm);
            QVariant v = p ? bindable(p->value) : QVariant();
            if (v.isNull() && !v.metaType().isValid()) v = QVariant(QMetaType::fromType<QString>());
            q.addBindValue(v);
        }
        if (!q.exec()) throw Error(q.lastError().text() + QStringLiteral("\nSQL: ") + sql.trimmed());
    }
    const QString head = t.text.trimmed().left(8).toUpper();
    if (head.startsWith(QLatin1String("CREATE")) || head.startsWith(QLatin1String("ALTER")) ||
        head.startsWith(QLatin1String("DROP")))
        invalidateColumns();
    return q;
}

QStringList Session::declTypes(const QString &translatedSql) {
    if (backend != Backend::SQLite) return {};
    auto it = m_declTypes.find(translatedSql);
    if (it != m_declTypes.end()) return *it;
    QStringList types;
    QVariant h = db.driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) {
        sqlite3 *handle = *static_cast<sqlite3 *const *>(h.data());
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = translatedSql.toUtf8();
        if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) == SQLITE_OK && stmt) {
            const int n = sqlite3_column_count(stmt);
            for (int i = 0; i < n; ++i) {
                const char *d = sqlite3_column_decltype(stmt, i);
                types.append(d ? QString::fromUtf8(d).toUpper() : QString());
            }
        }
        if (stmt) sqlite3_finalize(stmt);
    }
    m_declTypes.insert(translatedSql, types);
    return types;
}

const ColumnInfo &Session::columns(const QString &tableIn) {
    const QString key = tableIn.toLower();
    auto it = m_columns.find(key);
    if (it != m_columns.end()) return *it;
    ColumnInfo info;
    // "db.table" or "table"
    QString schema, table = tableIn;
    const int dot = int(tableIn.lastIndexOf('.'));
    if (dot >= 0) {
        schema = tableIn.left(dot);
        table = tableIn.mid(dot + 1);
        if (schema.endsWith('.')) schema.chop(1); // MNI..MNI
        if (schema.contains('.')) schema = schema.section('.', 0, 0);
    }
    if (!plainName().match(table).hasMatch() || (!schema.isEmpty() && !plainName().match(schema).hasMatch()))
        return *m_columns.insert(key, info);
    auto declared = [](const QString &c) {
        const QString d = declaredColumnName(c);
        return d.isEmpty() ? c : d;
    };
    if (backend == Backend::SQLite) {
        if (!schema.isEmpty() && schema.compare(catalog, Qt::CaseInsensitive) != 0) ensureAttached({schema});
        else schema.clear();
        QSqlQuery q(db);
        // Unqualified, table_info would also find a same-named table of an attached database.
        const QString prefix = schema.isEmpty() ? QStringLiteral("main.") : schema + '.';
        if (q.exec(QStringLiteral("PRAGMA %1table_info(%2)").arg(prefix, table))) {
            QList<QPair<int, QString>> pk;
            while (q.next()) {
                info.names.append(declared(q.value(1).toString()));
                if (q.value(5).toInt() > 0) pk.append({q.value(5).toInt(), declared(q.value(1).toString())});
            }
            std::sort(pk.begin(), pk.end());
            for (const auto &p : pk) info.primaryKey.append(p.second);
        }
    } else {
        const QString sch = schema.isEmpty() ? catalog.toLower() : schema.toLower();
        QSqlQuery q(db);
        // The catalogues, not information_schema: its views cost a hundred milliseconds a table,
        // paid for every table each module opens at start-up.
        q.prepare(QStringLiteral(
            "SELECT a.attname FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = ? AND c.relname = ? "
            "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"));
        q.addBindValue(sch.isEmpty() ? QStringLiteral("public") : sch);
        q.addBindValue(table.toLower());
        if (q.exec())
            while (q.next()) info.names.append(declared(q.value(0).toString()));
        QSqlQuery k(db);
        k.prepare(QStringLiteral(
            "SELECT a.attname FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c ON c.oid = i.indrelid "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum = ANY (i.indkey) "
            "WHERE i.indisprimary AND n.nspname = ? AND c.relname = ? "
            "ORDER BY array_position(i.indkey::int2[], a.attnum)"));
        k.addBindValue(sch.isEmpty() ? QStringLiteral("public") : sch);
        k.addBindValue(table.toLower());
        if (k.exec())
            while (k.next()) info.primaryKey.append(declared(k.value(0).toString()));
    }
    return *m_columns.insert(key, info);
}

// ---------------------------------------------------------------------------------------------
// SQLite functions

namespace {

QVariant fromSqlite(sqlite3_value *v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default: return QVariant();
    }
}

void toSqlite(sqlite3_context *ctx, const QVariant &vIn) {
    const QVariant v = Session::bindable(vIn);
    if (v.isNull()) return sqlite3_result_null(ctx);
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return sqlite3_result_int64(ctx, v.toLongLong());
    case QMetaType::Double: return sqlite3_result_double(ctx, v.toDouble());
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
            if (v.isNull()) sqlite3_bind_null(stmt, i + 1);
            else if (v.metaType().id() == QMetaType::Double) sqlite3_bind_double(stmt, i + 1, v.toDouble());
            else if (v.canConvert<qint64>() && (v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::LongLong))
                sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            else {
                const QByteArray s = v.toString().toUtf8();
                sqlite3_bind_text(stmt, i + 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            }
        }
        QVariant r;
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_count(stmt) > 0) r = fromSqlite(sqlite3_column_value(stmt, 0));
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
        const TranslatedSql t = translateSql(portableSql, Backend::SQLite);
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
        if (mine.contains(portableSql)) sqlite3_finalize(stmt);
        else mine.insert(portableSql, stmt);
    }

    sqlite3 *m_h;
};

void callFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    const auto *f = static_cast<const ScalarFunction *>(sqlite3_user_data(ctx));
    QVariantList args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i) args.append(fromSqlite(argv[i]));
    try {
        SqliteFunctionContext fc(sqlite3_context_db_handle(ctx));
        toSqlite(ctx, f->sqlite(fc, args));
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

} // namespace

void Session::registerSqliteFunctions() {
    QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return;
    sqlite3 *handle = *static_cast<sqlite3 *const *>(h.data());
    for (const ScalarFunction *fp : registeredFunctions()) {
        const ScalarFunction &f = *fp;
        if (!f.sqlite) continue;
        const QByteArray nm = f.name.toUtf8();
        sqlite3_create_function_v2(handle, nm.constData(), f.argCount,
                                   SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0),
                                   const_cast<ScalarFunction *>(&f), callFunction, nullptr, nullptr, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Connection

Connection::Connection(QObject *parent) : QObject(parent) {}

Connection::~Connection() {
    if (m_session) close();
}

void Connection::setConnectionString(const QString &s) {
    if (s == m_connectionString) return;
    m_connectionString = s;
}

void Connection::open() {
    beforeConnect();
    if (m_session && m_session->key == sessionKey(m_connectionString)) return;
    if (m_session) close();
    const QString key = sessionKey(m_connectionString);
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
    if (m_session.use_count() == 1) {
        // The last handle ends the session, and with it the record locks it took.
        try {
            releaseAllRecordLocks(*this);
        } catch (...) {
        }
        sessions().remove(m_session->key);
    }
    m_session.reset();
}

Backend Connection::backend() const {
    if (m_session) return m_session->backend;
    return cstr::backendOf(m_connectionString);
}

QString Connection::databaseName() const { return m_session ? m_session->catalog : catalogOf(m_connectionString); }

QSqlDatabase &Connection::sqlDatabase() const {
    if (!m_session) throw Error(QStringLiteral("The connection is not open."));
    return m_session->db;
}

int Connection::execute(const QString &sql, const Params &params) {
    if (!m_session) open();
    QSqlQuery q = m_session->run(sql, params);
    return q.numRowsAffected();
}

QVariant Connection::scalar(const QString &sql, const Params &params) {
    if (!m_session) open();
    QSqlQuery q = m_session->run(sql, params);
    if (q.next()) return q.value(0);
    return {};
}

QList<QVariantList> Connection::rows(const QString &sql, const Params &params, QStringList *columns) {
    if (!m_session) open();
    QSqlQuery q = m_session->run(sql, params);
    QList<QVariantList> out;
    const QSqlRecord rec = q.record();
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

void Connection::startTransaction() {
    if (!m_session) open();
    if (m_session->txDepth > 0) throw Error(QStringLiteral("A transaction is already active."));
    QSqlQuery q(m_session->db);
    const QString begin = m_session->backend == Backend::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    if (!q.exec(begin)) throw Error(q.lastError().text());
    m_session->txDepth = 1;
}

void Connection::commit() {
    if (!m_session || m_session->txDepth == 0) throw Error(QStringLiteral("No transaction is active."));
    QSqlQuery q(m_session->db);
    if (!q.exec(QStringLiteral("COMMIT"))) throw Error(q.lastError().text());
    m_session->txDepth = 0;
}

void Connection::rollback() {
    if (!m_session || m_session->txDepth == 0) throw Error(QStringLiteral("No transaction is active."));
    QSqlQuery q(m_session->db);
    m_session->txDepth = 0;
    if (!q.exec(QStringLiteral("ROLLBACK"))) throw Error(q.lastError().text());
}

bool Connection::inTransaction() const { return m_session && m_session->txDepth > 0; }

void Connection::callProcedure(const QString &name, Params &params) {
    Procedure p = findProcedure(name);
    if (!p) throw Error(QStringLiteral("Could not find stored procedure '%1'.").arg(name));
    if (!m_session) open();
    if (m_session->txDepth == 0) {
        startTransaction();
        try {
            p(*this, params);
        } catch (...) {
            if (inTransaction()) rollback();
            throw;
        }
        commit();
        return;
    }
    static int counter = 0;
    const QString sp = QStringLiteral("tvx_sp_%1").arg(++counter);
    QSqlQuery q(m_session->db);
    if (!q.exec("SAVEPOINT " + sp)) throw Error(q.lastError().text());
    ++m_session->txDepth;
    try {
        p(*this, params);
    } catch (...) {
        --m_session->txDepth;
        q.exec("ROLLBACK TO SAVEPOINT " + sp);
        q.exec("RELEASE SAVEPOINT " + sp);
        throw;
    }
    --m_session->txDepth;
    q.exec("RELEASE SAVEPOINT " + sp);
}

QStringList Connection::tableColumns(const QString &table) {
    if (!m_session) open();
    return m_session->columns(table).names;
}

bool Connection::tableExists(const QString &table) { return !tableColumns(table).isEmpty(); }

void closeAllSessions() {
    for (auto &w : sessions()) {
        if (auto s = w.lock()) s.reset();
    }
    sessions().clear();
}

} // namespace db
