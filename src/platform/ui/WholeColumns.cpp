#include "WholeColumns.h"
#include <QAbstractScrollArea>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>

namespace ui {

bool cutAtRightEdge(const QRect &section, int visibleWidth) {
    return section.left() > 0 && section.right() >= visibleWidth;
}

bool paintCutCellBlank(QPainter *painter, const QStyleOptionViewItem &option) {
    const auto *view = qobject_cast<const QAbstractScrollArea *>(option.widget);
    if (!view || !cutAtRightEdge(option.rect, view->viewport()->width())) return false;
    painter->fillRect(option.rect, option.palette.base());
    return true;
}

WholeColumnsHeader::WholeColumnsHeader(QWidget *parent) : GridHeader(parent) {
    // A scroll repaints only the strip it brings in: a column left blank while cut would stay blank
    // beside it, or show a sliver of its title. Its title and cells are drawn again whole.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(parent))
        connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this, area] {
            viewport()->update();
            area->viewport()->update();
        });
}

void WholeColumnsHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    if (!cutAtRightEdge(rect, viewport()->width())) {
        GridHeader::paintSection(painter, rect, logicalIndex);
        return;
    }
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
}

void WholeColumnsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
    if (!paintCutCellBlank(painter, option)) FlagCellsDelegate::paint(painter, option, index);
}

} // namespace ui
