#pragma once
// A generated report: pages, each a display list of drawn items in page millimetres. Every device
// (preview, printer, PDF, page images, spreadsheet, text) draws from this list.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class QTextDocument;

namespace report {

struct DrawItem {
    enum class Kind { Text, RichText, CheckBox, Image, Barcode, Shape, Line };
    Kind kind = Kind::Text;
    QString band;    // "Detail", "Header", "GroupHeader:Case" ...
    QString element; // the element's name
    QRectF rect;     // millimetres from the page's top-left corner
    QString text;    // what the text device lists (plain text of rich text, bar code data ...)
    QFont font;
    int flags = 0; // Qt::Alignment | Qt::TextWordWrap
    QColor color = Qt::black;
    QColor background; // invalid: transparent
    bool checked = false;
    bool showText = true;
    int shape = 0; // report::ShapeKind
    double penWidth = 0;
    QColor brushColor;
    Qt::BrushStyle brushStyle = Qt::NoBrush;
    QImage image;
    std::shared_ptr<const std::vector<QRectF>> bars; // bar code bars, in fractions of the bar area
    std::shared_ptr<QTextDocument> rich;            // laid out at the reference resolution

    DrawItem() = default;
    DrawItem(const DrawItem &) = default;
    DrawItem &operator=(const DrawItem &) = default;
    // Declared so that a page's growing item list moves its items instead of copying them.
    DrawItem(DrawItem &&) noexcept = default;
    DrawItem &operator=(DrawItem &&) noexcept = default;
};

struct Page {
    QSizeF size; // millimetres
    int number = 1;    // as printed ("Page N")
    std::vector<DrawItem> items;
};

struct Document {
    QString title;
    std::vector<Page> pages;
    bool truncated = false; // the page limit stopped generation
    bool partial = false;   // only the first pages (GenerateOptions::firstPages)
};

// Plain texts, on one line or wrapped in their box, laid out once for one painter and device, for
// the pages drawn after: a long printout repeats most of its texts (labels, dates, charges, agency
// names), and laying them out again for every occurrence was most of its drawing time. Keep one
// only while the painter draws on one device.
class TextLayoutCache {
public:
    TextLayoutCache();
    ~TextLayoutCache();
    TextLayoutCache(const TextLayoutCache &) = delete;
    TextLayoutCache &operator=(const TextLayoutCache &) = delete;
    struct Data;
    std::unique_ptr<Data> d;
};

// Draws one page on a painter whose device has `dpiX` x `dpiY` dots per inch, from its top-left
// corner (offset in device pixels). Fonts are sized for `dpiY` whatever the device's own. With a
// cache, plain texts are drawn from their earlier layout.
void paintPage(QPainter &painter, const Page &page, double dpiX, double dpiY, QPointF offset = {},
               TextLayoutCache *cache = nullptr);
// Draws one page at `pxPerMm` device pixels per millimetre (a screen at any zoom): the page is
// drawn at the reference resolution and scaled down, so that every text breaks, fits and clips
// as it does in print.
void paintPageScaled(QPainter &painter, const Page &page, double pxPerMm);

// The resolution at which texts are measured (and rich text laid out) during generation.
constexpr double kReferenceDpi = 1200.0;

} // namespace report
