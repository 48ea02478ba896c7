#pragma once
// How the main window's tab, time window, archive boxes and facility become the inmate list's
// query: the table, the extra columns and the tab condition that fill the list's macros
// (&TableName, &ScreeningDue, &AdditionalFields, &UserFilter), with every value bound as a
// parameter.
#include "platform/db/Params.h"
#include <QDateTime>
#include <QString>

namespace db {
class DataSet;
}

// The five tabs of the inmate list.
enum TInmateTab {
    itAllInmates = 0,
    itWeekenders = 1,
    itFederal = 2,
    itOtherJurisdictions = 3,
    itReleased = 4
};
// The time window's items: the last 24 hours, 48 hours, 7 days, 14 days, or everything.
inline constexpr int kTimeWindowAll = 4;
// Released bookings are listed at most this many at a time.
inline constexpr int kReleasedListLimit = 1000;

struct TInmateListQuery {
    QString TableName;        // "Tarvex" or "TvxHisto"
    QString ScreeningDue;     // the medical-screening-due column, ending in ","
    QString AdditionalFields; // the confinement-days column, ending in ", "
    QString UserFilter;       // the tab condition, starting with " AND "
    db::Params Params;        // the values UserFilter binds
    int ResultsLimit = 0;     // 0: no limit
};

struct TInmateListChoice {
    int Tab = itAllInmates;
    int TimeWindowItem = 0;
    bool ShowArchived = false;   // "Show Archived" (released tab)
    bool ShowArchUnArch = false; // "Show Archived/UnArchived" (released tab)
    QString FacilityID;
    QString AgencyAbbrev; // the agency's own jurisdiction code (other-jurisdictions tab)
    QDateTime Now;        // the moment the time window counts back from
};

// Days the time window item reaches back; 0 for "All".
int TimeWindowDays(int item);
TInmateListQuery BuildInmateListQuery(const TInmateListChoice &choice);
// Puts the query's macros and parameter values into the list dataset (closed by the caller).
void ApplyInmateListQuery(db::DataSet &list, const TInmateListQuery &query);
// Runs the current bookings' list statement of `list` once for the facility on a dataset of its
// own and forgets the rows: a new server session's first run of it reads every page it needs for
// the first time, and this lets that happen while the officer is not waiting for the list.
void RunInmateListOnce(const db::DataSet &list, const QString &facilityID);
