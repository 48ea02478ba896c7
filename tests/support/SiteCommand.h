#pragma once
// tvx-site's command line run in the test's own process: its exit code and what it wrote.
#include <QString>
#include <QStringList>

namespace tvxtest {

struct SiteCommandRun {
    int code = -1;
    QString out, err;
};

SiteCommandRun runSiteCommand(const QStringList &args);

} // namespace tvxtest
