#pragma once
// Image scanners through SANE: the devices the system knows, and one page acquired from a device
// with its default options. SANE is started on first use and ended with the process.
//
//   scan::ScanResult r = scan::acquirePage(QStringLiteral("test"), [] { QCoreApplication::processEvents(); });
#include <QImage>
#include <QList>
#include <QString>
#include <functional>

namespace scan {

struct DeviceInfo {
    QString name;   // SANE's device name ("test:0")
    QString vendor; // "Noname"
    QString model;  // "frontend-tester"
    QString type;
};

// The devices SANE lists (local and network); empty when SANE is not usable here.
QList<DeviceInfo> devices();
// False when the SANE library could not be started.
bool available();

// The identity of a device known by name that need not be listed (SANE opens some only by name):
// its vendor and model when it opens; nullopt-like empty name otherwise.
DeviceInfo identify(const QString &deviceName);

struct ScanResult {
    QImage image;  // null when nothing was scanned
    QString error; // why, in SANE's words; empty for a cancelled or successful scan
};

// Opens the device, scans one page and closes it. `whileScanning` runs between reads so that the
// caller's window keeps answering.
ScanResult acquirePage(const QString &deviceName, const std::function<void()> &whileScanning = {});

} // namespace scan
