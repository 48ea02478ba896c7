/*
 * Turns an entered date and time range into a previewed roster of released bookings.
 * ActiveOrInactiveLong asks for the range and passes its four texts to PrintRange, which picks one
 * of two SQL texts, binds the facility and the range, opens the query and lays out a new report
 * over the rows. Both forms share the query and pipeline made in the constructor, so a run closes
 * the query before changing its SQL. An empty result ends in a message instead of a report.
 */
#include "dmInmateReleaseDateLongRpt.h"
#include "DateRosterLayout.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/frmDateTimeEntry.h"
#include "foundation/signin/SealedCases.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

TdtmInmateReleaseDateLongRpt *dtmInmateReleaseDateLongRpt = nullptr;

namespace {

// Shared by both forms. The list ends without a comma or FROM, so the long form can go on with ",
// C.CASENO" and the short one with " FROM".
const char *const kReleaseColumns =
    "SELECT A.FNAME, A.LNAME, A.MNAME, A.TITLE, A.BOOKNO, A.BOOKDATE, A.RELDATE, A.CELLNO, A.InmateReleaseTime, "
    "A.SEX, A.HEIGHT, A.WEIGHT, A.HAIR, A.JUVENILE, A.INMPICTURE, dbo.JustTheDate(A.InmateReleaseTime) AS "
    "InmateReleaseDate, A.FACILITY, A.KORVID, A.CLASSCODEDESC, A.CLASSCODE, A.BOOKTIME, A.RACE, A.DOB, A.AGE";

// The long form repeats a booking for its charges: two cases with three and one charges give four
// rows. The visibility condition stands in the join's ON, not in WHERE, so a booking whose cases
// are all filtered out still appears, with null case fields. Charges are joined through B and drop
// out with their case. RELDATE leads both sort orders because the layout groups by it.
QString releaseSql(bool brief) {
    const QString where =
        QStringLiteral(" WHERE A.FACICODE = :FaciCode AND A.NAMERELEAS = 1 AND dbo.fnkvx_DateTime(A.RELDATE, A.RELTIME) "
                       "BETWEEN :InmateReleaseTime AND :InmateReleaseTime2");
    if (brief)
        return QLatin1String(kReleaseColumns) + QStringLiteral(" FROM TVXHISTO A (READUNCOMMITTED)") + where +
               QStringLiteral(" ORDER BY A.RELDATE, A.LNAME, A.FNAME");
    return QLatin1String(kReleaseColumns) +
           QStringLiteral(
               ", C.CASENO, B.COURTCASENUM, B.CASESTARTTIME, B.CASEENDTIME, B.CASEESTIMATEDENDTIME, "
               "C.FCICCODEV, C.FSDESC, B.BONDLEO, B.BONDLEOAUTH, B.BONDLEOAMOUNT, B.BONDJUD, B.BONJUDNAME, "
               "B.BONDJUDGEAMOUNT, B.BONDNONE, B.SEAL, C.BONDCHARGEAMOUNT, C.CHARGENO, 0 AS IsActiveInmate "
               "FROM TVXHISTO A (READUNCOMMITTED) "
               "LEFT OUTER JOIN TVXCASE B (READUNCOMMITTED) ON B.BOOKNO = A.BOOKNO AND ") +
           sealedcases::CaseVisible(QStringLiteral("B")) +
           QStringLiteral(" LEFT OUTER JOIN TVXCHARGE C (READUNCOMMITTED) ON C.BOOKNO = B.BOOKNO AND "
                          "C.CASENO = B.CASENO") +
           where + QStringLiteral(" ORDER BY A.RELDATE, A.LNAME, A.FNAME, C.CASENO, C.CHARGENO");
}

} // namespace

TdtmInmateReleaseDateLongRpt::TdtmInmateReleaseDateLongRpt(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmInmateReleaseDateLongRpt"));
    qryReleaseDate = NewModuleQuery(this, "qryReleaseDate", dbJail);
    ppReleaseDate = std::make_unique<report::Pipeline>(QStringLiteral("ppReleaseDate"), qryReleaseDate);
}

TdtmInmateReleaseDateLongRpt::~TdtmInmateReleaseDateLongRpt() = default;

void TdtmInmateReleaseDateLongRpt::ActiveOrInactiveLong(bool Short) {
    QString ds, ts, de, te;
    // On false the query has not been touched yet.
    if (!AskDateTimeRange(ds, ts, de, te)) return;
    PrintRange(Short, ds, ts, de, te);
}

void TdtmInmateReleaseDateLongRpt::PrintRange(bool Short, const QString &DateStart, const QString &TimeStart,
                                              const QString &DateEnd, const QString &TimeEnd) {
    RunEntry(
        [&] {
            ui::setScreenCursor(Qt::WaitCursor);
            qryReleaseDate->close();
            qryReleaseDate->setSql(releaseSql(Short));
            // The range as the prompt gives it, start and end minute as entered (the comparison
            // includes a release at the end minute itself).
            auto moment = [](const QString &d, const QString &t) {
                const QDate date = TfrmDateTimeEntry::ParseRangeDate(d);
                const QTime time = TfrmDateTimeEntry::ParseRangeTime(t);
                // An unreadable time counts as midnight, an unreadable date gives an invalid
                // QVariant. An end date without a readable time therefore stops at 00:00 and
                // leaves out releases later that day.
                return date.isValid() ? QVariant(QDateTime(date, time.isValid() ? time : QTime(0, 0))) : QVariant();
            };
            qryReleaseDate->setParam(QStringLiteral("FaciCode"), xsFacilityID);
            qryReleaseDate->setParam(QStringLiteral("InmateReleaseTime"), moment(DateStart, TimeStart));
            qryReleaseDate->setParam(QStringLiteral("InmateReleaseTime2"), moment(DateEnd, TimeEnd));
            sealedcases::Bind(*qryReleaseDate, ReportUserSeesSealed());
            qryReleaseDate->open();
            if (qryReleaseDate->isEmpty()) {
                // The message waits for the user, so the wait cursor has to go first.
                ui::setScreenCursor(Qt::ArrowCursor);
                ui::MessageBox::information(QStringLiteral("There are no records that match your search."));
                return;
            }
            DateRosterLayout o;
            o.title = Short ? QStringLiteral("Inmates By Release Date/Time")
                            : QStringLiteral("Inmates By Release Date with Cases/Charges");
            o.dayField = QStringLiteral("RELDATE");
            o.dayCaption = QStringLiteral("Release Date:");
            o.footerCaption = QStringLiteral("Inmates Released:");
            o.nameWidth = 23;
            o.withDOB = !Short;
            o.withCases = !Short;
            o.fromText = DateStart + ' ' + TimeStart;
            o.toText = DateEnd + ' ' + TimeEnd;
            // A reference to the member, so the new report stays owned by the module after this
            // call. It replaces the last report of the same form and leaves the other form's
            // alone.
            auto &rpt = Short ? rptReleaseDateShort : rptReleaseDateLong;
            rpt = std::make_unique<report::Report>();
            rpt->name = Short ? QStringLiteral("rptReleaseDateShort") : QStringLiteral("rptReleaseDateLong");
            BuildDateRosterLayout(*this, *rpt, *ppReleaseDate, o);
            Preview(*rpt);
        },
        {qryReleaseDate});
}
