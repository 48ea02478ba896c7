#pragma once
// The ways a saved crash report leaves the workstation. Network senders go through libcurl with
// certificate verification; a configured password never crosses the network in clear (SMTP and FTP
// then require TLS, plain HTTP offers no Basic authentication). Error texts never hold a secret.
#include "CrashReporter.h"
#include <QUrl>

namespace crash {

struct SendResult {
    bool sent = false;
    QString error;
};

// The upload address of methods 4 to 6: the method decides the scheme, the port is WebPort, else
// the URL's own, else the method's standard port; credentials in the URL are taken out (`user`
// and `password` receive them when given). Invalid when no URL is configured.
QUrl uploadUrl(const SendSettings &s, QString *user = nullptr, QString *password = nullptr);
int defaultWebPort(int method);

// The mailto: address of method 1 (the report's path in the body).
QUrl mailtoUrl(const SendSettings &s, const QString &reportPath);

// Whether the settings send anything at all, and a description for the report (no secrets).
bool sendsReport(const SendSettings &s);
QString describeSending(const SendSettings &s);

// Network methods (2 to 6); blocking, safe to call from any thread.
SendResult sendOverNetwork(const SendSettings &s, const QString &zipPath);
// Method 1: the desktop's mail handler (GUI thread).
SendResult openMailProgram(const SendSettings &s, const QString &zipPath);

} // namespace crash
