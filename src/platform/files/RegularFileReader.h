#pragma once
// A file that an officer picked, read in pieces without trusting what the file system said of it
// beforehand: only a regular file is opened (a FIFO would block the opening, a device such as
// /dev/zero would be read until an end that never comes), and reading fails once more than the
// limit has come, also from a file that grows while it is read.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace files {

class RegularFileReader {
public:
    explicit RegularFileReader(qint64 limit) : m_limit(limit) {}

    // False, with errorString(), when the file cannot be opened or is no regular file.
    bool open(const QString &path);
    // The size the file had when it was opened.
    qint64 size() const { return m_file.size(); }
    // Up to `max` bytes into `data`; 0 at the end; -1 on a read error or once more than the limit
    // has come (tooLarge() then).
    qint64 read(char *data, qint64 max);
    // The rest of the file into `data`; false, with errorString(), on a read error or past the limit.
    bool readAll(QByteArray &data);
    bool tooLarge() const { return m_tooLarge; }
    QString errorString() const { return m_error; }

private:
    QFile m_file;
    qint64 m_limit;
    qint64 m_read = 0;
    bool m_tooLarge = false;
    QString m_error;
};

} // namespace files
