#include "TestSite.h"
#include "SiteBuilder.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

TestSite::TestSite(db::Backend backend) : m_backend(backend) {
    if (!m_tmp.isValid())
        throw db::Error(QStringLiteral("Cannot create a temporary folder: ") + m_tmp.errorString());
    m_siteDir = m_tmp.path() + QStringLiteral("/site");
    if (backend == db::Backend::PostgreSQL) {
        pgServer(); // fails loudly without a server
        m_serverDb = freshServerDatabaseName();
        dropServerDatabase(m_serverDb); // a leftover of an earlier process with the same id
    }
    try {
        site::createSite(site::SiteOptions{m_siteDir, pgConnection()});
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
