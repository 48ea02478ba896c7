/*
 * Checks the dialog that picks a range of cells for printing, on each backend. The fixture fills a
 * test site with cells and beds and hands its connections to the program through the connection
 * factory, which the dialog uses to load its lists. Each test sets the facility before exec(),
 * drives the open dialog, and afterwards reads the chosen range and flags from the form's public
 * fields.
 */
#include "foundation/forms/frmCellNoRange.h"
#include "QtPrint.h"
#include "TestSite.h"
#include "foundation/data/JailLib.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "platform/ui/LookupCombo.h"
#include <QCheckBox>
#include <gtest/gtest.h>

using namespace db;

namespace {

class frmCellNoRangeTest : public ::testing::TestWithParam<Backend> {
protected:
    // Runs once, ahead of the first test's SetUp, so the function is registered before these tests
    // open a connection.
    static void SetUpTestSuite() { RegisterCellDescriptionFunction(); }
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        jail = site->open("JAIL");
        // Inserts a cell and returns its CellKey. The insert doesn't supply that key, so it is
        // read back through the unique key; the beds below need it to refer to their cell.
        auto cell = [&](const QString &key, const QString &faci, const QString &dorm, const QString &pod,
                        const QString &no) {
            jail->execute("INSERT INTO CfgCell (FacilityID, DormCode, Pod, CellNo, UniqueKey) VALUES "
                          "(:F, :D, :P, :N, :K)",
                          {{"F", faci}, {"D", dorm}, {"P", pod}, {"N", no}, {"K", key}});
            return jail->scalar("SELECT CellKey FROM CfgCell WHERE UniqueKey = :K", {{"K", key}});
        };
        const QVariant c101 = cell("C101", "MAIN", "A", "1", "101");
        // No pod and no bed: this cell must appear as plain "B-201", without an empty part or a
        // bed suffix.
        cell("C201", "MAIN", "B", "", "201");
        const QVariant c301 = cell("C301", "WEST", "C", "2", "301");
        // Cell 101 gets beds A and B, cell 301 gets bed A. A cell with beds is listed once per
        // bed, as "A-1-101*A" and "A-1-101*B".
        for (const auto &[key, cellKey, desc] :
             {std::tuple{"B1", c101, "A"}, std::tuple{"B2", c101, "B"}, std::tuple{"B3", c301, "A"}})
            jail->execute("INSERT INTO CfgBed (CellKey, BedDesc, UniqueKey) VALUES (:C, :D, :K)",
                          {{"C", cellKey}, {"D", desc}, {"K", key}});
        SetProgramConnectionFactory([this](const QString &id) { return site->open(id); });
    }
    // The factory's lambda refers to this fixture's site, so it is removed before the site goes.
    void TearDown() override {
        SetProgramConnectionFactory({});
        jail.reset();
        site.reset();
    }
    static QStringList items(ui::ModalWindow &w, const QString &name) {
        QStringList out;
        auto *c = w.find<ui::LookupCombo>(name);
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> jail;
};

} // namespace

TEST_P(frmCellNoRangeTest, ListsTheFacilitysCellsAndBedsAndNeedsBothEnds) {
    TfrmCellNoRange frm;
    // The trailing blanks are deliberate: a padded facility code must still find the cells of
    // MAIN.
    frm.xsFacilityID = "MAIN  ";
    EXPECT_EQ(frm.windowTitle(), "Cell Print Range");
    QStringList from, to;
    // A text the list would not hold, so the later check for an empty start also proves that the
    // step ran.
    QString startText = "unset";
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::None, "From and To Cell must be entered.");
    ui::ModalDriver driver;
    driver.then("frmCellNoRange", [&](ui::ModalWindow &w) {
        from = items(w, "edCellFrom");
        to = items(w, "edCellTo");
        startText = w.text("edCellFrom");
        w.selectItem("edCellFrom", "A-1-101*B");
        w.click("btnOK"); // no end yet
    });
    // The refused OK left the dialog open with the From cell still chosen; only the end is added
    // here.
    driver.then("frmCellNoRange", [&](ui::ModalWindow &w) {
        w.selectItem("edCellTo", "B-201");
        w.click("btnOK");
    });
    EXPECT_EQ(frm.exec(), 1);
    // The cell of WEST is absent, as the lists hold just the chosen facility's cells.
    EXPECT_EQ(from, QStringList({"A-1-101*A", "A-1-101*B", "B-201"}));
    EXPECT_EQ(to, from);
    EXPECT_EQ(startText, "");
    EXPECT_TRUE(frm.xbPressok);
    EXPECT_FALSE(frm.xbAllCells);
    EXPECT_EQ(frm.xsCellNORangeStart, "A-1-101*B");
    EXPECT_EQ(frm.xsCellNORangeEnd, "B-201");
}

TEST_P(frmCellNoRangeTest, PrintAllCellsEmptiesAndDisablesTheLists) {
    TfrmCellNoRange frm;
    frm.xsFacilityID = "WEST";
    bool fromEnabled = true, toEnabled = true;
    QString fromText = "unset";
    QStringList west;
    ui::ModalDriver driver;
    driver.then("frmCellNoRange", [&](ui::ModalWindow &w) {
        west = items(w, "edCellFrom");
        // Something is selected first, so that the empty text afterwards shows the check box
        // cleared it.
        w.selectItem("edCellFrom", "C-2-301*A");
        w.setChecked("chkPrintAllCells", true);
        fromEnabled = w.find<QWidget>("edCellFrom")->isEnabled();
        toEnabled = w.find<QWidget>("edCellTo")->isEnabled();
        fromText = w.text("edCellFrom");
        w.click("btnOK");
    });
    EXPECT_EQ(frm.exec(), 1);
    EXPECT_EQ(west, QStringList({"C-2-301*A"}));
    EXPECT_FALSE(fromEnabled);
    EXPECT_FALSE(toEnabled);
    EXPECT_EQ(fromText, "");
    EXPECT_TRUE(frm.xbAllCells);
    EXPECT_TRUE(frm.xbPressok);
    // With all cells chosen the range stays empty, so callers must look at xbAllCells before using
    // the two ends.
    EXPECT_EQ(frm.xsCellNORangeStart, "");
    EXPECT_EQ(frm.xsCellNORangeEnd, "");

    // Unchecked again, the lists come back.
    TfrmCellNoRange again;
    again.xsFacilityID = "WEST";
    ui::ModalDriver d2;
    bool enabledAgain = false;
    d2.then("frmCellNoRange", [&](ui::ModalWindow &w) {
        w.setChecked("chkPrintAllCells", true);
        w.setChecked("chkPrintAllCells", false);
        enabledAgain = w.find<QWidget>("edCellFrom")->isEnabled() && w.find<QWidget>("edCellTo")->isEnabled();
        w.click("btnCancel");
    });
    EXPECT_EQ(again.exec(), 2);
    EXPECT_TRUE(enabledAgain);
    // A cancelled form leaves xbPressok false.
    EXPECT_FALSE(again.xbPressok);
}

TEST_P(frmCellNoRangeTest, AFailureToOpenTheCellsNamesTheHandler) {
    // Takes away the factory that SetUp installed, so the dialog's attempt to open JAIL fails.
    SetProgramConnectionFactory({});
    TfrmCellNoRange frm;
    frm.xsFacilityID = "MAIN";
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Warning,
                 "No connection is configured for program ID JAIL / procedure: TfrmCellNoRange.FormShow");
    ui::ModalDriver driver;
    // After the warning the dialog is still open, and Escape ends it with the same result as
    // Cancel, 2.
    driver.then("frmCellNoRange", [](ui::ModalWindow &w) { w.key(Qt::Key_Escape); });
    EXPECT_EQ(frm.exec(), 2);
    EXPECT_FALSE(frm.xbPressok);
}

INSTANTIATE_TEST_SUITE_P(Backends, frmCellNoRangeTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
