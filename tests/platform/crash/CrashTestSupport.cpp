/*
 * Reads zip archives into memory, lists files by suffix, and runs a small HTTP server that gives
 * the same answer to each request and records what came in. The server's sockets live wholly on
 * its own thread, in run(). The test's thread shares only atomics for port, readiness and stop,
 * and a request list guarded by a mutex. The constructor returns once the port is known, and the
 * destructor stops and joins the thread.
 */
#include "CrashTestSupport.h"
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <minizip/unzip.h>

namespace crashtest {

QMap<QString, QByteArray> readZip(const QString &path, bool *ok) {
    QMap<QString, QByteArray> out;
    if (ok) *ok = false;
    unzFile z = unzOpen64(QFile::encodeName(path).constData());
    if (!z) return out;
    bool good = true;
    for (int rc = unzGoToFirstFile(z); rc == UNZ_OK; rc = unzGoToNextFile(z)) {
        char name[512];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(z, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(z) != UNZ_OK) {
            // An entry that can't be opened ends the walk: the caller gets the entries read so
            // far, with ok false.
            good = false;
            break;
        }
        QByteArray data(qsizetype(info.uncompressed_size), '\0');
        const int n = data.isEmpty() ? 0 : unzReadCurrentFile(z, data.data(), unsigned(data.size()));
        if (n != data.size() || unzCloseCurrentFile(z) != UNZ_OK) good = false; // also checks the CRC
        out.insert(QString::fromUtf8(name), data);
    }
    unzClose(z);
    if (ok) *ok = good;
    return out;
}

QStringList filesEndingWith(const QString &folder, const QString &suffix) {
    QStringList out;
    for (const QString &f : QDir(folder).entryList(QDir::Files))
        if (f.endsWith(suffix)) out << f;
    return out;
}

HttpServer::HttpServer(const QByteArray &status, const QByteArray &extraHeaders)
    : m_status(status), m_extra(extraHeaders) {
    m_thread = std::thread([this] { run(); });
    // Without this wait port() could still return 0, since run() sets the port on the other
    // thread.
    while (!m_ready.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

HttpServer::~HttpServer() {
    // Must come before the join, as run() loops until it sees this flag.
    m_stop.store(true);
    m_thread.join();
}

QList<QByteArray> HttpServer::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

bool HttpServer::waitForRequests(int n, int msecs) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(msecs);
    while (std::chrono::steady_clock::now() < until) {
        if (requests().size() >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A last look counts a request that arrived during the final sleep, and makes msecs = 0 a
    // plain check.
    return requests().size() >= n;
}

void HttpServer::run() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    // Port 0 lets the system choose a free one; it is stored before m_ready, which releases the
    // constructor.
    m_port.store(server.serverPort());
    m_ready.store(true);
    while (!m_stop.load()) {
        if (!server.waitForNewConnection(50)) continue;
        QTcpSocket *s = server.nextPendingConnection();
        // Several requests may come on one connection (an authentication round).
        QByteArray buf;
        bool open = true;
        while (open && !m_stop.load()) {
            const int headerEnd = int(buf.indexOf("\r\n\r\n"));
            if (headerEnd < 0) {
                if (!s->waitForReadyRead(2000)) break;
                buf += s->readAll();
                continue;
            }
            qsizetype length = 0;
            for (const QByteArray &line : buf.left(headerEnd).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            while (buf.size() < headerEnd + 4 + length && s->waitForReadyRead(2000))
                buf += s->readAll();
            // With headerEnd 40 and length 10 the request is 54 bytes; if 60 are buffered, 6 stay
            // for the next round.
            const QByteArray request = buf.left(headerEnd + 4 + length);
            buf.remove(0, request.size());
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Recorded before the answer is written, so a client that has its answer finds its
                // request in requests().
                m_requests.append(request);
            }
            const QByteArray body = "done\n";
            s->write("HTTP/1.1 " + m_status + "\r\n" + m_extra + "Content-Length: " +
                     QByteArray::number(body.size()) + "\r\nContent-Type: text/plain\r\n\r\n" + body);
            s->waitForBytesWritten(2000);
            open =
                s->state() == QAbstractSocket::ConnectedState && (buf.size() > 0 || s->waitForReadyRead(300));
            if (open) buf += s->readAll();
        }
        s->disconnectFromHost();
        if (s->state() != QAbstractSocket::UnconnectedState) s->waitForDisconnected(500);
        delete s;
    }
}

} // namespace crashtest
