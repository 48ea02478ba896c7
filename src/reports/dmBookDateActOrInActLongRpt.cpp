/*
 * Prints bookings whose booking moment falls in a date and time range, with their cases and
 * charges. ActiveOrInActiveLong asks for the range and passes it to PrintRange, which builds one
 * SELECT for current bookings, one for released bookings, or a UNION of both. The range, facility
 * and sealed-case values are bound once the statement is set and before it opens. The open query
 * then feeds the layout through ppBookDate, and the finished report goes to the preview.
 */
#include "dmBookDateActOrInActLongRpt.h"
#include "DateRosterLayout.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/signin/SealedCases.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

// Starts null, and the constructor does not set it.
TdtmBookDateActOrInActLongRpt *dtmBookDateActOrInActLongRpt = nullptr;

namespace {

// One part of the statement: current (TARVEX) or released (TVXHISTO) bookings. Each part binds
// its own facility and range values.
QString bookDatePart(bool current, bool excludeCheckedOut, const QString &suffix) {
    // The suffix makes the parameter names distinct: "1" gives :FaciCode1, :RangeStart1 and
    // :RangeEnd1. The sealed-case condition sits in the join, not in WHERE, so a booking whose
    // case is hidden still appears, without case or charge values. A null NAMERELEAS counts as not
    // checked out, which a plain "= 0" would miss. IsActiveInmate differs between the two parts,
    // so UNION cannot merge a current row with a released one.
    return QStringLiteral(
               "SELECT A.BOOKTIME, A.BOOKDATE, A.BOOKNO, A.KORVID, A.LNAME, A.MNAME, A.FNAME, A.TITLE, "
               "A.CLASSCODE, "
               "A.CLASSCODEDESC, A.CELLNO, A.SEX, A.RACE, A.AGE, A.DOB, A.FACILITY, A.WORKRELTYPE, "
               "A.JURISDICTION, "
               "A.TRUSTYSTATUS, B.CASENO, B.AGENCYNAME, B.STATUS, B.AGENCY, B.SEAL, B.STATUSDESC, B.BONDLEO, "
               "B.BONDLEOAUTH, B.BONDLEOAMOUNT, B.BONDJUD, B.BONJUDNAME, B.BONDJUDGEAMOUNT, B.BONDNONE, "
               "C.FCICCODEV, "
               "C.FSN, C.FSDESC, C.CHRGDISPO, C.STATUSDESC AS Expr1, C.CHARGENO, C.BONDCHARGEAMOUNT, %1 AS "
               "IsActiveInmate "
               "FROM %2 A (READUNCOMMITTED) "
               "LEFT OUTER JOIN TVXCASE B (READUNCOMMITTED) ON B.BOOKNO = A.BOOKNO AND %5 "
               "LEFT OUTER JOIN TVXCHARGE C (READUNCOMMITTED) ON C.CASENO = B.CASENO AND C.BOOKNO = B.BOOKNO "
               "AND C.KORVID = B.KORVID "
               "WHERE 1 = 1%3 AND (A.FACICODE = :FaciCode%4) "
               "AND (dbo.fnkvx_DateTime(A.BOOKDATE, A.BOOKTIME) BETWEEN :RangeStart%4 AND :RangeEnd%4)")
        .arg(current ? QStringLiteral("1") : QStringLiteral("0"),
             current ? QStringLiteral("TARVEX") : QStringLiteral("TVXHISTO"),
             current ? (excludeCheckedOut ? QStringLiteral(" AND (A.NAMERELEAS = 0 OR  A.NAMERELEAS IS NULL)")
                                          : QString())
                     : QStringLiteral(" AND (A.NAMERELEAS = 1)"),
             suffix, sealedcases::CaseVisible(QStringLiteral("B")));
}

} // namespace

TdtmBookDateActOrInActLongRpt::TdtmBookDateActOrInActLongRpt(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmBookDateActOrInActLongRpt"));
    qryBookDate = NewModuleQuery(this, "qryBookDate", dbJail);
    ppBookDate = std::make_unique<report::Pipeline>(QStringLiteral("ppBookDate"), qryBookDate);
}

// Defined here because the header only forward-declares Pipeline and Report, and unique_ptr needs
// the complete types to delete them.
TdtmBookDateActOrInActLongRpt::~TdtmBookDateActOrInActLongRpt() = default;

void TdtmBookDateActOrInActLongRpt::ActiveOrInActiveLong(TInmateRosterReportOption Option) {
    QString ds, ts, de, te;
    // A prompt that returns false ends the request before any query or report is touched.
    if (!AskDateTimeRange(ds, ts, de, te)) return;
    PrintRange(Option, ds, ts, de, te);
}

void TdtmBookDateActOrInActLongRpt::PrintRange(TInmateRosterReportOption Option, const QString &DateStart,
                                               const QString &TimeStart, const QString &DateEnd,
                                               const QString &TimeEnd) {
    RunEntry(
        [&] {
            ui::setScreenCursor(Qt::WaitCursor);
            const QDateTime start = RangeMoment(DateStart, TimeStart, false);
            const QDateTime end = RangeMoment(DateEnd, TimeEnd, true);
            qryBookDate->close();
            QStringList parts;
            // The question concerns current bookings only, so roInactive skips it. Answering yes
            // makes include true and excludeCheckedOut false, which leaves out the NAMERELEAS
            // filter.
            if (Option == roActive || Option == roBoth) {
                const bool include = ui::MessageBox::confirm(QStringLiteral("Include checked out inmates?"));
                parts << bookDatePart(true, !include, QStringLiteral("1"));
            }
            // The released part keeps suffix 2 even when it stands alone, so an roInactive
            // statement has no names ending in 1.
            if (Option == roInactive || Option == roBoth) parts << bookDatePart(false, false, QStringLiteral("2"));
            // The outer SELECT gives both parts one common order. Sorting by day first and then
            // down to booking, case and charge keeps the rows of each day, and of each booking
            // within it, next to each other for the grouped layout.
            qryBookDate->setSql(QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ")) +
                                QStringLiteral(") U ORDER BY BOOKDATE, LNAME, FNAME, BOOKNO, KORVID, CASENO, CHARGENO"));
            BindPartRanges(*qryBookDate, xsFacilityID, start, end);
            sealedcases::Bind(*qryBookDate, ReportUserSeesSealed());
            qryBookDate->open();
            // Nothing is built for an empty result, so a report from an earlier run stays in
            // rptBookDateLong. The cursor goes back to an arrow before the message waits for the
            // user.
            if (qryBookDate->isEmpty()) {
                ui::setScreenCursor(Qt::ArrowCursor);
                ui::MessageBox::information(QStringLiteral("There are no records that match your search."));
                return;
            }
            DateRosterLayout o;
            o.title = Option == roActive     ? QStringLiteral("Active Inmates By Booking Date with Cases/Charges")
                      : Option == roInactive ? QStringLiteral("Inactive Inmates By Booking Date with Cases/Charges")
                                             : QStringLiteral("All Inmates By Booking Date with Cases/Charges");
            o.dayField = QStringLiteral("BOOKDATE");
            o.dayCaption = QStringLiteral("Book Date:");
            o.footerCaption = QStringLiteral("Inmates Booked:");
            o.nameWidth = 24;
            o.italicReleased = true;
            // The heading shows the range as it was entered, not the moments computed from it.
            o.fromText = DateStart + ' ' + TimeStart;
            o.toText = DateEnd + ' ' + TimeEnd;
            // A new report for each run keeps elements of the previous layout from piling up. It
            // is a member so that it outlives this function.
            rptBookDateLong = std::make_unique<report::Report>();
            rptBookDateLong->name = QStringLiteral("rptBookDateLong");
            BuildDateRosterLayout(*this, *rptBookDateLong, *ppBookDate, o);
            Preview(*rptBookDateLong);
        },
        {qryBookDate});
}
