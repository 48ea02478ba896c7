#pragma once
// Connections to the logical databases of a site.
//
// A connection string is a list of `;`-separated name=value pairs. The data layer reads:
//   Backend          SQLite (default) or PostgreSQL
//   Initial Catalog  the logical database (Jail, Cfg, MNI ...); also "Database"
//   Data Source      SQLite: the site's data folder (one <catalog>.db file per logical database)
//                    PostgreSQL: host name or Unix socket folder; also "Host"
//   Port, User ID, Password, Server Database (PostgreSQL: the one server database of the site)
//   Busy Timeout     SQLite, milliseconds (default 10000)
// Other pairs (Provider, Integrated Security, Persist Security Info ...) are carried and ignored.
//
// Within one process every Connection handle whose string names the same database shares one
// physical session, so that all statements of a transaction run on one session.
#include "Params.h"
#include "Sql.h"
#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

class QSqlDatabase;

namespace db {

// Every error the data layer raises. `what()` holds the message shown to users.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A silent abort: event handlers throw it to cancel an operation without a message.
class Abort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

namespace cstr {
QList<QPair<QString, QString>> parse(const QString &connectionString);
QString value(const QString &connectionString, const QString &name, const QString &fallback = {});
Backend backendOf(const QString &connectionString); // throws Error on an unknown backend
} // namespace cstr

class Session;
struct IndexInfo;

class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    void setConnectionString(const QString &s);
    QString connectionString() const { return m_connectionString; }

    // Opens (or joins) the shared session of the connection string. beforeConnect() runs first,
    // every time, so that subclasses can look the string up again.
    void open();
    void close();
    bool isOpen() const { return bool(m_session); }

    Backend backend() const;
    QString databaseName() const; // the logical database of this connection

    // Statements with bound values. execute() answers the rows affected.
    int execute(const QString &sql, const Params &params = {});
    QVariant scalar(const QString &sql, const Params &params = {});
    // Runs a statement and answers all rows (column names as the backend spells them).
    QList<QVariantList> rows(const QString &sql, const Params &params = {}, QStringList *columns = nullptr);

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Runs a registered stored procedure inside a transaction (a savepoint when one is open).
    void callProcedure(const QString &name, Params &params);
    // Makes the open transaction wait for every other transaction of the site serialized on
    // `name` until that one ends (for example to read a maximum and store the next number).
    void serialize(const QString &name);

    // Columns of a table of this connection's databases (empty when it does not exist).
    QStringList tableColumns(const QString &table);
    bool tableExists(const QString &table);
    // The indexes of a table of this connection's own database, as the backend lists them.
    QList<IndexInfo> indexes(const QString &table);

    // The session this connection's statements run on now (inside the data layer).
    Session *session() const;
    // The connection's own session, also inside a unit of work (record locks).
    Session *ownSession() const { return m_session.get(); }
    QSqlDatabase &sqlDatabase() const;

signals:
    void afterConnect();
    void beforeDisconnect();

protected:
    virtual void beforeConnect() {}

private:
    QString m_connectionString;
    std::shared_ptr<Session> m_session;
};

// Ends every shared session of the process (program end, tests).
void closeAllSessions();
// Starts opening `count` server sessions to the server of `connectionString` on worker threads,
// while the caller goes on; the calling thread's next sessions to that server take them (nothing
// on SQLite, whose sessions cost little).
void openSessionsAhead(const QString &connectionString, int count);
// Closes the idle server sessions that this thread keeps for reuse (a database they are on can
// then be dropped or copied).
void closeParkedSessions();

// What the data layer has done in this process: tests show by it that an operation opens no
// further session or sends no statement again, benchmarks where the time of an operation goes.
struct Activity {
    qint64 linksOpened = 0;   // physical sessions opened: server sessions, SQLite connections
    qint64 statementsRun = 0; // statements that sessions ran
};
Activity activity();
// Told of every statement a session runs: its text as written, the logical database of the
// session, and the nanoseconds it took (run and, for a query, positioned before its first row).
using StatementObserver = std::function<void(const QString &sql, const QString &catalog, qint64 nsecs)>;
// Answers the observer it replaces; an empty one ends the observing.
StatementObserver setStatementObserver(StatementObserver observer);

// Runs `work` in a transaction of `c`: its own, or a share of the caller's open one (the caller
// then decides about commit and rollback).
template <class F> void inTransaction(Connection &c, F &&work) {
    const bool own = !c.inTransaction();
    if (own) c.startTransaction();
    try {
        work();
        if (own) c.commit();
    } catch (...) {
        if (own && c.inTransaction()) c.rollback();
        throw;
    }
}

} // namespace db
