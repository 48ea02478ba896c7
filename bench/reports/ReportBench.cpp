/*
 * Gives the report benches their setup and their arithmetic. A bench fills Options with its
 * defaults, lets parseArguments overwrite them, then calls ensureSite for each backend before
 * timing anything. Messages from all of these go through the one stream of out().
 */
#include "ReportBench.h"
#include "DemoData.h"
#include "SiteBuilder.h"
#include "platform/db/Connection.h"
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace reportbench {

QTextStream &out() {
    static QTextStream s(stdout);
    return s;
}

// Sorts its own copy. An even count gives the upper middle value, so 1, 2, 3, 4 yields 3; an empty
// list yields 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void ensureSite(const QString &dir, const QString &pg, const QString &dbName, int current, int released,
                bool rebuild) {
    const site::SiteOptions options{dir, pg.isEmpty() ? QString() : pg + QStringLiteral(";Server Database=") + dbName};
    site::loadSchemas();
    // The ini file marks a built site. A reused site keeps its bookings, so new counts take effect
    // only with rebuild.
    if (!rebuild && QFileInfo::exists(site::iniPath(dir))) {
        site::upgradeSite(dir);
        return;
    }
    if (QFileInfo::exists(dir)) QDir(dir).removeRecursively();
    if (!pg.isEmpty()) {
        db::Connection m;
        // Connects to the postgres database, since PostgreSQL cannot drop the one in use.
        m.setConnectionString(QStringLiteral("Backend=PostgreSQL;") + pg + QStringLiteral(";Server Database=postgres"));
        m.open();
        // The name comes from the bench itself, never from its command line.
        m.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + dbName);
    }
    out() << "Building the site in " << dir << "\n";
    out().flush();
    site::createSite(options, &out());
    demo::DemoOptions o;
    o.currentBookings = current;
    o.releasedBookings = released;
    // A fixed seed keeps the generated data comparable between builds.
    o.seed = 1;
    site::fillDemoData(dir, o, &out());
}

bool parseArguments(const QStringList &args, const QString &usage, Options &o, const std::vector<Extra> &extra) {
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--dir" && hasValue) o.dir = QDir::current().absoluteFilePath(args[++i]);
        else if (a == "--pg" && hasValue) o.pg = args[++i];
        else if (a == "--runs" && hasValue) o.runs = args[++i].toInt();
        else if (a == "--current" && hasValue) o.current = args[++i].toInt();
        else if (a == "--released" && hasValue) o.released = args[++i].toInt();
        else if (a == "--rebuild") o.rebuild = true;
        else {
            // A shared option lacking its value also ends up here, matches nothing and brings up
            // the usage.
            const auto e = std::find_if(extra.begin(), extra.end(), [&](const Extra &x) {
                return x.name == a && (!x.takesValue || hasValue);
            });
            if (e == extra.end()) {
                out() << "usage: " << usage << "\n";
                return false;
            }
            e->apply(e->takesValue ? args[++i] : QString());
        }
    }
    return true;
}

} // namespace reportbench
