/*
 * Keeps the open units of work in one process-wide list, found by site, and steers statements to
 * them. The outermost UnitOfWork of a site opens a link of its own, begins a transaction there and
 * registers the unit; from then on routedSession() swaps a connection's own session for the unit's
 * session on the same logical database. A further UnitOfWork on that site joins the registered
 * unit as a savepoint. Both kinds finish through end(), and the one that brings the count to zero
 * unregisters and frees the unit.
 */
#include "UnitOfWork.h"
#include "Connection.h"
#include "Session.h"
#include <QSqlError>

namespace db {

// The open unit of a site: its link and the logical sessions on it.
struct OpenUnit {
    QString siteKey;
    // Declared before the sessions: members are destroyed in reverse order, so the sessions go
    // while this reference still holds the link.
    std::shared_ptr<Link> link;
    QStringList reachable; // lower case; empty: every logical database of the site
    QHash<QString, std::shared_ptr<Session>> sessions; // by lower-case logical database
    int units = 0;                                     // this one and those inside it
};

namespace {

QList<OpenUnit *> &activeUnits() {
    static QList<OpenUnit *> units;
    return units;
}

OpenUnit *unitOf(const QString &siteKey) {
    for (OpenUnit *u : activeUnits())
        if (u->siteKey == siteKey) return u;
    return nullptr;
}

void exec(Link &l, const QString &sql) {
    QSqlQuery q(l.db);
    if (!q.exec(sql)) throw Error(q.lastError().text());
}

Error unreachable(const QString &database) {
    return Error(QStringLiteral("Database '%1' is not part of the unit of work.").arg(database));
}

int savepointCounter = 0;

} // namespace

Session *routedSession(Session *own) {
    if (!own || activeUnits().isEmpty()) return own;
    OpenUnit *u = unitOf(own->link->siteKey);
    if (!u || own->link == u->link) return own;
    const QString key = own->catalog.toLower();
    auto it = u->sessions.constFind(key);
    if (it != u->sessions.constEnd()) return it->get();
    if (!u->reachable.isEmpty() && !u->reachable.contains(key)) throw unreachable(own->catalog);
    // Made on first use and owned by the unit, so the pointer returned must not be kept beyond the
    // outermost unit's end.
    auto s = std::make_shared<Session>(u->link, own->catalog);
    u->sessions.insert(key, s);
    return s.get();
}

UnitOfWork::UnitOfWork(std::initializer_list<Connection *> connections)
    : UnitOfWork(QList<Connection *>(connections)) {}

UnitOfWork::UnitOfWork(const QList<Connection *> &connections) {
    QStringList required;
    Session *first = nullptr;
    for (Connection *c : connections) {
        if (!c) continue;
        if (!c->isOpen()) c->open();
        Session *own = c->ownSession();
        if (!first)
            first = own;
        else if (own->link->siteKey != first->link->siteKey)
            throw Error(QStringLiteral("The databases of a unit of work must belong to one site."));
        required << own->catalog;
    }
    if (!first) throw Error(QStringLiteral("A unit of work needs a connection."));

    if (OpenUnit *outer = unitOf(first->link->siteKey)) {
        // Checked before the savepoint is set, so a refusal leaves the outer unit as it was.
        for (const QString &d : std::as_const(required))
            if (!outer->reachable.isEmpty() && !outer->reachable.contains(d.toLower())) throw unreachable(d);
        Link &l = *outer->link;
        // The counter only rises, so RELEASE and ROLLBACK TO cannot hit another unit's savepoint
        // of the same name.
        const QString sp = QStringLiteral("tvx_unit_%1").arg(++savepointCounter);
        exec(l, QStringLiteral("SAVEPOINT ") + sp);
        // Keeps the depth from before this unit: directly inside the outermost one the mark is 1
        // and the depth becomes 2, and end() puts 1 back.
        m_depthMark = l.txDepth++;
        m_nestedMark = l.nested.size();
        m_savepoint = sp;
        ++outer->units;
        m_unit = outer;
        return;
    }

    // A transaction of a connection's own would neither see the unit's writes nor be part of them.
    QStringList wanted;
    for (const std::shared_ptr<Session> &s : openSessions(first->link->siteKey)) {
        if (s->link->txDepth > 0)
            throw Error(QStringLiteral("A unit of work cannot start while a transaction is open on %1.")
                            .arg(s->catalog));
        wanted << s->catalog;
    }
    // Held by the unique_ptr until begin() has succeeded: if attaching or beginning throws, the
    // unit is freed and the list has never seen it.
    auto u = std::make_unique<OpenUnit>();
    u->siteKey = first->link->siteKey;
    const Dialect &dialect = first->dialect();
    u->link = std::make_shared<Link>(dialect, first->connectionString);
    u->link->unit = true;
    for (const QString &d : dialect.openUnit(*u->link, required, wanted))
        u->reachable << d.toLower();
    dialect.begin(*u->link);
    u->link->txDepth = 1;
    u->units = 1;
    m_unit = u.release();
    activeUnits().append(m_unit);
}

void UnitOfWork::openSessionAhead(Connection &c) {
    if (!c.isOpen()) c.open();
    const Session *own = c.ownSession();
    if (!own || own->backend() != Backend::PostgreSQL || unitOf(own->link->siteKey)) return;
    // The link's end keeps its session for the next unit.
    Link l(own->dialect(), own->connectionString);
    l.unit = true;
    own->dialect().openUnit(l, {}, {});
}

UnitOfWork::~UnitOfWork() {
    if (!m_unit) return;
    // An exception must not leave a destructor, which may be running because of another one.
    try {
        end(false);
    } catch (...) {
    }
}

void UnitOfWork::commit() {
    end(true);
}

void UnitOfWork::rollback() {
    end(false);
}

// A failed RELEASE or COMMIT is rolled back, the bookkeeping is finished, and only then is the
// error thrown. After a failed commit() the unit has therefore ended, and calling rollback() on it
// throws as well.
void UnitOfWork::end(bool keep) {
    if (!m_unit) throw Error(QStringLiteral("The unit of work has ended."));
    OpenUnit *u = m_unit;
    // With one inner unit open the count is 2. The throw comes before anything changes, so the
    // outer unit can be ended once the inner one has.
    if (m_savepoint.isEmpty() && u->units > 1)
        throw Error(QStringLiteral("A unit of work inside this one is still open."));
    Link &l = *u->link;
    QString failure;
    {
        // The block destroys the query before the link it uses can be deleted below.
        QSqlQuery q(l.db);
        if (!m_savepoint.isEmpty()) {
            if (keep && !q.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint))
                failure = q.lastError().text();
            if (!keep || !failure.isEmpty()) {
                // ROLLBACK TO undoes the work but leaves the savepoint standing; the RELEASE after
                // it removes it.
                q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
                q.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
            }
        } else if (keep) {
            if (!q.exec(QStringLiteral("COMMIT"))) {
                failure = q.lastError().text();
                q.exec(QStringLiteral("ROLLBACK"));
            }
        } else {
            q.exec(QStringLiteral("ROLLBACK"));
        }
    }
    if (!keep || !failure.isEmpty()) l.dialect->rolledBack(l);
    l.txDepth = m_depthMark;
    l.nested.resize(m_nestedMark);
    m_unit = nullptr;
    if (--u->units == 0) {
        activeUnits().removeOne(u);
        delete u; // its sessions, then its link
    }
    if (!failure.isEmpty()) throw Error(failure);
}

} // namespace db
