/*
 * Reads part of a stored byte array and runs statements that carry large ones, each by a path that
 * depends on the backend. PostgreSQL goes through Session::runBinary; SQLite reads go through the
 * sqlite3 handle taken from Qt's driver, with the row first looked up by key to learn its rowid.
 */
#include "BlobRange.h"
#include "Connection.h"
#include "Session.h"
#include <QSqlDriver>
#include <sqlite3.h>

namespace db {

namespace {
// Qt hands the native handle over inside a QVariant. The type name is compared before the cast, so
// another driver's handle gives nullptr and is not read as a sqlite3 pointer.
sqlite3 *sqliteHandle(const QSqlDatabase &db) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3 *const *>(h.data());
}
} // namespace

qint64 largestBlobValue(Connection &c) {
    if (c.backend() == Backend::PostgreSQL) return 0x3fffffffLL - 4;
    if (!c.isOpen()) c.open();
    sqlite3 *h = sqliteHandle(c.session()->db);
    // A new limit of -1 only asks for the current one. With a limit of 1000000000 the function
    // returns 999934464.
    const qint64 limit = h ? sqlite3_limit(h, SQLITE_LIMIT_LENGTH, -1) : 1000000000LL;
    // The whole row must fit the limit too: its key, names and comments.
    constexpr qint64 kRowRoom = 65536;
    return limit - kRowRoom;
}

QByteArray readBlobRange(Connection &c, const QString &table, const QString &column, const QString &keyColumn,
                         const QString &key, qint64 offset, qint64 count) {
    // Names cannot be bound as values and go into the SQL text as they are, hence the check. The
    // key is bound.
    if (!isPlainName(table) || !isPlainName(column) || !isPlainName(keyColumn))
        throw Error(QStringLiteral("Not a plain name: %1.%2").arg(table, column));
    if (c.backend() == Backend::PostgreSQL) {
        // Read in binary: as text the range would come as hex, twice its size.
        if (!c.isOpen()) c.open();
        // substr() counts from 1, so offset 0 is sent as 1.
        const QList<QByteArray> rows = c.session()->runBinary(
            QStringLiteral("SELECT substr(%1, :OFS, :CNT) FROM %2 WHERE %3 = :KEY").arg(column, table, keyColumn),
            {{QStringLiteral("OFS"), offset + 1}, {QStringLiteral("CNT"), count}, {QStringLiteral("KEY"), key}});
        return rows.isEmpty() ? QByteArray() : rows.first();
    }
    Session *s = c.session();
    // Incremental blob I/O addresses a row by its rowid, not by the caller's key.
    const auto r = c.rows(QStringLiteral("SELECT rowid FROM %1 WHERE %2 = :KEY").arg(table, keyColumn),
                          {{QStringLiteral("KEY"), key}});
    sqlite3 *h = sqliteHandle(s->db);
    if (r.isEmpty() || !h) return {};
    // The file that holds the session's own database: the main one or an attached one.
    const QByteArray schema = s->catalog.compare(s->link->mainCatalog, Qt::CaseInsensitive) == 0 || s->link->mainCatalog.isEmpty()
                                  ? QByteArray("main")
                                  : s->catalog.toUtf8();
    sqlite3_blob *blob = nullptr;
    const QByteArray t = table.toUtf8(), col = column.toUtf8();
    // The 0 before the last argument opens the blob for reading only.
    if (sqlite3_blob_open(h, schema.constData(), t.constData(), col.constData(), r.first().value(0).toLongLong(), 0, &blob) !=
        SQLITE_OK) {
        // Copied now, because closing the blob or running the next query may replace the
        // connection's last error.
        const QString why = QString::fromUtf8(sqlite3_errmsg(h));
        if (blob) sqlite3_blob_close(blob);
        // A null value has no blob to open.
        if (c.scalar(QStringLiteral("SELECT %1 IS NULL FROM %2 WHERE %3 = :KEY").arg(column, table, keyColumn),
                     {{QStringLiteral("KEY"), key}})
                .toBool())
            return {};
        throw Error(QStringLiteral("The value of %1.%2 cannot be read: %3").arg(table, column, why));
    }
    const qint64 size = sqlite3_blob_bytes(blob);
    // Cut to what the value holds: 10 bytes, offset 8 and count 5 give 2; an offset at or past the
    // end gives 0.
    const qint64 n = offset >= size ? 0 : std::min(count, size - offset);
    QByteArray out(int(n), Qt::Uninitialized);
    const int rc = n > 0 ? sqlite3_blob_read(blob, out.data(), int(n), int(offset)) : SQLITE_OK;
    // Closed before the result is checked, so the throw below leaves no blob handle open.
    sqlite3_blob_close(blob);
    if (rc != SQLITE_OK)
        throw Error(QStringLiteral("The value of %1.%2 cannot be read: %3").arg(table, column, QString::fromUtf8(sqlite3_errstr(rc))));
    return out;
}

// On PostgreSQL any rows the statement returns are dropped.
void executeWithBlobs(Connection &c, const QString &sql, const Params &params) {
    if (c.backend() != Backend::PostgreSQL) {
        c.execute(sql, params);
        return;
    }
    if (!c.isOpen()) c.open();
    c.session()->runBinary(sql, params);
}

} // namespace db
