#pragma once
// Whether a grid shows its texts whole: the columns whose widest text shown (a cell's, as the
// grid's delegate measures it) is wider than the column.
#include <QStringList>

class QTableView;

namespace tvxtest {

// The titles of the cut columns, each with its width and the width its text needs.
QStringList cutColumns(QTableView *grid);

// What a grid over a dataset shows badly for the room it has, each naming its column: a value of a
// number, money, date or yes/no field cut; a title cut (in two lines where the header has two);
// while a text is cut, a column wider than its widest value and its title; columns that end past
// the grid's edge where those values and titles would fit in it.
QStringList fitFaults(QTableView *grid);

// How each row's cell of a yes/no column shows: "box on" or "box off" for a box in the middle of
// the cell, else what it shows instead ("text: True", "box off-centre", "blank").
QStringList yesNoCells(QTableView *grid, int column);

// Whether the columns first..last stand under one title band: a header of two lines whose upper
// line runs across them unbroken while their titles below are divided. Empty when they do, else
// what is wrong.
QString titleBandFault(QTableView *grid, int first, int last);

} // namespace tvxtest
