#pragma once
// A temporary Tarvex site for data tests, on one backend.
//
//   class MyTest : public ::testing::TestWithParam<db::Backend> {};
//   TEST_P(MyTest, Something) {
//       tvxtest::TestSite site(GetParam());
//       auto jail = site.open("JAIL");
//       ...
//   }
//   INSTANTIATE_TEST_SUITE_P(Backends, MyTest, ::testing::ValuesIn(tvxtest::backends()),
//                            tvxtest::backendName);
//
// Every site is a copy of one that the test program built with the site set-up and keeps in the
// temporary folder (and, on PostgreSQL, as server database tvxt_tpl_...) until it is rebuilt.
// SQLite sites live in a temporary folder; PostgreSQL sites get a fresh server database
// tvxt_<pid>_<n> on the server that TVX_TEST_PG names (a connection string fragment such as
// "Data Source=/tmp/tvxpg;Port=5439;User ID=postgres"); it is dropped with the site. The fragment
// holds no password (sites never store one): give it in PGPASSWORD or ~/.pgpass.
#include "platform/db/Connection.h"
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

namespace db {
// Test names and failure messages read "SQLite" / "PostgreSQL".
void PrintTo(Backend b, std::ostream *os);
} // namespace db

namespace tvxtest {

const char *backendText(db::Backend b);

// SQLite always; PostgreSQL when TVX_TEST_PG is set. Under CI (CI=true) PostgreSQL is always
// listed, and its tests fail when TVX_TEST_PG is missing.
std::vector<db::Backend> backends();
std::string backendName(const ::testing::TestParamInfo<db::Backend> &info);

// The PostgreSQL server fragment of TVX_TEST_PG; throws (failing the test) when it is missing.
QString pgServer();

class TestSite {
public:
    explicit TestSite(db::Backend backend);
    ~TestSite();
    TestSite(const TestSite &) = delete;
    TestSite &operator=(const TestSite &) = delete;

    db::Backend backend() const { return m_backend; }
    QString siteDir() const { return m_siteDir; }
    QString appDir() const;
    QString iniPath() const;
    QString serverDatabase() const { return m_serverDb; } // PostgreSQL only
    // PostgreSQL: the server fragment with this site's Server Database; SQLite: empty.
    QString pgConnection() const;

    QString baseConnectionString() const;                          // KvxAdmin
    QString connectionString(const QString &programId) const;      // JAIL, CFG, ...
    QString catalogConnectionString(const QString &catalog) const; // any logical database

    // A new handle on the shared session of that program ID's database, opened.
    std::unique_ptr<db::Connection> open(const QString &programId) const;
    std::unique_ptr<db::Connection> openCatalog(const QString &catalog) const;

    // Creates an extra, empty logical database (a schema or a file) for tests of their own tables.
    void addCatalog(const QString &catalog) const;

private:
    db::Backend m_backend;
    // PostgreSQL: held for the site's life, so that making, cloning and dropping databases share
    // one server session instead of starting one each.
    std::unique_ptr<db::Connection> m_maintenance;
    QTemporaryDir m_tmp;
    QString m_siteDir;
    QString m_serverDb;
};

// A connection to the PostgreSQL server's maintenance database (creating and dropping test
// databases).
std::unique_ptr<db::Connection> pgMaintenance();
// A fresh, unused server database name: tvxt_<pid>_<n>.
QString freshServerDatabaseName();
void dropServerDatabase(const QString &name);

} // namespace tvxtest
