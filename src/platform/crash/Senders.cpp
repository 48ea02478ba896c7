/*
 * Delivers a saved report zip through libcurl, by SMTP, web form upload or FTP, or opens a mailto
 * address on the desktop. Both entry points, sendOverNetwork and openMailProgram, first ask
 * sendsReport whether the settings suffice. The network path then picks a sender by method, which
 * works out the server address, fills a Curl object and ends in its perform(). Failures come back
 * as text in the SendResult. describeSending uses the same test, so the report's wording agrees
 * with what the entry points do.
 */
#include "Senders.h"
#include "platform/desktop/OpenFile.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <arpa/nameser.h>
#include <cstdio>
#include <curl/curl.h>
#include <netinet/in.h>
#include <resolv.h>

namespace crash {

namespace {

QString methodName(int m) {
    switch (m) {
    case SendMailProgram:
        return QStringLiteral("mail program");
    case SendDirectSmtp:
        return QStringLiteral("direct SMTP delivery");
    case SendSmtpServer:
        return QStringLiteral("SMTP server");
    case SendHttp:
        return QStringLiteral("HTTP upload");
    case SendHttps:
        return QStringLiteral("HTTPS upload");
    case SendFtp:
        return QStringLiteral("FTP upload");
    default:
        return QStringLiteral("none");
    }
}

// An empty list is how callers recognise a missing address, so blank pieces are dropped: "a; ,b"
// gives "a" and "b". The form of an address is not checked here.
QStringList recipients(const QString &dest) {
    QStringList out;
    for (QString r : dest.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
        r = r.trimmed();
        if (!r.isEmpty()) out << r;
    }
    return out;
}

// The mail exchanger with the lowest preference of a domain, else the domain itself.
QString mailExchanger(const QString &domain) {
    const QByteArray d = QUrl::toAce(domain);
    unsigned char answer[4096];
    const int len = res_query(d.constData(), ns_c_in, ns_t_mx, answer, sizeof answer);
    // A failed query returns -1 and a DNS header alone takes 12 bytes, so anything shorter holds
    // no answer and the domain itself is used.
    if (len < 12) return domain;
    const unsigned char *end = answer + len;
    // Both counts are two bytes, high byte first: 0 and 3 mean three records. The questions come
    // back ahead of the answers and have to be stepped over.
    const int qd = (answer[4] << 8) | answer[5];
    const int an = (answer[6] << 8) | answer[7];
    const unsigned char *p = answer + 12;
    for (int i = 0; i < qd; ++i) {
        const int n = dn_skipname(p, end);
        if (n < 0 || p + n + 4 > end) return domain;
        p += n + 4;
    }
    QString best;
    // Above the highest 16-bit preference, 65535, so the first usable record is taken whatever its
    // value.
    int bestPref = 1 << 20;
    for (int i = 0; i < an; ++i) {
        const int n = dn_skipname(p, end);
        // After the name come type, class, lifetime and data length, 2 + 2 + 4 + 2 = 10 bytes. A
        // truncated record ends the walk but keeps the best exchanger found so far.
        if (n < 0 || p + n + 10 > end) break;
        p += n;
        const int type = (p[0] << 8) | p[1];
        const int rdlen = (p[8] << 8) | p[9];
        p += 10;
        if (p + rdlen > end) break;
        if (type == ns_t_mx && rdlen > 2) {
            const int pref = (p[0] << 8) | p[1];
            char name[NS_MAXDNAME];
            // Names may be compressed into pointers to earlier bytes, so dn_expand needs the start
            // of the whole answer. With preferences 20, 10, 10 the second record wins, as an equal
            // value does not replace it.
            if (dn_expand(answer, end, p + 2, name, sizeof name) >= 0 && pref < bestPref) {
                bestPref = pref;
                best = QString::fromLatin1(name);
            }
        }
        p += rdlen;
    }
    return best.isEmpty() ? domain : best;
}

// An RFC 2047 header word when the text is not plain ASCII.
QByteArray headerText(const QString &s) {
    // One character outside 32 to 126 encodes the whole text: "é" becomes =?UTF-8?B?w6k=?=.
    // Control characters count too, so a line break in a subject cannot begin a new header line.
    for (const QChar c : s)
        if (c.unicode() > 126 || c.unicode() < 32) return "=?UTF-8?B?" + s.toUtf8().toBase64() + "?=";
    return s.toLatin1();
}

// Answers of the receiving servers are not kept.
size_t discard(char *, size_t size, size_t count, void *) {
    // Any other count would make libcurl stop the transfer with a write error.
    return size * count;
}

// One transfer with all it borrows. libcurl keeps only pointers to the lists and the mime tree, so
// they must live until perform() is done; the destructor frees them on every return path of the
// senders. Copying an object would free them twice.
struct Curl {
    CURL *h = curl_easy_init();
    curl_slist *headers = nullptr;
    curl_slist *rcpt = nullptr;
    curl_mime *mime = nullptr;
    FILE *upload = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    ~Curl() {
        if (mime) curl_mime_free(mime);
        curl_slist_free_all(headers);
        curl_slist_free_all(rcpt);
        if (upload) std::fclose(upload);
        if (h) curl_easy_cleanup(h);
    }
    void set(CURLoption o, long v) { curl_easy_setopt(h, o, v); }
    void set(CURLoption o, const QByteArray &v) { curl_easy_setopt(h, o, v.constData()); }
    SendResult perform() {
        // These options apply to every network sender. The no-signal option keeps libcurl's
        // timeouts from using SIGALRM, which would disturb other threads or an alarm already set.
        // Redirects are not followed, so a web server's reply does not take the report elsewhere.
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_CONNECTTIMEOUT, 20L);
        set(CURLOPT_TIMEOUT, 120L);
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        set(CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);
        const CURLcode rc = curl_easy_perform(h);
        SendResult r;
        r.sent = rc == CURLE_OK;
        if (!r.sent) r.error = QString::fromLatin1(error[0] ? error : curl_easy_strerror(rc)).trimmed();
        return r;
    }
};

SendResult sendHttp(const SendSettings &s, const QString &zipPath) {
    QString user, password;
    const QUrl url = uploadUrl(s, &user, &password);
    if (!url.isValid()) return {false, QStringLiteral("no upload address is configured")};
    // A configured web user replaces the URL's login as a pair, so a user from one source is never
    // combined with the password of the other.
    if (s.webUser.trimmed().size()) {
        user = s.webUser;
        password = s.webPassword;
    }
    Curl c;
    if (!c.h) return {false, QStringLiteral("libcurl could not start")};
    c.set(CURLOPT_URL, url.toEncoded());
    c.set(CURLOPT_PROTOCOLS_STR, QByteArray(s.method == SendHttps ? "https" : "http"));
    c.mime = curl_mime_init(c.h);
    curl_mimepart *part = curl_mime_addpart(c.mime);
    curl_mime_name(part, "file");
    if (curl_mime_filedata(part, QFile::encodeName(zipPath).constData()) != CURLE_OK)
        return {false, QStringLiteral("cannot read %1").arg(zipPath)};
    curl_mime_type(part, "application/zip");
    curl_easy_setopt(c.h, CURLOPT_MIMEPOST, c.mime);
    // A header without a value removes it; libcurl would otherwise announce a large post and wait
    // for the server's go-ahead.
    c.headers = curl_slist_append(c.headers, "Expect:");
    curl_easy_setopt(c.h, CURLOPT_HTTPHEADER, c.headers);
    // Without this a reply such as 404 or 500 would still count as sent, because the transfer
    // itself succeeded.
    c.set(CURLOPT_FAILONERROR, 1L);
    if (!user.isEmpty()) {
        c.set(CURLOPT_USERNAME, user.toUtf8());
        c.set(CURLOPT_PASSWORD, password.toUtf8());
        // Over plain HTTP only the schemes that do not show the password.
        curl_easy_setopt(c.h, CURLOPT_HTTPAUTH, s.method == SendHttps ? CURLAUTH_ANY : CURLAUTH_ANYSAFE);
    }
    return c.perform();
}

SendResult sendFtp(const SendSettings &s, const QString &zipPath) {
    QString user, password;
    QUrl url = uploadUrl(s, &user, &password);
    if (!url.isValid()) return {false, QStringLiteral("no upload address is configured")};
    if (s.webUser.trimmed().size()) {
        user = s.webUser;
        password = s.webPassword;
    }
    // The configured path is taken as a folder: /in and r.zip give /in/r.zip, and an empty path
    // gives /r.zip.
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    url.setPath(path + QFileInfo(zipPath).fileName());
    Curl c;
    if (!c.h) return {false, QStringLiteral("libcurl could not start")};
    c.upload = std::fopen(QFile::encodeName(zipPath).constData(), "rb");
    if (!c.upload) return {false, QStringLiteral("cannot read %1").arg(zipPath)};
    c.set(CURLOPT_URL, url.toEncoded());
    c.set(CURLOPT_PROTOCOLS_STR, QByteArray("ftp"));
    c.set(CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c.h, CURLOPT_READDATA, c.upload);
    curl_easy_setopt(c.h, CURLOPT_INFILESIZE_LARGE, curl_off_t(QFileInfo(zipPath).size()));
    if (!user.isEmpty()) {
        c.set(CURLOPT_USERNAME, user.toUtf8());
        c.set(CURLOPT_PASSWORD, password.toUtf8());
    }
    // With a login TLS is required and the transfer fails without it; an anonymous upload uses TLS
    // if offered and otherwise goes on in clear.
    c.set(CURLOPT_USE_SSL, user.isEmpty() ? long(CURLUSESSL_TRY) : long(CURLUSESSL_ALL));
    return c.perform();
}

SendResult sendSmtp(const SendSettings &s, const QString &zipPath) {
    const QStringList to = recipients(s.emailDestAddress);
    if (to.isEmpty()) return {false, QStringLiteral("no destination address is configured")};
    if (s.smtpFrom.trimmed().isEmpty()) return {false, QStringLiteral("no sender address is configured")};
    QString host;
    int port = 25;
    const bool auth = s.method == SendSmtpServer && !s.smtpUserId.trimmed().isEmpty();
    if (s.method == SendSmtpServer) {
        host = s.smtpHost.trimmed();
        port = s.smtpPort > 0 ? s.smtpPort : 25;
        if (host.isEmpty()) return {false, QStringLiteral("no SMTP server is configured")};
    } else {
        // Takes everything after the first @: "a@b" gives "b". An address without @ gives an empty
        // domain, a case caught here and not by sendsReport.
        const QString domain = to.first().section(QLatin1Char('@'), 1).trimmed();
        if (domain.isEmpty()) return {false, QStringLiteral("the destination address has no domain")};
        host = mailExchanger(domain);
    }
    QUrl url;
    // Port 465 expects TLS from the first byte. On other ports the session starts in clear and
    // STARTTLS raises it to TLS, as the TLS option below asks.
    url.setScheme(port == 465 ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(host);
    url.setPort(port);
    Curl c;
    if (!c.h) return {false, QStringLiteral("libcurl could not start")};
    c.set(CURLOPT_URL, url.toEncoded());
    c.set(CURLOPT_PROTOCOLS_STR, QByteArray("smtp,smtps"));
    // A password never goes over an unencrypted session.
    c.set(CURLOPT_USE_SSL, auth ? long(CURLUSESSL_ALL) : long(CURLUSESSL_TRY));
    if (auth) {
        c.set(CURLOPT_USERNAME, s.smtpUserId.toUtf8());
        c.set(CURLOPT_PASSWORD, s.smtpPassword.toUtf8());
    }
    c.set(CURLOPT_MAIL_FROM, ('<' + s.smtpFrom.trimmed() + '>').toUtf8());
    for (const QString &r : to)
        c.rcpt = curl_slist_append(c.rcpt, ('<' + r + '>').toUtf8().constData());
    curl_easy_setopt(c.h, CURLOPT_MAIL_RCPT, c.rcpt);
    const QDateTime now = QDateTime::currentDateTime();
    // In minutes, so that half-hour zones come out right: -12600 seconds gives -210, written as
    // the sign, 210 / 60 and 210 % 60, which makes "-0330".
    const int offset = now.offsetFromUtc() / 60;
    // The C locale keeps day and month names English, as mail dates require.
    const QByteArray date =
        QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() +
        QStringLiteral(" %1%2%3")
            .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
            .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
            .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'))
            .toLatin1();
    c.headers = curl_slist_append(c.headers, ("Date: " + date).constData());
    c.headers = curl_slist_append(c.headers, ("From: <" + s.smtpFrom.trimmed().toUtf8() + '>').constData());
    c.headers = curl_slist_append(c.headers, ("To: " + to.join(QStringLiteral(", ")).toUtf8()).constData());
    c.headers = curl_slist_append(c.headers, ("Subject: " + headerText(s.subject)).constData());
    curl_easy_setopt(c.h, CURLOPT_HTTPHEADER, c.headers);
    c.mime = curl_mime_init(c.h);
    curl_mimepart *text = curl_mime_addpart(c.mime);
    const QByteArray body = s.message.toUtf8();
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=utf-8");
    curl_mime_encoder(text, "quoted-printable");
    curl_mimepart *file = curl_mime_addpart(c.mime);
    if (curl_mime_filedata(file, QFile::encodeName(zipPath).constData()) != CURLE_OK)
        return {false, QStringLiteral("cannot read %1").arg(zipPath)};
    curl_mime_type(file, "application/zip");
    curl_mime_encoder(file, "base64");
    curl_easy_setopt(c.h, CURLOPT_MIMEPOST, c.mime);
    return c.perform();
}

} // namespace

int defaultWebPort(int method) {
    switch (method) {
    case SendHttps:
        return 443;
    case SendFtp:
        return 21;
    default:
        return 80;
    }
}

// For SendHttps, "joe:pw@srv:8443/up" with webPort 0 ends as scheme https, host srv, port 8443 and
// path /up, with joe and pw handed out separately; with webPort 9000 the port is 9000.
QUrl uploadUrl(const SendSettings &s, QString *user, QString *password) {
    QString text = s.url.trimmed();
    if (text.isEmpty()) return {};
    // Without a scheme the parser would take the "srv" of "srv:8080" for one. The http added here
    // lasts only until the method sets the scheme below.
    if (!text.contains(QLatin1String("://"))) text.prepend(QStringLiteral("http://"));
    QUrl u(text, QUrl::TolerantMode);
    if (!u.isValid() || u.host().isEmpty()) return {};
    const int ownPort = u.port(-1);
    u.setScheme(s.method == SendHttps ? QStringLiteral("https")
                : s.method == SendFtp ? QStringLiteral("ftp")
                                      : QStringLiteral("http"));
    // Must run before the login is wiped from u. The wipe keeps passwords out of text made from
    // the address, such as describeSending's.
    if (user) *user = u.userName();
    if (password) *password = u.password();
    u.setUserInfo({});
    u.setPort(s.webPort > 0 ? s.webPort : ownPort > 0 ? ownPort : defaultWebPort(s.method));
    return u;
}

QUrl mailtoUrl(const SendSettings &s, const QString &reportPath) {
    QUrl u;
    u.setScheme(QStringLiteral("mailto"));
    u.setPath(recipients(s.emailDestAddress).join(QLatin1Char(',')));
    const QString body = s.message + QStringLiteral("\r\n\r\n") + reportPath;
    // Encoding first keeps "A&B" one value, as A%26B, and strict mode leaves such escapes as they
    // are. Both texts go into a single arg() call, because a second call could take escapes in the
    // first text for place markers.
    u.setQuery(QStringLiteral("subject=%1&body=%2")
                   .arg(QString::fromLatin1(QUrl::toPercentEncoding(s.subject)),
                        QString::fromLatin1(QUrl::toPercentEncoding(body))),
               QUrl::StrictMode);
    return u;
}

bool sendsReport(const SendSettings &s) {
    switch (s.method) {
    case SendMailProgram:
        return !recipients(s.emailDestAddress).isEmpty();
    case SendDirectSmtp:
        return !recipients(s.emailDestAddress).isEmpty() && !s.smtpFrom.trimmed().isEmpty();
    case SendSmtpServer:
        return !recipients(s.emailDestAddress).isEmpty() && !s.smtpFrom.trimmed().isEmpty() &&
               !s.smtpHost.trimmed().isEmpty();
    case SendHttp:
    case SendHttps:
    case SendFtp:
        return uploadUrl(s).isValid();
    default:
        return false;
    }
}

QString describeSending(const SendSettings &s) {
    QString d = QStringLiteral("method %1 (%2)").arg(s.method).arg(methodName(s.method));
    switch (s.method) {
    case SendMailProgram:
    case SendDirectSmtp:
        d += QStringLiteral(" to %1").arg(s.emailDestAddress);
        break;
    case SendSmtpServer:
        d += QStringLiteral(" through %1:%2 to %3").arg(s.smtpHost).arg(s.smtpPort).arg(s.emailDestAddress);
        break;
    case SendHttp:
    case SendHttps:
    case SendFtp:
        if (uploadUrl(s).isValid()) d += QStringLiteral(" to %1").arg(uploadUrl(s).toString());
        break;
    default:
        break;
    }
    // Method 0 and unknown numbers count as switched off, not as incomplete, so they get no
    // remark.
    if (s.method >= SendMailProgram && s.method <= SendFtp && !sendsReport(s))
        d += QStringLiteral("; not sent: the settings are incomplete");
    if (!s.note.isEmpty()) d += QStringLiteral("; ") + s.note;
    return d;
}

SendResult sendOverNetwork(const SendSettings &s, const QString &zipPath) {
    if (!sendsReport(s)) return {false, QStringLiteral("the settings send nothing")};
    switch (s.method) {
    case SendDirectSmtp:
    case SendSmtpServer:
        return sendSmtp(s, zipPath);
    case SendHttp:
    case SendHttps:
        return sendHttp(s, zipPath);
    case SendFtp:
        return sendFtp(s, zipPath);
    // SendMailProgram can pass sendsReport but ends here, since openMailProgram handles it.
    default:
        return {false, QStringLiteral("not a network method")};
    }
}

SendResult openMailProgram(const SendSettings &s, const QString &zipPath) {
    if (!sendsReport(s)) return {false, QStringLiteral("no destination address is configured")};
    // Success means that the desktop took the address; whether the user then sends the mail is not
    // known.
    if (desktop::openUrl(mailtoUrl(s, zipPath))) return {true, {}};
    return {false, QStringLiteral("the desktop has no mail program")};
}

} // namespace crash
