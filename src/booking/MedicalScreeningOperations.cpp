// Intake medical screenings of the booking shown: adding and deleting them (the screening frame
// edits the row itself).
#include "dtmTarvex.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "platform/ui/MessageBox.h"

namespace {

// The answers a new screening starts with as false; the others of the row stay empty.
const char *const kMedFalseAtStart[] = {
    "INMATEDOC",      "HEALTHINS",      "INSURANCENO",  "PHYILLDIS",         "VENERALDIS",   "INFECTDIS",
    "MEDICALPROBL",   "SPECIALMEDICATION", "UNDERDOCCARE", "RASH",            "SKININFECTIONS", "SIGNSOFDRUG",
    "PUPILSIZE",      "NEEDLEMARKS",    "BODYDEFORMATIES", "TRAUMAMARKS",    "BRUISES",      "LESIONS",
    "EASEOFMOV",      "SKINCONDITION",  "JAUNDICE",     "ALCOHOLABUSE",      "DRUGUSAGE",    "CONSCIOUS",
    "UNCONSCIOUS",    "LOSTCONSIOUS",   "NORMALBEHAV",  "ABNORMALBEHAV",     "ALCOHOL",      "APPEARINTOX",
    "CONSUMEALCOHOL", "ALCOHOLPM",      "ALCOHOLAM",    "LIQUOR",            "BEER",         "WINE",
    "DRUGABUSESIGNS", "DRUGSLATELY",    "DRUGPM",       "DRUGAM",            "CHEWTOBACCO",  "SMOKE",
    "CIGARETTE",      "CIGAR",          "PIPE",         "USEMEDICINE",       "ALLERGICMEDICINE", "HOSPITLATELY",
    "DRUGPROGRAM",    "MAJORDENTAL",    "PREGNANT",     "BIRTHCONTROL",      "RECENTLYABORT", "RECENTLYBIRTH",
    "CONTSUICIDE",    "ATTEMPTSUICIDE", "CURRENTSUICIDE", "HIGHBLOOD",       "RHEUMATIC",    "HEARTCONDITION",
    "ARTHRITIS",      "ASTHMA",         "BODYVERMIN",   "NEEDLEMARK",        "SYSPHILIS",    "HEPATITS",
    "ULCER",          "SEVEREINJ",      "EPILEPSY",     "DIABETES",          "CANCER",       "SKININFECT",
    "SKINRASH",       "TUBERCU",        "FAINTED",      "GONORRHEA",         "LICE",         "HERPES",
    "BIRTHCONT",      "CONTACTS",       "GLASSES",      "DENTURES",          "PROSTHETICS",  "SPECIFICDIET",
    "HEADINJURY",     "INFESTATIONS",   "MENTALHEALTHPROBLEM", "SEIZURES",   "CUTS",         "VIC_UPDATE"};
// A name added to the list or dropped from it stops the build until this count is changed too. The
// count says nothing about spelling, so check a new name against the columns of TVXMEDI.
static_assert(std::size(kMedFalseAtStart) == 90);

// Writes into the row the data set stands on, so the callers here run it only after the append.
void medSet(db::DataSet *d, const char *field, const QVariant &v) {
    d->fieldByName(QLatin1String(field))->setValue(v);
}

} // namespace

// Chooses which columns of TVXMEDI the screening query reads, so a user without the medical right
// never has the medical answers fetched at all. A column added to the general page or the contacts
// must be added to this list as well.
void TdtmTarvex::SetMedicalScreeningAccess(bool medical) {
    // The columns of the general page and the contacts: nothing of the medical groups.
    const QString columns = medical
                                ? QStringLiteral("*")
                                : QStringLiteral("MEDICALNO, MEDICALINT, BOOKNO, KORVID, UNIQUEKEY, RPTDATE, "
                                                 "RPTTIME, INMATEDOCNAME, HEALTHINSNAME, HEALTHINSNO, "
                                                 "MEDICALHISTBY, MEDICALHISTBYNO, RESPIRATION, PULSE, "
                                                 "TEMPERATURE, BLOODPRESSURE, KINLNAME, KINFNAME, KINMNAME, "
                                                 "KINADDRESS, KINCOUNTRY, KINSTATE, KINZIPCODE, KINPHONENO, "
                                                 "NextOfKinRelationship, EMERGCONTLNAME, EMERGCONTFNAME, "
                                                 "EMERGCONTMNAME, EMERGCONTADDRESS, EMERGCONTCITY, "
                                                 "EMERGCONTSTATE, EMERGENCYCONTZIPCODE, EMERGCONTPHONE, "
                                                 "EmergencyContactRelationship");
    // Sorted by the integer that AddMedScreeningRec stores beside the text number: as integers 9
    // comes before 10, as text it would come after.
    const QString sql =
        QStringLiteral("SELECT %1 FROM TVXMEDI WHERE BOOKNO = :BookNo ORDER BY MEDICALINT").arg(columns);
    // The same right given twice changes nothing: the open query keeps its rows and its position.
    if (qryMedical->sql() == sql) return;
    // After a change of columns the query stays closed; AddMedScreeningRec opens it itself when it
    // finds it so.
    qryMedical->close();
    qryMedical->setSql(sql);
}

// Overwrites whatever the listed columns hold, so it belongs to a row just appended and not to a
// screening already answered.
void TdtmTarvex::SetMedLogicals() {
    for (const char *f : kMedFalseAtStart)
        medSet(qryMedical, f, false);
}

// Returns true with the new row filled but not posted: saving or cancelling it is left to the
// caller. False means that the user declined or that a step failed.
bool TdtmTarvex::AddMedScreeningRec() {
    if (!ui::MessageBox::confirm(QStringLiteral("Add new $ record?").replace('$', QStringLiteral("MEDICAL"))))
        return false;
    try {
        int next = 0;
        // The number is taken before the append, so a failure here leaves no half-begun row
        // behind.
        const QString number = dtmJailGetNextNumber->NextNumber(TvxNumberKind::Medical, QStringList{xsTvxNO}, next);
        xsTvxMEDNO = number;
        // A query that is already open is used as it stands; only a closed one is opened for the
        // booking shown.
        if (!qryMedical->isActive()) ReopenWithParam(qryMedical, QStringLiteral("BookNo"), xsTvxNO);
        qryMedical->append();
        medSet(qryMedical, "MEDICALNO", number);
        medSet(qryMedical, "MEDICALINT", next);
        medSet(qryMedical, "BOOKNO", xsTvxNO);
        medSet(qryMedical, "KORVID", xsTvxMNINO);
        // One reading of the clock serves both columns, so a screening begun at midnight cannot
        // get the date of one day and the time of the next.
        const QDateTime t = Now();
        medSet(qryMedical, "RPTDATE", QDateTime(t.date(), QTime(0, 0)));
        // The time of day is kept on the zero date: 14:05 is stored as 1899-12-30 14:05.
        medSet(qryMedical, "RPTTIME", QDateTime(QDate(1899, 12, 30), t.time()));
        SetMedLogicals();
        return true;
    } catch (const std::exception &e) {
        // A failure after the append leaves the new row open; cancelling drops it, so a partly
        // filled screening cannot be posted later.
        if (qryMedical->isEditing()) qryMedical->cancel();
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" On Procedure: TdtmTarvex.AddMedScreeningRec"));
        return false;
    }
}

bool TdtmTarvex::DeleteMedScreeningRec() {
    try {
        // Tested before the question, so the user is not asked to confirm the deletion of nothing.
        if (!qryMedical->isActive() || qryMedical->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("There are no records available to delete."));
            return false;
        }
        if (!ui::MessageBox::confirm(
                QStringLiteral("Are you sure you want to delete selected Medical Screening \r\nRecord ?")))
            return false;
        // Deletes the row the data set stands on, which is the screening selected at that moment.
        qryMedical->remove();
        return true;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / Procedure : TdtmTarvex.DeleteMedScreeningRec"));
        return false;
    }
}
