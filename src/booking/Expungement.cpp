// Expungement of a released booking's person: every person column of the booking's rows takes the
// data of a placeholder person of the name index ("EXPUNGED" or a variation of it). Nothing is
// deleted, and only the booking's own rows of that person change: the rows other persons have on
// the booking (its other victims, other persons of its events) and the person's other bookings
// keep what they hold. All tables are rewritten in one transaction, after the record locks of every
// row that changes, so an interrupted or refused run leaves nothing half done; a second run finds no
// row of the person any more and changes nothing.
#include "dtmJailMNI.h"
#include "dtmTarvex.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/RowLocks.h"
#include "foundation/forms/frmJail_Progress.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "utKvxLinkDll.h"
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <utility>

namespace {

const char *const kPersonLookupCaller = "Expungement Of Inmate";

// The person columns of the booking row and the placeholder value each takes: every column that
// names or identifies the person (names with the suffix, description, birth, addresses, phones,
// identifiers, picture and signature); the booking's own facts stay.
const char *const kBookingSet =
    " SET KORVID = :NEW_KORVID, LNAME = :NEW_LNAME, FNAME = :NEW_FNAME, MNAME = :NEW_MNAME,"
    " TITLE = :NEW_TITLE, AGE = :NEW_AGE, DOB = :NEW_DOB, INMPICTURE = :NEW_INMPICTURE,"
    " IMAGE_TYPE = :NEW_INMPICTURETYPE, HOUSENO = :NEW_HOUSENO, QUAD = :NEW_QUAD, STREET = :NEW_STREET,"
    " PHYSICALADDRESS = :NEW_ADDRESS, MAILINGADDRESS = :NEW_ADDRESS, COUNTYNAME = :NEW_NOTHING,"
    " PHONE = :NEW_PHONE13, PHONENO = :NEW_PHONENO, CITY = :NEW_CITY, STATE = :NEW_STATE, ZIP = :NEW_ZIPCODE,"
    " SEX = :NEW_SEX, RACE = :NEW_RACE, HISPANIC = :NEW_HISPANIC, SSN = :NEW_SSN, HEIGHT = :NEW_HEIGHT,"
    " WEIGHT = :NEW_WEIGHT, HAIR = :NEW_HAIR, EYES = :NEW_EYES, ADULT = :NEW_ADULT, JUVENILE = :NEW_JUVENILE,"
    " PLACEOFBIRTH = :NEW_PLACEOFBIRTH, CITIZENSHIP = :NEW_CITIZENSHIP, PRINTS = :NEW_PRINTS,"
    " STATE_ID = :NEW_STATE_ID, DRIVERLICENSENO = :NEW_DRIVERLICENSENO, HENRY = :NEW_HENRY, SID = :NEW_SID,"
    " FBI_ID = :NEW_FBI_ID, OCA_ID = :NEW_OCA_ID, OTHER = :NEW_NOTHING, INSNUMBER = :NEW_NOTHING,"
    " INSCOUNTRYCODE = :NEW_NOTHING, DOCNumber = :NEW_NOTHING, InmatePhonePinNumber = :NEW_NOTHING,"
    " SIGNATURE = :NEW_NOTHING, SIGNATURE2 = :NEW_NOTHING, SIGNATURE3 = :NEW_NOBLOB,"
    " EMPLOYERPHONE = :NEW_EMPLOYERPHONE, EMPLOYER = :NEW_EMPLOYER, OCCUPATION = :NEW_OCCUPATION,"
    " SUICIDEW = :NEW_SUICIDEW, SEXOFFENDER = :NEW_SEXOFFENDER, VIOLENT = :NEW_VIOLENT";
const char *const kOwnRows = " WHERE KORVID = :SELECTED_MNINO AND BOOKNO = :ACTUAL_BOOKNO";
// The person columns of an event's or incident report's row of a person.
const char *const kPersonRowSet =
    " SET PERKORVID = :NEW_KORVID, LNAME = :NEW_LNAME, FNAME = :NEW_FNAME, MNAME = :NEW_MNAME,"
    " STATE = :NEW_STATE, ZIP = :NEW_ZIPCODE, ADDRESS = :NEW_ADDRESS, PHONE = :NEW_PHONENO, CITY = :NEW_CITY,"
    " HAIR = :NEW_HAIR, EYES = :NEW_EYES, SEX = :NEW_SEX, RACE = :NEW_RACE, SSN = :NEW_SSN,"
    " HEIGHT = :NEW_HEIGHT, WEIGHT = :NEW_WEIGHT";
// The names the tickets and the assessment keep.
const char *const kNames =
    " SET KORVID = :NEW_KORVID, LNAME = :NEW_LNAME, FNAME = :NEW_FNAME, MNAME = :NEW_MNAME";

// The statements of one table of the list. Tables without a column of the booking's person (the
// visit log, prescription items, lab tests, services and follow-ups keep only the booking number)
// have none.
QStringList expungementStatements(const QString &table) {
    const QString t = table.toUpper();
    const QString update = QStringLiteral("UPDATE ") + t;
    if (t == QLatin1String("TVXVISIT"))
        return {update + " SET INM_KORVID = :NEW_KORVID WHERE INM_KORVID = :SELECTED_MNINO AND INM_BOOKNO = "
                         ":ACTUAL_BOOKNO"};
    if (t == QLatin1String("TVXVSTLOG") || t == QLatin1String("TVXPMITEM") || t == QLatin1String("TVXMEDLAB") ||
        t == QLatin1String("TVXMEDSVC") || t == QLatin1String("TVXMEDAPT"))
        return {};
    if (t == QLatin1String("TVXMOVE"))
        return {update + " SET KORVID = :NEW_KORVID, APPROX_AGE = :NEW_APPROX_AGE" + kOwnRows};
    if (t == QLatin1String("TVXTICKET")) return {update + kNames + kOwnRows};
    if (t == QLatin1String("TVXASSES"))
        // The inmate's own answers about himself; his contacts and next of kin are other persons.
        return {
            update + kNames +
            ", INMATE_ADDRESS = :NEW_ADDRESS, INMATE_PHONENO = :NEW_PHONENO, AGE = :NEW_AGE, DOB = :NEW_DOB,"
            " RACE = :NEW_RACE, SEX = :NEW_SEX, SSN = :NEW_SSN, SID = :NEW_SID, ACJISNO = :NEW_NOTHING,"
            " SPN = :NEW_NOTHING, HEIGHT = :NEW_HEIGHT, WEIGHT = :NEW_WEIGHT, EYES = :NEW_EYES,"
            " HAIR = :NEW_HAIR, PLACEOFBIRTH = :NEW_PLACEOFBIRTH, SIGNATURE = :NEW_NOTHING" +
            kOwnRows};
    if (t == QLatin1String("TVXMEDI"))
        // Its last name is narrower than the index's.
        return {update +
                " SET KORVID = :NEW_KORVID, LNAME = :NEW_LNAME15, FNAME = :NEW_FNAME, MNAME = :NEW_MNAME,"
                " STATE = :NEW_STATE, ZIPCODE = :NEW_ZIPCODE, ADDRESS = :NEW_ADDRESS,"
                " PHONENO = :NEW_PHONE10" +
                kOwnRows};
    if (t == QLatin1String("TVXVICTIM"))
        // The booking's link and, where the inmate is a victim in the booking's own cases, the
        // victim link; other victims' rows stay as they are.
        return {update + " SET KORVID = :NEW_KORVID" + kOwnRows,
                update + " SET VICKORVID = :NEW_KORVID WHERE VICKORVID = :SELECTED_MNINO AND BOOKNO = "
                         ":ACTUAL_BOOKNO"};
    if (t == QLatin1String("TVXEVNPER"))
        // Persons of the booking's events, and the inmate's own rows as a person involved in this
        // booking; the person's rows of other bookings stay.
        return {update + " SET LINKINMNI = :NEW_KORVID WHERE LINKINMNI = :SELECTED_MNINO AND LINKTOTVX = "
                         ":ACTUAL_BOOKNO",
                update + kPersonRowSet +
                    " WHERE PERKORVID = :SELECTED_MNINO AND PERSONTYPE = :ACTUAL_PERSONTYPE AND (LINKTOTVX = "
                    ":ACTUAL_BOOKNO OR INVOVLED_BOOKNO = :ACTUAL_BOOKNO)"};
    if (t == QLatin1String("TVXINCPER"))
        // The incident screens name the primary inmate's booking in LINKTOJB and a person's own
        // booking in INVOLVED_BOOKNO.
        return {update + " SET LINKINMNI = :NEW_KORVID WHERE LINKINMNI = :SELECTED_MNINO AND (BOOKNO = "
                         ":ACTUAL_BOOKNO OR LINKTOJB = :ACTUAL_BOOKNO OR LINKTOTVX = :ACTUAL_BOOKNO)",
                update + kPersonRowSet +
                    " WHERE PERKORVID = :SELECTED_MNINO AND (BOOKNO = :ACTUAL_BOOKNO OR (PERSONTYPE = "
                    ":ACTUAL_PERSONTYPE AND INVOLVED_BOOKNO = :ACTUAL_BOOKNO))",
                update + " SET KORVID = :NEW_KORVID" + kOwnRows};
    if (t == QLatin1String("TVXINCIDE"))
        return {update +
                " SET KORVID = :NEW_KORVID, INMATELNAME = :NEW_LNAME, INMATEFNAME = :NEW_FNAME,"
                " INMATEMNAME = :NEW_MNAME, INMATEALLNAME = :NEW_INCIDENTNAME" +
                kOwnRows};
    if (t == QLatin1String("TVXDISPLN"))
        // The disciplinary screens keep the inmate in MNINO and INMATE_NAME.
        return {update + " SET KORVID = :NEW_KORVID" + kOwnRows,
                update +
                    " SET MNINO = :NEW_KORVID, INMATE_NAME = :NEW_FULLNAME WHERE MNINO = :SELECTED_MNINO AND "
                    "BOOKNO = :ACTUAL_BOOKNO"};
    if (t == QLatin1String("TARVEX") || t == QLatin1String("TVXHISTO"))
        return {update + kBookingSet + kOwnRows};
    return {update + " SET KORVID = :NEW_KORVID" + kOwnRows};
}

QString trimmedAt(const QVariantList &row, int i) {
    return row.value(i).toString().trimmed();
}

QVariant nullOf(QMetaType type) {
    return QVariant(type);
}

void showExpungementProgress() {
    delete std::exchange(frmJail_Progress, nullptr);
    frmJail_Progress = new TfrmJail_Progress();
    frmJail_Progress->resize(650, 70);
    frmJail_Progress->setWindowTitle(QStringLiteral("Please Wait While Expungement Of Inmate Is Completed..."));
    frmJail_Progress->lblProcess->setText(QStringLiteral("Initializing..."));
    frmJail_Progress->prgJAIL->setRange(0, 35);
    frmJail_Progress->prgJAIL->setValue(0);
    frmJail_Progress->Step = 1;
    frmJail_Progress->show();
}

void progressLine(const QString &text, bool step = false) {
    if (!frmJail_Progress) return;
    frmJail_Progress->lblProcess->setText(text);
    if (step) frmJail_Progress->StepIt();
    QCoreApplication::processEvents();
}

const QStringList &placeholderNames() {
    static const QStringList names{QStringLiteral("EXPUNGE"), QStringLiteral("EXPUNGED"),
                                   QStringLiteral("EXPUNGEMENT")};
    return names;
}

} // namespace

QStringList TdtmTarvex::ExpungementStatements(const QString &table) {
    return expungementStatements(table);
}

QStringList TdtmTarvex::ExpungementTablesRewritten() const {
    // The disciplinary reports of the booking carry the person too.
    return aTablesToBeExpungment + QStringList{QStringLiteral("TVXDISPLN")};
}

bool TdtmTarvex::ExpungmentOfInmate(const QString & /*sMNINo*/, std::optional<TransAttempt> *notDone) {
    auto outcome = [notDone](TransAttempt why) {
        if (notDone) *notDone = why;
        return false;
    };
    if (notDone) notDone->reset();
    try {
        QString chosen;
        CallMasterNameIndexLinked(QString(), xsTvxUserName, QLatin1String(kPersonLookupCaller), false, chosen);
        chosen = chosen.trimmed();
        if (chosen.isEmpty()) {
            ui::MessageBox::warning(QStringLiteral("Expungement canceled by user."));
            return outcome(TransAttempt::Declined);
        }
        if (!dtmJailMNI) throw db::Error(QStringLiteral("The name index module has not been created."));
        const QList<QVariantList> person = dtmJailMNI->dbMNI->rows(
            QStringLiteral("SELECT FNAME, MNAME, LNAME, DOB FROM MNI (READUNCOMMITTED) WHERE KORVID = :KORVID"),
            {{QStringLiteral("KORVID"), chosen}});
        const QVariantList row = person.value(0);
        const QStringList &names = placeholderNames();
        // Letter case counts: "Expunged" is no placeholder.
        if (!names.contains(trimmedAt(row, 0)) && !names.contains(trimmedAt(row, 1)) &&
            !names.contains(trimmedAt(row, 2))) {
            ui::MessageBox::warning(QStringLiteral("You need to be sure you expunge inmate with an MNI expungement "
                                                   "record.  Please select another record."));
            return outcome(TransAttempt::Refused);
        }
        if (row.value(3).isNull() || row.value(3).toString().trimmed().isEmpty()) {
            ui::MessageBox::warning(QStringLiteral(
                "You need to be sure you expunge inmate with an MNI expungement record that have a Date of "
                "Birth.  Please select another record or update and retry the selected record from the MNI."));
            return outcome(TransAttempt::Refused);
        }
        return GoExpungeInmateRecords(chosen, notDone);
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / Procedure: TdtmTarvex.ExpugmentOfInmate"));
        return false;
    }
}

bool TdtmTarvex::GoExpungeInmateRecords(const QString &sSelectedMNINo, std::optional<TransAttempt> *notDone) {
    if (notDone) notDone->reset();
    const QString placeholder = sSelectedMNINo.trimmed();
    showExpungementProgress();
    struct FreeProgress {
        ~FreeProgress() { delete std::exchange(frmJail_Progress, nullptr); }
    } freeProgress;
    try {
        if (!dtmJailMNI) throw db::Error(QStringLiteral("The name index module has not been created."));
        db::Connection &mni = *dtmJailMNI->dbMNI;
        const db::Params byPerson{{QStringLiteral("KORVID"), placeholder}};
        progressLine(QStringLiteral("Validating Data Structure 1"));
        const QList<QVariantList> person = mni.rows(
            QStringLiteral(
                "SELECT LNAME, FNAME, MNAME, DOB, SEX, RACE, HAIR, EYES, HEIGHT, WEIGHT, SSN, B_COUNTY, "
                "CITIZEN_OF, NCIC_FPC, IDSTATE, HENRY_TOP, HENRY_BOT, SID, FBI, OCA, TITLE, HISPANIC, "
                "IDNO FROM MNI (READUNCOMMITTED) WHERE KORVID = :KORVID"),
            byPerson);
        if (person.isEmpty()) {
            delete std::exchange(frmJail_Progress, nullptr);
            ui::MessageBox::error(QStringLiteral("Process Abort, MNI No not found on MNI table"));
            return false;
        }
        const QVariantList &p = person.first();
        auto col = [&p](int i) { return p.value(i).toString().trimmed(); };
        progressLine(QStringLiteral("Validating Data Structure 2"));
        const QVariantList address =
            mni.rows(QStringLiteral("SELECT HOUSENU, QUAD, STREET, CITY, STATE, ZIP FROM MNI_Add (READUNCOMMITTED) "
                                    "WHERE KORVID = :KORVID AND CURRENTADD = 1 ORDER BY [DATE] DESC"),
                     byPerson)
                .value(0);
        progressLine(QStringLiteral("Validating Data Structure 3"));
        const QVariantList occupation =
            mni.rows(QStringLiteral("SELECT BUSINESS, TITLE FROM MNI_Occu (READUNCOMMITTED) WHERE KORVID = :KORVID "
                                    "ORDER BY [DATE] DESC"),
                     byPerson)
                .value(0);
        progressLine(QStringLiteral("Validating Data Structure 4"));
        // The earliest frontal picture.
        const QVariantList mug =
            mni.rows(QStringLiteral("SELECT IMAGE01, IMAGE_TYPE FROM MNI_Mug (READUNCOMMITTED) WHERE KORVID = "
                                    ":KORVID AND IMAGE_TYPE = 'F' ORDER BY KORVID, [DATE], [TIME]"),
                     byPerson)
                .value(0);
        QString mainPhone, businessPhone;
        dtmJailMNI->GetMNIMainPhone(placeholder, mainPhone);
        dtmJailMNI->GetMNIBusinessPhone(placeholder, businessPhone);

        QStringList addressParts;
        for (int i = 0; i < 6; ++i) addressParts << address.value(i).toString().trimmed();
        const QDateTime dob = p.value(3).toDateTime();
        int age = 0;
        if (dob.isValid()) {
            const QDate born = dob.date(), today = Now().date();
            age = today.year() - born.year();
            if (today.month() < born.month() || (today.month() == born.month() && today.day() < born.day())) --age;
            age = std::max(age, 0);
        }
        const bool hasDob = dob.isValid();
        const QString henry = p.value(15).isNull() && p.value(16).isNull()
                                  ? QString()
                                  : col(15) + QLatin1Char('/') + col(16);

        db::Params params;
        params.set(QStringLiteral("NEW_KORVID"), placeholder)
            .set(QStringLiteral("SELECTED_MNINO"), xsTvxMNINO.trimmed())
            .set(QStringLiteral("ACTUAL_BOOKNO"), xsTvxNO.trimmed())
            .set(QStringLiteral("ACTUAL_PERSONTYPE"), QStringLiteral("I"))
            .set(QStringLiteral("NEW_LNAME"), col(0))
            .set(QStringLiteral("NEW_FNAME"), col(1))
            .set(QStringLiteral("NEW_MNAME"), col(2))
            .set(QStringLiteral("NEW_DOB"), hasDob ? QVariant(dob) : nullOf(QMetaType::fromType<QDateTime>()))
            .set(QStringLiteral("NEW_AGE"), age)
            // The name index keeps no approximate age: the movements take the age from the birth date.
            .set(QStringLiteral("NEW_APPROX_AGE"), age)
            .set(QStringLiteral("NEW_ADULT"), hasDob && age >= 18)
            .set(QStringLiteral("NEW_JUVENILE"), hasDob && age < 18)
            .set(QStringLiteral("NEW_SEX"), col(4))
            .set(QStringLiteral("NEW_RACE"), col(5))
            .set(QStringLiteral("NEW_HAIR"), col(6))
            .set(QStringLiteral("NEW_EYES"), col(7))
            .set(QStringLiteral("NEW_HEIGHT"), col(8))
            .set(QStringLiteral("NEW_WEIGHT"),
                 p.value(9).isNull() ? nullOf(QMetaType::fromType<int>()) : QVariant(p.value(9).toInt()))
            .set(QStringLiteral("NEW_SSN"), col(10))
            .set(QStringLiteral("NEW_PLACEOFBIRTH"), col(11))
            .set(QStringLiteral("NEW_CITIZENSHIP"), col(12))
            .set(QStringLiteral("NEW_PRINTS"), col(13))
            .set(QStringLiteral("NEW_STATE_ID"), col(14))
            .set(QStringLiteral("NEW_HENRY"), henry)
            .set(QStringLiteral("NEW_SID"), col(17))
            .set(QStringLiteral("NEW_FBI_ID"), col(18))
            .set(QStringLiteral("NEW_OCA_ID"), col(19))
            .set(QStringLiteral("NEW_HOUSENO"), addressParts[0])
            .set(QStringLiteral("NEW_QUAD"), addressParts[1])
            .set(QStringLiteral("NEW_STREET"), addressParts[2])
            .set(QStringLiteral("NEW_CITY"), addressParts[3])
            .set(QStringLiteral("NEW_STATE"), addressParts[4])
            .set(QStringLiteral("NEW_ZIPCODE"), addressParts[5])
            // Cut to the width of the narrowest column each goes into, as the booking's other
            // writers cut them.
            .set(QStringLiteral("NEW_ADDRESS"), addressParts.join(QLatin1Char(' ')).trimmed().left(45))
            .set(QStringLiteral("NEW_PHONENO"), mainPhone.trimmed())
            .set(QStringLiteral("NEW_PHONE13"), mainPhone.trimmed().left(13))
            .set(QStringLiteral("NEW_PHONE10"), mainPhone.trimmed().left(10))
            .set(QStringLiteral("NEW_LNAME15"), col(0).left(15))
            .set(QStringLiteral("NEW_TITLE"), col(20))
            .set(QStringLiteral("NEW_HISPANIC"),
                 p.value(21).isNull() ? nullOf(QMetaType::fromType<bool>()) : QVariant(p.value(21).toBool()))
            .set(QStringLiteral("NEW_DRIVERLICENSENO"), col(22))
            .set(QStringLiteral("NEW_FULLNAME"),
                 (col(0) + QStringLiteral(", ") + col(1) + QLatin1Char(' ') + col(2)).trimmed())
            .set(QStringLiteral("NEW_INCIDENTNAME"),
                 (col(0) + QLatin1Char(',') + col(1) + QLatin1Char(' ') + col(2)).trimmed())
            .set(QStringLiteral("NEW_NOTHING"), nullOf(QMetaType::fromType<QString>()))
            .set(QStringLiteral("NEW_NOBLOB"), nullOf(QMetaType::fromType<QByteArray>()))
            .set(QStringLiteral("NEW_EMPLOYERPHONE"), businessPhone.trimmed())
            .set(QStringLiteral("NEW_EMPLOYER"), occupation.value(0).toString().trimmed())
            .set(QStringLiteral("NEW_OCCUPATION"), occupation.value(1).toString().trimmed())
            .set(QStringLiteral("NEW_INMPICTURE"), mug.isEmpty() || mug.value(0).isNull()
                                                       ? nullOf(QMetaType::fromType<QByteArray>())
                                                       : QVariant(mug.value(0).toByteArray()))
            .set(QStringLiteral("NEW_INMPICTURETYPE"), mug.isEmpty()
                                                           ? nullOf(QMetaType::fromType<QString>())
                                                           : QVariant(mug.value(1).toString().trimmed()))
            .set(QStringLiteral("NEW_SUICIDEW"), false)
            .set(QStringLiteral("NEW_SEXOFFENDER"), false)
            .set(QStringLiteral("NEW_VIOLENT"), false);

        // Every row that changes is locked first, as the archive edits its row under its lock: a
        // workstation holding one (the booking open) would write the person back with its save.
        TRowLocks locks(dbJAIL);
        for (const QString &table : ExpungementTablesRewritten()) {
            if (table.trimmed().isEmpty()) break;
            for (const QString &sql : expungementStatements(table))
                locks.take(table.trimmed().toUpper(), sql.mid(sql.indexOf(QLatin1String(" WHERE ")) + 7),
                           params);
        }
        {
            db::UnitOfWork unit{dbJAIL};
            for (const QString &table : ExpungementTablesRewritten()) {
                if (table.trimmed().isEmpty()) break;
                progressLine(QStringLiteral("Expungment Of Inmate Record On Table ") + table, true);
                for (const QString &sql : expungementStatements(table)) dbJAIL->execute(sql, params);
            }
            unit.commit();
        }
        if (qryTarvex_MainGrid->isActive()) ReopenKeepPosition(qryTarvex_MainGrid);
        progressLine(QStringLiteral("Expungment Completed"));
        return true;
    } catch (const std::exception &e) {
        // Nothing of the run stays (the unit of work rolled back); the officer learns that it did
        // not happen. A row held elsewhere refused it.
        if (notDone && dynamic_cast<const EKvxDBLockError *>(&e)) *notDone = TransAttempt::Refused;
        delete std::exchange(frmJail_Progress, nullptr);
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / Procedure: TdtmTarvex.GoExpungeInmateRecords"));
        return false;
    }
}
