#include "VersionResource.h"
#include <QFile>
#include <cstring>
#include <string_view>

namespace os {

namespace {

// Parses the fields after the mark; false when the bytes are not a complete block (the reader's
// own copy of the mark, in this very code, is followed by something else).
bool parseBlock(std::string_view rest, VersionResource &out) {
    constexpr size_t kMaxBlock = 1024;
    rest = rest.substr(0, kMaxBlock);
    bool any = false;
    for (;;) {
        const size_t end = rest.find('\x01');
        if (end == std::string_view::npos) return false;
        const std::string_view field = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        if (field.empty()) return any;
        const size_t eq = field.find('=');
        if (eq == std::string_view::npos || field.find('\0') != std::string_view::npos) return false;
        const std::string_view key = field.substr(0, eq);
        const QString value = QString::fromUtf8(field.data() + eq + 1, qsizetype(field.size() - eq - 1));
        if (key == "FileDescription")
            out.FileDescription = value;
        else if (key == "ProductName")
            out.ProductName = value;
        else if (key == "FileVersion")
            out.FileVersion = value;
        else
            return false;
        any = true;
    }
}

} // namespace

VersionResource readVersionResource(const QString &path) {
    VersionResource r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() <= 0) return r;
    uchar *mapped = f.map(0, f.size());
    QByteArray whole;
    std::string_view bytes;
    if (mapped) {
        bytes = std::string_view(reinterpret_cast<const char *>(mapped), size_t(f.size()));
    } else {
        whole = f.readAll();
        bytes = std::string_view(whole.constData(), size_t(whole.size()));
    }
    const std::string_view mark(TVX_VERSION_RESOURCE_MARK);
    for (size_t at = bytes.find(mark); at != std::string_view::npos; at = bytes.find(mark, at + 1)) {
        VersionResource candidate;
        if (parseBlock(bytes.substr(at + mark.size()), candidate)) {
            candidate.found = true;
            r = candidate;
            break;
        }
    }
    if (mapped) f.unmap(mapped);
    return r;
}

} // namespace os
