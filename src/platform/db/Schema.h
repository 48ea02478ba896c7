#pragma once
// One definition per table that builds both backends.
//
// Schema text, one logical database per file:
//   database Jail                       the logical database (Initial Catalog)
//   version 3                           raised when the file changes; stored per database
//   table JailTransLog
//     KEY1        varchar(50)
//     EVENT       int not null default 0
//     NOTE1       memo
//     UNIQUEKEY   varchar(22) not null
//     primary key (UNIQUEKEY)
//     index JailTransLog_Key1 (KEY1, KEY2)
//     unique index SharedIni_GroupId (VariableGroup, VariableId)
//     index T_FullName ((TRIM(LNAME) || ' ' || FNAME), BOOKNO)      an expression, in parentheses
//     index T_LNameLike ((LOWER(LNAME)) pattern) postgresql         PostgreSQL only: LIKE prefixes
//     index T_Booked (FACICODE, BOOKDATE nulls first) postgresql    PostgreSQL only: empty values first
// Types: varchar(n) char(n) memo int smallint bigint bit float money datetime blob autoinc.
// Texts compare without regard to letter case on both backends, as the server's collation did.
// Building is additive: missing tables, columns and indexes are created and a text column declared
// longer than the site's is widened; nothing is dropped or narrowed, so a site is upgraded in place.
#include "Sql.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace db {

class Connection;

struct ColumnDef {
    QString name;
    QString type; // lower case: varchar, char, memo, int, smallint, bigint, bit, float, money, datetime,
                  // blob, autoinc
    int size = 0;
    bool notNull = false;
    QString defaultValue; // SQL literal as written
};

struct IndexDef {
    QString name;
    QStringList columns; // may carry " DESC"; an expression stands in parentheses
    bool unique = false;
    bool postgresOnly = false; // built on PostgreSQL only
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey;
    QList<IndexDef> indexes;
    const ColumnDef *column(const QString &name) const;
};

struct DatabaseDef {
    QString name;
    int version = 0;
    QList<TableDef> tables;
    const TableDef *table(const QString &name) const;
};

// Parses schema text; throws db::Error naming the line on a fault.
DatabaseDef parseSchema(const QString &text, const QString &sourceName = {});

// The column type as the backend declares it.
QString columnSql(const ColumnDef &c, Backend b);

// Creates what is missing of `def` in the connection's own logical database (SQLite: its file;
// PostgreSQL: its schema) and records the version. Answers the version found before (0: new).
int buildSchema(Connection &c, const DatabaseDef &def);

// Process-wide catalogue of the loaded definitions, used to give fields their declared names
// and types on both backends.
void registerSchema(const DatabaseDef &def);
const QList<DatabaseDef> &registeredSchemas();
const TableDef *findTableDef(const QString &table);     // any database
QString declaredColumnName(const QString &anyCaseName); // "" when unknown
const ColumnDef *findColumnDef(const QString &table, const QString &column);

} // namespace db
