#include "VersionResource.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <algorithm>
#include <cstring>
#include <functional>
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

VersionResource scan(const QString &path) {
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
    // A skipping search: the mark's first byte is common in a binary, and a plain find stopped at
    // each one of it (a tenth of a test program's start-up).
    const std::string_view mark(TVX_VERSION_RESOURCE_MARK);
    const std::boyer_moore_horspool_searcher searcher(mark.begin(), mark.end());
    for (auto it = std::search(bytes.begin(), bytes.end(), searcher); it != bytes.end();
         it = std::search(it + 1, bytes.end(), searcher)) {
        const size_t at = size_t(it - bytes.begin());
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

} // namespace

// Each start-up's splash asks for the program's own block, and a scan reads the whole binary: an
// answer is kept for as long as the file's size and time stay the same.
VersionResource readVersionResource(const QString &path) {
    static QMutex mutex;
    static QHash<QString, std::pair<QString, VersionResource>> known;
    const QFileInfo info(path);
    const QString stamp = QString::number(info.size()) + QLatin1Char('/') +
                          QString::number(info.lastModified().toMSecsSinceEpoch());
    {
        const QMutexLocker lock(&mutex);
        const auto it = known.constFind(path);
        if (it != known.cend() && it->first == stamp) return it->second;
    }
    const VersionResource r = scan(path);
    const QMutexLocker lock(&mutex);
    known.insert(path, {stamp, r});
    return r;
}

} // namespace os
