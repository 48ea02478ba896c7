/*
 * Reads one zip entry in 8 KB chunks; a zip that does not open, a missing entry and an empty entry
 * all come back as an empty array.
 */
#include "ZipEntry.h"
#include <QFile>
#include <minizip/unzip.h>

namespace tvxtest {

QByteArray zipEntry(const QString &zipFile, const char *entry) {
    unzFile z = unzOpen64(QFile::encodeName(zipFile).constData());
    if (!z) return {};
    QByteArray data;
    if (unzLocateFile(z, entry, 1) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK) {
        char buf[8192];
        int n;
        while ((n = unzReadCurrentFile(z, buf, sizeof buf)) > 0)
            data.append(buf, n);
        unzCloseCurrentFile(z);
    }
    unzClose(z);
    return data;
}

} // namespace tvxtest
