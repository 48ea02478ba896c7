#pragma once
// Yes/no cells drawn as a check box in the middle of the cell, in place of "True"/"False": the
// cells that answer a check state (ui::DataSetModel's yes/no fields) and those a grid marks
// itself. The box only shows the value; a click does not change it.
//
//   grid->setItemDelegate(new ui::FlagCellsDelegate(grid));
//   // or, in a grid's own delegate, after its colours are set in the option:
//   if (ui::paintFlagCell(painter, option)) return;
#include <QStyledItemDelegate>

namespace ui {

// Draws a box, ticked when `on`, in the middle of the cell of `option`.
void paintCheckBox(QPainter *painter, const QStyleOptionViewItem &option, bool on);

// Draws a cell whose option carries a check state (initStyleOption of a QStyledItemDelegate) as
// a centred box without text; false, drawing nothing, for any other cell.
bool paintFlagCell(QPainter *painter, const QStyleOptionViewItem &option);

// The standard cell drawing with yes/no cells as centred boxes.
class FlagCellsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

} // namespace ui
