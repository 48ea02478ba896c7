/*
 * Keeps recently read values in one process-wide store, so that repeated reads within the lifetime
 * skip the database. A read builds a key from the connection and its parts, looks for a fresh
 * entry, and otherwise runs the caller's function and stores the answer. A mutex guards the store,
 * and an empty key bypasses it. Code that changes a row must forget its key, or the old value is
 * served until it expires.
 */
#include "foundation/data/KeptReads.h"

#include "platform/db/Connection.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <optional>

namespace keptreads {
namespace {

struct Entry {
    QVariant value;
    qint64 at = 0; // ms on the monotonic clock
};

struct Store {
    QMutex mutex;
    QHash<QString, Entry> entries;
    QElapsedTimer clock;
    int lifetime = 60000;
    Store() { clock.start(); }
};

Store &store() {
    static Store s;
    return s;
}

std::optional<QVariant> find(const QString &key) {
    if (key.isEmpty()) return std::nullopt;
    Store &s = store();
    const QMutexLocker lock(&s.mutex);
    const auto it = s.entries.constFind(key);
    if (it == s.entries.constEnd()) return std::nullopt;
    // Age is checked against the present lifetime, so a shorter setting applies to entries already
    // kept. Expired entries are dropped here, when their key is next looked up.
    if (s.clock.elapsed() - it->at >= s.lifetime) {
        s.entries.erase(it);
        return std::nullopt;
    }
    return it->value;
}

void keep(const QString &key, const QVariant &value) {
    if (key.isEmpty()) return;
    Store &s = store();
    const QMutexLocker lock(&s.mutex);
    if (s.lifetime <= 0) return;
    s.entries.insert(key, Entry{value, s.clock.elapsed()});
}

} // namespace

int lifetime() {
    Store &s = store();
    const QMutexLocker lock(&s.mutex);
    return s.lifetime;
}

void setLifetime(int ms) {
    Store &s = store();
    const QMutexLocker lock(&s.mutex);
    s.lifetime = qMax(0, ms);
    // Negative values count as 0. Clearing drops what was kept before, and keep() then refuses new
    // entries.
    if (s.lifetime == 0) s.entries.clear();
}

QString key(const db::Connection *connection, const QStringList &parts) {
    if (!connection || connection->connectionString().isEmpty()) return {};
    // A separator no value holds.
    return connection->connectionString() + QChar(0x1f) + parts.join(QChar(0x1f)).toLower();
}

QVariant read(const db::Connection *connection, const QStringList &parts,
              const std::function<QVariant()> &read) {
    // The optional separates "nothing kept" from a kept invalid QVariant. No lock is held while
    // the caller's function runs, so it may itself use this store, and two threads may both read
    // the same row.
    if (auto kept = find(key(connection, parts))) return *kept;
    QVariant value = read();
    // The key once more: the read may have opened the connection and so given it its string.
    keep(key(connection, parts), value);
    return value;
}

void forget(const QString &key) {
    if (key.isEmpty()) return;
    Store &s = store();
    const QMutexLocker lock(&s.mutex);
    s.entries.remove(key);
}

void forgetAll() {
    Store &s = store();
    const QMutexLocker lock(&s.mutex);
    s.entries.clear();
}

} // namespace keptreads
