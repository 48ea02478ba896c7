#pragma once
// The scalar server functions that statements call, on both backends: a C++ implementation on
// every SQLite session and a function in schema public of the PostgreSQL server database.
//
//   dbo.JustTheDate(d)          the date of d at midnight
//   dbo.JustTheTime(t)          the time of day of t on 1899-12-30 (the base date of time-only values),
//                               so two time parts compare by time of day alone
//   dbo.fnkvx_DateTime(d, t)    the date of d plus the time of day of t: the full moment
//   dbo.fnkvx_DaysConfined(b, e)  whole days from the date of b to the date of e (NULL: today),
//                               plus one: the days in jail of the booking lists
//   jail.dbo.fnkvx_MedScreeningDue(bookno, m)
//                               1 when the current booking, booked by m, has no medical screening
//                               record yet; else 0 (released and unknown bookings: 0)
//   KvxAdmin.dbo.fnkvx_GetUniqueID(NEWID())
//                               the UniqueKey of a GUID text, exactly as NewUniqueKey forms it
//                               (NULL for a text without exactly 32 hex digits)
//
// Adding date-times with "+" is not portable, so statements write
//   dbo.fnkvx_DateTime(RELDATE, RELTIME)
// in place of dbo.JustTheDate(RELDATE) + dbo.JustTheTime(RELTIME). All answer NULL
// for a NULL argument. On SQLite a date-time is "yyyy-MM-dd HH:mm:ss.zzz" text and the results
// are the same text; a value that does not read as a date-time answers NULL.
//
// The jail functions over later tables (reclassification, waiting list, fingerprint cases, cell
// description) are registered by the units that own those tables.
namespace db {
class Connection;
}

// Registers the functions with the data layer (idempotent). Call it before the first connection
// opens: SQLite sessions take the functions registered when they open; the site set-up creates
// the registered ones in PostgreSQL.
void RegisterServerFunctions();

// Registers them and (re)creates them in the PostgreSQL server database of `connection`
// (nothing to do on SQLite): brings an existing site's functions up to date.
void InstallServerFunctions(db::Connection &connection);
