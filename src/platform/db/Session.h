#pragma once
// Internal to the data layer: physical sessions (links) and the logical sessions that run one
// logical database's statements on them.
#include "Connection.h"
#include "DataSet.h"
#include "Dialect.h"
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>

struct pg_conn;

namespace db {

struct ColumnInfo {
    QStringList names;      // declared spelling
    QStringList primaryKey; // declared spelling
    QList<int> lengths;     // per name: the declared text length; 0 when the type sets none
};

// A Qt connection name no other connection of the process has ("tvx_<kind>_...").
QString uniqueQtConnectionName(const char *kind);
// Counts a physical session that a dialect or a lock store has opened (activity()).
void countLinkOpened();

// One physical session: a server session or one SQLite connection.
struct Link {
    explicit Link(const Dialect &d, const QString &cs) : dialect(&d), connectionString(cs) {}
    ~Link();
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    const Dialect *dialect;
    QString connectionString; // the string it was opened from
    QString siteKey;          // identifies the site (lock store, units of work)
    QString dataDir;          // SQLite: the site's data folder
    QString mainCatalog;      // SQLite: the logical database of the main file
    QSqlDatabase db;
    int txDepth = 0;
    bool unit = false;      // the link of a unit of work
    QSet<QString> attached; // SQLite: attached logical databases (lower case)
    int functionsRegistered = -1; // SQLite: functionRegistrations() when its functions were last registered
    QString searchPath;     // PostgreSQL: the schema unqualified names reach now ("": unknown)
    int busyTimeout = 10000; // SQLite: milliseconds a statement waits for a busy file
    // Savepoints that connections opened as their own transactions inside a unit of work.
    QList<QPair<const Connection *, QString>> nested;
};

// The statements of one logical database on a link: a connection's own session, or the part of
// a unit of work's link that one logical database's statements use.
class Session {
public:
    // Opens a link of its own.
    Session(const QString &key, const QString &connectionString);
    // On a unit's link.
    Session(std::shared_ptr<Link> link, const QString &catalog);
    ~Session();

    QString key;
    QString connectionString;
    QString catalog; // logical database of the session
    std::shared_ptr<Link> link;
    QSqlDatabase db; // the link's
    QSet<QString> heldLocks;

    const Dialect &dialect() const { return *link->dialect; }
    Backend backend() const { return link->dialect->backend(); }

    // A prepared, bound and executed query; throws Error with the statement's failure.
    QSqlQuery run(const QString &sql, const Params &params, bool forwardOnly = true);
    // PostgreSQL only: the statement with its byte-array values sent in binary; answers the first
    // column of its rows as raw bytes (binary results).
    QList<QByteArray> runBinary(const QString &sql, const Params &params);
    // PostgreSQL: the link's libpq session (null elsewhere, or when the driver has none).
    pg_conn *serverSession() const;
    const TranslatedSql &translated(const QString &sql);
    // SQLite declared types of a translated SELECT's result columns (upper case; "" for expressions).
    QStringList declTypes(const QString &translatedSql);
    // Dialect::expressionSourceType() of result column `column` (of `columnCount`), kept per statement.
    QString expressionSourceType(const QString &translatedSql, int column, int columnCount);
    const ColumnInfo &columns(const QString &table);
    void invalidateColumns() {
        m_columns.clear();
        m_declTypes.clear();
        m_sourceTypes.clear();
    }
    void ensureAttached(const QStringList &databases);

    static QVariant bindable(const QVariant &v);

private:
    QHash<QString, TranslatedSql> m_translated;
    QHash<QString, QStringList> m_declTypes;
    QHash<QString, QHash<int, QString>> m_sourceTypes;
    QHash<QString, ColumnInfo> m_columns;
    bool m_prefixKnown = false;
    QString m_ownPrefix;
    QSet<QString> m_ownTables;
};

// Closes a Qt connection and forgets its name (nothing for one never made).
void closeQtConnection(QSqlDatabase &db);
// The libpq session of a PostgreSQL connection (null elsewhere, or when the driver has none).
pg_conn *serverSessionOf(const QSqlDatabase &db);
// libpq numbers its parameters: the translator's positional marks become $1, $2, ...
QByteArray numberedParameters(const QString &text);

// Formats used for date-times sent to and read from the backends.
QString sqlDateTimeText(const QDateTime &dt);
QDateTime parseSqlDateTime(const QVariant &v);

// Connection string parts that every backend reads.
QString catalogOf(const QString &connectionString);
QString dataSourceOf(const QString &connectionString);
// A plain identifier: letters, digits and _, not starting with a digit.
bool isPlainName(const QString &name);

// Units of work (UnitOfWork.cpp): the session `own`'s statements run on now, a unit's when one is
// open on its site. Throws Error when the unit cannot reach `own`'s logical database.
Session *routedSession(Session *own);
// The connections' own sessions that this process has open on a site (Connection.cpp).
QList<std::shared_ptr<Session>> openSessions(const QString &siteKey);

} // namespace db
