/*
 * Measures, wraps and paints column titles, reading both title and group from the model's header
 * data each time they are needed. Measuring and painting share the same line-breaking, so a column
 * narrowed to its narrowest title width still shows the title whole. Whether a second line is
 * needed depends on the visible columns, their groups and their current widths; the size hint
 * works it out afresh, and a resize that changes the answer asks for a new layout.
 */
#include "GridHeader.h"
#include "DataSetModel.h"
#include <QPainter>
#include <QStyleOptionHeader>

namespace ui {

int headerTitleWidth(const QHeaderView *header, const QString &title) {
    QStyleOptionHeader opt;
    opt.initFrom(header);
    opt.orientation = header->orientation();
    opt.text = title;
    QFont bold = header->font();
    bold.setBold(true);
    // Set after initFrom, which fills in the metrics of the header's plain font.
    opt.fontMetrics = QFontMetrics(bold);
    QSize size = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header);
    // The option carries no sort indicator, so the style's size leaves its room out; it is added
    // here as a square of the title's height plus a margin.
    if (header->isSortIndicatorShown())
        size.rwidth() += size.height() + header->style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, header);
    return size.width();
}

int narrowestTitleWidth(const QHeaderView *header, int logicalIndex) {
    if (const auto *grid = qobject_cast<const GridHeader *>(header))
        return grid->narrowestTitleWidth(logicalIndex);
    return header->model()
               ? headerTitleWidth(header,
                                  header->model()->headerData(logicalIndex, header->orientation()).toString())
               : 0;
}

bool hasTitleBand(const QHeaderView *header) {
    const auto *grid = qobject_cast<const GridHeader *>(header);
    return grid && grid->hasGroups();
}

int addedTitleLineHeight(const QHeaderView *header) {
    const auto *grid = qobject_cast<const GridHeader *>(header);
    return grid && grid->wrapsTitles() && !grid->twoLines() ? grid->lineHeight() : 0;
}

GridHeader::GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    // A title that wraps, or unwraps, as its column is resized changes the header's height.
    connect(this, &QHeaderView::sectionResized, this, [this] {
        // m_twoLines only serves to notice a change, so a resize that leaves the line count alone
        // costs no new layout.
        if (twoLines() != m_twoLines) {
            m_twoLines = !m_twoLines;
            updateGeometry();
            viewport()->update();
        }
    });
}

QString GridHeader::titleOf(int logicalIndex) const {
    return model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
}

QString GridHeader::groupOf(int logicalIndex) const {
    return model() ? model()->headerData(logicalIndex, orientation(), ColumnGroupRole).toString() : QString();
}

// Tries a break at each space and keeps the one whose wider line is narrowest; on a tie the
// earlier break stays. If "Date / of Birth" measured 30 and 50, and "Date of / Birth" 45 and 35,
// the second would win, 45 against 50. A title with its own line break is not split again.
QStringList GridHeader::wrapped(const QString &title) const {
    if (title.contains(QLatin1Char('\n'))) return {};
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    QStringList best;
    int bestWidth = 0;
    for (qsizetype at = title.indexOf(QLatin1Char(' ')); at > 0;
         at = title.indexOf(QLatin1Char(' '), at + 1)) {
        const QString first = title.left(at).trimmed(), second = title.mid(at + 1).trimmed();
        if (first.isEmpty() || second.isEmpty()) continue;
        const int w = std::max(fm.horizontalAdvance(first), fm.horizontalAdvance(second));
        if (best.isEmpty() || w < bestWidth) {
            best = {first, second};
            bestWidth = w;
        }
    }
    return best;
}

void GridHeader::setWrapTitles(bool wrap) {
    m_wrap = wrap;
    updateGeometry();
    viewport()->update();
}

// Hidden columns do not count: hiding the last column that has a group takes the band away.
bool GridHeader::hasGroups() const {
    if (!model()) return false;
    for (int i = 0; i < count(); ++i)
        if (!isSectionHidden(i) && !groupOf(i).isEmpty()) return true;
    return false;
}

// A title under a group has only the line below the band, so it stays on one line.
bool GridHeader::mayWrap(int logicalIndex) const {
    return groupOf(logicalIndex).isEmpty() && (m_wrap || hasGroups());
}

QStringList GridHeader::titleLines(int logicalIndex, int width) const {
    const QString title = titleOf(logicalIndex);
    if (mayWrap(logicalIndex) && headerTitleWidth(this, title) > width) {
        const QStringList lines = wrapped(title);
        if (!lines.isEmpty()) return lines;
    }
    return {title};
}

int GridHeader::narrowestTitleWidth(int logicalIndex) const {
    const QString title = titleOf(logicalIndex);
    const QStringList lines = mayWrap(logicalIndex) ? wrapped(title) : QStringList();
    // Joined with a line break, the two lines are measured by the style as one title, as wide as
    // the wider line.
    return headerTitleWidth(this, lines.isEmpty() ? title : lines.join(QLatin1Char('\n')));
}

bool GridHeader::twoLines() const {
    if (hasGroups()) return true;
    if (!m_wrap || !model()) return false;
    for (int i = 0; i < count(); ++i)
        if (!isSectionHidden(i) && titleLines(i, sectionSize(i)).size() > 1) return true;
    return false;
}

int GridHeader::lineHeight() const {
    QFont bold = font();
    bold.setBold(true);
    return QFontMetrics(bold).lineSpacing() + 2;
}

QSize GridHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    if (twoLines()) size.rheight() += lineHeight();
    return size;
}

// Walks outwards from the column in visual order while the neighbours have the same group, so the
// band follows moved columns. With groups in the order A, A, B, A, the first two columns share one
// band and the last has its own.
QRect GridHeader::groupRect(int logicalIndex) const {
    const QString group = groupOf(logicalIndex);
    if (group.isEmpty()) return {};
    // The parameter hides the base's method of the same name, hence the qualified call.
    const auto at = [this](int visual) { return QHeaderView::logicalIndex(visual); };
    int first = visualIndex(logicalIndex), last = first;
    while (first > 0 && groupOf(at(first - 1)) == group)
        --first;
    while (last + 1 < count() && groupOf(at(last + 1)) == group)
        ++last;
    const int left = sectionViewportPosition(at(first));
    const int right = sectionViewportPosition(at(last)) + sectionSize(at(last));
    return QRect(left, 0, right - left, height() / 2);
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    if (!rect.isValid()) return;
    QStyleOptionHeaderV2 opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    const QString group = groupOf(logicalIndex);
    if (!group.isEmpty()) {
        // The band: the group's title across its columns, each section drawing its own part.
        QStyleOptionHeaderV2 band = opt;
        band.rect = groupRect(logicalIndex);
        band.text = group;
        band.textAlignment = Qt::AlignCenter;
        // The sort arrow and the pressed or hovered look belong to the column's own title, not to
        // the band it shares.
        band.sortIndicator = QStyleOptionHeader::None;
        band.position = QStyleOptionHeader::Middle;
        band.state &= ~(QStyle::State_Sunken | QStyle::State_MouseOver);
        painter->save();
        // The band is laid out at its full width for each section so that its title is centred
        // over the whole group; the clip keeps this section from painting over its neighbours.
        painter->setClipRect(rect, Qt::IntersectClip);
        style()->drawControl(QStyle::CE_Header, &band, painter, this);
        painter->restore();
        // QRect's bottom is its last row, hence the + 1: in a header 40 high the band covers rows
        // 0 to 19 and the title starts at 20.
        opt.rect.setTop(band.rect.bottom() + 1);
    } else {
        opt.text = titleLines(logicalIndex, rect.width()).join(QLatin1Char('\n'));
    }
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
}

} // namespace ui
