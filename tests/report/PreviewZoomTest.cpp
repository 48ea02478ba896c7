// The preview draws a page at every zoom as it prints: the same lines of text, at the same places
// and widths in millimetres, nothing cut that print shows whole.
#include "platform/report/Document.h"
#include "platform/report/PreviewWindow.h"
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <gtest/gtest.h>

namespace {

// What one line of text leaves visible on the device, in millimetres of the page.
struct Drawn {
    QString text;
    double left = 0, top = 0, width = 0;
};

// A paint engine that keeps every text line a painter hands it, with the part its clip leaves.
class TextRecorder : public QPaintEngine {
public:
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF &p, const QTextItem &ti) override {
        const QTransform t = painter()->combinedTransform();
        QRectF line = t.mapRect(QRectF(p.x(), p.y() - ti.ascent(), ti.width(), ti.ascent() + ti.descent()));
        if (painter()->hasClipping()) line &= t.mapRect(painter()->clipBoundingRect());
        if (line.width() <= 0) return;
        lines.push_back({ti.text(), line.left() / pxPerMm, line.top() / pxPerMm, line.width() / pxPerMm});
    }
    Type type() const override { return QPaintEngine::User; }
    double pxPerMm = 1;
    std::vector<Drawn> lines;
};

// A 96 dpi screen.
class Screen : public QPaintDevice {
public:
    QPaintEngine *paintEngine() const override { return &recorder; }
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return 4000;
        case PdmHeight:
            return 6000;
        case PdmWidthMM:
            return 4000 * 254 / 960;
        case PdmHeightMM:
            return 6000 * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }
    mutable TextRecorder recorder;
};

report::DrawItem text(const QString &s, const QRectF &mm, int flags = Qt::AlignLeft | Qt::AlignTop) {
    report::DrawItem item;
    item.kind = report::DrawItem::Kind::Text;
    item.text = s;
    item.rect = mm;
    item.flags = flags;
    item.font = QFont(QStringLiteral("DejaVu Sans"), 10);
    return item;
}

// The width a text takes in print, in millimetres.
double printWidth(const QString &s) {
    QImage reference(8, 8, QImage::Format_RGB32);
    const int dpm = qRound(report::kReferenceDpi / 0.0254);
    reference.setDotsPerMeterX(dpm);
    reference.setDotsPerMeterY(dpm);
    return QFontMetricsF(QFont(QStringLiteral("DejaVu Sans"), 10), &reference).horizontalAdvance(s) * 25.4 /
           report::kReferenceDpi;
}

std::vector<Drawn> drawAt(const report::Page &page, int percent) {
    Screen screen;
    screen.recorder.pxPerMm = 96 / 25.4 * percent / 100.0;
    QPainter p(&screen);
    report::paintPageScaled(p, page, screen.recorder.pxPerMm);
    p.end();
    return screen.recorder.lines;
}

} // namespace

TEST(PreviewZoom, EveryZoomDrawsTheLinesPrintDraws) {
    report::Page page;
    page.size = {215.9, 279.4};
    // A caption in a box just wide enough in print, a value right beside it, a number in a grid
    // cell and a wrapped comment.
    const double location = printWidth(QStringLiteral("Location")) + 0.4;
    page.items.push_back(text(QStringLiteral("Location"), {10, 10, location, 6}));
    page.items.push_back(text(QStringLiteral("Printed On"), {10, 20, printWidth("Printed On") + 0.4, 6}));
    page.items.push_back(text(QStringLiteral("12/15/2026"), {10 + printWidth("Printed On") + 1, 20, 30, 6}));
    page.items.push_back(text(QStringLiteral("CHRG0001"), {10, 30, printWidth("CHRG0001") + 0.4, 5}));
    page.items.push_back(text(QStringLiteral("CHRG0002"), {10, 35, printWidth("CHRG0002") + 0.4, 5}));
    page.items.push_back(text(QStringLiteral("Subject was found in the rear yard of the residence and "
                                             "detained without incident by the responding deputy."),
                              {10, 45, 60, 30}, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap));

    const std::vector<Drawn> print = drawAt(page, 100);
    QStringList printed;
    for (const Drawn &d : print)
        printed << d.text;
    ASSERT_GE(printed.size(), 7) << printed.join(" | ").toStdString();
    EXPECT_EQ(printed.mid(0, 5),
              QStringList({"Location", "Printed On", "12/15/2026", "CHRG0001", "CHRG0002"}));
    // Each caption shows whole: its visible width is its printed width.
    EXPECT_NEAR(print[0].width, printWidth("Location"), 0.05);
    for (int percent : {65, 84, 150, 200}) {
        SCOPED_TRACE(percent);
        const std::vector<Drawn> zoomed = drawAt(page, percent);
        ASSERT_EQ(zoomed.size(), print.size());
        for (size_t i = 0; i < print.size(); ++i) {
            SCOPED_TRACE(print[i].text.toStdString());
            EXPECT_EQ(zoomed[i].text, print[i].text);
            EXPECT_NEAR(zoomed[i].left, print[i].left, 0.05);
            EXPECT_NEAR(zoomed[i].top, print[i].top, 0.05);
            EXPECT_NEAR(zoomed[i].width, print[i].width, 0.05) << "cut or wider than in print";
        }
    }
}
