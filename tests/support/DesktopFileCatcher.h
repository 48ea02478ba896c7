#pragma once
// Catches the files the program asks the desktop to open, instead of the desktop's handler, for as
// long as it lives.
#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace tvxtest {

class DesktopFileCatcher : public QObject {
    Q_OBJECT
public:
    DesktopFileCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~DesktopFileCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList opened;
public slots:
    void open(const QUrl &url) { opened << url.toLocalFile(); }
};

} // namespace tvxtest
