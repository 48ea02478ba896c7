/*
 * Writes the entries one after another through minizip, all with the same time stamp, and at the
 * first failure drops the whole archive, so a partial one is not left as a result.
 */
#include "ZipWriter.h"
#include <QFile>
#include <minizip/zip.h>

namespace crash {

bool writeZip(const QString &path, const QList<ZipEntry> &entries, const QDateTime &stamp, QString *error) {
    // Closes the archive before removing its file. As creation truncates, a failure also loses the
    // file that stood at the path before.
    auto fail = [&](const QString &why, zipFile z) {
        if (z) zipClose(z, nullptr);
        QFile::remove(path);
        if (error) *error = why;
        return false;
    };
    const QByteArray file = QFile::encodeName(path);
    zipFile z = zipOpen64(file.constData(), APPEND_STATUS_CREATE);
    if (!z) return fail(QStringLiteral("cannot create %1").arg(path), nullptr);
    zip_fileinfo info{};
    const QDate d = stamp.date();
    const QTime t = stamp.time();
    info.tmz_date.tm_year = uInt(d.year());
    // minizip counts months from 0, so March is 2; days count from 1.
    info.tmz_date.tm_mon = uInt(d.month() - 1);
    info.tmz_date.tm_mday = uInt(d.day());
    info.tmz_date.tm_hour = uInt(t.hour());
    info.tmz_date.tm_min = uInt(t.minute());
    info.tmz_date.tm_sec = uInt(t.second());
    for (const ZipEntry &e : entries) {
        const QByteArray name = e.name.toUtf8();
        const int large = e.data.size() >= 0xffffffffLL ? 1 : 0;
        if (zipOpenNewFileInZip64(z, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, large) != ZIP_OK)
            return fail(QStringLiteral("cannot add %1").arg(e.name), z);
        // Empty data skips the write but still leaves an entry of length 0.
        if (!e.data.isEmpty() &&
            zipWriteInFileInZip(z, e.data.constData(), unsigned(e.data.size())) != ZIP_OK)
            return fail(QStringLiteral("cannot write %1").arg(e.name), z);
        if (zipCloseFileInZip(z) != ZIP_OK) return fail(QStringLiteral("cannot finish %1").arg(e.name), z);
    }
    // Closing writes the central directory, so it can still fail. The handle is released even
    // then, and fail() would close it twice.
    if (zipClose(z, nullptr) != ZIP_OK) {
        QFile::remove(path);
        if (error) *error = QStringLiteral("cannot close %1").arg(path);
        return false;
    }
    return true;
}

} // namespace crash
