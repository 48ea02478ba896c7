#pragma once
// Portable SQL text handling: the T-SQL spellings the statements use everywhere are accepted and
// mapped for SQLite and PostgreSQL.
//
// Accepted subset (mapped on both backends):
//   [name]                      bracketed identifiers           -> name
//   X..T, X.dbo.T, X.DBO.T      three-part names                -> X.T (SQLite attached database,
//                                                                  PostgreSQL schema x)
//   dbo.T                       owner prefix                    -> T
//   X.dbo.F( / dbo.F(           function calls                  -> F(
//   (READUNCOMMITTED), (NOLOCK), WITH (NOLOCK) ...  table hints  -> removed
//   SELECT TOP n / TOP (n)      row limit                       -> ... LIMIT n
//   ISNULL(a, b)                                                -> COALESCE(a, b)
//   :NAME                       named parameters                -> positional ?, names collected
//   LIKE                        PostgreSQL: ILIKE, so that patterns match without regard to case
//                               as on SQLite and the old server
//   x = ANY (SELECT ...)        SQLite: x IN (SELECT ...)
//   /* ... */, -- ...           comments                        -> kept (tag comments survive)
// String literals are never touched. Anything else must be written in its portable form.
#include <QString>
#include <QStringList>

namespace db {

enum class Backend { SQLite, PostgreSQL };

struct TranslatedSql {
    QString text;              // ready for the backend
    QStringList paramNames;    // one entry per positional '?', in order (upper case)
    QStringList databases;     // logical databases named by three-part names (as written)
};

// Maps a statement. `ownDatabase` is the logical database of the connection: three-part names
// that point at it lose their prefix.
TranslatedSql translateSql(const QString &sql, Backend backend, const QString &ownDatabase = {});

// Names of the :PARAMS of a statement in first-seen order, upper case, duplicates once.
QStringList parameterNames(const QString &sql);

// Replaces &Name macros (outside literals and comments). Values must be SQL our code builds.
QString expandMacros(const QString &sql, const QList<QPair<QString, QString>> &macros);

// The table a statement updates: the first table after FROM (or UPDATE/INSERT INTO/DELETE FROM),
// without database prefix, brackets or hints. Empty when none.
QString updateTableOf(const QString &sql);
// The same table as the statement names it, database prefix included ("Cfg..CFGAGNCY",
// "Cfg.dbo.CFGAGNCY"), without brackets or hints.
QString updateTableReferenceOf(const QString &sql);

// The logical database and table a table name denotes: "Cfg..CFGAGNCY", "Cfg.dbo.CFGAGNCY" and
// "Cfg.CFGAGNCY" name database Cfg; "CFGAGNCY", "dbo.CFGAGNCY" and "[CFGAGNCY]" the own database.
struct TableRef {
    QString database;
    QString table;
};
TableRef tableReference(const QString &name, const QString &ownDatabase);

// ORDER BY clause of the outermost statement (without the keywords), and its replacement; an empty
// clause removes it.
QString orderByOf(const QString &sql);
QString withOrderBy(const QString &sql, const QString &orderBy);

// A value as a quoted SQL string literal (only for texts our code fixes, such as lock names).
QString quoted(const QString &value);

} // namespace db
