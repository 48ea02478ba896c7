// Events of the booking, their persons involved, their copies on the persons' own records, and
// their minor infraction warnings.
#include "EventRecords.h"
#include "dtmTarvex.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/RowLocks.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

namespace {

using Row = QHash<QString, QVariant>; // upper-case column name -> value

// The rows of a statement with their columns by upper-case name.
QList<Row> eventRows(db::Connection &c, const QString &sql, const db::Params &p) {
    // The column names come back from the same call as the rows and are put in upper case, so a
    // column selected as HouseNu is found under HOUSENU. If a statement names a column twice, the
    // later value replaces the earlier one.
    QStringList columns;
    const QList<QVariantList> rows = c.rows(sql, p, &columns);
    QList<Row> out;
    for (const QVariantList &r : rows) {
        Row row;
        for (int i = 0; i < columns.size() && i < r.size(); ++i)
            row.insert(columns.at(i).toUpper(), r.at(i));
        out << row;
    }
    return out;
}

// A column that was not selected and a null both give an empty text. The lookup is case-sensitive,
// so the name has to be passed in upper case.
QString eventStr(const Row &r, const char *column) {
    return r.value(QLatin1String(column)).toString().trimmed();
}

// Accepts a flag in the forms a bit, number or text column may deliver. "y", " True " and 2 count
// as set; null, an empty text, "N" and 0 do not.
bool eventFlag(const QVariant &v) {
    if (v.isNull()) return false;
    const QString s = v.toString().trimmed().toUpper();
    return s == QLatin1String("1") || s == QLatin1String("TRUE") || s == QLatin1String("T") ||
           s == QLatin1String("Y") || (v.canConvert<int>() && v.toInt() != 0);
}

QString eventFieldText(db::DataSet *d, const char *field) {
    return d->fieldByName(QLatin1String(field))->asString();
}

void eventSet(db::DataSet *d, const char *field, const QVariant &v) {
    d->fieldByName(QLatin1String(field))->setValue(v);
}

// A text cut to the width of the column it goes into.
QVariant eventFit(const QVariant &v, int width) {
    // Null stays null, so the column is stored as unknown and not as an empty text. Other values
    // are trimmed before the cut, so leading blanks use up no width: " JOHNSON" at width 5 gives
    // "JOHNS".
    if (v.isNull()) return v;
    return v.toString().trimmed().left(width);
}

// A moment is stored in two columns. For 14:30 this part keeps the day with the clock at 00:00,
// and eventTime keeps 14:30 on a fixed base day.
QDateTime eventDate(const QDateTime &t) {
    return QDateTime(t.date(), QTime(0, 0));
}
// 30 December 1899 is day zero of OLE date values, so the stored value is a pure time of day.
// Another base day would make equal times compare as different.
QDateTime eventTime(const QDateTime &t) {
    return QDateTime(QDate(1899, 12, 30), t.time());
}

// The columns of an event that its copies take over as they stand.
const char *const kCopiedEventColumns[] = {
    "INFO",           "INCIDENT",       "DISCIPLINE",          "GAIN",
    "OCCURFROMD",     "OCCURFROMT",     "OCCURTOD",            "OCCURTOT",
    "COMMENTS",       "GAINYEARS",      "GAINMONTHS",          "GAINDAYS",
    "LOSSYEARS",      "LOSSMONTHS",     "LOSSDAYS",            "REPOFFNO",
    "REPOFFNAME",     "SUPOFFNO",       "SUPOFFNAME",          "LOCATION",
    "FK_CFGMOVE",     "STAFFINJURIES",  "INMATEINJURIES",      "PRIORINMATEINJURIES",
    "MEDICALTREATMENTOFFERED", "MEDICALTREATMENTTYPE", "TREATMENTPERSONAL", "USEOFFORCEJUSTIF",
    "INMATEINTERVIEW", "JAILHOSPITAL",  "HOSPITAL_ER",         "EMS",
    "MEDICALCLINIC",  "INJURIESPICTURE", "USEOFFORCE",         "VIC_UPDATE"};

// The columns of a person row that its place on an incident report copies.
const char *const kIncidentPersonColumns[] = {"LINKTOTVX", "LINKINMNI", "LINKTOEVN", "LNAME",   "FNAME",
                                              "PERSONTYPE", "EVNT_UNIQUEKEY", "MNAME", "PERKORVID",
                                              "ADDRESS",   "CITY",      "STATE",     "ZIP",     "PHONE",
                                              "STATEMENT", "ST_DATE",   "ST_TIME",   "RACE",    "SEX",
                                              "HEIGHT",    "WEIGHT",    "HAIR",      "EYES",    "SSN"};

// The static is built on first use, so registering works whatever the order in which other static
// objects are initialised. Until something is registered, readers get a default-constructed value.
TEventIncidentLinks &eventIncidentLinks() {
    static TEventIncidentLinks links;
    return links;
}

} // namespace

// Inmate leaves the switch and shares the final return, which also answers "I" for a value outside
// the enumeration.
QString EventPersonTypeCode(TEventPersonType type) {
    switch (type) {
    case TEventPersonType::Officer:
        return QStringLiteral("O");
    case TEventPersonType::Visitor:
        return QStringLiteral("V");
    case TEventPersonType::Inmate:
        break;
    }
    return QStringLiteral("I");
}

// Reads each column through the callback, so the same text can be built from a dataset or from
// another source of values. A column without text still prints its heading, which keeps the layout
// of ten parts constant.
QString EventIncidentNarrative(const std::function<QVariant(const QString &column)> &value) {
    auto text = [&](const char *column) { return value(QLatin1String(column)).toString(); };
    auto on = [&](const char *column) { return eventFlag(value(QLatin1String(column))); };
    QString place = QStringLiteral("N/A");
    // The first flag that is set wins, so the order of the tests matters: an event with both EMS
    // and HOSPITAL_ER set reads "E.M.S.". With none of the four set the place stays "N/A".
    if (on("JAILHOSPITAL"))
        place = QStringLiteral("JAIL HOSPITAL");
    else if (on("EMS"))
        place = QStringLiteral("E.M.S.");
    else if (on("HOSPITAL_ER"))
        place = QStringLiteral("HOSPITAL_ER");
    else if (on("MEDICALCLINIC"))
        place = QStringLiteral("MEDICAL CLINIC");
    const QStringList parts{
        QStringLiteral("INJURIES SUFFERED BY STAFF: ") + text("STAFFINJURIES"),
        QStringLiteral("INJURIES SUSTAINED BY THE INMATE DURING THE INCIDENT: ") + text("INMATEINJURIES"),
        QStringLiteral("INJURIES NOTED ON INMATE PRIOR TO USE OF FORCE: ") + text("PRIORINMATEINJURIES"),
        QStringLiteral("MEDICAL TREATMENT OFFERED TO INMATE: ") + text("MEDICALTREATMENTOFFERED"),
        QStringLiteral("WHERE WAS TREATMENT RECEIVED?: ") + place,
        QStringLiteral("TYPE OF TREATMENT INMATE RECEIVED: ") + text("MEDICALTREATMENTTYPE"),
        QStringLiteral("LIST MEDICAL PERSONNEL ADMINISTERING MEDICAL TREATMENT: ") + text("TREATMENTPERSONAL"),
        QStringLiteral("NARRATIVE JUSTIFICATION FOR THE USE OF FORCE: ") + text("USEOFFORCEJUSTIF"),
        QStringLiteral("ORAL INTERVIEW WITH INMATE INVOLVED: ") + text("INMATEINTERVIEW"),
        QStringLiteral("EVENT COMMENTS: ") + text("COMMENTS")};
    return parts.join(QStringLiteral("\r\n\r\n"));
}

void RegisterEventIncidentLinks(TEventIncidentLinks links) {
    eventIncidentLinks() = std::move(links);
}

// Stores an event under the next number of bookNo. InsertWithNextNumber supplies the number and
// runs the insert through the callback. EVENTNO and EVENTINT are added here, so columns must not
// contain them already, or the statement would name them twice.
QString InsertEventWithNextNumber(db::Connection &connection, const QString &bookNo, const QStringList &columns,
                                  const db::Params &params) {
    return InsertWithNextNumber(connection, TvxNumberKind::Event, {bookNo}, [&](const QString &no, int value) {
        // The number goes into a copy, so the caller's parameters stay as they were passed.
        db::Params q = params;
        q.set(QStringLiteral("EVENTNO"), no);
        q.set(QStringLiteral("EVENTINT"), value);
        const QStringList all = columns + QStringList{QStringLiteral("EVENTNO"), QStringLiteral("EVENTINT")};
        QStringList marks;
        // Each parameter bears the name of its column. Columns A and B give "(A, B, EVENTNO,
        // EVENTINT) VALUES (:A, :B, :EVENTNO, :EVENTINT)". The names become statement text, so
        // they must come from the code and not from user input; only the values are bound.
        for (const QString &c : all)
            marks << QLatin1Char(':') + c;
        connection.execute(QStringLiteral("INSERT INTO TVXEVENT (%1) VALUES (%2)")
                               .arg(all.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                           q);
    });
}

const TEventIncidentLinks &EventIncidentLinks() {
    return eventIncidentLinks();
}

namespace {
std::function<void()> &eventDisciplinaryForms() {
    static std::function<void()> view;
    return view;
}
} // namespace

void RegisterEventDisciplinaryForms(std::function<void()> view) {
    eventDisciplinaryForms() = std::move(view);
}

const std::function<void()> &EventDisciplinaryForms() {
    return eventDisciplinaryForms();
}

// --- the event and its first person ----------------------------------------------------------

bool TdtmTarvex::AddEventRec() {
    if (!ui::MessageBox::confirm(QStringLiteral("Add new $ record?").replace('$', QStringLiteral("EVENT"))))
        return false;
    try {
        // An open list is used as it stands, so it is expected to belong to the booking in
        // xsTvxNO.
        if (!qryEvent->isActive()) ReopenWithParam(qryEvent, QStringLiteral("BookNo"), xsTvxNO);
        int eventInt = 0;
        // This number is only a first one for the new row. Posting may replace it, which is why
        // xsTvxEVNNO is set from the field after the post and not from this value.
        const QString shown = dtmJailGetNextNumber->TvxGetNextEventNo(xsTvxNO, eventInt);
        if (shown.isEmpty()) return false; // the numbering told why
        const QDateTime now = Now();
        // The event and its inmate are stored together: an event never stands without its own
        // person, whom the delete rules rely on.
        db::inTransaction(*dbJAIL, [&] {
            qryEvent->append();
            eventSet(qryEvent, "EVENTNO", shown);
            eventSet(qryEvent, "EVENTINT", eventInt);
            eventSet(qryEvent, "BOOKNO", xsTvxNO);
            eventSet(qryEvent, "KORVID", xsTvxMNINO);
            eventSet(qryEvent, "REPORTDATE", eventDate(now));
            eventSet(qryEvent, "REPORTTIME", eventTime(now));
            // These flags start as false and not as null, so a new event has a definite answer in
            // each of them before anyone edits it.
            for (const char *f : {"INFO", "INCIDENT", "DISCIPLINE", "GAIN", "JAILHOSPITAL", "HOSPITAL_ER", "EMS",
                                  "MEDICALCLINIC", "INJURIESPICTURE", "USEOFFORCE", "VIC_UPDATE"})
                eventSet(qryEvent, f, false);
            qryEvent->post(); // takes the number the transaction draws
            xsTvxEVNNO = eventFieldText(qryEvent, "EVENTNO");
            // Read after the post, once the row has been stored with its key. The person row below
            // and later copies of the event refer to this key.
            const QString eventKey = eventFieldText(qryEvent, "UNIQUEKEY");
            // The personal details are taken from the current row of tblTarvex, which therefore
            // has to be on the same booking as xsTvxNO.
            db::DataSet *b = tblTarvex;
            const auto bv = [b](const char *f) { return b->fieldByName(QLatin1String(f))->value(); };
            // INVOVLED_BOOKNO and LINKTOTVX both receive :BOOKNO, and that equality is how
            // DeleteIncPerson recognises the event's own inmate. EVNT_GENERATED is 1 from the
            // start, so CopyEventToPersons makes no second event for him.
            dbJAIL->execute(
                QStringLiteral(
                    "INSERT INTO TVXEVNPER (INVOVLED_BOOKNO, PERSONTYPE, LINKTOEVN, EVNT_UNIQUEKEY, LINKTOTVX, "
                    "LINKINMNI, ST_DATE, ST_TIME, EVNT_GENERATED, INCDNT_GENERATED, VIC_UPDATE, LNAME, FNAME, "
                    "MNAME, PERKORVID, ADDRESS, CITY, STATE, ZIP, PHONE, RACE, SEX, HEIGHT, WEIGHT, HAIR, EYES, "
                    "SSN, UNIQUEKEY) VALUES (:BOOKNO, 'I', :EVENTNO, :EVENTKEY, :BOOKNO, :MNINO, :STDATE, "
                    ":STTIME, 1, 0, 0, :LNAME, :FNAME, :MNAME, :PERKORVID, :ADDRESS, :CITY, :STATE, :ZIP, "
                    ":PHONE, :RACE, :SEX, :HEIGHT, :WEIGHT, :HAIR, :EYES, :SSN, :KEY)"),
                {{QStringLiteral("BOOKNO"), xsTvxNO},
                 {QStringLiteral("EVENTNO"), xsTvxEVNNO},
                 {QStringLiteral("EVENTKEY"), eventKey},
                 {QStringLiteral("MNINO"), xsTvxMNINO},
                 {QStringLiteral("STDATE"), eventDate(now)},
                 {QStringLiteral("STTIME"), eventTime(now)},
                 {QStringLiteral("LNAME"), bv("LNAME")},
                 {QStringLiteral("FNAME"), bv("FNAME")},
                 {QStringLiteral("MNAME"), bv("MNAME")},
                 {QStringLiteral("PERKORVID"), bv("KORVID")},
                 {QStringLiteral("ADDRESS"), bv("PHYSICALADDRESS")},
                 {QStringLiteral("CITY"), bv("CITY")},
                 {QStringLiteral("STATE"), bv("STATE")},
                 {QStringLiteral("ZIP"), bv("ZIP")},
                 {QStringLiteral("PHONE"), bv("PHONE")},
                 {QStringLiteral("RACE"), bv("RACE")},
                 {QStringLiteral("SEX"), bv("SEX")},
                 {QStringLiteral("HEIGHT"), bv("HEIGHT")},
                 {QStringLiteral("WEIGHT"), b->fieldByName(QStringLiteral("WEIGHT"))->asInteger()},
                 {QStringLiteral("HAIR"), bv("HAIR")},
                 {QStringLiteral("EYES"), bv("EYES")},
                 {QStringLiteral("SSN"), bv("SSN")},
                 {QStringLiteral("KEY"), NewUniqueKey()}});
        });
        // Runs after the transaction, so the detail lists are reread from committed rows. It
        // swallows its own standard exceptions, so a list that cannot be refreshed does not report
        // a stored event as failed.
        qryEventAfterPost();
        return true;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" On Procedure: TdtmTarvex.AddEventRec"));
        // Rolling back the transaction does not take the dataset out of insert state, so the
        // unfinished row is cancelled before the list is reopened.
        if (qryEvent->isEditing()) qryEvent->cancel();
        // Nothing of the event was kept: show the list as stored.
        try {
            ReopenKeepPosition(qryEvent);
        } catch (const std::exception &) {
            // The list shows what it had; the failure was told.
        }
        return false;
    }
}

void TdtmTarvex::DeleteEventRec() {
    try {
        if (!qryEvent->isActive() || qryEvent->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("There are no records available to delete."));
            return;
        }
        const QString link = eventFieldText(qryEvent, "LINK_TO_TVXEVNPER").trimmed();
        // Persons are stored under the key of the original event. A copy names that key in
        // LINK_TO_TVXEVNPER, while an original has no link and uses its own UNIQUEKEY. Counting by
        // the copy's own key would find nobody and let it be deleted.
        const QString key = link.isEmpty() ? eventFieldText(qryEvent, "UNIQUEKEY") : link;
        const qint64 persons =
            dbJAIL
                ->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXEVNPER (READUNCOMMITTED) WHERE "
                                        "EVNT_UNIQUEKEY = :KEY"),
                         {{QStringLiteral("KEY"), key}})
                .toLongLong();
        // AddEventRec stores the inmate together with the event, so an event made there already
        // has one person and is refused here. DeleteIncPerson is the way to remove such an event.
        if (persons > 0) {
            ui::MessageBox::information(QStringLiteral("You can't delete an event with persons in it."));
            return;
        }
        qryEvent->remove();
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / Procedure : TdtmTarvex.DeleteEventRec"));
    }
}

// :KEEP is the location an event already holds. It stays in the list even when its IsMovement is
// no longer 0, so the stored choice can still be shown.
const char *const kCfgLocationsSql =
    "SELECT UNIQUEKEY, DESCRIPT FROM CFGMOVE (READUNCOMMITTED) WHERE IsMovement = 0 "
    "OR UNIQUEKEY = :KEEP ORDER BY DESCRIPT";

// Opens no transaction of its own, so the caller has to run it inside one; a failure halfway would
// otherwise leave a report without its parts. The attachment signatures go before the attachments,
// because their subselect looks the attachments up. Persons of the event are kept: they only lose
// the report number and the mark, so CopyEventToPersons can offer them a place again.
void DeleteIncidentReportRows(db::Connection &connection, const QString &incidentNo) {
    const db::Params p{{QStringLiteral("NO"), incidentNo}};
    for (const char *sql :
         {"DELETE FROM TVXINCPER WHERE INCIDENTNO = :NO", "DELETE FROM TVXINC_NAR WHERE incidentno = :NO",
          "DELETE FROM TVXINCCHG WHERE INCIDENTNO = :NO",
          "DELETE FROM AttachmentSignatures WHERE AttachmentFKey IN (SELECT UniqueKey FROM TvxAttachments "
          "WHERE AttachedToFKey = :NO)",
          "DELETE FROM TvxAttachments WHERE AttachedToFKey = :NO",
          "UPDATE TVXEVNPER SET INCIDENTNO = NULL, INCDNT_GENERATED = 0 WHERE INCIDENTNO = :NO",
          "DELETE FROM TVXINCIDE WHERE INCIDENTNO = :NO"})
        connection.execute(QLatin1String(sql), p);
}

// An empty answer means the report may be deleted. Completion is tested first, so a report that is
// both completed and approved is refused as completed.
QString IncidentDeleteRefusal(const QString &incidentNo, bool completed, const QString &approvedBy) {
    const QString head =
        QStringLiteral("You cannot delete Incident #: [") + incidentNo + QStringLiteral("] !\n");
    if (completed) return head + QStringLiteral("This incident report is in completed status.");
    if (!approvedBy.trimmed().isEmpty())
        return head + QStringLiteral("This incident report is in approved status.");
    return {};
}

namespace {

// The incident numbers the rows of `sql` name (its first column), each once.
QStringList incidentNumbers(db::Connection &c, const QString &sql, const db::Params &p) {
    QStringList out;
    for (const QVariantList &r : c.rows(sql, p)) {
        // Numbers are trimmed before they are compared, blanks are dropped and the order of the
        // rows is kept: "12 ", "12" and "" give the single entry "12".
        const QString no = r.value(0).toString().trimmed();
        if (!no.isEmpty() && !out.contains(no)) out << no;
    }
    return out;
}

// The incident window's refusal for the first of the reports that is completed or approved.
QString approvedReportRefusal(db::Connection &c, const QStringList &incidentNos) {
    // Stops at the first refusal, so the user is told about one report even if several stand in
    // the way. A number without a row in TVXINCIDE refuses nothing.
    for (const QString &no : incidentNos)
        for (const QVariantList &r :
             c.rows(QStringLiteral("SELECT COMPLETED, APPROVEDBYPERNO FROM TVXINCIDE WHERE INCIDENTNO = :NO"),
                    {{QStringLiteral("NO"), no}})) {
            const QString refusal = IncidentDeleteRefusal(no, eventFlag(r.value(0)), r.value(1).toString());
            if (!refusal.isEmpty()) return refusal;
        }
    return {};
}

// The locks the incident report's own delete takes, and its report row.
void lockIncidentReport(TRowLocks &locks, const QString &incidentNo) {
    // The locks are collected in the caller's object, so several reports can be gathered into one
    // set before anything is deleted.
    const db::Params p{{QStringLiteral("NO"), incidentNo}};
    locks.take(QStringLiteral("TVXINCIDE"), QStringLiteral("INCIDENTNO = :NO"), p);
    for (const char *table : {"TVXINCPER", "TVXINC_NAR", "TVXINCCHG", "TVXEVNPER"})
        locks.take(QLatin1String(table), QStringLiteral("INCIDENTNO = :NO"), p);
    locks.take(QStringLiteral("TVXATTACHMENTS"), QStringLiteral("AttachedToFKey = :NO"), p);
}

} // namespace

namespace {

// The incident reports raised from the event: they go whole with it.
QStringList eventReports(db::Connection &c, const db::Params &p) {
    // An event key can match in two ways: the report names the event in EVNT_UNIQUEKEY, or it has
    // the same UNIQUEKEY as the event. The same pair of tests recurs in the locks and deletes of
    // DeleteOwningEvent and must stay in step with them.
    return incidentNumbers(
        c,
        QStringLiteral(
            "SELECT INCIDENTNO FROM TVXINCIDE WHERE EVNT_UNIQUEKEY = :EventKey OR UNIQUEKEY = :EventKey"),
        p);
}

// Those and the reports that list persons of the event, who leave them.
QStringList eventReportsChanged(db::Connection &c, const db::Params &p) {
    // The result contains all of eventReports plus the reports that lose a person. The first group
    // is deleted and the rest only changed, but an approved report in either group blocks the
    // event.
    QStringList out = eventReports(c, p);
    for (const QString &no :
         incidentNumbers(c,
                         QStringLiteral("SELECT INCIDENTNO FROM TVXINCPER WHERE EVNT_UNIQUEKEY = "
                                        ":EventKey OR UNIQUEKEY = :EventKey"),
                         p))
        if (!out.contains(no)) out << no;
    return out;
}

} // namespace

QString TdtmTarvex::OwningEventDeleteRefusal(const QString &eventKey) {
    // Asked without locks, to spare the user a confirmation that cannot be carried out. The answer
    // can be out of date a moment later, so DeleteOwningEvent asks again once it holds its locks.
    return approvedReportRefusal(*dbJAIL,
                                 eventReportsChanged(*dbJAIL, {{QStringLiteral("EventKey"), eventKey}}));
}

// Works in three steps: lock the rows, check the reports, delete in one transaction. A refusal is
// returned as text and an empty text means the event is gone; a row locked elsewhere is reported
// by exception, which DeleteIncPerson turns into a refusal.
QString TdtmTarvex::DeleteOwningEvent(const QString &eventKey) {
    const db::Params p{{QStringLiteral("EventKey"), eventKey}};
    // Every row that goes is locked first; a row this module edits itself (the event open in its
    // editor) is its own.
    TRowLocks locks(dbJAIL, {qryEvent, qryEvnPer});
    // LINK_TO_TVXEVNPER finds the copies on other persons' records and UNIQUEKEY finds the
    // original, so one condition covers the whole family of the event.
    locks.take(QStringLiteral("TVXEVENT"),
               QStringLiteral("LINK_TO_TVXEVNPER = :EventKey OR UNIQUEKEY = :EventKey"), p);
    locks.take(QStringLiteral("TVXEVNPER"), QStringLiteral("EVNT_UNIQUEKEY = :EventKey"), p);
    locks.take(QStringLiteral("TVXINCIDE"),
               QStringLiteral("EVNT_UNIQUEKEY = :EventKey OR UNIQUEKEY = :EventKey"), p);
    locks.take(QStringLiteral("TVXINCPER"),
               QStringLiteral("EVNT_UNIQUEKEY = :EventKey OR UNIQUEKEY = :EventKey"), p);
    // Read only after the TVXINCIDE rows have been locked, because this list decides which reports
    // are deleted whole.
    const QStringList reports = eventReports(*dbJAIL, p);
    for (const QString &no : reports)
        lockIncidentReport(locks, no);
    // This wider list also brings in reports raised elsewhere that merely list persons of this
    // event. Their TVXINCIDE rows are locked before the check, since losing a person changes them
    // too.
    const QStringList changed = eventReportsChanged(*dbJAIL, p);
    for (const QString &no : changed)
        locks.take(QStringLiteral("TVXINCIDE"), QStringLiteral("INCIDENTNO = :NO"),
                   {{QStringLiteral("NO"), no}});
    // An approved report is never changed through its event: read under the locks, so that nobody
    // approves it meanwhile.
    const QString refusal = approvedReportRefusal(*dbJAIL, changed);
    if (!refusal.isEmpty()) return refusal;
    db::inTransaction(*dbJAIL, [&] {
        // The event's incident report goes whole, as its own delete takes it.
        for (const QString &no : reports)
            DeleteIncidentReportRows(*dbJAIL, no);
        // The event's own reports have already lost their persons above. What remains for this
        // statement are the places on other reports, which themselves stay.
        dbJAIL->execute(
            QStringLiteral("DELETE FROM TVXINCPER WHERE EVNT_UNIQUEKEY = :EventKey OR UNIQUEKEY = :EventKey"), p);
        dbJAIL->execute(
            QStringLiteral("DELETE FROM TVXINCIDE WHERE EVNT_UNIQUEKEY = :EventKey OR UNIQUEKEY = :EventKey"), p);
        dbJAIL->execute(QStringLiteral("DELETE FROM TVXEVNPER WHERE EVNT_UNIQUEKEY = :EventKey"), p);
        // Removes the original and its copies together, so no copy is left pointing at an event
        // that no longer exists.
        dbJAIL->execute(
            QStringLiteral("DELETE FROM TVXEVENT WHERE LINK_TO_TVXEVNPER = :EventKey OR UNIQUEKEY = :EventKey"),
            p);
    });
    return {};
}

// personRows and copies are conditions placed directly into the statements, so they have to be
// fixed texts from the code whose parameters are all in p. The two callers differ in which rows
// these conditions reach: one starts from the person's row, the other from a copy of the event.
QString TdtmTarvex::RemoveEventPerson(const db::Params &p, const QString &personRows, const QString &copies) {
    // The places on reports are found by event and person number for either caller, so the
    // approval check covers the same reports whichever side the removal started from.
    const QString places = QStringLiteral("EVNT_UNIQUEKEY = :EventKey AND PERKORVID = :KORVID");
    TRowLocks locks(dbJAIL, {qryEvent, qryEvnPer});
    locks.take(QStringLiteral("TVXEVNPER"), personRows, p);
    locks.take(QStringLiteral("TVXINCPER"), places, p);
    locks.take(QStringLiteral("TVXEVENT"), copies, p);
    // His place and statement on an approved report stay, and so does he. The reports are read
    // under their locks, so that nobody approves one meanwhile.
    const QStringList reports =
        incidentNumbers(*dbJAIL, QStringLiteral("SELECT INCIDENTNO FROM TVXINCPER WHERE ") + places, p);
    // The TVXINCIDE rows are locked between finding the reports and reading their approval;
    // checking first would leave a gap in which an approval could be missed.
    for (const QString &no : reports)
        locks.take(QStringLiteral("TVXINCIDE"), QStringLiteral("INCIDENTNO = :NO"),
                   {{QStringLiteral("NO"), no}});
    const QString refusal = approvedReportRefusal(*dbJAIL, reports);
    if (!refusal.isEmpty()) return refusal;
    // The place on the report, the person row and the copy go together. If one of the deletes
    // fails, the person stays complete in all three tables.
    db::inTransaction(*dbJAIL, [&] {
        dbJAIL->execute(QStringLiteral("DELETE FROM TVXINCPER WHERE ") + places, p);
        dbJAIL->execute(QStringLiteral("DELETE FROM TVXEVNPER WHERE ") + personRows, p);
        dbJAIL->execute(QStringLiteral("DELETE FROM TVXEVENT WHERE ") + copies, p);
    });
    return {};
}

// Starts from a copy: the person is found by event key and number, while only the copy with this
// very key is deleted. The original event and the other persons' copies are left alone.
QString TdtmTarvex::DeleteEventCopy(const QString &linkKey, const QString &personNo, const QString &copyKey) {
    return RemoveEventPerson({{QStringLiteral("EventKey"), linkKey},
                              {QStringLiteral("KORVID"), personNo},
                              {QStringLiteral("KEY"), copyKey}},
                             QStringLiteral("EVNT_UNIQUEKEY = :EventKey AND PERKORVID = :KORVID"),
                             QStringLiteral("UNIQUEKEY = :KEY"));
}

// Returns true when something was deleted. notDone, which may be null, tells why not: Declined
// when the user said no, Refused when a rule or a lock prevented it, and empty when there was no
// record or another error occurred.
bool TdtmTarvex::DeleteIncPerson(std::optional<TransAttempt> *notDone) {
    auto outcome = [notDone](TransAttempt why) {
        if (notDone) *notDone = why;
        return false;
    };
    // Cleared at the start, so that a reason left over from an earlier call is not mistaken for
    // this one's.
    if (notDone) notDone->reset();
    auto refused = [&](const QString &refusal) {
        ui::MessageBox::warning(refusal);
        return outcome(TransAttempt::Refused);
    };
    bool deleted = false;
    try {
        if (!qryEvnPer->isActive() || qryEvnPer->isEmpty()) {
            ui::MessageBox::warning(QStringLiteral("There are no records to delete."));
            return false;
        }
        const QString eventKey = eventFieldText(qryEvnPer, "EVNT_UNIQUEKEY");
        const QString personNo = eventFieldText(qryEvnPer, "PERKORVID");
        const QString name = eventFieldText(qryEvnPer, "LNAME").trimmed() + QStringLiteral(", ") +
                             eventFieldText(qryEvnPer, "FNAME").trimmed() + QStringLiteral(" ") +
                             eventFieldText(qryEvnPer, "MNAME").trimmed();
        // For an event of booking 100 its own inmate has 100 in both columns. Another inmate
        // booked as 205 has 100 and 205, and an officer has 100 and nothing. Only the first case
        // leads on to deleting the whole event.
        const bool ownInmate =
            eventFieldText(qryEvnPer, "LINKTOTVX").trimmed() == eventFieldText(qryEvnPer, "INVOVLED_BOOKNO").trimmed();
        if (!ownInmate) {
            QString refusal;
            if (ui::MessageBox::confirm(QStringLiteral("Delete person: [") + name + QStringLiteral("]  from Event#: [") +
                                            xsTvxEVNNO + QStringLiteral("] ?"),
                                        ui::Yes, ui::BoxIcon::Warning)) {
                // The person goes with his place on the incident report and his copy of the event.
                refusal =
                    RemoveEventPerson({{QStringLiteral("EventKey"), eventKey},
                                       {QStringLiteral("KORVID"), personNo},
                                       {QStringLiteral("KEY"), eventFieldText(qryEvnPer, "UNIQUEKEY")}},
                                      QStringLiteral("UNIQUEKEY = :KEY"),
                                      QStringLiteral("LINK_TO_TVXEVNPER = :EventKey AND KORVID = :KORVID"));
                // The list is reopened below whatever the outcome, and a refusal is shown only
                // after that, so the user reads the message over current rows.
                deleted = refusal.isEmpty();
            } else {
                outcome(TransAttempt::Declined);
            }
            ReopenKeepPosition(qryEvnPer);
            return refusal.isEmpty() ? deleted : refused(refusal);
        }
        ReopenWithParam(qryGetOrigialFromTvxEvent, QStringLiteral("UNIQUEKEY"), eventKey);
        // If the original event cannot be found the owner stays empty, which does not match a
        // filled xsTvxMNINO and so ends in the refusal below.
        const QString owner = qryGetOrigialFromTvxEvent->isEmpty()
                                  ? QString()
                                  : eventFieldText(qryGetOrigialFromTvxEvent, "KORVID").trimmed();
        qryGetOrigialFromTvxEvent->close();
        // The original inmate may be removed only while his own record is open. From another
        // person's record the event is just a copy, and deleting it there would take away the
        // owner's original.
        if (owner != xsTvxMNINO.trimmed())
            return refused(QStringLiteral(
                "You are trying to delete the original inmate from another members event record. Please "
                "delete this event record from the original members record."));
        // Tested before the confirmation, so the user is not asked to approve a deletion that the
        // reports already rule out.
        if (const QString refusal = OwningEventDeleteRefusal(eventKey); !refusal.isEmpty())
            return refused(refusal);
        if (!ui::MessageBox::confirm(
                QStringLiteral("You are trying to delete the original inmate involved in the incident.  Deleting "
                               "this inmate will cause this event and incident to be deleted.\r\n\r\n Continue?")))
            return outcome(TransAttempt::Declined);
        // This can still refuse although the earlier check passed, because a report may have been
        // completed or approved while the confirmation was open.
        const QString refusal = DeleteOwningEvent(eventKey);
        ReopenKeepPosition(qryEvnPer);
        return refusal.isEmpty() ? true : refused(refusal);
    } catch (const std::exception &e) {
        // A row held elsewhere refuses the removal; nothing of it was done.
        if (dynamic_cast<const EKvxDBLockError *>(&e)) outcome(TransAttempt::Refused);
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / Procedure : TdtmTarvex.DeleteIncPerson"));
        try {
            ReopenKeepPosition(qryEvnPer);
        } catch (const std::exception &) {
            // Told already.
        }
        return false;
    }
}

void TdtmTarvex::qryEventAfterPost() {
    try {
        // In AddEventRec this runs when the event is already stored, so an exception from it must
        // not reach the handler that reports the add as failed.
        RefreshEventDetails();
    } catch (const std::exception &) {
        // The lists are reread when the event is next shown.
    }
}

// Uses the shared qryGeneric and closes it on both paths. A failed count shows a warning and
// returns 0, which the caller cannot tell from an event without tickets.
int TdtmTarvex::GetAmountOfTickets(const QString &sBookno, const QString &sEventNo) {
    ui::WaitCursor wait;
    try {
        qryGeneric->close();
        qryGeneric->setSql(QStringLiteral("SELECT COUNT(BOOKNO) AS TICKETS FROM TVXTICKET (READUNCOMMITTED) WHERE "
                                          "BOOKNO = :BOOKNO AND EVENTNO = :EVENTNO"));
        qryGeneric->setParam(QStringLiteral("BOOKNO"), sBookno);
        qryGeneric->setParam(QStringLiteral("EVENTNO"), sEventNo);
        qryGeneric->open();
        const int count = int(qryGeneric->fieldByName(QStringLiteral("TICKETS"))->asInteger());
        qryGeneric->close();
        return count;
    } catch (const std::exception &e) {
        qryGeneric->close();
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" Location : TdtmTarvex.GetAmountOfTickets"));
        return 0;
    }
}

QString TdtmTarvex::GetLastReclassDate(const QString &sBookno) {
    try {
        qryGeneric->close();
        // MAX gives one row even for a booking without assessments, holding null in that case, so
        // the field can be read without first testing for an empty result.
        qryGeneric->setSql(QStringLiteral("SELECT MAX(CUSTASSESSDATETIME) AS LATESTCLASSDATETIME FROM "
                                          "TVXCUSTODYASSESS (READUNCOMMITTED) WHERE BOOKNO = :BOOKNO"));
        qryGeneric->setParam(QStringLiteral("BOOKNO"), sBookno);
        qryGeneric->open();
        const QString latest = eventFieldText(qryGeneric, "LATESTCLASSDATETIME");
        qryGeneric->close();
        return latest;
    } catch (const std::exception &e) {
        qryGeneric->close();
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / Procedure : TdtmTarvex.GetLastReclassDate"));
        return QString();
    }
}

// --- persons involved ------------------------------------------------------------------------

bool TdtmTarvex::EventPersonListed(const QString &eventKey, const QString &personNo) {
    // AddEventPerson does not look for duplicates itself, so this is the question to ask before
    // calling it. A number listed twice on an event is skipped by CopyEventToPersons. The read is
    // uncommitted, so it also counts a row that another workstation may still roll back.
    return dbJAIL
               ->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXEVNPER (READUNCOMMITTED) WHERE EVNT_UNIQUEKEY = "
                                       ":KEY AND PERKORVID = :NO"),
                        {{QStringLiteral("KEY"), eventKey}, {QStringLiteral("NO"), personNo}})
               .toLongLong() > 0;
}

// The meaning of key follows type: a booking number for an inmate, PERNO for an officer and KORVID
// for a visitor. Each branch brings its source into the same column names, so that one insert
// serves all three. False means the key was not found and nothing was written.
bool TdtmTarvex::AddEventPerson(TEventPersonType type, const QString &key, const QString &eventKey) {
    Row person;
    QString personNo, bookNo;
    switch (type) {
    case TEventPersonType::Inmate: {
        const QList<Row> r = eventRows(
            *dbJAIL,
            QStringLiteral("SELECT BOOKNO, KORVID, FNAME, LNAME, MNAME, PHYSICALADDRESS, CITY, STATE, ZIP, PHONE, "
                           "RACE, SEX, HEIGHT, WEIGHT, HAIR, EYES, SSN FROM TARVEX (READUNCOMMITTED) WHERE BOOKNO = "
                           ":BOOKNO"),
            {{QStringLiteral("BOOKNO"), key}});
        if (r.isEmpty()) return false;
        person = r.first();
        // The booking keeps its address under another column name, so it is repeated as ADDRESS
        // for the shared insert below.
        person.insert(QStringLiteral("ADDRESS"), person.value(QStringLiteral("PHYSICALADDRESS")));
        personNo = eventStr(person, "KORVID");
        bookNo = eventStr(person, "BOOKNO");
        break;
    }
    case TEventPersonType::Officer: {
        // This source is not asked for height, weight, hair or eyes, which is why the insert
        // writes null in those columns for an officer.
        const QList<Row> r = eventRows(*dbJAIL,
                                        QStringLiteral("SELECT PERNO, LNAME, FNAME, MNAME, ADDRESS, CITY, STATE, ZIP, "
                                                       "PHONE, RACE, SEX FROM EMPMAST..EMPMAST WHERE PERNO = :PERNO"),
                                        {{QStringLiteral("PERNO"), key}});
        if (r.isEmpty()) return false;
        person = r.first();
        personNo = eventStr(person, "PERNO");
        break;
    }
    case TEventPersonType::Visitor: {
        const QList<Row> r = eventRows(*dbJAIL,
                                        QStringLiteral("SELECT KORVID, LNAME, FNAME, MNAME, RACE, SEX, HEIGHT, WEIGHT, "
                                                       "HAIR, EYES FROM MNI..MNI WHERE KORVID = :KORVID"),
                                        {{QStringLiteral("KORVID"), key}});
        if (r.isEmpty()) return false;
        person = r.first();
        personNo = eventStr(person, "KORVID");
        // The first address row; without one the address is the two blanks of its empty parts.
        const QList<Row> a = eventRows(*dbJAIL,
                                        QStringLiteral("SELECT HouseNu, Quad, Street, City, State, Zip FROM "
                                                       "MNI..MNI_Add WHERE KORVID = :KORVID ORDER BY Date, UniqueKey"),
                                        {{QStringLiteral("KORVID"), key}});
        const Row addr = a.isEmpty() ? Row() : a.first();
        // House number 12, quadrant N and street MAIN give "12 N MAIN". Without a quadrant both
        // separators stay, giving "12  MAIN"; eventFit later trims only the ends.
        person.insert(QStringLiteral("ADDRESS"), eventStr(addr, "HOUSENU") + QStringLiteral(" ") + eventStr(addr, "QUAD") +
                                                     QStringLiteral(" ") + eventStr(addr, "STREET"));
        // Without an address row these values are null, and eventFit passes them on as null.
        for (const char *c : {"CITY", "STATE", "ZIP"})
            person.insert(QLatin1String(c), addr.value(QLatin1String(c)));
        // The first row counts, so a number marked as primary comes before the others, and among
        // equals the newest is taken.
        const QVariant phone = dbJAIL->scalar(QStringLiteral("SELECT Phone FROM MNI..MNI_Phone WHERE MNINo = :KORVID "
                                                             "ORDER BY PrimaryNumber DESC, Date DESC"),
                                              {{QStringLiteral("KORVID"), key}});
        person.insert(QStringLiteral("PHONE"), phone);
        break;
    }
    }
    const QDateTime now = Now();
    const bool inmate = type == TEventPersonType::Inmate;
    const bool officer = type == TEventPersonType::Officer;
    auto v = [&person](const char *c, int width) { return eventFit(person.value(QLatin1String(c)), width); };
    // The event number and the owner's booking come from the module's current fields, while the
    // event key is an argument, so both have to belong to the same event. EVNT_GENERATED is not
    // set here, which leaves the person to be handled by CopyEventToPersons.
    dbJAIL->execute(
        QStringLiteral("INSERT INTO TVXEVNPER (PERSONTYPE, LINKTOEVN, LINKTOTVX, LINKINMNI, PERKORVID, "
                       "INVOVLED_BOOKNO, LNAME, FNAME, MNAME, ADDRESS, CITY, STATE, ZIP, PHONE, RACE, SEX, HEIGHT, "
                       "WEIGHT, HAIR, EYES, SSN, ST_DATE, ST_TIME, EVNT_UNIQUEKEY, UNIQUEKEY) VALUES (:TYPE, "
                       ":EVENTNO, :BOOKNO, :MNINO, :PERKORVID, :INVOLVED, :LNAME, :FNAME, :MNAME, :ADDRESS, :CITY, "
                       ":STATE, :ZIP, :PHONE, :RACE, :SEX, :HEIGHT, :WEIGHT, :HAIR, :EYES, :SSN, :STDATE, :STTIME, "
                       ":EVENTKEY, :KEY)"),
        {{QStringLiteral("TYPE"), EventPersonTypeCode(type)},
         {QStringLiteral("EVENTNO"), xsTvxEVNNO},
         {QStringLiteral("BOOKNO"), xsTvxNO},
         {QStringLiteral("MNINO"), xsTvxMNINO},
         {QStringLiteral("PERKORVID"), personNo},
         {QStringLiteral("INVOLVED"), inmate ? QVariant(bookNo) : QVariant()},
         {QStringLiteral("LNAME"), v("LNAME", 20)},
         {QStringLiteral("FNAME"), v("FNAME", 15)},
         {QStringLiteral("MNAME"), v("MNAME", 15)},
         {QStringLiteral("ADDRESS"), eventFit(person.value(QStringLiteral("ADDRESS")).toString(), 60)},
         {QStringLiteral("CITY"), v("CITY", 18)},
         {QStringLiteral("STATE"), v("STATE", 2)},
         {QStringLiteral("ZIP"), v("ZIP", 5)},
         {QStringLiteral("PHONE"), v("PHONE", 15)},
         {QStringLiteral("RACE"), v("RACE", 2)},
         {QStringLiteral("SEX"), v("SEX", 3)},
         {QStringLiteral("HEIGHT"), officer ? QVariant() : v("HEIGHT", 5)},
         {QStringLiteral("WEIGHT"), officer ? QVariant() : person.value(QStringLiteral("WEIGHT"))},
         {QStringLiteral("HAIR"), officer ? QVariant() : v("HAIR", 3)},
         {QStringLiteral("EYES"), officer ? QVariant() : v("EYES", 3)},
         {QStringLiteral("SSN"), inmate ? v("SSN", 11) : QVariant()},
         {QStringLiteral("STDATE"), eventDate(now)},
         {QStringLiteral("STTIME"), eventTime(now)},
         {QStringLiteral("EVENTKEY"), eventKey},
         {QStringLiteral("KEY"), NewUniqueKey()}});
    return true;
}

// Gives each person of the event his own copy and, if the event has a report, offers him a place
// on it. Each step runs in its own transaction and marks the person row, so a run that stops
// midway keeps what it finished, and the next run passes over persons already marked.
void TdtmTarvex::CopyEventToPersons(const QString &eventKey) {
    const QList<Row> owners = eventRows(
        *dbJAIL, QStringLiteral("SELECT * FROM TVXEVENT WHERE UNIQUEKEY = :KEY"), {{QStringLiteral("KEY"), eventKey}});
    if (owners.isEmpty()) return;
    const Row owner = owners.first();
    const QString ownerNo = eventStr(owner, "EVENTNO"), ownerBook = eventStr(owner, "BOOKNO"),
                  ownerPerson = eventStr(owner, "KORVID");
    const QList<Row> persons =
        eventRows(*dbJAIL,
                   QStringLiteral("SELECT * FROM TVXEVNPER WHERE EVNT_UNIQUEKEY = :KEY ORDER BY INCIDENTNO, ST_DATE, "
                                  "ST_TIME, UNIQUEKEY"),
                   {{QStringLiteral("KEY"), eventKey}});
    const QList<Row> incidents = eventRows(
        *dbJAIL,
        QStringLiteral("SELECT EVNT_UNIQUEKEY, INCIDENTNO FROM TVXINCIDE WHERE EVNT_UNIQUEKEY = :EVNT_UNIQUEKEY"),
        {{QStringLiteral("EVNT_UNIQUEKEY"), eventKey}});
    // Only the first report found is used. Without one this stays empty, and the second step is
    // skipped for everybody.
    const QString incidentNo = incidents.isEmpty() ? QString() : eventStr(incidents.first(), "INCIDENTNO");
    for (const Row &person : persons) {
        const QString type = eventStr(person, "PERSONTYPE").toUpper();
        const QString personNo = eventStr(person, "PERKORVID");
        // Type and number are tested together, because officers are numbered from another table
        // and an officer's number could equal the inmate's.
        const bool ownInmate = type == QLatin1String("I") && personNo == ownerPerson;
        QString foundBook;
        // Set by AddEventRec for the owner and by the update below for the others. It is what
        // keeps a second run from making the same copy again.
        if (!eventFlag(person.value(QStringLiteral("EVNT_GENERATED")))) {
            // Who the person is now: an inmate's current booking, an officer, a visitor.
            QString found;
            if (type == QLatin1String("I")) {
                const QList<Row> r = eventRows(
                    *dbJAIL, QStringLiteral("SELECT KORVID, BOOKNO FROM TARVEX WHERE KORVID = :KORVID"),
                    {{QStringLiteral("KORVID"), personNo}});
                // The booking is looked up anew and not taken from the person row, because the
                // inmate may have been booked again since he was added. With no row foundBook
                // stays empty.
                if (!r.isEmpty()) {
                    found = eventStr(r.first(), "KORVID");
                    foundBook = eventStr(r.first(), "BOOKNO");
                }
            } else if (type == QLatin1String("O")) {
                found = dbJAIL
                            ->scalar(QStringLiteral("SELECT PERNO FROM EMPMAST..EMPMAST WHERE PERNO = :KORVID"),
                                     {{QStringLiteral("KORVID"), personNo}})
                            .toString()
                            .trimmed();
            } else {
                found = dbJAIL
                            ->scalar(QStringLiteral("SELECT VKORVID FROM TVXVISIT WHERE VKORVID = :KORVID"),
                                     {{QStringLiteral("KORVID"), personNo}})
                            .toString()
                            .trimmed();
            }
            // A person no longer found (an inmate without a current booking) keeps his number and
            // gets a copy of no booking.
            if (found.isEmpty()) found = personNo;
            const qint64 rows =
                dbJAIL
                    ->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXEVNPER WHERE PERKORVID = :PERKORVID AND "
                                            "EVNT_UNIQUEKEY = :EVNT_UNIQUEKEY"),
                             {{QStringLiteral("PERKORVID"), found}, {QStringLiteral("EVNT_UNIQUEKEY"), eventKey}})
                    .toLongLong();
            if (rows == 0) {
                ui::MessageBox::warning(QStringLiteral("No record found in TVXEVNPER database"));
                continue;
            }
            // The update below finds the person by number and event, so two rows would both be
            // marked for a single copy. Skipping the person with continue also passes over his
            // place on the report in this run.
            if (rows > 1) {
                ui::MessageBox::warning(QStringLiteral("More than one record found."));
                continue;
            }
            // The copy and the mark on the person go together, so that the person is never
            // copied twice nor marked without his copy. An officer's or visitor's copy belongs
            // to no booking: those copies are numbered among themselves.
            db::inTransaction(*dbJAIL, [&] {
                // columns and p are filled side by side under the same names, because
                // InsertEventWithNextNumber derives each parameter from its column. A column added
                // to one but not to the other would leave the statement without its value.
                QStringList columns{QStringLiteral("BOOKNO"),     QStringLiteral("KORVID"),
                                    QStringLiteral("REPORTDATE"), QStringLiteral("REPORTTIME"),
                                    QStringLiteral("LINK_TO_TVXEVNPER"), QStringLiteral("UNIQUEKEY")};
                db::Params p{{QStringLiteral("BOOKNO"), foundBook},
                             {QStringLiteral("KORVID"), found},
                             {QStringLiteral("REPORTDATE"), eventDate(Now())},
                             {QStringLiteral("REPORTTIME"), eventTime(Now())},
                             {QStringLiteral("LINK_TO_TVXEVNPER"), eventKey},
                             {QStringLiteral("UNIQUEKEY"), NewUniqueKey()}};
                for (const char *c : kCopiedEventColumns) {
                    columns << QLatin1String(c);
                    // Values are taken over as read, so a null in the original stays null in the
                    // copy. The number, key, person and report date are not in this list, since
                    // the copy has its own.
                    p.set(QLatin1String(c), owner.value(QLatin1String(c)));
                }
                InsertEventWithNextNumber(*dbJAIL, foundBook, columns, p);
                // The person row keeps pointing at the owner's event number and booking, not at
                // the copy just made. DeleteIncPerson compares LINKTOTVX with the involved booking
                // and depends on this.
                db::Params u{{QStringLiteral("LINKTOEVN"), ownerNo},
                             {QStringLiteral("LINKTOTVX"), ownerBook},
                             {QStringLiteral("PERKORVID"), found},
                             {QStringLiteral("EVNT_UNIQUEKEY"), eventKey}};
                QString sql = QStringLiteral("UPDATE TVXEVNPER SET LINKTOEVN = :LINKTOEVN, LINKTOTVX = :LINKTOTVX, "
                                             "EVNT_GENERATED = 1");
                // Only an inmate has a booking of his own to record. It is refreshed to the one
                // just found, which is empty when he has no current booking.
                if (type == QLatin1String("I")) {
                    sql += QStringLiteral(", INVOVLED_BOOKNO = :INVOLVED");
                    u.set(QStringLiteral("INVOLVED"), foundBook);
                }
                dbJAIL->execute(sql + QStringLiteral(" WHERE PERKORVID = :PERKORVID AND EVNT_UNIQUEKEY = "
                                                     ":EVNT_UNIQUEKEY"),
                                u);
            });
        } else {
            // The copy was made in an earlier run, so the booking recorded then is used for the
            // place on the report.
            foundBook = eventStr(person, "INVOVLED_BOOKNO");
        }
        // A place on the event's incident report, asked for each person not yet on it.
        if (ownInmate || incidentNo.isEmpty() || eventFlag(person.value(QStringLiteral("INCDNT_GENERATED")))) continue;
        if (!ui::MessageBox::confirm(QStringLiteral("Add this inmate to incident report ") + incidentNo +
                                     QStringLiteral(" ?")))
            continue;
        // person was read before the copy step, which may have changed LINKTOEVN, LINKTOTVX and
        // the involved booking. The row is reread so that the report receives the current values.
        const QList<Row> fresh = eventRows(*dbJAIL, QStringLiteral("SELECT * FROM TVXEVNPER WHERE UNIQUEKEY = :KEY"),
                                            {{QStringLiteral("KEY"), person.value(QStringLiteral("UNIQUEKEY"))}});
        if (fresh.isEmpty()) continue;
        const Row &pr = fresh.first();
        db::inTransaction(*dbJAIL, [&] {
            // TVXINCPER spells this column INVOLVED_BOOKNO, while TVXEVNPER has INVOVLED_BOOKNO.
            // The two must not be aligned in the code, because they name different columns.
            QStringList cols{QStringLiteral("UNIQUEKEY"), QStringLiteral("INCIDENTNO"), QStringLiteral("VIC_UPDATE"),
                             QStringLiteral("INVOLVED_BOOKNO")};
            db::Params p{{QStringLiteral("UNIQUEKEY"), NewUniqueKey()},
                         {QStringLiteral("INCIDENTNO"), incidentNo},
                         {QStringLiteral("VIC_UPDATE"), false},
                         {QStringLiteral("INVOLVED_BOOKNO"), foundBook.isEmpty() ? QVariant() : QVariant(foundBook)}};
            // These columns have the same names in both tables, so one list serves for reading the
            // person row and for writing the place.
            for (const char *c : kIncidentPersonColumns) {
                cols << QLatin1String(c);
                p.set(QLatin1String(c), pr.value(QLatin1String(c)));
            }
            // The incident screens read the primary inmate's booking from LINKTOJB.
            cols << QStringLiteral("LINKTOJB");
            p.set(QStringLiteral("LINKTOJB"), pr.value(QStringLiteral("LINKTOTVX")));
            QStringList marks;
            for (const QString &c : cols)
                marks << QLatin1Char(':') + c;
            dbJAIL->execute(QStringLiteral("INSERT INTO TVXINCPER (%1) VALUES (%2)")
                                .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                            p);
            // The mark is set in the same transaction as the place, so the two cannot disagree.
            // Someone for whom the user answered no is left unmarked and is asked about again in
            // the next run.
            dbJAIL->execute(QStringLiteral("UPDATE TVXEVNPER SET INCDNT_GENERATED = 1, INCIDENTNO = :INCIDENTNO "
                                           "WHERE UNIQUEKEY = :KEY"),
                            {{QStringLiteral("INCIDENTNO"), incidentNo}, {QStringLiteral("KEY"), pr.value(QStringLiteral("UNIQUEKEY"))}});
        });
    }
    if (qryEvnPer->isActive()) {
        ReopenKeepPosition(qryEvnPer);
        // The reopen stays on the previous person, and this then moves to the top, so the list
        // shows the result from its beginning.
        qryEvnPer->first();
    }
}

// --- minor infraction warnings ----------------------------------------------------------------

bool TdtmTarvex::AddTicketRec() {
    const QDateTime now = Now(); // the time is taken before the number
    const QString eventNo = eventFieldText(qryEvent, "EVENTNO");
    int ticketInt = 0;
    const QString ticketNo = dtmJailGetNextNumber->TvxGetNextTicketNo(xsTvxNO, eventNo, ticketInt);
    // No row has been appended yet, so returning here leaves the ticket list untouched.
    if (ticketNo.isEmpty()) return false;
    // A list that is already open is not reopened, so it is expected to show the tickets of this
    // same booking and event.
    if (!qryTvxTickets->isActive())
        ReopenWithParam(qryTvxTickets, QStringLiteral("BookNo;EventNo"), QVariantList{xsTvxNO, eventNo});
    // The new row is filled but not posted here, so storing or cancelling it is up to the caller,
    // as with AppendCharge.
    qryTvxTickets->append();
    eventSet(qryTvxTickets, "TICKETNO", ticketNo);
    eventSet(qryTvxTickets, "TICKETINT", ticketInt);
    eventSet(qryTvxTickets, "BOOKNO", xsTvxNO);
    eventSet(qryTvxTickets, "KORVID", xsTvxMNINO);
    eventSet(qryTvxTickets, "EVENTNO", eventNo);
    eventSet(qryTvxTickets, "DATE", eventDate(now));
    eventSet(qryTvxTickets, "TIME", eventTime(now));
    // Name and cell are copied as they are at this moment, so a later move does not alter the
    // ticket. Without a current booking row they are stored as null.
    for (const char *f : {"LNAME", "FNAME", "MNAME", "CELLNO"})
        eventSet(qryTvxTickets, f, tblTarvex->isActive() && !tblTarvex->isEmpty() ? QVariant(eventFieldText(tblTarvex, f))
                                                                                  : QVariant());
    eventSet(qryTvxTickets, "FACICODE", xsFacilityID);
    eventSet(qryTvxTickets, "FACILITY", xsFacilityDesc);
    return true;
}
