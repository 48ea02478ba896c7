/*
 * Speaks a small part of HTTP/1.1 over a loopback QTcpServer. Bytes of each accepted socket gather
 * in m_buffers until read() finds a whole request, which it records, hands to the handler stored
 * for its path and answers once. It all runs on signals, so the event loop of the service's thread
 * must turn for a client to get its answer. The script functions are plain calls of on(), so a
 * later on() for the same path replaces what they set.
 */
#include "FakeCicService.h"
#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace tvxtest {

QJsonObject FakeCicService::Request::json() const {
    // A body that is no JSON object, an empty one included, gives an empty object.
    return QJsonDocument::fromJson(body).object();
}

FakeCicService::FakeCicService() : m_server(std::make_unique<QTcpServer>()) {
    if (!m_server->listen(QHostAddress::LocalHost)) qFatal("The fake CIC service could not listen");
    QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] {
        while (QTcpSocket *s = m_server->nextPendingConnection()) {
            // The keys of m_buffers double as the list of open sockets, which the destructor goes
            // through.
            m_buffers.insert(s, {});
            QObject::connect(s, &QTcpSocket::readyRead, m_server.get(), [this, s] { read(s); });
            QObject::connect(s, &QTcpSocket::disconnected, m_server.get(), [this, s] {
                m_buffers.remove(s);
                s->deleteLater();
            });
        }
    });
}

FakeCicService::~FakeCicService() {
    m_server->close();
    // Signals are cut first, since abort() would otherwise run the disconnected handler, which
    // changes m_buffers and schedules a second delete. The sockets go here because m_buffers is
    // destroyed before m_server, their parent.
    for (QTcpSocket *s : m_buffers.keys()) {
        s->disconnect();
        s->abort();
        delete s;
    }
}

QString FakeCicService::url(const QString &service) const {
    return QStringLiteral("http://127.0.0.1:%1/%2/").arg(m_server->serverPort()).arg(service);
}

void FakeCicService::on(const QString &path, Handler handler) {
    m_handlers.insert(path, std::move(handler));
}

QStringList FakeCicService::paths() const {
    QStringList p;
    for (const Request &r : m_requests)
        p << r.path;
    return p;
}

QList<FakeCicService::Request> FakeCicService::requestsTo(const QString &path) const {
    QList<Request> list;
    for (const Request &r : m_requests)
        if (r.path == path) list << r;
    return list;
}

void FakeCicService::read(QTcpSocket *s) {
    // A reference, so a request arriving in pieces stays stored between calls; the early returns
    // below just wait for more bytes.
    QByteArray &buf = m_buffers[s];
    buf += s->readAll();
    const qsizetype end = buf.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> lines = buf.left(end).split('\n');
    Request r;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    const QUrl target(QString::fromUtf8(first.value(1)));
    r.path = target.path();
    r.query = QUrlQuery(target);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0) continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        r.headers.insert(name, lines[i].mid(colon + 1).trimmed());
        if (name == "content-length") length = lines[i].mid(colon + 1).trimmed().toLongLong();
    }
    // The 4 is the blank line's "\r\n\r\n": with end at 100 and a length of 20, the request is
    // whole at 124 bytes. Without a Content-Length the body counts as empty.
    if (buf.size() < end + 4 + length) return;
    r.body = buf.mid(end + 4, length);
    // Emptied before answering, so that later bytes on this socket don't bring the same request up
    // again.
    buf.clear();
    Answer a;
    if (m_requests.size() >= kMaxRequests) {
        // A refused request is not recorded: after 200 the list stops growing.
        a.status = 503;
    } else {
        // Recorded before the lookup, so paths() also shows requests that got a 404.
        m_requests << r;
        const auto h = m_handlers.constFind(r.path);
        if (h == m_handlers.constEnd())
            a.status = 404;
        else
            a = (*h)(r);
    }
    if (a.hold) return;
    const QByteArray body = QJsonDocument(a.body).toJson(QJsonDocument::Compact);
    const QByteArray location = a.location.isEmpty() ? QByteArray() : "Location: " + a.location + "\r\n";
    s->write("HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: application/json\r\n" +
             location +
             (a.unsized ? QByteArray() : "Content-Length: " + QByteArray::number(body.size()) + "\r\n") +
             "Connection: close\r\n\r\n" + (a.dripMs > 0 ? QByteArray() : body));
    // disconnectFromHost() still sends what is waiting to be written before it closes.
    if (a.dripMs <= 0) {
        s->disconnectFromHost();
        return;
    }
    // A child of the socket, so a client that leaves midway takes the timer with it. The body has
    // at least the two bytes of "{}", which at 50 ms a byte close the connection after about 100
    // ms.
    auto *drip = new QTimer(s);
    QObject::connect(drip, &QTimer::timeout, s, [s, drip, body, sent = qsizetype(0)]() mutable {
        s->write(body.mid(sent++, 1));
        if (sent < body.size()) return;
        drip->stop();
        s->disconnectFromHost();
    });
    drip->start(a.dripMs);
}

void FakeCicService::scriptSignIn() {
    on(QStringLiteral("/cic/login"), Answer{200,
                                            {{"Type", 1},
                                             {"SubType", 1},
                                             {"Message", "Welcome"},
                                             {"Session", "S-1"},
                                             {"ExtendedData", QJsonObject{{"Agency", "TEST"}}}}});
    on(QStringLiteral("/config/queryconfig"), Answer{200, {{"QueryTypes", QJsonArray{16, 17}}}});
    on(QStringLiteral("/cic/logout"), Answer{200, {{"Type", 1}}});
}

void FakeCicService::scriptWanted(const QString &requestId, const QJsonArray &messages) {
    scriptSignIn();
    // The subject is echoed from the request's own body, so the answer matches whatever was asked.
    on(QStringLiteral("/switch/query"), [requestId](const Request &r) {
        return Answer{200,
                      {{"RequestId", requestId},
                       {"MessageType", "QW"},
                       {"Subject", r.json().value("Subject")},
                       {"Time", QDateTime::currentDateTime().toString(Qt::ISODate)}}};
    });
    on(QStringLiteral("/messaging/messages"), Answer{200, {{"Messages", messages}}});
}

QJsonObject FakeCicService::message(const QString &requestId, const QString &responseId, const QString &text,
                                    const QString &type) {
    // "Data" holds just the first 20 characters, so a longer text is complete in
    // "RawMessageString" alone.
    return {{"RequestID", requestId},
            {"ResponseID", responseId},
            {"Data", text.left(20)},
            {"RawMessageString", text},
            {"Tags", QJsonObject{{"MessageType", type}}}};
}

} // namespace tvxtest
