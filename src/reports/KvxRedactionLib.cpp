/*
 * Keeps two lists side by side, the page images in olPages and the rectangles in RedactionShapes,
 * both indexed by the same zero-based page. LoadPages fills the first and sizes the second, so it
 * comes before viewing, drawing or printing. Mouse events on the preview label arrive in
 * eventFilter, which adds a widget to the current page's list; a click on that widget ends in
 * removeShape. The preview is shown unscaled, so a widget's geometry is also its place in the
 * image, and RedactedPage and AddRedactionToReport read it directly.
 */
#include "KvxRedactionLib.h"
#include "platform/report/Devices.h"
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QRubberBand>
#include <cmath>

namespace {
constexpr double kPageDpi = 96.0;
// The rectangle between two corners, as wide and high as they are apart.
QRect between(QPoint a, QPoint b) {
    // Built from a corner and a size, because QRect's two-point form counts both corners in and
    // comes out a pixel larger: (10,40) and (30,20) give left 10, top 20 and 20 by 20, not 21 by
    // 21.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())), QSize(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
}
} // namespace

TKvxRedactionShape::TKvxRedactionShape(QWidget *parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    setToolTip(QStringLiteral("Click to remove rectangle"));
    setCursor(Qt::PointingHandCursor);
}

void TKvxRedactionShape::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), BackgroundColor);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QBrush(ForegroundColor, Pattern));
    // A one-pixel pen draws past the right and bottom of the given rectangle; one less each way
    // keeps the outline inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TKvxRedactionShape::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton && OnClick) OnClick(this);
}

TKvxRedactor::TKvxRedactor(const report::Document *AReport, QWidget *AParent)
    : FReport(AReport), FParent(AParent) {
    // Without a parent there are no widgets, yet pages can still be loaded and printed; hence the
    // tests of imgPreview and FParent elsewhere.
    if (FParent) {
        imgPreview = new QLabel(FParent);
        imgPreview->setObjectName(QStringLiteral("imgPreview"));
        imgPreview->setCursor(Qt::CrossCursor);
        imgPreview->installEventFilter(this);
        imgPreview->show();
        shpSelection = new QRubberBand(QRubberBand::Rectangle, FParent);
        shpSelection->hide();
    }
}

TKvxRedactor::~TKvxRedactor() {
    clearShapes();
    delete shpSelection;
    delete imgPreview;
}

void TKvxRedactor::clearShapes() {
    // A shape is a child widget of FParent and may already be gone with it; the QPointer is then
    // null, and deleting null does nothing.
    for (auto &page : RedactionShapes)
        for (auto &s : page) delete s.data();
    RedactionShapes.clear();
}

void TKvxRedactor::LoadPages() {
    olPages.clear();
    if (FReport)
        for (const report::Page &p : FReport->pages) olPages.push_back(report::pageImage(p, kPageDpi));
    FPageCount = int(olPages.size());
    // A reload discards the rectangles, and their list must match the new page count before
    // showPage runs.
    clearShapes();
    RedactionShapes.resize(size_t(FPageCount));
    if (FPageCount > 0) showPage(0);
}

void TKvxRedactor::UnloadPages() {
    clearShapes();
    olPages.clear();
    FPageCount = 0;
    if (imgPreview) {
        QPixmap white(imgPreview->size().isEmpty() ? QSize(1, 1) : imgPreview->size());
        white.fill(Qt::white);
        imgPreview->setPixmap(white);
    }
}

void TKvxRedactor::showPage(int n) {
    if (n < 0 || n >= FPageCount) return;
    FCurrentViewPage = n;
    if (imgPreview) {
        imgPreview->setPixmap(QPixmap::fromImage(olPages[size_t(n)]));
        imgPreview->resize(olPages[size_t(n)].size());
        if (FParent) FParent->resize(imgPreview->size());
    }
    // The shapes of all pages share one parent, so those of the other pages have to be hidden.
    for (size_t p = 0; p < RedactionShapes.size(); ++p)
        for (auto &s : RedactionShapes[p])
            if (s) s->setVisible(int(p) == n);
    if (OnPageChange) OnPageChange();
}

void TKvxRedactor::SetCurrentViewPage(int page) {
    showPage(page);
}
void TKvxRedactor::FirstPage() {
    showPage(0);
}
void TKvxRedactor::LastPage() {
    showPage(FPageCount - 1);
}
void TKvxRedactor::PriorPage() {
    if (FCurrentViewPage > 0) showPage(FCurrentViewPage - 1);
}
void TKvxRedactor::NextPage() {
    if (FCurrentViewPage < FPageCount - 1) showPage(FCurrentViewPage + 1);
}

bool TKvxRedactor::eventFilter(QObject *watched, QEvent *event) {
    if (watched != imgPreview || !FParent) return false;
    auto *me = dynamic_cast<QMouseEvent *>(event);
    if (!me) return false;
    const QPoint pt = me->position().toPoint();
    // A drag can leave the label while the button is held. The limit is the width itself, not the
    // last pixel, because between treats the points as edges: on an 816-pixel page a drag from 800
    // to 900 ends at 816 and covers columns 800 to 815.
    auto clamp = [this](QPoint p) {
        return QPoint(std::clamp(p.x(), 0, FParent->width()), std::clamp(p.y(), 0, FParent->height()));
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (me->button() != Qt::LeftButton || FPageCount == 0) return false;
        bButtonDown = true;
        X1 = pt.x();
        Y1 = pt.y();
        shpSelection->setGeometry(QRect(X1, Y1, 0, 0));
        shpSelection->show();
        return true;
    case QEvent::MouseMove:
        if (!bButtonDown) return false;
        shpSelection->setGeometry(between(QPoint(X1, Y1), clamp(pt)));
        return true;
    case QEvent::MouseButtonRelease: {
        if (!bButtonDown) return false;
        const QPoint end = clamp(pt);
        // A plain click or a perfectly straight drag has no area and adds nothing.
        if (end.x() != X1 && end.y() != Y1) {
            auto *shape = new TKvxRedactionShape(FParent);
            shape->setGeometry(between(QPoint(X1, Y1), end));
            shape->OnClick = [this](TKvxRedactionShape *s) { removeShape(s); };
            shape->show();
            RedactionShapes[size_t(FCurrentViewPage)].push_back(shape);
        }
        shpSelection->hide();
        bButtonDown = false;
        return true;
    }
    default: return false;
    }
}

void TKvxRedactor::removeShape(TKvxRedactionShape *shape) {
    shape->hide();
    // Only shapes of the shown page are visible and can be clicked, so the shape is in this list.
    // It leaves the list at once, so a print before the delayed deletion no longer includes it.
    auto &list = RedactionShapes[size_t(FCurrentViewPage)];
    list.erase(std::remove(list.begin(), list.end(), QPointer<TKvxRedactionShape>(shape)), list.end());
    shape->deleteLater(); // after its click has been handled
}

std::vector<QRect> TKvxRedactor::Rectangles(int page) const {
    std::vector<QRect> out;
    if (page < 0 || size_t(page) >= RedactionShapes.size()) return out;
    for (const auto &s : RedactionShapes[size_t(page)])
        if (s) out.push_back(s->geometry());
    return out;
}

QImage TKvxRedactor::RedactedPage(int page) const {
    if (page < 0 || page >= FPageCount) return {};
    // Drawing goes into a deep copy; the page in olPages stays as loaded, so a rectangle removed
    // later leaves no trace.
    QImage copy = olPages[size_t(page)].copy();
    QPainter p(&copy);
    p.setPen(QPen(Qt::black, 1));
    for (const auto &s : RedactionShapes[size_t(page)]) {
        if (!s) continue;
        const QRect r = s->geometry();
        // The hatch has gaps between its lines, so the solid colour goes on first.
        p.setBrush(s->BackgroundColor);
        p.drawRect(r);
        p.setBrush(QBrush(s->ForegroundColor, s->Pattern));
        p.drawRect(r);
    }
    return copy;
}

bool TKvxRedactor::Print() {
    return PrintRange(0, FPageCount - 1);
}

bool TKvxRedactor::PrintCurrentPage() {
    return PrintRange(FCurrentViewPage, FCurrentViewPage);
}

bool TKvxRedactor::PrintRange(int AStartPage, int AEndPage) {
    QPrinter fallback(QPrinter::HighResolution);
    QPrinter &printer = FPrinter ? *FPrinter : fallback;
    const bool landscape = FReport && !FReport->pages.empty() &&
                           FReport->pages.front().size.width() > FReport->pages.front().size.height();
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(QStringLiteral("Report"));
    // With three pages, a request for -1 to 9 becomes 0 to 2, and FPrintPageCount is 3.
    AStartPage = std::max(0, AStartPage);
    AEndPage = std::min(AEndPage, FPageCount - 1);
    FPrintPageCount = std::max(0, AEndPage - AStartPage + 1);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    bool ok = true;
    for (int i = AStartPage; i <= AEndPage; ++i) {
        FCurrentPrintPage = i;
        const QImage page = RedactedPage(i);
        const QRect area = painter.viewport();
        if (page.isNull() || area.isEmpty()) {
            ok = false;
            printer.abort();
            break;
        }
        // Progress counts a hundred per page, before and after drawing: for three pages 0, 100,
        // 100, 200, 200, 300 of 300. A false from the callback aborts the job and makes the result
        // false.
        if (OnPrintProgress && !OnPrintProgress((i - AStartPage) * 100, FPrintPageCount * 100)) {
            ok = false;
            printer.abort();
            break;
        }
        // Scaled to fit the printable area, proportions kept, centred.
        const QSize fitted = page.size().scaled(area.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(area.left() + (area.width() - fitted.width()) / 2,
                                area.top() + (area.height() - fitted.height()) / 2, fitted.width(), fitted.height()),
                          page);
        if (OnPrintProgress && !OnPrintProgress((i - AStartPage) * 100 + 100, FPrintPageCount * 100)) {
            ok = false;
            printer.abort();
            break;
        }
        if (i < AEndPage) printer.newPage();
    }
    if (painter.isActive()) painter.end();
    return ok;
}

void TKvxRedactor::AddRedactionToReport(report::Report &layout) {
    // Bands of an earlier call go first, so calling again replaces them instead of doubling them.
    RemoveRedactionFromReport(layout);
    const double mmPerPx = 25.4 / kPageDpi;
    const int marginLeft = int(std::lround(layout.page.marginLeft / 25.4 * kPageDpi));
    const int marginTop = int(std::lround(layout.page.marginTop / 25.4 * kPageDpi));
    for (size_t p = 0; p < RedactionShapes.size(); ++p) {
        report::Band *band = layout.addPageStyleBand(QStringLiteral("Redaction:%1").arg(p + 1), int(p) + 1);
        PageStyleBands.push_back(band);
        for (const auto &s : RedactionShapes[p]) {
            if (!s) continue;
            // The band starts at the margins: what lies over them is cut off.
            QRect r = s->geometry().translated(-marginLeft, -marginTop);
            // setLeft and setTop keep the opposite edge, so the rectangle shrinks rather than
            // moves. With a margin of 6.35 mm, 24 pixels, one at left 10 and 50 wide goes to -14
            // and is left 36 wide, 9.525 mm.
            r.setLeft(std::max(0, r.left()));
            r.setTop(std::max(0, r.top()));
            if (r.isEmpty()) continue;
            report::Element *e = band->add(
                report::ElementKind::Shape, QStringLiteral("shpRedaction"),
                QRectF(r.left() * mmPerPx, r.top() * mmPerPx, r.width() * mmPerPx, r.height() * mmPerPx));
            // Opaque, so that the hatching hides what it covers on paper as well.
            e->transparent = false;
            e->background = s->BackgroundColor;
            e->brushColor = s->ForegroundColor;
            e->brushStyle = s->Pattern;
            e->penWidth = 0.25;
            e->redacts = true;
        }
    }
}

void TKvxRedactor::RemoveRedactionFromReport(report::Report &layout) {
    // These pointers are valid only for the layout the bands were added to, and while it exists.
    // The list is emptied afterwards, so a second call does nothing.
    for (report::Band *b : PageStyleBands)
        layout.removePageStyleBand(b);
    PageStyleBands.clear();
}
