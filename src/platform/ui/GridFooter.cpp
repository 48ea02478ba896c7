#include "GridFooter.h"
#include "GridCellColors.h"
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>
#include <algorithm>

namespace ui {

GridFooter::GridFooter(QTableView *view, QWidget *parent)
    : QWidget(parent ? parent : view->parentWidget()), m_view(view) {
    setObjectName(view->objectName() + QStringLiteral("Footer"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QHeaderView *h = view->horizontalHeader();
    auto repaint = [this] { update(); };
    connect(h, &QHeaderView::sectionResized, this, repaint);
    connect(h, &QHeaderView::sectionMoved, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

void GridFooter::setText(int column, const QString &text) {
    if (column < 0) return;
    m_texts.insert(column, text);
    update();
}

void GridFooter::clearTexts() {
    m_texts.clear();
    update();
}

void GridFooter::setColour(const QColor &colour) {
    m_colour = colour;
    update();
}

QColor GridFooter::background() const {
    return m_colour.isValid() ? m_colour : QToolTip::palette().color(QPalette::ToolTipBase);
}

QSize GridFooter::sizeHint() const {
    return {m_view->sizeHint().width(), fontMetrics().height() + 6};
}

void GridFooter::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QColor bg = background();
    p.fillRect(rect(), bg);
    p.setPen(readableOn(bg));
    // Under the view's viewport: the columns start where the viewport starts.
    const int left = mapFromGlobal(m_view->viewport()->mapToGlobal(QPoint(0, 0))).x();
    const QHeaderView *h = m_view->horizontalHeader();
    const auto shown = [&](auto it) { return !it.value().isEmpty() && !h->isSectionHidden(it.key()); };
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        if (!shown(it)) continue;
        // A text runs on under the columns after its own up to the next column with a text, so
        // that a total under a narrow column still shows whole.
        const int start = h->sectionViewportPosition(it.key());
        int end = std::max(width() - left, start + h->sectionSize(it.key()));
        for (auto other = m_texts.cbegin(); other != m_texts.cend(); ++other) {
            const int at = h->sectionViewportPosition(other.key());
            if (other != it && shown(other) && at > start) end = std::min(end, at);
        }
        const QRect cell(left + start + 3, 0, end - start - 6, height());
        p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, it.value());
    }
}

} // namespace ui
