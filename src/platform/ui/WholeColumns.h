#pragma once
// Grids wider than their window: the column that starts inside the visible part and runs past its
// right edge is drawn blank, caption and cells, until scrolled to, so that no caption or value
// shows cut ("Sui" for "Suicidal?"). The grid keeps its scroll bar.
//
//   grid->setHorizontalHeader(new ui::WholeColumnsHeader(grid));
//   // in the grid's delegate, first thing in paint():
//   if (ui::paintCutCellBlank(painter, option)) return;
#include "FlagCells.h"
#include "GridHeader.h"

class QStyleOptionViewItem;

namespace ui {

// Whether a column at `section` (viewport coordinates) is cut by the right edge of a visible part
// `visibleWidth` wide; a column starting at the left edge is never left blank.
bool cutAtRightEdge(const QRect &section, int visibleWidth);

// Fills a cell cut by its view's right edge with the view's base colour; true when it did.
bool paintCutCellBlank(QPainter *painter, const QStyleOptionViewItem &option);

// A grid header (titles that sort, as a view's own, group titles above them) that leaves blank a
// cut column's titles.
class WholeColumnsHeader : public GridHeader {
public:
    explicit WholeColumnsHeader(QWidget *parent);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};

// The standard cell drawing (yes/no cells as boxes), with a cut column's cells left blank.
class WholeColumnsDelegate : public FlagCellsDelegate {
public:
    using FlagCellsDelegate::FlagCellsDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

} // namespace ui
