// What name searches need of the data layer, answered alike by both backends.
#include "QtPrint.h"
#include "TestSite.h"
#include "platform/db/Schema.h"
#include <gtest/gtest.h>

using namespace db;

namespace {

class SearchFunctionsTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        site->addCatalog("Scratch");
        conn = site->openCatalog("Scratch");
        buildSchema(*conn, parseSchema(R"(
database Scratch
version 1
table Person
  K      varchar(10) primary key
  LNAME  varchar(30)
  FNAME  varchar(30)
table Alias
  K      varchar(10)
  LNAME  varchar(30)
)",
                                       "scratch"));
        // The mixed case of SMYTHE and Smith and the doubled quote, stored as O'NEIL, are what the
        // tests below turn on.
        conn->execute(
            "INSERT INTO Person (K, LNAME, FNAME) VALUES ('p1', 'Smith', 'Ann'), ('p2', 'SMYTHE', 'bo'), "
            "('p3', 'Jones', NULL), ('p4', 'O''NEIL', 'Pat')");
        conn->execute("INSERT INTO Alias (K, LNAME) VALUES ('p3', 'SMITT'), ('p4', 'ONEAL')");
    }
    // The ORDER BY is appended as text, so the statement must not end in one of its own or in a
    // semicolon, and K must be its first column. The fixed order lets results be compared as
    // lists.
    QStringList keys(const QString &sql, const Params &p = {}) {
        QStringList out;
        for (const auto &r : conn->rows(sql + " ORDER BY K", p))
            out << r[0].toString();
        return out;
    }
    std::unique_ptr<tvxtest::TestSite> site;
    // Declared after site, so it is destroyed first, while the site still exists.
    std::unique_ptr<Connection> conn;
};

} // namespace

TEST_P(SearchFunctionsTest, SoundexCodesNamesTheSameWay) {
    // Equal neighbouring codes count once, even across an H: in Ashcraft s and c are both 2, then
    // r gives 6 and f gives 1, hence A261. A vowel separates them: in Tymczak m is 5, cz is one 2
    // and k another, hence T522. Text without letters gives an empty code, while NULL stays NULL.
    const std::pair<const char *, const char *> codes[] = {
        {"Robert", "R163"},
        {"Rupert", "R163"},
        {"Rubin", "R150"},
        {"Ashcraft", "A261"},
        {"Tymczak", "T522"},
        {"Pfister", "P236"},
        {"Lee", "L000"},
        {"o'neil", "O540"},
        {"  Smith", "S530"},
        {"Schmidt", "S530"},
        {"Gutierrez", "G362"},
        {"Jackson", "J250"},
        {"Washington", "W252"},
        {"", ""},
        {"123", ""},
    };
    for (const auto &[name, code] : codes)
        EXPECT_EQ(conn->scalar("SELECT SOUNDEX(:N)", {{"N", QString::fromUtf8(name)}}).toString(),
                  QString(code))
            << name;
    EXPECT_TRUE(conn->scalar("SELECT SOUNDEX(NULL)").isNull());
    EXPECT_EQ(keys("SELECT K FROM Person WHERE SOUNDEX(LNAME) = SOUNDEX(:V)", {{"V", "smith"}}),
              (QStringList{"p1", "p2"}));
}

TEST_P(SearchFunctionsTest, PatternsIgnoreCaseAlsoOnComputedText) {
    EXPECT_EQ(keys("SELECT K FROM Person WHERE LNAME LIKE :V", {{"V", "sm%"}}), (QStringList{"p1", "p2"}));
    // p1 becomes 'Smith, Ann' and matches; p3 has no FNAME, so its concatenation is NULL and
    // cannot match.
    EXPECT_EQ(keys("SELECT K FROM Person WHERE TRIM(LNAME) || ', ' || FNAME LIKE :V", {{"V", "SMITH, A%"}}),
              QStringList{"p1"});
    EXPECT_EQ(keys("SELECT K FROM Person WHERE LNAME LIKE :V", {{"V", "o'n%"}}), QStringList{"p4"});
}

TEST_P(SearchFunctionsTest, EqualsAnySubSelect) {
    // p1 matches by its own LNAME; p3 is Jones but has the alias SMITT.
    EXPECT_EQ(keys("SELECT K FROM Person WHERE (LNAME LIKE :A) OR (K = ANY (SELECT K FROM Alias WHERE LNAME "
                   "LIKE :B))",
                   {{"A", "SMI%"}, {"B", "smi%"}}),
              (QStringList{"p1", "p3"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, SearchFunctionsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
