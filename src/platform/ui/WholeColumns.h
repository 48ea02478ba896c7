#pragma once
// Grids wider than their window: the column that starts inside the visible part and runs past its
// right edge is drawn blank, caption and cells, until scrolled to, so that no caption or value
// shows cut ("Sui" for "Suicidal?"). The grid keeps its scroll bar.
//
//   grid->setHorizontalHeader(new ui::WholeColumnsHeader(grid));
//   // in the grid's delegate, first thing in paint():
//   if (ui::paintCutCellBlank(painter, option)) return;
#include <QHeaderView>
#include <QStyledItemDelegate>

class QStyleOptionViewItem;

namespace ui {

// Whether a column at `section` (viewport coordinates) is cut by the right edge of a visible part
// `visibleWidth` wide; a column starting at the left edge is never left blank.
bool cutAtRightEdge(const QRect &section, int visibleWidth);

// Fills a cell cut by its view's right edge with the view's base colour; true when it did.
bool paintCutCellBlank(QPainter *painter, const QStyleOptionViewItem &option);

// A horizontal header whose titles sort, as a view's own, that leaves blank a cut column's title.
class WholeColumnsHeader : public QHeaderView {
public:
    explicit WholeColumnsHeader(QWidget *parent);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};

// The standard cell drawing, with a cut column's cells left blank.
class WholeColumnsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

} // namespace ui
