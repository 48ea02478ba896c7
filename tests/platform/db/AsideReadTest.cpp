#include "platform/db/AsideRead.h"
#include "TestSite.h"
#include "platform/db/Connection.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace db;

namespace {

const char *kCount = "SELECT COUNT(*) FROM JailTransLog (READUNCOMMITTED) WHERE KEY1 LIKE :K";

class AsideReadTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        jail = site->open("JAIL");
        for (int i = 0; i < 3; ++i)
            addRow(QStringLiteral("A%1").arg(i));
    }
    void addRow(const QString &key1) {
        jail->execute("INSERT INTO JailTransLog (KEY1, EVENT, UNIQUEKEY) VALUES (:K, 0, :U)",
                      {{"K", key1}, {"U", "U" + key1.rightJustified(21, '0')}});
    }
    // Asks for a count; the answers land in `got`.
    void ask(AsideRead &r, const QString &like) {
        r.read(*jail, kCount, {{"K", like}}, [this, like](const QVariant &v) { got << like + "=" + v.toString(); },
               [this](const QString &m) { got << "failed: " + m; });
    }
    bool server() const { return GetParam() == Backend::PostgreSQL; }

    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> jail;
    QStringList got;
};

} // namespace

TEST_P(AsideReadTest, AnswersTheNewestReadOnly) {
    AsideRead r;
    ask(r, "A%");
    // The window goes on before the answer.
    EXPECT_TRUE(got.isEmpty());
    ASSERT_TRUE(r.wait());
    EXPECT_EQ(got, QStringList{"A%=3"});

    // Asked again before the answer came: only the newest read answers.
    got.clear();
    ask(r, "A%");
    ask(r, "A1");
    ASSERT_TRUE(r.wait());
    QCoreApplication::processEvents();
    EXPECT_EQ(got, QStringList{"A1=1"});

    // A row committed since is counted by the next read.
    got.clear();
    addRow("A9");
    ask(r, "A%");
    ASSERT_TRUE(r.wait());
    EXPECT_EQ(got, QStringList{"A%=4"});
}

TEST_P(AsideReadTest, InsideATransactionItCountsTheTransactionsOwnRows) {
    AsideRead r;
    jail->startTransaction();
    addRow("A5");
    ask(r, "A%");
    // Answered at once, on the transaction's session: the uncommitted row counts.
    EXPECT_EQ(got, QStringList{"A%=4"});
    jail->rollback();
}

TEST_P(AsideReadTest, AFailureIsAnsweredWithTheDatabasesText) {
    AsideRead r;
    r.read(*jail, "SELECT COUNT(*) FROM NoSuchTable", {}, [this](const QVariant &) { got << "counted"; },
           [this](const QString &m) { got << m; });
    ASSERT_TRUE(r.wait());
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0].contains("nosuchtable", Qt::CaseInsensitive)) << got[0].toStdString();

    // The reader is usable again after a failure.
    got.clear();
    ask(r, "A2");
    ASSERT_TRUE(r.wait());
    EXPECT_EQ(got, QStringList{"A2=1"});
}

// A reader whose statement runs long is cut short when the sessions close or the reader goes,
// and leaves no session of its own on the server.
TEST_P(AsideReadTest, ClosingCutsALongReadShort) {
    // Only sessions started during the test: those the site's set-up closed may still be leaving.
    const double since =
        server() ? jail->scalar("SELECT EXTRACT(EPOCH FROM clock_timestamp())").toDouble() : 0;
    auto serverSessions = [this, since] {
        if (!server()) return 0;
        return jail
            ->scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                     "AND EXTRACT(EPOCH FROM backend_start) > :S",
                     {{"S", since}})
            .toInt();
    };
    // A closed session leaves the server's list a moment after.
    auto settlesAt = [&](int n) {
        QElapsedTimer t;
        t.start();
        while (serverSessions() != n && t.elapsed() < 5000) QThread::msleep(20);
        return serverSessions();
    };
    const int before = serverSessions();
    auto r = std::make_unique<AsideRead>();
    ask(*r, "A%");
    ASSERT_TRUE(r->wait());
    if (server()) {
        EXPECT_EQ(serverSessions(), before + 1);
    }

    const QString endless = server() ? "SELECT COUNT(*) FROM pg_sleep(60)"
                                     : "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                       "SELECT COUNT(*) FROM c";
    r->read(*jail, endless, {}, [this](const QVariant &) { got << "counted"; }, {});
    QThread::msleep(200);
    QElapsedTimer t;
    t.start();
    AsideRead::closeAll();
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(settlesAt(before), before);
    // Cut short, it is no longer pending, and nobody was told of it.
    EXPECT_TRUE(r->wait(5000));

    r->read(*jail, endless, {}, [this](const QVariant &) { got << "counted"; }, {});
    QThread::msleep(200);
    if (server()) {
        EXPECT_EQ(settlesAt(before + 1), before + 1);
    }
    t.restart();
    r.reset();
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(settlesAt(before), before);
    QCoreApplication::processEvents();
    EXPECT_EQ(got, QStringList{"A%=3"});
}

INSTANTIATE_TEST_SUITE_P(Backends, AsideReadTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
