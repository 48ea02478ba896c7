#pragma once
// The main window's rosters and counts that run their statements on the booking module's scratch
// queries and print a layout of the jail report form. Each asks its prompts and questions, writes
// one audit row per print, and closes its query, frees its prompt and restores the cursor on every
// path; a failure is raised to the caller after that clean-up.
#include <QDate>
#include <QString>
#include <QTime>

namespace db {
class DataSet;
}

// The bookings whose booking date and time fall in a range: every booking of the days strictly
// between the two dates, those of the first day strictly after the start time and those of the
// last day strictly before the end time; within one day, strictly between the two times.
// `alias` prefixes the columns ("TVX." or empty). Its values: BindBookingWindow.
QString BookingWindowCondition(const QString &alias, bool sameDay);
void BindBookingWindow(db::DataSet &q, const QDate &startDate, const QTime &startTime, const QDate &endDate,
                       const QTime &endTime);

enum class TJailRosterStatus { Active, Inactive, Both };

// Reports › Inmate Rosters › By Facility › Active / Released.
void PrintFacilityRoster(bool released);
// Reports › Inmate Rosters › By Book Date › Active, Inactive or Both › Short.
void PrintBookDateShortRoster(TJailRosterStatus status);
// Reports › Inmates with Warrants; frees the report form when done.
void PrintWarrantRoster();
// Reports › Head Count › As of Now / Specify Date.
void PrintHeadCount(bool specifyDate);
// Reports › Inmate Count › Range of Date/Time and As of Date/Time.
void PrintInmateCountRange(TJailRosterStatus status);
void PrintInmateCountAsOf(TJailRosterStatus status);
