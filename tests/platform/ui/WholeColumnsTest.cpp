// A grid wider than its window leaves blank the column its right edge cuts; scrolled so that the
// column shows whole, its title and cells are drawn again whole, not only the strip scrolled in.
#include "platform/ui/WholeColumns.h"
#include <QEvent>
#include <QHeaderView>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// What a widget was asked to paint.
class PaintedRegion : public QObject {
public:
    explicit PaintedRegion(QWidget *w) : m_widget(w) { w->installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_widget && event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }

private:
    QWidget *m_widget;
};

TEST(WholeColumns, AColumnScrolledIntoViewIsDrawnWhole) {
    QStandardItemModel model(3, 4);
    model.setHorizontalHeaderLabels({"Charge #", "Description", "Public", "Exclude From LiveScan"});
    QTableView view;
    view.setHorizontalHeader(new ui::WholeColumnsHeader(&view));
    view.setItemDelegate(new ui::WholeColumnsDelegate(&view));
    view.setModel(&model);
    QHeaderView *h = view.horizontalHeader();
    h->setStretchLastSection(false);
    for (int i = 0; i < 4; ++i)
        h->resizeSection(i, 120);
    view.resize(430, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const int last = 3;
    // Cut by the right edge, by less than its width.
    ASSERT_GT(h->sectionViewportPosition(last), 0);
    ASSERT_GT(h->sectionViewportPosition(last) + h->sectionSize(last), view.viewport()->width());
    QScrollBar *bar = view.horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QTest::qWait(300); // the first paints done

    PaintedRegion header(h->viewport()), cells(view.viewport());
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const int x = h->sectionViewportPosition(last);
    ASSERT_LE(x + h->sectionSize(last), view.viewport()->width()) << "the column shows whole now";
    const QRect title(x, 0, h->sectionSize(last), h->height());
    EXPECT_TRUE((QRegion(title) - header.region).isEmpty())
        << "the title is drawn whole, not just the strip scrolled in";
    const QRect column(x, 0, h->sectionSize(last), view.rowHeight(0) * model.rowCount());
    EXPECT_TRUE((QRegion(column) - cells.region).isEmpty()) << "its cells are drawn whole";
}

} // namespace
