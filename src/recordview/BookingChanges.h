#pragma once
// The record view's changes of the booking itself: its booking date and time, and its transfer to
// another facility. The transfer's cell assignment and keep-from update live in the housing
// subsystem above the record view; start-up registers them here (without them the transfer stays
// greyed).
#include <QDateTime>
#include <QString>
#include <functional>

struct TFacilityTransferLink {
    // The cell assignment in assign mode for the facility now in the booking module's context;
    // true when a cell was assigned.
    std::function<bool()> AssignCellForTransfer;
    // The keep-from rows naming the person show where the person is housed now.
    std::function<void(const QString &personNo, const QString &facility, const QString &cellText)>
        UpdateKeepFromListInmateCell;
};
void SetFacilityTransferLink(TFacilityTransferLink link);
const TFacilityTransferLink &FacilityTransferLink();

// The number of facilities configured (the transfer needs two).
int ConfiguredFacilityCount();

// The booking-date change's statements, in one transaction on the booking module's connection:
// the booking row, its first check-in (exactly one row) and the billing periods that started
// before the new moment (at most one). A failure rolls all of it back and is raised.
void ApplyBookingDate(const QDateTime &value);
