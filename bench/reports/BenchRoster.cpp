// The roster by name with cases and charges of a generated site's current inmates: to PDF, and
// up to the first page of the preview, each with its time in SQL beside the time spent laying out
// and drawing. Figures are medians of several runs.
//
//   bench_roster [--dir DIR] [--pg "Data Source=...;Port=...;User ID=..."] [--runs N] [--current N]
//                [--released N] [--rebuild]
//
// The site is built once into DIR (default ./bench-roster-site; DIR-pg for PostgreSQL) and reused.
#include "ReportBench.h"
#include "SiteBuilder.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/Session.h"
#include "platform/db/Sql.h"
#include "platform/report/Devices.h"
#include "platform/report/Engine.h"
#include "platform/report/Report.h"
#include "reports/dmInmNameLongRpt.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

namespace {

using reportbench::median;
using reportbench::out;

double msSince(const QElapsedTimer &t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// The statement as the dataset sends it, run through Qt SQL with every value fetched.
int plainRows(db::Connection &c, const db::DataSet &q, const QStringList &macroNames) {
    QList<QPair<QString, QString>> macros;
    for (const QString &m : macroNames) macros.append({m, q.macro(m)});
    db::Session *s = c.session();
    const db::TranslatedSql &t = s->translated(db::expandMacros(q.sql(), macros));
    QSqlQuery sql(s->db);
    sql.setForwardOnly(true);
    sql.prepare(t.text);
    for (const QString &n : t.paramNames) sql.addBindValue(db::Session::bindable(q.params().value(n)));
    if (!sql.exec()) throw db::Error(QStringLiteral("plain SQL failed: ") + t.text);
    int rows = 0;
    const int n = sql.record().count();
    QVariantList keep;
    while (sql.next()) {
        for (int i = 0; i < n; ++i) keep.append(sql.value(i));
        ++rows;
    }
    return rows;
}


void runBackend(const QString &dir, const QString &pg, int runs, int current, int released, bool rebuild) {
    const QString folder = pg.isEmpty() ? dir : dir + QStringLiteral("-pg");
    reportbench::ensureSite(folder, pg, QStringLiteral("tvxbenchrpt"), current, released, rebuild);
    TPelorinIni::SetExecutablePathForSearch(site::appDir(folder) + QStringLiteral("/tarvex"));
    QTemporaryDir tmp;
    std::vector<double> sqlPlain, sqlLayer, layout, pdf, firstPage;
    int rows = 0, pages = 0, bookings = 0;
    for (int run = 0; run <= runs; ++run) { // run 0 warms the caches and is not counted
        TdtmInmNameLongRpt m;
        m.xsTvxUserName = QStringLiteral("BENCH");
        db::Connection &jail = *m.dbJail;
        if (!jail.isOpen()) jail.open();
        const QString faci = jail.scalar(QStringLiteral("SELECT TOP 1 FACICODE FROM TARVEX")).toString();
        bookings = jail.scalar(QStringLiteral("SELECT COUNT(*) FROM TARVEX")).toInt();
        db::Params p;
        p.set(QStringLiteral("FaciCode1"), faci);
        const QString condition = QStringLiteral("AND ( FaciCode = :FaciCode1)");

        QElapsedTimer t;
        t.start();
        m.OpenInmateLong(false, condition, p, true);
        const double open = msSince(t);
        rows = m.qryInmateLong->recordCount();
        t.restart();
        plainRows(jail, *m.qryInmateLong, {"MacroActiveCases", "MacroNameReleas", "MacroFacilityString"});
        plainRows(jail, *m.qryInmateCount,
                  {"MacroActiveCases", "MacroNameReleas", "MacroFacilityString", "MacroSealed"});
        const double plain = msSince(t);

        t.restart();
        report::Document doc = report::generate(m.BuildInmateLong(false));
        const double generated = msSince(t);
        pages = int(doc.pages.size());
        t.restart();
        report::writePdf(doc, tmp.filePath(QStringLiteral("roster.pdf")));
        const double written = msSince(t);
        t.restart();
        // The preview's first page, as the preview gets it: the first pass and the second up to
        // page 1, drawn at page width on a 1366 pixel wide screen.
        report::GenerateOptions firstOnly;
        firstOnly.firstPages = 1;
        const report::Document firstDoc = report::generate(m.BuildInmateLong(false), firstOnly);
        const QImage first = report::pageImage(firstDoc.pages.front(), 96.0 * 1340 / (279.4 / 25.4 * 96));
        const double drawn = msSince(t);
        if (run == 0 || first.isNull()) continue;
        sqlPlain.push_back(plain);
        sqlLayer.push_back(open);
        layout.push_back(generated);
        pdf.push_back(written);
        firstPage.push_back(drawn);
    }
    const double toPdf = median(sqlLayer) + median(layout) + median(pdf);
    const double preview = median(sqlLayer) + median(firstPage);
    out() << "\n"
          << (pg.isEmpty() ? "SQLite" : "PostgreSQL") << " — " << folder << " (" << bookings << " current bookings, "
          << rows << " roster rows, " << pages << " pages)\n";
    out() << QStringLiteral("  plain SQL (roster + counts) %1 ms; our datasets %2 ms\n")
                 .arg(median(sqlPlain), 0, 'f', 1)
                 .arg(median(sqlLayer), 0, 'f', 1);
    out() << QStringLiteral("  layout, two passes %1 ms; PDF drawing %2 ms; first page (first pass, page 1 of the "
                            "second, drawing) %3 ms\n")
                 .arg(median(layout), 0, 'f', 1)
                 .arg(median(pdf), 0, 'f', 1)
                 .arg(median(firstPage), 0, 'f', 1);
    out() << QStringLiteral("  to PDF %1 ms (budget 3000); first preview page %2 ms (budget 500)\n")
                 .arg(toPdf, 0, 'f', 1)
                 .arg(preview, 0, 'f', 1);
    out().flush();
    TPelorinIni::SetExecutablePathForSearch(QString());
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvex Module"));
    reportbench::Options o;
    o.dir = QDir::current().absoluteFilePath(QStringLiteral("bench-roster-site"));
    o.pg = qEnvironmentVariable("TVX_BENCH_PG");
    if (!reportbench::parseArguments(app.arguments(),
                                     QStringLiteral("bench_roster [--dir DIR] [--pg CONNECTION] [--runs N] [--current N] "
                                                    "[--released N] [--rebuild]"),
                                     o))
        return 2;
    try {
        runBackend(o.dir, QString(), o.runs, o.current, o.released, o.rebuild);
        if (!o.pg.isEmpty()) runBackend(o.dir, o.pg, o.runs, o.current, o.released, o.rebuild);
    } catch (const std::exception &e) {
        out() << "failed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
