// Conditions, joins, summaries and state strings of the search filters, and how a filter list
// rewrites and runs its dataset's statement.
#include "QtPrint.h"
#include "TestSite.h"
#include "mainwindow/utFilter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Schema.h"
#include <gtest/gtest.h>

namespace {

// The setup runs on a fresh filter over LName before the value is set, so a row names only its
// departures from the defaults. The rows with an empty setup pin those defaults: exact match,
// quoted, and no condition at all for an empty value.
struct StringCase {
    const char *what;
    std::function<void(TStringFilter &)> setup;
    const char *value;
    const char *expected;
};

} // namespace

// The expected text is compared character for character, so even the lower-case "or" of the empty
// exact match counts, beside the upper-case OR of the soundex case. None of these filters is
// enabled: a filter's own FilterStr gives its condition anyway, and it is the list that leaves
// disabled filters out.
TEST(StringFilter, WritesTheConditionsAsTheOfficerReadsThem) {
    const StringCase cases[] = {
        {"prefix match doubles quotes", [](TStringFilter &f) { f.ExactMatch = false; }, "O'NEIL",
         "(LName LIKE 'O''NEIL%')"},
        {"exact match", [](TStringFilter &) {}, "SMITH", "(LName = 'SMITH')"},
        {"soundex", [](TStringFilter &f) { f.SetUseSoundex(true); }, "SMITH",
         "(SOUNDEX(LName) = SOUNDEX('SMITH'))"},
        {"soundex, empty, not excluded",
         [](TStringFilter &f) {
             f.SetUseSoundex(true);
             f.ExcludeIfEmpty = false;
         },
         "", "((LName LIKE '%') OR (LName IS NULL))"},
        {"empty exact, not excluded", [](TStringFilter &f) { f.ExcludeIfEmpty = false; }, "",
         "((LName = '') or (LName IS NULL))"},
        {"empty exact without quotes",
         [](TStringFilter &f) {
             // Without quotes there is no empty literal to compare the field with, so only the
             // null test is left of the two alternatives.
             f.ExcludeIfEmpty = false;
             f.UseQuotes = false;
         },
         "", "(LName IS NULL)"},
        {"empty and excluded gives nothing", [](TStringFilter &) {}, "", ""},
        {"empty prefix match gives nothing",
         [](TStringFilter &f) {
             // A prefix match on nothing would be LIKE '%', which restricts no filled field, so
             // the condition is dropped even though empty values are not excluded here. The
             // soundex case above does write it, with the null test beside it.
             f.ExcludeIfEmpty = false;
             f.ExactMatch = false;
         },
         "", ""},
        {"format mask", [](TStringFilter &f) { f.FormatMask = "%-[VALUE]-%"; }, "12",
         "(LName LIKE '%-12-%')"},
        {"multiple values as they stand", [](TStringFilter &f) { f.MultipleValues = true; }, "'A', 'B'",
         "(LName IN ('A', 'B'))"},
        {"null option or", [](TStringFilter &f) { f.NullOption = fnoIsNull_Or; }, "X",
         "((LName = 'X' OR (LName IS NULL)))"},
        {"null option only", [](TStringFilter &f) { f.NullOption = fnoIsNotNull_Only; }, "X",
         "((LName IS NOT NULL))"},
        {"prefix and suffix",
         [](TStringFilter &f) {
             // The prefix goes straight before the field name and the suffix straight after the
             // value, both inside the parentheses. No blank is added between them, so "NOT " has
             // to bring its own.
             f.FilterStrPrefix = "NOT ";
             f.FilterStrSuffix = " ";
         },
         "X", "(NOT LName = 'X' )"},
    };
    for (const auto &c : cases) {
        // A new filter for each row keeps the settings of one case from leaking into the next.
        TStringFilter f("LName");
        c.setup(f);
        f.SetFieldString(c.value);
        EXPECT_EQ(f.FilterStr(), QString(c.expected)) << c.what;
    }
}

// Filters with the same GroupIndex share one pair of parentheses, and the groups are joined by
// AND. Within a group, each filter's Conjunction is the word written before its own condition,
// which matters when a filter is moved or inserted.
TEST(FilterList, JoinsGroupsAndConjunctions) {
    TFilterList list;
    auto add = [&](const char *field, int group, TKvxFilterConjuction conj = fcAnd) {
        auto *f = list.Add(new TStringFilter(field));
        f->SetFieldString("V");
        f->GroupIndex = group;
        f->Conjunction = conj;
        f->SetEnabled(true);
        return f;
    };
    add("c1", 0);
    add("c2", 0);
    // The OR lands before c3 and no inner parentheses are added. SQL binds AND tighter, so the
    // group reads as (c1 and c2) or c3.
    add("c3", 0, fcOr);
    EXPECT_EQ(list.FilterStr(), "((c1 = 'V') AND (c2 = 'V') OR (c3 = 'V'))");
    // A new group starts wherever the index differs; the numbers need not follow one another, as
    // the step from 0 to 4 shows.
    TStringFilter *c4 = add("c4", 4);
    EXPECT_EQ(list.FilterStr(), "((c1 = 'V') AND (c2 = 'V') OR (c3 = 'V')) AND ((c4 = 'V'))");
    // A first filter conjoined by OR makes the second one OR as well.
    TFilterList second;
    // The OR of "a" has nothing on its left to join, so it shows up before "b", although "b" asks
    // for AND. It carries no further: "c" keeps its own AND.
    for (auto [field, conj] : {std::pair{"a", fcOr}, std::pair{"b", fcAnd}, std::pair{"c", fcAnd}}) {
        auto *f = second.Add(new TBooleanFilter(field, true));
        f->Conjunction = conj;
        f->SetEnabled(true);
    }
    EXPECT_EQ(second.FilterStr(), "((a = 1) OR (b = 1) AND (c = 1))");
    // Disabled filters and empty conditions drop out; an empty list selects everything.
    list.SetEnabled(false);
    // Only c4 is switched back on, so group 0 has no member left and vanishes whole, with no empty
    // parentheses or stray AND behind it.
    c4->SetEnabled(true);
    EXPECT_EQ(list.FilterStr(), "((c4 = 'V'))");
    // c4 is still enabled but has no value, so the list has no condition to write. It then gives 1
    // = 1, because something valid must stand after the WHERE of a statement.
    c4->SetFieldString("");
    EXPECT_EQ(list.FilterStr(), "1 = 1");
}

// The inner list builds its condition as any list does, that text takes the place of the &WHERE
// mark in its SQL, and the sub-select is then compared with the outer field through = ANY. The
// five closing parentheses end, from the inside out, the alias condition, its group, the
// sub-select, the outer condition and the outer group.
TEST(SubQueryFilter, WrapsItsListsConditionsInTheSubSelect) {
    TFilterList list;
    auto *sub = list.Add(new TSubQueryFilter("KORVID"));
    sub->SubQueryFilterList()->SQL = QStringList{"SELECT KORVID FROM MNI_AKA WHERE &WHERE"};
    auto *alias = sub->SubQueryFilterList()->Add(new TStringFilter("LName"));
    alias->ExactMatch = false;
    alias->SetFieldString("SMI");
    alias->SetEnabled(true);
    // The test has enabled only the alias inside, yet the filter around it reports itself enabled.
    EXPECT_TRUE(sub->Enabled());
    EXPECT_EQ(list.FilterStr(), "((KORVID = ANY (SELECT KORVID FROM MNI_AKA WHERE ((LName LIKE 'SMI%')))))");
    // Disabled, it adds nothing to the condition or the state string, whatever its filters hold.
    sub->SetEnabled(false);
    // Disabling the outer filter reaches the filters inside it but leaves their values alone, so
    // the typed text is still there for the next search.
    EXPECT_FALSE(alias->Enabled());
    EXPECT_EQ(alias->FieldString(), "SMI");
    EXPECT_EQ(list.FilterStr(), "1 = 1");
    EXPECT_EQ(list.StateStr(), "");
}

// The filter compares the new range with the one it holds to tell which end was moved. That makes
// the order of the calls below part of the test.
TEST(DateRangeFilter, OrdersRangesAndDescribesThem) {
    TDateRangeFilter f("BookDate", TDateRange{});
    f.SetEnabled(true);
    const QDate d1(2024, 3, 5), d2(2024, 3, 9);
    f.SetFieldDateRange({d1, QDate()}); // From alone: a one-day range
    EXPECT_EQ(f.GetFieldDateRange(), (TDateRange{d1, d1}));
    EXPECT_EQ(f.DisplayText(), "03/05/2024");
    EXPECT_EQ(f.FilterStr(), "(BookDate BETWEEN '03/05/2024' AND '03/05/2024')");
    f.SetFieldDateRange({d1, d2});
    EXPECT_EQ(f.DisplayText(), "03/05/2024 to 03/09/2024");
    // The range held is 03/05 to 03/09, so To is unchanged and From is the end that moved; From
    // wins and both ends become 03/20.
    f.SetFieldDateRange({QDate(2024, 3, 20), d2}); // From moved past To: To follows
    EXPECT_EQ(f.GetFieldDateRange(), (TDateRange{QDate(2024, 3, 20), QDate(2024, 3, 20)}));
    // Now 03/20 to 03/20 is held and From is unchanged, so To wins and both ends become 03/01. The
    // range passed in is as inverted as the one before, but the other end is kept.
    f.SetFieldDateRange({QDate(2024, 3, 20), QDate(2024, 3, 1)}); // To moved before From: From follows
    EXPECT_EQ(f.GetFieldDateRange(), (TDateRange{QDate(2024, 3, 1), QDate(2024, 3, 1)}));

    TDateRangeFilter before("DOB", TDateRange{});
    // BETWEEN needs two ends, so a missing From is written as 12/30/1899, while the text for the
    // reader says only "Before".
    before.SetFieldDateRange({QDate(), d2});
    EXPECT_EQ(before.DisplayText(), "Before 03/09/2024");
    EXPECT_EQ(before.FilterStr(), "(DOB BETWEEN '12/30/1899' AND '03/09/2024')");
    // MaxFilterDate as To stands for an open end, so the display text names From alone.
    before.SetFieldDateRange({d1, MaxFilterDate()});
    EXPECT_EQ(before.DisplayText(), "After 03/05/2024");
    before.ResetValue();
    EXPECT_EQ(before.FilterStr(), "");
    EXPECT_EQ(before.Summary(), "");
    // An empty range restricts nothing, with or without its nulls; "only" still asks for them.
    for (auto [option, expected] : {std::pair{fnoIsNull_Or, ""}, std::pair{fnoIsNotNull_Or, ""},
                                    std::pair{fnoIsNull_Only, "(DOB IS NULL)"}}) {
        // With no range, adding only the null test would turn "no restriction" into "rows without
        // a date", so the two OR options must give nothing. The "only" option does not depend on
        // the range and still writes its test.
        before.NullOption = option;
        EXPECT_EQ(before.FilterStr(), expected);
    }
    before.NullOption = fnoIsNull_Or;
    // The range and the null test get one more pair of parentheses around them, so that an AND
    // with a neighbouring filter applies to both alternatives.
    before.SetFieldDateRange({d1, d2});
    EXPECT_EQ(before.FilterStr(), "((DOB BETWEEN '03/05/2024' AND '03/09/2024') OR (DOB IS NULL))");
}

TEST(TimeRangeFilter, MovesTheUnchangedEndAndCountsWholeMinutes) {
    TTimeRangeFilter f("BookTime", TTimeRange{});
    // Times are milliseconds since midnight: 8 * 3600000 is 08:00 and 60000 is one minute.
    const int h8 = 8 * 3600000, h10 = 10 * 3600000, h12 = 12 * 3600000;
    f.SetFieldTimeRange({h8, h12});
    // The range held is 08:00 to 12:00 and the new one is 08:00 to 07:59. From is the same in
    // both, so To is the end that was changed and it wins.
    f.SetFieldTimeRange({h8, h8 - 60000}); // only To changed, to before From: From moves to To
    EXPECT_EQ(f.FieldTimeRange(), (TTimeRange{h8 - 60000, h8 - 60000}));
    // From is 10:00:30.5 and drops to 10:00:00. To is extended by 59999 ms to 12:00:59.999, so a
    // booking at 12:00:30 still falls inside a range that ends at 12:00.
    f.SetFieldTimeRange({h10 + 30500, h12});
    EXPECT_EQ(f.FilterStr(), "(BookTime BETWEEN '1899-12-30 10:00:00' AND '1899-12-30 12:00:59')");
    EXPECT_EQ(f.FieldTimeRange(), (TTimeRange{h10, h12 + 59999}));
    f.ResetValue();
    EXPECT_EQ(f.FilterStr(), "");
    // Asked directly, a disabled filter still writes its state, with an empty value for the empty
    // range. A list leaves such a filter out of its own state string.
    EXPECT_EQ(f.StateStr(), "Enabled=0" + QString(kStateItemSep) + "FieldTimeRange=");
}

// A search is saved as text from one list and read into a second list built the same way; both
// must then give the same condition and the same state text.
TEST(FilterState, SavesAndRestoresASearch) {
    // The state string holds only whether a filter is on and what was entered. Field names, match
    // settings and the sub-select's SQL are not in it, so the loading list must already have the
    // same filters set up.
    auto build = [](TFilterList &l) {
        auto *name = l.Add(new TStringFilter("LName"));
        name->ExactMatch = false;
        auto *dob = l.Add(new TDateRangeFilter("DOB", TDateRange{}));
        auto *flag = l.Add(new TBooleanFilter("/*Checked out*/CheckedIn", false));
        auto *sub = l.Add(new TSubQueryFilter("/*MNI_AKA*/KORVID"));
        sub->SubQueryFilterList()->SQL = QStringList{"SELECT KORVID FROM MNI_AKA WHERE &Where"};
        // The SQL comment at the front is part of the name under which the state is filed. It
        // tells this filter apart from the plain LName one and has no effect on the statement.
        auto *alias = sub->SubQueryFilterList()->Add(new TStringFilter("/*MNI_AKA*/LName"));
        alias->ExactMatch = false;
        alias->DefaultEnabled = false;
        return std::tuple{name, dob, flag, sub, alias};
    };
    TFilterList saved;
    auto [name, dob, flag, sub, alias] = build(saved);
    name->SetEnabled(true);
    name->SetFieldString("O'NEIL");
    name->SetUseSoundex(true);
    dob->SetEnabled(true);
    dob->SetFieldDateRange({QDate(1980, 1, 1), QDate(1990, 12, 31)});
    flag->SetEnabled(true);
    sub->SetEnabled(true);
    alias->SetEnabled(true);
    alias->SetFieldString("SMI");
    const QString state = saved.StateStr();
    // O and C enclose one filter's entry and S separates its items. A sub-query filter puts the
    // whole state of its inner list inside its own entry, so a reader has to match opening and
    // closing marks rather than stop at the first C.
    const QString O(kStateEntryOpen), C(kStateEntryClose), S(kStateItemSep);
    EXPECT_EQ(state, O + "LName" + S + "Enabled=1" + S + "FieldString=O'NEIL" + S + "UseSoundex=1" + C + O +
                         "DOB" + S + "Enabled=1" + S + "FieldDateRange=01/01/1980,12/31/1990" + C + O +
                         "/*Checked out*/CheckedIn" + S + "Enabled=1" + S + "FieldBoolean=0" + C + O +
                         "/*MNI_AKA*/KORVID" + S + "Enabled=1" + S + "SubQueryFilterList=" + O +
                         "/*MNI_AKA*/LName" + S + "Enabled=1" + S + "FieldString=SMI" + S + "UseSoundex=0" +
                         C + C);

    // Two leading characters (page and advanced flag) and an unknown entry are skipped.
    TFilterList loaded;
    auto [name2, dob2, flag2, sub2, alias2] = build(loaded);
    // The "4" and the "0" are the two leading characters, and the entry for NoSuchField matches no
    // filter in the list. Neither may shift the reading of the entries that follow.
    loaded.SetStateStr("40" + O + "NoSuchField" + S + "Enabled=1" + C + state);
    EXPECT_EQ(loaded.FilterStr(), saved.FilterStr());
    EXPECT_EQ(name2->FieldString(), "O'NEIL");
    EXPECT_TRUE(name2->UseSoundex());
    // Loading also marks the filter as in use, which the test never does itself.
    EXPECT_TRUE(name2->FilterInUse);
    EXPECT_EQ(alias2->FieldString(), "SMI");
    // Writing the loaded list again gives the original text, without the two leading characters or
    // the unknown entry.
    EXPECT_EQ(loaded.StateStr(), state);

    // A typed value cannot break the framing of the state string.
    TFilterList odd;
    auto *f = odd.Add(new TStringFilter("LName"));
    f->SetEnabled(true);
    // Left in place, the C would end the entry after "A" and the S would begin a new item. The
    // marks are dropped and the letters around them close up to ABC.
    f->SetFieldString(QString("A") + C + "B" + S + "C");
    EXPECT_EQ(odd.StateStr(), O + "LName" + S + "Enabled=1" + S + "FieldString=ABC" + S + "UseSoundex=0" + C);

    TFilterList bad;
    bad.Add(new TBooleanFilter("X", true));
    // Text that is neither on nor off raises an error instead of quietly counting as off.
    EXPECT_THROW(bad.SetStateStr(O + "X" + S + "Enabled=maybe" + C), db::Error);
}

TEST(FilterSummary, LinesUpTheTitles) {
    TFilterList list;
    auto *a = list.Add(new TStringFilter("A"));
    a->SetFieldTitle("Last Name");
    a->SetFieldString("SMITH");
    a->DisplayValue = "Smith"; // without an edit the summary shows the display value
    a->SetUseSoundex(true);
    a->SetEnabled(true);
    auto *b = list.Add(new TBooleanFilter("B", true));
    b->SetFieldTitle("DOC");
    b->SetEnabled(true);
    // The width is asked of the class, not of this list, so the test computes the padding instead
    // of fixing it. Each title is filled up to w + 2 characters before the colon: with w = 9,
    // "Last Name" would get 2 blanks and "DOC" 8.
    const int w = TFilter::MaxFieldTitleLength();
    EXPECT_EQ(list.Summary(), "Last Name" + QString(w - 9 + 2, ' ') + ": Smith (soundex)\r\nDOC" +
                                  QString(w - 3 + 2, ' ') + ": Yes");
}

// --- running searches ------------------------------------------------------------------------------

namespace {

// Each test of this fixture runs once per database backend, on a freshly built People table, with
// the list attached to a dataset on that table.
class FilterListRunTest : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        site->addCatalog("Scratch");
        conn = site->openCatalog("Scratch");
        db::buildSchema(*conn, db::parseSchema(R"(
database Scratch
version 1
table People
  K      varchar(10) primary key
  LNAME  varchar(30)
  AGE    int
)",
                                               "scratch"));
        // The last name of p4 is itself a piece of SQL, X' OR '1'='1 once the doubled quotes are
        // read. It shows that such text can be searched for like any other name.
        conn->execute("INSERT INTO People (K, LNAME, AGE) VALUES ('p1', 'SMITH', 40), ('p2', 'O''NEIL', 31), "
                      "('p3', 'ONEAL', 52), ('p4', 'X'' OR ''1''=''1', 20)");
        ds = std::make_unique<db::DataSet>(conn.get());
        // The list works on whole lines: "Where" stands alone on its line, and the line after it
        // is the one the condition replaces. Joining the two would leave the list no line to
        // rewrite.
        ds->setSqlLines({"Select * from", "  People", "Where", "  1 = 1", "ORDER BY K"});
        list.DataSet = ds.get();
    }
    // Reads the keys in the order the statement returns them and leaves the dataset at its end.
    // ORDER BY K makes the result comparable with a fixed list.
    QStringList rows() {
        QStringList out;
        for (ds->first(); !ds->eof(); ds->next())
            out << ds->fieldByName("K")->asString();
        return out;
    }
    // Members are destroyed in reverse order: the list first, then the dataset it points to, then
    // the connection that dataset uses, and the site last.
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::DataSet> ds;
    TFilterList list;
};

} // namespace

TEST_P(FilterListRunTest, RewritesTheLineAfterWhereAndTheRowLimit) {
    // The list holds no filters, so the condition is 1 = 1, and with no limit set by the test the
    // row limit is 1000.
    list.ApplyFilter();
    EXPECT_EQ(ds->sqlLines(),
              (QStringList{"SELECT TOP 1000  * from", "  People", "Where", "1 = 1", "ORDER BY K"}));
    EXPECT_EQ(rows(), (QStringList{"p1", "p2", "p3", "p4"}));
    list.ResultsLimit = 2;
    list.ApplyFilter(); // a TOP already there keeps its number
    EXPECT_EQ(ds->sqlLines()[0], "SELECT TOP 1000  * from");
    // A limit of 0 takes the TOP out again. Only after that does a new number take effect, which
    // is why the test passes through 0 on its way to 2.
    list.ResultsLimit = 0;
    list.ApplyFilter();
    EXPECT_EQ(ds->sqlLines()[0], "SELECT  * from");
    list.ResultsLimit = 2;
    list.ApplyFilter();
    EXPECT_EQ(rows(), (QStringList{"p1", "p2"}));
    list.ResultsLimit = 0;
    list.OpenEmptyDataSet(); // the row limit stays as the last search left it
    EXPECT_EQ(ds->sqlLines()[0], "SELECT TOP 2   * from");
    // A condition that is never true opens the dataset with its columns but no rows.
    EXPECT_EQ(ds->sqlLines()[3], "1 = 2");
    EXPECT_TRUE(ds->isEmpty());

    db::DataSet noWhere(conn.get());
    noWhere.setSql("SELECT * FROM People");
    list.DataSet = &noWhere;
    // Without a Where line there is no place for the condition. Running the statement as it stands
    // would return unfiltered rows, so an error is raised instead.
    EXPECT_THROW(list.ApplyFilter(), db::Error);
}

TEST_P(FilterListRunTest, TypedValuesNeverChangeTheStatement) {
    auto *name = list.Add(new TStringFilter("LNAME"));
    name->SetEnabled(true);
    auto *ages = list.Add(new TStringFilter("AGE"));
    ages->MultipleValues = true;
    // With quotes off the list items are meant as numbers, though quoted items are accepted too,
    // as the last case shows.
    ages->UseQuotes = false;
    struct Case {
        const char *what;
        bool exact;
        const char *value;
        const char *agesValue;
        QStringList expected;
    };
    const Case cases[] = {
        {"quote in a name", false, "O'NEIL", "", {"p2"}},
        {"pattern match ignores case", false, "o'n", "", {"p2"}},
        {"always-true text is only a name", true, "X' OR '1'='1", "", {"p4"}},
        {"statement in a value", false, "'; DELETE FROM People; --", "", {}},
        {"unquoted list of numbers", false, "", "40, 52", {"p1", "p3"}},
        {"quoted list items", false, "", "'31', '52'", {"p2", "p3"}},
    };
    for (const auto &c : cases) {
        name->ExactMatch = c.exact;
        name->SetFieldString(c.value);
        // An empty agesValue switches the age filter off, so the first four cases test the name
        // alone. In the last two the name is empty and drops out of the condition by itself.
        ages->SetEnabled(*c.agesValue != 0);
        ages->SetFieldString(c.agesValue);
        list.ApplyFilter();
        EXPECT_EQ(rows(), c.expected) << c.what;
    }
    // A quoted list: a comma or a doubled quote inside an item belongs to the value.
    ages->SetEnabled(false);
    // The name filter still holds the empty value of the last case, so only this second filter on
    // the same field decides the rows.
    auto *names = list.Add(new TStringFilter("LNAME"));
    names->MultipleValues = true;
    names->SetEnabled(true);
    // In the second pair, 'SMITH, ONEAL' is one item with a comma in it. No row has that name, so
    // only ONEAL matches and p1 stays out.
    for (auto [typed, expected] : {std::pair{"'O''NEIL', 'X'' OR ''1''=''1'", QStringList{"p2", "p4"}},
                                   std::pair{"'SMITH, ONEAL', 'ONEAL'", QStringList{"p3"}}}) {
        names->SetFieldString(typed);
        list.ApplyFilter();
        EXPECT_EQ(rows(), expected) << typed;
    }
    list.Remove(names);
    // An unquoted list that is not a list of numbers is refused before anything runs.
    name->SetFieldString("");
    ages->SetEnabled(true);
    // Pasted between the parentheses of IN, this text would close the list after 40 and add a
    // condition that is true for each row.
    ages->SetFieldString("40) OR (1=1");
    EXPECT_THROW(list.ApplyFilter(), db::Error);
    EXPECT_EQ(ages->FilterStr(), "(AGE IN (40) OR (1=1))") << "the text shown keeps what was typed";
    // Still four rows: neither the refused list nor the DELETE typed as a name in the cases above
    // reached the table as a statement.
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM People").toInt(), 4);
    // The text shown keeps the value as typed.
    name->ExactMatch = false;
    name->SetFieldString("O'NEIL");
    ages->SetEnabled(false);
    EXPECT_EQ(list.FilterStr(), "((LNAME LIKE 'O''NEIL%'))");
}

// What an officer types is matched as typed, the same on both backends: %, _, ! and a backslash
// are characters, not wildcards or escapes; only the filter's own wildcards (the prefix's %, those
// of a format mask) match anything.
TEST_P(FilterListRunTest, TypedWildcardsAndBackslashesMatchOnlyThemselves) {
    // The names come in near pairs: 100%PURE and 100 PURE, BACK\SLASH and BACKSLASH, O_NEIL and
    // O'NEIL. A typed character taken as a wildcard or an escape would bring in the neighbour or
    // lose the right row. The backslash names are passed as parameters, so no backend's rules for
    // literals can alter them.
    conn->execute("INSERT INTO People (K, LNAME) VALUES ('w1', :A), ('w2', '100%PURE'), ('w3', 'O_NEIL'), "
                  "('w4', 'ONE!L'), ('w5', '100 PURE'), ('w6', :B)",
                  {{"A", "BACK\\SLASH"}, {"B", "BACKSLASH"}});
    auto *prefix = list.Add(new TStringFilter("LNAME"));
    prefix->ExactMatch = false;
    auto *within = list.Add(new TStringFilter("LNAME"));
    within->FormatMask = "%[VALUE]%"; // the mask's own wildcards
    struct Case {
        TStringFilter *filter;
        const char *typed;
        QStringList expected;
    };
    const Case cases[] = {
        {prefix, "O", {"p2", "p3", "w3", "w4"}},
        {prefix, "O_", {"w3"}},
        {prefix, "o_n", {"w3"}},
        {prefix, "100%", {"w2"}},
        {prefix, "%", {}},
        {prefix, "_", {}},
        {prefix, "BACK\\", {"w1"}},
        {prefix, "BACK\\S", {"w1"}},
        {prefix, "ONE!", {"w4"}},
        {prefix, "ONE!L", {"w4"}},
        {within, "_", {"w3"}},
        {within, "%", {"w2"}},
        {within, "\\", {"w1"}},
        {within, "!", {"w4"}},
        {within, "0 P", {"w5"}},
    };
    for (const Case &c : cases) {
        // Both filters are on the same field, so only the one under test may be on; otherwise the
        // value left in the other would narrow the result.
        prefix->SetEnabled(c.filter == prefix);
        within->SetEnabled(c.filter == within);
        c.filter->SetFieldString(c.typed);
        list.ApplyFilter();
        EXPECT_EQ(rows(), c.expected) << c.typed << (c.filter == within ? " within" : " as a prefix");
    }
    // The text shown is still the one the officer reads.
    EXPECT_EQ(within->FilterStr(), "(LNAME LIKE '%0 P%')");
}

INSTANTIATE_TEST_SUITE_P(Backends, FilterListRunTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
