#pragma once
// Part of a large blob value read without loading the whole value: SQLite reads the range
// straight from the row (incremental blob I/O); PostgreSQL answers substr() of the column.
#include <QByteArray>
#include <QString>

namespace db {

class Connection;
class Params;

// Runs a statement that stores large byte-array values. On PostgreSQL they travel in binary: the
// driver's own path sends them as hex text, twice their size, encoded and decoded on each side.
void executeWithBlobs(Connection &c, const QString &sql, const Params &params);

// The largest byte-array value one column holds on the connection's backend, in bytes: on
// PostgreSQL a bytea value is made in one allocation of at most 1 GB less one byte, its 4-byte
// header included; on SQLite the connection's length limit, less room for the row's other columns.
qint64 largestBlobValue(Connection &c);

// `count` bytes from the 0-based `offset` of column `column` of the row of `table` whose
// `keyColumn` equals `key`, on the connection's current session (inside a unit of work too).
// Table and column names must come from our own fixed lists. Fewer bytes come back when the value
// is shorter; a missing row or a null value gives an empty array.
QByteArray readBlobRange(Connection &c, const QString &table, const QString &column, const QString &keyColumn,
                         const QString &key, qint64 offset, qint64 count);

} // namespace db
