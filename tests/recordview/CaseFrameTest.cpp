// The case record in the detail host: set-up, the case level rule at every exit, saving, sealing,
// court transmission, dispositions with their court move, charges on a closed case, and a sealed
// case kept from a user without the sealed right.
#include "Accelerators.h"
#include "GridFit.h"
#include "RecordViewFixture.h"
#include "details/fraCaseVictims.h"
#include "details/fraCases.h"
#include "foundation/config/BookingIniProvider.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KeptReads.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/db/RecordLocks.h"
#include "platform/ui/LookupDialog.h"
#include "recordview/fraTvxGenericGrid.h"
#include "recordview/frmDetails.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace rvtest;

namespace {

// The four level messages scripted in CaseLevelRuleAndSaving are compared with this one text, so a
// change to the wording in the frame is followed here once.
const char *const kLevelText =
    "If you have added charges, Case Level is required. Please enter info under CASE RECORD tab.";

// Fixture for the case record. SetUp stores an open case without charge or level, a test shapes
// the rows further with SQL, hold() opens them in the data module, and run() shows the window
// while the queued steps act on it. Results are then read back from the tables.
class CaseFrameTest : public RecordViewFixture {
protected:
    // The base set-up has to come first because the inserts below go through the jail connection
    // it provides. Rows added here are in the tables before hold() opens the cases.
    void SetUp() override {
        RecordViewFixture::SetUp();
        // The one case level the tests work with: code F1 ends in the case's STATUS, and the
        // description FELONY 1 is what the level box offers and STATUSDESC receives.
        jail->execute(
            "INSERT INTO CFGCASST (CASE_STATUS_CODE, DESCRIPT, UNIQUEKEY) VALUES ('F1', 'FELONY 1', "
            "'CL1')");
        // STATUS and SEAL are left out, so the case starts without a level and unsealed. CASEINT 1
        // goes with CASE0001, which makes CASE0002 the next number a new case is shown.
        // TransmitStatusKey 1 is an unsent state, so closing the case once it has a charge brings
        // up the court question.
        jail->execute(
            "INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, ACTIVE, CANCEL, TransmitStatusKey, "
            "UNIQUEKEY) VALUES ('B1', 'CASE0001', 1, 'MB1', 1, 0, 1, 'CK1')");
    }
    // Stores a charge with a statute but no counts, straight into the table. Call it before
    // hold(), or reopen qryCases afterwards as CaseLevelRuleAndSaving does, so that the data
    // module reads the case again with its charge.
    void addCharge() {
        jail->execute("INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, FSN, UNIQUEKEY) "
                      "VALUES ('B1', 'CASE0001', 'CHRG0001', 1, 'MB1', '812.014', 'CH1')");
    }
    // B1 held as the record view holds it, with full rights cached, its cases open.
    void hold() {
        // A fatal failure inside a helper ends that helper and not its caller. The check here
        // stops hold() before the frame is registered, and the tests wrap hold() in the same macro
        // so that they stop as well.
        ASSERT_NO_FATAL_FAILURE(holdCasesOfB1());
        RegisterCaseFrame();
    }
    // Reads the stored row with a query of its own, not the open dataset, so an edit that was
    // never saved does not show. The column name is pasted into the SQL, so pass a literal. The
    // row is found by its key CK1, whatever its case number.
    QVariant caseValue(const char *column) {
        return jail->scalar(QStringLiteral("SELECT %1 FROM TVXCASE WHERE UNIQUEKEY = 'CK1'").arg(column));
    }
    // Opens the existing case and returns once the window has closed, so the window steps must be
    // queued on the driver before the call. verify() then checks the driver's steps; the message
    // boxes have their own verify(), which the caller makes.
    int run(ui::ModalDriver &driver) {
        const int r = ViewDetails(5, false);
        driver.verify();
        return r;
    }
};

} // namespace

TEST_P(CaseFrameTest, SetUpShowsTheCaseAndItsChildren) {
    // The charge and the level work together here: with a charge the close asks the court
    // question, and without a level it would stop at the level message instead.
    addCharge();
    jail->execute("UPDATE TVXCASE SET STATUS = 'F1' WHERE UNIQUEKEY = 'CK1'");
    ASSERT_NO_FATAL_FAILURE(hold());
    ui::ScriptedResponder boxes;
    boxes.expect(
        "This case has not been transmitted to the court. Are you ready to transmit to court?, click "
        "[Yes] otherwise answer [No]",
        ui::No);
    ui::ModalDriver driver;
    // The step runs later, while ViewDetails holds the window open, so its checks see the live
    // window and the datasets opened for it.
    driver.then("frmDetails", [](ui::ModalWindow &w) {
        EXPECT_EQ(w.title(), "Case Record # [CASE0001] / Inmate: [ADAMS ANN] Book No # [B1 ]");
        auto *tabs = w.find<QTabWidget>("pgCases");
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i)
            captions << tabs->tabText(i);
        // The captions are compared as one ordered list, so a tab that is added, renamed or moved
        // fails here. Other tests choose pages by the TfraCases index constants, which depend on
        // that order.
        EXPECT_EQ(captions, (QStringList{"Case Record", "Bond Options", "First Appearance", "Disposition",
                                         "Victims List", "Comments"}));
        EXPECT_EQ(dtmTarvex->qryCharges->recordCount(), 1);
        EXPECT_TRUE(dtmTarvex->qryTvxDispo->isActive());
        EXPECT_EQ(w.text("edtTransmitStatus"), "Unsent");
        EXPECT_FALSE(w.find<QPushButton>("btnSealCase")->isVisible()) << "sealing is off by default";
        // The fields stay locked until Edit Case is pressed. That is why the steps in the other
        // tests click btnEditCase before they type into the record.
        EXPECT_FALSE(w.find<QWidget>("gbGeneral")->isEnabled());
        w.click("btnEditCase");
        EXPECT_TRUE(w.find<QWidget>("gbGeneral")->isEnabled());
        w.click("bbButton");
    });
    run(driver);
    // Checked after the window is gone: the module still names the case that was shown, while the
    // dispositions opened for the window are closed again.
    EXPECT_EQ(dtmTarvex->xsTvxCASENO, "CASE0001");
    EXPECT_FALSE(dtmTarvex->qryTvxDispo->isActive()) << "closed after hiding";
}

// A new case shows the number it will probably take; another workstation stores that number first,
// and on saving the case takes the next one, which the caption then shows.
TEST_P(CaseFrameTest, ANewCaseShowsTheNumberItWasStoredWith) {
    ASSERT_NO_FATAL_FAILURE(hold());
    ui::ScriptedResponder boxes;
    boxes.expect("Add new CASE record?", ui::Yes);
    // The question is answered and the new row appended before any window exists; ViewDetails
    // below then shows that pending row.
    ASSERT_TRUE(dtmTarvex->AddCaseRec());
    ui::ModalDriver driver;
    driver.then("frmDetails", [&](ui::ModalWindow &w) {
        EXPECT_EQ(w.title(), "Case Record # [CASE0002] / Inmate: [ADAMS ANN] Book No # [B1 ]");
        // Stands for the other workstation. The number on the caption was worked out when only
        // CASEINT 1 was stored; this row takes CASE0002 while the window is open, so the save has
        // to move on to CASE0003.
        jail->execute("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, ACTIVE, CANCEL, UNIQUEKEY) "
                      "VALUES ('B1', 'CASE0002', 2, 'MB1', 1, 0, 'OTHERWS')");
        // Typed in lower case on purpose: the value read back at the end is A-78, so the field's
        // upper-casing is covered along with the number.
        w.setText("edtArrestNo", "a-78");
        w.click("btnSaveSoFar");
        EXPECT_EQ(w.title(), "Case Record # [CASE0003] / Inmate: [ADAMS ANN] Book No # [B1 ]");
        w.click("bbButton");
    });
    // Called directly and not through run(), which passes false for an existing case. The two
    // verify() calls therefore have to be made here.
    const int r = ViewDetails(5, true);
    driver.verify();
    boxes.verify();
    EXPECT_NE(r, 2);
    EXPECT_EQ(dtmTarvex->xsTvxCASENO, "CASE0003");
    // Looked up by the new number, since caseValue() reads the seeded case CK1 and not the one
    // just added.
    EXPECT_EQ(jail->scalar("SELECT ARRESTNO FROM TVXCASE WHERE CASENO = 'CASE0003'").toString(), "A-78");
}

// Every key of the case record, the charge window and the statute picker has one owner.
TEST_P(CaseFrameTest, EveryAcceleratorHasOneOwner) {
    addCharge();
    jail->execute("UPDATE TVXCASE SET STATUS = 'F1' WHERE UNIQUEKEY = 'CK1'");
    ASSERT_NO_FATAL_FAILURE(hold());
    ui::ScriptedResponder boxes;
    boxes.expect(
        "This case has not been transmitted to the court. Are you ready to transmit to court?, click "
        "[Yes] otherwise answer [No]",
        ui::No);
    ui::ModalDriver driver;
    // Three windows are nested here. The click on btnViewCharge does not return until the charge
    // window has closed, and that window's click on btnSelectCharge waits for the picker in the
    // same way. The steps are queued in the order the windows open.
    driver.then("frmDetails", [](ui::ModalWindow &w) {
        EXPECT_EQ(tvxtest::acceleratorClashes(w.widget()), QStringList());
        w.click("btnViewCharge");
        w.click("bbButton");
    });
    driver.then("frmTvxCharges", [](ui::ModalWindow &c) {
        EXPECT_EQ(tvxtest::acceleratorClashes(c.widget()), QStringList());
        // Edit Charge comes before Select Charge, as in the other tests that pick a statute.
        // Rejecting the picker and then cancelling leaves the stored charge as it was.
        c.click("btnEditCharge");
        c.click("btnSelectCharge");
        c.click("btnCancel");
    });
    driver.then("dlstSelectCharge", [](ui::ModalWindow &l) {
        EXPECT_EQ(tvxtest::acceleratorClashes(l.widget()), QStringList());
        l.reject();
    });
    run(driver);
    boxes.verify();
}

// With a charge and no level no exit works (Cancel included) until a level is chosen; without a
// charge the case closes without one, and an empty court case number is stored as "000-0000".
TEST_P(CaseFrameTest, CaseLevelRuleAndSaving) {
    ASSERT_NO_FATAL_FAILURE(hold());
    // Nothing is scripted for the first visit: a case without charges is expected to save and
    // close with neither the level message nor the court question.
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    driver.then("frmDetails", [](ui::ModalWindow &w) {
        w.click("btnEditCase");
        w.setText("edtArrestNo", "a-77");
        w.click("btnSaveSoFar");
        w.click("bbButton");
    });
    run(driver);
    boxes.verify();
    // No step typed a court case number, so the placeholder comes from the save itself.
    // ClosedCaseRefusesChargesAndCancelDiscards relies on the opposite: a cancelled edit leaves
    // the column null.
    EXPECT_EQ(caseValue("COURTCASENUM").toString(), "000-0000");
    EXPECT_EQ(caseValue("ARRESTNO").toString(), "A-77");

    addCharge();
    // The charge went into the table behind the open datasets, so the cases are read again before
    // the second visit.
    ReopenWithParam(dtmTarvex->qryCases, "BookNo", "B1");
    bool stayedOnTab = false, stayedOpen = false;
    // The answers are used up in the order the step below provokes them: the tab change, Save So
    // Far, the window's reject and bbButton each meet the level message, and after a level is
    // chosen the last bbButton meets the court question.
    boxes
        .expect(ui::BoxIcon::Information, kLevelText) // tab change
        .expect(ui::BoxIcon::Information, kLevelText) // save so far
        .expect(ui::BoxIcon::Information, kLevelText) // cancel
        .expect(ui::BoxIcon::Information, kLevelText) // close, which cancels while editing
        .expect("This case has not been transmitted to the court. Are you ready to transmit to court?, click "
                "[Yes] otherwise answer [No]",
                ui::No);
    driver.then("frmDetails", [&](ui::ModalWindow &w) {
        w.click("btnEditCase");
        w.setText("edtOffenseNo", "o-1");
        auto *tabs = w.find<QTabWidget>("pgCases");
        tabs->setCurrentIndex(TfraCases::tsComments);
        // The frame puts the tab back during the change itself, so the index is read straight
        // after setting it. Case Record means that the change was refused.
        stayedOnTab = tabs->currentIndex() == TfraCases::tsCaseRecord;
        w.click("btnSaveSoFar");
        w.reject();
        w.click("bbButton");
        // Read after four refused exits and before the level is chosen; a window that had closed
        // at one of them would give false here.
        stayedOpen = w.widget()->isVisible();
        w.selectItem("cbCaseLevel", "FELONY 1");
        w.click("bbButton");
    });
    run(driver);
    boxes.verify();
    EXPECT_TRUE(stayedOnTab);
    EXPECT_TRUE(stayedOpen);
    // Choosing one item fills two columns, the code F1 and its description, both from the row
    // SetUp put into CFGCASST.
    EXPECT_EQ(caseValue("STATUS").toString(), "F1");
    EXPECT_EQ(caseValue("STATUSDESC").toString(), "FELONY 1");
}

// Each transmission state gives its own question or message; only Yes sends (state 2).
TEST_P(CaseFrameTest, TransmitToCourtByState) {
    addCharge();
    // With a level and an OBTS number in place neither of those checks can stop the transmission,
    // so the outcome depends on TransmitStatusKey and the answer alone.
    jail->execute("UPDATE TVXCASE SET STATUS = 'F1', OBTS = 'OB1' WHERE UNIQUEKEY = 'CK1'");
    ASSERT_NO_FATAL_FAILURE(hold());
    const QString first =
        "Are you sure you have added all the charges for this case?\r\n Click [Yes] to transmit "
        "the case to the Court, or click [No] to add additional charges.";
    const QString again =
        "This Case had already been transmitted to the Court; do you really want to retransmit?";
    const QString busy =
        "This Case is in the process of being transmitted to the Court and can not be retransmitted.";
    // The state before, the text expected, the answer given and the state after. State 1 answered
    // Yes becomes 2, state 0 answered No stays 0, state 2 is asked again and ends as 2, and state
    // 3 gets a message with Ok and stays 3.
    const struct {
        QVariant status;
        QString text;
        int answer;
        int after;
    } cases[] = {{0, first, ui::No, 0}, {1, first, ui::Yes, 2}, {2, again, ui::Yes, 2}, {3, busy, ui::Ok, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status.toInt());
        jail->execute("UPDATE TVXCASE SET TransmitStatusKey = :S WHERE UNIQUEKEY = 'CK1'", {{"S", c.status}});
        // The state was changed by SQL, so the cases are reopened before the window decides which
        // question to ask.
        ReopenWithParam(dtmTarvex->qryCases, "BookNo", "B1");
        // A new responder for each state keeps a box that was left over or missing tied to the
        // state named in the trace.
        ui::ScriptedResponder boxes;
        boxes.expect(c.text, c.answer);
        // Still unsent: closing asks once more.
        if (c.after < 2)
            boxes.expect(
                "This case has not been transmitted to the court. Are you ready to transmit to court?, "
                "click [Yes] otherwise answer [No]",
                ui::No);
        ui::ModalDriver driver;
        driver.then("frmDetails", [](ui::ModalWindow &w) {
            w.click("btnTransmit");
            w.click("bbButton");
        });
        run(driver);
        boxes.verify();
        EXPECT_EQ(caseValue("TransmitStatusKey").toInt(), c.after);
    }
    // No OBTS number: told, nothing sent.
    jail->execute("UPDATE TVXCASE SET TransmitStatusKey = 1, OBTS = NULL WHERE UNIQUEKEY = 'CK1'");
    ReopenWithParam(dtmTarvex->qryCases, "BookNo", "B1");
    ui::ScriptedResponder boxes;
    // Takes the place of the question: state 1 would ask about the charges, but the missing OBTS
    // number is reported first and the state stays 1.
    boxes.expect("OBTS number must be provided before transmitting the case to the court.");
    ui::ModalDriver driver;
    driver.then("frmDetails", [](ui::ModalWindow &w) {
        w.click("btnTransmit");
        w.click("bbButton");
    });
    // Closing asks the court question for an unsent case with charges; No closes.
    boxes.expect(
        "This case has not been transmitted to the court. Are you ready to transmit to court?, click "
        "[Yes] otherwise answer [No]",
        ui::No);
    run(driver);
    boxes.verify();
    EXPECT_EQ(caseValue("TransmitStatusKey").toInt(), 1);
}

// Sealing needs the setting to show the button and the seal right to press it.
TEST_P(CaseFrameTest, SealingFollowsTheSettingAndTheRight) {
    ASSERT_NO_FATAL_FAILURE(hold());
    ASSERT_TRUE(BookingIniProvider::SetAllowSealCase(true));
    // The order matters. The pass without the right must find the case unsealed and leave it so;
    // the pass with the right then seals it. Turned round, the second pass would start with SEAL
    // at 1 and its expected 0 would fail.
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right);
        // FA grants the right and XX withholds it. It is set after hold(), which caches full
        // rights and would otherwise decide the outcome.
        setRight("TARVEX", "SEAL", right ? "FA" : "XX");
        ReopenWithParam(dtmTarvex->qryCases, "BookNo", "B1");
        bool enabled = false, labelShown = false;
        QString caption;
        ui::ModalDriver driver;
        driver.then("frmDetails", [&](ui::ModalWindow &w) {
            auto *seal = w.find<QPushButton>("btnSealCase");
            EXPECT_TRUE(seal->isVisible());
            enabled = seal->isEnabled();
            // The button is visible in both passes but enabled in one, so the clicks are made only
            // when it can be pressed.
            if (enabled) {
                w.click("btnSealCase");
                // The caption names what the next click would do, so a case that has just been
                // sealed reads Unseal Case.
                caption = seal->text();
                labelShown = w.find<QLabel>("lblSealed")->isVisible();
                // The seal is stored by this save, before bbButton closes the window.
                w.click("btnSaveSoFar");
            }
            w.click("bbButton");
        });
        run(driver);
        EXPECT_EQ(enabled, right);
        // The seeded row has no SEAL value. A null converts to 0, so the pass without the right
        // holds whether the column is null or 0.
        EXPECT_EQ(caseValue("SEAL").toInt(), right ? 1 : 0);
        if (right) {
            EXPECT_EQ(caption, "Unseal Case");
            EXPECT_TRUE(labelShown);
        }
    }
}

// A sealed case does not open for a user without the sealed right.
TEST_P(CaseFrameTest, SealedCaseStaysClosedWithoutTheRight) {
    jail->execute("UPDATE TVXCASE SET SEAL = 1 WHERE UNIQUEKEY = 'CK1'");
    ASSERT_NO_FATAL_FAILURE(hold());
    // Taken away after hold() for the same reason as the seal right: hold() caches full rights.
    setRight("TARVEX", "VIEW_SEALED", "XX");
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Information, "This case is sealed.");
    // No driver is set up because no window should appear. The refusal is the message box, and the
    // caller is given Cancel.
    EXPECT_EQ(ViewDetails(5, false), ui::Cancel);
    boxes.verify();
}

// A disposition needs its officer; its first save makes one court move, the next updates it;
// Cancel Disposition drops a new one.
TEST_P(CaseFrameTest, DispositionsSaveWithTheirCourtMove) {
    // Officers come from a database of their own, opened through site. The number 0455 is text,
    // and its leading zero has to survive into the officer number box.
    site->open("EMPMAST")->execute(
        "INSERT INTO EmpMast (PERNO, NAME, LNAME, FNAME, CALLNO, HIDE, ISAPPARATUS, "
        "UNIQUEKEY) VALUES ('0455', 'SMITH, PAT', 'SMITH', 'PAT', '455', 0, 0, 'EMP455')");
    ASSERT_NO_FATAL_FAILURE(hold());
    const QString officer =
        "Officer Name is Needed for a disposition, please enter info under Disposition tab.";
    const QString created =
        "A movement record has been created for this disposition.\r\n\r\nNOTE: You can see it "
        "on the Inmate Record - Move / Transportation tab.";
    // Two questions for the two added dispositions, the refusal without an officer, and one notice
    // about the move. Cancelling the first disposition and the last save are not in the list: both
    // are expected to pass without a box.
    ui::ScriptedResponder boxes;
    boxes.expect("Are You Sure You Want To Add A Disposition?", ui::Yes)
        .expect("Are You Sure You Want To Add A Disposition?", ui::Yes)
        .expect(ui::BoxIcon::Information, officer)
        .expect(ui::BoxIcon::Information, created);
    ui::ModalDriver driver;
    driver.then("frmDetails", [&](ui::ModalWindow &w) {
        w.find<QTabWidget>("pgCases")->setCurrentIndex(TfraCases::tsDisposition);
        w.click("bbAddDispo");
        w.setText("edtDispoDesc", "hearing");
        // Drops the row that was just appended, so the count is back at zero and the second
        // disposition starts from an empty list.
        w.click("bbCancelDispo");
        EXPECT_EQ(dtmTarvex->qryTvxDispo->recordCount(), 0);
        w.click("bbAddDispo");
        w.setText("edtDispoDesc", "hearing");
        // Refused because no officer is chosen. The row must stay in edit with its text, since the
        // steps go on from it without typing the description again.
        w.click("bbSaveDispo");
        EXPECT_TRUE(dtmTarvex->qryTvxDispo->isEditing());
        // Choosing the name also fills the number box, and this time the save goes through and
        // creates the court move.
        w.selectItem("cbDispoOfficer", "SMITH, PAT");
        EXPECT_EQ(w.text("edtDispoOfficerNo"), "0455");
        w.click("bbSaveDispo");
        // Changed after the move exists. The second save has to carry the comment into that same
        // move, which the join below reads back.
        w.setText("memDispoComments", "courtroom 2");
        w.click("bbSaveDispo");
        w.click("bbButton");
    });
    run(driver);
    boxes.verify();
    // The join returns one row for each pair of disposition and move, so a second move from the
    // second save would give two rows. The size is asserted before the rows are indexed.
    const auto rows =
        jail->rows("SELECT D.DISPODESC, D.ENTRYBYOFF, M.DEST, M.MOVETYPE, M.COMMENTS FROM TVXDISPO D "
                   "JOIN TVXMOVE M ON M.FK_DISPO = D.UNIQUEKEY");
    ASSERT_EQ(rows.size(), 1);
    // The description was typed in lower case and is stored in capitals, while the comment further
    // down keeps the case it was typed in.
    EXPECT_EQ(rows[0][0].toString(), "HEARING");
    EXPECT_EQ(rows[0][1].toString(), "SMITH, PAT");
    EXPECT_EQ(rows[0][2].toString(), "Disposition Move");
    EXPECT_EQ(rows[0][3].toString(), "D");
    EXPECT_EQ(rows[0][4].toString(), "courtroom 2");
}

// Charges are refused on a closed case with the module's text; Cancel drops the case's edits.
TEST_P(CaseFrameTest, ClosedCaseRefusesChargesAndCancelDiscards) {
    jail->execute("UPDATE TVXCASE SET ACTIVE = 0 WHERE UNIQUEKEY = 'CK1'");
    ASSERT_NO_FATAL_FAILURE(hold());
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Warning,
                 "A change can't be made to a canceled, closed or dismissed case. To do so, "
                 "contact \r\nyour Supervisor.");
    ui::ModalDriver driver;
    driver.then("frmDetails", [](ui::ModalWindow &w) {
        // Refused with the warning before a charge window opens, which is why no step is queued
        // for one. The next click shows that the case record itself can still be edited.
        w.click("btnAddCharge");
        w.click("btnEditCase");
        w.setText("edtCourtCaseNum", "2024-CF-1");
        // While the case is in edit the closing button turns into Cancel, so this click gives up
        // the typed number and ViewDetails returns Cancel.
        EXPECT_EQ(w.find<QToolButton>("bbButton")->text(), "&Cancel");
        w.click("bbButton");
    });
    EXPECT_EQ(run(driver), ui::Cancel);
    boxes.verify();
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM TVXCHARGE").toInt(), 0);
    // Null, and not the 000-0000 that a save puts in for an empty number, so the record was not
    // saved on the way out.
    EXPECT_TRUE(caseValue("COURTCASENUM").isNull());
}

// A charge from the statute catalogue: the statute's columns copied, counts required before the
// save, and with duplicates disallowed the case's own statute refused.
TEST_P(CaseFrameTest, ChargeFromTheStatuteCatalogue) {
    // A level and state 2 keep the closing of the case quiet: neither the level message nor the
    // court question is due, and the script can be about the charges alone. The later charge tests
    // start the same way.
    jail->execute("UPDATE TVXCASE SET STATUS = 'F1', TransmitStatusKey = 2 WHERE UNIQUEKEY = 'CK1'");
    // Two statutes, one of them inactive. The picker must offer one row, so the count checked in
    // pick fails if the inactive one slips in.
    site->open("CFG")->execute(
        "INSERT INTO FSS_AFIS (ChargeNum, FSN, AON, ACL, ACD, FCICCODEV, FSDESC, INACTIVE, "
        "UNIQUEKEY) VALUES (77, '812.014', 'THEF', 'F', '3', 'THEFT', 'GRAND THEFT', 0, 'S1'), "
        "(78, '999.1', 'OLD', 'M', '1', 'OLD', 'REPEALED', 1, 'S2')");
    site->open("CFG")->execute(
        "INSERT INTO SharedIni (VariableGroup, VariableId, VariableValue, UniqueKey) VALUES "
        "('Booking', 'AllowDuplicateChargesOnCase', 'FALSE', 'SI1')");
    // Settings may be held in memory from an earlier read. Forgetting them after the insert and
    // before hold() makes the new duplicate setting count.
    keptreads::forgetAll();
    ASSERT_NO_FATAL_FAILURE(hold());
    // Used for both charges, so the second pick chooses the statute the case already has. A failed
    // assertion ends the lambda before accept(), and the picker is then not confirmed.
    auto pick = [](ui::ModalWindow &l) {
        auto *lookup = qobject_cast<ui::LookupDialog *>(l.widget());
        ASSERT_NE(lookup, nullptr);
        EXPECT_EQ(lookup->dataSet()->recordCount(), 1) << "inactive statutes are not offered";
        ASSERT_TRUE(lookup->dataSet()->locate("FSN", "812.014"));
        l.accept();
    };
    // In order: the first charge is added, its save without counts is refused, the second charge
    // is added, and its statute is refused as a duplicate.
    ui::ScriptedResponder boxes;
    boxes.expect("Add new CHARGE record?", ui::Yes)
        .expect(ui::BoxIcon::Warning, "Charge counts are mandatory.")
        .expect("Add new CHARGE record?", ui::Yes)
        .expect(ui::BoxIcon::Warning,
                "This Charge has already been added to this Case.\r\nPlease choose another Charge.");
    ui::ModalDriver driver;
    // Each click on Add Charge runs a whole charge window before it returns, so the second starts
    // when the first charge is already stored and can be found as a duplicate.
    driver.then("frmDetails", [](ui::ModalWindow &w) {
        w.click("btnAddCharge");
        w.click("btnAddCharge");
        w.click("bbButton");
    });
    driver.then("frmTvxCharges", [](ui::ModalWindow &c) {
        EXPECT_EQ(c.title(), "Charge # [CHRG0001] / Inmate: [ADAMS ANN] Book No # [B1 ]");
        c.click("btnEditCharge");
        c.click("btnSelectCharge");
        EXPECT_EQ(c.text("edtFSDesc"), "GRAND THEFT");
        // The statute is in but the counts are not, so the window warns and stays. With 2 entered,
        // the same button saves and closes.
        c.click("btnSaveAndExit");
        EXPECT_TRUE(c.widget()->isVisible()) << "kept open without counts";
        c.setText("edtCounts", "2");
        c.click("btnSaveAndExit");
    });
    driver.then("dlstSelectCharge", pick);
    // The second window meets the duplicate check. The picker was accepted, yet the statute box
    // stays empty, and Cancel drops the row that was appended.
    driver.then("frmTvxCharges", [](ui::ModalWindow &c) {
        c.click("btnEditCharge");
        c.click("btnSelectCharge");
        EXPECT_EQ(c.text("edtFSN"), "") << "the refused statute is not put in";
        c.click("btnCancel");
    });
    driver.then("dlstSelectCharge", pick);
    run(driver);
    boxes.verify();
    const auto rows =
        jail->rows("SELECT CHARGENO, FSN, FSDESC, FCICCODEV, CHARGECATNUM, ACL, AON, COUNTS FROM TVXCHARGE");
    ASSERT_EQ(rows.size(), 1) << "the cancelled second charge is not stored";
    EXPECT_EQ(rows[0][0].toString(), "CHRG0001");
    EXPECT_EQ(rows[0][1].toString(), "812.014");
    EXPECT_EQ(rows[0][2].toString(), "GRAND THEFT");
    EXPECT_EQ(rows[0][3].toString(), "THEFT");
    // The catalogue's ChargeNum is stored under another name, CHARGECATNUM; the other columns
    // checked here keep the catalogue's names.
    EXPECT_EQ(rows[0][4].toInt(), 77);
    EXPECT_EQ(rows[0][5].toString(), "F");
    EXPECT_EQ(rows[0][6].toString(), "THEF");
    EXPECT_EQ(rows[0][7].toInt(), 2);
}

// The victims tab is the full victim list of this case: shut until the case is edited, then a
// victim deleted or added there is gone from or shown in its grid and the table.
TEST_P(CaseFrameTest, VictimsTabAddsAndDeletesTheCasesVictims) {
    // The first victim belongs to the case shown. The second has the same booking but CASE0002, so
    // it must stay out of the grid and still be in the table at the end.
    jail->execute("INSERT INTO TVXVICTIM (BOOKNO, KORVID, CASENO, VICKORVID, RELATIONSHIP, UNIQUEKEY) "
                  "VALUES ('B1', 'MB1', 'CASE0001', 'MOLD', 'CHILD', 'VOLD')");
    jail->execute("INSERT INTO TVXVICTIM (BOOKNO, KORVID, CASENO, VICKORVID, RELATIONSHIP, UNIQUEKEY) "
                  "VALUES ('B1', 'MB1', 'CASE0002', 'MOTHER', 'CHILD', 'VOTH')");
    jail->execute("INSERT INTO CfgRelationship (Relationship, UNIQUEKEY) VALUES ('SPOUSE', 'REL1')");
    // Viewing, adding and deleting victims are separate rights. The buttons checked below must be
    // shut because the case is not in edit, and not because a right is missing.
    for (const char *right : {"VIEW_VICTIM", "ADD_VICTIM", "DELETE_VICTIM"})
        setRight("TARVEX", right, "FA");
    setRight("ALL_APPS", "VIEWJUV", "FA");
    ASSERT_NO_FATAL_FAILURE(hold());
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    driver.then("frmDetails", [&](ui::ModalWindow &w) {
        auto *victims = w.find<TfraCaseVictims>("fraCaseVictims");
        ASSERT_NE(victims, nullptr);
        w.find<QTabWidget>("pgCases")->setCurrentIndex(TfraCases::tsVictims);
        const QAbstractItemModel *grid = victims->grdVictims->wwDBGrid1->model();
        ASSERT_EQ(grid->rowCount(), 1) << "only this case's victim";
        EXPECT_FALSE(victims->btnAddVictim->isEnabled());
        EXPECT_FALSE(victims->btnDeleteVictim->isEnabled());
        w.click("btnEditCase");
        ASSERT_TRUE(victims->btnDeleteVictim->isEnabled());
        // No name is stored here for MOLD, so the question has blanks where the name would stand.
        // Both boxes are scripted just before the click that raises them, and both need Yes.
        boxes.expect(QStringLiteral("Delete victim: ,   from the list?"), ui::Yes)
            .expect(QStringLiteral("Are you sure?"), ui::Yes);
        victims->btnDeleteVictim->click();
        EXPECT_EQ(grid->rowCount(), 0);
        EXPECT_TRUE(victims->btnAddVictim->isEnabled());
        // Appending a victim opens the relationship picker from inside this step, so it has its
        // own driver, filled before the call and verified after it. The first row chosen is
        // SPOUSE.
        ui::ModalDriver pick;
        pick.then("lkpdlgRelationship", [](ui::ModalWindow &l) {
            auto *g = l.find<QTableView>("grdLookup");
            g->setCurrentIndex(g->model()->index(0, 0));
            l.click("btnOK");
        });
        ASSERT_TRUE(dtmTarvex->AppendVictimFromMNI(QStringLiteral("MNEW")));
        pick.verify();
        EXPECT_EQ(grid->rowCount(), 1);
        // The case is still in edit when the window closes, yet the deletion and the new victim
        // are found in the table afterwards: they do not wait for the case to be saved.
        w.click("bbButton");
    });
    run(driver);
    boxes.verify();
    const QList<QVariantList> left = jail->rows(
        QStringLiteral("SELECT VICKORVID, CASENO, RELATIONSHIP FROM TVXVICTIM ORDER BY VICKORVID"));
    // MNEW sorts before MOTHER, which fixes the order of the two rows. MOLD is gone, and the
    // victim of CASE0002 is untouched.
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0][0].toString(), "MNEW");
    EXPECT_EQ(left[0][1].toString(), "CASE0001");
    // Trimmed so that a backend returning the text padded with blanks compares equal.
    EXPECT_EQ(left[0][2].toString().trimmed(), "SPOUSE");
    EXPECT_EQ(left[1][0].toString(), "MOTHER");
}

// The dispositions start by their next court date, earliest (and undated) first; each item of the
// "Sort" drop-down sorts descending by its own order and is the one item checked, a title click
// checks the item of its column or none; the drop-down waits while a disposition is edited.
TEST_P(CaseFrameTest, DispositionSortItems) {
    ASSERT_NO_FATAL_FAILURE(hold());
    // Starts as the opposite of what is expected, so a step that did not run cannot pass. The
    // flags in the later tests are set up the same way.
    bool enabledWithout = true;
    ui::ModalDriver empty;
    empty.then("frmDetails", [&](ui::ModalWindow &w) {
        enabledWithout = w.find<QPushButton>("bbSortDispo")->isEnabled();
        w.click("bbButton");
    });
    run(empty);
    EXPECT_FALSE(enabledWithout) << "no disposition to sort";

    // Entry dates span a new year (as text they would sort the wrong way round); one has no next
    // court date (the backends order NULL apart unless told).
    jail->execute(
        "INSERT INTO TVXDISPO (BOOKNO, CASENO, KORVID, DISPODESC, ENTRYDATE, ENTRYTIME, NEXTDISPODAY, "
        "NEXTDISPOTIME, ENTRYBYOFF, OFFICERNO, DISPOCODE, DISPOCODEDESC, UNIQUEKEY) VALUES "
        "('B1', 'CASE0001', 'MB1', 'BRAVO', '12/31/2025', '09:00:00', :D1, :T1, 'CHARLIE', '0300', 'GP', "
        "'ZULU', 'D1'), "
        "('B1', 'CASE0001', 'MB1', 'ALPHA', '01/02/2026', '08:00:00', NULL, NULL, 'ALPHA', '0200', 'NG', "
        "'ALPHA', 'D2'), "
        "('B1', 'CASE0001', 'MB1', 'CHARLIE', '01/02/2026', '14:00:00', :D3, :T3, 'BRAVO', '0100', 'DIS', "
        "'MIKE', 'D3')",
        {{"D1", QDateTime(QDate(2026, 3, 1), QTime(0, 0))},
         {"T1", QDateTime(QDate(1899, 12, 30), QTime(10, 0))},
         {"D3", QDateTime(QDate(2026, 1, 15), QTime(0, 0))},
         {"T3", QDateTime(QDate(1899, 12, 30), QTime(9, 0))}});
    // Expected orders, latest or highest first. By entry, 01/02/2026 at 14:00 (CHARLIE) comes
    // before 08:00 (ALPHA) and 12/31/2025 (BRAVO); compared as text, 12/31 would lead. By officer
    // number 0300, 0200, 0100 gives BRAVO, ALPHA, CHARLIE. By next date the undated ALPHA comes
    // last.
    const struct {
        const char *item;
        QStringList order;
    } items[] = {
        {"miDispoSortByDescription", {"CHARLIE", "BRAVO", "ALPHA"}},
        {"miDispoSortByEntry", {"CHARLIE", "ALPHA", "BRAVO"}},
        {"miDispoSortByNextDispo", {"BRAVO", "CHARLIE", "ALPHA"}},
        {"miDispoSortByOfficer", {"BRAVO", "CHARLIE", "ALPHA"}},
        {"miDispoSortByOfficerNo", {"BRAVO", "ALPHA", "CHARLIE"}},
        {"miDispoSortByCode", {"ALPHA", "BRAVO", "CHARLIE"}},
        {"miDispoSortByCodeDesc", {"BRAVO", "CHARLIE", "ALPHA"}},
    };
    // Lists the descriptions in the dataset's row order. They are distinct, so the list identifies
    // the rows whichever column they were sorted by.
    auto shown = [] {
        db::DataSet *d = dtmTarvex->qryTvxDispo;
        QStringList out;
        for (int row = 0; row < d->recordCount(); ++row)
            out << d->valueAt(row, d->fieldByName("DISPODESC")->index()).toString();
        return out;
    };
    // Collects the names of the checked items. Comparing the whole list catches a second item left
    // checked as well as a wrong one.
    auto checked = [](ui::ModalWindow &w) {
        QStringList out;
        for (QAction *a : w.find<QWidget>("pmDispoSort")->actions())
            if (a->isChecked()) out << a->objectName();
        return out;
    };
    ui::ScriptedResponder boxes;
    boxes.expect("Are You Sure You Want To Add A Disposition?", ui::Yes);
    ui::ModalDriver driver;
    driver.then("frmDetails", [&](ui::ModalWindow &w) {
        w.find<QTabWidget>("pgCases")->setCurrentIndex(TfraCases::tsDisposition);
        auto *sort = w.find<QPushButton>("bbSortDispo");
        EXPECT_TRUE(sort->isEnabled());
        // The start order runs upwards, undated ALPHA, then January 15, then March 1, although the
        // item checked for it sorts downwards when it is chosen.
        EXPECT_EQ(shown(), (QStringList{"ALPHA", "CHARLIE", "BRAVO"})) << "at start";
        EXPECT_EQ(checked(w), QStringList{"miDispoSortByNextDispo"});
        for (const auto &i : items) {
            SCOPED_TRACE(i.item);
            // The action is triggered directly, without opening the drop-down.
            w.widget()->findChild<QAction *>(QLatin1String(i.item))->trigger();
            EXPECT_EQ(shown(), i.order);
            EXPECT_EQ(checked(w), QStringList{QLatin1String(i.item)});
        }
        // Titles: the entry date's checks the entry item, the entry time's none.
        QTableView *grid = w.find<TfraTvxGenericGrid>("fraDispo")->wwDBGrid1;
        auto *model = qobject_cast<ui::DataSetModel *>(grid->model());
        // Clicks just inside the left edge of the column's title, at half its height, in the
        // coordinates of the header's viewport. The column is looked up by field name, so the
        // grid's layout may change.
        auto clickTitle = [grid, model](const char *field) {
            QHeaderView *h = grid->horizontalHeader();
            const int col = model->columnOf(QLatin1String(field));
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(col) + 4, h->height() / 2));
        };
        // A title click sorts upwards, the reverse of the item: 12/31/2025 first, then the two
        // rows of 01/02/2026 with 08:00 before 14:00.
        clickTitle("ENTRYDATE");
        EXPECT_EQ(shown(), (QStringList{"BRAVO", "ALPHA", "CHARLIE"}));
        EXPECT_EQ(checked(w), QStringList{"miDispoSortByEntry"});
        clickTitle("ENTRYTIME");
        EXPECT_EQ(checked(w), QStringList{});
        // An appended disposition shuts the sort button until it is saved or cancelled; cancelling
        // asks nothing, so one scripted answer is enough.
        w.click("bbAddDispo");
        EXPECT_FALSE(sort->isEnabled()) << "while a disposition is added";
        w.click("bbCancelDispo");
        EXPECT_TRUE(sort->isEnabled());
        w.click("bbButton");
    });
    run(driver);
    boxes.verify();
}

// "Add Another Charge": refused with the charge number while the charge has no statute and while
// the charge cannot be saved; otherwise the next charge of the case is appended as "Add Charge"
// appends it and its statute picked; a failure while appending drops the new row.
TEST_P(CaseFrameTest, AddAnotherCharge) {
    jail->execute("UPDATE TVXCASE SET STATUS = 'F1', TransmitStatusKey = 2 WHERE UNIQUEKEY = 'CK1'");
    // A charge with neither statute nor counts, so that both refusals can be met in turn.
    jail->execute("INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, UNIQUEKEY) "
                  "VALUES ('B1', 'CASE0001', 'CHRG0001', 1, 'MB1', 'CH1')");
    site->open("CFG")->execute(
        "INSERT INTO FSS_AFIS (ChargeNum, FSN, AON, ACL, ACD, FCICCODEV, FSDESC, INACTIVE, UNIQUEKEY) "
        "VALUES (77, '812.014', 'THEF', 'F', '3', 'THEFT', 'GRAND THEFT', 0, 'S1'), "
        "(80, '784.03', 'BATT', 'M', '1', 'BATTERY', 'BATTERY', 0, 'S2')");
    ASSERT_NO_FATAL_FAILURE(hold());
    // Returns a picker step for the given statute. Two are queued below, in the order the two
    // charges ask for them.
    auto pick = [](const char *fsn) {
        return [fsn](ui::ModalWindow &l) {
            auto *lookup = qobject_cast<ui::LookupDialog *>(l.widget());
            ASSERT_NE(lookup, nullptr);
            ASSERT_TRUE(lookup->dataSet()->locate("FSN", QLatin1String(fsn)));
            l.accept();
        };
    };
    db::DataSet *charges = nullptr;
    ui::ScriptedResponder boxes;
    // In order: no statute yet, counts missing, then the question for the second charge, the
    // question for the third, and the failure while the third is appended.
    boxes
        .expect(ui::BoxIcon::Information,
                "You must enter a Charge for this \r\nCharge # : CHRG0001 before entering another.")
        .expect(ui::BoxIcon::Warning, "Charge counts are mandatory.")
        .expect(ui::BoxIcon::Warning, "Add new CHARGE record?", ui::Yes)
        .expect(ui::BoxIcon::Warning, "Add new CHARGE record?", ui::Yes)
        .expect(ui::BoxIcon::Warning, "Error adding record. Please try again.");
    QString caption;
    int rowsAfterFailure = 0;
    bool insertingAfterFailure = true;
    ui::ModalDriver driver;
    driver.then("frmDetails", [](ui::ModalWindow &w) {
        w.click("btnViewCharge");
        w.click("bbButton");
    });
    driver.then("frmTvxCharges", [&](ui::ModalWindow &c) {
        charges = dtmTarvex->qryCharges;
        c.click("btnAddAnotherCharge"); // no statute yet
        EXPECT_EQ(charges->recordCount(), 1);
        c.click("btnEditCharge");
        c.click("btnSelectCharge");
        // The current charge has to be saved before the next is appended. Its save is refused
        // here, so it stays in edit and the list still holds one row.
        c.click("btnAddAnotherCharge"); // counts missing: the charge stays unsaved
        EXPECT_TRUE(charges->isEditing());
        EXPECT_EQ(charges->recordCount(), 1);
        c.setText("edtCounts", "1");
        // With counts the first charge is saved, CHRG0002 is appended and the second picker step
        // supplies its statute, all within this click. The caption is read straight after it.
        c.click("btnAddAnotherCharge");
        caption = c.title();
        c.setText("edtCounts", "3");
        // Stores the second charge first, so that the failure provoked next can cost nothing but
        // the new row.
        c.click("btnSaveSoFar");
        // The next append fails in the dataset: told, and the new row is gone.
        const db::DataSetEvent kept = charges->afterInsert;
        // Throws in place of the module's own handler, after the row has been inserted. The
        // handler is put back right after the click because the dataset outlives this step. The
        // picker is not reached, so no third pick is queued.
        charges->afterInsert = [](db::DataSet &) { throw db::Error(QStringLiteral("disk full")); };
        c.click("btnAddAnotherCharge");
        charges->afterInsert = kept;
        // Two rows and no pending edit: the half-made third charge is gone and the dataset is
        // usable again for Save and Exit.
        rowsAfterFailure = charges->recordCount();
        insertingAfterFailure = charges->isEditing();
        c.click("btnSaveAndExit");
    });
    driver.then("dlstSelectCharge", pick("812.014"));
    driver.then("dlstSelectCharge", pick("784.03"));
    run(driver);
    boxes.verify();
    EXPECT_EQ(caption, "CHARGE # CHRG0002");
    EXPECT_EQ(rowsAfterFailure, 2);
    EXPECT_FALSE(insertingAfterFailure);
    const auto rows = jail->rows(
        "SELECT CHARGENO, CHARGEINT, CASENO, BOOKNO, KORVID, DV, HC, PublicRecord, FSN, COUNTS, UNIQUEKEY "
        "FROM TVXCHARGE ORDER BY CHARGEINT");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][8].toString(), "812.014");
    EXPECT_EQ(rows[0][9].toInt(), 1);
    // The appended charge takes the next number and carries the case, booking and person keys. The
    // values that no step entered, such as the flags and the unique key, come from the append.
    const QVariantList &added = rows[1];
    EXPECT_EQ(added[0].toString(), "CHRG0002");
    EXPECT_EQ(added[1].toInt(), 2);
    EXPECT_EQ(added[2].toString(), "CASE0001");
    EXPECT_EQ(added[3].toString(), "B1");
    EXPECT_EQ(added[4].toString(), "MB1");
    EXPECT_FALSE(added[5].toBool());
    EXPECT_FALSE(added[6].toBool());
    EXPECT_TRUE(added[7].toBool()) << "public by default";
    EXPECT_EQ(added[8].toString(), "784.03");
    EXPECT_EQ(added[9].toInt(), 3);
    EXPECT_FALSE(added[10].toString().isEmpty());
}

// The live-scan column of the charge grid: a click flips the charge's flag and a charge no longer
// excluded clears the case's flag, both stored; a user who may not change charges there changes
// nothing; a double click on the column does not open the charge, elsewhere it does. In the charge
// window a click on the box puts the case into edit with its flag cleared, stored with the case.
TEST_P(CaseFrameTest, LiveScanColumnAndBox) {
    jail->execute("UPDATE TVXCASE SET STATUS = 'F1', TransmitStatusKey = 2 WHERE UNIQUEKEY = 'CK1'");
    jail->execute("INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, FSN, COUNTS, "
                  "ExcludeFromLiveScan, UNIQUEKEY) VALUES ('B1', 'CASE0001', 'CHRG0001', 1, 'MB1', '1.1', 1, "
                  "1, 'CH1'), ('B1', 'CASE0001', 'CHRG0002', 2, 'MB1', '1.2', 1, 0, 'CH2')");
    ASSERT_NO_FATAL_FAILURE(hold());
    // Reads a charge's flag from the table, so what is compared is what was stored and not what
    // the grid shows.
    auto flag = [this](const char *key) {
        return jail
            ->scalar(QStringLiteral("SELECT ExcludeFromLiveScan FROM TVXCHARGE WHERE UNIQUEKEY = '%1'")
                         .arg(QLatin1String(key)))
            .toInt();
    };
    // The row clicked, the right held, and the flags expected afterwards. Every pass starts with
    // CH1 at 1, CH2 at 0 and the case at 1. Clicking row 0 gives 0, 0, 0; clicking row 1 gives 1,
    // 1, 1.
    const struct {
        int row;
        const char *deleteRight;
        int charge1, charge2, caseFlag;
    } cases[] = {
        {0, "FA", 0, 0, 0}, // excluded charge included: the case is no longer excluded
        {1, "FA", 1, 1, 1}, // a charge excluded leaves the case's flag as it was
        {0, "XX", 1, 0, 1}, // no right, no change
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        // Puts the charge flags back to their start, since the pass before may have flipped and
        // stored them.
        jail->execute(
            "UPDATE TVXCHARGE SET ExcludeFromLiveScan = CASE WHEN UNIQUEKEY = 'CH1' THEN 1 ELSE 0 END");
        jail->execute("UPDATE TVXCASE SET ExcludeFromLiveScan = 1 WHERE UNIQUEKEY = 'CK1'");
        ReopenWithParam(dtmTarvex->qryCases, "BookNo", "B1");
        // Set after hold() and the reopening. The grid's column follows the right to delete
        // charges.
        dtmTarvex->xsDeleteChargesAccess = QLatin1String(c.deleteRight);
        ui::ScriptedResponder boxes;
        ui::ModalDriver driver;
        driver.then("frmDetails", [&](ui::ModalWindow &w) {
            QTableView *grid = w.find<TfraTvxGenericGrid>("fraCharges")->wwDBGrid1;
            auto *model = qobject_cast<ui::DataSetModel *>(grid->model());
            const QRect cell = grid->visualRect(model->index(c.row, model->columnOf("ExcludeFromLiveScan")));
            grid->setFocus();
            // This single click is what flips the flag. The cell's position is taken from the
            // model's column, so it follows the grid's layout.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            // A double click there is no "View Charge": no charge window opens.
            QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(cell.center()),
                            grid->viewport()->mapToGlobal(QPointF(cell.center())), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
            // The double click is sent as one event of its own. The expected values count one flip
            // for the click before it, and a charge window opening here would find no step queued.
            QCoreApplication::sendEvent(grid->viewport(), &dbl);
            w.click("bbButton");
        });
        run(driver);
        boxes.verify();
        EXPECT_EQ(flag("CH1"), c.charge1);
        EXPECT_EQ(flag("CH2"), c.charge2);
        EXPECT_EQ(caseValue("ExcludeFromLiveScan").toInt(), c.caseFlag);
    }

    // The box in the charge window, reached by a double click on the statute cell.
    dtmTarvex->xsDeleteChargesAccess = "FA";
    jail->execute("UPDATE TVXCASE SET ExcludeFromLiveScan = 1 WHERE UNIQUEKEY = 'CK1'");
    // The last pass ended without a change, so CH1 is excluded again and so is the case. Reopening
    // picks up the flag just written.
    ReopenWithParam(dtmTarvex->qryCases, "BookNo", "B1");
    bool caseEditing = false, caseFlagShown = true;
    ui::ModalDriver driver;
    driver.then("frmDetails", [](ui::ModalWindow &w) {
        QTableView *grid = w.find<TfraTvxGenericGrid>("fraCharges")->wwDBGrid1;
        auto *model = qobject_cast<ui::DataSetModel *>(grid->model());
        // Row 0 is the excluded charge CH1. The charge window runs inside this call, so the check
        // after it sees the state left by Save and Exit.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                           grid->visualRect(model->index(0, model->columnOf("FSN"))).center());
        // The charge's save posts the case with its bond, so nothing is left pending here.
        EXPECT_FALSE(dtmTarvex->qryCases->isEditing());
        w.click("bbButton");
    });
    driver.then("frmTvxCharges", [&](ui::ModalWindow &c) {
        c.click("btnEditCharge");
        c.click("chkExcludeLiveScan");
        // Both values are read before the save: the click alone has put the case into edit and
        // cleared its flag in the dataset.
        caseEditing = dtmTarvex->qryCases->isEditing();
        caseFlagShown = dtmTarvex->qryCases->fieldByName("ExcludeFromLiveScan")->asBoolean();
        c.click("btnSaveAndExit");
    });
    run(driver);
    EXPECT_TRUE(caseEditing);
    EXPECT_FALSE(caseFlagShown);
    EXPECT_EQ(caseValue("ExcludeFromLiveScan").toInt(), 0) << "stored with the charge";
}

// The charge window by keys: Edit Charge Record (Alt+E) puts the focus on Select Charge, and Tab
// goes on down the form as it reads, through the read-only statute boxes, and back with Shift+Tab;
// passing through changes nothing, so the charge is not put into edit and keeps no lock.
TEST_P(CaseFrameTest, TheChargeWindowTabsDownItsForm) {
    jail->execute("UPDATE TVXCASE SET STATUS = 'F1', TransmitStatusKey = 2 WHERE UNIQUEKEY = 'CK1'");
    // The columns are filled so that a box that rewrote its value while the focus passed through
    // would show up against the stored row.
    jail->execute(
        "INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, FSN, FSDESC, FCICCODEV, "
        "COUNTS, OBTS, BONDCHARGEAMOUNT, FINE, COMMENTS, UNIQUEKEY) VALUES ('B1', 'CASE0001', "
        "'CHRG0001', 1, 'MB1', '812.014', 'GRAND THEFT', 'THEFT', 2, 'OB1', 500, 25, 'SEEN', 'CH1')");
    // Called once before the window opens and once after it closes; the two results must be equal.
    const auto stored = [this] {
        return jail->rows(
            "SELECT FSN, COUNTS, OBTS, BONDCHARGEAMOUNT, FINE, COMMENTS, DV, HC FROM TVXCHARGE");
    };
    const auto before = stored();
    ASSERT_NO_FATAL_FAILURE(hold());
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    driver.then("frmDetails", [](ui::ModalWindow &w) {
        w.click("btnViewCharge");
        w.click("bbButton");
    });
    QStringList forward, back;
    bool editing = true, locked = true;
    driver.then("frmTvxCharges", [&](ui::ModalWindow &c) {
        QWidget *window = c.widget();
        window->activateWindow();
        // The focus widget is known only while the window is active, so the keys have to wait for
        // that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // Sends the key to the native window and not to a widget, so that it takes the usual way
        // through shortcuts and focus. It returns the name of the widget that has the focus
        // afterwards.
        const auto press = [window](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            QTest::keyClick(window->windowHandle(), key, modifiers);
            QWidget *at = QApplication::focusWidget();
            return at ? at->objectName() : QString("(nothing)");
        };
        press(Qt::Key_E, Qt::AltModifier); // the button's click follows its press shown a moment
        for (int i = 0; i < 100 && QApplication::focusWidget()->objectName() != "btnSelectCharge"; ++i)
            QTest::qWait(20);
        ASSERT_EQ(QApplication::focusWidget()->objectName(), "btnSelectCharge");
        // Fourteen steps: the thirteen boxes of the form and then the first button after them. The
        // same number leads back to Select Charge.
        for (int i = 0; i < 14; ++i)
            forward << press(Qt::Key_Tab, Qt::NoModifier);
        for (int i = 0; i < 14; ++i)
            back << press(Qt::Key_Tab, Qt::ShiftModifier);
        db::DataSet *charge = dtmTarvex->qryCharges;
        editing = charge->isEditing();
        // The query is here to build the lock name for the charge table, and the holder is then
        // looked up under that name and the key CH1. This is done before Cancel, which could hide
        // a lock taken on the way.
        TKvxMSQuery lockOf(nullptr, dtmTarvex->dbJAIL);
        lockOf.setSql("SELECT * FROM TVXCHARGE");
        locked = db::recordLockHolder(*dtmTarvex->dbJAIL, lockOf.LockName("CH1")).has_value();
        c.click("btnCancel");
    });
    run(driver);
    boxes.verify();
    const QStringList form = {"edtFSN",     "edtChargeCode", "edtFSDesc", "edtCounts",
                              "cbStatus",   "cbGOC",         "edtOBTS",   "edtBondAmount",
                              "edtFine",    "chkDV",         "chkHC",     "chkExcludeLiveScan",
                              "memComments"};
    EXPECT_EQ(forward, form + QStringList{"btnEditCharge"}) << "then the window's buttons";
    // The way back from btnEditCharge meets memComments first. The remaining twelve boxes are
    // therefore reversed without it and Select Charge is added at the end, which again makes
    // fourteen.
    QStringList up = form.mid(0, form.size() - 1);
    std::reverse(up.begin(), up.end());
    EXPECT_EQ(back, QStringList{"memComments"} + up + QStringList{"btnSelectCharge"});
    EXPECT_FALSE(editing);
    EXPECT_FALSE(locked);
    EXPECT_EQ(stored(), before);
}

// The charges list at the window's size: a long description gives way, the bonds beside it show
// whole, and the yes/no columns take no more room than their titles.
TEST_P(CaseFrameTest, ChargesShowTheirBondsWhole) {
    jail->execute("UPDATE TVXCASE SET STATUS = 'F1', TransmitStatusKey = 2 WHERE UNIQUEKEY = 'CK1'");
    // The first description is far too long for the grid, and the bonds of 131000 and 27450.5 are
    // wide enough to be cut if the description did not give way.
    jail->execute(
        "INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, FSN, FSDESC, COUNTS, "
        "BONDCHARGEAMOUNT, UNIQUEKEY) VALUES ('B1', 'CASE0001', 'CHRG0001', 1, 'MB1', '2907.05', "
        "'TRAFFICKING IN STOLEN PROPERTY - ORGANIZING, PLANNING, FINANCING, DIRECTING, MANAGING', 1, "
        "131000, 'CH1'), ('B1', 'CASE0001', 'CHRG0002', 2, 'MB1', '2923.12', 'CARRYING CONCEALED "
        "WEAPON', 1, 27450.5, 'CH2')");
    ASSERT_NO_FATAL_FAILURE(hold());
    QStringList faults, cut;
    ui::ModalDriver driver;
    driver.then("frmDetails", [&](ui::ModalWindow &w) {
        QTableView *grid = w.find<TfraTvxGenericGrid>("fraCharges")->wwDBGrid1;
        // Both lists are taken while the window is open, since the column widths come from the
        // grid as it is laid out at that size.
        faults = tvxtest::fitFaults(grid);
        cut = tvxtest::cutColumns(grid);
        w.click("bbButton");
    });
    run(driver);
    EXPECT_EQ(faults, QStringList());
    // One column may be cut, and it has to be the description. A bond or yes/no column among them
    // would make the count wrong.
    ASSERT_EQ(cut.size(), 1);
    EXPECT_TRUE(cut.front().startsWith("Description")) << cut.front().toStdString();
}

// Runs every test above once for each backend and puts the backend's name into the test's name, so
// a failure shows which database it belongs to.
INSTANTIATE_TEST_SUITE_P(Backends, CaseFrameTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
