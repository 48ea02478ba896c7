#include "QtPrint.h"
#include "SiteBuilder.h"
#include "TestSite.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/os/LoginName.h"
#include "support/ChildWorkstation.h"
#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QThread>
#include <grp.h>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

using namespace db;

namespace {

const char *kRow = "INSERT INTO JailTransLog (KEY1, EVENT, UNIQUEKEY) VALUES (:K1, 0, :U)";

// A second workstation: another process of this test program that edits one row and holds it.
class Workstation : public tvxtest::ChildWorkstation {
public:
    Workstation(const QString &connectionString, const QString &key)
        : ChildWorkstation(
              "RecordLockChild.DISABLED_HoldsARow",
              {{"TVX_LOCK_CHILD_CS", connectionString}, {"TVX_LOCK_CHILD_KEY", key}, {"USER", "OTHERUSER"}}) {
        waitFor("LOCKED");
    }
};

const char *kLockLost =
    "The record lock was lost: the connection that held it ended, and another workstation may "
    "have changed the record since. Your changes were not saved; cancel them and edit the "
    "record again.";

// A workstation that tries to edit a row once and ends normally: "EDITED" or "REFUSED".
QString triesTheRow(const QString &connectionString, const QString &key,
                    QMap<QString, QString> environment = {}) {
    environment.insert("TVX_LOCK_CHILD_CS", connectionString);
    environment.insert("TVX_LOCK_CHILD_KEY", key);
    tvxtest::ChildWorkstation other("RecordLockChild.DISABLED_TriesARow", environment);
    other.finished();
    if (other.output().contains("EDITED")) return "EDITED";
    if (other.output().contains("REFUSED")) return "REFUSED";
    return "no answer: " + other.output();
}

class RecordLockTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        jail = site->open("JAIL");
        jail->execute(kRow, {{"K1", "A"}, {"U", "KEY0000000000000000001"}});
        jail->execute(kRow, {{"K1", "B"}, {"U", "KEY0000000000000000002"}});
        jail->execute(kRow, {{"K1", "C"}, {"U", "KEY0000000000000000003"}});
    }
    std::unique_ptr<TKvxMSQuery> query() {
        auto q = std::make_unique<TKvxMSQuery>(nullptr, jail.get());
        q->setSql("SELECT * FROM JailTransLog (READUNCOMMITTED) ORDER BY KEY1");
        q->open();
        return q;
    }
    // The lock of the row with `key` vanishes under its holder: the server ends the lock's
    // session (PostgreSQL), or its row goes (SQLite).
    void loseTheLock(const QString &key) {
        if (GetParam() == Backend::PostgreSQL) {
            const QVariant pid = jail->scalar(
                "SELECT holderpid FROM public.kvx_record_locks WHERE uniquekey = :U", {{"U", key}});
            ASSERT_FALSE(pid.isNull());
            jail->scalar("SELECT pg_terminate_backend(:P)", {{"P", pid}});
            for (int i = 0;
                 i < 100 &&
                 jail->scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = :P", {{"P", pid}}).toInt() >
                     0;
                 ++i)
                QThread::msleep(50);
        } else {
            site->openCatalog("tempdb")->execute("DELETE FROM KvxRecordLocks WHERE UniqueKey = :U",
                                                 {{"U", key}});
        }
    }
    QString note(const char *key1) {
        return jail->scalar("SELECT NOTE1 FROM JailTransLog WHERE KEY1 = :K", {{"K", key1}}).toString();
    }
    QString sessionsDir() const { return site::dataDir(site->siteDir()) + "/sessions"; }

    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> jail;
};

} // namespace

// In a child: the row its parent names, on a connection of the child's own.
static std::unique_ptr<TKvxMSQuery> childRow(Connection &c) {
    c.setConnectionString(qEnvironmentVariable("TVX_LOCK_CHILD_CS"));
    auto q = std::make_unique<TKvxMSQuery>(nullptr, &c);
    q->setSql("SELECT * FROM JailTransLog WHERE UNIQUEKEY = :U");
    q->setParam("U", qEnvironmentVariable("TVX_LOCK_CHILD_KEY"));
    q->open();
    return q;
}

// Run only as the child of the tests below.
TEST(RecordLockChild, DISABLED_HoldsARow) {
    Connection c;
    auto row = childRow(c);
    TKvxMSQuery &q = *row;
    ASSERT_EQ(q.recordCount(), 1);
    q.edit();
    std::cout << "LOCKED" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "POST") {
            q.fieldByName("NOTE1")->setValue("from the other workstation");
            q.post();
            std::cout << "POSTED" << std::endl;
        }
    }
}

// Run only as the child of the tests below: under another account when TVX_LOCK_CHILD_UID is set.
TEST(RecordLockChild, DISABLED_TriesARow) {
    const QString uid = qEnvironmentVariable("TVX_LOCK_CHILD_UID");
    if (!uid.isEmpty()) {
        ASSERT_EQ(::setgroups(0, nullptr), 0);
        ASSERT_EQ(::setgid(gid_t(uid.toUInt())), 0);
        ASSERT_EQ(::setuid(uid_t(uid.toUInt())), 0);
    }
    Connection c;
    auto row = childRow(c);
    TKvxMSQuery &q = *row;
    ASSERT_EQ(q.recordCount(), 1);
    try {
        q.edit();
        q.cancel();
        std::cout << "EDITED" << std::endl;
    } catch (const EKvxDBLockError &) {
        std::cout << "REFUSED" << std::endl;
    }
}

TEST_P(RecordLockTest, ASecondWorkstationIsRefusedUntilTheHolderPosts) {
    Workstation other(site->connectionString("JAIL"), "KEY0000000000000000002");
    auto q = query();
    ASSERT_TRUE(q->locate("KEY1", "B"));
    try {
        q->edit();
        FAIL() << "edit of a locked row succeeded";
    } catch (const EKvxDBLockError &e) {
        const QString m = e.message();
        // The holder's account comes from the operating system: the USER the child was given is
        // not believed.
        const QString account = os::processLoginName();
        ASSERT_FALSE(account.isEmpty());
        EXPECT_NE(account, "OTHERUSER");
        EXPECT_TRUE(m.startsWith(
            "The requested lock could not be granted.\r\n\r\nThe record is already being edited.\r\n"
            "     User Name: " +
            account + "\r\n     Computer Name: "))
            << m.toStdString();
        EXPECT_TRUE(m.contains("\r\n     Program Name: test_foundation\r\n     Time Locked: ")) << m.toStdString();
        EXPECT_TRUE(m.endsWith("\r\n     Table Name: JailTransLog")) << m.toStdString();
        EXPECT_EQ(e.UserName, account);
        EXPECT_EQ(e.UniqueKey, "KEY0000000000000000002");
    }
    EXPECT_EQ(q->state(), DataSetState::Browse);
    EXPECT_TRUE(q->FLockTableName.isEmpty());
    EXPECT_TRUE(q->IsLocked());
    EXPECT_THROW(q->remove(), EKvxDBLockError);
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM JailTransLog").toInt(), 3);

    // Other rows are free.
    ASSERT_TRUE(q->locate("KEY1", "A"));
    EXPECT_FALSE(q->IsLocked());
    q->edit();
    EXPECT_FALSE(q->FLockTableName.isEmpty());
    q->post();
    EXPECT_TRUE(q->FLockTableName.isEmpty());

    other.say("POST");
    other.waitFor("POSTED");
    ASSERT_TRUE(q->locate("KEY1", "B"));
    q->edit(); // free again, and the row was read again before the edit
    EXPECT_EQ(q->fieldByName("NOTE1")->asString(), "from the other workstation");
    q->cancel();
}

TEST_P(RecordLockTest, AKilledHolderLeavesNoLock) {
    auto q = query();
    ASSERT_TRUE(q->locate("KEY1", "C"));
    {
        // Leaving the block kills the other workstation's process (SIGKILL).
        Workstation other(site->connectionString("JAIL"), "KEY0000000000000000003");
        EXPECT_THROW(q->edit(), EKvxDBLockError);
    }
    // PostgreSQL notices the dead session a moment after the process ends.
    bool edited = false;
    for (int i = 0; i < 50 && !edited; ++i) {
        try {
            q->edit();
            edited = true;
        } catch (const EKvxDBLockError &) {
            QThread::msleep(100);
        }
    }
    EXPECT_TRUE(edited);
    q->cancel();
}

TEST_P(RecordLockTest, InsertsAndKeylessDatasetsTakeNoLock) {
    auto q = query();
    q->append();
    q->fieldByName("UNIQUEKEY")->setValue("KEY0000000000000000009");
    q->fieldByName("EVENT")->setValue(1);
    EXPECT_TRUE(q->FLockTableName.isEmpty());
    q->post();
    EXPECT_TRUE(q->FLockTableName.isEmpty());

    // Within one process a second dataset on the same row is refused too, and a dataset's own
    // lock ends with its close.
    auto a = query();
    auto b = query();
    ASSERT_TRUE(a->locate("KEY1", "A"));
    ASSERT_TRUE(b->locate("KEY1", "A"));
    a->edit();
    EXPECT_THROW(b->edit(), EKvxDBLockError);
    a->close();
    b->edit();
    b->cancel();

    // Record locks off: no lock at all.
    auto c = query();
    c->RecordLocksMake = false;
    ASSERT_TRUE(c->locate("KEY1", "A"));
    b->edit();
    c->edit();
    EXPECT_TRUE(c->FLockTableName.isEmpty());
    c->cancel();
    b->cancel();

    // A failed edit (the row vanished) leaves no lock behind.
    ASSERT_TRUE(a->isActive() || (a->open(), true));
    ASSERT_TRUE(a->locate("KEY1", "C"));
    jail->execute("DELETE FROM JailTransLog WHERE KEY1 = 'C'");
    EXPECT_THROW(a->edit(), Error);
    EXPECT_TRUE(a->FLockTableName.isEmpty());
}

// A dataset never refuses its own edit: what shows the row read again for it (an editor's handler
// that writes) edits the row as it is, and the lock asked again for the row it edits is the one it
// holds. Its post frees that lock for everyone.
TEST_P(RecordLockTest, ADatasetNeverRefusesItsOwnEdit) {
    auto q = query();
    ASSERT_TRUE(q->locate("KEY1", "A"));
    QStringList refusals;
    bool written = false;
    QObject::connect(q.get(), &DataSet::rowChanged, q.get(), [&] {
        if (written) return;
        written = true;
        try {
            if (!q->isEditing()) q->edit();
            q->fieldByName("NOTE1")->setValue("shown");
        } catch (const Error &e) {
            refusals << e.message();
        }
    });
    q->edit();
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join('\n').toStdString();
    const QString lock = q->FLockTableName;
    EXPECT_FALSE(lock.isEmpty());
    EXPECT_NO_THROW(q->CreateRecordLock());
    EXPECT_EQ(q->FLockTableName, lock) << "the lock it holds is kept";
    EXPECT_EQ(triesTheRow(site->connectionString("JAIL"), "KEY0000000000000000001"), "REFUSED");
    q->post();
    EXPECT_TRUE(q->FLockTableName.isEmpty());
    EXPECT_EQ(note("A"), "shown");

    auto other = query();
    ASSERT_TRUE(other->locate("KEY1", "A"));
    EXPECT_NO_THROW(other->edit()) << "no lock is left in this process";
    other->cancel();
    EXPECT_EQ(triesTheRow(site->connectionString("JAIL"), "KEY0000000000000000001"), "EDITED");
}

TEST_P(RecordLockTest, AHolderWhoseLockVanishedCannotPostOverAnother) {
    auto q = query();
    ASSERT_TRUE(q->locate("KEY1", "A"));
    q->edit();
    q->fieldByName("NOTE1")->setValue("from the holder");
    loseTheLock("KEY0000000000000000001");
    {
        // Another workstation gets the row meanwhile and changes it.
        Workstation other(site->connectionString("JAIL"), "KEY0000000000000000001");
        other.say("POST");
        ASSERT_TRUE(other.waitFor("POSTED"));
    }
    try {
        q->post();
        ADD_FAILURE() << "the post went through over the other workstation's change";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), kLockLost);
    }
    EXPECT_EQ(q->state(), DataSetState::Edit);
    EXPECT_EQ(note("A"), "from the other workstation");
    q->cancel();

    // Edits lock again (PostgreSQL: on a new session of the lock store), and the lock holds.
    q->edit();
    EXPECT_EQ(triesTheRow(site->connectionString("JAIL"), "KEY0000000000000000001"), "REFUSED");
    q->fieldByName("NOTE1")->setValue("from the holder");
    q->post();
    EXPECT_EQ(note("A"), "from the holder");
    EXPECT_EQ(triesTheRow(site->connectionString("JAIL"), "KEY0000000000000000001"), "EDITED");
}

TEST_P(RecordLockTest, OneRowIsOneLockWhateverTheSpellingOfItsTable) {
    auto cfg = site->open("CFG");
    struct Spelling {
        Connection *connection;
        QString from;
    };
    const Spelling spellings[] = {
        {jail.get(), "jail.dbo.jailtranslog"}, {jail.get(), "JAILTRANSLOG (READUNCOMMITTED)"},
        {jail.get(), "[dbo].[JailTransLog]"},  {jail.get(), "Jail..JailTransLog"},
        {cfg.get(), "Jail..JailTransLog"},     {cfg.get(), "JAIL.DBO.JAILTRANSLOG"}};
    auto open = [](const Spelling &s) {
        auto q = std::make_unique<TKvxMSQuery>(nullptr, s.connection);
        q->setSql("SELECT * FROM " + s.from + " WHERE UNIQUEKEY = 'KEY0000000000000000002'");
        q->open();
        EXPECT_EQ(q->recordCount(), 1) << s.from.toStdString();
        return q;
    };
    auto holder = query();
    ASSERT_TRUE(holder->locate("KEY1", "B"));
    holder->edit();
    for (const Spelling &s : spellings)
        EXPECT_THROW(open(s)->edit(), EKvxDBLockError) << s.from.toStdString();
    holder->cancel();

    // Free again, the row is edited through each spelling, and each holds it against the others.
    for (const Spelling &s : spellings) {
        auto q = open(s);
        q->edit();
        EXPECT_THROW(holder->edit(), EKvxDBLockError) << s.from.toStdString();
        q->fieldByName("NOTE1")->setValue(s.from);
        q->post();
        EXPECT_EQ(note("B"), s.from);
    }
}

TEST_P(RecordLockTest, AWorkstationUnderAnotherAccountSeesTheLock) {
    if (GetParam() != Backend::SQLite) GTEST_SKIP() << "PostgreSQL keeps the locks in the server";
    auto q = query();
    ASSERT_TRUE(q->locate("KEY1", "B"));
    q->edit();
    QMap<QString, QString> environment;
    if (::geteuid() == 0) {
        // The other workstation runs as nobody on the site's folder, which both accounts may write;
        // the holder's session file stays as it made it.
        const QString top = QFileInfo(site->siteDir()).path();
        QFile::setPermissions(top, QFileDevice::Permissions(0x7777));
        QDirIterator it(top, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo fi(it.next());
            if (fi.suffix() == "lock") continue;
            QFile::setPermissions(fi.filePath(), fi.isDir() ? QFileDevice::Permissions(0x7777)
                                                            : QFileDevice::Permissions(0x6666));
        }
        environment.insert("TVX_LOCK_CHILD_UID", "65534");
    } else {
        // The holder's session file as another account's is to this one: not writable.
        for (const QFileInfo &fi : QDir(sessionsDir()).entryInfoList({"*.lock"}, QDir::Files))
            QFile::setPermissions(fi.filePath(),
                                  QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    EXPECT_EQ(triesTheRow(site->connectionString("JAIL"), "KEY0000000000000000002", environment), "REFUSED");
    q->cancel();
    EXPECT_EQ(triesTheRow(site->connectionString("JAIL"), "KEY0000000000000000002", environment), "EDITED");
}

TEST_P(RecordLockTest, SessionFilesOfEndedProcessesAreRemoved) {
    if (GetParam() != Backend::SQLite) GTEST_SKIP() << "PostgreSQL keeps the locks in the server";
    auto q = query();
    ASSERT_TRUE(q->locate("KEY1", "A"));
    q->edit(); // this process's session file
    q->cancel();
    auto files = [this] { return QDir(sessionsDir()).entryList({"*.lock"}, QDir::Files); };
    const QStringList mine = files();
    ASSERT_EQ(mine.size(), 1);
    {
        Workstation killed(site->connectionString("JAIL"), "KEY0000000000000000003");
        EXPECT_EQ(files().size(), 2);
    }
    // A workstation that starts afterwards and ends normally leaves neither its file nor the killed one's.
    EXPECT_EQ(triesTheRow(site->connectionString("JAIL"), "KEY0000000000000000003"), "EDITED");
    EXPECT_EQ(files(), mine);
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordLockTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
