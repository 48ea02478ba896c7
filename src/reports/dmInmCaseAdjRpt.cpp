/*
 * Prints the sentence adjustments of present adult inmates booked within a range of dates and
 * times. CaseAdjustment asks for the range and hands it to PrintCaseAdjustment, which completes
 * the SQL, binds the values, opens the query and previews a new report. One flat query feeds the
 * whole layout: inmate and case fields repeat on each row, and the groups in buildLayout turn them
 * into headings, which relies on the query's sort order. Times are held as fractions of a day and
 * turned into text by DurationText.
 */
#include "dmInmCaseAdjRpt.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/signin/SealedCases.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

TdtmInmCaseAdjRpt *dtmInmCaseAdjRpt = nullptr;

namespace {

// The booking window's joining word (%1) decides between one day and several; dates and times
// are bound (times on the base date the booking times are stored on).
const char *const kCaseAdjSql =
    "SELECT A.BOOKNO, A.KORVID, A.LNAME, A.FNAME, A.MNAME, A.TITLE, A.CELLNO, A.FACICODE, A.FACILITY, "
    "A.ADULT, "
    "A.NAMERELEAS, A.BOOKDATE, A.BOOKTIME, A.InmateReleaseTime, "
    "B.BONDLEOAMOUNT, B.COURT, B.COURTCASENUM, B.CaseCreditForTimeServed, B.CaseStartTime, B.CaseEndTime, "
    "B.CaseTimePerWeek, B.CaseTimeWorked, B.CaseTimeServed, B.CaseTimeCredited, B.CasePartTimeFlag, "
    "B.CaseTimeRemaining, B.CASENO, B.CaseLength, B.COMMENTS, B.ACTIVE, B.CANCEL, B.SEAL, B.AGENCYNAME, "
    "B.STATUS, "
    "B.AGENCY, B.BONDJUDGEAMOUNT, B.STATUSDESC, C.ADJUSTMENTID, D.AdjusterId, D.AdjusterName, "
    "D.AdjustmentAmount, "
    "D.AdjustmentComments, D.AdjustmentKind, D.AdjustmentTime "
    "FROM TARVEX A (READUNCOMMITTED), TVXCASE B (READUNCOMMITTED), SENTENCEADJCASELIST C (READUNCOMMITTED), "
    "SENTENCEADJUSTMENTS D (READUNCOMMITTED) "
    "WHERE (A.NAMERELEAS = 0 OR A.NAMERELEAS IS NULL) AND A.FACICODE = :FaciCode "
    " AND A.ADULT = 1"
    " AND ((A.BOOKDATE > :BOOKDATE AND A.BOOKDATE < :BOOKDATE2) OR (A.BOOKDATE = :BOOKDATE AND A.BOOKTIME > "
    ":BOOKTIME)"
    " %1 (A.BOOKDATE = :BOOKDATE2 AND A.BOOKTIME < :BOOKTIME2))"
    " AND B.BOOKNO = A.BOOKNO AND %2 "
    " AND C.BOOKNO = A.BOOKNO AND C.CASENO = B.CASENO "
    " AND D.BOOKNO = A.BOOKNO AND D.ADJUSTMENTID = C.ADJUSTMENTID "
    " ORDER BY A.LNAME,A.FNAME, A.BOOKNO, B.CASENO, D.ADJUSTMENTTIME";

// A bound time must carry this date, because comparing two date-time values compares their dates
// first. A start of 14:30 is bound as 30 December 1899 14:30; with today's date in its place, each
// stored booking time would count as earlier.
const QDate kTimeBase(1899, 12, 30);

} // namespace

// The query is created without SQL because its text depends on the range asked for;
// PrintCaseAdjustment sets it on each run. The pipeline stays tied to this one query object.
TdtmInmCaseAdjRpt::TdtmInmCaseAdjRpt(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmInmCaseAdjRpt"));
    qryGeneric = NewModuleQuery(this, "qryGeneric", dbJail);
    ppGenericPipeline = std::make_unique<report::Pipeline>(QStringLiteral("GenericPipeline"), qryGeneric);
}

TdtmInmCaseAdjRpt::~TdtmInmCaseAdjRpt() = default;

// Turns the stored code into a sentence: 1 to 3 are time earned, 4 and 5 time lost. An unknown
// code such as 9 prints as "9" so it does not vanish, and a null, which toInt reads as 0, prints
// as blank. It is called from a callback that does not capture the module, so it has to stay
// static.
QString TdtmInmCaseAdjRpt::AdjustmentKindText(const QVariant &kind) {
    switch (kind.toInt()) {
    case 1:
        return QStringLiteral("Extra time EARNED from case time worked.");
    case 2:
        return QStringLiteral("Extra time EARNED because of any incident.");
    case 3:
        return QStringLiteral("Good conduct time EARNED from case time served.");
    case 4:
        return QStringLiteral("General time LOST because of any incident.");
    case 5:
        return QStringLiteral("Good conduct time LOST because of any incident.");
    default:
        return kind.isNull() ? QString() : QString::number(kind.toLongLong());
    }
}

// Takes a number of days with a fraction: 2.5 gives "2d 12h 0m", or "60h 0m" with hoursOnly, since
// 2 * 24 + 12 = 60. A null reads as 0 and prints "0d 0h 0m". Like AdjustmentKindText it is called
// without an object.
QString TdtmInmCaseAdjRpt::DurationText(const QVariant &days, bool hoursOnly) {
    int d = 0, h = 0, m = 0;
    SplitDuration(days.toDouble(), d, h, m);
    if (hoursOnly) return QString::asprintf("%dh %dm", d * 24 + h, m);
    return QString::asprintf("%dd %dh %dm", d, h, m);
}

// Builds a title with the range, a booking group, a case group inside it, and one detail row for
// each adjustment. Values are read through callbacks while printing; only the two range texts are
// fixed now.
void TdtmInmCaseAdjRpt::buildLayout(report::Report &rpt, const QString &from, const QString &to) {
    using report::ElementKind;
    report::Pipeline &pp = *ppGenericPipeline;
    rpt.pipeline = &pp;
    rpt.title = QStringLiteral("Inmates with Case Adjustments");
    SetLandscapeLetter(rpt);
    AddStandardFooter(rpt);
    const double w = rpt.page.printableWidth();
    const QFont bold = ReportLayout::Font(true);

    const double h = AddHeading(rpt, rpt.titleBand, rpt.title, &pp);
    const QFont range(QStringLiteral("Arial"), 9, QFont::Bold);
    // Fixed labels showing the range as it was passed in, not as it was parsed.
    auto rangeText = [&](const char *name, double x, const QString &caption, const QString &text) {
        auto *c =
            rpt.titleBand.addLabel(QStringLiteral("lbl") + QLatin1String(name), {x, h + 0.5, 12, 5}, caption);
        c->font = range;
        auto *t = rpt.titleBand.addLabel(QStringLiteral("txt") + QLatin1String(name),
                                         {x + 12, h + 0.5, 40, 5}, text);
        t->font = QFont(QStringLiteral("Arial"), 9);
    };
    // The two pairs sit evenly about the middle of the page: the first runs from w / 2 - 56 to w /
    // 2 - 4, the second from w / 2 + 4 to w / 2 + 56.
    rangeText("From", w / 2 - 56, QStringLiteral("From:"), from);
    rangeText("To", w / 2 + 4, QStringLiteral("To:"), to);
    rpt.titleBand.height = h + 7;
    AddRepeatedTitle(rpt);

    // Takes the band as an argument because both the booking header and the case header use it.
    // The value element is returned for further settings.
    auto pair = [](report::Band &band, const char *name, double x, double y, double capW, double valW,
                   const QString &caption, std::function<QString()> text) {
        ReportLayout::Caption(band, QStringLiteral("lbl") + QLatin1String(name), x, y, capW, caption);
        return ReportLayout::Text(band, QStringLiteral("txt") + QLatin1String(name), x + capW, y, valW,
                                  std::move(text));
    };

    // The inmate.
    report::Group *booking = rpt.addGroup(QStringLiteral("Booking"), &pp, QStringLiteral("BOOKNO"));
    // The groups depend on the query's ORDER BY, which ends in BOOKNO, CASENO and ADJUSTMENTTIME.
    // Sorted otherwise, an inmate or a case could come up several times with part of its rows each
    // time.
    booking->keepTogether = true;
    report::Band &bh = booking->header;
    auto *sep = bh.add(ElementKind::Line, QStringLiteral("linBooking"), {0, 0.3, w, 0.5});
    sep->penWidth = 0.3;
    auto *name = pair(bh, "Name", 0, 1.5, 11, 60, QStringLiteral("Name:"),
                      [&pp] { return ReportTexts::InmateName(pp); });
    name->font = bold;
    ReportLayout::ShrinkToFit(*name);
    pair(bh, "Korvid", 75, 1.5, 14, 30, QStringLiteral("MNI No:"),
         [&pp] { return pp.text(QStringLiteral("KORVID")); });
    pair(bh, "BookNo", 122, 1.5, 19, 30, QStringLiteral("Booking No:"),
         [&pp] { return pp.text(QStringLiteral("BOOKNO")); });
    // The value takes what is left of the line after 175 + 23 = 198.
    pair(bh, "CellNo", 175, 1.5, 23, w - 198, QStringLiteral("Cell Assigned:"),
         [&pp] { return ReportTexts::Cell(pp); });
    pair(bh, "BookDateTime", 0, 5.8, 31, 40, QStringLiteral("Booking Date/Time:"), [&pp] {
        return ReportTexts::ShortDate(pp.value(QStringLiteral("BOOKDATE"))) + ' ' +
               ReportTexts::ShortTime(pp.value(QStringLiteral("BOOKTIME")));
    });
    pair(bh, "ReleaseDate", 75, 5.8, 23, 40, QStringLiteral("Release Date:"),
         [&pp] { return ReportTexts::ShortDateTime(pp.value(QStringLiteral("InmateReleaseTime"))); });
    bh.height = 10.5;

    // The case with its time figures and the adjustment captions.
    report::Group *kase = rpt.addGroup(QStringLiteral("Case"), &pp, QString());
    // Booking and case number together form the key, so two inmates in a row with the same case
    // number still get separate headings. The bar keeps 12 and 3 from looking like 1 and 23.
    kase->key = [&pp] {
        return QVariant(pp.text(QStringLiteral("BOOKNO")) + '|' + pp.text(QStringLiteral("CASENO")));
    };
    kase->keepTogether = true;
    report::Band &ch = kase->header;
    ch.height = 24;
    const double cx = 6;
    // Makes the callback for a duration field. The field name is copied as a pointer to a literal,
    // and pp refers to the module's pipeline, so both still hold when the report prints.
    auto duration = [&pp](const char *field, bool hoursOnly = false) {
        return [&pp, field, hoursOnly] { return DurationText(pp.value(QLatin1String(field)), hoursOnly); };
    };
    pair(ch, "CaseNo", cx, 1, 15, 40, QStringLiteral("Case No:"),
         [&pp] { return pp.text(QStringLiteral("CASENO")); });
    pair(ch, "CaseStart", cx + 64, 1, 19, 40, QStringLiteral("Start Date:"),
         [&pp] { return ReportTexts::ShortDateTime(pp.value(QStringLiteral("CaseStartTime"))); });
    pair(ch, "CaseEnd", cx + 128, 1, 17, 40, QStringLiteral("End Date:"),
         [&pp] { return ReportTexts::ShortDateTime(pp.value(QStringLiteral("CaseEndTime"))); });
    pair(ch, "CaseLength", cx, 5.5, 15, 40, QStringLiteral("Length:"), duration("CaseLength"));
    pair(ch, "CaseTimeCredited", cx + 64, 5.5, 29, 30, QStringLiteral("Gain Time Credit:"),
         duration("CaseTimeCredited"));
    pair(ch, "CaseTimeRemaining", cx + 128, 5.5, 27, 30, QStringLiteral("Time Remaining:"),
         duration("CaseTimeRemaining"));
    pair(ch, "CaseTimeServed", cx, 10, 32, 30, QStringLiteral("Actual Time Served:"),
         duration("CaseTimeServed"));
    // Work time is shown in hours only; the other durations of the case are split into days, hours
    // and minutes.
    pair(ch, "CaseTimeWorked", cx + 64, 10, 34, 30, QStringLiteral("Time Worked in Jail:"),
         duration("CaseTimeWorked", true));
    pair(ch, "CaseCreditForTimeServed", cx + 128, 10, 38, 30, QStringLiteral("Credit for Time Served:"),
         duration("CaseCreditForTimeServed"));
    ReportLayout::Caption(ch, QStringLiteral("lblAdjustmentInfo"), cx, 14.5, 45,
                          QStringLiteral("Adjustment Information:"));
    struct Col {
        const char *name, *caption;
        double x, w;
    };
    // The detail texts below take their columns by index, so a change of order here must be made
    // there too. The comments column takes the rest of the line, w - 188, and therefore goes last.
    const Col cols[] = {{"AdjustmentTime", "Date/Time", cx + 6, 30},
                        {"AdjustmentAmount", "Amount", cx + 36, 24},
                        {"AdjustmentKind", "Type", cx + 60, 72},
                        {"Adjuster", "Adjuster Name/Number", cx + 132, 50},
                        {"AdjustmentComments", "Comments", cx + 182, w - cx - 182}};
    for (const Col &c : cols)
        ReportLayout::Caption(ch, QStringLiteral("lblCap") + QLatin1String(c.name), c.x, 19, c.w,
                              QLatin1String(c.caption));
    auto *capLine = ch.add(ElementKind::Line, QStringLiteral("linCaptions"), {cx + 6, 23.2, w - cx - 6, 0.4});
    capLine->penWidth = 0.15;
    // The same predicate hides the adjustment rows below, so a guarded case cannot show its rows
    // under a masked heading.
    const auto masked = ReportLayout::GuardSealedCase(ch, pp, cx, w - cx);

    // One adjustment.
    report::Band &d = rpt.detail;
    d.height = 4.4;
    const Qt::Alignment top = Qt::AlignLeft | Qt::AlignTop;
    // Uses the caption's position and width for the value. Top alignment keeps the short values
    // level with the first line of a long comment.
    auto text = [&](const Col &c, std::function<QString()> get) {
        return ReportLayout::Text(d, QStringLiteral("txt") + QLatin1String(c.name), c.x, 0.2, c.w,
                                  std::move(get), top);
    };
    text(cols[0], [&pp] { return ReportTexts::ShortDateTime(pp.value(QStringLiteral("AdjustmentTime"))); });
    text(cols[1], duration("AdjustmentAmount"));
    text(cols[2], [&pp] { return AdjustmentKindText(pp.value(QStringLiteral("AdjustmentKind"))); });
    text(cols[3], [&pp] {
        return (pp.text(QStringLiteral("AdjusterName")) + ' ' + pp.text(QStringLiteral("AdjusterId")))
            .trimmed();
    });
    // A comment of blanks counts as empty and gets the fixed phrase, so the column is never bare.
    auto *comments = text(cols[4], [&pp] {
        const QString c = pp.text(QStringLiteral("AdjustmentComments")).trimmed();
        return c.isEmpty() ? QStringLiteral("No comments available.") : c;
    });
    // Created as a plain text and then made a Memo that may stretch, so a long comment makes its
    // row taller.
    comments->kind = ElementKind::Memo;
    comments->stretch = true;
    // Set for each row in both directions, because the one band serves all rows.
    d.beforePrint = [masked](report::Band &b) { b.visible = !masked(); };
}

// Takes the range as text. An empty result shows a message and leaves any earlier report in place,
// since the new one is made only after rows are found.
void TdtmInmCaseAdjRpt::PrintCaseAdjustment(const QString &DateStart, const QString &TimeStart,
                                            const QString &DateEnd, const QString &TimeEnd) {
    RunEntry(
        [&] {
            // One day: the bookings between the two times; several: the days between whole, the
            // first after its time and the last before its time.
            const QString joining =
                DateStart.trimmed() == DateEnd.trimmed() ? QStringLiteral("AND") : QStringLiteral("OR");
            // A text that gives no valid moment is not turned away here; it leads to empty values
            // being bound below.
            const QDateTime start = RangeMoment(DateStart, TimeStart, false);
            const QDateTime end = RangeMoment(DateEnd, TimeEnd, false);
            ui::setScreenCursor(Qt::WaitCursor);
            qryGeneric->close();
            // Cases sealed from the officer are left out.
            qryGeneric->setSql(
                QLatin1String(kCaseAdjSql).arg(joining, sealedcases::CaseVisible(QStringLiteral("B"))));
            qryGeneric->setParam(QStringLiteral("FaciCode"), xsFacilityID.trimmed());
            sealedcases::Bind(*qryGeneric, ReportUserSeesSealed());
            auto bind = [this](const char *name, const QVariant &v) {
                qryGeneric->setParam(QLatin1String(name), v);
            };
            // The moment is split because the table keeps date and time in separate columns. The
            // date is bound at the start of its day, so the equality tests on BOOKDATE are not
            // upset by the time entered. Each name stands for all its places in the statement.
            bind("BOOKDATE", start.isValid() ? QVariant(start.date().startOfDay()) : QVariant());
            bind("BOOKDATE2", end.isValid() ? QVariant(end.date().startOfDay()) : QVariant());
            bind("BOOKTIME", start.isValid() ? QVariant(QDateTime(kTimeBase, start.time())) : QVariant());
            bind("BOOKTIME2", end.isValid() ? QVariant(QDateTime(kTimeBase, end.time())) : QVariant());
            qryGeneric->open();
            // Covers both a range without bookings and one where no visible case has an
            // adjustment. The cursor goes back to the arrow before the message waits for the user.
            if (qryGeneric->isEmpty()) {
                ui::setScreenCursor(Qt::ArrowCursor);
                ui::MessageBox::information(
                    QStringLiteral("No adjustments were found for any active inmates."));
                return;
            }
            // A new report for each run, since buildLayout adds elements and groups and would
            // double them on a used one.
            rptInmCaseAdj = std::make_unique<report::Report>();
            rptInmCaseAdj->name = QStringLiteral("rptInmCaseAdj");
            buildLayout(*rptInmCaseAdj, DateStart + ' ' + TimeStart, DateEnd + ' ' + TimeEnd);
            Preview(*rptInmCaseAdj);
        },
        {qryGeneric});
}

// The entry with a prompt. If the range dialog is not confirmed, nothing is opened or printed;
// callers that already have a range can go straight to PrintCaseAdjustment.
void TdtmInmCaseAdjRpt::CaseAdjustment() {
    QString ds, ts, de, te;
    if (!AskDateTimeRange(ds, ts, de, te, QStringLiteral("Enter BOOKING date/time range."))) return;
    PrintCaseAdjustment(ds, ts, de, te);
}
