/*
 * Draws a page's items, whose rectangles are in millimetres, onto a painter at a given resolution.
 * Plain text can go through a cache of QTextLayouts: a text is laid out once per font (and per
 * width when it wraps), always left-aligned, and the item's flags shift the result into its
 * rectangle on each draw. That arithmetic stands in for QPainter::drawText, so text or flags it
 * does not cover go to drawText itself. The item loop carries font and pen over from one item to
 * the next, so a case that changes them affects the items after it.
 */
#include "Document.h"
#include "Report.h"
#include "TextLines.h"
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace report {

// Decides whether the cached path may replace drawText. Empty text, right-to-left layout,
// wrapping, justification, mnemonics, tabs and decorated fonts are refused; a refusal only costs
// speed, since the caller then uses drawText.
bool singleLine(const QFont &f, Qt::LayoutDirection direction, const QString &text, int flags) {
    if (text.isEmpty() || direction == Qt::RightToLeft) return false;
    if (flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::AlignJustify | Qt::TextShowMnemonic |
                 Qt::TextHideMnemonic | Qt::TextExpandTabs | Qt::TextJustificationForced | Qt::AlignAbsolute |
                 Qt::TextForceRightToLeft))
        return false;
    if (f.underline() || f.overline() || f.strikeOut()) return false;
    // Right-to-left scripts (and everything after them in Unicode) are not laid out here.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Below 0x20 lie the tab and the line breaks, so accepted text is one paragraph. The upper
        // bound also refuses surrogates, and with them every character outside the basic plane.
        if (u < 0x20 || u == 0x9c || u >= 0x0590) return false;
    }
    return true;
}

// The layout knows nothing of the target rectangle: it sits at the origin and place() supplies the
// offset, so one layout serves any rectangle and alignment.
LaidOutLine layOutLine(const QFont &font, Qt::LayoutDirection direction, const QString &text, bool keep) {
    LaidOutLine l;
    l.layout = std::make_shared<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    l.layout->setTextOption(option);
    // Shaped glyphs are held after endLayout only for a layout that will be drawn again; otherwise
    // they would be memory spent for one use.
    l.layout->setCacheEnabled(keep);
    l.layout->beginLayout();
    QTextLine line = l.layout->createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    l.layout->endLayout();
    l.width = line.naturalTextWidth();
    l.advance = line.horizontalAdvance();
    l.height = line.ascent() + line.descent();
    return l;
}

namespace {

// A long printout's distinct texts are a few tens of thousands; beyond that the cache starts again
// rather than grow without end.
void makeRoom(TextLayoutCache::Data &cache) {
    // The count covers both maps together. Clearing destroys the layouts, so a reference handed
    // out earlier dies here.
    if (cache.count < 50000) return;
    cache.lines.clear();
    cache.wrapped.clear();
    cache.count = 0;
}

} // namespace

// The reference holds only until the next lookup, which may clear the cache or rehash it; draw
// from it at once.
const LaidOutLine &laidOut(TextLayoutCache::Data &cache, const QFont &font, Qt::LayoutDirection direction,
                           const QString &text) {
    // Must come before the map for the font is fetched: clearing afterwards would leave byText
    // dangling.
    makeRoom(cache);
    QHash<QString, LaidOutLine> &byText = cache.lines[font];
    auto it = byText.find(text);
    if (it != byText.end()) return *it;
    ++cache.count;
    return *byText.insert(text, layOutLine(font, direction, text, true));
}

LinePlacement place(const LaidOutLine &l, const QRectF &r, int flags) {
    double yoff = 0, xoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - l.height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - l.height) / 2;
    if (flags & Qt::AlignRight)
        xoff = r.width() - l.width;
    else if (flags & Qt::AlignHCenter)
        xoff = (r.width() - l.width) / 2;
    LinePlacement out;
    // Clipping is asked for only when the text sticks out, which saves the painter a state change
    // on the others. Text 120 wide, right-aligned in 100, starts at -20 and is clipped.
    out.clip = !(flags & Qt::TextDontClip) && !r.contains(QRectF(r.x() + xoff, r.y() + yoff, l.width, l.height));
    // The overflow test above used the natural width; the drawing position uses the advance, which
    // can differ from it, for example by trailing spaces. Hence the second computation of xoff.
    if (flags & Qt::AlignRight)
        xoff = r.width() - l.advance;
    else if (flags & Qt::AlignHCenter)
        xoff = (r.width() - l.advance) / 2;
    else
        xoff = 0;
    out.origin = QPointF(r.x() + xoff, r.y() + yoff);
    return out;
}

// Breaks the text at the given width and records for each line its bottom, width and advance, so
// that placing it later needs no new layout.
LaidOutText layOutWrapped(const QFont &font, Qt::LayoutDirection direction, const QString &text, double width,
                          int flags, bool keep) {
    LaidOutText t;
    t.layout = std::make_shared<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft); // each line is placed by the flags afterwards
    option.setWrapMode((flags & Qt::TextWrapAnywhere) ? QTextOption::WrapAnywhere : QTextOption::WordWrap);
    t.layout->setTextOption(option);
    t.layout->setCacheEnabled(keep);
    const double leading = QFontMetricsF(font).leading();
    double height = -leading;
    t.layout->beginLayout();
    for (QTextLine line = t.layout->createLine(); line.isValid(); line = t.layout->createLine()) {
        line.setLineWidth(std::max(0.0, width));
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        WrappedLine &l = t.lines.emplace_back();
        l.bottom = height;
        l.width = line.naturalTextWidth();
        l.advance = line.horizontalAdvance();
    }
    t.layout->endLayout();
    return t;
}

const LaidOutText &laidOutWrapped(TextLayoutCache::Data &cache, const QFont &font,
                                  Qt::LayoutDirection direction, const QString &text, double width,
                                  int flags) {
    makeRoom(cache);
    QHash<WrapKey, LaidOutText> &byText = cache.wrapped[font];
    // Width and wrap flags decide where lines break, so they belong to the key. Alignment is left
    // out: the same text centred or right-aligned shares one entry.
    WrapKey key{text, width, flags & kWrapFlags};
    auto it = byText.find(key);
    if (it != byText.end()) return *it;
    ++cache.count;
    return *byText.insert(std::move(key), layOutWrapped(font, direction, text, width, flags, true));
}

// Places the lines as one block vertically; lineLeft() then aligns each line by itself.
WrappedPlacement place(const LaidOutText &t, const QRectF &r, int flags) {
    WrappedPlacement out;
    double width = 0, height = 0;
    for (const WrappedLine &line : t.lines) {
        ++out.lines;
        width = std::max(width, line.width);
        height = line.bottom;
        // The line that reaches the bottom edge is still counted, and the block is aligned by the
        // counted lines only. With bottoms at 13.4, 29.4 and 45.4 in a height of 20, two lines are
        // drawn, and centring puts the top at (20 - 29.4) / 2 = -4.7.
        if (!(flags & Qt::TextDontClip) && height >= r.height()) break;
    }
    if (flags & Qt::AlignBottom)
        out.top = r.height() - height;
    else if (flags & Qt::AlignVCenter)
        out.top = (r.height() - height) / 2;
    double left = 0;
    if (flags & Qt::AlignRight)
        left = r.width() - width;
    else if (flags & Qt::AlignHCenter)
        left = (r.width() - width) / 2;
    out.clip =
        !(flags & Qt::TextDontClip) && !r.contains(QRectF(r.x() + left, r.y() + out.top, width, height));
    return out;
}

double lineLeft(const WrappedLine &line, const QRectF &r, int flags) {
    if (flags & Qt::AlignRight) return r.width() - line.advance;
    if (flags & Qt::AlignHCenter) return (r.width() - line.advance) / 2;
    return 0;
}

TextLayoutCache::TextLayoutCache() : d(std::make_unique<Data>()) {}
// Defaulted here, where Data is a complete type, as unique_ptr needs to destroy it.
TextLayoutCache::~TextLayoutCache() = default;

namespace {

// What QPainter::drawText(rect, flags, text) draws for a single line, from the line's cached layout.
void drawLaidOut(QPainter &painter, const LaidOutLine &l, const QRectF &r, int flags) {
    const LinePlacement at = place(l, r, flags);
    if (at.clip) {
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
    }
    l.layout->lineAt(0).draw(&painter, at.origin);
    if (at.clip) painter.restore();
}

// What QPainter::drawText(rect, flags, text) draws for a wrapped text, from its cached layout.
void drawWrapped(QPainter &painter, const LaidOutText &t, const QRectF &r, int flags) {
    const WrappedPlacement at = place(t, r, flags);
    if (at.clip) {
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
    }
    // Each line already carries its own y from the layout, so only the block's top is added.
    for (size_t i = 0; i < at.lines; ++i)
        t.layout->lineAt(int(i)).draw(&painter,
                                      QPointF(r.x() + lineLeft(t.lines[i], r, flags), r.y() + at.top));
    if (at.clip) painter.restore();
}

} // namespace

void paintPage(QPainter &painter, const Page &page, double dpiX, double dpiY, QPointF offset,
               TextLayoutCache *cache) {
    // 25.4 mm to the inch: at 300 dpi an item 25.4 mm wide covers 300 units.
    const double sx = dpiX / 25.4, sy = dpiY / 25.4;
    auto px = [&](const QRectF &mm) {
        return QRectF(offset.x() + mm.left() * sx, offset.y() + mm.top() * sy, mm.width() * sx, mm.height() * sy);
    };
    painter.save();
    // The device resolves point sizes at its own resolution; the page is drawn at dpiY.
    const double fontScale = painter.device() ? dpiY / painter.device()->logicalDpiY() : 1.0;
    // Drawing at 300 dpi on a device that reports 96 scales by 3.125, so 10 pt becomes 31.25 pt.
    // Fonts sized in pixels are scaled too, and never below 1.
    auto deviceFont = [fontScale](const QFont &font) {
        if (std::abs(fontScale - 1.0) < 1e-3) return font;
        QFont f = font;
        if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() * fontScale);
        else if (f.pixelSize() > 0)
            f.setPixelSize(std::max(1, qRound(f.pixelSize() * fontScale)));
        return f;
    };
    // Hairlines stay one device pixel wide under a scaling transform.
    const double onePixel = 1.0 / std::max(1e-6, std::abs(painter.worldTransform().m11()));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Holds the item's font before scaling. The painter's own font is the scaled one and would not
    // compare equal to the next item's.
    QFont lastFont;
    bool fontSet = false, penSet = false;
    for (const DrawItem &item : page.items) {
        const QRectF r = px(item.rect);
        if (item.background.isValid() && item.kind != DrawItem::Kind::Shape) painter.fillRect(r, item.background);
        switch (item.kind) {
        case DrawItem::Kind::Text:
            // Most items share the font and colour of the item before: changing the painter's
            // state only when they differ keeps the devices from re-selecting them per item.
            if (!fontSet || item.font != lastFont) {
                painter.setFont(deviceFont(item.font));
                lastFont = item.font;
                fontSet = true;
            }
            // The pen is compared with what the painter really holds, because check boxes, shapes
            // and lines replace it, a shape possibly with no pen at all.
            if (!penSet || painter.pen().style() != Qt::SolidLine || painter.pen().color() != item.color ||
                painter.pen().widthF() != 1.0) {
                painter.setPen(item.color);
                penSet = true;
            }
            // Three routes: one cached line, cached wrapped lines, or drawText. singleLine()
            // refuses wrap flags, so the second route masks them out before asking. The key is the
            // painter's font, already scaled, so layouts for different scales do not mix.
            if (cache && singleLine(painter.font(), painter.layoutDirection(), item.text, item.flags))
                drawLaidOut(painter, laidOut(*cache->d, painter.font(), painter.layoutDirection(), item.text), r,
                            item.flags);
            else if (cache && (item.flags & kWrapFlags) &&
                     singleLine(painter.font(), painter.layoutDirection(), item.text,
                                item.flags & ~kWrapFlags))
                drawWrapped(painter,
                            laidOutWrapped(*cache->d, painter.font(), painter.layoutDirection(), item.text,
                                           r.width(), item.flags),
                            r, item.flags);
            else
                painter.drawText(r, item.flags, item.text);
            break;
        case DrawItem::Kind::RichText:
            if (item.rich) {
                painter.save();
                painter.translate(r.topLeft());
                // The document is drawn in reference units, so the clip is converted back to them:
                // at twice the reference resolution, a rectangle 400 wide is clipped at 200 and
                // scaled by 2.
                painter.scale(dpiX / kReferenceDpi, dpiY / kReferenceDpi);
                painter.setClipRect(QRectF(0, 0, r.width() * kReferenceDpi / dpiX, r.height() * kReferenceDpi / dpiY));
                item.rich->drawContents(&painter);
                painter.restore();
            }
            break;
        case DrawItem::Kind::CheckBox: {
            // In a 40 by 20 rectangle the box has side 17, at the left edge and 1.5 below the top;
            // the cross keeps 3.4 away from its edges.
            const double side = std::min(r.width(), r.height()) * 0.85;
            const QRectF box(r.left(), r.top() + (r.height() - side) / 2, side, side);
            painter.setPen(QPen(Qt::black, std::max(onePixel, 0.2 * sx)));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
            if (item.checked) {
                const QRectF in = box.adjusted(side * 0.2, side * 0.2, -side * 0.2, -side * 0.2);
                painter.drawLine(in.topLeft(), in.bottomRight());
                painter.drawLine(in.topRight(), in.bottomLeft());
            }
            break;
        }
        case DrawItem::Kind::Image: painter.drawImage(r, item.image); break;
        case DrawItem::Kind::Barcode: {
            QRectF bars = r;
            if (item.showText) {
                painter.setFont(deviceFont(item.font));
                // The painter's font no longer matches lastFont, so the next text item has to set
                // its own again.
                fontSet = false;
                const double th = painter.fontMetrics().height();
                // The caption takes its height from the bottom: 50 high with a caption of 12
                // leaves 38 for the bars. A rectangle lower than the caption still keeps bars of
                // height 1.
                bars.setHeight(std::max(1.0, r.height() - th));
                painter.setPen(item.color);
                painter.drawText(QRectF(r.left(), bars.bottom(), r.width(), th), Qt::AlignHCenter | Qt::AlignTop, item.text);
            }
            if (item.bars)
                for (const QRectF &b : *item.bars)
                    painter.fillRect(QRectF(bars.left() + b.left() * bars.width(), bars.top() + b.top() * bars.height(),
                                            b.width() * bars.width(), b.height() * bars.height()),
                                     Qt::black);
            break;
        }
        case DrawItem::Kind::Shape: {
            // A pen width of zero or less means no outline; otherwise it is in millimetres.
            painter.setPen(item.penWidth > 0 ? QPen(item.color, item.penWidth * sx) : QPen(Qt::NoPen));
            QBrush brush(item.brushColor.isValid() ? item.brushColor : QColor(Qt::transparent), item.brushStyle);
            if (item.background.isValid()) painter.fillRect(r, item.background);
            painter.setBrush(brush);
            switch (ShapeKind(item.shape)) {
            case ShapeKind::Ellipse: painter.drawEllipse(r); break;
            case ShapeKind::RoundRect: painter.drawRoundedRect(r, 10, 10, Qt::RelativeSize); break;
            default: painter.drawRect(r);
            }
            painter.setBrush(Qt::NoBrush);
            break;
        }
        case DrawItem::Kind::Line:
            painter.setPen(QPen(item.color, std::max(onePixel, item.penWidth * sx)));
            // The longer side gives the direction, and the line runs through the middle of the
            // rectangle; a square one gives a horizontal line.
            if (r.width() >= r.height())
                painter.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
            else
                painter.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
            break;
        }
    }
    painter.restore();
}

void paintPageScaled(QPainter &painter, const Page &page, double pxPerMm) {
    painter.save();
    // paintPage lays a millimetre out as kReferenceDpi / 25.4 units, which this scale turns into
    // pxPerMm. Text is thus measured at the reference resolution whatever the zoom, and zooming
    // does not move line breaks.
    const double s = pxPerMm * 25.4 / kReferenceDpi;
    painter.scale(s, s);
    paintPage(painter, page, kReferenceDpi, kReferenceDpi);
    painter.restore();
}

} // namespace report
