/*
 * Lays out two housing reports over rows that the caller already holds; no query is run here. Each
 * Print method wraps the dataset in a pipeline, has the matching Build method make the report, and
 * previews it. Both builders describe their columns as a list of HousingCol, from which
 * housingColumns makes the page header captions and the detail texts. Those texts read the
 * pipeline while printing, so it must live at least as long as the report.
 */
#include "dmHousingRpts.h"
#include "platform/report/Report.h"

TdtmHousingRpts *dtmHousingRpts = nullptr;

TdtmHousingRpts::TdtmHousingRpts(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmHousingRpts"));
}

// Clears the global pointer only if it refers to this object, so destroying a second instance does
// not cut off the one in use. The constructor does not set the pointer; whoever creates the module
// has to.
TdtmHousingRpts::~TdtmHousingRpts() {
    if (dtmHousingRpts == this) dtmHousingRpts = nullptr;
}

namespace {

// One column: the name is the stem of the element names ("lbl" and "txt" are put before it), x and
// w serve caption and value alike, and text gets the value from the current row.
struct HousingCol {
    const char *name, *caption;
    double x, w;
    std::function<QString(const report::Pipeline &)> text;
};

// Captions in the page header and the row's texts in the detail, column by column.
void housingColumns(report::Report &rpt, report::Pipeline &pp, double captionTop,
                    const std::vector<HousingCol> &cols) {
    const double w = rpt.page.printableWidth();
    for (const HousingCol &c : cols)
        ReportLayout::Caption(rpt.pageHeader, QStringLiteral("lbl") + QLatin1String(c.name), c.x, captionTop,
                              c.w, QLatin1String(c.caption));
    // The line lies 4.2 below the top of the captions and the header ends at 5, so the height must
    // be set from captionTop too: the caller passes the heading's height plus 1.
    auto *line = rpt.pageHeader.add(report::ElementKind::Line, QStringLiteral("linCaptions"),
                                    {0, captionTop + 4.2, w, 0.6});
    line->penWidth = 0.3;
    rpt.pageHeader.height = captionTop + 5;
    // Rows have a fixed height and these texts are not set to stretch, so a column must be wide
    // enough for its value.
    rpt.detail.height = 4.6;
    for (const HousingCol &c : cols)
        ReportLayout::Text(rpt.detail, QStringLiteral("txt") + QLatin1String(c.name), c.x, 0.3, c.w,
                           [&pp, text = c.text] { return text(pp); });
}

// Trims the blanks that padded database fields carry, so joined texts have no gaps.
QString housingText(const report::Pipeline &p, const char *field) {
    return p.text(QLatin1String(field)).trimmed();
}

} // namespace

// Returns the report to the caller, who owns it; the pipeline stays the caller's and is only
// referred to.
std::unique_ptr<report::Report> TdtmHousingRpts::BuildHeadCountDiscrep(report::Pipeline &pp) {
    auto rpt = std::make_unique<report::Report>();
    rpt->name = QStringLiteral("rptHeadCountDiscrep");
    rpt->title = QStringLiteral("Head Count Discrepancy Report");
    rpt->pipeline = &pp;
    AddStandardFooter(*rpt);
    const double h = AddHeading(*rpt, rpt->pageHeader, rpt->title, &pp);
    // Each column starts where the one before it ends: 0 + 58 = 58, then 88, 124, 160 and 181,
    // ending at 203.2. Widening one means moving all those to its right.
    housingColumns(
        *rpt, pp, h + 1,
        {{"Name", "Name", 0, 58, [](const report::Pipeline &p) { return ReportTexts::InmateName(p); }},
         {"Cell", "Cell Assigned", 58, 30,
          [](const report::Pipeline &p) { return housingText(p, "CELLNO"); }},
         {"MNINo", "MNI No", 88, 36, [](const report::Pipeline &p) { return housingText(p, "KORVID"); }},
         {"BookNo", "Booking No", 124, 36,
          [](const report::Pipeline &p) { return housingText(p, "BOOKNO"); }},
         {"DOB", "DOB", 160, 21,
          [](const report::Pipeline &p) { return ReportTexts::ShortDate(p.value(QStringLiteral("DOB"))); }},
         {"BookDate", "Bookdate", 181, 22.2, [](const report::Pipeline &p) {
              return ReportTexts::ShortDate(p.value(QStringLiteral("BOOKDATE")));
          }}});
    return rpt;
}

// The rows are grouped by booking number, so they should arrive with each booking's rows together;
// a number that comes back later would start a new group. The columns run from 0 to 214 + 52.7 =
// 266.7, hence the landscape page.
std::unique_ptr<report::Report> TdtmHousingRpts::BuildLocationHistory(report::Pipeline &pp) {
    auto rpt = std::make_unique<report::Report>();
    rpt->name = QStringLiteral("rptLocationHistory");
    rpt->title = QStringLiteral("Inmate Location History");
    rpt->pipeline = &pp;
    SetLandscapeLetter(*rpt);
    AddStandardFooter(*rpt);
    const double h = AddHeading(*rpt, rpt->pageHeader, rpt->title, nullptr);
    // The booking: its name, book and MNI numbers.
    report::Group *booking = rpt->addGroup(QStringLiteral("BookNo"), &pp, QStringLiteral("BookNo"));
    report::Band &bh = booking->header;
    bh.height = 6;
    ReportLayout::Text(bh, QStringLiteral("txtName"), 0, 0.5, 90, [&pp] {
        return ReportTexts::InmateName(pp);
    })->font = ReportLayout::Font(true);
    ReportLayout::Text(bh, QStringLiteral("txtBookNo"), 95, 0.5, 60,
                       [&pp] { return QStringLiteral("Book No: ") + housingText(pp, "BookNo"); });
    ReportLayout::Text(bh, QStringLiteral("txtMNINo"), 160, 0.5, 60,
                       [&pp] { return QStringLiteral("MNI No: ") + housingText(pp, "MNINo"); });
    // Makes a column function that joins a date field and a time field. The field names are
    // captured as pointers, which works because the callers pass string literals. If one half is
    // empty, trimmed() takes away the blank left beside it.
    auto moment = [](const char *date, const char *time) {
        return [date, time](const report::Pipeline &p) {
            const QString d = ReportTexts::ShortDate(p.value(QLatin1String(date)));
            return (d + ' ' + ReportTexts::ShortTime(p.value(QLatin1String(time)))).trimmed();
        };
    };
    housingColumns(
        *rpt, pp, h + 1,
        {{"CheckOut", "Check Out", 0, 28, moment("CheckOutDate", "CheckOutTime")},
         {"CheckIn", "Check In", 28, 28, moment("CheckInDate", "CheckInTime")},
         {"Location", "Location", 56, 40,
          [](const report::Pipeline &p) { return housingText(p, "Location"); }},
         {"NextLocation", "Next Location", 96, 40,
          [](const report::Pipeline &p) { return housingText(p, "NextLocation"); }},
         {"Status", "Status", 136, 13, [](const report::Pipeline &p) { return housingText(p, "Status"); }},
         {"Active", "Active", 149, 13,
          [](const report::Pipeline &p) {
              return ReportTexts::IsTrue(p, QStringLiteral("Active")) ? QStringLiteral("Yes")
                                                                      : QStringLiteral("No");
          }},
         {"InOfficer", "Check In Officer", 162, 52,
          [](const report::Pipeline &p) {
              // Number and name are joined with a blank; when one is missing, the other prints
              // alone without a leading or trailing blank.
              return (housingText(p, "CheckInOfficerNo") + ' ' + housingText(p, "CheckInOfficerName"))
                  .trimmed();
          }},
         {"OutOfficer", "Check Out Officer", 214, 52.7, [](const report::Pipeline &p) {
              return (housingText(p, "CheckOutOfficerNo") + ' ' + housingText(p, "CheckOutOfficerName"))
                  .trimmed();
          }}});
    return rpt;
}

void TdtmHousingRpts::PrintHeadCountDiscrep(db::DataSet &rows) {
    // The pipeline is a local declared before the report is built. The report is a temporary that
    // ends with the Preview statement, so it is gone before the pipeline it refers to.
    report::Pipeline ppTarvex2(QStringLiteral("ppTarvex2"), &rows);
    Preview(*BuildHeadCountDiscrep(ppTarvex2));
}

void TdtmHousingRpts::PrintLocationHistory(db::DataSet &rows) {
    report::Pipeline ppInmateTracking(QStringLiteral("ppInmateTracking"), &rows);
    Preview(*BuildLocationHistory(ppInmateTracking));
}
