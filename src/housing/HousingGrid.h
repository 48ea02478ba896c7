#pragma once
// A read-only grid of the housing windows over a dataset, its columns sized in characters.
class QTableView;
class QWidget;
class QString;
namespace db {
class DataSet;
}
#include <QList>

struct THousingColumn {
    const char *field;
    const char *title;
    int chars;
};

QTableView *NewHousingGrid(QWidget *parent, const char *name, db::DataSet *dataSet,
                           const QList<THousingColumn> &columns);
