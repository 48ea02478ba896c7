#pragma once
// Loading a site's code tables (facilities, dorms, cells, beds, property locations, status codes
// ...) from a plain text file.
//
// The file is UTF-8 text:
//
//   # A comment: lines beginning with '#' and blank lines are skipped.
//   [Jail.CFGFACI] key FACILITYID
//   FACILITYID | FACILITYDESC | CITY
//   MAIN       | Main Jail    | Paris
//
// - "[Database.Table]" starts a table; the database is a logical database of the schema (Jail,
//   Cfg ...). "key A, B" names the columns that identify a row (default: the first column): a row
//   whose key values are stored already is left as the site has it, so a file can be loaded again.
// - The first line after it names the columns, separated by '|'; each further line is one row,
//   its values separated by '|' and trimmed. An empty value is NULL.
// - A value "@Table.Column(A=x, B=y)" is the Column of the row of Table (same database) whose
//   columns A and B hold x and y: how a bed names the key of its cell.
// - The table's UNIQUEKEY is made when the file gives none; counters (autoinc) are never given.
// Tables and columns must be those of the schema; every value is stored as a bound value.
#include <QList>
#include <QString>
#include <QStringList>

class QTextStream;

namespace site {

struct CodeTable {
    QString database;
    QString table;
    QStringList keyColumns;
    QStringList columns;
    struct Row {
        int line = 0;
        QStringList values;
    };
    QList<Row> rows;
};

// Parses the text; throws db::Error naming the source and line of a fault.
QList<CodeTable> parseCodeTables(const QString &text, const QString &sourceName = {});

// Loads the file's rows into the site (one transaction per database: a fault leaves nothing of
// that database's rows). Answers the number of rows added.
int loadCodeTables(const QString &siteDir, const QString &text, const QString &sourceName = {},
                   QTextStream *log = nullptr);
int loadCodeTablesFile(const QString &siteDir, const QString &path, QTextStream *log = nullptr);
// The demo site's small realistic set (shipped inside the program).
QString demoCodeTables();

} // namespace site
