/*
 * Runs the reserved-cell listing and the maintenance hold window from the main menu's actions,
 * with scripted steps and message boxes in place of a user. A test calls start(), mostly sets up
 * inmates with scene(), then triggers an action whose queued steps work in the opened window.
 * Results are read from the grids and labels and also from the jail database, so a window that
 * only looks right does not pass. Steps have to be queued before the trigger, because the window
 * is worked while the trigger call is still running.
 */
#include "HousingFixture.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/signin/dtmAccess.h"
#include "harness/ScriptedResponder.h"
#include "housing/frmCellMaintenanceHold.h"
#include "housing/frmReservedCells.h"
#include "housing/frmTvxCellAssigment.h"
#include "mainwindow/frmTvxMainMenu.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include <QAction>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>

using namespace housingtest;

namespace {

// Cells 101 and 103 are filled by scene(); 104 and 107 stay empty, 104 for the hold test and 107
// as the bed that resolves the conflict.
class ReservedCellsTest : public HousingFixture {
protected:
    void SetUp() override {
        HousingFixture::SetUp();
        addDormAndCustodyLevel();
        c101 = addCell("D1", "101", 2, false, 2);
        c103 = addCell("D1", "103", 1, false, 1);
        c104 = addCell("D1", "104", 2, false, 1);
        c107 = addCell("D1", "107", 1, false, 1);
        b2KeepsB1Away();
    }
    // B1 (in 101*1) and B3 (in 103*1) are to swap beds; B2 is to move in with B1, whom he is kept
    // away from.
    void scene() {
        // The moves come before the reservations, so B1 reserves a bed that B3 already occupies
        // and the other way round. Neither can go alone, which is what the refusal and the batch
        // are tested with.
        dtmCell->MoveInmateToCell(QStringLiteral("B1"), c101, bed(c101, 1));
        dtmCell->MoveInmateToCell(QStringLiteral("B3"), c103, bed(c103, 1));
        dtmCell->ReserveCell(QStringLiteral("B1"), c103, bed(c103, 1));
        dtmCell->ReserveCell(QStringLiteral("B3"), c101, bed(c101, 1));
        // B2 has no cell of his own; his conflict lasts just as long as B1 is still in 101.
        dtmCell->ReserveCell(QStringLiteral("B2"), c101, bed(c101, 2));
    }
    // Reservations are looked up by "K" plus the book number, so "B1" asks for "KB1", while the
    // moves and reservations in scene() take the bare number. An inmate without a reservation
    // gives an empty string.
    QString reserved(const char *bookNo) {
        return dtmCell->GetReservedCellAndBedShortDescription(QStringLiteral("K") + QLatin1String(bookNo));
    }
    // Returns the texts from top to bottom, so comparing the list checks row order and row count
    // as well. The column must have an item in each row, since the item is dereferenced unchecked.
    static QStringList column(QTableWidget *grid, int col) {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->item(r, col)->text();
        return out;
    }
    // Runs the listing from the main window's entry; `step` works in it.
    void listing(const std::function<void(ui::ModalWindow &, TfrmReservedCells *)> &step) {
        auto *entry = frmTvxMainMenu->findChild<QAction *>(QStringLiteral("miReservedCellListing"));
        ASSERT_NE(entry, nullptr);
        // Brings the entry's enabled state up to date with the present data before it is checked.
        frmTvxMainMenu->UpdateActions();
        ASSERT_TRUE(entry->isEnabled());
        ui::ModalDriver driver;
        driver.then("frmReservedCells", [&](ui::ModalWindow &w) {
            auto *l = qobject_cast<TfrmReservedCells *>(w.widget());
            ASSERT_NE(l, nullptr);
            step(w, l);
            // A step may close the window itself. A failed ASSERT inside a step only returns from
            // that step, so this click still closes the listing and lets the trigger call return.
            if (l->isVisible()) w.click("btnClose");
        });
        entry->trigger();
        driver.verify();
    }
    // These are the keys returned by addCell, not the cell numbers: c101 is the key of the cell
    // numbered "101".
    int c101 = 0, c103 = 0, c104 = 0, c107 = 0;
};

// The listing splits keep-away conflicts from the reservations; its refusals change nothing; the
// swap of two inmates is one batch; a failure in the batch leaves everybody where he was.
TEST_P(ReservedCellsTest, SelectedReservationsBecomeAssignments) {
    // A fatal failure inside start() would return from start() alone; the wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(start());
    scene();
    listing([&](ui::ModalWindow &w, TfrmReservedCells *l) {
        // Column 1 is the book number and column 6 the reserved bed. The rows follow the bed,
        // 101*1 before 103*1, although B1's reservation was made first.
        EXPECT_EQ(column(l->grdReservedCells, 1), (QStringList{"B3", "B1"}));
        EXPECT_EQ(column(l->grdReservedCells, 6), (QStringList{"D1-P-101*1", "D1-P-103*1"}));
        // B2 shows up here and not in the upper grid, because B1 still sits in 101.
        EXPECT_EQ(column(l->grdViolations, 0), QStringList{"B2"});
        EXPECT_EQ(w.text("lblReservedCells"), QStringLiteral("2 Reserved Cells (0 Selected)"));
        EXPECT_EQ(w.text("lblViolations"), QStringLiteral("1 Keep From List Violation"));
        // isHidden() tells whether the panel itself was hidden, regardless of whether its parents
        // are on screen.
        EXPECT_FALSE(l->pnlViolations->isHidden());
        {
            // The responder lives in its own block, so the boxes of this step are settled before
            // the next step scripts others. The two texts stand in the order of the two clicks.
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Information, QStringLiteral("There are no records selected."));
            boxes.expect(ui::BoxIcon::Information, QStringLiteral("At least one listing must be selected."));
            w.click("btnAssignSelected");
            w.click("btnPrintSelected");
            boxes.verify();
        }
        // B1 alone cannot move into B3's bed while B3 stays.
        l->grdReservedCells->selectRow(1);
        // Row 1 is B1; the count in brackets follows the grid's selection.
        EXPECT_EQ(w.text("lblReservedCells"), QStringLiteral("2 Reserved Cells (1 Selected)"));
        {
            ui::ScriptedResponder boxes;
            // The refusal names the bed and the inmate in the way: B1 wants 103*1, and B3, who
            // holds it, is not selected.
            boxes.expect(
                ui::BoxIcon::Warning,
                QStringLiteral("The move cannot be completed.  The following cells are assigned to "
                               "inmates that are not in the move list: \r\n\r\nCell [D1-P-103*1] BookNo "
                               "[B3] Name [DOE, B3 ]"));
            w.click("btnAssignSelected");
            boxes.verify();
        }
        // Both, with the movement writes failing: nobody moves.
        w.click("btnSelectAll");
        EXPECT_EQ(w.text("lblReservedCells"), QStringLiteral("2 Reserved Cells (2 Selected)"));
        // The removals are written before the moves, as the movement list at the end shows.
        // Failing on "Move To Cell" therefore stops the batch after it has already written
        // something, which then has to be undone.
        ASSERT_NO_FATAL_FAILURE(failMovesStartingWith("Move To Cell"));
        {
            ui::ScriptedResponder boxes;
            // Only the tail with the procedure name is compared, since the database's own error
            // text differs between backends.
            boxes.expectContaining(QStringLiteral(" / procedure: TfrmReservedCells.btnAssignSelectedClick"));
            w.click("btnAssignSelected");
            boxes.verify();
        }
        // The writes have to work again before the same swap is tried a second time.
        ASSERT_NO_FATAL_FAILURE(healMoves());
        EXPECT_EQ(booking("B1", "CELLNO").toString().trimmed(), QStringLiteral("D1-P-101*1"));
        EXPECT_EQ(booking("B3", "CELLNO").toString().trimmed(), QStringLiteral("D1-P-103*1"));
        EXPECT_EQ(reserved("B1"), QStringLiteral("D1-P-103*1"));
        // The two entries are the move and the reservation from scene(). A third would mean that
        // part of the failed batch had stayed.
        EXPECT_EQ(moves("B1").size(), 2);
        // The failed batch must not leave a lock key behind either.
        EXPECT_TRUE(KeptLockKeys().isEmpty());
        // Now the swap.
        w.click("btnSelectAll");
        // Nothing is scripted here, as the swap is expected to go through without a message box.
        ui::ScriptedResponder none;
        w.click("btnAssignSelected");
        none.verify();
        // B1 has left 101: B2's reservation is no conflict any more.
        EXPECT_EQ(column(l->grdReservedCells, 1), QStringList{"B2"});
        // The label switches to the singular for one row; B2 is not selected after the listing has
        // been read again.
        EXPECT_EQ(w.text("lblReservedCells"), QStringLiteral("1 Reserved Cell (0 Selected)"));
        EXPECT_TRUE(l->pnlViolations->isHidden());
    });
    EXPECT_EQ(booking("B1", "CELLNO").toString().trimmed(), QStringLiteral("D1-P-103*1"));
    EXPECT_EQ(booking("B3", "CELLNO").toString().trimmed(), QStringLiteral("D1-P-101*1"));
    EXPECT_EQ(onCell(c101), 1);
    EXPECT_EQ(onCell(c103), 1);
    // Each bed was given up by one inmate and taken by the other, so both must end up occupied,
    // whatever the order of the writes.
    EXPECT_FALSE(bedFree(bed(c101, 1)));
    EXPECT_FALSE(bedFree(bed(c103, 1)));
    // B2 still only holds a reservation on this bed, and a reservation does not make it occupied.
    EXPECT_TRUE(bedFree(bed(c101, 2)));
    // Moving into the reserved bed uses the reservation up.
    EXPECT_EQ(reserved("B1"), QString());
    EXPECT_EQ(reserved("B3"), QString());
    // The whole history in order: B1 leaves 101*1 before he enters 103*1. The failed attempt has
    // left no entry between the reservation and the removal.
    EXPECT_EQ(moves("B1"),
              (QStringList{"Move To Cell - D1-P-101*1|1|0", "Reserve Cell - D1-P-103*1|1|0",
                           "Remove From Cell - D1-P-101*1|1|0", "Move To Cell - D1-P-103*1|1|0"}));
    // One audit row for B1 and his new bed; a second one would mean the failed attempt had been
    // logged too.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Assign (Cell "
                                          "Assignment)' AND KEY3 = 'D1-P-103*1' AND KEY1 = 'B1'"))
                  .toInt(),
              1);
    EXPECT_TRUE(KeptLockKeys().isEmpty());
}

// A conflict is resolved by reserving another bed for that inmate, in the destination's facility;
// the listing reads the reservations again. Without the right, nothing is assigned.
TEST_P(ReservedCellsTest, ConflictsAreResolvedByAnotherReservation) {
    ASSERT_NO_FATAL_FAILURE(start());
    scene();
    listing([&](ui::ModalWindow &w, TfrmReservedCells *l) {
        // Row 0 is opened below, so the test must not go on with an empty grid.
        ASSERT_EQ(l->grdViolations->rowCount(), 1);
        {
            ui::ScriptedResponder boxes;
            boxes.expect(
                QStringLiteral("The inmate already has cell [D1-P-101*2] reserved.  Do you want to cancel "
                               "the previous reservation?"),
                ui::Yes);
            boxes.expectContaining(QStringLiteral("Link: "), 3);
            // A second driver for the dialog that opens on top of the listing, while the listing's
            // own step is still running.
            ui::ModalDriver driver;
            driver.then("frmTvxCellAssigment", [&](ui::ModalWindow &d) {
                EXPECT_EQ(d.title(), QStringLiteral("Cell Reservation / Inmate: [DOE, B2 ] Book No # [B2 ]"));
                auto *dlg = qobject_cast<TfrmTvxCellAssigment *>(d.widget());
                // The dialog works on the current row of its cell query, so locating 107 picks the
                // cell. B1 is not there, which ends the conflict.
                ASSERT_TRUE(dlg->QryCfgCell->locate(QStringLiteral("CELLNO"), QStringLiteral("107")));
                d.click("btnAssign");
            });
            // Called directly with the row number instead of sending a double click to the grid.
            l->grdViolationsDblClick(0);
            driver.verify();
            boxes.verify();
        }
        EXPECT_EQ(dtmTarvex->xsFacilityID, QStringLiteral("MAIN"));
        EXPECT_EQ(reserved("B2"), QStringLiteral("D1-P-107*1"));
        EXPECT_EQ(l->grdViolations->rowCount(), 0);
        // B2 has changed grids without the listing being reopened, and 107*1 puts him behind 101*1
        // and 103*1.
        EXPECT_EQ(column(l->grdReservedCells, 1), (QStringList{"B3", "B1", "B2"}));
        // The right is taken away while the listing is open, so the button has to look at it when
        // clicked. Rows are selected first, so that an empty selection cannot be the reason for
        // the refusal.
        l->FCanAssignCell = false;
        w.click("btnSelectAll");
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Information, QStringLiteral("You do not have rights to assign cells."));
        w.click("btnAssignSelected");
        boxes.verify();
    });
    EXPECT_EQ(booking("B1", "CELLNO").toString().trimmed(), QStringLiteral("D1-P-101*1"));
}

// The printout lists the chosen reservations with the name as "Last Suffix, First Middle".
TEST_P(ReservedCellsTest, ThePrintoutListsTheChosenRows) {
    ASSERT_NO_FATAL_FAILURE(start());
    scene();
    // Done before the listing opens, so that it reads the new values. B3 then prints as "DOE JR,
    // B3 Q".
    jail->execute(QStringLiteral("UPDATE TARVEX SET MNAME = 'Q', TITLE = 'JR' WHERE BOOKNO = 'B3'"));
    QString printed;
    // The handler receives the document in place of a preview window and keeps its text. It is
    // shared by the whole program, so the previous one is kept for restoring.
    const report::PreviewHandler previous =
        report::setPreviewHandler([&](const report::Document &doc, const report::PreviewOptions &) {
            printed = report::textListing(doc);
        });
    listing([&](ui::ModalWindow &w, TfrmReservedCells *l) {
        // Row 0 is B3, whose reserved bed is 101*1.
        l->grdReservedCells->selectRow(0);
        w.click("btnPrintSelected");
    });
    // Must run before the test returns, because the handler refers to the local variable printed.
    // A failed ASSERT inside listing() does not skip it, as it returns from listing() or its step
    // and not from the test.
    report::setPreviewHandler(previous);
    EXPECT_TRUE(printed.contains(QStringLiteral("Reserved Cells Report"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("DOE JR, B3 Q"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("D1-P-101*1")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Completed By")));
    // B1 is in the listing but was not selected, so his name must be missing.
    EXPECT_FALSE(printed.contains(QStringLiteral("DOE, B1"))) << printed.toStdString();
}

// The main window's entry: the facility must be configured; an empty cell is put on hold with a
// comment (cancelling changes nothing), the comment edited, the hold removed with all its columns;
// a cell with inmates cannot be put on hold.
TEST_P(ReservedCellsTest, MaintenanceHoldIsSetEditedAndRemoved) {
    ASSERT_NO_FATAL_FAILURE(start());
    scene();
    QAction *entry = frmTvxMainMenu->actCellMaintenanceHold;
    frmTvxMainMenu->UpdateActions();
    ASSERT_TRUE(entry->isEnabled());
    // The entry is already found enabled; an unknown facility is refused only when it is
    // triggered.
    dtmTarvex->xsFacilityID = QStringLiteral("NONE");
    {
        ui::ScriptedResponder boxes;
        boxes.expect(QStringLiteral(
            "Facility was not found on the facility configuration. Please contact your Supervisor."));
        entry->trigger();
        boxes.verify();
    }
    dtmTarvex->xsFacilityID = QStringLiteral("MAIN");
    // Reads one column of cell 104 straight from the database, independent of what the window
    // shows. The column name is put into the text because a parameter can stand for a value only.
    auto hold = [&](const char *column) {
        return jail->scalar(
            QStringLiteral("SELECT %1 FROM CfgCell WHERE CellKey = :K").arg(QLatin1String(column)),
            {{QStringLiteral("K"), c104}});
    };
    // Builds the step for the comment dialog: true enters the text and confirms, false cancels and
    // ignores the text.
    auto comment = [](const char *text, bool ok) {
        return [text, ok](ui::ModalWindow &d) {
            EXPECT_EQ(d.title(), QStringLiteral("Edit Maintenance Hold Comment"));
            if (ok) d.setText("edtComment", QLatin1String(text));
            d.click(ok ? "btnOK" : "btnCancel");
        };
    };
    ui::ModalDriver driver;
    driver.then("frmCellMaintenanceHold", [&](ui::ModalWindow &w) {
        auto *m = qobject_cast<TfrmCellMaintenanceHold *>(w.widget());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(w.text("lblDorms"), QStringLiteral("Dorms On Facility [ Main Jail ]"));
        EXPECT_EQ(w.text("lblCells"), QStringLiteral("Cells On Dorm [ D1 - East Wing ]"));
        ASSERT_TRUE(m->QryCfgCell->locate(QStringLiteral("CELLNO"), QStringLiteral("101")));
        // B1 is in 101, so the cell counts as in use and a hold cannot be set.
        EXPECT_EQ(m->QryCfgCell->value(QStringLiteral("Status")).toString(), QStringLiteral("In Use"));
        EXPECT_FALSE(m->actSetMaintenanceHold->isEnabled());
        ASSERT_TRUE(m->QryCfgCell->locate(QStringLiteral("CELLNO"), QStringLiteral("104")));
        EXPECT_EQ(m->QryCfgCell->value(QStringLiteral("Status")).toString(), QStringLiteral("Available"));
        EXPECT_TRUE(m->actSetMaintenanceHold->isEnabled());
        // The two actions exclude each other: without a hold there is nothing to remove, and with
        // one it cannot be set again.
        EXPECT_FALSE(m->actRemoveMaintenanceHold->isEnabled());
        {
            ui::ModalDriver d;
            d.then("frmEditMaintenanceHoldComment", comment("", false));
            w.click("btnSetHold");
            d.verify();
        }
        // Cancelling the comment cancels the hold itself, not just its text.
        EXPECT_FALSE(hold("MaintenanceHold").toBool());
        {
            ui::ModalDriver d;
            d.then("frmEditMaintenanceHoldComment", comment("Painting", true));
            w.click("btnSetHold");
            d.verify();
        }
        EXPECT_TRUE(hold("MaintenanceHold").toBool());
        EXPECT_EQ(hold("MaintenanceHoldComment").toString().trimmed(), QStringLiteral("Painting"));
        EXPECT_EQ(hold("MaintenanceHoldBy").toString().trimmed(),
                  AccessGetUserLongName(tvxtest::kUser).trimmed());
        // Without this check the comparison above would also pass if both names were empty.
        EXPECT_FALSE(hold("MaintenanceHoldBy").toString().trimmed().isEmpty());
        EXPECT_FALSE(hold("MaintenanceHoldDateTime").isNull());
        // The list is read again on the same cell.
        EXPECT_EQ(m->QryCfgCell->value(QStringLiteral("CELLNO")).toString().trimmed(), QStringLiteral("104"));
        EXPECT_EQ(m->QryCfgCell->value(QStringLiteral("Status")).toString(),
                  QStringLiteral("Maintenance Hold"));
        EXPECT_FALSE(m->actSetMaintenanceHold->isEnabled());
        {
            ui::ModalDriver d;
            d.then("frmEditMaintenanceHoldComment", comment("Plumbing", true));
            w.click("btnEditComment");
            d.verify();
        }
        EXPECT_EQ(hold("MaintenanceHoldComment").toString().trimmed(), QStringLiteral("Plumbing"));
        // Editing replaces the comment and leaves the hold in place.
        EXPECT_TRUE(hold("MaintenanceHold").toBool());
        // No dialog is scripted, as removing the hold asks for nothing.
        w.click("btnRemoveHold");
        EXPECT_FALSE(hold("MaintenanceHold").toBool());
        EXPECT_TRUE(hold("MaintenanceHoldBy").toString().trimmed().isEmpty());
        EXPECT_TRUE(hold("MaintenanceHoldComment").toString().trimmed().isEmpty());
        EXPECT_TRUE(hold("MaintenanceHoldDateTime").isNull());
        EXPECT_TRUE(KeptLockKeys().isEmpty());
        w.click("btnClose");
    });
    // The steps above run inside this call, so the local lambdas they refer to are still alive.
    entry->trigger();
    driver.verify();
}

// Runs each test once for every backend that backends() returns, and names the runs with
// backendName.
INSTANTIATE_TEST_SUITE_P(Backends, ReservedCellsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
