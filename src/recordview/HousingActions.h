#pragma once
// The record view's housing actions (assign, unassign, reserve and unreserve a cell) live in the
// housing subsystem above it; start-up registers them here. Until then the actions stay greyed.
#include <functional>

struct THousingActions {
    std::function<bool()> AssignCell;   // true when the booking was housed
    std::function<bool()> UnAssignCell; // true when a cell was given up
    // True when a reservation was made or given up.
    std::function<bool()> ReserveCell;
    std::function<bool()> UnreserveCell;
    std::function<bool()> ReserveCellAtFacility;
    std::function<void()> ShowWorkLog;  // the work log of the booking in use
};

void SetHousingActions(THousingActions actions);
const THousingActions &HousingActions();
