// tvx-site: creates and upgrades Tarvex sites.
#include "SiteBuilder.h"
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return site::runCommand(app.arguments().mid(1), out, err);
}
