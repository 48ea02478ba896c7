/*
 * Supplies the SQL behind the record view's lists and wires the rules those lists follow when they
 * open, calculate fields or start an edit. PrepareRecordViewDataSets puts statements on datasets
 * the booking module already holds and can be called again, since it compares texts before
 * replacing them; the three Create functions build separate read-only queries for a given owner.
 * Juvenile masking works on two levels that must agree: the victims statement masks columns in the
 * database from parameters bound at each open, while VictimMasked and JuvenileVictimText tell
 * callers which rows are masked and what a field then shows.
 */
#include "RecordViewDataSets.h"
#include "booking/MaskedPersonLists.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/signin/ConfidentialAttachments.h"
#include "foundation/signin/JuvenilePersons.h"
#include "foundation/signin/SealedCases.h"
#include "frmVisitRestriction.h"
#include "platform/db/DataSet.h"
#include "platform/db/Formats.h"
#include "platform/ui/GridCellColors.h"
#include <QDate>
#include <QStringList>

// AgeInYears takes its dates as text, so both go through the same conversion at midnight; the time
// of day then plays no part in the result.
int AgeToday(const QDate &dateOfBirth) {
    return AgeInYears(db::dateTimeToString(QDateTime(dateOfBirth, QTime(0, 0))),
                      db::dateTimeToString(QDateTime(QDate::currentDate(), QTime(0, 0))));
}

// Padding and letter case are ignored, so a stored " xx " denies the view just as "XX" does.
bool CanViewJuvenileVictims(const TdtmTarvex &t) {
    return t.xsTvxViewJuvenileInfoAccessLevel.trimmed().toUpper() != QLatin1String("XX");
}

// The statement sets IsJuvenile by birth date alone, whatever the user's right, so the right has
// to be tested here as well. A dataset without that column, closed or empty counts as not masked.
// A negative row reads the current row through the field itself; any other row is read by the
// field's column index.
bool VictimMasked(const TdtmTarvex &t, const db::DataSet &victims, int row) {
    const db::Field *j = victims.findField(QStringLiteral("IsJuvenile"));
    if (!j || CanViewJuvenileVictims(t) || !victims.isActive() || victims.isEmpty()) return false;
    return ui::gridFlag(row < 0 ? j->value() : victims.valueAt(row, j->index()));
}

// The names listed are the columns the victims statement masks as NULL, plus the calculated AGE;
// keep them in step with juvenileText in kVictimColumns. DOB is left out on purpose of display:
// the database hands it over as NULL, yet this returns "[JUVENILE]" for it. Field names match in
// any letter case.
QString JuvenileVictimText(const QString &field) {
    static const QStringList empty{
        QStringLiteral("SEX"),    QStringLiteral("FBI_ID"), QStringLiteral("HAIR"),
        QStringLiteral("HEIGHT"), QStringLiteral("RACE"),   QStringLiteral("WEIGHT"),
        QStringLiteral("CITY"),   QStringLiteral("STATE"),  QStringLiteral("AGE")};
    return empty.contains(field.toUpper()) ? QString() : QStringLiteral("[JUVENILE]");
}

bool JuvenileByDateOfBirth(const QDate &dateOfBirth) {
    if (!dateOfBirth.isValid()) return false;
    // The comparison is strict: with a limit of 18, a person aged 17 is a juvenile and one who
    // turns 18 today is not. The limit falls back to 18 while the configuration module does not
    // exist.
    return AgeToday(dateOfBirth) < (dtmMastCfg ? dtmMastCfg->JuvenileSuspectAge() : 18);
}

// Starts with AND, so it can only follow an existing condition, and it needs the incident table
// under the alias I, as CreateIncidentList names it. The subquery finds incidents where the person
// is merely involved or linked, which I.Korvid alone would miss.
const char *const kIncidentPersonFilter =
    "AND (I.Korvid = :PERSONNO OR I.IncidentNo IN (SELECT IncidentNo FROM TvxIncPer a (READUNCOMMITTED) "
    "WHERE PerKorvid = :PERSONNO OR LinkInMNI = :PERSONNO))";

namespace {

// The special requirements of a booking, active (today between start and end) or not.
const char *const kSpecialRequirementsSql =
    "SELECT S.UniqueKey, S.FK_TvxUniqueKey, S.FK_SRUniqueKey, S.AddedByPerno, S.LastModifiedBy, S.StartDate,"
    " S.EndDate, S.Comments, A.NAME AS AddedByName, S.AddedOn, M.NAME AS ModifiedLastName, S.LastModifiedOn,"
    " C.Description, C.MealService\n"
    "FROM TARVEX T (READUNCOMMITTED)\n"
    "JOIN TvxSpecialRequirements S (READUNCOMMITTED) ON S.FK_TvxUniqueKey = T.UNIQUEKEY\n"
    "LEFT OUTER JOIN EMPMAST.dbo.EMPMAST A (READUNCOMMITTED) ON A.PERNO = S.AddedByPerno\n"
    "LEFT OUTER JOIN EMPMAST.dbo.EMPMAST M (READUNCOMMITTED) ON M.PERNO = S.LastModifiedBy\n"
    "LEFT OUTER JOIN CfgSpecialRequirements C (READUNCOMMITTED) ON C.UniqueKey = S.FK_SRUniqueKey\n"
    "WHERE T.BOOKNO = :BookNo AND ((:ActiveIndex = 0 AND dbo.JustTheDate(GETDATE()) BETWEEN "
    "COALESCE(S.StartDate, dbo.JustTheDate(GETDATE())) AND COALESCE(S.EndDate, dbo.JustTheDate(GETDATE())))"
    " OR (:ActiveIndex = 1 AND NOT (dbo.JustTheDate(GETDATE()) BETWEEN COALESCE(S.StartDate, "
    "dbo.JustTheDate(GETDATE())) AND COALESCE(S.EndDate, dbo.JustTheDate(GETDATE())))))\n"
    "ORDER BY COALESCE(S.EndDate, dbo.JustTheDate(GETDATE())), COALESCE(S.StartDate, "
    "dbo.JustTheDate(GETDATE()))";

// The inner join drops a cross-reference row whose log entry does not exist, so each row shown has
// both a booking link and a log entry.
const char *const kOfficerLogSql =
    "SELECT X.BOOKNO, X.MNINO, X.JAILOGNO, X.UNIQUEKEY, L.LOGCODE, L.CODEDESC, L.DATE, L.TIME, L.FACILITY,"
    " L.DOORMSCODE, L.DOORMSDESC, L.PERNO, L.OFFICER, L.FACICODE\n"
    "FROM JL_Tvx_XRef X (READUNCOMMITTED)\n"
    "JOIN TvxLog L (READUNCOMMITTED) ON X.JAILOGNO = L.JAILLOGNO\n"
    "WHERE X.BOOKNO = :BOOKNO\nORDER BY X.JAILOGNO";

// The movement list: its condition is the line after "WHERE" (the tab and its filter set it).
const char *const kMovementsSql = "SELECT M.*, E.NAME AS CreatedByName FROM TVXMOVE M\n"
                                  "LEFT OUTER JOIN EMPMAST.dbo.EMPMAST E (READUNCOMMITTED) ON E.UniqueKey = "
                                  "M.CreatedByFKey\n"
                                  "WHERE\nM.BOOKNO = :BOOKNO\nORDER BY M.MOVEINT";

// This and the next statement split the configured skills in two: EXISTS here, NOT EXISTS there,
// on the same link condition. A skill therefore appears in exactly one of the lists for a given
// InmateID, and a skill linked twice still appears once. Change the condition in both or the lists
// will overlap or lose skills.
const char *const kInmateSkillsSql =
    "SELECT S.SkillKey, S.AvailableSkills FROM CfgProgramAvailableSkills S (READUNCOMMITTED)\n"
    "WHERE EXISTS (SELECT 1 FROM InmateSkillsXRef X (READUNCOMMITTED) WHERE X.SkillFKey = S.SkillKey AND "
    "X.InmateFKey = :InmateID)\nORDER BY S.AvailableSkills";
const char *const kAvailableSkillsSql =
    "SELECT S.SkillKey, S.AvailableSkills FROM CfgProgramAvailableSkills S (READUNCOMMITTED)\n"
    "WHERE NOT EXISTS (SELECT 1 FROM InmateSkillsXRef X (READUNCOMMITTED) WHERE X.SkillFKey = S.SkillKey AND "
    "X.InmateFKey = :InmateID)\nORDER BY S.AvailableSkills";

// IssuedOn comes three times and ReceivedOn twice, under separate aliases, so that display columns
// can be formatted on their own while the plain column keeps the stored value. The outer joins
// keep a property row even when its item, size or officer is no longer found.
const char *const kIssuedPropertySql =
    "SELECT ip.UniqueKey, ip.BookNo, ip.CfgIssuePropFKey, ip.CfgIssuePropSizeFKey, ip.Returned, ip.Quantity,"
    " ip.IssuedOn, ip.IssuedByPerNo, ip.ReceivedOn, ip.ReceivedByPerNo,"
    " ip.IssuedOn AS IssuedOnDisp, ip.IssuedOn AS IssuedOnTimeDisp, ip.ReceivedOn AS ReceivedOnDisp,"
    " I.NAME AS IssuedByName, R.NAME AS ReceivedByName, p.Description AS Item, s.Description AS Size\n"
    "FROM TVXISSUEDPROP ip (READUNCOMMITTED)\n"
    "LEFT OUTER JOIN CfgIssueProp p (READUNCOMMITTED) ON ip.CfgIssuePropFKey = p.UniqueKey\n"
    "LEFT OUTER JOIN CfgIssuePropSize s (READUNCOMMITTED) ON ip.CfgIssuePropSizeFKey = s.UniqueKey\n"
    "LEFT OUTER JOIN EMPMAST.dbo.EMPMAST I (READUNCOMMITTED) ON I.PERNO = ip.IssuedByPerNo\n"
    "LEFT OUTER JOIN EMPMAST.dbo.EMPMAST R (READUNCOMMITTED) ON R.PERNO = ip.ReceivedByPerNo\n"
    "WHERE ip.BookNo = :BOOKNO\nORDER BY ip.IssuedOn DESC, Item, Size";

// StatusFlag tests Complete first, so a watch that is both complete and suspended gets 2, a
// suspended one 1 and a running one -1. The order puts unfinished watches ahead of finished ones,
// suspended ones first within each, then the latest start.
const char *const kWatchLogSql =
    "SELECT W.*, T.Description, T.Code, T.TimeInterval,"
    " CASE WHEN W.Complete = 1 THEN 2 WHEN W.Suspend = 1 THEN 1 ELSE -1 END AS StatusFlag\n"
    "FROM TvxWatchLog W (READUNCOMMITTED)\n"
    "LEFT OUTER JOIN CfgWatchType T (READUNCOMMITTED) ON T.UniqueKey = W.WatchTypeFKey\n"
    "WHERE W.BookNo = :BookNo\nORDER BY W.Complete ASC, W.Suspend DESC, W.WatchStart DESC";

// Active first; within a status the indefinite ones, then the latest expiry.
const char *const kVisitRestrictionSql =
    "SELECT R.*, R.Status AS StatusDisp, R.ExpireDate AS ExpireDateDisp, E.NAME AS EnteredByName,"
    " C.NAME AS CancelByName\n"
    "FROM TvxVisitRestrictionLog R (READUNCOMMITTED)\n"
    "LEFT OUTER JOIN EMPMAST.dbo.EMPMAST E (READUNCOMMITTED) ON E.PERNO = R.EnteredByPerNo\n"
    "LEFT OUTER JOIN EMPMAST.dbo.EMPMAST C (READUNCOMMITTED) ON C.PERNO = R.CancelByPerNo\n"
    "WHERE R.BookNo = :BookNo\n"
    "ORDER BY R.Status, CASE WHEN R.ExpireDate IS NULL THEN 0 ELSE 1 END, R.ExpireDate DESC";

// The scheduled visits of one visitor row, the latest first.
const char *const kScheduledVisitsSql =
    "SELECT S.UniqueKey, S.TvxVisitFKey, S.TvxVSTLogFKey, S.ScheduledDateTime, S.ConfirmedNoShow,"
    " S.ScheduledDateTime AS ScheduledDate,"
    " CASE WHEN S.TvxVSTLogFKey IS NULL THEN 0 ELSE 1 END AS VisitComplete\n"
    "FROM TvxVisitScheduled S (READUNCOMMITTED)\nWHERE S.TvxVisitFKey = :TvxVisitFKey\n"
    "ORDER BY S.ScheduledDateTime DESC";

// The victims of the booking's cases, with the person's index data.
// The victims of TVXVICTIM with the victim's person data from the name index. For a user without
// the juvenile right (:NOJUVENILE = 1) a victim born after :JUVCUTOFF gets the person data masked
// as the database hands it over; IsJuvenile says which rows those are.
const char *const kVictimJuvenile = ":NOJUVENILE = 1 AND M.DOB > :JUVCUTOFF";
// The shared tail of the address subqueries, put in place of their %1. It refers to v, so it works
// only inside the victims statement. Each subquery wraps its column in MAX because a person may
// have several current addresses and a subquery used as a column must yield one value.
const char *const kCurrentAddress =
    "FROM MNI.dbo.MNI_Add A (READUNCOMMITTED) WHERE A.KORVID = v.VICKORVID AND A.CurrentAdd = 1";
// One masked output column of the victims statement: the SQL that reads it, the name it gets in
// the result, and the kind of mask.
struct VictimColumn {
    const char *expression, *alias;
    bool juvenileText; // masked as "[JUVENILE]", else as empty
};
// A column added here is masked without further code, because victimsSql wraps each entry in the
// same CASE. Choose false for juvenileText where the text "[JUVENILE]" would not suit the column,
// as with the date DOB, and extend the list in JuvenileVictimText if the field should show as
// empty.
const VictimColumn kVictimColumns[] = {
    {"M.LNAME", "VICLNAME", true},
    {"M.FNAME", "VICFNAME", true},
    {"M.MNAME", "VICMNAME", true},
    {"(SELECT MAX(TRIM(COALESCE(A.HouseNu || ' ', '') || COALESCE(A.Quad || ' ', '') || COALESCE(A.Street, "
     "''))) "
     "%1)",
     "ADDRESS", true},
    {"(SELECT MAX(A.City) %1)", "CITY", false},
    {"(SELECT MAX(A.State) %1)", "STATE", false},
    {"(SELECT MAX(A.Zip) %1)", "ZIP", true},
    {"M.HAIR", "HAIR", false},
    {"M.EYES", "EYES", true},
    {"M.SEX", "SEX", false},
    {"M.RACE", "RACE", false},
    {"M.SSN", "SSN", true},
    {"M.HEIGHT", "HEIGHT", false},
    {"M.WEIGHT", "WEIGHT", false},
    {"M.IDNO", "DRIVERLICENSENO", true},
    {"M.SID", "SID", true},
    {"M.FBI", "FBI_ID", false},
    {"M.OCA", "OCA_ID", true},
    {"M.B_COUNTY", "PLACEOFBIRTH", true},
    {"M.CITIZEN_OF", "CITIZENSHIP", true},
    {"M.DOB", "DOB", false}, // a date: shown as "[JUVENILE]" by the screens
    {"M.IDSTATE", "STATE_ID", true},
    {"M.NCIC_FPC", "PRINTS", true},
    {"CASE WHEN COALESCE(M.HENRY_TOP, '') = '' AND COALESCE(M.HENRY_BOT, '') = '' THEN '' ELSE "
     "COALESCE(M.HENRY_TOP, '') || '/' || COALESCE(M.HENRY_BOT, '') END",
     "HENRY", true},
    // The first of home, work and cell numbers: primary first, then home, cell, work, newest first.
    {"(SELECT P.Phone FROM MNI.dbo.MNI_Phone P (READUNCOMMITTED) WHERE P.MNINo = v.VICKORVID AND P.PhoneType "
     "IN "
     "(104000, 104001, 104002) ORDER BY P.PrimaryNumber DESC, CASE P.PhoneType WHEN 104000 THEN 0 WHEN "
     "104002 THEN "
     "1 ELSE 2 END, P.Date DESC LIMIT 1)",
     "PHONE", true},
};

// Builds the statement from kVictimColumns, so the juvenile test is written once and applied to
// each listed column. The result still holds the macro &Where and the parameters JUVCUTOFF and
// NOJUVENILE, which PrepareRecordViewDataSets fills.
QString victimsSql() {
    QString sql = QStringLiteral("SELECT v.*");
    for (const VictimColumn &c : kVictimColumns) {
        QString e = QString::fromLatin1(c.expression);
        // Only the address expressions hold a %1; calling arg on the others would make Qt warn
        // about a missing placeholder.
        if (e.contains(QLatin1String("%1"))) e = e.arg(QLatin1String(kCurrentAddress));
        // The four values go in with a single arg call, which does not search inserted text for
        // further placeholders. For M.HAIR the outcome is CASE WHEN :NOJUVENILE = 1 AND M.DOB >
        // :JUVCUTOFF THEN NULL ELSE M.HAIR END AS HAIR.
        sql += QStringLiteral(",\n CASE WHEN %1 THEN %2 ELSE %3 END AS %4")
                   .arg(QLatin1String(kVictimJuvenile),
                        c.juvenileText ? QStringLiteral("'[JUVENILE]'") : QStringLiteral("NULL"), e,
                        QLatin1String(c.alias));
    }
    // A victim without a birth date, or without a row in the name index, gets IsJuvenile 0, as a
    // comparison with NULL is not true. The parentheses around &Where matter: an OR inside the
    // macro would otherwise bypass the sealed-case condition that follows.
    sql += QStringLiteral(",\n CASE WHEN M.DOB > :JUVCUTOFF THEN 1 ELSE 0 END AS IsJuvenile\n"
                          "FROM TVXVICTIM v (READUNCOMMITTED)\n"
                          "LEFT OUTER JOIN MNI.dbo.MNI M (READUNCOMMITTED) ON M.KORVID = v.VICKORVID\n"
                          "WHERE (&Where) AND ") +
           sealedcases::OfCaseVisible(QStringLiteral("v")) + QStringLiteral("\nORDER BY M.LNAME, M.FNAME");
    return sql;
}

// The CIC requests of a booking with the replies that came for them, newest request first.
const char *const kCicRepliesSql =
    "SELECT R.UniqueKey, R.CICRequest_FKey, R.EmpMast_FKey, R.Inmate_FKey, R.RequestDate,"
    " C.DATETIME AS ReplyDate, C.MessageType,"
    " CASE WHEN C.UniqueKey IS NULL THEN '<No Reply Received from CIC>' ELSE C.CicText END AS CicText\n"
    "FROM CICRequest R (READUNCOMMITTED)\n"
    "LEFT OUTER JOIN CicReplies C (READUNCOMMITTED) ON C.RequestUniqueFKey = R.CICRequest_FKey\n"
    "WHERE R.Inmate_FKey = :inmateUniqueKey\nORDER BY R.RequestDate DESC, C.DATETIME DESC";

} // namespace

void PrepareRecordViewDataSets(TdtmTarvex &t) {
    // Leaves a dataset alone when it already carries the statement, so that a repeated call does
    // not set the text again.
    auto set = [](TKvxMSQuery *q, const char *sql) {
        if (q->sql() != QLatin1String(sql)) q->setSql(QLatin1String(sql));
    };
    set(t.qrySpecialRequirements, kSpecialRequirementsSql);
    set(t.qryJL_TVX_XRef, kOfficerLogSql);
    set(t.qryInmateSkills, kInmateSkillsSql);
    set(t.qryInmateAvailibleSkills, kAvailableSkillsSql);
    set(t.qryTvxIssuedProp, kIssuedPropertySql);
    set(t.qryTvxWatchLog, kWatchLogSql);
    // Written out instead of using set, because PrepareVisitRestrictionList has to run together
    // with the text change and not on later calls.
    if (t.qryTvxVisitRestrictionLog->sql() != QLatin1String(kVisitRestrictionSql)) {
        t.qryTvxVisitRestrictionLog->setSql(QLatin1String(kVisitRestrictionSql));
        PrepareVisitRestrictionList(*t.qryTvxVisitRestrictionLog);
    }
    set(t.qryScheduledVisits, kScheduledVisitsSql);
    // The requirement rows are edited in place through the list.
    t.qrySpecialRequirements->setUpdateTable(QStringLiteral("TvxSpecialRequirements"));
    set(t.qryCicReplies, kCicRepliesSql);
    // Built on the first call and then shared by all later ones, whichever module they pass.
    static const QString visitors = VisitorListSql();
    // Everything in this block belongs to the text change. Run on each call, it would add the
    // calculated fields again and wrap the calculation handler in one more layer each time.
    if (t.qryVisit->sql() != visitors) {
        t.qryVisit->setSql(visitors);
        t.qryVisit->setUpdateTable(QStringLiteral("TVXVISIT"));
        // Allowing and disallowing write none of a masked visitor's masked columns.
        ReadUnderJuvenileRule(*t.qryVisit, true);
        // The grid's yes/no columns: may visit now, is a victim of the inmate.
        t.qryVisit->addCalculatedField(QStringLiteral("CanVisit"), db::FieldType::Boolean);
        t.qryVisit->addCalculatedField(QStringLiteral("ISVICTIM"), db::FieldType::Boolean);
        // Assigning onCalcFields replaces the handler, so the earlier one is kept and called
        // first. The new part then turns the numbers the query returns into booleans:
        // CanVisitValue 1 makes CanVisit true, 0 makes it false.
        db::DataSetEvent calc = t.qryVisit->onCalcFields;
        t.qryVisit->onCalcFields = [calc](db::DataSet &d) {
            if (calc) calc(d);
            for (const auto &[flag, value] :
                 {std::pair{"CanVisit", "CanVisitValue"}, {"ISVICTIM", "IsVictimValue"}})
                d.fieldByName(QLatin1String(flag))
                    ->setValue(d.fieldByName(QLatin1String(value))->asInteger() != 0);
        };
    }
    // Looks for one column name instead of comparing the whole text, because the tab rewrites the
    // condition line; a full comparison would differ then and throw the current filter away.
    if (!t.qryTvxMove->sql().contains(QLatin1String("CreatedByName")))
        t.qryTvxMove->setSql(QLatin1String(kMovementsSql));
    static const QString victims = victimsSql();
    if (t.qryVictims->sql() != victims) {
        // The condition is read before the text is replaced and put back afterwards. An empty one
        // becomes 1 = 0: the list then returns no rows, where empty parentheses after WHERE would
        // be a syntax error.
        const QString where = t.qryVictims->macro(QStringLiteral("Where"));
        t.qryVictims->setSql(victims);
        t.qryVictims->setMacro(QStringLiteral("Where"), where.isEmpty() ? QStringLiteral("1 = 0") : where);
        t.qryVictims->addCalculatedField(QStringLiteral("AGE"), db::FieldType::Integer);
        t.qryVictims->onCalcFields = [](db::DataSet &d) {
            const db::Field *dob = d.findField(QStringLiteral("DOB"));
            db::Field *age = d.fieldByName(QStringLiteral("AGE"));
            // A masked victim has a NULL birth date here, so the age stays empty too and does not
            // give the juvenile away. A birth date in the future also leaves it empty.
            if (!dob || dob->isNull() || dob->asDate() > QDate::currentDate())
                age->clear();
            else
                age->setValue(AgeToday(dob->asDate()));
        };
        // The handlers below keep this pointer, so the module must still exist whenever the
        // victims dataset opens or enters edit mode.
        TdtmTarvex *module = &t;
        // Binding at each open, not once, lets a changed right, a changed age setting or a new day
        // take effect the next time the list is opened.
        db::chainEvent(t.qryVictims->beforeOpen, [module](db::DataSet &d) {
            const int age = dtmMastCfg ? dtmMastCfg->JuvenileVictimAge() : 18;
            // The cutoff is today less the juvenile age, and the statement asks for a later birth
            // date. With 18, a victim whose eighteenth birthday is tomorrow counts as juvenile,
            // and one whose birthday is today does not.
            d.setParam(QStringLiteral("JUVCUTOFF"),
                       QDateTime(QDate::currentDate().addYears(-age), QTime(0, 0)));
            d.setParam(QStringLiteral("NOJUVENILE"), !CanViewJuvenileVictims(*module));
            // Victims of a case sealed from the officer are left out.
            sealedcases::Bind(d, sealedcases::UserSees());
        });
        // A masked victim is not edited: its masks would be written back.
        db::chainEvent(t.qryVictims->beforeEdit, [module](db::DataSet &d) {
            // Without a row argument VictimMasked looks at the current row, the one about to be
            // edited. The exception leaves the handler before the edit begins.
            if (VictimMasked(*module, d)) throw db::Abort();
        });
    }
    // The lists given an update table above are not among these, since changes are written through
    // them.
    for (TKvxMSQuery *q : {t.qryJL_TVX_XRef, t.qryInmateSkills,
                           t.qryInmateAvailibleSkills, t.qryCicReplies})
        q->readOnly = true;
}

// Returns an empty string when the visitor list is closed or has no row. For a masked row the
// VKORVID in the list is not the real number, so it is fetched by the row's UNIQUEKEY; callers
// therefore need not know whether the row was masked.
QString VisitorPersonNo(const TdtmTarvex &t) {
    db::DataSet *v = t.qryVisit;
    if (!v->isActive() || v->isEmpty()) return QString();
    if (!juvenilepersons::RowMasked(*v)) return v->fieldByName(QStringLiteral("VKORVID"))->asString();
    return t.dbJAIL
        ->scalar(QStringLiteral("SELECT VKORVID FROM TVXVISIT (READUNCOMMITTED) WHERE UNIQUEKEY = :KEY"),
                 {{QStringLiteral("KEY"), v->fieldByName(QStringLiteral("UNIQUEKEY"))->value()}})
        .toString();
}

// Needs dtmJAILCFG to exist, as its connection is used at once. The condition line starts as 1 =
// 0, so the list stays empty until a caller replaces that line. Both macros come after it, so what
// is put in them must continue a condition, for instance with AND.
TKvxMSQuery *CreateIncidentList(QObject *owner) {
    auto *q = new TKvxMSQuery(owner, dtmJAILCFG->dbJail);
    q->setObjectName(QStringLiteral("qryMainGridIncidents"));
    q->setSqlLines(
        // The location shown is the configured one, else the free text of older reports.
        {QStringLiteral("SELECT I.INCIDENTNO, I.KORVID, I.BOOKNO, I.LINK_EVNTNO, I.FACILITY, I.INCDATE, "
                        "I.INCTIME, I.SHORTDESC, CASE WHEN I.FK_CFGMOVE IS NULL OR I.FK_CFGMOVE = '' THEN "
                        "I.INCLOCATION ELSE CM.DESCRIPT END AS INCLOCATION, I.REPOFFICERALLNAME, "
                        "%1 AS INMATEALLNAME, I.COMPLETED, I.CASENO, I.EVNT_UNIQUEKEY, I.UNIQUEKEY")
             .arg(IncidentPrimaryText(QStringLiteral("INMATEALLNAME"), QStringLiteral("I"),
                                      QStringLiteral("IV"))),
         // A juvenile primary person reaches a user without the juvenile right only masked.
         QStringLiteral("FROM TVXINCIDE I (READUNCOMMITTED) LEFT OUTER JOIN CFGMOVE CM (READUNCOMMITTED) ON "
                        "I.FK_CFGMOVE = CM.UNIQUEKEY ") +
             IncidentPrimaryJoin(QStringLiteral("I"), QStringLiteral("IV")),
         QStringLiteral("WHERE"), QStringLiteral("1 = 0"), QStringLiteral("&TarvexFilter"),
         QStringLiteral("&UserFilter"), QStringLiteral("ORDER BY I.INCDATE DESC, I.INCIDENTNO DESC")});
    // With both macros empty, the condition line alone decides which incidents are listed.
    q->setMacro(QStringLiteral("TarvexFilter"), QString());
    q->setMacro(QStringLiteral("UserFilter"), QString());
    q->readOnly = true;
    ReadUnderJuvenileRule(*q);
    return q;
}

// Needs dtmTarvex to exist. The caller sets AttachedToFKey before opening.
TKvxMSQuery *CreateAttachmentList(QObject *owner) {
    auto *q = new TKvxMSQuery(owner, dtmTarvex->dbJAIL);
    q->setObjectName(QStringLiteral("qryAttachments"));
    q->setSql(QStringLiteral("SELECT A.UniqueKey, A.FileName, A.Description, A.DateAdded, A.AddedByFKey, "
                             "A.Comments FROM TvxAttachments A (READUNCOMMITTED) WHERE A.AttachedToFKey = "
                             ":AttachedToFKey AND ") +
              confidentialattachments::Visible(QStringLiteral("A")) +
              QStringLiteral(" ORDER BY A.DateAdded DESC"));
    q->readOnly = true;
    // Goes with the Visible condition in the statement above; a query that contains the one needs
    // the other.
    confidentialattachments::BindWhenOpened(*q);
    return q;
}

// Needs dtmJAILCFG to exist. A status whose INACTIVE is NULL is left out as well, because NULL = 0
// is not true in SQL.
TKvxMSQuery *CreateWorkerStatusList(QObject *owner) {
    auto *q = new TKvxMSQuery(owner, dtmJAILCFG->dbJail);
    q->setObjectName(QStringLiteral("qryFilteredCFGTRUSTYSTATUS"));
    q->setSql(QStringLiteral("SELECT TRUSTY_STATUS, TRUSTY_STATUS_DESC, UniqueKey FROM CFGTRUSTYSTATUS "
                             "(READUNCOMMITTED) WHERE INACTIVE = 0 ORDER BY TRUSTY_STATUS"));
    q->readOnly = true;
    return q;
}
