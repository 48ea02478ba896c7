/*
 * Reads a plain text list of table rows and inserts into a site's databases the rows whose keys
 * are not stored yet. The text is first parsed whole into CodeTable values, then its tables and
 * columns are checked against the registered schema, and only then are rows written, database by
 * database, each in its own transaction. References to other rows are looked up while writing, so
 * a referenced row must be stored already or stand earlier in the text. Faults found in the text
 * are thrown as db::Error with the source and line.
 */
#include "CodeTables.h"
#include "SiteBuilder.h"
#include "foundation/data/UniqueKey.h"
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace site {

namespace {

[[noreturn]] void fault(const QString &source, int line, const QString &message) {
    throw db::Error(QStringLiteral("%1:%2: %3")
                        .arg(source.isEmpty() ? QStringLiteral("codes") : source)
                        .arg(line)
                        .arg(message));
}

// Empty parts are kept, because position ties a value to its column: "MAIN || Paris" gives MAIN,
// an empty string and Paris. There is no escape for '|', so a value cannot contain one.
QStringList splitValues(const QString &line) {
    QStringList out;
    for (const QString &v : line.split('|'))
        out << v.trimmed();
    return out;
}

const db::DatabaseDef *databaseDef(const QString &name) {
    for (const db::DatabaseDef &d : db::registeredSchemas())
        if (d.name.compare(name, Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

// "@Table.Column(A=x, B=y)".
struct Reference {
    QString table, column;
    QList<QPair<QString, QString>> where;
};

// On false the loader stores the text as it stands, and ref may be partly filled. Conditions are
// cut at commas and then at the first '=', so "@T.C(A=1, B=x=y)" compares A with 1 and B with x=y,
// while a compared value cannot hold a comma.
bool parseReference(const QString &value, Reference *ref) {
    static const QRegularExpression re(
        QStringLiteral("^@([A-Za-z_][A-Za-z0-9_]*)\\.([A-Za-z_][A-Za-z0-9_]*)\\((.*)\\)$"));
    const auto m = re.match(value);
    if (!m.hasMatch()) return false;
    ref->table = m.captured(1);
    ref->column = m.captured(2);
    for (const QString &part : m.captured(3).split(',', Qt::SkipEmptyParts)) {
        const int eq = int(part.indexOf('='));
        if (eq <= 0) return false;
        ref->where.append({part.left(eq).trimmed(), part.mid(eq + 1).trimmed()});
    }
    return !ref->where.isEmpty();
}

const db::ColumnDef *checkedColumn(const db::TableDef &t, const QString &column, const QString &source,
                                   int line) {
    const db::ColumnDef *c = t.column(column);
    if (!c) fault(source, line, QStringLiteral("table %1 has no column %2").arg(t.name, column));
    return c;
}

} // namespace

// Works as a small state machine: a header opens a table, the next line gives its columns, and
// later lines are rows until another header. The checks here need only the text; names are
// compared with the schema later, in loadCodeTables.
QList<CodeTable> parseCodeTables(const QString &text, const QString &source) {
    QList<CodeTable> tables;
    CodeTable *current = nullptr;
    bool haveColumns = false;
    static const QRegularExpression header(
        QStringLiteral(
            "^\\[\\s*([A-Za-z_][A-Za-z0-9_]*)\\.([A-Za-z_][A-Za-z0-9_]*)\\s*\\](?:\\s+key\\s+(.+))?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        // Trimming also drops the '\r' of Windows line ends. The tests below look at the first
        // character, so a line beginning with '#' or '[' cannot be a row.
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (line.startsWith('[')) {
            const auto m = header.match(line);
            if (!m.hasMatch())
                fault(source, lineNo,
                      QStringLiteral("expected [Database.Table] or [Database.Table] key A, B"));
            tables.append(CodeTable{m.captured(1), m.captured(2), {}, {}, {}});
            // The pointer is good only until the next append, which may move the elements; it is
            // set again right after each one.
            current = &tables.last();
            for (const QString &k : m.captured(3).split(',', Qt::SkipEmptyParts))
                current->keyColumns << k.trimmed();
            haveColumns = false;
            continue;
        }
        if (!current) fault(source, lineNo, QStringLiteral("a row before the first [Database.Table]"));
        const QStringList values = splitValues(line);
        if (!haveColumns) {
            for (const QString &c : values)
                if (c.isEmpty()) fault(source, lineNo, QStringLiteral("an empty column name"));
            current->columns = values;
            if (current->keyColumns.isEmpty()) current->keyColumns << values.first();
            for (const QString &k : current->keyColumns)
                if (!values.contains(k, Qt::CaseInsensitive))
                    fault(source, lineNo,
                          QStringLiteral("the key column %1 is not among the columns").arg(k));
            haveColumns = true;
            continue;
        }
        // A trailing '|' counts as one more, empty value: "MAIN | Main Jail |" fills three
        // columns.
        if (values.size() != current->columns.size())
            fault(source, lineNo,
                  QStringLiteral("%1 values for %2 columns").arg(values.size()).arg(current->columns.size()));
        current->rows.append({lineNo, values});
    }
    return tables;
}

// Databases are handled in the order in which the text first names them. A fault while writing
// undoes only the database in hand; those committed before it keep their rows, and a later run
// skips these by their keys.
int loadCodeTables(const QString &siteDir, const QString &text, const QString &source, QTextStream *log) {
    loadSchemas();
    const QList<CodeTable> tables = parseCodeTables(text, source);
    // Everything is checked against the schema before a row is written.
    QStringList databases;
    for (const CodeTable &t : tables) {
        const int line = t.rows.isEmpty() ? 0 : t.rows.first().line;
        const db::DatabaseDef *d = databaseDef(t.database);
        if (!d) fault(source, line, QStringLiteral("no logical database %1").arg(t.database));
        const db::TableDef *td = d->table(t.table);
        if (!td) fault(source, line, QStringLiteral("database %1 has no table %2").arg(d->name, t.table));
        for (const QString &c : t.columns) {
            if (checkedColumn(*td, c, source, line)->type == QLatin1String("autoinc"))
                fault(source, line, QStringLiteral("%1.%2 is a counter the database fills").arg(td->name, c));
        }
        // The schema's spelling is kept, so "jail" and "Jail" in two headers share one
        // transaction.
        if (!databases.contains(d->name)) databases << d->name;
    }
    int added = 0;
    for (const QString &database : databases) {
        db::Connection c;
        c.setConnectionString(siteCatalogConnectionString(siteDir, database));
        c.open();
        c.startTransaction();
        try {
            for (const CodeTable &t : tables) {
                if (t.database.compare(database, Qt::CaseInsensitive) != 0) continue;
                const db::TableDef *td = databaseDef(database)->table(t.table);
                const db::ColumnDef *keyColumn = td->column(QStringLiteral("UNIQUEKEY"));
                int tableAdded = 0;
                for (const CodeTable::Row &row : t.rows) {
                    db::Params values;
                    QStringList names;
                    for (int i = 0; i < t.columns.size(); ++i) {
                        const db::ColumnDef *col = td->column(t.columns[i]);
                        QVariant v = row.values[i].isEmpty() ? QVariant() : QVariant(row.values[i]);
                        Reference ref;
                        if (parseReference(row.values[i], &ref)) {
                            const db::TableDef *rt = databaseDef(database)->table(ref.table);
                            if (!rt) fault(source, row.line, QStringLiteral("no table %1").arg(ref.table));
                            QStringList conds;
                            db::Params rp;
                            for (int k = 0; k < ref.where.size(); ++k) {
                                const QString name =
                                    checkedColumn(*rt, ref.where[k].first, source, row.line)->name;
                                conds << name + QStringLiteral(" = :R%1").arg(k);
                                rp.set(QStringLiteral("R%1").arg(k), ref.where[k].second);
                            }
                            const QString col2 = checkedColumn(*rt, ref.column, source, row.line)->name;
                            // The query runs on the connection that holds the open transaction, so
                            // it also finds rows inserted earlier in this run. Cells and their
                            // beds can therefore come from one text, cells first.
                            const QList<QVariantList> found =
                                c.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                           .arg(col2, rt->name, conds.join(QStringLiteral(" AND "))),
                                       rp);
                            if (found.size() != 1)
                                fault(source, row.line,
                                      QStringLiteral("%1 matches %2 rows, not one")
                                          .arg(row.values[i])
                                          .arg(found.size()));
                            v = found.first().value(0);
                        }
                        // names[i], t.columns[i] and the parameter V plus i stay in step; the key
                        // test and the placeholders rely on that index.
                        names << col->name;
                        values.set(QStringLiteral("V%1").arg(i), v);
                    }
                    // A row whose key is stored already stays as the site has it.
                    QStringList keyConds;
                    db::Params keyValues;
                    for (const QString &k : t.keyColumns) {
                        // The expression matches the whole name without regard to case, so "key
                        // facilityid" finds FACILITYID. The parser has made sure that each key is
                        // among the columns, so the index is not -1.
                        const int i = int(t.columns.indexOf(QRegularExpression(
                            QStringLiteral("^") + QRegularExpression::escape(k) + QStringLiteral("$"),
                            QRegularExpression::CaseInsensitiveOption)));
                        const QVariant v = values.value(QStringLiteral("V%1").arg(i));
                        // In SQL a comparison with NULL is never true, so "= :K0" would miss a row
                        // stored with a NULL key.
                        if (v.isNull()) {
                            keyConds << names[i] + QStringLiteral(" IS NULL");
                        } else {
                            keyConds << names[i] + QStringLiteral(" = :K%1").arg(i);
                            keyValues.set(QStringLiteral("K%1").arg(i), v);
                        }
                    }
                    // Keys are compared after references are resolved. A key repeated within the
                    // text is caught too, since its first row is already in the transaction; that
                    // first row wins.
                    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                                     .arg(td->name, keyConds.join(QStringLiteral(" AND "))),
                                 keyValues)
                            .toInt() > 0)
                        continue;
                    QStringList placeholders;
                    for (int i = 0; i < names.size(); ++i)
                        placeholders << QStringLiteral(":V%1").arg(i);
                    // The key is appended after the placeholders for V0 onward are made, which
                    // keeps names and placeholders equal in length and order.
                    if (keyColumn && !names.contains(keyColumn->name, Qt::CaseInsensitive)) {
                        names << keyColumn->name;
                        placeholders << QStringLiteral(":NEWKEY");
                        values.set(QStringLiteral("NEWKEY"), NewUniqueKey());
                    }
                    try {
                        c.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(td->name, names.join(QStringLiteral(", ")),
                                           placeholders.join(QStringLiteral(", "))),
                                  values);
                    } catch (const db::Error &e) {
                        // Going through fault adds the row's line to the database's message; the
                        // outer catch then rolls back.
                        fault(source, row.line, e.message());
                    }
                    ++tableAdded;
                }
                added += tableAdded;
                if (log)
                    *log << QStringLiteral("%1.%2: %3 rows added\n").arg(database, td->name).arg(tableAdded);
            }
            c.commit();
        } catch (...) {
            // Rethrowing also ends the loop over the databases, so none of the following ones is
            // started.
            if (c.inTransaction()) c.rollback();
            throw;
        }
    }
    if (log) log->flush();
    return added;
}

int loadCodeTablesFile(const QString &siteDir, const QString &path, QTextStream *log) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("Cannot read %1: %2").arg(path, f.errorString()));
    return loadCodeTables(siteDir, QString::fromUtf8(f.readAll()), path, log);
}

// The ":/" path belongs to Qt's resource system, so the file is part of the program. Only its text
// is returned; nothing is loaded here.
QString demoCodeTables() {
    QFile f(QStringLiteral(":/site/demo-codes.txt"));
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("The demo code tables are not compiled in."));
    return QString::fromUtf8(f.readAll());
}

} // namespace site
