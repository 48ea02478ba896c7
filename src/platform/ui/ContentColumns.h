#pragma once
// A grid's columns as wide as what they show. Sized once when a list opens, columns keep the
// widths of an empty list ("12/17/2026 ..." once a row is added) or of a fixed cap while room is
// free beside them. Here each column wants the width of its widest text in the rows and of its
// title, never less than its set width (the header's size hint); where the grid has room for all
// that, it gets it, and the fill column (the last unless told) takes what is left. Where it has
// not, the widest columns give way first, down to a common width, none below its set width; a
// grid whose set widths alone pass its width scrolls, each column capped at `kWideColumnCap`.
// Fitted again when rows come, change or go and when the grid is shown or resized. A cell's whole
// text stays in its tool tip (the model's).
//
//   auto *fit = new ui::ContentColumns(grid);   // lives as long as the grid
#include <QList>
#include <QObject>

class QTableView;

namespace ui {

// Widths for columns that want `want` pixels each and may not go below `least`, in `room` pixels,
// as described above (without the fill: the sum is at most `room` when the least widths fit).
QList<int> fitColumnWidths(const QList<int> &want, const QList<int> &least, int room);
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
