// The booking module's new-booking road and the re-sync of a booking with the name index.
#include "dtmJailMNI.h"
#include "dtmSentencingNew.h"
#include "dtmTarvex.h"
#include "foundation/config/BookingIniProvider.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/forms/frmJail_Progress.h"
#include "foundation/forms/frmTimeStampEntry.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/db/Formats.h"
#include "platform/db/UnitOfWork.h"
#include "platform/os/LocalTime.h"
#include "platform/ui/MessageBox.h"
#include <QLabel>
#include <QProgressBar>

namespace {

// The one slot that SetNewBookingRecordView fills and AddInmateRecord calls, handed out by
// reference. Being local to the function it is built at first use, whatever the order in which
// other statics are built.
std::function<int()> &newBookingRecordView() {
    static std::function<int()> f;
    return f;
}

QDateTime clockNow() {
    return TdtmTarvex::Now();
}

// AgeInYears and CheckIfJuvenile take their dates as text. Both the birth date and today go
// through this one format, so the two sides are read alike.
QString dateText(const QDate &d) {
    return db::formatDateTime(db::displayFormats().shortDateFormat, QDateTime(d, QTime(0, 0)));
}

// A time of day as the booking keeps it: on the zero date, apart from its date column.
QDateTime timeOfDay(const QDateTime &t) {
    return QDateTime(QDate(1899, 12, 30), t.time());
}

QString dateTimeText(const QDateTime &t) {
    return db::dateTimeToString(t);
}

bool sharedBool(const char *group, const char *key, bool defaultValue) {
    // Without the settings module the caller's default decides, so each default must be a
    // behaviour that is acceptable on its own.
    return dtmSharedINI
               ? dtmSharedINI->GetBooleanValue(QLatin1String(group), QLatin1String(key), defaultValue)
               : defaultValue;
}

// The progress window of the new-booking road: one at a time, freed by whoever ends the road.
void showProgress(const QString &text, int step) {
    // The global is set to null before the old window is destroyed, so code that runs during the
    // destruction does not find a dying window in it.
    delete std::exchange(frmJail_Progress, nullptr);
    frmJail_Progress = new TfrmJail_Progress();
    frmJail_Progress->lblProcess->setText(text);
    frmJail_Progress->prgJAIL->setRange(0, 100);
    frmJail_Progress->prgJAIL->setValue(0);
    // Step must be set before StepIt, which then makes the first move with it.
    frmJail_Progress->Step = step;
    frmJail_Progress->show();
    frmJail_Progress->StepIt();
}

void freeProgress() {
    // May be called when no window is open: deleting null does nothing.
    delete std::exchange(frmJail_Progress, nullptr);
}

QString text(const db::DataSet *d, const char *name) {
    // Outer blanks are dropped, so a padded column and a bare value compare as equal.
    return d->fieldByName(QLatin1String(name))->asString().trimmed();
}

// Sets a booking column when its text differs from the value (the re-sync's rule; a plain copy
// for a new row, whose columns are empty).
void setWhenDiffers(db::DataSet *booking, const char *column, const QVariant &value) {
    db::Field *f = booking->fieldByName(QLatin1String(column));
    // Null, empty and blank all count as no value.
    const bool empty = value.isNull() || value.toString().trimmed().isEmpty();
    if (empty) {
        // A missing value clears a filled column, so a re-sync also carries deletions over from
        // the index. A column that is already blank is left alone and does not become a change.
        if (!f->isNull() && !f->asString().trimmed().isEmpty()) f->clear();
        return;
    }
    // Compared as trimmed text but stored as given: "SMITH " against a stored "SMITH" writes
    // nothing, while "SMYTHE" replaces it.
    if (f->asString().trimmed() != value.toString().trimmed()) f->setValue(value);
}

// Index column to booking column, copied as text.
struct ColumnPair {
    const char *index;
    const char *booking;
};

// The person's columns that a new booking takes and a re-sync of a current booking re-reads.
const ColumnPair kPersonColumns[] = {
    {"FNAME", "FNAME"},     {"MNAME", "MNAME"},      {"LNAME", "LNAME"},
    {"TITLE", "TITLE"},     {"RACE", "RACE"},        {"SEX", "SEX"},
    {"HEIGHT", "HEIGHT"},   {"WEIGHT", "WEIGHT"},    {"HAIR", "HAIR"},
    {"EYES", "EYES"},       {"SSN", "SSN"},          {"B_COUNTY", "PLACEOFBIRTH"},
    {"NCIC_FPC", "PRINTS"}, {"IDSTATE", "STATE_ID"}, {"IDNO", "DRIVERLICENSENO"},
    {"FBI", "FBI_ID"}};
// Also re-read into a released booking.
const ColumnPair kIndexOnlyColumns[] = {{"CITIZEN_OF", "CITIZENSHIP"}, {"SID", "SID"}, {"OCA", "OCA_ID"}};

// A new booking takes the index's flag without asking and uses only the two column names. The
// re-sync also uses the texts, to ask about each flag that differs.
struct FlagPair {
    const char *index;
    const char *booking;
    const char *prompt;
    const char *jailLabel;
};
// Each prompt ends where the index's Yes or No is appended, and the jail label is followed by the
// booking's own, so the texts must keep their open ends.
const FlagPair kFlagPairs[] = {
    {"I_SUICIDE", "SUICIDEW",
     "The Inmate Suicide Risk Flag is not the same as the MNI Flag. \r\nDo you want to change Inmate record "
     "to "
     "match MNI?\r\n\r\nMNI Flag = ",
     "Jail Flag = "},
    {"I_CONSXOF", "SEXOFFENDER",
     "The Inmate Sexual Offender Flag is not the same as the MNI. \r\nDo you want to change Inmate record to "
     "match MNI?\r\n\r\nMNI Flag = ",
     "Jail Flag ="},
    {"I_REGSXPR", "SexualPredator",
     "The Inmate Sexual Predator Flag is not the same as the MNI. \r\nDo you want to change Inmate record to "
     "match MNI?\r\n\r\nMNI Flag = ",
     "Jail Flag ="},
    {"I_VIOLENT", "VIOLENT",
     "Inmate Violent Flag is not the same as the MNI. \r\nDo you want to change Inmate record to match "
     "MNI?\r\n\r\nMNI Flag = ",
     "Jail Flag = "},
};

// The six address parts of the person's current address, in the booking's column order.
const char *const kAddressColumns[] = {"HOUSENO", "QUAD", "STREET", "CITY", "STATE", "ZIP"};

// The result has six entries in the order of kAddressColumns, which lets the callers index it from
// 0 to 5 unchecked. Without the name index module all six are empty.
QStringList personAddress(const QString &korvid) {
    QString house, quad, street, city, state, zip;
    if (dtmJailMNI) dtmJailMNI->GetMNIPersonAddress(korvid, house, quad, street, city, state, zip);
    return {house, quad, street, city, state, zip};
}

// The six parts joined with single blanks, cut to the column's 45 characters: a long street and
// city would otherwise make the server refuse the whole booking.
QString physicalAddress(const QStringList &parts) {
    // Empty parts still bring their blank: "12", "", "MAIN ST" begins as "12  MAIN ST" with two
    // blanks. The cut takes from the end, so the zip code is the first to be lost.
    return parts.join(QLatin1Char(' ')).left(45);
}

void closeIndexQueries() {
    // Also reached from the failure path of a call that found no index module, hence the test.
    if (!dtmJailMNI) return;
    for (db::DataSet *d : {static_cast<db::DataSet *>(dtmJailMNI->qryMNI_Select),
                           static_cast<db::DataSet *>(dtmJailMNI->qryMNI_Add_Select),
                           static_cast<db::DataSet *>(dtmJailMNI->qryMNI_OCCU_Select)}) {
        // An edit of the person's row that was begun but not posted is dropped here, so it cannot
        // be written after the booking has failed.
        if (d->isEditing()) d->cancel();
        d->close();
    }
}

} // namespace

void TdtmTarvex::SetNewBookingRecordView(std::function<int()> viewInmateRecord) {
    // Replaces the view set before; an empty function means that AddInmateRecord opens none.
    newBookingRecordView() = std::move(viewInmateRecord);
}

// Judges a time without asking or showing anything, which leaves the messages to askArrivalTime.
// Validity comes first because the comparisons mean nothing for an invalid time. A time equal to
// now is accepted.
TdtmTarvex::TArrivalCheck TdtmTarvex::CheckArrivalTime(const QDateTime &entered, const QDateTime &now) {
    if (!entered.isValid()) return TArrivalCheck::Empty;
    if (entered > now) return TArrivalCheck::Future;
    // More than 2.0 days: exactly two days is accepted without the question.
    if (entered.msecsTo(now) > qint64(2) * 86400000) return TArrivalCheck::LongAgo;
    return TArrivalCheck::Accept;
}

// Begins the booking row and leaves it unposted; AppendInmateFromMNI later fills and posts it.
// Declining the question returns true as well, so true does not prove that a row was begun. False
// means that no number could be had.
bool TdtmTarvex::AddInmateRecord() {
    if (!ui::MessageBox::confirm(QStringLiteral("Add a new Tarvex Record?"))) return true;
    showProgress(QStringLiteral("Please wait while preparing to add."), 25);
    QString number;
    // A failure can show in three ways: a false result, a text containing ERROR, or a blank text.
    // All are ruled out before the append, so no row is begun without its number.
    if (!dtmMastCfg || !dtmMastCfg->GetNextNumber(QStringLiteral("TVN"), QString(), number) ||
        number.contains(QLatin1String("ERROR")) || number.trimmed().isEmpty()) {
        freeProgress();
        ui::MessageBox::warning(QStringLiteral(
            "Unable to generate a number for this record, please ensure system Date and Time is "
            "correct and retry.If this error persists, contact your system administrator"));
        return false;
    }
    // AppendInmateFromMNI relies on this number for the visit restriction, the check-in and the
    // test for another booking.
    xsTvxNO = number.trimmed();
    if (!tblTarvex->isActive()) tblTarvex->open();
    tblTarvex->append();
    // One clock reading for the date, the time and the time stamp, so the three agree. They are
    // provisional: copyPersonIntoBooking replaces them with the arrival time.
    const QDateTime t = clockNow();
    auto set = [this](const char *name, const QVariant &v) {
        tblTarvex->fieldByName(QLatin1String(name))->setValue(v);
    };
    set("BOOKNO", xsTvxNO);
    set("FACICODE", xsFacilityID);
    set("FACILITY", xsFacilityDesc);
    set("BOOKDATE", QDateTime(t.date(), QTime(0, 0)));
    set("BOOKTIME", timeOfDay(t));
    set("BOOKTIMESTAMP", t);
    set("CHECKEDIN", true);
    set("PublicRecord", sharedBool("Booking", "DefaultMakeRecordPublic", true));
    set("BOOKBY", dtmAccess ? dtmAccess->GetLoginOFFNAME(xsTvxUserName) : QString());
    set("BOOKEDBYNO", AccessGetLoginPERNO(xsTvxUserName));
    // Set before the view is called, so the view already finds the insert mode on.
    xbInsertMode = true;
    // The number the view returns is not used. The progress window is still open at this point.
    if (newBookingRecordView()) newBookingRecordView()();
    return true;
}

// Asks until a time is accepted or the user gives up. `arrival` is written only on acceptance, so
// after a cancel the caller's value is unchanged.
bool TdtmTarvex::askArrivalTime(QDateTime &arrival) {
    for (;;) {
        QDateTime entered;
        // Offered at now, to the minute the prompt shows: an inmate who just arrived takes OK.
        const QDateTime now = clockNow();
        // At 10:15:42 the prompt offers 10:15:00. Rounding down keeps the offered time from lying
        // in the future when it is simply confirmed.
        const QDateTime offered = os::startOfMinute(now);
        // Any result other than 1 ends the asking.
        if (EnterTimeStampDefault(QStringLiteral("New Booking"),
                                  QStringLiteral("Set Arrival Time of Inmate."), entered, offered) != 1)
            return false;
        // The clock is read again because the prompt may have stood open for minutes: the time is
        // judged against the moment of the answer, not of the question.
        switch (CheckArrivalTime(entered, clockNow())) {
        case TArrivalCheck::Future:
            ui::MessageBox::warning(
                QStringLiteral("You entered ") + dateTimeText(entered) + QStringLiteral("\r\n") +
                QStringLiteral("The booking Date and Time may not be set in the future."));
            continue;
        case TArrivalCheck::Empty:
            ui::MessageBox::warning(QStringLiteral(
                "You must enter a valid Date and Time.\r\n\r\nIf the inmate just arrived, you may "
                "use the \"/\" key as a shortcut \r\nfor entering the current Date."));
            continue;
        case TArrivalCheck::LongAgo:
            // A long-past time is only questioned, not refused: Yes keeps it, and any other answer
            // asks anew.
            if (ui::MessageBox::ask(ui::BoxIcon::Warning,
                                    QStringLiteral("You entered ") + dateTimeText(entered) +
                                        QStringLiteral(".  The date and time entered is more then 2 ") +
                                        QStringLiteral("\r\n") +
                                        QStringLiteral("days past.  Continue with this Date and Time?") +
                                        QStringLiteral("\r\n\r\n") +
                                        QStringLiteral("Click Yes to continue.") + QStringLiteral("\r\n") +
                                        QStringLiteral("Click No to re-enter."),
                                    {ui::Yes, ui::No}) != ui::Yes)
                continue;
            // Leaves the switch only, and so reaches the lines that hand the time over; `continue`
            // in the other cases goes back to the prompt.
            break;
        case TArrivalCheck::Accept:
            break;
        }
        arrival = entered;
        return true;
    }
}

void TdtmTarvex::copyPersonIntoBooking(const QString &korvid, bool allowVisit, bool federal,
                                       const QDateTime &arrival) {
    // Expects qryMNI_Select to stand on the person and the booking row to be open for editing;
    // AppendInmateFromMNI sees to both and has checked the index module. Nothing is posted here.
    db::DataSet *mni = dtmJailMNI->qryMNI_Select;
    db::DataSet *b = tblTarvex;
    auto set = [b](const char *name, const QVariant &v) { b->fieldByName(QLatin1String(name))->setValue(v); };
    set("KORVID", korvid);
    for (const ColumnPair &c : kPersonColumns)
        setWhenDiffers(b, c.booking, mni->fieldByName(QLatin1String(c.index))->value());
    for (const ColumnPair &c : kIndexOnlyColumns)
        setWhenDiffers(b, c.booking, mni->fieldByName(QLatin1String(c.index))->value());
    set("FEDERAL", federal);
    const db::Field *dob = mni->fieldByName(QStringLiteral("DOB"));
    // Without a date of birth the columns DOB, AGE, JUVENILE and ADULT are all left as they are.
    if (!dob->isNull()) {
        const QString born = dateText(dob->asDateTime().date());
        set("DOB", QDateTime(dob->asDateTime().date(), QTime(0, 0)));
        set("AGE", AgeInYears(born, dateText(clockNow().date())));
        // JUVENILE and ADULT are set from this one answer, so they are always opposite to each
        // other.
        const bool juvenile = CheckIfJuvenile(born);
        set("JUVENILE", juvenile);
        set("ADULT", !juvenile);
    }
    set("ALLOWVISIT", allowVisit);
    const QString top = text(mni, "HENRY_TOP"), bottom = text(mni, "HENRY_BOT");
    // The slash stays even when one half is missing: a top "A" without a bottom gives "A/". With
    // both halves blank the column is not touched.
    if (!top.isEmpty() || !bottom.isEmpty()) set("HENRY", top + QLatin1Char('/') + bottom);
    set("BOOKTIMESTAMP", arrival);
    set("BOOKDATE", QDateTime(arrival.date(), QTime(0, 0)));
    set("BOOKTIME", timeOfDay(arrival));

    // One lookup feeds the six separate columns and the joined line, so both show the same
    // address.
    const QStringList address = personAddress(korvid);
    for (int i = 0; i < 6; ++i)
        set(kAddressColumns[i], address[i]);
    set("PHYSICALADDRESS", physicalAddress(address));
    QString phone;
    dtmJailMNI->GetMNIMainPhone(korvid, phone);
    set("PHONENO", phone);
    // Cleared so that the main number cannot pass for the employer's if the second lookup leaves
    // its argument alone.
    phone.clear();
    dtmJailMNI->GetMNIBusinessPhone(korvid, phone);
    set("EMPLOYERPHONE", phone);
    ReopenWithParam(dtmJailMNI->qryMNI_OCCU_Select, QStringLiteral("KORVID"), korvid);
    // Only the first occupation row is taken; without one EMPLOYER and OCCUPATION keep what they
    // hold.
    if (!dtmJailMNI->qryMNI_OCCU_Select->isEmpty()) {
        set("EMPLOYER", text(dtmJailMNI->qryMNI_OCCU_Select, "Business"));
        set("OCCUPATION", text(dtmJailMNI->qryMNI_OCCU_Select, "Title"));
    }
    set("NAMERELEAS", false);
    // Here the index decides without a question, since the booking has no flags of its own to
    // defend yet; the re-sync asks instead.
    for (const FlagPair &f : kFlagPairs) {
        const bool indexFlag = mni->fieldByName(QLatin1String(f.index))->asBoolean();
        if (b->fieldByName(QLatin1String(f.booking))->asBoolean() != indexFlag) set(f.booking, indexFlag);
    }
    // Asks for the frontal picture only. If there is none, setBookingPicture gets empty bytes and
    // leaves the row's picture alone.
    setBookingPicture(GoGetPersonMugShot(korvid, QStringLiteral("F")), QStringLiteral("F"));
}

// Turns the row begun by AddInmateRecord into a complete booking of the person. All questions are
// asked first, then everything is written in one unit. After a false result the booking row is
// still unposted; the index queries are closed either way.
bool TdtmTarvex::AppendInmateFromMNI(const QString &sInmateMNINO) {
    TdtmJailMNI *index = dtmJailMNI;
    try {
        // Thrown inside the try so that the catch below reports it and cleans up like any other
        // failure.
        if (!index) throw db::Error(QStringLiteral("The name index module is not available."));
        xsTvxMNINO = sInmateMNINO;
        ReopenWithParam(index->qryMNI_Select, QStringLiteral("KORVID"), sInmateMNINO);
        if (index->qryMNI_Select->isEmpty())
            throw db::Error(QStringLiteral("Person %1 is not in the name index.").arg(sInmateMNINO));
        const bool allowVisit = BookingIniProvider::GetAllowVisitDefault(false);
        // Asked before the booking row is touched, so a No leaves it as AddInmateRecord filled it.
        if (index->qryMNI_Select->fieldByName(QStringLiteral("DOB"))->isNull()) {
            freeProgress();
            if (!ui::MessageBox::confirm(
                    QStringLiteral("This person does not have a date of birth.  It is recommended that you "
                                   "\r\nupdate the MNI prior to booking this person.\r\n\r\nContinue booking "
                                   "without updating MNI?"))) {
                closeIndexQueries();
                return false;
            }
            // The progress window was taken down for the question and is put up again only when
            // the booking goes on.
            showProgress(QStringLiteral("Please wait while processing information for new Inmate Record."),
                         20);
        }
        // Stands as the arrival time when the setting does not let the user enter one.
        QDateTime arrival = clockNow();
        if (sharedBool("Booking", "AllowUserEntryOfBookTime", true)) {
            // The progress window would stand over the prompt: it waits until the time is given.
            freeProgress();
            if (!askArrivalTime(arrival)) {
                closeIndexQueries();
                return false;
            }
            showProgress(QStringLiteral("Please wait while processing information for new Inmate Record."),
                         20);
        }
        bool federal = false;
        if (sharedBool("Booking", "AtBookingAskIfInmateIsFederal", false))
            federal = ui::MessageBox::ask(ui::BoxIcon::Question, QStringLiteral("Is this a Federal Inmate?"),
                                          {ui::Yes, ui::No}, ui::No, QStringLiteral("Confirm")) == ui::Yes;
        // A row that is already being edited keeps its state, and with it the values set so far.
        if (!tblTarvex->isEditing()) tblTarvex->edit();
        // Runs after the last question and before the unit opens, so no dialog waits for the user
        // while the servers hold locks.
        copyPersonIntoBooking(sInmateMNINO, allowVisit, federal, arrival);

        // Everything the booking writes, in the jail and the name index, commits together; the
        // booking row goes last so that any earlier failure leaves it unposted for another try.
        db::UnitOfWork unit{dbJAIL, index->dbMNI};
        // Only a booking that starts without visits gets this log row, which records the default
        // restriction.
        if (!allowVisit) {
            ReopenWithParam(qryTvxVisitRestrictionLog, QStringLiteral("BookNo"), xsTvxNO);
            qryTvxVisitRestrictionLog->append();
            auto set = [this](const char *name, const QVariant &v) {
                qryTvxVisitRestrictionLog->fieldByName(QLatin1String(name))->setValue(v);
            };
            set("BookNo", xsTvxNO);
            set("Status", 0);
            set("EnteredOn", clockNow());
            set("EnteredByPerNo", AccessGetLoginPERNO(xsTvxUserName));
            set("Comment", QStringLiteral("Default record added for restricted visitation."));
            qryTvxVisitRestrictionLog->post();
        }
        // An exception from here on leaves the unit uncommitted, so the log row above is rolled
        // back with the rest.
        if (!dtmSentencingNew) throw db::Error(QStringLiteral("The sentencing module is not available."));
        // The time is read back from the booking row, so the check-in record and the booking carry
        // the same arrival.
        dtmSentencingNew->CheckInOut_CheckIn(
            xsTvxNO, NewUniqueKey(), tblTarvex->fieldByName(QStringLiteral("BOOKTIMESTAMP"))->asDateTime(),
            -1, AccessGetUserLongName(xsTvxUserName), AccessGetLoginPERNO(xsTvxUserName), NewUniqueKey());
        TKvxMSQuery *person = index->qryMNI_Select;
        if (!person->isEditing()) person->edit();
        person->fieldByName(QStringLiteral("TARVEX"))->setValue(true);
        person->fieldByName(QStringLiteral("JAILHIST"))->setValue(false);
        // This post must stay ahead of the test below. Two workstations booking the same person
        // both update this row, so the second waits here until the first has finished and then
        // sees its booking.
        person->post();
        // The officer's check ran before: another workstation may have booked the person since.
        // The index row is locked now, so such a booking, committed meanwhile, is seen here.
        if (HeldByAnotherBooking(sInmateMNINO, xsTvxNO))
            throw db::Error(QStringLiteral("This person is already in jail."));
        if (tblTarvex->isEditing()) tblTarvex->post();
        // Nothing written above lasts without this call. The progress window is left open on
        // success, for the caller to free.
        unit.commit();
        closeIndexQueries();
        return true;
    } catch (const std::exception &e) {
        // The error message comes after the window is gone, which would otherwise stand over it.
        freeProgress();
        closeIndexQueries();
        // Rows the rolled-back unit posted are gone from the server: the list shows none of them.
        qryTvxVisitRestrictionLog->close();
        ui::MessageBox::error(messageOf(e) + QStringLiteral(" On TdtmTarvex.AppendInmateFromMNI"));
        return false;
    }
}

// The own number is left out, so the booking in hand does not count against itself. Errors are not
// caught here: inside AppendInmateFromMNI they must reach its catch and undo the unit.
bool TdtmTarvex::HeldByAnotherBooking(const QString &korvid, const QString &bookNo) {
    return dbJAIL
               ->scalar(QStringLiteral("SELECT COUNT(*) FROM TARVEX WHERE KORVID = :KORVID AND BOOKNO <> :BOOKNO"),
                        {{QStringLiteral("KORVID"), korvid}, {QStringLiteral("BOOKNO"), bookNo}})
               .toInt() > 0;
}

// A quick check that does not wait for other users' locks, and so may count a booking that is
// rolled back later. The binding test is HeldByAnotherBooking, inside the unit. On an error the
// user is warned and the answer is false, the same as for a person not found.
bool TdtmTarvex::ExistOnInmatesList(const QString &sMNINo) {
    try {
        // The query is shared, so it is closed before its text changes and again once the count is
        // read.
        qryGeneric->close();
        qryGeneric->setSql(QStringLiteral(
            "SELECT Count(KORVID) AS EXPR FROM TARVEX (READUNCOMMITTED) WHERE KORVID = :KORVID"));
        qryGeneric->setParam(QStringLiteral("KORVID"), sMNINo);
        qryGeneric->open();
        const bool found = qryGeneric->fieldByName(QStringLiteral("EXPR"))->asInteger() > 0;
        qryGeneric->close();
        return found;
    } catch (const std::exception &e) {
        qryGeneric->close();
        ui::MessageBox::warning(messageOf(e) +
                                QStringLiteral(" / Procedure : TdtmTarvex.ExistOnInmatesList"));
        return false;
    }
}

bool TdtmTarvex::CheckIfJuvenile(const QString &sDOB) {
    try {
        // The limit itself is no longer juvenile: with 18, the fallback without a configuration
        // module, an age of 17 gives true and 18 gives false.
        const int limit = dtmMastCfg ? dtmMastCfg->JuvenileSuspectAge() : 18;
        return AgeInYears(sDOB, dateText(clockNow().date())) < limit;
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e) + QStringLiteral(" / Procedure : TdtmTarvex.CheckIfJuvenile"));
        // An age that cannot be worked out is reported and then answered with false.
        return false;
    }
}

bool TdtmTarvex::IsICECountryCode(const QString &sCountryCode) {
    const QString code = sCountryCode.trimmed();
    // A blank code, or no configuration module, is answered with false without a query.
    if (code.isEmpty() || !dtmMastCfg) return false;
    // The state list lives in the configuration database: asked on its own connection.
    return dtmMastCfg->dbCFG
               ->scalar(
                   QStringLiteral("SELECT COUNT(*) FROM CFGSTATE C1 JOIN CFGSTATE C2 ON C1.CountryFKey = "
                                  "C2.UNIQUEKEY WHERE C1.CODE = :Code AND C2.CODE <> 'US'"),
                   {{QStringLiteral("Code"), code}})
               .toInt() > 0;
}

// --- re-sync ------------------------------------------------------------------------------------

bool TdtmTarvex::UpdateInmateRecordWithMNIData(const QString &sMNINo, bool bInmateRecordIsRelease,
                                               bool bRecordInViewMode) {
    // What is re-read depends on the two flags. A current booking being edited gets everything and
    // returns true. A released one gets only kIndexOnlyColumns and returns false although its row
    // may have changed. In view mode nothing is written. The booking row is never posted here: the
    // caller saves or cancels it.
    TdtmJailMNI *index = dtmJailMNI;
    // The table in use, when one is set, takes precedence over tblTarvex.
    db::DataSet *b = xsJailTableInUse ? xsJailTableInUse : tblTarvex;
    bool result = false;
    try {
        if (!index) throw db::Error(QStringLiteral("The name index module is not available."));
        db::DataSet *mni = index->qryMNI_Select;
        ReopenWithParam(mni, QStringLiteral("KORVID"), sMNINo);
        // Leaves before any edit, so a person missing from the index cannot blank the booking's
        // columns.
        if (mni->isEmpty()) {
            mni->close();
            return false;
        }
        if (!bInmateRecordIsRelease && !bRecordInViewMode) {
            const db::Field *dob = mni->fieldByName(QStringLiteral("DOB"));
            // Asked before the booking row is put into editing, so a No leaves it untouched.
            if (dob->isNull() &&
                !ui::MessageBox::confirm(
                    QStringLiteral("The MNI record for this person does not have a valid "
                                   "Date of \r\nBirth.  Update Tarvex record from MNI record "
                                   "anyway?"),
                    ui::Yes, ui::BoxIcon::Warning)) {
                mni->close();
                return false;
            }
            xsTvxMNINO = text(mni, "KORVID");
            if (!b->isEditing()) b->edit();
            // A column that is blank in the index is cleared in the booking too, by the rule of
            // setWhenDiffers.
            for (const ColumnPair &c : kPersonColumns)
                setWhenDiffers(b, c.booking, mni->fieldByName(QLatin1String(c.index))->value());
            // Without a date in the index the booking keeps its own DOB and AGE.
            if (!dob->isNull()) {
                const QDate born = dob->asDateTime().date();
                // Only the dates are compared, so a time of day stored with the birth date is no
                // reason to rewrite it.
                if (b->fieldByName(QStringLiteral("DOB"))->asDateTime().date() != born)
                    b->fieldByName(QStringLiteral("DOB"))->setValue(QDateTime(born, QTime(0, 0)));
                const int age = AgeInYears(dateText(born), dateText(clockNow().date()));
                db::Field *ageField = b->fieldByName(QStringLiteral("AGE"));
                // The test for null makes sure that an empty AGE is filled even when the age is 0.
                if (ageField->isNull() || ageField->asInteger() != age) ageField->setValue(age);
            }
            const QString top = text(mni, "HENRY_TOP"), bottom = text(mni, "HENRY_BOT");
            // With both halves blank the stored value is kept, unlike the plain columns, which
            // would be cleared.
            if (!top.isEmpty() || !bottom.isEmpty())
                setWhenDiffers(b, "HENRY", top + QLatin1Char('/') + bottom);
            const QStringList address = personAddress(xsTvxMNINO);
            // One differing part rewrites all six and the joined line, so the separate columns and
            // PHYSICALADDRESS cannot drift apart.
            bool differs = false;
            for (int i = 0; i < 6; ++i)
                differs = differs || text(b, kAddressColumns[i]) != address[i].trimmed();
            if (differs) {
                for (int i = 0; i < 6; ++i)
                    b->fieldByName(QLatin1String(kAddressColumns[i]))->setValue(address[i]);
                b->fieldByName(QStringLiteral("PHYSICALADDRESS"))->setValue(physicalAddress(address));
            }
            QString phone;
            index->GetMNIMainPhone(xsTvxMNINO, phone);
            // A person without a main number in the index loses the one in the booking; the
            // employer's number below follows the same rule.
            setWhenDiffers(b, "PHONENO", phone);
            phone.clear();
            index->GetMNIBusinessPhone(xsTvxMNINO, phone);
            setWhenDiffers(b, "EMPLOYERPHONE", phone);
            ReopenWithParam(index->qryMNI_OCCU_Select, QStringLiteral("KORVID"), xsTvxMNINO);
            // Without an occupation row the booking keeps its employer and occupation.
            if (!index->qryMNI_OCCU_Select->isEmpty()) {
                setWhenDiffers(b, "EMPLOYER", text(index->qryMNI_OCCU_Select, "Business"));
                setWhenDiffers(b, "OCCUPATION", text(index->qryMNI_OCCU_Select, "Title"));
            }
            index->qryMNI_OCCU_Select->close();
            // The jail may have set a flag on its own grounds, so each difference is asked about
            // separately; any answer but Yes keeps the booking's flag.
            for (const FlagPair &f : kFlagPairs) {
                const bool indexFlag = mni->fieldByName(QLatin1String(f.index))->asBoolean();
                const bool jailFlag = b->fieldByName(QLatin1String(f.booking))->asBoolean();
                if (indexFlag == jailFlag) continue;
                if (ui::MessageBox::ask(ui::BoxIcon::Warning,
                                        QLatin1String(f.prompt) + BoolToYesNo(indexFlag) + QString(32, ' ') +
                                            QLatin1String(f.jailLabel) + BoolToYesNo(jailFlag),
                                        {ui::Yes, ui::No}) == ui::Yes)
                    b->fieldByName(QLatin1String(f.booking))->setValue(indexFlag);
            }
            // The picture goes with the row: the caller saves it with the rest.
            if (b == tblTarvex) {
                QString type;
                QByteArray picture;
                // The newest other picture is used only when the person has no frontal one; in
                // every other case the frontal picture is asked for.
                if (HasMugShotButNotFrontal(xsTvxMNINO)) {
                    picture = latestOtherPicture(xsTvxMNINO, type);
                } else {
                    type = QStringLiteral("F");
                    picture = GoGetPersonMugShot(xsTvxMNINO, type);
                }
                // setBookingPicture writes to tblTarvex, which is why this block runs for that
                // table only.
                if (!picture.isEmpty()) setBookingPicture(picture, type);
            }
            result = true;
        }
        // Reached by current and released bookings alike. For a released one this is the first
        // point where the row is put into editing.
        if (!bRecordInViewMode) {
            if (!b->isEditing()) b->edit();
            for (const ColumnPair &c : kIndexOnlyColumns)
                setWhenDiffers(b, c.booking, mni->fieldByName(QLatin1String(c.index))->value());
        }
        mni->close();
        return result;
    } catch (const std::exception &e) {
        // Only the index queries are wound up; the booking row, with whatever was set so far, is
        // left to the caller.
        closeIndexQueries();
        ui::MessageBox::error(messageOf(e) + QStringLiteral(" / Procedure: TdtmTarvex.UpdateInmateRecord"));
        return false;
    }
}

// Returns true only when the row was changed. Empty bytes never wipe a stored picture, so callers
// may pass on the result of a lookup that found nothing.
bool TdtmTarvex::setBookingPicture(const QByteArray &picture, const QString &imageType) {
    if (picture.isEmpty()) return false;
    db::Field *stored = tblTarvex->fieldByName(QStringLiteral("INMPICTURE"));
    // Equal lengths count as the same picture.
    if (!stored->isNull() && stored->asBytes().size() == picture.size()) return false;
    stored->setValue(picture);
    // The type is written together with the picture it describes; when the picture is kept, so is
    // its type.
    tblTarvex->fieldByName(QStringLiteral("IMAGE_TYPE"))->setValue(imageType);
    return true;
}

// Finds the newest picture that is not frontal, by date and then time. Rows whose type is null do
// not match, since SQL's <> is not true for null.
QByteArray TdtmTarvex::latestOtherPicture(const QString &sMNINo, QString &imageType) {
    const QList<QVariantList> rows = dbJAIL->rows(
        QStringLiteral(
            "SELECT IMAGE01, IMAGE_TYPE FROM MNI.dbo.MNI_MUG (READUNCOMMITTED) WHERE KORVID = :MNINO AND "
            "IMAGE_TYPE <> 'F' ORDER BY DATE DESC, TIME DESC"),
        {{QStringLiteral("MNINO"), sMNINo}});
    // `imageType` is left unset here, so callers must test the picture before they use the type.
    if (rows.isEmpty()) return {};
    // The positions follow the SELECT list: 0 is the image, 1 its type.
    imageType = rows.first().value(1).toString().trimmed();
    return rows.first().value(0).toByteArray();
}

// Unlike setBookingPicture this compares the whole content rather than the length, and it posts
// the row itself.
void TdtmTarvex::SetLatestMugShotImageType(const QString &sMNINo) {
    try {
        QString type;
        const QByteArray picture = latestOtherPicture(sMNINo, type);
        // Without such a picture the row is not even put into editing.
        if (picture.isEmpty()) return;
        if (!tblTarvex->isEditing()) tblTarvex->edit();
        db::Field *stored = tblTarvex->fieldByName(QStringLiteral("INMPICTURE"));
        if (stored->asBytes() != picture) stored->setValue(picture);
        if (text(tblTarvex, "IMAGE_TYPE") != type)
            tblTarvex->fieldByName(QStringLiteral("IMAGE_TYPE"))->setValue(type);
        // Posts the whole row: other changes pending in it when this is called are saved as well.
        tblTarvex->post();
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / Procedure : TdtmTarvex.LatestMugShotType"));
    }
}

// True when there is at least one other picture and no frontal one: two others and no frontal give
// true, two others and one frontal give false, and no picture at all gives false.
bool TdtmTarvex::HasMugShotButNotFrontal(const QString &sMNINo) {
    try {
        const db::Params p{{QStringLiteral("MNINO"), sMNINo}};
        const int others =
            dbJAIL
                ->scalar(QStringLiteral("SELECT COUNT(*) FROM MNI.dbo.MNI_MUG (READUNCOMMITTED) "
                                        "WHERE KORVID = :MNINO AND IMAGE_TYPE <> 'F'"),
                         p)
                .toInt();
        // Settles the case without other pictures and spares the second count.
        if (others == 0) return false;
        return dbJAIL
                   ->scalar(
                       QStringLiteral("SELECT COUNT(*) FROM MNI.dbo.MNI_MUG (READUNCOMMITTED) WHERE KORVID = "
                                      ":MNINO AND IMAGE_TYPE = 'F'"),
                       p)
                   .toInt() == 0;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) +
                                QStringLiteral(" / Procedure : TdtmTarvex.HasMugShotButNotFrontal"));
        return false;
    }
}

void TdtmTarvex::SetInmateCheckedINorOUTStatusFlag(bool bSetFlag, const QString &sMNINo,
                                                   const QString &sBookNo) {
    try {
        // Updates the table directly, past tblTarvex, so a row already loaded there shows the old
        // value until it is read again. Both the person and the booking number must match;
        // otherwise no row changes and no message appears.
        dbJAIL->execute(
            QStringLiteral(
                "UPDATE TARVEX SET CHECKEDIN = :CHECKEDIN WHERE KORVID = :KORVID AND BOOKNO = :BOOKNO"),
            {{QStringLiteral("CHECKEDIN"), bSetFlag},
             {QStringLiteral("KORVID"), sMNINo},
             {QStringLiteral("BOOKNO"), sBookNo}});
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e) +
                              QStringLiteral(" On : TdtmTarvex.SetInmateCheckedINorOUTStatusFlag"));
    }
}

void TdtmTarvex::SetInmateCasePendingFlag(bool Value, const QString &sMNINo, const QString &sBookNo) {
    try {
        // Works past tblTarvex like the check-in flag above, so the same holds for rows already
        // loaded and for numbers that do not match.
        dbJAIL->execute(
            QStringLiteral(
                "UPDATE TARVEX SET CASESPEND = :CASESPENDING WHERE KORVID = :KORVID AND BOOKNO = :BOOKNO"),
            {{QStringLiteral("CASESPENDING"), Value},
             {QStringLiteral("KORVID"), sMNINo},
             {QStringLiteral("BOOKNO"), sBookNo}});
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e) + QStringLiteral(" On : TdtmTarvex.SetInmateCasePendingFlag"));
    }
}

// Only sets the two columns: the caller must have the row open for editing and post it afterwards.
// The date is stored without its time of day.
void TdtmTarvex::stampLastUpdate(db::DataSet &d) {
    d.fieldByName(QStringLiteral("LASTUPDDATE"))->setValue(QDateTime(clockNow().date(), QTime(0, 0)));
    d.fieldByName(QStringLiteral("LASTUPDUSERNAME"))->setValue(xsTvxUserName);
}
