#pragma once
// One transaction across the logical databases of a site.
//
// A user action that writes several logical databases (a booking writes the jail, the person
// index and the numbering tables) runs inside a unit of work:
//
//     db::UnitOfWork unit{dbJAIL, dbMNI, dbCFG};
//     tblTarvex->post();     // jail
//     qryMNI_Select->post(); // person index
//     unit.commit();         // leaving the scope without commit() rolls everything back
//
// While it is open, every statement of every module through any connection of that site
// (datasets, execute/scalar/rows, stored procedures, batch inserts) runs on the unit's one
// session, whatever logical database it names, and so commits or rolls back with the rest. Nothing
// is passed around: connections find the unit by their site. Outside a unit each logical database
// keeps a session of its own.
//
// - PostgreSQL: one server session; each statement runs with its logical database's schema first
//   in the search path.
// - SQLite: one connection. Its main file is the first of the unit's logical databases by name and
//   the others are attached after it in that order, so that units of several processes take the
//   files' write locks in one order. SQLite attaches at most ten databases to a connection, and
//   none while a transaction runs: when the unit begins it attaches the logical databases it is
//   given, then those this process has open on the site, then the site's others, eleven files at
//   most. A statement for a logical database beyond those fails with "Database 'X' is not part of
//   the unit of work.": name that database when the unit starts.
// - A transaction that a module starts inside the unit (startTransaction(), a stored procedure, a
//   number drawn) is a savepoint of the unit: its commit leaves its work to the unit's commit, its
//   rollback undoes its own work only. Connection::inTransaction() is true inside a unit.
// - A unit opened inside another one of the same site is a savepoint of the outer one.
// - A unit does not start while a connection of the site has a transaction of its own open.
// - Record locks stay on their own connection, outside any unit.
#include <QList>
#include <QString>
#include <initializer_list>

namespace db {

class Connection;
struct OpenUnit;

class UnitOfWork {
public:
    // The connections name the logical databases the unit must reach; they must belong to one site.
    UnitOfWork(std::initializer_list<Connection *> connections);
    explicit UnitOfWork(const QList<Connection *> &connections);
    // Rolls back when neither commit() nor rollback() ran.
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork &) = delete;
    UnitOfWork &operator=(const UnitOfWork &) = delete;

    void commit();
    void rollback();
    bool isActive() const { return m_unit != nullptr; }

    // PostgreSQL: opens the server session that the next unit of the connection's site takes, so
    // that the first one does not wait for it (an unused one ends as any kept session does).
    // Nothing on SQLite, whose sessions open at once.
    static void openSessionAhead(Connection &c);

private:
    void end(bool keep);

    OpenUnit *m_unit = nullptr;
    QString m_savepoint; // a unit inside another: its savepoint
    int m_depthMark = 0;
    qsizetype m_nestedMark = 0;
};

} // namespace db
