/*
 * Asks the pad who it is while constructing, then turns its incoming lines into penPoint and penUp
 * calls of the base class. Bytes gather in m_pending, shared by the handshake and readLines,
 * because one read may end in the middle of a line. Outgoing commands pass through send, which
 * does nothing while the port is closed, so the same calls can be made on a pad that did not
 * answer.
 */
#include "capture/SerialSignaturePad.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KvxMSQuery.h"
#include <QElapsedTimer>
#include <QSerialPort>

SerialSignaturePad::SerialSignaturePad(const QString &portName, QObject *parent)
    : SignaturePad(parent), m_port(new QSerialPort(this)) {
    m_port->setPortName(portName);
    m_port->setBaudRate(QSerialPort::Baud19200);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port->open(QIODevice::ReadWrite)) return;
    send("?");
    QElapsedTimer t;
    t.start();
    // Each wait gets only what is left of the 500 ms. Half an answer keeps the loop going; the
    // first complete line ends it, whatever it says.
    while (t.elapsed() < 500) {
        if (!m_port->waitForReadyRead(int(500 - t.elapsed()))) break;
        m_pending += m_port->readAll();
        const int nl = int(m_pending.indexOf('\n'));
        if (nl < 0) continue;
        const QList<QByteArray> answer = m_pending.left(nl).trimmed().split(' ');
        m_pending.remove(0, nl + 1);
        if (answer.size() == 3 && answer[0] == "PAD") {
            m_connected = true;
            // toInt gives 0 for unreadable text, so "PAD 240 64" means a display and "PAD 0 0" or
            // a garbled size means none.
            m_lcd = answer[1].toInt() > 0 && answer[2].toInt() > 0;
        }
        break;
    }
    if (!m_connected) {
        m_port->close();
        return;
    }
    // Connected only after the handshake: waitForReadyRead also emits readyRead, and readLines
    // would take the answer out of m_pending first.
    connect(m_port, &QSerialPort::readyRead, this, &SerialSignaturePad::readLines);
}

SerialSignaturePad::~SerialSignaturePad() = default;

void SerialSignaturePad::send(const QByteArray &line) {
    if (!m_port->isOpen()) return;
    m_port->write(line + '\n');
    m_port->waitForBytesWritten(200);
}

void SerialSignaturePad::readLines() {
    m_pending += m_port->readAll();
    int nl;
    // One read may bring several lines; an unfinished last one stays in m_pending for the next
    // call.
    while ((nl = int(m_pending.indexOf('\n'))) >= 0) {
        const QList<QByteArray> f = m_pending.left(nl).trimmed().split(' ');
        m_pending.remove(0, nl + 1);
        if (f.size() == 3 && f[0] == "D") {
            bool okX = false, okY = false;
            const int x = f[1].toInt(&okX), y = f[2].toInt(&okY);
            const QSize l = logicalSize();
            if (okX && okY && x >= 0 && y >= 0 && x < l.width() && y < l.height()) penPoint(QPoint(x, y));
        } else if (f.size() == 1 && f[0] == "U") {
            penUp();
        }
    }
    // A line that never ends is noise, not a point.
    if (m_pending.size() > 256) m_pending.clear();
}

void SerialSignaturePad::setCapturing(bool on) {
    send(on ? "T 1" : "T 0");
    // The window spans the full width of 240 dots and rows 22 to 61 of the 64.
    if (on && m_lcd) send("W 0 22 240 40");
    SignaturePad::setCapturing(on);
}

void SerialSignaturePad::clearTablet() {
    send("C");
    SignaturePad::clearTablet();
}

void SerialSignaturePad::showPrompts() {
    if (!m_lcd) return;
    send("M 0 0 Please sign below");
    send("M 0 20 Sign here");
}

void SerialSignaturePad::clearLcd() {
    if (m_lcd) send("L");
}

void SerialSignaturePad::reset() {
    if (m_lcd) send("L");
    send("R");
}

QString SignaturePadPortName(int comPort) {
    if (dtmSharedINI) {
        const QString configured = dtmSharedINI
                                       ->GetStringValue(QStringLiteral("SignaturePads"),
                                                        QStringLiteral("Port%1 (%2)").arg(comPort).arg(KvxComputerName()),
                                                        QString())
                                       .trimmed();
        if (!configured.isEmpty()) return configured;
    }
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(comPort);
#else
    // The numbering here starts at zero: port 1 is ttyS0.
    return QStringLiteral("ttyS%1").arg(comPort - 1);
#endif
}
