// The main window's housing entries: the cell maintenance hold and the reserved cell listing.
#include "HousingWindows.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "frmTvxMainMenu.h"
#include "platform/ui/MessageBox.h"
#include <QAction>

// Call this once, after the actions exist: a second call would connect the handlers again, and one
// click would then run them twice.
void TfrmTvxMainMenu::connectHousingWindows() {
    auto *listing = findChild<QAction *>(QStringLiteral("miReservedCellListing"));
    LaterSubsystemActions.removeAll(actCellMaintenanceHold);
    LaterSubsystemActions.removeAll(listing);
    connect(actCellMaintenanceHold, &QAction::triggered, this,
            &TfrmTvxMainMenu::actCellMaintenanceHoldExecute);
    if (listing) connect(listing, &QAction::triggered, this, &TfrmTvxMainMenu::miReservedCellListingClick);
    updateHousingActions();
}

// The hold needs both a registered callback and the "FA" right; the listing needs only its
// callback. Nothing here watches either, so call this again after SetHousingWindows or a change of
// rights.
void TfrmTvxMainMenu::updateHousingActions() {
    actCellMaintenanceHold->setEnabled(HousingWindows().CellMaintenanceHold &&
                                       xsAccessToSetCellInMaintenance.trimmed().toUpper() ==
                                           QLatin1String("FA"));
    if (auto *listing = findChild<QAction *>(QStringLiteral("miReservedCellListing")))
        listing->setEnabled(bool(HousingWindows().ReservedCellListing));
}

void TfrmTvxMainMenu::actCellMaintenanceHoldExecute() {
    try {
        db::DataSet *faci = dtmJAILCFG->tblCFGFACI;
        if (!faci->isActive()) faci->open();
        // The callback takes no arguments. Before it runs, locate must have found the user's
        // facility in the configuration table, which stays open afterwards.
        if (faci->locate(QStringLiteral("FACILITYID"), dtmTarvex->xsFacilityID))
            HousingWindows().CellMaintenanceHold();
        else
            ui::MessageBox::message(QStringLiteral(
                "Facility was not found on the facility configuration. Please contact your Supervisor."));
    } catch (const std::exception &e) {
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TfrmTvxInmRecView.MaintenanceHold1Click"));
    }
}

void TfrmTvxMainMenu::miReservedCellListingClick() {
    try {
        // Calling an empty std::function throws std::bad_function_call, which the catch below
        // turns into a warning.
        HousingWindows().ReservedCellListing();
    } catch (const std::exception &e) {
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TfrmTvxMainMenu.miReservedCellListingClick"));
    }
    // The list is read again, also after a failure, keeping its row.
    try {
        // Has its own try block, so an error in the listing window cannot skip it and an error
        // here is reported separately. A closed list is left closed.
        if (dtmTarvex->qryTarvex_MainGrid->isActive()) ReopenKeepPosition(dtmTarvex->qryTarvex_MainGrid);
    } catch (const std::exception &e) {
        warn(e, "miReservedCellListingClick");
    }
}
