/*
 * Sets up the data side of jail incidents: the connections, the datasets for one incident with its
 * persons, narratives and charges, the incident list, the lookups and the signer labels. The
 * constructor creates and configures them, and OpenIncident then loads one incident into
 * tblIncide, whose after-scroll reopens the three detail queries for the same number. The number
 * is kept in xsJINO, which the detail reload falls back on when tblIncide has no row and which the
 * approval audit row uses as its key. Deleting works from the current row of the list instead,
 * under locks on the dependent rows, while approval edits and posts tblIncide. Some updates go
 * straight to the database by SQL and do not touch the open datasets.
 */
#include "dtmTvxIncident.h"
#include "booking/EventRecords.h"
#include "booking/MaskedPersonLists.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/signin/JuvenilePersons.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/db/Connection.h"
#include "platform/ui/MessageBox.h"
#include <QDir>
#include <QFileInfo>

// Points to the module constructed last; the destructor clears it only while it still points to
// the module being destroyed.
TdtmTvxIncident *dtmTvxIncident = nullptr;

// Serves both as the default for a missing key and as the label when no configuration file is
// found at all.
const char *const kNotApplicableLabel = "Not Applicable";

namespace {

// The catch blocks append this and then the method name to the error text, so the log shows where
// the error was caught.
const char *const kModuleProcedure = " / Procedure : TdtmTvxIncident.";

// The booking's juvenile flag, current or released, and the name texts the windows show.
const char *const kIncidentExtraColumns =
    "COALESCE((SELECT T.JUVENILE FROM TARVEX T (READUNCOMMITTED) WHERE T.BOOKNO = I.BOOKNO LIMIT 1), "
    "(SELECT H.JUVENILE FROM TVXHISTO H (READUNCOMMITTED) WHERE H.BOOKNO = I.BOOKNO LIMIT 1)) AS JUVENILE, "
    "TRIM(TRIM(COALESCE(I.INMATELNAME, '')) || ' ' || TRIM(COALESCE(I.INMATEFNAME, '')) || ' ' || "
    "TRIM(COALESCE(I.INMATEMNAME, ''))) AS INMATE_FULLNAME, "
    "TRIM(TRIM(COALESCE(I.REPTOFFLNAME, '')) || ' ' || TRIM(COALESCE(I.REPTOFFFNAME, '')) || ' ' || "
    "TRIM(COALESCE(I.REPTOFFMNAME, ''))) AS REPTOFF_FULLNAME";

// The list's columns: every column of TVXINCIDE but the narrative and the two keys of choices.
const char *const kIncidentListColumns =
    "I.INCIDENTNO, I.KORVID, I.BOOKNO, I.PRIMARYTYPE, I.LINK_EVNTNO, I.FACICODE, I.FACILITY, "
    "dbo.JustTheDate(I.INCDATE) AS INCDATE, dbo.JustTheTime(I.INCTIME) AS INCTIME, "
    "dbo.JustTheDate(I.INCDATE2) AS INCDATE2, dbo.JustTheTime(I.INCTIMETO) AS INCTIMETO, I.REPTONDATE, "
    "I.REPORTONTIME, I.INCIDENTDATE, I.SHORTDESC, I.INCLOCATION, I.RPTCOMPDATE, I.RPTCOMPTIME, "
    "I.REPTOFFLNAME, "
    "I.REPTOFFFNAME, I.REPTOFFMNAME, I.REPOFFICERALLNAME, I.REPOFFNAME, I.OFFPERNO, I.COMPLETED, "
    "I.SUPAPPROVE, "
    "I.SUPPERNO, I.REPSUPLNAME, I.REPSUPFNAME, I.REPSUPMNAME, I.REPTSUPALLNAME, I.WITNESS1, I.WITNESS2, "
    "I.INMATELNAME, I.INMATEFNAME, I.INMATEMNAME, I.INMATEALLNAME, I.SIGNATURE, I.CONTRABAND, I.ATTACHED, "
    "I.SO_CONTACTED, I.VICTIMWILLCHARGE, I.DISCIPLINARYHEARING, I.CASENO, I.SECURITYSGTPERNO, "
    "I.SECURITYSGTALLNAME, I.SHIFTCOMMANDERPERNO, I.SHIFTCOMMANDERALLNAME, I.LIEUTENANTPERNO, "
    "I.LIEUTENANTALLNAME, I.DIVISIONCOMMANDERPERNO, I.DIVISIONCOMMANDERALLNAME, I.DEPARTMENTDIRECTORPERNO, "
    "I.DEPARTMENTDIRECTORALLNAME, I.APPROVEDBYPERNO, I.APPROVEDBYALLNAME, I.VIC_UPDATE, I.UNIQUEKEY, "
    "I.EVNT_UNIQUEKEY";

// Finds the file whatever the case of its name and returns the name as it is spelled on disk, so a
// folder holding "jailconfig.ini" gives "jailconfig.ini". That matters on file systems that tell
// cases apart, where opening the file under the other spelling would fail. An empty folder gives
// an empty name at once, because an empty QDir path means the current directory and a stray file
// there could be picked up.
QString jailConfigIni(const QString &folder) {
    if (folder.isEmpty()) return {};
    const QStringList found =
        QDir(folder).entryList({QStringLiteral("JailConfig.Ini")}, QDir::Files | QDir::CaseSensitive);
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        if (name.compare(QLatin1String("JailConfig.Ini"), Qt::CaseInsensitive) == 0) return name;
    return found.isEmpty() ? QString() : found.first();
}

// Every new row of the incident datasets gets its key; a row without one is not kept.
void incidentAfterInsert(db::DataSet &d) {
    try {
        d.fieldByName(QStringLiteral("UNIQUEKEY"))->setValue(NewUniqueKey());
    } catch (const std::exception &e) {
        // The insert is cancelled before the error goes on, so the caller does not get the
        // exception with a keyless row still pending. The new error carries the old text plus the
        // place it came from.
        d.cancel();
        throw db::Error(messageOf(e) + QLatin1String(kModuleProcedure) +
                        QStringLiteral("AllDataSetsAfterInsert"));
    }
}

} // namespace

// Reads the eight labels from the REPORTS section of the configuration file in the folder given.
// It takes the folder as a parameter and touches no module state, so it can be used without a
// TdtmTvxIncident.
TIncidentSignatureLabels ReadIncidentSignatureLabels(const QString &folder) {
    const QString file = jailConfigIni(folder);
    // The folder and the file name are passed on separately, so the folder must end in a slash.
    // For an empty folder this yields "/", which is never used because the file name is then empty
    // too.
    const QString dir = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // Without a file the reader is not called and the label is "Not Applicable"; with a file, the
    // same text is handed over as the default for the key.
    auto read = [&](const char *key) {
        if (file.isEmpty()) return QString::fromLatin1(kNotApplicableLabel);
        return ReadJailIniFileStr(dir, file, QStringLiteral("REPORTS"), QLatin1String(key),
                                  QLatin1String(kNotApplicableLabel));
    };
    TIncidentSignatureLabels l;
    l.ReportingOfficer = read("ReportingOfficerSignatureLabel");
    l.Supervisor = read("SupervisorSignatureLabel");
    l.SecuritySergeant = read("SecuritySergeantSignatureLabel");
    l.ShiftCommander = read("ShiftCommanderSignatureLabel");
    l.Lieutenant = read("LieutenantSignatureLabel");
    l.DivisionCommander = read("DivisionCommanderSignatureLabel");
    l.DepartmentDirector = read("DepartmentDirectorSignatureLabel");
    l.BureauSupervisor = read("BureauSupervisorSignatureLabel");
    return l;
}

// Creates the datasets and leaves them closed: OpenIncident, SetTablesActive and SetTarvexTable
// open the ones they need. The configuration object comes first because both databases are created
// from it.
TdtmTvxIncident::TdtmTvxIncident(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmTvxIncident"));
    dtmTvxIncident = this;
    KvxConfigInfo = new TKvxConfigInfo(this);
    KvxConfigInfo->setObjectName(QStringLiteral("KvxConfigInfo"));
    dbJail = TKvxSQLDatabase::Create(this, QStringLiteral("dbJail"), QStringLiteral("JAIL"), KvxConfigInfo);
    dbEmpMast =
        TKvxSQLDatabase::Create(this, QStringLiteral("dbEmpMast"), QStringLiteral("EMPMAST"), KvxConfigInfo);

    // Builds a dataset that can be written back. The update table is named explicitly because a
    // SELECT here may join other tables or add computed columns, and the after-insert hook gives
    // new rows their UNIQUEKEY. A further editable incident dataset should go through here too, or
    // its new rows get no key.
    auto detail = [this](const char *name, const char *table, const QString &sql) {
        TKvxMSQuery *q = NewModuleQuery(this, name, dbJail, sql);
        q->setUpdateTable(QLatin1String(table));
        q->afterInsert = &incidentAfterInsert;
        return q;
    };
    // The call to arg applies only to the last literal, not to the whole concatenation, so the
    // placeholders must stay in that piece. The mask column comes from the outer join: when IV
    // finds no row its UNIQUEKEY is null and the flag is 1, otherwise it is 0. The IV alias must
    // therefore be the same in the join, the CASE and the primary text.
    tblIncide = detail(
        "tblIncide", "TVXINCIDE",
        QStringLiteral("SELECT I.*, IT.Description, ") + QLatin1String(kIncidentExtraColumns) +
            QStringLiteral(", CASE WHEN IV.UNIQUEKEY IS NULL THEN 1 ELSE 0 END AS %1, %2 AS "
                           "PRIMARY_BOOKNO FROM TVXINCIDE I (READUNCOMMITTED) LEFT OUTER JOIN "
                           "CFGINCIDENTTYPES IT ON IT.UNIQUEKEY = I.FK_INCIDENTTYPE %3 WHERE I.INCIDENTNO "
                           "= :INCIDENTNO")
                .arg(QLatin1String(juvenilepersons::kMaskedColumn),
                     IncidentPrimaryText(QStringLiteral("BOOKNO"), QStringLiteral("I"), QStringLiteral("IV")),
                     IncidentPrimaryJoin(QStringLiteral("I"), QStringLiteral("IV"))));
    // The window shows a juvenile primary person to a user without the juvenile right only masked
    // (the mask column, and the book number as shown); nothing masked is written back.
    ReadUnderJuvenileRule(*tblIncide, true);
    // A juvenile person comes masked to a user without the juvenile right.
    qryIncPer = detail("qryIncPer", "TVXINCPER", IncidentPersonsSql());
    ReadUnderJuvenileRule(*qryIncPer);
    qryIncNar =
        detail("qryIncNar", "TVXINC_NAR",
               QStringLiteral("SELECT * FROM TVXINC_NAR WHERE incidentno = :INCIDENTNO ORDER BY incidentno, "
                              "adddate, addtime"));
    qryIncChrg =
        detail("qryIncChrg", "TVXINCCHG",
               QStringLiteral("SELECT * FROM TVXINCCHG WHERE INCIDENTNO = :INCIDENTNO ORDER BY INCIDENTNO, "
                              "TYPEOFCHARGE"));
    // The parameter has a value from the start because SetTablesActive may open qryIncChrg before
    // OpenIncident has supplied a number.
    for (TKvxMSQuery *q : {tblIncide, qryIncPer, qryIncNar, qryIncChrg})
        q->setParam(QStringLiteral("INCIDENTNO"), QString());
    tblIncide->afterScroll = [this](db::DataSet &) { tblIncideAfterScroll(); };

    // The charge codes are a lookup, opened by SetTablesActive and never edited through this
    // dataset.
    tblCFGINCHRG = NewModuleTable(this, "tblCFGINCHRG", dbJail, "CFGINCHG", "CHARGECODE");
    tblCFGINCHRG->readOnly = true;

    // Same connection as the incident datasets, so that a list read inside an incident's
    // transaction sees its rows.
    qryMainGridIncidents = NewModuleQuery(this, "qryMainGridIncidents", dbJail);
    // The subquery on TVXDISPLN is DISTINCT so that the join cannot multiply incidents: three rows
    // there with the same LINKEVENT_UNIQUEKEY still give one list row, with HasDispln 1. The two
    // macros stand directly after a complete condition, so a filter put into them must begin with
    // its own AND.
    qryMainGridIncidents->setSqlLines(
        {QStringLiteral("SELECT ") + QLatin1String(kIncidentListColumns) + QStringLiteral(", ") +
             QLatin1String(kIncidentExtraColumns) +
             QStringLiteral(", CASE WHEN D.LINKEVENT_UNIQUEKEY IS NULL THEN 0 ELSE 1 END AS HasDispln"),
         QStringLiteral(
             "FROM TVXINCIDE I (READUNCOMMITTED) LEFT OUTER JOIN (SELECT DISTINCT (LINKEVENT_UNIQUEKEY) "
             "FROM TVXDISPLN (READUNCOMMITTED)) D ON D.LINKEVENT_UNIQUEKEY = I.EVNT_UNIQUEKEY"),
         QStringLiteral("WHERE"), QStringLiteral("I.INCIDENTNO IS NOT NULL"), QStringLiteral("&TarvexFilter"),
         QStringLiteral("&UserFilter"), QStringLiteral("ORDER BY I.REPTONDATE DESC, I.REPORTONTIME DESC")});
    // Both macros start out blank, which leaves only the test on INCIDENTNO and so lists the
    // incidents unfiltered.
    qryMainGridIncidents->setMacro(QStringLiteral("TarvexFilter"), QString());
    qryMainGridIncidents->setMacro(QStringLiteral("UserFilter"), QString());
    qryMainGridIncidents->readOnly = true;
    // The list shares the after-scroll handler with tblIncide, but the handler takes its number
    // from tblIncide or xsJINO and not from the list's row.
    qryMainGridIncidents->afterScroll = [this](db::DataSet &) { tblIncideAfterScroll(); };

    // Gets no SQL here; SetTarvexTable must run before this query can be opened.
    tblTarvex = NewModuleQuery(this, "tblTarvex", dbJail);
    tblTarvex->readOnly = true;
    // Employees come from the EMPMAST database over a connection of their own, so this read takes
    // no part in a transaction on dbJail.
    tblEmpMast = NewModuleQuery(this, "tblEmpMast", dbEmpMast,
                                QStringLiteral("SELECT * FROM EMPMAST (READUNCOMMITTED) WHERE HIDE = 0 AND "
                                               "ISAPPARATUS = 0 ORDER BY LNAME, FNAME, MNAME"));
    tblEmpMast->readOnly = true;
    qrySelectVisitorNames = NewModuleQuery(this, "qrySelectVisitorNames", dbJail, VisitorChoiceSql());
    qrySelectVisitorNames->readOnly = true;
    ReadUnderJuvenileRule(*qrySelectVisitorNames);
    // UNIQUEKEY is not set here, so it has to be set before the query is opened.
    tblCfgIncidentTypes =
        NewModuleQuery(this, "tblCfgIncidentTypes", dbJail,
                       QStringLiteral("SELECT * FROM CfgIncidentTypes WHERE UNIQUEKEY = :UNIQUEKEY"));
    tblCfgIncidentTypes->readOnly = true;
    qryCfgMove = NewModuleQuery(this, "qryCfgMove", dbJail, QLatin1String(kCfgLocationsSql));
    qryCfgMove->setParam(QStringLiteral("KEEP"), QString());
    qryCfgMove->readOnly = true;
    // The condition is false for any row, so opening this gives the log table's columns without
    // reading the log itself. It is the dataset WriteJailIncidentTransLog passes on for writing.
    qryJailTransLog = NewModuleQuery(this, "qryJailTransLog", dbJail,
                                     QStringLiteral("SELECT * FROM JAILTRANSLOG WHERE 1 = 0"));
    QryGeneric = NewModuleQuery(this, "QryGeneric", dbJail);
    qryGeneric3 = NewModuleQuery(this, "qryGeneric3", dbJail);
    // A failure to read the labels is logged and shown but does not stop construction, since the
    // datasets do not depend on them.
    try {
        ReadSignatureLabels();
    } catch (const std::exception &e) {
        LogError(QString(),
                 messageOf(e) + QLatin1String(kModuleProcedure) + QStringLiteral("DataModuleCreate"));
        ui::MessageBox::error(messageOf(e) + QStringLiteral("\tOn: TdtmTvxIncident.DataModuleCreate"));
    }
}

// A second module may have replaced the global pointer in the meantime, and that one must stay
// reachable.
TdtmTvxIncident::~TdtmTvxIncident() {
    if (dtmTvxIncident == this) dtmTvxIncident = nullptr;
}

// Looks for the label file in the same folder as the ini file that KvxConfigInfo names. When there
// is no such path the folder is empty, and all eight labels become "Not Applicable".
void TdtmTvxIncident::ReadSignatureLabels() {
    const QString ini = KvxConfigInfo->PelorinIni();
    const TIncidentSignatureLabels l =
        ReadIncidentSignatureLabels(ini.isEmpty() ? QString() : QFileInfo(ini).absolutePath());
    xsReportingOfficerSignatureLabel = l.ReportingOfficer;
    xsSupervisorSignatureLabel = l.Supervisor;
    xsSecuritySergeantSignatureLabel = l.SecuritySergeant;
    xsShiftCommanderSignatureLabel = l.ShiftCommander;
    xsLieutenantSignatureLabel = l.Lieutenant;
    xsDivisionCommanderSignatureLabel = l.DivisionCommander;
    xsDepartmentDirectorSignatureLabel = l.DepartmentDirector;
    xsBureauSupervisorSignatureLabel = l.BureauSupervisor;
}

// xsJINO is set before anything is opened, because the after-scroll handler can run during open
// and falls back on it when no row was found. The direct call at the end differs from the one made
// by the handler: the handler catches and logs an error, while here it reaches the caller.
void TdtmTvxIncident::OpenIncident(const QString &incidentNo) {
    xsJINO = incidentNo;
    tblIncide->close();
    tblIncide->setParam(QStringLiteral("INCIDENTNO"), incidentNo);
    tblIncide->open(); // its after-scroll opens the details
    ReopenIncidentDetails();
}

// Prefers the number in tblIncide's current row and uses xsJINO only when that dataset is closed
// or empty. All three detail queries get the same number, so they cannot show different incidents
// after a successful reload.
void TdtmTvxIncident::ReopenIncidentDetails() {
    const QString no = tblIncide->isActive() && !tblIncide->isEmpty() ? IncidentText("INCIDENTNO") : xsJINO;
    ReopenWithParams({qryIncPer, qryIncChrg, qryIncNar}, QStringLiteral("INCIDENTNO"), no);
}

// Runs as a dataset event, so errors are logged here instead of breaking off the scroll or open
// that triggered it.
void TdtmTvxIncident::tblIncideAfterScroll() {
    try {
        ReopenIncidentDetails();
    } catch (const std::exception &e) {
        LogError(QString(),
                 messageOf(e) + QLatin1String(kModuleProcedure) + QStringLiteral("tblIncideAfterScroll"));
    }
}

// The COMPLETED column is the approval mark; SetIncidentApproval is what sets and clears it here.
bool TdtmTvxIncident::IncidentApproved() const {
    return CurrentRowFlag(tblIncide, "COMPLETED");
}

QString TdtmTvxIncident::IncidentText(const char *field) const {
    return CurrentRowText(tblIncide, field);
}

// Opens only what is still closed, so a dataset already open keeps its row and its edits. The
// first failure ends the loop and is only logged, so the datasets after it may still be closed on
// return. The casts give the braced list a single element type.
void TdtmTvxIncident::SetTablesActive() {
    try {
        for (db::DataSet *d :
             {static_cast<db::DataSet *>(qryIncChrg), static_cast<db::DataSet *>(tblCFGINCHRG),
              static_cast<db::DataSet *>(tblEmpMast)})
            if (!d->isActive()) d->open();
    } catch (const std::exception &e) {
        LogError(QString(),
                 messageOf(e) + QLatin1String(kModuleProcedure) + QStringLiteral("SetTablesActive"));
    }
}

// Rebuilds the list of bookings for the facility in xsFACICODE, which must be set beforehand. The
// SQL text depends on IncludeReleased, so it is set first and the parameters are bound after it.
// Both halves of the UNION ALL use the same condition and the same FACICODE parameter. The
// COALESCE calls keep a person with a missing name part in the list, as a null there would make
// the whole test unknown and drop the row.
void TdtmTvxIncident::SetTarvexTable(bool IncludeReleased) {
    tblTarvex->close();
    // Expunged identities never appear; a juvenile comes masked to a user without the right.
    const QString where = QStringLiteral("B.FACICODE = :FACICODE AND COALESCE(B.LNAME, '') || "
                                         "COALESCE(B.FNAME, '') || COALESCE(B.MNAME, '') NOT LIKE "
                                         "'%EXPUNGE%'");
    QString sql = BookingChoiceSql(QStringLiteral("TARVEX"), where, true);
    if (IncludeReleased)
        sql += QStringLiteral("\nUNION ALL\n") + BookingChoiceSql(QStringLiteral("TVXHISTO"), where, true);
    tblTarvex->setSql(sql + QStringLiteral("\nORDER BY LNAME, FNAME, MNAME"));
    tblTarvex->setParam(QStringLiteral("FACICODE"), xsFACICODE);
    juvenilepersons::Bind(*tblTarvex, juvenilepersons::UserSees());
    tblTarvex->open();
}

// When several incidents carry the event's key, the one reported earliest is taken, and the lowest
// INCIDENTNO decides between equal dates. False means either that there is none or that the read
// failed, the latter after a warning; sIncidentNo then keeps the caller's value.
bool TdtmTvxIncident::CheckIfInmateEventIsLinkToAnIncident(const QString &sEventUniqueKey,
                                                           QString &sIncidentNo) {
    try {
        const QList<QVariantList> rows = dbJail->rows(
            QStringLiteral("SELECT INCIDENTNO FROM TVXINCIDE (READUNCOMMITTED) WHERE EVNT_UNIQUEKEY = "
                           ":EVNT_UNIQUEKEY ORDER BY REPTONDATE, INCIDENTNO"),
            {{QStringLiteral("EVNT_UNIQUEKEY"), sEventUniqueKey}});
        if (rows.isEmpty()) return false;
        sIncidentNo = rows.first().value(0).toString().trimmed();
        return true;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(
            messageOf(e) +
            QStringLiteral(" / Procedure : TdtmTvxIncident.CheckIfInmateEventIsLinkToAInmate"));
        return false;
    }
}

void TdtmTvxIncident::GoUpdatePrimaryInmateOnIncidentReport(const QString &sMNIO1, const QString &sBKNO1,
                                                            const QString &sLNAME, const QString &sFNAME,
                                                            const QString &sMNAME, const QString &sPersonType,
                                                            const QString &sIncidentNo) {
    // Joins the parts as last name, comma, first name, space, middle name: "SMITH", "JOHN" and ""
    // give "SMITH,JOHN " and, after the trim below, "SMITH,JOHN". With neither a last nor a first
    // name the result is empty, even if a middle name was given.
    const QString all = sLNAME.trimmed().isEmpty() && sFNAME.trimmed().isEmpty()
                            ? QString()
                            : sLNAME.trimmed() + QStringLiteral(",") + sFNAME.trimmed() +
                                  QStringLiteral(" ") + sMNAME.trimmed();
    // Writes by incident number straight to the table, so tblIncide has to be reopened to show the
    // new person. The name parts are cut to 20 characters and the joined name to 60. Errors go to
    // the caller.
    dbJail->execute(
        QStringLiteral("UPDATE TVXINCIDE SET KORVID = :KORVID, BOOKNO = :BOOKNO, INMATELNAME = :LNAME, "
                       "INMATEFNAME = :FNAME, INMATEMNAME = :MNAME, INMATEALLNAME = :ALLNAME, "
                       "PRIMARYTYPE = :PTYPE WHERE INCIDENTNO = :INCIDENTNO"),
        {{QStringLiteral("KORVID"), sMNIO1},
         {QStringLiteral("BOOKNO"), sBKNO1},
         {QStringLiteral("LNAME"), sLNAME.left(20)},
         {QStringLiteral("FNAME"), sFNAME.left(20)},
         {QStringLiteral("MNAME"), sMNAME.left(20)},
         {QStringLiteral("ALLNAME"), all.trimmed().left(60)},
         {QStringLiteral("PTYPE"), sPersonType},
         {QStringLiteral("INCIDENTNO"), sIncidentNo}});
}

// The condition holds only the incident number, so the link is written to all the persons on that
// incident, not to a single one.
void TdtmTvxIncident::GoUpdateIncidentPersonsLink(const QString &sIncidentNo, const QString &sLinkMNINO,
                                                  const QString &sLinkBookNo) {
    dbJail->execute(
        QStringLiteral("UPDATE TVXINCPER SET LINKINMNI = :MNINO, LINKTOJB = :BOOKNO WHERE INCIDENTNO = "
                       ":INCIDENTNO"),
        {{QStringLiteral("MNINO"), sLinkMNINO},
         {QStringLiteral("BOOKNO"), sLinkBookNo},
         {QStringLiteral("INCIDENTNO"), sIncidentNo}});
}

// Builds the audit entry under the user name in xsJIUserName. An error is logged and not passed
// on, so callers do not learn of it.
void TdtmTvxIncident::WriteJailIncidentTransLog(const QString &Key1, const QString &Key2, const QString &Key3,
                                                const QString &Note2, const QString &Event_Table,
                                                TkvxTransEventType Event) {
    try {
        TkvxTransEvent e = UserTransEvent(xsJIUserName, Key1, Key2, Key3, Event_Table,
                                          QStringLiteral("Jail Incident Module"), Note2, Event);
        WriteTransLog(qryJailTransLog, e);
    } catch (const std::exception &e) {
        LogError(QString(),
                 messageOf(e) + QStringLiteral(" / Procedure : TdtmJailLog.WriteJailIncidentTransLog"));
    }
}

// Deletes the incident on the list's current row, not the one open in tblIncide. It returns true
// only after the rows are gone and the list is refreshed; no row, a refusal, a declined question
// and an error all give false.
bool TdtmTvxIncident::DeleteIncident() {
    try {
        if (!qryMainGridIncidents->isActive() || qryMainGridIncidents->isEmpty()) return false;
        const QString no = CurrentRowText(qryMainGridIncidents, "INCIDENTNO");
        // An empty refusal text means the incident may be deleted; otherwise the text is the
        // reason shown to the user.
        const QString refusal =
            IncidentDeleteRefusal(no, CurrentRowFlag(qryMainGridIncidents, "COMPLETED"),
                                  CurrentRowText(qryMainGridIncidents, "APPROVEDBYPERNO"));
        if (!refusal.isEmpty()) {
            ui::MessageBox::warning(refusal);
            return false;
        }
        if (!ui::MessageBox::confirm(QStringLiteral("Delete Incident #: [") + no + QStringLiteral("]?"),
                                     ui::Yes, ui::BoxIcon::Warning))
            return false;
        if (!ui::MessageBox::confirm(
                QStringLiteral("Deleting this Incident will delete linked narratives, "
                               "attachments, and persons involved if they exist. Are you sure "
                               "want to continue?"),
                ui::Yes, ui::BoxIcon::Warning))
            return false;
        // The locks are taken only after both questions are answered, so none is held while the
        // user is deciding. One parameter set serves the four conditions, which all name it NO.
        const db::Params p{{QStringLiteral("NO"), no}};
        // Releases its lock on leaving the scope, whether by return or by exception, but only if
        // held was set.
        struct Lock {
            db::Connection *c;
            QString table, condition;
            db::Params p;
            bool held = false;
            ~Lock() {
                if (held) UnlockRecordsWhere(c, table, condition, p);
            }
        };
        // Nobody else may be editing a row that goes.
        Lock per{dbJail, QStringLiteral("TVXINCPER"), QStringLiteral("INCIDENTNO = :NO"), p};
        Lock nar{dbJail, QStringLiteral("TVXINC_NAR"), QStringLiteral("INCIDENTNO = :NO"), p};
        Lock chg{dbJail, QStringLiteral("TVXINCCHG"), QStringLiteral("INCIDENTNO = :NO"), p};
        // Attachments refer to the incident through AttachedToFkey, so the condition differs from
        // the other three.
        Lock att{dbJail, QStringLiteral("TVXATTACHMENTS"), QStringLiteral("AttachedToFkey = :NO"), p};
        // Marks a lock as held only after the call has returned. If the third call throws, the
        // first two are released and the third and fourth are left alone; this happens before the
        // catch block shows its message.
        for (Lock *l : {&per, &nar, &chg, &att}) {
            LockRecordsWhere(l->c, l->table, l->condition, nullptr, l->p);
            l->held = true;
        }
        DeleteIncidentRows(no);
        qryMainGridIncidents->refresh();
        return true;
    } catch (const std::exception &e) {
        LogError(QString(),
                 messageOf(e) + QLatin1String(kModuleProcedure) + QStringLiteral("DeleteIncident"));
        ui::MessageBox::warning(messageOf(e) + QLatin1String(kModuleProcedure) +
                                QStringLiteral("DeleteIncident"));
        return false;
    }
}

// Runs the deletes for the incident in one transaction on dbJail. It asks nothing, checks no
// approval and takes no locks, which DeleteIncident does before calling it; errors go to the
// caller.
void TdtmTvxIncident::DeleteIncidentRows(const QString &incidentNo) {
    db::inTransaction(*dbJail, [&] { DeleteIncidentReportRows(*dbJail, incidentNo); });
}

// Checks by row number instead of stepping through the dataset, so the user's current narrative
// stays selected. A closed or empty dataset counts as finished, whereas a missing column or a null
// value counts as unfinished.
bool TdtmTvxIncident::AllNarrativesFinished() const {
    if (!qryIncNar->isActive()) return true;
    for (int row = 0; row < qryIncNar->recordCount(); ++row) {
        const db::Field *f = qryIncNar->findField(QStringLiteral("finished"));
        if (!f || !qryIncNar->valueAt(row, f->index()).toBool()) return false;
    }
    return true;
}

// The first narrative gets "I" and later ones "S". A closed dataset also gives "I", so the
// narratives must be open for the answer to reflect what is stored.
QString TdtmTvxIncident::NextNarrativeType() const {
    return qryIncNar->isActive() && !qryIncNar->isEmpty() ? QStringLiteral("S") : QStringLiteral("I");
}

// Changes the current row of tblIncide, so an incident must be open. Edits already pending on that
// row are kept and stored by the same post.
void TdtmTvxIncident::SetIncidentApproval(bool approve, const db::DataSet *approver, const QDateTime &now) {
    db::DataSet *i = tblIncide;
    if (!i->isEditing()) i->edit();
    i->fieldByName(QStringLiteral("COMPLETED"))->setValue(approve);
    auto set = [i](const char *field, const QVariant &v) {
        i->fieldByName(QLatin1String(field))->setValue(v);
    };
    // Unapproving blanks the five approver columns but leaves RPTCOMPDATE and RPTCOMPTIME as they
    // were. Approving without an approver row sets only COMPLETED. With one, an approval at 14:20
    // stores that day at 00:00 in RPTCOMPDATE and the full date and time in RPTCOMPTIME.
    if (!approve) {
        for (const char *f : {"APPROVEDBYPERNO", "APPROVEDBYLNAME", "APPROVEDBYFNAME", "APPROVEDBYMNAME",
                              "APPROVEDBYALLNAME"})
            set(f, QString());
    } else if (approver && approver->isActive() && !approver->isEmpty()) {
        set("APPROVEDBYPERNO", CurrentRowText(approver, "PERNO").left(15));
        set("APPROVEDBYLNAME", CurrentRowText(approver, "LNAME").left(20));
        set("APPROVEDBYFNAME", CurrentRowText(approver, "FNAME").left(20));
        set("APPROVEDBYMNAME", CurrentRowText(approver, "MNAME").left(20));
        set("APPROVEDBYALLNAME", CurrentRowText(approver, "NAME").left(60));
        set("RPTCOMPDATE", QDateTime(now.date(), QTime(0, 0)));
        set("RPTCOMPTIME", now);
    }
    // The row and its audit row are stored together.
    db::inTransaction(*dbJail, [&] {
        i->post();
        // The audit row is keyed by xsJINO and not by the row just posted, so xsJINO must still
        // match the incident open in tblIncide, as it does after OpenIncident.
        WriteJailIncidentTransLog(xsJINO, QString(), QString(),
                                  approve ? QStringLiteral("Approve Incident Report")
                                          : QStringLiteral("Unapprove Incident Report"),
                                  QStringLiteral("TVXINCIDE"), approve ? etApprove : etUnapprove);
    });
}
