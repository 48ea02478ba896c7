#pragma once
// The housing steps of a release: the cell module lives in the housing subsystem above the booking
// module, so start-up registers them here. Every step runs on the connection it is given, inside
// the release's transaction, and raises its failures. Without a registration a booking with a
// cell, a reservation or property cannot be released (the release fails and leaves nothing).
#include <QString>
#include <functional>

namespace db {
class Connection;
}

struct TReleaseHousingLink {
    // The short cell and bed text of the booking's reservation (its UNIQUEKEY); empty without one.
    std::function<QString(const QString &bookKey)> ReservedCellAndBed;
    // Cancels the booking's reservation; true when there was one.
    std::function<bool(const QString &bookKey, db::Connection &c)> Unreserve;
    // One occupant less in the cell; the bed (a bed key, 0: none) available again.
    std::function<void(int cellKey, int bedKey, db::Connection &c)> LeaveCell;
    // Every unreleased property record of the booking released to the person with its items and
    // containers; false when another user holds them (the refusal has been told).
    std::function<bool(const QString &bookNo, const QString &personNo, const QString &officerName,
                       const QString &officerNo, const QString &releaseToName, db::Connection &c)>
        ReleaseProperty;
};

void SetReleaseHousingLink(TReleaseHousingLink link);
const TReleaseHousingLink &ReleaseHousingLink();
