// Persons involved in the open incident: who they are, adding and removing them, and keeping the
// linked event's persons in step.
#include "IncidentRules.h"
#include "booking/EventRecords.h"
#include "booking/dtmJailMNI.h"
#include "booking/dtmTarvex.h"
#include "dtmTvxIncident.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/signin/JuvenilePersons.h"
#include "platform/db/Connection.h"
#include "platform/ui/MessageBox.h"
#include <QDateTime>

namespace {

// Cuts the blanks at both ends of a column's text, so that a number read from one table can be
// compared with, or stored in, another without its padding.
QString personText(const db::DataSet *d, const char *field) {
    return CurrentRowText(d, field).trimmed();
}

// Gives the day at midnight, for a date column whose time of day has a column of its own: 5 March
// 14:30 becomes 5 March 00:00.
QDateTime dateOnly(const QDateTime &t) {
    return QDateTime(t.date(), QTime(0, 0));
}
// Puts the time of day on one fixed day, so that two stored times differ by the clock alone: 14:30
// on 5 March and 14:30 on 6 March give the same value.
QDateTime timeOnly(const QDateTime &t) {
    return QDateTime(QDate(1899, 12, 30), t.time());
}

// The event columns its copy on another inmate's booking takes over. The kind is set apart: the
// copy is an information entry, so that it neither disciplines the inmate nor moves his sentence
// by gain or loss of time.
const char *const kCopiedEventColumns[] = {"INCIDENT",
                                           "OCCURFROMD",
                                           "OCCURFROMT",
                                           "OCCURTOD",
                                           "OCCURTOT",
                                           "COMMENTS",
                                           "REPOFFNO",
                                           "REPOFFNAME",
                                           "SUPOFFNO",
                                           "SUPOFFNAME",
                                           "LOCATION",
                                           "USEOFFORCEJUSTIF",
                                           "INMATEINTERVIEW",
                                           "STAFFINJURIES",
                                           "INMATEINJURIES",
                                           "PRIORINMATEINJURIES",
                                           "MEDICALTREATMENTTYPE",
                                           "JAILHOSPITAL",
                                           "HOSPITAL_ER",
                                           "EMS",
                                           "MEDICALCLINIC",
                                           "MEDICALTREATMENTOFFERED",
                                           "TREATMENTPERSONAL",
                                           "INJURIESPICTURE",
                                           "USEOFFORCE"};

} // namespace

// Takes a snapshot of the booking row the dataset stands on, as an inmate (type "I"). The person
// number is KORVID, while the booking number is kept beside it, because AddIncidentPerson links
// the two separately. Nothing is stored here, and later moves of the dataset do not touch the
// result.
TIncidentPerson IncidentPersonFromBooking(const db::DataSet *b) {
    TIncidentPerson p;
    p.type = QStringLiteral("I");
    p.number = personText(b, "KORVID");
    p.bookNo = personText(b, "BOOKNO");
    p.lname = personText(b, "LNAME");
    p.fname = personText(b, "FNAME");
    p.mname = personText(b, "MNAME");
    p.address = personText(b, "PHYSICALADDRESS");
    p.city = personText(b, "CITY");
    p.state = personText(b, "STATE");
    p.zip = personText(b, "ZIP");
    p.phone = personText(b, "PHONE");
    p.race = personText(b, "RACE");
    p.sex = personText(b, "SEX");
    p.height = personText(b, "HEIGHT");
    p.hair = personText(b, "HAIR");
    p.eyes = personText(b, "EYES");
    // The field is looked up only on an open dataset that has a row. With no dataset, no row, no
    // such column or a NULL weight, the weight keeps the value it was created with instead of
    // turning into a false 0.
    const db::Field *w =
        b && b->isActive() && !b->isEmpty() ? b->findField(QStringLiteral("WEIGHT")) : nullptr;
    if (w && !w->isNull()) p.weight = w->asInteger();
    return p;
}

// Reads an employee row as an officer (type "O"), whose number is the personnel number PERNO.
// Booking number, height, weight, hair and eyes stay unset, which fits AddIncidentPerson: it
// stores NULL for these in an officer's incident row.
TIncidentPerson IncidentPersonFromEmployee(const db::DataSet *e) {
    TIncidentPerson p;
    p.type = QStringLiteral("O");
    p.number = personText(e, "PERNO");
    p.lname = personText(e, "LNAME");
    p.fname = personText(e, "FNAME");
    p.mname = personText(e, "MNAME");
    p.address = personText(e, "ADDRESS");
    p.city = personText(e, "CITY");
    p.state = personText(e, "STATE");
    p.zip = personText(e, "ZIP");
    p.phone = personText(e, "PHONE");
    p.race = personText(e, "RACE");
    p.sex = personText(e, "SEX");
    return p;
}

// Builds a person of type "V" from the name index by KORVID, reading the description, the address
// and the phone in three steps. Without the name index module the result carries just the type and
// the number, so a caller cannot count on a name being there.
TIncidentPerson IncidentPersonFromNameIndex(const QString &korvid) {
    TIncidentPerson p;
    p.type = QStringLiteral("V");
    p.number = korvid.trimmed();
    if (!dtmJailMNI) return p;
    TdtmJailMNI *m = dtmJailMNI;
    // The two queries belong to the shared module and not to this function. The destructor closes
    // them on each way out from here on, also when opening one of them throws.
    struct Closer {
        TdtmJailMNI *m;
        ~Closer() {
            m->qryMNI_Select->close();
            m->qryMNI_Add_Select->close();
        }
    } closer{m};
    ReopenWithParam(m->qryMNI_Select, QStringLiteral("KORVID"), p.number);
    const db::DataSet *s = m->qryMNI_Select;
    p.lname = personText(s, "LNAME");
    p.fname = personText(s, "FNAME");
    p.mname = personText(s, "MNAME");
    p.race = personText(s, "RACE");
    p.sex = personText(s, "SEX");
    p.height = personText(s, "HEIGHT");
    p.hair = personText(s, "HAIR");
    p.eyes = personText(s, "EYES");
    // The query has just been opened, so a test for a row is enough here. A NULL weight is passed
    // over, as it is for a booking.
    const db::Field *w = s->isEmpty() ? nullptr : s->findField(QStringLiteral("WEIGHT"));
    if (w && !w->isNull()) p.weight = w->asInteger();
    ReopenWithParam(m->qryMNI_Add_Select, QStringLiteral("KORVID"), p.number);
    const db::DataSet *a = m->qryMNI_Add_Select;
    if (!a->isEmpty()) {
        // The outer trim removes the joining blank when one part is missing: "12" and "MAIN ST"
        // give "12 MAIN ST", an empty house number gives "MAIN ST", and two empty parts give an
        // empty address.
        p.address = (personText(a, "HOUSENU") + QStringLiteral(" ") + personText(a, "STREET")).trimmed();
        p.city = personText(a, "CITY");
        p.state = personText(a, "STATE");
        p.zip = personText(a, "ZIP");
    }
    // Stands outside the address block, so that the phone is looked up for a person without an
    // address row too. The number comes back through the second argument.
    m->GetMNIMainPhone(p.number, p.phone);
    return p;
}

// Counts rows of the open incident (xsJINO) with the same kind and number. AddIncidentPerson does
// not make this test itself, so a caller that wants no duplicates has to ask here first. The
// uncommitted read avoids waiting for other users' locks, at the price of also counting a row that
// may yet be rolled back.
bool TdtmTvxIncident::PersonAlreadyListed(const QString &personType, const QString &personNo) const {
    // Numbers of different kinds may coincide: an officer's personnel number is no inmate.
    return dbJail
               ->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXINCPER (READUNCOMMITTED) WHERE INCIDENTNO = "
                                       ":INCIDENTNO AND PERSONTYPE = :PERSONTYPE AND PERKORVID = :PERKORVID"),
                        {{QStringLiteral("INCIDENTNO"), xsJINO},
                         {QStringLiteral("PERSONTYPE"), personType},
                         {QStringLiteral("PERKORVID"), personNo.trimmed()}})
               .toLongLong() > 0;
}

// Stores the person on the open incident and returns the key of the new TVXINCPER row. When the
// incident is linked to an event, the person is listed there as well, and an inmate new to the
// event gets a copy of it on his own booking. The incident's values are read before the
// transaction starts, so they are those from before a change of primary inmate.
QString TdtmTvxIncident::AddIncidentPerson(const TIncidentPerson &person, bool primary) {
    const QString incidentNo = xsJINO;
    const QString eventKey = IncidentText("EVNT_UNIQUEKEY");
    const QString eventNo = IncidentText("LINK_EVNTNO");
    const bool inmate = person.type == QLatin1String("I");
    const bool officer = person.type == QLatin1String("O");
    // A new primary inmate is the one the incident and every person point to.
    const QString linkBook = primary ? person.bookNo : IncidentText("BOOKNO");
    // For a person who is not primary, the links repeat the incident's present primary inmate.
    // They do not name the person himself, whose number goes into PERKORVID and, for an inmate,
    // whose booking goes into INVOLVED_BOOKNO.
    const QString linkMni = primary ? person.number : IncidentText("KORVID");
    // Read once, so that ST_DATE and ST_TIME come from the same moment even if midnight passes in
    // between.
    const QDateTime now = TdtmTarvex::Now();
    const QString key = NewUniqueKey();
    // These values serve both inserts below, so a name changed here has to change in both
    // statements. FitColumn cuts each text to the given width and turns an empty one into NULL:
    // the zip "12345-6789" is stored as "12345", and an incident without an event gets a NULL
    // event key.
    db::Params p{{QStringLiteral("UNIQUEKEY"), key},
                 {QStringLiteral("PERSONTYPE"), person.type},
                 {QStringLiteral("INCIDENTNO"), incidentNo},
                 {QStringLiteral("EVNT_UNIQUEKEY"), FitColumn(eventKey, 22)},
                 {QStringLiteral("LINKTOEVN"), FitColumn(eventNo, 15)},
                 {QStringLiteral("LINKTOJB"), FitColumn(linkBook, 15)},
                 {QStringLiteral("LINKINMNI"), FitColumn(linkMni, 15)},
                 {QStringLiteral("PERKORVID"), FitColumn(person.number, 15)},
                 {QStringLiteral("INVOLVED_BOOKNO"), inmate ? FitColumn(person.bookNo, 15) : QVariant()},
                 {QStringLiteral("LNAME"), FitColumn(person.lname, 20)},
                 {QStringLiteral("FNAME"), FitColumn(person.fname, 15)},
                 {QStringLiteral("MNAME"), FitColumn(person.mname, 15)},
                 {QStringLiteral("ST_DATE"), dateOnly(now)},
                 {QStringLiteral("ST_TIME"), timeOnly(now)},
                 {QStringLiteral("ADDRESS"), FitColumn(person.address, 60)},
                 {QStringLiteral("CITY"), FitColumn(person.city, 18)},
                 {QStringLiteral("STATE"), FitColumn(person.state, 2)},
                 {QStringLiteral("ZIP"), FitColumn(person.zip, 5)},
                 {QStringLiteral("PHONE"), FitColumn(person.phone, 15)},
                 {QStringLiteral("RACE"), FitColumn(person.race, 2)},
                 {QStringLiteral("SEX"), FitColumn(person.sex, 3)},
                 {QStringLiteral("HEIGHT"), officer ? QVariant() : FitColumn(person.height, 5)},
                 {QStringLiteral("WEIGHT"), officer ? QVariant() : person.weight},
                 {QStringLiteral("HAIR"), officer ? QVariant() : FitColumn(person.hair, 3)},
                 {QStringLiteral("EYES"), officer ? QVariant() : FitColumn(person.eyes, 3)},
                 {QStringLiteral("VIC_UPDATE"), false}};
    // The person row, the primary links, the event's person, the event copy and the log entry
    // belong together. One transaction keeps a failure halfway from leaving, say, a person on the
    // incident who is absent from its event.
    db::inTransaction(*dbJail, [&] {
        dbJail->execute(
            QStringLiteral(
                "INSERT INTO TVXINCPER (UNIQUEKEY, PERSONTYPE, INCIDENTNO, EVNT_UNIQUEKEY, LINKTOEVN, "
                "LINKTOJB, LINKINMNI, PERKORVID, INVOLVED_BOOKNO, LNAME, FNAME, MNAME, ST_DATE, ST_TIME, "
                "ADDRESS, CITY, STATE, ZIP, PHONE, RACE, SEX, HEIGHT, WEIGHT, HAIR, EYES, VIC_UPDATE) "
                "VALUES (:UNIQUEKEY, :PERSONTYPE, :INCIDENTNO, :EVNT_UNIQUEKEY, :LINKTOEVN, :LINKTOJB, "
                ":LINKINMNI, :PERKORVID, :INVOLVED_BOOKNO, :LNAME, :FNAME, :MNAME, :ST_DATE, :ST_TIME, "
                ":ADDRESS, :CITY, :STATE, :ZIP, :PHONE, :RACE, :SEX, :HEIGHT, :WEIGHT, :HAIR, :EYES, "
                ":VIC_UPDATE)"),
            p);
        // A new primary inmate changes the incident itself and then the links of the persons
        // listed on it. Both are needed, since rows added earlier still carry the former primary's
        // number and booking.
        if (primary) {
            GoUpdatePrimaryInmateOnIncidentReport(person.number, person.bookNo, person.lname, person.fname,
                                                  person.mname, QStringLiteral("I"), incidentNo);
            GoUpdateIncidentPersonsLink(incidentNo, person.number, person.bookNo);
        }
        // The linked event lists him too (a row without a booking link does not count).
        const bool onEvent =
            !eventKey.isEmpty() &&
            dbJail->scalar(QStringLiteral(
                               "SELECT COUNT(LINKTOTVX) FROM TVXEVNPER (READUNCOMMITTED) WHERE PERKORVID "
                               "= :PERKORVID AND EVNT_UNIQUEKEY = :EVNT_UNIQUEKEY"),
                           {{QStringLiteral("PERKORVID"), person.number.trimmed()},
                            {QStringLiteral("EVNT_UNIQUEKEY"), eventKey}})
                    .toLongLong() > 0;
        // Without a linked event there is nothing to keep in step. When he already counts as
        // listed there, both the row and the copy on his booking are skipped, so adding him again
        // does not repeat the event.
        if (!eventKey.isEmpty() && !onEvent) {
            // Works on a copy, because the event row needs a key of its own while p's key is the
            // one returned. The value named LINKTOJB fills the event table's LINKTOTVX, and
            // INVOLVED_BOOKNO fills the column that table spells INVOVLED_BOOKNO.
            db::Params e = p;
            e.set(QStringLiteral("UNIQUEKEY"), NewUniqueKey());
            // An officer's weight goes into the event row as 0, where his incident row holds NULL.
            e.set(QStringLiteral("WEIGHT"), officer ? QVariant(0) : person.weight);
            dbJail->execute(
                QStringLiteral(
                    "INSERT INTO TVXEVNPER (UNIQUEKEY, PERSONTYPE, INCIDENTNO, EVNT_UNIQUEKEY, LINKTOEVN, "
                    "LINKTOTVX, LINKINMNI, PERKORVID, INVOVLED_BOOKNO, LNAME, FNAME, MNAME, ST_DATE, "
                    "ST_TIME, ADDRESS, CITY, STATE, ZIP, PHONE, RACE, SEX, HEIGHT, WEIGHT, HAIR, EYES, "
                    "EVNT_GENERATED, INCDNT_GENERATED, VIC_UPDATE) VALUES (:UNIQUEKEY, :PERSONTYPE, "
                    ":INCIDENTNO, :EVNT_UNIQUEKEY, :LINKTOEVN, :LINKTOJB, :LINKINMNI, :PERKORVID, "
                    ":INVOLVED_BOOKNO, :LNAME, :FNAME, :MNAME, :ST_DATE, :ST_TIME, :ADDRESS, :CITY, "
                    ":STATE, :ZIP, :PHONE, :RACE, :SEX, :HEIGHT, :WEIGHT, :HAIR, :EYES, 1, 1, 0)"),
                e);
            // Only an inmate has a booking on which the event can be repeated.
            if (inmate) CopyEventToInmate(eventKey, person.number, person.bookNo);
        }
        WriteJailIncidentTransLog(incidentNo, person.number.trimmed(), QString(),
                                  QStringLiteral("Add Persons Involved"), QStringLiteral("IncPer"), etAdd);
    });
    return key;
}

// Repeats the event on another inmate's booking: it reads the source row, takes over the listed
// columns, sets the rest itself and leaves the event number to InsertEventWithNextNumber.
// AddIncidentPerson calls it inside its transaction, so the copy belongs to the same unit of work
// as the person.
void TdtmTvxIncident::CopyEventToInmate(const QString &eventKey, const QString &personNo,
                                        const QString &bookNo) {
    QStringList columns;
    const QList<QVariantList> rows =
        dbJail->rows(QStringLiteral("SELECT * FROM TVXEVENT (READUNCOMMITTED) WHERE UNIQUEKEY = :KEY"),
                     {{QStringLiteral("KEY"), eventKey}}, &columns);
    // A key that finds no event leaves the booking without a copy and raises no error.
    if (rows.isEmpty()) return;
    // Finds a value by column name, ignoring case, because SELECT * promises no order of columns.
    // A name the table lacks gives an empty QVariant.
    auto source = [&](const char *c) {
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i).compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
                return rows.first().value(i);
        return QVariant();
    };
    const QDateTime now = TdtmTarvex::Now();
    // Each entry is a column name and also the name of its value in p, so the list and the
    // parameters have to be extended together.
    QStringList names{
        QStringLiteral("BOOKNO"),     QStringLiteral("KORVID"),    QStringLiteral("INFO"),
        QStringLiteral("DISCIPLINE"), QStringLiteral("GAIN"),      QStringLiteral("REPORTDATE"),
        QStringLiteral("REPORTTIME"), QStringLiteral("UNIQUEKEY"), QStringLiteral("LINK_TO_TVXEVNPER")};
    // The copy gets a fresh key and the present moment as its report date, and LINK_TO_TVXEVNPER
    // keeps the key of the event it was made from.
    db::Params p{{QStringLiteral("BOOKNO"), bookNo},
                 {QStringLiteral("KORVID"), personNo},
                 {QStringLiteral("INFO"), true},
                 {QStringLiteral("DISCIPLINE"), false},
                 {QStringLiteral("GAIN"), false},
                 {QStringLiteral("REPORTDATE"), dateOnly(now)},
                 {QStringLiteral("REPORTTIME"), timeOnly(now)},
                 {QStringLiteral("UNIQUEKEY"), NewUniqueKey()},
                 {QStringLiteral("LINK_TO_TVXEVNPER"), eventKey}};
    // None of these columns is among the fixed ones above. One that stood in both places would
    // appear twice in names and bring the source's value in place of the fixed one.
    for (const char *c : kCopiedEventColumns) {
        names << QLatin1String(c);
        p.set(QLatin1String(c), source(c));
    }
    InsertEventWithNextNumber(*dbJail, bookNo, names, p);
}

// Returns true when the action must stop: the row qryIncPer stands on is masked for this user. The
// caller therefore has to be on the person concerned before asking.
bool TdtmTvxIncident::JuvenilePersonRefused(const QString &action, const QString &table,
                                            TkvxTransEventType event) {
    if (!juvenilepersons::RowMasked(*qryIncPer)) return false;
    // Logged before the message appears, so the entry does not wait for the user to close the box.
    // The person's number and booking are left blank in it.
    WriteJailIncidentTransLog(CurrentRowText(qryIncPer, "INCIDENTNO").trimmed(), QString(), QString(),
                              NotDoneText(action, TransAttempt::Refused), table, event);
    ui::MessageBox::information(
        QStringLiteral("Only users with appropriate security rights can view juvenile records."));
    return true;
}

// Takes a person off the incident by the key of his row. His row on the linked event stays and
// merely loses its mark of coming from an incident. Whether he is the primary inmate is the
// caller's word; it is not checked against the row.
void TdtmTvxIncident::RemoveIncidentPerson(const QString &uniqueKey, bool primary) {
    QStringList columns;
    const QList<QVariantList> rows = dbJail->rows(
        QStringLiteral(
            "SELECT INCIDENTNO, PERKORVID, LINKTOJB, EVNT_UNIQUEKEY FROM TVXINCPER WHERE UNIQUEKEY = :KEY"),
        {{QStringLiteral("KEY"), uniqueKey}}, &columns);
    // The row is already gone, perhaps removed by another user: nothing is changed and nothing is
    // logged.
    if (rows.isEmpty()) return;
    // Taken before the delete, since the event update and the log entry still need these values.
    const QString incidentNo = rows.first().value(0).toString().trimmed();
    const QString personNo = rows.first().value(1).toString().trimmed();
    const QString linkBook = rows.first().value(2).toString().trimmed();
    const QString eventKey = rows.first().value(3).toString().trimmed();
    db::inTransaction(*dbJail, [&] {
        if (!eventKey.isEmpty())
            dbJail->execute(
                QStringLiteral("UPDATE TVXEVNPER SET INCDNT_GENERATED = 0 WHERE PERKORVID = :PERKORVID AND "
                               "EVNT_UNIQUEKEY = :EVNT_UNIQUEKEY"),
                {{QStringLiteral("PERKORVID"), personNo}, {QStringLiteral("EVNT_UNIQUEKEY"), eventKey}});
        dbJail->execute(QStringLiteral("DELETE FROM TVXINCPER WHERE UNIQUEKEY = :KEY"),
                        {{QStringLiteral("KEY"), uniqueKey}});
        // With the primary inmate gone, the incident's primary fields and the links of the
        // remaining persons are emptied, so that none of them points to someone no longer listed.
        if (primary) {
            GoUpdatePrimaryInmateOnIncidentReport(QString(), QString(), QString(), QString(), QString(),
                                                  QString(), incidentNo);
            GoUpdateIncidentPersonsLink(incidentNo, QString(), QString());
        }
        WriteJailIncidentTransLog(incidentNo, personNo, linkBook, QStringLiteral("Delete Persons Involved"),
                                  QStringLiteral("IncPer"), etDelete);
    });
}
