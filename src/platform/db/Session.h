#pragma once
// Internal to the data layer: one physical database session shared by Connection handles.
#include "Connection.h"
#include "DataSet.h"
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace db {

struct ColumnInfo {
    QStringList names;      // declared spelling
    QStringList primaryKey; // declared spelling
};

// A Qt connection name no other connection of the process has ("tvx_<kind>_...").
QString uniqueQtConnectionName(const char *kind);

class Session {
public:
    Session(const QString &key, const QString &connectionString);
    ~Session();

    QString key;
    QString connectionString;
    Backend backend = Backend::SQLite;
    QString catalog;      // logical database of the session
    QString dataDir;      // SQLite: the site's data folder
    QString siteKey;      // identifies the site for the lock store
    QSqlDatabase db;
    int txDepth = 0;
    QSet<QString> heldLocks;

    // A prepared, bound and executed query; throws Error with the statement's failure.
    QSqlQuery run(const QString &sql, const Params &params, bool forwardOnly = true);
    const TranslatedSql &translated(const QString &sql);
    // SQLite declared types of a translated SELECT's result columns (upper case; "" for expressions).
    QStringList declTypes(const QString &translatedSql);
    const ColumnInfo &columns(const QString &table);
    void invalidateColumns() {
        m_columns.clear();
        m_declTypes.clear();
    }
    void ensureAttached(const QStringList &databases);

    static QVariant bindable(const QVariant &v);

private:
    void openSqlite();
    void openPostgres();
    void registerSqliteFunctions();
    QHash<QString, TranslatedSql> m_translated;
    QHash<QString, QStringList> m_declTypes;
    QHash<QString, ColumnInfo> m_columns;
    QSet<QString> m_attached;
};

// Formats used for date-times sent to and read from the backends.
QString sqlDateTimeText(const QDateTime &dt);
QDateTime parseSqlDateTime(const QVariant &v);

} // namespace db
