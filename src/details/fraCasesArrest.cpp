// The case record's arrest report import: the person's reports scanned, the import offered and
// run through the arrest reports window.
#include "booking/dtmTarvex.h"
#include "dtmJailArrest.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/forms/frmJail_Progress.h"
#include "fraCaseVictims.h"
#include "fraCases.h"
#include "frmTvxArrestReports.h"
#include "platform/ui/MessageBox.h"
#include "recordview/RecordViewRights.h"
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace {

// Sets the global pointer to null before the window is deleted, so a second call finds null and
// does nothing. CheckIfAnyArrestReport relies on this, as some of its paths close the window
// before a message and again at the end.
void closeProgress() {
    delete std::exchange(frmJail_Progress, nullptr);
}

} // namespace

// Without a shared INI the setting counts as 0, which leaves the import on. Both buttons must
// exist by now, and a second call would connect the slots again, so that one click ran them twice.
void TfraCases::setUpArrestActions() {
    xiImportOffenseChrgs = dtmSharedINI
                               ? dtmSharedINI->GetIntegerValue(QStringLiteral("Tarvex"),
                                                               QStringLiteral("ImportOffenseCharges"), 0)
                               : 0;
    btnImportArrestCharges->setVisible(xiImportOffenseChrgs == 0);
    connect(btnImportArrestCharges, &QPushButton::clicked, this, &TfraCases::importArrestCharges);
    connect(btnScanArrestReports, &QPushButton::clicked, this, &TfraCases::scanArrestReports);
}

// Both arrest buttons share these conditions: three rights, a booking that is neither a release
// nor in view mode, and a loaded arrest module.
bool TfraCases::arrestActionsAllowed() const {
    const TdtmTarvex &t = *dtmTarvex;
    return IsFull(t.xsAdd_EditCasesAccess) && IsFull(t.xsImportArrestChargesAccess) &&
           IsFull(t.xsTvxAccessLevel) && !t.xbIsRelease && !t.xbViewMode && dtmJailArrest;
}

void TfraCases::updateArrestActions() {
    const bool allowed = arrestActionsAllowed();
    // The import also needs reports found by the last scan. The scan button does not, since
    // scanning is how that flag gets set.
    btnImportArrestCharges->setEnabled(allowed && xiImportOffenseChrgs == 0 && xbInmateHaveArrestReports);
    btnScanArrestReports->setEnabled(allowed);
}

// Stores whether reports exist in xbInmateHaveArrestReports and then reruns the enabling rules,
// which read that flag.
void TfraCases::CheckIfAnyArrestReport(const QString &mode) {
    TdtmTarvex &t = *dtmTarvex;
    const bool asked = mode == QLatin1String("IN");
    try {
        if (asked) {
            frmJail_Progress = new TfrmJail_Progress(window());
            frmJail_Progress->lblProcess->setText(
                QStringLiteral("Please Wait While Scanning For Inmate") + t.xsTvxNO +
                QStringLiteral(" Arrest Reports. (This may take a while depending on network speed)"));
            frmJail_Progress->show();
            // Lets the progress window paint before the query below blocks the event loop.
            QCoreApplication::processEvents();
        }
        // Throwing here sends a missing module down the same path as a failed query: the window
        // closes and the user is told.
        if (!dtmJailArrest) throw db::Error(QStringLiteral("The arrest reports are not available."));
        TdtmJailArrest &a = *dtmJailArrest;
        a.OpenPersonReports(t.xsTvxMNINO);
        xbInmateHaveArrestReports = !a.qryArrest->isEmpty();
        if (xbInmateHaveArrestReports) {
            btnImportArrestCharges->setText(QStringLiteral("&Import Arrest Charges"));
            if (asked && xiImportOffenseChrgs == 0) {
                // The progress window has to go before the question opens, and the buttons are
                // updated so that they already match the scan result while the user decides.
                closeProgress();
                UpdateActions();
                if (ui::MessageBox::confirm(
                        QStringLiteral("           [") + QString::number(a.qryArrest->recordCount()) +
                        QStringLiteral("] Arrest Reports Found ! \r\n\r\nDo You Want To Select One "
                                       "Now For Importing ?")))
                    importArrestCharges();
                else
                    ui::MessageBox::information(QStringLiteral(
                        "You have selected not to import now. If you want to import later, you "
                        "\r\ncan press the [Import Arrest Reports] button'"));
            }
        } else {
            // A setting of 1 gives "N/A"; 0, or another value such as 2, gives "No Arrest
            // Charges".
            btnImportArrestCharges->setText(xiImportOffenseChrgs == 1 ? QStringLiteral("N/A")
                                                                      : QStringLiteral("No Arrest Charges"));
            if (asked && xiImportOffenseChrgs == 0) {
                closeProgress();
                ui::MessageBox::information(QStringLiteral("No Arrest Reports Found !"));
            }
        }
    } catch (const std::exception &e) {
        closeProgress();
        ui::MessageBox::warning(messageOf(e) +
                                QStringLiteral(" / procedure: TfraCases.CheckIfAnyArrestReport"));
    }
    // Reached with the window still open when a scan was asked for but the import is turned off,
    // because neither message branch ran.
    closeProgress();
    UpdateActions();
}

void TfraCases::scanArrestReports() {
    if (ui::MessageBox::confirm(QStringLiteral("Do you want to continue with arrest reports scanning?")))
        CheckIfAnyArrestReport(QStringLiteral("IN"));
}

void TfraCases::importArrestCharges() {
    TdtmTarvex &t = *dtmTarvex;
    try {
        // The case is saved before anything is imported into it; a disposition left unsaved stops
        // the import here.
        if (!SaveCaseRecord()) return;
        QString refusal;
        // A true result means the import may not go on. The refresh below runs either way.
        if (t.CaseCloseOrCancel(refusal)) {
            if (!refusal.isEmpty()) ui::MessageBox::warning(refusal); // a failure was shown already
        } else {
            ViewArrestReportsList();
        }
        // The import adds charges and victims to the case.
        RefreshCaseInfo();
        fraVictims->OpenForCase(t.xsTvxNO, t.xsTvxCASENO);
    } catch (const std::exception &e) {
        fail(e, "actImportArrestChargesExecute");
    }
    UpdateActions();
}
