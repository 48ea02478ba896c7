#include "platform/files/RegularFileReader.h"
#include <QFileInfo>
#include <algorithm>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace files {

namespace {
const char kNotRegular[] = "Not a regular file";
}

bool RegularFileReader::open(const QString &path) {
    m_read = 0;
    m_tooLarge = false;
    m_error.clear();
#ifdef Q_OS_UNIX
    // Opened without waiting (a FIFO's opening waits for a writer), then asked what it is through
    // the handle itself, so that nothing put in its place after a check is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        m_error = qt_error_string(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        m_error = QLatin1String(kNotRegular);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        m_error = m_file.errorString();
        ::close(fd);
        return false;
    }
#else
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile()) {
        m_error = QLatin1String(kNotRegular);
        return false;
    }
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = m_file.errorString();
        return false;
    }
#endif
    return true;
}

qint64 RegularFileReader::read(char *data, qint64 max) {
    if (m_tooLarge) return -1;
    // One byte beyond the limit is enough to know.
    const qint64 n = m_file.read(data, std::min(max, m_limit - m_read + 1));
    if (n < 0) {
        m_error = m_file.errorString();
        return -1;
    }
    m_read += n;
    if (m_read > m_limit) {
        m_tooLarge = true;
        m_error = QStringLiteral("The file is larger than %1 bytes").arg(m_limit);
        return -1;
    }
    return n;
}

bool RegularFileReader::readAll(QByteArray &data) {
    data.clear();
    char chunk[65536];
    for (;;) {
        const qint64 n = read(chunk, sizeof chunk);
        if (n < 0) return false;
        if (n == 0) return true;
        data.append(chunk, n);
    }
}

} // namespace files
