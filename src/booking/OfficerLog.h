#pragma once
// Entries of the officer log (TVXLOG) that booking screens write: the watch suspensions, the
// consulate notifications and the watches the release closes.
#include <QVariant>

class QString;
namespace db {
class Connection;
}

// The dorm of a current booking's cell: TARVEX joined with the cell and the cell's dorm of the
// booking's facility. Both null when the booking has no such cell.
struct TOfficerLogDorm {
    QVariant Code, Desc;
};
TOfficerLogDorm BookingCellDorm(db::Connection &c, const QString &bookNo);
