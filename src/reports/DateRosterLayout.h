#pragma once
// The layout the rosters by booking date and by release date share: grouped by day, each booking
// with its cases and charges (or one line per booking in the short form).
#include <QString>

class TKvxReportModule;
namespace report {
class Pipeline;
class Report;
} // namespace report

struct DateRosterLayout {
    QString title;
    QString dayField;      // BOOKDATE / RELDATE
    QString dayCaption;    // "Book Date:" / "Release Date:"
    QString footerCaption; // "Inmates Booked:" / "Inmates Released:"
    int nameWidth = 24;
    bool withDOB = true;
    bool italicReleased = false; // names of rows whose IsActiveInmate is not 1
    bool withCases = true;       // false: one detail line per booking
    QString fromText, toText;    // the range as entered
    // An outer group around the days (the jurisdiction): its header caption and the footer's
    // count of the bookings (rows in the short form) listed in it.
    QString outerField, outerCaption, outerFooterCaption;
};

void BuildDateRosterLayout(TKvxReportModule &module, report::Report &rpt, report::Pipeline &pp,
                           const DateRosterLayout &options);
