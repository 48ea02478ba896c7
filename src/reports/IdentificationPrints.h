#pragma once
// The identification printouts as the main window's Identification menu and the record view's
// Identifications submenu start them: arm bands or labels on a configured label stock and ID cards
// in a chosen template. Each asks what it needs, prints through its report module and writes the
// audit row of a print; nothing printed, no row.
#include <QString>

struct TKvxReportLaunchContext;

// Labels to skip (0 to 9, empty 0) and labels per inmate (empty 1), asked until valid; false when
// either question was cancelled.
bool AskLabelCounts(int &labelsToSkip, int &numLabels);

// Main window: the stock whose UniqueKey is `c.Key`; all present inmates of the facility or the
// selected booking (the main list's current row).
void PrintMainMenuArmBands(const TKvxReportLaunchContext &c);
// Record view: the stock whose UniqueKey is `c.Key`, else the stock at position `c.Option` of the
// configured list (the item's tag); the booking the record view shows.
void PrintRecordViewArmBand(const TKvxReportLaunchContext &c);

// Main window: a template, then all present inmates of the facility or the selected booking `c.Key`.
void PrintMainMenuIDCards(bool cardPrinter, const TKvxReportLaunchContext &c);
// Record view: a template, then the booking the record view shows.
void PrintRecordViewIDCard(bool cardPrinter, const TKvxReportLaunchContext &c);

// Count cards. Main window: all present inmates of the facility or the selected booking `c.Key`;
// record view: the booking it shows.
void PrintMainMenuCardCount(const TKvxReportLaunchContext &c);
void PrintRecordViewCardCount(const TKvxReportLaunchContext &c);
