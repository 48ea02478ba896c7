#include "ContentColumns.h"
#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <algorithm>

namespace ui {

QList<int> fitColumnWidths(const QList<int> &want, const QList<int> &least, int room) {
    const int n = int(want.size());
    QList<int> w(n), lo(n);
    qint64 wanted = 0, leastSum = 0;
    int widest = 0;
    for (int i = 0; i < n; ++i) {
        lo[i] = std::max(0, least.value(i));
        w[i] = std::max(want[i], lo[i]);
        wanted += w[i];
        leastSum += lo[i];
        widest = std::max(widest, w[i]);
    }
    if (wanted <= room) return w;
    if (leastSum >= room) {
        // The grid scrolls whatever is done: each column shows what it holds, within reason.
        for (int i = 0; i < n; ++i)
            w[i] = std::max(lo[i], std::min(w[i], kWideColumnCap));
        return w;
    }
    // The widest give way first: the largest common width that fits.
    const auto total = [&](int cap) {
        qint64 s = 0;
        for (int i = 0; i < n; ++i)
            s += std::max(lo[i], std::min(w[i], cap));
        return s;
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
    QList<int> want(n, 0), least(n, 0);
    int fill = -1;
    for (int i = 0; i < n; ++i) {
        if (h->isSectionHidden(i)) continue;
        least[i] = h->sectionSizeHint(i);
        // The view's measure of its rows shown (public on the base class).
        want[i] = std::max(least[i], static_cast<const QAbstractItemView *>(m_view)->sizeHintForColumn(i));
        if (m_fill < 0 || i == m_fill) fill = i;
    }
    const int room = m_view->viewport()->width();
    QList<int> widths = fitColumnWidths(want, least, room);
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
