#pragma once
// What differs between the backends, answered by one object per backend: how a session opens and
// reaches the site's other logical databases, how portable SQL is mapped, how the catalogues are
// read, how tables are declared and built, where server functions live, how record locks are
// kept and how a transaction serializes with others. The rest of the data layer asks the dialect
// and never the backend's name, so a further backend is one more Dialect subclass, registered in
// Dialect.cpp.
#include "Sql.h"
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace db {

class Connection;
class LockStore;
class Session;
struct ColumnDef;
struct ColumnInfo;
struct IndexDef;
struct Link;

// An index of a table as the backend's catalogue lists it.
struct IndexInfo {
    QString name;
    QStringList columns; // in key order
};

class Dialect {
public:
    virtual ~Dialect() = default;

    virtual Backend backend() const = 0;
    // The backend's name as connection strings write it ("Backend=SQLite").
    virtual QString name() const = 0;
    // Whether a connection string's Backend value names this backend (letter case aside).
    virtual bool isNamed(const QString &backendValue) const;

    // --- sessions -------------------------------------------------------------------------
    // The key under which handles of one process share a session of `connectionString`.
    virtual QString sessionKey(const QString &connectionString) const = 0;
    // Opens `link` for the logical database `catalog` of its connection string.
    virtual void open(Link &link, const QString &catalog) const = 0;
    // Opens the link of a unit of work on the site of `link.connectionString`: every logical
    // database in `required` must be reachable on it, those in `wanted` as far as the backend
    // allows. Answers the logical databases its statements can reach (empty: all of the site's).
    virtual QStringList openUnit(Link &link, const QStringList &required,
                                 const QStringList &wanted) const = 0;
    virtual void close(Link &link) const = 0;
    // Starts opening `count` sessions of the connection string's server on worker threads, for
    // the calling thread's next links to take (a backend whose sessions cost little: nothing).
    virtual void openAhead(const QString &, int) const {}
    // Makes the other logical databases a statement names reachable on the session.
    virtual void reach(Session &s, const QStringList &databases) const = 0;
    // Runs before each statement of `s` (a unit's link serves several logical databases).
    virtual void enter(Session &s) const = 0;
    // What a ROLLBACK (also to a savepoint) undid of the link's state.
    virtual void rolledBack(Link &link) const = 0;
    // Starts the link's transaction; throws Error with the server's refusal.
    virtual void begin(Link &link) const = 0;
    // Runs one statement of the link (`exec` answers whether it succeeded, as QSqlQuery::exec).
    virtual bool execute(Link &, const std::function<bool()> &exec) const { return exec(); }
    // Makes the transaction of `c` wait for every other transaction serialized on `name`, until
    // it ends (numbers drawn from a maximum are then read after the previous drawer committed).
    virtual void serialize(Connection &c, const QString &name) const = 0;

    // --- SQL text -------------------------------------------------------------------------
    // Whether LIKE tells letter case apart (the mapping then compares lower-cased text).
    virtual bool likeMatchesCase() const = 0;
    // Whether "x = ANY (SELECT ...)" is understood (else it is written "x IN (SELECT ...)").
    virtual bool anySubquery() const = 0;
    // How a statement names another logical database.
    virtual QString databaseQualifier(const QString &database) const = 0;
    // The schema that holds the tables of `s`'s logical database on its link.
    virtual QString ownSchema(const Session &s) const = 0;
    // The prefix that unqualified names of `s`'s own tables need on its link, with those tables
    // (lower case); "" when unqualified names reach them as they are.
    virtual QString ownTablePrefix(Session &s, QSet<QString> *tables) const = 0;

    // --- catalogues -----------------------------------------------------------------------
    virtual ColumnInfo readColumns(Session &s, const QString &schema, const QString &table) const = 0;
    // Declared types of a translated SELECT's result columns (upper case; "" for expressions);
    // empty when the backend does not report them.
    virtual QStringList declaredResultTypes(Session &s, const QString &translatedSql) const = 0;
    // For a result column declaredResultTypes() answers "" for (an expression): the declared type
    // of the columns the expression takes every value from, where the statement says so ("" else).
    virtual QString expressionSourceType(Session &, const QString &, int, int) const { return {}; }
    // Whether result columns come back without their declared spelling and precise type, so that
    // fields take both from the program's schema.
    virtual bool fieldsFromSchema() const = 0;
    virtual QList<IndexInfo> indexes(Connection &c, const QString &table) const = 0;

    // --- building schemas -----------------------------------------------------------------
    virtual QString columnType(const ColumnDef &c) const = 0;
    // Index name and table as CREATE INDEX writes them in `schema`.
    virtual QString indexName(const QString &schema, const QString &index) const = 0;
    virtual QString indexTable(const QString &schema, const QString &table) const = 0;
    virtual bool indexExists(Connection &c, const QString &schema, const QString &index) const = 0;
    virtual bool buildsIndex(const IndexDef &index) const = 0;
    // Declares the text column `column` of an existing table with the longer length it now has
    // (inside the building transaction); rows and indexes stay.
    virtual void widenColumn(Connection &c, const QString &schema, const QString &table,
                             const ColumnDef &column) const = 0;
    // Before the tables of `schema` are built (inside the building transaction).
    virtual void prepareSchema(Connection &c, const QString &schema) const = 0;
    // Creates what a new site's logical databases need before schemas are built.
    virtual void createDatabases(const QString &baseConnectionString, const QStringList &catalogs) const = 0;

    // --- server functions and record locks -------------------------------------------------
    // Creates the registered functions in the server; false when the backend keeps none there
    // (they are then registered on each session as it opens).
    virtual bool installFunctions(Connection &c) const = 0;
    virtual std::unique_ptr<LockStore> openLockStore(const Link &link) const = 0;
};

const Dialect &dialectOf(Backend backend);
// A dialect by the Backend value of a connection string; nullptr when none is named so.
const Dialect *dialectNamed(const QString &backendValue);
// The dialect a connection string names (SQLite without a Backend pair); throws Error on an
// unknown backend.
const Dialect &dialectOf(const QString &connectionString);

// translateSql() as `dialect` maps it. Where a statement names a table, an unqualified name of one
// of `ownTables` gets `ownPrefix` (Dialect::ownTablePrefix).
TranslatedSql translateSql(const QString &sql, const Dialect &dialect, const QString &ownDatabase,
                           const QString &ownPrefix = {}, const QSet<QString> *ownTables = nullptr);

} // namespace db
