/*
 * Paints a yes/no cell in two passes: the style first draws the cell's background and selection
 * with text, icon and indicator stripped, then a check box goes over its middle. The delegate
 * fills a copy of the option from the index and leaves a cell without a check state to the
 * standard painting.
 */
#include "FlagCells.h"
#include <QApplication>
#include <QPainter>

namespace ui {

void paintCheckBox(QPainter *painter, const QStyleOptionViewItem &option, bool on) {
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionButton box;
    box.direction = option.direction;
    // The indicator's width serves for both sides, so the box is square whatever the cell's shape.
    const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, option.widget);
    box.rect = QRect(0, 0, side, side);
    box.rect.moveCenter(option.rect.center());
    // The box reads as a box on any cell colour: the grid's own palette, not the cell's.
    box.palette = option.widget ? option.widget->palette() : QApplication::palette();
    box.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
}

bool paintFlagCell(QPainter *painter, const QStyleOptionViewItem &option) {
    if (!option.features.testFlag(QStyleOptionViewItem::HasCheckIndicator)) return false;
    // The cell's background (colours, selection) without text or the style's own box at its left.
    QStyleOptionViewItem cell = option;
    cell.text.clear();
    cell.icon = QIcon();
    cell.features &= ~(QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay |
                       QStyleOptionViewItem::HasDecoration);
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);
    // Anything but Unchecked counts as on, so a partially checked cell shows a tick.
    paintCheckBox(painter, option, option.checkState != Qt::Unchecked);
    return true;
}

void FlagCellsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The base gets the untouched option because it runs initStyleOption on its own copy.
    if (!paintFlagCell(painter, opt)) QStyledItemDelegate::paint(painter, option, index);
}

} // namespace ui
