#pragma once
// Arrest reports of the demo site's arrest database for a few current bookings' persons, so that
// the case record's arrest import has reports to offer: a finished report with charges, bond and
// a victim for each, and for some a served or unserved warrant and a report still being written.
// A person with an unserved warrant has the active-warrant flag of the name index, so the warrant
// roster lists him and his release and check-out warn of it.
namespace db {
class Connection;
}

namespace demo {

// Writes through the jail connection (the arrest tables by their database name), inside the
// caller's transaction; the same bookings give the same rows, keys included. Answers the number
// of reports written.
int writeDemoArrestReports(db::Connection &jail);

} // namespace demo
