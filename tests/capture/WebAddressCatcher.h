#pragma once
// Catches the web addresses the program hands to the browser, for as long as it lives.
#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

class WebAddressCatcher : public QObject {
    Q_OBJECT
public:
    WebAddressCatcher() {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    ~WebAddressCatcher() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};
