/*
 * Drives a document scanner through the SANE library: it starts the library, lists or identifies
 * devices, and scans one page into a QImage. Each public call goes through available(), whose
 * first use runs sane_init once for the process. A scan opens the device, sets the resolution,
 * starts, reads the frame's parameters, collects raw bytes until end of file and only then
 * converts them, because the height may be unknown before that. A local Device object owns the
 * open handle, so an early return still cancels and closes it.
 */
#include "Scanner.h"
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <QtGlobal>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace scan {
namespace {

// Ties sane_init to sane_exit: the exit call runs only when the start succeeded.
struct Sane {
    bool started = false;
    Sane() {
        SANE_Int version = 0;
        started = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    ~Sane() {
        if (started) sane_exit();
    }
};

// The function-local static delays sane_init until something first asks for SANE, and its
// destructor ends the library at process exit.
Sane &sane() {
    static Sane s;
    return s;
}

QString text(SANE_Status status) { return QString::fromLocal8Bit(sane_strstatus(status)); }

// Closes the handle on every road out.
struct Device {
    SANE_Handle handle = nullptr;
    ~Device() {
        if (handle) {
            // SANE wants sane_cancel to end a scan even after the last byte was read, and it must
            // come before sane_close makes the handle invalid.
            sane_cancel(handle);
            sane_close(handle);
        }
    }
};

// One frame's bytes into an image; the formats a one-pass scanner delivers.
QImage toImage(const SANE_Parameters &p, const QByteArray &data, int lines) {
    const int w = p.pixels_per_line, bpl = p.bytes_per_line;
    // A null image is the failure signal here; acquirePage turns it into an error text.
    if (w <= 0 || lines <= 0 || bpl <= 0) return {};
    QImage image(w, lines, p.format == SANE_FRAME_RGB ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
    for (int y = 0; y < lines; ++y) {
        // Source rows are stepped by bytes_per_line, which may include padding beyond the pixels;
        // the target row comes from scanLine because QImage aligns its rows by its own rule.
        const auto *line = reinterpret_cast<const uchar *>(data.constData()) + qsizetype(y) * bpl;
        uchar *out = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            if (p.format == SANE_FRAME_RGB) {
                int r, g, b;
                if (p.depth == 16) {
                    const auto *s = line + x * 6; // little-endian on every host SANE runs on here
                    // Only the high byte of each 16-bit sample is kept, which reduces it to 8
                    // bits. Pixel 2 starts at byte 12, so its red comes from byte 13.
                    r = s[1], g = s[3], b = s[5];
                } else {
                    r = line[x * 3], g = line[x * 3 + 1], b = line[x * 3 + 2];
                }
                reinterpret_cast<QRgb *>(out)[x] = qRgb(r, g, b);
            } else if (p.depth == 1) {
                // Eight pixels share a byte with the leftmost in the top bit: x = 10 reads byte 1
                // with mask 0x20.
                out[x] = (line[x / 8] & (0x80 >> (x % 8))) ? 0 : 255; // 1 is black
            } else if (p.depth == 16) {
                out[x] = line[x * 2 + 1];
            } else {
                out[x] = line[x];
            }
        }
    }
    return image;
}

// Pages are scanned at 150 dots per inch (or the nearest the device offers): a scanner's own default
// may be anything from a thumbnail to a print-shop resolution.
constexpr int kDocumentDpi = 150;

// Finds the resolution option by name and sets it as near to kDocumentDpi as its constraint
// allows. It reports nothing: when the option is absent, inactive or refused, the scan goes on
// with the device's own setting. It must run between sane_open and sane_start.
void setResolution(SANE_Handle h) {
    SANE_Int count = 0;
    // Option 0 of a SANE device holds the number of options, itself included, so the search starts
    // at 1.
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(h, i);
        if (!d || !d->name || std::strcmp(d->name, SANE_NAME_SCAN_RESOLUTION) != 0) continue;
        if (!SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap)) return;
        if (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) return;
        const bool fixed = d->type == SANE_TYPE_FIXED;
        auto toDpi = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
        // A fixed-point option carries its value scaled by 65536, so 150 is passed as 9830400. The
        // limits of a range are in the same form and can be compared with it directly.
        SANE_Word value = fixed ? SANE_FIX(kDocumentDpi) : kDocumentDpi;
        if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
            value = qBound(d->constraint.range->min, value, d->constraint.range->max);
        } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list &&
                   d->constraint.word_list[0] > 0) {
            const SANE_Word *list = d->constraint.word_list;
            // Element 0 of a word list is its length and the values start at 1. The comparison is
            // strict, so the earlier entry wins a tie: from 100, 200, 300 both 100 and 200 are 50
            // away and 100 stays.
            value = list[1];
            for (SANE_Int k = 1; k <= list[0]; ++k)
                if (std::abs(toDpi(list[k]) - kDocumentDpi) < std::abs(toDpi(value) - kDocumentDpi)) value = list[k];
        }
        SANE_Int info = 0;
        sane_control_option(h, i, SANE_ACTION_SET_VALUE, &value, &info);
        return;
    }
}

} // namespace

bool available() { return sane().started; }

QList<DeviceInfo> devices() {
    QList<DeviceInfo> list;
    if (!available()) return list;
    const SANE_Device **found = nullptr;
    // SANE_FALSE asks for network devices as well as local ones. The array ends with a null
    // pointer and belongs to SANE, so its strings are copied out here.
    if (sane_get_devices(&found, SANE_FALSE) != SANE_STATUS_GOOD || !found) return list;
    for (int i = 0; found[i]; ++i)
        list.append({QString::fromLocal8Bit(found[i]->name), QString::fromLocal8Bit(found[i]->vendor),
                     QString::fromLocal8Bit(found[i]->model), QString::fromLocal8Bit(found[i]->type)});
    return list;
}

// Looks in the device list first and opens the device only when it is not there. An empty name in
// the result means it could not be identified.
DeviceInfo identify(const QString &deviceName) {
    for (const DeviceInfo &d : devices())
        if (d.name == deviceName) return d;
    if (!available() || deviceName.isEmpty()) return {};
    Device dev;
    if (sane_open(deviceName.toLocal8Bit().constData(), &dev.handle) != SANE_STATUS_GOOD) {
        dev.handle = nullptr;
        return {};
    }
    // Opened by name but not listed: SANE tells no vendor or model for it.
    return {deviceName, deviceName, deviceName, {}};
}

ScanResult acquirePage(const QString &deviceName, const std::function<void()> &whileScanning) {
    ScanResult result;
    if (!available()) {
        result.error = QStringLiteral("SANE is not available");
        return result;
    }
    Device dev;
    SANE_Status st = sane_open(deviceName.toLocal8Bit().constData(), &dev.handle);
    if (st != SANE_STATUS_GOOD) {
        // After a failed open there is nothing to close; clearing the handle keeps the Device
        // destructor from touching it.
        dev.handle = nullptr;
        result.error = text(st);
        return result;
    }
    setResolution(dev.handle);
    st = sane_start(dev.handle);
    if (st != SANE_STATUS_GOOD) {
        result.error = text(st);
        return result;
    }
    SANE_Parameters p{};
    st = sane_get_parameters(dev.handle, &p);
    if (st != SANE_STATUS_GOOD) {
        result.error = text(st);
        return result;
    }
    // Gray and RGB frames hold the whole page in one pass. The other formats would need several
    // frames merged, which toImage does not do.
    if (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB) {
        result.error = QStringLiteral("Three-pass scanning is not supported");
        return result;
    }
    QByteArray data;
    if (p.lines > 0) data.reserve(qsizetype(p.lines) * p.bytes_per_line);
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        SANE_Int got = 0;
        st = sane_read(dev.handle, reinterpret_cast<SANE_Byte *>(chunk.data()), SANE_Int(chunk.size()), &got);
        // Bytes are kept before the status is looked at, so data that arrives together with a
        // final status is not lost.
        if (got > 0) data.append(chunk.constData(), got);
        if (st == SANE_STATUS_EOF) break;
        // Leaves both image and error empty, which is how a caller tells a cancelled scan from a
        // failed one.
        if (st == SANE_STATUS_CANCELLED) return result;
        if (st != SANE_STATUS_GOOD) {
            result.error = text(st);
            return result;
        }
        if (whileScanning) whileScanning();
    }
    // A hand scanner tells its height only at the end.
    const int lines = p.bytes_per_line > 0 ? int(data.size() / p.bytes_per_line) : 0;
    // The height never exceeds the complete rows received, so toImage stays inside the data. With
    // 300 bytes per line and 1000 bytes read there are 3 rows, even if 5 were announced.
    result.image = toImage(p, data, p.lines > 0 ? qMin(p.lines, lines) : lines);
    if (result.image.isNull()) result.error = QStringLiteral("The scanner delivered no image");
    return result;
}

} // namespace scan
