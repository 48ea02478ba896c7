#pragma once
// The housing windows the main window opens (cell maintenance hold, reserved cell listing) belong
// to the housing subsystem above it; start-up registers them. Until then their entries stay greyed.
#include <functional>

struct THousingWindows {
    std::function<void()> CellMaintenanceHold;
    std::function<void()> ReservedCellListing;
};

void SetHousingWindows(THousingWindows windows);
const THousingWindows &HousingWindows();
