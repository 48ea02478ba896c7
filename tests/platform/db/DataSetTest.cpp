/*
 * Runs DataSet and Connection through typed statements against a small Scratch database, once for
 * each backend the test support offers. The fixture parses a schema text, builds its tables,
 * inserts three people and three phones, and hands every parameterized test an open connection.
 * Tests then drive a DataSet through its cycle of SQL, parameters, open, navigation, edit and
 * post, and read the result back with conn->scalar or conn->rows, which bypass the data set and so
 * show what was really stored. Expected row positions and counts rest on those seeded rows, so a
 * change to the seed data shifts many assertions. The last test stands apart: it uses a bare
 * Connection to check how failed opens are reported.
 */
#include "platform/db/DataSet.h"
#include "QtPrint.h"
#include "TestSite.h"
#include "platform/db/Schema.h"
#include <gtest/gtest.h>
#include <optional>

using namespace db;

namespace {

// Schema text for parseSchema. NoKey has no primary key, which the refusal of an edit depends on.
// Moments holds a day, a time of day and a full stamp in three columns of the same datetime type,
// beside CODE, a text column that gets date-like strings.
const char *kScratch = R"(
database Scratch
version 1
table People
  UniqueKey  varchar(22) not null
  LNAME      varchar(30)
  FNAME      varchar(30)
  DOB        datetime
  INJAIL     bit
  BOND       money
  AGE        int
  NOTES      memo
  primary key (UniqueKey)
table Phones
  ID         int not null
  OWNERKEY   varchar(22)
  PHONE      varchar(20)
  primary key (ID)
table NoKey
  A          varchar(10)
table Bonds
  ID         int not null
  GRP        varchar(5)
  BOND       money
  FLAG       int
  primary key (ID)
table Moments
  ID         int not null
  CODE       varchar(25)
  VISITDAY   datetime
  VISITTIME  datetime
  VISITSTAMP datetime
  FEE        money
  primary key (ID)
)";

class DataSetTest : public ::testing::TestWithParam<Backend> {
protected:
    // The order matters: the catalog must exist before it is opened, and the tables must be built
    // before the inserts. The seed rows cover distinct cases: K1 is fully filled apart from NOTES,
    // K2 has a quote in its name and zero for INJAIL and BOND, and K3 is lower case with nulls in
    // the remaining typed columns. D1 is bound as a date with time and D2 as a bare date, so both
    // kinds of binding are exercised.
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        site->addCatalog("Scratch");
        conn = site->openCatalog("Scratch");
        const DatabaseDef def = parseSchema(kScratch, "scratch");
        registerSchema(def);
        buildSchema(*conn, def);
        conn->execute(
            "INSERT INTO People (UniqueKey, LNAME, FNAME, DOB, INJAIL, BOND, AGE) VALUES "
            "('K1', 'SMITH', 'JOHN', :D1, 1, 1500.5, 40), ('K2', 'O''NEIL', 'MARY', :D2, 0, 0, 31), "
            "('K3', 'adams', 'ann', NULL, NULL, NULL, NULL)",
            {{"D1", QDateTime(QDate(1980, 5, 17), QTime(0, 0))}, {"D2", QDate(1991, 1, 2)}});
        conn->execute(
            "INSERT INTO Phones (ID, OWNERKEY, PHONE) VALUES (1, 'K1', '555-0100'), (2, 'K1', '555-0101'), "
            "(3, 'K2', '555-0200')");
    }
    // The connection goes before the site that opened it. The members are declared in the matching
    // order, so implicit destruction would also release conn first.
    void TearDown() override {
        conn.reset();
        site.reset();
    }
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> conn;
};

} // namespace

TEST_P(DataSetTest, OpensNavigatesAndTypesFields) {
    DataSet q(conn.get());
    // The sorted order is adams, O'NEIL, SMITH, at record numbers 0, 1 and 2. A byte-wise sort
    // would put adams last, since 'a' is 97 and 'S' is 83, and the checks below would meet the
    // wrong rows.
    q.setSql("SELECT * FROM People (READUNCOMMITTED)\nORDER BY LNAME");
    q.open();
    ASSERT_EQ(q.recordCount(), 3);
    EXPECT_TRUE(q.bof());
    EXPECT_FALSE(q.eof());
    // Text compares without regard to case, as on the old server.
    EXPECT_EQ(q.fieldByName("lname")->asString(), "adams");
    EXPECT_EQ(q.fieldByName("LNAME")->name(), "LNAME");
    EXPECT_TRUE(q.fieldByName("DOB")->isNull());
    q.next();
    EXPECT_EQ(q.fieldByName("LNAME")->asString(), "O'NEIL");
    EXPECT_EQ(q.fieldByName("DOB")->type(), FieldType::DateTime);
    // K2's birth date was bound as a QDate without a time, and it reads back as midnight of that
    // day.
    EXPECT_EQ(q.fieldByName("DOB")->asDateTime(), QDateTime(QDate(1991, 1, 2), QTime(0, 0)));
    EXPECT_EQ(q.fieldByName("INJAIL")->type(), FieldType::Boolean);
    EXPECT_FALSE(q.fieldByName("INJAIL")->asBoolean());
    q.next();
    EXPECT_TRUE(q.fieldByName("INJAIL")->asBoolean());
    EXPECT_DOUBLE_EQ(q.fieldByName("BOND")->asFloat(), 1500.5);
    EXPECT_EQ(q.fieldByName("BOND")->displayText(), "$1,500.50");
    EXPECT_EQ(q.fieldByName("AGE")->asInteger(), 40);
    // This step goes past the third row: eof turns true, yet the cursor stays on SMITH and its
    // fields remain readable.
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.fieldByName("LNAME")->asString(), "SMITH");
    q.last();
    EXPECT_TRUE(q.eof());
    // From the third row the first two steps reach the first row, and the third finds nothing
    // before it, which sets bof.
    q.prior();
    q.prior();
    q.prior();
    EXPECT_TRUE(q.bof());
    EXPECT_THROW(q.fieldByName("NOPE"), Error);

    // The first option makes the comparison ignore case, so "o'neil" finds O'NEIL.
    EXPECT_TRUE(q.locate("LNAME", "o'neil", {true, false}));
    EXPECT_EQ(q.fieldByName("UniqueKey")->asString(), "K2");
    // Several fields are separated by semicolons and matched against a list of values in the same
    // order. The second option accepts a partial value: "JO" is enough for JOHN. The hit is record
    // 2 because recNo counts from zero.
    EXPECT_TRUE(q.locate("lname;fname", QVariantList{"SMITH", "JO"}, {false, true}));
    EXPECT_EQ(q.recNo(), 2);
    // A search that fails leaves the cursor where it was, and lookup reads K2's first name without
    // moving to it. The recNo check afterwards proves both, since it is still 2.
    EXPECT_FALSE(q.locate("LNAME", "NOBODY"));
    EXPECT_EQ(q.lookup("UniqueKey", "K2", "FNAME").toString(), "MARY");
    EXPECT_EQ(q.recNo(), 2);

    const Bookmark b = q.bookmark();
    q.first();
    EXPECT_TRUE(q.gotoBookmark(b));
    EXPECT_EQ(q.fieldByName("LNAME")->asString(), "SMITH");
}

TEST_P(DataSetTest, ParametersCarryHostileValuesAsData) {
    DataSet q(conn.get());
    // The name :NAME occurs twice, and a single setParam supplies both places.
    q.setSql("SELECT LNAME FROM People WHERE LNAME = :NAME OR FNAME = :NAME");
    // O'NEIL matches one last name, so one row comes back. The other two strings match no name and
    // must give zero rows; were they spliced into the SQL, the first would match everybody and the
    // second would empty the table, which the count of 3 below rules out.
    for (const QString &v :
         {QString("O'NEIL"), QString("x' OR '1'='1"), QString("'; DELETE FROM People; --")}) {
        q.close();
        q.setParam("NAME", v);
        q.open();
        EXPECT_EQ(q.recordCount(), v == "O'NEIL" ? 1 : 0) << v.toStdString();
    }
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM People").toInt(), 3);
    // LIKE is case-insensitive on both backends.
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM People WHERE LNAME LIKE :P", {{"P", "sm%"}}).toInt(), 1);
    // Equality with a literal ignores case as well: the stored value is 'adams'.
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM People WHERE LNAME = 'ADAMS'").toInt(), 1);
}

TEST_P(DataSetTest, InsertEditDeleteWriteThroughTheKey) {
    DataSet q(conn.get());
    q.setSql("SELECT * FROM People ORDER BY UniqueKey");
    q.open();
    q.append();
    EXPECT_EQ(q.state(), DataSetState::Insert);
    q.fieldByName("UniqueKey")->setValue("K4");
    q.fieldByName("LNAME")->setValue("DOE");
    // The time of day has to survive the post. The count further down binds the same moment as a
    // parameter, so it is 1 only if the stored form and the bound form compare as equal.
    q.fieldByName("DOB")->setValue(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    q.fieldByName("INJAIL")->setValue(true);
    q.fieldByName("NOTES")->setValue("007"); // texts that look like numbers stay texts
    q.post();
    EXPECT_EQ(conn->scalar("SELECT NOTES FROM People WHERE UniqueKey = 'K4'").toString(), "007");
    EXPECT_EQ(q.state(), DataSetState::Browse);
    EXPECT_EQ(conn->scalar("SELECT LNAME FROM People WHERE UniqueKey = 'K4'").toString(), "DOE");
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM People WHERE DOB = :D",
                           {{"D", QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6))}})
                  .toInt(),
              1);

    ASSERT_TRUE(q.locate("UniqueKey", "K1"));
    q.edit();
    q.fieldByName("FNAME")->setValue("JACK");
    // Cancel must bring back JOHN in the data set itself, and the same edit is then repeated and
    // posted to show that the row is still editable after a cancel.
    q.cancel();
    EXPECT_EQ(q.fieldByName("FNAME")->asString(), "JOHN");
    q.edit();
    q.fieldByName("FNAME")->setValue("JACK");
    q.post();
    EXPECT_EQ(conn->scalar("SELECT FNAME FROM People WHERE UniqueKey = 'K1'").toString(), "JACK");

    // Only the changed column is written: a change made elsewhere to another column survives.
    q.edit();
    // This changes AGE behind the open edit, after the data set has read 40. A post that wrote
    // back the whole row would return AGE to 40, while one that writes just LNAME leaves 99.
    conn->execute("UPDATE People SET AGE = 99 WHERE UniqueKey = 'K1'");
    q.fieldByName("LNAME")->setValue("SMYTHE");
    q.post();
    EXPECT_EQ(conn->scalar("SELECT AGE FROM People WHERE UniqueKey = 'K1'").toInt(), 99);

    ASSERT_TRUE(q.locate("UniqueKey", "K2"));
    // Three seeded rows plus K4 make four, and removing K2 brings the data set back to three
    // without a reopen.
    q.remove();
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM People WHERE UniqueKey = 'K2'").toInt(), 0);
    EXPECT_EQ(q.recordCount(), 3);

    // Cancelling an insert drops the new row.
    q.insert();
    q.fieldByName("UniqueKey")->setValue("K9");
    q.cancel();
    EXPECT_EQ(q.recordCount(), 3);
    // After the cancel the data set is neither editing nor inserting, and setting a field outside
    // those states is an error.
    EXPECT_THROW(q.fieldByName("LNAME")->setValue("X"), Error);
}

TEST_P(DataSetTest, EditReadsTheRowAgainFirst) {
    DataSet q(conn.get());
    q.setSql("SELECT * FROM People WHERE UniqueKey = :K");
    q.setParam("K", "K1");
    q.open();
    conn->execute("UPDATE People SET LNAME = 'CHANGED' WHERE UniqueKey = 'K1'");
    // The open data set still shows the row as it was read. Only edit() fetches it again, so the
    // user starts from CHANGED and not from the stale SMITH.
    EXPECT_EQ(q.fieldByName("LNAME")->asString(), "SMITH");
    q.edit();
    EXPECT_EQ(q.fieldByName("LNAME")->asString(), "CHANGED");
    q.cancel();

    conn->execute("DELETE FROM People WHERE UniqueKey = 'K1'");
    // The exception is caught by hand because its message is checked too. With the row gone, the
    // fetch inside edit() finds 0 records, and the data set must fall back to Browse and not stay
    // half in an edit.
    try {
        q.edit();
        FAIL() << "edit of a vanished row succeeded";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), "Refresh failed. Found 0 records.");
    }
    EXPECT_EQ(q.state(), DataSetState::Browse);

    // A table without a key cannot be edited (nothing to update by).
    DataSet nk(conn.get());
    conn->execute("INSERT INTO NoKey (A) VALUES ('x')");
    nk.setSql("SELECT * FROM NoKey");
    nk.open();
    EXPECT_THROW(nk.edit(), Error);
}

// What shows the row read again for an edit (an editor, a handler of it) sees the row in edit: its
// own Edit is no second one, and what it writes there is stored with the row.
TEST_P(DataSetTest, TheRowReadAgainForAnEditIsShownInEdit) {
    DataSet q(conn.get());
    q.setSql("SELECT * FROM People WHERE UniqueKey = :K");
    q.setParam("K", "K1");
    q.open();
    conn->execute("UPDATE People SET LNAME = 'CHANGED' WHERE UniqueKey = 'K1'");
    QList<DataSetState> seen;
    int edits = 0;
    q.afterEdit = [&](DataSet &) { ++edits; };
    bool written = false;
    // This handler stands in for a control that reacts to rowChanged while edit() is still
    // running. If the state were still Browse at that moment, the handler would call edit() itself
    // and afterEdit would count 2.
    QObject::connect(&q, &DataSet::rowChanged, &q, [&] {
        seen << q.state();
        if (written) return;
        // Set before the edit and the write below, so that a rowChanged they raise in turn records
        // its state and returns without writing again.
        written = true;
        if (!q.isEditing()) q.edit();
        q.fieldByName("FNAME")->setValue("SHOWN");
    });
    q.edit();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), DataSetState::Edit);
    EXPECT_EQ(edits, 1);
    q.fieldByName("AGE")->setValue(41);
    q.post();
    // One row must show three sources together: LNAME from the fetch inside edit(), FNAME written
    // by the handler during that fetch, and AGE written after edit() returned.
    const auto row = conn->rows("SELECT LNAME, FNAME, AGE FROM People WHERE UniqueKey = 'K1'").value(0);
    EXPECT_EQ(row.value(0).toString(), "CHANGED");
    EXPECT_EQ(row.value(1).toString(), "SHOWN");
    EXPECT_EQ(row.value(2).toInt(), 41);
}

TEST_P(DataSetTest, EventsCalculatedFieldsAndMasterDetail) {
    DataSet master(conn.get());
    master.setSql("SELECT UniqueKey, LNAME FROM People ORDER BY LNAME");
    // The calculated field is added before open, and the pointer is used after it, so opening must
    // keep the field object alive.
    Field *full = master.addCalculatedField("DISPLAY", FieldType::String);
    master.onCalcFields = [](DataSet &d) {
        d.fieldByName("DISPLAY")->setValue(d.fieldByName("LNAME")->asString() + "!");
    };
    QStringList log;
    // Logs the row on which each scroll ends. The check below expects adams from open, SMITH from
    // last and O'NEIL from prior; the valueAt call on row 2 adds no entry because it does not move
    // the cursor.
    master.afterScroll = [&](DataSet &d) { log << d.fieldByName("LNAME")->asString(); };
    master.open();
    EXPECT_EQ(full->asString(), "adams!");
    EXPECT_EQ(master.valueAt(2, full->index()).toString(), "SMITH!");

    DataSet detail(conn.get());
    detail.setSql("SELECT * FROM Phones WHERE OWNERKEY = :UniqueKey ORDER BY ID");
    // The detail's :UniqueKey is filled from the master's field of that name, and the detail
    // follows the master's cursor. adams (K3) owns no phone, SMITH (K1) owns two and O'NEIL (K2)
    // one, which gives the counts 0, 2 and 1.
    detail.setMaster(&master, "UniqueKey");
    detail.open();
    EXPECT_EQ(detail.recordCount(), 0);
    master.last();
    EXPECT_EQ(detail.recordCount(), 2);
    master.prior();
    EXPECT_EQ(detail.recordCount(), 1);
    EXPECT_EQ(detail.fieldByName("PHONE")->asString(), "555-0200");
    EXPECT_EQ(log, (QStringList{"adams", "SMITH", "O'NEIL"}));

    // Closing the master empties the detail without a statement: the connection may be closed.
    conn->close();
    master.close();
    EXPECT_TRUE(detail.isActive());
    EXPECT_EQ(detail.recordCount(), 0);
    conn->open();
    master.open();
    master.last();
    EXPECT_EQ(detail.recordCount(), 2);

    // A before-post handler that aborts leaves the row in edit and writes nothing.
    detail.beforePost = [](DataSet &) { throw Abort(); };
    detail.edit();
    detail.fieldByName("PHONE")->setValue("999");
    EXPECT_THROW(detail.post(), Abort);
    EXPECT_EQ(detail.state(), DataSetState::Edit);
    detail.cancel();
    EXPECT_EQ(conn->scalar("SELECT PHONE FROM Phones WHERE ID = 3").toString(), "555-0200");
}

// A statement with a parameter: on PostgreSQL its rows stay in the server's answer until a row is
// read. Rows only searched, or never looked at, must behave as rows read at once.
TEST_P(DataSetTest, RowsReadOnlyWhenAskedForBehaveAsRowsReadAtOnce) {
    DataSet q(conn.get());
    q.setSql("SELECT * FROM People WHERE UniqueKey >= :FROM ORDER BY UniqueKey");
    q.setParam("FROM", "K1");
    Field *shown = q.addCalculatedField("SHOWN", FieldType::String);
    int calculated = 0;
    q.onCalcFields = [&](DataSet &d) {
        ++calculated;
        d.fieldByName("SHOWN")->setValue(d.fieldByName("LNAME")->asString().toLower());
    };
    q.open();
    ASSERT_EQ(q.recordCount(), 3);
    // The last row first, straight from the grid's reading; the null values keep their types.
    EXPECT_EQ(q.valueAt(2, q.fieldByName("LNAME")->index()).toString(), "adams");
    EXPECT_TRUE(q.valueAt(2, q.fieldByName("DOB")->index()).isNull());
    EXPECT_EQ(q.fieldByName("DOB")->type(), FieldType::DateTime);
    EXPECT_EQ(q.fieldByName("AGE")->type(), FieldType::Integer);

    // A search by a stored value works out no calculated value; one by a calculated value does.
    calculated = 0;
    ASSERT_TRUE(q.locate("LNAME", "O'NEIL"));
    EXPECT_LE(calculated, 1);
    EXPECT_EQ(q.fieldByName("FNAME")->asString(), "MARY");
    // SHOWN is the lower-cased LNAME and exists in no table, so this search has to run
    // onCalcFields on the rows it tests.
    ASSERT_TRUE(q.locate("SHOWN", "smith"));
    EXPECT_EQ(shown->asString(), "smith");
    EXPECT_EQ(q.fieldByName("UniqueKey")->asString(), "K1");

    // An edit of a row only searched for: cancelled it shows the stored values, posted it writes
    // the right row.
    ASSERT_TRUE(q.locate("UniqueKey", "K2"));
    q.edit();
    q.fieldByName("FNAME")->setValue("MAY");
    q.cancel();
    EXPECT_EQ(q.fieldByName("FNAME")->asString(), "MARY");
    EXPECT_EQ(q.fieldByName("DOB")->asDateTime(), QDateTime(QDate(1991, 1, 2), QTime(0, 0)));
    q.edit();
    // K2 gets 32 while K1 must keep 40: the update has to use the key of the row the search found,
    // not that of the first row.
    q.fieldByName("AGE")->setValue(32);
    q.post();
    EXPECT_EQ(conn->scalar("SELECT AGE FROM People WHERE UniqueKey = 'K2'").toInt(), 32);
    EXPECT_EQ(conn->scalar("SELECT AGE FROM People WHERE UniqueKey = 'K1'").toInt(), 40);

    // A refresh finds the current row again among rows not yet read.
    ASSERT_TRUE(q.locate("UniqueKey", "K3"));
    conn->execute("UPDATE People SET FNAME = 'ANNE' WHERE UniqueKey = 'K3'");
    // K3 is the last of the three rows, so a refresh that simply reopened the set and stayed at
    // the start would show K1 here.
    q.refresh();
    EXPECT_EQ(q.fieldByName("UniqueKey")->asString(), "K3");
    EXPECT_EQ(q.fieldByName("FNAME")->asString(), "ANNE");
    q.first();
    EXPECT_DOUBLE_EQ(q.fieldByName("BOND")->asFloat(), 1500.5);
    EXPECT_TRUE(q.fieldByName("INJAIL")->asBoolean());
}

TEST_P(DataSetTest, TransactionsAndOtherDatabases) {
    DataSet q(conn.get());
    q.setSql("SELECT * FROM People");
    q.open();
    conn->startTransaction();
    // The post goes through the connection that holds the transaction, so the count rises to 4 and
    // the rollback takes it back to 3. No transaction is left after that, and the commit must
    // throw.
    q.append();
    q.fieldByName("UniqueKey")->setValue("T1");
    q.post();
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM People").toInt(), 4);
    conn->rollback();
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM People").toInt(), 3);
    EXPECT_THROW(conn->commit(), Error);

    // Handles of one database share one session: the second sees the first's open transaction.
    auto other = site->openCatalog("Scratch");
    conn->startTransaction();
    conn->execute("UPDATE People SET AGE = 1 WHERE UniqueKey = 'K1'");
    EXPECT_TRUE(other->inTransaction());
    // The uncommitted AGE of 1 is visible through the second handle because it shares the first
    // one's session. The rollback then undoes it.
    EXPECT_EQ(other->scalar("SELECT AGE FROM People WHERE UniqueKey = 'K1'").toInt(), 1);
    conn->rollback();

    // Three-part names reach another logical database from the jail connection.
    auto jail = site->open("JAIL");
    // The two spellings differ in the middle part: empty here, dbo below. The NOLOCK hint and TOP
    // 1 must work on either backend. The descending order also has to ignore case, since a
    // byte-wise one would put adams first.
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM Scratch..People (NOLOCK)").toInt(), 3);
    EXPECT_EQ(jail->scalar("SELECT TOP 1 LNAME FROM Scratch.dbo.People ORDER BY LNAME DESC").toString(),
              "SMITH");
}

TEST_P(DataSetTest, SqlAsLinesAndTableMode) {
    DataSet q(conn.get());
    q.setSqlLines({"SELECT *", "FROM People", "WHERE", "1 = 1", "ORDER BY LNAME"});
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
    QStringList lines = q.sqlLines();
    // Index 3 is the "1 = 1" line. Replacing the lines closes the data set and makes N known as a
    // parameter, so it can be given a value before the next open.
    lines[3] = "LNAME = :N";
    q.setSqlLines(lines);
    EXPECT_FALSE(q.isActive());
    EXPECT_TRUE(q.params().contains("N"));
    q.setParam("N", "smith");
    q.open();
    EXPECT_EQ(q.recordCount(), 1);

    DataSet t(conn.get());
    t.setTableName("Phones");
    // The order fields are separated by semicolons. Phone 1 comes first, as K1 sorts before K2 and
    // 1 before 2, so the edit below lands on ID 1.
    t.setOrderFields("OWNERKEY;ID");
    t.open();
    EXPECT_EQ(t.recordCount(), 3);
    EXPECT_EQ(t.fieldByName("ID")->asInteger(), 1);
    // Editing a table keyed by its primary key.
    t.edit();
    t.fieldByName("PHONE")->setValue("555-9999");
    t.post();
    EXPECT_EQ(conn->scalar("SELECT PHONE FROM Phones WHERE ID = 1").toString(), "555-9999");
    // A filter narrows the open table at once and keeps its order; an empty one shows all again.
    t.setTableFilter("ID <> 1");
    EXPECT_TRUE(t.isActive());
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_NE(t.fieldByName("ID")->asInteger(), 1);
    t.setTableFilter(QString());
    EXPECT_EQ(t.recordCount(), 3);
}

// A value bound inside a macro must survive a rewrite of the SQL lines (the search rewrites the
// line after WHERE while the list's macro carries the facility as a parameter).
TEST_P(DataSetTest, MacroParametersSurviveSqlRewrite) {
    DataSet q(conn.get());
    q.setSqlLines({"SELECT LNAME FROM People", "WHERE", "1 = 1", "&UserFilter", "ORDER BY LNAME"});
    // The macro text brings its own parameter. With 35 as the minimum age, K1 at 40 passes, K2 at
    // 31 does not, and K3's null age compares as neither, so one row is left.
    q.setMacro("UserFilter", "AND AGE >= :MINAGE");
    q.setParam("MINAGE", 35);
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    QStringList lines = q.sqlLines();
    lines[2] = "FNAME = :F1";
    // MINAGE appears in the macro's text and in none of these lines. If setSqlLines kept only the
    // parameters it finds in the lines, the value 35 would be lost here.
    q.setSqlLines(lines);
    EXPECT_EQ(q.param("MINAGE").toInt(), 35);
    q.setParam("F1", "JOHN");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("LNAME")->asString(), "SMITH");
    // The new value is set while the data set is still open and takes effect with the close and
    // open that follow.
    q.setParam("F1", "MARY");
    q.close();
    q.open();
    EXPECT_EQ(q.recordCount(), 0); // MARY is 31: the macro's bound age still filters
}

// Money read through an expression (a mask, CASE, COALESCE, a sum) keeps its cents whatever the
// first row holds: SQLite declares no type for an expression and gives a whole amount as an
// integer, a fraction as a real.
TEST_P(DataSetTest, ExpressionColumnsKeepTheCentsOfEveryRow) {
    conn->execute("INSERT INTO Bonds (ID, GRP, BOND, FLAG) VALUES (1, 'A', 1500, 1), (2, 'B', 1234.56, 1), "
                  "(3, 'C', 0.5, 1), (4, 'D', 99.99, 1), (5, 'E', NULL, 1)");
    using Amounts = std::vector<std::optional<qint64>>; // ten-thousandths; nullopt is null
    // The units are ten-thousandths: 1500 becomes 15000000, 1234.56 becomes 12345600, 0.5 becomes
    // 5000 and 99.99 becomes 999900. Whole integers make the comparisons exact, without
    // floating-point tolerance.
    const qint64 whole = 15000000, cents = 12345600, half = 5000, nines = 999900;
    // Amounts are listed in the order of each statement's rows. The mask hides ID 3, so its 0.5
    // turns into null. In the second case the null bond sorts as 0 and comes first. COALESCE turns
    // the null of ID 5 into 0, whereas SUM over group E, which holds nothing but that null, stays
    // null.
    const struct {
        const char *what, *sql;
        Amounts amounts;
    } cases[] = {
        {"a mask over a subquery, whole amount first",
         "SELECT CASE WHEN X.MASK IS NULL THEN X.BOND END AS BondAmount, COALESCE(X.MASK, X.GRP) AS GRP "
         "FROM (SELECT ID, GRP, BOND, CASE WHEN :HIDE = 1 AND ID = 3 THEN 'No Access' END AS MASK "
         "FROM Bonds (READUNCOMMITTED)) X ORDER BY X.ID",
         {whole, cents, std::nullopt, nines, std::nullopt}},
        {"CASE, null first",
         "SELECT CASE WHEN ID > 0 THEN BOND END AS B FROM Bonds ORDER BY "
         "CASE WHEN BOND IS NULL THEN 0 ELSE ID END",
         {std::nullopt, whole, cents, half, nines}},
        {"COALESCE", "SELECT COALESCE(BOND, 0) AS B FROM Bonds ORDER BY ID", {whole, cents, half, nines, 0}},
        {"a sum of amount times flag, grouped",
         "SELECT SUM(BOND * FLAG) AS B, GRP FROM Bonds GROUP BY GRP ORDER BY GRP",
         {whole, cents, half, nines, std::nullopt}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DataSet q(conn.get());
        q.setSql(c.sql);
        // HIDE occurs in the first statement alone, so it is set just where the data set has found
        // it.
        if (q.params().find("HIDE")) q.setParam("HIDE", 1);
        q.open();
        ASSERT_EQ(q.recordCount(), int(c.amounts.size()));
        const Field *f = q.field(0);
        EXPECT_TRUE(f->type() == FieldType::Float || f->type() == FieldType::Currency) << int(f->type());
        // r and the cursor advance together, so f, which reads the current row, and valueAt(r)
        // must agree. A null amount is expected to give 0 units, hence value_or(0), and isNull is
        // what tells it from a true zero.
        for (int r = 0; r < int(c.amounts.size()); ++r, q.next()) {
            const std::optional<qint64> &want = c.amounts[size_t(r)];
            EXPECT_EQ(f->isNull(), !want) << "row " << r;
            EXPECT_EQ(Money::fromVariant(f->value()).units(), want.value_or(0)) << "row " << r;
            EXPECT_EQ(Money::fromVariant(q.valueAt(r, f->index())).units(), want.value_or(0)) << "row " << r;
            EXPECT_EQ(f->asMoney().units(), want.value_or(0)) << "row " << r;
        }
        if (const Field *g = q.findField("GRP")) {
            EXPECT_EQ(g->type(), FieldType::String);
            q.first();
            // From the first row this reaches the third. In the masked case the third amount is
            // null and GRP reads "No Access"; in the grouped case the amount is present and GRP is
            // "C".
            q.moveBy(2);
            EXPECT_EQ(g->asString(), QString(c.amounts[2] ? "C" : "No Access"));
        }
    }

    // Whole numbers stay whole numbers, a null first row or not.
    DataSet n(conn.get());
    // IDs 1 and 2 give null, so the column's type cannot be taken from the first row's value. The
    // last row is ID 5.
    n.setSql("SELECT CASE WHEN ID > 2 THEN ID END AS N FROM Bonds ORDER BY ID");
    n.open();
    const FieldType t = n.fieldByName("N")->type();
    EXPECT_TRUE(t == FieldType::Integer || t == FieldType::LargeInt) << int(t);
    n.last();
    EXPECT_EQ(n.fieldByName("N")->value(), QVariant(qint64(5)));
}

// A date, a time or an amount the statement computes reads as the column it is computed from, on
// both backends: SQLite declares no type for an expression and hands a date over as the text it
// is stored as. A text that merely reads like a date stays text.
TEST_P(DataSetTest, ComputedColumnsReadAsWhatTheyAreComputedFrom) {
    const QDateTime stamp(QDate(2026, 12, 18), QTime(14, 0)), later(QDate(2027, 1, 5), QTime(9, 30, 15));
    const QDateTime day(QDate(2026, 12, 18), QTime(0, 0)), laterDay(QDate(2027, 1, 5), QTime(0, 0));
    // A time without a day is read back on 30 December 1899, the zero day of OLE and Delphi date
    // values.
    const QDateTime time(QDate(1899, 12, 30), QTime(14, 0));
    // Row 1's CODE has the same text as a stored stamp might, so only the source column can tell
    // the two apart. The fees add up to 2000, the figure in the sum cases.
    conn->execute(
        "INSERT INTO Moments (ID, CODE, VISITDAY, VISITTIME, VISITSTAMP, FEE) VALUES "
        "(1, '2026-12-18 14:00:00.000', :D1, :T1, :S1, 1500), (2, '2027-01-05', :D2, :T2, :S2, 500)",
        {{"D1", QDate(2026, 12, 18)},
         {"T1", QTime(14, 0)},
         {"S1", stamp},
         {"D2", QDate(2027, 1, 5)},
         {"T2", QTime(9, 30)},
         {"S2", later}});
    // The shown text follows the value: midnight shows the date alone, the zero day shows the time
    // alone, and other moments show both. In the subquery case the descending order puts ID 2
    // first, and only its own stamp qualifies for MIN, giving 09:30:15 on 5 January. The fee sums
    // show that the alias matters: named FEE, like the money column, the sum is Currency and reads
    // "$2,000.00", while as TOTAL it is a plain number, "2000".
    const struct {
        const char *what, *sql, *field;
        std::optional<FieldType> type; // nullopt: a plain number of either kind
        const char *shown;
        QDateTime at = {}; // the first row's moment, for a date
    } cases[] = {
        {"MIN over a date and time", "SELECT MIN(VISITSTAMP) AS V FROM Moments", "V", FieldType::DateTime,
         "12/18/2026 14:00:00", stamp},
        {"MAX over a date alone", "SELECT MAX(VISITDAY) AS V FROM Moments", "V", FieldType::DateTime,
         "01/05/2027", laterDay},
        {"CASE over a time of day",
         "SELECT CASE WHEN ID = 1 THEN VISITTIME END AS V FROM Moments ORDER BY ID", "V", FieldType::DateTime,
         "14:00:00", time},
        {"COALESCE with a server function",
         "SELECT COALESCE(VISITDAY, GETDATE()) AS V FROM Moments ORDER BY ID", "V", FieldType::DateTime,
         "12/18/2026", day},
        {"a subquery over MIN",
         "SELECT M.ID, (SELECT MIN(S.VISITSTAMP) FROM Moments S (READUNCOMMITTED) WHERE S.ID >= M.ID) "
         "ScheduledAt FROM Moments M ORDER BY M.ID DESC",
         "ScheduledAt", FieldType::DateTime, "01/05/2027 09:30:15", later},
        {"a derived table's MAX", "SELECT X.V FROM (SELECT MAX(VISITSTAMP) AS V FROM Moments) X", "V",
         FieldType::DateTime, "01/05/2027 09:30:15", later},
        {"after a star, beside NULL",
         "SELECT M.*, CASE WHEN M.ID = 0 THEN NULL ELSE M.VISITDAY END AS V FROM Moments M ORDER BY M.ID",
         "V", FieldType::DateTime, "12/18/2026", day},
        {"MIN over a code", "SELECT MIN(CODE) AS V FROM Moments", "V", FieldType::String,
         "2026-12-18 14:00:00.000"},
        {"CASE over a code", "SELECT CASE WHEN ID = 1 THEN CODE END AS V FROM Moments ORDER BY ID", "V",
         FieldType::String, "2026-12-18 14:00:00.000"},
        {"a sum named after a money column", "SELECT SUM(FEE) AS FEE FROM Moments", "FEE",
         FieldType::Currency, "$2,000.00"},
        {"MAX named after a money column", "SELECT MAX(FEE) AS FEE FROM Moments", "FEE", FieldType::Currency,
         "$1,500.00"},
        {"a sum named otherwise", "SELECT SUM(FEE) AS TOTAL FROM Moments", "TOTAL", std::nullopt, "2000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DataSet q(conn.get());
        q.setSql(c.sql);
        q.open();
        ASSERT_FALSE(q.isEmpty());
        // The column is found by name because its position varies: after M.* it follows the six
        // columns of Moments.
        const Field *f = q.fieldByName(c.field);
        if (c.type)
            EXPECT_EQ(f->type(), *c.type);
        else
            EXPECT_TRUE(f->type() == FieldType::Float || f->type() == FieldType::LargeInt) << int(f->type());
        EXPECT_EQ(f->displayText(), QString::fromUtf8(c.shown));
        // Cases without a moment leave it default-constructed, which is invalid, so texts and
        // amounts skip the date checks.
        if (c.at.isValid()) {
            EXPECT_EQ(f->asDateTime(), c.at);
            EXPECT_EQ(f->value(), QVariant(c.at));
            EXPECT_EQ(f->asString(), QString::fromUtf8(c.shown));
        }
    }
}

// Supplies the backends to the TEST_P bodies above, with backendName labelling each run.
INSTANTIATE_TEST_SUITE_P(Backends, DataSetTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

// Needs no fixture, since neither open is meant to succeed. The same Connection serves both
// attempts, so a failed open must leave it able to take a new connection string.
TEST(ConnectionErrors, NameWhatIsWrong) {
    Connection c;
    c.setConnectionString("Backend=Oracle;Initial Catalog=Jail");
    try {
        c.open();
        FAIL();
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains("Oracle")) << e.what();
    }
    c.setConnectionString("Backend=SQLite;Data Source=/nonexistent/site/Data;Initial Catalog=Jail");
    try {
        c.open();
        FAIL();
    } catch (const Error &e) {
        // The message must name the full path of the database file: the data source, then the
        // catalog name with .db added, so Jail becomes Jail.db.
        EXPECT_TRUE(e.message().contains("/nonexistent/site/Data/Jail.db")) << e.what();
    }
    EXPECT_FALSE(c.isOpen());
}
