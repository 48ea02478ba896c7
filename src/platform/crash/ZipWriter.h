#pragma once
// Zip archives (deflate, no password) for crash reports.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace crash {

struct ZipEntry {
    QString name;
    QByteArray data;
};

// Writes the entries into a new archive at `path` (replacing a file there). False, with the
// archive removed, when it cannot be written.
bool writeZip(const QString &path, const QList<ZipEntry> &entries, const QDateTime &stamp,
              QString *error = nullptr);

} // namespace crash
