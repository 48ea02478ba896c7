/*
 * Builds and previews two kinds of inmate report: a list of absent inmates with their latest
 * check-out, and a landscape roster of weekenders booked within a date range. Both take the same
 * path: compose the SQL, bind the facility and any range, open the query, stop with a message when
 * it is empty, then lay out a new report over the query's pipeline and preview it. The layout's
 * text functions read the pipeline's current row while the report is produced, so the query is
 * closed only after `Preview` returns.
 */
#include "dmWeekenderAbsenceRpt.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

TdtmWeekenderAbsenceRpt *dtmWeekenderAbsenceRpt = nullptr;

namespace {

// The choice's condition on the booking (T or T2): fixed texts, the facility bound.
QString absenceCondition(int choice, const QString &alias, const QString &param) {
    // Any choice other than 1 or 2 leaves the Weekener test out. Only the alias and the parameter
    // name go into the text: T2 with FaciCode1 ends in " AND T2.FaciCode = :FaciCode1", and the
    // caller binds the value.
    const QString kind = choice == 1   ? QStringLiteral(" AND %1.NameReleas = 1 AND %1.Weekener = 1")
                         : choice == 2 ? QStringLiteral(" AND %1.NameReleas = 1 AND %1.Weekener = 0")
                                       : QStringLiteral(" AND %1.NameReleas = 1");
    return kind.arg(alias) + QStringLiteral(" AND %1.FaciCode = :%2").arg(alias, param);
}

// One part of the roster: current (TARVEX) or released (TVXHISTO) weekenders booked in the range.
QString rosterPart(bool current, const QString &suffix) {
    // The suffix keeps the parameters apart when both parts stand in one statement: the current
    // part uses :FaciCode1, :RangeStart1 and :RangeEnd1, the released part the same names with 2.
    // Date and time are combined before the comparison, so a range can begin or end in the middle
    // of a day, and BETWEEN includes both ends. UNION needs both parts to give the same columns in
    // the same order, which sharing this text ensures.
    return QStringLiteral(
               "SELECT TITLE, LNAME, FNAME, MNAME, BOOKNO, KORVID, CELLNO, HOLD, RELDEMANDAGNCYDESC, DOB, "
               "CLASSCODE, BOOKDATE, CHECKEDIN, FACILITY FROM %1 (READUNCOMMITTED) WHERE WEEKENER = 1 AND "
               "FACICODE = :FaciCode%2 AND dbo.fnkvx_DateTime(BOOKDATE, BOOKTIME) BETWEEN :RangeStart%2 AND "
               ":RangeEnd%2")
        .arg(current ? QStringLiteral("TARVEX") : QStringLiteral("TVXHISTO"), suffix);
}

// The lambda runs when the element is printed, so it follows the pipeline's current row.
// QLatin1String does not copy its text, so `column` has to outlive the report; the callers pass
// string literals. `pp` is held by reference and has to live as long too.
report::Element *field(report::Band &band, const QString &name, double x, double y, double width,
                       report::Pipeline &pp, const char *column) {
    return ReportLayout::Text(band, name, x, y, width,
                              [&pp, f = QLatin1String(column)] { return pp.text(f).trimmed(); });
}

} // namespace

// The pipelines are tied to their queries once, for the module's lifetime, while the SQL is set
// and the report built anew for each print.
TdtmWeekenderAbsenceRpt::TdtmWeekenderAbsenceRpt(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmWeekenderAbsenceRpt"));
    qryEverybody = NewModuleQuery(this, "qryEverybody", dbJail);
    qryWeekenders = NewModuleQuery(this, "qryWeekenders", dbJail);
    ppWeekender = std::make_unique<report::Pipeline>(QStringLiteral("ppWeekender"), qryEverybody);
    ppWeekenders = std::make_unique<report::Pipeline>(QStringLiteral("rptInmRoster"), qryWeekenders);
}

// Defaulted here because destroying the owned pipelines and reports needs their complete types,
// which Report.h brings in.
TdtmWeekenderAbsenceRpt::~TdtmWeekenderAbsenceRpt() = default;

void TdtmWeekenderAbsenceRpt::WeekenderPrint(int Choice) {
    ui::setScreenCursor(Qt::WaitCursor);
    // Runs on each way out, be it the early return, the end or an exception, so the query never
    // stays open and the wait cursor never stays on. Errors are not caught in this method: they
    // reach the caller after this clean-up.
    struct Finally {
        TKvxMSQuery *q;
        ~Finally() {
            q->close();
            ui::setScreenCursor(Qt::ArrowCursor);
        }
    } finally{qryEverybody};
    const QString title = Choice == 1   ? QStringLiteral("Weekender Absence Report")
                          : Choice == 2 ? QStringLiteral("Straight Timer's Absence Report")
                                        : QStringLiteral("All Inmates Absence Report");
    qryEverybody->close();
    // Subquery L finds each booking's latest check-out time; joining CheckInOut again on that time
    // brings in the officer and the reason of that same check-out, which MAX alone could not give.
    // Of check-outs at 08:00 and 17:00, the 17:00 row is kept. The joins are inner, so a booking
    // with no check-out, or whose reason code has no entry, is not listed. `1 = 1` is there
    // because the inserted conditions begin with AND.
    qryEverybody->setSql(
        QStringLiteral("SELECT T.BookNo, T.LName, T.FName, T.MName, T.Title, T.CellNo, T.Facility, "
                       "C.CheckOutTime AS LatestTime, C.CheckOutOfficerName, C.CheckOutOfficerNumber, "
                       "R.CheckInOutReasonString "
                       "FROM TARVEX T (READUNCOMMITTED) "
                       "INNER JOIN (SELECT C2.BookNo, MAX(C2.CheckOutTime) AS LatestTime FROM CheckInOut C2 "
                       "INNER JOIN TARVEX T2 (READUNCOMMITTED) ON T2.BookNo = C2.BookNo WHERE 1 = 1%1 "
                       "GROUP BY C2.BookNo) L ON L.BookNo = T.BookNo "
                       "INNER JOIN CheckInOut C ON C.BookNo = T.BookNo AND C.CheckOutTime = L.LatestTime "
                       "INNER JOIN CFGCheckInOutReasons R ON R.CheckInOutReasonCode = C.CheckOutReasonCode "
                       "WHERE 1 = 1%2 ORDER BY C.CheckOutTime")
            .arg(absenceCondition(Choice, QStringLiteral("T2"), QStringLiteral("FaciCode1")),
                 absenceCondition(Choice, QStringLiteral("T"), QStringLiteral("FaciCode2"))));
    // Bound twice because the condition stands both in the subquery and in the outer query, each
    // with its own parameter name.
    qryEverybody->setParam(QStringLiteral("FaciCode1"), xsFacilityID.trimmed());
    qryEverybody->setParam(QStringLiteral("FaciCode2"), xsFacilityID.trimmed());
    qryEverybody->open();
    if (qryEverybody->isEmpty()) {
        // Reset before the box opens, since `Finally` runs only after the user has closed it.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QStringLiteral("There are no absent inmates"));
        return;
    }

    report::Pipeline &pp = *ppWeekender;
    // Replaces, and so frees, the report of the previous print; the pipeline is kept and reused.
    rptWeekenderAbsence = std::make_unique<report::Report>();
    report::Report &rpt = *rptWeekenderAbsence;
    rpt.name = QStringLiteral("rptWeekenderAbsence");
    rpt.pipeline = &pp;
    rpt.title = title;
    rpt.page.marginBottom = 6.35;
    const double h = AddHeading(rpt, rpt.titleBand, title, &pp);
    ReportLayout::Caption(rpt.titleBand, QStringLiteral("lblInmatesAbsent"), 0, h + 0.5, 28,
                          QStringLiteral("Inmates Absent :"));
    // The count is taken now and stored by value, so this text does not move with the pipeline's
    // rows.
    ReportLayout::Text(rpt.titleBand, QStringLiteral("txtInmatesAbsent"), 28, h + 0.5, 20,
                       [n = qryEverybody->recordCount()] { return QString::number(n); });
    rpt.titleBand.height = h + 6;
    AddStandardFooter(rpt);

    // One block per inmate: who and where on the left, the check-out on the right.
    report::Band &d = rpt.detail;
    const double w = rpt.page.printableWidth();
    d.add(report::ElementKind::Line, QStringLiteral("linInmate"), {0, 0.5, w, 0.4})->penWidth = 0.2;
    ReportLayout::Caption(d, QStringLiteral("lblBookNo"), 0, 1.5, 20, QStringLiteral("Booking No"));
    field(d, QStringLiteral("txtBookNo"), 22, 1.5, 35, pp, "BookNo");
    ReportLayout::Caption(d, QStringLiteral("lblCell"), 0, 5.7, 20, QStringLiteral("Cell"));
    ReportLayout::Text(d, QStringLiteral("txtCell"), 22, 5.7, 60, [&pp] { return ReportTexts::Cell(pp); });
    ReportLayout::Caption(d, QStringLiteral("lblName"), 0, 9.9, 20, QStringLiteral("Name"));
    ReportLayout::Text(d, QStringLiteral("txtName"), 22, 9.9, 80,
                       [&pp] { return ReportTexts::InmateName(pp); });
    // The right-hand half starts clear of the left one, whose widest text ends at 22 + 80 = 102.
    const double x = 105;
    ReportLayout::Caption(d, QStringLiteral("lblCheckOut"), x, 1.5, 30, QStringLiteral("Check-Out"));
    // Element name, caption and column; the name gives pairs such as lblReason and txtReason. The
    // column texts are literals, so `field` can keep pointing at them after this array is gone.
    const std::tuple<const char *, const char *, const char *> lines[] = {
        {"DateTime", "Date/Time:", "LatestTime"},
        {"OfficerName", "Officer Name:", "CheckOutOfficerName"},
        {"OfficerNo", "Officer No:", "CheckOutOfficerNumber"},
        {"Reason", "Reason:", "CheckInOutReasonString"}};
    double y = 5.7;
    for (const auto &[name, caption, column] : lines) {
        ReportLayout::Caption(d, QStringLiteral("lbl%1").arg(QLatin1String(name)), x + 4, y, 24,
                              QLatin1String(caption));
        // The time needs formatting as a date and time; the other columns are printed as the text
        // they hold.
        if (qstrcmp(column, "LatestTime") == 0)
            ReportLayout::Text(
                d, QStringLiteral("txt%1").arg(QLatin1String(name)), x + 30, y, w - x - 30,
                [&pp] { return ReportTexts::ShortDateTime(pp.value(QStringLiteral("LatestTime"))); });
        else
            field(d, QStringLiteral("txt%1").arg(QLatin1String(name)), x + 30, y, w - x - 30, pp, column);
        y += 4.2;
    }
    // Four lines of 4.2 starting at 5.7 leave y at 22.5, so the block is 23.5 high. That also
    // covers the left side, whose last line starts at 9.9.
    d.height = y + 1;
    Preview(rpt);
}

void TdtmWeekenderAbsenceRpt::PrintActiveWeekenderReport() {
    askRoster(wrActive);
}

void TdtmWeekenderAbsenceRpt::PrintInactiveWeekenderReport() {
    askRoster(wrInactive);
}

void TdtmWeekenderAbsenceRpt::PrintInactiveActiveWeekenderReport() {
    askRoster(wrBoth);
}

void TdtmWeekenderAbsenceRpt::askRoster(TWeekenderRosterKind Kind) {
    QString ds, ts, de, te;
    // When no range is given the request ends here and nothing is printed.
    if (!AskDateTimeRange(ds, ts, de, te)) return;
    PrintWeekenderRoster(Kind, ds, ts, de, te);
}

void TdtmWeekenderAbsenceRpt::PrintWeekenderRoster(TWeekenderRosterKind Kind, const QString &DateStart,
                                                   const QString &TimeStart, const QString &DateEnd,
                                                   const QString &TimeEnd) {
    try {
        ui::setScreenCursor(Qt::WaitCursor);
        const QDateTime start = RangeMoment(DateStart, TimeStart, false);
        const QDateTime end = RangeMoment(DateEnd, TimeEnd, true);
        // A date or time that gives no valid moment ends the print without a message. This call
        // has not opened the query yet, so only the cursor needs resetting.
        if (!start.isValid() || !end.isValid()) {
            ui::setScreenCursor(Qt::ArrowCursor);
            return;
        }
        qryWeekenders->close();
        QStringList parts;
        // wrActive takes the first part alone, wrInactive the second alone, and wrBoth joins the
        // two. UNION, unlike UNION ALL, drops rows that are equal in each column, so a booking
        // that reads the same in both tables is listed once.
        if (Kind != wrInactive) parts << rosterPart(true, QStringLiteral("1"));
        if (Kind != wrActive) parts << rosterPart(false, QStringLiteral("2"));
        // The outer SELECT gives the sort one result to work on, whether there are one or two
        // parts inside.
        qryWeekenders->setSql(QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ")) +
                              QStringLiteral(") U ORDER BY LNAME, FNAME, MNAME"));
        BindPartRanges(*qryWeekenders, xsFacilityID, start, end);
        qryWeekenders->open();
        if (qryWeekenders->isEmpty()) {
            ui::setScreenCursor(Qt::ArrowCursor);
            ui::MessageBox::information(QStringLiteral("No weekenders found in this date range"));
        } else {
            const QString title = Kind == wrActive     ? QStringLiteral("Active Weekenders")
                                  : Kind == wrInactive ? QStringLiteral("Inactive Weekenders")
                                                       : QStringLiteral("Active/Inactive Weekenders");
            report::Pipeline &pp = *ppWeekenders;
            rptInmRoster = std::make_unique<report::Report>();
            report::Report &rpt = *rptInmRoster;
            rpt.name = QStringLiteral("rptInmRoster");
            rpt.pipeline = &pp;
            rpt.title = title;
            SetLandscapeLetter(rpt);
            const double w = rpt.page.printableWidth();
            report::Band &t = rpt.titleBand;
            const double h = AddHeading(rpt, t, title, &pp);
            ReportLayout::Caption(t, QStringLiteral("lblTotal"), 0, h + 0.5, 24,
                                  QStringLiteral("Total Inmates:"));
            ReportLayout::Text(t, QStringLiteral("txtTotal"), 24, h + 0.5, 20,
                               [n = qryWeekenders->recordCount()] { return QString::number(n); });
            ReportLayout::Caption(t, QStringLiteral("lblFrom"), w / 2 - 60, h + 0.5, 10,
                                  QStringLiteral("From"));
            // Shows the range as it was entered, not the moments worked out from it for the query.
            ReportLayout::Text(t, QStringLiteral("txtFrom"), w / 2 - 50, h + 0.5, 40,
                               [s = DateStart + ' ' + TimeStart] { return s; });
            ReportLayout::Caption(t, QStringLiteral("lblTo"), w / 2 + 5, h + 0.5, 8, QStringLiteral("To"));
            ReportLayout::Text(t, QStringLiteral("txtTo"), w / 2 + 13, h + 0.5, 40,
                               [s = DateEnd + ' ' + TimeEnd] { return s; });
            t.height = h + 6;
            struct Col {
                const char *name, *caption;
                double x, width;
            };
            // The demanding agency, an agency's whole name, takes what the numbers leave.
            const Col cols[] = {{"Name", "Name", 0, 50},
                                {"Cell", "Cell Assigned", 50, 24},
                                {"MNINo", "MNI No", 74, 27},
                                {"DOB", "DOB", 101, 19},
                                {"ClassCode", "Class Code", 120, 19},
                                {"BookNo", "Booking No", 139, 28},
                                {"Hold", "HOLD", 167, 11},
                                {"Agency", "Demanding Agency", 178, 45},
                                {"BookDate", "Booking Date", 223, 24},
                                {"CheckedIn", "Checked In", 247, w - 247}};
            // The captions under the title on page 1, at the top of the later pages.
            const auto captions = [&cols, w](report::Band &band, double top) {
                for (const Col &c : cols)
                    ReportLayout::Caption(band, QStringLiteral("lbl%1").arg(QLatin1String(c.name)), c.x, top,
                                          c.width, QLatin1String(c.caption));
                band.add(report::ElementKind::Line, QStringLiteral("linCaptions"), {0, top + 4.3, w, 0.4})
                    ->penWidth = 0.3;
            };
            // The captions go at the band's present bottom, and only then does the band grow by
            // 5.5 to hold them. Growing it first would push them below its end.
            captions(t, t.height);
            t.height += 5.5;
            captions(rpt.pageHeader, 0.5);
            rpt.pageHeader.height = 5.5;
            // Page 1 already carries the captions in its title band, so the header would repeat
            // them there.
            rpt.pageHeader.printOnFirstPage = false;
            AddStandardFooter(rpt);
            report::Band &d = rpt.detail;
            d.height = 4.6;
            // This helper and `text` capture locals by reference, which works because they are
            // called only within this block. The report keeps `get`, so a function passed as `get`
            // may refer only to things that outlive the block, as `pp` does.
            auto at = [&cols](int i) { return std::pair{cols[i].x, cols[i].width}; };
            auto text = [&](int i, const char *name, std::function<QString()> get) {
                return ReportLayout::Text(d, QStringLiteral("txt%1").arg(QLatin1String(name)), at(i).first,
                                          0.3, at(i).second, std::move(get));
            };
            // The column is fixed at 50, so a long name is shrunk to fit it; the agency's name
            // below is treated the same way in its 45.
            ReportLayout::ShrinkToFit(*text(0, "Name", [&pp] { return ReportTexts::InmateName(pp); }));
            text(1, "Cell", [&pp] { return ReportTexts::Cell(pp); });
            // Column 2, so this value prints under the "MNI No" caption.
            text(2, "Korvid", [&pp] { return pp.text(QStringLiteral("KORVID")).trimmed(); });
            text(3, "DOB", [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("DOB"))); });
            text(4, "ClassCode", [&pp] { return pp.text(QStringLiteral("CLASSCODE")).trimmed(); });
            text(5, "BookNo", [&pp] { return pp.text(QStringLiteral("BOOKNO")).trimmed(); });
            ReportLayout::ShrinkToFit(*text(
                7, "Agency", [&pp] { return pp.text(QStringLiteral("RELDEMANDAGNCYDESC")).trimmed(); }));
            text(8, "BookDate",
                 [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("BOOKDATE"))); });
            // Columns 6 and 9 were passed over above because they are check boxes bound to a
            // field, not texts. The hold box starts at 167 + 1 = 168 and ends at 171.5, inside its
            // column, which runs to 178.
            for (const auto &[i, name, column] :
                 {std::tuple{6, "chkHold", "HOLD"}, {9, "chkCheckedIn", "CHECKEDIN"}}) {
                auto *box = d.add(report::ElementKind::CheckBox, QLatin1String(name),
                                  {at(i).first + 1, 0.5, 3.5, 3.5});
                box->field = QLatin1String(column);
                box->pipeline = &pp;
            }
            Preview(rpt);
        }
    } catch (const std::exception &e) {
        ui::MessageBox::error(QString::fromUtf8(e.what()));
    }
    // Reached after a preview, an empty result and a caught error alike, because the catch block
    // does not return. Closing comes only now since the preview still reads the rows.
    qryWeekenders->close();
    ui::setScreenCursor(Qt::ArrowCursor);
}
