// The rosters and lists of the jail report form and the inmates to be released, over a generated
// site's current inmates: each from the click (prompts answered at once) to its first preview page
// (statement, first page laid out and drawn) and to PDF (the whole document generated and written).
// Figures are medians of several runs.
//
//   bench_jail_form [--dir DIR] [--pg "Data Source=...;Port=...;User ID=..."] [--runs N] [--current N]
//                   [--released N] [--rebuild] [--pdf-dir DIR]
//
// With --pdf-dir each list's PDF is kept there (to look at its pages).
// The site is built once into DIR (default ./bench-jail-form-site; DIR-pg for PostgreSQL) and reused.
#include "ReportBench.h"
#include "SiteBuilder.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KvxMSQuery.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include "platform/report/Devices.h"
#include "platform/report/Engine.h"
#include "platform/report/PreviewWindow.h"
#include "reports/JailFormReports.h"
#include "reports/dmInmatesToBeReleasedLongReport.h"
#include "reports/dmInmatesToBeReleasedReport.h"
#include "reports/frmTarvexReports.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

namespace {

using reportbench::median;
using reportbench::out;


// One timed list: its label, an optional script that queues the answers to its prompts, and the
// call that prints it. The label also gives the kept PDF its name, so two entries must differ in
// their letters.
struct Entry {
    const char *name;
    // A null script means the report asks nothing; runBackend tests for that before calling it.
    std::function<void(ui::ModalDriver &, ui::ScriptedResponder &)> script;
    std::function<void()> run;
};

// A range prompt that takes every booking date.
ui::ModalDriver::Step wholeRange(const char *from = "edtFromDate", const char *to = "edtToDate",
                                 const char *ok = "btnOk") {
    // The step keeps the control names as bare pointers, so callers must pass string literals.
    // Times are filled in only under the default names: a dialog with dtpStartDate and dtpEndDate
    // gets its two dates and no times.
    return [=](ui::ModalWindow &m) {
        m.setDate(QLatin1String(from), QDate(1990, 1, 1));
        if (QLatin1String(from) == QLatin1String("edtFromDate")) m.setTime(QStringLiteral("edtFromTime"), QTime(0, 0));
        m.setDate(QLatin1String(to), QDate(2040, 12, 31));
        if (QLatin1String(to) == QLatin1String("edtToDate")) m.setTime(QStringLiteral("edtToTime"), QTime(23, 59));
        m.click(QLatin1String(ok));
    };
}

// Empty means no PDF is kept. main makes the path absolute while reading the command line, before
// the first backend runs.
QString pdfDir;

// Measures each entry against one backend. The preview handler it installs takes the place of the
// window and does the timing, so a report that never reaches a preview yields no figures.
void runBackend(const QString &dir, const QString &pg, int runs, int current, int released, bool rebuild) {
    // The PostgreSQL site gets a folder of its own, so one DIR can hold both sites side by side.
    const QString folder = pg.isEmpty() ? dir : dir + QStringLiteral("-pg");
    reportbench::ensureSite(folder, pg, QStringLiteral("tvxbenchjf"), current, released, rebuild);
    TPelorinIni::SetExecutablePathForSearch(site::appDir(folder) + QStringLiteral("/tarvex"));
    QTemporaryDir tmp;
    {
        // These modules live on the stack of this block while the globals point at them, so the
        // globals must be cleared before the block ends.
        TdtmSharedINI settings;
        dtmSharedINI = &settings;
        TdtmTarvex booking;
        dtmTarvex = &booking;
        booking.xsTvxUserName = QStringLiteral("BENCH");
        db::Connection &jail = *booking.qryGeneric->connection();
        // The facility comes from a booking of the site itself, so the rosters have at least that
        // one to find.
        booking.xsFacilityID = jail.scalar(QStringLiteral("SELECT TOP 1 FACICODE FROM TARVEX")).toString();
        booking.xsFacilityDesc = QStringLiteral("Bench Facility");
        const int bookings = jail.scalar(QStringLiteral("SELECT COUNT(*) FROM TARVEX")).toInt();
        // The head count needs case statuses with their levels: the generated site has none, so
        // its cases get one of three.
        if (jail.scalar(QStringLiteral("SELECT COUNT(*) FROM TVXCASE WHERE STATUS IS NOT NULL")).toInt() == 0)
            jail.execute(QStringLiteral("UPDATE TVXCASE SET STATUS = CASE WHEN CASEINT = 1 THEN 'PRE' WHEN CASEINT = 2 "
                                        "THEN 'SENT' ELSE 'HOLD' END"));
        // Each status found gets a level from 0 to 2. With HOLD, PRE and SENT in that order the
        // levels are 1, 2 and 0 and the keys BENCHCASST1 to BENCHCASST3; the braces evaluate left
        // to right, so the key sees the number already raised.
        if (jail.scalar(QStringLiteral("SELECT COUNT(*) FROM CFGCASST")).toInt() == 0) {
            int level = 0;
            for (const QVariantList &r : jail.rows(QStringLiteral(
                     "SELECT DISTINCT STATUS FROM TVXCASE WHERE STATUS IS NOT NULL ORDER BY STATUS")))
                jail.execute(QStringLiteral("INSERT INTO CFGCASST (CASE_STATUS_CODE, DESCRIPT, LEVEL, UNIQUEKEY) "
                                            "VALUES (:C, :C, :L, :U)"),
                             {{QStringLiteral("C"), r[0]},
                              {QStringLiteral("L"), ++level % 3},
                              {QStringLiteral("U"), QStringLiteral("BENCHCASST%1").arg(level)}});
        }
        const auto yes = [](const char *text) {
            return [text](ui::ModalDriver &, ui::ScriptedResponder &b) { b.expect(QLatin1String(text), ui::Yes); };
        };
        const auto range = [](ui::ModalDriver &d, ui::ScriptedResponder &) { d.then("frmDateTimeEntry", wholeRange()); };
        const auto dates = [](ui::ModalDriver &d, ui::ScriptedResponder &) {
            d.then("frmDateRangeEntry", wholeRange("dtpStartDate", "dtpEndDate", "btnOK"));
        };
        const std::vector<Entry> entries = {
            {"By Facility, Active", yes("Include checked out inmates?"), [] { PrintFacilityRoster(false); }},
            {"By Facility, Released", nullptr, [] { PrintFacilityRoster(true); }},
            {"By Book Date, Active, Short",
             [&](ui::ModalDriver &d, ui::ScriptedResponder &b) {
                 // The range dialog is queued before the question about checked out inmates is
                 // given its answer.
                 range(d, b);
                 b.expect(QStringLiteral("Include checked out inmates?"), ui::Yes);
             },
             [] { PrintBookDateShortRoster(TJailRosterStatus::Active); }},
            {"By Book Date, Both, Short",
             [&](ui::ModalDriver &d, ui::ScriptedResponder &b) {
                 range(d, b);
                 b.expect(QStringLiteral("Include checked out inmates?"), ui::Yes);
             },
             [] { PrintBookDateShortRoster(TJailRosterStatus::Both); }},
            {"Inmates with Warrants",
             [](ui::ModalDriver &, ui::ScriptedResponder &b) {
                 // The answer is No, so no range dialog is queued for this list.
                 b.expect(QStringLiteral("Do you want to input an Inmate Booking Date and Time range?"), ui::No);
             },
             [] { PrintWarrantRoster(); }},
            {"Head Count, As of Now", nullptr, [] { PrintHeadCount(false); }},
            {"To Be Released, Short", dates, [] { InmatesToBeReleasedReport(false); }},
            {"To Be Released, Long", dates, [] { InmatesToBeReleasedLongReport(false); }},
        };
        out() << "\n"
              << (pg.isEmpty() ? "SQLite" : "PostgreSQL") << " — " << folder << " (" << bookings
              << " current bookings)\n";
        for (const Entry &e : entries) {
            std::vector<double> first, pdf;
            int pages = 0;
            bool printed = false;
            // One pass more than asked for: with runs at 3, four passes run and three count.
            for (int run = 0; run <= runs; ++run) { // run 0 warms the caches
                QElapsedTimer t;
                double firstMs = 0, pdfMs = 0;
                // The handler refers to locals of this pass, so the previous one is put back
                // before they go out of scope. The drawing scale makes the page 1340 pixels wide:
                // a page of 279.4 mm is 11 inches, or 1056 pixels at 96 per inch, which gives a
                // resolution of about 121.8.
                const report::PreviewHandler previous = report::setPreviewHandler(
                    [&](const report::Document &doc, const report::PreviewOptions &o) {
                        // The preview's first page drawn at page width on a 1366 pixel wide screen.
                        report::pageImage(doc.pages.front(), 96.0 * 1340 / (doc.pages.front().size.width() / 25.4 * 96));
                        firstMs = double(t.nsecsElapsed()) / 1e6;
                        // The document handed to the preview may hold just its first pages;
                        // complete, when set, supplies the whole one. The clock is not restarted,
                        // so the PDF figure includes the time to the first page.
                        const report::Document whole = o.complete ? o.complete() : doc;
                        report::writePdf(whole, tmp.filePath(QStringLiteral("jail.pdf")));
                        pdfMs = double(t.nsecsElapsed()) / 1e6;
                        // Written after pdfMs is taken, so keeping a copy does not change the
                        // figures. Each run of characters other than letters becomes one
                        // underscore: "By Facility, Active" is kept as By_Facility_Active.pdf, or
                        // By_Facility_Active-pg.pdf for PostgreSQL.
                        if (!pdfDir.isEmpty())
                            report::writePdf(whole, QDir(pdfDir).filePath(QString::fromLatin1(e.name).replace(
                                                        QRegularExpression(QStringLiteral("[^A-Za-z]+")), QStringLiteral("_")) +
                                                    (pg.isEmpty() ? QStringLiteral(".pdf") : QStringLiteral("-pg.pdf"))));
                        pages = int(whole.pages.size());
                        printed = true;
                    });
                // Made anew for each pass, because the script queues its steps and answers again
                // every time.
                ui::ModalDriver driver;
                ui::ScriptedResponder boxes{[](const QString &) {}};
                if (e.script) e.script(driver, boxes);
                // Started after the script is set up, so that the figures cover the report alone.
                t.start();
                e.run();
                report::setPreviewHandler(previous);
                // Drops the warming pass, and any pass that reached no preview and so left firstMs
                // at 0.
                if (run > 0 && firstMs > 0) {
                    first.push_back(firstMs);
                    pdf.push_back(pdfMs);
                }
            }
            // The warming pass sets this flag too, so with --runs 0 the line below still appears,
            // with medians of 0.
            if (!printed) {
                out() << QStringLiteral("  %1: nothing to print on this site\n").arg(QLatin1String(e.name));
                continue;
            }
            // The budgets are printed for comparison by eye; going over one does not change the
            // exit code.
            out() << QStringLiteral("  %1: %2 pages; first preview page %3 ms (budget 1000); to PDF %4 ms (budget 3000)\n")
                         .arg(QLatin1String(e.name))
                         .arg(pages)
                         .arg(median(first), 0, 'f', 1)
                         .arg(median(pdf), 0, 'f', 1);
            out().flush();
        }
        // The form is freed while the booking and settings modules still exist; the globals are
        // cleared after it.
        FreeJailReportForm();
        dtmTarvex = nullptr;
        dtmSharedINI = nullptr;
    }
    TPelorinIni::SetExecutablePathForSearch(QString());
}

} // namespace

int main(int argc, char **argv) {
    // Must come before QApplication, which picks its platform plugin when constructed. A value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvex Module"));
    reportbench::Options o;
    o.dir = QDir::current().absoluteFilePath(QStringLiteral("bench-jail-form-site"));
    o.pg = qEnvironmentVariable("TVX_BENCH_PG");
    // Set before the command line is read, so --runs still overrides it.
    o.runs = 3;
    if (!reportbench::parseArguments(
            app.arguments(),
            QStringLiteral("bench_jail_form [--dir DIR] [--pg CONNECTION] [--runs N] [--current N] [--released N] "
                           "[--rebuild] [--pdf-dir DIR]"),
            o, {{QStringLiteral("--pdf-dir"), true, [](const QString &v) { pdfDir = QDir::current().absoluteFilePath(v); }}}))
        return 2;
    try {
        // SQLite is measured on every run, PostgreSQL after it when a connection was given. An
        // exception in the first skips the second and ends with exit code 1.
        runBackend(o.dir, QString(), o.runs, o.current, o.released, o.rebuild);
        if (!o.pg.isEmpty()) runBackend(o.dir, o.pg, o.runs, o.current, o.released, o.rebuild);
    } catch (const std::exception &e) {
        out() << "failed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
