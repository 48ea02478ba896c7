// The housing rosters and the state corrections statistics of a generated site's current inmates:
// each roster to its first preview page (as the preview gets it, drawn at screen size) and to
// PDF; the statistics over a month of daily snapshots (one per current inmate and day). Figures
// are medians of several runs.
//
//   bench_housing_rosters [--dir DIR] [--pg "Data Source=...;Port=...;User ID=..."] [--runs N]
//                         [--current N] [--released N] [--rebuild] [--only TEXT] [--keep DIR]
//
// --keep writes each report's PDF into DIR (DIR-pg for PostgreSQL), to be looked at.
//
// The site is built once into DIR (default ./bench-housing-site; DIR-pg for PostgreSQL) and reused.
#include "CodeTables.h"
#include "ReportBench.h"
#include "SiteBuilder.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/db/BatchInsert.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/report/Devices.h"
#include "platform/report/Engine.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/MessageBox.h"
#include "reports/DocStatisticsReport.h"
#include "reports/dmDormListReport.h"
#include "reports/dmInmListByCell.h"
#include "reports/dmWorkReleaseReport.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

namespace {

using reportbench::median;
using reportbench::out;

// Every question answered Yes (checked-out inmates, empty cells, new pages, the statistics' two).
class AnswerYes : public ui::Responder {
public:
    ui::Answer respond(const ui::Box &) override { return {ui::Yes, {}}; }
};

void ensureSite(const QString &dir, const QString &pg, int current, int released, bool rebuild) {
    reportbench::ensureSite(dir, pg, QStringLiteral("tvxbenchhousing"), current, released, rebuild);
    // The statistics' race columns: the demo site's race codes, loaded once.
    const QString codes = site::demoCodeTables();
    const int from = codes.indexOf(QStringLiteral("[Cfg.CFGRACE]"));
    const int to = codes.indexOf(QStringLiteral("\n["), from + 1);
    db::Connection cfg;
    cfg.setConnectionString(site::siteCatalogConnectionString(dir, QStringLiteral("Cfg")));
    cfg.open();
    if (cfg.scalar(QStringLiteral("SELECT COUNT(*) FROM CFGRACE")).toInt() == 0)
        site::loadCodeTables(dir, codes.mid(from, to < 0 ? -1 : to - from), QStringLiteral("demo-codes.txt"));
}

// A month of the statistics service's daily snapshots: every current booking on every day, under
// the status of one of its cases.
void ensureSnapshots(db::Connection &jail, const QDate &first, int days) {
    if (jail.scalar(QStringLiteral("SELECT COUNT(*) FROM TVXDOCTOTALS")).toInt() > 0) return;
    const QList<QVariantList> people = jail.rows(QStringLiteral(
        "SELECT j.BOOKNO, (SELECT MIN(c.STATUS) FROM TVXCASE c WHERE c.BOOKNO = j.BOOKNO), j.SEX, j.RACE, j.ADULT, "
        "j.JUVENILE FROM TARVEX j"));
    jail.startTransaction();
    {
        db::BatchInsert rows(jail, QStringLiteral("TVXDOCTOTALS"),
                             {QStringLiteral("BOOKNO"), QStringLiteral("STATUS"), QStringLiteral("STATUSDESC"),
                              QStringLiteral("SEX"), QStringLiteral("RACE"), QStringLiteral("ADULT"),
                              QStringLiteral("JUVENILE"), QStringLiteral("SCANDATE"), QStringLiteral("UNIQUEKEY")});
        int n = 0;
        for (int d = 0; d < days; ++d)
            for (const QVariantList &p : people) {
                const QString status = p[1].isNull() ? QStringLiteral("PRE") : p[1].toString();
                rows.add({p[0], status, status, p[2], p[3], p[4].isNull() ? 1 : p[4], p[5].isNull() ? 0 : p[5],
                          QDateTime(first.addDays(d), QTime(2, 0)), QStringLiteral("DOC%1").arg(++n, 19, 10, QChar('0'))});
            }
        rows.finish();
    }
    jail.commit();
}

struct Timing {
    std::vector<double> firstPage, pdf, sql;
    int pages = 0, rows = 0;
};

// The roster's statement alone, run again as the entry left it.
double reopen(db::DataSet &q, Timing &t) {
    QElapsedTimer c;
    c.start();
    q.open();
    t.rows = q.recordCount();
    q.close();
    return double(c.nsecsElapsed()) / 1e6;
}

void runBackend(const QString &dir, const QString &pg, int runs, int current, int released, bool rebuild,
                const QString &only, const QString &keepDir) {
    const QString folder = pg.isEmpty() ? dir : dir + QStringLiteral("-pg");
    ensureSite(folder, pg, current, released, rebuild);
    TPelorinIni::SetExecutablePathForSearch(site::appDir(folder) + QStringLiteral("/tarvex"));
    QTemporaryDir tmp;
    AnswerYes yes;
    ui::Responder *previousResponder = ui::setResponder(&yes);

    QString faci;
    int bookings = 0;
    const QDate first = QDate::currentDate().addDays(-30);
    // The program keeps the booking module's jail session open while reports come and go; so
    // does this module here.
    TDocStatisticsReport keeper;
    {
        db::Connection &jail = *keeper.dbJail;
        if (!jail.isOpen()) jail.open();
        faci = jail.scalar(QStringLiteral("SELECT TOP 1 FACICODE FROM TARVEX GROUP BY FACICODE ORDER BY COUNT(*) DESC"))
                   .toString();
        bookings = jail.scalar(QStringLiteral("SELECT COUNT(*) FROM TARVEX WHERE FACICODE = :F"), {{"F", faci}}).toInt();
        QElapsedTimer t;
        t.start();
        ensureSnapshots(jail, first, 30);
        out() << "snapshots ready in " << t.elapsed() << " ms\n";
    }

    // The time from the start of the entry to the preview's first page drawn at screen size, and
    // on to the whole document written as PDF.
    QElapsedTimer clock;
    QString caseName;
    Timing *current_ = nullptr;
    double sqlMs = 0;
    report::setPreviewHandler([&](const report::Document &doc, const report::PreviewOptions &o) {
        const QImage page = report::pageImage(doc.pages.front(), 96.0 * 1340 / (215.9 / 25.4 * 96));
        const double firstPage = double(clock.nsecsElapsed()) / 1e6;
        const report::Document whole = o.complete ? o.complete() : doc;
        report::writePdf(whole, keepDir.isEmpty() ? tmp.filePath(QStringLiteral("roster.pdf"))
                                                   : keepDir + QStringLiteral("/%1.pdf").arg(caseName));
        const double pdf = double(clock.nsecsElapsed()) / 1e6;
        if (page.isNull()) return;
        current_->firstPage.push_back(firstPage);
        current_->pdf.push_back(pdf);
        current_->pages = int(whole.pages.size());
    });

    struct Case {
        const char *name;
        std::function<void()> run;
    };
    const QDateTime monthStart(first, QTime(0, 0)), monthEnd(first.addDays(29), QTime(23, 59));
    const std::vector<Case> cases = {
        {"DOC statistics, a month of snapshots",
         [&] {
             TDocStatisticsReport m;
             m.xsFacilityID = faci;
             m.DateRangeReport(monthStart, monthEnd);
         }},
        {"DOC statistics as of now",
         [&] {
             TDocStatisticsReport m;
             m.xsFacilityID = faci;
             m.AsOfNowReport();
         }},
        {"Listing by dorm and cell",
         [&] {
             TdtmDormListReport m;
             m.xsFacilityID = faci;
             m.DormListWithGroup();
             sqlMs = reopen(*m.qryListByDorms, *current_);
         }},
        {"Listing by dorm with pictures",
         [&] {
             TdtmDormListReport m;
             m.xsFacilityID = faci;
             m.DormListWithPictures();
             sqlMs = reopen(*m.qryListByDorms, *current_);
         }},
        {"Listing by cell, empty beds",
         [&] {
             TdtmInmListByCell m(false);
             m.xsFacilityID = faci;
             m.PrintRange(true, {}, {});
             sqlMs = reopen(*m.qryInmList, *current_);
         }},
        {"Listing by cell with pictures, empty beds",
         [&] {
             TdtmInmListByCell m(true);
             m.xsFacilityID = faci;
             m.PrintRange(true, {}, {});
             sqlMs = reopen(*m.qryInmList, *current_);
         }},
        {"Work release",
         [&] {
             TdtmWorkReleaseReport m;
             m.xsFacilityID = faci;
             m.WorkRelease();
             sqlMs = reopen(*m.qryWorkRelease, *current_);
         }},
    };
    out() << "\n" << (pg.isEmpty() ? "SQLite" : "PostgreSQL") << " — " << folder << " (" << bookings
          << " current bookings in " << faci << ")\n";
    // What every report pays before its statement: its module and its connection's look-up.
    {
        std::vector<double> start;
        for (int run = 0; run <= runs; ++run) {
            QElapsedTimer t;
            t.start();
            TKvxReportModule m;
            m.dbJail->open();
            if (run > 0) start.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        out() << QStringLiteral("  a report module and its jail connection: %1 ms\n").arg(median(start), 0, 'f', 1);
    }
    for (const Case &c : cases) {
        if (!only.isEmpty() && !QString::fromLatin1(c.name).contains(only, Qt::CaseInsensitive)) continue;
        caseName = QString::fromLatin1(c.name).replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")), QStringLiteral("-"));
        Timing t;
        current_ = &t;
        for (int run = 0; run <= runs; ++run) {
            clock.restart();
            sqlMs = 0;
            c.run();
            t.sql.push_back(sqlMs);
            if (run == 0) t = Timing(); // warms the caches; not counted
        }
        out() << QStringLiteral("  %1: first preview page %2 ms, to PDF %3 ms (%4 pages; its statement alone %5 ms, "
                                "%6 rows)\n")
                     .arg(QLatin1String(c.name))
                     .arg(median(t.firstPage), 0, 'f', 1)
                     .arg(median(t.pdf), 0, 'f', 1)
                     .arg(t.pages)
                     .arg(median(t.sql), 0, 'f', 1)
                     .arg(t.rows);
        out().flush();
    }
    report::setPreviewHandler(nullptr);
    ui::setResponder(previousResponder);
    TPelorinIni::SetExecutablePathForSearch(QString());
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvex Module"));
    reportbench::Options o;
    o.dir = QDir::current().absoluteFilePath(QStringLiteral("bench-housing-site"));
    o.pg = qEnvironmentVariable("TVX_BENCH_PG");
    QString only, keep;
    if (!reportbench::parseArguments(
            app.arguments(),
            QStringLiteral("bench_housing_rosters [--dir DIR] [--pg CONNECTION] [--runs N] [--current N] "
                           "[--released N] [--rebuild] [--only TEXT] [--keep DIR]"),
            o,
            {{QStringLiteral("--only"), true, [&](const QString &v) { only = v; }},
             {QStringLiteral("--keep"), true, [&](const QString &v) { keep = QDir::current().absoluteFilePath(v); }}}))
        return 2;
    try {
        runBackend(o.dir, QString(), o.runs, o.current, o.released, o.rebuild, only, keep);
        if (!o.pg.isEmpty())
            runBackend(o.dir, o.pg, o.runs, o.current, o.released, o.rebuild, only,
                       keep.isEmpty() ? keep : keep + QStringLiteral("-pg"));
    } catch (const std::exception &e) {
        out() << "failed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
