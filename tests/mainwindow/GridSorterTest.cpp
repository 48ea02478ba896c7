// Title clicks and named definitions sort the list on the server.
#include "SearchFixture.h"
#include "foundation/data/KvxGridSortLib.h"
#include "harness/ScriptedResponder.h"
#include "platform/ui/DataSetModel.h"
#include <QHeaderView>
#include <QTableView>
#include <QTest>

using searchtest::SearchSite;

namespace {

// Puts a real grid, its model and the sorter over the fixture's list, so that a click on a title
// runs the whole way to the order of the rows.
class GridSorterTest : public SearchSite {
protected:
    void SetUp() override {
        SearchSite::SetUp();
        // Fields of a derived table take their declared types from the table named here.
        list->setUpdateTable("TARVEX");
        list->open();
        // This label is set on the field itself; the sorter reports it later as the name of the
        // sort.
        list->fieldByName("BOOKDATE")->displayLabel = "Book Date";
        model = new ui::DataSetModel(list.get(), &grid);
        // The position in this list is the column number used for clicks and for the sort
        // indicator: LNAME is 0 and FullName is 3.
        model->setColumns({{"LNAME", "Last Name"},
                           {"BOOKDATE", "Book Date"},
                           {"KPFROMCOMMENTS", "Notes"},
                           {"FullName", ""}});
        ui::linkView(&grid, model);
        sorter = new TKvxGridSorter(&grid, &grid);
        // Counts the finished sorts, so a test can tell one sort per click from none or two.
        sorter->AfterSort = [this](TKvxGridSorter *) { ++afterSorts; };
        grid.resize(600, 300);
        grid.show();
    }
    void clickTitle(int column) {
        QHeaderView *h = grid.horizontalHeader();
        // A header receives its mouse events on its viewport, and section positions are measured
        // there too. The point lies 5 pixels inside the left edge of the section.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + 5, 5));
    }
    QTableView grid;
    ui::DataSetModel *model = nullptr;
    TKvxGridSorter *sorter = nullptr;
    int afterSorts = 0;
};

} // namespace

// The clicks build on one another, since each starts from the sort the one before left behind.
// Three clicks on title 0 go up, down and up again, so the rows of this table cannot be reordered
// freely.
TEST_P(GridSorterTest, SameTitleTogglesOtherTitleStartsAscending) {
    ui::ScriptedResponder boxes;
    const struct {
        int column;
        const char *expression;
        bool descending;
        QStringList rows;
    } clicks[] = {
        {0, "LNAME", false, {"B4", "B3", "B1", "B2"}},
        {0, "LNAME DESC", true, {"B2", "B1", "B3", "B4"}},
        {0, "LNAME", false, {"B4", "B3", "B1", "B2"}},
        {1, "BOOKDATE", false, {"B1", "B2", "B3", "B4"}},
    };
    for (const auto &c : clicks) {
        clickTitle(c.column);
        EXPECT_EQ(sorter->SortExpression(), c.expression);
        EXPECT_EQ(sorter->SortDescending(), c.descending);
        EXPECT_EQ(bookNos(), c.rows) << c.expression;
        EXPECT_EQ(grid.horizontalHeader()->sortIndicatorSection(), c.column);
        EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(),
                  c.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    EXPECT_EQ(afterSorts, 4);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_P(GridSorterTest, DefinitionsLabelsAndSecondaryFields) {
    // A definition is a name, an equals sign and the fields to sort by. Text in brackets before
    // the fields is the label to show; without it the label comes from the field of that name.
    sorter->AltSortDefs() << "Entry=[Entry] BookDate, BookTime"
                          << "BookDate=BookDate, BookTime"
                          << "FullName=FullName, BookNo";
    sorter->SetSortOrder("Entry", true);
    EXPECT_EQ(sorter->SortFieldDisplayLabel(), "Entry");
    // DESC is written after each field, because in SQL it applies only to the item it follows. Put
    // once at the end, it would leave BOOKDATE ascending.
    EXPECT_EQ(sorter->SortExpression(), "BOOKDATE DESC,BOOKTIME DESC");
    EXPECT_EQ(bookNos(), (QStringList{"B4", "B3", "B2", "B1"}));
    sorter->SetSortOrder("BookDate", false);
    EXPECT_EQ(sorter->SortFieldDisplayLabel(), "Book Date") << "the label of the field of that name";
    EXPECT_EQ(sorter->SortExpression(), "BookDate, BookTime");
    // The FullName definition already ends in BookNo, so the secondary field is not added again
    // and BOOKNO appears once.
    sorter->SecondarySortFields = "BookNo";
    sorter->SetSortOrder("FullName", false); // a computed column of the list, sorted through its definition
    EXPECT_EQ(sorter->SortExpression(), "FULLNAME,BOOKNO");
    EXPECT_EQ(bookNos(), (QStringList{"B4", "B3", "B1", "B2"}));
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorSection(), 3);
}

TEST_P(GridSorterTest, UnsortableColumnsChangeNothing) {
    // A working sort is set first, so the checks after the refusals can show that it is still in
    // force.
    sorter->SetSortOrder("LNAME", false);
    EXPECT_THROW(sorter->SetSortOrder("KPFROMCOMMENTS", false), EGridSorterError);
    EXPECT_THROW(sorter->SetSortOrder("NOSUCHFIELD", false), EGridSorterError);
    // The list is closed while the field is added. CALC is worked out on the client, so the server
    // has no column of that name to order by.
    list->close();
    list->addCalculatedField("CALC", db::FieldType::String);
    list->open();
    EXPECT_THROW(sorter->SetSortOrder("CALC", false), EGridSorterError);
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Information, "This column cannot be sorted.");
    // The same refusal that throws from SetSortOrder reaches the user as a message box when it
    // comes from a title click.
    clickTitle(2);
    boxes.verify();
    EXPECT_EQ(sorter->SortFieldName(), "LNAME");
    EXPECT_EQ(sorter->SortExpression(), "LNAME");
    // A definition gives the calculated field a server column to stand in for it, and the call
    // refused above now succeeds.
    sorter->AltSortDefs() << "CALC=LNAME";
    EXPECT_NO_THROW(sorter->SetSortOrder("CALC", true));
    EXPECT_EQ(sorter->SortExpression(), "LNAME DESC");
}

// Empty values come first in an ascending sort and last in a descending one, on both backends
// (SQLite's own order puts them first either way round, PostgreSQL's last).
TEST_P(GridSorterTest, EmptyValuesFirstAscendingLastDescending) {
    // B3 loses both of the fields sorted on below, and its computed full name becomes empty with
    // them.
    conn->execute("UPDATE TARVEX SET LNAME = NULL, SSN = NULL WHERE BOOKNO = 'B3'");
    list->refresh();
    ui::ScriptedResponder boxes;
    clickTitle(0);
    EXPECT_EQ(bookNos(), (QStringList{"B3", "B4", "B1", "B2"}));
    clickTitle(0);
    EXPECT_EQ(bookNos(), (QStringList{"B2", "B1", "B4", "B3"}));
    // Every item of a definition, and the secondary fields.
    sorter->AltSortDefs() << "Identity=[Identity] SSN, LNAME";
    sorter->SecondarySortFields = "BookNo";
    sorter->SetSortOrder("Identity", false);
    EXPECT_EQ(bookNos(), (QStringList{"B3", "B1", "B2", "B4"}));
    sorter->SetSortOrder("Identity", true);
    EXPECT_EQ(bookNos(), (QStringList{"B4", "B2", "B1", "B3"}));
    sorter->SetSortOrder("FullName", false); // a computed column: empty when the last name is
    EXPECT_EQ(bookNos().first(), "B3");
    EXPECT_TRUE(boxes.shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, GridSorterTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
