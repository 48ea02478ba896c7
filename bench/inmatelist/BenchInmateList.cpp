// The inmate list's operations on a generated site of 2,000 current and 250,000 released
// bookings, measured headless: each tab's list query with its time windows, a name search and a
// filtered search on released bookings, and a re-query that keeps the selection. Each operation
// runs as plain SQL (Qt SQL, every row and value fetched) and through our dataset layer; the
// figures are medians of several runs, with the ratio dataset / plain SQL and the budget.
//
//   bench_inmate_list [--dir DIR] [--pg "Data Source=...;Port=...;User ID=..."] [--runs N]
//                     [--current N] [--released N] [--rebuild]
//
// The site is built once into DIR (default ./bench-site; DIR-pg for PostgreSQL) and reused by
// later runs. PostgreSQL is measured when --pg or TVX_BENCH_PG names a server.
#include "DemoData.h"
#include "SiteBuilder.h"
#include "foundation/KvxMSQuery.h"
#include "platform/db/Connection.h"
#include "platform/db/Session.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <algorithm>
#include <functional>

namespace {

QTextStream &out() {
    static QTextStream s(stdout);
    return s;
}

// The list statement as the main window runs it: the select stays on the first line (the search
// filters put TOP n there) and the line after WHERE belongs to the filters. Replace it with the
// booking module's qryTarvex_MainGrid text once the list lands, so that the bench measures the
// very statement the window runs.
const char *const kListSql =
    "Select * from (SELECT "
    "\n  BOOKNO, BOOKNO AS sBookNo, BOOKNO AS caseBookNo, KORVID, UNIQUEKEY, LNAME, FNAME, MNAME, TITLE,"
    "\n  TRIM(COALESCE(TRIM(LNAME),'') || ' ' || COALESCE(TRIM(FNAME),'') || ' ' || "
    "COALESCE(TRIM(MNAME),'')) AS "
    "FullName,"
    "\n  DOB, AGE, SEX, Race, Ins, Doc, SSN, OCA_ID, SID, INSNUMBER, CLASSCODE, INMATESTATUS, HOLD, "
    "CHECKEDIN,"
    "\n  NAMERELEAS, SUICIDEW, ESCAPERISK, WORKRELEASE, WORKRELTYPE, TRUSTY, TRUSTYSTATUS, WARRANT, KPFROM,"
    "\n  CASESPEND, JUVENILE, ADULT, WEEKENER, FEDERAL, OTHERCOUNTY, JURISDICTIONCODE, JURISDICTION,"
    "\n  BOOKDATE, BOOKTIME, BOOKTIMESTAMP, FACICODE, FACILITY, CELLKEY, CELLNO, BED, ARCHIVED, PublicRecord,"
    "\n  RELDATE, RELTIME, InmateReleaseTime, InmateTimeServed, InmateTimeWorked,"
    // The inner table is aliased: on the released tab "TvxHisto.KORVID" would name the inner row
    // itself and count every released booking for every row.
    "\n  (SELECT COUNT(H.KORVID) FROM TVXHISTO H (READUNCOMMITTED) WHERE H.KORVID = &TableName.KORVID) "
    "AS TimesInJail,"
    "\n  dbo.JustTheDate(&DayColumn) AS ConfinmentDay,"
    "\n  CASE WHEN INMPICTURE IS NULL THEN 0 ELSE 1 END AS imgflag,"
    "\n  CASE WHEN ADULT = 1 THEN '' WHEN (ADULT = 0 AND DOB IS NOT NULL) OR JUVENILE = 1 THEN 'JUV' ELSE '' "
    "END "
    "AS typeofinmate,"
    "\n  CASE WHEN CLOSEOBSERVATION = 1 THEN 'MEDIUM' WHEN HIGHOBSERVATION = 1 THEN 'MAXIMUM'"
    "\n       WHEN LOWOBSERVATION = 1 THEN 'MINIMUM' ELSE '' END AS custodylevel"
    "\n  FROM &TableName (READUNCOMMITTED)) TarvexMainGrid"
    "\nWhere"
    "\n  1 = 1"
    "\n  &UserFilter"
    "\nOrder by FullName, BookNo";

struct Operation {
    QString name;
    bool released = false;
    QString userFilter; // fixed SQL of our own; values are parameters
    db::Params params;
    int limit = 0; // the released tab's row limit
    double budgetMs = 150;
};

// The time window of the list: the last day, two days, a week, two weeks, or all.
const int kWindowDays[] = {1, 2, 7, 14, 0};
const char *const kWindowNames[] = {"24 h", "48 h", "7 days", "14 days", "all"};

QString windowCondition(bool released, int days) {
    if (days == 0) return {};
    // The released tab compares the release moment; the day alone bounds it first so that the
    // facility/release-date index narrows the rows.
    return released ? QStringLiteral(
                          " AND RELDATE >= :SINCEDAY AND dbo.fnkvx_DateTime(RELDATE, RELTIME) >= :SINCE")
                    : QStringLiteral(" AND BOOKTIMESTAMP >= :SINCE");
}

QString statement(const Operation &op) {
    QString sql = QString::fromLatin1(kListSql);
    sql.replace(QLatin1String("&TableName"),
                op.released ? QStringLiteral("TvxHisto") : QStringLiteral("Tarvex"));
    sql.replace(QLatin1String("&DayColumn"),
                op.released ? QStringLiteral("RELDATE") : QStringLiteral("BOOKDATE"));
    sql.replace(QLatin1String("&UserFilter"), op.userFilter);
    if (op.limit > 0) sql.replace(0, 7, QStringLiteral("SELECT TOP %1 ").arg(op.limit));
    return sql;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Figure {
    double ms = 0;
    int rows = 0;
};

Figure measure(int runs, const std::function<int()> &once) {
    std::vector<double> times;
    int rows = once(); // warm the caches and the statement
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        rows = once();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return {median(times), rows};
}

// Plain SQL: the translated statement through Qt SQL, every row kept with all its values.
int plainRun(db::Connection &c, const QString &sql, const db::Params &params) {
    db::Session *s = c.session();
    const db::TranslatedSql &t = s->translated(sql);
    QSqlQuery q(s->db);
    q.setForwardOnly(true);
    q.prepare(t.text);
    for (const QString &n : t.paramNames)
        q.addBindValue(db::Session::bindable(params.value(n)));
    if (!q.exec()) throw db::Error(QStringLiteral("plain SQL failed: ") + t.text);
    std::vector<QVariantList> rows;
    const int n = q.record().count();
    while (q.next()) {
        QVariantList r;
        r.reserve(n);
        for (int i = 0; i < n; ++i)
            r.append(q.value(i));
        rows.push_back(std::move(r));
    }
    return int(rows.size());
}

int datasetRun(TKvxMSQuery &q, const QString &sql, const db::Params &params) {
    q.close();
    q.setSql(sql);
    for (const db::Param &p : params.items())
        q.setParam(p.name, p.value);
    q.open();
    return q.recordCount();
}

// What the backend does with a statement: a plan that reads a whole booking table is reported.
QString planOf(db::Connection &c, const QString &sql, const db::Params &params) {
    db::Session *s = c.session();
    const db::TranslatedSql &t = s->translated(sql);
    QSqlQuery q(s->db);
    q.prepare((c.backend() == db::Backend::SQLite ? QStringLiteral("EXPLAIN QUERY PLAN ")
                                                  : QStringLiteral("EXPLAIN ")) +
              t.text);
    for (const QString &n : t.paramNames)
        q.addBindValue(db::Session::bindable(params.value(n)));
    if (!q.exec()) return QStringLiteral("(plan not read)");
    QStringList lines;
    while (q.next())
        lines.append(q.value(c.backend() == db::Backend::SQLite ? 3 : 0).toString().simplified());
    QStringList scans;
    for (const QString &l : lines)
        if (l.contains(QLatin1String("SCAN TVXHISTO"), Qt::CaseInsensitive) ||
            l.contains(QLatin1String("SCAN TARVEX"), Qt::CaseInsensitive) ||
            l.contains(QLatin1String("Seq Scan on tvxhisto"), Qt::CaseInsensitive) ||
            l.contains(QLatin1String("Seq Scan on tarvex"), Qt::CaseInsensitive))
            scans.append(l);
    return scans.isEmpty() ? QStringLiteral("index")
                           : QStringLiteral("full scan: ") + scans.join(QLatin1String("; "));
}

QString siteFolder(const QString &dir, bool pg) {
    return pg ? dir + QStringLiteral("-pg") : dir;
}

// Builds the generated site once; a later run finds it and reuses it.
void ensureSite(const QString &dir, const QString &pg, int current, int released, bool rebuild) {
    const QString server = pg.isEmpty() ? QString() : pg + QStringLiteral(";Server Database=tvxbench");
    if (rebuild || !QFileInfo::exists(site::iniPath(dir))) {
        if (QFileInfo::exists(dir)) QDir(dir).removeRecursively();
        if (!pg.isEmpty()) {
            // One server database per bench site; a rebuild starts it afresh.
            db::Connection m;
            m.setConnectionString(QStringLiteral("Backend=PostgreSQL;") + pg +
                                  QStringLiteral(";Server Database=postgres"));
            m.open();
            m.execute(QStringLiteral("DROP DATABASE IF EXISTS tvxbench"));
        }
        out() << "Building the site in " << dir << "\n";
        site::createSite({dir, server}, &out());
    }
    site::loadSchemas();
    db::Connection jail;
    jail.setConnectionString(site::connectionString({dir, server}, QStringLiteral("Jail")));
    jail.open();
    if (jail.scalar(QStringLiteral("SELECT COUNT(*) FROM TVXHISTO")).toInt() > 0) {
        out() << "Reusing the site in " << dir << "\n";
        return;
    }
    out() << "Generating " << current << " current and " << released << " released bookings\n";
    out().flush();
    demo::DemoOptions o;
    o.currentBookings = current;
    o.releasedBookings = released;
    o.seed = 1;
    site::fillDemoData(dir, o, &out());
}

void runBackend(const QString &dir, const QString &pg, int runs, int current, int released, bool rebuild) {
    const QString folder = siteFolder(dir, !pg.isEmpty());
    ensureSite(folder, pg, current, released, rebuild);
    site::loadSchemas();
    db::Connection jail;
    jail.setConnectionString(site::connectionString(
        {folder, pg.isEmpty() ? QString() : pg + ";Server Database=tvxbench"}, QStringLiteral("Jail")));
    jail.open();
    const QString faci = jail.scalar(QStringLiteral("SELECT TOP 1 FACICODE FROM TARVEX")).toString();
    const QString agency =
        jail.scalar(QStringLiteral("SELECT TOP 1 ORG_ABBREV FROM Cfg..CFGAGNCY WHERE IS_PRIMARY = 1"))
            .toString();
    const QDateTime now = QDateTime::currentDateTime();

    QList<Operation> ops;
    const QStringList tabFilters{
        " AND (NAMERELEAS = 1 OR NAMERELEAS = 0) AND FACICODE = :F",
        " AND (NAMERELEAS = 1 OR NAMERELEAS = 0) AND WEEKENER = 1 AND FACICODE = :F",
        " AND (NAMERELEAS = 1 OR NAMERELEAS = 0) AND FEDERAL <> 0 AND FACICODE = :F",
        " AND (NAMERELEAS = 1 OR NAMERELEAS = 0) AND OTHERCOUNTY <> 0 AND FACICODE = :F AND JURISDICTIONCODE "
        "<> :ABBREV",
        " AND (ARCHIVED = 0 OR ARCHIVED IS NULL) AND NAMERELEAS <> 0 AND FACICODE = :F"};
    for (int tab = 0; tab < 5; ++tab)
        for (int w = 0; w < 5; ++w) {
            Operation op;
            op.released = tab == 4;
            op.name = QStringLiteral("tab %1, %2").arg(tab).arg(QLatin1String(kWindowNames[w]));
            op.userFilter = tabFilters[tab] + windowCondition(op.released, kWindowDays[w]);
            op.params = {{"F", faci}, {"ABBREV", agency}};
            if (kWindowDays[w]) {
                op.params.set("SINCE", now.addDays(-kWindowDays[w]));
                op.params.set("SINCEDAY", now.addDays(-kWindowDays[w]).date().startOfDay());
            }
            op.limit = op.released ? 1000 : 0;
            ops.append(op);
        }
    {
        // The search bar on the released tab: a last name, as typed (LIKE 'X%').
        Operation op;
        op.released = true;
        op.name = QStringLiteral("released: name search");
        op.userFilter = tabFilters[4] + QStringLiteral(" AND ((LNAME LIKE :LNAME))");
        op.params = {{"F", faci}, {"LNAME", "JOHN%"}};
        op.limit = 1000;
        ops.append(op);
        // Several filters at once: name, first name, sex and a booking-date range.
        Operation f = op;
        f.name = QStringLiteral("released: filtered search");
        f.userFilter =
            tabFilters[4] + QStringLiteral(" AND ((LNAME LIKE :LNAME) AND (FNAME LIKE :FNAME) AND (SEX = "
                                           ":SEX) AND (BOOKDATE BETWEEN :FROMDAY AND :TODAY))");
        f.params = {{"F", faci},
                    {"LNAME", "S%"},
                    {"FNAME", "J%"},
                    {"SEX", "M"},
                    {"FROMDAY", now.addYears(-3).date().startOfDay()},
                    {"TODAY", now.date().startOfDay()}};
        ops.append(f);
    }

    out() << "\n" << (pg.isEmpty() ? "SQLite" : "PostgreSQL") << " — " << folder << "\n";
    out() << QStringLiteral("%1 %2 %3 %4 %5 %6  %7\n")
                 .arg("operation", -26)
                 .arg("rows", 7)
                 .arg("plain ms", 9)
                 .arg("dataset ms", 11)
                 .arg("ratio", 6)
                 .arg("budget", 7)
                 .arg("plan");
    TKvxMSQuery q(nullptr, &jail);
    q.readOnly = true;
    auto report = [&](const QString &name, const Figure &plain, const Figure &ds, double budget,
                      const QString &plan) {
        const bool over = ds.ms > budget;
        out() << QStringLiteral("%1 %2 %3 %4 %5 %6  %7\n")
                     .arg(name, -26)
                     .arg(ds.rows, 7)
                     .arg(plain.ms, 9, 'f', 1)
                     .arg(ds.ms, 11, 'f', 1)
                     .arg(plain.ms > 0 ? ds.ms / plain.ms : 0, 6, 'f', 2)
                     .arg(over ? QStringLiteral("OVER") : QStringLiteral("ok"), 7)
                     .arg(plan);
        out().flush();
    };
    for (const Operation &op : ops) {
        const QString sql = statement(op);
        const Figure plain = measure(runs, [&] { return plainRun(jail, sql, op.params); });
        const Figure ds = measure(runs, [&] { return datasetRun(q, sql, op.params); });
        report(op.name, plain, ds, op.budgetMs, planOf(jail, sql, op.params));
    }

    // A re-query keeping the selection: the list is open on all current bookings with a row in
    // the middle selected; the dataset re-runs and finds the row again by its key.
    {
        Operation all = ops[4]; // tab 0, all
        const QString sql = statement(all);
        datasetRun(q, sql, all.params);
        q.setRecNo(q.recordCount() / 2);
        const QString key = q.fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
        const Figure ds = measure(runs, [&] {
            q.refresh();
            q.locate(QStringLiteral("UNIQUEKEY"), key);
            return q.recordCount();
        });
        if (q.fieldByName(QStringLiteral("UNIQUEKEY"))->asString() != key)
            out() << "  (the re-query lost the selected row)\n";
        const Figure plain = measure(runs, [&] { return plainRun(jail, sql, all.params); });
        report(QStringLiteral("re-query keeping selection"), plain, ds, 150, planOf(jail, sql, all.params));
    }
    // Start-up to the shown main window and switching tabs through the real window are measured
    // here once the main window lands: create it on this site's configuration, time show() until
    // the first paint, then each SetInmatesPage(0..4) (budgets 1.5 s and 150 ms).
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString dir = QDir::current().absoluteFilePath(QStringLiteral("bench-site"));
    QString pg = qEnvironmentVariable("TVX_BENCH_PG");
    int runs = 7, current = 2000, released = 250000;
    bool rebuild = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool v = i + 1 < args.size();
        if (a == "--dir" && v)
            dir = QDir::current().absoluteFilePath(args[++i]);
        else if (a == "--pg" && v)
            pg = args[++i];
        else if (a == "--runs" && v)
            runs = qMax(1, args[++i].toInt());
        else if (a == "--current" && v)
            current = args[++i].toInt();
        else if (a == "--released" && v)
            released = args[++i].toInt();
        else if (a == "--rebuild")
            rebuild = true;
        else {
            QTextStream(stderr)
                << "usage: bench_inmate_list [--dir DIR] [--pg CONNECTION] [--runs N] [--current N] "
                   "[--released N] [--rebuild]\n";
            return 2;
        }
    }
    try {
        runBackend(dir, QString(), runs, current, released, rebuild);
        if (!pg.isEmpty()) runBackend(dir, pg, runs, current, released, rebuild);
    } catch (const std::exception &e) {
        QTextStream(stderr) << "bench_inmate_list: " << e.what() << "\n";
        return 1;
    }
    db::closeAllSessions();
    return 0;
}
