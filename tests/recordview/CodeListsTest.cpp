// Code lists the officer chooses from in the detail windows: the open list shows each code with
// its description, as the other code lists do, and the choice stores the code.
#include "RecordViewFixture.h"
#include "details/fraCases.h"
#include "platform/ui/LookupCombo.h"
#include "recordview/fraTvxInmRecView.h"
#include "recordview/frmDetails.h"
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace rvtest;

namespace {

// Both pointers are borrowed. The tests pass string literals, which live as long as the program.
struct Code {
    const char *code, *description;
};

// The list check is shared by the tests below. It stops at its first fatal failure but cannot stop
// its caller, so each call is wrapped in ASSERT_NO_FATAL_FAILURE.
class CodeListsTest : public RecordViewFixture {
protected:
    // Opens the list with the mouse, as the officer does; each code's row shows its description
    // whole beside it. Then `choice` is chosen with the keys and the list closes.
    static void chooseFromList(ui::ModalWindow &w, const char *comboName, const std::vector<Code> &codes,
                               const char *choice) {
        auto *combo = w.find<ui::LookupCombo>(QLatin1String(comboName));
        ASSERT_TRUE(combo->isEnabled()) << comboName;
        QTest::mouseClick(combo, Qt::LeftButton);
        // The cast gives null when the open list is not a table, as with the one-column list a
        // plain QComboBox uses.
        auto *grid = qobject_cast<QTableView *>(combo->view());
        ASSERT_NE(grid, nullptr) << comboName << ": the list shows the code alone";
        ASSERT_TRUE(grid->isVisible()) << comboName;
        const QAbstractItemModel *m = grid->model();
        ASSERT_GE(m->columnCount(), 2) << comboName;
        EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Description")) << comboName;
        EXPECT_FALSE(grid->isColumnHidden(1)) << comboName;
        // Stays -1 until `choice` is met among `codes`, so the choice must be one of the listed
        // codes or the check after the loop fails.
        int chosenRow = -1;
        for (const Code &c : codes) {
            int row = -1;
            // The search ends at the first match and accepts the codes in any row order.
            for (int r = 0; r < m->rowCount() && row < 0; ++r)
                if (m->index(r, 0).data().toString() == QLatin1String(c.code)) row = r;
            ASSERT_GE(row, 0) << comboName << ": " << c.code;
            EXPECT_EQ(m->index(row, 1).data().toString(), QLatin1String(c.description)) << comboName;
            // The column must be at least as wide as the description drawn in the grid's own font;
            // for the destinations the longest is "Transfer To Other Jail".
            EXPECT_GE(grid->columnWidth(1),
                      grid->fontMetrics().horizontalAdvance(QLatin1String(c.description)))
                << comboName << ": " << c.description << " cut";
            if (QLatin1String(c.code) == QLatin1String(choice)) chosenRow = row;
        }
        ASSERT_GE(chosenRow, 0) << choice;
        // The row is only made current here; the Return key that follows makes the choice and
        // closes the list.
        grid->setCurrentIndex(m->index(chosenRow, 0));
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_FALSE(grid->isVisible()) << comboName;
        // The closed box shows the code, not the description: "HOSP" rather than "Hospital".
        EXPECT_EQ(combo->currentText(), QLatin1String(choice)) << comboName;
    }
};

} // namespace

// Transportation: the destinations (movements only) and the vehicles, each with its description;
// the record stores the destination's code, which the transport grid shows.
TEST_P(CodeListsTest, TransportListsShowCodeAndDescriptionAndStoreTheCode) {
    // Three rows have IsMovement 1 and YARD has 0, so the table also holds a code that is not a
    // movement.
    jail->execute(
        QStringLiteral("INSERT INTO CFGMOVE (MOVEMENT, DESCRIPT, IsMovement, UNIQUEKEY) VALUES "
                       "('CRT', 'Court', 1, 'MV1'), ('HOSP', 'Hospital', 1, 'MV2'), "
                       "('TRF', 'Transfer To Other Jail', 1, 'MV3'), ('YARD', 'Recreation Yard', 0, 'MV4')"));
    jail->execute(QStringLiteral("INSERT INTO CFGVEH (VEHICLE, DESCRIPT, UNIQUEKEY) VALUES ('UNIT-12', "
                                 "'Transport Van', 'VH1'), ('UNIT-14', 'Patrol Car', 'VH2')"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        rv->NavigateTabs(tabTransportation);
        rv->UpdateActions();
        ui::ScriptedResponder boxes;
        // The answer to the question and the steps for the details window are both prepared before
        // btnAddMove is clicked, since that click runs through them.
        boxes.expect(QStringLiteral("Add new MOVE record?"), ui::Yes);
        ui::ModalDriver driver;
        driver.then("frmDetails", [](ui::ModalWindow &h) {
            h.click("btnEditTransportation");
            // If a list fails, the macro returns from this step, so the save below is not reached
            // with a half-filled record.
            ASSERT_NO_FATAL_FAILURE(chooseFromList(
                h, "cbDestination",
                {{"CRT", "Court"}, {"HOSP", "Hospital"}, {"TRF", "Transfer To Other Jail"}}, "HOSP"));
            ASSERT_NO_FATAL_FAILURE(chooseFromList(
                h, "cbVehicle", {{"UNIT-12", "Transport Van"}, {"UNIT-14", "Patrol Car"}}, "UNIT-14"));
            // Counted from today, so the scheduled date lies ahead whenever the test runs.
            h.setDate("dtpSchDate", QDate::currentDate().addDays(2));
            h.click("btnSaveAndExit");
        });
        rv->fraTvxInmRecView1->btnAddMove->click();
        driver.verify();
        boxes.verify();
        w.click("btnCloseCancel");
    });
    // Read from the table itself, after the windows have closed, so this proves what was saved and
    // not just what was shown.
    const auto rows = jail->rows(QStringLiteral("SELECT DEST, VEHICLE FROM TVXMOVE WHERE BOOKNO = 'B1'"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "HOSP");
    EXPECT_EQ(rows[0][1].toString(), "UNIT-14");
}

// A case's disposition: the codes with their descriptions; the choice stores the code and copies
// its description beside it.
TEST_P(CodeListsTest, DispositionCodeListShowsCodeAndDescription) {
    jail->execute(QStringLiteral(
        "INSERT INTO CFGDISPOcodes (DISPOCODE, DESCRIPT, UNIQUEKEY) VALUES ('GP', 'Guilty Plea', 'DC1'), "
        "('NG', 'Not Guilty', 'DC2'), ('DIV', 'Diversion', 'DC3')"));
    // Gives B1 a case before holdCasesOfB1() runs, so that there is one to add a disposition to.
    jail->execute(QStringLiteral(
        "INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, ACTIVE, CANCEL, TransmitStatusKey, "
        "UNIQUEKEY) VALUES ('B1', 'CASE0001', 1, 'MB1', 1, 0, 1, 'CK1')"));
    ASSERT_NO_FATAL_FAILURE(holdCasesOfB1());
    // This test does not go through the record view: it registers the case frame itself and opens
    // the details window with ViewDetails.
    RegisterCaseFrame();
    ui::ScriptedResponder boxes;
    boxes.expect(QStringLiteral("Are You Sure You Want To Add A Disposition?"), ui::Yes);
    ui::ModalDriver driver;
    driver.then("frmDetails", [&](ui::ModalWindow &w) {
        w.find<QTabWidget>("pgCases")->setCurrentIndex(TfraCases::tsDisposition);
        w.click("bbAddDispo");
        ASSERT_NO_FATAL_FAILURE(chooseFromList(
            w, "cbDispoCode", {{"GP", "Guilty Plea"}, {"NG", "Not Guilty"}, {"DIV", "Diversion"}}, "NG"));
        // Checked on the open record, before the cancel below drops it: the choice reaches the
        // field at once, without a save.
        EXPECT_EQ(dtmTarvex->qryTvxDispo->fieldByName(QStringLiteral("DISPOCODE"))->asString(), "NG");
        // Choosing "NG" also fills in the description beside it, which the test never types.
        EXPECT_EQ(w.text("edtDispoCodeDesc"), "Not Guilty");
        w.click("bbCancelDispo");
        w.click("bbButton");
    });
    // Comes back only after the step above has left the window, so the two verify calls see
    // everything that was shown.
    ViewDetails(5, false);
    driver.verify();
    boxes.verify();
}

// Runs both list tests once for each database backend.
INSTANTIATE_TEST_SUITE_P(Backends, CodeListsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
