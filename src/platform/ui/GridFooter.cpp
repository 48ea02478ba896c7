#include "GridFooter.h"
#include "GridCellColors.h"
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>
#include <algorithm>
#include <limits>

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
    // Each text under its column, in column order; a text wider than its column runs on, and the
    // next one starts after it, so that every text shows whole (a total under a narrow column).
    QList<std::pair<int, QString>> texts;
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        if (!it.value().isEmpty() && !h->isSectionHidden(it.key()))
            texts.append({h->sectionViewportPosition(it.key()), it.value()});
    std::sort(texts.begin(), texts.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    const QFontMetrics fm = fontMetrics();
    int from = std::numeric_limits<int>::min();
    for (const auto &[at, text] : texts) {
        const int start = std::max(at, from);
        const int needs = fm.horizontalAdvance(text) + 6;
        p.drawText(QRect(left + start + 3, 0, needs, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        from = start + needs + 2 * fm.averageCharWidth();
    }
}

} // namespace ui
