/*
 * Drives the cell reservation dialog with scripted answers and checks both what it asks and what
 * it stores. SetUp() prepares cells that each trip a different rule, scene() adds two housed
 * inmates with one reservation each, and reserve() runs the dialog for one booking, cell and bed.
 * The tests then read the reservation, the movements and the log back from the database. start()
 * has to come before scene(), and the access levels are set on dtmTarvex before the dialog runs.
 */
#include "HousingFixture.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "harness/ScriptedResponder.h"
#include "housing/frmTvxCellAssigment.h"

using namespace housingtest;

namespace {

const QString kNoBeds = QStringLiteral("The cell does not have any beds configured.");
const QString kEnemyReserved = QStringLiteral(
    "There are Inmates with reserved cells on this dorm/cell that are on this Inmate Keep Away From List.");
const QString kAlreadyReserved = QStringLiteral("The inmate is already reserved for this cell.");
// The spelling is part of the expected message, so it has to stay equal to what the dialog shows.
const QString kAlreadyAssigned = QStringLiteral("The inmate is already assinged to this cell.");
const QString kKeepAwayReserve = QStringLiteral(
    "There are Inmates on this dorm/cell that are on this Inmate Keep Away From List. Continue ?");

// The argument is the short description of the place, such as D1-P-106*1: dorm, pod, cell and,
// after the star, the bed. The two spaces after "reserved." belong to the expected text.
QString ownReserved(const char *text) {
    return QStringLiteral("The inmate already has cell [") + QLatin1String(text) +
           QStringLiteral("] reserved.  Do you want to cancel the previous reservation?");
}

class CellReservationTest : public HousingFixture {
protected:
    void SetUp() override {
        HousingFixture::SetUp();
        addDormAndCustodyLevel();
        // The last argument is the number of beds: 101 gets beds 1 and 2, while 104 gets none and
        // so triggers the "no beds" refusal.
        c101 = addCell("D1", "101", 2, false, 2);
        c102 = addCell("D1", "102", 2, false, 1);
        c103 = addCell("D1", "103", 1, false, 1);
        c104 = addCell("D1", "104", 2, false, 0);
        c105 = addCell("D1", "105", 2, false, 1);
        c106 = addCell("D1", "106", 2, false, 2);
        c107 = addCell("D1", "107", 1, false, 1);
        // Puts 102 on hold for the "hold" case; the other cells stay off hold so that their cases
        // reach the later rules.
        jail->execute(QStringLiteral("UPDATE CfgCell SET MaintenanceHold = 1 WHERE CellKey = :K"),
                      {{QStringLiteral("K"), c102}});
        // Together with the LOWOBSERVATION flag set on B2 below, this makes 105 the cell whose
        // custody level does not suit B2. No other case uses 105, so the custody question appears
        // only there.
        jail->execute(QStringLiteral("UPDATE CfgCell SET CfgCustodyLevelsFKey = '1' WHERE CellKey = :K"),
                      {{QStringLiteral("K"), c105}});
        jail->execute(QStringLiteral("UPDATE TARVEX SET LOWOBSERVATION = 1 WHERE BOOKNO = 'B2'"));
        // B1 is the one to avoid, so B2 is refused at 106, where B1 has a reservation, and
        // questioned at 101, where B1 lives. B3 is not involved, which lets B2 reserve B3's bed in
        // 103 without a question.
        b2KeepsB1Away();
    }
    // B1 in 101*1 with 106*1 reserved; B3 in 103*1 with 101*2 reserved.
    void scene() {
        dtmCell->MoveInmateToCell(QStringLiteral("B1"), c101, bed(c101, 1));
        dtmCell->MoveInmateToCell(QStringLiteral("B3"), c103, bed(c103, 1));
        // Reservations come after the moves, so each inmate's first movement is the housing and
        // the second the reservation. Later checks with mid(1) and last() rely on that order.
        dtmCell->ReserveCell(QStringLiteral("B1"), c106, bed(c106, 1));
        dtmCell->ReserveCell(QStringLiteral("B3"), c101, bed(c101, 2));
    }
    // Looks up by the booking's unique key, which is "K" plus the booking number (KB1 for B1). The
    // result is an empty string when nothing is reserved.
    QString reserved(const char *bookNo) {
        return dtmCell->GetReservedCellAndBedShortDescription(QStringLiteral("K") + QLatin1String(bookNo));
    }
    // Counts the log rows of one action for one booking, so a test can tell a cancellation logged
    // for the inmate who lost a bed from one logged for the inmate who took it.
    int logRows(const char *action, const char *bookNo) {
        return jail
            ->scalar(
                QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = :A AND KEY1 = :B"),
                {{QStringLiteral("A"), QLatin1String(action)}, {QStringLiteral("B"), QLatin1String(bookNo)}})
            .toInt();
    }
    // The bed is given by its number within the cell, not by the key that bed() returns for direct
    // calls to dtmCell.
    DialogRun reserve(const char *bookNo, const char *cellNo, int bedDesc) {
        return runCellDialog(true, bookNo, cellNo, bedDesc);
    }
    int c101 = 0, c102 = 0, c103 = 0, c104 = 0, c105 = 0, c106 = 0, c107 = 0;
};

// Each rule of the reservation dialog in its order with its text; whether the refusal leaves the
// dialog open; nothing is reserved or cancelled by a refusal.
TEST_P(CellReservationTest, TheRulesRefuseWithTheirTexts) {
    ASSERT_NO_FATAL_FAILURE(start());
    scene();
    // One run of the dialog: who wants which bed, the two access levels ("FA" grants the right, an
    // empty string withholds it), the boxes in the order they must appear with the answer to each,
    // and whether the dialog closes by itself afterwards.
    struct Case {
        const char *name, *book, *cell;
        int bed;
        const char *overwrite, *overrideCustody;
        QList<Box> boxes; // an empty text: the confirmation (contains "Link: ")
        bool closes;
    } cases[] = {
        {"hold", "B2", "102", 1, "FA", "FA", {{kHold, ui::Ok}}, false},
        {"no beds", "B2", "104", 0, "FA", "FA", {{kNoBeds, ui::Ok}}, false},
        {"someone kept away has a reservation there",
         "B2",
         "106",
         2,
         "FA",
         "FA",
         {{kEnemyReserved, ui::Ok}},
         false},
        {"already reserved for this bed", "B3", "101", 2, "FA", "FA", {{kAlreadyReserved, ui::Ok}}, false},
        {"already in this bed", "B1", "101", 1, "FA", "FA", {{kAlreadyAssigned, ui::Ok}}, false},
        {"someone kept away lives there, not continued",
         "B2",
         "101",
         2,
         "FA",
         "FA",
         {{kKeepAwayReserve, ui::No}},
         true},
        {"reserved for another, kept; own kept",
         "B1",
         "101",
         2,
         "FA",
         "FA",
         {{kReservedOther, ui::No}, {ownReserved("D1-P-106*1"), ui::No}},
         true},
        {"without the right to overwrite",
         "B1",
         "101",
         2,
         "",
         "FA",
         {{kReservedOther, ui::Yes},
          {kNoRights, ui::Ok},
          {ownReserved("D1-P-106*1"), ui::Yes},
          {kNoRights, ui::Ok}},
         true},
        {"custody level without the right",
         "B2",
         "105",
         1,
         "FA",
         "",
         {{kCustodyHead + "  You do not have permission to override and complete this assignment.", ui::Ok}},
         true},
        {"confirmation: cancel and resume",
         "B2",
         "105",
         1,
         "FA",
         "FA",
         {{kCustodyHead + " Do you still want to assign the Inmate to this cell?", ui::Yes}, {"", 2}},
         false},
        {"confirmation: cancel and exit",
         "B2",
         "105",
         1,
         "FA",
         "FA",
         {{kCustodyHead + " Do you still want to assign the Inmate to this cell?", ui::Yes}, {"", 1}},
         true},
    };
    // The scene is built once for all cases. That works because each case must leave the
    // reservations as it found them, which the checks at the end of the loop body confirm before
    // the next case starts.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both levels are set anew for each case, so a right withheld in one case does not carry
        // over into the next.
        dtmTarvex->xsOverwriteReservedCellAccess = QLatin1String(c.overwrite);
        dtmTarvex->xsOverrideCellCustodyAssignmentsAccess = QLatin1String(c.overrideCustody);
        ui::ScriptedResponder boxes;
        script(boxes, c.boxes);
        const DialogRun run = reserve(c.book, c.cell, c.bed);
        boxes.verify();
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.closedByItself, c.closes);
        EXPECT_EQ(reserved("B1"), QStringLiteral("D1-P-106*1"));
        EXPECT_EQ(reserved("B3"), QStringLiteral("D1-P-101*2"));
        EXPECT_EQ(reserved("B2"), QString());
        // The two rows are the reservations made by scene(). A third would mean that a refused run
        // had still written a movement.
        EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXMOVE WHERE DEST LIKE 'Reserve Cell%'"))
                      .toInt(),
                  2);
    }
}

// A full cell and an occupied bed can be reserved; a new reservation of the inmate replaces the
// old one; another inmate's reservation is overwritten with the right. The reservation changes
// neither counters nor beds.
TEST_P(CellReservationTest, ReservationsAreMadeReplacedAndOverwritten) {
    ASSERT_NO_FATAL_FAILURE(start());
    scene();
    dtmTarvex->xsOverwriteReservedCellAccess = QStringLiteral("FA");
    {
        ui::ScriptedResponder boxes;
        // Answer 3 goes ahead with the reservation, whereas 1 and 2 in the refusal cases cancel
        // it. B3 already lives in the only bed of 103, yet the confirmation is the sole box
        // expected.
        boxes.expect(QStringLiteral("Link: Main Jail, Dorm D1, Pod P, Cell 103, Bed 1 to: DOE, B2, ?"), 3);
        EXPECT_TRUE(reserve("B2", "103", 1).ok);
        boxes.verify();
    }
    EXPECT_EQ(reserved("B2"), QStringLiteral("D1-P-103*1"));
    // The one inmate counted and the occupied bed are both B3's housing from scene(); B2's
    // reservation must add nothing to them.
    EXPECT_EQ(onCell(c103), 1);
    EXPECT_FALSE(bedFree(bed(c103, 1)));
    EXPECT_EQ(logRows("Reserve (Cell Assignment)", "B2"), 1);
    {
        ui::ScriptedResponder boxes;
        boxes.expect(ownReserved("D1-P-103*1"), ui::Yes);
        boxes.expectContaining(QStringLiteral("Link: "), 3);
        EXPECT_TRUE(reserve("B2", "107", 1).ok);
        boxes.verify();
    }
    EXPECT_EQ(reserved("B2"), QStringLiteral("D1-P-107*1"));
    // The last field turns from 0 to 1 when a reservation is cancelled: 103*1 now ends in 1, while
    // the standing reservation of 107*1 ends in 0.
    EXPECT_EQ(moves("B2"), (QStringList{"Reserve Cell - D1-P-103*1|0|1", "Reserve Cell - D1-P-107*1|0|0"}));
    EXPECT_EQ(logRows("Cancel Reservation (Cell Assignment)", "B2"), 1);
    {
        // B3 takes the bed reserved for B2 and gives up its own reservation.
        ui::ScriptedResponder boxes;
        boxes.expect(kReservedOther, ui::Yes);
        boxes.expect(ownReserved("D1-P-101*2"), ui::Yes);
        boxes.expectContaining(QStringLiteral("Link: "), 3);
        EXPECT_TRUE(reserve("B3", "107", 1).ok);
        boxes.verify();
    }
    EXPECT_EQ(reserved("B3"), QStringLiteral("D1-P-107*1"));
    EXPECT_EQ(reserved("B2"), QString());
    // mid(1) skips B3's move into 103. What remains is the reservation given up, ending in 1, and
    // the new one, ending in 0.
    EXPECT_EQ(moves("B3").mid(1),
              (QStringList{"Reserve Cell - D1-P-101*2|0|1", "Reserve Cell - D1-P-107*1|0|0"}));
    // One cancellation came from B2's own change from 103 to 107, the other from B3 taking 107.
    // B3's single one is for 101*2.
    EXPECT_EQ(logRows("Cancel Reservation (Cell Assignment)", "B2"), 2);
    EXPECT_EQ(logRows("Cancel Reservation (Cell Assignment)", "B3"), 1);
    // Bed 107*1 has been reserved twice by now, but nobody was moved into it, so it is still free
    // and the cell's count is still 0.
    EXPECT_TRUE(bedFree(bed(c107, 1)));
    EXPECT_EQ(onCell(c107), 0);
}

// A failure while the reservation is written keeps the reservations it was to replace.
TEST_P(CellReservationTest, AFailedReservationLeavesTheOldOnes) {
    ASSERT_NO_FATAL_FAILURE(start());
    scene();
    dtmTarvex->xsOverwriteReservedCellAccess = QStringLiteral("FA");
    // Must follow scene(), whose own reservations write movements with this same beginning.
    ASSERT_NO_FATAL_FAILURE(failMovesStartingWith("Reserve Cell"));
    {
        ui::ScriptedResponder boxes;
        boxes.expect(kReservedOther, ui::Yes);
        boxes.expect(ownReserved("D1-P-101*2"), ui::Yes);
        boxes.expectContaining(QStringLiteral("Link: "), 3);
        boxes.expectContaining(QStringLiteral(" / procedure: TfrmTvxCellAssigment.ReserveCell"));
        // Bed 106*1 is reserved for B1 and B3 holds 101*2, so this one run would cancel two
        // reservations before writing its own.
        const DialogRun run = reserve("B3", "106", 1);
        boxes.verify();
        EXPECT_FALSE(run.ok);
        EXPECT_TRUE(run.closedByItself);
    }
    EXPECT_EQ(reserved("B1"), QStringLiteral("D1-P-106*1"));
    EXPECT_EQ(reserved("B3"), QStringLiteral("D1-P-101*2"));
    // A final 0 shows that the reservation still stands. Had the cancellation survived the
    // failure, the row would end in 1, as in the test above.
    EXPECT_EQ(moves("B1").last(), QStringLiteral("Reserve Cell - D1-P-106*1|0|0"));
    EXPECT_EQ(moves("B3").last(), QStringLiteral("Reserve Cell - D1-P-101*2|0|0"));
    EXPECT_EQ(logRows("Cancel Reservation (Cell Assignment)", "B1"), 0);
    // The failed run must also give back the locks it took, or they would stay held after the
    // dialog has closed.
    EXPECT_TRUE(KeptLockKeys().isEmpty());
    ASSERT_NO_FATAL_FAILURE(healMoves());
}

// Runs each TEST_P above once for every backend that tvxtest::backends() returns, with the
// backend's name in the test name.
INSTANTIATE_TEST_SUITE_P(Backends, CellReservationTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
