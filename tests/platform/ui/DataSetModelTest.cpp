/*
 * Runs a table model over a dataset against a scratch catalog and checks that the two stay in step
 * in both directions. The fixture stores three rows and leaves a closed query on them; a test sets
 * up fields or handlers, opens it, wraps it in a model and, where selection or drawing matters,
 * links a view. The dataset's current row is the shared state: moves, edits and sorts made on it
 * must show in the model and the view, and clicks in the view must move it, while reading rows for
 * display must leave it where it was.
 */
#include "platform/ui/DataSetModel.h"
#include "QtPrint.h"
#include "TestSite.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/DataSet.h"
#include "platform/db/Formats.h"
#include "platform/db/Schema.h"
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace db;

namespace {

// DOB, BOND and AGE allow NULL, which row K3 uses to give the display and sorting tests empty
// values.
const char *kGridSchema = R"(
database GridScratch
version 1
table Inmates
  UniqueKey  varchar(22) not null
  LNAME      varchar(30)
  FNAME      varchar(30)
  DOB        datetime
  BOND       money
  AGE        int
  primary key (UniqueKey)
)";

class DataSetModelTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        site->addCatalog("GridScratch");
        conn = site->openCatalog("GridScratch");
        const DatabaseDef def = parseSchema(kGridSchema, "grid");
        registerSchema(def);
        buildSchema(*conn, def);
        // Stored out of name order on purpose of the query below: sorted by LNAME, row 0 is K2
        // (ADAMS), row 1 is K1 (BAKER) and row 2 is K3 (CRUZ). The row numbers in the tests rest
        // on this.
        conn->execute("INSERT INTO Inmates (UniqueKey, LNAME, FNAME, DOB, BOND, AGE) VALUES "
                      "('K1', 'BAKER', 'AL', :D1, 1500.5, 40), ('K2', 'ADAMS', 'BO', :D2, 0, 31), "
                      "('K3', 'CRUZ', 'CY', NULL, NULL, NULL)",
                      {{"D1", QDateTime(QDate(1980, 5, 17), QTime(0, 0))},
                       {"D2", QDateTime(QDate(1991, 1, 2), QTime(0, 0))}});
        // Left closed, because a test may have to add calculated fields before it opens the query.
        q = std::make_unique<DataSet>(conn.get());
        q->setSql("SELECT UniqueKey, LNAME, FNAME, DOB, BOND, AGE FROM Inmates ORDER BY LNAME");
    }
    // Released from the user down to what it uses: the dataset was built on the raw connection
    // pointer, and the connection leads into the site's database.
    void TearDown() override {
        q.reset();
        conn.reset();
        site.reset();
    }
    // Reads one column top to bottom through the model alone, so the dataset is not asked to move.
    // The field must be among the model's columns; its position is looked up by name.
    QStringList column(const ui::DataSetModel &m, const QString &field) const {
        QStringList out;
        const int c = m.columnOf(field);
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.data(m.index(r, c)).toString();
        return out;
    }
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> conn;
    std::unique_ptr<DataSet> q;
};

} // namespace

TEST_P(DataSetModelTest, EveryRowShowsTheTextItsFieldShowsWhenCurrent) {
    q->open();
    q->fieldByName("DOB")->displayFormat = "mm/dd/yyyy";
    ui::DataSetModel m(q.get());
    ASSERT_EQ(m.rowCount(), 3);
    ASSERT_EQ(m.columnCount(), 6);
    EXPECT_EQ(column(m, "LNAME"), QStringList({"ADAMS", "BAKER", "CRUZ"}));
    EXPECT_EQ(column(m, "DOB"), QStringList({"01/02/1991", "05/17/1980", ""}));
    // Whatever row is current, the model's text equals the field's own display text.
    for (int r = 0; r < q->recordCount(); ++r) {
        // A field's displayText speaks for the current row, so the dataset has to stand on row r
        // before the two texts can be compared.
        q->setRecNo(r);
        for (int c = 0; c < m.columnCount(); ++c)
            EXPECT_EQ(m.data(m.index(r, c)).toString(), m.fieldAt(c)->displayText())
                << "row " << r << " col " << c;
    }
    // The mask drops the vertical alignment bits, leaving just the question whether money is
    // right-aligned.
    EXPECT_EQ(m.data(m.index(1, m.columnOf("BOND")), Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
              Qt::AlignRight);
}

TEST_P(DataSetModelTest, DisplayHandlersSpeakForEveryRowWithoutMovingTheDataSet) {
    q->open();
    // A handler that reads its own value and another field of the row.
    q->fieldByName("AGE")->onGetText = [](const Field &f) {
        if (f.isNull()) return QStringLiteral("Unknown");
        // FNAME must come from the row being drawn. With the dataset on BAKER, row 0 has to read
        // "31 (BO)"; taking the name from the current row would give "31 (AL)".
        return QStringLiteral("%1 (%2)")
            .arg(f.asInteger())
            .arg(f.dataSet()->fieldByName("FNAME")->asString());
    };
    int scrolls = 0;
    q->beforeScroll = q->afterScroll = [&](DataSet &) { ++scrolls; };
    QSignalSpy moved(q.get(), &DataSet::currentChanged);
    q->setRecNo(1);
    // The move to row 1 is setup, so whatever it added to the counters is cleared before the model
    // and view start reading.
    scrolls = 0;
    moved.clear();

    ui::DataSetModel m(q.get());
    QTableView view;
    ui::linkView(&view, &m);
    view.resize(600, 200);
    view.grab(); // the view draws every row
    EXPECT_EQ(column(m, "AGE"), QStringList({"31 (BO)", "40 (AL)", "Unknown"}));
    EXPECT_EQ(m.data(m.index(2, m.columnOf("AGE")), Qt::ToolTipRole).toString(), "Unknown");
    // While the current row is edited it shows the edit, the others their own values.
    q->edit();
    // Neither value is posted: "41 (ED)" can come only from the edit in progress, and the handler
    // has to see both changed fields there.
    q->fieldByName("AGE")->setValue(41);
    q->fieldByName("FNAME")->setValue("ED");
    EXPECT_EQ(column(m, "AGE"), QStringList({"31 (BO)", "41 (ED)", "Unknown"}));
    q->cancel();
    EXPECT_EQ(q->recNo(), 1);
    EXPECT_EQ(q->fieldByName("UniqueKey")->asString(), "K1");
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(moved.count(), 0);
}

TEST_P(DataSetModelTest, ChosenColumnsAndTitles) {
    q->open();
    q->fieldByName("FNAME")->displayLabel = "First";
    ui::DataSetModel m(q.get());
    // An empty title falls back to the field's displayLabel, so FNAME is headed "First", while
    // LNAME's given title is used as it stands.
    m.setColumns({{"LNAME", "Last Name", 120}, {"FNAME", "", 0}});
    EXPECT_EQ(m.columnCount(), 2);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "Last Name");
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "First");
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::SizeHintRole).toSize().width(), 120);
    // The hint must not fold the header to nothing.
    EXPECT_GT(m.headerData(0, Qt::Horizontal, Qt::SizeHintRole).toSize().height(), 0);
}

TEST_P(DataSetModelTest, SelectionFollowsTheDataSetAndBack) {
    q->open();
    ui::DataSetModel m(q.get());
    QTableView view;
    ui::linkView(&view, &m);
    EXPECT_EQ(view.currentIndex().row(), 0);
    q->setRecNo(2);
    EXPECT_EQ(view.currentIndex().row(), 2);
    // Qt keeps the current index and the selection apart, so a row can be current without being
    // highlighted; both have to follow the dataset.
    EXPECT_TRUE(view.selectionModel()->isRowSelected(2, {}));
    view.setCurrentIndex(m.index(1, 3)); // the user clicks a cell of row 1
    EXPECT_EQ(q->recNo(), 1);
    EXPECT_EQ(q->fieldByName("LNAME")->asString(), "BAKER");
    q->locate("UniqueKey", "K3");
    EXPECT_EQ(view.currentIndex().row(), 2);
    q->close();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_FALSE(view.currentIndex().isValid());
}

// Clicks on a linked view: the rows it highlights are the dataset's row (with one row to choose)
// or the marks the officer made (with several), also for the row the view's bottom edge cuts and
// for Ctrl.
TEST_P(DataSetModelTest, ClicksHighlightTheRowTheDataSetIsOn) {
    using Click = std::pair<int, Qt::KeyboardModifiers>;
    // Ctrl on the selected row would normally deselect it in Qt's single selection, leaving the
    // dataset's row without a highlight; the second case expects it to stay.
    const struct {
        const char *what;
        QAbstractItemView::SelectionMode mode;
        QList<Click> clicks;
        QList<int> highlighted;
        int current;
    } cases[] = {
        {"the cut row", QAbstractItemView::SingleSelection, {{1, {}}}, {1}, 1},
        {"Ctrl on the chosen row",
         QAbstractItemView::SingleSelection,
         {{0, {}}, {0, Qt::ControlModifier}},
         {0},
         0},
        {"the cut row, marking", QAbstractItemView::ExtendedSelection, {{1, {}}}, {1}, 1},
        {"Ctrl adds a mark",
         QAbstractItemView::ExtendedSelection,
         {{0, {}}, {1, Qt::ControlModifier}},
         {0, 1},
         1},
    };
    q->open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The dataset is shared by the cases, so it goes back to row 0 first; the model and view
        // are new in each pass and carry no selection over.
        q->first();
        ui::DataSetModel m(q.get());
        QTableView view;
        ui::linkView(&view, &m);
        view.setSelectionMode(c.mode);
        view.verticalHeader()->hide();
        view.show();
        // A row and a half show.
        view.resize(400, view.height() + view.rowHeight(0) * 3 / 2 - view.viewport()->height());
        // The resize keeps the frame's share of the height and gives the viewport one and a half
        // rows. With rows 30 pixels high it is 45 high, and its last pixel, 44, falls in row 1.
        ASSERT_EQ(view.rowAt(view.viewport()->height() - 1), 1);
        for (const Click &k : c.clicks) {
            // Taken anew for each click, since an earlier click may have scrolled the view. The
            // point is halfway down the visible part: for a row from 30 to 59 in a viewport 45
            // high, (30 + 45) / 2 = 37.
            const QRect cell = view.visualRect(m.index(k.first, 1));
            QTest::mouseClick(
                view.viewport(), Qt::LeftButton, k.second,
                QPoint(cell.center().x(), (cell.top() + qMin(cell.bottom(), view.viewport()->height())) / 2));
        }
        QList<int> highlighted;
        for (const QModelIndex &i : view.selectionModel()->selectedRows())
            highlighted << i.row();
        // The selection model promises no row order, so the rows are sorted before they are
        // compared with the expected list.
        std::sort(highlighted.begin(), highlighted.end());
        EXPECT_EQ(highlighted, c.highlighted);
        EXPECT_EQ(q->recNo(), c.current);
        EXPECT_EQ(view.currentIndex().row(), c.current);
    }
}

TEST_P(DataSetModelTest, LeavingARowThatCannotBePostedStaysOnIt) {
    q->open();
    q->fieldByName("FNAME")->required = true;
    ui::DataSetModel m(q.get());
    QTableView view;
    ui::linkView(&view, &m);
    q->setRecNo(1);
    q->edit();
    q->fieldByName("FNAME")->clear();
    ui::ScriptedResponder boxes;
    // Announced before the click, because changing the view's row attempts the post at once and
    // the error box comes up inside that call.
    boxes.expect(ui::BoxIcon::Error, "Field 'FNAME' must have a value");
    view.setCurrentIndex(m.index(2, 0));
    EXPECT_EQ(q->recNo(), 1);
    // Refusing the move in the dataset is not enough: the view had been told to go to row 2 and
    // has to be brought back to row 1.
    EXPECT_EQ(view.currentIndex().row(), 1);
    EXPECT_TRUE(q->isEditing());
    q->cancel();
}

TEST_P(DataSetModelTest, RowsInsertedChangedAndRemovedReachTheView) {
    q->open();
    ui::DataSetModel m(q.get());
    QTableView view;
    ui::linkView(&view, &m);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    q->setRecNo(0);
    q->edit();
    q->fieldByName("FNAME")->setValue("BOB");
    // Checked before the post, so the view learns of a changed value while the row is still being
    // edited.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(m.data(m.index(0, m.columnOf("FNAME"))).toString(), "BOB");
    q->post();

    q->append();
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(view.currentIndex().row(), 3);
    q->cancel();
    EXPECT_EQ(m.rowCount(), 3);

    q->first();
    q->insert(); // before the current row
    q->fieldByName("UniqueKey")->setValue("K4");
    q->fieldByName("LNAME")->setValue("ABLE");
    q->post();
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(column(m, "LNAME").first(), "ABLE");
    // Removes ABLE, on which the post left the dataset, and so restores the three original names.
    q->remove();
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(column(m, "LNAME"), QStringList({"ADAMS", "BAKER", "CRUZ"}));
    EXPECT_EQ(view.currentIndex().row(), q->recNo());
}

TEST_P(DataSetModelTest, SortingRereadsTheDataSetInTheNewOrderAndStaysOnTheRow) {
    q->open();
    q->locate("UniqueKey", "K1");
    ui::DataSetModel m(q.get());
    QTableView view;
    ui::linkView(&view, &m);
    QSignalSpy sorted(&m, &ui::DataSetModel::sorted);
    m.sort(m.columnOf("AGE"), Qt::DescendingOrder);
    EXPECT_EQ(sorted.count(), 1);
    EXPECT_TRUE(q->sql().endsWith("ORDER BY AGE DESC")) << q->sql().toStdString();
    QStringList ages = column(m, "AGE");
    // On SQLite NULL comes last in a descending sort and on PostgreSQL first, so K1 lands on row 0
    // or row 1. For the same reason the view's row is compared with recNo and not with a fixed
    // number.
    ages.removeAll(QString()); // where NULL sorts differs between the backends
    EXPECT_EQ(ages, QStringList({"40", "31"}));
    EXPECT_EQ(q->fieldByName("UniqueKey")->asString(), "K1");
    EXPECT_EQ(view.currentIndex().row(), q->recNo());
    EXPECT_EQ(m.sortColumn(), m.columnOf("AGE"));

    // A header click on the sorted column reverses it.
    view.horizontalHeader()->sectionClicked(m.columnOf("AGE"));
    EXPECT_TRUE(q->sql().endsWith("ORDER BY AGE")) << q->sql().toStdString();
    EXPECT_EQ(q->fieldByName("UniqueKey")->asString(), "K1");
}

TEST_P(DataSetModelTest, CalculatedColumnsAndRefusingHooksDoNotSort) {
    q->addCalculatedField("FULLNAME", FieldType::String);
    q->onCalcFields = [](DataSet &d) {
        d.fieldByName("FULLNAME")
            ->setValue(d.fieldByName("LNAME")->asString() + ", " + d.fieldByName("FNAME")->asString());
    };
    q->open();
    ui::DataSetModel m(q.get());
    EXPECT_EQ(column(m, "FULLNAME"), QStringList({"ADAMS, BO", "BAKER, AL", "CRUZ, CY"}));
    QSignalSpy refused(&m, &ui::DataSetModel::sortRefused);
    const QString before = q->sql();
    // FULLNAME is computed in onCalcFields and is no column of the table, so the database could
    // not order by it: the sort is refused and the SQL stays as it was.
    m.sort(m.columnOf("FULLNAME"));
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(q->sql(), before);

    int hookCalls = 0;
    // Returning false refuses the sort. LNAME is a stored column that could be sorted otherwise,
    // so the second refusal is the hook's doing.
    m.setSortHook([&](DataSet &, const Field &f, Qt::SortOrder) {
        ++hookCalls;
        return f.name() != "LNAME";
    });
    m.sort(m.columnOf("LNAME"));
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(refused.count(), 2);
}

TEST_P(DataSetModelTest, TableModeSortsByItsOrderFields) {
    DataSet t(conn.get());
    t.setTableName("Inmates");
    t.setOrderFields("LNAME");
    t.open();
    ui::DataSetModel m(&t);
    // In table mode there is no query text of the caller's to rewrite, so the new order goes into
    // the order fields, replacing LNAME.
    m.sort(m.columnOf("FNAME"), Qt::DescendingOrder);
    EXPECT_EQ(t.orderFields(), "FNAME DESC");
    EXPECT_EQ(column(m, "FNAME"), QStringList({"CY", "BO", "AL"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, DataSetModelTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
