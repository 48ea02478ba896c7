#pragma once
// Site set-up: a site is a folder holding the installed program (PELORIN.APP), the shared
// configuration file where the program's search finds it (Pelorin.Cfg/Pelorin.ini) and, on
// SQLite, one database file per logical database (Data/<Catalog>.db). On PostgreSQL the logical
// databases are schemas of one server database.
//
// Creating is repeatable: a second run keeps the configuration file and every row, and only adds
// what the schema definitions gained since (the build is additive).
#include <QList>
#include <QString>
#include <QStringList>

class QTextStream;

namespace site {

// A program ID of ConnectLib and the logical database (Initial Catalog) it connects to.
struct ProgramDatabase {
    QString programId;
    QString catalog;
};
const QList<ProgramDatabase> &programDatabases();
QString catalogOf(const QString &programId);            // "" when unknown
inline constexpr const char *kBaseCatalog = "KvxAdmin"; // holds ConnectLib

struct SiteOptions {
    QString siteDir;
    // PostgreSQL server of the site, e.g. "Data Source=/run/postgresql;Port=5432;Server
    // Database=tarvex;User ID=tarvex"; empty: SQLite files in the site folder. Passwords are not
    // accepted here (they would be written to the configuration file): libpq reads PGPASSWORD or
    // ~/.pgpass.
    QString pgConnection;
};

// Folders and files of a site (absolute paths).
QString absoluteSiteDir(const QString &siteDir);
QString appDir(const QString &siteDir);
QString configDir(const QString &siteDir);
QString iniPath(const QString &siteDir);
QString dataDir(const QString &siteDir);

// Connection strings the site is built with.
QString connectionString(const SiteOptions &options, const QString &catalog);
QString baseConnectionString(const SiteOptions &options);
QString programConnectionString(const SiteOptions &options, const QString &programId);

// Parses the compiled-in schema files (:/schema/*.schema) and registers them with the data
// layer; runs once per process. Throws db::Error on a faulty file.
void loadSchemas();

// Creates the PostgreSQL server database named by `pgConnection` when it is missing.
void ensureServerDatabase(const QString &pgConnection);

// Creates or completes a site. Progress lines go to `log` when given. Throws db::Error.
void createSite(const SiteOptions &options, QTextStream *log = nullptr);
// Brings the schema of an existing site up to the compiled-in definitions, using the connection
// string of its configuration file. Throws db::Error.
void upgradeSite(const QString &siteDir, QTextStream *log = nullptr);

// The tvx-site command line (without the program name). Answers the exit code.
int runCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace site
