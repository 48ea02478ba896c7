/*
 * Runs a fixed series of consistency queries over the Jail and MNI databases of one site and
 * collects every contradiction they turn up as a readable finding. checkSite creates a Checker,
 * which opens both connections, and calls its checks one after another; they share the connections
 * and the Result being filled. A check first names its rule through rule() and then reports
 * through finding(), which files the detail under the rule named last. The lock check alone
 * depends on the database backend and can be left out, while the last check compares the stored
 * rows with a log of actions passed in by the caller. Problems in the data do not stop the run, so
 * one pass reports on all the rules it covers.
 */
#include "SiteInvariants.h"
#include "SiteBuilder.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "platform/db/Connection.h"
#include "platform/db/Session.h"
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace sitecheck {

// The first word becomes the kind and the remaining words the keys in their order, so "charge 1001
// 2 3" gives kind "charge" and keys 1001, 2, 3. Keys must contain no blanks, because each blank
// starts a new key.
Committed Committed::fromLine(const QString &line) {
    QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    Committed c;
    // takeFirst needs a non-empty list. An empty line leaves kind empty, and nothingLost reports
    // such an entry as not found.
    if (!parts.isEmpty()) c.kind = parts.takeFirst();
    c.keys = parts;
    return c;
}

// The match is on the exact rule text, so pass one of the rule name constants. Zero means either
// that the rule held or that it was not checked; the rules list tells the two apart.
int Result::count(const QString &rule) const {
    int n = 0;
    for (const Finding &f : findings)
        if (f.rule == rule) ++n;
    return n;
}

// Walks the rules rather than the findings, so a rule without findings still gets its "ok" line
// and the order is that of the checks.
QString Result::text() const {
    QString out;
    for (const QString &rule : rules) {
        QStringList details;
        for (const Finding &f : findings)
            if (f.rule == rule) details << f.detail;
        // The negative width pads the rule name on the right to 48 characters, which lines up the
        // results in one column.
        out += QStringLiteral("  %1 %2").arg(rule, -48).arg(details.isEmpty() ? QStringLiteral("ok")
                                                                              : QStringLiteral("%1 FAILED")
                                                                                    .arg(details.size()));
        out += QLatin1Char('\n');
        // Only the first five details are printed, but the number above counts them all: seven
        // findings give "7 FAILED" followed by five lines.
        for (qsizetype i = 0; i < details.size() && i < 5; ++i)
            out += QStringLiteral("      ") + details[i] + QLatin1Char('\n');
    }
    return out;
}

namespace {

// Trimming makes a blank-padded value equal to the same value stored without padding, which the
// set and hash lookups below rely on. A null becomes an empty string.
QString text(const QVariant &v) {
    return v.toString().trimmed();
}

// Holds what the checks share during one run. It keeps a reference to the caller's Result, which
// must therefore outlive it.
class Checker {
public:
    Checker(const QString &siteDir, Result &result) : m_siteDir(siteDir), m_result(result) {
        m_jail.setConnectionString(site::siteCatalogConnectionString(siteDir, QStringLiteral("Jail")));
        m_jail.open();
        m_mni.setConnectionString(site::siteCatalogConnectionString(siteDir, QStringLiteral("MNI")));
        m_mni.open();
    }

    // Must be called before the first finding of a check. It also lists the rule in the result, so
    // that a check that finds nothing still shows up in the report.
    void rule(const char *name) {
        m_rule = QLatin1String(name);
        m_result.rules << m_rule;
    }
    void finding(const QString &detail) { m_result.findings.append({m_rule, detail}); }

    // Three checks under one rule: a booking in both tables, a booking number repeated within one
    // table, and dependent rows whose booking is in neither. The join alone would miss a number
    // that stands twice in the same table, hence the grouping. Table names are put into the SQL
    // text because an identifier cannot be bound as a parameter; they come from the fixed lists
    // here.
    void oneTable() {
        rule(kOneTable);
        for (const auto &r : m_jail.rows(QStringLiteral("SELECT T.BOOKNO FROM TARVEX T JOIN TVXHISTO H ON "
                                                        "H.BOOKNO = T.BOOKNO")))
            finding(QStringLiteral("%1 is both current and released").arg(text(r[0])));
        for (const char *table : {"TARVEX", "TVXHISTO"})
            for (const auto &r : m_jail.rows(QStringLiteral("SELECT BOOKNO, COUNT(*) FROM %1 GROUP BY BOOKNO "
                                                            "HAVING COUNT(*) > 1")
                                                 .arg(QLatin1String(table))))
                finding(QStringLiteral("%1 stands %2 times in %3")
                            .arg(text(r[0]))
                            .arg(r[1].toInt())
                            .arg(QLatin1String(table)));
        // A booking's cases, charges and property belong to a booking that exists.
        for (const char *table : {"TVXCASE", "TVXCHARGE", "TVXIPROP", "TVXMOVE"})
            for (const auto &r : m_jail.rows(
                     QStringLiteral("SELECT DISTINCT C.BOOKNO FROM %1 C WHERE NOT EXISTS (SELECT 1 FROM TARVEX "
                                    "T WHERE T.BOOKNO = C.BOOKNO) AND NOT EXISTS (SELECT 1 FROM TVXHISTO H "
                                    "WHERE H.BOOKNO = C.BOOKNO)")
                         .arg(QLatin1String(table))))
                finding(QStringLiteral("%1 rows of %2 belong to no booking")
                            .arg(QLatin1String(table), text(r[0])));
    }

    // TARVEX set while the person has a current booking, and only then; JAILHIST only for a
    // person who has been released and is not in.
    void indexFlags() {
        rule(kIndexFlags);
        // The set named released collects the people whose TARVEX flag is set, not those who were
        // let go. It is compared with the set of people in jail at the end.
        QSet<QString> in, released;
        for (const auto &r : m_jail.rows(QStringLiteral("SELECT DISTINCT KORVID FROM TARVEX WHERE KORVID IS "
                                                        "NOT NULL")))
            in.insert(text(r[0]));
        // Only people with at least one flag set are read. Someone in jail with neither flag does
        // not appear here and is caught by the last loop instead.
        for (const auto &r : m_mni.rows(QStringLiteral("SELECT KORVID, TARVEX, JAILHIST FROM MNI WHERE TARVEX "
                                                       "= 1 OR JAILHIST = 1"))) {
            const QString k = text(r[0]);
            if (r[1].toBool() && !in.contains(k))
                finding(QStringLiteral("%1 is flagged in jail without a current booking").arg(k));
            if (r[2].toBool() && in.contains(k))
                finding(QStringLiteral("%1 is flagged released but has a current booking").arg(k));
            if (r[1].toBool()) released.insert(k); // seen flagged
        }
        // The reverse direction: everyone with a current booking must have been seen flagged
        // above. A person with only JAILHIST set gets a finding here as well as the one in the
        // loop.
        for (const QString &k : in)
            if (!released.contains(k))
                finding(QStringLiteral("%1 has a current booking but is not flagged in jail").arg(k));
    }

    // Checks two rules in turn, so the second call to rule() must stay between the cell queries
    // and the bed checks; otherwise bed findings would be filed under the cell counters.
    void housing() {
        rule(kCellCounts);
        for (const auto &r : m_jail.rows(QStringLiteral(
                 "SELECT C.CellKey, C.CellNo, C.OnCell, (SELECT COUNT(*) FROM TARVEX T WHERE T.CELLKEY = "
                 "C.CellKey) FROM CfgCell C WHERE C.OnCell <> (SELECT COUNT(*) FROM TARVEX T WHERE T.CELLKEY = "
                 "C.CellKey)")))
            finding(QStringLiteral("cell %1 (%2) counts %3, houses %4")
                        .arg(r[0].toInt())
                        .arg(text(r[1]))
                        .arg(r[2].toInt())
                        .arg(r[3].toInt()));
        // The query above starts from CfgCell and so cannot see inmates whose cell key has no row
        // there. This one starts from the inmates to find them.
        for (const auto &r : m_jail.rows(QStringLiteral(
                 "SELECT T.CELLKEY, COUNT(*) FROM TARVEX T WHERE T.CELLKEY IS NOT NULL AND NOT EXISTS (SELECT "
                 "1 FROM CfgCell C WHERE C.CellKey = T.CELLKEY) GROUP BY T.CELLKEY")))
            finding(QStringLiteral("%1 inmates in cell %2, which does not exist")
                        .arg(r[1].toInt())
                        .arg(r[0].toInt()));

        rule(kBedFlags);
        // A list per bed rather than a single booking, so that a double occupancy stays visible.
        QHash<QString, QStringList> sleepers; // "cell/bed" -> bookings
        // An empty bed or "0" counts as no bed assigned, so those inmates take no part in the bed
        // checks.
        for (const auto &r : m_jail.rows(QStringLiteral("SELECT CELLKEY, BED, BOOKNO FROM TARVEX WHERE CELLKEY "
                                                        "IS NOT NULL AND BED IS NOT NULL")))
            if (!text(r[1]).isEmpty() && text(r[1]) != QLatin1String("0"))
                sleepers[QString::number(r[0].toInt()) + QLatin1Char('/') + text(r[1])] << text(r[2]);
        QSet<QString> beds;
        for (const auto &r : m_jail.rows(QStringLiteral("SELECT CellKey, BedNo, Available FROM CfgBed"))) {
            // The key has the same form as in sleepers: cell 12 with bed 3 gives "12/3" on both
            // sides. Change the two together, or occupied beds will look empty.
            const QString key = QString::number(r[0].toInt()) + QLatin1Char('/') + QString::number(r[1].toInt());
            beds.insert(key);
            // value() returns an empty list for an unknown bed without inserting it. With
            // operator[] every empty bed would become an entry of sleepers.
            const QStringList who = sleepers.value(key);
            if (who.size() > 1)
                finding(QStringLiteral("bed %1 holds %2").arg(key, who.join(QLatin1String(", "))));
            // The checks are independent: a bed marked available that two bookings share gives two
            // findings.
            if (r[2].toBool() && !who.isEmpty())
                finding(QStringLiteral("bed %1 is free but holds %2").arg(key, who.join(QLatin1String(", "))));
            if (!r[2].toBool() && who.isEmpty()) finding(QStringLiteral("bed %1 is taken but empty").arg(key));
        }
        // Whatever is in sleepers without a matching CfgBed row was not examined by the loop
        // above, so it is reported here.
        for (auto it = sleepers.begin(); it != sleepers.end(); ++it)
            if (!beds.contains(it.key()))
                finding(QStringLiteral("%1 sleeps in bed %2, which does not exist")
                            .arg(it.value().join(QLatin1String(", ")), it.key()));
    }

    // A container is taken exactly while an unreleased item lies in it.
    void containers() {
        rule(kContainers);
        // The subquery counts an item as still inside when RELEASE is 0 or null. Location and
        // container number together identify the container.
        for (const auto &r : m_jail.rows(QStringLiteral(
                 "SELECT C.LOCKEY, C.CONTAINERID, C.CONTAINER, C.AVAILABLE, (SELECT COUNT(*) FROM TVXPITEMS I "
                 "WHERE I.LOCKEY = C.LOCKEY AND I.CONTAINERID = C.CONTAINERID AND (I.RELEASE = 0 OR I.RELEASE "
                 "IS NULL)) FROM CFGPROPC C"))) {
            const bool available = r[3].toBool();
            const int items = r[4].toInt();
            // Equality is the faulty case on both sides: free with 2 items compares true with
            // true, taken with 0 items compares false with false.
            if (available == (items > 0))
                finding(QStringLiteral("container %1 (%2) of location %3 is %4 with %5 items in it")
                            .arg(r[1].toInt())
                            .arg(text(r[2]))
                            .arg(r[0].toInt())
                            .arg(available ? QStringLiteral("free") : QStringLiteral("taken"))
                            .arg(items));
        }
    }

    // Within each parent the integers run 1..n, each once, and so do the number texts.
    void numbers() {
        // NumberKindInfo supplies the table, the parent columns and the two number columns for
        // each kind, so one query text serves all five.
        rule(kNumbers);
        for (const TvxNumberKind kind : {TvxNumberKind::Case, TvxNumberKind::Charge, TvxNumberKind::Property,
                                         TvxNumberKind::PropItem, TvxNumberKind::Move}) {
            const TvxNumberKindInfo &k = NumberKindInfo(kind);
            const QString scope = k.scope.join(QStringLiteral(", "));
            const QString n = QLatin1String(k.intColumn), t = QLatin1String(k.numberColumn);
            // Count, distinct count, minimum and maximum together prove the run 1..n without
            // reading each row. Numbers 1, 2, 4 have 3 rows but a maximum of 4; numbers 1, 1, 3
            // have 3 rows but 2 distinct values. COUNT(DISTINCT) skips nulls, so a row without a
            // number is reported too.
            for (const auto &r : m_jail.rows(
                     QStringLiteral("SELECT %1, COUNT(*), COUNT(DISTINCT %2), MIN(%2), MAX(%2), COUNT(DISTINCT "
                                    "%3) FROM %4 GROUP BY %1 HAVING COUNT(*) <> COUNT(DISTINCT %2) OR COUNT(*) "
                                    "<> COUNT(DISTINCT %3) OR MIN(%2) <> 1 OR MAX(%2) <> COUNT(*)")
                         .arg(scope, n, t, QLatin1String(k.table)))) {
                QStringList parent;
                for (int i = 0; i < k.scope.size(); ++i)
                    parent << text(r[i]);
                // The aggregates follow the parent columns, whose number varies by kind. From this
                // index on come the rows, distinct integers, minimum, maximum and distinct texts;
                // the message shows the texts before the range, hence the order of the offsets.
                const int at = int(k.scope.size());
                finding(QStringLiteral("%1 of %2: %3 rows, %4 distinct numbers (%5 texts), %6..%7")
                            .arg(QLatin1String(k.table), parent.join(QLatin1Char('/')))
                            .arg(r[at].toInt())
                            .arg(r[at + 1].toInt())
                            .arg(r[at + 4].toInt())
                            .arg(r[at + 2].toInt())
                            .arg(r[at + 3].toInt()));
            }
        }
        // Booking numbers are unique across both tables (checked above) and never reused.
    }

    // Where the record locks are kept depends on the backend: a table and advisory locks in the
    // Jail database on PostgreSQL, otherwise a separate SQLite file in the site's data directory.
    // A workstation still at work may rightly hold locks, which would show up here as findings.
    void locks() {
        rule(kLocks);
        if (m_jail.backend() == db::Backend::PostgreSQL) {
            QSqlQuery q(m_jail.session()->db);
            // to_regclass yields null for a table that does not exist, so a database without the
            // lock table is passed over instead of failing in the query below.
            if (q.exec(QStringLiteral("SELECT to_regclass('public.kvx_record_locks') IS NOT NULL")) && q.next() &&
                q.value(0).toBool()) {
                QSqlQuery rows(m_jail.session()->db);
                // A row whose holder session has ended is stale: the next taker takes it over.
                if (rows.exec(QStringLiteral("SELECT lockname, username FROM public.kvx_record_locks WHERE "
                                             "holderpid IN (SELECT pid FROM pg_catalog.pg_stat_activity)")))
                    while (rows.next())
                        finding(QStringLiteral("%1 held by %2").arg(text(rows.value(0)), text(rows.value(1))));
            }
            // Advisory locks of other sessions of this site's database.
            QSqlQuery held(m_jail.session()->db);
            // pg_locks covers the whole server, so without the database filter, locks held in
            // other databases would be counted here.
            if (held.exec(QStringLiteral(
                    "SELECT COUNT(*) FROM pg_catalog.pg_locks WHERE locktype = 'advisory' AND pid <> "
                    "pg_backend_pid() AND database = (SELECT oid FROM pg_catalog.pg_database WHERE datname = "
                    "current_database())")) &&
                held.next() && held.value(0).toInt() > 0)
                finding(QStringLiteral("%1 advisory locks still held").arg(held.value(0).toInt()));
            return;
        }
        const QString file = site::dataDir(m_siteDir) + QStringLiteral("/tempdb.db");
        // Without the file there are no lock rows to report, and the rule stays listed as ok.
        if (!QFileInfo::exists(file)) return;
        // Qt keeps connections in a registry by name, and adding one under a name in use replaces
        // it. The random part keeps this one apart from all others in the process.
        const QString name = QStringLiteral("sitecheck-") + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            d.setDatabaseName(file);
            // Read-only, so that the check cannot change the lock file; the timeout lets it wait
            // up to 10 seconds while another process has the file locked.
            d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
            if (d.open()) {
                QSqlQuery q(d);
                if (q.exec(QStringLiteral("SELECT LockName, UserName FROM KvxRecordLocks")))
                    while (q.next())
                        finding(QStringLiteral("%1 held by %2").arg(text(q.value(0)), text(q.value(1))));
            }
            d.close();
        }
        // Must stay outside the block above: the database handle and its query have to be
        // destroyed before the connection is removed, or Qt warns that it is still in use.
        QSqlDatabase::removeDatabase(name);
    }

    // Looks up each logged action by its keys. The test must still hold after later actions on the
    // same booking, so a booking may be in either table, while a release needs the row in TVXHISTO
    // and none in TARVEX.
    void nothingLost(const QList<Committed> &committed) {
        rule(kNothingLost);
        // Binds the keys by position as K0, K1 and so on, so their order in the log line must
        // match the placeholders in the SQL.
        auto exists = [&](const char *sql, const QStringList &keys) {
            db::Params p;
            for (int i = 0; i < keys.size(); ++i)
                p.set(QStringLiteral("K%1").arg(i), keys[i]);
            return m_jail.scalar(QLatin1String(sql), p).toInt() > 0;
        };
        for (const Committed &c : committed) {
            bool found = true;
            const QStringList &k = c.keys;
            if (c.kind == QLatin1String("booking"))
                found = exists("SELECT COUNT(*) FROM TARVEX WHERE BOOKNO = :K0", k) ||
                        exists("SELECT COUNT(*) FROM TVXHISTO WHERE BOOKNO = :K0", k);
            else if (c.kind == QLatin1String("release"))
                found = exists("SELECT COUNT(*) FROM TVXHISTO WHERE BOOKNO = :K0", k) &&
                        !exists("SELECT COUNT(*) FROM TARVEX WHERE BOOKNO = :K0", k);
            else if (c.kind == QLatin1String("case"))
                found = exists("SELECT COUNT(*) FROM TVXCASE WHERE BOOKNO = :K0 AND CASENO = :K1", k);
            else if (c.kind == QLatin1String("charge"))
                found = exists("SELECT COUNT(*) FROM TVXCHARGE WHERE BOOKNO = :K0 AND CASENO = :K1 AND "
                               "CHARGENO = :K2",
                               k);
            else if (c.kind == QLatin1String("property"))
                found = exists("SELECT COUNT(*) FROM TVXIPROP WHERE BOOKNO = :K0 AND PROPERTYNO = :K1", k);
            else if (c.kind == QLatin1String("item"))
                found = exists("SELECT COUNT(*) FROM TVXPITEMS WHERE BOOKNO = :K0 AND PROPERTYNO = :K1 AND "
                               "PROPITEMNO = :K2",
                               k);
            else if (c.kind == QLatin1String("cell")) {
                // Looks for the move record rather than the inmate's present cell, so a later move
                // does not make this one seem lost. value() gives an empty string for a missing
                // key, which turns into cell 0 instead of an access out of range.
                db::Params p{{QStringLiteral("B"), k.value(0)}, {QStringLiteral("C"), k.value(1).toInt()}};
                found = m_jail.scalar(QStringLiteral("SELECT COUNT(*) FROM TVXMOVE WHERE BOOKNO = :B AND CELLKEY "
                                                     "= :C AND DEST LIKE 'Move To Cell%'"),
                                      p)
                            .toInt() > 0;
            } else if (c.kind == QLatin1String("checkout"))
                found = exists("SELECT COUNT(*) FROM CheckInOut WHERE BookNo = :K0 AND CheckOutTime IS NOT NULL",
                               k);
            else if (c.kind == QLatin1String("checkin"))
                found = exists("SELECT COUNT(*) FROM CheckInOut WHERE BookNo = :K0 AND CheckInTime IS NOT NULL", k);
            else
                found = false;
            // A kind that none of the branches knows also ends up here, so a damaged log line is
            // reported rather than skipped. A new kind needs its own branch above.
            if (!found) finding(QStringLiteral("committed, not found: %1").arg(c.line()));
        }
    }

private:
    QString m_siteDir;
    Result &m_result;
    // The rule that new findings are filed under, set by rule().
    QString m_rule;
    db::Connection m_jail, m_mni;
};

} // namespace

// The order of the calls is the order of the rules in the report. With options.locks off, that
// rule is missing from the result rather than shown as ok; with no committed actions, the last
// rule is listed and passes.
Result checkSite(const QString &siteDir, const Options &options) {
    Result result;
    Checker c(siteDir, result);
    c.oneTable();
    c.indexFlags();
    c.housing();
    c.containers();
    c.numbers();
    if (options.locks) c.locks();
    c.nothingLost(options.committed);
    return result;
}

} // namespace sitecheck
