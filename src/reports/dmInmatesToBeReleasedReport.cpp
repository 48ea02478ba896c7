/*
 * Prints the short list of inmates still held who are due for release within a range of days, and
 * supplies the heading and the case joins that the long report also uses.
 * InmatesToBeReleasedReport asks for the range, creates the module, binds and opens one query,
 * fills the texts and previews the matching layout. Each mode has its own query, pipeline and
 * builder, and the three must be chosen together. The builders copy the module's texts into the
 * heading, so these have to be set first.
 */
#include "dmInmatesToBeReleasedReport.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/frmDateRangeEntry.h"
#include "foundation/signin/SealedCases.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

// Filled by InmatesToBeReleasedReport for the length of one run.
TdtmInmatesToBeReleasedReport *dtmInmatesToBeReleasedReport = nullptr;

namespace {

// Present inmates of the facility whose latest estimated case end falls on a day of the range,
// one row per case. Cases sealed from the officer take no part, in the latest end as in the rows.
QString basedOnEstimatedTime() {
    // Beside the facility and the two days, the text carries the visibility condition twice
    // through the shared joins, so the caller must bind that as well. Maximum is reduced to its
    // day for the comparison, which keeps the whole end day inside the range; bookings whose
    // Maximum is null fail the test and are left out.
    return QStringLiteral(
               "SELECT T.FName, T.LName, T.MName, T.Title, T.BookNo, T.BookDate, T.CellNo, "
               "T.InmateReleaseTime, "
               "T.Race, T.Sex, T.DOB, T.Height, T.Weight, T.Hair, T.Facicode, T.NameReleas, T.Juvenile, "
               "T.InmPicture, C.CaseNo, C.CourtCaseNum, C.CaseStartTime, C.CaseEndTime, "
               "C.CaseEstimatedEndTime, "
               "M.Maximum FROM TARVEX T (READUNCOMMITTED) ") +
           LatestEstimatedCaseEnd() +
           QStringLiteral(" WHERE T.FaciCode = :FACICODE AND (T.NameReleas = 0 OR T.NameReleas IS NULL) "
                          "AND dbo.JustTheDate(M.Maximum) BETWEEN :MaxDate AND :MaxDate2 "
                          "ORDER BY M.Maximum, T.LName, T.FName, T.BookNo, C.CaseNo");
}

QString shortText(const report::Pipeline &p, const char *f) {
    return p.text(QLatin1String(f)).trimmed();
}

} // namespace

// M has one row per booking, and its inner join removes bookings without a visible case. C then
// repeats the booking for each visible case. With cases estimated to end on 3 May and 9 May, both
// rows carry 9 May, so a range of 1 to 5 May does not list the booking. The condition must be the
// same for X and C, or the latest end could come from a case that the rows leave out. Passing both
// texts in one arg call keeps a percent sign in the first from being taken as a placeholder.
QString LatestEstimatedCaseEnd() {
    return QStringLiteral(
               "INNER JOIN (SELECT X.BookNo, MAX(X.CaseEstimatedEndTime) AS Maximum FROM TVXCASE X "
               "(READUNCOMMITTED) WHERE %1 GROUP BY X.BookNo) M ON M.BookNo = T.BookNo LEFT OUTER JOIN "
               "TVXCASE C (READUNCOMMITTED) ON C.BookNo = T.BookNo AND %2")
        .arg(sealedcases::CaseVisible(QStringLiteral("X")), sealedcases::CaseVisible(QStringLiteral("C")));
}

TdtmInmatesToBeReleasedReport::TdtmInmatesToBeReleasedReport(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmInmatesToBeReleasedReport"));
    // Reads bookings alone, so there is one row per booking and no visibility condition to bind.
    // It compares the stored time itself and excludes the upper bound, so the caller has to pass
    // the day after the last one wanted. The sort starts with the day, which the day group in
    // BuildToBeRel relies on.
    qryAdultInmatesToBeReleased = NewModuleQuery(
        this, "qryAdultInmatesToBeReleased", dbJail,
        QStringLiteral("SELECT FName, LName, MName, Title, Race, Sex, DOB, BookNo, BookDate, CellNo, InmateReleaseTime, "
                       "dbo.JustTheDate(InmateReleaseTime) AS InmateReleaseDate FROM TARVEX (READUNCOMMITTED) WHERE "
                       "FaciCode = :FACICODE AND (NameReleas = 0 OR NameReleas IS NULL) AND InmateReleaseTime >= "
                       ":InmateReleaseTime AND InmateReleaseTime < :InmateReleaseTime2 ORDER BY InmateReleaseDate, "
                       "LName, FName, BookNo"));
    qryBasedOnEstimatedTime = NewModuleQuery(this, "qryBasedOnEstimatedTime", dbJail, basedOnEstimatedTime());
    ppAdultInmatesToBeReleased =
        std::make_unique<report::Pipeline>(QStringLiteral("ppAdultInmatesToBeReleased"), qryAdultInmatesToBeReleased);
    ppBasedOnEstimatedTime =
        std::make_unique<report::Pipeline>(QStringLiteral("ppBasedOnEstimatedTime"), qryBasedOnEstimatedTime);
}

TdtmInmatesToBeReleasedReport::~TdtmInmatesToBeReleasedReport() {
    // Leaves the global alone if it points to another instance, or is already null because the
    // caller's guard emptied it.
    if (dtmInmatesToBeReleasedReport == this) dtmInmatesToBeReleasedReport = nullptr;
}

double AddToBeReleasedHeading(TKvxReportModule &module, report::Report &rpt, const QString &agency,
                              const QString &title, const QString &basis, const QString &dateStart,
                              const QString &dateEnd, const QString &facility) {
    rpt.title = title;
    module.AddStandardFooter(rpt);
    report::Band &b = rpt.titleBand;
    // AddHeading answers the height it has used, and the rows below are placed from there. With h
    // = 20 they stand at 20, 25 and 30.5, and the band ends at 37.
    double h = module.AddHeading(rpt, b, title, nullptr);
    // Has to follow AddHeading, because the label is looked up by name in the band and used at
    // once.
    b.find(QStringLiteral("lblAgencyName"))->text = agency;
    const double w = rpt.page.printableWidth();
    // Leaves 30 free on both sides, so the text sits in the middle whatever the page width.
    auto centred = [&](const char *name, const QString &t, double y) {
        auto *l = b.addLabel(QLatin1String(name), {30, y, w - 60, 5}, t);
        l->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
        l->alignment = Qt::AlignCenter;
        return l;
    };
    centred("lbBasedOnType", basis, h);
    centred("lbFacility", facility, h + 5);
    // The range line is laid out around the middle: From and its date take w/2 - 45 to w/2 - 6, To
    // and its date w/2 + 4 to w/2 + 40.
    ReportLayout::Caption(b, QStringLiteral("lblFrom"), w / 2 - 45, h + 10.5, 11, QStringLiteral("From:"));
    // The date is captured by copy, since the function is kept in the report and may run after the
    // caller's string is gone.
    ReportLayout::Text(b, QStringLiteral("txtDateStart"), w / 2 - 34, h + 10.5, 28, [dateStart] { return dateStart; });
    ReportLayout::Caption(b, QStringLiteral("lblTo"), w / 2 + 4, h + 10.5, 8, QStringLiteral("To:"));
    ReportLayout::Text(b, QStringLiteral("txtDateEnd"), w / 2 + 12, h + 10.5, 28, [dateEnd] { return dateEnd; });
    b.height = h + 17;
    return b.height;
}

// Lays out the release-time list with one detail line per booking under a heading for each day.
// The report's functions refer to the module's pipeline, so the module must live longer than the
// report.
std::unique_ptr<report::Report> TdtmInmatesToBeReleasedReport::BuildToBeRel() {
    xsTvxUserName = TvxUserName;
    auto rpt = std::make_unique<report::Report>();
    rpt->name = QStringLiteral("rptToBeRel");
    report::Pipeline &pp = *ppAdultInmatesToBeReleased;
    rpt->pipeline = &pp;
    AddToBeReleasedHeading(*this, *rpt, PrimaryAgencyName, QStringLiteral("Inmates to be Released"),
                           QStringLiteral("Based on Case End Time"), DateStart, DateEnd, lbFacility);
    report::Group *day = rpt->addGroup(QStringLiteral("InmateReleaseDate"), &pp, QString());
    // The group is given no field name and breaks on this key, the calendar day.
    day->key = [&pp] { return QVariant(pp.value(QStringLiteral("InmateReleaseDate")).toDateTime().date()); };
    report::Band &dh = day->header;
    ReportLayout::Caption(dh, QStringLiteral("lblReleaseDate"), 0, 1, 24, QStringLiteral("Release Date:"));
    ReportLayout::Text(dh, QStringLiteral("txtReleaseDate"), 24, 1, 30, [&pp] {
        return ReportTexts::ShortDate(pp.value(QStringLiteral("InmateReleaseDate")));
    })->font = ReportLayout::Font(true);
    // One table places both the caption in the day header and the value in the detail band, so a
    // column cannot drift from its heading.
    struct Col {
        const char *name, *caption;
        double x, w;
        std::function<QString()> get;
    };
    // Every column starts where the one before ends: 0 + 26 = 26, 26 + 21 = 47, and so on up to
    // 182 + 21.2 = 203.2. Changing one width means moving the columns to its right.
    const std::vector<Col> cols = {
        {"BookNo", "Booking No", 0, 26, [&pp] { return shortText(pp, "BookNo"); }},
        {"BookDate", "Booking Date", 26, 21, [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("BookDate"))); }},
        {"CellNo", "Cell", 47, 32,
         [&pp] { return pp.isNull(QStringLiteral("CellNo")) ? QStringLiteral("Cell not assigned.") : shortText(pp, "CellNo"); }},
        {"ReleaseTime", "Release Time", 79, 30,
         [&pp] { return ReportTexts::ShortDateTime(pp.value(QStringLiteral("InmateReleaseTime"))); }},
        {"Name", "Name", 109, 55, [&pp] { return ReportTexts::InmateName(pp); }},
        {"Race", "Race", 164, 9, [&pp] { return shortText(pp, "Race"); }},
        {"Sex", "Sex", 173, 9, [&pp] { return shortText(pp, "Sex"); }},
        {"DOB", "DOB", 182, 21.2, [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("DOB"))); }}};
    rpt->detail.height = 4.6;
    for (const Col &c : cols) {
        ReportLayout::Caption(dh, QStringLiteral("lbl") + QLatin1String(c.name), c.x, 6.5, c.w, QLatin1String(c.caption));
        ReportLayout::ShrinkToFit(*ReportLayout::Text(rpt->detail, QStringLiteral("txt") + QLatin1String(c.name), c.x,
                                                      0.3, c.w, c.get));
    }
    dh.height = 11.5;
    return rpt;
}

// The query returns a row for each case, yet the list shows bookings: the values stand in the
// header of the BookNo group, not in the detail band.
std::unique_ptr<report::Report> TdtmInmatesToBeReleasedReport::BuildToBeRelEstimated() {
    xsTvxUserName = TvxUserName;
    auto rpt = std::make_unique<report::Report>();
    rpt->name = QStringLiteral("rptToBeRelEstimated");
    report::Pipeline &pp = *ppBasedOnEstimatedTime;
    rpt->pipeline = &pp;
    AddToBeReleasedHeading(*this, *rpt, PrimaryAgencyName, QStringLiteral("Inmates to be Released"),
                           QStringLiteral("Based on Case Estimated End Time"), DateStart, DateEnd, lbFacility);
    report::Group *day = rpt->addGroup(QStringLiteral("Maximum"), &pp, QString());
    // Maximum holds a time, and the key keeps only its day; otherwise two ends on one day would
    // open two groups.
    day->key = [&pp] { return QVariant(pp.value(QStringLiteral("Maximum")).toDateTime().date()); };
    report::Band &dh = day->header;
    ReportLayout::Caption(dh, QStringLiteral("lblReleaseDate"), 0, 1, 38, QStringLiteral("Estimated Release Date:"));
    ReportLayout::Text(dh, QStringLiteral("txtReleaseDate"), 38, 1, 30, [&pp] {
        return ReportTexts::ShortDate(pp.value(QStringLiteral("Maximum")));
    })->font = ReportLayout::Font(true);
    // The first entry fixes the types for the whole list, so its numbers need their decimal point:
    // written as 0 and 30 they would be int, and the later 43.2 would become 43. The positions and
    // widths are repeated by hand in the booking band below and must be changed in both places.
    for (const auto &[name, caption, x, w] :
         {std::tuple{"BookNo", "Booking No", 0.0, 30.0}, {"Name", "Name", 30.0, 60.0}, {"CellNo", "Cell", 90.0, 40.0},
          {"BookDate", "Booking Date", 130.0, 30.0}, {"ReleaseTime", "Release Time", 160.0, 43.2}})
        ReportLayout::Caption(dh, QStringLiteral("lbl") + QLatin1String(name), x, 6.5, w, QLatin1String(caption));
    dh.height = 11.5;
    // One line per booking, whatever the number of its cases.
    report::Group *booking = rpt->addGroup(QStringLiteral("BookNo"), &pp, QStringLiteral("BookNo"));
    report::Band &bh = booking->header;
    bh.height = 4.6;
    ReportLayout::Text(bh, QStringLiteral("txtBookNo"), 0, 0.3, 30, [&pp] { return shortText(pp, "BookNo"); });
    ReportLayout::Text(bh, QStringLiteral("txtName"), 30, 0.3, 60, [&pp] { return ReportTexts::InmateName(pp); });
    ReportLayout::Text(bh, QStringLiteral("txtCellNo"), 90, 0.3, 40, [&pp] {
        return pp.isNull(QStringLiteral("CellNo")) ? QStringLiteral("Cell not assigned.") : shortText(pp, "CellNo");
    });
    ReportLayout::Text(bh, QStringLiteral("txtBookDate"), 130, 0.3, 30,
                       [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("BookDate"))); });
    ReportLayout::Text(bh, QStringLiteral("txtReleaseTime"), 160, 0.3, 43.2,
                       [&pp] { return ReportTexts::ShortDateTime(pp.value(QStringLiteral("InmateReleaseTime"))); });
    // Runs after the last value is added, because it reaches just the elements already in the
    // band.
    for (auto &e : bh.elements) ReportLayout::ShrinkToFit(*e);
    // With no height the detail band takes no room, so further cases of a booking add no lines.
    rpt->detail.height = 0;
    return rpt;
}

void InmatesToBeReleasedReport(bool bCaseEstimatedEndTime) {
    try {
        QDate start, end;
        // Anything other than 1 leaves before the module is created.
        if (EnterDateRange(QStringLiteral("InmatesToBeReleased"), QStringLiteral("Enter date range for report."), start,
                           end) != 1)
            return;
        // Deletes the module however the function ends. It is declared before the module is made,
        // so an exception while binding or opening is covered as well.
        struct Free {
            ~Free() { delete std::exchange(dtmInmatesToBeReleasedReport, nullptr); }
        } free;
        dtmInmatesToBeReleasedReport = new TdtmInmatesToBeReleasedReport();
        TdtmInmatesToBeReleasedReport &m = *dtmInmatesToBeReleasedReport;
        TKvxMSQuery *q = bCaseEstimatedEndTime ? m.qryBasedOnEstimatedTime : m.qryAdultInmatesToBeReleased;
        // Destroyed before Free, because it is declared later: the query closes first, then its
        // module goes.
        struct Close {
            TKvxMSQuery *q;
            ~Close() { q->close(); }
        } close{q};
        q->close();
        q->setParam(QStringLiteral("FACICODE"), dtmTarvex->xsFacilityID.trimmed());
        // The parameter names differ between the two statements, and the visibility condition
        // occurs in the estimated one alone.
        if (bCaseEstimatedEndTime) {
            q->setParam(QStringLiteral("MaxDate"), start);
            q->setParam(QStringLiteral("MaxDate2"), end);
            sealedcases::Bind(*q, ReportUserSeesSealed());
        } else {
            // Before the day after the end: the whole end day is inside.
            q->setParam(QStringLiteral("InmateReleaseTime"), start);
            // A range ending on 5 June passes 6 June at midnight, so a release at 23:30 on 5 June
            // is still below the bound and one at midnight on 6 June is not.
            q->setParam(QStringLiteral("InmateReleaseTime2"), end.addDays(1));
        }
        q->open();
        // An empty result ends the run before the log entry is written.
        if (q->isEmpty()) {
            ui::MessageBox::information(bCaseEstimatedEndTime
                                            ? QStringLiteral("No inmates are to be released within specified date range.")
                                            : QStringLiteral("There are no inmates to be released."));
            return;
        }
        m.TvxUserName = dtmTarvex->xsTvxUserName;
        m.PrimaryAgencyName = GetAgencyInfo(QStringLiteral("NAME")).trimmed();
        m.DateStart = ReportTexts::ShortDate(start.startOfDay());
        m.DateEnd = ReportTexts::ShortDate(end.startOfDay());
        m.lbFacility = dtmTarvex->xsFacilityDesc;
        dtmTarvex->WriteTarvexTransLog(QString(), QString(), QString(),
                                       bCaseEstimatedEndTime
                                           ? QStringLiteral("Misc Reports, To Be Released, Long (with Cases) Report")
                                           : QStringLiteral("Misc Reports, To Be Released, Short Report"),
                                       QStringLiteral("TARVEX"), etPrint);
        // The builder must match the query opened above, since each one reads its own pipeline and
        // the other query is still closed.
        std::unique_ptr<report::Report> rpt = bCaseEstimatedEndTime ? m.BuildToBeRelEstimated() : m.BuildToBeRel();
        m.Preview(*rpt, true);
    } catch (const std::exception &e) {
        // Unwinding has closed the query and deleted the module by now; the arrow is set in case
        // the failure left another cursor.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TfrmTvxMainMenu.InmatesToBeReleasedReport"));
    }
}
