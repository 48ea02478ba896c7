#pragma once
// The lists of the housing windows: a read-only grid over a dataset, whole rows selected, with
// the cell colours of its window's rules (status red, lime or silver, and so on), yes/no columns
// as check boxes and columns as wide as what they show (ui::ContentColumns).
#include "platform/ui/DataSetModel.h"
#include "platform/ui/GridCellColors.h"
#include <functional>

class QTableView;
class QWidget;

// The colours of one cell from its field name and the values of its row.
using THousingCellRule = std::function<ui::GridCellColors(const QString &field, const ui::GridRowValue &row)>;

// `followCurrentRow` false: the grid's selection is its own (marks), apart from the current row.
QTableView *NewHousingGrid(QWidget *parent, const char *name, db::DataSet *dataSet,
                           const QList<ui::DataSetModel::Column> &columns, THousingCellRule rule = {},
                           bool followCurrentRow = true);

// A plain list whose columns are sized in characters of the grid's font; columns of one group
// stand under its title.
struct THousingColumn {
    const char *field;
    const char *title;
    int chars;
    const char *group = nullptr;
};
QTableView *NewHousingGridInChars(QWidget *parent, const char *name, db::DataSet *dataSet,
                                  const QList<THousingColumn> &columns);

// A status cell as the housing lists paint it: the colour as brush, always bold.
ui::GridCellColors HousingStatusColors(const QColor &brush);

class QPushButton;

// The "Filter" menu button of the cell lists: "Show Allow Many", "Show Available Cells", "Show
// Full Cells", "Show All Cells". The chosen item is checked and `apply` receives its condition on
// the cell list (alias C; empty: all cells), SQL of this fixed list only.
QPushButton *NewCellFilterButton(QWidget *parent, std::function<void(const QString &condition)> apply);

// A right's level grants when it is "FA" (blanks and letter case aside).
bool FullAccess(const QString &level);

class QLabel;

// The cells of a dorm: the columns both cell lists show, `status` as their Status column, the
// custody level's name when `withCustodyLevel`, narrowed by `condition` (the filter menu's SQL).
QString DormCellsSql(const QString &status, bool withCustodyLevel, const QString &condition);
// The dorms of the current facility into `dorms`, on the first; the label names the facility.
void OpenFacilityDorms(db::DataSet *dorms, QLabel *label);
// The cells of the chosen dorm into `cells`, on the first; the label names the dorm.
void ReadDormCells(db::DataSet *dorms, db::DataSet *cells, QLabel *label);

// Keeps the program's facility while a housing window works in another one, and puts it back
// when it goes, whatever happened meanwhile.
class TKeepFacility {
public:
    TKeepFacility();
    ~TKeepFacility();
    TKeepFacility(const TKeepFacility &) = delete;
    TKeepFacility &operator=(const TKeepFacility &) = delete;

private:
    QString m_id, m_desc;
};

// The fields shown as a date and a short time on every opening of `dataSet`.
void ShowDateAndShortTime(db::DataSet *dataSet, const QStringList &fields);
