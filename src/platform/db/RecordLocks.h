#pragma once
// Pessimistic record locks seen by every workstation of a site.
//
// SQLite sites keep lock rows in the site's tempdb.db; each process holds an exclusive file lock on
// a session file for as long as it runs, so a row whose holder process has ended (even killed) is
// stale and is taken over. Liveness is probed by reading the file, so that workstations under other
// operating-system accounts sharing the site's folder see each other's locks; a process sweeps the
// rows and files of ended ones when it opens the store and removes its own file when it ends.
// PostgreSQL sites take a session-level advisory lock per lock name on a dedicated connection and
// keep the holder details in a table beside it; the server drops the advisory lock with the
// session, however that ends. A lock store whose session ended is replaced by a new one at the next
// lock. Lock rows never join a data transaction.
#include <QDateTime>
#include <QString>
#include <optional>

namespace db {

class Connection;

struct LockHolder {
    QString databaseName, tableName, uniqueKey, computerName, userName, programName;
    QDateTime timeLocked;
};

// Takes the lock `name` for `conn`'s site. Answers false and fills `holder` (when found) if another
// session holds it. Throws Error when the lock store cannot be reached.
bool tryRecordLock(Connection &conn, const QString &name, const LockHolder &me, LockHolder *holder);
void releaseRecordLock(Connection &conn, const QString &name);
std::optional<LockHolder> recordLockHolder(Connection &conn, const QString &name);
// Whether this process still holds the lock `name` that it took: false once the lock vanished
// with the session that held it (the holder must then not write the row).
bool recordLockHeld(Connection &conn, const QString &name);
// Every lock this process holds on that site (tests, program end).
void releaseAllRecordLocks(Connection &conn);
// Opens the site's lock store now, before its first lock.
void openRecordLockStore(Connection &conn);

} // namespace db
