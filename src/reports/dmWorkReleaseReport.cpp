/*
 * Two report modules list the present inmates of one facility, each from its own query on TARVEX,
 * and share one builder for the page layout. Both runs take the same path: reopen the query for
 * the facility, stop with a message when there are no rows, otherwise log the run, build a fresh
 * report and preview it. The report's texts are functions that read the current row of the
 * module's pipeline, so query and pipeline must stay alive while the report is in use. The workers
 * module is also created and freed by the free function at the end, which sets its inputs before
 * the run.
 */
#include "dmWorkReleaseReport.h"
#include "HousingRosterLayout.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <utility>

TdtmWorkReleaseReport *dtmWorkReleaseReport = nullptr;
// Set only while PrintTrustyInmateWorkers runs, which clears it again at its end.
TdtmTrustyInmateWorkersReport *dtmTrustyInmateWorkersReport = nullptr;

namespace {

// The order must begin with WORKRELTYPE because the report groups on that field: unsorted rows
// would split one type into several groups. COALESCE turns a null type into an empty one, so both
// fall together. An inmate counts as present when NAMERELEAS is 0 or null. READUNCOMMITTED reads
// past other users' locks and may see rows not yet committed.
const char *const kWorkReleaseSql =
    "SELECT BOOKNO, KORVID, LNAME, FACILITY, FNAME, MNAME, TITLE, SEX, RACE, BOOKDATE, AGE, CELLNO, DOB, CLASSCODE, "
    "CLASSCODEDESC, COALESCE(WORKRELTYPE, '') AS WORKRELTYPE FROM TARVEX (READUNCOMMITTED) "
    "WHERE (NAMERELEAS = 0 OR NAMERELEAS IS NULL) AND FACICODE = :FACICODE AND WORKRELEASE = 1 "
    "ORDER BY WORKRELTYPE, LNAME";

// The unqualified CLASSCODE in the ORDER BY is the coalesced column of the select list, the same
// value the report groups on, so inmates with a null and an empty code come in one run at the top.
const char *const kWorkersSql =
    "SELECT j.BOOKNO, j.KORVID, j.LNAME, j.FNAME, j.MNAME, j.TITLE, j.SEX, j.RACE, j.AGE, j.CELLNO, j.FACILITY, "
    "COALESCE(j.CLASSCODE, '') AS CLASSCODE, j.CLASSCODEDESC, j.TRUSTYSTATUS FROM TARVEX j (READUNCOMMITTED) "
    "WHERE j.TRUSTY = 1 AND (j.NAMERELEAS = 0 OR j.NAMERELEAS IS NULL) AND j.FACICODE = :FACICODE ORDER BY CLASSCODE, j.LNAME, j.FNAME";

// Letter, the heading and the title on later pages, one group with its captions and the
// inmates' lines under it.
void buildInmateList(TKvxReportModule &m, report::Report &rpt, report::Pipeline &pp, const QString &title,
               const QString &groupField, std::function<void(report::Band &)> groupHeader, bool trustyStatus) {
    using namespace HousingRoster;
    rpt.pipeline = &pp;
    rpt.title = title;
    // The title band gets 2 more than the value AddHeading returns, as a gap below the heading.
    rpt.titleBand.height = m.AddHeading(rpt, rpt.titleBand, title, &pp) + 2;
    TKvxReportModule::AddRepeatedTitle(rpt);
    m.AddStandardFooter(rpt);
    const double w = rpt.page.printableWidth();
    report::Group *g = rpt.addGroup(groupField, &pp, groupField);
    // The caller's texts sit at height 1 of the group header, and the column captions are added
    // below them at 6.
    groupHeader(g->header);
    // Each column starts where the one before ends (0 + 55 = 55, 55 + 26 = 81), so changing a
    // width means moving all that follow. The last column takes the rest of the printable width:
    // with w = 200 the cell column is 61 wide, or 40 with a trusty status column of 21 after it.
    // The functions run after this one has returned, which is why they refer to the caller's
    // pipeline and not to a local.
    std::vector<Column> cols = {
        {"Name", "Name", 0, 55,
         [&pp] {
             // A blank last name leaves the name empty, even if the row has a first name.
             return pp.text(QStringLiteral("LNAME")).trimmed().isEmpty() ? QString() : ReportTexts::InmateName(pp);
         }},
        {"BookNo", "Booking  No", 55, 26, [&pp] { return pp.text(QStringLiteral("BOOKNO")); }},
        {"Korvid", "MNI No", 81, 26, [&pp] { return pp.text(QStringLiteral("KORVID")); }},
        {"Sex", "Gender", 107, 13, [&pp] { return pp.text(QStringLiteral("SEX")); }},
        {"Race", "Race", 120, 10, [&pp] { return pp.text(QStringLiteral("RACE")); }},
        {"Age", "Age", 130, 9, [&pp] { return pp.text(QStringLiteral("AGE")); }},
        {"CellNo", "Cell Assigned", 139, trustyStatus ? 40 : w - 139, [&pp] { return ReportTexts::Cell(pp); }},
    };
    if (trustyStatus)
        cols.push_back({"TrustyStatus", "Trusty Status", 179, w - 179,
                        [&pp] { return pp.text(QStringLiteral("TRUSTYSTATUS")); }});
    AddColumns(&g->header, 6, rpt.detail, 0.3, cols);
    g->header.height = 11;
    rpt.detail.height = 4.6;
}

} // namespace

TdtmWorkReleaseReport::TdtmWorkReleaseReport(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmWorkReleaseReport"));
    // The query comes first because the pipeline is built on it.
    qryWorkRelease = NewModuleQuery(this, "qryWorkRelease", dbJail, QLatin1String(kWorkReleaseSql));
    ppWorkRelease = std::make_unique<report::Pipeline>(QStringLiteral("ppWorkRelease"), qryWorkRelease);
}

// Defined here because the header only declares Pipeline and Report, and unique_ptr needs the
// complete types to delete them.
TdtmWorkReleaseReport::~TdtmWorkReleaseReport() = default;

void TdtmWorkReleaseReport::WorkRelease() {
    RunEntry(
        [this] {
            ui::setScreenCursor(Qt::WaitCursor);
            // Closed before the parameter changes, so that a second run reads the rows anew for
            // the current facility.
            qryWorkRelease->close();
            qryWorkRelease->setParam(QStringLiteral("FACICODE"), xsFacilityID.trimmed());
            qryWorkRelease->open();
            if (qryWorkRelease->isEmpty()) {
                // The message waits for the user, so the wait cursor is taken off first.
                ui::setScreenCursor(Qt::ArrowCursor);
                ui::MessageBox::information(QStringLiteral("There are no inmates with Work Release status assigned."));
                return;
            }
            // Logged only when there are rows, and before the preview opens, so a report that is
            // viewed but not printed is logged too.
            WriteReportsTransLog({}, {}, {}, QStringLiteral("Work Release Reports, , "), QStringLiteral("TARVEX"), etPrint);
            // Replaces the report of an earlier run; the pipeline is kept and used again.
            rptWorkRelease = std::make_unique<report::Report>();
            rptWorkRelease->name = QStringLiteral("rptWorkRelease");
            report::Pipeline &pp = *ppWorkRelease;
            buildInmateList(*this, *rptWorkRelease, pp, QStringLiteral("Work Release Report"), QStringLiteral("WORKRELTYPE"),
                      [&pp](report::Band &b) {
                          ReportLayout::Caption(b, QStringLiteral("lblType"), 0, 1, 12, QStringLiteral("Type:"));
                          ReportLayout::Text(b, QStringLiteral("txtType"), 12, 1, 80,
                                             [&pp] { return pp.text(QStringLiteral("WORKRELTYPE")); })
                              ->font = ReportLayout::Font(true);
                      },
                      false);
            Preview(*rptWorkRelease);
        },
        {qryWorkRelease});
}

TdtmTrustyInmateWorkersReport::TdtmTrustyInmateWorkersReport(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmTrustyInmateWorkersReport"));
    qryWorkers = NewModuleQuery(this, "qryWorkers", dbJail, QLatin1String(kWorkersSql));
    ppWorkers = std::make_unique<report::Pipeline>(QStringLiteral("ppWorkers"), qryWorkers);
}

TdtmTrustyInmateWorkersReport::~TdtmTrustyInmateWorkersReport() = default;

void TdtmTrustyInmateWorkersReport::Print() {
    // CallerUserName and FacilityID must be set before this call. The name goes into xsTvxUserName
    // ahead of the log entry below.
    xsTvxUserName = CallerUserName;
    qryWorkers->close();
    qryWorkers->setParam(QStringLiteral("FACICODE"), FacilityID.trimmed());
    qryWorkers->open();
    if (qryWorkers->isEmpty()) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::information(QStringLiteral("There are no inmates with Inmate Worker status assigned."));
        return;
    }
    WriteReportsTransLog({}, {}, {}, QStringLiteral("Jail Reports Inmate Workers"), QStringLiteral("TARVEX"), etPrint);
    rptWorkers = std::make_unique<report::Report>();
    rptWorkers->name = QStringLiteral("rptInmateWorkers");
    report::Pipeline &pp = *ppWorkers;
    buildInmateList(*this, *rptWorkers, pp, QStringLiteral("Inmate Workers Report"), QStringLiteral("CLASSCODE"),
              [&pp](report::Band &b) {
                  ReportLayout::Caption(b, QStringLiteral("lblClassCode"), 0, 1, 34, QStringLiteral("Classification Code:"));
                  ReportLayout::Text(b, QStringLiteral("txtClassCode"), 34, 1, 60, [&pp] {
                      const QString code = pp.text(QStringLiteral("CLASSCODE")).trimmed();
                      // The group of inmates without a code, which sorts first, shows this note in
                      // place of a blank.
                      return code.isEmpty() ? QStringLiteral("Classification Code not assigned.") : code;
                  })->font = ReportLayout::Font(true);
                  ReportLayout::Text(b, QStringLiteral("txtClassDesc"), 95, 1, 100,
                                     [&pp] { return pp.text(QStringLiteral("CLASSCODEDESC")); });
              },
              true);
    Preview(*rptWorkers);
}

void PrintTrustyInmateWorkers(const QString &UserName, const QString &FacilityID) {
    ui::setScreenCursor(Qt::WaitCursor);
    // A module that already exists is used again, but it too is deleted at the end.
    if (!dtmTrustyInmateWorkersReport) dtmTrustyInmateWorkersReport = new TdtmTrustyInmateWorkersReport();
    // Cleans up on every way out after this point. It is declared outside the try block, so the
    // module still exists while the handler shows its message. The global is set to null before
    // the delete, so it never points to a module being destroyed.
    struct Free {
        ~Free() {
            if (dtmTrustyInmateWorkersReport) dtmTrustyInmateWorkersReport->qryWorkers->close();
            delete std::exchange(dtmTrustyInmateWorkersReport, nullptr);
            ui::setScreenCursor(Qt::ArrowCursor);
        }
    } free;
    // Standard exceptions end here as a warning and do not reach the caller.
    try {
        dtmTrustyInmateWorkersReport->CallerUserName = UserName;
        dtmTrustyInmateWorkersReport->FacilityID = FacilityID.trimmed();
        dtmTrustyInmateWorkersReport->Print();
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure WorkRelease(sUserName,sFacilityID: String)"));
    }
}
