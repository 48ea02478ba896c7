#pragma once
// Generated demo data: persons of the name index and bookings of one facility, current and
// released, with their cases, charges and bonds, housed in the facility's cells and beds; most
// current bookings have had their intake medical screening (the newest and a few others are due).
// Every booking has the jurisdiction and inmate status the record view requires, with the billing
// period of that jurisdiction, and names officers of the employee list.
//
// The same seed and reference moment give the same rows, keys included (keys are made from GUIDs
// drawn from the seeded generator, the way the data layer makes them). Booking numbers have the
// layout of the numbering service, per booking year; the service's counters end at the highest
// number generated, so bookings made later continue after them. Dates are spread back from the
// reference moment: some bookings and releases fall in the last day, two days, week and two weeks,
// the rest over recent years.
#include <QDateTime>
#include <QString>

class QTextStream;
namespace db {
class Connection;
}

namespace demo {

struct DemoOptions {
    int currentBookings = 400;
    int releasedBookings = 3000;
    quint64 seed = 1;
    QDateTime now; // the reference moment; invalid: the current minute
};

// The split of a total count into current and released bookings that the set-up command uses.
DemoOptions optionsForTotal(int totalBookings, quint64 seed);

// Limits of one generated site.
constexpr int kMinBookings = 50;
constexpr int kMaxBookings = 300000; // the benchmark site holds 252,000

struct DemoCounts {
    int persons = 0;
    int current = 0;
    int checkedOut = 0;
    int weekenders = 0;
    int federal = 0;
    int otherJurisdiction = 0;
    int released = 0;
    int archived = 0;
    int cases = 0;
    int charges = 0;
    int screenings = 0; // intake medical screenings of current bookings
    int cells = 0;
    int beds = 0;
    QString facilityId;
    QString agency;
};

// Connection strings of the logical databases the generator writes.
struct DemoDatabases {
    QString jail;
    QString mni;
    QString cfg;
};

// Whether the jail database holds bookings, current or released: demo data goes only into a site
// without any.
bool holdsBookings(db::Connection &jail);

// Fills the site's databases. Refuses (db::Error) a site that holds bookings already, and counts
// outside kMinBookings..kMaxBookings in total. Everything is written in one transaction per
// database, so a failure leaves the site as it was. Progress lines go to `log` when given.
DemoCounts generateDemoData(const DemoDatabases &databases, const DemoOptions &options,
                            QTextStream *log = nullptr);

} // namespace demo
