/*
 * Prints a one-line-per-booking roster in name order, a new page for each facility, for current or
 * released bookings as xbInActive says. PrintRosterByNameShort asks for the facilities and the
 * checked-out inmates and hands the answers to PrintShort. That method writes the SQL for them,
 * opens the query, logs the print, builds the layout and previews it. The facility's total comes
 * with each row, so a single query feeds the whole report. The query stays open until the preview
 * returns and is closed on leaving.
 */
#include "dmInmNameShortRpt.h"
#include "HousingRosterLayout.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

TdtmInmNameShortRpt *dtmInmNameShortRpt = nullptr;

namespace {

// Each booking with the number of bookings of its facility on the roster.
QString shortRosterSql(bool released, bool includeCheckedOut) {
    const QString table = released ? QStringLiteral("TVXHISTO") : QStringLiteral("TARVEX");
    // The presence condition on one of the two aliases; none when checked-out bookings count too.
    const auto presence = [&](const QString &alias) {
        // Released is tested first, so the answer on checked-out inmates changes nothing for that
        // roster.
        if (released) return QStringLiteral(" AND (%1.NAMERELEAS = 1)").arg(alias);
        if (includeCheckedOut) return QString();
        return QStringLiteral(" AND (%1.NAMERELEAS = 0 or %1.NAMERELEAS IS NULL)").arg(alias);
    };
    // The inner query counts by facility under the same presence condition as the outer one, so a
    // facility with 40 matching bookings has 40 rows that each carry 40. It needs no facility
    // filter, as the join keeps only the facilities of the outer rows. Renaming its code to
    // CountFaci leaves j as the one source of a column called FACICODE.
    return QStringLiteral("SELECT j.BOOKNO, j.KORVID, j.LNAME, j.FNAME, j.MNAME, j.TITLE, j.CELLNO, j.DOB, j.TRUSTY, "
                          "j.TRUSTYSTATUS, j.CLASSCODE, j.WORKRELEASE, j.HOLD, j.RELDEMANDAGNCYDESC, "
                          "dbo.JustTheDate(j.BOOKDATE) AS BOOKDATE, j.FACILITY, j.FACICODE, n.InmCount "
                          "FROM %1 j (READUNCOMMITTED) JOIN (SELECT k.FACICODE AS CountFaci, COUNT(*) AS InmCount "
                          "FROM %1 k (READUNCOMMITTED) WHERE 1 = 1 %2 GROUP BY k.FACICODE) n ON n.CountFaci = j.FACICODE "
                          "WHERE 1 = 1 %3 &MacroFacilityString ORDER BY j.FACICODE, j.LNAME, j.FNAME, j.MNAME, j.TITLE")
        .arg(table, presence(QStringLiteral("k")), presence(QStringLiteral("j")));
}

} // namespace

TdtmInmNameShortRpt::TdtmInmNameShortRpt(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmInmNameShortRpt"));
    // Created without SQL, because the table and presence condition are known only when PrintShort
    // runs.
    qryInmateShort = NewModuleQuery(this, "qryInmateShort", dbJail);
    ppInmateShort = std::make_unique<report::Pipeline>(QStringLiteral("ppInmateShort"), qryInmateShort);
}

TdtmInmNameShortRpt::~TdtmInmNameShortRpt() = default;

void TdtmInmNameShortRpt::PrintRosterByNameShort() {
    ui::setScreenCursor(Qt::WaitCursor);
    db::Params params;
    const QString condition = dtmJAILCFG ? dtmJAILCFG->CreateFacilityString(params) : QString();
    ui::setScreenCursor(Qt::ArrowCursor);
    // Empty after a cancelled chooser and also without the configuration module; in both cases
    // nothing is asked or printed.
    if (condition.isEmpty()) return;
    const bool include = ui::MessageBox::confirm(QStringLiteral("Include checked out inmates?"));
    PrintShort(condition, params, include);
}

void TdtmInmNameShortRpt::PrintShort(const QString &FacilityCondition, const db::Params &FacilityParams,
                                     bool IncludeCheckedOut) {
    using namespace HousingRoster;
    ui::setScreenCursor(Qt::WaitCursor);
    // Its destructor closes the query and restores the cursor on each way out: the empty roster,
    // the normal end or an exception. It stands before the query is opened so that a failing open
    // is covered too.
    struct Done {
        TKvxMSQuery *q;
        ~Done() {
            q->close();
            ui::setScreenCursor(Qt::ArrowCursor);
        }
    } done{qryInmateShort};
    qryInmateShort->close();
    qryInmateShort->setSql(shortRosterSql(xbInActive, IncludeCheckedOut));
    // Must follow setSql, since the macro belongs to the text just set.
    TdtmJAILCFG::SetFacilityCondition(*qryInmateShort, QStringLiteral("MacroFacilityString"), FacilityCondition,
                                      FacilityParams);
    qryInmateShort->open();
    const QString title = xbInActive ? QStringLiteral("Inactive Inmate Roster") : QStringLiteral("Active Inmate Roster");
    if (qryInmateShort->isEmpty()) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::information(QStringLiteral("No record were found for ") + title);
        return;
    }
    WriteReportsTransLog({}, {}, {}, QStringLiteral("Inmate Reports, By Name, Short"), QStringLiteral("TARVEX"), etPrint);

    report::Pipeline &pp = *ppInmateShort;
    // The columns below read through the module's pipeline and not through copies, so the rows are
    // fetched while Preview runs.
    rptInmateShort = std::make_unique<report::Report>();
    report::Report &rpt = *rptInmateShort;
    rpt.name = QStringLiteral("rptInmateShort");
    rpt.pipeline = &pp;
    rpt.title = title;
    SetLandscapeLetter(rpt);
    const double w = rpt.page.printableWidth();
    report::Band &ph = rpt.pageHeader;
    const double h = AddHeading(rpt, ph, title, &pp);
    ReportLayout::Caption(ph, QStringLiteral("lblTotalInmates"), 0, h + 0.5, 25, QStringLiteral("Total Inmates:"));
    // Every row of a facility has the same count, so whichever row is current when the page header
    // prints gives the right number.
    ReportLayout::Text(ph, QStringLiteral("txtInmCount"), 25, h + 0.5, 20, [&pp] { return pp.text(QStringLiteral("InmCount")); })
        ->font = ReportLayout::Font(true);
    const auto yesNo = [](const char *field, report::Pipeline &p) { return ReportTexts::IsTrue(p, QLatin1String(field)); };
    // Each position is the one before plus its width (0 + 50, 50 + 30, 80 + 26), and the last
    // column fills the page. The two entries with an empty function have only a caption here;
    // their check boxes are added below.
    const std::vector<Column> cols = {
        {"Name", "Name", 0, 50, [&pp] { return ReportTexts::InmateName(pp); }},
        {"CellNo", "Cell Assigned", 50, 30, [&pp] { return ReportTexts::Cell(pp); }},
        // A 15-character index number and a blank before the birth date.
        {"Korvid", "MNI No", 80, 26, [&pp] { return pp.text(QStringLiteral("KORVID")); }},
        {"DOB", "DOB", 106, 18, [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("DOB"))); }},
        {"Trusty", "Trusty\nStatus", 124, 14,
         [&pp, yesNo] { return yesNo("TRUSTY", pp) ? pp.text(QStringLiteral("TRUSTYSTATUS")) : QString(); }},
        {"ClassCode", "Class\nCode", 138, 14, [&pp] { return pp.text(QStringLiteral("CLASSCODE")); }},
        {"WorkRelease", "Work\nRelease", 152, 13, {}},
        {"BookNo", "Booking No", 165, 26, [&pp] { return pp.text(QStringLiteral("BOOKNO")); }},
        {"Hold", "HOLD", 191, 10, {}},
        {"DemandAgency", "Demanding Agency", 201, 45,
         [&pp] { return pp.text(QStringLiteral("RELDEMANDAGNCYDESC")); }},
        {"BookDate", "Booking\nDate", 246, w - 246,
         [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("BOOKDATE"))); }},
    };
    // If the heading ends at 20 and AddColumns returns 8, the captions start at 25.5 and the band
    // is 34.5 high. The 5.5 leaves room for the line with the total.
    ph.height = h + 5.5 + AddColumns(&ph, h + 5.5, rpt.detail, 0.3, cols) + 1;
    // These positions are written out and do not follow the column list: 156 lies in the work
    // release column (152 to 165), 194 in the hold column (191 to 201).
    for (const auto &[name, x, field] : {std::tuple{"chkWorkRelease", 156.0, "WORKRELEASE"}, std::tuple{"chkHold", 194.0, "HOLD"}}) {
        auto *c = rpt.detail.add(report::ElementKind::CheckBox, QLatin1String(name), {x, 0.5, 3.6, 3.6});
        c->field = QLatin1String(field);
    }
    rpt.detail.height = 4.6;
    // Works because the rows are sorted by facility code first; pages are numbered from the start
    // again for each facility.
    report::Group *faci = rpt.addGroup(QStringLiteral("FACILITY"), &pp, QStringLiteral("FACICODE"));
    faci->newPage = true;
    faci->resetPageNumber = true;
    AddStandardFooter(rpt);
    Preview(rpt);
}
