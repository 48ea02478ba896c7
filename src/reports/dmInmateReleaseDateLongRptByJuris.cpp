/*
 * Prints released adult bookings under two nested groups, jurisdiction outside and release date
 * inside. ActiveOrInactiveLong obtains the range, and PrintRange builds the SQL for the chosen
 * form, binds the parameters, opens the query and has the shared roster layout built from the
 * options it fills in. The grouping depends on the row order, so the ORDER BY and the layout's
 * group fields have to be changed together. Query and pipeline live as long as the module, while
 * the report is made anew for a run that finds rows.
 */
#include "dmInmateReleaseDateLongRptByJuris.h"
#include "DateRosterLayout.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/frmDateTimeEntry.h"
#include "foundation/signin/SealedCases.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

TdtmInmateReleaseDateLongRptByJuris *dtmInmateReleaseDateLongRptByJuris = nullptr;

namespace {

// COALESCE puts bookings with a null jurisdiction into the same group as those with an empty one.
// ORDER BY names the resulting column without the J prefix, so sorting and grouping see the same
// value.
const char *const kJurisColumns =
    "SELECT J.FNAME, J.LNAME, J.MNAME, J.TITLE, J.BOOKNO, J.BOOKDATE, J.RELDATE, J.CELLNO, J.InmateReleaseTime, "
    "J.SEX, J.HEIGHT, J.WEIGHT, J.HAIR, J.JUVENILE, J.INMPICTURE, dbo.JustTheDate(J.InmateReleaseTime) AS "
    "InmateReleaseDate, COALESCE(J.JURISDICTION, '') AS JURISDICTION, J.FACILITY, J.KORVID, J.CLASSCODEDESC, "
    "J.CLASSCODE, J.BOOKTIME, J.RACE, J.DOB, J.AGE";

// The release date is a date (its time is kept apart): compared with the range's start and end
// as entered, so a release dated on the start day counts only from a start at midnight.
const char *const kJurisWhere = " WHERE J.FACICODE = :FaciCode AND J.NAMERELEAS = 1 AND J.ADULT = 1 AND J.RELDATE "
                           "BETWEEN :InmateReleaseTime AND :InmateReleaseTime2";

// Both forms sort by jurisdiction, then release date, then name. BOOKNO follows the name so that
// two bookings with equal names and dates do not mix their rows, which matters in the long form,
// where one booking can span several charges. The sealed-case condition belongs to the join: moved
// into WHERE, it could remove whole bookings, whereas here a booking without a visible case keeps
// one row with empty case and charge columns.
QString jurisReleaseSql(bool brief) {
    if (brief)
        return QLatin1String(kJurisColumns) + QStringLiteral(" FROM TVXHISTO J (READUNCOMMITTED)") + QLatin1String(kJurisWhere) +
               QStringLiteral(" ORDER BY JURISDICTION, J.RELDATE, J.LNAME, J.FNAME, J.BOOKNO");
    return QLatin1String(kJurisColumns) +
           QStringLiteral(
               ", C.CASENO, B.COURTCASENUM, B.CASESTARTTIME, B.CASEENDTIME, B.CASEESTIMATEDENDTIME, "
               "C.FCICCODEV, C.FSDESC, B.BONDLEO, B.BONDLEOAUTH, B.BONDLEOAMOUNT, B.BONDJUD, B.BONJUDNAME, "
               "B.BONDJUDGEAMOUNT, B.BONDNONE, B.SEAL, C.BONDCHARGEAMOUNT, C.CHARGENO, 0 AS IsActiveInmate "
               "FROM TVXHISTO J (READUNCOMMITTED) "
               "LEFT OUTER JOIN TVXCASE B (READUNCOMMITTED) ON B.BOOKNO = J.BOOKNO AND ") +
           sealedcases::CaseVisible(QStringLiteral("B")) +
           QStringLiteral(" LEFT OUTER JOIN TVXCHARGE C (READUNCOMMITTED) ON C.BOOKNO = B.BOOKNO AND "
                          "C.CASENO = B.CASENO") +
           QLatin1String(kJurisWhere) +
           QStringLiteral(
               " ORDER BY JURISDICTION, J.RELDATE, J.LNAME, J.FNAME, J.BOOKNO, C.CASENO, C.CHARGENO");
}

} // namespace

TdtmInmateReleaseDateLongRptByJuris::TdtmInmateReleaseDateLongRptByJuris(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmInmateReleaseDateLongRptByJuris"));
    qryReleaseDate = NewModuleQuery(this, "qryReleaseDate", dbJail);
    ppReleaseDate = std::make_unique<report::Pipeline>(QStringLiteral("ppReleaseDate"), qryReleaseDate);
}

TdtmInmateReleaseDateLongRptByJuris::~TdtmInmateReleaseDateLongRptByJuris() = default;

void TdtmInmateReleaseDateLongRptByJuris::ActiveOrInactiveLong(bool bShort) {
    QString ds, ts, de, te;
    // Leaving here keeps the query and the last report as they were.
    if (!AskDateTimeRange(ds, ts, de, te, QStringLiteral("Select a Date/Time Range"))) return;
    PrintRange(bShort, ds, ts, de, te);
}

void TdtmInmateReleaseDateLongRptByJuris::PrintRange(bool bShort, const QString &DateStart, const QString &TimeStart,
                                                     const QString &DateEnd, const QString &TimeEnd) {
    RunEntry(
        [&] {
            ui::setScreenCursor(Qt::WaitCursor);
            qryReleaseDate->close();
            qryReleaseDate->setSql(jurisReleaseSql(bShort));
            auto moment = [](const QString &d, const QString &t) {
                const QDate date = TfrmDateTimeEntry::ParseRangeDate(d);
                const QTime time = TfrmDateTimeEntry::ParseRangeTime(t);
                // A readable date with an unreadable time becomes midnight of that day; without a
                // readable date the parameter is an invalid QVariant.
                return date.isValid() ? QVariant(QDateTime(date, time.isValid() ? time : QTime(0, 0))) : QVariant();
            };
            qryReleaseDate->setParam(QStringLiteral("FaciCode"), xsFacilityID.trimmed());
            qryReleaseDate->setParam(QStringLiteral("InmateReleaseTime"), moment(DateStart, TimeStart));
            // RELDATE carries no time, so the end's time does not cut its day short: an end of 7
            // March 17:00 takes in a release dated 7 March even if it happened at 20:00.
            qryReleaseDate->setParam(QStringLiteral("InmateReleaseTime2"), moment(DateEnd, TimeEnd));
            sealedcases::Bind(*qryReleaseDate, ReportUserSeesSealed());
            qryReleaseDate->open();
            if (qryReleaseDate->isEmpty()) {
                ui::setScreenCursor(Qt::ArrowCursor);
                ui::MessageBox::information(QStringLiteral("There are no records that match your search."));
                return;
            }
            DateRosterLayout o;
            o.title = bShort ? QStringLiteral("Inmates By Release Date/Time Grouped by Jurisdiction")
                             : QStringLiteral("Inmates By Release Date with Cases/Charges Grouped By Jurisdiction");
            o.dayField = QStringLiteral("RELDATE");
            o.dayCaption = QStringLiteral("Release Date:");
            o.footerCaption = QStringLiteral("Inmates Released:");
            o.nameWidth = 23;
            o.withDOB = !bShort;
            o.withCases = !bShort;
            // Trimmed because an empty time would leave the joining blank at the end of the
            // printed range.
            o.fromText = (DateStart + ' ' + TimeStart).trimmed();
            o.toText = (DateEnd + ' ' + TimeEnd).trimmed();
            o.outerField = QStringLiteral("JURISDICTION");
            o.outerCaption = QStringLiteral("Jurisdiction: ");
            o.outerFooterCaption = bShort ? QStringLiteral("Jurisdiction:") : QStringLiteral("Jurisdiction: ");
            // One member serves both forms, so a short run also discards the report of an earlier
            // long run, and the other way round.
            rptReleaseDate = std::make_unique<report::Report>();
            rptReleaseDate->name = bShort ? QStringLiteral("rptReleaseDateShort") : QStringLiteral("rptReleaseDateLong");
            BuildDateRosterLayout(*this, *rptReleaseDate, *ppReleaseDate, o);
            // Has to follow BuildDateRosterLayout, which fills the header of the newly made
            // report. The label is looked up by name, and a layout without it is left unchanged.
            if (!bShort) {
                // The long layout's later pages say "Grouped by" where its title says "Grouped By".
                if (auto *again = rptReleaseDate->pageHeader.find(QStringLiteral("lblHeaderTitle")))
                    again->text = QStringLiteral("Inmates By Release Date with Cases/Charges Grouped by Jurisdiction");
            }
            Preview(*rptReleaseDate);
        },
        {qryReleaseDate});
}
