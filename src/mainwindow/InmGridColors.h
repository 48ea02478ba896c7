#pragma once
// The colour rules of the inmate grid: each cell's brush, font colour and style from the
// inmate's status flags.
#include "platform/ui/GridCellColors.h"

using TInmCellColors = ui::GridCellColors;

// The colour rules of the inmate grid for the cell of `fieldName` in a row whose values
// `value(name)` answers; `selected` tells whether the row is the selected one, whose text is drawn
// in the selection's colours (or, on a cell's own brush, in black or white).
TInmCellColors InmGridCellColors(const QString &fieldName, const ui::GridRowValue &value, bool selected);
