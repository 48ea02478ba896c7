#include "GridFit.h"
#include <QApplication>
#include <QHeaderView>
#include <QTableView>

namespace tvxtest {

QStringList cutColumns(QTableView *grid) {
    QApplication::processEvents(); // the grid's pending layout and fitting
    QStringList cut;
    const QHeaderView *h = grid->horizontalHeader();
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c)) continue;
        const int need = static_cast<const QAbstractItemView *>(grid)->sizeHintForColumn(c);
        if (need > grid->columnWidth(c))
            cut << QStringLiteral("%1 (%2 wide, needs %3)")
                       .arg(grid->model()->headerData(c, Qt::Horizontal).toString())
                       .arg(grid->columnWidth(c))
                       .arg(need);
    }
    return cut;
}

} // namespace tvxtest
