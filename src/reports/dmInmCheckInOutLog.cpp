/*
 * Prints the check-in and check-out rows of one booking, newest first, either all of them or those
 * within a range the user enters. Run gets the range and hands its texts to PrintLog, which turns
 * them into moments, opens one query for the booking and one for its rows, then builds the layout
 * and previews it. The layout holds closures that read both pipelines, so the two queries stay
 * open until Preview returns. An invalid range is thrown to the caller, while an empty result only
 * shows a message.
 */
#include "dmInmCheckInOutLog.h"
#include "dmCheckInOutReport.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <stdexcept>

TdtmInmCheckInOutLog *dtmInmCheckInOutLog = nullptr;

namespace {

// The reasons table is joined twice, once per direction, and by outer joins so that a row without
// a reason code is still listed. Each tail replacing %1 starts with a space, which keeps it apart
// from the parameter name :BOOKNO. The two range tails use different parameter names, and PrintLog
// must set exactly those of the chosen one. A row with no CheckOutTime fails the BETWEEN and so
// drops out of the check-out range.
QString rowsSql(TInmCheckInOutLogRange range) {
    return QStringLiteral(
               "SELECT C.*, R.CheckInOutReasonString AS CheckInReason, S.CheckInOutReasonString AS "
               "CheckOutReason "
               "FROM CheckInOut C (READUNCOMMITTED) "
               "LEFT OUTER JOIN CfgCheckInOutReasons R ON C.CheckInReasonCode = R.CheckInOutReasonCode "
               "LEFT OUTER JOIN CfgCheckInOutReasons S ON C.CheckOutReasonCode = S.CheckInOutReasonCode "
               "WHERE C.BOOKNO = :BOOKNO%1")
        .arg(range == clAll ? QStringLiteral(" ORDER BY C.CheckInTime DESC")
             : range == clByCheckIn
                 ? QStringLiteral(" AND C.CheckInTime BETWEEN :RangeStart AND :RangeEnd "
                                  "ORDER BY C.CheckInTime DESC")
                 : QStringLiteral(" AND C.CheckOutTime BETWEEN :CHECKOUTTIME AND :CHECKOUTTIME2 "
                                  "ORDER BY C.CheckOutTime DESC"));
}

} // namespace

TdtmInmCheckInOutLog::TdtmInmCheckInOutLog(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmInmCheckInOutLog"));
    qryGeneric = NewModuleQuery(this, "qryGeneric", dbJail);
    qryGeneric2 = NewModuleQuery(this, "qryGeneric2", dbJail);
    ppTarvex = std::make_unique<report::Pipeline>(QStringLiteral("ppTarvex"), qryGeneric);
    ppTarvex->range = report::Pipeline::Range::CurrentRecord;
    ppCHECKINOUT = std::make_unique<report::Pipeline>(QStringLiteral("ppCHECKINOUT"), qryGeneric2);
}

// Defined here because the header only forward-declares the report classes, and unique_ptr needs
// them complete to delete them.
TdtmInmCheckInOutLog::~TdtmInmCheckInOutLog() = default;

void TdtmInmCheckInOutLog::Run(TInmCheckInOutLogRange Range, bool Released, const QString &BookNo) {
    QString ds, ts, de, te;
    // For clAll the four texts stay empty, and PrintLog does not read them in that case.
    if (Range != clAll && !AskDateTimeRange(ds, ts, de, te)) return;
    PrintLog(Range, Released, BookNo, ds, ts, de, te);
}

void TdtmInmCheckInOutLog::PrintLog(TInmCheckInOutLogRange Range, bool Released, const QString &BookNo,
                                    const QString &DateStart, const QString &TimeStart,
                                    const QString &DateEnd, const QString &TimeEnd) {
    // Runs on every way out of PrintLog: the normal end, the return for an empty log and a thrown
    // exception.
    struct Finally {
        TdtmInmCheckInOutLog *m;
        ~Finally() {
            m->qryGeneric->close();
            m->qryGeneric2->close();
            ui::setScreenCursor(Qt::ArrowCursor);
        }
    } finally{this};
    ui::setScreenCursor(Qt::WaitCursor);
    QDateTime start, end;
    if (Range != clAll) {
        // The check-out range is exact to the minute entered at both ends; the check-in range takes
        // the whole end minute.
        start = RangeMoment(DateStart, TimeStart, false);
        // With 14:30 entered as the end, a check-in at 14:30:45 is still listed, but a check-out
        // at 14:30:45 is not.
        end = RangeMoment(DateEnd, TimeEnd, Range == clByCheckIn);
        if (!start.isValid() || !end.isValid())
            throw std::runtime_error("The date/time selected is not a valid date/time.");
    }
    qryGeneric->close();
    // A table name cannot be a bound parameter, so it is put into the text from one of two fixed
    // literals, while the booking number is bound.
    qryGeneric->setSql(
        QStringLiteral("SELECT BOOKNO, KORVID, CELLKEY, CELLNO, FACICODE, FACILITY, LNAME, FNAME, MNAME, "
                       "TITLE, UNIQUEKEY FROM %1 (READUNCOMMITTED) WHERE BOOKNO = :BOOKNO")
            .arg(Released ? QStringLiteral("TVXHISTO") : QStringLiteral("TARVEX")));
    qryGeneric->setParam(QStringLiteral("BOOKNO"), BookNo);
    qryGeneric->open();
    qryGeneric2->close();
    qryGeneric2->setSql(rowsSql(Range));
    qryGeneric2->setParam(QStringLiteral("BOOKNO"), BookNo);
    if (Range == clByCheckIn) {
        qryGeneric2->setParam(QStringLiteral("RangeStart"), start);
        qryGeneric2->setParam(QStringLiteral("RangeEnd"), end);
    } else if (Range == clByCheckOut) {
        qryGeneric2->setParam(QStringLiteral("CHECKOUTTIME"), start);
        qryGeneric2->setParam(QStringLiteral("CHECKOUTTIME2"), end);
    }
    qryGeneric2->open();
    if (qryGeneric2->isEmpty()) {
        // The cursor is reset before the box because the guard above acts only after the box has
        // closed.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::ask(ui::BoxIcon::Question,
                            QStringLiteral("This inmate has no check-in/out information."), {ui::Ok});
        return;
    }

    report::Pipeline &pp = *ppCHECKINOUT;
    rptInmCheckInOutLog = std::make_unique<report::Report>();
    report::Report &rpt = *rptInmCheckInOutLog;
    rpt.name = QStringLiteral("rptInmCheckInOutLog");
    rpt.pipeline = &pp;
    rpt.title = QStringLiteral("Check-In/Check-Out Log");
    rpt.page.marginBottom = 6.35;
    const double w = rpt.page.printableWidth();
    report::Band &t = rpt.titleBand;
    double y = AddHeading(rpt, t, rpt.title, ppTarvex.get()) + 0.5;
    report::Pipeline &booking = *ppTarvex;
    // Makes a closure that reads the field when the report asks for it, not now. QLatin1String
    // keeps only a pointer to the name, so pass string literals.
    const auto value = [&booking](const char *field) {
        return [&booking, f = QLatin1String(field)] { return booking.text(f).trimmed(); };
    };
    ReportLayout::Caption(t, QStringLiteral("lblName"), 0, y, 12, QStringLiteral("Name:"));
    ReportLayout::Text(t, QStringLiteral("txtName"), 12, y, 80, [&booking] {
        // A booking not in the table read (the other tab's) leaves the name out.
        return booking.isNull(QStringLiteral("BOOKNO")) ? QString() : ReportTexts::InmateName(booking);
    });
    ReportLayout::Caption(t, QStringLiteral("lblBookNo"), 95, y, 20, QStringLiteral("Booking No:"));
    ReportLayout::Text(t, QStringLiteral("txtBookNo"), 115, y, 30, value("BOOKNO"));
    ReportLayout::Caption(t, QStringLiteral("lblKorvid"), 148, y, 15, QStringLiteral("MNI No:"));
    ReportLayout::Text(t, QStringLiteral("txtKorvid"), 163, y, w - 163, value("KORVID"));
    y += 5;
    if (Range != clAll) {
        // The range prompt's texts.
        const std::tuple<const char *, double, double, QString> range[] = {
            {"FromHeading", 0, 10, QStringLiteral("From:")},
            {"FromDate", 10, 20, DateStart},
            {"FromTime", 30, 12, TimeStart},
            {"ToHeading", 48, 8, QStringLiteral("To:")},
            {"ToDate", 56, 20, DateEnd},
            {"ToTime", 76, 12, TimeEnd}};
        for (const auto &[name, x, width, text] : range)
            ReportLayout::Caption(t, QStringLiteral("RptInmCheckInOutLog_%1").arg(QLatin1String(name)), x, y,
                                  width, text);
        y += 5;
    }
    t.add(report::ElementKind::Line, QStringLiteral("linCaptions"), {0, y + 4.5, w, 0.4})->penWidth = 0.3;
    // The band reaches below y to leave room for the column captions: AddCheckInOutLines gets this
    // same band and y. With a range, y has already moved down 5 for the From/To row.
    t.height = y + 5.5;
    AddStandardFooter(rpt);
    AddCheckInOutLines(t, y, rpt.detail, pp, w);
    Preview(rpt);
}
