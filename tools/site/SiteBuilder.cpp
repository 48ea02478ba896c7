/*
 * Creates, upgrades and administers a site: a folder with a configuration file, a set of logical
 * databases on SQLite or PostgreSQL, and the libraries and help pages the program uses. Work on
 * the databases starts from one base connection string, composed from the options or read back
 * from the ini file, and withCatalog changes the catalog in it to reach each database. createSite
 * and upgradeSite share their building steps, which are written to be repeated on an existing
 * site. The ini file marks a finished site: createSite writes it after the databases, and siteBase
 * refuses a folder without it. runCommand parses the command line, checks how the options combine
 * before it touches a site, and turns exceptions into an error line and an exit code.
 */
#include "SiteBuilder.h"
#include "CodeTables.h"
#include "DemoData.h"
#include "DemoInterviewForm.h"
#include "DemoSettings.h"
#include "SiteFiles.h"
#include "foundation/data/DataDefinitions.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/signin/ConfidentialAttachments.h"
#include "foundation/signin/SignInProcedures.h"
#include "foundation/signin/UserAccessHelper.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Registry.h"
#include "platform/db/Schema.h"
#include "platform/libs/SharedLibrary.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

namespace site {

// Maps program IDs to logical databases. siteCatalogs creates a catalog for each entry and
// buildDatabases writes its ConnectLib row, so an entry added here reaches an existing site at its
// next create or upgrade.
const QList<ProgramDatabase> &programDatabases() {
    static const QList<ProgramDatabase> list{
        {"JAIL", "Jail"},      {"CFG", "Cfg"},         {"EMPMAST", "EmpMast"}, {"UserAccess", "UserAccess"},
        {"MNI", "MNI"},        {"OFFENSE", "Offense"}, {"ARREST", "Arrest"},   {"CAD", "CAD"},
        {"MCT_WEB", "MCT_WEB"}};
    return list;
}

// Finds the ID without regard to case, so "jail" answers "Jail". An unknown ID answers an empty
// string, which programConnectionString turns into an error; callers that pass a fixed ID count on
// the list above holding it.
QString catalogOf(const QString &programId) {
    for (const auto &p : programDatabases())
        if (p.programId.compare(programId, Qt::CaseInsensitive) == 0) return p.catalog;
    return {};
}

namespace {

// A null log makes the call do nothing, so the steps below report without testing for a log
// themselves.
void say(QTextStream *log, const QString &line) {
    if (log) {
        *log << line << '\n';
        // Flushed after each line, so that progress shows while a long step such as a schema build
        // is still running.
        log->flush();
    }
}

// Rewrites (or appends) one name=value pair of a connection string.
QString withPair(const QString &connectionString, const QString &name, const QString &value) {
    // The first pair of that name takes the new value in its place, later ones are dropped, and a
    // missing one goes to the end. Given the pairs A=1, B=2, a=3, setting A to 9 gives "A=9;B=2".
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

// Drops each pair of that name, compared without regard to case, and keeps the others in their
// order.
QString withoutPair(const QString &connectionString, const QString &name) {
    QStringList out;
    for (const auto &p : db::cstr::parse(connectionString))
        if (p.first.compare(name, Qt::CaseInsensitive) != 0) out.append(p.first + '=' + p.second);
    return out.join(';');
}

// "Database" is a second name for the catalog, so it is removed first; otherwise the string would
// name two. From "Backend=SQLite;Data Source=/s/Data;Initial Catalog=Cfg" and the catalog Jail
// comes the same string ending in "Initial Catalog=Jail".
QString withCatalog(const QString &connectionString, const QString &catalog) {
    return withPair(withoutPair(connectionString, QStringLiteral("Database")),
                    QStringLiteral("Initial Catalog"), catalog);
}

// Allows 1 to 63 characters, which is PostgreSQL's usual limit for a name, and no digit in front.
// ensureServerDatabase joins the name into its statement unquoted, so a wider pattern here would
// need quoting there.
const QRegularExpression &serverDatabaseName() {
    // Lower case only: PostgreSQL folds unquoted names, and statements never quote them.
    static const QRegularExpression re(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    return re;
}

// Values that go into the configuration file and connection strings stand on one line: a line
// break would write a line of its own (a second LibPath ...).
void checkOneLine(const QString &what, const QString &value) {
    if (HasControlCharacters(value))
        throw db::Error(what +
                        QStringLiteral(" must not contain control characters (such as a line break)."));
}

// The PostgreSQL part of the site's connection strings, checked.
QString checkedPgConnection(const QString &pg) {
    // The backend is written first and a Backend pair of the input is skipped below, so the result
    // names it once.
    QStringList out{QStringLiteral("Backend=PostgreSQL")};
    QString serverDb;
    for (const auto &p : db::cstr::parse(pg)) {
        const QString n = p.first;
        if (n.compare("Password", Qt::CaseInsensitive) == 0 || n.compare("PWD", Qt::CaseInsensitive) == 0)
            throw db::Error(
                QStringLiteral("A password cannot be given in the connection string: it would be stored "
                               "in the site's configuration. Use PGPASSWORD or a ~/.pgpass file."));
        if (n.compare("Backend", Qt::CaseInsensitive) == 0) {
            // Asks which dialect the string resolves to instead of comparing text, so a spelling
            // that dialectOf accepts for PostgreSQL passes. Comparing addresses relies on
            // dialectOf answering the same object for the same backend.
            if (&db::dialectOf(pg) != &db::dialectOf(db::Backend::PostgreSQL))
                throw db::Error(QStringLiteral("--pg names the backend '%1'").arg(p.second));
            continue;
        }
        if (n.compare("Initial Catalog", Qt::CaseInsensitive) == 0 ||
            n.compare("Database", Qt::CaseInsensitive) == 0)
            continue; // one per logical database, set below
        if (n.compare("Server Database", Qt::CaseInsensitive) == 0) serverDb = p.second;
        // The pairs are joined with bare semicolons, so a value that holds one would read back as
        // two pairs.
        if (p.second.contains(';')) throw db::Error(QStringLiteral("Invalid value of %1").arg(n));
        // Name and value are joined for the check because both are written out. The message gets
        // the simplified name, so that a line break in it does not break up the error line.
        checkOneLine(QStringLiteral("The value of ") + n.simplified(), n + p.second);
        out.append(n + '=' + p.second);
    }
    // Either name is enough to say where the server is.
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
    // The result carries no catalog; connectionString appends it. "Data Source=db1;Server
    // Database=jail;Database=x" becomes "Backend=PostgreSQL;Data Source=db1;Server Database=jail".
    return out.join(';');
}

// Reads the value of one key of an INI file with the platform's INI rules: sections and keys
// without regard to case, the value being the rest of the line.
QString iniValue(const QString &path, const QString &section, const QString &key) {
    QFile f(path);
    // A file that cannot be opened reads like one without the key: both answer an empty string,
    // which the callers turn into their own error or treat as not set.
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
        // Cut at the first equals sign only, because a connection string holds more of them:
        // "ConnStr=Backend=SQLite;Data Source=/s/Data" gives the key ConnStr and keeps all the
        // rest as its value.
        const int eq = int(line.indexOf('='));
        if (eq < 0 || current.compare(section, Qt::CaseInsensitive) != 0) continue;
        // The first matching key ends the search, even when its value is empty; a later line with
        // the same key is not looked at.
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return line.mid(eq + 1).trimmed();
    }
    return {};
}

// Also makes missing parent folders and succeeds on a folder that exists, which repeated runs of
// createSite count on.
void mkdirs(const QString &path) {
    if (!QDir().mkpath(path)) throw db::Error(QStringLiteral("Cannot create the folder %1").arg(path));
}

// Expects a path that absoluteSiteDir has already resolved, as logDir does; neither resolves it
// again, unlike appDir, configDir and dataDir.
QString helpDir(const QString &site) {
    return site + QStringLiteral("/Help");
}
QString logDir(const QString &site) {
    return site + QStringLiteral("/Logs");
}

void writeIni(const QString &site, const QString &base) {
    // Values are written bare, as the INI readers of the family expect them: a line break in one
    // would write a line of its own (a second LibPath ...), so no control character is taken.
    const QList<QPair<const char *, QString>> values{
        {"HelpPath", helpDir(site)}, {"LogPath", logDir(site)}, {"ConnStr", base}};
    // Checked before the file is opened, so that a refused value leaves no configuration file,
    // which would mark the site as finished.
    for (const auto &[key, value] : values)
        checkOneLine(QStringLiteral("The value of ") + QLatin1String(key), value);
    // QSaveFile collects the text in a temporary file and puts it in place at commit, so a failed
    // write leaves no half-written configuration behind.
    QSaveFile f(iniPath(site));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        throw db::Error(QStringLiteral("Cannot write %1: %2").arg(iniPath(site), f.errorString()));
    QTextStream out(&f);
    // The lines below take their values by position: 0 is the help folder, 1 the log folder, 2 the
    // connection string. Reordering the list above means changing these numbers too. LibPath is
    // relative; installIndexLibraries fills the Lib folder beside this file.
    out << "[Paths]\n"
        << "HelpPath=" << values[0].second << "\n"
        << "LogPath=" << values[1].second << "\n"
        << "LibPath=Lib\n\n"
        << "[DataProvider]\n"
        << "ConnStr=" << values[2].second << "\n\n"
        << "[UserAccess]\n"
        << "AllowAllAgencyAccess=1\n"
        << "UseWindowsAuthentication=0\n"
        << "PermissionCaching=1\n";
    // The text stream has a buffer of its own; without this flush the commit could finish the file
    // before the last lines reached it.
    out.flush();
    if (!f.commit())
        throw db::Error(QStringLiteral("Cannot write %1: %2").arg(iniPath(site), f.errorString()));
}

// The databases of the compiled-in schema files (other code may register more).
QList<db::DatabaseDef> shippedSchemas() {
    QList<db::DatabaseDef> out;
    const QStringList names = ShippedDatabaseNames();
    // Reads the registry, so the schemas must be loaded before; createSite and upgradeSite call
    // loadSchemas first. The names are compared without regard to case.
    for (const auto &d : db::registeredSchemas())
        if (names.contains(d.name, Qt::CaseInsensitive)) out.append(d);
    return out;
}

// Every logical database the site has: the base catalog, the program IDs' and the schema files'.
QStringList siteCatalogs() {
    QStringList out{QString::fromLatin1(kBaseCatalog)};
    // Keeps one entry for names that differ only in case. The spelling met first wins, so the
    // order of the calls decides it: base catalog, program list, then schema files.
    auto add = [&out](const QString &c) {
        if (!out.contains(c, Qt::CaseInsensitive)) out.append(c);
    };
    for (const auto &p : programDatabases())
        add(p.catalog);
    for (const auto &name : ShippedDatabaseNames())
        add(name);
    return out;
}

// Signed printouts stored before they were marked with what a right guards in them get the marks of
// the report their file name names.
void markStoredSignedPrintouts(const QString &base, QTextStream *log) {
    // The reports are described in the Cfg database while the printouts lie in Jail. The pairs of
    // report key and report name are therefore read over one connection and handed over together
    // with the other.
    db::Connection cfg, jail;
    cfg.setConnectionString(withCatalog(base, catalogOf(QStringLiteral("CFG"))));
    cfg.open();
    jail.setConnectionString(withCatalog(base, catalogOf(QStringLiteral("JAIL"))));
    jail.open();
    QList<QPair<QString, QString>> reports;
    for (const auto &r : cfg.rows(QStringLiteral("SELECT UniqueKey, ReportName FROM CfgSignatureReports")))
        reports.append({r.value(0).toString().trimmed(), r.value(1).toString()});
    // The answer counts the printouts marked; a run that finds none to mark stays silent.
    const int marked = confidentialattachments::MarkStoredSignedPrintouts(jail, reports);
    if (marked > 0) say(log, QStringLiteral("Signed printouts: %1 marked by their report").arg(marked));
}

// Builds every database of the site from the base connection string and fills ConnectLib.
void buildDatabases(const QString &base, const QString &help, const QString &logs, QTextStream *log) {
    // Every catalog is created before one is opened. The list also holds the program databases
    // that no shipped schema fills, because the ConnectLib rows below point at those too.
    db::dialectOf(base).createDatabases(base, siteCatalogs());
    for (const db::DatabaseDef &def : shippedSchemas()) {
        db::Connection c;
        c.setConnectionString(withCatalog(base, def.name));
        c.open();
        // buildSchema answers the version it found. For a definition of version 7, 0 means the
        // database was new, 5 that it was upgraded, and 7 that nothing was needed; the messages
        // below follow these three cases.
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
    // The table comes from the base catalog's schema, built in the loop above. This test gives a
    // clear message when that schema lacks it, instead of a failed statement further down.
    if (!admin.tableExists(QStringLiteral("ConnectLib")))
        throw db::Error(
            QStringLiteral("The schema of %1 has no table ConnectLib.").arg(QLatin1String(kBaseCatalog)));
    int added = 0;
    // One transaction for all program rows: after a failure the table is as it was, and a repeated
    // run adds the same rows again.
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
            // Each row carries a complete connection string with the program's own catalog, made
            // from the base string, and the same help and log folders. On an upgrade these folders
            // are the ones the site's ini file names.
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
        // A failed commit may already have ended the transaction, hence the test. The exception
        // goes on to the caller, so createSite stops before it writes the configuration file.
        if (admin.inTransaction()) admin.rollback();
        throw;
    }
    say(log, QStringLiteral("ConnectLib: %1 program rows added").arg(added));
    if (db::installFunctions(admin)) say(log, QStringLiteral("Server functions installed"));
    // Comes after the schema loop because it reads and changes tables of the Cfg and Jail
    // databases.
    markStoredSignedPrintouts(base, log);
}

// ---------------------------------------------------------------------------------------------
// users and rights

PasswordReader &passwordReader() {
    // One reader for the whole process, empty until setPasswordReader is called. commandPassword
    // takes an empty reader to mean that nobody can be asked.
    static PasswordReader r;
    return r;
}

const QRegularExpression &userNamePattern() {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_.-]{1,15}$"));
    return re;
}

// Shared by officer numbers and the three parts of a right. It leaves out the slash that separates
// those parts; createUser narrows the length to 15 for officer numbers.
const QRegularExpression &codePattern() {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,30}$"));
    return re;
}

// Answers the name in upper case, the form in which createUser stores it: "jdoe" becomes "JDOE".
// Later statements compare with equality, so look a user up by this result and not by the name as
// typed.
QString checkedUserName(const QString &name) {
    if (!userNamePattern().match(name).hasMatch())
        throw db::Error(
            QStringLiteral("The user name '%1' must be 1 to 15 letters, digits, '_', '.' or '-'.").arg(name));
    return name.toUpper();
}

// An empty answer from PasswordStrengthProblem means the password is accepted; any other text is
// the message for the user. The callers pass the name already in upper case.
QString checkedPassword(const QString &userName, const QString &password) {
    const QString problem = PasswordStrengthProblem(userName, password);
    if (!problem.isEmpty()) throw db::Error(problem);
    return password;
}

// The site's base connection string, from its configuration file.
QString siteBase(const QString &siteDir) {
    // A missing file and an empty ConnStr are both errors, so the result is not empty. runCommand
    // also calls this for the check alone, before it asks for a password.
    const QString ini = iniPath(absoluteSiteDir(siteDir));
    if (!QFileInfo::exists(ini))
        throw db::Error(QStringLiteral("No site at %1 (%2 not found).").arg(siteDir, ini));
    const QString base = iniValue(ini, QStringLiteral("DataProvider"), QStringLiteral("ConnStr"));
    if (base.isEmpty()) throw db::Error(QStringLiteral("%1 has no DataProvider.ConnStr.").arg(ini));
    return base;
}

// Opens the two databases that adding a user needs, one for accounts and rights and one for
// employees. The constructor throws when either lacks its table, so code that holds an object of
// this type can use both connections without testing them.
struct SiteDatabases {
    db::Connection userAccess, empMast;
    explicit SiteDatabases(const QString &base) {
        loadSchemas();
        userAccess.setConnectionString(withCatalog(base, QStringLiteral("UserAccess")));
        userAccess.open();
        empMast.setConnectionString(withCatalog(base, QStringLiteral("EmpMast")));
        empMast.open();
        if (!userAccess.tableExists(QStringLiteral("Users")) ||
            !empMast.tableExists(QStringLiteral("EmpMast")))
            throw db::Error(
                QStringLiteral("The site's databases have no user tables yet: run tvx-site upgrade first."));
    }
};

// Expects the upper-case name that checkedUserName answers.
bool userExists(db::Connection &ua, const QString &user) {
    return ua.scalar(QStringLiteral("SELECT COUNT(*) FROM Users WHERE UserName = :UserName"),
                     {{QStringLiteral("UserName"), user}})
               .toInt() > 0;
}

// Rights are stored by officer number and not by user name, so grantRights needs this step before
// it can write them.
QString perNoOf(db::Connection &ua, const QString &user) {
    const auto rows = ua.rows(QStringLiteral("SELECT PerNo FROM Users WHERE UserName = :UserName"),
                              {{QStringLiteral("UserName"), user}});
    if (rows.isEmpty()) throw db::Error(QStringLiteral("No user %1 on this site.").arg(user));
    const QString perNo = rows[0][0].toString().trimmed();
    // An empty number must not go further: the rights would be written for an officer number that
    // names nobody.
    if (perNo.isEmpty()) throw db::Error(QStringLiteral("The user %1 has no officer number.").arg(user));
    return perNo;
}

// The lowest officer number "0001", "0002" ... that neither an employee nor a user has.
QString nextPerNo(db::Connection &ua, db::Connection &em) {
    // Numbers are padded to four digits and simply grow beyond that: 7 gives "0007", 12345 stays
    // "12345". Gaps are filled first, so with 0001 and 0003 taken the answer is 0002. Both tables
    // are asked because an employee need not have a user account.
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
        const db::Params p{{QStringLiteral("PerNo"), candidate}};
        if (em.scalar(QStringLiteral("SELECT COUNT(*) FROM EmpMast WHERE PERNO = :PerNo"), p).toInt() == 0 &&
            ua.scalar(QStringLiteral("SELECT COUNT(*) FROM Users WHERE PerNo = :PerNo"), p).toInt() == 0)
            return candidate;
    }
}

// "FIRST [MIDDLE] LAST" into the employee row's name columns; a single word is the last name.
void splitName(const QString &fullName, QString *first, QString *middle, QString *last) {
    // "jane q. van doe" gives the first name JANE, the middle name "Q. VAN" and the last name DOE.
    // An empty name leaves all three results empty.
    const QStringList parts = fullName.simplified().toUpper().split(' ', Qt::SkipEmptyParts);
    first->clear();
    middle->clear();
    last->clear();
    if (parts.isEmpty()) return;
    *last = parts.last();
    if (parts.size() >= 2) *first = parts.first();
    if (parts.size() >= 3) *middle = parts.mid(1, parts.size() - 2).join(' ');
}

// One employee row for the officer number, unless it exists already. The officer reads as the
// site's officers do in Booked By and the officer lists: rank, first, middle and last name
// ("DEP ALAN FROST"); the call number is the officer number, where it fits.
void ensureEmployee(db::Connection &em, const QString &perNo, const QString &fullName,
                    const QString &rankIn) {
    // An employee row that exists wins over the name and rank given here, so a new user can be
    // tied to an officer already on file without changing that officer.
    if (em.scalar(QStringLiteral("SELECT COUNT(*) FROM EmpMast WHERE PERNO = :PerNo"),
                  {{QStringLiteral("PerNo"), perNo}})
            .toInt() > 0)
        return;
    QString f, m, l;
    splitName(fullName, &f, &m, &l);
    const QString rank = rankIn.simplified().toUpper();
    // Checked before the insert, so that the error can show the part that is too long.
    for (const QString &part : {f, m, l, rank})
        if (part.size() > 30)
            throw db::Error(QStringLiteral("The name part %1 is longer than 30 characters.").arg(part));
    QStringList words;
    for (const QString &part : {rank, f, m, l})
        if (!part.isEmpty()) words << part;
    const QString name = words.join(QLatin1Char(' '));
    // A check of its own, because parts within their limits can still add up: four of 30
    // characters with three blanks between them make 123.
    if (name.size() > 60)
        throw db::Error(QStringLiteral("The officer's name %1 is longer than 60 characters.").arg(name));
    // Answers a null typed as text for an empty value. Rank and call number use it, while an empty
    // first or middle name is stored as an empty string.
    const auto orNull = [](const QString &v) {
        return v.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v);
    };
    // An officer number may have up to 15 characters; one with more than 10 leaves CALLNO null
    // instead of being cut short.
    em.execute(
        QStringLiteral("INSERT INTO EmpMast (PERNO, RANK, FNAME, MNAME, LNAME, NAME, CALLNO, UNIQUEKEY) "
                       "VALUES (:PerNo, :Rank, :FName, :MName, :LName, :Name, :CallNo, :UniqueKey)"),
        {{QStringLiteral("PerNo"), perNo},
         {QStringLiteral("Rank"), orNull(rank)},
         {QStringLiteral("FName"), f},
         {QStringLiteral("MName"), m},
         {QStringLiteral("LName"), l},
         {QStringLiteral("Name"), name},
         {QStringLiteral("CallNo"), orNull(perNo.size() <= 10 ? perNo : QString())},
         {QStringLiteral("UniqueKey"), NewUniqueKey()}});
}

// Sets (or adds) the officer's level of one right.
void setRight(db::Connection &ua, const QString &perNo, const QString &suite, const QString &module,
              const QString &section, const QString &level) {
    // Starts no transaction itself. The callers wrap it in one, so that a set of rights changes as
    // a whole.
    db::Params p{{QStringLiteral("PerNo"), perNo},
                 {QStringLiteral("Suite"), suite},
                 {QStringLiteral("Module"), module},
                 {QStringLiteral("Section"), section},
                 {QStringLiteral("Level"), level}};
    // The number of rows changed tells whether the officer has this right already. If so, only its
    // level changes and the row keeps its key; zero leads on to the insert.
    if (ua.execute(
            QStringLiteral("UPDATE AccessV4 SET Level = :Level WHERE PerNo = :PerNo AND Suite = :Suite "
                           "AND Module = :Module AND Section = :Section"),
            p) > 0)
        return;
    // Added only now, because the update above has no place for this value while the insert needs
    // it beside the same five.
    p.set(QStringLiteral("UniqueKey"), NewUniqueKey());
    ua.execute(QStringLiteral("INSERT INTO AccessV4 (PerNo, Suite, Module, Section, Level, UNIQUEKEY) "
                              "VALUES (:PerNo, :Suite, :Module, :Section, :Level, :UniqueKey)"),
               p);
}

// The business types the program itself asks for (the case editor's bond companies).
int seedBusinessTypes(const QString &base) {
    // The key is fixed, unlike the new keys made for other rows in this file, because the program
    // looks the type up by it.
    static const QList<std::pair<const char *, const char *>> types{
        {"1YqusiiAv0qxze3SxjUgOQ", "Bond Company"}};
    db::Connection mbi;
    mbi.setConnectionString(withCatalog(base, QStringLiteral("MBI")));
    mbi.open();
    int added = 0;
    for (const auto &[key, description] : types) {
        const db::Params p{{QStringLiteral("UniqueKey"), QLatin1String(key)},
                           {QStringLiteral("Description"), QLatin1String(description)}};
        // Looks for the key alone, so a description the site has changed stays and a second run
        // adds nothing.
        if (mbi.scalar(QStringLiteral("SELECT COUNT(*) FROM MBI_Type WHERE UniqueKey = :UniqueKey"), p)
                .toInt() > 0)
            continue;
        mbi.execute(
            QStringLiteral("INSERT INTO MBI_Type (UniqueKey, Description) VALUES (:UniqueKey, :Description)"),
            p);
        ++added;
    }
    return added;
}

// The person and business index libraries this build made: beside the running program when it is
// installed, else where the build put them. Empty when neither holds the file.
QString indexLibrarySource(const QString &fileName) {
    // The order is the preference: a library beside the program is taken before one in the build's
    // folder, which takes part only when the build defines it.
    QStringList dirs{QCoreApplication::applicationDirPath()};
#ifdef TVX_INDEXLIB_DIR
    dirs << QStringLiteral(TVX_INDEXLIB_DIR);
#endif
    for (const QString &d : dirs) {
        const QString f = d + '/' + fileName;
        // Without the test for an empty folder, the path would start at the root of the file
        // system, as in "/" and the file name.
        if (!d.isEmpty() && QFileInfo(f).isFile()) return f;
    }
    return {};
}

// The sizes are compared first, so files of different length are not read. A file that cannot be
// opened counts as different, which makes the callers write it anew. Both files are read into
// memory whole.
bool sameFileContents(const QString &a, const QString &b) {
    QFile fa(a), fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    return fa.readAll() == fb.readAll();
}

// Writes the program's help pages into the site's help folder; a page that changed is replaced,
// one that is as shipped stays untouched.
void installHelp(const QString &helpFolder, QTextStream *log) {
    // upgradeSite passes the HelpPath of the site's ini file, which may be missing or empty; such
    // a site gets no help pages.
    if (helpFolder.trimmed().isEmpty()) return;
    mkdirs(helpFolder);
    // A path that starts with a colon is a Qt resource: the pages are compiled into the program,
    // and the folder listing decides which ones are installed.
    const QDir shipped(QStringLiteral(":/site/help"));
    for (const QString &name : shipped.entryList(QDir::Files)) {
        const QString source = shipped.filePath(name);
        const QString target = helpFolder + QLatin1Char('/') + name;
        if (QFileInfo::exists(target) && sameFileContents(source, target)) continue;
        QFile in(source);
        QSaveFile out(target);
        // The steps run from left to right and stop at the first that fails. The page is replaced
        // only at the commit, so after a failure the old page is still there.
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0 ||
            !out.commit())
            throw db::Error(QStringLiteral("Cannot write %1").arg(target));
        say(log, QStringLiteral("Installed %1").arg(target));
    }
}

// Copies the index libraries and the sentencing, fingerprint, commissary and report stand-ins into the site's library folder. A library that
// changed is written beside the old one and renamed over it, so that a running program keeps the file it
// mapped.
void installIndexLibraries(const QString &site, QTextStream *log) {
    // The folder that LibPath=Lib in the ini file stands for.
    const QString libDir = configDir(site) + QStringLiteral("/Lib");
    for (const char *name : {"MNILib.dll", "MBILib.dll", "SentencingVersion2.dll", "KvxFpCrossMatch.dll",
                             "KvxFpStateSubmit.dll", "KvxCommissaryVendor.dll", "Crystal.dll", "TvxFullDetailsPrint.dll",
                             "TvxInmateCasesPrint.dll"}) {
        const QString file = libs::platformFileName(QLatin1String(name));
        const QString source = indexLibrarySource(file);
        const QString target = libDir + '/' + file;
        // A library the build did not make is reported and passed over, not treated as an error,
        // so the rest of the site is still completed.
        if (source.isEmpty()) {
            say(log, QStringLiteral("%1 is not part of this build: its windows will not open").arg(file));
            continue;
        }
        // An identical library is left alone, so a repeated run does not touch files that running
        // programs may have open.
        if (QFileInfo::exists(target) && sameFileContents(source, target)) continue;
        const QString partial = target + QStringLiteral(".new");
        // A run that was cut short may have left this file, and QFile::copy does not overwrite an
        // existing one.
        QFile::remove(partial);
        // Contents and permissions are both settled on the new file first; a failure up to here
        // leaves the installed library as it was.
        if (!QFile::copy(source, partial) || !QFile(partial).setPermissions(QFile(source).permissions()))
            throw db::Error(QStringLiteral("Cannot copy %1 to %2").arg(source, libDir));
        // QFile::rename does not replace an existing file either, so the old library has to go
        // first.
        QFile::remove(target);
        if (!QFile::rename(partial, target)) throw db::Error(QStringLiteral("Cannot write %1").arg(target));
        say(log, QStringLiteral("Installed %1").arg(target));
    }
}

// The catalogue UAMODULES: every known right with its three levels; rows already there stay.
int seedRightsCatalogue(db::Connection &ua) {
    static const QList<std::pair<const char *, const char *>> levels{
        {"FA", "Full access"}, {"LA", "Limited access"}, {"XX", "No access"}};
    int added = 0;
    // The catalogue is added as a whole or not at all, so a failure does not leave a right with
    // only some of its levels.
    ua.startTransaction();
    try {
        for (const TKvxAccessRight &r : KnownAccessRights()) {
            // One row for each pair of right and level: if 10 rights were known, an empty
            // catalogue would get 30 rows, and a second run would answer 0.
            for (const auto &[level, desc] : levels) {
                db::Params p{{QStringLiteral("Suite"), r.Suite},
                             {QStringLiteral("Module"), r.Module},
                             {QStringLiteral("Section"), r.Section},
                             {QStringLiteral("Level"), QLatin1String(level)}};
                // A row is known by suite, module, section and level together. Its descriptions
                // are not compared, so texts that differ from the program's stay as they are.
                if (ua.scalar(QStringLiteral(
                                  "SELECT COUNT(*) FROM UAMODULES WHERE SUITE = :Suite AND MODULE = :Module "
                                  "AND SECTION = :Section AND LEVEL = :Level"),
                              p)
                        .toInt() > 0)
                    continue;
                // The texts and the key join the parameters only for a row that is really
                // inserted; the count above works with the four identifying values alone.
                p.set(QStringLiteral("ModuleDesc"), r.ModuleDesc);
                p.set(QStringLiteral("SectionDesc"), r.SectionDesc);
                p.set(QStringLiteral("LevelDesc"), QLatin1String(desc));
                p.set(QStringLiteral("UniqueKey"), NewUniqueKey());
                ua.execute(
                    QStringLiteral(
                        "INSERT INTO UAMODULES (SUITE, MODULE, SECTION, LEVEL, MODULEDESC, SECTIONDESC, "
                        "LEVELDESC, AVAILABLE, UNIQUEKEY) VALUES (:Suite, :Module, :Section, :Level, "
                        ":ModuleDesc, :SectionDesc, :LevelDesc, 1, :UniqueKey)"),
                    p);
                ++added;
            }
        }
        ua.commit();
    } catch (...) {
        if (ua.inTransaction()) ua.rollback();
        throw;
    }
    return added;
}

// All checks come before the first write: name, password strength, an existing user, officer
// number and account name. A refused request therefore changes neither database. The result is the
// officer number, which may have been chosen here.
QString createUser(SiteDatabases &dbs, const UserOptions &u, QTextStream *log) {
    const QString user = checkedUserName(u.userName);
    checkedPassword(user, u.password);
    if (userExists(dbs.userAccess, user))
        throw db::Error(QStringLiteral("The user %1 exists already.").arg(user));
    QString perNo = u.perNo.trimmed().toUpper();
    if (perNo.isEmpty()) perNo = nextPerNo(dbs.userAccess, dbs.empMast);
    // The shared pattern allows 30 characters, so the shorter limit for officer numbers is tested
    // separately.
    if (!codePattern().match(perNo).hasMatch() || perNo.size() > 15)
        throw db::Error(
            QStringLiteral("The officer number '%1' must be 1 to 15 letters, digits or '_'.").arg(perNo));
    // An officer number that belongs to an employee is welcome, since that is how a user is tied
    // to an officer on file. One that another user holds is refused, because rights are stored by
    // number and the two would share them.
    if (dbs.userAccess
            .scalar(QStringLiteral("SELECT COUNT(*) FROM Users WHERE PerNo = :PerNo"),
                    {{QStringLiteral("PerNo"), perNo}})
            .toInt() > 0)
        throw db::Error(QStringLiteral("The officer number %1 belongs to another user.").arg(perNo));
    const QString windowsUser = u.windowsUser.trimmed();
    if (windowsUser.size() > 30 || windowsUser.contains(';'))
        throw db::Error(QStringLiteral("The account name '%1' is not valid.").arg(windowsUser));
    const QString hash = EncryptPassword(u.password);
    // Goes through the employee connection and so stays outside the transaction that follows.
    // Without a full name the user name is used; being a single word, it ends up as the last name.
    ensureEmployee(dbs.empMast, perNo, u.fullName.trimmed().isEmpty() ? user : u.fullName, u.rank);
    db::Connection &ua = dbs.userAccess;
    ua.startTransaction();
    try {
        // Giving an account name is what turns UseWindowsAuthentication on; without one the column
        // for it is null. The password hash is stored in both cases.
        ua.execute(QStringLiteral(
                       "INSERT INTO Users (UserName, PerNo, WindowsUserName, UseWindowsAuthentication, "
                       "EncryptedPassword, PwdLastChanged, PwdChangeNow, FailedLogins) VALUES (:UserName, "
                       ":PerNo, :WindowsUserName, :UseWindows, :Hash, :Changed, :ChangeNow, 0)"),
                   {{QStringLiteral("UserName"), user},
                    {QStringLiteral("PerNo"), perNo},
                    {QStringLiteral("WindowsUserName"),
                     windowsUser.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : windowsUser},
                    {QStringLiteral("UseWindows"), !windowsUser.isEmpty()},
                    {QStringLiteral("Hash"), hash},
                    {QStringLiteral("Changed"), QDateTime::currentDateTime()},
                    {QStringLiteral("ChangeNow"), u.mustChange}});
        // Rights are written in the same transaction as the user, so a failure here leaves no user
        // with part of the rights.
        if (u.fullRights)
            for (const TKvxAccessRight &r : KnownAccessRights())
                setRight(ua, perNo, r.Suite, r.Module, r.Section, QStringLiteral("FA"));
        ua.commit();
    } catch (...) {
        if (ua.inTransaction()) ua.rollback();
        throw;
    }
    say(log, QStringLiteral("Added user %1 (officer number %2)%3")
                 .arg(user, perNo,
                      u.fullRights
                          ? QStringLiteral(" with full rights on %1 rights").arg(KnownAccessRights().size())
                          : QString()));
    return perNo;
}

} // namespace

// May be called again on its own result, which the path helpers below do. An empty folder name is
// refused; it would otherwise mean the current directory.
QString absoluteSiteDir(const QString &siteDir) {
    if (siteDir.trimmed().isEmpty()) throw db::Error(QStringLiteral("No site folder given."));
    // A relative path is resolved against the current directory: "sites/./a/" typed in /srv gives
    // "/srv/sites/a".
    const QString abs = QDir::cleanPath(QDir(siteDir).absolutePath());
    // The path goes into connection strings, and the program's search for its configuration cuts
    // its own path at the first PELORIN.APP.
    if (abs.contains(';'))
        throw db::Error(QStringLiteral("The site folder %1 must not contain ';'.").arg(abs));
    // The path is repeated in the message in simplified form, so that a control character in it
    // does not break up the error line.
    checkOneLine(QStringLiteral("The site folder ") + abs.simplified(), abs);
    if (abs.contains(QLatin1String("PELORIN.APP"), Qt::CaseInsensitive))
        throw db::Error(QStringLiteral("The site folder %1 must not contain PELORIN.APP.").arg(abs));
    return abs;
}

// Like configDir, iniPath and dataDir, resolves and checks its argument again. It therefore takes
// the folder as typed as well as a resolved one, and throws on a folder that absoluteSiteDir
// refuses.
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

// An empty PostgreSQL option means SQLite: for the site /srv/a and the catalog Jail the result is
// "Backend=SQLite;Data Source=/srv/a/Data;Initial Catalog=Jail". On PostgreSQL all catalogs use
// the same server database, and only the Initial Catalog at the end differs.
QString connectionString(const SiteOptions &options, const QString &catalog) {
    if (options.pgConnection.trimmed().isEmpty())
        return QStringLiteral("Backend=SQLite;Data Source=%1;Initial Catalog=%2")
            .arg(dataDir(options.siteDir), catalog);
    return checkedPgConnection(options.pgConnection) + QStringLiteral(";Initial Catalog=") + catalog;
}

// The string writeIni stores as ConnStr for a new site; those of the other databases are made from
// it.
QString baseConnectionString(const SiteOptions &options) {
    return connectionString(options, QString::fromLatin1(kBaseCatalog));
}

// An unknown ID is refused here, because the string would otherwise name an empty catalog.
QString programConnectionString(const SiteOptions &options, const QString &programId) {
    const QString catalog = catalogOf(programId);
    if (catalog.isEmpty()) throw db::Error(QStringLiteral("Unknown program ID '%1'.").arg(programId));
    return connectionString(options, catalog);
}

// Reads the ini file at each call and takes the catalog name as given; whether such a database
// exists shows only when the string is used.
QString siteCatalogConnectionString(const QString &siteDir, const QString &catalog) {
    return withCatalog(siteBase(siteDir), catalog);
}

void loadSchemas() {
    // The program's own start-up loads the same, through the same routine.
    LoadDataDefinitions();
}

namespace {

// Whether the server database of a checked PostgreSQL connection exists, asked of the server's
// maintenance database.
bool serverDatabaseExists(db::Connection &maintenance, const QString &pg) {
    // The database asked about may not exist yet, so the connection goes to "postgres", which a
    // PostgreSQL server normally has. It stays open for the caller, and ensureServerDatabase
    // creates the missing database through it.
    maintenance.setConnectionString(
        withPair(pg, QStringLiteral("Server Database"), QStringLiteral("postgres")));
    maintenance.open();
    return maintenance
               .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :NAME"),
                       {{QStringLiteral("NAME"), db::cstr::value(pg, QStringLiteral("Server Database"))}})
               .toInt() > 0;
}

} // namespace

void ensureServerDatabase(const QString &pgConnection) {
    const QString pg = checkedPgConnection(pgConnection);
    // PostgreSQL takes no bound parameter for the name in CREATE DATABASE, so the name is joined
    // into the statement. It also refuses that statement inside a transaction, which is why none
    // is started here.
    const QString name = db::cstr::value(pg, QStringLiteral("Server Database"));
    db::Connection maintenance;
    // An existing database ends the call, so a further workstation can be created with the same
    // connection.
    if (serverDatabaseExists(maintenance, pg)) return;
    // The name was checked against a fixed pattern above.
    maintenance.execute(QStringLiteral("CREATE DATABASE ") + name);
}

QList<SiteUser> siteUsers(const SiteOptions &options) {
    loadSchemas();
    const QString site = absoluteSiteDir(options.siteDir);
    QString base;
    // A folder without a site can still ask a server, as happens when a further workstation is
    // being set up. Once the folder has a configuration file, that file decides and the connection
    // in the options is not used.
    if (!QFileInfo::exists(iniPath(site)) && !options.pgConnection.trimmed().isEmpty()) {
        db::Connection maintenance;
        // Without the server database there can be no users. The answer is an empty list, because
        // opening a catalog in a missing database would fail.
        if (!serverDatabaseExists(maintenance, checkedPgConnection(options.pgConnection))) return {};
        base = baseConnectionString(SiteOptions{site, options.pgConnection});
    } else {
        base = siteBase(site);
    }
    db::Connection ua, em;
    ua.setConnectionString(withCatalog(base, QStringLiteral("UserAccess")));
    ua.open();
    // A database without the table counts as one without users. SiteDatabases throws in the same
    // case, so it could not be used here.
    if (!ua.tableExists(QStringLiteral("Users"))) return {};
    em.setConnectionString(withCatalog(base, QStringLiteral("EmpMast")));
    em.open();
    // Without the employee table the users are still listed, only with empty officer names.
    const bool employees = em.tableExists(QStringLiteral("EmpMast"));
    QList<SiteUser> out;
    for (const QVariantList &r :
         ua.rows(QStringLiteral("SELECT UserName, PerNo FROM Users ORDER BY UserName"))) {
        SiteUser u{r.value(0).toString().trimmed(), r.value(1).toString().trimmed(), QString()};
        // A user without an officer number, or with one that no employee has, also gets an empty
        // name.
        if (employees && !u.perNo.isEmpty())
            u.officerName = em.scalar(QStringLiteral("SELECT NAME FROM EmpMast WHERE PERNO = :PerNo"),
                                      {{QStringLiteral("PerNo"), u.perNo}})
                                .toString()
                                .trimmed();
        out.append(u);
    }
    return out;
}

// The early answer for a folder with neither a configuration nor a server also keeps siteUsers
// from throwing that there is no site, which is the normal state before create.
bool siteHasUsers(const SiteOptions &options) {
    // A new SQLite site has none.
    if (!QFileInfo::exists(iniPath(absoluteSiteDir(options.siteDir))) &&
        options.pgConnection.trimmed().isEmpty())
        return false;
    return !siteUsers(options).isEmpty();
}

void createSite(const SiteOptions &options, QTextStream *log, const FirstUser *firstUser) {
    loadSchemas();
    const QString site = absoluteSiteDir(options.siteDir);
    const QString ini = iniPath(site);
    const bool wantPg = !options.pgConnection.trimmed().isEmpty();
    // Without a first user the name is empty, and the code below uses it only after testing
    // firstUser.
    const QString adminUser = firstUser ? firstUser->userName.trimmed() : QString();
    // Checked before anything is made, so that a refused name or password leaves no site behind.
    if (firstUser) checkedPassword(checkedUserName(adminUser), firstUser->password);
    QString base;
    if (QFileInfo::exists(ini)) {
        // A second run keeps the site's own configuration.
        base = iniValue(ini, QStringLiteral("DataProvider"), QStringLiteral("ConnStr"));
        if (base.isEmpty())
            throw db::Error(QStringLiteral("%1 exists but has no DataProvider.ConnStr.").arg(ini));
        const db::Dialect &have = db::dialectOf(base);
        // The options must name the backend the site already uses. An empty PostgreSQL option
        // stands for SQLite, so a repeated create on a PostgreSQL site needs the connection again,
        // and giving one for a SQLite site is refused.
        if (&have != &db::dialectOf(baseConnectionString(SiteOptions{site, options.pgConnection})))
            throw db::Error(QStringLiteral("The site %1 already exists on %2.").arg(site, have.name()));
        // The server database must be the same as well; the rest of the connection string stays as
        // the ini file has it.
        if (wantPg &&
            db::cstr::value(base, QStringLiteral("Server Database")) !=
                db::cstr::value(checkedPgConnection(options.pgConnection), QStringLiteral("Server Database")))
            throw db::Error(QStringLiteral("The site %1 already uses the server database %2.")
                                .arg(site, db::cstr::value(base, QStringLiteral("Server Database"))));
        say(log, QStringLiteral("Site %1 exists: keeping %2").arg(site, ini));
    } else {
        base = baseConnectionString(SiteOptions{site, options.pgConnection});
    }
    // Made before the libraries, the help pages and the ini file, which are written into these
    // folders further down.
    for (const QString &d : {appDir(site), configDir(site), configDir(site) + QStringLiteral("/Lib"),
                             helpDir(site), logDir(site)})
        mkdirs(d);
    // buildDatabases connects to the server database, so it has to exist by then.
    if (wantPg) ensureServerDatabase(options.pgConnection);
    buildDatabases(base, helpDir(site), logDir(site), log);
    say(log, QStringLiteral("MBI_Type: %1 rows added").arg(seedBusinessTypes(base)));
    installIndexLibraries(site, log);
    installHelp(helpDir(site), log);
    {
        // Opened only now, because the constructor demands the user tables that buildDatabases
        // makes. The enclosing block ends both connections before the configuration and the site
        // files are dealt with.
        SiteDatabases dbs(base);
        const int added = seedRightsCatalogue(dbs.userAccess);
        say(log, QStringLiteral("UAMODULES: %1 rows added").arg(added));
        if (firstUser) {
            // Three cases: a user of this name stays as it is, password included; a site with
            // other users gets nobody new; only an empty user table gets the first user. Names are
            // stored in upper case, so the typed one is converted before the lookup.
            if (userExists(dbs.userAccess, adminUser.toUpper())) {
                say(log, QStringLiteral("User %1 exists: kept as it is").arg(adminUser.toUpper()));
            } else if (dbs.userAccess.scalar(QStringLiteral("SELECT COUNT(*) FROM Users")).toInt() > 0) {
                say(log, QStringLiteral("The site has its users already: %1 was not added (tvx-site user add "
                                        "adds users)")
                             .arg(adminUser.toUpper()));
            } else {
                UserOptions u;
                u.userName = adminUser;
                u.password = firstUser->password;
                u.perNo = firstUser->perNo;
                u.fullName = firstUser->fullName;
                u.rank = firstUser->rank;
                u.fullRights = true;
                u.mustChange = false; // the administrator chose the password
                createUser(dbs, u, log);
            }
        }
    }
    if (!QFileInfo::exists(ini)) {
        // Written last: a site whose databases failed to build has no configuration yet, so a
        // repeated run starts over cleanly.
        writeIni(site, base);
        say(log, QStringLiteral("Wrote %1").arg(ini));
    }
    // Every workstation of a server site works from the site's files, from its first run.
    syncSiteFiles(site, log);
}

// Works from the ini file alone: backend, folders and server are the ones the site was made with,
// and the file itself is not rewritten by this function.
void upgradeSite(const QString &siteDir, QTextStream *log) {
    loadSchemas();
    const QString site = absoluteSiteDir(siteDir);
    const QString ini = iniPath(site);
    if (!QFileInfo::exists(ini))
        throw db::Error(QStringLiteral("No site at %1 (%2 not found).").arg(site, ini));
    const QString base = iniValue(ini, QStringLiteral("DataProvider"), QStringLiteral("ConnStr"));
    if (base.isEmpty()) throw db::Error(QStringLiteral("%1 has no DataProvider.ConnStr.").arg(ini));
    // Taken from the ini file and not from helpDir and logDir, because a site may have moved these
    // folders. New ConnectLib rows and the help pages follow the configured places.
    QString help = iniValue(ini, QStringLiteral("Paths"), QStringLiteral("HelpPath"));
    QString logs = iniValue(ini, QStringLiteral("Paths"), QStringLiteral("LogPath"));
    buildDatabases(base, help, logs, log);
    say(log, QStringLiteral("MBI_Type: %1 rows added").arg(seedBusinessTypes(base)));
    installIndexLibraries(site, log);
    installHelp(help, log);
    // Must follow buildDatabases: on a site whose databases lack the user tables the constructor
    // would throw and ask for the very upgrade that is running.
    SiteDatabases dbs(base);
    const int added = seedRightsCatalogue(dbs.userAccess);
    say(log, QStringLiteral("UAMODULES: %1 rows added").arg(added));
    syncSiteFiles(site, log);
}

// Opens the site's databases for this one call. The answer is the officer number, which is worth
// keeping when the options left it to be chosen.
QString addUser(const QString &siteDir, const UserOptions &user, QTextStream *log) {
    SiteDatabases dbs(siteBase(siteDir));
    return createUser(dbs, user, log);
}

// The user is looked up before the password is checked, so a mistyped name is reported as such and
// not as a weak password.
void setUserPassword(const QString &siteDir, const QString &userName, const QString &password,
                     bool mustChange, QTextStream *log) {
    SiteDatabases dbs(siteBase(siteDir));
    const QString user = checkedUserName(userName);
    if (!userExists(dbs.userAccess, user))
        throw db::Error(QStringLiteral("No user %1 on this site.").arg(user));
    checkedPassword(user, password);
    // One statement sets the new hash and clears the failed sign-ins and the lock, so a password
    // set here also ends a lockout.
    dbs.userAccess.execute(
        QStringLiteral("UPDATE Users SET EncryptedPassword = :Hash, PwdLastChanged = :Changed, "
                       "PwdChangeNow = :ChangeNow, FailedLogins = 0, LockedUntil = NULL "
                       "WHERE UserName = :UserName"),
        {{QStringLiteral("Hash"), EncryptPassword(password)},
         {QStringLiteral("Changed"), QDateTime::currentDateTime()},
         {QStringLiteral("ChangeNow"), mustChange},
         {QStringLiteral("UserName"), user}});
    say(log,
        QStringLiteral("Password of %1 set%2")
            .arg(user, mustChange ? QStringLiteral("; it must be changed at the next sign-in") : QString()));
}

// Level and rights are checked before a database is opened, so a bad argument among several
// changes nothing.
int grantRights(const QString &siteDir, const QString &userName, const QStringList &rights,
                const QString &levelIn, QTextStream *log) {
    const QString level = levelIn.trimmed().toUpper();
    if (level != QLatin1String("FA") && level != QLatin1String("LA") && level != QLatin1String("XX"))
        throw db::Error(QStringLiteral("The level '%1' must be FA, LA or XX.").arg(levelIn));
    QList<TKvxAccessRight> list;
    // An empty list means all known rights. runCommand therefore makes sure that leaving out
    // --right by mistake does not end up here.
    if (rights.isEmpty()) {
        list = KnownAccessRights();
    } else {
        for (const QString &r : rights) {
            const QStringList parts = r.split('/');
            if (parts.size() != 3 || !codePattern().match(parts[0]).hasMatch() ||
                !codePattern().match(parts[1]).hasMatch() || !codePattern().match(parts[2]).hasMatch())
                throw db::Error(
                    QStringLiteral("The right '%1' must be written SUITE/MODULE/SECTION.").arg(r));
            // Suite and module are turned to upper case but the section stays as typed:
            // "jail/booking/Edit" becomes JAIL, BOOKING and Edit. The two descriptions stay empty
            // because setRight does not use them.
            list.append({parts[0].toUpper(), parts[1].toUpper(), parts[2], {}, {}});
        }
    }
    SiteDatabases dbs(siteBase(siteDir));
    const QString user = checkedUserName(userName);
    const QString perNo = perNoOf(dbs.userAccess, user);
    db::Connection &ua = dbs.userAccess;
    // All rights change together; when one fails, the rollback leaves the user's levels as they
    // were.
    ua.startTransaction();
    try {
        for (const TKvxAccessRight &r : list)
            setRight(ua, perNo, r.Suite, r.Module, r.Section, level);
        ua.commit();
    } catch (...) {
        if (ua.inTransaction()) ua.rollback();
        throw;
    }
    say(log, QStringLiteral("%1: %2 on %3 rights").arg(user, level).arg(list.size()));
    // Counts the rights asked for, including those that had this level before.
    return int(list.size());
}

// Stores the switch in the shared settings of the Cfg database and then lists the printouts set up
// for signing, whether it was turned on or off.
QStringList setSignatureCapture(const QString &siteDir, bool on, QTextStream *log) {
    loadSchemas();
    db::Connection cfg;
    cfg.setConnectionString(withCatalog(siteBase(siteDir), catalogOf(QStringLiteral("CFG"))));
    cfg.open();
    const db::Params key{{QStringLiteral("GROUP"), QStringLiteral("JailReports")},
                         {QStringLiteral("ID"), QStringLiteral("CaptureSignatures")}};
    db::Params value = key;
    value.set(QStringLiteral("VALUE"), on ? QStringLiteral("1") : QStringLiteral("0"));
    cfg.startTransaction();
    try {
        // Update first, insert when no row was changed: the setting need not exist on a site that
        // has never used it.
        if (cfg.execute(
                QStringLiteral("UPDATE SharedIni SET VariableValue = :VALUE WHERE VariableGroup = :GROUP "
                               "AND VariableId = :ID"),
                value) == 0) {
            // The key joins the parameters only for the insert; a row that exists keeps its own.
            value.set(QStringLiteral("KEY"), NewUniqueKey());
            cfg.execute(
                QStringLiteral("INSERT INTO SharedIni (VariableGroup, VariableId, VariableValue, UniqueKey) "
                               "VALUES (:GROUP, :ID, :VALUE, :KEY)"),
                value);
        }
        cfg.commit();
    } catch (...) {
        if (cfg.inTransaction()) cfg.rollback();
        throw;
    }
    // Lists a report only if it is in use and has at least one signature field, since a report
    // without fields has no place to sign.
    QStringList printouts;
    for (const QVariantList &r : cfg.rows(QStringLiteral(
             "SELECT R.ReportName, R.UniqueKey FROM CfgSignatureReports R WHERE R.Used = 1 AND "
             "EXISTS (SELECT 1 FROM CfgSignatureFields F WHERE F.ReportTypeFKey = R.UniqueKey) "
             "ORDER BY R.ReportName")))
        printouts << QStringLiteral("%1 (%2)").arg(r.value(0).toString().trimmed(),
                                                   r.value(1).toString().trimmed());
    say(log,
        QStringLiteral("Signing of printouts is %1.").arg(on ? QStringLiteral("on") : QStringLiteral("off")));
    // The setting is stored in either case. This message tells that it has no printout to act on
    // until reports and their fields are configured.
    if (printouts.isEmpty())
        say(log,
            QStringLiteral("No printout is configured for signatures yet (tables CfgSignatureReports and "
                           "CfgSignatureFields); tvx-site codes --demo adds the demo site's."));
    else
        say(log, QStringLiteral("Printouts configured for signatures: %1")
                     .arg(printouts.join(QStringLiteral(", "))));
    return printouts;
}

// Hands over the connection strings by position, in the order Jail, MNI, Cfg. The site must exist
// already, because siteBase throws otherwise.
void fillDemoData(const QString &siteDir, const demo::DemoOptions &options, QTextStream *log) {
    loadSchemas();
    const QString base = siteBase(siteDir);
    demo::generateDemoData({withCatalog(base, catalogOf(QStringLiteral("JAIL"))),
                            withCatalog(base, catalogOf(QStringLiteral("MNI"))),
                            withCatalog(base, catalogOf(QStringLiteral("CFG")))},
                           options, log);
}

// Replaces the reader for the whole process. Passing an empty one makes commandPassword depend on
// the environment variable alone.
void setPasswordReader(PasswordReader reader) {
    passwordReader() = std::move(reader);
}

namespace {

// Kept by hand beside runCommand: an option added or changed there needs its line here, and the
// limits and defaults named in the text are not derived from the code that applies them.
const char *usage() {
    return "Usage:\n"
           "  tvx-site create --site DIR [--pg \"Data Source=HOST;Port=N;Server Database=DB;User ID=USER\"]\n"
           "                  [--admin-user NAME [--perno N] [--name \"FIRST LAST\"] [--rank RANK]]\n"
           "      Creates a site (or completes an existing one, keeping its data). With --admin-user the\n"
           "      first user gets full rights; the password comes from TVX_ADMIN_PASSWORD or is asked. A\n"
           "      site with users already keeps them and gets no first user. A folder for a further\n"
           "      workstation of a PostgreSQL site: create with the same --pg.\n"
           "  tvx-site codes --site DIR (--file FILE | --demo)\n"
           "      Loads code tables (facilities, cells, beds, status codes ...) from a plain text file, or "
           "the\n"
           "      demo site's set with its JailConfig.Ini options; rows and options already there are kept.\n"
           "      create takes --demo-codes as well.\n"
           "  tvx-site signing --site DIR (--on | --off)\n"
           "      Turns the signing of printouts on or off (setting JailReports/CaptureSignatures) and "
           "lists\n"
           "      the printouts configured for signatures (CfgSignatureReports with their "
           "CfgSignatureFields).\n"
           "  tvx-site upgrade --site DIR\n"
           "      Brings the databases of an existing site to this program's schema. On a PostgreSQL site,\n"
           "      create and upgrade also bring the site's files into the folder (see files put).\n"
           "  tvx-site files put --site DIR\n"
           "      Stores the site files changed in this folder as the site's: Pelorin.Cfg/JailConfig.Ini,\n"
           "      Pelorin.Cfg/TarvexUISettings.ini and the report files of PELORIN.APP/REPORTS (not\n"
           "      ErrorReporting.ini, which may hold a password: it is set at each workstation). Every\n"
           "      workstation of a PostgreSQL site gets them at its next start (create or upgrade); a\n"
           "      SQLite site keeps them in its one folder.\n"
           "  tvx-site demo --site DIR [--bookings N | --current N --released N] [--seed S] [--if-empty]\n"
           "      Fills a site that has no bookings yet with generated persons and bookings of its first\n"
           "      facility (or a demo facility): N bookings in all, 50 to 300000 (default 3400: 400\n"
           "      current, 3000 released), about one in eight current (at most 2000). The same seed\n"
           "      (default 1) gives the same persons, bookings, cases and charges. With --if-empty a site\n"
           "      that holds bookings is left as it is (without, it is refused).\n"
           "  tvx-site user add --site DIR --user NAME [--perno N] [--name \"FIRST LAST\"] [--rank RANK]\n"
           "                    [--windows-user ACCOUNT] [--full-rights] [--no-change-required]\n"
           "      The officer reads \"RANK FIRST LAST\" (e.g. --rank DEP --name \"JANE DOE\": DEP JANE "
           "DOE).\n"
           "  tvx-site user list --site DIR [--pg \"...\"]\n"
           "      Lists the site's users: user name, officer number and the officer's name. With --pg, a\n"
           "      folder without a site lists the server's (none when the server has no site yet).\n"
           "  tvx-site user passwd --site DIR --user NAME [--no-change-required]\n"
           "      The password comes from TVX_USER_PASSWORD or is asked; unless --no-change-required the\n"
           "      user must change it at the next sign-in. passwd also ends a lockout.\n"
           "  tvx-site user grant --site DIR --user NAME (--right SUITE/MODULE/SECTION ... | --all)\n"
           "                      [--level FA|LA|XX]\n"
           "      Sets the user's level (default FA) of the rights named, or of every right the program "
           "checks.\n";
}

// Throws when the folder has no site, so --if-empty answers for an existing site only.
bool siteHasBookings(const QString &siteDir) {
    loadSchemas();
    db::Connection jail;
    jail.setConnectionString(withCatalog(siteBase(siteDir), catalogOf(QStringLiteral("JAIL"))));
    jail.open();
    return demo::holdsBookings(jail);
}

// The demo's interview form and options: written into the folder and, on a server site, stored
// as the site's files for the other workstations.
void seedDemoFiles(const QString &siteDir, QTextStream *log) {
    seedDemoInterviewForm(siteDir, log);
    seedDemoSettings(siteDir, log);
    // Comes last because it stores the files as the two calls above have left them in the folder.
    putSiteFiles(siteDir, log);
}

// The password of a command: from the environment variable, else asked twice.
QString commandPassword(const char *variable, const QString &user) {
    // The variable wins over asking and is not asked for a second time, so that scripts can run
    // without a terminal. One that is set but empty counts as not set.
    const QString fromEnv = qEnvironmentVariable(variable);
    if (!fromEnv.isEmpty()) return fromEnv;
    // No reader was installed, so nobody can be asked; the message names the variable that would
    // do instead.
    if (!passwordReader())
        throw db::Error(QStringLiteral("No password given: set %1 or run the command in a terminal.")
                            .arg(QLatin1String(variable)));
    QString first, second;
    if (!passwordReader()(QStringLiteral("Password for %1: ").arg(user.toUpper()), &first))
        throw db::Error(QStringLiteral("No password given: set %1 or run the command in a terminal.")
                            .arg(QLatin1String(variable)));
    // Ending the input at the second prompt is treated like a repeat that differs.
    if (!passwordReader()(QStringLiteral("Repeat the password: "), &second) || first != second)
        throw db::Error(QStringLiteral("The two passwords differ."));
    return first;
}

} // namespace

// Answers the exit code: 0 when the command was done, 2 for a wrong command line, 1 when the work
// itself failed. Some wrong values, such as an unknown level, are found only by the functions
// called and so answer 1.
int runCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    // Help that was asked for goes to the output with code 0; a call without arguments gets the
    // same text on the error stream with code 2.
    if (args.isEmpty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
        (args.isEmpty() ? err : out) << usage();
        return args.isEmpty() ? 2 : 0;
    }
    const QString command = args[0];
    QString sub;
    // Index of the first option. It is 1 after a plain command as in "create --site DIR", and 2
    // after "user add" or "files put", where a second word belongs to the command.
    int first = 1;
    if (command == "user") {
        sub = args.size() > 1 ? args[1] : QString();
        if (sub != "add" && sub != "passwd" && sub != "grant" && sub != "list") {
            err << "tvx-site: user needs one of add, passwd, grant, list\n" << usage();
            return 2;
        }
        first = 2;
    }
    const bool files = command == "files";
    if (files) {
        if (args.size() < 2 || args[1] != "put") {
            err << "tvx-site: files needs put\n" << usage();
            return 2;
        }
        first = 2;
    }
    const bool create = command == "create";
    const bool codes = command == "codes";
    QString codesFile;
    bool demoCodes = false;
    const bool demoCommand = command == "demo";
    const bool signing = command == "signing";
    int signingOn = -1; // --on 1, --off 0
    // -1 means the option was not given. Zero cannot serve for that, because 0 bookings of one
    // kind is a number a user may ask for.
    int demoTotal = -1, demoCurrent = -1, demoReleased = -1;
    bool demoIfEmpty = false;
    quint64 demoSeed = 1;
    // Refuses negative numbers as well as text, so a parsed value cannot be mistaken for the -1
    // that marks a missing option.
    auto number = [&err](const QString &option, const QString &text, qint64 *out) {
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        if (!ok || v < 0) {
            err << "tvx-site: " << option << " needs a whole number, not '" << text << "'\n";
            return false;
        }
        *out = v;
        return true;
    };
    SiteOptions options;
    // --perno, --name and --rank fill both this and the next object, because create reads the
    // first user from here while user add reads the other.
    FirstUser admin;
    UserOptions user;
    QStringList rights;
    bool allRights = false;
    QString level = QStringLiteral("FA");
    // Each option is tested together with the commands that take it. One used with the wrong
    // command, or one that needs a value but stands last, matches no branch and ends as an
    // unexpected argument.
    for (int i = first; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--site" && hasValue)
            options.siteDir = args[++i];
        else if (a == "--file" && hasValue && codes)
            codesFile = args[++i];
        else if ((a == "--demo" && codes) || (a == "--demo-codes" && create))
            demoCodes = true;
        else if ((a == "--on" || a == "--off") && signing)
            signingOn = a == "--on" ? 1 : 0;
        else if (a == "--pg" && hasValue && (create || sub == "list"))
            options.pgConnection = args[++i];
        else if (a == "--admin-user" && hasValue && create)
            admin.userName = args[++i];
        else if (a == "--perno" && hasValue && (create || sub == "add"))
            admin.perNo = user.perNo = args[++i];
        else if (a == "--name" && hasValue && (create || sub == "add"))
            admin.fullName = user.fullName = args[++i];
        else if (a == "--rank" && hasValue && (create || sub == "add"))
            admin.rank = user.rank = args[++i];
        else if (a == "--if-empty" && demoCommand)
            demoIfEmpty = true;
        else if (a == "--user" && hasValue && !sub.isEmpty() && sub != "list")
            user.userName = args[++i];
        else if (a == "--windows-user" && hasValue && sub == "add")
            user.windowsUser = args[++i];
        else if (a == "--full-rights" && sub == "add")
            user.fullRights = true;
        else if (a == "--no-change-required" && (sub == "add" || sub == "passwd"))
            user.mustChange = false;
        else if (a == "--right" && hasValue && sub == "grant")
            rights.append(args[++i]);
        else if (a == "--all" && sub == "grant")
            allRights = true;
        else if (a == "--level" && hasValue && sub == "grant")
            level = args[++i];
        else if (demoCommand && hasValue &&
                 (a == "--bookings" || a == "--current" || a == "--released" || a == "--seed")) {
            qint64 v = 0;
            if (!number(a, args[++i], &v)) return 2;
            // A number such as 5000000000 does not fit an int. It is cut to ten times the booking
            // limit, so it still reads as too many instead of turning into some other count. The
            // seed uses the full value.
            const int clipped = int(qMin<qint64>(v, 10 * demo::kMaxBookings));
            if (a == "--bookings")
                demoTotal = clipped;
            else if (a == "--current")
                demoCurrent = clipped;
            else if (a == "--released")
                demoReleased = clipped;
            else
                demoSeed = quint64(v);
        } else {
            err << "tvx-site: unexpected argument '" << a << "'\n" << usage();
            return 2;
        }
    }
    // Comes after the options, so an unknown command with an option it cannot have is reported by
    // that option first.
    if (!create && !codes && !demoCommand && !signing && !files && command != "upgrade" &&
        command != "user") {
        err << "tvx-site: unknown command '" << command << "'\n" << usage();
        return 2;
    }
    if (options.siteDir.isEmpty()) {
        err << "tvx-site: --site DIR is required\n" << usage();
        return 2;
    }
    // The name is needed for add, passwd and grant; list shows all users and takes none.
    if (!sub.isEmpty() && sub != "list" && user.userName.trimmed().isEmpty()) {
        err << "tvx-site: --user NAME is required\n" << usage();
        return 2;
    }
    if (create && (!admin.perNo.isEmpty() || !admin.fullName.isEmpty() || !admin.rank.isEmpty()) &&
        admin.userName.trimmed().isEmpty()) {
        err << "tvx-site: --perno, --name and --rank need --admin-user\n" << usage();
        return 2;
    }
    if (demoCommand && demoTotal >= 0 && (demoCurrent >= 0 || demoReleased >= 0)) {
        err << "tvx-site: give either --bookings or --current and --released\n" << usage();
        return 2;
    }
    // Exactly one of the two must be given. With neither, both sides are true; with both, both
    // sides are false; either way they are equal and the command is refused.
    if (codes && codesFile.isEmpty() == !demoCodes) {
        err << "tvx-site: codes needs either --file FILE or --demo\n" << usage();
        return 2;
    }
    if (signing && signingOn < 0) {
        err << "tvx-site: signing needs --on or --off\n" << usage();
        return 2;
    }
    // The same test for one of two. It matters here because grantRights takes an empty list as all
    // rights, so a forgotten --right must not get that far.
    if (sub == "grant" && (rights.isEmpty() == !allRights)) {
        err << "tvx-site: grant needs either --right SUITE/MODULE/SECTION or --all\n" << usage();
        return 2;
    }
    try {
        if (create) {
            bool withUser = !admin.userName.trimmed().isEmpty();
            // A site with users already gets no first user: nobody is asked for a password that
            // would not be kept.
            if (withUser && siteHasUsers(options)) {
                out << "The site has its users already: " << admin.userName.trimmed().toUpper()
                    << " was not added (tvx-site user add adds users).\n";
                withUser = false;
            } else if (withUser) {
                // Asked before createSite starts, so a missing or mistyped password ends the
                // command while nothing has been made.
                admin.password = commandPassword("TVX_ADMIN_PASSWORD", admin.userName.trimmed());
            }
            // A null pointer tells createSite to make no user, also when a name was given but the
            // site has its users already.
            createSite(options, &out, withUser ? &admin : nullptr);
            if (demoCodes) {
                loadCodeTables(options.siteDir, demoCodeTables(), QStringLiteral("demo-codes.txt"), &out);
                seedDemoFiles(options.siteDir, &out);
            }
            // Shown only when no name was given and the site really has no user; nobody could sign
            // in to it yet.
            if (admin.userName.trimmed().isEmpty() && !siteHasUsers(options))
                out << "No user was created: add the first one with tvx-site user add --full-rights.\n";
            out << "Site ready: " << absoluteSiteDir(options.siteDir) << '\n';
        } else if (demoCommand) {
            // With --bookings the total is split into current and released ones; without it the
            // defaults stand, and --current or --released replaces just its own number. "--current
            // 100" alone keeps the default number of released bookings.
            demo::DemoOptions o =
                demoTotal >= 0 ? demo::optionsForTotal(demoTotal, demoSeed) : demo::DemoOptions();
            // Set for both ways above, since the defaults know nothing of --seed.
            o.seed = demoSeed;
            if (demoCurrent >= 0) o.currentBookings = demoCurrent;
            if (demoReleased >= 0) o.releasedBookings = demoReleased;
            // Only --if-empty makes an existing booking a normal outcome with exit code 0, so a
            // script can run the command again.
            if (demoIfEmpty && siteHasBookings(options.siteDir)) {
                out << "The site holds bookings already: no demo data added.\n";
            } else {
                fillDemoData(options.siteDir, o, &out);
                out << "Demo data ready: " << absoluteSiteDir(options.siteDir) << '\n';
            }
        } else if (codes) {
            const int n = demoCodes ? loadCodeTables(options.siteDir, demoCodeTables(),
                                                     QStringLiteral("demo-codes.txt"), &out)
                                    : loadCodeTablesFile(options.siteDir, codesFile, &out);
            if (demoCodes) seedDemoFiles(options.siteDir, &out);
            out << "Code tables loaded: " << n << " rows added\n";
        } else if (signing) {
            setSignatureCapture(options.siteDir, signingOn == 1, &out);
        } else if (files) {
            if (!isServerSite(options.siteDir))
                out << "A site on SQLite keeps its files in its one folder: nothing to put.\n";
            else if (putSiteFiles(options.siteDir, &out).isEmpty())
                out << "Every site file of this folder is the site's already: nothing to put.\n";
        } else if (command == "upgrade") {
            upgradeSite(options.siteDir, &out);
            out << "Site upgraded: " << absoluteSiteDir(options.siteDir) << '\n';
        } else if (sub == "add") {
            siteBase(options.siteDir); // no site, no question for a password
            user.password = commandPassword("TVX_USER_PASSWORD", user.userName.trimmed());
            addUser(options.siteDir, user, &out);
        } else if (sub == "list") {
            for (const SiteUser &u : siteUsers(options))
                out << u.userName << '\t' << u.perNo << '\t' << u.officerName << '\n';
        } else if (sub == "passwd") {
            // As for user add, throws when the folder has no site, before a password is asked for.
            siteBase(options.siteDir);
            const QString password = commandPassword("TVX_USER_PASSWORD", user.userName.trimmed());
            setUserPassword(options.siteDir, user.userName, password, user.mustChange, &out);
        } else {
            // Only grant is left at this point, because the other commands are handled above and
            // an unknown one was refused. --all is passed on as an empty list, which grantRights
            // reads as all known rights.
            grantRights(options.siteDir, user.userName, allRights ? QStringList() : rights, level, &out);
        }
    } catch (const std::exception &e) {
        err << "tvx-site: " << QString::fromStdString(e.what()) << '\n';
        return 1;
    }
    return 0;
}

} // namespace site
