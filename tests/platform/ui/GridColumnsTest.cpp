// Grids over a dataset, sized by their contents: texts give way while money, dates and yes/no show
// whole, titles wrap where that lets a text show more, and yes/no columns are boxes in every grid
// and look-up list.
#include "GridFit.h"
#include "TestSite.h"
#include "platform/db/DataSet.h"
#include "platform/db/Schema.h"
#include "platform/ui/ContentColumns.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/WholeColumns.h"
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace db;

namespace {

const char *kChargeSchema = R"(
database FitScratch
version 1
table Charges
  UniqueKey  varchar(22) not null
  FSDESC     varchar(200)
  BOND       money
  EXCLUDED   bit default 0
  CANCELON   datetime
  CANCELBY   varchar(40)
  primary key (UniqueKey)
)";

// Charges with a long description and a large bond, the list of a case window.
class GridColumnsTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        site->addCatalog("FitScratch");
        conn = site->openCatalog("FitScratch");
        const DatabaseDef def = parseSchema(kChargeSchema, "fit");
        registerSchema(def);
        buildSchema(*conn, def);
        conn->execute("INSERT INTO Charges (UniqueKey, FSDESC, BOND, EXCLUDED) VALUES "
                      "('K1', 'TRAFFICKING IN STOLEN PROPERTY - ORGANIZING, PLANNING, FINANCING, DIRECTING', "
                      "131000, 1), ('K2', 'MURDER', 27450, 0), ('K3', 'THEFT', NULL, 0)");
        q = std::make_unique<DataSet>(conn.get());
        q->setSql(
            "SELECT UniqueKey, FSDESC, BOND, EXCLUDED, CANCELON, CANCELBY FROM Charges ORDER BY UniqueKey");
        q->open();
    }
    void TearDown() override {
        q.reset();
        conn.reset();
        site.reset();
    }
    // A grid `width` wide as the windows build theirs, its columns set in average characters.
    std::unique_ptr<QTableView> grid(int width, const QList<ui::DataSetModel::Column> &columns) {
        auto view = std::make_unique<QTableView>();
        view->setHorizontalHeader(new ui::WholeColumnsHeader(view.get()));
        auto *model = new ui::DataSetModel(q.get(), view.get());
        model->setColumns(columns);
        ui::linkView(view.get(), model);
        new ui::ContentColumns(view.get());
        view->resize(width, 240);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }
    int ch() const { return QFontMetrics(QApplication::font()).averageCharWidth(); }
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> conn;
    std::unique_ptr<DataSet> q;
};

} // namespace

// The description gives way; the bond shows whole beside it, the yes/no column takes no more than
// its title needs, and the empty columns beside a cut text no more than theirs.
TEST_P(GridColumnsTest, TextsGiveWayWhileValuesAndTitlesShowWhole) {
    auto view = grid(520, {{"FSDESC", "Description", 34 * ch()},
                           {"BOND", "Bond", 11 * ch()},
                           {"EXCLUDED", "Exclude From LiveScan", 10 * ch()},
                           {"CANCELON", "Canceled On", 16 * ch()},
                           {"CANCELBY", "Canceled By", 20 * ch()}});
    EXPECT_EQ(tvxtest::fitFaults(view.get()), QStringList());
    EXPECT_EQ(tvxtest::cutColumns(view.get()).size(), 1) << "the description alone gives way";
    // Given the room, every column shows what it holds.
    view->resize(1200, 240);
    EXPECT_EQ(tvxtest::cutColumns(view.get()), QStringList());
    EXPECT_EQ(tvxtest::fitFaults(view.get()), QStringList());
}

// A yes/no column shows a box in the middle of its cells, in a linked grid and in a look-up list,
// whatever row is chosen.
TEST_P(GridColumnsTest, YesNoColumnsAreBoxes) {
    auto view = grid(600, {{"FSDESC", "Description", 30 * ch()}, {"EXCLUDED", "Excluded", 10 * ch()}});
    EXPECT_EQ(tvxtest::yesNoCells(view.get(), 1), QStringList({"box on", "box off", "box off"}));
    ui::LookupDialog dlg(q.get(), "Select A Charge",
                         {{"FSDESC", "Description", 30}, {"EXCLUDED", "Excluded", 8}});
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(tvxtest::yesNoCells(dlg.grid(), 1), QStringList({"box on", "box off", "box off"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, GridColumnsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
