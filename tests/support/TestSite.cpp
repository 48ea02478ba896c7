#include "TestSite.h"
#include "SiteBuilder.h"
#include "foundation/data/DataDefinitions.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <atomic>

namespace db {
void PrintTo(Backend b, std::ostream *os) {
    *os << tvxtest::backendText(b);
}
} // namespace db

namespace tvxtest {

const char *backendText(db::Backend b) {
    return b == db::Backend::SQLite ? "SQLite" : "PostgreSQL";
}

namespace {

bool underCi() {
    return qEnvironmentVariable("CI").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The server fragment without a Server Database or catalog of its own.
QString serverFragment() {
    QStringList out;
    for (const auto &p : db::cstr::parse(qEnvironmentVariable("TVX_TEST_PG"))) {
        if (p.first.compare("Server Database", Qt::CaseInsensitive) == 0 ||
            p.first.compare("Initial Catalog", Qt::CaseInsensitive) == 0 ||
            p.first.compare("Database", Qt::CaseInsensitive) == 0 ||
            p.first.compare("Backend", Qt::CaseInsensitive) == 0)
            continue;
        out.append(p.first + '=' + p.second);
    }
    return out.join(';');
}

} // namespace

std::vector<db::Backend> backends() {
    std::vector<db::Backend> out{db::Backend::SQLite};
    if (!qEnvironmentVariableIsEmpty("TVX_TEST_PG") || underCi()) out.push_back(db::Backend::PostgreSQL);
    return out;
}

std::string backendName(const ::testing::TestParamInfo<db::Backend> &info) {
    return backendText(info.param);
}

QString pgServer() {
    const QString s = serverFragment();
    if (s.isEmpty()) {
        if (underCi())
            throw db::Error(
                QStringLiteral("CI=true but TVX_TEST_PG is not set: under CI every data test must also run "
                               "on PostgreSQL (e.g. TVX_TEST_PG=\"Data Source=/tmp/tvxpg;Port=5439;User "
                               "ID=postgres\")."));
        throw db::Error(QStringLiteral("TVX_TEST_PG is not set."));
    }
    return s;
}

std::unique_ptr<db::Connection> pgMaintenance() {
    auto c = std::make_unique<db::Connection>();
    c->setConnectionString(QStringLiteral("Backend=PostgreSQL;") + pgServer() +
                           QStringLiteral(";Server Database=postgres"));
    c->open();
    return c;
}

QString freshServerDatabaseName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("tvxt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

void dropServerDatabase(const QString &name) {
    // Our own generated names only; WITH (FORCE) ends sessions this process still holds on it.
    if (!name.startsWith(QLatin1String("tvxt_")))
        throw db::Error(QStringLiteral("Refusing to drop database %1").arg(name));
    pgMaintenance()->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

namespace {

// Prepared sites. Building a site runs every schema (seconds on PostgreSQL); a test instead copies
// a site that its test program built once: the site folder is copied and, on PostgreSQL, the
// server database is made with CREATE DATABASE ... TEMPLATE. A prepared site belongs to one build
// of one test program (its file), so a rebuilt program prepares a new one and removes its old ones.
struct PreparedSite {
    QString dir;      // holds site/ and, once complete, the file "ready"
    QString serverDb; // PostgreSQL only
    QString siteDir() const { return dir + QStringLiteral("/site"); }
};

QString shortHash(const QByteArray &data) {
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex().left(10));
}

bool serverDatabaseExists(const QString &name) {
    return pgMaintenance()
               ->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :NAME"),
                        {{QStringLiteral("NAME"), name}})
               .toInt() > 0;
}

// Removes the prepared sites of earlier builds of this program.
void removeOlderPreparedSites(const QString &root, const QString &prefix, const PreparedSite &current,
                              const QString &serverPrefix) {
    for (const QFileInfo &fi : QDir(root).entryInfoList({prefix + '*'}, QDir::Dirs | QDir::NoDotAndDotDot))
        if (fi.absoluteFilePath() != QFileInfo(current.dir).absoluteFilePath())
            QDir(fi.absoluteFilePath()).removeRecursively();
    if (serverPrefix.isEmpty()) return;
    const auto names = pgMaintenance()->rows(QStringLiteral("SELECT datname FROM pg_database"));
    for (const auto &row : names) {
        const QString name = row.value(0).toString();
        if (name.startsWith(serverPrefix) && name != current.serverDb) dropServerDatabase(name);
    }
}

PreparedSite preparedSite(db::Backend backend) {
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    const QString program = shortHash(exe.absoluteFilePath().toUtf8());
    const QString build = shortHash(QByteArray::number(exe.size()) + '/' +
                                    QByteArray::number(exe.lastModified().toMSecsSinceEpoch()));
    const QString root = QDir::tempPath() + QStringLiteral("/tvx-test-sites");
    if (!QDir().mkpath(root)) throw db::Error(QStringLiteral("Cannot create the folder %1").arg(root));
    PreparedSite p;
    QString prefix, serverPrefix;
    if (backend == db::Backend::SQLite) {
        prefix = QStringLiteral("sqlite_%1_").arg(program);
    } else {
        // One per server: the folder is keyed by the server fragment too.
        prefix = QStringLiteral("pg_%1_%2_").arg(shortHash(pgServer().toUtf8()), program);
        serverPrefix = QStringLiteral("tvxt_tpl_%1_").arg(program);
        p.serverDb = serverPrefix + build;
    }
    p.dir = root + '/' + prefix + build;

    // Test programs run in parallel: one prepares, the others wait for it. A lock left by a
    // process that died is taken over.
    QLockFile lock(p.dir + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock()) throw db::Error(QStringLiteral("Cannot lock %1.lock").arg(p.dir));
    const QString ready = p.dir + QStringLiteral("/ready");
    if (QFileInfo::exists(ready) && (p.serverDb.isEmpty() || serverDatabaseExists(p.serverDb))) return p;

    // Whatever an interrupted preparation left goes first.
    QDir(p.dir).removeRecursively();
    if (!p.serverDb.isEmpty()) dropServerDatabase(p.serverDb);
    site::createSite(site::SiteOptions{
        p.siteDir(),
        p.serverDb.isEmpty() ? QString() : pgServer() + QStringLiteral(";Server Database=") + p.serverDb});
    QFile marker(ready);
    if (!marker.open(QIODevice::WriteOnly)) throw db::Error(QStringLiteral("Cannot write %1").arg(ready));
    marker.close();
    removeOlderPreparedSites(root, prefix, p, serverPrefix);
    return p;
}

// Copies a site folder; SQLite's shared-memory index files are made anew by whoever opens the copy.
void copyTree(const QString &from, const QString &to) {
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    if (!QDir().mkpath(to)) throw db::Error(QStringLiteral("Cannot create the folder %1").arg(to));
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        const QString target = to + fi.absoluteFilePath().mid(from.size());
        if (fi.isDir()) {
            if (!QDir().mkpath(target))
                throw db::Error(QStringLiteral("Cannot create the folder %1").arg(target));
        } else if (!fi.fileName().endsWith(QLatin1String("-shm")) &&
                   !QFile::copy(fi.absoluteFilePath(), target)) {
            throw db::Error(QStringLiteral("Cannot copy %1 to %2").arg(fi.absoluteFilePath(), target));
        }
    }
}

QString moved(QString text, const QList<std::pair<QString, QString>> &moves) {
    for (const auto &[from, to] : moves)
        text.replace(from, to);
    return text;
}

// Points a copied site's configuration file and ConnectLib rows at its own folder and database.
void relocate(const QString &ini, db::Connection &admin, const QList<std::pair<QString, QString>> &moves) {
    QFile f(ini);
    if (!f.open(QIODevice::ReadOnly)) throw db::Error(QStringLiteral("Cannot read %1").arg(ini));
    const QString text = moved(QString::fromUtf8(f.readAll()), moves);
    f.close();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text.toUtf8()) < 0)
        throw db::Error(QStringLiteral("Cannot write %1").arg(ini));
    f.close();
    const auto rows =
        admin.rows(QStringLiteral("SELECT ProgramID, ConnString, HelpFile, LogFile FROM ConnectLib"));
    admin.startTransaction();
    for (const auto &r : rows)
        admin.execute(QStringLiteral("UPDATE ConnectLib SET ConnString = :CONNSTRING, HelpFile = :HELPFILE, "
                                     "LogFile = :LOGFILE WHERE ProgramID = :PROGRAMID"),
                      db::Params{{QStringLiteral("PROGRAMID"), r.value(0)},
                                 {QStringLiteral("CONNSTRING"), moved(r.value(1).toString(), moves)},
                                 {QStringLiteral("HELPFILE"), moved(r.value(2).toString(), moves)},
                                 {QStringLiteral("LOGFILE"), moved(r.value(3).toString(), moves)}});
    admin.commit();
}

} // namespace

TestSite::TestSite(db::Backend backend) : m_backend(backend) {
    if (!m_tmp.isValid())
        throw db::Error(QStringLiteral("Cannot create a temporary folder: ") + m_tmp.errorString());
    m_siteDir = m_tmp.path() + QStringLiteral("/site");
    // What the program's start-up loads for the data layer (table definitions, server functions,
    // procedures), by the program's own routine: the modules a test makes without the start-up
    // work on what they would have in the program, and a site prepared by another process is
    // copied with it.
    LoadDataDefinitions();
    if (backend == db::Backend::PostgreSQL) m_maintenance = pgMaintenance();
    const PreparedSite prepared = preparedSite(backend);
    if (backend == db::Backend::PostgreSQL) {
        m_serverDb = freshServerDatabaseName();
        dropServerDatabase(m_serverDb); // a leftover of an earlier process with the same id
    }
    try {
        copyTree(prepared.siteDir(), m_siteDir);
        if (!m_serverDb.isEmpty()) {
            // The template must have no sessions, kept ones included. Both names are our own
            // generated ones. Copying the files beats logging every page for a database this small.
            db::closeParkedSessions();
            pgMaintenance()->execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY")
                                         .arg(m_serverDb, prepared.serverDb));
        }
        // The copy names the prepared site's folder and server database; it gets its own.
        QList<std::pair<QString, QString>> moves{{prepared.siteDir(), m_siteDir}};
        if (!m_serverDb.isEmpty()) moves.append({prepared.serverDb, m_serverDb});
        relocate(site::iniPath(m_siteDir), *openCatalog(QString::fromLatin1(site::kBaseCatalog)), moves);
    } catch (...) {
        if (!m_serverDb.isEmpty()) {
            try {
                dropServerDatabase(m_serverDb);
            } catch (...) {
            }
        }
        throw;
    }
}

TestSite::~TestSite() {
    if (m_serverDb.isEmpty()) return;
    try {
        dropServerDatabase(m_serverDb);
    } catch (const std::exception &e) {
        ADD_FAILURE() << "Cannot drop test database " << m_serverDb.toStdString() << ": " << e.what();
    }
}

QString TestSite::appDir() const {
    return site::appDir(m_siteDir);
}
QString TestSite::iniPath() const {
    return site::iniPath(m_siteDir);
}

QString TestSite::pgConnection() const {
    if (m_backend != db::Backend::PostgreSQL) return {};
    return pgServer() + QStringLiteral(";Server Database=") + m_serverDb;
}

QString TestSite::baseConnectionString() const {
    return site::baseConnectionString(site::SiteOptions{m_siteDir, pgConnection()});
}

QString TestSite::connectionString(const QString &programId) const {
    return site::programConnectionString(site::SiteOptions{m_siteDir, pgConnection()}, programId);
}

QString TestSite::catalogConnectionString(const QString &catalog) const {
    return site::connectionString(site::SiteOptions{m_siteDir, pgConnection()}, catalog);
}

namespace {
std::unique_ptr<db::Connection> opened(const QString &connectionString) {
    auto c = std::make_unique<db::Connection>();
    c->setConnectionString(connectionString);
    c->open();
    return c;
}
} // namespace

std::unique_ptr<db::Connection> TestSite::open(const QString &programId) const {
    return opened(connectionString(programId));
}

std::unique_ptr<db::Connection> TestSite::openCatalog(const QString &catalog) const {
    return opened(catalogConnectionString(catalog));
}

void TestSite::addCatalog(const QString &catalog) const {
    if (m_backend == db::Backend::SQLite) {
        QFile f(site::dataDir(m_siteDir) + '/' + catalog + QStringLiteral(".db"));
        if (!f.exists() && !f.open(QIODevice::WriteOnly))
            throw db::Error(QStringLiteral("Cannot create %1").arg(f.fileName()));
    } else {
        // Catalog names of tests are plain identifiers of our own.
        openCatalog(QString::fromLatin1(site::kBaseCatalog))
            ->execute(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(catalog.toLower()));
    }
}

} // namespace tvxtest
