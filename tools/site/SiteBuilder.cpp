#include "SiteBuilder.h"
#include "foundation/ServerFunctions.h"
#include "platform/db/Connection.h"
#include "platform/db/Registry.h"
#include "platform/db/Schema.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

void tvxSchemaResourcesAnchor();

namespace site {

const QList<ProgramDatabase> &programDatabases() {
    static const QList<ProgramDatabase> list{
        {"JAIL", "Jail"},      {"CFG", "Cfg"},         {"EMPMAST", "EmpMast"}, {"UserAccess", "UserAccess"},
        {"MNI", "MNI"},        {"OFFENSE", "Offense"}, {"ARREST", "Arrest"},   {"CAD", "CAD"},
        {"MCT_WEB", "MCT_WEB"}};
    return list;
}

QString catalogOf(const QString &programId) {
    for (const auto &p : programDatabases())
        if (p.programId.compare(programId, Qt::CaseInsensitive) == 0) return p.catalog;
    return {};
}

namespace {

void say(QTextStream *log, const QString &line) {
    if (log) {
        *log << line << '\n';
        log->flush();
    }
}

// Rewrites (or appends) one name=value pair of a connection string.
QString withPair(const QString &connectionString, const QString &name, const QString &value) {
    QStringList out;
    bool done = false;
    for (const auto &p : db::cstr::parse(connectionString)) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            if (!done) out.append(name + '=' + value);
            done = true;
        } else {
            out.append(p.first + '=' + p.second);
        }
    }
    if (!done) out.append(name + '=' + value);
    return out.join(';');
}

QString withoutPair(const QString &connectionString, const QString &name) {
    QStringList out;
    for (const auto &p : db::cstr::parse(connectionString))
        if (p.first.compare(name, Qt::CaseInsensitive) != 0) out.append(p.first + '=' + p.second);
    return out.join(';');
}

QString withCatalog(const QString &connectionString, const QString &catalog) {
    return withPair(withoutPair(connectionString, QStringLiteral("Database")),
                    QStringLiteral("Initial Catalog"), catalog);
}

const QRegularExpression &serverDatabaseName() {
    // Lower case only: PostgreSQL folds unquoted names, and statements never quote them.
    static const QRegularExpression re(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    return re;
}

// The PostgreSQL part of the site's connection strings, checked.
QString checkedPgConnection(const QString &pg) {
    QStringList out{QStringLiteral("Backend=PostgreSQL")};
    QString serverDb;
    for (const auto &p : db::cstr::parse(pg)) {
        const QString n = p.first;
        if (n.compare("Password", Qt::CaseInsensitive) == 0 || n.compare("PWD", Qt::CaseInsensitive) == 0)
            throw db::Error(
                QStringLiteral("A password cannot be given in the connection string: it would be stored "
                               "in the site's configuration. Use PGPASSWORD or a ~/.pgpass file."));
        if (n.compare("Backend", Qt::CaseInsensitive) == 0) {
            if (db::cstr::backendOf(pg) != db::Backend::PostgreSQL)
                throw db::Error(QStringLiteral("--pg names the backend '%1'").arg(p.second));
            continue;
        }
        if (n.compare("Initial Catalog", Qt::CaseInsensitive) == 0 ||
            n.compare("Database", Qt::CaseInsensitive) == 0)
            continue; // one per logical database, set below
        if (n.compare("Server Database", Qt::CaseInsensitive) == 0) serverDb = p.second;
        if (p.second.contains(';')) throw db::Error(QStringLiteral("Invalid value of %1").arg(n));
        out.append(n + '=' + p.second);
    }
    if (db::cstr::value(pg, QStringLiteral("Data Source")).isEmpty() &&
        db::cstr::value(pg, QStringLiteral("Host")).isEmpty())
        throw db::Error(
            QStringLiteral("The PostgreSQL connection names no Data Source (host or socket folder)."));
    if (serverDb.isEmpty())
        throw db::Error(QStringLiteral("The PostgreSQL connection names no Server Database."));
    if (!serverDatabaseName().match(serverDb).hasMatch())
        throw db::Error(
            QStringLiteral("Server Database '%1' must be a lower-case name of letters, digits and _.")
                .arg(serverDb));
    return out.join(';');
}

// Reads the value of one key of an INI file with the platform's INI rules: sections and keys
// without regard to case, the value being the rest of the line.
QString iniValue(const QString &path, const QString &section, const QString &key) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QString current;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(';')) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            current = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const int eq = int(line.indexOf('='));
        if (eq < 0 || current.compare(section, Qt::CaseInsensitive) != 0) continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return line.mid(eq + 1).trimmed();
    }
    return {};
}

void mkdirs(const QString &path) {
    if (!QDir().mkpath(path)) throw db::Error(QStringLiteral("Cannot create the folder %1").arg(path));
}

QString helpDir(const QString &site) {
    return site + QStringLiteral("/Help");
}
QString logDir(const QString &site) {
    return site + QStringLiteral("/Logs");
}

void writeIni(const QString &site, const QString &base) {
    QSaveFile f(iniPath(site));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        throw db::Error(QStringLiteral("Cannot write %1: %2").arg(iniPath(site), f.errorString()));
    QTextStream out(&f);
    // Values are written bare, as the INI readers of the family expect them.
    out << "[Paths]\n"
        << "HelpPath=" << helpDir(site) << "\n"
        << "LogPath=" << logDir(site) << "\n"
        << "LibPath=Lib\n\n"
        << "[DataProvider]\n"
        << "ConnStr=" << base << "\n\n"
        << "[UserAccess]\n"
        << "AllowAllAgencyAccess=1\n"
        << "UseWindowsAuthentication=0\n"
        << "PermissionCaching=1\n";
    out.flush();
    if (!f.commit())
        throw db::Error(QStringLiteral("Cannot write %1: %2").arg(iniPath(site), f.errorString()));
}

// Names of the databases of the compiled-in schema files (other code may register more).
QStringList &shippedSchemaNames() {
    static QStringList names;
    return names;
}

QList<db::DatabaseDef> shippedSchemas() {
    QList<db::DatabaseDef> out;
    for (const auto &d : db::registeredSchemas())
        if (shippedSchemaNames().contains(d.name, Qt::CaseInsensitive)) out.append(d);
    return out;
}

// Every logical database the site has: the base catalog, the program IDs' and the schema files'.
QStringList siteCatalogs() {
    QStringList out{QString::fromLatin1(kBaseCatalog)};
    auto add = [&out](const QString &c) {
        if (!out.contains(c, Qt::CaseInsensitive)) out.append(c);
    };
    for (const auto &p : programDatabases())
        add(p.catalog);
    for (const auto &name : shippedSchemaNames())
        add(name);
    return out;
}

// Builds every database of the site from the base connection string and fills ConnectLib.
void buildDatabases(const QString &base, const QString &help, const QString &logs, QTextStream *log) {
    const db::Backend backend = db::cstr::backendOf(base);
    if (backend == db::Backend::SQLite) {
        // The data layer opens only existing files; an empty file is an empty SQLite database.
        const QString dir = db::cstr::value(base, QStringLiteral("Data Source"));
        mkdirs(dir);
        for (const QString &catalog : siteCatalogs()) {
            QFile f(dir + '/' + catalog + QStringLiteral(".db"));
            if (f.exists()) continue;
            if (!f.open(QIODevice::WriteOnly))
                throw db::Error(QStringLiteral("Cannot create %1: %2").arg(f.fileName(), f.errorString()));
        }
    }
    for (const db::DatabaseDef &def : shippedSchemas()) {
        db::Connection c;
        c.setConnectionString(withCatalog(base, def.name));
        c.open();
        const int before = db::buildSchema(c, def);
        if (before == 0)
            say(log,
                QStringLiteral("Created database %1 (schema version %2)").arg(def.name).arg(def.version));
        else if (before < def.version)
            say(log, QStringLiteral("Upgraded database %1 from schema version %2 to %3")
                         .arg(def.name)
                         .arg(before)
                         .arg(def.version));
        else
            say(log, QStringLiteral("Database %1 is up to date (schema version %2)")
                         .arg(def.name)
                         .arg(def.version));
    }

    db::Connection admin;
    admin.setConnectionString(withCatalog(base, QString::fromLatin1(kBaseCatalog)));
    admin.open();
    if (!admin.tableExists(QStringLiteral("ConnectLib")))
        throw db::Error(
            QStringLiteral("The schema of %1 has no table ConnectLib.").arg(QLatin1String(kBaseCatalog)));
    int added = 0;
    admin.startTransaction();
    try {
        for (const auto &p : programDatabases()) {
            const db::Params key{{QStringLiteral("PROGRAMID"), p.programId}};
            // Rows already there stay as the site's administrator left them.
            if (admin
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM ConnectLib WHERE ProgramID = :PROGRAMID"),
                            key)
                    .toInt() > 0)
                continue;
            admin.execute(QStringLiteral(
                              "INSERT INTO ConnectLib (ProgramID, ConnString, HelpFile, LogFile, UseInitial) "
                              "VALUES (:PROGRAMID, :CONNSTRING, :HELPFILE, :LOGFILE, 0)"),
                          db::Params{{QStringLiteral("PROGRAMID"), p.programId},
                                     {QStringLiteral("CONNSTRING"), withCatalog(base, p.catalog)},
                                     {QStringLiteral("HELPFILE"), help},
                                     {QStringLiteral("LOGFILE"), logs}});
            ++added;
        }
        admin.commit();
    } catch (...) {
        if (admin.inTransaction()) admin.rollback();
        throw;
    }
    say(log, QStringLiteral("ConnectLib: %1 program rows added").arg(added));
    if (backend == db::Backend::PostgreSQL) {
        db::installFunctions(admin);
        say(log, QStringLiteral("Server functions installed"));
    }
}

} // namespace

QString absoluteSiteDir(const QString &siteDir) {
    if (siteDir.trimmed().isEmpty()) throw db::Error(QStringLiteral("No site folder given."));
    const QString abs = QDir::cleanPath(QDir(siteDir).absolutePath());
    // The path goes into connection strings, and the program's search for its configuration cuts
    // its own path at the first PELORIN.APP.
    if (abs.contains(';'))
        throw db::Error(QStringLiteral("The site folder %1 must not contain ';'.").arg(abs));
    if (abs.contains(QLatin1String("PELORIN.APP"), Qt::CaseInsensitive))
        throw db::Error(QStringLiteral("The site folder %1 must not contain PELORIN.APP.").arg(abs));
    return abs;
}

QString appDir(const QString &siteDir) {
    return absoluteSiteDir(siteDir) + QStringLiteral("/PELORIN.APP");
}
QString configDir(const QString &siteDir) {
    return absoluteSiteDir(siteDir) + QStringLiteral("/Pelorin.Cfg");
}
QString iniPath(const QString &siteDir) {
    return configDir(siteDir) + QStringLiteral("/Pelorin.ini");
}
QString dataDir(const QString &siteDir) {
    return absoluteSiteDir(siteDir) + QStringLiteral("/Data");
}

QString connectionString(const SiteOptions &options, const QString &catalog) {
    if (options.pgConnection.trimmed().isEmpty())
        return QStringLiteral("Backend=SQLite;Data Source=%1;Initial Catalog=%2")
            .arg(dataDir(options.siteDir), catalog);
    return checkedPgConnection(options.pgConnection) + QStringLiteral(";Initial Catalog=") + catalog;
}

QString baseConnectionString(const SiteOptions &options) {
    return connectionString(options, QString::fromLatin1(kBaseCatalog));
}

QString programConnectionString(const SiteOptions &options, const QString &programId) {
    const QString catalog = catalogOf(programId);
    if (catalog.isEmpty()) throw db::Error(QStringLiteral("Unknown program ID '%1'.").arg(programId));
    return connectionString(options, catalog);
}

void loadSchemas() {
    // The server functions are created in PostgreSQL sites and registered on SQLite sessions.
    RegisterServerFunctions();
    static bool loaded = false;
    if (loaded) return;
    tvxSchemaResourcesAnchor();
    const QFileInfoList files =
        QDir(QStringLiteral(":/schema")).entryInfoList({QStringLiteral("*.schema")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) throw db::Error(QStringLiteral("No schema files are compiled into this program."));
    // All files are read before any is registered: a faulty one leaves nothing half loaded.
    QList<db::DatabaseDef> defs;
    QStringList names;
    for (const QFileInfo &fi : files) {
        QFile f(fi.filePath());
        if (!f.open(QIODevice::ReadOnly))
            throw db::Error(QStringLiteral("Cannot read %1").arg(fi.filePath()));
        defs.append(db::parseSchema(QString::fromUtf8(f.readAll()), fi.fileName()));
        if (names.contains(defs.last().name, Qt::CaseInsensitive))
            throw db::Error(QStringLiteral("%1: database %2 is defined by another schema file too.")
                                .arg(fi.fileName(), defs.last().name));
        names.append(defs.last().name);
    }
    for (const auto &d : defs)
        db::registerSchema(d);
    shippedSchemaNames() = names;
    loaded = true;
}

void ensureServerDatabase(const QString &pgConnection) {
    const QString pg = checkedPgConnection(pgConnection);
    const QString name = db::cstr::value(pg, QStringLiteral("Server Database"));
    db::Connection maintenance;
    maintenance.setConnectionString(
        withPair(pg, QStringLiteral("Server Database"), QStringLiteral("postgres")));
    maintenance.open();
    const db::Params p{{QStringLiteral("NAME"), name}};
    if (maintenance.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :NAME"), p)
            .toInt() > 0)
        return;
    // The name was checked against a fixed pattern above.
    maintenance.execute(QStringLiteral("CREATE DATABASE ") + name);
}

void createSite(const SiteOptions &options, QTextStream *log) {
    loadSchemas();
    const QString site = absoluteSiteDir(options.siteDir);
    const QString ini = iniPath(site);
    const bool wantPg = !options.pgConnection.trimmed().isEmpty();
    QString base;
    if (QFileInfo::exists(ini)) {
        // A second run keeps the site's own configuration.
        base = iniValue(ini, QStringLiteral("DataProvider"), QStringLiteral("ConnStr"));
        if (base.isEmpty())
            throw db::Error(QStringLiteral("%1 exists but has no DataProvider.ConnStr.").arg(ini));
        const bool isPg = db::cstr::backendOf(base) == db::Backend::PostgreSQL;
        if (isPg != wantPg)
            throw db::Error(QStringLiteral("The site %1 already exists on %2.")
                                .arg(site, isPg ? "PostgreSQL" : "SQLite"));
        if (wantPg &&
            db::cstr::value(base, QStringLiteral("Server Database")) !=
                db::cstr::value(checkedPgConnection(options.pgConnection), QStringLiteral("Server Database")))
            throw db::Error(QStringLiteral("The site %1 already uses the server database %2.")
                                .arg(site, db::cstr::value(base, QStringLiteral("Server Database"))));
        say(log, QStringLiteral("Site %1 exists: keeping %2").arg(site, ini));
    } else {
        base = baseConnectionString(SiteOptions{site, options.pgConnection});
    }
    for (const QString &d : {appDir(site), configDir(site), configDir(site) + QStringLiteral("/Lib"),
                             helpDir(site), logDir(site)})
        mkdirs(d);
    if (wantPg) ensureServerDatabase(options.pgConnection);
    buildDatabases(base, helpDir(site), logDir(site), log);
    if (!QFileInfo::exists(ini)) {
        // Written last: a site whose databases failed to build has no configuration yet, so a
        // repeated run starts over cleanly.
        writeIni(site, base);
        say(log, QStringLiteral("Wrote %1").arg(ini));
    }
}

void upgradeSite(const QString &siteDir, QTextStream *log) {
    loadSchemas();
    const QString site = absoluteSiteDir(siteDir);
    const QString ini = iniPath(site);
    if (!QFileInfo::exists(ini))
        throw db::Error(QStringLiteral("No site at %1 (%2 not found).").arg(site, ini));
    const QString base = iniValue(ini, QStringLiteral("DataProvider"), QStringLiteral("ConnStr"));
    if (base.isEmpty()) throw db::Error(QStringLiteral("%1 has no DataProvider.ConnStr.").arg(ini));
    QString help = iniValue(ini, QStringLiteral("Paths"), QStringLiteral("HelpPath"));
    QString logs = iniValue(ini, QStringLiteral("Paths"), QStringLiteral("LogPath"));
    buildDatabases(base, help, logs, log);
}

namespace {

const char *usage() {
    return "Usage:\n"
           "  tvx-site create --site DIR [--pg \"Data Source=HOST;Port=N;Server Database=DB;User ID=USER\"]\n"
           "      Creates a site (or completes an existing one, keeping its data).\n"
           "  tvx-site upgrade --site DIR\n"
           "      Brings the databases of an existing site to this program's schema.\n";
}

} // namespace

int runCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    if (args.isEmpty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
        (args.isEmpty() ? err : out) << usage();
        return args.isEmpty() ? 2 : 0;
    }
    const QString command = args[0];
    SiteOptions options;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--site" && hasValue)
            options.siteDir = args[++i];
        else if (a == "--pg" && hasValue && command == "create")
            options.pgConnection = args[++i];
        else {
            err << "tvx-site: unexpected argument '" << a << "'\n" << usage();
            return 2;
        }
    }
    if (command != "create" && command != "upgrade") {
        err << "tvx-site: unknown command '" << command << "'\n" << usage();
        return 2;
    }
    if (options.siteDir.isEmpty()) {
        err << "tvx-site: --site DIR is required\n" << usage();
        return 2;
    }
    try {
        if (command == "create") {
            createSite(options, &out);
            out << "Site ready: " << absoluteSiteDir(options.siteDir) << '\n';
        } else {
            upgradeSite(options.siteDir, &out);
            out << "Site upgraded: " << absoluteSiteDir(options.siteDir) << '\n';
        }
    } catch (const std::exception &e) {
        err << "tvx-site: " << QString::fromStdString(e.what()) << '\n';
        return 1;
    }
    return 0;
}

} // namespace site
