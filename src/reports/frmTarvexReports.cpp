/*
 * Builds the inmate listings, the warrant report, the head count and the inmate counts, and
 * previews them. PrintLayout takes a layout name, Build turns it into a fresh report through one
 * of the build methods, and the closures placed on its bands fetch their values from a pipeline of
 * this form as the bands print. The datasets come from dtmTarvex, the date range from
 * frmDateTimeEntry, and some titles and switches from members of the form. The query must be open
 * and those members set before Build, because several of them, and the sums of the booking date
 * count, are read while the layout is built.
 */
#include "frmTarvexReports.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/forms/frmDateTimeEntry.h"
#include "platform/db/DataSet.h"
#include "platform/report/Report.h"
#include <QCoreApplication>

// Null until JailReportForm creates the form, and null again after it is freed, so code that uses
// the pointer directly has to allow for null.
TfrmTarvexReports *frmTarvexReports = nullptr;

// Created on the first call and reused afterwards. The constructor takes its datasets from
// dtmTarvex at that moment, so dtmTarvex should exist before the first call.
TfrmTarvexReports &JailReportForm() {
    if (!frmTarvexReports) frmTarvexReports = new TfrmTarvexReports(QCoreApplication::instance());
    return *frmTarvexReports;
}

void FreeJailReportForm() {
    // The pointer is set to null before the destructor runs, so nothing can reach the
    // half-destroyed form through it. With no form this deletes null, which does nothing, and the
    // next JailReportForm creates a new one.
    delete std::exchange(frmTarvexReports, nullptr);
}

using report::ElementKind;
using report::Pipeline;

namespace JailReportTexts {

namespace {
// A column the dataset does not have reads as empty.
QString trimmedText(const Pipeline &p, const char *field) {
    // The field is looked up before its text is read, so one helper serves queries with different
    // column sets. A pipeline without a dataset also gives an empty text.
    return p.dataSet && p.dataSet->findField(QLatin1String(field)) ? p.text(QLatin1String(field)).trimmed() : QString();
}
bool isNullOrMissing(const Pipeline &p, const char *field) {
    // The order of the tests matters: the dataset is checked before it is searched for the field,
    // and the null test runs once the field is known to exist.
    return !p.dataSet || !p.dataSet->findField(QLatin1String(field)) || p.isNull(QLatin1String(field));
}
} // namespace

// The cell number without its last part: "A*B*12" gives "A*B". A number without a star gives an
// empty text, and an empty or blank one gives the message. Blanks count in the first test alone,
// since the cut is made on the text as it came.
QString CellPart(const QString &cellNo) {
    if (cellNo.trimmed().isEmpty()) return QStringLiteral("Cell not assigned.");
    const int star = cellNo.lastIndexOf(QLatin1Char('*'));
    return star < 0 ? QString() : cellNo.left(star);
}

// Joins the facility and those of the four parts that have a value, in this fixed order. Facility
// "F1", no tower, POD "B", floor "2" and cell "14" give "F1*B*2*14". Without a facility the text
// starts with a star, and with no values at all it is empty, which DetailCell relies on.
QString CellLocation(const Pipeline &p) {
    QString text = trimmedText(p, "FacilityID");
    for (const char *part : {"Tower", "POD", "Floor", "CfgCellNo"}) {
        const QString v = trimmedText(p, part);
        if (!v.isEmpty()) text += QLatin1Char('*') + v;
    }
    return text;
}

// The row's own cell number wins, cut by CellPart. Without one, an empty or "0" cell key means
// that no cell is assigned, and any other key has the location put together from its parts.
QString CellGroup(const Pipeline &p) {
    const QString cellNo = trimmedText(p, "CELLNO");
    if (!cellNo.isEmpty()) return CellPart(cellNo);
    const QString key = trimmedText(p, "CellKey");
    if (key.isEmpty() || key == QLatin1String("0")) return QStringLiteral("Cell not assigned.");
    return CellLocation(p);
}

// Tries three cases in order: a row with a cell number prints it whole and untrimmed, a row with a
// KORVID but no cell number prints the message, and a row with neither is described by its
// location and bed.
QString DetailCell(const Pipeline &p) {
    if (!isNullOrMissing(p, "CELLNO") && !p.text(QStringLiteral("CELLNO")).isEmpty()) return p.text(QStringLiteral("CELLNO"));
    if (!isNullOrMissing(p, "KORVID")) return QStringLiteral("Cell not assigned.");
    QString text = CellLocation(p);
    // An empty location stays empty instead of becoming a lone star. Otherwise the star is added
    // whether or not there is a bed: "F1*B" with bed "2" gives "F1*B*2", and without a bed
    // "F1*B*".
    if (!text.isEmpty()) {
        const QString bed = trimmedText(p, "BEDDESC");
        text += QLatin1Char('*') + bed;
    }
    return text;
}

// The message stands for a null POD. A POD that is an empty text but not null prints as empty, so
// the two cases look different in the dorm heading.
QString Pod(const Pipeline &p) {
    return p.isNull(QStringLiteral("POD"))
               ? QStringLiteral("These cells are not assigned to a dorm or a cell has not been assigned.")
               : p.text(QStringLiteral("POD"));
}

// Here too null is what becomes "N/A"; an empty description prints as empty.
QString Description(const Pipeline &p) {
    return p.isNull(QStringLiteral("CLASSCODEDESC")) ? QStringLiteral("N/A") : p.text(QStringLiteral("CLASSCODEDESC"));
}

QString Code(const Pipeline &p) {
    return p.isNull(QStringLiteral("CLASSCODE")) ? QStringLiteral("N/A") : p.text(QStringLiteral("CLASSCODE"));
}

// Looks the code up by exact, case-sensitive comparison, so "s" or a code padded with a blank ends
// as "N/A", as an unknown or empty code does. Several codes share one text ("2", "4", "S" and "6"
// all read "Served"), so the text cannot be turned back into its code.
QString WarrantStatus(const QString &code) {
    static const std::pair<const char *, const char *> statuses[] = {
        {"1", "Active"},      {"9", "Recalled"},
        {"2", "Served"},      {"4", "Served"},
        {"S", "Served"},      {"E", "Expired"},
        {"7", "Permanent Not Served"}, {"P", "Permanent Served"},
        {"8", "Recalled"},    {"N", "Temp Active Not Served"},
        {"D", "Temp Active Served"},   {"5", "Active"},
        {"B", "Recalled"},    {"6", "Served"},
        {"W", "Active"},      {"A", "Affidavit"},
        {"H", "On Hold"},     {"R", "Recalled"},
        {"Z", "Rejected By Supervisor"}, {"X", "Rejected/Unsigned By Judge"},
        {"J", "Sent To Judge"}};
    for (const auto &[c, text] : statuses)
        if (code == QLatin1String(c)) return QLatin1String(text);
    return QStringLiteral("N/A");
}

// The same exact lookup as WarrantStatus: "W" and "T" share a text, and a code outside the table
// gives "N/A".
QString ArrestType(const QString &code) {
    static const std::pair<const char *, const char *> types[] = {
        {"A", "Arrest Report"}, {"C", "Commitment"},    {"S", "Criminal Summons"},
        {"D", "Dvi"},           {"W", "Warrant/Ottic"}, {"T", "Warrant/Ottic"}};
    for (const auto &[c, text] : types)
        if (code == QLatin1String(c)) return QLatin1String(text);
    return QStringLiteral("N/A");
}

// Tests for an empty text without trimming, so a value made of blanks is returned as it is.
QString NotAvailableIfEmpty(const QString &text) {
    return text.isEmpty() ? QStringLiteral("N/A") : text;
}

// SplitDuration does the arithmetic and this writes the three parts without leading zeros: 1 day,
// 2 hours and 5 minutes read "1d 2h 5m".
QString Duration(double days) {
    int d = 0, h = 0, m = 0;
    SplitDuration(days, d, h, m);
    return QStringLiteral("%1d %2h %3m").arg(d).arg(h).arg(m);
}

QString DurationHours(double days) {
    int d = 0, h = 0, m = 0;
    SplitDuration(days, d, h, m);
    // The days are folded into the hours, which can therefore pass 24: 1 day, 2 hours and 5
    // minutes read "26h 5m".
    return QStringLiteral("%1h %2m").arg(d * 24 + h).arg(m);
}

} // namespace JailReportTexts

namespace {

// One column of a listing. The name is the suffix of both elements made from it, "lbl" for the
// caption and "txt" for the value, and later code finds or moves elements by those names. The text
// function is called when a row prints, not when the layout is built.
struct Col {
    const char *name, *caption;
    double x, w;
    std::function<QString()> text;
};

// Captions on `captions` from `top` (with a rule below) and the row's texts on the detail band.
double addColumns(report::Band &captions, double top, report::Band &detail, const std::vector<Col> &cols,
                  double width) {
    for (const Col &c : cols)
        ReportLayout::Caption(captions, QStringLiteral("lbl") + QLatin1String(c.name), c.x, top, c.w,
                              QLatin1String(c.caption));
    // The rule takes the space from top + 4.2 to top + 4.8, which is why the returned top + 5 is
    // just clear of it. Callers use that value as the height of the caption band: captions at 5.5
    // give a band of 10.5.
    auto *line = captions.add(ElementKind::Line, QStringLiteral("linCaptions"), {0, top + 4.2, width, 0.6});
    line->penWidth = 0.3;
    // This overwrites the height of the detail band. A caller that passes one band as both
    // captions and detail has to set its height again afterwards.
    detail.height = 4.6;
    // Only the columns of free text may outgrow their width; measuring every value would cost
    // long rosters their first page.
    static const QStringList wide = {"Name", "ClassDesc", "CellNo", "ServeBy", "WarStatus", "WarrantNo"};
    for (const Col &c : cols) {
        auto *t = ReportLayout::Text(detail, QStringLiteral("txt") + QLatin1String(c.name), c.x, 0.3, c.w, c.text);
        if (wide.contains(QLatin1String(c.name))) ReportLayout::ShrinkToFit(*t);
    }
    return top + 5;
}

// A counter of the records printed, reset after `group`'s footer (null: never).
report::Variable *counter(report::Report &rpt, const QString &name, report::Group *group) {
    // The counter starts at 0 and each calculation adds one. It counts rows whatever they hold, so
    // a row that prints an empty name counts too.
    auto *v = rpt.addVariable(name, group ? report::Variable::Reset::Group : report::Variable::Reset::Report, group);
    v->initial = 0;
    v->onCalc = [](report::Variable &var) { var.value = var.value.toInt() + 1; };
    return v;
}

// The element is returned so that the caller can go on setting it up, as the head count does with
// lookAhead.
report::Element *showVariable(report::Band &band, const QString &name, report::Variable *v, double x, double y,
                              double w = 20) {
    auto *e = band.add(ElementKind::Variable, name, {x, y, w, 4.5});
    e->variable = v;
    e->font = ReportLayout::Font(true);
    return e;
}

// A row without a last name prints an empty name instead of whatever InmateName makes of the
// remaining fields. The test does not trim.
QString activeName(const Pipeline &p) {
    return p.text(QStringLiteral("LNAME")).isEmpty() ? QString() : ReportTexts::InmateName(p);
}

// Takes a pointer to member, so one function serves the start and end dates and times. Called from
// the closures, it reads the prompt as it stands at print time, and gives an empty text when the
// prompt form does not exist.
QString promptText(QString TfrmDateTimeEntry::*field) {
    return frmDateTimeEntry ? frmDateTimeEntry->*field : QString();
}

} // namespace

// Both listing pipelines are given the same dataset, so the active and released layouts read
// whatever the caller has last opened on qryGeneric. Without dtmTarvex the pipelines are created
// with no dataset.
TfrmTarvexReports::TfrmTarvexReports(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("frmTarvexReports"));
    db::DataSet *generic = dtmTarvex ? dtmTarvex->qryGeneric : nullptr;
    ppTarvex2 = std::make_unique<Pipeline>(QStringLiteral("Tarvex2"), generic);
    dbpJailHistory = std::make_unique<Pipeline>(QStringLiteral("dbpJailHistory"), generic);
    ppHeadCount = std::make_unique<Pipeline>(QStringLiteral("HeadCount"), dtmTarvex ? dtmTarvex->qryHeadCount : nullptr);
    // Titles kept in members are read by each Build, so a text set on the form between two prints
    // shows from the next one on.
    lblByBookDateRelShort_ReportTitle = lblByBookDateRelShort_ReportHeader =
        QStringLiteral("Inactive Inmates By Booking Date/Time");
    ppLabel7 = QStringLiteral("Head Count Report");
}

TfrmTarvexReports::~TfrmTarvexReports() {
    // Clears the global pointer when the form is destroyed by some other way than
    // FreeJailReportForm, so that it does not dangle. The comparison leaves the pointer alone if
    // it refers to another instance.
    if (frmTarvexReports == this) frmTarvexReports = nullptr;
}

// Each call makes a new report that the caller owns; an unknown name gives null. The closures
// inside refer to this form and its pipelines, so the report must not outlive the form.
std::unique_ptr<report::Report> TfrmTarvexReports::Build(const QString &layout) {
    auto rpt = std::make_unique<report::Report>();
    rpt->name = layout;
    // The suffix chooses the variant: "rptInmFacilityRel" ends in "Rel" and builds the released
    // listing, "rptInmFacility" the active one.
    if (layout == QLatin1String("rptInmFacility") || layout == QLatin1String("rptInmFacilityRel"))
        buildFacility(*rpt, layout.endsWith(QLatin1String("Rel")));
    else if (layout == QLatin1String("rptBookDateShort") || layout == QLatin1String("rptBookDateRelShort"))
        buildBookDate(*rpt, layout == QLatin1String("rptBookDateRelShort"));
    else if (layout == QLatin1String("rptWarrant"))
        buildWarrant(*rpt);
    else if (layout == QLatin1String("rptHeadCount"))
        buildHeadCount(*rpt);
    else if (layout == QLatin1String("rptInmateCount"))
        buildInmateCount(*rpt);
    else if (layout == QLatin1String("rptInmateCountAsofDate"))
        buildInmateCountAsOf(*rpt);
    else
        return nullptr;
    return rpt;
}

void TfrmTarvexReports::PrintLayout(const QString &layout) {
    // Copied afresh for each print and before Build, so a change of user after the form was
    // created is picked up.
    xsTvxUserName = dtmTarvex ? dtmTarvex->xsTvxUserName : QString();
    std::unique_ptr<report::Report> rpt = Build(layout);
    // An unknown layout stops here with an exception, since Build returned null and the next line
    // dereferences the report.
    if (!rpt) throw std::runtime_error(("No layout " + layout).toStdString());
    // The report is a local object destroyed when this method returns, so Preview has to be
    // finished with it by then.
    Preview(*rpt);
}

// Returns the height at which the caller may continue below the heading. It also puts the standard
// footer in place, so a layout that adds to the page footer must do so after this call. Page
// orientation is set before it, as the landscape layouts do.
double TfrmTarvexReports::heading(report::Report &rpt, const QString &title, Pipeline *facility) {
    rpt.title = title;
    AddStandardFooter(rpt);
    return AddHeading(rpt, rpt.pageHeader, title, facility);
}

// "From:" date (and time) "To:" date (and time) of the range prompt, centred on the band.
void TfrmTarvexReports::rangeLine(report::Report &rpt, report::Band &band, double top, const QString &prefix,
                                  bool withTimes) {
    // Offsets are measured from the middle of the page. With a width of 200 the middle is 100:
    // "From:" starts at 38, its date at 49 and its time at 70, "To:" at 104, its date at 112 and
    // its time at 133.
    const double mid = rpt.page.printableWidth() / 2;
    ReportLayout::Caption(band, QStringLiteral("lbl") + prefix + QStringLiteral("From"), mid - 62, top, 11,
                          QStringLiteral("From:"));
    ReportLayout::Text(band, QStringLiteral("txt") + prefix + QStringLiteral("FromDate"), mid - 51, top, 20,
                       [] { return promptText(&TfrmDateTimeEntry::xsDateStart); });
    ReportLayout::Caption(band, QStringLiteral("lbl") + prefix + QStringLiteral("To"), mid + 4, top, 8,
                          QStringLiteral("To:"));
    ReportLayout::Text(band, QStringLiteral("txt") + prefix + QStringLiteral("ToDate"), mid + 12, top, 20,
                       [] { return promptText(&TfrmDateTimeEntry::xsDateEnd); });
    // Without times their places stay blank; the dates do not move.
    if (withTimes) {
        ReportLayout::Text(band, QStringLiteral("txt") + prefix + QStringLiteral("FromTime"), mid - 30, top, 14,
                           [] { return promptText(&TfrmDateTimeEntry::xsTimeStart); });
        ReportLayout::Text(band, QStringLiteral("txt") + prefix + QStringLiteral("ToTime"), mid + 33, top, 14,
                           [] { return promptText(&TfrmDateTimeEntry::xsTimeEnd); });
    }
}

void TfrmTarvexReports::buildFacility(report::Report &rpt, bool released) {
    // A reference to a pipeline owned by the form, not to a local. The closures below capture it
    // and run after this method has returned.
    Pipeline &pp = released ? *dbpJailHistory : *ppTarvex2;
    rpt.pipeline = &pp;
    const double w = rpt.page.printableWidth();
    const double h = heading(rpt, released ? QStringLiteral("Inactive Inmate Listing by Facility")
                                           : QStringLiteral("Active Inmate Listing by Facility"),
                             &pp);
    // "Total Inmates:" is the number of rows, left unset when there are none.
    ReportLayout::Caption(rpt.pageHeader, QStringLiteral("lblTotalInmates"), w - 45, h, 25,
                          QStringLiteral("Total Inmates:"));
    ReportLayout::Text(rpt.pageHeader, QStringLiteral("txtTotalInmates"), w - 20, h, 20, [&pp] {
        const int n = pp.dataSet ? pp.dataSet->recordCount() : 0;
        return n > 0 ? QString::number(n) : QString();
    });
    rpt.pageHeader.height = h + 5;

    // The dorm group encloses the cell group, and a new header starts when the value changes from
    // one row to the next. The query therefore has to be ordered by POD and then CELLKEY, or a
    // dorm would be split over several headings and counts.
    report::Group *dorm = rpt.addGroup(QStringLiteral("POD"), &pp, QStringLiteral("POD"));
    dorm->header.height = 6;
    ReportLayout::Caption(dorm->header, QStringLiteral("lblDorm"), 0, 1, 12, QStringLiteral("Dorm:"));
    ReportLayout::Text(dorm->header, QStringLiteral("txtDorm"), 12, 1, w - 12, [&pp] {
        return JailReportTexts::Pod(pp);
    })->font = ReportLayout::Font(true);
    report::Group *cell = rpt.addGroup(QStringLiteral("CELLKEY"), &pp, QStringLiteral("CELLKEY"));
    // The cell header also carries the column captions, so they are repeated for each cell. Its
    // text is the cell number up to the last star, while the detail row shows the assignment in
    // full.
    report::Band &ch = cell->header;
    ReportLayout::Caption(ch, QStringLiteral("lblCellNo"), 0, 0.5, 15, QStringLiteral("Cell No:"));
    ReportLayout::Text(ch, QStringLiteral("txtCellHeader"), 15, 0.5, 80,
                       [&pp] { return JailReportTexts::CellPart(pp.text(QStringLiteral("CELLNO"))); })
        ->font = ReportLayout::Font(true);
    // Makes a closure for one column. It keeps the bare pointer to the name, so it must be given a
    // string that lives as long as the report, such as the literals used here.
    const auto text = [&pp](const char *f) { return [&pp, f] { return pp.text(QLatin1String(f)); }; };
    // Captions start at 5.5, under the cell line, so the header becomes 10.5 high. The last
    // column's two closures have different types, and the conversion to std::function lets the
    // conditional choose between them.
    ch.height = addColumns(
        ch, 5.5, rpt.detail,
        {{"Name", "Name", 0, 48, [&pp] { return activeName(pp); }},
         {"BookNo", "Booking No", 48, 30, text("BOOKNO")},
         {"MNINo", "MNI No", 78, 30, text("KORVID")},
         {"ClassDesc", "Classification", 108, 33, [&pp] { return JailReportTexts::Description(pp); }},
         {"Sex", "Gender", 141, 11.5, text("SEX")},
         {"Race", "Race", 152.5, 9, text("RACE")},
         {"Age", "Age", 161.5, 7.5, text("AGE")},
         {"CellNo", "Cell Assigned", 169, 34.2,
          released ? std::function<QString()>(text("CELLNO"))
                   : std::function<QString()>([&pp] { return ReportTexts::Cell(pp); })}},
        w);
    // The dorm counter starts again after each dorm footer, while the running one carries on to
    // the summary. Dorms of 3 and 4 rows print 3 and 4, then 7 at the end.
    report::Variable *inDorm = counter(rpt, QStringLiteral("varDormCount"), dorm);
    report::Variable *running = counter(rpt, QStringLiteral("varRunningCount"), nullptr);
    const QString caption = released ? QStringLiteral("Inmates Released:") : QStringLiteral("Inmates In Dorm:");
    dorm->footer.height = 6;
    ReportLayout::Caption(dorm->footer, QStringLiteral("lblDormCount"), 0, 1, 32, caption);
    showVariable(dorm->footer, QStringLiteral("varDormCountText"), inDorm, 32, 1);
    rpt.summary.height = 7;
    ReportLayout::Caption(rpt.summary, QStringLiteral("lblRunningCount"), 0, 2, 32,
                          released ? QStringLiteral("Inmates Released:") : QStringLiteral("Inmates In Jail:"));
    showVariable(rpt.summary, QStringLiteral("varRunningCountText"), running, 32, 2);
}

void TfrmTarvexReports::buildBookDate(report::Report &rpt, bool released) {
    Pipeline &pp = released ? *dbpJailHistory : *ppTarvex2;
    rpt.pipeline = &pp;
    // Must come before the width is read and the heading is laid out, since both depend on the
    // page's orientation.
    SetLandscapeLetter(rpt);
    const double w = rpt.page.printableWidth();
    const QString title = released ? lblByBookDateRelShort_ReportTitle : QStringLiteral("Active Inmates By Booking Date/Time");
    const double h = heading(rpt, title, &pp);
    // The report's own title and the heading printed on the page come from two members and may
    // differ. The heading is found by the name "lblTitle", which must exist because the result is
    // used unchecked.
    if (released) rpt.pageHeader.find(QStringLiteral("lblTitle"))->text = lblByBookDateRelShort_ReportHeader;
    rangeLine(rpt, rpt.pageHeader, h, QString(), true);
    rpt.pageHeader.height = h + 5.5;

    // No field name is given, since the key function below decides where a group starts.
    report::Group *day = rpt.addGroup(QStringLiteral("BOOKDATE"), &pp, QString());
    // The time of day is dropped, so bookings at 08:10 and 21:45 on one day share a group. The
    // rows must arrive in order of booking date for each date to appear once. A null date gives an
    // invalid date as its key.
    day->key = [&pp] { return QVariant(pp.value(QStringLiteral("BOOKDATE")).toDateTime().date()); };
    report::Band &dh = day->header;
    ReportLayout::Caption(dh, QStringLiteral("lblBookDate"), 0, 1, 25, QStringLiteral("Booking Date:"));
    ReportLayout::Text(dh, QStringLiteral("txtBookDate"), 25, 1, 30, [&pp] {
        return ReportTexts::ShortDate(pp.value(QStringLiteral("BOOKDATE")));
    })->font = ReportLayout::Font(true);
    const auto text = [&pp](const char *f) { return [&pp, f] { return pp.text(QLatin1String(f)); }; };
    // Columns are placed by their x and not by their order here. "Cell Assigned" ends at 219 and
    // "Book Time" starts at 248; the gap between them is filled by the release date, added below
    // for the released listing.
    std::vector<Col> cols = {
        {"Name", "Name", 0, 56, [&pp, released] { return released ? ReportTexts::InmateName(pp) : activeName(pp); }},
        {"BookNo", "Booking No", 56, 30, text("BOOKNO")},
        {"MNINo", "MNI No", 86, 30, text("KORVID")},
        {"ClassDesc", "Classification", 116, 38, [&pp] { return JailReportTexts::Description(pp); }},
        {"Sex", "Gender", 154, 12, text("SEX")},
        {"Race", "Race", 166, 9, text("RACE")},
        {"Age", "Age", 175, 8, text("AGE")},
        {"CellNo", "Cell Assigned", 183, 36,
         released ? std::function<QString()>(text("CELLNO"))
                  : std::function<QString()>([&pp] { return ReportTexts::Cell(pp); })},
        {"BookTime", "Book Time", 248, 18.7, [&pp] { return ReportTexts::ShortTime(pp.value(QStringLiteral("BOOKTIME"))); }}};
    if (released)
        cols.push_back({"RelDate", "Release Date", 220, 27,
                        [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("RELDATE"))); }});
    dh.height = addColumns(dh, 6, rpt.detail, cols, w);
    if (released) {
        // A booking marked as current prints its name in italics.
        report::Element *name = rpt.detail.find(QStringLiteral("txtName"));
        // The existing text function is copied before it is replaced. Calling it through the
        // element inside the new one would make the function call itself without end.
        auto get = name->onGetText;
        name->onGetText = [&pp, get](report::Element &e, QString &t) {
            get(e, t);
            // The same element prints every row, so the italics are set or cleared each time;
            // setting them alone would leave them on for the rows that follow. The field is looked
            // up first because the query may lack it.
            e.font.setItalic(pp.dataSet->findField(QStringLiteral("IsActiveInmate")) &&
                             pp.text(QStringLiteral("IsActiveInmate")).trimmed() == QLatin1String("1"));
        };
    }
    // Each date counts its own bookings.
    report::Variable *booked = counter(rpt, QStringLiteral("varBookedCount"), day);
    // The footer closes each booking date with that date's count, which then starts again from 0.
    day->footer.height = 6;
    ReportLayout::Caption(day->footer, QStringLiteral("lblBooked"), 0, 1, 30, QStringLiteral("Inmates Booked:"));
    showVariable(day->footer, QStringLiteral("varBookedText"), booked, 30, 1);
}

// Three levels: a booking line, the cases under it and the warrants under each case. Rows have to
// be ordered by BOOKNO and then CASENO, or a booking or case would be headed more than once.
void TfrmTarvexReports::buildWarrant(report::Report &rpt) {
    Pipeline &pp = *ppTarvex2;
    rpt.pipeline = &pp;
    SetLandscapeLetter(rpt);
    const double w = rpt.page.printableWidth();
    const double h = heading(rpt, QStringLiteral("Warrant Report"), &pp);
    // Uses the same offsets as rangeLine, but with the element names that the beforePrint handler
    // below looks up. A renamed element has to be renamed there too.
    ReportLayout::Caption(rpt.pageHeader, QStringLiteral("lblFromDateTime"), w / 2 - 62, h, 11, QStringLiteral("From:"));
    ReportLayout::Caption(rpt.pageHeader, QStringLiteral("lblToDateTime"), w / 2 + 4, h, 8, QStringLiteral("To:"));
    // Makes a closure for one field of the prompt; the field is read when the header prints.
    const auto prompt = [](QString TfrmDateTimeEntry::*f) { return [f] { return promptText(f); }; };
    ReportLayout::Text(rpt.pageHeader, QStringLiteral("dbFromDate"), w / 2 - 51, h, 20, prompt(&TfrmDateTimeEntry::xsDateStart));
    ReportLayout::Text(rpt.pageHeader, QStringLiteral("dbFromTime"), w / 2 - 30, h, 14, prompt(&TfrmDateTimeEntry::xsTimeStart));
    ReportLayout::Text(rpt.pageHeader, QStringLiteral("dbToDate"), w / 2 + 12, h, 20, prompt(&TfrmDateTimeEntry::xsDateEnd));
    ReportLayout::Text(rpt.pageHeader, QStringLiteral("dbToTime"), w / 2 + 33, h, 14, prompt(&TfrmDateTimeEntry::xsTimeEnd));
    rpt.pageHeader.height = h + 5.5;
    // The range labels show only when the user entered a range.
    rpt.pageHeader.beforePrint = [this](report::Band &b) {
        // The switch is read as each page header prints, so it must keep its value until the
        // preview is done. Hidden labels leave their line blank, because the band keeps its
        // height.
        for (const char *n : {"lblFromDateTime", "lblToDateTime", "dbFromDate", "dbToDate", "dbFromTime", "dbToTime"})
            b.find(QLatin1String(n))->visible = xbUseInputDateRange;
    };

    // Values are trimmed here, unlike in the two listings above, whose columns print the field
    // text as it is.
    const auto text = [&pp](const char *f) { return [&pp, f] { return pp.text(QLatin1String(f)).trimmed(); }; };
    const auto date = [&pp](const char *f) { return [&pp, f] { return ReportTexts::ShortDate(pp.value(QLatin1String(f))); }; };
    const auto time = [&pp](const char *f) { return [&pp, f] { return ReportTexts::ShortTime(pp.value(QLatin1String(f))); }; };
    report::Group *booking = rpt.addGroup(QStringLiteral("BOOKNO"), &pp, QStringLiteral("BOOKNO"));
    report::Band &bh = booking->header;
    // The booking header is passed as both caption band and detail band, so captions and values
    // land in one band that prints once per booking. Captions sit at 1, the rule at 5.2, and the
    // values at 0.3, over the captions, until the loop below moves them to 6.3.
    bh.height = addColumns(bh, 1, bh,
                           {{"Name", "Name", 0, 60, [&pp] { return activeName(pp); }},
                            {"MNINo", "MNI No", 60, 30, text("KORVID")},
                            {"BookNo", "Booking No", 90, 30, text("BOOKNO")},
                            {"Race", "Race", 120, 10, text("RACE")},
                            {"Sex", "Gender", 130, 13, text("SEX")},
                            {"Age", "Age", 143, 9, text("AGE")},
                            {"DOB", "DOB", 152, 22, date("DOB")},
                            {"BookDate", "Book Date", 174, 22, date("BOOKDATE")},
                            {"BookTime", "Book Time", 196, 18, time("BOOKTIME")}},
                           w);
    // The detail texts of the booking line sit below its captions.
    for (auto &e : bh.elements)
        if (e->name.startsWith(QLatin1String("txt"))) e->rect.moveTop(6.3);
    // Replaces the 6 returned by addColumns, which covers the captions and rule but not the values
    // now starting at 6.3.
    bh.height = 11.5;
    for (auto &e : bh.elements)
        if (e->name.startsWith(QLatin1String("txt"))) e->font = ReportLayout::Font(true);

    report::Group *kase = rpt.addGroup(QStringLiteral("CASENO"), &pp, QStringLiteral("CASENO"));
    report::Band &ch = kase->header;
    // The case line is indented by 8 and the warrant lines by 16, which shows the nesting on
    // paper. Positions on each line are counted from its indent, so changing this value moves the
    // whole case line.
    const double x0 = 8;
    ch.height = 5;
    ReportLayout::Caption(ch, QStringLiteral("lblCaseNo"), x0, 0.5, 15, QStringLiteral("Case No:"));
    ReportLayout::Text(ch, QStringLiteral("txtCaseNo"), x0 + 15, 0.5, 27, text("CASENO"));
    ReportLayout::Caption(ch, QStringLiteral("lblArrDate"), x0 + 43, 0.5, 20, QStringLiteral("Arrest Date:"));
    ReportLayout::Text(ch, QStringLiteral("txtArrDate"), x0 + 63, 0.5, 20, date("ARR_DATE"));
    ReportLayout::Text(ch, QStringLiteral("txtArrTime"), x0 + 83, 0.5, 13, time("ARR_TIME"));
    ReportLayout::Caption(ch, QStringLiteral("lblArrOff"), x0 + 97, 0.5, 27, QStringLiteral("Arresting Officer:"));
    ReportLayout::Text(ch, QStringLiteral("txtArrOffName"), x0 + 124, 0.5, 50, text("ARROFFNAME"));
    ReportLayout::Text(ch, QStringLiteral("txtArrOffNo"), x0 + 174, 0.5, 22, text("ARROFFNO"));
    ReportLayout::Caption(ch, QStringLiteral("lblAgency"), x0 + 197, 0.5, 14, QStringLiteral("Agency:"));
    ReportLayout::Text(ch, QStringLiteral("txtAgency"), x0 + 211, 0.5, 47, text("AGENCY"));

    const double xd = 16;
    report::Band &d = rpt.detail;
    // These captions go into the case header at 5.5, under the case line, so they are repeated for
    // each case and the header becomes 10.5 high. The values print on the detail band, one line
    // per warrant. An empty number or server, or a code outside the tables, reads "N/A".
    std::vector<Col> cols = {
        {"WarrantNo", "Warrant No", xd, 34, [&pp] { return JailReportTexts::NotAvailableIfEmpty(pp.text(QStringLiteral("WARRANTNO"))); }},
        {"ArrestNo", "Arrest No", xd + 34, 30, [&pp] { return JailReportTexts::NotAvailableIfEmpty(pp.text(QStringLiteral("ARRESTNO"))); }},
        {"ServeBy", "Served By", xd + 64, 50, [&pp] { return JailReportTexts::NotAvailableIfEmpty(pp.text(QStringLiteral("SERVEBY"))); }},
        {"ArrestType", "Type", xd + 114, 30, [&pp] { return JailReportTexts::ArrestType(pp.text(QStringLiteral("ARRESTTYPE"))); }},
        {"WarStatus", "Status", xd + 144, 42, [&pp] { return JailReportTexts::WarrantStatus(pp.text(QStringLiteral("WARSTATUS"))); }},
        {"ReportDate", "Report Date", xd + 186, 22, date("REPORTDATE")},
        {"ReportTime", "Report Time", xd + 208, 20, time("REPORTTIME")}};
    // Captions of the warrant lines under each case.
    ch.height = addColumns(ch, 5.5, d, cols, w);
}

void TfrmTarvexReports::buildHeadCount(report::Report &rpt) {
    Pipeline &pp = *ppHeadCount;
    rpt.pipeline = &pp;
    SetLandscapeLetter(rpt);
    const double w = rpt.page.printableWidth();
    // The title is taken from the member as the layout is built, so it must be set before Build.
    // No facility pipeline is passed.
    const double h = heading(rpt, ppLabel7, nullptr);
    ReportLayout::Caption(rpt.pageHeader, QStringLiteral("pplblHCFrom"), w / 2 - 40, h, 11, QStringLiteral("From:"));
    ReportLayout::Text(rpt.pageHeader, QStringLiteral("pplblFromDate"), w / 2 - 29, h, 22,
                       [] { return promptText(&TfrmDateTimeEntry::xsDateStart); });
    ReportLayout::Caption(rpt.pageHeader, QStringLiteral("pplblHCTo"), w / 2 + 4, h, 8, QStringLiteral("To:"));
    ReportLayout::Text(rpt.pageHeader, QStringLiteral("pplblToDate"), w / 2 + 12, h, 22,
                       [] { return promptText(&TfrmDateTimeEntry::xsDateEnd); });
    // The switch is read once, while building, unlike the warrant report's, which is read as pages
    // print. Changing it after Build has no effect on this report.
    for (const char *n : {"pplblHCFrom", "pplblFromDate", "pplblHCTo", "pplblToDate"})
        rpt.pageHeader.find(QLatin1String(n))->visible = HeadCountRangeShown;
    rpt.pageHeader.height = h + 5.5;

    report::Group *age = rpt.addGroup(QStringLiteral("Juvenile"), &pp, QString());
    // Groups by the result of IsTrue and not by the raw field, so different stored values that it
    // judges alike stay together. The header text uses the same test and so agrees with the
    // grouping. Rows need to be ordered by this, then by status and sex.
    age->key = [&pp] { return QVariant(ReportTexts::IsTrue(pp, QStringLiteral("JUVENILE"))); };
    age->header.height = 7;
    ReportLayout::Text(age->header, QStringLiteral("txtAgeCategory"), 0, 1, 60, [&pp] {
        return ReportTexts::IsTrue(pp, QStringLiteral("JUVENILE")) ? QStringLiteral("Juveniles") : QStringLiteral("Adults");
    })->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    report::Group *status = rpt.addGroup(QStringLiteral("Status"), &pp, QStringLiteral("STATUS"));
    report::Band &sh = status->header;
    ReportLayout::Caption(sh, QStringLiteral("lblStatus"), 4, 0.5, 14, QStringLiteral("Status:"));
    ReportLayout::Text(sh, QStringLiteral("txtStatus"), 18, 0.5, 120, [&pp] {
        // The outer trim removes the two separating blanks when one part is missing: code "A"
        // without a description gives "A", and a description alone starts at the left edge.
        return (pp.text(QStringLiteral("STATUS")).trimmed() + QStringLiteral("  ") +
                pp.text(QStringLiteral("STATUSDESC")).trimmed())
            .trimmed();
    })->font = ReportLayout::Font(true);
    report::Group *sex = rpt.addGroup(QStringLiteral("Sex"), &pp, QStringLiteral("SEX"));
    // This group prints no heading. It exists for its footer, where the count of each sex within a
    // status appears.
    sex->header.height = 0;
    const auto text = [&pp](const char *f) { return [&pp, f] { return pp.text(QLatin1String(f)).trimmed(); }; };
    // Captions are repeated under each status, whose header becomes 10.5 high. For the cell and
    // trusty columns it is null that gives the replacement text; an empty value prints as empty.
    sh.height = addColumns(
        sh, 5.5, rpt.detail,
        {{"CellNo", "Cell", 4, 36,
          [&pp] { return pp.isNull(QStringLiteral("CELLNO")) ? QStringLiteral("Cell not assigned.") : pp.text(QStringLiteral("CELLNO")); }},
         {"BookNo", "Booking No", 40, 30, text("BOOKNO")},
         {"Name", "Name", 70, 52,
          [&pp] {
              return FormatPersonName(pp.text(QStringLiteral("FNAME")).trimmed(), pp.text(QStringLiteral("MNAME")).trimmed(),
                                      pp.text(QStringLiteral("LNAME")).trimmed(), QString(), 0);
          }},
         {"MNINo", "MNI No", 122, 30, text("KORVID")},
         {"ClassCode", "Class", 152, 13, text("CLASSCODE")},
         {"ClassDesc", "Description", 165, 34, text("CLASSCODEDESC")},
         {"WorkRelType", "Work Release", 199, 22, text("WORKRELTYPE")},
         {"Trusty", "Trusty", 221, 14,
          [&pp] { return pp.isNull(QStringLiteral("TRUSTYSTATUS")) ? QStringLiteral("N/A") : pp.text(QStringLiteral("TRUSTYSTATUS")); }},
         {"Age", "Age", 235, 9, text("AGE")},
         {"Sex", "Sex", 244, 9, text("SEX")},
         {"Race", "Race", 253, 13.7, text("RACE")}},
        w);
    // The four counters add each record; each is reset after its group's footer, the total never
    // within a print.
    report::Variable *sexCount = counter(rpt, QStringLiteral("varHDSexCount"), sex);
    report::Variable *ageCount = counter(rpt, QStringLiteral("varHDAgeCount"), age);
    report::Variable *statusCount = counter(rpt, QStringLiteral("varHDStatusCount"), status);
    report::Variable *total = counter(rpt, QStringLiteral("varHDTotalInmates"), nullptr);
    // Gives the three footers one shape, with the count 28 to the right of its caption. The name
    // becomes part of both element names and so must differ between footers.
    const auto footer = [](report::Band &b, const QString &name, const QString &caption, report::Variable *v, double x) {
        b.height = 5.5;
        ReportLayout::Caption(b, QStringLiteral("lbl") + name, x, 0.5, 28, caption);
        showVariable(b, QStringLiteral("var") + name + QStringLiteral("Text"), v, x + 28, 0.5);
    };
    // Footers print from the innermost group outwards, and each wider group starts further left:
    // 160, 110, 60. With 2 males and 3 females in a status, the gender counts are 2 and 3 and the
    // status count is 5.
    footer(sex->footer, QStringLiteral("GenderCount"), QStringLiteral("Gender Count:"), sexCount, 160);
    footer(status->footer, QStringLiteral("StatusCount"), QStringLiteral("Status Count:"), statusCount, 110);
    // "Total Count:" is the total of one age category, adults or juveniles. The count of the whole
    // report is in the page footer below.
    footer(age->footer, QStringLiteral("TotalCount"), QStringLiteral("Total Count:"), ageCount, 60);
    report::Band &pf = rpt.pageFooter;
    // The line is added under what heading already put in the footer, so the height has to be read
    // after that call. The band then grows by 5 to hold it.
    const double fy = pf.height;
    ReportLayout::Caption(pf, QStringLiteral("lblTotalInmateCount"), 0, fy, 35, QStringLiteral("Total Inmate Count :"));
    // The whole count on every page: a count so far reads as the total on all pages but the last.
    showVariable(pf, QStringLiteral("varTotalInmateCountText"), total, 35, fy)->lookAhead = true;
    pf.height = fy + 5;
}

void TfrmTarvexReports::buildInmateCount(report::Report &rpt) {
    Pipeline &pp = *ppTarvex2;
    rpt.pipeline = &pp;
    const double w = rpt.page.printableWidth();
    const double h = heading(rpt, QStringLiteral("Inmate Count By Booking Date"), nullptr);
    rangeLine(rpt, rpt.pageHeader, h, QString(), true);
    // The grand sums of the three columns, known before the first page.
    const auto sum = [&pp](const char *f) {
        // Runs through the rows at build time, so the query must be open and complete before
        // Build; rows loaded later would print but be missing from the totals. A null count adds
        // 0, and without a dataset the sum is 0.
        qint64 s = 0;
        if (pp.dataSet)
            for (int r = 0; r < pp.dataSet->recordCount(); ++r)
                s += pp.dataSet->valueAt(r, pp.dataSet->fieldByName(QLatin1String(f))->index()).toLongLong();
        return s;
    };
    const qint64 male = sum("Male"), female = sum("Female"), unknown = sum("Unknown");
    const double t = h + 6;
    struct Total {
        const char *name, *caption;
        qint64 value;
    };
    // Booked is the sum of the three columns and not a field of its own, so the four figures agree
    // by construction.
    const Total totals[] = {{"TotalBooked", "Total Inmates Booked:", male + female + unknown},
                            {"TotalMales", "Total Males:", male},
                            {"TotalFemales", "Total Females:", female},
                            {"TotalUnknown", "Total Unknown:", unknown}};
    double x = 0;
    for (const Total &tt : totals) {
        ReportLayout::Caption(rpt.pageHeader, QStringLiteral("lbl") + QLatin1String(tt.name), x, t, 33, QLatin1String(tt.caption));
        // The value is copied into the closure because the array of totals is gone by the time the
        // header prints.
        ReportLayout::Text(rpt.pageHeader, QStringLiteral("txt") + QLatin1String(tt.name), x + 33, t, 14,
                           [v = tt.value] { return QString::number(v); });
        // Caption and figure take 33 + 14 = 47, which leaves a gap of 4 before the next total. The
        // fourth starts at 153 and ends at 200.
        x += 51;
    }
    // Three columns of booking dates across the page.
    rpt.columns = 3;
    // The five detail columns take 22 + 16 + 9 + 9 + 9 = 65, so a third of the page must be at
    // least that wide or neighbouring columns would overlap.
    const double cw = w / 3;
    // Reads a count from the current row at print time; a null count becomes 0.
    const auto num = [&pp](const char *f) { return pp.value(QLatin1String(f)).toLongLong(); };
    // The page header spans the whole page, so its captions are placed once for each of the three
    // columns, with 1, 2 or 3 added to the name. The offsets and widths must match those of the
    // detail texts below, which are measured from the start of their own column.
    for (int c = 0; c < 3; ++c) {
        const double cx = c * cw;
        const QString n = QString::number(c + 1);
        for (const auto &[name, caption, dx, ww] :
             {std::tuple{"BookDate", "Booking Date", 0.0, 22.0}, {"Booked", "# Booked", 22.0, 16.0},
              {"M", "M", 38.0, 9.0}, {"F", "F", 47.0, 9.0}, {"U", "U", 56.0, 9.0}})
            ReportLayout::Caption(rpt.pageHeader, QStringLiteral("lbl") + QLatin1String(name) + n, cx + dx, t + 6, ww,
                                  QLatin1String(caption));
    }
    // Sits 4.2 below the captions, the same distance addColumns uses, and crosses all three
    // columns.
    auto *line = rpt.pageHeader.add(ElementKind::Line, QStringLiteral("linCaptions"), {0, t + 10.2, w, 0.6});
    line->penWidth = 0.3;
    rpt.pageHeader.height = t + 11;
    report::Band &d = rpt.detail;
    d.height = 4.6;
    ReportLayout::Text(d, QStringLiteral("txtBookDate"), 0, 0.3, 22, [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("BookDate"))); });
    // Adds the row's three counts in the same way as the totals: 5 males, 2 females and 1 unknown
    // print as 8.
    ReportLayout::Text(d, QStringLiteral("txtBooked"), 22, 0.3, 16,
                       [num] { return QString::number(num("Male") + num("Female") + num("Unknown")); });
    ReportLayout::Text(d, QStringLiteral("txtMale"), 38, 0.3, 9, [num] { return QString::number(num("Male")); });
    ReportLayout::Text(d, QStringLiteral("txtFemale"), 47, 0.3, 9, [num] { return QString::number(num("Female")); });
    ReportLayout::Text(d, QStringLiteral("txtUnknown"), 56, 0.3, 9, [num] { return QString::number(num("Unknown")); });
    rpt.summary.height = 7;
    ReportLayout::Caption(rpt.summary, QStringLiteral("lblTotal"), 0, 2, 12, QStringLiteral("Total:"));
    // The summary prints the sums taken at build time, so it agrees with the page header. Its
    // offsets repeat those of the detail columns, and the closures copy the numbers because the
    // locals are gone when it prints.
    ReportLayout::Text(rpt.summary, QStringLiteral("txtTotalAll"), 22, 2, 16, [=] { return QString::number(male + female + unknown); })->font = ReportLayout::Font(true);
    ReportLayout::Text(rpt.summary, QStringLiteral("txtTotalMale"), 38, 2, 9, [=] { return QString::number(male); })->font = ReportLayout::Font(true);
    ReportLayout::Text(rpt.summary, QStringLiteral("txtTotalFemale"), 47, 2, 9, [=] { return QString::number(female); })->font = ReportLayout::Font(true);
    ReportLayout::Text(rpt.summary, QStringLiteral("txtTotalUnknown"), 56, 2, 9, [=] { return QString::number(unknown); })->font = ReportLayout::Font(true);
}

void TfrmTarvexReports::buildInmateCountAsOf(report::Report &rpt) {
    Pipeline &pp = *ppTarvex2;
    rpt.pipeline = &pp;
    const double w = rpt.page.printableWidth();
    // The title comes from the member as the layout is built, so the caller sets it before Build.
    const double h = heading(rpt, pplblAsofCount, nullptr);
    // Once renamed, the heading can no longer be found as "lblTitle" in this layout.
    rpt.pageHeader.find(QStringLiteral("lblTitle"))->name = QStringLiteral("pplblAsofCount");
    ReportLayout::Caption(rpt.pageHeader, QStringLiteral("lblTotal"), w - 35, h, 12, QStringLiteral("Total:"));
    // The number of rows is read when the header prints. An empty result shows 0 here, whereas the
    // facility listing leaves its total blank.
    ReportLayout::Text(rpt.pageHeader, QStringLiteral("txtTotal"), w - 23, h, 23,
                       [&pp] { return QString::number(pp.dataSet ? pp.dataSet->recordCount() : 0); });
    rpt.pageHeader.height = h + 5;
    rpt.columns = 2;
    // The group's widths are measured within one of the two columns. With a page width of 200 a
    // column is 100: the name takes 0 to 38, the booking number 38 to 68 and the MNI number 68 to
    // 98, where the rule also ends, leaving 2 before the next column.
    const double cw = w / 2;
    report::Group *sex = rpt.addGroup(QStringLiteral("SEX"), &pp, QStringLiteral("SEX"));
    report::Band &gh = sex->header;
    ReportLayout::Text(gh, QStringLiteral("txtGender"), 0, 1, 40, [&pp] {
        // A null sex is headed "U"; an empty text that is not null gives an empty heading. The
        // rows have to be ordered by SEX for each value to have one group and one count.
        return pp.isNull(QStringLiteral("SEX")) ? QStringLiteral("U") : pp.text(QStringLiteral("SEX"));
    })->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    const auto text = [&pp](const char *f) { return [&pp, f] { return pp.text(QLatin1String(f)).trimmed(); }; };
    gh.height = addColumns(gh, 6, rpt.detail,
                           {{"Name", "Name", 0, cw - 62, [&pp] { return activeName(pp); }},
                            {"BookNo", "Booking #", cw - 62, 30, text("BOOKNO")},
                            {"MNINo", "MNI No", cw - 32, 30, text("KORVID")}},
                           cw - 2);
    // Starts again after each footer, so the gender counts add up to the total in the page header.
    report::Variable *inGender = counter(rpt, QStringLiteral("varGenderCount"), sex);
    sex->footer.height = 6;
    ReportLayout::Caption(sex->footer, QStringLiteral("lblGenderCount"), 0, 1, 35, QStringLiteral("Total Gender Count:"));
    showVariable(sex->footer, QStringLiteral("varGenderCountText"), inGender, 35, 1);
}
