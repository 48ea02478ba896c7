#pragma once
// Signature pads: one interface over the devices a signer writes on.
//
// A pad collects pen strokes in its logical tablet area (2000 by 700 units on a pad with a text
// display, 2000 by 600 without) while it is capturing, and shows them in a signing area that the
// signature box places on screen. Three kinds stand behind it:
//   - the on-screen pad: the signing area itself takes mouse, pen and tablet strokes, so it works
//     at every workstation;
//   - the serial pad with a small text display (capture library), where a port is configured;
//   - the scripted pad, whose strokes a test or a tool gives.
// The image of a signature and its point count come from the strokes, whatever the pad.
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QPolygon>
#include <QSize>

class QMouseEvent;

namespace capture {

using SignatureStrokes = QList<QPolygon>;

class SignaturePad : public QObject {
    Q_OBJECT
public:
    explicit SignaturePad(QObject *parent = nullptr);
    ~SignaturePad() override;

    // Whether a device answered when the pad was opened. A pad that is not connected captures
    // nothing.
    virtual bool isConnected() const = 0;
    // Whether the pad has its own text display for prompts.
    virtual bool hasLcd() const { return false; }
    // Whether the strokes are drawn on the screen's signing area (the on-screen pad).
    virtual bool takesScreenInput() const { return false; }

    // Capturing: strokes are taken only while on.
    bool isCapturing() const { return m_capturing; }
    virtual void setCapturing(bool on);
    // Drops the strokes.
    virtual void clearTablet();
    // The pad's display: the prompts to sign, or blank.
    virtual void showPrompts() {}
    virtual void clearLcd() {}
    // Before the pad goes: the device is left in its idle state.
    virtual void reset() {}

    QSize logicalSize() const;
    const SignatureStrokes &strokes() const { return m_strokes; }
    int numberOfTabletPoints() const;

    // A pen point in logical units; penDown false ends the stroke. Ignored unless capturing.
    void penPoint(const QPoint &p, bool penDown = true);
    void penUp();

signals:
    void strokesChanged();

protected:
    bool m_capturing = false;
    bool m_penDown = false;
    SignatureStrokes m_strokes;
};

// The pad of the workstation's screen: the signing area is drawn on with the mouse or a pen.
class OnScreenSignaturePad : public SignaturePad {
    Q_OBJECT
public:
    using SignaturePad::SignaturePad;
    bool isConnected() const override { return true; }
    bool takesScreenInput() const override { return true; }
};

// A pad whose strokes come from code: tests and tools sign with it.
class ScriptedSignaturePad : public SignaturePad {
    Q_OBJECT
public:
    explicit ScriptedSignaturePad(bool connected = true, bool lcd = true, QObject *parent = nullptr);
    bool isConnected() const override { return m_connected; }
    bool hasLcd() const override { return m_lcd; }
    void showPrompts() override { m_log << QStringLiteral("prompts"); }
    void clearLcd() override { m_log << QStringLiteral("clear"); }
    void reset() override { m_log << QStringLiteral("reset"); }
    void setCapturing(bool on) override;

    // Signs: a stroke of `points` points across the tablet (as many strokes as called).
    void sign(int points);
    // What the pad's display and state were told, in order.
    const QStringList &log() const { return m_log; }

private:
    bool m_connected;
    bool m_lcd;
    QStringList m_log;
};

// The distance in logical units between the points the on-screen pad samples along a stroke.
constexpr int kScreenSampleStep = 10;

// Shows strokes: while live, the pad's as they come (and, on the on-screen pad, takes them from
// the mouse, pen or tablet); otherwise the strokes it was given.
class SigningArea : public QWidget {
    Q_OBJECT
public:
    explicit SigningArea(QWidget *parent = nullptr);
    void setPad(SignaturePad *pad);
    void setLive(bool live);
    void setStrokes(const SignatureStrokes &strokes, QSize logicalSize);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool takesInput() const;
    void point(const QPointF &at);
    QPointer<SignaturePad> m_pad;
    // The last position of the stroke being drawn, in logical units.
    QPoint m_last;
    bool m_hasLast = false;
    bool m_live = false;
    SignatureStrokes m_strokes;
    QSize m_logical{2000, 700};
};

// The signature as an image of `size` pixels (black on white): the strokes fitted into it and
// centred, with the pen `penWidth` logical units wide; `stamp`, when given, is written small in the
// lower right corner.
QImage SignatureImage(const SignatureStrokes &strokes, QSize logicalSize, QSize size, int penWidth,
                      const QString &stamp = {});
// The image as a BMP file's bytes.
QByteArray BmpBytes(const QImage &image);

// The strokes as bytes (what a binding text covers) and back; empty or malformed bytes give no
// strokes.
QByteArray StrokeBytes(const SignatureStrokes &strokes);
SignatureStrokes StrokesFromBytes(const QByteArray &bytes);

} // namespace capture
