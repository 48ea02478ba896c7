/*
 * Tests helpers that rewrite ORDER BY texts, reopen datasets with new SQL or parameters, lock rows
 * by key and decode picture or text blobs. The ORDER BY tests and most blob tests work on plain
 * values, while the DataSetHelpersTest cases run once per backend on a newly built catalog of four
 * items. Kept locks are state of the whole process, so the fixture frees them after each test. The
 * lock tests set rival holders against each other: a second dataset, a second connection and a
 * second process, which is this same program started with a filter and two environment variables.
 */
#include "foundation/data/DataSetHelpers.h"
#include "QtPrint.h"
#include "TestSite.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/db/Schema.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QTextStream>
#include <QThread>
#include <gtest/gtest.h>

using namespace db;

// --- ORDER BY texts ------------------------------------------------------------------------------

TEST(OrderByTest, ToggleSortDirection) {
    // An item without a direction is ascending, so a bare LNAME turns to DESC. DESCRIPTION
    // contains DESC without ending in it and must not be taken for a descending item.
    const QList<QPair<QString, QString>> cases = {
        {"LNAME", "LNAME DESC"},
        {"LNAME DESC", "LNAME ASC"},
        {"LNAME ASC", "LNAME DESC"},
        {"DESCRIPTION", "DESCRIPTION DESC"},
        {"DESCRIPTION DESC", "DESCRIPTION ASC"},
        // the end tests are exact and upper case: ToggleOrderBy hands items upper-cased
        {"lname desc", "lname desc DESC"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ToggleSortDirection(c.first), c.second) << c.first.toStdString();
}

TEST(OrderByTest, ToggleOrderBy) {
    // Each item is trimmed, upper-cased and flipped by itself, then joined with a bare comma:
    // "lname, fname desc" splits into LNAME, which gains DESC, and FNAME DESC, which turns to ASC.
    // Blanks inside an expression stay, as SUBSTR(D, 7, 4) shows.
    const QList<QPair<QString, QString>> cases = {
        {"", ""},
        {"lname, fname desc", "LNAME DESC,FNAME ASC"},
        {" bookdate asc ", "BOOKDATE DESC"},
        {"A DESC,B DESC,C", "A ASC,B ASC,C DESC"},
        {"a, ,b", "A DESC,B DESC"}, // an empty item is no column
        // commas inside an expression or a literal do not end an item
        {"substr(d, 7, 4), t desc", "SUBSTR(D, 7, 4) DESC,T ASC"},
        {"coalesce(a, ','), b", "COALESCE(A, ',') DESC,B DESC"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ToggleOrderBy(c.first), c.second) << c.first.toStdString();
    // toggling twice gives the upper-cased, explicit order back
    EXPECT_EQ(ToggleOrderBy(ToggleOrderBy("lname DESC, fname asc")), "LNAME DESC,FNAME ASC");
}

TEST(OrderByTest, StripSortDirection) {
    // Letter case is ignored here, unlike in ToggleSortDirection: "lname asc" loses its direction
    // and the column keeps its lower case. In DESCRIPTION and ASCENDING the direction word is only
    // the start of a name, so they stay whole.
    EXPECT_EQ(StripSortDirection("BOOKDATE DESC"), "BOOKDATE");
    EXPECT_EQ(StripSortDirection("lname asc"), "lname");
    EXPECT_EQ(StripSortDirection("DESCRIPTION DESC"), "DESCRIPTION");
    EXPECT_EQ(StripSortDirection("ASCENDING"), "ASCENDING");
}

TEST(OrderByTest, MergeOrderBy) {
    struct Case {
        const char *first, *second, *merged;
    };
    // The first list wins. A column of the second list is appended only when the result does not
    // have it yet, compared without direction and letter case: "lname asc" with "LNAME DESC, fname
    // desc" keeps LNAME ASC and gains only FNAME DESC. An expression such as SUBSTR(D, 7, 4)
    // compares as one item, commas included.
    const Case cases[] = {
        {"BOOKDATE DESC", "BOOKDATE,LNAME", "BOOKDATE DESC,LNAME"},
        {"", "lname, fname", "LNAME,FNAME"},
        {"lname asc", "LNAME DESC, fname desc", "LNAME ASC,FNAME DESC"},
        {"A", "B, b desc, C", "A,B,C"}, // a column named twice in the second list is added once
        {"BOOKDATE", "", "BOOKDATE"},
        {"DESCRIPTION", "DESCRIPTION DESC,CODE", "DESCRIPTION,CODE"},
        {"SUBSTR(D, 7, 4) DESC", "substr(d, 7, 4), E", "SUBSTR(D, 7, 4) DESC,E"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MergeOrderBy(c.first, c.second), c.merged) << c.first << " + " << c.second;
}

TEST(OrderByTest, WithEmptyValuesFirst) {
    struct Case {
        const char *orderBy, *placed;
    };
    // Empty values count as the smallest, so they come first in an ascending item and last in a
    // descending one. Spelling this out matters because database engines differ in where they sort
    // NULL by default. An item that already has a NULLS clause passes unchanged, in either letter
    // case, and names keep their case, unlike in ToggleOrderBy.
    const Case cases[] = {
        {"", ""},
        {"LName DESC, fname", "LName DESC NULLS LAST, fname NULLS FIRST"},
        {"bookdate asc", "bookdate asc NULLS FIRST"},
        {"LOGCODE, CODEDESC", "LOGCODE NULLS FIRST, CODEDESC NULLS FIRST"}, // a name ending in DESC
        {"SUBSTR(D, 7, 4) DESC,T", "SUBSTR(D, 7, 4) DESC NULLS LAST, T NULLS FIRST"},
        {"COALESCE(A, 'x desc')", "COALESCE(A, 'x desc') NULLS FIRST"}, // literals keep their case
        {"A NULLS LAST, B desc nulls first", "A NULLS LAST, B desc nulls first"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WithEmptyValuesFirst(c.orderBy), c.placed) << c.orderBy;
}

// --- datasets ------------------------------------------------------------------------------------

namespace {

// UniqueKey is the column the lock helpers find a row by. PHOTO may be null, which the picture
// test needs for its third row.
const char *kHelpers = R"(
database Helpers
version 1
table Items
  UniqueKey  varchar(22) not null
  NAME       varchar(30)
  SORTNO     int
  GRP        varchar(5)
  primary key (UniqueKey)
table Pictures
  UniqueKey  varchar(22) not null
  PHOTO      blob
  primary key (UniqueKey)
)";

// Gives each test a new site and catalog on the backend under test. The rows are chosen so that
// orders can be told apart: by NAME they run K1, K2, K3, K4, by SORTNO K2, K3, K1, K4. Group A
// holds K1 to K3, and K4 alone is in B, so a filter on the group leaves one row outside.
class DataSetHelpersTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        site->addCatalog("Helpers");
        conn = site->openCatalog("Helpers");
        const DatabaseDef def = parseSchema(kHelpers, "helpers");
        registerSchema(def);
        buildSchema(*conn, def);
        conn->execute("INSERT INTO Items (UniqueKey, NAME, SORTNO, GRP) VALUES ('K1', 'ALPHA', 3, 'A'), "
                      "('K2', 'BRAVO', 1, 'A'), ('K3', 'CHARLIE', 2, 'A'), ('K4', 'DELTA', 4, 'B')");
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the kept locks go first, then the connection, then
        // the site that opened it.
        FreeKeyedLocks();
        conn.reset();
        site.reset();
    }
    // Moves the cursor to the end of the dataset, so a check of the current row has to come before
    // this call.
    QStringList names(DataSet &q) {
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName("NAME")->asString();
        return out;
    }
    // Whether another dataset of this process could edit the row now.
    bool editable(const QString &key) {
        // A new dataset for each call, so that the answer reflects the locks of that moment. It
        // asks through conn, yet also sees rows held by another dataset on conn or by another
        // connection.
        TKvxMSQuery probe(nullptr, conn.get());
        probe.setSql("SELECT * FROM Items WHERE UniqueKey = :K");
        probe.setParam("K", key);
        probe.open();
        return !probe.IsLocked();
    }

    // Declared before conn: members are destroyed in reverse order, so the connection goes first
    // here too.
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> conn;
};

} // namespace

TEST_P(DataSetHelpersTest, SetOrderByReplacesTheClauseWhereItDiffers) {
    TKvxMSQuery q(nullptr, conn.get());
    q.setSql("SELECT * FROM Items\nWHERE GRP = :GRP\nORDER BY NAME");
    q.setParam("GRP", "A");
    // Tells a reopen from a call that did nothing: the count is 1 after open(), 2 after the change
    // to "sortno desc", and still 2 after the same order in other blanks and case.
    int opens = 0;
    q.afterOpen = [&](DataSet &) { ++opens; };
    q.open();
    EXPECT_EQ(GetOrderBy(&q), "NAME");

    SetOrderBy(&q, "sortno desc");
    EXPECT_TRUE(q.isActive());
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(names(q), QStringList({"ALPHA", "CHARLIE", "BRAVO"}));
    EXPECT_EQ(q.param("GRP").toString(), "A"); // the parameters survive the new text
    EXPECT_EQ(GetOrderBy(&q), "sortno desc");

    // blanks and letter case alone are no change: no reopen
    SetOrderBy(&q, "  SORTNO   DESC ");
    EXPECT_EQ(opens, 2);

    // several datasets; ";" reads as ","; a closed one stays closed
    TKvxMSQuery closed(nullptr, conn.get());
    closed.setSql("SELECT * FROM Items");
    SetOrderByAll({&q, &closed}, "GRP DESC;NAME");
    // q holds only group A, so GRP DESC ties on its rows and NAME decides. The other dataset has
    // both groups and later lists DELTA of group B first.
    EXPECT_EQ(names(q), QStringList({"ALPHA", "BRAVO", "CHARLIE"}));
    EXPECT_FALSE(closed.isActive());
    EXPECT_EQ(GetOrderBy(&closed), "GRP DESC,NAME");
    closed.open();
    EXPECT_EQ(names(closed), QStringList({"DELTA", "ALPHA", "BRAVO", "CHARLIE"}));

    // a table dataset orders by its order fields
    TKvxMSTable t(nullptr, conn.get());
    t.SetTableName("Items");
    SetTableOrderFields(&t, "SORTNO");
    t.open();
    EXPECT_EQ(GetTableOrderFields(&t), "SORTNO");
    EXPECT_EQ(names(t), QStringList({"BRAVO", "CHARLIE", "ALPHA", "DELTA"}));
    // The same call that rewrites the SQL of a query also works on an open table, replacing its
    // SORTNO order and leaving it open.
    SetOrderBy(&t, "NAME DESC");
    EXPECT_TRUE(t.isActive());
    EXPECT_EQ(names(t), QStringList({"DELTA", "CHARLIE", "BRAVO", "ALPHA"}));
}

TEST_P(DataSetHelpersTest, ReopenWithParams) {
    TKvxMSQuery a(nullptr, conn.get()), b(nullptr, conn.get());
    a.setObjectName("qryA");
    b.setObjectName("qryB");
    a.setSql("SELECT * FROM Items WHERE GRP = :GRP ORDER BY NAME");
    b.setSql("SELECT * FROM Items WHERE GRP = :GRP AND SORTNO > :MINNO ORDER BY NAME");
    b.setParam("MINNO", 0);
    // b keeps the MINNO of 0 it was given before, as only GRP is set here; SORTNO 1 to 3 all pass
    // the filter.
    ReopenWithParams({&a, &b}, "GRP", "A");
    EXPECT_EQ(names(a), QStringList({"ALPHA", "BRAVO", "CHARLIE"}));
    EXPECT_EQ(names(b), QStringList({"ALPHA", "BRAVO", "CHARLIE"}));

    // Names and values pair up by position: GRP gets A and MINNO gets 1, so SORTNO > 1 drops
    // BRAVO.
    ReopenWithParam(&b, "GRP;MINNO", QVariantList{"A", 1});
    EXPECT_EQ(names(b), QStringList({"ALPHA", "CHARLIE"}));

    // a failure names the dataset; the datasets after it are left alone
    try {
        ReopenWithParams({&a, &b}, "NOSUCHPARAM", "B");
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().endsWith("\r\nDataSet: qryA")) << e.what();
    }
    // a was open from the first call, so the failed reopen leaves it closed and not on its old
    // rows.
    EXPECT_FALSE(a.isActive());
    EXPECT_TRUE(b.isActive());
    try {
        // Two names against one value is an error, again with the name of the dataset at the end
        // of the message.
        ReopenWithParam(&b, "GRP,MINNO", QVariantList{"A"});
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().endsWith("\r\nDataSet: qryB")) << e.what();
    }
}

TEST_P(DataSetHelpersTest, ReopenKeepPosition) {
    TKvxMSQuery q(nullptr, conn.get());
    q.setSql("SELECT * FROM Items ORDER BY NAME");
    q.open();
    ASSERT_TRUE(q.locate("UniqueKey", "K3"));
    ReopenKeepPosition(&q, "SELECT * FROM Items ORDER BY SORTNO DESC");
    EXPECT_TRUE(q.isActive());
    EXPECT_EQ(q.fieldByName("UniqueKey")->asString(), "K3");
    // recNo() counts from 0. By descending SORTNO the rows are DELTA, ALPHA, CHARLIE, BRAVO, which
    // puts CHARLIE (K3) at 2.
    EXPECT_EQ(q.recNo(), 2);

    // the row is gone: the first row
    conn->execute("DELETE FROM Items WHERE UniqueKey = 'K3'");
    // Without a SQL argument the present text is run again. The rows are now DELTA, ALPHA, BRAVO,
    // so keeping the row number 2 would give BRAVO; landing on DELTA shows that the row itself is
    // looked for.
    ReopenKeepPosition(&q);
    EXPECT_EQ(q.recNo(), 0);
    EXPECT_EQ(q.fieldByName("UniqueKey")->asString(), "K4");

    // a closed dataset gets the new SQL and stays closed, unless it is to be opened always
    TKvxMSQuery closed(nullptr, conn.get());
    closed.setSql("SELECT * FROM Items");
    ReopenKeepPosition(&closed, "SELECT * FROM Items WHERE GRP = 'B'");
    EXPECT_FALSE(closed.isActive());
    EXPECT_EQ(closed.sql(), "SELECT * FROM Items WHERE GRP = 'B'");
    OpenKeepPosition(&closed, false);
    EXPECT_FALSE(closed.isActive());
    OpenKeepPosition(&closed, true);
    EXPECT_TRUE(closed.isActive());
    EXPECT_EQ(names(closed), QStringList({"DELTA"}));
}

TEST_P(DataSetHelpersTest, SelectScalar) {
    QVariant v;
    // Values go to the parameters in their order of appearance: A to GRP, 2 to NO. A surplus
    // value, as in the next call, is ignored.
    SelectScalar(conn.get(), "SELECT NAME FROM Items WHERE GRP = :GRP AND SORTNO = :NO", {"A", 2}, v);
    EXPECT_EQ(v.toString(), "CHARLIE");
    SelectScalar(conn.get(), "SELECT COUNT(*) FROM Items WHERE GRP = :GRP", {"A", "extra value"}, v);
    EXPECT_EQ(v.toInt(), 3);
    // No matching row is not an error: v turns null and does not keep the 3 from the call before.
    SelectScalar(conn.get(), "SELECT NAME FROM Items WHERE GRP = :GRP", {"Z"}, v);
    EXPECT_TRUE(v.isNull());
    // a hostile value is only a value
    SelectScalar(conn.get(), "SELECT COUNT(*) FROM Items WHERE NAME = :N", {"x' OR '1'='1"}, v);
    EXPECT_EQ(v.toInt(), 0);
    EXPECT_THROW(SelectScalar(conn.get(), "SELECT NOPE FROM Items", {}, v), Error);
}

TEST_P(DataSetHelpersTest, LockAndUnlockByUniqueKey) {
    // The lock outlasts the call with no dataset on the caller's side, until it is unlocked or its
    // connection ends.
    EXPECT_TRUE(LockByUniqueKey(conn.get(), "Items", "K2"));
    EXPECT_EQ(KeptLockKeys(), QStringList({"K2"}));
    EXPECT_FALSE(editable("K2"));
    EXPECT_TRUE(editable("K1"));
    // the same row once more is refused like any other holder
    EXPECT_THROW(LockByUniqueKey(conn.get(), "Items", "K2"), EKvxDBLockError);
    // The refused attempt must neither add a second entry nor release the lock already held.
    EXPECT_EQ(KeptLockKeys().size(), 1);

    EXPECT_TRUE(UnlockByUniqueKey(conn.get(), "Items", "k2")); // letter case ignored
    EXPECT_TRUE(editable("K2"));
    // True means that a kept lock was released. Unlocking twice, or with a key that was never
    // locked, gives false and does not throw.
    EXPECT_FALSE(UnlockByUniqueKey(conn.get(), "Items", "K2"));
    EXPECT_FALSE(UnlockByUniqueKey(conn.get(), "Items", "NEVER"));

    // no row, or a key that tries to be SQL: false, nothing kept
    EXPECT_FALSE(LockByUniqueKey(conn.get(), "Items", "K9"));
    EXPECT_FALSE(LockByUniqueKey(conn.get(), "Items", "x' OR '1'='1"));
    EXPECT_TRUE(KeptLockKeys().isEmpty());

    // the table is a plain name, optionally with its database
    EXPECT_TRUE(LockByUniqueKey(conn.get(), "Helpers..Items", "K1"));
    EXPECT_TRUE(UnlockByUniqueKey(conn.get(), "Helpers..Items", "K1"));
    // A table name cannot be bound as an SQL parameter, so anything but a plain name has to throw,
    // including an empty name and one of four parts. The count after the loop shows that the table
    // still has its four rows.
    for (const QString &bad : {QString("Items; DROP TABLE Items"), QString("Items WHERE 1=1 --"), QString(""),
                               QString("(SELECT UniqueKey FROM Items)"), QString("a.b.c.d")})
        EXPECT_THROW(LockByUniqueKey(conn.get(), bad, "K1"), Error) << bad.toStdString();
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Items").toInt(), 4);
}

TEST_P(DataSetHelpersTest, LockRecordsWhereReleasesEverythingWhenOneRowIsHeld) {
    // Another dataset of this workstation edits the second of the three rows.
    TKvxMSQuery holder(nullptr, conn.get());
    holder.setSql("SELECT * FROM Items WHERE UniqueKey = 'K3'");
    holder.open();
    holder.edit();

    // Filled beforehand, so that the empty list after the refusal proves it was cleared and not
    // just left alone.
    QStringList keys = {"stale"};
    const Params grp{{"GRP", "A"}};
    try {
        // Rows are locked in the order of the query: K2, K3, K1. The refusal thus comes in the
        // middle, with K2 already locked and K1 not yet reached, which is the case where a partial
        // result has to be undone.
        LockRecordsWhere(conn.get(), "Items", "GRP = :GRP ORDER BY SORTNO", &keys, grp);
        FAIL() << "no lock error";
    } catch (const EKvxDBLockError &e) {
        EXPECT_TRUE(e.message().startsWith("The requested lock could not be granted.")) << e.what();
        EXPECT_EQ(e.UniqueKey, "K3");
    }
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_TRUE(KeptLockKeys().isEmpty());
    EXPECT_TRUE(editable("K2")); // the first row, locked before the refusal, is free again
    EXPECT_TRUE(editable("K1"));

    // The edit holds the lock, not the open dataset: after cancel() the row can be locked although
    // holder is still open.
    holder.cancel();
    LockRecordsWhere(conn.get(), "Items", "GRP = :GRP ORDER BY SORTNO", &keys, grp);
    EXPECT_EQ(keys, QStringList({"K2", "K3", "K1"}));
    EXPECT_EQ(KeptLockKeys(), keys);
    for (const QString &k : keys)
        EXPECT_FALSE(editable(k)) << k.toStdString();
    EXPECT_TRUE(editable("K4"));

    UnlockRecordsWhere(conn.get(), "Items", "GRP = :GRP", grp);
    EXPECT_TRUE(KeptLockKeys().isEmpty());
    for (const QString &k : keys)
        EXPECT_TRUE(editable(k)) << k.toStdString();
}

TEST_P(DataSetHelpersTest, KeptLocksEndWithTheirConnection) {
    auto second = site->openCatalog("Helpers");
    ASSERT_TRUE(LockByUniqueKey(second.get(), "Items", "K4"));
    EXPECT_FALSE(editable("K4"));
    // Ending the connection has to do two things: free the row for others and take K4 off the list
    // of this process.
    second.reset();
    EXPECT_TRUE(KeptLockKeys().isEmpty());
    EXPECT_TRUE(editable("K4"));
}

// The other workstation of the test below: a second process that takes a lock and holds it until
// it is killed. It runs only when started that way.
TEST(LockHolderProcess, HoldsALockForAnotherProcess) {
    // An ordinary run of the test program reaches this test too; without the variable it skips
    // itself.
    const QString cs = qEnvironmentVariable("TVX_LOCK_HOLDER_CS");
    if (cs.isEmpty()) GTEST_SKIP() << "helper process of DataSetHelpersTest.LocksOfAnotherProcess";
    Connection c;
    c.setConnectionString(cs);
    c.open();
    ASSERT_TRUE(LockByUniqueKey(&c, "Items", qEnvironmentVariable("TVX_LOCK_HOLDER_KEY")));
    // Qt::endl also flushes. The parent waits for this word before it tries the rows, so it must
    // not stay in a buffer, and it must come after the lock is taken.
    QTextStream(stdout) << "LOCKED" << Qt::endl;
    QTextStream in(stdin);
    // The parent writes nothing, so this blocks while the pipe is open. Should the parent die, the
    // pipe closes, readLine() returns and the helper ends as well.
    in.readLine(); // held until the parent ends this process
}

TEST_P(DataSetHelpersTest, LocksOfAnotherProcess) {
    // If an ASSERT ends the test early, the destructor of QProcess kills the helper, and its lock
    // does not outlive the test.
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TVX_LOCK_HOLDER_CS", site->catalogConnectionString("Helpers"));
    env.insert("TVX_LOCK_HOLDER_KEY", "K3");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    other.setProcessEnvironment(env);
    // Only standard error is passed on to the parent's own; standard output stays on the pipe that
    // the loop below reads.
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=LockHolderProcess.HoldsALockForAnotherProcess"});
    ASSERT_TRUE(other.waitForStarted(10000));
    QByteArray out;
    // The test framework prints lines of its own and a pipe may deliver in pieces, so the output
    // is gathered until the word turns up. The loop also ends when the helper exits or sends
    // nothing for 30 seconds.
    while (!out.contains("LOCKED") && other.waitForReadyRead(30000))
        out += other.readAllStandardOutput();
    ASSERT_TRUE(out.contains("LOCKED")) << out.toStdString();

    QStringList keys;
    try {
        // The kept list of this process knows nothing of the helper's lock, so the refusal has to
        // come from outside the process.
        LockRecordsWhere(conn.get(), "Items", "GRP = :GRP ORDER BY SORTNO", &keys, {{"GRP", "A"}});
        FAIL() << "no lock error";
    } catch (const EKvxDBLockError &e) {
        EXPECT_EQ(e.UniqueKey, "K3");
        EXPECT_TRUE(e.message().contains("The record is already being edited.")) << e.what();
        EXPECT_TRUE(e.message().contains("     Table Name: Items")) << e.what();
    }
    EXPECT_TRUE(KeptLockKeys().isEmpty());
    EXPECT_TRUE(editable("K2"));

    // The holder crashes: its lock goes with it (the server may take a moment to notice).
    other.kill();
    other.waitForFinished(10000);
    // Success fills the kept list and ends the loop. A refusal leaves nothing locked, so each new
    // attempt starts afresh. Fifty pauses of 100 ms give the server about five seconds; a refusal
    // after that fails the test.
    for (int attempt = 0; KeptLockKeys().isEmpty(); ++attempt) {
        try {
            LockRecordsWhere(conn.get(), "Items", "GRP = :GRP ORDER BY SORTNO", &keys, {{"GRP", "A"}});
        } catch (const EKvxDBLockError &) {
            ASSERT_LT(attempt, 50) << "the killed holder's lock stayed";
            QThread::msleep(100);
        }
    }
    EXPECT_EQ(keys, QStringList({"K2", "K3", "K1"}));
}

// --- picture fields ------------------------------------------------------------------------------

namespace {

QByteArray encoded(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Qt reads and writes JPEG and ICO through image format plugins. Where one is absent, save()
    // fails and the message names the format.
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

QImage filled(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// JPEG is lossy, so a colour read back is only near the one drawn. Each channel may be off by up
// to 39.
bool closeTo(QColor a, QColor b) {
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

// Puts eight bytes before the picture: the 16-bit numbers 1 and 256, then the picture's length in
// 32 bits, all low byte first. For 300 bytes the length reads 2C 01 00 00. A lengthDelta of 1
// makes the header claim one byte more than follows.
QByteArray withHeader(const QByteArray &bytes, int lengthDelta = 0) {
    QByteArray h(8, '\0');
    h[0] = 1;
    h[3] = 1; // 256
    const quint32 n = quint32(bytes.size() + lengthDelta);
    for (int i = 0; i < 4; ++i)
        h[4 + i] = char((n >> (8 * i)) & 0xFF);
    return h + bytes;
}

} // namespace

TEST(PictureFieldTest, PictureTypeFromTheFirstTwoBytes) {
    // The length of 4 is needed where zeros matter: without it QByteArray stops at the first zero
    // byte, and the icon case would be empty. The bitmap case merely loses its last byte, which
    // does not count, as two bytes decide. A single byte is too short and gives None.
    const QList<QPair<QByteArray, TEnhPictureType>> cases = {
        {QByteArray("\x00\x00\x01\x00", 4), TEnhPictureType::Icon},
        {QByteArray("BM\x36\x00"), TEnhPictureType::Bitmap},
        {QByteArray("\xD7\xCD\xC6\x9A"), TEnhPictureType::Metafile},
        {QByteArray("\xFF\xD8\xFF\xE0"), TEnhPictureType::Jpeg},
        {QByteArray("\xD8\xFF"), TEnhPictureType::None}, // byte order matters
        {QByteArray("\x89PNG"), TEnhPictureType::None},
        {QByteArray("\xFF"), TEnhPictureType::None},
        {QByteArray(), TEnhPictureType::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BlobPictureType(c.first), c.second) << c.first.toHex().toStdString();
    // Output of real encoders has to agree with the handmade bytes above.
    EXPECT_EQ(BlobPictureType(encoded(filled(4, 4, Qt::red), "JPEG")), TEnhPictureType::Jpeg);
    EXPECT_EQ(BlobPictureType(encoded(filled(4, 4, Qt::red), "BMP")), TEnhPictureType::Bitmap);
    EXPECT_EQ(BlobPictureType(encoded(filled(16, 16, Qt::red), "ICO")), TEnhPictureType::Icon);
}

TEST(PictureFieldTest, PictureShowsRecognisedTypesAndClearsOthers) {
    QPixmap picture;
    for (const char *format : {"JPEG", "BMP", "ICO"}) {
        EXPECT_TRUE(TEnhBlobField(encoded(filled(16, 12, Qt::blue), format)).SaveToPicture(picture))
            << format;
        EXPECT_EQ(picture.size(), QSize(16, 12)) << format;
    }
    // PNG has no picture type of its own; a metafile has no reader: both clear the picture
    EXPECT_FALSE(TEnhBlobField(encoded(filled(8, 8, Qt::blue), "PNG")).SaveToPicture(picture));
    EXPECT_TRUE(picture.isNull());
    // The PNG case has just cleared the picture, so it is filled again; otherwise the null check
    // after the metafile would prove nothing.
    picture = QPixmap::fromImage(filled(3, 3, Qt::blue));
    EXPECT_FALSE(TEnhBlobField(QByteArray("\xD7\xCD\xC6\x9A\x00\x00\x00\x00", 8)).SaveToPicture(picture));
    EXPECT_TRUE(picture.isNull());
    // any image format loads as a plain image; an empty blob leaves the image as it was
    QImage any = filled(2, 2, Qt::green);
    EXPECT_TRUE(TEnhBlobField(encoded(filled(8, 6, Qt::blue), "PNG")).SaveToAnyImage(any));
    EXPECT_EQ(any.size(), QSize(8, 6));
    EXPECT_FALSE(TEnhBlobField(QByteArray()).SaveToAnyImage(any));
    EXPECT_EQ(any.size(), QSize(8, 6));
}

TEST(PictureFieldTest, BitmapHeaderRule) {
    const QByteArray bmp = encoded(filled(5, 7, Qt::yellow), "BMP");
    QImage image;
    EXPECT_TRUE(TEnhBlobField(bmp).SaveToBitmap(image));
    EXPECT_EQ(image.size(), QSize(5, 7));
    // Both inputs give 5 by 7, so the image is emptied first and a leftover from the call above
    // cannot pass for a result.
    image = QImage();
    EXPECT_TRUE(TEnhBlobField(withHeader(bmp)).SaveToBitmap(image));
    EXPECT_EQ(image.size(), QSize(5, 7));
    // a header whose length does not match is no header: the bytes do not read as an image
    image = QImage();
    EXPECT_FALSE(TEnhBlobField(withHeader(bmp, 1)).SaveToBitmap(image));
    EXPECT_TRUE(image.isNull());
    // Starts like a header but ends before the length field, so there is nothing to compare and no
    // image to read.
    EXPECT_FALSE(TEnhBlobField(QByteArray("\x01\x00\x00\x01", 4)).SaveToBitmap(image));
}

TEST(PictureFieldTest, TextLines) {
    // CR LF, LF and a lone CR each end a line, and a line end at the very end adds no empty line.
    // The UTF-8 byte order mark is dropped. Its literal is split in two because the c, a and f of
    // "caf" are hex digits and would be read as part of the \xBF escape.
    const QList<QPair<QByteArray, QStringList>> cases = {
        {"one\r\ntwo\nthree\r\n", {"one", "two", "three"}},
        {"\xEF\xBB\xBF"
         "caf\xC3\xA9",
         {QString::fromUtf8("caf\xC3\xA9")}},
        {"caf\xE9", {QString::fromUtf8("caf\xC3\xA9")}}, // not UTF-8: Latin-1
        {"a\r\rb", {"a", "", "b"}},
        {"", {}},
    };
    for (const auto &c : cases) {
        // The old line has to vanish even for an empty blob: the list is replaced, not added to.
        QStringList lines = {"old"};
        TEnhBlobField(c.first).AssignTo(lines);
        EXPECT_EQ(lines, c.second) << c.first.toStdString();
    }
}

TEST_P(DataSetHelpersTest, JpegBlobFromTheDatabase) {
    const QByteArray jpeg = encoded(filled(20, 10, QColor(200, 0, 0)), "JPEG");
    // Three kinds of content: P1 is a real JPEG, P2 has bytes that are no picture, despite its
    // parameter being called EMPTY, and P3 is NULL.
    conn->execute(
        "INSERT INTO Pictures (UniqueKey, PHOTO) VALUES ('P1', :PHOTO), ('P2', :EMPTY), ('P3', NULL)",
        {{"PHOTO", jpeg}, {"EMPTY", QByteArray("not a picture")}});
    TKvxMSQuery q(nullptr, conn.get());
    q.setSql("SELECT * FROM Pictures ORDER BY UniqueKey");
    q.open();
    const TEnhGraphicField photo(q.fieldByName("PHOTO")); // follows the current row
    EXPECT_EQ(photo.Data(), jpeg);
    EXPECT_EQ(photo.PictureType(), TEnhPictureType::Jpeg);

    QPixmap picture;
    EXPECT_TRUE(photo.AssignTo(picture));
    EXPECT_EQ(picture.size(), QSize(20, 10));

    // drawn at the top-left corner of a bitmap that keeps its size
    QImage bitmap = filled(40, 30, Qt::white);
    EXPECT_TRUE(photo.AssignTo(bitmap));
    EXPECT_EQ(bitmap.size(), QSize(40, 30));
    // (5, 5) lies inside the 20 by 10 picture and is compared loosely because of JPEG loss. (35,
    // 25) lies outside, was never drawn on and must be exactly white.
    EXPECT_TRUE(closeTo(bitmap.pixelColor(5, 5), QColor(200, 0, 0)))
        << bitmap.pixelColor(5, 5).name().toStdString();
    EXPECT_EQ(bitmap.pixelColor(35, 25), QColor(Qt::white));
    // a bitmap without a size takes the picture's
    QImage empty;
    EXPECT_TRUE(photo.AssignTo(empty));
    EXPECT_EQ(empty.size(), QSize(20, 10));

    q.next(); // unknown bytes: the picture control is cleared
    EXPECT_EQ(photo.PictureType(), TEnhPictureType::None);
    // picture still holds the 20 by 10 image from the first row, so the null check shows that a
    // refusal clears it.
    EXPECT_FALSE(photo.AssignTo(picture));
    EXPECT_TRUE(picture.isNull());
    q.next(); // NULL
    EXPECT_TRUE(photo.Data().isEmpty());
    EXPECT_FALSE(photo.SaveToPicture(picture));
}

// Repeats only the TEST_P cases for each backend and adds the backend's name to theirs; names must
// be unique. The helper process is a plain TEST, so its name gets no suffix and the filter passed
// to the child matches it exactly.
INSTANTIATE_TEST_SUITE_P(Backends, DataSetHelpersTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
