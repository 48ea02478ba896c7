// The ways into an incident report from outside: raising one from an inmate event, and opening one
// from the event or the record view's list.
#include "IncidentRules.h"
#include "booking/EventRecords.h"
#include "booking/dtmTarvex.h"
#include "dmIncidentReport.h"
#include "dtmTvxIncident.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/forms/frmJail_Progress.h"
#include "frmTvxIncident.h"
#include "platform/db/Connection.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "recordview/frmTvxInmRecView.h"
#include <QLabel>
#include <QProgressBar>
#include <utility>

namespace {

// Shown by CreateIncidentFromEvent when the counter call fails, answers text containing ERROR, or
// leaves a blank number. Nothing has been stored at that point.
const char *const kNumberFailureText =
    "Unable to generate a number for this record, please ensure system Date and Time is correct and "
    "retry.If this error persists, contact your system administrator";

// Covers both ways ViewIncidentFromOutside can end without a number: an event key that matches no
// incident of the booking, and a blank incident number passed without an event key.
const char *const kNoIncidentText = "There is no incident report linked to this event.";

// The event person columns an incident person takes over: the event keeps the booking link as
// LINKTOTVX and the involved person's booking as INVOVLED_BOOKNO (INVOLVED_BOOKNO on the incident).
const char *const kEventPersonColumns =
    "INCIDENTNO, LINKTOEVN, LINKTOTVX AS LINKTOJB, LINKINMNI, PERKORVID, LNAME, FNAME, MNAME, STATEMENT, "
    "ST_DATE, "
    "ST_TIME, PERSONTYPE, ADDRESS, CITY, STATE, PHONE, ZIP, HAIR, EYES, SEX, RACE, SSN, HEIGHT, WEIGHT, "
    "VIC_UPDATE, UNIQUEKEY, INVOVLED_BOOKNO, EVNT_UNIQUEKEY";

// Shared by exportPrimaryPerson and exportOtherPersons, which each bind all 28 placeholders in
// their own way. A column added here needs a value in both, and also in kEventPersonColumns when
// it is to come from the event person's row.
const char *const kIncidentPersonInsert =
    "INSERT INTO TVXINCPER (UNIQUEKEY, INCIDENTNO, VIC_UPDATE, PERSONTYPE, LINKTOJB, LINKINMNI, LINKTOEVN, "
    "LNAME, FNAME, MNAME, EVNT_UNIQUEKEY, PERKORVID, INVOLVED_BOOKNO, ADDRESS, CITY, STATE, ZIP, PHONE, "
    "STATEMENT, ST_DATE, ST_TIME, RACE, SEX, HEIGHT, WEIGHT, HAIR, EYES, SSN) VALUES (:UNIQUEKEY, "
    ":INCIDENTNO, :VIC_UPDATE, :PERSONTYPE, :LINKTOJB, :LINKINMNI, :LINKTOEVN, :LNAME, :FNAME, :MNAME, "
    ":EVNT_UNIQUEKEY, :PERKORVID, :INVOLVED_BOOKNO, :ADDRESS, :CITY, :STATE, :ZIP, :PHONE, :STATEMENT, "
    ":ST_DATE, :ST_TIME, :RACE, :SEX, :HEIGHT, :WEIGHT, :HAIR, :EYES, :SSN)";

// Answers an empty string alike for a null data set, a closed one, one without rows and a column
// that is not there, so callers can copy fields without testing the data set first. A misspelt
// field name therefore shows up only as an empty value.
QString rowText(const db::DataSet *d, const char *field) {
    const db::Field *f = d && d->isActive() && !d->isEmpty() ? d->findField(QLatin1String(field)) : nullptr;
    return f ? f->asString().trimmed() : QString();
}

// Same guards as rowText, but the value keeps its type and a null column stays an invalid
// QVariant. Dates, times and the weight go through here so that an unset one does not become an
// empty string on its way into the insert.
QVariant rowValue(const db::DataSet *d, const char *field) {
    const db::Field *f = d && d->isActive() && !d->isEmpty() ? d->findField(QLatin1String(field)) : nullptr;
    return f && !f->isNull() ? f->value() : QVariant();
}

// The value of a column of a row that rows() answered (the backends spell the names differently).
QVariant columnValue(const QStringList &columns, const QVariantList &row, const char *name) {
    // The position of the name in the column list is the position of the value in the row, so both
    // must come from the same rows() call. The first match wins when a name occurs twice.
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return row.value(i);
    // A name that was not selected gives an invalid QVariant and no error, so a column dropped
    // from kEventPersonColumns would go unnoticed here.
    return QVariant();
}

// The progress window of the persons' export; freed with the scope.
struct ExportProgress {
    // Takes over the global frmJail_Progress, which step() also works on, so two of these must not
    // be alive at once: the second would delete the window of the first.
    ExportProgress() {
        // The exchange sets the global to null before the delete runs, so code reached from the
        // window's destructor does not find a pointer to a half-destroyed window.
        delete std::exchange(frmJail_Progress, nullptr);
        frmJail_Progress = new TfrmJail_Progress();
        frmJail_Progress->lblProcess->setText(QStringLiteral(
            "Please wait while exporting persons involved to the new Global Incident Report."));
        frmJail_Progress->prgJAIL->setRange(0, 100);
        frmJail_Progress->prgJAIL->setValue(0);
        frmJail_Progress->Step = 10;
        frmJail_Progress->show();
        frmJail_Progress->StepIt();
    }
    ~ExportProgress() { delete std::exchange(frmJail_Progress, nullptr); }
    // Static, so exportOtherPersons can advance the bar without being handed the object; it does
    // nothing when no window is up.
    static void step() {
        if (frmJail_Progress) frmJail_Progress->StepIt();
    }
};

} // namespace

// Last name, comma without a blank, first name, blank, middle name: DOE, JOHN and Q give "DOE,JOHN
// Q". The separators are put in even for empty parts, so without a middle name the text ends in a
// blank, and three empty names give ", ".
QString IncidentInmateAllName(const QString &last, const QString &first, const QString &middle) {
    return last + QStringLiteral(",") + first + QStringLiteral(" ") + middle;
}

// Gathers everything the incident takes from the booking side into one plain structure, so that
// AddIncidentFromOutside and the exports need not read the booking module's data sets. It must be
// called while the event and the booking are still the current rows. Without dtmTarvex the
// structure comes back with its defaults.
TIncidentFromEvent IncidentFromBookingEvent(const QString &narrative) {
    TIncidentFromEvent a;
    TdtmTarvex *t = dtmTarvex;
    if (!t) return a;
    const db::DataSet *ev = t->qryEvent;
    // The inmate's names are read from the table in use, with tblTarvex as the stand-by when none
    // is set. Address and description prefer tblTarvex and fall back to this one when that is
    // closed or empty, so the two groups can come from different data sets.
    const db::DataSet *inUse = t->xsJailTableInUse ? t->xsJailTableInUse : t->tblTarvex;
    // Address and description come from the current booking's own row.
    const db::DataSet *booking = t->tblTarvex && t->tblTarvex->isActive() && !t->tblTarvex->isEmpty()
                                     ? static_cast<const db::DataSet *>(t->tblTarvex)
                                     : inUse;
    a.EventKey = rowText(ev, "UNIQUEKEY");
    a.EventNo = rowText(ev, "EVENTNO");
    a.BookNo = t->xsTvxNO;
    a.MNINo = t->xsTvxMNINO;
    a.AccessLevel = t->xsTvxINSIDAccessLevel;
    a.UserName = t->xsTvxUserName;
    a.InmLName = rowText(inUse, "LNAME");
    a.InmFName = rowText(inUse, "FNAME");
    a.InmMName = rowText(inUse, "MNAME");
    a.Location = rowText(ev, "LOCATION");
    a.CfgMoveKey = rowText(ev, "FK_CFGMOVE");
    a.RepOffName = rowText(ev, "REPOFFNAME");
    a.RepOffNo = rowText(ev, "REPOFFNO");
    a.SupOffName = rowText(ev, "SUPOFFNAME");
    a.SupOffNo = rowText(ev, "SUPOFFNO");
    a.PhysicalAddress = rowText(booking, "PHYSICALADDRESS");
    a.City = rowText(booking, "CITY");
    a.State = rowText(booking, "STATE");
    a.Zip = rowText(booking, "ZIP");
    a.Phone = rowText(booking, "PHONE");
    a.Race = rowText(booking, "RACE");
    a.Sex = rowText(booking, "SEX");
    a.Height = rowText(booking, "HEIGHT");
    a.Hair = rowText(booking, "HAIR");
    a.Eyes = rowText(booking, "EYES");
    a.SSN = rowText(booking, "SSN");
    a.Weight = rowValue(booking, "WEIGHT");
    a.FaciCode = t->xsFacilityID;
    a.FaciDesc = t->xsFacilityDesc;
    // The narrative is the caller's text and not a column of the event row.
    a.Narrative = narrative;
    a.ReptOnDate = rowValue(ev, "REPORTDATE");
    a.ReptOnTime = rowValue(ev, "REPORTTIME");
    a.OccurFromD = rowValue(ev, "OCCURFROMD");
    a.OccurFromT = rowValue(ev, "OCCURFROMT");
    a.OccurToD = rowValue(ev, "OCCURTOD");
    a.OccurToT = rowValue(ev, "OCCURTOT");
    return a;
}

// Counts the event's rows whose PERKORVID differs from the inmate's own number; rows with a null
// PERKORVID do not satisfy the comparison. The read does not wait for other users' locks and may
// see uncommitted rows, which is enough here because the answer only decides whether the user is
// asked about exporting.
bool TdtmTvxIncident::EventHasOtherPersons(const QString &eventKey, const QString &mniNo) {
    return dbJail
               ->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXEVNPER (READUNCOMMITTED) WHERE PERKORVID <> "
                                       ":PERKORVID AND EVNT_UNIQUEKEY = :EVNT_UNIQUEKEY"),
                        {{QStringLiteral("PERKORVID"), mniNo}, {QStringLiteral("EVNT_UNIQUEKEY"), eventKey}})
               .toLongLong() > 0;
}

// Raises the incident for an event, or opens the one already linked to it. The order is fixed:
// take over the caller's context, look for an existing report, ask about the other persons, store,
// then open. True means a report was opened; declining the existing one, getting no number, or an
// exception, which is shown here, all give false.
bool TdtmTvxIncident::AddIncidentFromOutside(const TIncidentFromEvent &a) {
    ui::WaitCursor wait;
    try {
        // This context lives in members of the module and not in parameters, so it has to be set
        // before the checks and window calls below.
        xbFromBook = true;
        xsABookNo = a.BookNo;
        xsAMNINo = a.MNINo;
        xsAEvent = a.EventNo;
        xsJIUserName = a.UserName;
        xsJIAccessLevel = a.AccessLevel;
        xsFACICODE = a.FaciCode;
        xsFACIDESC = a.FaciDesc;
        QString existing;
        if (CheckIfInmateEventIsLinkToAnIncident(a.EventKey, existing)) {
            // Set before the question, so xsJINO, which the LastIncidentNo link hands out, names
            // the linked report even when the user declines to view it.
            xsJINO = existing;
            if (!ui::MessageBox::confirm(QStringLiteral("This incident is linked to the Global Incident "
                                                        "Reports.\r\n\r\nDo you want to view this report for "
                                                        "edit?"),
                                         ui::Yes))
                return false;
            OpenIncident(xsJINO);
            ViewIncidentReport(true);
            return true;
        }
        // No number of an earlier report may pass for this one's.
        xsJINO.clear();
        // Asked before anything is stored: the incident and all its persons go in together.
        const bool withOthers =
            EventHasOtherPersons(a.EventKey, a.MNINo) &&
            ui::MessageBox::confirm(
                QStringLiteral("There are other persons involved on this Event in addition "
                               "to the primary one \r\n do you want to export them to the "
                               "Incident Report?"),
                ui::Yes);
        QString number;
        {
            // The inner scope closes the progress window as soon as the storing ends, before a
            // message or the report window appears. An exception closes it too, as the pointer is
            // destroyed while the stack unwinds.
            std::unique_ptr<ExportProgress> progress;
            if (withOthers) progress = std::make_unique<ExportProgress>();
            number = CreateIncidentFromEvent(a, withOthers);
        }
        // An empty number means CreateIncidentFromEvent has already told the user, so no second
        // message is given.
        if (number.isEmpty()) return false;
        if (withOthers)
            ui::MessageBox::information(
                QStringLiteral("The export is complete. The new Incident Report will be open for edit now."));
        OpenIncident(number);
        ViewIncidentReport(true);
        return true;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) +
                                QStringLiteral(" / Procedure : TdtmTvxIncident.AddIncidentFromOutside"));
        return false;
    }
}

// Draws the number first, then writes the incident, its primary person and, if wanted, the others
// in one transaction on dbJail. Returns the trimmed number, or an empty string when none could be
// drawn.
QString TdtmTvxIncident::CreateIncidentFromEvent(const TIncidentFromEvent &a, bool withOthers) {
    // The agency's counter lives in the configuration database and is drawn on a connection of
    // its own; each draw is unique, so a report that is then not stored leaves only a gap.
    QString number;
    // A successful return is not enough: the number itself is also checked, since it may carry an
    // error text or be blank, and either would otherwise be stored as INCIDENTNO.
    if (!dtmMastCfg || !dtmMastCfg->GetNextNumber(QStringLiteral("JIN"), QString(), number) ||
        number.contains(QLatin1String("ERROR")) || number.trimmed().isEmpty()) {
        ui::MessageBox::warning(QLatin1String(kNumberFailureText));
        return QString();
    }
    number = number.trimmed();
    db::inTransaction(*dbJail, [&] {
        // The reporting officer's name parts, when an employee carries that name.
        QString lname, fname, mname;
        // The officer is matched by the full name as text. A blank name skips the query, an
        // unknown one leaves the three parts empty, and with several employees of the same name
        // the first row returned is used.
        if (!a.RepOffName.trimmed().isEmpty()) {
            const QList<QVariantList> emp = dbEmpMast->rows(
                QStringLiteral(
                    "SELECT LNAME, FNAME, MNAME FROM EMPMAST (READUNCOMMITTED) WHERE NAME = :NAME"),
                {{QStringLiteral("NAME"), a.RepOffName}});
            if (!emp.isEmpty()) {
                lname = emp.first().value(0).toString();
                fname = emp.first().value(1).toString();
                mname = emp.first().value(2).toString();
            }
        }
        // Identifies the incident row only; the person rows are tied to the incident by
        // INCIDENTNO, not by this key.
        const QString key = NewUniqueKey();
        // The 'I' written as PRIMARYTYPE is the same code exportPrimaryPerson looks for in
        // PERSONTYPE. The numbers given to FitColumn are limits per column and differ between
        // tables: a first name has 20 here but 15 on the person row, so one of 18 characters is
        // within the limit only here.
        dbJail->execute(
            QStringLiteral(
                "INSERT INTO TVXINCIDE (UNIQUEKEY, INCIDENTNO, EVNT_UNIQUEKEY, BOOKNO, KORVID, LINK_EVNTNO, "
                "INMATELNAME, INMATEFNAME, INMATEMNAME, INMATEALLNAME, INCLOCATION, FK_CFGMOVE, "
                "REPOFFICERALLNAME, OFFPERNO, REPTSUPALLNAME, SUPPERNO, FACICODE, FACILITY, NARRATIVE, "
                "REPTONDATE, REPORTONTIME, INCDATE, INCTIME, INCDATE2, INCTIMETO, REPTOFFLNAME, "
                "REPTOFFFNAME, REPTOFFMNAME, PRIMARYTYPE, COMPLETED) VALUES (:UNIQUEKEY, :INCIDENTNO, "
                ":EVNT_UNIQUEKEY, :BOOKNO, :KORVID, :LINK_EVNTNO, :INMATELNAME, :INMATEFNAME, "
                ":INMATEMNAME, :INMATEALLNAME, :INCLOCATION, :FK_CFGMOVE, :REPOFFICERALLNAME, :OFFPERNO, "
                ":REPTSUPALLNAME, :SUPPERNO, :FACICODE, :FACILITY, :NARRATIVE, :REPTONDATE, "
                ":REPORTONTIME, :INCDATE, :INCTIME, :INCDATE2, :INCTIMETO, :REPTOFFLNAME, :REPTOFFFNAME, "
                ":REPTOFFMNAME, 'I', :COMPLETED)"),
            {{QStringLiteral("UNIQUEKEY"), key},
             {QStringLiteral("INCIDENTNO"), number},
             {QStringLiteral("EVNT_UNIQUEKEY"), FitColumn(a.EventKey, 22)},
             {QStringLiteral("BOOKNO"), FitColumn(a.BookNo, 15)},
             {QStringLiteral("KORVID"), FitColumn(a.MNINo, 15)},
             {QStringLiteral("LINK_EVNTNO"), FitColumn(a.EventNo, 15)},
             {QStringLiteral("INMATELNAME"), FitColumn(a.InmLName, 20)},
             {QStringLiteral("INMATEFNAME"), FitColumn(a.InmFName, 20)},
             {QStringLiteral("INMATEMNAME"), FitColumn(a.InmMName, 20)},
             {QStringLiteral("INMATEALLNAME"),
              IncidentInmateAllName(a.InmLName, a.InmFName, a.InmMName).left(60)},
             {QStringLiteral("INCLOCATION"), FitColumn(a.Location, 35)},
             {QStringLiteral("FK_CFGMOVE"), FitColumn(a.CfgMoveKey, 22)},
             {QStringLiteral("REPOFFICERALLNAME"), FitColumn(a.RepOffName, 60)},
             {QStringLiteral("OFFPERNO"), FitColumn(a.RepOffNo, 15)},
             {QStringLiteral("REPTSUPALLNAME"), FitColumn(a.SupOffName, 60)},
             {QStringLiteral("SUPPERNO"), FitColumn(a.SupOffNo, 15)},
             {QStringLiteral("FACICODE"), FitColumn(a.FaciCode, 10)},
             {QStringLiteral("FACILITY"), FitColumn(a.FaciDesc, 45)},
             {QStringLiteral("NARRATIVE"), a.Narrative},
             {QStringLiteral("REPTONDATE"), a.ReptOnDate},
             {QStringLiteral("REPORTONTIME"), a.ReptOnTime},
             {QStringLiteral("INCDATE"), a.OccurFromD},
             {QStringLiteral("INCTIME"), a.OccurFromT},
             {QStringLiteral("INCDATE2"), a.OccurToD},
             {QStringLiteral("INCTIMETO"), a.OccurToT},
             {QStringLiteral("REPTOFFLNAME"), FitColumn(lname, 20)},
             {QStringLiteral("REPTOFFFNAME"), FitColumn(fname, 20)},
             {QStringLiteral("REPTOFFMNAME"), FitColumn(mname, 20)},
             {QStringLiteral("COMPLETED"), false}});
        // Both exports run inside this transaction, so the marks they set on the event's person
        // rows belong to the same unit of work as the incident itself.
        exportPrimaryPerson(a, number);
        if (withOthers) exportOtherPersons(a, number);
    });
    return number;
}

// Marks the inmate's own row of the event as exported and adds the matching incident person.
// Names, address and description come from the booking data in `a`, while statement, person type
// and event links come from the event's row.
void TdtmTvxIncident::exportPrimaryPerson(const TIncidentFromEvent &a, const QString &incidentNo) {
    QStringList columns;
    // The order by UNIQUEKEY makes the choice repeatable should an event hold several rows of type
    // I: only the first is marked and copied.
    const QList<QVariantList> rows = dbJail->rows(
        QStringLiteral("SELECT %1 FROM TVXEVNPER WHERE EVNT_UNIQUEKEY = :EVNT_UNIQUEKEY AND PERSONTYPE = "
                       ":PERSONTYPE ORDER BY UNIQUEKEY")
            .arg(QLatin1String(kEventPersonColumns)),
        {{QStringLiteral("EVNT_UNIQUEKEY"), a.EventKey}, {QStringLiteral("PERSONTYPE"), QStringLiteral("I")}},
        &columns);
    // An event without its inmate's row gives the incident no person.
    if (rows.isEmpty()) return;
    auto col = [&](const char *c) { return columnValue(columns, rows.first(), c); };
    // Addressed by the row's own key, so other persons of the event stay unmarked here;
    // exportOtherPersons marks those if the user agreed.
    dbJail->execute(
        QStringLiteral("UPDATE TVXEVNPER SET INCIDENTNO = :INCIDENTNO, INCDNT_GENERATED = 1 WHERE "
                       "UNIQUEKEY = :UNIQUEKEY"),
        {{QStringLiteral("INCIDENTNO"), incidentNo}, {QStringLiteral("UNIQUEKEY"), col("UNIQUEKEY")}});
    dbJail->execute(QLatin1String(kIncidentPersonInsert),
                    {{QStringLiteral("UNIQUEKEY"), NewUniqueKey()},
                     {QStringLiteral("INCIDENTNO"), incidentNo},
                     {QStringLiteral("VIC_UPDATE"), false},
                     {QStringLiteral("PERSONTYPE"), col("PERSONTYPE")},
                     {QStringLiteral("LINKTOJB"), FitColumn(a.BookNo, 15)},
                     {QStringLiteral("LINKINMNI"), FitColumn(a.MNINo, 15)},
                     {QStringLiteral("LINKTOEVN"), col("LINKTOEVN")},
                     {QStringLiteral("LNAME"), FitColumn(a.InmLName, 20)},
                     {QStringLiteral("FNAME"), FitColumn(a.InmFName, 15)},
                     {QStringLiteral("MNAME"), FitColumn(a.InmMName, 15)},
                     {QStringLiteral("EVNT_UNIQUEKEY"), col("EVNT_UNIQUEKEY")},
                     {QStringLiteral("PERKORVID"), FitColumn(a.MNINo, 15)},
                     {QStringLiteral("INVOLVED_BOOKNO"), col("INVOVLED_BOOKNO")},
                     {QStringLiteral("ADDRESS"), FitColumn(a.PhysicalAddress, 60)},
                     {QStringLiteral("CITY"), FitColumn(a.City, 18)},
                     {QStringLiteral("STATE"), FitColumn(a.State, 2)},
                     {QStringLiteral("ZIP"), FitColumn(a.Zip, 5)},
                     {QStringLiteral("PHONE"), FitColumn(a.Phone, 15)},
                     {QStringLiteral("STATEMENT"), col("STATEMENT")},
                     {QStringLiteral("ST_DATE"), col("ST_DATE")},
                     {QStringLiteral("ST_TIME"), col("ST_TIME")},
                     {QStringLiteral("RACE"), FitColumn(a.Race, 2)},
                     {QStringLiteral("SEX"), FitColumn(a.Sex, 3)},
                     {QStringLiteral("HEIGHT"), FitColumn(a.Height, 5)},
                     {QStringLiteral("WEIGHT"), a.Weight},
                     {QStringLiteral("HAIR"), FitColumn(a.Hair, 3)},
                     {QStringLiteral("EYES"), FitColumn(a.Eyes, 3)},
                     {QStringLiteral("SSN"), FitColumn(a.SSN, 11)}});
}

// Locks the event's person rows, marks those of everyone but the inmate, reads the marked rows
// back and copies each into the incident. It relies on the caller's transaction and returns the
// number of persons copied.
int TdtmTvxIncident::exportOtherPersons(const TIncidentFromEvent &a, const QString &incidentNo) {
    const db::Params lockParams{{QStringLiteral("EVNT"), a.EventKey}};
    const QString lockCondition = QStringLiteral("EVNT_UNIQUEKEY = :EVNT");
    // Nobody else may be editing the event's persons while they are marked.
    LockRecordsWhere(dbJail, QStringLiteral("TVXEVNPER"), lockCondition, nullptr, lockParams);
    // Releases the lock on every way out, including an exception from a statement below. It is
    // created after the lock was taken, so a failed lock is not released. It holds references to
    // lockCondition and lockParams, which must stay declared before it so that they outlive it.
    struct Unlock {
        TKvxSQLDatabase *c;
        const QString &condition;
        const db::Params &p;
        ~Unlock() { UnlockRecordsWhere(c, QStringLiteral("TVXEVNPER"), condition, p); }
    } unlock{dbJail, lockCondition, lockParams};
    // Must run before the select below, which finds its rows by the INCIDENTNO written here; the
    // other way round it would find none for a newly drawn number.
    dbJail->execute(
        QStringLiteral("UPDATE TVXEVNPER SET INCIDENTNO = :INCIDENTNO, INCDNT_GENERATED = 1 WHERE "
                       "PERKORVID <> :INMMNINO AND EVNT_UNIQUEKEY = :EVNT_UNIQUEKEY"),
        {{QStringLiteral("INCIDENTNO"), incidentNo},
         {QStringLiteral("INMMNINO"), a.MNINo},
         {QStringLiteral("EVNT_UNIQUEKEY"), a.EventKey}});
    QStringList columns;
    const QList<QVariantList> rows = dbJail->rows(
        QStringLiteral(
            "SELECT %1 FROM TVXEVNPER WHERE LINKTOTVX = :LINKTOJB AND INCIDENTNO = :INCIDENTNO AND "
            "PERKORVID <> :INMMNINO AND EVNT_UNIQUEKEY = :EVNT_UNIQUEKEY ORDER BY UNIQUEKEY")
            .arg(QLatin1String(kEventPersonColumns)),
        {{QStringLiteral("LINKTOJB"), a.BookNo},
         {QStringLiteral("INCIDENTNO"), incidentNo},
         {QStringLiteral("INMMNINO"), a.MNINo},
         {QStringLiteral("EVNT_UNIQUEKEY"), a.EventKey}},
        &columns);
    for (const QVariantList &r : rows) {
        auto col = [&](const char *c) { return columnValue(columns, r, c); };
        // These four cannot be copied under their own name: the key is new, the number is the
        // incident's, VIC_UPDATE starts as false, and the involved booking is spelt differently in
        // the two tables.
        db::Params p{{QStringLiteral("UNIQUEKEY"), NewUniqueKey()},
                     {QStringLiteral("INCIDENTNO"), incidentNo},
                     {QStringLiteral("VIC_UPDATE"), false},
                     {QStringLiteral("INVOLVED_BOOKNO"), col("INVOVLED_BOOKNO")}};
        // The other 24 placeholders bear the same name as the selected column, LINKTOJB by way of
        // its alias, so one name serves for both reading and binding. Values are bound as read,
        // without FitColumn.
        for (const char *c : {"PERSONTYPE", "LINKTOJB",       "LINKINMNI", "LINKTOEVN", "LNAME",   "FNAME",
                              "MNAME",      "EVNT_UNIQUEKEY", "PERKORVID", "ADDRESS",   "CITY",    "STATE",
                              "ZIP",        "PHONE",          "STATEMENT", "ST_DATE",   "ST_TIME", "RACE",
                              "SEX",        "HEIGHT",         "WEIGHT",    "HAIR",      "EYES",    "SSN"})
            p.set(QLatin1String(c), col(c));
        dbJail->execute(QLatin1String(kIncidentPersonInsert), p);
        // Two steps for each person copied, on top of the one taken when the window was opened.
        ExportProgress::step();
        ExportProgress::step();
    }
    return int(rows.size());
}

// Opens a report for viewing, found by event or by number. A given event key takes precedence and
// sIncidentNo is then ignored, even if the event has no incident. Exceptions end here in a
// message, so the caller learns nothing of a failure.
void TdtmTvxIncident::ViewIncidentFromOutside(const QString &sUserName, const QString &sTvxNO,
                                              const QString &sTvxMNINO, const QString &sFacicode,
                                              const QString &sAccessLevel, const QString &sEventUniqueKey,
                                              const QString &sIncidentNo) {
    try {
        xbFromBook = true;
        xsFACICODE = sFacicode;
        xsABookNo = sTvxNO;
        xsAMNINo = sTvxMNINO;
        xsJIUserName = sUserName;
        xsJIAccessLevel = sAccessLevel;
        SetTablesActive();
        if (!sEventUniqueKey.isEmpty()) {
            const QList<QVariantList> found = dbJail->rows(
                QStringLiteral("SELECT INCIDENTNO FROM TVXINCIDE (READUNCOMMITTED) WHERE EVNT_UNIQUEKEY = "
                               ":EVNT_UNIQUEKEY AND BOOKNO = :BOOKNO ORDER BY INCIDENTNO"),
                {{QStringLiteral("EVNT_UNIQUEKEY"), sEventUniqueKey}, {QStringLiteral("BOOKNO"), sTvxNO}});
            // The booking must match as well as the event. With several reports the one that sorts
            // first by INCIDENTNO is opened; with none the number is cleared, so one left from an
            // earlier call is not opened instead.
            xsJINO = found.isEmpty() ? QString() : found.first().value(0).toString().trimmed();
        } else {
            xsJINO = sIncidentNo.trimmed();
        }
        // An empty window would invite a report that belongs to nothing.
        if (xsJINO.isEmpty()) {
            ui::MessageBox::information(QLatin1String(kNoIncidentText));
            return;
        }
        OpenIncident(xsJINO);
        ViewIncidentReport();
        // Reached only after the report was opened without an exception, so the log gets no entry
        // for a view that failed or found no incident.
        WriteJailIncidentTransLog(xsJINO, QString(), QString(),
                                  QStringLiteral("View Incident Record From Tarvex Linked Event"),
                                  QStringLiteral("TVXINCIDE"), etView);
        tblIncide->close();
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e));
    }
}

// Hands the booking side and the record view their ways into this module as callbacks. The event
// callbacks look at dtmTvxIncident when they are called, not now, so they may be registered before
// the module exists. Without it, viewing does nothing, adding answers false and the last number is
// empty.
void RegisterIncidentLinks() {
    TEventIncidentLinks links;
    links.ViewIncidentFromOutside =
        [](const QString &userName, const QString &bookNo, const QString &personNo, const QString &facilityId,
           const QString &accessLevel, const QString &eventKey, const QString &incidentNo) {
            if (dtmTvxIncident)
                dtmTvxIncident->ViewIncidentFromOutside(userName, bookNo, personNo, facilityId, accessLevel,
                                                        eventKey, incidentNo);
        };
    // The test comes first, so the event's data is gathered only when there is a module to receive
    // it, and it is read at the moment of the call.
    links.AddIncidentFromOutside = [](const QString &narrative) {
        return dtmTvxIncident && dtmTvxIncident->AddIncidentFromOutside(IncidentFromBookingEvent(narrative));
    };
    links.LastIncidentNo = [] { return dtmTvxIncident ? dtmTvxIncident->xsJINO : QString(); };
    RegisterEventIncidentLinks(std::move(links));
    // Does not depend on dtmTvxIncident. The signature labels are fetched at each printout, so
    // they are not fixed at registration.
    RegisterIncidentPrintout([](const QStringList &incidentNos, const QString &userName) {
        PrintSelectedIncidents(incidentNos, userName, IncidentModuleSignatureLabels());
    });
}
