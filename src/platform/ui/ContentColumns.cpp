#include "ContentColumns.h"
#include "DataSetModel.h"
#include "GridHeader.h"
#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <algorithm>

namespace ui {

QList<int> fitColumnWidths(const QList<int> &want, const QList<int> &least, const QList<int> &set, int room) {
    const int n = int(want.size());
    QList<int> lo(n), w(n), s(n);
    qint64 leastSum = 0, wantSum = 0, setSum = 0;
    int widest = 0;
    for (int i = 0; i < n; ++i) {
        lo[i] = std::max(0, least.value(i));
        w[i] = std::max(want[i], lo[i]);
        s[i] = std::max(set.value(i), w[i]);
        leastSum += lo[i];
        wantSum += w[i];
        setSum += s[i];
        widest = std::max(widest, w[i]);
    }
    if (setSum <= room) return s;
    if (wantSum <= room) {
        // What each wants, and of the rest a like share of what its set width would add.
        const qint64 spare = room - wantSum, missing = setSum - wantSum;
        for (int i = 0; i < n; ++i)
            w[i] += int((s[i] - w[i]) * spare / missing);
        return w;
    }
    if (leastSum >= room) {
        // The grid scrolls whatever is done: each column shows what it holds, within reason.
        for (int i = 0; i < n; ++i)
            s[i] = std::max(lo[i], std::min(s[i], kWideColumnCap));
        return s;
    }
    // The widest give way first: the largest common width that fits.
    const auto total = [&](int cap) {
        qint64 sum = 0;
        for (int i = 0; i < n; ++i)
            sum += std::max(lo[i], std::min(w[i], cap));
        return sum;
    };
    int a = 0, b = widest;
    while (a < b) {
        const int m = (a + b + 1) / 2;
        if (total(m) <= room)
            a = m;
        else
            b = m - 1;
    }
    for (int i = 0; i < n; ++i)
        w[i] = std::max(lo[i], std::min(w[i], a));
    return w;
}

ContentColumns::ContentColumns(QTableView *view) : QObject(view), m_view(view) {
    // The fill column takes the rest here, not the header.
    view->horizontalHeader()->setStretchLastSection(false);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A column narrowed to its title's wrapped width shows the title in two lines.
    if (auto *header = qobject_cast<GridHeader *>(view->horizontalHeader())) header->setWrapTitles(true);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    if (QAbstractItemModel *m = view->model()) {
        connect(m, &QAbstractItemModel::modelReset, this, &ContentColumns::later);
        connect(m, &QAbstractItemModel::layoutChanged, this, &ContentColumns::later);
        connect(m, &QAbstractItemModel::rowsInserted, this, &ContentColumns::later);
        connect(m, &QAbstractItemModel::rowsRemoved, this, &ContentColumns::later);
        connect(m, &QAbstractItemModel::dataChanged, this, &ContentColumns::later);
        connect(m, &QAbstractItemModel::headerDataChanged, this, &ContentColumns::later);
    }
    later();
}

void ContentColumns::setFillColumn(int column) {
    m_fill = column;
    later();
}

void ContentColumns::later() {
    if (m_pending) return;
    m_pending = true;
    // Once for a burst of changes (a row's fields set one by one).
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        fit();
    });
}

void ContentColumns::fit() {
    // A hidden grid is fitted when shown: its rows would all be measured, and its width is not
    // known yet.
    if (m_fitting || !m_view->model() || !m_view->isVisible()) return;
    QHeaderView *h = m_view->horizontalHeader();
    const int n = h->count();
    if (n == 0) return;
    m_fitting = true;
    // Titles stay on one line while the texts can give way to them (a header of one line keeps the
    // grid's rows); they wrap where the header has two lines anyway, or where nothing else fits.
    const QAbstractItemModel *model = m_view->model();
    const int room = m_view->viewport()->width();
    QList<int> content(n, 0), oneLine(n, 0), wrapped(n, 0), set(n, 0);
    QList<bool> whole(n, false);
    int fill = -1;
    for (int i = 0; i < n; ++i) {
        if (h->isSectionHidden(i)) continue;
        // The view's measure of its rows shown (public on the base class).
        content[i] = static_cast<const QAbstractItemView *>(m_view)->sizeHintForColumn(i);
        oneLine[i] = headerTitleWidth(h, model->headerData(i, Qt::Horizontal).toString());
        wrapped[i] = narrowestTitleWidth(h, i);
        // The header keeps no section narrower than its minimum.
        content[i] = std::max(content[i], h->minimumSectionSize());
        whole[i] = model->headerData(i, Qt::Horizontal, WholeValuesRole).toBool();
        set[i] = std::max(h->sectionSizeHint(i), oneLine[i]);
        if (m_fill < 0 || i == m_fill) fill = i;
    }
    QList<int> want(n, 0), least(n, 0);
    const auto measure = [&](const QList<int> &title) {
        qint64 sum = 0;
        for (int i = 0; i < n; ++i) {
            want[i] = std::max(title[i], content[i]);
            least[i] = whole[i] ? want[i] : title[i];
            sum += least[i];
        }
        return sum;
    };
    QList<int> widths;
    if (hasTitleBand(h) || measure(oneLine) > room) {
        measure(wrapped);
        widths = fitColumnWidths(want, least, set, room);
    } else {
        widths = fitColumnWidths(want, least, set, room);
        // A text cut while a title holds its column wide: the titles wrap, where the taller header
        // hides none of the rows.
        bool textCut = false;
        for (int i = 0; i < n; ++i)
            textCut = textCut || (!whole[i] && widths[i] < want[i]);
        const int added = addedTitleLineHeight(h);
        if (textCut && wrapped != oneLine &&
            m_view->verticalHeader()->length() + added <= m_view->viewport()->height()) {
            measure(wrapped);
            widths = fitColumnWidths(want, least, set, room);
        }
    }
    qint64 used = 0;
    for (int i = 0; i < n; ++i)
        if (!h->isSectionHidden(i)) used += widths[i];
    if (fill >= 0 && used < room) widths[fill] += int(room - used);
    for (int i = 0; i < n; ++i)
        if (!h->isSectionHidden(i) && h->sectionSize(i) != widths[i]) h->resizeSection(i, widths[i]);
    m_fitting = false;
}

bool ContentColumns::eventFilter(QObject *watched, QEvent *event) {
    if ((watched == m_view && event->type() == QEvent::Show) ||
        (watched == m_view->viewport() && event->type() == QEvent::Resize))
        later();
    return QObject::eventFilter(watched, event);
}

} // namespace ui
