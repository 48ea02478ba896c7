/*
 * Prints the inmates still held whose release is expected within a range of days, with picture and
 * cases, by day and booking. InmatesToBeReleasedLongReport asks for the range, creates the module,
 * opens one of its two queries, fills the module's texts, then builds and previews the layout.
 * Both queries deliver the same columns, so one pipeline and one layout serve both; the estimated
 * list swaps the pipeline's query and the grouping column before the build. The order matters,
 * because BuildToBeRelLong copies the captions and the group column when it runs.
 */
#include "dmInmatesToBeReleasedLongReport.h"
#include "booking/dtmTarvex.h"
#include "dmInmatesToBeReleasedReport.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/frmDateRangeEntry.h"
#include "foundation/signin/SealedCases.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

// Set while a run of InmatesToBeReleasedLongReport lasts and null again afterwards.
TdtmInmatesToBeReleasedLongReport *dtmInmatesToBeReleasedLongReport = nullptr;

namespace {

// Shared by both queries, so each must name the booking table T and the case table C.
// InmateReleaseDate is also the default of GroupField and leads the sort of the release-time
// query.
const char *kToBeReleasedLongColumns =
    "T.FName, T.LName, T.MName, T.Title, T.BookNo, T.BookDate, T.CellNo, T.InmateReleaseTime, T.Sex, T.Height, "
    "T.Weight, T.Hair, T.Juvenile, T.InmPicture, dbo.JustTheDate(T.InmateReleaseTime) AS InmateReleaseDate, "
    "C.CaseNo, C.CourtCaseNum, C.CaseStartTime, C.CaseEndTime, C.CaseEstimatedEndTime, C.Seal";

QString longText(const report::Pipeline &p, const char *f) {
    return p.text(QLatin1String(f)).trimmed();
}

} // namespace

TdtmInmatesToBeReleasedLongReport::TdtmInmatesToBeReleasedLongReport(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmInmatesToBeReleasedLongReport"));
    const QString columns = QString::fromLatin1(kToBeReleasedLongColumns);
    // Adult bookings whose release day lies in the range, both days included.
    qryAdultInmatesToBeReleasedLong = NewModuleQuery(
        this, "qryAdultInmatesToBeReleasedLong", dbJail,
        QStringLiteral("SELECT ") + columns +
            QStringLiteral(
                " FROM TARVEX T (READUNCOMMITTED) LEFT OUTER JOIN TVXCASE C (READUNCOMMITTED) ON C.BookNo "
                "= T.BookNo AND ") +
            sealedcases::CaseVisible(QStringLiteral("C")) +
            QStringLiteral(
                " WHERE T.FaciCode = :FACICODE AND (T.NameReleas = 0 OR T.NameReleas IS NULL) AND "
                "T.Adult = 1 AND dbo.JustTheDate(T.InmateReleaseTime) >= :InmateReleaseTime AND "
                "dbo.JustTheDate(T.InmateReleaseTime) <= :InmateReleaseTime2 ORDER BY InmateReleaseDate, "
                "T.LName, T.FName, T.BookNo, C.CaseNo"));
    // The inner join to M leaves out bookings without a visible case, and a null Maximum fails the
    // BETWEEN, so bookings whose cases have no estimated end drop out too. The rows of one booking
    // share one Maximum and therefore stay together in the sort.
    qryBasedOnEstimatedTime = NewModuleQuery(
        this, "qryBasedOnEstimatedTime", dbJail,
        QStringLiteral("SELECT ") + columns + QStringLiteral(", M.Maximum FROM TARVEX T (READUNCOMMITTED) ") +
            LatestEstimatedCaseEnd() +
            QStringLiteral(
                " WHERE T.FaciCode = :FACICODE AND (T.NameReleas = 0 OR T.NameReleas IS NULL) AND "
                "dbo.JustTheDate(M.Maximum) BETWEEN :MaxDate AND :MaxDate2 ORDER BY M.Maximum, T.LName, "
                "T.FName, T.BookNo, C.CaseNo"));
    // Starts on the release-time query; the caller points it at the other one for the estimated
    // list.
    ppAdultInmatesToBeReleasedLong = std::make_unique<report::Pipeline>(QStringLiteral("ppAdultInmatesToBeReleasedLong"),
                                                                        qryAdultInmatesToBeReleasedLong);
}

TdtmInmatesToBeReleasedLongReport::~TdtmInmatesToBeReleasedLongReport() {
    // Clears the global only if it names this object. When the caller's guard deletes the module,
    // the global is already null and nothing happens here.
    if (dtmInmatesToBeReleasedLongReport == this) dtmInmatesToBeReleasedLongReport = nullptr;
}

// Expects the texts, GroupField and the pipeline's query to be set already. The report keeps
// functions that read the module's pipeline, so the module must outlive it.
std::unique_ptr<report::Report> TdtmInmatesToBeReleasedLongReport::BuildToBeRelLong() {
    xsTvxUserName = TvxUserName;
    auto rpt = std::make_unique<report::Report>();
    rpt->name = QStringLiteral("rptToBeRelLong");
    report::Pipeline &pp = *ppAdultInmatesToBeReleasedLong;
    rpt->pipeline = &pp;
    AddToBeReleasedHeading(*this, *rpt, PrimaryAgencyName, QStringLiteral("Inmates to be Released with Cases"),
                           lbBasedOnType, DateStart, DateEnd, lbFacility);
    const double w = rpt->page.printableWidth();
    report::Group *day = rpt->addGroup(QStringLiteral("ppGroup29"), &pp, QString());
    // Groups by calendar day, because Maximum carries a time: ends at 09:00 and 16:00 on 12 May
    // fall into one group. GroupField is copied here, so changing it later does not affect a
    // report already built.
    day->key = [&pp, f = GroupField] { return QVariant(pp.value(f).toDateTime().date()); };
    report::Band &dh = day->header;
    dh.height = 7;
    ReportLayout::Caption(dh, QStringLiteral("lbReleaseDateHeading"), 0, 1, 40, lbReleaseDateHeading);
    ReportLayout::Text(dh, QStringLiteral("ppDBText30"), 40, 1, 40, [&pp, f = GroupField] {
        return ReportTexts::ShortDate(pp.value(f));
    })->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    auto *rule = dh.add(report::ElementKind::Line, QStringLiteral("linDay"), {0, 6, w, 0.6});
    rule->penWidth = 0.3;

    // The booking: its numbers, name, physical data, picture, cell and release time.
    report::Group *booking = rpt->addGroup(QStringLiteral("BookNo"), &pp, QStringLiteral("BookNo"));
    booking->keepTogether = true;
    report::Band &bh = booking->header;
    bh.height = 30;
    auto *photo = bh.add(report::ElementKind::Image, QStringLiteral("imgInmPicture"), {0, 1, 26, 27});
    photo->field = QStringLiteral("InmPicture");
    // Puts a caption at x and its value directly behind it at x + cw. For Book No the caption runs
    // from 30 to 46 and the value from 46 to 76.
    const auto pair = [&bh](const char *name, const char *caption, double x, double y, double cw, double tw,
                            std::function<QString()> get) {
        ReportLayout::Caption(bh, QStringLiteral("lbl") + QLatin1String(name), x, y, cw, QLatin1String(caption));
        ReportLayout::ShrinkToFit(*ReportLayout::Text(bh, QStringLiteral("txt") + QLatin1String(name), x + cw, y, tw, get));
    };
    pair("BookNo", "Book No", 30, 1, 16, 30, [&pp] { return longText(pp, "BookNo"); });
    // Begins at 80, clear of the Book No value that ends at 76, and takes the rest of the width.
    ReportLayout::Text(bh, QStringLiteral("txtName"), 80, 1, w - 80, [&pp] { return ReportTexts::InmateName(pp); })->font =
        ReportLayout::Font(true);
    pair("Sex", "Sex", 30, 7, 16, 12, [&pp] { return longText(pp, "Sex"); });
    pair("Height", "Height", 60, 7, 13, 12, [&pp] { return longText(pp, "Height"); });
    pair("Weight", "Weight", 87, 7, 14, 12, [&pp] { return longText(pp, "Weight"); });
    ReportLayout::Caption(bh, QStringLiteral("lblJuvenile"), 120, 7, 16, QStringLiteral("Juvenile"));
    auto *juvenile = bh.add(report::ElementKind::CheckBox, QStringLiteral("chkJuvenile"), {137, 7.4, 3.6, 3.6});
    juvenile->field = QStringLiteral("Juvenile");
    // A null cell number prints the phrase; a blank one prints as empty text.
    pair("CellNo", "CellNo", 30, 13, 16, 60, [&pp] {
        return pp.isNull(QStringLiteral("CellNo")) ? QStringLiteral("Cell not assigned.") : longText(pp, "CellNo");
    });
    pair("ReleaseTime", "Release Time", 30, 19, 22, 40,
         [&pp] { return ReportTexts::ShortDateTime(pp.value(QStringLiteral("InmateReleaseTime"))); });

    // One line per case; a sealed case is covered for a user without the sealed right.
    report::Band &d = rpt->detail;
    d.height = 9.5;
    // Makes the reading function for one time column. Both captures stay valid after this method
    // returns: f points to a string literal and pp refers to the module's pipeline.
    const auto moment = [&pp](const char *f) { return [&pp, f] { return ReportTexts::ShortDateTime(pp.value(QLatin1String(f))); }; };
    const double x = 30;
    ReportLayout::Caption(d, QStringLiteral("lblCaseNo"), x, 0.3, 15, QStringLiteral("Case No"));
    ReportLayout::Text(d, QStringLiteral("txtCaseNo"), x + 15, 0.3, 30, [&pp] { return longText(pp, "CaseNo"); });
    ReportLayout::Caption(d, QStringLiteral("lblCourtCaseNo"), x + 47, 0.3, 25, QStringLiteral("Court Case No"));
    ReportLayout::Text(d, QStringLiteral("txtCourtCaseNo"), x + 72, 0.3, 40, [&pp] { return longText(pp, "CourtCaseNum"); });
    ReportLayout::Caption(d, QStringLiteral("lblCaseStartTime"), x, 4.8, 25, QStringLiteral("CaseStartTime:"));
    ReportLayout::Text(d, QStringLiteral("txtCaseStartTime"), x + 25, 4.8, 28, moment("CaseStartTime"));
    ReportLayout::Caption(d, QStringLiteral("lblCaseEndTime"), x + 54, 4.8, 23, QStringLiteral("CaseEndTime:"));
    ReportLayout::Text(d, QStringLiteral("txtCaseEndTime"), x + 77, 4.8, 28, moment("CaseEndTime"));
    ReportLayout::Caption(d, QStringLiteral("lblCaseEstimatedEndTime"), x + 106, 4.8, 40,
                          QStringLiteral("Case Estimated End Time: "));
    // Starts at 30 + 146 = 176 and fills the line to the right edge.
    ReportLayout::Text(d, QStringLiteral("txtCaseEstimatedEndTime"), x + 146, 4.8, w - x - 146, moment("CaseEstimatedEndTime"));
    // The area passed runs from x for w - x, to the right edge, and so spans all the case captions
    // and values added above.
    ReportLayout::GuardSealedCase(d, pp, x, w - x);
    return rpt;
}

void InmatesToBeReleasedLongReport(bool bCaseEstimatedEndTime) {
    try {
        QDate start, end;
        // Any answer but 1 ends the run before a module or query exists.
        if (EnterDateRange(QStringLiteral("InmatesToBeReleased"), QStringLiteral("Enter date range for report."), start,
                           end) != 1)
            return;
        // Deletes the module on every way out, exceptions included. The exchange empties the
        // global before the destructor runs.
        struct Free {
            ~Free() { delete std::exchange(dtmInmatesToBeReleasedLongReport, nullptr); }
        } free;
        dtmInmatesToBeReleasedLongReport = new TdtmInmatesToBeReleasedLongReport();
        TdtmInmatesToBeReleasedLongReport &m = *dtmInmatesToBeReleasedLongReport;
        TKvxMSQuery *q = bCaseEstimatedEndTime ? m.qryBasedOnEstimatedTime : m.qryAdultInmatesToBeReleasedLong;
        // Declared after Free and so destroyed before it: the query is closed while the module
        // that holds it still exists.
        struct Close {
            TKvxMSQuery *q;
            ~Close() { q->close(); }
        } close{q};
        q->close();
        q->setParam(QStringLiteral("FACICODE"), dtmTarvex->xsFacilityID.trimmed());
        // Both compare release days: the end day is inside.
        q->setParam(bCaseEstimatedEndTime ? QStringLiteral("MaxDate") : QStringLiteral("InmateReleaseTime"), start);
        // The end goes in unchanged because the SQL reduces the column to its day: for a range of
        // 3 to 5 June, a release at 22:00 on 5 June counts as 5 June and is found.
        q->setParam(bCaseEstimatedEndTime ? QStringLiteral("MaxDate2") : QStringLiteral("InmateReleaseTime2"), end);
        // Needed in both modes, since both statements contain the visibility condition, and before
        // the open.
        sealedcases::Bind(*q, ReportUserSeesSealed());
        q->open();
        // Tested before the log entry, so an empty range leaves no record of a print.
        if (q->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("No inmates are to be released within specified date range."));
            return;
        }
        m.TvxUserName = dtmTarvex->xsTvxUserName;
        m.PrimaryAgencyName = GetAgencyInfo(QStringLiteral("NAME")).trimmed();
        m.DateStart = ReportTexts::ShortDate(start.startOfDay());
        m.DateEnd = ReportTexts::ShortDate(end.startOfDay());
        m.lbFacility = dtmTarvex->xsFacilityDesc;
        dtmTarvex->WriteTarvexTransLog(QString(), QString(), QString(),
                                       QStringLiteral("Misc Reports, To Be Released, Long (with Cases) Report"),
                                       QStringLiteral("TARVEX"), etPrint);
        // These go together: Maximum exists only in the estimated query, and the pipeline would
        // otherwise read the query that was not opened. For the release-time list the defaults
        // from the class stand.
        if (bCaseEstimatedEndTime) {
            m.ppAdultInmatesToBeReleasedLong->dataSet = m.qryBasedOnEstimatedTime;
            m.GroupField = QStringLiteral("Maximum");
            m.lbBasedOnType = QStringLiteral("Based on Case Estimated End Time");
            m.lbReleaseDateHeading = QStringLiteral("Estimated Release Date:");
        }
        std::unique_ptr<report::Report> rpt = m.BuildToBeRelLong();
        m.Preview(*rpt, true);
    } catch (const std::exception &e) {
        // The guards have already run here, so the query is closed and the module gone before the
        // warning shows.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TfrmTvxMainMenu.InmatesToBeReleasedLongReport"));
    }
}
