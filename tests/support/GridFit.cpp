#include "GridFit.h"
#include "platform/ui/DataSetModel.h"
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QTableView>
#include <cstdlib>

namespace tvxtest {

namespace {

int needOf(QTableView *grid, int column) {
    return static_cast<const QAbstractItemView *>(grid)->sizeHintForColumn(column);
}

QString titleOf(QTableView *grid, int column) {
    return grid->model()->headerData(column, Qt::Horizontal).toString();
}

// The width a title needs in its section: its text bold (a chosen row's titles are) within the
// header's margins, on one line or, where the header has room for two, split at a space.
int titleNeed(QTableView *grid, int column) {
    const QHeaderView *h = grid->horizontalHeader();
    QFont bold = h->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int margins = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const QString title = titleOf(grid, column);
    int need = fm.horizontalAdvance(title);
    if (h->height() >= 2 * fm.height())
        for (qsizetype at = title.indexOf(' '); at > 0; at = title.indexOf(' ', at + 1))
            need = std::min(need, std::max(fm.horizontalAdvance(title.left(at)),
                                           fm.horizontalAdvance(title.mid(at + 1))));
    return need + margins;
}

bool shownWhole(QTableView *grid, int column) {
    const auto *model = qobject_cast<const ui::DataSetModel *>(grid->model());
    const db::Field *f = model ? model->fieldAt(column) : nullptr;
    return f && ui::showsWhole(f->type());
}

int difference(const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

QStringList cutColumns(QTableView *grid) {
    QApplication::processEvents(); // the grid's pending layout and fitting
    QStringList cut;
    const QHeaderView *h = grid->horizontalHeader();
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c)) continue;
        const int need = needOf(grid, c);
        if (need > grid->columnWidth(c))
            cut << QStringLiteral("%1 (%2 wide, needs %3)")
                       .arg(titleOf(grid, c))
                       .arg(grid->columnWidth(c))
                       .arg(need);
    }
    return cut;
}

QStringList fitFaults(QTableView *grid) {
    // The grid's pending layout and fitting, and again after a header that changed its height.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    QStringList faults;
    const QHeaderView *h = grid->horizontalHeader();
    bool textCut = false;
    int least = 0; // the values shown whole and every title
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c)) continue;
        if (needOf(grid, c) > grid->columnWidth(c)) textCut = true;
        least += std::max(titleNeed(grid, c), shownWhole(grid, c) ? needOf(grid, c) : 0);
    }
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c)) continue;
        const int width = grid->columnWidth(c), need = needOf(grid, c), title = titleNeed(grid, c);
        if (shownWhole(grid, c) && need > width)
            faults << QStringLiteral("%1: value cut (%2 wide, needs %3)")
                          .arg(titleOf(grid, c))
                          .arg(width)
                          .arg(need);
        if (title > width)
            faults << QStringLiteral("%1: title cut (%2 wide, needs %3)")
                          .arg(titleOf(grid, c))
                          .arg(width)
                          .arg(title);
        // The room the header's frame of a section takes beside its title.
        if (textCut && width > std::max(need, title) + 8)
            faults << QStringLiteral("%1: %2 wide for %3 while a text is cut")
                          .arg(titleOf(grid, c))
                          .arg(width)
                          .arg(std::max(need, title));
    }
    // A grid too narrow for those scrolls; any other keeps its columns within its width.
    if (h->length() > grid->viewport()->width() && least <= grid->viewport()->width())
        faults << QStringLiteral("columns %1 wide in %2").arg(h->length()).arg(grid->viewport()->width());
    return faults;
}

QStringList yesNoCells(QTableView *grid, int column) {
    QStringList out;
    QAbstractItemModel *m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        const QModelIndex index = m->index(r, column);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            out << QStringLiteral("text: ") + text;
            continue;
        }
        grid->scrollTo(index);
        QApplication::processEvents();
        const QImage image = grid->viewport()->grab(grid->visualRect(index)).toImage();
        // What differs from the cell's background, and where.
        const QColor back = image.pixelColor(1, 1);
        QRect drawn;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (difference(image.pixelColor(x, y), back) > 90) drawn |= QRect(x, y, 1, 1);
        const QVariant state = index.data(Qt::CheckStateRole);
        if (drawn.isEmpty())
            out << QStringLiteral("blank");
        else if (!state.isValid() || std::abs(drawn.center().x() - image.width() / 2) > 2)
            out << QStringLiteral("box off-centre");
        else
            out << (state.toInt() == Qt::Unchecked ? QStringLiteral("box off") : QStringLiteral("box on"));
    }
    return out;
}

QString titleBandFault(QTableView *grid, int first, int last) {
    QApplication::processEvents();
    QHeaderView *h = grid->horizontalHeader();
    QFont bold = h->font();
    bold.setBold(true);
    if (h->height() < 2 * QFontMetrics(bold).height()) return QStringLiteral("the header has one line");
    const QImage image = h->viewport()->grab().toImage();
    const int start = h->sectionViewportPosition(first);
    const int end = h->sectionViewportPosition(last) + h->sectionSize(last);
    // The band's title: text (far from the band's shade) in the upper line.
    QRect text;
    for (int y = 0; y < h->height() / 2; ++y) {
        const QColor back = image.pixelColor(start + 2, y);
        for (int x = start + 2; x < end - 2; ++x)
            if (difference(image.pixelColor(x, y), back) > 200) text |= QRect(x, y, 1, 1);
    }
    if (text.width() < 10) return QStringLiteral("the band has no title");
    // A section's divider at a boundary, in a line: its edge differs from what is just left of it.
    const auto divided = [&](int boundary, int y) {
        return difference(image.pixelColor(boundary - 1, y), image.pixelColor(boundary - 4, y)) > 20 ||
               difference(image.pixelColor(boundary, y), image.pixelColor(boundary - 4, y)) > 20;
    };
    const int upper = h->height() / 4, lower = h->height() * 3 / 4;
    for (int c = first; c < last; ++c) {
        const int boundary = h->sectionViewportPosition(c) + h->sectionSize(c);
        // The title running across the boundary shows the line unbroken there.
        if (boundary < text.left() - 2 || boundary > text.right() + 2) {
            if (divided(boundary, upper))
                return QStringLiteral("the upper line is divided after %1").arg(titleOf(grid, c));
        }
        if (!divided(boundary, lower))
            return QStringLiteral("the titles below are not divided after %1").arg(titleOf(grid, c));
    }
    if (first > 0 && !divided(start, upper))
        return QStringLiteral("the band starts before %1").arg(titleOf(grid, first));
    if (last + 1 < h->count() && !divided(end, upper))
        return QStringLiteral("the band runs on past %1").arg(titleOf(grid, last));
    return {};
}

} // namespace tvxtest
