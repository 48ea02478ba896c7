#include "platform/db/UnitOfWork.h"
#include "QtPrint.h"
#include "TestSite.h"
#include "platform/db/DataSet.h"
#include "support/ChildWorkstation.h"
#include <QFile>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <iostream>
#include <stdexcept>

using namespace db;

namespace {

const char *kLogRow = "INSERT INTO JailTransLog (KEY1, EVENT, UNIQUEKEY) VALUES (:K, 0, :U)";
const char *kPerson = "INSERT INTO MNI (KORVID, LNAME, UNIQUEKEY) VALUES (:K, 'DOE', :U)";

QString key(const QString &tag, int n) {
    return tag + QStringLiteral("%1").arg(n, 22 - int(tag.size()), 10, QLatin1Char('0'));
}

// One booking's writes: a jail row by statement, a person row through a dataset.
void book(Connection &jail, Connection &mni, const QString &tag, int n) {
    jail.execute(kLogRow, {{"K", tag + QString::number(n)}, {"U", key("J" + tag, n)}});
    DataSet person(&mni);
    person.setSql("SELECT KORVID, LNAME, UNIQUEKEY FROM MNI WHERE KORVID = :K");
    person.setParam("K", tag + QString::number(n));
    person.open();
    person.append();
    person.fieldByName("KORVID")->setValue(tag + QString::number(n));
    person.fieldByName("LNAME")->setValue("DOE");
    person.fieldByName("UNIQUEKEY")->setValue(key("P" + tag, n));
    person.post();
}

class UnitOfWorkTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        jail = site->open("JAIL");
        mni = site->open("MNI");
    }
    // What is stored, read outside any unit.
    int jailRows(const QString &like) {
        return jail->scalar("SELECT COUNT(*) FROM JailTransLog WHERE KEY1 LIKE :K", {{"K", like}}).toInt();
    }
    int persons(const QString &like) {
        return mni->scalar("SELECT COUNT(*) FROM MNI WHERE KORVID LIKE :K", {{"K", like}}).toInt();
    }
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> jail, mni;
};

} // namespace

TEST_P(UnitOfWorkTest, TheJailAndThePersonIndexCommitOrRollBackTogether) {
    try {
        UnitOfWork unit{jail.get(), mni.get()};
        book(*jail, *mni, "A", 1);
        // One session: each logical database sees the other's uncommitted row.
        EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM MNI..MNI WHERE KORVID = 'A1'").toInt(), 1);
        EXPECT_EQ(mni->scalar("SELECT COUNT(*) FROM Jail.dbo.JailTransLog WHERE KEY1 = 'A1'").toInt(), 1);
        throw std::runtime_error("the booking failed after both writes");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(jailRows("A%"), 0);
    EXPECT_EQ(persons("A%"), 0);

    {
        UnitOfWork unit{jail.get(), mni.get()};
        book(*jail, *mni, "B", 1);
        unit.commit();
        EXPECT_FALSE(unit.isActive());
    }
    EXPECT_EQ(jailRows("B%"), 1);
    EXPECT_EQ(persons("B%"), 1);

    // An explicit rollback, and statements after the unit run on each database's own session again.
    {
        UnitOfWork unit{mni.get(), jail.get()};
        book(*jail, *mni, "C", 1);
        unit.rollback();
        EXPECT_THROW(unit.commit(), Error);
    }
    EXPECT_EQ(jailRows("C%"), 0);
    EXPECT_EQ(persons("C%"), 0);
    jail->execute(kLogRow, {{"K", "D1"}, {"U", key("JD", 1)}});
    EXPECT_EQ(jailRows("D%"), 1);
}

TEST_P(UnitOfWorkTest, TransactionsInsideAUnitAreItsSavepoints) {
    {
        UnitOfWork unit{jail.get(), mni.get()};
        EXPECT_TRUE(jail->inTransaction());
        EXPECT_TRUE(mni->inTransaction());
        book(*jail, *mni, "A", 1);

        // A module's own transaction: its rollback undoes its own work only.
        mni->startTransaction();
        mni->execute(kPerson, {{"K", "B1"}, {"U", key("PB", 1)}});
        mni->rollback();
        mni->startTransaction();
        mni->execute(kPerson, {{"K", "B2"}, {"U", key("PB", 2)}});
        mni->commit();
        EXPECT_THROW(mni->commit(), Error);

        // A unit inside the unit.
        try {
            UnitOfWork inner{jail.get()};
            jail->execute(kLogRow, {{"K", "C1"}, {"U", key("JC", 1)}});
            mni->execute(kPerson, {{"K", "C1"}, {"U", key("PC", 1)}});
            throw std::runtime_error("inner failure");
        } catch (const std::runtime_error &) {
        }
        {
            UnitOfWork inner{mni.get()};
            mni->execute(kPerson, {{"K", "C2"}, {"U", key("PC", 2)}});
            inner.commit();
        }
        unit.commit();
    }
    EXPECT_EQ(jailRows("A%"), 1);
    EXPECT_EQ(persons("A%"), 1);
    EXPECT_EQ(persons("B%"), 1);
    EXPECT_EQ(persons("B2"), 1);
    EXPECT_EQ(jailRows("C%"), 0);
    EXPECT_EQ(persons("C%"), 1);
    EXPECT_EQ(persons("C2"), 1);
    EXPECT_FALSE(jail->inTransaction());

    // A transaction of a connection's own would see none of the unit's writes: no unit starts then.
    jail->startTransaction();
    EXPECT_THROW(UnitOfWork({jail.get(), mni.get()}), Error);
    jail->rollback();
}

TEST_P(UnitOfWorkTest, ItReachesTheDatabasesItNamesWhereverTheyStand) {
    // Two more logical databases than SQLite attaches to one connection, named last.
    for (const char *name : {"ZZExtra1", "ZZExtra2"}) {
        site->addCatalog(name);
        site->openCatalog(name)->execute("CREATE TABLE Notes (Note VARCHAR(20))");
    }
    auto named = site->openCatalog("ZZExtra2");
    std::unique_ptr<Connection> other;
    {
        UnitOfWork unit{jail.get(), named.get()};
        other = site->openCatalog("ZZExtra1"); // neither named nor open when the unit began
        named->execute("INSERT INTO Notes (Note) VALUES ('kept')");
        jail->execute(kLogRow, {{"K", "A1"}, {"U", key("JA", 1)}});
        if (GetParam() == Backend::SQLite) {
            try {
                other->execute("INSERT INTO Notes (Note) VALUES ('beyond')");
                ADD_FAILURE() << "a database the unit does not reach took a write";
            } catch (const Error &e) {
                EXPECT_EQ(e.message(), "Database 'ZZExtra1' is not part of the unit of work.");
            }
        } else {
            other->execute("INSERT INTO Notes (Note) VALUES ('beyond')"); // one server session reaches all
        }
        unit.commit();
    }
    EXPECT_EQ(named->scalar("SELECT COUNT(*) FROM Notes").toInt(), 1);
    EXPECT_EQ(other->scalar("SELECT COUNT(*) FROM Notes").toInt(), GetParam() == Backend::SQLite ? 0 : 1);
    EXPECT_EQ(jailRows("A%"), 1);
}

// Run only as the child of the test below.
TEST(UnitOfWorkChild, DISABLED_BooksInALoop) {
    Connection jail, mni;
    jail.setConnectionString(qEnvironmentVariable("TVX_UOW_JAIL"));
    mni.setConnectionString(qEnvironmentVariable("TVX_UOW_MNI"));
    jail.open();
    mni.open();
    tvxtest::childWaitForGo();
    for (int i = 0; i < 20; ++i) {
        UnitOfWork unit{&mni, &jail};
        book(jail, mni, "C", i);
        unit.commit();
    }
    std::cout << "DONE" << std::endl;
}

TEST_P(UnitOfWorkTest, TwoProcessesRunUnitsAtOnce) {
    tvxtest::ChildWorkstation other(
        "UnitOfWorkChild.DISABLED_BooksInALoop",
        {{"TVX_UOW_JAIL", site->connectionString("JAIL")}, {"TVX_UOW_MNI", site->connectionString("MNI")}});
    ASSERT_TRUE(other.waitFor("READY"));
    other.say("GO");
    for (int i = 0; i < 20; ++i) {
        UnitOfWork unit{jail.get(), mni.get()};
        book(*jail, *mni, "P", i);
        unit.commit();
    }
    EXPECT_TRUE(other.waitFor("DONE"));
    EXPECT_TRUE(other.finished());
    EXPECT_EQ(jailRows("C%"), 20);
    EXPECT_EQ(persons("C%"), 20);
    EXPECT_EQ(jailRows("P%"), 20);
    EXPECT_EQ(persons("P%"), 20);
}

// A unit opens a link of its own; on PostgreSQL an ended unit's server session, idle and sound,
// serves the next link instead of a new one: clean, and never once the server has ended it.
TEST_P(UnitOfWorkTest, AnEndedUnitsServerSessionServesTheNextLink) {
    if (GetParam() != Backend::PostgreSQL) GTEST_SKIP() << "SQLite opens no server sessions";
    const auto opened = [] { return activity().linksOpened; };
    const auto unitPid = [&](const QString &tag, bool commit) {
        UnitOfWork unit{jail.get(), mni.get()};
        book(*jail, *mni, tag, 1);
        const int pid = jail->scalar("SELECT pg_backend_pid()").toInt();
        if (commit) unit.commit();
        return pid;
    };
    qint64 before = opened();
    const int first = unitPid("A", true);
    EXPECT_EQ(opened() - before, 1);

    // Rolled back, even after a failed statement aborted its transaction: still reused.
    before = opened();
    {
        UnitOfWork unit{jail.get(), mni.get()};
        EXPECT_EQ(jail->scalar("SELECT pg_backend_pid()").toInt(), first);
        book(*jail, *mni, "B", 1);
        EXPECT_THROW(jail->execute(kLogRow, {{"K", "B2"}, {"U", key("JA", 1)}}), Error);
    }
    EXPECT_EQ(unitPid("C", true), first);
    EXPECT_EQ(opened() - before, 0);
    EXPECT_EQ(jailRows("A%") + jailRows("B%") + jailRows("C%"), 2);
    EXPECT_EQ(persons("B%"), 0);

    // Another logical database's connection takes it, with its own schema.
    {
        before = opened();
        auto admin = site->openCatalog(QStringLiteral("KvxAdmin"));
        EXPECT_GT(admin->scalar("SELECT COUNT(*) FROM ConnectLib").toInt(), 0);
        EXPECT_EQ(admin->scalar("SELECT pg_backend_pid()").toInt(), first);
        EXPECT_EQ(opened() - before, 0);
    }

    // Ended by the server while kept: the next unit gets a new session and works.
    EXPECT_TRUE(mni->scalar("SELECT pg_terminate_backend(:P)", {{"P", first}}).toBool());
    for (int i = 0; i < 100 && mni->scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = :P", {{"P", first}}).toInt(); ++i)
        QThread::msleep(20);
    before = opened();
    EXPECT_NE(unitPid("D", true), first);
    EXPECT_EQ(opened() - before, 1);
    EXPECT_EQ(jailRows("D%"), 1);
}

// Server sessions opened ahead on a worker thread serve this thread's next links, each with its
// own schema; a failed one leaves the link to connect and report by itself; the program's end
// waits for those still being opened and closes them.
TEST_P(UnitOfWorkTest, SessionsOpenedAheadServeTheNextLinks) {
    if (GetParam() != Backend::PostgreSQL) GTEST_SKIP() << "SQLite opens no server sessions";
    const auto opened = [] { return activity().linksOpened; };
    const int jailPid = jail->scalar("SELECT pg_backend_pid()").toInt();
    qint64 before = opened();
    openSessionsAhead(site->baseConnectionString(), 2);
    EXPECT_EQ(opened() - before, 2);
    auto admin = site->openCatalog(QStringLiteral("KvxAdmin"));
    auto cfg = site->openCatalog(QStringLiteral("Cfg"));
    EXPECT_GT(admin->scalar("SELECT COUNT(*) FROM ConnectLib").toInt(), 0);
    EXPECT_EQ(cfg->scalar("SELECT current_schema()").toString(), QStringLiteral("cfg"));
    const QSet<int> pids{jailPid, admin->scalar("SELECT pg_backend_pid()").toInt(),
                         cfg->scalar("SELECT pg_backend_pid()").toInt()};
    EXPECT_EQ(pids.size(), 3);
    EXPECT_EQ(opened() - before, 2);
    // Nothing more was opened ahead: the next link connects by itself.
    auto empMast = site->openCatalog(QStringLiteral("EmpMast"));
    EXPECT_GT(empMast->scalar("SELECT pg_backend_pid()").toInt(), 0);
    EXPECT_EQ(opened() - before, 3);

    // A server that is not there: each link's own attempt tells why.
    QString nowhere = site->catalogConnectionString(QStringLiteral("Cfg"));
    nowhere.replace(QRegularExpression(QStringLiteral("Port=\\d+")), QStringLiteral("Port=1"));
    openSessionsAhead(nowhere, 3);
    for (const char *catalog : {"Cfg", "EmpMast"}) {
        Connection lost;
        lost.setConnectionString(QString(nowhere).replace(QStringLiteral("Catalog=Cfg"),
                                                          QStringLiteral("Catalog=") + QLatin1String(catalog)));
        try {
            lost.open();
            ADD_FAILURE() << "a server that is not there was reached";
        } catch (const Error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Cannot connect to PostgreSQL")))
                << e.what();
        }
    }

    // Still being opened when the program ends: closed, not left parked for a later link.
    openSessionsAhead(site->baseConnectionString(), 2);
    closeParkedSessions();
    before = opened();
    auto later = site->openCatalog(QStringLiteral("UserAccess"));
    EXPECT_GT(later->scalar("SELECT pg_backend_pid()").toInt(), 0);
    EXPECT_EQ(opened() - before, 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, UnitOfWorkTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

namespace {

// A site file as an earlier version left it: in WAL, with its last commit still only in the WAL
// file (no checkpoint when the handle closes).
class WalFile {
public:
    WalFile(const QString &path, const char *insert) {
        sqlite3_open_v2(path.toUtf8().constData(), &m_h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_db_config(m_h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        for (const char *sql : {"PRAGMA journal_mode=WAL", "PRAGMA wal_autocheckpoint=0", insert})
            EXPECT_EQ(sqlite3_exec(m_h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(m_h);
    }
    ~WalFile() { close(); }
    void close() {
        if (m_h) sqlite3_close(m_h);
        m_h = nullptr;
    }

private:
    sqlite3 *m_h = nullptr;
};

// The file format's journal byte: 2 for WAL, 1 for a rollback journal.
int journalByte(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? int(f.read(19).at(18)) : -1;
}

QString pragma(Connection &c, const QString &sql) {
    QSqlQuery q(c.sqlDatabase());
    return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("failed");
}

} // namespace

// Files that an earlier version left in WAL are switched to a rollback journal as they are
// opened, keeping what only their WAL file held; a file another handle still has open in WAL stays
// so, and is switched at a later open.
TEST(SqliteJournal, FilesLeftInWalAreSwitchedToARollbackJournal) {
    tvxtest::TestSite site(Backend::SQLite);
    const QString jailFile = site.siteDir() + "/Data/Jail.db", mniFile = site.siteDir() + "/Data/MNI.db";
    ASSERT_TRUE(QFile::exists(jailFile) && QFile::exists(mniFile)) << site.siteDir().toStdString();
    WalFile(jailFile, "INSERT INTO JailTransLog (KEY1, EVENT, UNIQUEKEY) VALUES ('W1', 0, 'KW1')");
    WalFile mniStillOpen(mniFile, "INSERT INTO MNI (KORVID, LNAME, UNIQUEKEY) VALUES ('W1', 'DOE', 'KW1')");
    ASSERT_GT(QFile(jailFile + "-wal").size(), 0);
    ASSERT_EQ(journalByte(jailFile), 2);
    {
        auto jail = site.open("JAIL");
        EXPECT_EQ(pragma(*jail, "PRAGMA main.journal_mode"), "delete");
        EXPECT_EQ(pragma(*jail, "PRAGMA main.synchronous"), "2") << "FULL";
        EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM JailTransLog WHERE KEY1 = 'W1'").toInt(), 1);
        EXPECT_FALSE(QFile::exists(jailFile + "-wal"));
        EXPECT_EQ(journalByte(jailFile), 1);
        // The other handle keeps the person index in WAL; its rows are read all the same.
        EXPECT_EQ(pragma(*jail, "PRAGMA MNI.journal_mode"), "wal");
        EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM MNI..MNI WHERE KORVID = 'W1'").toInt(), 1);
    }
    mniStillOpen.close();
    ASSERT_TRUE(QFile::exists(mniFile + "-wal"));
    auto jail = site.open("JAIL");
    EXPECT_EQ(pragma(*jail, "PRAGMA MNI.journal_mode"), "delete");
    EXPECT_EQ(pragma(*jail, "PRAGMA MNI.synchronous"), "2");
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM MNI..MNI WHERE KORVID = 'W1'").toInt(), 1);
    EXPECT_EQ(journalByte(mniFile), 1);
    EXPECT_FALSE(QFile::exists(mniFile + "-wal"));
}
