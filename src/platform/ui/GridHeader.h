#pragma once
// The grids' horizontal header. Its titles sort on a click, as a view's own. Columns that the
// model puts under a group (ui::ColumnGroupRole, as "Inmate Name" over Last, First and Middle)
// have the group's title in a band above their own, across them all; the other titles take both
// lines beside the band, wrapped where their columns are narrower than them. A header without
// groups has one line; where it wraps titles (ui::ContentColumns has it wrap, as it narrows
// columns to their titles' wrapped widths when the grid lacks room) it has two while a title is
// wrapped.
//
//   grid->setHorizontalHeader(new ui::GridHeader(grid));   // before the model is set
#include <QHeaderView>
#include <QStringList>

namespace ui {

// The width a header section needs to show `title` (lines split at "\n") whole, bold as a chosen
// row's titles show, with the sort indicator's room where the header shows one.
int headerTitleWidth(const QHeaderView *header, const QString &title);

// The narrowest width that shows a section's title whole: a GridHeader's own answer (the title
// in two lines where it may wrap), else its title on one line.
int narrowestTitleWidth(const QHeaderView *header, int logicalIndex);
// Whether the header has two lines of titles whatever the widths: a GridHeader with groups.
bool hasTitleBand(const QHeaderView *header);
// The height a wrapped title would add to the header: a line's, where it has one line and wraps
// titles; else 0.
int addedTitleLineHeight(const QHeaderView *header);

class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(QWidget *parent);

    // The group the column stands under (empty: none), and its band: the group's title across its
    // columns, above their titles (in the header's coordinates; empty: no group).
    QString groupOf(int logicalIndex) const;
    QRect groupRect(int logicalIndex) const;
    // Titles of no group wrap to two lines where they do not fit their columns (off: only beside a
    // group band).
    void setWrapTitles(bool wrap);
    // The column's title in the lines it takes in a section `width` wide: two where it does not fit
    // on one and may wrap, else one.
    QStringList titleLines(int logicalIndex, int width) const;
    int narrowestTitleWidth(int logicalIndex) const;
    // Whether the titles take two lines: a group band, or a title wrapped in its column.
    bool twoLines() const;
    bool hasGroups() const;
    bool wrapsTitles() const { return m_wrap; }
    // The height of the second line of titles.
    int lineHeight() const;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QString titleOf(int logicalIndex) const;
    bool mayWrap(int logicalIndex) const;
    // The title split in two lines as evenly as its words allow (empty: a single word).
    QStringList wrapped(const QString &title) const;
    bool m_wrap = false;
    bool m_twoLines = false;
};

} // namespace ui
