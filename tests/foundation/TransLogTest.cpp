/*
 * Checks how events reach the JailTransLog table, on each database backend. A sample event is
 * handed over with a dataset, and the result is read back by other queries, so the tests judge
 * what was stored. WriteTransLog() adds the row through the dataset itself if it is open; a closed
 * query or table stays closed and a copy does the writing. A failure comes back as false together
 * with an error box, so the caller's own work can go on.
 */
#include "foundation/data/TransLog.h"
#include "QtPrint.h"
#include "TestSite.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/UniqueKey.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Schema.h"
#include <gtest/gtest.h>

using namespace db;

namespace {

// The failure tests compare this wording exactly, so a change to the message has to be made here
// too.
const QString kFailure =
    QStringLiteral("Error updating transaction log, please contact your system administrator.");

// Builds an event whose texts differ from field to field, so a value stored in the wrong column
// shows up. The note with a line break and the number with a leading zero must come back
// unchanged. Time stamp and unique key are not set here; the writer supplies them.
TkvxTransEvent sampleEvent(TkvxTransEventType kind) {
    TkvxTransEvent e;
    e.sKEY1 = "B000123";
    e.sKEY2 = "K4711";
    e.sKEY3 = "CASE0002";
    e.kvxEVENT = kind;
    e.sEVENT_TABLE = "TARVEX";
    e.sUSER_ID = "jdoe";
    e.sUSER_KEY = "0815";
    e.sNOTE1 = "Tarvex Module";
    e.sNOTE2 = "Unarchive Booking Record";
    e.sNOTE3 = "line one\r\nline two";
    return e;
}

// Gives each test its own site and JAIL connection on the backend under test. The connection is
// released before the site it was opened from.
class TransLogTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        jail = site->open("JAIL");
    }
    void TearDown() override {
        jail.reset();
        site.reset();
    }
    // Counts through the connection, independent of what a dataset under test holds in memory.
    int logCount() { return jail->scalar("SELECT COUNT(*) FROM JailTransLog").toInt(); }

    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> jail;
    // Boxes the code shows; one that no test expects fails the test.
    ui::ScriptedResponder boxes{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
};

} // namespace

TEST_P(TransLogTest, ClosedQueryWritesOneRowAndStaysClosed) {
    TKvxMSQuery log(nullptr, jail.get());
    log.setObjectName("qryJailTransLog");
    // A hard text to work with: a table hint, a parameter, a doubled quote and a "--" that sits
    // inside a literal and starts no comment. The write must succeed and leave the text and the
    // parameter as they were.
    const QString sql = "SELECT * FROM JailTransLog (READUNCOMMITTED)\n"
                        "WHERE KEY1 = :KEY1 OR KEY2 = 'it''s -- not a comment'\n"
                        "ORDER BY EVENT_STAMP";
    log.setSql(sql);
    log.setParam("KEY1", "B000123");

    // The bounds are a millisecond wide of the call on either side, which leaves room for rounding
    // of the stored stamp.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    EXPECT_TRUE(WriteTransLog(&log, sampleEvent(etUnarchive)));
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);

    EXPECT_FALSE(log.isActive());
    EXPECT_EQ(log.sql(), sql);
    EXPECT_EQ(log.param("KEY1").toString(), "B000123");
    EXPECT_TRUE(boxes.shown().isEmpty());

    DataSet rows(jail.get());
    rows.setSql("SELECT * FROM JailTransLog");
    rows.open();
    // A fatal check, since the field checks below need a row to read.
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.fieldByName("KEY1")->asString(), "B000123");
    EXPECT_EQ(rows.fieldByName("KEY2")->asString(), "K4711");
    EXPECT_EQ(rows.fieldByName("KEY3")->asString(), "CASE0002");
    EXPECT_EQ(rows.fieldByName("EVENT")->asInteger(), 37);
    EXPECT_EQ(rows.fieldByName("EVENT_TABLE")->asString(), "TARVEX");
    EXPECT_EQ(rows.fieldByName("USER_ID")->asString(), "jdoe");
    EXPECT_EQ(rows.fieldByName("USER_KEY")->asString(), "0815");
    EXPECT_EQ(rows.fieldByName("NOTE1")->asString(), "Tarvex Module");
    EXPECT_EQ(rows.fieldByName("NOTE2")->asString(), "Unarchive Booking Record");
    EXPECT_EQ(rows.fieldByName("NOTE3")->asString(), "line one\r\nline two");
    EXPECT_EQ(rows.fieldByName("UNIQUEKEY")->asString().size(), kUniqueKeyLength);
    const QDateTime stamp = rows.fieldByName("EVENT_STAMP")->asDateTime();
    // The date and time columns both hold the full stamp, not just their half of it.
    EXPECT_EQ(rows.fieldByName("EVENT_DATE")->asDateTime(), stamp);
    EXPECT_EQ(rows.fieldByName("EVENT_TIME")->asDateTime(), stamp);
    EXPECT_TRUE(stamp >= before && stamp <= after) << stamp.toString(Qt::ISODateWithMs).toStdString();
}

TEST_P(TransLogTest, EventKindsAreStoredByTheirOrdinals) {
    // The ordinals are what the table keeps, so a new kind inserted in the middle of the
    // enumeration would change the meaning of rows already stored.
    const QList<QPair<TkvxTransEventType, int>> kinds = {
        {etAdd, 0},           {etUpdate, 1},  {etDelete, 2},   {etCheckOut, 7},   {etCheckIn, 8},
        {etPrint, 17},        {etView, 19},   {etExpunge, 21}, {etLogIn, 24},     {etLogOut, 25},
        {etUndoCheckOut, 33}, {etCancel, 34}, {etArchive, 36}, {etUnarchive, 37},
    };
    TKvxMSQuery log(nullptr, jail.get());
    log.setSql("SELECT * FROM JailTransLog");
    log.open();
    for (const auto &k : kinds) {
        TkvxTransEvent e = sampleEvent(k.first);
        // KEY3 carries the expected ordinal, so each stored row can be checked by itself, whatever
        // order the rows come back in.
        e.sKEY3 = QString::number(k.second);
        ASSERT_TRUE(WriteTransLog(&log, e));
    }
    // The open dataset took the rows itself and is back in browse.
    EXPECT_EQ(log.recordCount(), kinds.size());
    EXPECT_EQ(log.state(), DataSetState::Browse);
    for (const QVariantList &r : jail->rows("SELECT KEY3, EVENT FROM JailTransLog"))
        EXPECT_EQ(r[0].toString().toInt(), r[1].toInt());
    EXPECT_EQ(logCount(), kinds.size());
}

TEST_P(TransLogTest, ClosedTableWritesThroughACopy) {
    TKvxMSTable log(nullptr, jail.get());
    log.SetTableName("JailTransLog");
    // Two writes through one closed table must each add a row, so the first may not leave anything
    // behind that hinders the second.
    EXPECT_TRUE(WriteTransLog(&log, sampleEvent(etView)));
    EXPECT_TRUE(WriteTransLog(&log, sampleEvent(etPrint)));
    EXPECT_FALSE(log.isActive());
    EXPECT_EQ(logCount(), 2);
    // every row gets its own key
    EXPECT_EQ(jail->scalar("SELECT COUNT(DISTINCT UNIQUEKEY) FROM JailTransLog").toInt(), 2);
}

TEST_P(TransLogTest, TextsLongerThanTheirColumnsAreCut) {
    TkvxTransEvent e = sampleEvent(etUpdate);
    e.sKEY1 = QString(80, 'K');
    e.sUSER_ID = QString(40, 'u');
    e.sNOTE2 = QString(3000, 'n'); // memo: kept whole
    TKvxMSQuery log(nullptr, jail.get());
    log.setSql("SELECT * FROM JailTransLog");
    // Cutting a text is no failure: the call still returns true. The 80 characters of KEY1 end at
    // 50 and the 40 of USER_ID at 25.
    ASSERT_TRUE(WriteTransLog(&log, e));
    // Without a row, value(0) gives an empty list, which the size check below catches before r is
    // indexed.
    const QVariantList r = jail->rows("SELECT KEY1, USER_ID, NOTE2 FROM JailTransLog").value(0);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].toString(), QString(50, 'K'));
    EXPECT_EQ(r[1].toString(), QString(25, 'u'));
    EXPECT_EQ(r[2].toString().size(), 3000);
}

TEST_P(TransLogTest, MissingLogTableShowsTheBoxOnceAndTheCallerGoesOn) {
    // Created before the transaction starts, so that the transaction holds nothing but the two
    // inserts and the failed log call.
    jail->execute("CREATE TABLE Work (UniqueKey varchar(22) not null primary key)");
    jail->execute("DROP TABLE JailTransLog");
    TKvxMSQuery log(nullptr, jail.get());
    log.setSql("SELECT * FROM JailTransLog");
    boxes.expect(ui::BoxIcon::Error, kFailure);
    // The user's action runs in a transaction around the log call, and goes on after it.
    jail->startTransaction();
    jail->execute("INSERT INTO Work (UniqueKey) VALUES ('BEFORE')");
    // Starts as true, so the false expected below has to come from the call.
    bool written = true;
    EXPECT_NO_THROW(written = WriteTransLog(&log, sampleEvent(etAdd)));
    EXPECT_FALSE(written);
    EXPECT_EQ(boxes.shown().size(), 1);
    EXPECT_FALSE(log.isActive());
    // Some databases refuse further statements in a transaction after one has failed. This insert
    // and the commit show that the failed log write does not spoil the caller's transaction.
    EXPECT_NO_THROW(jail->execute("INSERT INTO Work (UniqueKey) VALUES ('AFTER')"));
    jail->commit();
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM Work").toInt(), 2);
}

TEST_P(TransLogTest, FailedWriteLeavesAnOpenDatasetInBrowse) {
    // A catalog of its own, because the JAIL one already has a complete log table under this name.
    site->addCatalog("Partial");
    auto other = site->openCatalog("Partial");
    // a log table without most of the columns: the row cannot be filled
    other->execute(
        "CREATE TABLE JailTransLog (UNIQUEKEY varchar(22) not null primary key, KEY1 varchar(50))");
    TKvxMSQuery log(nullptr, other.get());
    log.setSql("SELECT * FROM JailTransLog");
    log.open();
    boxes.expect(ui::BoxIcon::Error, kFailure);
    EXPECT_FALSE(WriteTransLog(&log, sampleEvent(etAdd)));
    // The row that could not be filled is dropped again: the dataset is out of insert state and
    // holds no record.
    EXPECT_EQ(log.state(), DataSetState::Browse);
    EXPECT_EQ(log.recordCount(), 0);
    EXPECT_EQ(other->scalar("SELECT COUNT(*) FROM JailTransLog").toInt(), 0);
}

TEST_P(TransLogTest, UnexpectedDataSetKindIsRefused) {
    // A plain DataSet is neither of the two kinds used above, TKvxMSQuery and TKvxMSTable.
    DataSet plain(jail.get());
    plain.setSql("SELECT * FROM JailTransLog");
    // Two boxes are due for one call: first the one naming the wrong kind, then the general
    // failure.
    boxes.expect("Fatal error.  WriteTransLog() called with an unexpected data set type.");
    boxes.expect(ui::BoxIcon::Error, kFailure);
    EXPECT_FALSE(WriteTransLog(&plain, sampleEvent(etAdd)));
    EXPECT_FALSE(plain.isActive());
    EXPECT_EQ(logCount(), 0);
}

TEST_P(TransLogTest, AppendTransLogRowOpensAnyDatasetAndReportsFailures) {
    DataSet plain(jail.get());
    plain.setSql("SELECT * FROM JailTransLog");
    // Takes the plain kind that WriteTransLog() refuses, and opens it itself.
    EXPECT_TRUE(AppendTransLogRow(&plain, sampleEvent(etSeal)));
    EXPECT_TRUE(plain.isActive());
    // The dataset is left open on the new row, so the event can be read without a search.
    EXPECT_EQ(plain.fieldByName("EVENT")->asInteger(), 20);
    EXPECT_EQ(logCount(), 1);
    EXPECT_TRUE(boxes.shown().isEmpty());

    // A lost audit row is reported, not dropped silently.
    DataSet broken(jail.get());
    broken.setSql("SELECT * FROM NoSuchLogTable");
    boxes.expect(ui::BoxIcon::Error, kFailure);
    EXPECT_FALSE(AppendTransLogRow(&broken, sampleEvent(etSeal)));
    EXPECT_EQ(boxes.shown().size(), 1);
    // Still the one row from the first half of the test.
    EXPECT_EQ(logCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, TransLogTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
