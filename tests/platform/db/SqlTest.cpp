/*
 * Checks the functions that turn server-style SQL into what SQLite and PostgreSQL accept, and the
 * helpers that read table references, expand macros, swap the ORDER BY and type expression
 * columns. Several tests loop over a table of inputs and expected results and stream the input
 * into the failure message, so that a failing row can be found. The SQL texts are compared to the
 * character, spacing included. Only the last test opens a database, in memory, because there
 * SQLite itself has to report the declared types.
 */
#include "platform/db/Sql.h"
#include "QtPrint.h"
#include "platform/db/Dialect.h"
#include "platform/db/ExpressionSource.h"
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sqlite3.h>

using db::Backend;

namespace {

// The input is translated once per backend. Where the two expected texts differ, the cause is the
// schema name, lower-cased for PostgreSQL, the form of LIKE, or = ANY, which SQLite gets as IN.
struct Case {
    const char *in;
    const char *sqlite;
    const char *postgres;
};

// The server spellings statements use everywhere, and what each backend receives.
const Case kCases[] = {
    {"SELECT * FROM TARVEX (READUNCOMMITTED) WHERE BOOKNO = :BOOKNO", "SELECT * FROM TARVEX WHERE BOOKNO = ?",
     "SELECT * FROM TARVEX WHERE BOOKNO = ?"},
    {"SELECT * FROM [dbo].[TARVEX] WITH (NOLOCK)", "SELECT * FROM TARVEX", "SELECT * FROM TARVEX"},
    {"SELECT COUNT(*) FROM MNI..MNI (NOLOCK, READPAST)", "SELECT COUNT(*) FROM MNI.MNI",
     "SELECT COUNT(*) FROM mni.MNI"},
    {"SELECT m.LNAME FROM MNI..MNI m (NOLOCK, READPAST)", "SELECT m.LNAME FROM MNI.MNI m",
     "SELECT m.LNAME FROM mni.MNI m"},
    // a column list after the table is no function call
    {"INSERT INTO MBI..MBI (NAME, UNIQUEKEY) VALUES (:N, :K)",
     "INSERT INTO MBI.MBI (NAME, UNIQUEKEY) VALUES (?, ?)",
     "INSERT INTO mbi.MBI (NAME, UNIQUEKEY) VALUES (?, ?)"},
    {"INSERT INTO MBI.dbo.MBI(NAME) VALUES (:N)", "INSERT INTO MBI.MBI(NAME) VALUES (?)",
     "INSERT INTO mbi.MBI(NAME) VALUES (?)"},
    {"SELECT * FROM Cfg.dbo.CfgReports", "SELECT * FROM Cfg.CfgReports", "SELECT * FROM cfg.CfgReports"},
    {"SELECT * FROM Jail.dbo.TARVEX", "SELECT * FROM TARVEX", "SELECT * FROM TARVEX"},
    {"SELECT dbo.JustTheDate(BOOKDATE), Jail.dbo.fnkvx_X(a, b) FROM T",
     "SELECT JustTheDate(BOOKDATE), fnkvx_X(a, b) FROM T",
     "SELECT JustTheDate(BOOKDATE), fnkvx_X(a, b) FROM T"},
    {"SELECT KvxAdmin.dbo.fnkvx_GetUniqueID(NEWID())", "SELECT fnkvx_GetUniqueID(NEWID())",
     "SELECT fnkvx_GetUniqueID(NEWID())"},
    {"SELECT TOP 1000 LNAME FROM T ORDER BY LNAME", "SELECT LNAME FROM T ORDER BY LNAME LIMIT 1000",
     "SELECT LNAME FROM T ORDER BY LNAME LIMIT 1000"},
    {"SELECT A, (SELECT TOP 1 B FROM U ORDER BY B) FROM T;",
     "SELECT A, (SELECT B FROM U ORDER BY B LIMIT 1) FROM T;",
     "SELECT A, (SELECT B FROM U ORDER BY B LIMIT 1) FROM T;"},
    {"SELECT ISNULL(A, '') FROM T", "SELECT COALESCE(A, '') FROM T", "SELECT COALESCE(A, '') FROM T"},
    // literals, comments and tag comments are never touched
    {"/* 000042-000000 */ SELECT ':X [a] (NOLOCK) dbo.f(' FROM T -- :Y",
     "/* 000042-000000 */ SELECT ':X [a] (NOLOCK) dbo.f(' FROM T -- :Y",
     "/* 000042-000000 */ SELECT ':X [a] (NOLOCK) dbo.f(' FROM T -- :Y"},
    // patterns match without regard to case on both; SQLite has no "= ANY (subquery)"
    // (PostgreSQL: a plain column against one value is compared lower-cased, which an index on
    // the lower-cased column serves; any other operand stays ILIKE)
    {"SELECT A FROM T WHERE A LIKE :A AND B NOT like 'x%'",
     "SELECT A FROM T WHERE A LIKE ? AND B NOT like 'x%'",
     "SELECT A FROM T WHERE lower(A) LIKE lower(?) AND B NOT ILIKE 'x%'"},
    {"SELECT A FROM T WHERE ((t.LName LIKE :P)) OR NOT FName LIKE 'J%' ORDER BY A",
     "SELECT A FROM T WHERE ((t.LName LIKE ?)) OR NOT FName LIKE 'J%' ORDER BY A",
     "SELECT A FROM T WHERE ((lower(t.LName) LIKE lower(?))) OR NOT lower(FName) LIKE lower('J%') ORDER BY "
     "A"},
    {"SELECT A FROM T WHERE A || B LIKE :P AND UPPER(A) LIKE :P AND A LIKE :P || '%' AND A LIKE :P ESCAPE "
     "'X'",
     "SELECT A FROM T WHERE A || B LIKE ? AND UPPER(A) LIKE ? AND A LIKE ? || '%' AND A LIKE ? ESCAPE 'X'",
     "SELECT A FROM T WHERE A || B ILIKE ? AND UPPER(A) ILIKE ? AND A ILIKE ? || '%' AND A ILIKE ? ESCAPE "
     "'X'"},
    // an escape character that lower() leaves alone keeps the lower-cased form
    {"SELECT A FROM T WHERE (A LIKE :P ESCAPE '!') AND B LIKE 'x!_%' ESCAPE '!' ORDER BY A",
     "SELECT A FROM T WHERE (A LIKE ? ESCAPE '!') AND B LIKE 'x!_%' ESCAPE '!' ORDER BY A",
     "SELECT A FROM T WHERE (lower(A) LIKE lower(?) ESCAPE '!') AND lower(B) LIKE lower('x!_%') ESCAPE '!' "
     "ORDER "
     "BY A"},
    {"SELECT A FROM T WHERE (/*MNI_AKA*/KORVID = ANY (SELECT KORVID FROM MNI.DBO.MNI_AKA WHERE X = 1))",
     "SELECT A FROM T WHERE (/*MNI_AKA*/KORVID IN (SELECT KORVID FROM MNI.MNI_AKA WHERE X = 1))",
     "SELECT A FROM T WHERE (/*MNI_AKA*/KORVID = ANY (SELECT KORVID FROM mni.MNI_AKA WHERE X = 1))"},
    {"SELECT COUNT(*) FROM T WHERE A = :A AND B = :a", "SELECT COUNT(*) FROM T WHERE A = ? AND B = ?",
     "SELECT COUNT(*) FROM T WHERE A = ? AND B = ?"},
};

} // namespace

TEST(SqlTranslate, MapsTheServerSpellings) {
    for (const Case &c : kCases) {
        // Jail is the home database, so its prefix drops out of Jail.dbo.TARVEX, while MNI..MNI
        // keeps its database as a schema. TOP moves to the end of its own SELECT as LIMIT: in a
        // subselect that is just before the closing bracket.
        EXPECT_EQ(db::translateSql(c.in, Backend::SQLite, "Jail").text, QString(c.sqlite)) << c.in;
        // A pattern with ESCAPE 'X' must stay with ILIKE: lower() would turn the X in the pattern
        // into x, and it would no longer act as the escape character. '!' is the same in lower
        // case, so it can take the lower() form.
        EXPECT_EQ(db::translateSql(c.in, Backend::PostgreSQL, "Jail").text, QString(c.postgres)) << c.in;
    }
}

TEST(SqlTranslate, CollectsParametersAndDatabases) {
    const auto t = db::translateSql("SELECT * FROM MNI..MNI WHERE KORVID = :korvid OR X = :KORVID OR Y = :b",
                                    Backend::SQLite, "Jail");
    // There is one entry per placeholder, upper-cased and in statement order, so KORVID appears
    // twice: the placeholders are positional and each needs its own value.
    EXPECT_EQ(t.paramNames, (QStringList{"KORVID", "KORVID", "B"}));
    EXPECT_EQ(t.databases, QStringList{"MNI"});
    // Here a name counts once, so :a adds nothing after :A. The colons in the quoted '::x' and in
    // the cast x::int start no parameter.
    EXPECT_EQ(db::parameterNames("SELECT :A, :b, :a, '::x', x::int"), (QStringList{"A", "B"}));
}

// A unit of work's SQLite connection reaches a logical database as an attached schema: where a
// statement names a table, the database's own tables get its prefix, and nothing else does.
TEST(SqlTranslate, QualifiesTheOwnTablesWhereAStatementNamesATable) {
    const QSet<QString> own{"tarvex", "tvxcase"};
    // Position decides what is a table: in the UPDATE case the first TARVEX gets the prefix, the
    // column TARVEX behind SET stays bare, and both tables in the subselect are prefixed again.
    // OTHER is not in the set, so it stays as written. The set holds lower-case names, yet they
    // match the upper-case spelling of the statements.
    struct {
        const char *in, *out;
    } cases[] = {
        {"SELECT TARVEX.BOOKNO, c.X FROM TARVEX (NOLOCK) JOIN TVXCASE c ON c.BOOKNO = TARVEX.BOOKNO, OTHER "
         "o, "
         "dbo.TVXCASE d WHERE TARVEX = 1",
         "SELECT TARVEX.BOOKNO, c.X FROM Jail.TARVEX JOIN Jail.TVXCASE c ON c.BOOKNO = TARVEX.BOOKNO, OTHER "
         "o, "
         "Jail.TVXCASE d WHERE TARVEX = 1"},
        {"UPDATE TARVEX SET TARVEX = 1, TVXCASE = (SELECT COUNT(*) FROM TVXCASE, TARVEX)",
         "UPDATE Jail.TARVEX SET TARVEX = 1, TVXCASE = (SELECT COUNT(*) FROM Jail.TVXCASE, Jail.TARVEX)"},
        {"INSERT INTO TVXCASE (BOOKNO) SELECT BOOKNO FROM Jail..TARVEX WHERE X IN (SELECT Y FROM MNI..MNI)",
         "INSERT INTO Jail.TVXCASE (BOOKNO) SELECT BOOKNO FROM Jail.TARVEX WHERE X IN (SELECT Y FROM "
         "MNI.MNI)"},
        {"DELETE FROM [TVXCASE] WHERE BOOKNO = :B", "DELETE FROM Jail.TVXCASE WHERE BOOKNO = ?"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(db::translateSql(c.in, db::dialectOf(Backend::SQLite), "Jail", "Jail", &own).text,
                  QString(c.out))
            << c.in;
}

TEST(SqlText, TableReferencesNameTheirDatabase) {
    // A leading dbo is a schema, so dbo.TARVEX falls back to the default database Jail. A leading
    // Cfg is the database, whether or not dbo follows it.
    struct {
        const char *name, *database, *table;
    } cases[] = {{"TARVEX", "Jail", "TARVEX"},
                 {"dbo.TARVEX", "Jail", "TARVEX"},
                 {"[TARVEX]", "Jail", "TARVEX"},
                 {"Jail..TARVEX", "Jail", "TARVEX"},
                 {"Cfg..CFGAGNCY", "Cfg", "CFGAGNCY"},
                 {"Cfg.dbo.CFGAGNCY", "Cfg", "CFGAGNCY"},
                 {"[Cfg].[dbo].[CFGAGNCY]", "Cfg", "CFGAGNCY"},
                 {"Cfg.CFGAGNCY", "Cfg", "CFGAGNCY"}};
    for (const auto &c : cases) {
        const db::TableRef r = db::tableReference(c.name, "Jail");
        EXPECT_EQ(r.database, QString(c.database)) << c.name;
        EXPECT_EQ(r.table, QString(c.table)) << c.name;
    }
    EXPECT_EQ(db::updateTableReferenceOf("SELECT a FROM [Jail].[dbo].[TARVEX] t (NOLOCK) JOIN X ON 1=1"),
              QString("Jail.dbo.TARVEX"));
    // The FROM U inside the select list's brackets is passed over in favour of the outer FROM. The
    // qualifiers are kept, and the empty schema stays as two dots.
    EXPECT_EQ(db::updateTableReferenceOf("SELECT (SELECT b FROM U) FROM MNI..MNI_Phone"),
              QString("MNI..MNI_Phone"));
}

TEST(SqlText, MacrosUpdateTableAndOrderBy) {
    // Names are looked up without regard to case, so &TableName finds tablename. &Fields has no
    // value and becomes nothing, which leaves two spaces before FROM; quoted text keeps its
    // ampersands.
    EXPECT_EQ(db::expandMacros("SELECT &Fields FROM &TableName WHERE &Where AND '&Lit' = 'a & b'",
                               {{"tablename", "TVXHISTO"}, {"WHERE", "1 = 1"}}),
              QString("SELECT  FROM TVXHISTO WHERE 1 = 1 AND '&Lit' = 'a & b'"));

    EXPECT_EQ(db::updateTableOf("SELECT a FROM [Jail].[dbo].[TARVEX] t (NOLOCK) JOIN X ON 1=1"),
              QString("TARVEX"));
    EXPECT_EQ(db::updateTableOf("SELECT (SELECT b FROM U) FROM MNI..MNI_Phone"), QString("MNI_Phone"));
    EXPECT_EQ(db::updateTableOf("UPDATE SharedIni SET X = 1"), QString("SharedIni"));

    // The inner ORDER BY B must survive: only the outer clause is read, replaced or removed. The
    // semicolon is no part of the clause, so a new order goes in before it.
    const QString sql =
        "SELECT A, (SELECT B FROM U ORDER BY B) FROM T\nWHERE 1 = 1\nORDER BY LNAME, FNAME DESC;";
    EXPECT_EQ(db::orderByOf(sql), QString("LNAME, FNAME DESC"));
    EXPECT_EQ(db::withOrderBy(sql, "BOOKDATE DESC"),
              QString("SELECT A, (SELECT B FROM U ORDER BY B) FROM T\nWHERE 1 = 1\nBOOKDATE DESC;")
                  .replace("BOOKDATE", "ORDER BY BOOKDATE"));
    EXPECT_EQ(db::withOrderBy("SELECT * FROM T", "A"), QString("SELECT * FROM T\nORDER BY A"));
    // An empty order takes out the clause along with the line break before it.
    EXPECT_EQ(db::withOrderBy(sql, ""),
              QString("SELECT A, (SELECT B FROM U ORDER BY B) FROM T\nWHERE 1 = 1;"));
    EXPECT_EQ(db::quoted("O'NEIL"), QString("'O''NEIL'"));
}

// An expression column is typed by what it takes its values from, as SQLite declares each operand
// put in the expression's place: NULL and parameters say nothing, a literal, other functions or
// operands of different types leave it untyped (a mask text beside a date stays text).
TEST(SqlText, ExpressionColumnsAreTypedByTheirOperands) {
    const QString connection = QStringLiteral("expression_sources");
    {
        // The enclosing block destroys db before removeDatabase() runs, because Qt warns that a
        // connection is still in use while a QSqlDatabase for it exists.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral(
            "CREATE TABLE T (K INT, CODE VARCHAR(10), STAMP DATETIME, DAY DATETIME, FEE MONEY)")));
        // The QVariant from handle() holds a sqlite3 pointer, so data() points to that pointer.
        // The driver's own handle is needed: a second :memory: connection would be a separate,
        // empty database without T.
        sqlite3 *handle = *static_cast<sqlite3 *const *>(db.driver()->handle().data());
        int prepared = 0;
        // The type of the last column, as expressionSourceType() reads it.
        const auto typeOf = [&](const QString &sql) {
            int count = -1;
            // Statements are prepared but never stepped. The type stays empty when preparing fails
            // or when SQLite knows no declared type for the column, as for MIN(STAMP). After a
            // failure stmt is still null, which sqlite3_finalize() accepts.
            const auto declared = [&](const QString &statement) {
                ++prepared;
                QString type;
                sqlite3_stmt *stmt = nullptr;
                const QByteArray text = statement.toUtf8();
                if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) ==
                    SQLITE_OK) {
                    if (count < 0) count = sqlite3_column_count(stmt);
                    if (const char *d = sqlite3_column_decltype(stmt, count - 1)) type = QString::fromUtf8(d);
                }
                sqlite3_finalize(stmt);
                return type;
            };
            // Called for its side effect: the first statement that prepares sets count, and the
            // column index below depends on it. For SELECT *, IFNULL(DAY, STAMP) the five columns
            // of T and the expression make 6, so index 5 is asked for.
            declared(sql);
            return db::expressionSourceType(sql, count - 1, count, declared, [](const QString &function) {
                return function == QLatin1String("DATETIME") ? QStringLiteral("DATETIME") : QString();
            });
        };
        // COALESCE(STAMP, CODE) mixes DATETIME and VARCHAR(10) and so gives no type, while a ?
        // beside two DATETIME operands is passed over. MAX(FEE) is MONEY because it hands back one
        // of the values of FEE; SUM(FEE) computes a new one and stays untyped.
        const struct {
            const char *sql, *type;
        } cases[] = {
            {"SELECT MIN(STAMP) X FROM T", "DATETIME"},
            {"SELECT K, MAX(DISTINCT DAY) FROM T GROUP BY K", "DATETIME"},
            {"SELECT CASE WHEN K = 1 THEN NULL WHEN K = 2 THEN DAY ELSE CASE K WHEN 3 THEN (STAMP) END END "
             "AS X "
             "FROM T",
             "DATETIME"},
            {"SELECT COALESCE(STAMP, ?, datetime(DAY)) AS X FROM T", "DATETIME"},
            {"SELECT K, (SELECT MAX(U.DAY) FROM T U WHERE U.K = T.K) AS X FROM T", "DATETIME"},
            {"SELECT Y.M FROM T JOIN (SELECT K, MIN(STAMP) AS M FROM T GROUP BY K) AS Y ON Y.K = T.K",
             "DATETIME"},
            {"SELECT *, IFNULL(DAY, STAMP) X FROM T", "DATETIME"},
            {"SELECT SUM(FEE) AS X FROM T", ""},
            {"SELECT MAX(FEE) AS X FROM T", "MONEY"},
            {"SELECT CASE WHEN K = 1 THEN 'No Access' ELSE STAMP END AS X FROM T", ""},
            {"SELECT COALESCE(STAMP, CODE) AS X FROM T", ""},
            {"SELECT MIN(CODE) AS X FROM T", "VARCHAR(10)"},
            {"SELECT STAMP || '' AS X FROM T", ""},
            {"SELECT UPPER(CODE) AS X FROM T", ""},
            {"SELECT NULL AS X FROM T", ""},
        };
        for (const auto &c : cases)
            EXPECT_EQ(typeOf(QLatin1String(c.sql)), QLatin1String(c.type)) << c.sql;

        // A statement we did not write is read within bounds, deep or wide.
        QString deep = QStringLiteral("STAMP"), wide = QStringLiteral("CASE");
        // Each pass wraps the last result in another COALESCE, ending 500 levels deep, and adds
        // one WHEN to the CASE, ending with 500 branches.
        for (int i = 0; i < 500; ++i) {
            deep = QStringLiteral("COALESCE(%1, DAY)").arg(deep);
            wide += QStringLiteral(" WHEN K = %1 THEN DAY").arg(i);
        }
        for (const QString &expression : {deep, wide + QStringLiteral(" END")}) {
            prepared = 0;
            // The operands are DATETIME throughout, so a full reading would name that type; the
            // empty result shows that the reading gave up.
            EXPECT_EQ(typeOf(QStringLiteral("SELECT %1 AS X FROM T").arg(expression)), QString());
            // The count includes the statement typeOf() prepares itself to learn the number of
            // columns.
            EXPECT_LT(prepared, 100);
        }
    }
    QSqlDatabase::removeDatabase(connection);
}
