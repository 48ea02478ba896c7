#include "HousingGrid.h"
#include "platform/ui/DataSetModel.h"
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

QTableView *NewHousingGrid(QWidget *parent, const char *name, db::DataSet *dataSet,
                           const QList<THousingColumn> &columns) {
    auto *grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->verticalHeader()->hide();
    grid->setWordWrap(false);
    auto *model = new ui::DataSetModel(dataSet, grid);
    // A column is as wide as its characters, and never narrower than its title.
    const QFontMetrics fm = grid->fontMetrics();
    QList<ui::DataSetModel::Column> cols;
    for (const THousingColumn &c : columns) {
        const QString title = QString::fromLatin1(c.title);
        const int width = qMax(c.chars * fm.averageCharWidth(), fm.horizontalAdvance(title)) + 12;
        cols.append({QString::fromLatin1(c.field), title, width});
    }
    model->setColumns(cols);
    ui::linkView(grid, model);
    return grid;
}
