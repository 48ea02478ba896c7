#pragma once
// Column titles that sort a grid's dataset on the server: a click sorts by that column, a second
// click on the same title reverses the order, and the header shows the direction. Named
// alternative definitions (AltSortDefs lines "Name=[Label] expression" or "Name=expression") sort
// by other expressions, and SecondarySortFields are appended to every order. Empty values come
// first in an ascending item and last in a descending one, on both backends.
#include <QObject>
#include <QStringList>
#include <functional>
#include <stdexcept>

class QAction;
class QActionGroup;
class QMenu;
class QTableView;
namespace db {
class DataSet;
}
namespace ui {
class DataSetModel;
}

// A column that cannot be sorted.
class EGridSorterError : public std::runtime_error {
public:
    explicit EGridSorterError(const QString &m) : std::runtime_error(m.toStdString()) {}
};

class TKvxGridSorter;
using TKvxGridSorterEvent = std::function<void(TKvxGridSorter *AGridSorter)>;

class TKvxGridSorter : public QObject {
    Q_OBJECT
public:
    // The grid's model must be a dataset grid model; the sorter takes over its title clicks.
    TKvxGridSorter(QObject *AOwner, QTableView *AGrid);

    QTableView *Grid() const { return FGrid; }
    db::DataSet *DataSet() const { return FDataSet; }
    bool SortDescending() const { return FSortDescending; }
    QString SortFieldName() const { return FSortFieldName; }
    QString SortFieldDisplayLabel() const { return FSortFieldDisplayLabel; }
    // The order as defined and directed; the dataset's ORDER BY adds where empty values go.
    QString SortExpression() const { return FSortExpression; }
    QStringList &AltSortDefs() { return FAltSortDefs; }
    QString SecondarySortFields;
    TKvxGridSorterEvent BeforeSort;
    TKvxGridSorterEvent AfterSort;

    // Sorts now; EGridSorterError for a column that cannot be sorted (nothing changes then).
    void SetSortOrder(const QString &ASortFieldName, bool ASortDescending);
    // A click on the title of that field; answers whether it sorted.
    bool TitleButtonClick(const QString &AFieldName);

private:
    QString altDefinition(const QString &name, bool *found) const;
    void showDirection();

    db::DataSet *FDataSet = nullptr;
    QTableView *FGrid = nullptr;
    ui::DataSetModel *FModel = nullptr;
    bool FSortDescending = false;
    QString FSortFieldName;
    QString FSortFieldDisplayLabel;
    QString FSortExpression;
    QStringList FAltSortDefs;
};

// The radio items of a "Sort" drop-down over a grid sorter: each item sorts by its column or named
// sort in its direction and is shown checked while the sorter's sort name (compared upper-cased)
// is one of the item's names; a sort by anything else leaves none checked.
class TKvxSortMenuItems : public QObject {
    Q_OBJECT
public:
    // Follows every sort of `sorter` (its AfterSort is chained).
    TKvxSortMenuItems(TKvxGridSorter *sorter, QMenu *menu);
    // `checkedFor` lists further sort names under which the item shows checked.
    QAction *Add(const char *name, const QString &caption, const QString &sortName, bool descending,
                 const QStringList &checkedFor = {});
    void ShowChecked();

private:
    TKvxGridSorter *m_sorter;
    QMenu *m_menu;
    QActionGroup *m_group;
    QList<QPair<QAction *, QStringList>> m_items; // item and its names, upper case
};

// ORDER BY items that sort a date and a time kept as texts in the site's short date and long time
// formats by the moment they name (year, month and day from their places in the text). A format
// whose parts have no fixed places sorts by the texts as they are.
QString TextMomentOrderBy(const QString &dateColumn, const QString &timeColumn);
