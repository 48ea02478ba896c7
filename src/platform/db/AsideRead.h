#pragma once
// A one-value read that a window need not wait for: a count over a large table runs on a
// connection of its own, on a worker thread, while the window goes on; the answer comes back on
// the window's thread.
#include "Params.h"
#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>

namespace db {

class Connection;

class AsideRead : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QVariant &value)>;
    using Failed = std::function<void(const QString &message)>;

    explicit AsideRead(QObject *parent = nullptr);
    ~AsideRead() override;

    // Reads the first column of the first row of `sql` in `c`'s logical database (null when there
    // is no row). Outside a transaction it runs on the reader's own connection (PostgreSQL: a
    // server session with `c`'s options; SQLite: the logical database's file alone, without the
    // program's own SQL functions) and `done` or `failed` is called later on this object's
    // thread. Inside a transaction, whose own changes must be counted, it runs on `c` before
    // read() returns. A read asked for before the last one answered replaces it: only the newest
    // answers.
    void read(Connection &c, const QString &sql, const Params &params, Done done, Failed failed);

    bool pending() const { return m_asked != m_answered; }
    // Runs the event loop until the pending read has answered; false on time-out.
    bool wait(int timeoutMs = 30000);

    // Closes the server sessions of every reader of the process (before a database is dropped).
    static void closeAll();

private:
    struct Worker;
    void answer(quint64 seq, bool ok, const QVariant &value, const QString &message);
    // A read cut short by closeAll(): no longer pending, and nobody is told.
    void dropped(quint64 seq);

    std::unique_ptr<Worker> m_worker;
    quint64 m_asked = 0, m_answered = 0;
    Done m_done;
    Failed m_failed;
};

} // namespace db
