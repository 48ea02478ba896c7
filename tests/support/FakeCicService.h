#pragma once
// A scripted stand-in for the four CIC web services on the loopback address, for the tests of the
// CIC client and of the windows that use it. It listens while it lives, answers each request from
// the script by path ("/cic/login", "/switch/query" ...; unscripted paths answer 404), records
// what came, and refuses anything beyond a fixed number of requests so that a runaway poll ends.
//
//   tvxtest::FakeCicService cic;
//   cic.scriptWantedReply("REQ-1", "NO WANTS OR WARRANTS");
//   ... rows of CfgWebServices with cic.url("cic"), cic.url("config") ...
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace tvxtest {

class FakeCicService {
public:
    struct Request {
        QByteArray method;
        QString path;
        QUrlQuery query;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QJsonObject json() const;
    };
    struct Answer {
        Answer(int status = 200, QJsonObject body = {}, bool hold = false)
            : status(status), body(std::move(body)), hold(hold) {}
        int status;
        QJsonObject body;
        bool hold;           // never answered (the socket stays open until the service stops)
        QByteArray location; // sent as the Location header (a redirection)
        int dripMs = 0;      // the body is sent one byte every dripMs milliseconds
        bool unsized = false; // sent without its length: it ends when the connection closes
    };
    using Handler = std::function<Answer(const Request &)>;

    static constexpr int kMaxRequests = 200;

    FakeCicService();
    ~FakeCicService();
    FakeCicService(const FakeCicService &) = delete;
    FakeCicService &operator=(const FakeCicService &) = delete;

    // "http://127.0.0.1:<port>/<service>/"
    QString url(const QString &service) const;
    void on(const QString &path, Handler handler);
    void on(const QString &path, const Answer &answer) {
        on(path, [answer](const Request &) { return answer; });
    }

    // Sign-in accepted (session "S-1"), the query configuration with the wanted query, a query
    // answered with `requestId`, and the listed messages on every fetch.
    void scriptSignIn();
    void scriptWanted(const QString &requestId, const QJsonArray &messages);
    static QJsonObject message(const QString &requestId, const QString &responseId, const QString &text,
                               const QString &type = QStringLiteral("NCIC"));

    const QList<Request> &requests() const { return m_requests; }
    QStringList paths() const;
    QList<Request> requestsTo(const QString &path) const;

private:
    void read(QTcpSocket *s);

    std::unique_ptr<QTcpServer> m_server;
    QMap<QString, Handler> m_handlers;
    QList<Request> m_requests;
    QMap<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace tvxtest
