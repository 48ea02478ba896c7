/*
 * Implements the CIC client as JSON requests to four services, behind properties and methods
 * called by name. Requests go through send, which sets limits, and come back through answer, which
 * turns failures into EClientError. Login, logout, configuration and message polling finish in
 * callbacks that raise events, while queries and message selection wait inside call with a nested
 * event loop. The session text ties it together: a successful login sets it, send adds it to
 * requests, and an empty one means that nobody is logged in.
 */
#include "cic/CicClient.h"
#include "cic/CicClientWindows.h"
#include "cic/CicDataTypes.h"
#include <QApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrlQuery>
#include <QWidget>

namespace {

// One shared value in milliseconds, 30 seconds at first; returning a reference lets
// SetCicRequestTimeoutMs assign to it.
int &requestTimeout() {
    static int ms = 30000;
    return ms;
}

// The largest answer read; a longer one is cut off as it arrives.
constexpr qint64 kAnswerLimitMB = 8;
// 8 * 1024 * 1024 = 8388608 bytes.
constexpr qint64 kAnswerLimit = kAnswerLimitMB * 1024 * 1024;
// How long a query waits before the officer is offered a Cancel.
constexpr int kWaitWindowDelayMs = 500;
// Why a reply was cut off (set on the reply before it is aborted).
constexpr const char *kCutProperty = "cicCut";
// Starts at 1 because a reply without the property reads as 0, which means it was not cut off.
enum Cut { cutDeadline = 1, cutSize, cutCancelled };

// The officer gave up waiting: the request is dropped as if never sent.
class ECicCancelled : public EClientError {
public:
    // Derives from EClientError so that general handlers treat it like any other failure, while
    // popUpQueryView can catch it apart.
    ECicCancelled() : EClientError(QStringLiteral("The CIC request was cancelled")) {}
};

// The announced length catches a large answer early. An answer without that header reads as 0
// there and is caught by the bytes that have arrived.
bool tooLarge(QNetworkReply *r) {
    return r->bytesAvailable() > kAnswerLimit ||
           r->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kAnswerLimit;
}

void cutOff(QNetworkReply *r, Cut why) {
    // A finished reply has nothing left to abort, and marking it would make answer reject a
    // complete result.
    if (r->isFinished()) return;
    // Set before the abort, because abort emits finished and the handlers then ask answer for the
    // reason.
    r->setProperty(kCutProperty, int(why));
    r->abort();
}

// A reply is read whole or not at all: it is cut off at the deadline of the whole request (not
// of each piece, which a slow drip keeps renewing) and as soon as it is known to pass the limit;
// meanwhile the reply holds at most twice the limit.
void bound(QNetworkReply *r) {
    // The buffer must be larger than the limit: reading stops when it is full, so with a smaller
    // one bytesAvailable could not pass the limit and an answer without a length would hang until
    // the deadline.
    r->setReadBufferSize(2 * kAnswerLimit);
    // With the reply as context the timer is dropped together with it. The timeout is read now, so
    // a later change does not move this deadline.
    QTimer::singleShot(requestTimeout(), r, [r] { cutOff(r, cutDeadline); });
    const auto check = [r] {
        if (tooLarge(r)) cutOff(r, cutSize);
    };
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, check);
    QObject::connect(r, &QNetworkReply::readyRead, r, check);
}

// These are the property names under which handlers are set as well as the keys of m_handlers and
// the names given to raise.
const QStringList kEvents{QStringLiteral("LoginComplete"),
                          QStringLiteral("LogoutComplete"),
                          QStringLiteral("DidReceiveCICQueryConfig"),
                          QStringLiteral("DidPostCICQuery"),
                          QStringLiteral("DidReceiveNewMessage"),
                          QStringLiteral("MessageSelected")};

// An object becomes a dictionary of strings, in which a nested object ends up as an empty string.
// Other values keep their natural type, and a missing one becomes an invalid QVariant.
QVariant fromJson(const QJsonValue &v) {
    if (v.isObject()) {
        QMap<QString, QString> items;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            items.insert(it.key(), it.value().toVariant().toString());
        return ClrValue(std::make_shared<TClientDictionary>(items));
    }
    return v.toVariant();
}

TClrObject resultObject(const QString &type, const QJsonObject &o) {
    // A missing or non-numeric Type becomes rtUnknown, so an empty answer does not pass for a
    // success.
    QVariantMap p{{QStringLiteral("Type"), o.value(QStringLiteral("Type")).toInt(rtUnknown)},
                  {QStringLiteral("Message"), o.value(QStringLiteral("Message")).toString()},
                  {QStringLiteral("FullError"), o.value(QStringLiteral("FullError")).toString()}};
    if (type == QLatin1String("LoginResult")) {
        p.insert(QStringLiteral("SubType"), o.value(QStringLiteral("SubType")).toInt(0));
        p.insert(QStringLiteral("ExtendedData"), fromJson(o.value(QStringLiteral("ExtendedData"))));
    }
    return std::make_shared<TClientValueObject>(type, p);
}

// Built through resultObject so that handlers get the same fields whether the service reported the
// error or the request itself failed.
TClrObject errorResult(const QString &type, const QString &message) {
    QJsonObject o{{QStringLiteral("Type"), rtError}, {QStringLiteral("Message"), message}};
    return resultObject(type, o);
}

// Missing text fields become empty strings. Tag values keep their JSON type, so a number stays a
// number.
TClrObject messageObject(const QJsonObject &o) {
    QVariantMap tags;
    const QJsonObject t = o.value(QStringLiteral("Tags")).toObject();
    for (auto it = t.begin(); it != t.end(); ++it)
        tags.insert(it.key(), it.value().toVariant());
    return std::make_shared<TClientValueObject>(
        QStringLiteral("CICMessage"),
        QVariantMap{
            {QStringLiteral("RequestID"), o.value(QStringLiteral("RequestID")).toString()},
            {QStringLiteral("ResponseID"), o.value(QStringLiteral("ResponseID")).toString()},
            {QStringLiteral("Data"), o.value(QStringLiteral("Data")).toString()},
            {QStringLiteral("RawMessageString"), o.value(QStringLiteral("RawMessageString")).toString()},
            {QStringLiteral("TagSet"),
             ClrValue(std::make_shared<TClientValueObject>(QStringLiteral("CICTagSet"), tags))}});
}

// The request values come from the caller, as sent, and not from the answer. A time that is not in
// ISO form becomes an invalid QDateTime.
TClrObject queryObject(const QJsonObject &o, const QMap<QString, QString> &values) {
    return std::make_shared<TClientValueObject>(
        QStringLiteral("CICQuery"),
        QVariantMap{{QStringLiteral("MessageType"), o.value(QStringLiteral("MessageType")).toString()},
                    {QStringLiteral("RequestId"), o.value(QStringLiteral("RequestId")).toString()},
                    {QStringLiteral("RequestValues"), ClrValue(std::make_shared<TClientDictionary>(values))},
                    {QStringLiteral("Subject"), o.value(QStringLiteral("Subject")).toString()},
                    {QStringLiteral("Time"),
                     QDateTime::fromString(o.value(QStringLiteral("Time")).toString(), Qt::ISODate)}});
}

TClrObject eventArgs(const TClrObject &value) {
    return std::make_shared<TClientValueObject>(QStringLiteral("EventArgs"),
                                                QVariantMap{{QStringLiteral("Value"), ClrValue(value)}});
}

// Where credentials may go: https anywhere, plain http only to this machine.
QUrl serviceUrl(const QString &base, const QString &path) {
    QUrl url(base.trimmed());
    const QString scheme = url.scheme().toLower();
    const QHostAddress host(url.host());
    // The name localhost is tested apart because QHostAddress parses numeric addresses and does
    // not resolve names.
    const bool local =
        host.isLoopback() || url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
    if (!url.isValid() || url.host().isEmpty() ||
        !(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && local)))
        throw EClientError(
            QStringLiteral("The CIC service address \"%1\" is not an https address").arg(base));
    QString p = url.path();
    // The slash keeps the base path whole: "/cic" with "login" gives "/cic/login", and an empty
    // base path gives "/login".
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    url.setPath(p + path);
    return url;
}

// The client lives on the event loop: replies and the poll timer call back into it, and nested
// loops can let those callbacks run while one of its own methods is still waiting. State that a
// callback may change therefore has to be settled before an event is raised or a loop entered.
class TCicClient : public QObject, public TClientObject, public std::enable_shared_from_this<TCicClient> {
public:
    TCicClient(const QString &cic, const QString &config, const QString &messaging, const QString &sw)
        : m_cic(cic), m_config(config), m_messaging(messaging), m_switch(sw),
          m_params(std::make_shared<TClientDictionary>()) {
        // Called for its exception alone: a bad address is refused at creation, before a user has
        // typed a password.
        for (const QString &a : {cic, config, messaging, sw})
            serviceUrl(a, QString());
        m_poll.setObjectName(QStringLiteral("tmrCicMessages"));
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { fetchMessages(); });
    }
    // QObject drops its connections in its own destructor, which runs after the members are gone.
    // A reply ending while m_net is destroyed could otherwise run a callback on destroyed members.
    ~TCicClient() override {
        // Requests still running end without reaching this object.
        for (QNetworkReply *r : m_net.findChildren<QNetworkReply *>())
            r->disconnect(this);
    }

    QString TypeName() const override { return QStringLiteral("Pelorin.CIC.Facade.CICFacade"); }

    QVariant GetProperty(const QString &name) const override {
        if (name == QLatin1String("StateCode")) return m_state;
        if (name == QLatin1String("IsCICQueryConfigDownloaded")) return m_configDownloaded;
        // Computed from the session and the configuration flag instead of being stored, so it
        // cannot disagree with them.
        if (name == QLatin1String("IsInitialized")) return !m_session.isEmpty() && m_configDownloaded;
        if (name == QLatin1String("IsLoggedIn")) return !m_session.isEmpty();
        if (name == QLatin1String("MessageRefreshIntervalSeconds")) return m_refreshSeconds;
        if (name == QLatin1String("ParamStringDictionary")) return ClrValue(m_params);
        if (kEvents.contains(name)) return QVariant::fromValue(m_handlers.value(name));
        return TClientObject::GetProperty(name);
    }

    void SetProperty(const QString &name, const QVariant &value) override {
        if (name == QLatin1String("StateCode")) {
            m_state = value.toString();
        } else if (name == QLatin1String("MessageRefreshIntervalSeconds")) {
            // Zero, negative or unreadable values become 1, since a timer with interval 0 would
            // fire without pause.
            m_refreshSeconds = qMax(1, value.toInt());
            // Takes effect at once on a running timer but does not start a stopped one; polling
            // begins with the login.
            m_poll.setInterval(m_refreshSeconds * 1000);
        } else if (kEvents.contains(name)) {
            // Each event has one handler: a new one replaces the old, and an empty one ends the
            // subscription.
            m_handlers.insert(name, value.value<TClrEventHandler>());
        } else {
            TClientObject::SetProperty(name, value);
        }
    }

    // A method is recognised by its name together with its argument count, which is what makes the
    // indexing into the list valid. Anything else goes to the base class.
    QVariant Invoke(const QString &method, const QVariantList &a) override {
        if (method == QLatin1String("LogIn") && a.size() == 2) {
            logIn(a[0].toString(), a[1].toString());
            return true;
        }
        if (method == QLatin1String("LogOut") && a.isEmpty()) {
            logOut();
            return true;
        }
        if (method == QLatin1String("PostQuery") && a.size() == 3) {
            postQuery(quint8(a[0].toUInt()), a[1].toString(), a[2].toString());
            return true;
        }
        if (method == QLatin1String("PopUpQueryView") && a.size() == 3)
            return ClrValue(popUpQueryView(widgetOf(a[0]), quint8(a[1].toUInt()), a[2].toBool()));
        if (method == QLatin1String("PopUpQueryViewWait") && a.size() == 3)
            return ClrValue(popUpQueryViewWait(widgetOf(a[0]), quint8(a[1].toUInt()), a[2].toInt()));
        if (method == QLatin1String("SelectMessage") && a.size() == 4) {
            QStringList classes;
            TFacade::LoadStringsFromEnumerable(a[1], classes);
            return ClrValue(selectMessage(widgetOf(a[0]), classes, a[2].toString(), a[3].toBool()));
        }
        return TClientObject::Invoke(method, a);
    }

private:
    // A null pointer or an object that is not a widget gives null, and the window then opens
    // without a parent.
    static QWidget *widgetOf(const QVariant &v) { return qobject_cast<QWidget *>(v.value<QObject *>()); }

    void raise(const QString &event, const TClrObject &value) {
        // Held in a local copy so that the handler stays alive even if it is replaced during its
        // own call.
        const TClrEventHandler h = m_handlers.value(event);
        if (h) h->Invoke(QVariant(), eventArgs(value));
    }

    // A null body makes a GET, any other a POST. Raises EClientError before anything is sent if
    // the address is refused.
    QNetworkReply *send(const QString &base, const QString &path, const QJsonObject *body,
                        const QUrlQuery &query = {}) {
        QUrl url = serviceUrl(base, path);
        if (!query.isEmpty()) url.setQuery(query);
        QNetworkRequest rq(url);
        // The session and the officer's password go to the configured address only.
        rq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        rq.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        // The login request goes out without this header, because logIn clears the session first.
        if (!m_session.isEmpty()) rq.setRawHeader("X-CIC-Session", m_session.toUtf8());
        QNetworkReply *r =
            body ? m_net.post(rq, QJsonDocument(*body).toJson(QJsonDocument::Compact)) : m_net.get(rq);
        bound(r);
        return r;
    }

    // The answer of a finished request; raises with the service's address and the failure (never
    // with what was sent).
    static QJsonObject answer(QNetworkReply *r, bool *notFound = nullptr) {
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Stands before the error checks because Qt reports 404 as an error too. A caller that
        // passes notFound, such as selectMessage, takes it as "no such message" instead of a
        // failure.
        if (notFound && status == 404) {
            *notFound = true;
            return {};
        }
        // The query and any user name or password in the address are removed, as this text ends up
        // in messages.
        const QString where = r->url().adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString();
        // The reason for a cut is examined before the general error, since an aborted reply also
        // carries an error whose text would hide it. Size is measured again for a reply that
        // finished before it could be cut.
        switch (tooLarge(r) ? int(cutSize) : r->property(kCutProperty).toInt()) {
        case cutDeadline:
            // Rounded up to whole seconds: 30000 ms gives 30 and 1500 ms gives 2.
            throw EClientError(QStringLiteral("The CIC service at %1 did not answer within %2 seconds")
                                   .arg(where)
                                   .arg((requestTimeout() + 999) / 1000));
        case cutSize:
            throw EClientError(QStringLiteral("The CIC service at %1 sent an answer larger than %2 MB")
                                   .arg(where)
                                   .arg(kAnswerLimitMB));
        case cutCancelled:
            throw ECicCancelled();
        }
        if (r->error() != QNetworkReply::NoError)
            throw EClientError(
                QStringLiteral("The CIC service at %1 did not answer: %2").arg(where, r->errorString()));
        // Redirects are not followed, so a 302 can arrive here without an error and is refused.
        if (status < 200 || status > 299)
            throw EClientError(
                QStringLiteral("The CIC service at %1 did not answer: status %2").arg(where).arg(status));
        QJsonParseError pe{};
        const QJsonDocument d = QJsonDocument::fromJson(r->readAll(), &pe);
        // The callers read named fields, so valid JSON that is an array is refused too.
        if (pe.error != QJsonParseError::NoError || !d.isObject())
            throw EClientError(
                QStringLiteral("The CIC service at %1 sent an answer that could not be read").arg(where));
        return d.object();
    }

    // Sends and waits for the answer (the window keeps painting meanwhile); an answer slow to come
    // gets a wait window whose Cancel gives the request up.
    QJsonObject call(const QString &base, const QString &path, const QJsonObject *body,
                     const QUrlQuery &query = {}, bool *notFound = nullptr) {
        QNetworkReply *r = send(base, path, body, query);
        // Released with deleteLater on each way out, including exceptions, because the reply may
        // still have events under way.
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> hold(
            r, [](QNetworkReply *p) { p->deleteLater(); });
        if (!r->isFinished()) {
            QEventLoop loop;
            QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            // Ends the first wait after half a second, so a quick answer shows no window at all.
            QTimer::singleShot(kWaitWindowDelayMs, &loop, &QEventLoop::quit);
            // User input is held back so that a second click cannot start another request inside
            // this one.
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        if (!r->isFinished()) {
            TfrmCicWait wait(QApplication::activeModalWidget());
            QObject::connect(r, &QNetworkReply::finished, &wait, &QDialog::accept);
            // Asks once more before opening: for a reply already finished the accept signal would
            // not come again. Accepted means that the reply ended; closing the window in another
            // way cancels the request.
            if (!r->isFinished() && wait.exec() != QDialog::Accepted) cutOff(r, cutCancelled);
        }
        return answer(r, notFound);
    }

    void logIn(const QString &user, const QString &password) {
        // Cleared before sending, so that a failed login leaves nobody logged in instead of the
        // previous user.
        m_session.clear();
        m_configDownloaded = false;
        const QJsonObject body{{QStringLiteral("UserName"), user},
                               {QStringLiteral("Password"), password},
                               {QStringLiteral("StateCode"), m_state}};
        QNetworkReply *r = send(m_cic, QStringLiteral("login"), &body);
        // Kept so that logOut can cut the login off; the QPointer turns null by itself when the
        // reply is deleted.
        m_login = r;
        QObject::connect(r, &QNetworkReply::finished, this, [this, r] {
            r->deleteLater();
            TClrObject result;
            try {
                const QJsonObject o = answer(r);
                result = resultObject(QStringLiteral("LoginResult"), o);
                // A success type is not enough: with a SubType other than 1 no session is stored,
                // though LoginComplete still delivers the result.
                if (o.value(QStringLiteral("Type")).toInt() == rtSuccess &&
                    o.value(QStringLiteral("SubType")).toInt() == 1)
                    m_session = o.value(QStringLiteral("Session")).toString();
            } catch (const EClientError &e) {
                result = errorResult(QStringLiteral("LoginResult"), e.message());
            }
            if (!m_session.isEmpty()) {
                // Requested before LoginComplete is raised, but its answer needs the event loop,
                // so handlers should wait for DidReceiveCICQueryConfig before relying on the
                // configuration.
                fetchConfig();
                m_poll.start(m_refreshSeconds * 1000);
            }
            raise(QStringLiteral("LoginComplete"), result);
        });
    }

    void fetchConfig() {
        QNetworkReply *r = send(m_config, QStringLiteral("queryconfig"), nullptr,
                                QUrlQuery{{QStringLiteral("state"), m_state}});
        QObject::connect(r, &QNetworkReply::finished, this, [this, r] {
            r->deleteLater();
            try {
                const QJsonObject o = answer(r);
                // The user may have logged out while this was under way; a late answer must not
                // mark the configuration as present again.
                if (m_session.isEmpty()) return;
                m_configDownloaded = false;
                // Just this one query type counts. A configuration that lists others alone leaves
                // the flag off, and an entry that is not a number reads as -1.
                for (const QJsonValue &t : o.value(QStringLiteral("QueryTypes")).toArray())
                    if (t.toInt(-1) == qtQueryWantedPersonByNameAndDOB) m_configDownloaded = true;
            } catch (const EClientError &) {
                m_configDownloaded = false;
            }
            // A failed or unsuitable configuration raises no event; it shows only in
            // IsCICQueryConfigDownloaded staying false.
            if (m_configDownloaded) raise(QStringLiteral("DidReceiveCICQueryConfig"), nullptr);
        });
    }

    void logOut() {
        // Stopped first so that no new message request starts while the logout runs.
        m_poll.stop();
        // A sign-in still under way is given up, so that it cannot sign in after the officer left.
        if (m_login) cutOff(m_login, cutCancelled);
        // Without a session there is nothing to tell the service, and callers still get their
        // LogoutComplete.
        if (m_session.isEmpty()) {
            raise(QStringLiteral("LogoutComplete"),
                  resultObject(QStringLiteral("LogoutResult"), {{QStringLiteral("Type"), rtSuccess}}));
            return;
        }
        const QJsonObject body;
        QNetworkReply *r = send(m_cic, QStringLiteral("logout"), &body);
        // Cleared after send, which needs the session for the header, but without waiting for the
        // answer: the user is logged out here even if the service fails to reply.
        m_session.clear();
        m_configDownloaded = false;
        QObject::connect(r, &QNetworkReply::finished, this, [this, r] {
            r->deleteLater();
            TClrObject result;
            try {
                result = resultObject(QStringLiteral("LogoutResult"), answer(r));
            } catch (const EClientError &e) {
                result = errorResult(QStringLiteral("LogoutResult"), e.message());
            }
            raise(QStringLiteral("LogoutComplete"), result);
        });
    }

    void requireSession() const {
        if (m_session.isEmpty())
            throw EClientError(QStringLiteral("No user is logged in to the CIC service"));
    }

    // Sends a query with the parameter dictionary's values; raises DidPostCICQuery and fetches the
    // messages at once, so that a quick answer is not held back a whole interval.
    TClrObject sendQuery(quint8 type, const QString &subject, const QString &overrideSsn) {
        // Checked before the parameters are gathered, so nothing is sent for a user who is not
        // logged in.
        requireSession();
        QJsonObject values;
        for (auto it = m_params->Items().cbegin(); it != m_params->Items().cend(); ++it)
            values.insert(it.key(), it.value());
        const QJsonObject body{{QStringLiteral("QueryType"), int(type)},
                               {QStringLiteral("Subject"), subject},
                               {QStringLiteral("OverrideSSN"), overrideSsn},
                               {QStringLiteral("Values"), values}};
        const QJsonObject o = call(m_switch, QStringLiteral("query"), &body);
        // The RequestId is what later links a message to this query, so an answer without one
        // counts as a refusal.
        if (o.value(QStringLiteral("RequestId")).toString().isEmpty())
            throw EClientError(QStringLiteral("The CIC switch service did not accept the query"));
        const TClrObject query = queryObject(o, m_params->Items());
        raise(QStringLiteral("DidPostCICQuery"), query);
        // Delayed to the next turn of the event loop, so the query is handed back to the caller
        // before the fetch starts.
        QTimer::singleShot(0, this, [this] { fetchMessages(); });
        return query;
    }

    void postQuery(quint8 type, const QString &subject, const QString &overrideSsn) {
        sendQuery(type, subject, overrideSsn);
    }

    TClrObject popUpQueryView(QWidget *parent, quint8 type, bool blocking) {
        requireSession();
        auto *w = new TfrmCicQueryView(parent, m_params->Items());
        // Runs when the window sends. It replaces the shared parameter dictionary, so the values
        // entered here also remain for the next query.
        w->Send = [this, type, w] {
            // What the officer corrected in the window is what goes out.
            m_params->Clear();
            const QMap<QString, QString> values = w->Values();
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                m_params->Add(it.key(), it.value());
            try {
                w->Query = sendQuery(type, w->Subject(), QString());
            } catch (const ECicCancelled &) {
                w->Query = nullptr; // given up while waiting: as if the window were cancelled
            }
        };
        if (!blocking) {
            // An open window that nobody waits for has to delete itself when closed.
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->open();
            return nullptr;
        }
        // In the blocking case the window is deleted on leaving this function; the returned
        // pointer to the query is copied before that.
        std::unique_ptr<TfrmCicQueryView> hold(w);
        w->exec();
        if (!w->Error.isEmpty()) throw EClientError(w->Error);
        // A query counts only if the window was accepted, and it is null when the wait for the
        // service was cancelled.
        return w->result() == QDialog::Accepted ? w->Query : nullptr;
    }

    TClrObject popUpQueryViewWait(QWidget *parent, quint8 type, int timeoutSeconds) {
        const TClrObject query = popUpQueryView(parent, type, true);
        if (!query) return nullptr;
        const QString id = query->GetProperty(QStringLiteral("RequestId")).toString();
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        TClrObject found;
        // Called by fetchMessages for each new message. Those with another RequestID are passed
        // over here and still reach DidReceiveNewMessage.
        m_waiting = [&](const TClrObject &m) {
            if (m->GetProperty(QStringLiteral("RequestID")).toString() != id) return;
            found = m;
            loop.quit();
        };
        // Counted from the end of the query window, not from its opening: 20 gives 20000 ms. Zero
        // or a negative number ends the wait at the first timer event.
        timer.start(qMax(0, timeoutSeconds) * 1000);
        loop.exec();
        // The function refers to local variables, so it has to be removed before they go out of
        // scope.
        m_waiting = nullptr;
        return found;
    }

    TClrObject selectMessage(QWidget *parent, const QStringList &classes, const QString &requestId,
                             bool blocking) {
        requireSession();
        QUrlQuery q{{QStringLiteral("request"), requestId}};
        for (const QString &c : classes)
            q.addQueryItem(QStringLiteral("class"), c);
        bool none = false;
        const QJsonObject o = call(m_messaging, QStringLiteral("message"), nullptr, q, &none);
        // The service has no matching message: no window opens and no event is raised.
        if (none) return nullptr;
        const TClrObject message = messageObject(o);
        // The window shows the raw message when there is one and the Data text otherwise.
        auto *w =
            new TfrmCicMessageView(parent, o.value(QStringLiteral("RawMessageString")).toString().isEmpty()
                                               ? o.value(QStringLiteral("Data")).toString()
                                               : o.value(QStringLiteral("RawMessageString")).toString());
        if (!blocking) {
            w->setAttribute(Qt::WA_DeleteOnClose);
            // The callback keeps its own reference to the message, and with this as context it is
            // dropped if the client goes first.
            QObject::connect(w, &QDialog::finished, this,
                             [this, message] { raise(QStringLiteral("MessageSelected"), message); });
            w->open();
            return message;
        }
        std::unique_ptr<TfrmCicMessageView> hold(w);
        w->exec();
        raise(QStringLiteral("MessageSelected"), message);
        return message;
    }

    void fetchMessages() {
        // One fetch at a time, so that a slow service does not collect a new request at each tick
        // of the timer.
        if (m_session.isEmpty() || m_fetching) return;
        m_fetching = true;
        QNetworkReply *r;
        try {
            r = send(m_messaging, QStringLiteral("messages"), nullptr);
        } catch (const EClientError &) {
            // Reset here because no callback will come to do it; left set, it would stop all later
            // fetches.
            m_fetching = false;
            return;
        }
        QObject::connect(r, &QNetworkReply::finished, this, [this, r] {
            r->deleteLater();
            // Reset before the answer is read, so that a failure does not block the next interval.
            m_fetching = false;
            QJsonArray list;
            try {
                list = answer(r).value(QStringLiteral("Messages")).toArray();
            } catch (const EClientError &) {
                return; // the next interval tries again
            }
            for (const QJsonValue &v : list) {
                const QJsonObject o = v.toObject();
                const QString id = o.value(QStringLiteral("ResponseID")).toString();
                // A message without a ResponseID cannot be told from a repeated one and is
                // skipped. If one fetch lists R1 and R2 and the next R1, R2 and R3, just R3 is
                // delivered the second time.
                if (id.isEmpty() || m_seen.contains(id)) continue;
                // Recorded before anyone is told: a handler may run an event loop in which another
                // fetch finishes, and that fetch must not deliver this message again.
                m_seen.insert(id);
                const TClrObject m = messageObject(o);
                // A caller waiting in popUpQueryViewWait gets the message first, then the event is
                // raised for it as well.
                if (m_waiting) m_waiting(m);
                raise(QStringLiteral("DidReceiveNewMessage"), m);
            }
        });
    }

    QString m_cic, m_config, m_messaging, m_switch;
    QString m_state, m_session;
    bool m_configDownloaded = false, m_fetching = false;
    int m_refreshSeconds = 5;
    // The same object is handed out as ParamStringDictionary, so what callers add to it goes out
    // with the next query.
    std::shared_ptr<TClientDictionary> m_params;
    QHash<QString, TClrEventHandler> m_handlers;
    // The ResponseIDs already delivered; logging out does not empty it.
    QSet<QString> m_seen;
    // Set only while popUpQueryViewWait waits, otherwise empty.
    std::function<void(const TClrObject &)> m_waiting;
    QNetworkAccessManager m_net;
    QPointer<QNetworkReply> m_login;
    QTimer m_poll;
};

} // namespace

// Sets the deadline for requests sent from now on; those already running keep the one they started
// with.
void SetCicRequestTimeoutMs(int ms) {
    requestTimeout() = ms;
}
int CicRequestTimeoutMs() {
    return requestTimeout();
}

void RegisterCicClientType() {
    RegisterClientType(
        QStringLiteral("Pelorin.CIC.Facade.CICFacade"), [](const QVariantList &a) -> TClrObject {
            // Checked before the list is indexed. The order is CIC, configuration, messaging,
            // switch, as in the constructor of TCICFacade.
            if (a.size() != 4)
                throw EClientError(QStringLiteral("The CIC client takes four service addresses"));
            return std::make_shared<TCicClient>(a[0].toString(), a[1].toString(), a[2].toString(),
                                                a[3].toString());
        });
}
