#pragma once
// Appends many rows to one table quickly: multi-row INSERT statements prepared once and run with
// bound values, for bulk loads such as generated demo data. Run it inside a transaction; rows
// are sent in statements of `rowsPerStatement` rows (chosen under both backends' limits on bound
// values when 0). Table and column names must be plain identifiers from our own code; "Db..Table" names a
// table of another logical database of the site. Construct it before the transaction starts. Inside
// a unit of work its statements run on the unit's session.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QSqlQuery;

namespace db {

class Connection;
class Session;
struct Link;

class BatchInsert {
public:
    BatchInsert(Connection &connection, const QString &table, const QStringList &columns,
                int rowsPerStatement = 0);
    ~BatchInsert();
    BatchInsert(const BatchInsert &) = delete;
    BatchInsert &operator=(const BatchInsert &) = delete;

    // One row, its values in the order of the columns. Throws db::Error on a wrong count or a
    // failed statement.
    void add(const QVariantList &values);
    // Writes the rows still held. Rows that were never finished are dropped with the object.
    void finish();
    qint64 rowsWritten() const { return m_written; }

private:
    void flush(int rows);
    QString statementText(Session &s, int rows) const;

    Connection &m_connection;
    QString m_table;
    QStringList m_columns;
    int m_perStatement;
    QVariantList m_pending;
    int m_pendingRows = 0;
    qint64 m_written = 0;
    std::shared_ptr<Link> m_fullLink;  // the link m_full was prepared on (it outlives m_full)
    std::unique_ptr<QSqlQuery> m_full; // prepared for m_perStatement rows
};

} // namespace db
