#pragma once
// Column titles that sort a grid's dataset on the server: a click sorts by that column, a second
// click on the same title reverses the order, and the header shows the direction. Named
// alternative definitions (AltSortDefs lines "Name=[Label] expression" or "Name=expression") sort
// by other expressions, and SecondarySortFields are appended to every order.
#include <QObject>
#include <QStringList>
#include <functional>
#include <stdexcept>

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
