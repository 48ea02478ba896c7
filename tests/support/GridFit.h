#pragma once
// Whether a grid shows its texts whole: the columns whose widest text shown (a cell's, as the
// grid's delegate measures it) is wider than the column.
#include <QStringList>

class QTableView;

namespace tvxtest {

// The titles of the cut columns, each with its width and the width its text needs.
QStringList cutColumns(QTableView *grid);

} // namespace tvxtest
