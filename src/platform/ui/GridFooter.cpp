#include "GridFooter.h"
#include "GridCellColors.h"
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>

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
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        if (it.value().isEmpty() || h->isSectionHidden(it.key())) continue;
        const QRect cell(left + h->sectionViewportPosition(it.key()) + 3, 0, h->sectionSize(it.key()) - 6,
                         height());
        p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, it.value());
    }
}

} // namespace ui
