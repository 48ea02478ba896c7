#pragma once
// The colour rules of the record view's lists: each cell's brush, text colour and strike-out
// from the row's flags. An invalid colour keeps the grid's own.
#include "platform/ui/GridCellColors.h"

// Which list a generic grid shows; the kind chooses the rules.
enum class TRecGridKind { Plain, MedicalScreening, Movements, Property, Events, Visitors, Cases, Incidents };

using TRecCellColors = ui::GridCellColors;
using TRowValue = ui::GridRowValue;

// The generic rules of the grid frame (medical screenings, movements, property, events, visitors).
TRecCellColors GenericGridCellColors(TRecGridKind kind, const QString &column, const TRowValue &value);

// The record view's own rules. Cases: green/red satisfaction flags, red "no bond", and a sealed case
// drawn black on black (its "Sealed?" cell white on black) for a user without the view-sealed right.
TRecCellColors CasesCellColors(const QString &column, const TRowValue &value, bool canViewSealed);
// Events: the generic rules, and the event number yellow on an event recorded on this booking.
TRecCellColors EventsCellColors(const QString &column, const TRowValue &value);
// Incidents: aqua text on navy in the highlighted cell, else silver struck out when completed, else
// green.
TRecCellColors IncidentsCellColors(const TRowValue &value, bool highlighted);
