/*
 * Collects a signature as strokes of points in a pad's logical coordinates, shows it in a widget,
 * and turns it into an image or bytes. Points enter through SignaturePad::penPoint, whether from
 * the mouse by way of SigningArea or from the scripted pad, and strokesChanged makes the attached
 * widget repaint. Capturing must be on and the pad connected before points are recorded.
 * SignatureImage and the byte functions work on plain strokes and need no pad.
 */
#include "platform/capture/SignaturePad.h"
#include <QBuffer>
#include <QDataStream>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace capture {

SignaturePad::SignaturePad(QObject *parent) : QObject(parent) {}
SignaturePad::~SignaturePad() = default;

// Strokes already made are kept when capturing is switched. Lifting the pen makes the next point
// start a new stroke instead of extending one from before the switch.
void SignaturePad::setCapturing(bool on) {
    m_capturing = on;
    m_penDown = false;
    emit strokesChanged();
}

void SignaturePad::clearTablet() {
    m_strokes.clear();
    m_penDown = false;
    emit strokesChanged();
}

// The coordinate space of the strokes, not a pixel size; widgets and images scale from it. A pad
// with an LCD has a taller one.
QSize SignaturePad::logicalSize() const {
    return QSize(2000, hasLcd() ? 700 : 600);
}

int SignaturePad::numberOfTabletPoints() const {
    int n = 0;
    for (const QPolygon &s : m_strokes)
        n += int(s.size());
    return n;
}

// Takes one pen sample. The first one after the pen was up opens a new stroke and later ones
// extend it, so m_strokes.last() exists whenever a point is appended. Samples are dropped while
// the pad is not capturing or not connected.
void SignaturePad::penPoint(const QPoint &p, bool penDown) {
    if (!penDown) return penUp();
    if (!m_capturing || !isConnected()) return;
    if (!m_penDown) m_strokes.append(QPolygon());
    m_penDown = true;
    m_strokes.last().append(p);
    emit strokesChanged();
}

void SignaturePad::penUp() {
    m_penDown = false;
}

SigningArea::SigningArea(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SignatureComponent"));
    // Promises Qt that paintEvent covers every pixel, which its white fill of the whole rectangle
    // does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(345, 89);
}

void SigningArea::setPad(SignaturePad *pad) {
    // Without this, a replaced pad would go on triggering repaints of this widget.
    if (m_pad) disconnect(m_pad, nullptr, this, nullptr);
    m_pad = pad;
    if (pad) connect(pad, &SignaturePad::strokesChanged, this, qOverload<>(&QWidget::update));
    update();
}

void SigningArea::setLive(bool live) {
    m_live = live;
    setCursor(takesInput() ? Qt::CrossCursor : Qt::ArrowCursor);
    update();
}

void SigningArea::setStrokes(const SignatureStrokes &strokes, QSize logicalSize) {
    m_strokes = strokes;
    m_logical = logicalSize;
    update();
}

// The mouse handlers check this before they use m_pad, so point() can rely on having a pad.
bool SigningArea::takesInput() const {
    return m_live && m_pad && m_pad->takesScreenInput();
}

void SigningArea::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // A live area draws the pad's current strokes in black. Otherwise it shows those given to
    // setStrokes in dark blue, scaled from the logical size that came with them.
    const bool live = m_live && m_pad;
    const SignatureStrokes &strokes = live ? m_pad->strokes() : m_strokes;
    const QSize l = live ? m_pad->logicalSize() : m_logical;
    // The line a signer writes on.
    p.setPen(QPen(Qt::lightGray, 1));
    p.drawLine(10, height() * 4 / 5, width() - 10, height() * 4 / 5);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(live ? Qt::black : Qt::darkBlue, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The axes scale separately, so the logical area fills the widget and the proportions may
    // change; point() maps the mouse back by the same ratios.
    const double sx = double(width()) / l.width(), sy = double(height()) / l.height();
    for (const QPolygon &s : strokes) {
        QPolygonF f;
        for (const QPoint &pt : s)
            f << QPointF(pt.x() * sx, pt.y() * sy);
        // A polyline of one point draws nothing, so a dot, as over an i, is drawn as a point.
        if (f.size() == 1) p.drawPoint(f.first());
        else p.drawPolyline(f);
    }
}

void SigningArea::mousePressEvent(QMouseEvent *e) {
    if (!takesInput() || e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    // Forgets the last position, so that point() does not join the new stroke to the end of the
    // previous one.
    m_hasLast = false;
    point(e->position());
}

void SigningArea::mouseMoveEvent(QMouseEvent *e) {
    if (!takesInput() || !(e->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(e);
    point(e->position());
}

void SigningArea::mouseReleaseEvent(QMouseEvent *e) {
    if (!takesInput() || e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    m_hasLast = false;
    m_pad->penUp();
}

void SigningArea::point(const QPointF &at) {
    if (width() <= 0 || height() <= 0) return;
    const QSize l = m_pad->logicalSize();
    // Maps widget pixels to logical units: x = 100 in a widget 400 wide becomes 500 of 2000. While
    // the button is held, Qt also reports positions outside the widget; these are clamped to the
    // edge, so x = 450 gives 1999.
    const QPoint to(qBound(0, int(at.x() * l.width() / width()), l.width() - 1),
                    qBound(0, int(at.y() * l.height() / height()), l.height() - 1));
    // The pointer reports only some positions of a stroke (fewer the faster it moves); a pad
    // samples the pen's whole path. The path between two positions is sampled as a pad would.
    if (m_hasLast) {
        const QPoint d = to - m_last;
        const int steps = std::max(std::abs(d.x()), std::abs(d.y())) / kScreenSampleStep;
        // Adds only the points in between; `to` follows below. A move of (40, 20) in 4 steps adds
        // (10, 5), (20, 10) and (30, 15). With fewer than two steps nothing is added.
        for (int i = 1; i < steps; ++i)
            m_pad->penPoint(m_last + d * i / steps);
    }
    m_pad->penPoint(to);
    m_last = to;
    m_hasLast = true;
}

ScriptedSignaturePad::ScriptedSignaturePad(bool connected, bool lcd, QObject *parent)
    : SignaturePad(parent), m_connected(connected), m_lcd(lcd) {}

void ScriptedSignaturePad::setCapturing(bool on) {
    m_log << (on ? QStringLiteral("capture on") : QStringLiteral("capture off"));
    SignaturePad::setCapturing(on);
}

// Makes one zigzag stroke through penPoint, so it too is recorded only while capturing and
// connected. The x values run evenly from 100 to 1800; a single point lands on 100.
void ScriptedSignaturePad::sign(int points) {
    const QSize l = logicalSize();
    const int base = int(m_strokes.size()) * 37;
    for (int i = 0; i < points; ++i) {
        const int x = 100 + (i * 1700) / qMax(1, points - 1);
        // The offset cycles through seven values from -120 to 120 around the middle. `base` moves
        // the start of the cycle with the number of strokes, so consecutive strokes differ.
        const int y = l.height() / 2 + ((i + base) % 7 - 3) * 40;
        penPoint(QPoint(x, y));
    }
    penUp();
}

// Draws the strokes in black on a white image of the given size. Without strokes the image stays
// white apart from the stamp.
QImage SignatureImage(const SignatureStrokes &strokes, QSize logicalSize, QSize size, int penWidth,
                      const QString &stamp) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QRect bounds;
    for (const QPolygon &s : strokes)
        bounds = bounds.united(s.boundingRect());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (!bounds.isNull()) {
        // Justified and zoomed: the signature fills the image, kept in proportion, with a margin of
        // half a pen.
        const QRectF b = QRectF(bounds).adjusted(-penWidth / 2.0, -penWidth / 2.0, penWidth / 2.0, penWidth / 2.0);
        // The smaller ratio is used for both axes, so the whole signature fits; the offsets below
        // then centre it. Bounds of 1000 by 200 in an image of 500 by 200 give 0.5 and leave 50
        // pixels above and below.
        const double scale = qMin(size.width() / qMax(1.0, b.width()), size.height() / qMax(1.0, b.height()));
        const double ox = (size.width() - b.width() * scale) / 2 - b.left() * scale;
        const double oy = (size.height() - b.height() * scale) / 2 - b.top() * scale;
        // The pen keeps its width relative to the tablet, so a small signature is not drawn bold.
        const double pen = qMax(1.0, penWidth * double(size.width()) / qMax(1, logicalSize.width()) *
                                         qMin(scale * logicalSize.width() / size.width(), 2.0));
        // The width grows with the zoom, but to no more than twice its size at full tablet scale,
        // and is at least one pixel. A pen of 8 on a 2000-wide tablet is 2 pixels in a 500-wide
        // image, so it stops at 4.
        p.setPen(QPen(Qt::black, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const QPolygon &s : strokes) {
            QPolygonF f;
            for (const QPoint &pt : s)
                f << QPointF(pt.x() * scale + ox, pt.y() * scale + oy);
            if (f.size() == 1) p.drawPoint(f.first());
            else p.drawPolyline(f);
        }
    }
    if (!stamp.isEmpty()) {
        QFont f = p.font();
        // An eighth of the image height, but at least 7 pixels so that the stamp stays readable on
        // small images.
        f.setPixelSize(qMax(7, size.height() / 8));
        p.setFont(f);
        p.setPen(Qt::darkGray);
        p.drawText(img.rect().adjusted(2, 2, -2, -1), Qt::AlignRight | Qt::AlignBottom, stamp);
    }
    return img;
}

QByteArray BmpBytes(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Writes the number of strokes, then for each its number of points and the x and y pairs, all as
// 32-bit integers. One stroke of two points takes 4 + 4 + 16 = 24 bytes. StrokesFromBytes reads
// this layout, so the two must change together.
QByteArray StrokeBytes(const SignatureStrokes &strokes) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A fixed stream version and byte order keep the same strokes giving the same bytes on any Qt
    // release and machine.
    out.setVersion(QDataStream::Qt_6_0);
    out.setByteOrder(QDataStream::BigEndian);
    out << quint32(strokes.size());
    for (const QPolygon &s : strokes) {
        out << quint32(s.size());
        for (const QPoint &p : s)
            out << qint32(p.x()) << qint32(p.y());
    }
    return bytes;
}

SignatureStrokes StrokesFromBytes(const QByteArray &bytes) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    in.setByteOrder(QDataStream::BigEndian);
    quint32 n = 0;
    in >> n;
    SignatureStrokes strokes;
    // Each point takes eight bytes: a count beyond what the bytes hold is malformed.
    if (n > quint32(bytes.size())) return {};
    for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        quint32 m = 0;
        in >> m;
        // Checked before the loop, so a damaged count cannot make it build a huge polygon: 24
        // bytes allow at most 3 points.
        if (m > quint32(bytes.size() / 8)) return {};
        QPolygon s;
        for (quint32 j = 0; j < m; ++j) {
            qint32 x = 0, y = 0;
            in >> x >> y;
            s << QPoint(x, y);
        }
        strokes << s;
    }
    // Accepts the data only as a whole: input that ends early, an empty array included, or has
    // bytes left over gives no strokes at all.
    if (in.status() != QDataStream::Ok || !in.atEnd()) return {};
    return strokes;
}

} // namespace capture
