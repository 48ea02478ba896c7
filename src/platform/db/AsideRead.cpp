#include "AsideRead.h"
#include "Connection.h"
#include "Session.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace db {

namespace {

struct Job {
    quint64 seq = 0;
    Backend backend = Backend::PostgreSQL;
    QByteArray file;                      // SQLite: the logical database's file
    int busyTimeout = 10000;              // SQLite: milliseconds to wait for a writer's commit
    std::vector<QByteArray> keys, values; // PostgreSQL: the window's server session's own options
    QByteArray schema;                    // its logical database's schema ("" none)
    QByteArray text;                      // the statement, parameters numbered
    std::vector<std::optional<QByteArray>> params;
};

struct Outcome {
    bool ok = false;
    QVariant value;
    QString message;
};

QVariant valueOf(PGresult *r) {
    if (PQntuples(r) < 1 || PQnfields(r) < 1 || PQgetisnull(r, 0, 0)) return {};
    const QByteArray text(PQgetvalue(r, 0, 0), PQgetlength(r, 0, 0));
    switch (PQftype(r, 0)) {
    case 20: // int8
    case 21: // int2
    case 23: // int4
        return text.toLongLong();
    case 16: return text == "t"; // bool
    default: return QString::fromUtf8(text);
    }
}

} // namespace

struct AsideRead::Worker {
    std::mutex m;
    std::condition_variable cv;
    bool stop = false, closeAsked = false, busy = false;
    bool discard = false; // the running statement was cut short for closing: nobody waits for it
    std::optional<Job> job;
    PGcancel *cancel = nullptr; // under m: the running statement's, for another thread to cut short
    sqlite3 *lite = nullptr;    // under m when set or cleared: SQLite's connection (interruptible)
    AsideRead *owner = nullptr;
    std::thread thread;

    // The worker thread's own.
    PGconn *conn = nullptr;
    std::vector<QByteArray> keys, values;
    QByteArray schema;

    static std::mutex &registryMutex() {
        static std::mutex m;
        return m;
    }
    static std::set<Worker *> &registry() {
        static std::set<Worker *> r;
        return r;
    }

    QByteArray liteFile; // the worker thread's own

    void cancelRunning() { // under m
        if (!busy) return;
        if (lite) sqlite3_interrupt(lite);
        if (!cancel) return;
        char err[256];
        PQcancel(cancel, err, sizeof err);
    }

    void closeSession() {
        sqlite3 *l = nullptr;
        {
            std::lock_guard lk(m);
            if (cancel) PQfreeCancel(cancel);
            cancel = nullptr;
            std::swap(l, lite);
        }
        if (conn) PQfinish(conn);
        conn = nullptr;
        schema.clear();
        if (l) sqlite3_close_v2(l);
        liteFile.clear();
    }

    // SQLite: the file alone, on a connection of the worker's. It holds no other file's lock
    // while it waits for a writer, so it cannot wait on one that waits for it. It only reads, but
    // opens the file for writing: a reader that finds the journal of a writer that crashed must
    // roll it back, which a read-only connection cannot.
    Outcome attemptLite(const Job &j) {
        if (!lite || liteFile != j.file) {
            closeSession();
            sqlite3 *l = nullptr;
            if (sqlite3_open_v2(j.file.constData(), &l, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
                const QString why = QString::fromUtf8(l ? sqlite3_errmsg(l) : "out of memory");
                sqlite3_close_v2(l);
                return {false, {}, why};
            }
            sqlite3_busy_timeout(l, j.busyTimeout);
            std::lock_guard lk(m);
            lite = l;
            liteFile = j.file;
        }
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(lite, j.text.constData(), int(j.text.size()), &st, nullptr) != SQLITE_OK)
            return {false, {}, QString::fromUtf8(sqlite3_errmsg(lite))};
        for (size_t i = 0; i < j.params.size(); ++i) {
            const auto &v = j.params[i];
            if (v)
                sqlite3_bind_text(st, int(i) + 1, v->constData(), int(v->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(st, int(i) + 1);
        }
        Outcome o;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            o.ok = true;
            switch (sqlite3_column_type(st, 0)) {
            case SQLITE_INTEGER: o.value = qlonglong(sqlite3_column_int64(st, 0)); break;
            case SQLITE_FLOAT: o.value = sqlite3_column_double(st, 0); break;
            case SQLITE_NULL: break;
            default:
                o.value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)),
                                            sqlite3_column_bytes(st, 0));
            }
        } else if (rc == SQLITE_DONE) {
            o.ok = true;
        } else {
            o.message = QString::fromUtf8(sqlite3_errmsg(lite));
        }
        sqlite3_finalize(st);
        return o;
    }

    QString openSession(const Job &j) {
        closeSession();
        std::vector<const char *> k, v;
        for (size_t i = 0; i < j.keys.size(); ++i) {
            k.push_back(j.keys[i].constData());
            v.push_back(j.values[i].constData());
        }
        k.push_back(nullptr);
        v.push_back(nullptr);
        conn = PQconnectdbParams(k.data(), v.data(), 0);
        if (PQstatus(conn) != CONNECTION_OK) {
            const QString why = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
            closeSession();
            return why;
        }
        keys = j.keys;
        values = j.values;
        // As the window's own sessions: no notices, and no parallel workers for a short count.
        PQclear(PQexec(conn, "SET client_min_messages TO warning"));
        PQclear(PQexec(conn, "SET max_parallel_workers_per_gather TO 0"));
        std::lock_guard lk(m);
        cancel = PQgetCancel(conn);
        return {};
    }

    Outcome attempt(const Job &j) {
        if (j.backend == Backend::SQLite) return attemptLite(j);
        if (!conn || keys != j.keys || values != j.values) {
            const QString why = openSession(j);
            if (!why.isEmpty()) return {false, {}, why};
        }
        if (schema != j.schema) {
            // The schema is a checked plain name (the session was opened with it).
            const QByteArray set = "SET search_path TO " + (j.schema.isEmpty() ? QByteArray("public") : j.schema + ", public");
            PGresult *r = PQexec(conn, set.constData());
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            const QString why = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            PQclear(r);
            if (!ok) return {false, {}, why};
            schema = j.schema;
        }
        std::vector<const char *> p;
        std::vector<int> lengths;
        for (const auto &v : j.params) {
            p.push_back(v ? v->constData() : nullptr);
            lengths.push_back(v ? int(v->size()) : 0);
        }
        PGresult *r = PQexecParams(conn, j.text.constData(), int(p.size()), nullptr, p.data(), lengths.data(),
                                   nullptr, 0);
        Outcome o;
        o.ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        if (o.ok)
            o.value = valueOf(r);
        else
            o.message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        return o;
    }

    void loop() {
        std::unique_lock lk(m);
        for (;;) {
            cv.wait(lk, [this] { return stop || closeAsked || job; });
            if (closeAsked) {
                lk.unlock();
                closeSession();
                lk.lock();
                closeAsked = false;
                cv.notify_all();
                continue;
            }
            if (stop) break;
            const Job j = std::move(*job);
            job.reset();
            busy = true;
            lk.unlock();
            Outcome o = attempt(j);
            // A session the server dropped (a restart) is opened again once.
            if (!o.ok && conn && PQstatus(conn) == CONNECTION_BAD) {
                closeSession();
                o = attempt(j);
            }
            lk.lock();
            busy = false;
            cv.notify_all();
            AsideRead *to = owner;
            if (std::exchange(discard, false))
                QMetaObject::invokeMethod(to, [to, seq = j.seq] { to->dropped(seq); }, Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(
                    to, [to, seq = j.seq, o] { to->answer(seq, o.ok, o.value, o.message); }, Qt::QueuedConnection);
        }
        lk.unlock();
        closeSession();
    }
};

AsideRead::AsideRead(QObject *parent) : QObject(parent) {}

AsideRead::~AsideRead() {
    if (!m_worker) return;
    {
        std::lock_guard reg(Worker::registryMutex());
        Worker::registry().erase(m_worker.get());
    }
    {
        std::unique_lock lk(m_worker->m);
        m_worker->stop = true;
        m_worker->cancelRunning();
        m_worker->cv.notify_all();
        Worker *w = m_worker.get();
        while (!w->cv.wait_for(lk, std::chrono::milliseconds(100), [w] { return !w->busy; }))
            w->cancelRunning();
    }
    m_worker->thread.join();
}

void AsideRead::read(Connection &c, const QString &sql, const Params &params, Done done, Failed failed) {
    const quint64 seq = ++m_asked;
    m_done = std::move(done);
    m_failed = std::move(failed);
    Session *s = nullptr;
    Job j;
    j.seq = seq;
    try {
        if (!c.isOpen()) c.open();
        // A transaction's own changes count: inside one the read runs on its session.
        if (!c.inTransaction()) {
            s = c.session();
            if (s->link->unit) s = nullptr;
        }
        if (s) {
            const TranslatedSql &t = s->translated(sql);
            j.backend = s->backend();
            if (j.backend == Backend::PostgreSQL) {
                pg_conn *own = s->serverSession();
                if (!own) {
                    s = nullptr;
                } else if (PQconninfoOption *opts = PQconninfo(own)) {
                    for (PQconninfoOption *o = opts; o->keyword; ++o)
                        if (o->val && *o->val) {
                            j.keys.emplace_back(o->keyword);
                            j.values.emplace_back(o->val);
                        }
                    PQconninfoFree(opts);
                }
                j.schema = s ? s->catalog.toLower().toUtf8() : QByteArray();
                j.text = numberedParameters(t.text);
            } else {
                // The statement's tables are its own file's: other files are not attached.
                j.file = s->db.databaseName().toUtf8();
                j.busyTimeout = s->link->busyTimeout;
                j.text = t.text.toUtf8();
                if (!t.databases.isEmpty() || j.file.isEmpty()) s = nullptr;
            }
            for (const QString &name : t.paramNames) {
                const Param *p = params.find(name);
                const QVariant v = p ? Session::bindable(p->value) : QVariant();
                if (v.isNull())
                    j.params.emplace_back(std::nullopt);
                else
                    j.params.emplace_back(v.toString().toUtf8());
            }
        }
    } catch (const std::exception &e) {
        answer(seq, false, {}, QString::fromUtf8(e.what()));
        return;
    }
    if (!s) {
        try {
            answer(seq, true, c.scalar(sql, params), {});
        } catch (const std::exception &e) {
            answer(seq, false, {}, QString::fromUtf8(e.what()));
        }
        return;
    }

    if (!m_worker) {
        m_worker = std::make_unique<Worker>();
        m_worker->owner = this;
        m_worker->thread = std::thread([w = m_worker.get()] { w->loop(); });
        std::lock_guard reg(Worker::registryMutex());
        Worker::registry().insert(m_worker.get());
    }
    {
        std::lock_guard lk(m_worker->m);
        m_worker->job = std::move(j);
        // The answer the window waits for now is the new one.
        m_worker->cancelRunning();
    }
    m_worker->cv.notify_all();
}

void AsideRead::answer(quint64 seq, bool ok, const QVariant &value, const QString &message) {
    if (seq != m_asked) return; // a newer read was asked for
    m_answered = seq;
    // The callbacks may ask for the next read.
    const Done done = m_done;
    const Failed failed = m_failed;
    if (ok) {
        if (done) done(value);
    } else if (failed) {
        failed(message);
    }
}

void AsideRead::dropped(quint64 seq) {
    if (seq == m_asked) m_answered = seq;
}

bool AsideRead::wait(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QPointer<AsideRead> self(this);
    while (self && pending() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return self && !pending();
}

void AsideRead::closeAll() {
    std::lock_guard reg(Worker::registryMutex());
    for (Worker *w : Worker::registry()) {
        std::unique_lock lk(w->m);
        w->closeAsked = true;
        if (w->busy) w->discard = true;
        w->cancelRunning();
        w->cv.notify_all();
        // A cancel that reaches the server before the statement has begun is lost: it is sent
        // again until the worker has closed.
        while (!w->cv.wait_for(lk, std::chrono::milliseconds(100), [w] { return !w->closeAsked; }))
            w->cancelRunning();
    }
}

} // namespace db
