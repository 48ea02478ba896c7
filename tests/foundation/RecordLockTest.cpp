#include "QtPrint.h"
#include "ChildWorkstation.h"
#include "TestSite.h"
#include "foundation/KvxMSQuery.h"
#include "platform/os/LoginName.h"
#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>

using namespace db;

namespace {

const char *kRow = "INSERT INTO JailTransLog (KEY1, EVENT, UNIQUEKEY) VALUES (:K1, 0, :U)";

// A second workstation: another process of this test program that edits one row and holds it.
class Workstation : public tvxtest::ChildWorkstation {
public:
    Workstation(const QString &connectionString, const QString &key)
        : ChildWorkstation("RecordLockChild.DISABLED_HoldsARow",
                           {{"TVX_LOCK_CHILD_CS", connectionString}, {"TVX_LOCK_CHILD_KEY", key}, {"USER", "OTHERUSER"}}) {
        waitFor("LOCKED");
    }
};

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
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> jail;
};

} // namespace

// Run only as the child of the tests below.
TEST(RecordLockChild, DISABLED_HoldsARow) {
    Connection c;
    c.setConnectionString(qEnvironmentVariable("TVX_LOCK_CHILD_CS"));
    TKvxMSQuery q(nullptr, &c);
    q.setSql("SELECT * FROM JailTransLog WHERE UNIQUEKEY = :U");
    q.setParam("U", qEnvironmentVariable("TVX_LOCK_CHILD_KEY"));
    q.open();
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

INSTANTIATE_TEST_SUITE_P(Backends, RecordLockTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);
