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
#include <functional>

class QTextStream;

namespace demo {
struct DemoOptions;
}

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

// The first user of a site: full rights ("FA") on every right the program checks and an employee
// row with an officer number. The password is the administrator's own; there is no default. A
// site that has users already (created again, or a workstation's folder for a server site in use)
// keeps them as they are and gets no first user.
struct FirstUser {
    QString userName;
    QString password;
    QString perNo;    // empty: the next free number ("0001" on a new site)
    QString fullName; // "FIRST [MIDDLE] LAST"; empty: the user name
    QString rank;     // e.g. "SGT", "DEP"; the officer's name reads "RANK FIRST [MIDDLE] LAST"
};

// A user added to an existing site.
struct UserOptions {
    QString userName;        // letters, digits, '_', '.', '-'; at most 15; stored upper case
    QString password;        // checked against the password rules
    QString perNo;           // empty: the next free officer number
    QString fullName;        // "FIRST [MIDDLE] LAST"; empty: the user name
    QString rank;            // e.g. "SGT", "DEP"; the officer's name reads "RANK FIRST [MIDDLE] LAST"
    QString windowsUser;     // operating-system account that signs in as this user without a password
    bool fullRights = false; // "FA" on every right the program checks
    bool mustChange = true;  // the password must be changed at the first sign-in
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

// The connection string of one logical database (catalog) of an existing site. Throws db::Error.
QString siteCatalogConnectionString(const QString &siteDir, const QString &catalog);

// What the program's start-up loads for the data layer (LoadDataDefinitions: the compiled-in
// schema files, server functions and procedures); runs once per process. Throws db::Error on a
// faulty schema file.
void loadSchemas();

// Creates the PostgreSQL server database named by `pgConnection` when it is missing.
void ensureServerDatabase(const QString &pgConnection);

// The site's users, by user name, with their officer's name as Booked By shows it: those of the
// site's configuration file, else, for a folder without one, those of `options.pgConnection` (a
// server site other workstations use; none while the server has no site). Throws db::Error (no
// site at all). siteHasUsers answers false for a folder that holds no site yet.
struct SiteUser {
    QString userName, perNo, officerName;
};
QList<SiteUser> siteUsers(const SiteOptions &options);
bool siteHasUsers(const SiteOptions &options);

// Creates or completes a site, with its first user when one is given and the site has no user
// yet. Progress lines go to `log` when given. Throws db::Error.
void createSite(const SiteOptions &options, QTextStream *log = nullptr, const FirstUser *firstUser = nullptr);
// Brings the schema of an existing site up to the compiled-in definitions, using the connection
// string of its configuration file. Throws db::Error.
void upgradeSite(const QString &siteDir, QTextStream *log = nullptr);

// Users of an existing site (its configuration file names the databases). Throw db::Error.
// The officer number of the new user is answered.
QString addUser(const QString &siteDir, const UserOptions &user, QTextStream *log = nullptr);
// Sets a user's password (and ends a lockout); with `mustChange` the user must change it at the
// next sign-in.
void setUserPassword(const QString &siteDir, const QString &userName, const QString &password,
                     bool mustChange, QTextStream *log = nullptr);
// Gives the user that level ("FA", "LA" or "XX") of each right "SUITE/MODULE/SECTION"; an empty
// list means every right the program checks. Answers the number of rights set.
int grantRights(const QString &siteDir, const QString &userName, const QStringList &rights,
                const QString &level, QTextStream *log = nullptr);

// Turns the signing of printouts on or off (the shared setting JailReports/CaptureSignatures) and
// answers the printouts configured for signatures ("Name (key)" of the CfgSignatureReports rows in
// use that have signature boxes). Throws db::Error.
QStringList setSignatureCapture(const QString &siteDir, bool on, QTextStream *log = nullptr);

// Fills an existing site without bookings with generated persons and bookings (DemoData.h),
// through the databases its configuration file names. Throws db::Error.
void fillDemoData(const QString &siteDir, const demo::DemoOptions &options, QTextStream *log = nullptr);

// Asks for a password without showing it (the command installs a terminal reader); false when
// no one can be asked. Without a reader, passwords come only from the environment.
using PasswordReader = std::function<bool(const QString &prompt, QString *password)>;
void setPasswordReader(PasswordReader reader);

// The tvx-site command line (without the program name). Answers the exit code. Passwords are
// read from TVX_ADMIN_PASSWORD (create) or TVX_USER_PASSWORD (user add, user passwd), else asked
// through the password reader; never from the command line.
int runCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace site
