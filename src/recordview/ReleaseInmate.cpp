// The record view's release of the inmate: the locks, the right, the checks, the offender
// registration and fingerprints, then one transaction for the sheet, the property, the move to
// history and the billing record.
#include "booking/ReleaseInmate.h"
#include "booking/dtmJailMNI.h"
#include "booking/dtmTarvex.h"
#include "booking/utFingerPrintLib.h"
#include "dtmJurisdictionHistory.h"
#include "foundation/config/BookingIniProvider.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/data/TransLog.h"
#include "foundation/forms/frmJail_Progress.h"
#include "foundation/signin/dtmAccess.h"
#include "fraTvxInmRecView.h"
#include "frmTvxInmRecView.h"
#include "platform/db/DataSet.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Trims the column's text, so blanks around a stored value get neither into the lock conditions
// nor into the inmate's composed name.
QString releaseRowText(const db::DataSet *d, const char *name) {
    return CurrentRowText(d, name).trimmed();
}

// The fallback serves twice: for a setting that is not there, and for the case where the shared
// settings module itself does not exist.
bool releaseSetting(const char *group, const char *key, bool fallback) {
    return dtmSharedINI ? dtmSharedINI->GetBooleanValue(QLatin1String(group), QLatin1String(key), fallback)
                        : fallback;
}

// The rows one release locks, taken in order and released in reverse on every road. They are let
// go by their keys: the booking row is gone by the time the release ends.
class TReleaseLocks {
public:
    // Covers the early returns of acReleaseInmateExecute, which never reach its own releaseAll
    // call.
    ~TReleaseLocks() { releaseAll(); }
    // The condition only selects the rows; LockRecordsWhere hands back their unique keys, and
    // these are what is kept, since the same condition would no longer find a booking that has
    // moved.
    void take(db::Connection *c, const char *table, const QString &condition, const db::Params &params) {
        QStringList keys;
        LockRecordsWhere(c, QLatin1String(table), condition, &keys, params);
        m_held.append({c, QLatin1String(table), keys});
    }
    // Takes entries off the end, so locks taken as MNI, TVXMOVE, TARVEX go as TARVEX, TVXMOVE,
    // MNI. Each entry leaves the list before its keys are unlocked, so a second call finds nothing
    // to do. One failing key does not keep the others locked, and nothing is thrown out of the
    // destructor.
    void releaseAll() {
        while (!m_held.isEmpty()) {
            const Held h = m_held.takeLast();
            for (const QString &key : h.keys) {
                try {
                    UnlockByUniqueKey(h.connection, h.table, key);
                } catch (...) {
                    // a lock whose session ended is gone already
                }
            }
        }
    }

private:
    // One take call: the table and the keys locked in it. The connection is borrowed and has to
    // outlive the lock holder.
    struct Held {
        db::Connection *connection;
        QString table;
        QStringList keys;
    };
    QList<Held> m_held;
};

// Asked only when the print option is 2; see printReleaseSheetOnRelease.
const char *const kReleaseSheetQuestion =
    "Do you want to print a Release Sheet?\r\n\r\nIf you don't print a Release Sheet now, you will be able "
    "to "
    "do it  \r\nlater. Select the Inmate On Release Tab Or Weekender Tab\r\nwhichever applies.";

} // namespace

// The action is the one place to enable or disable the release: the button copies its state and
// passes its clicks on to it. Enabling the button directly would leave a disabled action behind
// it, and the click would do nothing.
void TfrmTvxInmRecView::buildReleaseAction() {
    QPushButton *button = fraTvxInmRecView1->bbReleaseInmate;
    acReleaseInmate = new QAction(QStringLiteral("Release Inmate"), this);
    acReleaseInmate->setObjectName(QStringLiteral("acReleaseInmate"));
    acReleaseInmate->setEnabled(false); // the Release tab's entry enables it
    // Set by hand because the connection that mirrors the action's state is only made below and
    // misses the change just made.
    button->setEnabled(false);
    connect(acReleaseInmate, &QAction::changed, button,
            [this, button] { button->setEnabled(acReleaseInmate->isEnabled()); });
    connect(button, &QPushButton::clicked, acReleaseInmate, &QAction::trigger);
    connect(acReleaseInmate, &QAction::triggered, this, &TfrmTvxInmRecView::acReleaseInmateExecute);
}

// Runs the release in three stages: locks, right and checks; then the transaction; then the switch
// to the released list. The lock holder is declared outside the transaction's scope, so the rows
// stay locked until the commit or rollback is over. A refusal or failure leaves the window open,
// and only a committed release closes it.
void TfrmTvxInmRecView::acReleaseInmateExecute() {
    TdtmTarvex *t = dtmTarvex;
    xbCallOnInmateRelease = false;
    ui::WaitCursor wait;
    TReleaseLocks locks;
    db::DataSet *b = t->tblTarvex;
    bool released = false;
    try {
        // Pending edits are written first, so the name and booking number read below are those of
        // the stored row.
        if (b->isEditing()) b->post();
        // Gives "LAST, FIRST MIDDLE"; with an empty MNAME the text ends in a blank.
        t->xsInmateName = releaseRowText(b, "LNAME") + QStringLiteral(", ") + releaseRowText(b, "FNAME") +
                          QStringLiteral(" ") + releaseRowText(b, "MNAME");
        t->xsTvxNO = releaseRowText(b, "BOOKNO");
        // Local copies, because the steps after the move still need the numbers when the booking
        // row is no longer there to read.
        const QString bookNo = t->xsTvxNO, personNo = t->xsTvxMNINO;
        const db::Params person{{QStringLiteral("KORVID"), personNo}};
        const db::Params booking{{QStringLiteral("KORVID"), personNo}, {QStringLiteral("BOOKNO"), bookNo}};
        if (!dtmJailMNI) throw db::Error(QStringLiteral("The name index module is not available."));
        locks.take(dtmJailMNI->dbMNI, "MNI", QStringLiteral("KORVID = :KORVID"), person);
        locks.take(t->qryTvxMove->connection(), "TVXMOVE",
                   QStringLiteral("KORVID = :KORVID AND BOOKNO = :BOOKNO"), booking);
        locks.take(b->connection(), "TARVEX", QStringLiteral("KORVID = :KORVID AND BOOKNO = :BOOKNO"),
                   booking);

        // The level is asked for again at the moment of release and replaces the cached one, so a
        // right withdrawn while the tab was open counts.
        t->xsTvxRELAccessLevel =
            dtmAccess->GetAccessLevel(t->xsTvxUserName, QStringLiteral("JAIL"), QStringLiteral("TARVEX"),
                                      QStringLiteral("AUTH_RELEASE"));
        if (!IsFull(t->xsTvxRELAccessLevel)) {
            ui::MessageBox::message(QStringLiteral(
                "Insufficient rights to release inmate. Only supervisors \rcan release inmates."));
            return;
        }
        // Runs with the rows locked but before the transaction opens, so no transaction waits on
        // it. False ends the release without a further message here, and the destructor lets the
        // locks go.
        if (!InmateCanBeReleased()) return;
        // Catches an edit begun since the first post; the move must not start with unsaved changes
        // on the row.
        if (b->isEditing()) b->post();
        if (releaseSetting("Commissary", "SynchInterfaceDataWhenInmateReleased", false))
            t->SynchInmateInfoForCommissaryVendor(bookNo, personNo, false);

        // Everything from here is one transaction of the site: the jail, the person index and the
        // numbers drawn for it commit together or not at all.
        QList<db::Connection *> databases{t->dbJAIL, dtmJailMNI->dbMNI};
        // The configuration database joins the transaction only when its module exists.
        if (dtmMastCfg) databases << dtmMastCfg->dbCFG;
        db::UnitOfWork unit(databases);
        db::DataSet *history = t->qryTvxHisto;
        try {
            // Comes first because the sheet reads the booking from TARVEX, which the move empties
            // of it. An error while printing lands in the handler below and stops the release.
            printReleaseSheetOnRelease();
            // Keeps the bound controls from following the datasets while the row moves from one to
            // the other. Both are enabled again on success and in the handler.
            b->disableControls();
            history->disableControls();
            QApplication::processEvents();
            // Read before the move, while the row still carries the releasing officer.
            const QString offName = releaseRowText(b, "RELOFFNAME"), offNo = releaseRowText(b, "RELOFFNO");
            // The property release is a hook that another module fills in. An empty hook is an
            // error and not a step to skip, or the inmate would be released with the property
            // still open.
            const auto &releaseProperty = ReleaseHousingLink().ReleaseProperty;
            if (!releaseProperty) throw db::Error(QStringLiteral("The cell module is not available."));
            if (!releaseProperty(bookNo, personNo, offName, offNo, t->xsInmateName, *t->dbJAIL)) {
                ui::MessageBox::warning(
                    QStringLiteral("Unable to release Property Record and Items, they are being "
                                   "\r\nmodified by another user, please try again later."));
                // The user has been told, so Abort is thrown: the inner handler rolls back and
                // passes it on, and the outer one adds no second message.
                throw db::Abort();
            }
            if (!t->ReturnIssuedPropertyOnInmateRelease(bookNo)) {
                ui::MessageBox::warning(
                    QStringLiteral("Unable to set property as returned.  They are being modified "
                                   "by another user, please try again later."));
                throw db::Abort();
            }
            // The billing period ends at the release moment, read from the row before it moves.
            CloseBillingRecord(bookNo, t->dbJAIL);
            // Follows the property and billing steps, which work on the booking while it is still
            // in place.
            t->GoReleaseInmate();
            t->xbIsRelease = true;
            // Shown once the writes are done, to cover the commit. It is local to the try block,
            // so it is gone before the handler runs.
            TfrmJail_Progress progress(this);
            progress.lblProcess->setText(
                QStringLiteral("Please wait while system updates inmate's record. "
                               "Interrupting this process may cause errors. (Can take "
                               "couple of seconds)"));
            progress.prgJAIL->setRange(0, 10);
            progress.prgJAIL->setValue(0);
            progress.Step = 1;
            progress.show();
            progress.StepIt();
            progress.StepIt();
            progress.StepIt();
            unit.commit();
        } catch (...) {
            // Has to come before the datasets are reopened, or they would read the rows being
            // undone.
            unit.rollback();
            // Rows the datasets posted went with the rollback; the booking row is read again.
            t->xbIsRelease = false;
            for (db::DataSet *d :
                 std::initializer_list<db::DataSet *>{t->qryTvxIssuedProp, t->qryOfficerLog, history})
                d->close();
            b->close();
            b->open();
            // Asked first, because a failure while printing arrives here before the controls were
            // ever disabled.
            if (b->controlsDisabled()) b->enableControls();
            if (history->controlsDisabled()) history->enableControls();
            // Passed on so that the outer handlers decide whether a message is due.
            throw;
        }
        b->enableControls();
        history->enableControls();
        // Reached only after the commit; every other road leaves it false and the window open.
        released = true;
    } catch (const db::Abort &) {
        // told already
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) +
                                QStringLiteral(" On: TfrmTvxInmRecView.acReleaseInmateExecute"));
    }
    // Frees the rows before the list is shown rather than when the method ends; the destructor
    // then finds nothing left.
    locks.releaseAll();
    if (!released) return;
    // Only what was committed is shown: the main list on its released tab, on this booking.
    const QString key = t->xsInmateRecordUniqueKey;
    // The unique key was copied above, so the search below does not depend on what this call
    // leaves in the module's field.
    t->ShowReleasedBooking(t->xsTvxNO);
    db::DataSet *list = t->qryTarvex_MainGrid;
    if (list->isActive() && !key.isEmpty()) list->locate(QStringLiteral("UNIQUEKEY"), key);
    done(ui::Ok);
}

// Option 0 prints without asking, 2 asks first, and any other value prints nothing.
void TfrmTvxInmRecView::printReleaseSheetOnRelease() {
    const int option = BookingIniProvider::GetReleasePrintOption();
    const bool print =
        option == 0 ||
        (option == 2 && ui::MessageBox::ask(ui::BoxIcon::Information, QLatin1String(kReleaseSheetQuestion),
                                            {ui::Yes, ui::No}) == ui::Yes);
    if (!print) return;
    // Makes ReleaseSheet1Click read TARVEX even if the window shows history, and offer the
    // preview. It must be set before the call.
    xbCallOnInmateRelease = true;
    ui::WaitCursor wait;
    ReleaseSheet1Click();
}

// A predator flag always brings up the question; an offender flag does so only when registration
// is switched on in the settings. With offender set, predator clear and the setting off, the
// method returns at once.
void TfrmTvxInmRecView::releaseRegistration() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *b = booking();
    const bool predator = b->fieldByName(QStringLiteral("SexualPredator"))->asBoolean();
    const bool offender = b->fieldByName(QStringLiteral("SexOffender"))->asBoolean();
    if (!predator && !(offender && BookingIniProvider::GetSexOffenderRegistration())) return;
    const QString bookNo = releaseRowText(b, "BOOKNO"), personNo = releaseRowText(b, "KORVID");
    const int chosen =
        ButtonDialog(QStringLiteral("Sexual Predator / Offender Registration"),
                     QStringLiteral("This Inmate has been flagged as a Sexual Predator or Offender, "
                                    "as per Statute you are required to register this Inmate prior "
                                    "to release."),
                     {QStringLiteral(" Cancel "), QStringLiteral(" Ok ")});
    // Answer 2 is the second button, Ok. Anything else is logged as a cancellation and leaves the
    // booking without an acknowledgement.
    if (chosen != 2) {
        t->WriteTarvexTransLog(bookNo, personNo, QString(),
                               QStringLiteral("User Canceled Sexual Predator or Offender Registration"),
                               QStringLiteral("Tarvex"), etView);
        return;
    }
    UpdateInmateRecordSexualOffenderOfficerAcknowledgement(
        dtmAccess->GetUserLongName(t->xsTvxUserName, false), dtmAccess->GetLoginPERNO(t->xsTvxUserName),
        bookNo, personNo);
    // The update went straight to the database, past the dataset, so the current row is read again
    // to carry the new columns.
    b->refreshRecord();
}

// Finds the row by booking number alone; the person number serves only the log entry. The log is
// written after the update, so a failed update leaves no acknowledgement in it.
void TfrmTvxInmRecView::UpdateInmateRecordSexualOffenderOfficerAcknowledgement(const QString &officerName,
                                                                               const QString &officerNo,
                                                                               const QString &bookNo,
                                                                               const QString &personNo) {
    TdtmTarvex *t = dtmTarvex;
    try {
        t->dbJAIL->execute(
            QStringLiteral("Update Tarvex set SexualOffenderOrPredatorRegistrationBy = :NAME, "
                           "SexualOffenderOrPredatorRegistrationByPerNo = :PERNO where BookNo = :BOOKNO"),
            {{QStringLiteral("NAME"), officerName},
             {QStringLiteral("PERNO"), officerNo},
             {QStringLiteral("BOOKNO"), bookNo}});
        t->WriteTarvexTransLog(bookNo, personNo, QString(),
                               QStringLiteral("User Acknowledge Sexual Predator or Offender Registration"),
                               QStringLiteral("Tarvex"), etView);
    } catch (const std::exception &e) {
        throw db::Error(
            messageOf(e) +
            QStringLiteral(
                " / procedure: TfrmTvxInmRecView.UpdateInmateRecordSexualOffenderOfficerAcknowledgement"));
    }
}

// True means that the release may go on, not that a print matched: it is also the answer when
// capture is off, when no prints are on file, and when the officer declines or skips the match.
// False comes from Cancel or an error.
bool TfrmTvxInmRecView::VerifyReleasePrints() {
    if (!FCaptureFingerPrints) return true;
    TdtmTarvex *t = dtmTarvex;
    try {
        const QString personNo = releaseRowText(booking(), "KORVID");
        if (!dtmJailMNI) throw db::Error(QStringLiteral("The name index module is not available."));
        TKvxMSQuery *q = dtmJailMNI->qryGeneric;
        q->close();
        q->setSql(QStringLiteral("SELECT COUNT(*) AS Counted FROM MNIBiometrics WHERE MNINo = :MNINO"));
        q->setParam(QStringLiteral("MNINO"), personNo);
        q->open();
        const qint64 counted = q->fieldByName(QStringLiteral("Counted"))->asInteger();
        q->close();
        if (counted == 0) {
            ui::MessageBox::information(QStringLiteral(
                "The option to verify the inmates fingerprint on release will be skipped for this "
                "inmate.  The inmate does not have any fingerprints on file to check.  "));
            return true;
        }
        if (!ui::MessageBox::confirm(QStringLiteral("Do you want to match fingerprint(s) for the inmate?")))
            return true;
        const QString library =
            dtmSharedINI->GetStringValue(QStringLiteral("Tarvex"), QStringLiteral("CaptureFingerPrintsDll"),
                                         QLatin1String(kDefaultCaptureFingerPrintsDll));
        // A match needs 70 percent unless the setting says otherwise.
        const int percentage = dtmSharedINI->GetIntegerValue(
            QStringLiteral("Tarvex"), QStringLiteral("CaptureFingerPrintsMinPercentage"), 70);
        const QString officerNo = dtmAccess->GetLoginPERNO(t->xsTvxUserName);
        // Repeats for as long as the officer answers Yes; there is no limit on attempts.
        for (;;) {
            if (FingerPrintsMatched(MatchAllPrints(library, personNo, t->xsTvxNO, officerNo, percentage))) return true;
            const int answer = ui::MessageBox::ask(
                ui::BoxIcon::Question,
                QStringLiteral(
                    "A fingerprint was not matched.  Do you want to try again?  \r\n\r\nClick Yes to try "
                    "to match a fingerprint again.\r\nClick No to skip fingerprint matching and continue "
                    "release.\r\nClick Cancel to stop releasing the inmate."),
                {ui::Yes, ui::No, ui::Cancel}, ui::Yes, QStringLiteral("Confirm"));
            if (answer == ui::No) return true;
            // Cancel, like any answer other than Yes or No, stops the release.
            if (answer != ui::Yes) return false;
        }
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) +
                                QStringLiteral(" / Procedure : TfrmTvxInmRecView.VerifyReleasePrints"));
        // An error counts as a stop, so a failing reader or query does not pass for a skipped
        // check.
        return false;
    }
}
