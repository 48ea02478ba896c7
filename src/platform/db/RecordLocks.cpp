#include "RecordLocks.h"
#include "Connection.h"
#include "Session.h"
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace db {
namespace {

// One lock store per site per process, on its own connection so that lock rows never join (or
// roll back with) a data transaction.
struct LockStore {
    QSqlDatabase db;
    Backend backend = Backend::SQLite;
    QString sessionId;   // SQLite: this process's session file
    int sessionFd = -1;  // held with an exclusive flock for the life of the process
    QString sessionDir;
    QSet<QString> held;  // lock names this process holds on the site
};

QHash<QString, LockStore *> &stores() {
    static QHash<QString, LockStore *> s;
    return s;
}

void check(QSqlQuery &q, bool ok) {
    if (!ok) throw Error(QStringLiteral("Record lock store: ") + q.lastError().text());
}

// Opens the store's connection; on failure frees it and raises.
void openStore(LockStore *st, const QString &name) {
    if (st->db.open()) return;
    const QString msg = st->db.lastError().text();
    st->db = QSqlDatabase();
    delete st;
    QSqlDatabase::removeDatabase(name);
    throw Error(QStringLiteral("Record lock store: ") + msg);
}

LockStore &storeFor(Connection &conn) {
    if (!conn.isOpen()) conn.open();
    Session *s = conn.session();
    auto it = stores().find(s->siteKey);
    if (it != stores().end()) return **it;
    auto *st = new LockStore;
    st->backend = s->backend;
    const QString name = uniqueQtConnectionName("locks");
    if (s->backend == Backend::SQLite) {
        st->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        st->db.setDatabaseName(s->dataDir + QStringLiteral("/tempdb.db"));
        st->db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        openStore(st, name);
        QSqlQuery q(st->db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        check(q, q.exec(QStringLiteral(
                     "CREATE TABLE IF NOT EXISTS KvxRecordLocks (LockName TEXT PRIMARY KEY, DatabaseName TEXT, "
                     "TableName TEXT, UniqueKey TEXT, ComputerName TEXT, UserName TEXT, ProgramName TEXT, "
                     "TimeLocked TEXT, SessionId TEXT)")));
        st->sessionDir = s->dataDir + QStringLiteral("/sessions");
        QDir().mkpath(st->sessionDir);
        st->sessionId = QUuid::createUuid().toString(QUuid::Id128);
        const QByteArray path = QFile::encodeName(st->sessionDir + '/' + st->sessionId + QStringLiteral(".lock"));
        st->sessionFd = ::open(path.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
        if (st->sessionFd < 0 || ::flock(st->sessionFd, LOCK_EX | LOCK_NB) != 0)
            throw Error(QStringLiteral("Record lock store: cannot create the session file ") + QString::fromLocal8Bit(path));
    } else {
        const QSqlDatabase &src = s->db;
        st->db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        st->db.setHostName(src.hostName());
        st->db.setPort(src.port());
        st->db.setDatabaseName(src.databaseName());
        st->db.setUserName(src.userName());
        st->db.setPassword(src.password());
        openStore(st, name);
        QSqlQuery q(st->db);
        q.exec(QStringLiteral("SET client_min_messages TO warning"));
        check(q, q.exec(QStringLiteral(
                     "CREATE TABLE IF NOT EXISTS public.kvx_record_locks (lockname text PRIMARY KEY, "
                     "databasename text, tablename text, uniquekey text, computername text, username text, "
                     "programname text, timelocked timestamp(3), holderpid integer)")));
    }
    stores().insert(s->siteKey, st);
    return *st;
}

// SQLite: a holder session is alive while its process keeps the flock on its session file.
bool sessionAlive(const LockStore &st, const QString &sessionId) {
    if (sessionId == st.sessionId) return true;
    if (sessionId.isEmpty() || sessionId.contains('/') || sessionId.contains("..")) return false;
    const QByteArray path = QFile::encodeName(st.sessionDir + '/' + sessionId + QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool alive = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!alive) {
        ::unlink(path.constData());
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return alive;
}

LockHolder holderFrom(QSqlQuery &q) {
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

const char *kHolderColumns = "DatabaseName, TableName, UniqueKey, ComputerName, UserName, ProgramName, TimeLocked";

std::optional<LockHolder> readHolder(LockStore &st, const QString &name) {
    QSqlQuery q(st.db);
    if (st.backend == Backend::SQLite)
        q.prepare(QStringLiteral("SELECT %1, SessionId FROM KvxRecordLocks WHERE LockName = ?").arg(kHolderColumns));
    else
        q.prepare(QStringLiteral("SELECT %1 FROM public.kvx_record_locks WHERE lockname = ?").arg(kHolderColumns));
    q.addBindValue(name);
    check(q, q.exec());
    if (!q.next()) return std::nullopt;
    if (st.backend == Backend::SQLite && !sessionAlive(st, q.value(7).toString())) return std::nullopt;
    return holderFrom(q);
}

QString cut(const QString &s, int n) { return s.left(n); }

} // namespace

bool tryRecordLock(Connection &conn, const QString &name, const LockHolder &me, LockHolder *holder) {
    LockStore &st = storeFor(conn);
    if (st.held.contains(name)) {
        // Held by this very process (another dataset or a probe): refused like any other holder.
        if (holder) {
            if (auto h = readHolder(st, name)) *holder = *h;
        }
        return false;
    }
    QSqlQuery q(st.db);
    const QVariant when = sqlDateTimeText(me.timeLocked.isValid() ? me.timeLocked : QDateTime::currentDateTime());
    if (st.backend == Backend::SQLite) {
        check(q, q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        try {
            QSqlQuery sel(st.db);
            sel.prepare(QStringLiteral("SELECT %1, SessionId FROM KvxRecordLocks WHERE LockName = ?").arg(kHolderColumns));
            sel.addBindValue(name);
            check(sel, sel.exec());
            if (sel.next()) {
                if (sessionAlive(st, sel.value(7).toString())) {
                    if (holder) *holder = holderFrom(sel);
                    sel.finish();
                    q.exec(QStringLiteral("ROLLBACK"));
                    return false;
                }
                sel.finish();
                QSqlQuery del(st.db);
                del.prepare(QStringLiteral("DELETE FROM KvxRecordLocks WHERE LockName = ?"));
                del.addBindValue(name);
                check(del, del.exec());
            }
            QSqlQuery ins(st.db);
            ins.prepare(QStringLiteral("INSERT INTO KvxRecordLocks (LockName, %1, SessionId) VALUES (?,?,?,?,?,?,?,?,?)")
                            .arg(kHolderColumns));
            for (const QVariant &v : {QVariant(name), QVariant(cut(me.databaseName, 30)), QVariant(cut(me.tableName, 100)),
                                      QVariant(cut(me.uniqueKey, 22)), QVariant(cut(me.computerName, 30)),
                                      QVariant(cut(me.userName, 30)), QVariant(cut(me.programName, 30)), when,
                                      QVariant(st.sessionId)})
                ins.addBindValue(v);
            check(ins, ins.exec());
            check(q, q.exec(QStringLiteral("COMMIT")));
        } catch (...) {
            q.exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    } else {
        q.prepare(QStringLiteral("SELECT pg_try_advisory_lock(hashtext(?), hashtext(reverse(?)))"));
        q.addBindValue(name);
        q.addBindValue(name);
        check(q, q.exec());
        if (!q.next() || !q.value(0).toBool()) {
            if (holder) {
                if (auto h = readHolder(st, name)) *holder = *h;
            }
            return false;
        }
        QSqlQuery up(st.db);
        up.prepare(QStringLiteral(
            "INSERT INTO public.kvx_record_locks (lockname, databasename, tablename, uniquekey, computername, "
            "username, programname, timelocked, holderpid) VALUES (?,?,?,?,?,?,?,?, pg_backend_pid()) "
            "ON CONFLICT (lockname) DO UPDATE SET databasename = EXCLUDED.databasename, tablename = "
            "EXCLUDED.tablename, uniquekey = EXCLUDED.uniquekey, computername = EXCLUDED.computername, username = "
            "EXCLUDED.username, programname = EXCLUDED.programname, timelocked = EXCLUDED.timelocked, holderpid = "
            "EXCLUDED.holderpid"));
        for (const QVariant &v : {QVariant(name), QVariant(cut(me.databaseName, 30)), QVariant(cut(me.tableName, 100)),
                                  QVariant(cut(me.uniqueKey, 22)), QVariant(cut(me.computerName, 30)),
                                  QVariant(cut(me.userName, 30)), QVariant(cut(me.programName, 30)), when})
            up.addBindValue(v);
        if (!up.exec()) {
            const QString msg = up.lastError().text();
            QSqlQuery un(st.db);
            un.prepare(QStringLiteral("SELECT pg_advisory_unlock(hashtext(?), hashtext(reverse(?)))"));
            un.addBindValue(name);
            un.addBindValue(name);
            un.exec();
            throw Error(QStringLiteral("Record lock store: ") + msg);
        }
    }
    st.held.insert(name);
    conn.session()->heldLocks.insert(name);
    return true;
}

void releaseRecordLock(Connection &conn, const QString &name) {
    LockStore &st = storeFor(conn);
    if (!st.held.contains(name)) return;
    QSqlQuery q(st.db);
    if (st.backend == Backend::SQLite) {
        q.prepare(QStringLiteral("DELETE FROM KvxRecordLocks WHERE LockName = ? AND SessionId = ?"));
        q.addBindValue(name);
        q.addBindValue(st.sessionId);
        q.exec();
    } else {
        q.prepare(QStringLiteral("DELETE FROM public.kvx_record_locks WHERE lockname = ? AND holderpid = pg_backend_pid()"));
        q.addBindValue(name);
        q.exec();
        QSqlQuery un(st.db);
        un.prepare(QStringLiteral("SELECT pg_advisory_unlock(hashtext(?), hashtext(reverse(?)))"));
        un.addBindValue(name);
        un.addBindValue(name);
        un.exec();
    }
    st.held.remove(name);
    if (conn.session()) conn.session()->heldLocks.remove(name);
}

std::optional<LockHolder> recordLockHolder(Connection &conn, const QString &name) {
    return readHolder(storeFor(conn), name);
}

void releaseAllRecordLocks(Connection &conn) {
    if (!conn.session()) return;
    const QSet<QString> names = conn.session()->heldLocks;
    for (const QString &n : names) releaseRecordLock(conn, n);
}

} // namespace db
