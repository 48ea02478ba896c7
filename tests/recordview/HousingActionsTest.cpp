/*
 * Drives the housing actions of the record view through its real window, once for each backend the
 * suite is instantiated with. Set-up adds one dorm, one cell and one bed, and a helper opens
 * booking B1 on the Classification tab and hands the open window to the step given by a test. A
 * step triggers menu items or keys, while scripts created beforehand answer the message boxes and
 * dialogs that open meanwhile. Results are read from the window's fields, from the open booking
 * record and from the tables. A script has to exist before the action that needs it, and the step
 * closes the window itself.
 */
#include "Accelerators.h"
#include "RecordViewFixture.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/UniqueKey.h"
#include "housing/frmTvxCellAssigment.h"
#include "platform/ui/LookupDialog.h"
#include "recordview/fraTvxInmRecView.h"
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace rvtest;

namespace {

class HousingActionsTest : public RecordViewFixture {
protected:
    // The three rows build on one another: the cell names dorm D1 and the bed carries the key of
    // the cell. Together they make the one bed of facility MAIN that the tests use, shown as
    // D1-101*A.
    void SetUp() override {
        RecordViewFixture::SetUp();
        jail->execute(
            QStringLiteral("INSERT INTO CFGDORMS (FACILITYID, DORMCODE, DORMDESC, UNIQUEKEY) VALUES ('MAIN', "
                           "'D1', 'East Wing', 'DORM1')"));
        jail->execute(
            QStringLiteral("INSERT INTO CfgCell (FacilityID, Facility, DormCode, CellNo, Allow, OnCell, "
                           "UNIQUEKEY) VALUES ('MAIN', 'Main Jail', 'D1', '101', 2, 0, 'CELL101')"));
        // The insert gives no CellKey, so the value is read back by cell number. This relies on
        // 101 being a number that no other cell has.
        cell = jail->scalar(QStringLiteral("SELECT CellKey FROM CfgCell WHERE CellNo = '101'")).toInt();
        jail->execute(
            QStringLiteral("INSERT INTO CfgBed (CellKey, CellNo, BedDesc, Available, UniqueKey) VALUES (:K, "
                           "'101', 'A', 1, 'BED101A')"),
            {{QStringLiteral("K"), cell}});
    }
    // B1's record view on its Classification tab, whose entry reads the housing rights.
    void onClassificationTab(const std::function<void(ui::ModalWindow &, TfrmTvxInmRecView *)> &step) {
        // A fatal failure here returns from this helper, not from the test: the step is then
        // skipped, but checks that a test makes after the call still run.
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            // Entering the tab has to come before UpdateActions, because the enabled states worked
            // out there depend on the rights read on entry.
            rv->NavigateTabs(tabClassification);
            rv->UpdateActions();
            step(w, rv);
        });
    }
    // The item of the Classification tab's "Cell/Transfer Options" button with that caption.
    static QAction *cellMenuItem(ui::ModalWindow &w, const char *caption) {
        // The whole caption is compared, so the two blanks before "(Ctrl+C)" count. A caption that
        // is not found fails the test and gives null; callers that trigger the result at once rely
        // on the item being there.
        auto *button = w.find<QPushButton>(QStringLiteral("btnCellTransferOptions"));
        for (QAction *a : button->menu()->actions())
            if (a->text() == QLatin1String(caption)) return a;
        ADD_FAILURE() << "no menu item " << caption;
        return nullptr;
    }
    QString reservedLocation(TfrmTvxInmRecView *rv) {
        return rv->fraTvxInmRecView1->memReservedLocation->toPlainText();
    }
    // Key of cell 101, filled by SetUp and bound as K in the bed insert and in the occupancy
    // query.
    int cell = 0;
};

// From the record view: unassigning is greyed without a cell; assigning goes through the cell
// dialog and the record view shows the new cell; unassigning then gives it up.
TEST_P(HousingActionsTest, AssignAndUnassignFromTheRecordView) {
    onClassificationTab([&](ui::ModalWindow &w, TfrmTvxInmRecView *rv) {
        ASSERT_TRUE(rv->actAssignCell->isEnabled());
        EXPECT_FALSE(rv->actUnAssignCell->isEnabled()) << "no cell to give up yet";
        {
            // Both scripts are set up before the trigger because the dialog is answered while
            // trigger() is still running. The two verify calls then check that what was scripted
            // did come.
            ui::ScriptedResponder boxes;
            boxes.expectContaining(QStringLiteral("Link: "), 3);
            ui::ModalDriver driver;
            driver.then("frmTvxCellAssigment", [](ui::ModalWindow &d) { d.click("btnAssign"); });
            QAction *item = cellMenuItem(w, "Assign Cell  (Ctrl+C)");
            ASSERT_NE(item, nullptr);
            item->trigger();
            driver.verify();
            boxes.verify();
        }
        // The location is dorm, dash, cell, star, bed: D1, 101 and A give D1-101*A. It is read
        // from the open booking record, and trimming drops column padding.
        EXPECT_EQ(dtmTarvex->tblTarvex->value(QStringLiteral("CELLNO")).toString().trimmed(),
                  QStringLiteral("D1-101*A"));
        // The cell dialog must leave the booking in edit state, since the unassigning below goes
        // on with the same open record.
        EXPECT_TRUE(dtmTarvex->tblTarvex->isEditing());
        // Recomputed by hand so that the next check does not depend on when the window refreshes
        // its actions by itself.
        rv->UpdateActions();
        ASSERT_TRUE(rv->actUnAssignCell->isEnabled());
        rv->actUnAssignCell->trigger();
        EXPECT_TRUE(dtmTarvex->tblTarvex->value(QStringLiteral("CELLNO")).toString().trimmed().isEmpty());
        w.click("btnCloseCancel");
    });
    // SetUp stored OnCell as 0, so assigning and then unassigning must bring the count back to 0.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT OnCell FROM CfgCell WHERE CellKey = :K"),
                           {{QStringLiteral("K"), cell}})
                  .toInt(),
              0);
    // Giving the cell up does not erase the movement of the assignment: the pair of actions leaves
    // 2 movements of type C.
    EXPECT_EQ(
        jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXMOVE WHERE BOOKNO = 'B1' AND MOVETYPE = 'C'"))
            .toInt(),
        2);
}

// "Assign Cell  (Ctrl+C)" names its key, and its menus show it once. Ctrl+C assigns a cell from
// the record view; in a text box it copies, and no cell window opens.
TEST_P(HousingActionsTest, CtrlCAssignsACellAndCopiesInATextBox) {
    // Written before the window opens, so that the current-location box has text to copy.
    jail->execute(QStringLiteral("UPDATE TARVEX SET CELLNO = 'D1-101*A' WHERE BOOKNO = 'B1'"));
    onClassificationTab([&](ui::ModalWindow &w, TfrmTvxInmRecView *rv) {
        EXPECT_EQ(tvxtest::keysShownTwice(rv), QStringList());
        // The menu item is the same action object as the record view's own, so menu and key share
        // one handler and one enabled state.
        EXPECT_EQ(cellMenuItem(w, "Assign Cell  (Ctrl+C)"), rv->actAssignCell);
        // Keyboard focus and shortcuts need an active window in Qt, so the test stops here if the
        // window does not become active.
        rv->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(rv));
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        f->memRecommendedLocation->setPlainText(QStringLiteral("MAX BLOCK D"));
        // One box gets its text from the booking, the other from the line above; both must copy
        // exactly what they show.
        const struct {
            QWidget *box;
            QString text;
        } boxes[] = {{f->edtCurrentLocation, QStringLiteral("D1-101*A")},
                     {f->memRecommendedLocation, QStringLiteral("MAX BLOCK D")}};
        for (const auto &b : boxes) {
            SCOPED_TRACE(b.box->objectName().toStdString());
            // Cleared in each round, so that text left on the clipboard from earlier cannot pass
            // for a fresh copy.
            QGuiApplication::clipboard()->clear();
            b.box->setFocus();
            ASSERT_TRUE(b.box->hasFocus());
            // A copy takes just the selected text, so everything is selected first.
            QTest::keyClick(b.box, Qt::Key_A, Qt::ControlModifier);
            // A driver without steps: its verify checks that Ctrl+C in the box brought up no
            // dialog.
            ui::ModalDriver none;
            QTest::keyClick(b.box, Qt::Key_C, Qt::ControlModifier);
            none.verify();
            EXPECT_EQ(QGuiApplication::clipboard()->text(), b.text);
        }
        ui::ModalDriver driver;
        driver.then("frmTvxCellAssigment", [](ui::ModalWindow &d) { d.reject(); });
        // A button has no text to copy, so with the focus here Ctrl+C reaches the assign action.
        // The scripted reject closes the dialog without assigning.
        QWidget *button = w.find<QPushButton>(QStringLiteral("btnCellTransferOptions"));
        button->setFocus();
        QTest::keyClick(button, Qt::Key_C, Qt::ControlModifier);
        driver.verify();
        w.click("btnCloseCancel");
    });
}

// Each housing action needs its own right, read when the Classification tab is entered;
// reserving at another facility needs a second facility.
TEST_P(HousingActionsTest, TheActionsNeedTheirRights) {
    // Each row withdraws the one right named in section; an empty section withdraws none. The
    // second row keeps all the rights but has a single facility, so just atFacility turns false.
    // The TRANSFER_INMATE row gets the same result with two facilities, through the right alone.
    const struct {
        const char *section;
        bool secondFacility;
        bool assign, reserve, unreserve, atFacility;
    } cases[] = {
        {"", true, true, true, true, true},
        {"", false, true, true, true, false},
        {"ASSIGN_CELL", true, false, true, true, true},
        {"RESERVE", true, true, false, true, true},
        {"UNRESERVE", true, true, true, false, true},
        {"TRANSFER_INMATE", true, true, true, true, false},
    };
    // A cell to give up: unassigning is offered with the right to assign.
    jail->execute(QStringLiteral("UPDATE TARVEX SET CELLNO = 'D1-101*A' WHERE BOOKNO = 'B1'"));
    onClassificationTab([&](ui::ModalWindow &w, TfrmTvxInmRecView *rv) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.section) + (c.secondFacility ? " two facilities" : " one facility"));
            // Goes back to one facility before each row. Without this, two successive rows with a
            // second facility would insert EAST twice.
            jail->execute(QStringLiteral("DELETE FROM CFGFACI WHERE FACILITYID = 'EAST'"));
            if (c.secondFacility)
                jail->execute(
                    QStringLiteral("INSERT INTO CFGFACI (FACILITYID, FACILITYDESC, UNIQUEKEY) VALUES "
                                   "('EAST', 'East Annex', 'FACIEAST')"));
            // The facility dataset is already loaded, so the changed rows count only once it is
            // refreshed.
            dtmJAILCFG->tblCFGFACI->refresh();
            // Sets all four rights in each row, which undoes the NA of the row before. In the
            // RESERVE row, RESERVE gets NA and the other three get FA.
            for (const char *section : {"ASSIGN_CELL", "RESERVE", "UNRESERVE", "TRANSFER_INMATE"})
                setRight("TARVEX", section, qstrcmp(section, c.section) == 0 ? "NA" : "FA");
            // The window is already on Classification, so it goes to Info first; coming back is
            // then a real entry that reads the rights again.
            rv->NavigateTabs(tabInfo);
            rv->NavigateTabs(tabClassification);
            rv->UpdateActions();
            EXPECT_EQ(rv->actAssignCell->isEnabled(), c.assign);
            EXPECT_EQ(rv->actUnAssignCell->isEnabled(), c.assign);
            EXPECT_EQ(rv->actReserveCell->isEnabled(), c.reserve);
            EXPECT_EQ(rv->actUnreserveCell->isEnabled(), c.unreserve);
            EXPECT_EQ(rv->actReserveCellAtFacility->isEnabled(), c.atFacility);
        }
        w.click("btnCloseCancel");
    });
}

// Reserving from the record view shows the reserved bed on the Housing sheet; unreserving asks
// and clears it; without a reservation it only tells so.
TEST_P(HousingActionsTest, ReserveAndUnreserveFromTheRecordView) {
    onClassificationTab([&](ui::ModalWindow &w, TfrmTvxInmRecView *rv) {
        {
            // Without a reservation the item can still be triggered: the refusal is a message from
            // the action, not a greyed item.
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Information,
                         QStringLiteral("Unable to unreserve.  No cell has been reserved to this inmate."));
            cellMenuItem(w, "Unreserve Cell")->trigger();
            boxes.verify();
        }
        {
            ui::ScriptedResponder boxes;
            boxes.expectContaining(QStringLiteral("Link: "), 3);
            ui::ModalDriver driver;
            driver.then("frmTvxCellAssigment", [](ui::ModalWindow &d) {
                // Assigning and reserving use the same form, and the caption of its button shows
                // which of the two it was opened for.
                EXPECT_EQ(d.text("btnAssign"), QStringLiteral("&Reserve"));
                d.click("btnAssign");
            });
            cellMenuItem(w, "Reserve Cell")->trigger();
            driver.verify();
            boxes.verify();
        }
        EXPECT_EQ(reservedLocation(rv), QStringLiteral("D1-101*A"));
        {
            ui::ScriptedResponder boxes;
            // The answers are used in order: No for the first trigger, which must keep the
            // reservation, and Yes for the second, which clears it.
            boxes.expect(QStringLiteral("Are you sure you want to unreserve the cell?"), ui::No);
            boxes.expect(QStringLiteral("Are you sure you want to unreserve the cell?"), ui::Yes);
            cellMenuItem(w, "Unreserve Cell")->trigger();
            EXPECT_EQ(reservedLocation(rv), QStringLiteral("D1-101*A"));
            cellMenuItem(w, "Unreserve Cell")->trigger();
            boxes.verify();
        }
        EXPECT_TRUE(reservedLocation(rv).isEmpty());
        w.click("btnCloseCancel");
    });
    // KEY1 holds the booking and KEY3 the location given up. A count of 1 shows that the question
    // answered with No logged no cancellation.
    EXPECT_EQ(
        jail->scalar(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Cancel Reservation "
                                    "(Cell Assignment)' AND KEY1 = 'B1' AND KEY3 = 'D1-101*A'"))
            .toInt(),
        1);
    // The movement of the reservation stays in the table and is marked as canceled.
    EXPECT_EQ(
        jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXMOVE WHERE BOOKNO = 'B1' AND CANCELED = 1"))
            .toInt(),
        1);
}

// Reserving at another facility lists that facility's dorms; the program's facility comes back
// afterwards, also when the dialog is closed without a reservation.
TEST_P(HousingActionsTest, ReserveAtAnotherFacility) {
    // Dorm, cell and bed of EAST exist before the window opens; the facility row itself follows
    // once the window is open.
    jail->execute(
        QStringLiteral("INSERT INTO CFGDORMS (FACILITYID, DORMCODE, DORMDESC, UNIQUEKEY) VALUES ('EAST', "
                       "'E1', 'Annex Block', 'DORME1')"));
    jail->execute(
        QStringLiteral("INSERT INTO CfgCell (FacilityID, Facility, DormCode, CellNo, Allow, OnCell, "
                       "UNIQUEKEY) VALUES ('EAST', 'East Annex', 'E1', '201', 2, 0, 'CELL201')"));
    const int east = jail->scalar(QStringLiteral("SELECT CellKey FROM CfgCell WHERE CellNo = '201'")).toInt();
    jail->execute(
        QStringLiteral("INSERT INTO CfgBed (CellKey, CellNo, BedDesc, Available, UniqueKey) VALUES (:K, "
                       "'201', 'A', 1, 'BED201A')"),
        {{QStringLiteral("K"), east}});
    onClassificationTab([&](ui::ModalWindow &w, TfrmTvxInmRecView *rv) {
        // A second facility after the sign-in, which would otherwise ask for one.
        jail->execute(
            QStringLiteral("INSERT INTO CFGFACI (FACILITYID, FACILITYDESC, UNIQUEKEY) VALUES ('EAST', "
                           "'East Annex', 'FACIEAST')"));
        dtmJAILCFG->tblCFGFACI->refresh();
        rv->UpdateActions();
        ASSERT_TRUE(rv->actReserveCellAtFacility->isEnabled());
        // No form name is given for this step, so it checks the dialog's type itself. A failed
        // ASSERT leaves just this lambda, with the lookup not accepted.
        auto pickEast = [](ui::ModalWindow &l) {
            auto *lookup = qobject_cast<ui::LookupDialog *>(l.widget());
            ASSERT_NE(lookup, nullptr);
            ASSERT_TRUE(lookup->dataSet()->locate(QStringLiteral("FACILITYID"), QStringLiteral("EAST")));
            l.accept();
        };
        // The closing round comes first, while no reservation exists, so its empty location really
        // shows that closing reserves nothing.
        for (bool reserve : {false, true}) {
            SCOPED_TRACE(reserve ? "reserved" : "closed");
            ui::ScriptedResponder boxes;
            // The link box belongs to a reservation, so the closing round scripts none.
            if (reserve)
                boxes.expectContaining(QStringLiteral("Link: East Annex, Dorm E1, Cell 201, Bed A"), 3);
            ui::ModalDriver driver;
            // Two dialogs follow each other within one trigger: the facility lookup, then the cell
            // form. The facility has to be checked inside this second step, because it is EAST
            // only until the action ends.
            driver.then(pickEast).then("frmTvxCellAssigment", [&](ui::ModalWindow &d) {
                EXPECT_EQ(d.text("lblDorms"), QStringLiteral("Dorms On Facility [ East Annex ]"));
                EXPECT_EQ(dtmTarvex->xsFacilityID, QStringLiteral("EAST"));
                d.click(reserve ? "btnAssign" : "btnClose");
            });
            cellMenuItem(w, "Reserve Cell at Facility")->trigger();
            driver.verify();
            boxes.verify();
            EXPECT_EQ(dtmTarvex->xsFacilityID, QStringLiteral("MAIN"));
            EXPECT_EQ(dtmTarvex->xsFacilityDesc, QStringLiteral("Main Jail"));
            EXPECT_EQ(reservedLocation(rv), reserve ? QStringLiteral("E1-201*A") : QString());
        }
        w.click("btnCloseCancel");
    });
    // The movement carries the facility of the reserved cell, although the program is back on MAIN
    // by then.
    EXPECT_EQ(jail->scalar(QStringLiteral(
                               "SELECT FACICODE FROM TVXMOVE WHERE BOOKNO = 'B1' AND DEST LIKE 'Reserve%'"))
                  .toString()
                  .trimmed(),
              QStringLiteral("EAST"));
}

// Runs the TEST_P cases above once for each value that backends() returns, with backendName
// supplying the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Backends, HousingActionsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
