#pragma once
// The lists of the housing windows: a read-only grid over a dataset, whole rows selected, with
// the cell colours of its window's rules (status red, lime or silver, and so on).
#include "platform/ui/DataSetModel.h"
#include "platform/ui/GridCellColors.h"
#include <functional>

class QTableView;
class QWidget;

// The colours of one cell from its field name and the values of its row.
using THousingCellRule = std::function<ui::GridCellColors(const QString &field, const ui::GridRowValue &row)>;

QTableView *NewHousingGrid(QWidget *parent, const char *name, db::DataSet *dataSet,
                           const QList<ui::DataSetModel::Column> &columns, THousingCellRule rule = {});

// A status cell as the housing lists paint it: the colour as brush, always bold.
ui::GridCellColors HousingStatusColors(const QColor &brush);

class QPushButton;

// The "Filter" menu button of the cell lists: "Show Allow Many", "Show Available Cells", "Show
// Full Cells", "Show All Cells". The chosen item is checked and `apply` receives its condition on
// the cell list (alias C; empty: all cells), SQL of this fixed list only.
QPushButton *NewCellFilterButton(QWidget *parent, std::function<void(const QString &condition)> apply);

// A right's level grants when it is "FA" (blanks and letter case aside).
bool FullAccess(const QString &level);
