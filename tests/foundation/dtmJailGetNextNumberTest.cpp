/*
 * Checks, once per database backend, how the next child number under a parent is drawn, formatted
 * and stored. The fixture's JAIL connection seeds rows and inspects results while the module under
 * test draws the numbers. A table of kinds drives the general test through one dispatch helper;
 * the other tests take up width, failures, uniqueness and storing a row together with its number.
 * For concurrency, a disabled test runs in child processes, which must report READY before they
 * are told GO and end with DONE and their failure count.
 */
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "QtPrint.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "harness/ScriptedResponder.h"
#include "SiteFixture.h"
#include "support/ChildWorkstation.h"
#include "TestSite.h"
#include <QSet>
#include <gtest/gtest.h>

using namespace db;

namespace {

// Stores one child row of the kind: the parent keys, the integer and its number text where the
// table has a text column.
void insertChild(Connection &c, TvxNumberKind kind, const QStringList &scope, int value) {
    const TvxNumberKindInfo &k = NumberKindInfo(kind);
    // The statement names the integer, a fresh key and the parent columns, so the texts expected
    // later follow from the integers stored here.
    QStringList cols{k.intColumn, "UNIQUEKEY"};
    QStringList vals{":V", ":K"};
    Params p{{"V", value}, {"K", NewUniqueKey()}};
    // One index walks both lists, so scope needs at least as many keys as the kind has scope
    // columns, in the same order. Column names become part of the statement text, while the values
    // are bound as parameters.
    for (int i = 0; i < k.scope.size(); ++i) {
        cols << k.scope[i];
        vals << ":" + k.scope[i];
        p.set(k.scope[i], scope[i]);
    }
    c.execute(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(k.table, cols.join(", "), vals.join(", ")), p);
}

// Runs each test against its own module object and message box script. The box script is a member,
// so an expectation set in a test lasts until that test's fixture is destroyed.
class NextNumberTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        jail = site->open("JAIL");
        // The module is built after the base class has set up the site, and the global pointer is
        // then aimed at this instance.
        numbers = std::make_unique<TdtmJailGetNextNumber>();
        dtmJailGetNextNumber = numbers.get();
    }
    // Releases in the reverse order of SetUp: the module first, then the connection, and the site
    // last, so neither outlives the site it works on.
    void TearDown() override {
        numbers.reset();
        jail.reset();
        SiteFixture::TearDown();
    }
    // Calls the kind's own routine.
    QString next(TvxNumberKind kind, const QStringList &s, int &value) {
        // The routines take different numbers of keys, and s is indexed without a length check. A
        // caller must pass as many keys as the case uses: one for Case, two for Charge, three for
        // PresItem, four for Dispense.
        TdtmJailGetNextNumber &n = *numbers;
        switch (kind) {
        case TvxNumberKind::Case:
            return n.TvxGetNextCaseNo(s[0], value);
        case TvxNumberKind::Charge:
            return n.TvxGetNextChargeNo(s[0], s[1], value);
        case TvxNumberKind::Event:
            return n.TvxGetNextEventNo(s[0], value);
        case TvxNumberKind::Ticket:
            return n.TvxGetNextTicketNo(s[0], s[1], value);
        case TvxNumberKind::Medical:
            return n.TvxGetNextMedicalNo(s[0], value);
        case TvxNumberKind::Move:
            return n.TvxGetNextMoveNo(s[0], value);
        case TvxNumberKind::Property:
            return n.TvxGetNextPropertyNo(s[0], value);
        case TvxNumberKind::PropItem:
            return n.TvxGetNextPropItemNo(s[0], s[1], value);
        case TvxNumberKind::MedSvc:
            return n.TvxGetNextMedSvcNo(s[0], s[1], value);
        case TvxNumberKind::FollowUp:
            return n.TvxGetNextFollowUpNo(s[0], s[1], value);
        case TvxNumberKind::LabTest:
            return n.TvxGetNextLabTestNo(s[0], s[1], value);
        case TvxNumberKind::PresItem:
            return n.TvxGetNextPresItemNo(s[0], s[1], s[2], value);
        case TvxNumberKind::Dispense:
            return n.TvxGetNextDispenseNo(s[0], s[1], s[2], s[3], value);
        }
        return {};
    }
    // The table name is joined into the statement, so pass a plain table name as the tests do.
    int count(const QString &table) { return jail->scalar("SELECT COUNT(*) FROM " + table).toInt(); }

    std::unique_ptr<Connection> jail;
    std::unique_ptr<TdtmJailGetNextNumber> numbers;
    // The callback records a failure without stopping the test, so later checks still run and
    // report.
    ui::ScriptedResponder boxes{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
};

// One row of expectations per kind. The texts fix both prefix and minimum width: a case number has
// four digits (CASE0001), a ticket number three (TCK001).
struct KindCase {
    TvxNumberKind kind;
    QStringList scope;   // the parent
    QStringList sibling; // another parent differing in its last key
    const char *first;   // the number of the first child
    const char *eighth;  // the next after children 1 and 7
};

const QList<KindCase> &kindCases() {
    // For kinds with a single key the last key is the booking itself, so scope and sibling are
    // then two bookings. For deeper kinds the sibling shares the booking and differs further down,
    // as with PI1 and PI2 for Dispense.
    static const QList<KindCase> c{
        {TvxNumberKind::Case, {"B1"}, {"B2"}, "CASE0001", "CASE0008"},
        {TvxNumberKind::Charge, {"B1", "CASE0001"}, {"B1", "CASE0002"}, "CHRG0001", "CHRG0008"},
        {TvxNumberKind::Event, {"B1"}, {"B2"}, "EVN0001", "EVN0008"},
        {TvxNumberKind::Ticket, {"B1", "EVN0002"}, {"B1", "EVN0001"}, "TCK001", "TCK008"},
        {TvxNumberKind::Medical, {"B1"}, {"B2"}, "MED0001", "MED0008"},
        {TvxNumberKind::Move, {"B1"}, {"B2"}, "MOV0001", "MOV0008"},
        {TvxNumberKind::Property, {"B1"}, {"B2"}, "PROP0001", "PROP0008"},
        {TvxNumberKind::PropItem, {"B1", "PROP0001"}, {"B1", "PROP0002"}, "PROPITEM0001", "PROPITEM0008"},
        {TvxNumberKind::MedSvc, {"B1", "MV1"}, {"B1", "MV2"}, "MSVC001", "MSVC008"},
        {TvxNumberKind::FollowUp, {"B1", "MV1"}, {"B1", "MV2"}, "FWUP001", "FWUP008"},
        {TvxNumberKind::LabTest, {"B1", "MV1"}, {"B1", "MV2"}, "LABT001", "LABT008"},
        {TvxNumberKind::PresItem, {"B1", "MV1", "RX1"}, {"B1", "MV1", "RX2"}, "PRSI001", "PRSI008"},
        {TvxNumberKind::Dispense,
         {"B1", "MV1", "RX1", "PI1"},
         {"B1", "MV1", "RX1", "PI2"},
         "DISP001",
         "DISP008"},
    };
    return c;
}

} // namespace

TEST_P(NextNumberTest, EveryKindCountsWithinItsParentOnly) {
    for (const KindCase &c : kindCases()) {
        const std::string kind = NumberKindInfo(c.kind).operation;
        // Starting from -1 shows that the routine really writes the 1 expected below.
        int value = -1;
        EXPECT_EQ(next(c.kind, c.scope, value), c.first) << kind;
        EXPECT_EQ(value, 1) << kind;

        // The gap between 1 and 7 tells the possible rules apart: highest plus one gives 8, while
        // counting rows would give 3 and filling the gap 2.
        insertChild(*jail, c.kind, c.scope, 1);
        insertChild(*jail, c.kind, c.scope, 7);
        // Children of another parent, and of the same keys in another booking, do not count.
        insertChild(*jail, c.kind, c.sibling, 40);
        QStringList otherBooking = c.scope;
        otherBooking[0] = "B9";
        // Had the sibling's 40 or this 50 been counted, the next number would be 41 or 51 instead
        // of 8.
        insertChild(*jail, c.kind, otherBooking, 50);

        EXPECT_EQ(next(c.kind, c.scope, value), c.eighth) << kind;
        EXPECT_EQ(value, 8) << kind;
        // Parent keys compare without regard to case, as the server's collation did.
        QStringList lower = c.scope;
        for (QString &s : lower)
            s = s.toLower();
        EXPECT_EQ(next(c.kind, lower, value), c.eighth) << kind;
    }
    // Checked after the loop, so it covers the draws of every kind in the table.
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_P(NextNumberTest, NumbersGrowPastTheirMinimumWidth) {
    // 999 and 9999 are the largest values that fit the minimum widths. The next ones must gain a
    // digit, TCK1000 and CASE10000, rather than be cut or start again.
    insertChild(*jail, TvxNumberKind::Ticket, {"B1", "EVN0001"}, 999);
    insertChild(*jail, TvxNumberKind::Case, {"B1"}, 9999);
    int value = 0;
    EXPECT_EQ(numbers->TvxGetNextTicketNo("B1", "EVN0001", value), "TCK1000");
    EXPECT_EQ(value, 1000);
    EXPECT_EQ(numbers->TvxGetNextCaseNo("B1", value), "CASE10000");
    EXPECT_EQ(value, 10000);
}

TEST_P(NextNumberTest, AFailureIsShownAndAnswersNoNumber) {
    jail->execute("DROP TABLE TVXCASE");
    // A value no draw would give here: finding 42 afterwards shows that a failed call leaves the
    // caller's variable alone.
    int value = 42;
    boxes.expectContaining(" / procedure: TdtmJailGetNextNumber.TvxGetNextCaseNo");
    EXPECT_EQ(numbers->TvxGetNextCaseNo("B1", value), "");
    EXPECT_EQ(value, 42);
    boxes.verify();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.last().box.icon, ui::BoxIcon::Warning);
    // NextNumber passes the error on to its caller, whereas the kind's own routine above turned it
    // into a box and an empty text.
    EXPECT_THROW(numbers->NextNumber(TvxNumberKind::Case, {"B1"}, value), db::Error);
    EXPECT_THROW(numbers->NextNumber(TvxNumberKind::Charge, {"B1"}, value), db::Error); // a key short
}

TEST_P(NextNumberTest, TheDatabaseRefusesASecondRowWithTheSameNumber) {
    insertChild(*jail, TvxNumberKind::Case, {"B1"}, 1);
    // insertChild makes a new UNIQUEKEY for each row, so the refusal comes from parent and number
    // together. The lower-case b1 counts as the same booking.
    EXPECT_THROW(insertChild(*jail, TvxNumberKind::Case, {"b1"}, 1), db::Error);
    insertChild(*jail, TvxNumberKind::Case, {"B2"}, 1);
    insertChild(*jail, TvxNumberKind::Charge, {"B1", "CASE0001"}, 1);
    EXPECT_THROW(insertChild(*jail, TvxNumberKind::Charge, {"B1", "CASE0001"}, 1), db::Error);
    insertChild(*jail, TvxNumberKind::Charge, {"B1", "CASE0002"}, 1);
}

TEST_P(NextNumberTest, InsertWithNextNumberStoresTheRowOrNothing) {
    // Builds the insert callback for one booking. The inner lambda copies book because it is
    // called after this outer call has returned and its parameter is gone.
    auto insertCase = [&](const QString &book) {
        return [&, book](const QString &number, int value) {
            jail->execute("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, UNIQUEKEY) VALUES (:B, :N, :V, :K)",
                          {{"B", book}, {"N", number}, {"V", value}, {"K", NewUniqueKey()}});
        };
    };
    int value = 0;
    EXPECT_EQ(numbers->InsertWithNextNumber(TvxNumberKind::Case, {"B1"}, insertCase("B1"), &value),
              "CASE0001");
    EXPECT_EQ(value, 1);
    EXPECT_EQ(numbers->InsertWithNextNumber(TvxNumberKind::Case, {"B1"}, insertCase("B1"), &value),
              "CASE0002");
    // Looking the text up by its integer shows that both halves of the number went into the same
    // row.
    EXPECT_EQ(jail->scalar("SELECT CASENO FROM TVXCASE WHERE CASEINT = 2").toString(), "CASE0002");
    EXPECT_FALSE(jail->inTransaction());

    // The caller's failure undoes the step and reaches the caller.
    EXPECT_THROW(numbers->InsertWithNextNumber(TvxNumberKind::Case, {"B1"},
                                               [&](const QString &n, int v) {
                                                   // The row is really inserted before the throw, so
                                                   // the count of 2 below proves it was undone and not
                                                   // merely left unwritten.
                                                   insertCase("B1")(n, v);
                                                   throw db::Error("refused");
                                               }),
                 db::Error);
    EXPECT_EQ(count("TVXCASE"), 2);
    EXPECT_FALSE(jail->inTransaction());

    // Inside the caller's transaction: a savepoint; the caller's rollback takes the row back.
    jail->startTransaction();
    // CASE0003 is stored, the next attempt fails, and CASE0004 follows because the failure undid
    // its own step and left CASE0003 in place. The rollback then removes both rows, so CASE0003 is
    // drawn once more at the end.
    EXPECT_EQ(numbers->InsertWithNextNumber(TvxNumberKind::Case, {"B1"}, insertCase("B1")), "CASE0003");
    EXPECT_THROW(numbers->InsertWithNextNumber(TvxNumberKind::Case, {"B1"},
                                               [&](const QString &, int) { throw db::Error("refused"); }),
                 db::Error);
    // An assertion that ends the test, because the rollback below needs the transaction still
    // open.
    ASSERT_TRUE(jail->inTransaction());
    EXPECT_EQ(numbers->InsertWithNextNumber(TvxNumberKind::Case, {"B1"}, insertCase("B1")), "CASE0004");
    jail->rollback();
    EXPECT_EQ(count("TVXCASE"), 2);
    EXPECT_EQ(numbers->InsertWithNextNumber(TvxNumberKind::Case, {"B1"}, insertCase("B1")), "CASE0003");
}

// Run only as a child of the tests below.
TEST(NextNumberChild, DISABLED_AddsCases) {
    // The parent test hands over its site through the environment. The path is set before the
    // module is constructed, so the module is built with it in place.
    TPelorinIni::SetExecutablePathForSearch(qEnvironmentVariable("TVX_CHILD_EXE"));
    TdtmJailGetNextNumber module;
    const QString book = qEnvironmentVariable("TVX_CHILD_BOOKNO");
    const bool plain = qEnvironmentVariableIsSet("TVX_CHILD_PLAIN");
    // Waiting after the module is built keeps start-up time out of the race between the children.
    tvxtest::childWaitForGo();
    int failed = 0;
    // Thirty rows from each of two children make the 60 the parent test counts; the plain writer
    // adds just one.
    const int count = plain ? 1 : 30;
    for (int i = 0; i < count; ++i) {
        auto insert = [&](const QString &number, int value) {
            module.dbJAIL->execute(
                "INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, UNIQUEKEY) VALUES (:B, :N, :V, :K)",
                {{"B", book}, {"N", number}, {"V", value}, {"K", NewUniqueKey()}});
        };
        try {
            if (plain) {
                // A writer that draws without the lock and inserts at once.
                int value = 0;
                const QString number = module.NextNumber(TvxNumberKind::Case, {book}, value);
                insert(number, value);
            } else {
                module.InsertWithNextNumber(TvxNumberKind::Case, {book}, insert);
            }
        } catch (const std::exception &e) {
            // A failed insert is counted and the loop goes on, so DONE 0 means that no attempt
            // threw.
            std::cout << "ERROR " << e.what() << std::endl;
            ++failed;
        }
    }
    std::cout << "DONE " << failed << std::endl;
}

TEST_P(NextNumberTest, TwoWorkstationsAddingCasesAtOnceNeverShareANumber) {
    const QMap<QString, QString> env{{"TVX_CHILD_EXE", site->appDir() + "/tarvex"},
                                     {"TVX_CHILD_BOOKNO", "B1"}};
    tvxtest::ChildWorkstation a("NextNumberChild.DISABLED_AddsCases", env);
    tvxtest::ChildWorkstation b("NextNumberChild.DISABLED_AddsCases", env);
    // Both children must be ready before either gets GO; otherwise one could finish before the
    // other starts and nothing would overlap.
    ASSERT_TRUE(a.waitFor("READY"));
    ASSERT_TRUE(b.waitFor("READY"));
    a.say("GO");
    b.say("GO");
    ASSERT_TRUE(a.waitFor("DONE", 120));
    ASSERT_TRUE(b.waitFor("DONE", 120));
    EXPECT_TRUE(a.output().contains("DONE 0")) << a.output().toStdString();
    EXPECT_TRUE(b.output().contains("DONE 0")) << b.output().toStdString();

    const auto rows = jail->rows("SELECT CASENO, CASEINT FROM TVXCASE WHERE BOOKNO = 'B1' ORDER BY CASEINT");
    ASSERT_EQ(rows.size(), 60);
    for (int i = 0; i < rows.size(); ++i) {
        // Ordered by integer, row i must hold i + 1, so duplicates and gaps both show. The last
        // row, i = 59, must be CASE0060.
        EXPECT_EQ(rows[i][1].toInt(), i + 1);
        EXPECT_EQ(rows[i][0].toString(), QString::asprintf("CASE%04d", i + 1));
    }
}

// PostgreSQL only: on SQLite the drawing transaction holds the database's write lock, so no
// other writer can store a row between the draw and the insert.
TEST_P(NextNumberTest, ANumberTakenMeanwhileByAWriterWithoutTheLockIsDrawnAgain) {
    if (GetParam() != Backend::PostgreSQL) GTEST_SKIP() << "cannot happen on SQLite";
    const QMap<QString, QString> env{
        {"TVX_CHILD_EXE", site->appDir() + "/tarvex"}, {"TVX_CHILD_BOOKNO", "B1"}, {"TVX_CHILD_PLAIN", "1"}};
    tvxtest::ChildWorkstation other("NextNumberChild.DISABLED_AddsCases", env);
    ASSERT_TRUE(other.waitFor("READY"));
    int attempts = 0;
    int value = 0;
    // The callback may run more than once. The first draw gives 1, the child takes it, the insert
    // is refused, and a second draw gives 2; hence two attempts and two rows.
    const QString number = numbers->InsertWithNextNumber(
        TvxNumberKind::Case, {"B1"},
        [&](const QString &n, int v) {
            // GO is sent on the first attempt alone, since the child waits for it once and adds a
            // single row.
            if (++attempts == 1) {
                // The other workstation stores CASE0001 between this draw and this insert.
                other.say("GO");
                // Waiting for DONE makes sure the child's attempt is over before this insert tries
                // the same number.
                other.waitFor("DONE");
            }
            jail->execute(
                "INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, UNIQUEKEY) VALUES ('B1', :N, :V, :K)",
                {{"N", n}, {"V", v}, {"K", NewUniqueKey()}});
        },
        &value);
    EXPECT_TRUE(other.output().contains("DONE 0")) << other.output().toStdString();
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(number, "CASE0002");
    EXPECT_EQ(value, 2);
    EXPECT_EQ(count("TVXCASE"), 2);
}

// Runs each TEST_P above once per backend. The child test is a plain TEST and takes its site from
// the environment instead.
INSTANTIATE_TEST_SUITE_P(Backends, NextNumberTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
