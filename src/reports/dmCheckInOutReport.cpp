/*
 * Prints one facility's check-outs and check-ins, booking by booking, for all rows or for those
 * whose check-in or check-out time lies in a range. A print entry goes through runReport, which
 * hands the user and facility to the shared module pointer and calls Run. Run asks for a range
 * where one applies, and PrintRange then picks the matching query, binds it, opens it and puts a
 * pipeline over it. buildLayout draws from that pipeline, with AddCheckInOutLines supplying the
 * part below the inmate's name. The layout keeps references to the pipeline, so the pipeline has
 * to outlive the report.
 */
#include "dmCheckInOutReport.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

TdtmCheckInOutReport *dtmCheckInOutReport = nullptr;

namespace {

struct RangeText {
    const char *title, *empty;
};
// Indexed by TCheckInOutReportRange, so the entries must keep the enum's order: cirByCheckOutTime
// is 2 and picks the third title and message.
const RangeText kRanges[] = {
    {"Check In/Out Report - All Inmates", "No Check Ins\\Outs found for the specified time period."},
    {"Check In/Out Report - All Inmates - By Check In Time",
     "No Check Ins found for the specified time period."},
    {"Check In/Out Report - All Inmates - By Check Out Time",
     "No Check Outs found for the specified time period."}};

// The column name is spliced into the SQL text, so pass a fixed name, or null for no range.
// BETWEEN includes both ends and drops null times, so a row still out is missing from the check-in
// range but present in the all-rows list. The left joins keep a row whose reason code has no
// match. BookNo is sorted before the times so that two inmates of the same name don't interleave
// and split the BookNo group.
QString checkInOutSql(const char *rangeColumn) {
    return QStringLiteral(
               "SELECT J.BookNo, J.LName, J.FName, J.MName, J.Facility, C.CheckInOutId, C.CheckInTime, "
               "C.CheckInReasonCode, C.CheckInOfficerName, C.CheckInOfficerNumber, C.CheckOutTime, "
               "C.CheckOutReasonCode, C.CheckOutOfficerName, C.CheckOutOfficerNumber, "
               "R1.CheckInOutReasonString AS CheckInReason, R2.CheckInOutReasonString AS CheckOutReason "
               "FROM TARVEX J (READUNCOMMITTED) INNER JOIN CheckInOut C (READUNCOMMITTED) ON C.BookNo = "
               "J.BookNo "
               "LEFT OUTER JOIN CfgCheckInOutReasons R1 ON R1.CheckInOutReasonCode = C.CheckInReasonCode "
               "LEFT OUTER JOIN CfgCheckInOutReasons R2 ON R2.CheckInOutReasonCode = C.CheckOutReasonCode "
               "WHERE J.Facicode = :Facicode%1 "
               // A row still out (no check-in yet) comes first on both backends.
               "ORDER BY J.LName, J.FName, J.MName, J.BookNo, "
               "CASE WHEN C.CheckInTime IS NULL THEN 0 ELSE 1 END, C.CheckInTime")
        .arg(rangeColumn
                 ? QStringLiteral(" AND %1 BETWEEN :RangeStart AND :RangeEnd").arg(QLatin1String(rangeColumn))
                 : QString());
}

// Offsets in the title band count from h, the height AddHeading returns, so the range line,
// captions and rule move down together when the heading grows. The page is set before w is read,
// because the column widths derive from it.
void buildLayout(TKvxReportModule &m, report::Report &rpt, report::Pipeline &pp, const QString &title,
                 const QString &start, const QString &end, bool withRange) {
    using report::ElementKind;
    rpt.name = QStringLiteral("ppCheckInOutReport");
    rpt.pipeline = &pp;
    rpt.title = title;
    rpt.page = report::PageSetup();
    rpt.page.marginBottom = 6.35;
    const double w = rpt.page.printableWidth();
    report::Band &t = rpt.titleBand;
    const double h = m.AddHeading(rpt, t, title, &pp);
    if (withRange) {
        ReportLayout::Caption(t, QStringLiteral("lblStart"), 30, h + 0.5, 10, QStringLiteral("Start:"));
        ReportLayout::Text(t, QStringLiteral("txtStart"), 40, h + 0.5, 50, [start] { return start; });
        ReportLayout::Caption(t, QStringLiteral("lblEnd"), w / 2 + 5, h + 0.5, 10, QStringLiteral("End:"));
        ReportLayout::Text(t, QStringLiteral("txtEnd"), w / 2 + 15, h + 0.5, 50, [end] { return end; });
    }
    // Booking line columns: number, then the three names.
    struct Col {
        const char *name, *caption;
        double x, width;
    };
    // The last column takes what is left of the width: with w at 200 it would be 60 wide.
    const Col names[] = {{"Last", "Last", 0, 50},
                         {"First", "First", 50, 45},
                         {"Middle", "Middle", 95, 45},
                         {"BookNo", "Booking Number", 140, w - 140}};
    for (const Col &c : names)
        ReportLayout::Caption(t, QStringLiteral("lbl%1").arg(QLatin1String(c.name)), c.x, h + 6, c.width,
                              QLatin1String(c.caption));
    t.add(ElementKind::Line, QStringLiteral("linCaptions"), {0, h + 10.5, w, 0.5})->penWidth = 0.3;
    t.height = h + 11.5;
    m.AddStandardFooter(rpt);

    report::Group *booking = rpt.addGroup(QStringLiteral("BookNo"), &pp, QStringLiteral("BookNo"));
    booking->keepTogether = true;
    report::Band &g = booking->header;
    // Runs parallel to names: fields[i] prints at names[i].x, so both arrays must keep the same
    // order. The text functions hold only a view of the name, which stays valid because these are
    // string literals.
    const char *fields[] = {"LName", "FName", "MName", "BookNo"};
    for (int i = 0; i < 4; ++i)
        ReportLayout::Text(g, QStringLiteral("txt%1").arg(QLatin1String(fields[i])), names[i].x, 1,
                           names[i].width,
                           [&pp, f = QLatin1String(fields[i])] { return pp.text(f).trimmed(); })
            ->font = ReportLayout::Font(true);
    AddCheckInOutLines(g, 5.5, rpt.detail, pp, w);
    g.height = 10;
}

// std::exchange clears the global before the module is deleted, so the pointer doesn't refer to a
// module that is being destroyed.
template <TCheckInOutReportRange R> void runReport(const QString &UserName, const QString &FacilityID) {
    if (!dtmCheckInOutReport) dtmCheckInOutReport = new TdtmCheckInOutReport;
    dtmCheckInOutReport->xsTvxUserName = UserName;
    dtmCheckInOutReport->xsFacilityID = FacilityID;
    dtmCheckInOutReport->Run(R);
    delete std::exchange(dtmCheckInOutReport, nullptr);
}

} // namespace

void AddCheckInOutLines(report::Band &captions, double captionTop, report::Band &detail, report::Pipeline &pp,
                        double width) {
    struct Col {
        const char *name, *caption;
        double x, width;
    };
    const Col cols[] = {{"Time", "Time", 26, 30},
                        {"OfficerName", "Officer Name", 58, 56},
                        {"OfficerNumber", "Officer Number", 114, 27},
                        {"Reason", "Reason", 141, width - 141}};
    for (const Col &c : cols)
        ReportLayout::Caption(captions, QStringLiteral("lbl%1").arg(QLatin1String(c.name)), c.x, captionTop,
                              c.width, QLatin1String(c.caption));
    report::Band &d = detail;
    // Each pass prints one side of the row. Field names are the side plus the column name, so
    // "CheckOut" and "OfficerName" read CheckOutOfficerName; renaming a column here or an alias in
    // checkInOutSql breaks that match.
    for (const auto &[side, y, caption] :
         {std::tuple{"CheckOut", 0.0, "CHECK OUT"}, {"CheckIn", 4.2, "CHECK IN"}}) {
        const QString s = QLatin1String(side);
        ReportLayout::Caption(d, "lbl" + s, 4, y, 18, QLatin1String(caption));
        ReportLayout::Text(d, "txt" + s + "Time", cols[0].x, y, cols[0].width,
                           [&pp, f = s + "Time"] { return ReportTexts::ShortDateTime(pp.value(f)); });
        // Starts at 1 because the time in column 0 is printed above as a date and time, not as
        // plain text.
        for (int i = 1; i < 4; ++i)
            ReportLayout::Text(d, "txt" + s + QLatin1String(cols[i].name), cols[i].x, y, cols[i].width,
                               [&pp, f = s + QLatin1String(cols[i].name)] { return pp.text(f).trimmed(); });
    }
    d.height = 9.5;
}

TdtmCheckInOutReport::TdtmCheckInOutReport(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmCheckInOutReport"));
    qryCheckInOut_SelectAll = NewModuleQuery(this, "qryCheckInOut_SelectAll", dbJail, checkInOutSql(nullptr));
    qryCheckInOut_SelectByCheckInTime =
        NewModuleQuery(this, "qryCheckInOut_SelectByCheckInTime", dbJail, checkInOutSql("C.CheckInTime"));
    qryCheckInOut_SelectByCheckOutTime =
        NewModuleQuery(this, "qryCheckInOut_SelectByCheckOutTime", dbJail, checkInOutSql("C.CheckOutTime"));
}

TdtmCheckInOutReport::~TdtmCheckInOutReport() = default;

void TdtmCheckInOutReport::Run(TCheckInOutReportRange Range) {
    QString ds, ts, de, te;
    // A prompt that returns false ends the run with nothing printed. For all rows the four texts
    // stay empty, and PrintRange doesn't read them.
    if (Range != cirAllRows && !AskDateTimeRange(ds, ts, de, te, QLatin1String(kRanges[Range].title))) return;
    PrintRange(Range, ds, ts, de, te);
}

void TdtmCheckInOutReport::PrintRange(TCheckInOutReportRange Range, const QString &DateStart,
                                      const QString &TimeStart, const QString &DateEnd,
                                      const QString &TimeEnd) {
    TKvxMSQuery *q = Range == cirAllRows         ? qryCheckInOut_SelectAll
                     : Range == cirByCheckInTime ? qryCheckInOut_SelectByCheckInTime
                                                 : qryCheckInOut_SelectByCheckOutTime;
    q->close();
    QDateTime start, end;
    if (Range != cirAllRows) {
        start = RangeMoment(DateStart, TimeStart, false);
        end = RangeMoment(DateEnd, TimeEnd, true);
        // Checked before the parameters are set, so an invalid start or end leaves the query
        // closed.
        if (!start.isValid() || !end.isValid()) return;
        q->setParam(QStringLiteral("RangeStart"), start);
        q->setParam(QStringLiteral("RangeEnd"), end);
    }
    q->setParam(QStringLiteral("Facicode"), xsFacilityID);
    q->open();
    // Closes the query on every way out from here: the empty result, the normal end and an
    // exception from the layout or preview. It is declared after open, so it also outlasts
    // Preview, which needs the rows.
    struct Close {
        TKvxMSQuery *q;
        ~Close() { q->close(); }
    } closeAfter{q};
    const RangeText &texts = kRanges[Range];
    if (q->isEmpty()) {
        ui::MessageBox::information(QLatin1String(texts.empty));
        return;
    }
    plCheckInOutReport = std::make_unique<report::Pipeline>(QStringLiteral("plCheckInOutReport"), q);
    ppCheckInOutReport = std::make_unique<report::Report>();
    // For all rows start and end are still invalid here; their texts go unused because withRange
    // is false.
    buildLayout(*this, *ppCheckInOutReport, *plCheckInOutReport, QLatin1String(texts.title),
                ReportTexts::ShortDateTime(start), ReportTexts::ShortDateTime(end), Range != cirAllRows);
    Preview(*ppCheckInOutReport, true);
}

void PrintCheckInOutReportAll(const QString &UserName, const QString &FacilityID) {
    runReport<cirAllRows>(UserName, FacilityID);
}

void PrintCheckInOutReportByCheckInTime(const QString &UserName, const QString &FacilityID) {
    runReport<cirByCheckInTime>(UserName, FacilityID);
}

void PrintCheckInOutReportByCheckOutTime(const QString &UserName, const QString &FacilityID) {
    runReport<cirByCheckOutTime>(UserName, FacilityID);
}
