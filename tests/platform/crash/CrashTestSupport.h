#pragma once
// Helpers of the crash-report tests: reading a report archive, and a one-connection-at-a-time HTTP
// server on 127.0.0.1 that records what it receives.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>

namespace crashtest {

// The entries of a zip archive by name (read with minizip's reader, not our writer).
QMap<QString, QByteArray> readZip(const QString &path, bool *ok = nullptr);
// File names in a folder that end with `suffix` (".zip", ".txt").
QStringList filesEndingWith(const QString &folder, const QString &suffix);

class HttpServer {
public:
    // `status` answers every request: "200 OK", or "401 Unauthorized" with a Basic challenge.
    explicit HttpServer(const QByteArray &status = "200 OK", const QByteArray &extraHeaders = {});
    ~HttpServer();
    quint16 port() const { return m_port; }
    QList<QByteArray> requests() const;
    // Waits until at least n requests were received.
    bool waitForRequests(int n, int msecs) const;

private:
    void run();
    QByteArray m_status, m_extra;
    std::atomic<quint16> m_port{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ready{false};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_requests;
    std::thread m_thread;
};

} // namespace crashtest
