/*
 * Prepares the site a load run works on, then turns the logs its workstations leave behind into
 * figures. prepareSite has to finish before a workstation starts, because the workstation signs in
 * to the account made there, with the same userName and password functions. Once the processes
 * have ended, readLogs gathers their logs into one Summary keyed by operation name. The Summary's
 * methods only read it; table and overBudget share percentile and budgetOf, so an operation marked
 * OVER in the table is also one that overBudget lists.
 */
#include "LoadRun.h"
#include "DemoData.h"
#include "SiteBuilder.h"
#include "platform/db/Connection.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <limits>

namespace load {

// Pads to two digits: 1 gives LOAD01 and 12 gives LOAD12. The width is a minimum, so 100 would
// give LOAD100.
QString userName(int workstation) {
    return QStringLiteral("LOAD%1").arg(workstation, 2, 10, QLatin1Char('0'));
}

// Set afresh on every run; the load run's sites are throwaway.
QString password() {
    // prepareSite stores this and the workstation's scripted sign-in types it, so both have to
    // take it from here.
    return QStringLiteral("Load-Run-Officer-50");
}

// Can be run again on the same folder: the ini file decides between building and upgrading, an
// empty TVXHISTO decides whether bookings are generated, and the officers are set up each time.
void prepareSite(const SiteSpec &spec, QTextStream *log) {
    const site::SiteOptions options{spec.siteDir, spec.pg};
    site::loadSchemas();
    if (!QFileInfo::exists(site::iniPath(spec.siteDir))) {
        if (!spec.pg.isEmpty()) {
            // A fresh server database for a site whose folder is new.
            const QString serverDb = db::cstr::value(spec.pg, QStringLiteral("Server Database"));
            // PostgreSQL refuses to drop the database a session is connected to, so the drop goes
            // through the server's own "postgres" database.
            db::Connection m;
            QString maintenance = spec.pg;
            // Swaps the literal text, so "...;Server Database=tvxbenchload" becomes "...;Server
            // Database=postgres". The fragment has to spell the key exactly like this for the swap
            // to happen.
            maintenance.replace(QStringLiteral("Server Database=") + serverDb,
                                QStringLiteral("Server Database=postgres"));
            m.setConnectionString(QStringLiteral("Backend=PostgreSQL;") + maintenance);
            m.open();
            // The name is ours (the bench's or the test's), never typed by a person.
            m.execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(serverDb));
        }
        if (log) *log << "Building the site in " << spec.siteDir << "\n" << Qt::flush;
        site::createSite(options, log);
    } else {
        site::upgradeSite(spec.siteDir);
    }
    db::Connection jail;
    jail.setConnectionString(site::connectionString(options, QStringLiteral("Jail")));
    jail.open();
    // A site that already has history keeps its bookings, so other values of current and released
    // have no effect on it.
    if (jail.scalar(QStringLiteral("SELECT COUNT(*) FROM TVXHISTO")).toInt() == 0) {
        if (log)
            *log << "Generating " << spec.current << " current and " << spec.released << " released bookings\n"
                 << Qt::flush;
        demo::DemoOptions o;
        o.currentBookings = spec.current;
        o.releasedBookings = spec.released;
        // Fixed here: the --seed of the command line goes to the workstations and does not change
        // the generated bookings.
        o.seed = 1;
        site::fillDemoData(spec.siteDir, o, log);
    }
    for (int i = 1; i <= spec.workstations; ++i) {
        site::UserOptions u;
        u.userName = userName(i);
        u.password = password();
        u.fullName = QStringLiteral("LOAD OFFICER %1").arg(i);
        u.fullRights = true;
        // The scripted sign-in only fills in the login dialog; nothing there would answer a demand
        // for a new password.
        u.mustChange = false;
        try {
            site::addUser(spec.siteDir, u);
        } catch (const std::exception &) {
            // On a reused site the officer may exist already, so a failed add falls back to
            // setting the password. If that fails too, its exception leaves prepareSite.
            site::setUserPassword(spec.siteDir, u.userName, u.password, false);
        }
    }
}

// Nearest-rank percentile: the result is a measured value, never an interpolated one. With 50
// values and p = 0.95, ceil(47.5) = 48, less 1 is index 47, the 48th smallest. p = 0 gives the
// smallest, and an empty list gives 0. The list is taken by value because it is sorted here.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t at = size_t(std::ceil(p * double(v.size()))) - (p > 0 ? 1 : 0);
    return v[std::min(at, v.size() - 1)];
}

// Names are matched exactly against those the workstation logs; a renamed operation would silently
// fall to the default of 300.
double budgetOf(const QString &operation) {
    if (operation == QLatin1String("release")) return 1000;
    // A printout of every inmate is no interactive action: its budget is the roster's own, 3 s to
    // PDF on one workstation.
    if (operation == QLatin1String("roster to PDF")) return 3000;
    // Fifty programs started at once is no officer's action: one start-up alone has its budget in
    // the list benchmark.
    if (operation == QLatin1String("start-up")) return std::numeric_limits<double>::infinity();
    return 300;
}

// Lines with other tags, such as READY or SQL, are passed over. The size checks keep out a line
// cut short when its process was killed.
Summary readLogs(const QStringList &paths) {
    Summary s;
    for (const QString &path : paths) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            s.problems << QStringLiteral("no log %1").arg(path);
            continue;
        }
        bool ended = false;
        // The workstation writes no BEGIN line for its start-up, so this stands until the first
        // operation of the day.
        QString begun = QStringLiteral("start-up");
        QStringList notes; // the workstation's own remarks, the last few kept
        QStringList cost;  // the COST line before the OP line it belongs to
        QHash<QString, int> done; // successful operations of this workstation, by name
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QStringList p = in.readLine().split(QLatin1Char('\t'));
            if (p.value(0) == QLatin1String("OP") && p.size() >= 4) {
                OperationFigures &o = s.operations[p[1]];
                if (p[3] == QLatin1String("ok")) {
                    o.ms.push_back(p[2].toDouble());
                    // The counter is new for each log, so one workstation's times of 900, 40 and
                    // 50 put all three in ms but only 40 and 50 in laterMs.
                    if (++done[p[1]] > 1) o.laterMs.push_back(p[2].toDouble());
                    // Costs are kept for successful operations only, and only when the COST line
                    // names the same operation.
                    if (cost.value(1) == p[1]) {
                        o.dbMs.push_back(cost.value(2).toDouble());
                        o.cpuMs.push_back(cost.value(3).toDouble());
                    }
                } else {
                    o.errors[p[3]] += 1;
                    if (!o.firstText.contains(p[3])) o.firstText[p[3]] = p.value(4);
                }
                // Dropped after every OP line, so that a cost can't be counted for a later
                // operation.
                cost.clear();
            } else if (p.value(0) == QLatin1String("COST") && p.size() >= 4) {
                cost = p;
            } else if (p.value(0) == QLatin1String("COMMIT") && p.size() >= 2) {
                s.committed.append(sitecheck::Committed::fromLine(p[1]));
            } else if (p.value(0) == QLatin1String("BEGIN")) {
                begun = p.value(1);
            } else if (p.value(0) == QLatin1String("NOTE")) {
                notes << p.mid(1).join(QLatin1Char(' ')).left(300);
                if (notes.size() > 5) notes.removeFirst();
            } else if (p.value(0) == QLatin1String("END")) {
                ended = true;
            } else if (p.value(0) == QLatin1String("FAILED")) {
                s.problems << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), p.value(1));
            }
        }
        // A workstation that logs FAILED normally still writes END, so this catches those killed
        // or crashed. The operation named is the last one begun, which may itself have finished.
        if (!ended)
            s.problems << QStringLiteral("%1 did not end its day (last begun: %2)%3")
                              .arg(QFileInfo(path).fileName(), begun,
                                   notes.isEmpty() ? QString() : QStringLiteral("; its last notes: ") + notes.join(QLatin1String(" / ")));
    }
    return s;
}

// Counts occurrences, not kinds: two "raw-deadlock" and three "lock" give 2. A result above 0
// makes the bench exit with 1.
int Summary::rawErrors() const {
    int n = 0;
    for (const OperationFigures &o : operations)
        for (auto it = o.errors.begin(); it != o.errors.end(); ++it)
            if (it.key().startsWith(QLatin1String("raw-"))) n += it.value();
    return n;
}

QString Summary::table() const {
    QString out;
    QTextStream t(&out);
    // "db" is the time in database statements, "cpu" the workstation's own CPU time, both over
    // the whole operation; "p95 later" leaves out each workstation's first of the operation.
    t << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10  %11\n")
             .arg(QStringLiteral("operation"), -22)
             .arg(QStringLiteral("count"), 6)
             .arg(QStringLiteral("median"), 8)
             .arg(QStringLiteral("p95"), 8)
             .arg(QStringLiteral("p99"), 8)
             .arg(QStringLiteral("budget"), 7)
             .arg(QStringLiteral("db med"), 7)
             .arg(QStringLiteral("db p95"), 7)
             .arg(QStringLiteral("cpu p95"), 7)
             .arg(QStringLiteral("p95 later"), 9)
             .arg(QStringLiteral("errors by kind"));
    for (auto it = operations.begin(); it != operations.end(); ++it) {
        const OperationFigures &o = it.value();
        // Taken over successful times only; an operation that only failed shows a count of 0 and
        // times of 0.0, with its failures in the last column.
        const double p95 = percentile(o.ms, 0.95);
        QStringList errors;
        for (auto e = o.errors.begin(); e != o.errors.end(); ++e)
            errors << QStringLiteral("%1 %2").arg(e.key()).arg(e.value());
        t << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10  %11\n")
                 .arg(it.key(), -22)
                 .arg(int(o.ms.size()), 6)
                 .arg(percentile(o.ms, 0.5), 8, 'f', 1)
                 .arg(p95, 8, 'f', 1)
                 .arg(percentile(o.ms, 0.99), 8, 'f', 1)
                 .arg(std::isinf(budgetOf(it.key())) ? QStringLiteral("-")
                      : p95 > budgetOf(it.key())    ? QStringLiteral("OVER")
                                                    : QStringLiteral("ok"),
                      7)
                 .arg(percentile(o.dbMs, 0.5), 7, 'f', 1)
                 .arg(percentile(o.dbMs, 0.95), 7, 'f', 1)
                 .arg(percentile(o.cpuMs, 0.95), 7, 'f', 1)
                 .arg(o.laterMs.empty() ? QStringLiteral("-") : QString::number(percentile(o.laterMs, 0.95), 'f', 1), 9)
                 .arg(errors.isEmpty() ? QStringLiteral("-") : errors.join(QLatin1String(", ")));
        for (auto e = o.firstText.begin(); e != o.firstText.end(); ++e)
            if (!e.value().isEmpty())
                t << QStringLiteral("    %1: %2\n").arg(e.key(), e.value().left(160));
    }
    return out;
}

// A p95 exactly on the budget is within it, and start-up, whose budget is infinite, can never be
// listed.
QStringList Summary::overBudget() const {
    QStringList over;
    for (auto it = operations.begin(); it != operations.end(); ++it)
        if (percentile(it.value().ms, 0.95) > budgetOf(it.key())) over << it.key();
    return over;
}

} // namespace load
