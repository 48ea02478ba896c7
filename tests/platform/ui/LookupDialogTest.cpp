#include "platform/ui/LookupDialog.h"
#include "ScreenFit.h"
#include "TestSite.h"
#include "platform/db/DataSet.h"
#include "platform/db/Schema.h"
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace db;

namespace {

const char *kStatuteSchema = R"(
database LookupScratch
version 1
table Statutes
  UniqueKey  varchar(22) not null
  FSN        varchar(20)
  FSDESC     varchar(60)
  primary key (UniqueKey)
)";

// A picker over a statute list ordered by number, where the first row is not the one wanted.
class LookupDialogTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        site->addCatalog("LookupScratch");
        conn = site->openCatalog("LookupScratch");
        const DatabaseDef def = parseSchema(kStatuteSchema, "lookup");
        registerSchema(def);
        buildSchema(*conn, def);
        conn->execute("INSERT INTO Statutes (UniqueKey, FSN, FSDESC) VALUES ('K1', '782.04', 'MURDER'), "
                      "('K2', '810.02', 'BURGLARY OF DWELLING'), ('K3', '812.014', 'GRAND THEFT'), "
                      "('K4', '893.13', 'POSSESSION OF CONTROLLED SUBSTANCE')");
        q = std::make_unique<DataSet>(conn.get());
        q->setSql("SELECT UniqueKey, FSN, FSDESC FROM Statutes ORDER BY FSN");
        q->open();
        dlg = std::make_unique<ui::LookupDialog>(
            q.get(), "Select A Charge",
            QList<ui::LookupDialog::Column>{{"FSN", "Charge #", 14}, {"FSDESC", "Charge Description", 50}});
        dlg->setChoiceRequired(true);
        q->first();
        dlg->show();
        ok = dlg->findChild<QPushButton *>("btnOK");
    }
    void TearDown() override {
        dlg.reset();
        q.reset();
        conn.reset();
        site.reset();
    }
    void type(const QString &text) {
        dlg->searchBox()->clear();
        QTest::keyClicks(dlg->searchBox(), text);
    }
    void enter() { QTest::keyClick(dlg->searchBox(), Qt::Key_Return); }
    QString current() const { return q->fieldByName("FSDESC")->asString(); }

    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> conn;
    std::unique_ptr<DataSet> q;
    std::unique_ptr<ui::LookupDialog> dlg;
    QPushButton *ok = nullptr;
};

} // namespace

// Shown, a narrow list is as wide as its whole title beside the program's name; a short list is
// as high as its rows, at most the rows asked for, none of them cut.
TEST_P(LookupDialogTest, AShortListShowsItsWholeTitleAndWholeRows) {
    const QString program = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tarvex Module"));
    for (int maxRows : {3, 6}) {
        SCOPED_TRACE(maxRows);
        ui::LookupDialog d(q.get(), QStringLiteral("Select Relationship To Inmate"),
                           {{"FSN", "Charge #", 8}});
        d.setMaximumRows(maxRows);
        d.show();
        QCoreApplication::processEvents();
        EXPECT_GE(d.width(), tvxtest::titleBarNeeds(&d));
        EXPECT_EQ(d.grid()->viewport()->height(), std::min(4, maxRows) * d.grid()->rowHeight(0));
    }
    QGuiApplication::setApplicationDisplayName(program);
}

TEST_P(LookupDialogTest, EnterAcceptsNothingUntilTheOfficerReachesARow) {
    EXPECT_FALSE(dlg->hasChoice());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(dlg->grid()->selectionModel()->hasSelection()) << "the first row is not shown chosen";
    enter();
    EXPECT_TRUE(dlg->isVisible()) << "Enter with no row reached";
    EXPECT_EQ(dlg->result(), QDialog::Rejected);

    // The list is ordered by number: a description typed finds nothing and chooses nothing.
    type("burglary");
    EXPECT_FALSE(dlg->hasChoice());
    enter();
    EXPECT_TRUE(dlg->isVisible());

    // A number typed reaches its row, and Enter takes it.
    type("812");
    ASSERT_TRUE(dlg->hasChoice());
    EXPECT_EQ(current(), "GRAND THEFT");
    enter();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(current(), "GRAND THEFT");
}

TEST_P(LookupDialogTest, TypingSearchesTheColumnTheListIsOrderedBy) {
    EXPECT_EQ(dlg->searchColumn(), 0);
    dlg->grid()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(dlg->searchColumn(), 1);
    EXPECT_EQ(dlg->searchBox()->placeholderText(), "Charge Description");
    EXPECT_FALSE(dlg->hasChoice()) << "re-ordering the list chooses no row";

    type("burglary");
    ASSERT_TRUE(dlg->hasChoice());
    EXPECT_EQ(current(), "BURGLARY OF DWELLING");
    EXPECT_EQ(dlg->grid()->currentIndex().row(), 0) << "the list is now in description order";

    // A typed text that matches nothing takes the choice away again.
    type("BURGLARX");
    EXPECT_FALSE(dlg->hasChoice());
    EXPECT_FALSE(ok->isEnabled());

    // The first row chosen by the officer (typed at the first row the dataset already stands on).
    type("B");
    EXPECT_TRUE(dlg->hasChoice());
    EXPECT_TRUE(ok->isEnabled());
}

TEST_P(LookupDialogTest, TheArrowKeysAndAClickReachARow) {
    QTest::keyClick(dlg->grid(), Qt::Key_Down);
    EXPECT_TRUE(dlg->hasChoice());
    const int row = dlg->grid()->currentIndex().row();
    EXPECT_EQ(q->recNo(), row);
    type("999"); // matches nothing: no row chosen
    EXPECT_FALSE(dlg->hasChoice());
    const QRect cell = dlg->grid()->visualRect(dlg->grid()->model()->index(3, 1));
    QTest::mouseClick(dlg->grid()->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(dlg->hasChoice());
    EXPECT_EQ(current(), "POSSESSION OF CONTROLLED SUBSTANCE");
    dlg->accept();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

INSTANTIATE_TEST_SUITE_P(Backends, LookupDialogTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
