#pragma once
// The serial signature pad with a small text display (240 by 64 dots), on a configured port.
//
// It speaks a line protocol of its own: ASCII lines ended by LF, at 19200 baud, 8N1.
//   host -> pad   "?"            who are you; the pad answers "PAD <lcd width> <lcd height>"
//                                (0 0 for a pad without display)
//                 "T 1" / "T 0"  capture on / off
//                 "C"            forget the ink
//                 "L"            blank the display
//                 "M x y text"   write a prompt line on the display at dot (x, y)
//                 "W x y w h"    the display's signing window
//                 "R"            back to the idle state
//   pad -> host   "D x y"        pen point in logical units (0..1999, 0..699)
//                 "U"            pen up
// A pad that does not answer the question within half a second is not connected.
#include "platform/capture/SignaturePad.h"

class QSerialPort;

class SerialSignaturePad : public capture::SignaturePad {
    Q_OBJECT
public:
    explicit SerialSignaturePad(const QString &portName, QObject *parent = nullptr);
    ~SerialSignaturePad() override;

    bool isConnected() const override { return m_connected; }
    bool hasLcd() const override { return m_lcd; }
    void setCapturing(bool on) override;
    void clearTablet() override;
    void showPrompts() override;
    void clearLcd() override;
    void reset() override;

private:
    void send(const QByteArray &line);
    void readLines();

    QSerialPort *m_port;
    QByteArray m_pending;
    bool m_connected = false;
    bool m_lcd = false;
};

// The device of a configured COM port number: the workstation's setting SignaturePads/"Port<n>
// (<computer>)" when given, else COM<n> on Windows and ttyS<n-1> elsewhere.
QString SignaturePadPortName(int comPort);
