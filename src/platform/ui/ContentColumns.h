#pragma once
// A grid's columns as wide as what they show. Sized once when a list opens, columns keep the
// widths of an empty list ("12/17/2026 ..." once a row is added) or of a fixed cap while room is
// free beside them. Here each column wants the width of its widest text in the rows and of its
// title, and is set wider (its set width, the header's size hint) where the grid has room for
// that. Where the grid has room for what the columns want but not for their set widths, each
// gets what it wants and a like share of the rest; the fill column (the last unless told) takes
// what is left over. Where it has not, texts give way, the widest first, down to a common width;
// values shown whole (numbers, money, dates, yes/no: ui::WholeValuesRole) never give way, and no
// column goes below its title's width (wrapped in two lines where the header wraps titles: a
// ui::GridHeader is told to). A grid whose least widths alone pass its width scrolls, each
// column capped at `kWideColumnCap` unless its values are shown whole.
// Fitted again when rows come, change or go and when the grid is shown or resized. A cell's whole
// text stays in its tool tip (the model's).
//
//   auto *fit = new ui::ContentColumns(grid);   // lives as long as the grid
#include <QList>
#include <QObject>

class QTableView;

namespace ui {

// Widths for columns that may not go below `least` pixels each, want `want` and are set to `set`,
// in `room` pixels, as described above (without the fill: the sum is at most `room` when the
// least widths fit).
QList<int> fitColumnWidths(const QList<int> &want, const QList<int> &least, const QList<int> &set, int room);
inline constexpr int kWideColumnCap = 320;

class ContentColumns : public QObject {
    Q_OBJECT
public:
    explicit ContentColumns(QTableView *view);

    // The column that takes the room left over (-1: the last).
    void setFillColumn(int column);
    // Fits now (a visible grid; a hidden one fits when it is shown).
    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void later();
    QTableView *m_view;
    int m_fill = -1;
    bool m_pending = false;
    bool m_fitting = false;
};

} // namespace ui
