/*
 * Collects record locks on many rows and gives them back together. Each lock is kept twice: in a
 * list that fixes the release order and in a set of upper-cased names that spots rows already
 * taken.
 */
#include "RowLocks.h"
#include "DataSetHelpers.h"
#include "KvxMSQuery.h"
#include "platform/db/Connection.h"
#include <QRegularExpression>

namespace {

// The key is trimmed as well, so " a1 " in tarvex and "A1" in TARVEX are one entry, TARVEX.A1.
QString lockEntry(const QString &table, const QString &key) {
    return table.toUpper() + QLatin1Char('.') + key.trimmed().toUpper();
}

} // namespace

TRowLocks::TRowLocks(db::Connection *connection, QList<const TKvxCustomMSQuery *> ours)
    : m_connection(connection), m_ours(std::move(ours)) {}

TRowLocks::~TRowLocks() {
    releaseAll();
}

// Asks each dataset to build the lock name for this key from its own table, then compares it with
// the lock it holds.
bool TRowLocks::heldByOurs(const QString &key) const {
    for (const TKvxCustomMSQuery *d : m_ours)
        if (d && !d->FLockTableName.isEmpty() &&
            d->FLockTableName.compare(d->LockName(key.trimmed()), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TRowLocks::take(const QString &table, const QString &condition, const db::Params &params) {
    // The name goes into the statement below: a plain table name and nothing else.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(table).hasMatch())
        throw db::Error(QStringLiteral("Invalid table name '%1'.").arg(table));
    const QList<QVariantList> rows = m_connection->rows(
        QStringLiteral("SELECT UniqueKey FROM ") + table + QStringLiteral(" WHERE ") + condition, params);
    for (const QVariantList &r : rows) {
        const QString key = r.value(0).toString();
        if (key.trimmed().isEmpty() || m_names.contains(lockEntry(table, key)) || heldByOurs(key)) continue;
        if (!LockByUniqueKey(m_connection, table, key)) continue; // gone meanwhile
        m_held.append({table, key});
        m_names.insert(lockEntry(table, key));
    }
}

void TRowLocks::releaseAll() {
    while (!m_held.isEmpty()) {
        // Taken off the list before the unlock, so a failing unlock cannot make the loop try the
        // same entry forever.
        const Held h = m_held.takeLast();
        try {
            UnlockByUniqueKey(m_connection, h.table, h.key);
        } catch (...) {
            // A lock whose session ended is gone already.
        }
    }
    m_names.clear();
}
