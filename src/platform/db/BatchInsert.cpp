/*
 * Collects rows in one flat list of values and sends them as multi-row INSERT statements with
 * bound values. The constructor checks the names, opens the connection and fixes how many rows
 * make a full statement. add() flushes by itself when that many are held; finish() sends the
 * shorter rest and so has to follow the last add(). Full batches share one prepared query, which
 * belongs to the link it was prepared on.
 */
#include "BatchInsert.h"
#include "Connection.h"
#include "Dialect.h"
#include "Session.h"
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace db {

namespace {

// The optional prefix takes one or two dots: "Shop..Orders" and "dbo.Orders" pass, "a.b.c" does
// not. The constructor refuses any dot in a column name itself.
bool plainName(const QString &s) {
    // A table of the connection's own database or "Db..Table" of another one of the site.
    static const QRegularExpression re(
        QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.\\.?)?[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

// Both backends bind at most 32766 (SQLite) or 65535 (PostgreSQL) values per statement.
constexpr int kMaxBoundValues = 30000;

} // namespace

BatchInsert::BatchInsert(Connection &connection, const QString &table, const QStringList &columns,
                         int rowsPerStatement)
    : m_connection(connection), m_table(table), m_columns(columns) {
    if (!plainName(table)) throw Error(QStringLiteral("Invalid table name '%1'.").arg(table));
    if (columns.isEmpty()) throw Error(QStringLiteral("No columns to insert into %1.").arg(table));
    for (const QString &c : columns)
        if (!plainName(c) || c.contains('.')) throw Error(QStringLiteral("Invalid column name '%1'.").arg(c));
    if (!connection.isOpen()) connection.open();
    // Another database is attached now: SQLite refuses it inside the caller's transaction.
    if (Session *session = connection.session())
        session->ensureAttached(session->translated(QStringLiteral("SELECT 1 FROM ") + table).databases);
    // With 7 columns a statement takes up to 30000 / 7 = 4285 rows. The floor of 1 keeps the batch
    // size from becoming zero for a very wide table.
    const int limit = qMax(1, kMaxBoundValues / int(columns.size()));
    // The default is 500 rows, fewer for wide tables: 100 columns give 30000 / 100 = 300.
    m_perStatement = rowsPerStatement > 0 ? qMin(rowsPerStatement, limit) : qMin(500, limit);
    m_pending.reserve(m_perStatement * columns.size());
}

BatchInsert::~BatchInsert() = default;

// For columns a and b and two rows the text ends in "(a,b) VALUES (?,?),(?,?)".
QString BatchInsert::statementText(Session &s, int rows) const {
    QString one = QStringLiteral("(?");
    for (int i = 1; i < m_columns.size(); ++i)
        one += QStringLiteral(",?");
    one += ')';
    QString sql = QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + m_columns.join(',') +
                  QStringLiteral(") VALUES ");
    sql.reserve(sql.size() + rows * (one.size() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r) sql += ',';
        sql += one;
    }
    // Three-part names and the like are mapped as for every other statement of the session.
    return s.translated(sql).text;
}

void BatchInsert::add(const QVariantList &values) {
    // Checked before anything is appended: m_pending has no row borders, so one short row would
    // shift every value after it into the wrong column.
    if (values.size() != m_columns.size())
        throw Error(QStringLiteral("%1 values given for the %2 columns of %3.")
                        .arg(values.size())
                        .arg(m_columns.size())
                        .arg(m_table));
    m_pending.append(values);
    if (++m_pendingRows == m_perStatement) flush(m_pendingRows);
}

void BatchInsert::finish() {
    if (m_pendingRows > 0) flush(m_pendingRows);
}

void BatchInsert::flush(int rows) {
    Session *s = m_connection.session();
    if (!s) throw Error(QStringLiteral("The connection for %1 is closed.").arg(m_table));
    QSqlQuery *q = nullptr;
    std::unique_ptr<QSqlQuery> rest;
    if (rows == m_perStatement) {
        // A unit of work can route the connection to another link, and a query prepared on one
        // database connection cannot run on another.
        if (!m_full || m_fullLink != s->link) {
            // The old query goes first, while m_fullLink still holds the link it was prepared on.
            m_full.reset();
            m_fullLink = s->link;
            m_full = std::make_unique<QSqlQuery>(s->db);
            if (!m_full->prepare(statementText(*s, rows)))
                throw Error(m_full->lastError().text() + QStringLiteral("\nINSERT INTO ") + m_table);
        }
        q = m_full.get();
    } else {
        rest = std::make_unique<QSqlQuery>(s->db);
        if (!rest->prepare(statementText(*s, rows)))
            throw Error(rest->lastError().text() + QStringLiteral("\nINSERT INTO ") + m_table);
        q = rest.get();
    }
    for (int i = 0; i < m_pending.size(); ++i) {
        QVariant v = Session::bindable(m_pending[i]);
        if (v.isNull() && !v.metaType().isValid()) v = QVariant(QMetaType::fromType<QString>());
        // Markers count through the whole batch: with 3 columns, column 1 of row 2 (both from 0)
        // is 2 * 3 + 1 = 7.
        q->bindValue(i, v);
    }
    s->dialect().enter(*s);
    if (!q->exec()) throw Error(q->lastError().text() + QStringLiteral("\nINSERT INTO ") + m_table);
    // Reached only after a successful exec, so rowsWritten() leaves out rows still held or
    // refused.
    m_written += rows;
    m_pending.clear();
    m_pendingRows = 0;
}

} // namespace db
