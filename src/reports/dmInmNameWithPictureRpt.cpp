/*
 * Builds and previews two reports from the booking tables: a roster with photographs for a booking
 * date/time range, and a list of one facility's inmates with their education level. The roster
 * runs from the range prompt through the facility and checked-out questions to PrintRoster, which
 * opens a row query and a count query built from the same conditions. Both reports read rows
 * through pipelines while the preview walks them, so the queries have to stay open until Preview
 * returns. Each print builds a fresh report object, while the queries and pipelines live as long
 * as the module.
 */
#include "dmInmNameWithPictureRpt.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

// Neither constructor stores its object here, so both pointers stay null until they are assigned
// from outside.
TdtmInmNameWithPictureRpt *dtmInmNameWithPictureRpt = nullptr;
TdtmEducationLevelRpt *dtmEducationLevelRpt = nullptr;

namespace {

// The table and presence part: released bookings, or current ones (optionally only present).
QString pictureRosterFrom(bool released, bool includeCheckedOut) {
    // Both branches end inside a WHERE clause, so callers can append any number of " AND ..."
    // pieces. The includeCheckedOut answer has no effect on released bookings.
    if (released) return QStringLiteral(" FROM TVXHISTO  (READUNCOMMITTED) WHERE NAMERELEAS = 1");
    // "1 = 1" keeps the clause valid when no presence test follows. That test names NULL
    // separately because in SQL a NULL never equals 0, and such bookings would otherwise drop out
    // of the current roster.
    return QStringLiteral(" FROM TARVEX  (READUNCOMMITTED) WHERE 1 = 1 ") +
           (includeCheckedOut ? QString() : QStringLiteral(" AND (NAMERELEAS = 0 or NAMERELEAS IS NULL) "));
}

// The booking moment (date and time columns together) within the range, both ends included.
const char *const kBookedInRange = " AND (dbo.fnkvx_DateTime(BOOKDATE, BOOKTIME) BETWEEN :RangeStart AND :RangeEnd)";

} // namespace

// Only creates the queries and the pipelines over them; the SQL text is set anew on each print
// because it depends on the choices made.
TdtmInmNameWithPictureRpt::TdtmInmNameWithPictureRpt(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmInmNameWithPictureRpt"));
    qryInmates = NewModuleQuery(this, "qryInmates", dbJail);
    qryInmateCount = NewModuleQuery(this, "qryInmateCount", dbJail);
    ppTarvex = std::make_unique<report::Pipeline>(QStringLiteral("ppTarvex"), qryInmates);
    ppInmateCount = std::make_unique<report::Pipeline>(QStringLiteral("ppInmateCount"), qryInmateCount);
}

// Defined here, where Report.h is included, because the header only forward-declares the types
// held by the unique_ptr members and deleting them needs the full types.
TdtmInmNameWithPictureRpt::~TdtmInmNameWithPictureRpt() = default;

// The prompt fills the four range members, which PrintRoster reads later. Calling
// PrintRosterWithPictures directly therefore reuses whatever range those members hold.
void TdtmInmNameWithPictureRpt::AskRangeAndPrint() {
    if (!AskDateTimeRange(xsDateStart, xsTimeStart, xsDateEnd, xsTimeEnd)) return;
    PrintRosterWithPictures();
}

void TdtmInmNameWithPictureRpt::PrintRosterWithPictures() {
    ui::setScreenCursor(Qt::WaitCursor);
    db::Params params;
    // The condition holds placeholders and params receives their values, so the two must be passed
    // on together. Without a configuration module the condition is empty and every facility is
    // listed.
    const QString condition = dtmJAILCFG ? dtmJAILCFG->CreateFacilityString(params) : QString();
    const bool include = ui::MessageBox::confirm(QStringLiteral("Include checked out inmates?"));
    PrintRoster(condition, params, include);
}

void TdtmInmNameWithPictureRpt::PrintRoster(const QString &FacilityCondition, const db::Params &FacilityParams,
                                            bool IncludeCheckedOut) {
    ui::setScreenCursor(Qt::WaitCursor);
    xsTvxUserName = xsUserName;
    const QDateTime start = RangeMoment(xsDateStart, xsTimeStart, false);
    const QDateTime end = RangeMoment(xsDateEnd, xsTimeEnd, true);
    // The range is checked before either query is touched; an unusable start or end means no
    // report.
    if (!start.isValid() || !end.isValid()) return;
    const QString from = pictureRosterFrom(xbInActive, IncludeCheckedOut);
    qryInmates->close();
    // The layout below and its text helpers fetch columns by name, so a column they use must be in
    // this list. FACICODE and BOOKDATE must lead the ORDER BY because groups break when a value
    // changes from one row to the next; otherwise a facility or day would be split into several
    // groups.
    qryInmates->setSql(QStringLiteral("SELECT LNAME, FNAME, MNAME, TITLE, BOOKNO, KORVID, BOOKDATE, BOOKTIME, CELLKEY, "
                                      "FACICODE, DOB, TRUSTYSTATUS, CLASSCODE, CELLNO, RELDEMANDAGNCYDESC, FACILITY, "
                                      "HOLD, INMPICTURE") +
                       from + QStringLiteral(" &MacroFacilityString") + QLatin1String(kBookedInRange) +
                       QStringLiteral(" ORDER BY FACICODE, BOOKDATE, LNAME, FNAME, MNAME"));
    // Replaces the macro in the SQL text and supplies the facility values, so it has to come after
    // setSql and before open.
    TdtmJAILCFG::SetFacilityCondition(*qryInmates, QStringLiteral("MacroFacilityString"), FacilityCondition,
                                      FacilityParams);
    qryInmates->setParam(QStringLiteral("RangeStart"), start);
    qryInmates->setParam(QStringLiteral("RangeEnd"), end);
    qryInmates->open();
    qryInmateCount->close();
    // Counts per facility with the same presence and range conditions but no facility condition.
    // The extra rows do no harm, as the link on FACICODE picks the matching one: if A has 12
    // bookings and B has 7 and only A was chosen, both counts are fetched and A's pages show 12.
    qryInmateCount->setSql(QStringLiteral("SELECT FACICODE, Count(*) AS InmCount") + from +
                           QLatin1String(kBookedInRange) + QStringLiteral(" GROUP BY FACICODE"));
    qryInmateCount->setParam(QStringLiteral("RangeStart"), start);
    qryInmateCount->setParam(QStringLiteral("RangeEnd"), end);
    qryInmateCount->open();
    // Runs on every way out from here on, the early return and exceptions included. Being a local
    // object, it closes the queries only after Preview has returned.
    struct Close {
        TdtmInmNameWithPictureRpt *m;
        ~Close() {
            m->qryInmates->close();
            m->qryInmateCount->close();
            ui::setScreenCursor(Qt::ArrowCursor);
        }
    } close{this};
    if (qryInmates->isEmpty()) return; // nothing booked in the range: no print, no message
    WriteReportsTransLog({}, {}, {}, QStringLiteral("Inmate Reports, By Name, Specify Date/Time Range with Picture"),
                         QStringLiteral("TARVEX"), etPrint);
    // Makes the count pipeline follow the roster row by facility, so InmCount is the total of the
    // facility being printed.
    ppInmateCount->setMaster(ppTarvex.get(), QStringLiteral("FACICODE"), QStringLiteral("FACICODE"));

    report::Pipeline &pp = *ppTarvex;
    report::Pipeline &count = *ppInmateCount;
    // Replaces the report of the previous run; adding to the old one would double its bands and
    // groups.
    rptInmDateRange = std::make_unique<report::Report>();
    report::Report &rpt = *rptInmDateRange;
    rpt.name = QStringLiteral("rptInmDateRange");
    rpt.pipeline = &pp;
    rpt.title = QStringLiteral("Inmate Roster with Date/Time Range");
    const double w = rpt.page.printableWidth();
    report::Band &ph = rpt.pageHeader;
    // AddHeading returns the height it used, and the total and range line is placed just below it.
    const double h = AddHeading(rpt, ph, rpt.title, &pp);
    ReportLayout::Caption(ph, QStringLiteral("lblTotalInmates"), 0, h + 0.5, 24, QStringLiteral("Total Inmates: "));
    // Bound to the count pipeline, unlike the other data elements of this report.
    auto *total = ph.addField(QStringLiteral("txtInmCount"), {24, h + 0.5, 20, 4}, QStringLiteral("InmCount"), &count);
    total->font = ReportLayout::Font(true);
    // Copies of the prompt's texts go into the callbacks, so the header shows the range as entered
    // even if the members change afterwards.
    const QString fromText = xsDateStart + ' ' + xsTimeStart, toText = xsDateEnd + ' ' + xsTimeEnd;
    ReportLayout::Caption(ph, QStringLiteral("lblFrom"), w - 95, h + 0.5, 10, QStringLiteral("From:"));
    ReportLayout::Text(ph, QStringLiteral("txtFrom"), w - 85, h + 0.5, 35, [fromText] { return fromText; });
    ReportLayout::Caption(ph, QStringLiteral("lblTo"), w - 48, h + 0.5, 7, QStringLiteral("To:"));
    ReportLayout::Text(ph, QStringLiteral("txtTo"), w - 41, h + 0.5, 35, [toText] { return toText; });
    ph.height = h + 6;
    AddStandardFooter(rpt);

    report::Group *faci = rpt.addGroup(QStringLiteral("Facility"), &pp, QStringLiteral("FACICODE"));
    // With a new page per facility, a page never mixes two of them and the total in the page
    // header fits everything below it.
    faci->newPage = true;
    report::Group *day = rpt.addGroup(QStringLiteral("BookDate"), &pp, QString());
    // Groups by calendar day, not by the raw column value: rows with 08:10 and 22:40 of one day in
    // BOOKDATE share a group. The facility group, added first, is the outer one.
    day->key = [&pp] { return QVariant(pp.value(QStringLiteral("BOOKDATE")).toDateTime().date()); };
    day->keepTogether = true;
    ReportLayout::Caption(day->header, QStringLiteral("lblBookingDate"), 0, 1, 24, QStringLiteral("Booking Date:"));
    ReportLayout::Text(day->header, QStringLiteral("txtBookingDate"), 24, 1, 30,
                       [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("BOOKDATE"))); })
        ->font = ReportLayout::Font(true);
    day->header.height = 6;
    // CELLNO is not part of the sort order, so this group breaks whenever neighbouring rows
    // differ: cells A1, B2, A1 in name order give three groups.
    report::Group *cell = rpt.addGroup(QStringLiteral("CellNo"), &pp, QStringLiteral("CELLNO"));
    cell->keepTogether = true;

    report::Band &d = rpt.detail;
    auto *pic = d.add(report::ElementKind::Image, QStringLiteral("imgInmPicture"), {0, 1, 30, 36});
    pic->field = QStringLiteral("INMPICTURE");
    // Captions run from 34 to 72, right of the 30 wide picture, and values start at 72.
    const double cx = 34, vx = 72;
    double y = 1;
    // Adds one caption and value pair at the current y and moves y down by 4.3, so the order of
    // the calls is the order on paper. It captures locals by reference and may only be used while
    // the layout is being built; the text functions outlive it, but they refer to the pipeline
    // owned by the module.
    const auto line = [&](const char *name, const char *caption, std::function<QString()> text) {
        ReportLayout::Caption(d, QStringLiteral("lbl") + QLatin1String(name), cx, y, vx - cx, QLatin1String(caption));
        ReportLayout::ShrinkToFit(
            *ReportLayout::Text(d, QStringLiteral("txt") + QLatin1String(name), vx, y, 75, std::move(text)));
        y += 4.3;
    };
    line("Name", "Name:", [&pp] { return ReportTexts::InmateName(pp); });
    line("Korvid", "MNI No:", [&pp] { return pp.text(QStringLiteral("KORVID")); });
    line("BookNo", "Booking No:", [&pp] { return pp.text(QStringLiteral("BOOKNO")); });
    auto *bar = d.add(report::ElementKind::Barcode, QStringLiteral("bcBookNo"), {vx, y, 50, 9});
    bar->field = QStringLiteral("BOOKNO");
    // The bar code is 9 high; stepping 10 leaves a gap of 1 before the next line.
    y += 10;
    line("CellNo", "Cell Assigned:", [&pp] { return ReportTexts::Cell(pp); });
    line("DOB", "DOB:", [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("DOB"))); });
    line("TrustyStatus", "Trusty Status:", [&pp] { return ReportTexts::OrNotAvailable(pp, QStringLiteral("TRUSTYSTATUS")); });
    line("ClassCode", "Classification Code:", [&pp] { return pp.text(QStringLiteral("CLASSCODE")); });
    line("DemandAgency", "Demanding Agency:", [&pp] { return pp.text(QStringLiteral("RELDEMANDAGNCYDESC")); });
    // Starts at 152, clear of the value column, which ends at 72 + 75 = 147.
    auto *hold = d.add(report::ElementKind::CheckBox, QStringLiteral("chkHold"), {vx + 80, 1, 3.6, 3.6});
    hold->field = QStringLiteral("HOLD");
    ReportLayout::Caption(d, QStringLiteral("lblHold"), vx + 85, 1, 12, QStringLiteral("HOLD"));
    // Three lines, the bar code and five lines bring y to 1 + 12.9 + 10 + 21.5 = 45.4, so the band
    // is 46.4 high. The floor of 38 keeps room for the picture, which ends at 37, should lines be
    // removed.
    d.height = std::max(y, 38.0) + 1;
    Preview(rpt);
}

TdtmEducationLevelRpt::TdtmEducationLevelRpt(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmEducationLevelRpt"));
    qryLevel = NewModuleQuery(this, "qryLevel", dbJail);
    ppEducationLevel = std::make_unique<report::Pipeline>(QStringLiteral("ppEducationLevel"), qryLevel);
}

TdtmEducationLevelRpt::~TdtmEducationLevelRpt() = default;

// Lists the bookings of the single facility in xsFacilityID. Standard exceptions end here: they
// are logged and shown to the user, not passed to the caller.
void TdtmEducationLevelRpt::PrintEducation(const QString &TableName) {
    try {
        // The booking table comes from a fixed pair; anything else is the current one.
        const QString table = TableName.trimmed().compare(QLatin1String("TVXHISTO"), Qt::CaseInsensitive) == 0
                                  ? QStringLiteral("TVXHISTO")
                                  : QStringLiteral("TARVEX");
        qryLevel->close();
        // A table name cannot be a query parameter, so it is joined into the text; the choice
        // above limits it to two literals. " tvxhisto " selects TVXHISTO, an empty name TARVEX.
        qryLevel->setSql(QStringLiteral("SELECT BookNo, KORVID, LName, FName, MName, Sex, Race, CellNo, Title, Facility, "
                                        "EducationLevel FROM ") +
                         table + QStringLiteral(" WHERE FACICODE = :FACICODE ORDER BY LName, FName, EducationLevel, Sex"));
        qryLevel->setParam(QStringLiteral("FACICODE"), xsFacilityID);
        qryLevel->open();
        WriteTransLog(qryJailTransLog, UserTransEvent(xsTvxUserName, {}, {}, {}, QStringLiteral("TARVEX"),
                                                      QStringLiteral("Tarvex Module"),
                                                      QStringLiteral("Misc Reports, Education Level Report"), etPrint));
        report::Pipeline &pp = *ppEducationLevel;
        rptEducationLevel = std::make_unique<report::Report>();
        report::Report &rpt = *rptEducationLevel;
        rpt.name = QStringLiteral("rptEducationLevel");
        rpt.pipeline = &pp;
        rpt.title = QStringLiteral("Inmate Education Level Report");
        xsTvxUserName = xsTvxUserName.trimmed();
        // The full heading goes into the title band here, not into the page header as in the
        // roster.
        rpt.titleBand.height = AddHeading(rpt, rpt.titleBand, rpt.title, &pp) + 2;
        AddRepeatedTitle(rpt);
        rpt.pageHeader.printOnFirstPage = true;
        AddStandardFooter(rpt);
        // A new group whenever the level differs from the previous row's (rows in name order).
        report::Group *level = rpt.addGroup(QStringLiteral("EducationLevel"), &pp, QStringLiteral("EducationLevel"));
        // Levels 12, 12, 10, 12 in consecutive rows print three of these headers.
        ReportLayout::Caption(level->header, QStringLiteral("lblHighestGrade"), 0, 1, 42,
                              QStringLiteral("Highest Grade Completed:"));
        ReportLayout::Text(level->header, QStringLiteral("txtEducationLevel"), 42, 1, 100,
                           [&pp] { return pp.text(QStringLiteral("EducationLevel")); })
            ->font = ReportLayout::Font(true);
        level->header.height = 6;
        report::Band &d = rpt.detail;
        // The value starts where its caption ends: Name has its caption at 4 to 16 and its value
        // at 16 to 86, short of the next column at 90. When changing a width, check it against the
        // next x.
        const auto pair = [&d](const char *name, const char *caption, double x, double y, double capW, double valW,
                               std::function<QString()> text) {
            ReportLayout::Caption(d, QStringLiteral("lbl") + QLatin1String(name), x, y, capW, QLatin1String(caption));
            ReportLayout::ShrinkToFit(*ReportLayout::Text(d, QStringLiteral("txt") + QLatin1String(name), x + capW, y,
                                                          valW, std::move(text)));
        };
        pair("Name", "Name:", 4, 0.3, 12, 70, [&pp] { return ReportTexts::InmateName(pp); });
        pair("Korvid", "MNI No:", 90, 0.3, 15, 30, [&pp] { return pp.text(QStringLiteral("KORVID")); });
        pair("BookNo", "Booking No:", 140, 0.3, 21, 35, [&pp] { return pp.text(QStringLiteral("BOOKNO")); });
        pair("CellNo", "Cell Assigned:", 4, 4.6, 25, 57, [&pp] { return ReportTexts::Cell(pp); });
        pair("Race", "Race:", 90, 4.6, 12, 20, [&pp] { return pp.text(QStringLiteral("RACE")); });
        pair("Sex", "Gender:", 140, 4.6, 15, 20, [&pp] { return pp.text(QStringLiteral("SEX")); });
        d.height = 9.5;
        Preview(rpt);
    } catch (const std::exception &e) {
        LogError(QStringLiteral("N/A"),
                 QString::fromUtf8(e.what()) + QStringLiteral(" / procedure : TdtmEducationLevelRpt.PrintEducation"));
        // Restores the arrow before the message box waits for the user.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TdtmEducationLevelRpt.PrintEducation"));
    }
    // Reached after success and after a handled exception alike, once the preview no longer needs
    // the rows.
    qryLevel->close();
}
