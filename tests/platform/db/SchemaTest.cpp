/*
 * Follows a schema definition from its text to a built database. The first tests parse text into a
 * DatabaseDef and check the faults reported, the parsed fields and the column types per backend;
 * the next look definitions up in the registry, which the whole process shares. The last group
 * runs once per test backend: it builds a definition in a fresh catalog with buildSchema(), often
 * upgrades it with a higher version, and then asks the database itself about tables, rows, indexes
 * and query plans.
 */
#include "platform/db/Schema.h"
#include "SiteBuilder.h"
#include "platform/db/Connection.h"
#include "support/QtPrint.h"
#include "support/TestSite.h"
#include <gtest/gtest.h>

using db::Backend;

namespace {

// PostgreSQL answers column names in lower case unless the definition is registered.
QStringList lower(QStringList l) {
    // The list came in by value, so the caller's own list keeps its spelling.
    for (auto &x : l)
        x = x.toLower();
    return l;
}

// ---------------------------------------------------------------------------------------------
// Parser

struct BadSchema {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits, as googletest requires.
    const char *name;
    const char *text;
    int line;
    const char *fragment;
};

// googletest finds this function through the argument's type and prints the case by name instead
// of dumping the bytes of the struct.
void PrintTo(const BadSchema &c, std::ostream *os) {
    *os << c.name;
}

class SchemaParseErrorTest : public ::testing::TestWithParam<BadSchema> {};

TEST_P(SchemaParseErrorTest, NamesTheLineAndTheFault) {
    const BadSchema &c = GetParam();
    try {
        db::parseSchema(QString::fromUtf8(c.text), QStringLiteral("test.schema"));
        FAIL() << "no error for: " << c.text;
    } catch (const db::Error &e) {
        const QString m = e.message();
        EXPECT_TRUE(m.contains(QStringLiteral("test.schema, line %1:").arg(c.line))) << s(m);
        EXPECT_TRUE(m.contains(QString::fromUtf8(c.fragment), Qt::CaseInsensitive)) << s(m);
    }
}

const BadSchema badSchemas[] = {
    {"NoDatabase", "version 1\ntable T\n  A int\n", 2, "'database' must come before"},
    {"NoDatabaseAtAll", "version 1\n", 1, "'database' line is missing"},
    {"NoVersion", "database X\n", 1, "'version' line is missing"},
    {"ZeroVersion", "database X\nversion 0\n", 2, "invalid version"},
    {"TextVersion", "database X\nversion two\n", 2, "invalid version"},
    {"DatabaseTwice", "database X\ndatabase Y\nversion 1\n", 2, "given twice"},
    {"UnknownType", "database X\nversion 1\ntable T\n  A int\n  B text\n", 5, "unknown type 'text'"},
    {"VarcharWithoutSize", "database X\nversion 1\ntable T\n  A varchar\n", 4, "needs a size"},
    {"VarcharSizeZero", "database X\nversion 1\ntable T\n  A varchar(0)\n", 4, "invalid size"},
    {"IntWithSize", "database X\nversion 1\ntable T\n  A int(4)\n", 4, "takes no size"},
    {"BadIdentifier", "database X\nversion 1\ntable T\n  A-B int\n", 4, "unexpected character"},
    {"ReservedColumn", "database X\nversion 1\ntable T\n  A int\n\n  ORDER int\n", 6, "reserved word"},
    {"ReservedTable", "database X\nversion 1\ntable User\n  A int\n", 3, "reserved word"},
    {"DuplicateColumn", "database X\nversion 1\ntable T\n  A int\n  a varchar(5)\n", 5, "defined twice"},
    {"DuplicateTable", "database X\nversion 1\ntable T\n  A int\ntable t\n  B int\n", 5, "already the name"},
    {"IndexNamedLikeTable", "database X\nversion 1\ntable T\n  A int\n  index T (A)\n", 5,
     "already the name"},
    {"DuplicateIndexAcrossTables",
     "database X\nversion 1\ntable T\n  A int\n  index IX (A)\ntable U\n  B int\n  index ix (B)\n", 8,
     "already the name"},
    {"VersionTableName", "database X\nversion 1\ntable SchemaInfo\n  A int\n", 3, "already the name"},
    {"IndexUnknownColumn", "database X\nversion 1\ntable T\n  A int\n  index IX_T (A, B)\n", 5,
     "unknown column 'B'"},
    {"PrimaryKeyUnknownColumn", "database X\nversion 1\ntable T\n  A int\n  primary key (Z)\n", 5,
     "unknown column"},
    {"TwoPrimaryKeys", "database X\nversion 1\ntable T\n  A int primary key\n  primary key (A)\n", 5,
     "primary key already"},
    {"DescInPrimaryKey", "database X\nversion 1\ntable T\n  A int\n  primary key (A DESC)\n", 5,
     "only allowed in an index"},
    {"ColumnTwiceInIndex", "database X\nversion 1\ntable T\n  A int\n  index IX (A, a)\n", 5, "listed twice"},
    {"EmptyTable", "database X\nversion 1\ntable T\ntable U\n  A int\n", 3, "has no columns"},
    {"EmptyLastTable", "database X\nversion 1\ntable T\n  A int\n\ntable U\n-- nothing\n", 6,
     "has no columns"},
    {"TextDefaultOnInt", "database X\nversion 1\ntable T\n  A int default 'x'\n", 4,
     "needs a number default"},
    {"NumberDefaultOnText", "database X\nversion 1\ntable T\n  A varchar(5) default 1\n", 4,
     "needs a text default"},
    {"DefaultTooLong", "database X\nversion 1\ntable T\n  A varchar(2) default 'abc'\n", 4, "longer than 2"},
    {"BitDefaultTwo", "database X\nversion 1\ntable T\n  A bit default 2\n", 4, "0 or 1"},
    {"FractionOnInt", "database X\nversion 1\ntable T\n  A int default 1.5\n", 4, "whole number"},
    {"UnterminatedString", "database X\nversion 1\ntable T\n  A varchar(5) default 'ab\n", 4, "unterminated"},
    {"NotNullWithNullDefault", "database X\nversion 1\ntable T\n  A int not null default null\n", 4,
     "NULL default"},
    {"UnknownOption", "database X\nversion 1\ntable T\n  A int identity\n", 4, "unexpected 'identity'"},
    {"TwoAutoinc", "database X\nversion 1\ntable T\n  A autoinc\n  B autoinc\n", 3, "two autoinc"},
    {"AutoincNotKey", "database X\nversion 1\ntable T\n  A autoinc\n  B int\n  primary key (B)\n", 3,
     "must be the primary key"},
    {"ColumnBeforeTable", "database X\nversion 1\n  A int\n", 3, "expected 'database', 'version' or 'table'"},
    {"ExpressionUnknownColumn", "database X\nversion 1\ntable T\n  A int\n  index IX ((TRIM(B)))\n", 5,
     "unknown column 'B'"},
    {"ExpressionOtherFunction", "database X\nversion 1\ntable T\n  A int\n  index IX ((pg_sleep(A)))\n", 5,
     "'pg_sleep' is not allowed"},
    {"ExpressionUnclosed", "database X\nversion 1\ntable T\n  A int\n  index IX ((TRIM(A)\n", 5,
     "closing the expression"},
    {"ExpressionOtherCharacter", "database X\nversion 1\ntable T\n  A int\n  index IX ((A; B))\n", 5,
     "unexpected character ';'"},
    {"PatternOnBothBackends",
     "database X\nversion 1\ntable T\n  A varchar(5)\n  index IX ((LOWER(A)) pattern)\n", 5,
     "PostgreSQL only"},
    {"NullsOnBothBackends", "database X\nversion 1\ntable T\n  A int\n  index IX (A nulls first)\n", 5,
     "PostgreSQL only"},
    {"NullsWhere", "database X\nversion 1\ntable T\n  A int\n  index IX (A nulls middle) postgresql\n", 5,
     "expected 'first' or 'last'"},
    {"TooLongName",
     "database X\nversion 1\ntable T\n  A234567890123456789012345678901234567890123456789012345678901234 "
     "int\n",
     4, "longer than 63"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SchemaParseErrorTest, ::testing::ValuesIn(badSchemas),
                         [](const ::testing::TestParamInfo<BadSchema> &i) {
                             return std::string(i.param.name);
                         });

TEST(SchemaParse, ReadsTablesColumnsKeysAndIndexes) {
    // The text mixes upper and lower case in types and options, puts a comment behind a table name
    // and has a column called version, so that each of these is read in the place where it could
    // be mistaken.
    const db::DatabaseDef d = db::parseSchema(QStringLiteral(R"(-- comment line
database Sample
version 7
table Person                 -- trailing comment
  ID        varchar(22) not null
  LNAME     varchar(50) default 'it''s'
  AMOUNT    Money default -1.25
  ACTIVE    bit not null default 1
  NOTE      memo null
  version   int
  primary key (ID)
  index Person_Name (LNAME, ACTIVE desc)
  unique index Person_Amount (AMOUNT)
table Counter
  N autoinc
  LABEL char(3)
)"));
    EXPECT_EQ(d.name, "Sample");
    EXPECT_EQ(d.version, 7);
    ASSERT_EQ(d.tables.size(), 2);
    const db::TableDef &p = d.tables[0];
    ASSERT_EQ(p.columns.size(), 6);
    EXPECT_EQ(p.primaryKey, QStringList{"ID"});
    EXPECT_EQ(p.columns[0].type, "varchar");
    EXPECT_EQ(p.columns[0].size, 22);
    EXPECT_TRUE(p.columns[0].notNull);
    // The default stays in its SQL form, quotes and doubled apostrophe included; it is not turned
    // into the plain text it's.
    EXPECT_EQ(p.columns[1].defaultValue, "'it''s'");
    // Type names are brought to lower case, while table and column names keep the spelling of the
    // definition.
    EXPECT_EQ(p.columns[2].type, "money");
    EXPECT_EQ(p.columns[2].defaultValue, "-1.25");
    EXPECT_EQ(p.columns[3].defaultValue, "1");
    EXPECT_FALSE(p.columns[4].notNull);
    EXPECT_EQ(p.columns[5].name, "version"); // inside a table "version" is a column
    ASSERT_EQ(p.indexes.size(), 2);
    // The sort direction is kept as part of the entry's text and in upper case, so "ACTIVE desc"
    // becomes "ACTIVE DESC". Code that wants the bare column name has to take it off.
    EXPECT_EQ(p.indexes[0].columns, (QStringList{"LNAME", "ACTIVE DESC"}));
    EXPECT_FALSE(p.indexes[0].unique);
    EXPECT_TRUE(p.indexes[1].unique);
    // An autoinc column is the key of its table.
    EXPECT_EQ(d.tables[1].primaryKey, QStringList{"N"});
    // The definition says nothing of NOT NULL here; it follows from the column being the key.
    EXPECT_TRUE(d.tables[1].columns[0].notNull);
    // Lookups ignore case and return a pointer into the definition itself, so the result is valid
    // only while d lives and its lists are unchanged.
    EXPECT_EQ(d.table("person"), &d.tables[0]);
    EXPECT_EQ(p.column("lname"), &p.columns[1]);
}

// An expression entry is rebuilt from its tokens with the declared column names.
TEST(SchemaParse, IndexEntryMayBeAnExpression) {
    const db::DatabaseDef d =
        db::parseSchema("database X\nversion 1\ntable T\n  LNAME varchar(9)\n  FNAME varchar(9)\n"
                        "  index IX (lname, (trim(coalesce(lname,'') || ' o''k ' || fname)) desc, FNAME)\n");
    // Known functions come out in upper case and columns as declared, with spaces between the
    // tokens around the comma and the operators. The quoted text keeps its inner spaces and
    // doubled apostrophe, and DESC ends up outside the parentheses of the expression.
    EXPECT_EQ(d.tables[0].indexes[0].columns,
              (QStringList{"LNAME", "(TRIM(COALESCE(LNAME , '') || ' o''k ' || FNAME)) DESC", "FNAME"}));
    EXPECT_FALSE(d.tables[0].indexes[0].postgresOnly);
    const db::DatabaseDef p = db::parseSchema("database X\nversion 1\ntable T\n  LNAME varchar(9)\n"
                                              "  index IX ((lower(LNAME)) pattern) postgresql\n");
    // The word pattern is written out as PostgreSQL's operator class, whereas the word postgresql
    // leaves no trace in the entry and only sets the flag below.
    EXPECT_EQ(p.tables[0].indexes[0].columns, QStringList{"(LOWER(LNAME)) text_pattern_ops"});
    EXPECT_TRUE(p.tables[0].indexes[0].postgresOnly);
}

TEST(SchemaParse, InlinePrimaryKeyIsNotNull) {
    const db::DatabaseDef d =
        db::parseSchema("database X\nversion 1\ntable T\n  K varchar(5) primary key\n  V int\n");
    // The short form behind a column must give the same key list as a separate primary key line,
    // and it also makes the column NOT NULL.
    EXPECT_EQ(d.tables[0].primaryKey, QStringList{"K"});
    EXPECT_TRUE(d.tables[0].columns[0].notNull);
}

// ---------------------------------------------------------------------------------------------
// Column types per backend

struct TypeCase {
    const char *decl;
    const char *sqlite;
    const char *postgres;
};

TEST(SchemaColumnSql, MapsEveryTypeForBothBackends) {
    // The size does not reach PostgreSQL, where varchar, char and memo all become citext; SQLite
    // keeps it in the declaration and compares through NOCASE. An autoinc column carries its key
    // in the column text on both backends, so a separate key clause for it would be a second one.
    const TypeCase cases[] = {
        {"varchar(50)", "VARCHAR(50) COLLATE NOCASE", "citext"},
        {"char(1)", "CHAR(1) COLLATE NOCASE", "citext"},
        {"memo", "MEMO TEXT COLLATE NOCASE", "citext"},
        {"int", "INT", "integer"},
        {"smallint", "SMALLINT", "smallint"},
        {"bigint", "BIGINT", "bigint"},
        {"bit", "BIT", "smallint"},
        {"float", "FLOAT", "double precision"},
        {"money", "MONEY", "numeric(19,4)"},
        {"datetime", "DATETIME", "timestamp(3)"},
        {"blob", "BLOB", "bytea"},
        {"autoinc", "INTEGER PRIMARY KEY AUTOINCREMENT",
         "bigint generated by default as identity primary key"},
    };
    for (const auto &c : cases) {
        // Each type goes through the parser in a table of one column, so the case covers the
        // spelling used in definitions as well as the mapping.
        const db::DatabaseDef d = db::parseSchema(
            QStringLiteral("database X\nversion 1\ntable T\n  C %1\n").arg(QLatin1String(c.decl)));
        const db::ColumnDef &col = d.tables[0].columns[0];
        EXPECT_EQ(s(db::columnSql(col, Backend::SQLite)), c.sqlite) << c.decl;
        EXPECT_EQ(s(db::columnSql(col, Backend::PostgreSQL)), c.postgres) << c.decl;
    }
}

// ---------------------------------------------------------------------------------------------
// Shipped definitions and the catalogue

TEST(SchemaFiles, ShippedFilesParseAndRegister) {
    // The definitions land in the registry of the process, where the lookups below and later tests
    // find them.
    site::loadSchemas();
    QStringList names;
    for (const auto &d : db::registeredSchemas()) {
        names.append(d.name);
        EXPECT_GE(d.version, 1) << s(d.name);
    }
    // A program database without a definition would be missing from names, so adding one to the
    // list without its schema fails here.
    for (const auto &p : site::programDatabases())
        EXPECT_TRUE(names.contains(p.catalog)) << s(p.catalog);
    EXPECT_TRUE(names.contains("KvxAdmin"));

    // The lookup takes a name with the database in front and two dots between, as well as the bare
    // table name used below.
    const db::TableDef *log = db::findTableDef(QStringLiteral("Jail..JAILTRANSLOG"));
    ASSERT_NE(log, nullptr);
    const QStringList expected{"KEY1",        "KEY2",  "KEY3",        "EVENT_DATE", "EVENT_TIME",
                               "EVENT_STAMP", "EVENT", "EVENT_TABLE", "USER_ID",    "USER_KEY",
                               "NOTE1",       "NOTE2", "NOTE3",       "UNIQUEKEY"};
    QStringList actual;
    for (const auto &c : log->columns)
        actual.append(c.name);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(log->primaryKey, QStringList{"UNIQUEKEY"});
    // Case is ignored but underscores are not: the column is UNIQUEKEY, so unique_key finds
    // nothing and gives null.
    EXPECT_EQ(db::findColumnDef("JailTransLog", "unique_key"), nullptr);
    const db::ColumnDef *userId = db::findColumnDef("jailtranslog", "user_id");
    ASSERT_NE(userId, nullptr);
    EXPECT_EQ(userId->size, 25);
    EXPECT_EQ(db::declaredColumnName("event_stamp"), "EVENT_STAMP");
    // The answer has the declared spelling whatever case was asked for, and it is empty for a name
    // that no definition has.
    EXPECT_EQ(db::declaredColumnName("useinitial"), "UseInitial");
    EXPECT_EQ(db::declaredColumnName("no_such_column"), "");
}

TEST(SchemaRegistry, RegisteringAgainReplacesTheDatabase) {
    db::registerSchema(db::parseSchema("database RegTest\nversion 1\ntable RegTestA\n  Alpha_One int\n"));
    ASSERT_NE(db::findTableDef("RegTestA"), nullptr);
    // The name differs from the first one only in case and must still count as the same database.
    // The old definition goes as a whole, so its table and its column are no longer found rather
    // than merged with the new ones.
    db::registerSchema(db::parseSchema("database regtest\nversion 2\ntable RegTestB\n  Beta_Two int\n"));
    EXPECT_EQ(db::findTableDef("RegTestA"), nullptr);
    ASSERT_NE(db::findTableDef("regtestb"), nullptr);
    EXPECT_EQ(db::declaredColumnName("BETA_TWO"), "Beta_Two");
    EXPECT_EQ(db::declaredColumnName("alpha_one"), "");
    int count = 0;
    for (const auto &d : db::registeredSchemas())
        count += d.name.compare("RegTest", Qt::CaseInsensitive) == 0;
    EXPECT_EQ(count, 1);
}

// ---------------------------------------------------------------------------------------------
// Building, on each backend

class SchemaBuildTest : public ::testing::TestWithParam<Backend> {
protected:
    // Each test starts from a fresh site whose catalog has the same name as the database in def().
    // The names must agree, because buildSchema() refuses a definition of another database.
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        site->addCatalog(QStringLiteral("SchemaTest"));
        conn = site->openCatalog(QStringLiteral("SchemaTest"));
    }
    // The connection goes first, while the site it was opened on still exists.
    void TearDown() override {
        conn.reset();
        site.reset();
    }
    // The version fills %1 before the body fills %2, so a percent sign in the body is not taken
    // for a place marker.
    static db::DatabaseDef def(const char *body, int version) {
        return db::parseSchema(
            QStringLiteral("database SchemaTest\nversion %1\n%2").arg(version).arg(QLatin1String(body)));
    }
    // Leaves out the indexes that the databases make themselves for keys, named sqlite... or
    // ending in pkey. Lower case and sorting make one expected list fit both backends.
    QStringList indexNames() {
        QStringList out;
        const auto rows =
            GetParam() == Backend::SQLite
                ? conn->rows(
                      "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite%'")
                : conn->rows("SELECT indexname FROM pg_indexes WHERE schemaname = 'schematest' "
                             "AND indexname NOT LIKE '%pkey'");
        for (const auto &r : rows)
            out.append(r[0].toString().toLower());
        out.sort();
        return out;
    }
    // Counts whatever db::Error comes up as a failure, a misspelt statement included, so it proves
    // a constraint only for SQL that is otherwise valid.
    bool fails(const QString &sql, const db::Params &p = {}) {
        try {
            conn->execute(sql, p);
            return false;
        } catch (const db::Error &) {
            return true;
        }
    }
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<db::Connection> conn;
};

// The starting point of the upgrade tests; v2 holds the same columns and index and adds to them.
const char *v1 = R"(
table Person
  ID      varchar(10) not null
  LNAME   varchar(30)
  ACTIVE  bit not null default 1
  primary key (ID)
  index Person_LName (LNAME)
)";

// Compared with v1 this adds a NOT NULL column with a default, a column that may be null, a unique
// index on two columns and a second table, so one upgrade goes through each kind of addition. The
// underscore in WHEN_ keeps the name apart from the SQL keyword.
const char *v2 = R"(
table Person
  ID      varchar(10) not null
  LNAME   varchar(30)
  ACTIVE  bit not null default 1
  STATUS  varchar(5) not null default 'NEW'
  NOTE    memo
  primary key (ID)
  index Person_LName (LNAME)
  unique index Person_Status (ID, STATUS DESC)
table Visit
  N      autoinc
  ID     varchar(10)
  WHEN_  datetime
  FEE    money default 0
)";

// The program's sessions on the server start no parallel workers: they cost more to start than
// the program's short statements save.
TEST_P(SchemaBuildTest, ServerSessionsRunWithoutParallelWorkers) {
    if (GetParam() == Backend::SQLite) GTEST_SKIP() << "a server setting";
    EXPECT_EQ(conn->scalar("SELECT current_setting('max_parallel_workers_per_gather')").toString(), "0");
}

TEST_P(SchemaBuildTest, BuildsTablesKeysDefaultsAndIndexes) {
    // buildSchema() returns the version it found, not the one it built: 0 means that the database
    // had none yet.
    EXPECT_EQ(db::buildSchema(*conn, def(v2, 1)), 0);
    EXPECT_EQ(lower(conn->tableColumns("Person")), (QStringList{"id", "lname", "active", "status", "note"}));
    EXPECT_TRUE(conn->tableExists("Visit"));
    EXPECT_EQ(indexNames(), (QStringList{"person_lname", "person_status"}));
    // The name is asked for in upper case, although the definition says SchemaTest, and must still
    // match.
    EXPECT_EQ(
        conn->scalar("SELECT Version FROM SchemaInfo WHERE DatabaseName = :N", {{"N", "SCHEMATEST"}}).toInt(),
        1);

    // ACTIVE and STATUS are left out, so the values read back can only come from the column
    // defaults.
    conn->execute("INSERT INTO Person (ID, LNAME) VALUES (:ID, :L)", {{"ID", "1"}, {"L", "Doe"}});
    const auto row = conn->rows("SELECT ACTIVE, STATUS FROM Person WHERE ID = '1'");
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0][0].toInt(), 1);
    EXPECT_EQ(row[0][1].toString(), "NEW");
    EXPECT_TRUE(fails("INSERT INTO Person (ID, LNAME) VALUES ('1', 'Again')")) << "primary key";
    EXPECT_TRUE(fails("INSERT INTO Person (LNAME) VALUES ('NoKey')")) << "NOT NULL";
    // autoinc numbers rows on both backends
    conn->execute("INSERT INTO Visit (ID) VALUES ('1')");
    conn->execute("INSERT INTO Visit (ID) VALUES ('1')");
    // The distance between the two numbers is checked rather than the numbers, so the test does
    // not depend on where counting starts.
    EXPECT_EQ(conn->scalar("SELECT MAX(N) - MIN(N) FROM Visit").toInt(), 1);
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Visit WHERE FEE = 0").toInt(), 2);
}

TEST_P(SchemaBuildTest, RebuildIsAdditiveAndKeepsRows) {
    ASSERT_EQ(db::buildSchema(*conn, def(v1, 1)), 0);
    conn->execute("INSERT INTO Person (ID, LNAME, ACTIVE) VALUES ('7', 'Roe', 0)");
    // Building the same version again is allowed and answers with that version.
    EXPECT_EQ(db::buildSchema(*conn, def(v1, 1)), 1) << "same version again";

    // The answer is 1, the version before the upgrade; the repeated build at the end of the test
    // finds 2.
    EXPECT_EQ(db::buildSchema(*conn, def(v2, 2)), 1);
    EXPECT_EQ(lower(conn->tableColumns("Person")), (QStringList{"id", "lname", "active", "status", "note"}));
    const auto row = conn->rows("SELECT LNAME, ACTIVE, STATUS, NOTE FROM Person WHERE ID = '7'");
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0][0].toString(), "Roe");
    EXPECT_EQ(row[0][1].toInt(), 0);
    EXPECT_EQ(row[0][2].toString(), "NEW") << "an added NOT NULL column takes its default on old rows";
    EXPECT_TRUE(row[0][3].isNull());
    EXPECT_TRUE(conn->tableExists("Visit"));
    // Person_LName is in both definitions and must appear once, neither lost nor made twice.
    EXPECT_EQ(indexNames(), (QStringList{"person_lname", "person_status"}));
    EXPECT_EQ(db::buildSchema(*conn, def(v2, 2)), 2);
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Person").toInt(), 1);
}

// A text column declared longer than the site's is widened in place, its rows and index kept;
// a shorter declaration narrows nothing. On PostgreSQL the site's column carries a length limit
// (as varchar(n) has), which the upgrade lifts; on SQLite the table's declaration is what changes.
TEST_P(SchemaBuildTest, UpgradeWidensATextColumnAndKeepsItsRows) {
    const char *narrow = R"(
table Court
  ID      varchar(10) not null
  CITY    varchar(10)
  primary key (ID)
  index Court_City (CITY)
)";
    const char *wide = R"(
table Court
  ID      varchar(10) not null
  CITY    varchar(30)
  primary key (ID)
  index Court_City (CITY)
)";
    const bool sqlite = GetParam() == Backend::SQLite;
    ASSERT_EQ(db::buildSchema(*conn, def(narrow, 1)), 0);
    // The build makes the column citext, which has no limit, so the test puts one on by hand to
    // have something that the upgrade must lift.
    if (!sqlite) conn->execute("ALTER TABLE schematest.court ALTER COLUMN city TYPE varchar(10)");
    // Asks the database's own catalogue rather than the parsed definition. On PostgreSQL
    // format_type() writes the type with its limit, such as character varying(10), and without one
    // after the limit is gone.
    auto declaredLength = [&] {
        return sqlite
                   ? conn->scalar("SELECT type FROM pragma_table_info('Court') WHERE name = 'CITY'")
                         .toString()
                   : conn->scalar("SELECT format_type(a.atttypid, a.atttypmod) FROM pg_attribute a JOIN "
                                  "pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = "
                                  "c.relnamespace WHERE n.nspname = 'schematest' AND c.relname = 'court' AND "
                                  "a.attname = 'city'")
                         .toString();
    };
    EXPECT_EQ(declaredLength(), sqlite ? "VARCHAR(10)" : "character varying(10)");
    conn->execute("INSERT INTO Court (ID, CITY) VALUES ('1', 'SPRINGFLD')");
    const QString city = QStringLiteral("NORTH SPRINGFIELD HEIGHTS EAST");
    // The text fills the new length exactly, so a widening to anything less than 30 would show on
    // PostgreSQL, and it is far beyond the old 10.
    ASSERT_EQ(city.size(), 30);
    if (!sqlite) {
        // Only PostgreSQL is asked, because SQLite does not enforce the length in a declaration
        // and would take the text.
        EXPECT_TRUE(fails("INSERT INTO Court (ID, CITY) VALUES ('2', :C)", {{"C", city}}));
    }

    EXPECT_EQ(db::buildSchema(*conn, def(wide, 2)), 1);
    EXPECT_EQ(declaredLength(), sqlite ? "VARCHAR(30)" : "citext");
    conn->execute("INSERT INTO Court (ID, CITY) VALUES ('2', :C)", {{"C", city}});
    EXPECT_EQ(conn->scalar("SELECT CITY FROM Court WHERE ID = '2'").toString(), city);
    EXPECT_EQ(conn->scalar("SELECT CITY FROM Court WHERE ID = '1'").toString(), "SPRINGFLD");
    // On PostgreSQL this needs the change to citext, since a varchar column would tell the two
    // spellings apart.
    EXPECT_EQ(conn->scalar("SELECT ID FROM Court WHERE CITY = 'springfld'").toString(), "1")
        << "texts still compare without regard to case";
    EXPECT_EQ(indexNames(), QStringList{"court_city"});
    EXPECT_TRUE(fails("INSERT INTO Court (ID, CITY) VALUES ('1', 'AGAIN')")) << "primary key";
    if (sqlite) {
        // SQLite goes through its tables and indexes here and answers "ok" when they agree, which
        // matters after the declaration of a table that has rows was changed.
        EXPECT_EQ(conn->scalar("PRAGMA integrity_check").toString(), "ok");
    }

    // The shorter length comes with the higher version 3, so it is accepted as an upgrade and not
    // refused as an older definition. It must then leave both the column and the 30-character text
    // alone.
    EXPECT_EQ(db::buildSchema(*conn, def(narrow, 3)), 2);
    EXPECT_EQ(conn->scalar("SELECT CITY FROM Court WHERE ID = '2'").toString(), city) << "nothing narrows";
    EXPECT_EQ(declaredLength(), sqlite ? "VARCHAR(30)" : "citext");
}

// The list sorts by a computed name and stops at its limit: the index on that expression must
// hand the rows over in order. An index added to a table that has rows gets the table analysed,
// so that the planner weighs it with the others.
TEST_P(SchemaBuildTest, ExpressionIndexServesTheOrderAndAnUpgradeAnalysesItsTable) {
    const char *withName = R"(
table Person
  ID      varchar(10) not null
  LNAME   varchar(30)
  FNAME   varchar(30)
  primary key (ID)
)";
    // The expression must match the one in the query below, or the planner cannot use the index
    // for it. ID as second entry settles the order of equal names, as the ORDER BY does.
    const char *withIndex = R"(
table Person
  ID      varchar(10) not null
  LNAME   varchar(30)
  FNAME   varchar(30)
  primary key (ID)
  index Person_FullName ((TRIM(COALESCE(TRIM(LNAME),'') || ' ' || COALESCE(TRIM(FNAME),''))), ID)
)";
    ASSERT_EQ(db::buildSchema(*conn, def(withName, 1)), 0);
    // Stray spaces and a missing first name try out the expression: " Doe" and "Jon " give "Doe
    // Jon", and "Doe" with a null gives "Doe" because the outer TRIM drops the blank that joins
    // them. The null pointer is turned into a null value before it is bound.
    const char *names[][2] = {{"Roe", "Ann"}, {" Doe", "Jon "}, {"Doe", nullptr}, {"Abel", "Zed"}};
    int id = 0;
    for (const auto &n : names)
        conn->execute(
            "INSERT INTO Person (ID, LNAME, FNAME) VALUES (:ID, :L, :F)",
            {{"ID", QString::number(++id)}, {"L", n[0]}, {"F", n[1] ? QVariant(n[1]) : QVariant()}});
    ASSERT_EQ(db::buildSchema(*conn, def(withIndex, 2)), 1);

    // The sort goes by the alias of an outer query, so the planner has to see through the subquery
    // to the indexed expression.
    const QString list = QStringLiteral("SELECT * FROM (SELECT ID, TRIM(COALESCE(TRIM(LNAME),'') || ' ' || "
                                        "COALESCE(TRIM(FNAME),'')) AS FullName "
                                        "FROM Person) P ORDER BY FullName, ID");
    QStringList order;
    for (const auto &r : conn->rows(list))
        order << r[1].toString();
    EXPECT_EQ(order, (QStringList{"Abel Zed", "Doe", "Doe Jon", "Roe Ann"}));

    if (GetParam() == Backend::SQLite) {
        // sqlite_stat1 is filled by ANALYZE, so a row for the index shows that the upgrade
        // analysed the table after making it.
        EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM sqlite_stat1 WHERE idx = 'Person_FullName'").toInt(), 1);
        QString plan;
        // The readable step is the last column of SQLite's plan rows; PostgreSQL's plan has just
        // one column, so the same code serves below.
        for (const auto &r : conn->rows("EXPLAIN QUERY PLAN " + list + " LIMIT 2"))
            plan += r.last().toString() + '\n';
        EXPECT_TRUE(plan.contains("Person_FullName")) << s(plan);
        // SQLite names a temporary b-tree in the plan when it has to sort the rows itself, and a
        // sort would read the whole table before LIMIT could stop it.
        EXPECT_FALSE(plan.contains("TEMP B-TREE")) << s(plan);
    } else {
        // last_analyze is set by an explicit ANALYZE; runs by the autovacuum daemon are recorded
        // in another column and cannot satisfy this check.
        EXPECT_FALSE(
            conn->scalar("SELECT last_analyze FROM pg_stat_user_tables WHERE schemaname = 'schematest' "
                         "AND relname = 'person'")
                .isNull());
        // With four rows a sequential scan is cheaper than an index, so it is discouraged to let
        // the plan show whether the index can serve the order. The setting lasts for this session,
        // which ends with the test.
        conn->execute("SET enable_seqscan = off");
        QString plan;
        for (const auto &r : conn->rows("EXPLAIN " + list + " LIMIT 2"))
            plan += r.last().toString() + '\n';
        EXPECT_TRUE(plan.contains("person_fullname")) << s(plan);
        EXPECT_FALSE(plan.contains("Sort")) << s(plan);
    }
}

// A list sorted with its empty values first (last when descending) reads one facility's rows in
// that order from an index on both backends: SQLite's plain index orders them so, PostgreSQL's
// twin with "nulls first" does.
TEST_P(SchemaBuildTest, EmptyValuesFirstOrderIsServedByAnIndexOnBothBackends) {
    ASSERT_EQ(db::buildSchema(*conn, def(R"(
table Booking
  ID      varchar(10) not null
  FAC     varchar(10)
  BDATE   datetime
  primary key (ID)
  index Booking_FacDate (FAC, BDATE, ID)
  index Booking_FacDateNulls (FAC, BDATE nulls first, ID nulls first) postgresql
)",
                                         1)),
              0);
    // The second index is marked postgresql, so SQLite must not have it.
    EXPECT_EQ(indexNames(), GetParam() == Backend::SQLite
                                ? QStringList{"booking_facdate"}
                                : (QStringList{"booking_facdate", "booking_facdatenulls"}));
    const QDateTime day(QDate(2024, 3, 5), QTime(0, 0));
    // Facility A has a date, an empty one and the day before, in an order that matches neither
    // sorting. The row of facility B must not turn up.
    const struct {
        const char *id, *fac;
        QVariant date;
    } rows[] = {{"1", "A", day}, {"2", "A", QVariant()}, {"3", "A", day.addDays(-1)}, {"4", "B", QVariant()}};
    for (const auto &r : rows)
        conn->execute("INSERT INTO Booking (ID, FAC, BDATE) VALUES (:I, :F, :D)",
                      {{"I", r.id}, {"F", r.fac}, {"D", r.date}});
    // The second order is the exact reverse of the first, nulls included, so one index can serve
    // both, read forwards or backwards: 2 3 1 and 1 3 2.
    const char *orders[][2] = {{"BDATE NULLS FIRST, ID NULLS FIRST", "2 3 1"},
                               {"BDATE DESC NULLS LAST, ID DESC NULLS LAST", "1 3 2"}};
    // As few rows as these would otherwise be read without an index. It is set before the loop and
    // holds for both orders.
    if (GetParam() == Backend::PostgreSQL) conn->execute("SET enable_seqscan = off");
    for (const auto &[order, ids] : orders) {
        const QString list = QStringLiteral("SELECT ID FROM Booking WHERE FAC = 'A' ORDER BY ") + order;
        QStringList found;
        for (const auto &r : conn->rows(list))
            found << r[0].toString();
        EXPECT_EQ(found.join(' '), ids) << order;
        QString plan;
        for (const auto &r : conn->rows((GetParam() == Backend::SQLite ? "EXPLAIN QUERY PLAN " : "EXPLAIN ") +
                                        list + " LIMIT 2"))
            plan += r.last().toString() + '\n';
        EXPECT_TRUE(plan.contains(GetParam() == Backend::SQLite ? "Booking_FacDate" : "booking_facdatenulls"))
            << order << s(plan);
        // Either phrase in the plan would mean a separate sort step: TEMP B-TREE is SQLite's
        // wording and Sort is PostgreSQL's.
        EXPECT_FALSE(plan.contains("TEMP B-TREE") || plan.contains("Sort")) << order << s(plan);
    }
}

// A prefix search matches without regard to case on both backends; on PostgreSQL it is served by
// the index on the lower-cased column, which SQLite does not get.
TEST_P(SchemaBuildTest, PrefixSearchUsesThePatternIndexOnPostgreSQL) {
    ASSERT_EQ(db::buildSchema(*conn, def(R"(
table Person
  ID      varchar(10) not null
  LNAME   varchar(30)
  primary key (ID)
  index Person_LNameLike ((LOWER(LNAME)) pattern) postgresql
)",
                                         1)),
              0);
    int id = 0;
    // The first three names start with mcdon in different cases. Mac stops short of the prefix,
    // and Donald contains only its end, so a search that ignored where the match starts would find
    // it too.
    for (const char *n : {"McDonald", "MCDONALD", "mcdonnell", "Mac", "Donald"})
        conn->execute("INSERT INTO Person (ID, LNAME) VALUES (:ID, :L)",
                      {{"ID", QString::number(++id)}, {"L", n}});
    const QString search = QStringLiteral("SELECT ID FROM Person WHERE (LNAME LIKE :P) ORDER BY ID");
    QStringList found;
    for (const auto &r : conn->rows(search, {{"P", "mcDON%"}}))
        found << r[0].toString();
    EXPECT_EQ(found, (QStringList{"1", "2", "3"}));

    if (GetParam() == Backend::SQLite) {
        // The build leaves the index out without an error, and the search above has already shown
        // that SQLite finds the rows without it.
        EXPECT_EQ(indexNames(), QStringList{});
    } else {
        EXPECT_EQ(indexNames(), QStringList{"person_lnamelike"});
        conn->execute("SET enable_seqscan = off");
        QString plan;
        // The pattern stands in the statement instead of a parameter, so the planner knows its
        // fixed beginning and can turn it into a range of the index.
        for (const auto &r : conn->rows("EXPLAIN SELECT ID FROM Person WHERE (LNAME LIKE 'mcDON%')"))
            plan += r.last().toString() + '\n';
        EXPECT_TRUE(plan.contains("person_lnamelike")) << s(plan);
        // This operator compares text byte by byte and forms the lower bound of the range. A plan
        // that names the index without it could still be reading all of its entries.
        EXPECT_TRUE(plan.contains("~>=~")) << "a prefix range, not a scan of the whole index: " << s(plan);
    }
}

TEST_P(SchemaBuildTest, RefusesAnOlderDefinitionAndWritesNothing) {
    // The same definition as elsewhere but built as version 3, so that the version 2 below is
    // older than the database.
    ASSERT_EQ(db::buildSchema(*conn, def(v1, 3)), 0);
    const char *older = R"(
table Person
  ID      varchar(10) not null
  primary key (ID)
table OnlyInOld
  X int
)";
    try {
        db::buildSchema(*conn, def(older, 2));
        FAIL() << "an older definition was built";
    } catch (const db::Error &e) {
        // The message has to name both versions, the one in the database and the one in the
        // definition.
        EXPECT_TRUE(e.message().contains("version 3")) << s(e.message());
        EXPECT_TRUE(e.message().contains("version 2")) << s(e.message());
    }
    // This table exists in the older definition alone, so finding it would mean that something was
    // written before the refusal.
    EXPECT_FALSE(conn->tableExists("OnlyInOld"));
    EXPECT_EQ(conn->scalar("SELECT Version FROM SchemaInfo").toInt(), 3);
}

TEST_P(SchemaBuildTest, AFailedUpgradeLeavesTheDatabaseAsItWas) {
    ASSERT_EQ(db::buildSchema(*conn, def(v1, 1)), 0);
    // The row is what makes the upgrade impossible: with no default there is no value that MUST
    // could take on it.
    conn->execute("INSERT INTO Person (ID) VALUES ('1')");
    // A NOT NULL column without a default cannot be added to rows that exist; the table listed
    // before it must not stay behind either.
    const char *bad = R"(
table Earlier
  X int
table Person
  ID      varchar(10) not null
  LNAME   varchar(30)
  ACTIVE  bit not null default 1
  MUST    int not null
  primary key (ID)
)";
    try {
        db::buildSchema(*conn, def(bad, 2));
        FAIL() << "a NOT NULL column without default was accepted";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains("Person.MUST")) << s(e.message());
    }
    // The failed build must close its own transaction, or the following statements would run
    // inside it and the checks below would see its unfinished state.
    EXPECT_FALSE(conn->inTransaction());
    // Earlier comes first in the definition, so it shows whether the work done before the fault on
    // Person is taken back as well.
    EXPECT_FALSE(conn->tableExists("Earlier"));
    EXPECT_EQ(lower(conn->tableColumns("Person")), (QStringList{"id", "lname", "active"}));
    EXPECT_EQ(conn->scalar("SELECT Version FROM SchemaInfo").toInt(), 1);
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Person").toInt(), 1);
}

TEST_P(SchemaBuildTest, RefusesADefinitionOfAnotherDatabase) {
    // The connection is to JAIL while the definition names SchemaTest, so the build has to throw
    // and leave the tables of JAIL as they are.
    auto jail = site->open("JAIL");
    EXPECT_THROW(db::buildSchema(*jail, def(v1, 1)), db::Error);
    EXPECT_FALSE(jail->tableExists("Person"));
}

// Texts compare without regard to case on both backends, as the old server's collation did.
TEST_P(SchemaBuildTest, TextComparesWithoutRegardToCase) {
    ASSERT_EQ(db::buildSchema(*conn, def(R"(
table Name
  K      varchar(10) primary key
  LNAME  varchar(30)
  CODE   char(2)
  NOTE   memo
)",
                                         1)),
              0);
    // The stored spellings mix cases within and between rows, so a search that heeded case would
    // miss the values used below.
    const char *rows[][4] = {
        {"a1", "Smith", "Ab", "Hello World"}, {"a2", "brown", "cd", "other"}, {"a3", "ADAMS", "EF", "x"}};
    for (const auto &r : rows)
        conn->execute("INSERT INTO Name (K, LNAME, CODE, NOTE) VALUES (:K, :L, :C, :N)",
                      {{"K", r[0]}, {"L", r[1]}, {"C", r[2]}, {"N", r[3]}});

    struct Query {
        const char *sql;
        const char *value;
        const char *expected;
    };
    // The parameter stands on either side of the equals sign, in LIKE, in IN and against the key,
    // since each could be compared by other rules than a plain column = value.
    const Query queries[] = {
        {"SELECT K FROM Name WHERE LNAME = :V", "SMITH", "a1"},
        {"SELECT K FROM Name WHERE :V = LNAME", "smith", "a1"},
        {"SELECT K FROM Name WHERE CODE = :V", "aB", "a1"},
        {"SELECT K FROM Name WHERE LNAME LIKE :V", "smi%", "a1"},
        {"SELECT K FROM Name WHERE LNAME LIKE :V", "BR%", "a2"},
        {"SELECT K FROM Name WHERE NOTE LIKE :V", "%WORLD%", "a1"},
        {"SELECT K FROM Name WHERE LNAME IN (:V)", "adams", "a3"},
        {"SELECT K FROM Name WHERE K = :V", "A2", "a2"},
    };
    for (const auto &q : queries) {
        const auto r = conn->rows(QString::fromLatin1(q.sql), {{"V", q.value}});
        // A comparison that heeds case would find no row here. ASSERT stops the test before r[0]
        // is read from an empty result.
        ASSERT_EQ(r.size(), 1) << q.sql << " with " << q.value;
        EXPECT_EQ(r[0][0].toString(), q.expected) << q.sql << " with " << q.value;
    }
    QStringList order;
    for (const auto &r : conn->rows("SELECT LNAME FROM Name ORDER BY LNAME"))
        order.append(r[0].toString());
    // Sorting by character codes would put Smith before brown, because capitals come before small
    // letters there.
    EXPECT_EQ(order, (QStringList{"ADAMS", "brown", "Smith"}));
    EXPECT_TRUE(fails("INSERT INTO Name (K) VALUES ('A1')"))
        << "keys differing only in case are the same key";
}

TEST_P(SchemaBuildTest, ShippedConnectLibLooksUpProgramIdsWithoutRegardToCase) {
    auto admin = site->openCatalog("KvxAdmin");
    // The search ignores case, but the value that comes back keeps its stored spelling,
    // UserAccess.
    EXPECT_EQ(admin->scalar("SELECT ProgramID FROM ConnectLib WHERE ProgramID = :P", {{"P", "useraccess"}})
                  .toString(),
              "UserAccess");
    EXPECT_EQ(admin->scalar("SELECT COUNT(*) FROM ConnectLib WHERE ProgramID = :P", {{"P", "jail"}}).toInt(),
              1);
}

// Runs each TEST_P above once for every backend that the test set-up offers, with the backend's
// name in the test name.
INSTANTIATE_TEST_SUITE_P(Backends, SchemaBuildTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
