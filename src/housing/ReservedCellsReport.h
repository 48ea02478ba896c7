#pragma once
// "Reserved Cells Report": the chosen reservations with a blank column for the officer who
// completes each move and the time, printed from the reserved cell listing.
#include <QString>

namespace db {
class DataSet;
}

// Prints every row of `rows` (a reserved-cell listing with its columns) in the preview window.
void PrintReservedCellsReport(db::DataSet *rows, const QString &agencyName, const QString &userName);
