/*
 * Runs a site command in-process, flushing both streams so their buffered text reaches the
 * returned strings.
 */
#include "SiteCommand.h"
#include "SiteBuilder.h"
#include <QTextStream>

namespace tvxtest {

SiteCommandRun runSiteCommand(const QStringList &args) {
    SiteCommandRun r;
    QTextStream o(&r.out), e(&r.err);
    r.code = site::runCommand(args, o, e);
    o.flush();
    e.flush();
    return r;
}

} // namespace tvxtest
