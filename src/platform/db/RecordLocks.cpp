#include "RecordLocks.h"
#include "Connection.h"
#include "LockStore.h"
#include "Session.h"
#include <QSqlError>
#include <map>
#include <memory>

namespace db {

const char *const kLockHolderColumns =
    "DatabaseName, TableName, UniqueKey, ComputerName, UserName, ProgramName, TimeLocked";

LockHolder lockHolderFrom(const QSqlQuery &q) {
    LockHolder h;
    h.databaseName = q.value(0).toString();
    h.tableName = q.value(1).toString();
    h.uniqueKey = q.value(2).toString();
    h.computerName = q.value(3).toString();
    h.userName = q.value(4).toString();
    h.programName = q.value(5).toString();
    h.timeLocked = parseSqlDateTime(q.value(6));
    return h;
}

QVariantList lockHolderValues(const LockHolder &me) {
    const QDateTime when = me.timeLocked.isValid() ? me.timeLocked : QDateTime::currentDateTime();
    return {me.databaseName.left(30), me.tableName.left(100), me.uniqueKey.left(22),
            me.computerName.left(30), me.userName.left(30),   me.programName.left(30),
            sqlDateTimeText(when)};
}

void checkLockQuery(QSqlQuery &q, bool ok) {
    if (!ok) throw Error(QStringLiteral("Record lock store: ") + q.lastError().text());
}

void openLockConnection(QSqlDatabase &db, const QString &qtName) {
    if (db.open()) return;
    const QString msg = db.lastError().text();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(qtName);
    throw Error(QStringLiteral("Record lock store: ") + msg);
}

namespace {

// One lock store per site per process, on a connection of its own so that lock rows never join
// (or roll back with) a data transaction.
struct SiteLocks {
    std::unique_ptr<LockStore> store;
    QSet<QString> held; // lock names this process holds on the site
};

// Kept to the end of the process: the stores' connections are not closed after Qt SQL is gone.
std::map<QString, SiteLocks> &sites() {
    static auto *s = new std::map<QString, SiteLocks>;
    return *s;
}

SiteLocks &siteOf(Connection &conn) {
    if (!conn.isOpen()) conn.open();
    const Link &link = *conn.ownSession()->link;
    SiteLocks &site = sites()[link.siteKey];
    if (!site.store) site.store = link.dialect->openLockStore(link);
    return site;
}

// A store whose session ended (a server restart, an idle timeout, a dropped connection) has lost
// every lock it held: it is dropped, and the next lock opens a new one.
void dropIfDead(SiteLocks &site) {
    if (site.store && !site.store->alive()) {
        site.store.reset();
        site.held.clear();
    }
}

// Runs `f` on the site's store, and again on a new store when the old one's session had ended.
template <class F> auto withStore(Connection &conn, F f) {
    SiteLocks *site = &siteOf(conn);
    try {
        return f(*site);
    } catch (const Error &) {
        if (site->store->alive()) throw;
        dropIfDead(*site);
    }
    return f(siteOf(conn));
}

} // namespace

void openRecordLockStore(Connection &conn) {
    siteOf(conn);
}

bool tryRecordLock(Connection &conn, const QString &name, const LockHolder &me, LockHolder *holder) {
    return withStore(conn, [&](SiteLocks &site) {
        if (site.held.contains(name)) {
            // Held by this very process (another dataset or a probe): refused like any other holder.
            if (holder) {
                if (auto h = site.store->holder(name)) *holder = *h;
            }
            return false;
        }
        if (!site.store->take(name, me, holder)) return false;
        site.held.insert(name);
        conn.ownSession()->heldLocks.insert(name);
        return true;
    });
}

void releaseRecordLock(Connection &conn, const QString &name) {
    if (!conn.isOpen()) return;
    SiteLocks &site = sites()[conn.ownSession()->link->siteKey];
    conn.ownSession()->heldLocks.remove(name);
    if (!site.held.remove(name) || !site.store) return;
    site.store->release(name);
}

std::optional<LockHolder> recordLockHolder(Connection &conn, const QString &name) {
    return withStore(conn, [&](SiteLocks &site) { return site.store->holder(name); });
}

bool recordLockHeld(Connection &conn, const QString &name) {
    if (!conn.isOpen()) return false;
    SiteLocks &site = sites()[conn.ownSession()->link->siteKey];
    if (!site.store || !site.held.contains(name)) return false;
    try {
        if (site.store->holds(name)) return true;
    } catch (const Error &) {
    }
    site.held.remove(name);
    dropIfDead(site);
    return false;
}

void releaseAllRecordLocks(Connection &conn) {
    if (!conn.ownSession()) return;
    const QSet<QString> names = conn.ownSession()->heldLocks;
    for (const QString &n : names)
        releaseRecordLock(conn, n);
}

} // namespace db
