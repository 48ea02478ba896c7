#include "HousingGrid.h"
#include "platform/ui/DataSetModel.h"
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

QTableView *NewHousingGrid(QWidget *parent, const char *name, db::DataSet *dataSet,
                           const QList<THousingColumn> &columns) {
    auto *grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->verticalHeader()->hide();
    grid->setWordWrap(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    auto *model = new ui::DataSetModel(dataSet, grid);
    // A column holds its characters and never cuts its title, which the header draws in bold.
    const QFontMetrics fm = grid->fontMetrics();
    QFont bold = grid->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics hm(bold);
    QList<ui::DataSetModel::Column> cols;
    for (const THousingColumn &c : columns) {
        const QString title = QString::fromLatin1(c.title);
        const int width = qMax(c.chars * fm.averageCharWidth(), hm.horizontalAdvance(title) + 8) + 12;
        cols.append({QString::fromLatin1(c.field), title, width});
    }
    model->setColumns(cols);
    ui::linkView(grid, model);
    return grid;
}
