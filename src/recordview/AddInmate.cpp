// The record view's links to the person: adding the person to a new booking, viewing and
// re-reading the person's index record, and the fingerprint capture.
#include "booking/dtmJailMNI.h"
#include "booking/dtmTarvex.h"
#include "booking/utFingerPrintLib.h"
#include "booking/utKvxLinkDll.h"
#include "foundation/config/BookingIniProvider.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/frmJail_Progress.h"
#include "foundation/signin/dtmAccess.h"
#include "frmTvxInmRecView.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QLabel>
#include <QProgressBar>

namespace {

const char *const kProcessingText = "Please wait while processing information for new Inmate Record.";

// Calling this a second time doesn't stack windows: the window held in the shared pointer is
// deleted and a new one starts at 0. show() doesn't wait, so the caller goes on working behind it.
void showProgress() {
    delete std::exchange(frmJail_Progress, nullptr);
    frmJail_Progress = new TfrmJail_Progress();
    frmJail_Progress->lblProcess->setText(QLatin1String(kProcessingText));
    frmJail_Progress->prgJAIL->setRange(0, 100);
    frmJail_Progress->prgJAIL->setValue(0);
    frmJail_Progress->show();
}

// The pointer is nulled before the window is deleted, and deleting null does nothing. It can
// therefore run twice, or when no window was shown, as on the exit for a booking that already has
// a person.
void freeProgress() {
    delete std::exchange(frmJail_Progress, nullptr);
}

// Trimmed so that a column holding only blanks counts as empty in the KORVID and FNAME tests
// below.
QString rowText(db::DataSet *d, const char *name) {
    return CurrentRowText(d, name).trimmed();
}

// Without the shared settings module the caller's default is the answer, so the capture can still
// run.
QString tarvexSetting(const char *key, const QString &defaultValue) {
    return dtmSharedINI
               ? dtmSharedINI->GetStringValue(QStringLiteral("Tarvex"), QLatin1String(key), defaultValue)
               : defaultValue;
}

int tarvexNumber(const char *key, int defaultValue) {
    return dtmSharedINI
               ? dtmSharedINI->GetIntegerValue(QStringLiteral("Tarvex"), QLatin1String(key), defaultValue)
               : defaultValue;
}

// The capture-and-match library's call with the site's minimums; `flag` 1 while booking.
bool capturePrints(const QString &personNo, std::uint8_t flag) {
    // The person number is a parameter because during booking the row holds no person yet: the
    // capture comes before AppendInmateFromMNI. Settings are read again on each attempt; when
    // neither number is set, 10 and 70 are passed.
    TdtmTarvex *t = dtmTarvex;
    return FingerPrintsMatched(CaptureAndMatchAllPrints(
        tarvexSetting("CaptureFingerPrintsDll", QLatin1String(kDefaultCaptureFingerPrintsDll)), personNo,
        t->xsTvxNO, AccessGetLoginPERNO(t->xsTvxUserName),
        static_cast<std::uint16_t>(tarvexNumber("CaptureFingerPrintsMinToCapture", 10)),
        tarvexNumber("CaptureFingerPrintsMinPercentage", 70), flag));
}

} // namespace

// The checks run from cheap to costly: a booking already filled, the choice of person, already in
// jail, fingerprints, warrants. This method itself writes nothing to the booking row before
// AppendInmateFromMNI, so the exits above that call have nothing to undo. A new check belongs
// above it too.
void TfrmTvxInmRecView::acAddInmateExecute() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *row = t->tblTarvex;
    ui::setScreenCursor(Qt::WaitCursor);
    // Every end but the fingerprint Cancel and the warrant No writes the log row.
    auto logAndEnd = [t, row] {
        if (dtmMastCfg && !dtmMastCfg->tblEmpMast->isActive()) dtmMastCfg->tblEmpMast->open();
        // The row is read when the lambda runs, not when it is made. An exit before the append
        // logs the row as it stood, with a blank KORVID if none was assigned; the last call logs
        // the person just added.
        t->WriteTarvexTransLog(rowText(row, "BOOKNO"), rowText(row, "KORVID"), QString(),
                               QStringLiteral("Add Inmate From MNI"), QStringLiteral("MNI"), etAdd);
        freeProgress();
        ui::setScreenCursor(Qt::ArrowCursor);
    };
    auto stop = [] {
        freeProgress();
        ui::setScreenCursor(Qt::ArrowCursor);
    };
    try {
        // Either field is enough: a row with a blank KORVID but a first name filled in is still
        // refused.
        if (!rowText(row, "KORVID").isEmpty() || !rowText(row, "FNAME").isEmpty()) {
            ui::MessageBox::warning(QStringLiteral("An inmate is already assigned to this Booking Record."));
            logAndEnd();
            return;
        }
        QString chosen;
        CallMasterNameIndexLinked(QString(), t->xsTvxUserName, QStringLiteral("Tarvex Record"), false,
                                  chosen);
        ui::setScreenCursor(Qt::WaitCursor);
        // Shown only once the index call has returned, so it doesn't stand over the choosing of a
        // person.
        showProgress();
        chosen = chosen.trimmed();
        // The stand-in answers ERROR when the index cannot be searched: no person either.
        if (chosen.isEmpty() || chosen == QLatin1String("ERROR")) {
            logAndEnd();
            return;
        }
        if (t->ExistOnInmatesList(chosen)) {
            ui::MessageBox::warning(QStringLiteral("This person is already in jail."));
            logAndEnd();
            return;
        }
        // The officer is asked only where capture is switched on; otherwise booking goes straight
        // to the warrant check.
        if (FCaptureFingerPrints &&
            ui::MessageBox::confirm(QStringLiteral("Do you want to capture the inmate's fingerprint?"))) {
            // Each pass is one capture attempt. A miss answered Yes goes back to the loop
            // condition and captures again; No leaves the loop and books without prints; Cancel
            // leaves the method before anything is appended.
            while (!capturePrints(chosen, 1)) {
                const int again = ui::MessageBox::ask(
                    ui::BoxIcon::Question,
                    QStringLiteral("A fingerprint was not captured.  Do you want to try again?  \r\n\r\n"
                                   "Click Yes to try to capture a fingerprint again.\r\n"
                                   "Click No to skip fingerprint capture and continue booking.\r\n"
                                   "Click Cancel to stop booking the inmate."),
                    {ui::Yes, ui::No, ui::Cancel}, ui::Yes, QStringLiteral("Confirm"));
                if (again == ui::Yes) continue;
                if (again == ui::No) break;
                stop();
                return;
            }
        }
        // Asked before the append, so a No leaves the booking without a person. When dtmJailMNI is
        // null the warrant check is skipped and booking goes on.
        if (dtmJailMNI && dtmJailMNI->InmateHasWarrants(chosen) &&
            !ui::MessageBox::confirm(
                QStringLiteral("This inmate has pending warrants. Do you want to continue?"))) {
            stop();
            return;
        }
        if (!t->AppendInmateFromMNI(chosen)) {
            logAndEnd();
            return;
        }
        // These copies must be taken before the close below: the reopened statement finds the row
        // by the booking number and unique key held here, and the skills insert uses the key and
        // person number.
        t->xsTvxNO = rowText(row, "BOOKNO");
        t->xsTvxMNINO = rowText(row, "KORVID");
        t->xsInmateRecordUniqueKey = rowText(row, "UNIQUEKEY");
        // The row again as the booking statement reads it.
        t->tblTarvex->close();
        // `row` and tblTarvex are the same dataset, so the reads through `row` after the open see
        // the booking statement's columns.
        t->tblTarvex->setSql(TdtmTarvex::BookingRowSql());
        t->tblTarvex->setParam(QStringLiteral("BOOKNO"), t->xsTvxNO);
        t->tblTarvex->setParam(QStringLiteral("UNIQUEKEY"), t->xsInmateRecordUniqueKey);
        t->tblTarvex->open();
        t->xsInmateFullName = rowText(row, "FullName");
        // INS is written whether the answer is true or false, so a value brought in by the append
        // can't linger.
        const bool ice = t->IsICECountryCode(rowText(row, "INSCOUNTRYCODE"));
        row->edit();
        row->fieldByName(QStringLiteral("INS"))->setValue(ice);
        row->post();
        // Earlier bookings with skills A, B and B, C give three new rows: A, B and C. The new key
        // is made outside the DISTINCT on purpose: inside it, each row would differ by its key and
        // B would be inserted twice.
        if (BookingIniProvider::GetBringSkillsForward()) {
            // Each skill of the person's earlier bookings, once.
            t->dbJAIL->execute(
                QStringLiteral(
                    "INSERT INTO InmateSkillsXRef (UniqueKey, SkillFKey, InmateFKey) SELECT "
                    "KVXADMIN.dbo.fnkvx_GetUniqueID(NewId()), S.SkillFKey, :inmateKey FROM (SELECT "
                    "DISTINCT X.SkillFKey FROM InmateSkillsXRef X WHERE X.InmateFKey IN (SELECT H.UniqueKey "
                    "FROM TVXHISTO H WHERE H.KORVID = :korvId)) S"),
                {{QStringLiteral("inmateKey"), t->xsInmateRecordUniqueKey},
                 {QStringLiteral("korvId"), t->xsTvxMNINO}});
            LoadInmateSkills();
        }
        t->SynchInmateInfoForCommissaryVendor(t->xsTvxNO, t->xsTvxMNINO, false);
        freeProgress();
        showProgress();
        // Has to come before showMugShot, so that the picture is looked up after the image type
        // was set.
        if (t->HasMugShotButNotFrontal(t->xsTvxMNINO)) t->SetLatestMugShotImageType(t->xsTvxMNINO);
        showMugShot();
        UpdateCheckBoxesAndWarnignLights();
        t->UpdateTabsInmatesCountCaption(0); // a new booking is shown on the first tab
        ShowPublicRecordState();
        frmJail_Progress->StepIt();
        setWindowTitle(QStringLiteral("Inmate Record [Booking No # ") + t->xsTvxNO + QStringLiteral(" ]"));
        // Cleared only when all the steps above went through; an exception on the way leaves
        // insert mode on. acViewInmateExecute reads the flag to tell a booking still waiting for
        // its person.
        t->xbInsertMode = false;
        logAndEnd();
    } catch (const std::exception &e) {
        // The progress window and wait cursor go first, because the message box then waits for the
        // officer.
        freeProgress();
        t->qryGeneric->close();
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) +
                                QStringLiteral(" Error On: TfrmTvxInmRecView.acAddInmateExecute"));
    }
}

// Opens the index on the booking's person and afterwards copies the index data back into the
// booking. The log row is written even when there was no person to show.
void TfrmTvxInmRecView::acViewInmateExecute() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *row = t->tblTarvex;
    try {
        if (t->xbInsertMode && rowText(row, "KORVID").isEmpty()) {
            ui::MessageBox::message(
                QStringLiteral("No inmate has been assigned yet.  There is nothing to show."));
        } else {
            ui::setScreenCursor(Qt::WaitCursor);
            // Two datasets can be in play: the person and the final post belong to the table in
            // use, while the log row and the refresh use tblTarvex.
            db::DataSet *inUse = t->xsJailTableInUse ? t->xsJailTableInUse : row;
            const QString person = rowText(inUse, "KORVID");
            QString answer;
            CallMasterNameIndexLinked(person, t->xsTvxUserName, QStringLiteral("Tarvex Record"), false,
                                      answer);
            // The answer serves only to detect ERROR; the update goes by the number sent in. The
            // person is looked up again after the index window, so a number the index doesn't hold
            // changes nothing here.
            if (answer != QLatin1String("ERROR") && dtmJailMNI && dtmJailMNI->InmateIsInMNITable(person)) {
                t->UpdateInmateRecordWithMNIData(person, t->xbIsRelease, t->xbViewMode);
                if (!t->xbIsRelease && !t->xbViewMode) {
                    showMugShot();
                    UpdateCheckBoxesAndWarnignLights();
                }
                if (inUse->isEditing()) inUse->post();
            }
        }
        if (dtmMastCfg && !dtmMastCfg->tblEmpMast->isActive()) dtmMastCfg->tblEmpMast->open();
        t->WriteTarvexTransLog(rowText(row, "BOOKNO"), rowText(row, "KORVID"), QString(),
                               QStringLiteral("View Inmate MNI Record"), QStringLiteral("Tarvex"), etView);
        // Skipped while the row is being edited, so a re-read can't disturb changes not yet
        // posted.
        if (row->isActive() && !row->isEditing()) row->refresh();
        ui::setScreenCursor(Qt::ArrowCursor);
    } catch (const std::exception &e) {
        warn(e, "acViewInmateExecute");
    }
}

void TfrmTvxInmRecView::actFingerPrintInterfaceExecute() {
    TdtmTarvex *t = dtmTarvex;
    try {
        const QString personNo = rowText(t->tblTarvex, "KORVID");
        if (personNo.isEmpty()) {
            ui::MessageBox::warning(QStringLiteral("You must first link to a person in the MNI and enter the \r\n"
                                                   "following information:\r\n  Date of Birth\r\n  Name\r\n"
                                                   "  Gender\r\n  Race"));
            return;
        }
        // The library is handed only the booking and person numbers, so edits still held in memory
        // are stored first. They stay stored if the officer then answers No.
        for (db::DataSet *d : {t->tblTarvex, t->qryTvxHisto})
            if (d->isActive() && d->isEditing()) d->post();
        if (!ui::MessageBox::confirm(QStringLiteral("Access Fingerprint Interface?"))) return;
        LoadFingerPrintInterfaceDll(rowText(t->tblTarvex, "BOOKNO"), personNo);
        pgctrlInmateRecViewChange(); // the current tab's entry reads what the library changed
    } catch (const std::exception &e) {
        LogError(QStringLiteral("actFingerPrintExecute"),
                 messageOf(e) + QStringLiteral(" / Procedure : TfrmTvxInmRecView.actFingerPrintExecute"));
    }
}

// Capture outside booking: flag 0, a single attempt and no question about trying again.
void TfrmTvxInmRecView::actFingerPrintsExecute() {
    try {
        capturePrints(rowText(dtmTarvex->tblTarvex, "KORVID"), 0); // the answer is not used
    } catch (const std::exception &e) {
        warn(e, "actFingerPrintsExecute");
    }
}
