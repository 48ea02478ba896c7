// A page drawn with its plain texts (on one line or wrapped) taken from the layout cache looks
// exactly as the painter draws it by itself: same glyphs at the same places, clipped where the
// painter clips.
#include "platform/report/Devices.h"
#include "platform/report/Document.h"
#include <QImage>
#include <gtest/gtest.h>

namespace {

report::DrawItem text(const QString &s, QRectF mm, int flags, QFont font = QFont(QStringLiteral("DejaVu Sans"), 9)) {
    report::DrawItem item;
    item.kind = report::DrawItem::Kind::Text;
    item.text = s;
    item.rect = mm;
    item.flags = flags;
    item.font = font;
    return item;
}

// Every kind of placement a report asks for, with texts that fit, overflow (and are clipped), carry
// blanks at either end, wrap in their box (in every alignment, beyond its foot, at a blank or
// anywhere), and texts the cache leaves to the painter (several lines, tabs).
report::Page samplePage() {
    report::Page page;
    QFont bold(QStringLiteral("DejaVu Sans"), 10);
    bold.setBold(true);
    QFont small(QStringLiteral("DejaVu Serif"), 7);
    small.setItalic(true);
    const QString long_ = QStringLiteral("POSSESSION OF A CONTROLLED SUBSTANCE WITH INTENT TO DISTRIBUTE");
    const QString agency = QStringLiteral("WESTBROOK COUNTY  SHERIFF'S OFFICE");
    const int wrap = Qt::TextWordWrap;
    const struct {
        QString s;
        int flags;
        double width;
        QFont font;
        double height = 5;
    } cases[] = {
        {QStringLiteral("DOE, JOHN A"), Qt::AlignLeft | Qt::AlignVCenter, 40, bold},
        {QStringLiteral("12/01/2026"), Qt::AlignRight | Qt::AlignVCenter, 40, small},
        {QStringLiteral("Page 3 of 768"), Qt::AlignHCenter | Qt::AlignTop, 40,
         QFont(QStringLiteral("DejaVu Sans"), 9)},
        {QStringLiteral("TOTAL BOND $1,250.00"), Qt::AlignHCenter | Qt::AlignBottom, 40, bold},
        {QStringLiteral("TRAILING   "), Qt::AlignRight | Qt::AlignTop, 40, small},
        {QStringLiteral("   LEADING"), Qt::AlignRight | Qt::AlignBottom, 40, bold},
        {QStringLiteral("R&D & SONS"), Qt::AlignLeft | Qt::AlignTop, 40, small},
        {long_, Qt::AlignLeft | Qt::AlignVCenter, 30, bold},
        {long_, Qt::AlignRight | Qt::AlignVCenter, 30, small},
        {long_, Qt::AlignHCenter | Qt::AlignVCenter, 30, QFont(QStringLiteral("DejaVu Sans"), 9)},
        {long_, Qt::AlignLeft | wrap, 30, small},
        {long_, Qt::AlignLeft | Qt::AlignTop | wrap, 30, bold, 20},
        {long_, Qt::AlignRight | Qt::AlignTop | wrap, 30, small, 20},
        {long_, Qt::AlignHCenter | Qt::AlignVCenter | wrap, 30, QFont(QStringLiteral("DejaVu Sans"), 9), 20},
        {agency, Qt::AlignLeft | Qt::AlignBottom | wrap, 25, small, 12},
        {agency, Qt::AlignRight | Qt::AlignVCenter | wrap, 25, bold, 6},
        {agency, Qt::AlignHCenter | Qt::AlignTop | wrap | Qt::TextDontClip, 25, small, 4},
        {QStringLiteral("HCSO26TVN000137HCSO26MNI000111"),
         Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, 20, small, 10},
        {QStringLiteral("HCSO26TVN000137HCSO26MNI000111 OVER"), Qt::AlignRight | Qt::AlignTop | wrap, 20,
         small, 10},
        {QStringLiteral("FITS"), Qt::AlignRight | Qt::AlignVCenter | wrap, 30, bold},
        {QStringLiteral("TWO\nLINES"), Qt::AlignLeft | Qt::AlignTop, 30, small},
        {QStringLiteral("TAB\tBED"), Qt::AlignLeft | Qt::AlignTop, 30, small},
        {QString(), Qt::AlignLeft, 30, small},
    };
    double y = 5;
    for (const auto &c : cases) {
        // Each twice: the second is drawn from the cache's earlier layout.
        page.items.push_back(text(c.s, QRectF(5, y, c.width, c.height), c.flags, c.font));
        page.items.push_back(text(c.s, QRectF(60, y + 0.3, c.width, c.height), c.flags, c.font));
        y += c.height + 4;
    }
    page.size = QSizeF(120, y);
    return page;
}

TEST(TextLayoutCache, DrawsWhatThePainterDraws) {
    const report::Page page = samplePage();
    for (const double dpi : {96.0, 300.0, 600.0}) {
        const QImage plain = report::pageImage(page, dpi);
        report::TextLayoutCache cache;
        EXPECT_TRUE(report::pageImage(page, dpi, &cache) == plain) << "first drawing at " << dpi << " dpi";
        // A later page of the same printout, drawn wholly from the cache.
        EXPECT_TRUE(report::pageImage(page, dpi, &cache) == plain) << "drawn again at " << dpi << " dpi";
    }
}

} // namespace
