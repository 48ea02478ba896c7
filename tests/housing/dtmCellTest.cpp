/*
 * Runs the cell module dtmCell against a test site's database, once per backend, and checks what
 * it leaves behind through plain SQL and the fixture's helpers. The parameterized tests call
 * start() before they touch dtmCell or dtmTarvex, and share the cells that SetUp adds. The two
 * race tests hold a transaction open on dtmCell->dbJail while a child process, running one of the
 * DISABLED_ tests, attempts a competing write. Parent and child talk through environment
 * variables, a READY/GO handshake and one result word on the child's output. The last test covers
 * the release of a booking's property by the same module.
 */
#include "HousingFixture.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "harness/ScriptedResponder.h"
#include "support/ChildWorkstation.h"
#include <QThread>
#include <iostream>

using namespace housingtest;

namespace {

// Cells A and B share dorm D1, while C stands alone in D2. The dorm-level keep-away tests depend
// on that split, so moving a cell to another dorm changes their expected results.
class CellModuleTest : public HousingFixture {
protected:
    void SetUp() override {
        HousingFixture::SetUp();
        // The third argument is the number of inmates allowed, where 0 means no limit, and the
        // last is the number of beds. Cell A thus holds two inmates in two beds, and cell C has
        // one bed and no limit.
        cellA = addCell("D1", "101", 2, false, 2);
        cellB = addCell("D1", "102", 2, false, 2);
        cellC = addCell("D2", "201", 0, false, 1);
    }
    int cellA = 0, cellB = 0, cellC = 0;
};

// Each step moves (or unassigns) a booking; the counters and beds must then match the inmates housed.
TEST_P(CellModuleTest, CountersAndBedsFollowAssignMoveAndUnassign) {
    // A fatal failure inside a helper only returns from that helper. The macro ends the test as
    // well, so the lines below never run on a module that did not start.
    ASSERT_NO_FATAL_FAILURE(start());
    const int a1 = bed(cellA, 1), a2 = bed(cellA, 2), b1 = bed(cellB, 1);
    struct Step {
        const char *name, *book;
        int cell, bed; // cell 0: unassign
        int onA, onB;
        // The beds expected to be occupied after the step; those of the three watched beds that
        // are not listed must be free.
        QList<int> taken;
    } steps[] = {
        {"first assignment", "B1", cellA, a1, 1, 0, {a1}},
        {"second inmate in the same cell", "B2", cellA, a2, 2, 0, {a1, a2}},
        {"the same bed again", "B1", cellA, a1, 2, 0, {a1, a2}},
        {"to another cell", "B1", cellB, b1, 1, 1, {a2, b1}},
        {"unassigned", "B2", 0, 0, 0, 1, {b1}},
        {"back to the first cell", "B1", cellA, a1, 1, 0, {a1}},
        {"another bed of the same cell", "B1", cellA, a2, 1, 0, {a2}},
        {"unassigned again", "B1", 0, 0, 0, 0, {}},
    };
    // The steps build on each other, so their order matters. After the second step cell A is at
    // its limit of 2, and the third puts B1 in its own bed again: it must be accepted, and the
    // count must stay 2 rather than become 3.
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        // Unassigning reports through its result whether there was a cell to leave, whereas a
        // refused move throws and would end the test here.
        if (s.cell == 0)
            EXPECT_TRUE(dtmCell->UnassignInmateFromCell(QLatin1String(s.book)));
        else
            dtmCell->MoveInmateToCell(QLatin1String(s.book), s.cell, s.bed);
        EXPECT_EQ(onCell(cellA), s.onA);
        EXPECT_EQ(onCell(cellB), s.onB);
        // All three beds are checked after every step, so a bed left occupied by an earlier move
        // shows up at once.
        for (int b : {a1, a2, b1})
            EXPECT_EQ(bedFree(b), !s.taken.contains(b)) << "bed " << b;
    }
    EXPECT_FALSE(dtmCell->UnassignInmateFromCell(QStringLiteral("B1"))); // no cell: nothing to do
    EXPECT_TRUE(booking("B1", "CELLKEY").isNull());
    // The first assignment writes one row, the four later moves a Remove and Move pair each, and
    // the last unassignment one row: 1 + 4 * 2 + 1 = 10. Even a move to the same bed writes its
    // pair.
    EXPECT_EQ(moves("B1"),
              (QStringList{"Move To Cell - D1-P-101*1|1|0", "Remove From Cell - D1-P-101*1|1|0",
                           "Move To Cell - D1-P-101*1|1|0", "Remove From Cell - D1-P-101*1|1|0",
                           "Move To Cell - D1-P-102*1|1|0", "Remove From Cell - D1-P-102*1|1|0",
                           "Move To Cell - D1-P-101*1|1|0", "Remove From Cell - D1-P-101*1|1|0",
                           "Move To Cell - D1-P-101*2|1|0", "Remove From Cell - D1-P-101*2|1|0"}));
    EXPECT_EQ(moves("B2"),
              (QStringList{"Move To Cell - D1-P-101*2|1|0", "Remove From Cell - D1-P-101*2|1|0"}));
}

TEST_P(CellModuleTest, TheBookingRowAndKeepAwayRowsCarryTheNewPlace) {
    ASSERT_NO_FATAL_FAILURE(start());
    // B2's list keeps B1 away: it shows where B1 lives.
    jail->execute(
        QStringLiteral("INSERT INTO TVXKPFROM (BOOKNO, KORVID, KPF_MNINO, UNIQUEKEY) VALUES ('B2', 'MB2', "
                       "'MB1', 'KPF1')"));
    dtmCell->MoveInmateToCell(QStringLiteral("B1"), cellB, bed(cellB, 2));
    EXPECT_EQ(booking("B1", "CELLKEY").toInt(), cellB);
    EXPECT_EQ(booking("B1", "BED").toString().trimmed(), QString::number(bed(cellB, 2)));
    EXPECT_EQ(booking("B1", "CELLNO").toString().trimmed(), QStringLiteral("D1-P-102*2"));
    EXPECT_EQ(booking("B1", "CELLLOCATION").toString().trimmed(),
              QStringLiteral("Main Jail, Dorm D1, Pod P, Cell 102, Bed 2"));
    EXPECT_EQ(booking("B1", "POD").toString().trimmed(), QStringLiteral("P"));
    // KPF1 is a row of B2's list, yet moving B1 must update it, because the row is found by the
    // person kept away (MB1) and not by the booking that owns the list.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT CELLNO FROM TVXKPFROM WHERE UNIQUEKEY = 'KPF1'"))
                  .toString()
                  .trimmed(),
              QStringLiteral("D1-P-102*2"));
    // The move also leaves the new cell key in the shared booking module, not only in the
    // database.
    EXPECT_EQ(dtmTarvex->xiGetCellKey, cellB);
    dtmCell->UnassignInmateFromCell(QStringLiteral("B1"));
    // NULL, an empty text and blanks all pass: a null QVariant gives an empty string, and
    // trimmed() drops padding.
    EXPECT_TRUE(jail->scalar(QStringLiteral("SELECT CELLNO FROM TVXKPFROM WHERE UNIQUEKEY = 'KPF1'"))
                    .toString()
                    .trimmed()
                    .isEmpty());
}

// A failure at the last write of a move (its "Move To Cell" row) leaves everything as it was: no
// half-done move with the old cell freed and the booking not moved.
TEST_P(CellModuleTest, AFailedMoveLeavesCountersBedsAndRowsAsTheyWere) {
    ASSERT_NO_FATAL_FAILURE(start());
    // This move has to succeed before the fault is armed, since it writes a "Move To Cell" row
    // too.
    dtmCell->MoveInmateToCell(QStringLiteral("B1"), cellA, bed(cellA, 1));
    ASSERT_NO_FATAL_FAILURE(failMovesStartingWith("Move To Cell"));
    EXPECT_ANY_THROW(dtmCell->MoveInmateToCell(QStringLiteral("B1"), cellB, bed(cellB, 1)));
    EXPECT_EQ(onCell(cellA), 1);
    EXPECT_EQ(onCell(cellB), 0);
    EXPECT_FALSE(bedFree(bed(cellA, 1)));
    EXPECT_TRUE(bedFree(bed(cellB, 1)));
    EXPECT_EQ(booking("B1", "CELLKEY").toInt(), cellA);
    // Only the first move's row may remain. A "Remove From Cell" row here would mean that part of
    // the failed move had been kept.
    EXPECT_EQ(moves("B1"), QStringList{"Move To Cell - D1-P-101*1|1|0"});
    // The fault must be lifted first, or B2's move below would fail for the wrong reason.
    ASSERT_NO_FATAL_FAILURE(healMoves());
    // The plain assignment reports its failure (here a cell filled meanwhile) and keeps nothing either.
    ui::ScriptedResponder boxes;
    boxes.expectContaining(QStringLiteral(" / Procedure : TdtmCell.AssignInmateToCell"));
    // Lowering the limit from 2 to 1 lets B2 alone fill cell B. Bed 1 is still free, so B1 is
    // refused by the cell's limit and not by an occupied bed.
    jail->execute(QStringLiteral("UPDATE CfgCell SET Allow = 1 WHERE CellKey = :K"),
                  {{QStringLiteral("K"), cellB}});
    dtmCell->MoveInmateToCell(QStringLiteral("B2"), cellB, bed(cellB, 2));
    // Unlike MoveInmateToCell, which throws, this call shows the scripted box and returns false.
    EXPECT_FALSE(dtmCell->AssignInmateToCell(QStringLiteral("B1"), cellB, bed(cellB, 1)));
    boxes.verify();
    EXPECT_EQ(onCell(cellA), 1);
    EXPECT_FALSE(bedFree(bed(cellA, 1)));
    // The one inmate counted is B2.
    EXPECT_EQ(onCell(cellB), 1);
}

TEST_P(CellModuleTest, AReservationEndsAsAnAssignmentOrCancelled) {
    ASSERT_NO_FATAL_FAILURE(start());
    const int a1 = bed(cellA, 1), b1 = bed(cellB, 1);
    // A reservation is made by booking number (B1), but it is looked up and cancelled by the
    // booking's key (KB1).
    dtmCell->ReserveCell(QStringLiteral("B1"), cellA, a1);
    EXPECT_EQ(dtmCell->GetReservedCellAndBedShortDescription(QStringLiteral("KB1")),
              QStringLiteral("D1-P-101*1"));
    EXPECT_THROW(dtmCell->ReserveCell(QStringLiteral("B2"), cellA, a1), ECellTaken);
    // Read before the move so that it can be compared afterwards: completing a reservation must
    // keep the record of who made it.
    const QVariant reservedBy = jail->scalar(
        QStringLiteral("SELECT ReservedByFKey FROM CfgBed WHERE BedNo = :B"), {{QStringLiteral("B"), a1}});
    // Housing B1 in its reserved bed completes the reservation.
    dtmCell->MoveInmateToCell(QStringLiteral("B1"), cellA, a1);
    // The Reserve row ends in 1|0 once the inmate is housed in the bed; a cancelled one, as for B2
    // below, ends in 0|1.
    EXPECT_EQ(moves("B1"), (QStringList{"Reserve Cell - D1-P-101*1|1|0", "Move To Cell - D1-P-101*1|1|0"}));
    EXPECT_TRUE(dtmCell->GetReservedCellAndBedShortDescription(QStringLiteral("KB1")).isEmpty());
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT ReservedByFKey FROM CfgBed WHERE BedNo = :B"),
                           {{QStringLiteral("B"), a1}}),
              reservedBy);
    // Another reservation cancelled.
    dtmCell->ReserveCell(QStringLiteral("B2"), cellB, b1);
    EXPECT_TRUE(dtmCell->UnreserveCell(QStringLiteral("KB2")));
    // One row only, so B2's refused attempt on B1's bed left nothing behind, and cancelling
    // changes the Reserve row instead of adding another.
    EXPECT_EQ(moves("B2"), QStringList{"Reserve Cell - D1-P-102*1|0|1"});
    EXPECT_FALSE(dtmCell->UnreserveCell(QStringLiteral("KB2")));
    EXPECT_TRUE(jail->scalar(QStringLiteral("SELECT ReserveBookFKey FROM CfgBed WHERE BedNo = :B"),
                             {{QStringLiteral("B"), b1}})
                    .isNull());
}

TEST_P(CellModuleTest, KeepAwayTestsAtCellAndDormLevel) {
    ASSERT_NO_FATAL_FAILURE(start());
    // B1 keeps away from B2 (only B1's own list counts).
    jail->execute(
        QStringLiteral("INSERT INTO TVXKPFROM (BOOKNO, KORVID, KPF_MNINO, UNIQUEKEY) VALUES ('B1', 'MB1', "
                       "'MB2', 'KPF1')"));
    // B2 is housed and B3 only holds a reservation, both in cell A, so the housed test and the
    // reserved test can be told apart.
    dtmCell->MoveInmateToCell(QStringLiteral("B2"), cellA, bed(cellA, 1));
    dtmCell->ReserveCell(QStringLiteral("B3"), cellA, bed(cellA, 2));
    struct Case {
        bool cellLevel;
        int cell;
        const char *person;
        bool housed, reserved;
    } cases[] = {
        {true, cellA, "MB1", true, false},  {true, cellB, "MB1", false, false},
        {false, cellB, "MB1", true, false}, {false, cellC, "MB1", false, false},
        {true, cellA, "MB2", false, false}, // B2's own list is empty
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.cellLevel ? "cell level " : "dorm level ") << c.cell << " " << c.person);
        // The level is a setting of the shared module and outlasts the call, so it is set again
        // for each case. With B2 in cell A, asking about cell B gives false at cell level but true
        // at dorm level, as both are in D1; cell C in D2 gives false.
        dtmTarvex->SetKeepFromAtCellLevel(c.cellLevel);
        EXPECT_EQ(dtmCell->InmateEnemyHouseOnDormCell(c.cell, QLatin1String(c.person), QStringLiteral("BX")),
                  c.housed);
    }
    // Reserved beds: B1's enemy B2 has no reservation; one on B3's list does once B1 keeps B3 away.
    dtmTarvex->SetKeepFromAtCellLevel(true);
    // B2 lives in this very cell, but a housed enemy does not count as a reserved one.
    EXPECT_FALSE(dtmCell->InmateEnemyReserveOnDormCell(cellA, QStringLiteral("MB1")));
    jail->execute(
        QStringLiteral("INSERT INTO TVXKPFROM (BOOKNO, KORVID, KPF_MNINO, UNIQUEKEY) VALUES ('B1', 'MB1', "
                       "'MB3', 'KPF3')"));
    EXPECT_TRUE(dtmCell->InmateEnemyReserveOnDormCell(cellA, QStringLiteral("MB1")));
    EXPECT_FALSE(dtmCell->InmateEnemyReserveOnDormCell(cellB, QStringLiteral("MB1")));
    dtmTarvex->SetKeepFromAtCellLevel(false);
    // B3's reservation is in cell A, yet at dorm level it also bars cell B of the same dorm.
    EXPECT_TRUE(dtmCell->InmateEnemyReserveOnDormCell(cellB, QStringLiteral("MB1")));
}

// Run only as the child of the test below: another workstation housing B2 in the given bed.
TEST(CellRaceChild, DISABLED_TakesTheBed) {
    // The child gets the site, the cell and the bed from the environment its parent sets. The path
    // is given before TdtmCell is built.
    TPelorinIni::SetExecutablePathForSearch(qEnvironmentVariable("TVX_CELL_APP"));
    TdtmCell cell;
    // Pairs with the parent's waitFor("READY") and say("GO"). The module already exists by now, so
    // only the move itself falls into the race.
    tvxtest::childWaitForGo();
    try {
        cell.MoveInmateToCell(QStringLiteral("B2"), qEnvironmentVariable("TVX_CELL_KEY").toInt(),
                              qEnvironmentVariable("TVX_CELL_BED").toInt());
        std::cout << "TOOK" << std::endl;
    } catch (const ECellTaken &e) {
        // A refusal by the housing rules has its own word, so that a lock timeout or another
        // database error, printed as FAILED, cannot pass for it.
        std::cout << "REFUSED " << e.what() << std::endl;
    } catch (const std::exception &e) {
        std::cout << "FAILED " << e.what() << std::endl;
    }
}

// Two workstations go for the last free bed: the second waits for the first's transaction and is
// refused with the text of the rule it meets, and the counters count one inmate.
TEST_P(CellModuleTest, TwoWorkstationsCannotBothTakeTheLastBed) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Each cell has one bed, and the limit decides which rule speaks: with a limit of 1 the cell
    // is full, with 0 (no limit) only the bed itself can be taken.
    struct Case {
        const char *name, *cellNo;
        int allow;
        QString refusal;
    } cases[] = {{"last room of the cell", "301", 1, TdtmCell::CellFullText()},
                 {"last bed of a cell without limit", "302", 0, TdtmCell::BedTakenText()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Frees B1 from the previous round's cell. The result is not checked, because in the first
        // round B1 has no cell and the call returns false.
        dtmCell->UnassignInmateFromCell(QStringLiteral("B1"));
        const int cell = addCell("D3", c.cellNo, c.allow, false, 1);
        const int last = bed(cell, 1);
        tvxtest::ChildWorkstation other(
            QStringLiteral("CellRaceChild.DISABLED_TakesTheBed"),
            {{QStringLiteral("TVX_CELL_APP"), site->appDir() + QStringLiteral("/tarvex")},
             {QStringLiteral("TVX_CELL_KEY"), QString::number(cell)},
             {QStringLiteral("TVX_CELL_BED"), QString::number(last)}});
        // The child has to be ready before the transaction opens, so that its start-up does not
        // run into locks held here.
        ASSERT_TRUE(other.waitFor(QStringLiteral("READY")));
        // This outer transaction keeps the move uncommitted until the commit() below, which gives
        // the child something to wait for.
        dtmCell->dbJail->startTransaction();
        dtmCell->MoveInmateToCell(QStringLiteral("B1"), cell, last);
        other.say("GO");
        // The pause only makes the overlap likely. A child that arrives after the commit finds the
        // bed taken and is refused just the same, so a slow machine does not break the test.
        QThread::msleep(1500); // the other workstation now waits on our transaction
        dtmCell->dbJail->commit();
        EXPECT_TRUE(other.finished());
        EXPECT_TRUE(other.output().contains(QStringLiteral("REFUSED ") + c.refusal))
            << other.output().toStdString();
        EXPECT_EQ(onCell(cell), 1);
        EXPECT_FALSE(bedFree(last));
        EXPECT_EQ(booking("B1", "CELLKEY").toInt(), cell);
        // The refused workstation must leave no trace: B2 has neither a cell nor a movement row.
        EXPECT_TRUE(booking("B2", "CELLKEY").isNull());
        EXPECT_TRUE(moves("B2").isEmpty());
    }
}

// Run only as the child of the test below: another workstation writing a cell movement of B1.
TEST(CellRaceChild, DISABLED_WritesAMovement) {
    TPelorinIni::SetExecutablePathForSearch(qEnvironmentVariable("TVX_CELL_APP"));
    TdtmJailGetNextNumber numbers;
    // Movement numbers are drawn through this global, so it is set before the cell module is built
    // and used.
    dtmJailGetNextNumber = &numbers;
    {
        TdtmCell cell;
        tvxtest::childWaitForGo();
        try {
            cell.AddCellMovementToMoveTable(QStringLiteral("B1"), QStringLiteral("Move To Cell"),
                                            QStringLiteral("D1-P-102*1"),
                                            qEnvironmentVariable("TVX_CELL_KEY").toInt());
            std::cout << "WROTE" << std::endl;
        } catch (const std::exception &e) {
            std::cout << "FAILED " << e.what() << std::endl;
        }
    }
    // The inner block has destroyed the cell module by now. The global is cleared because it
    // points to a local object that ends with this function.
    dtmJailGetNextNumber = nullptr;
}

// Two workstations write a movement of the same booking at once: the second draws its number after
// the first's transaction ended, so both are stored, one number each.
TEST_P(CellModuleTest, TwoWorkstationsWritingMovementsOfOneBookingStoreBoth) {
    ASSERT_NO_FATAL_FAILURE(start());
    tvxtest::ChildWorkstation other(
        QStringLiteral("CellRaceChild.DISABLED_WritesAMovement"),
        {{QStringLiteral("TVX_CELL_APP"), site->appDir() + QStringLiteral("/tarvex")},
         {QStringLiteral("TVX_CELL_KEY"), QString::number(cellB)}});
    ASSERT_TRUE(other.waitFor(QStringLiteral("READY")));
    dtmCell->dbJail->startTransaction();
    // This row stays uncommitted while the child starts its own. If the child drew a number
    // without waiting, it could not count this row and might arrive at the same number.
    dtmCell->AddCellMovementToMoveTable(QStringLiteral("B1"), QStringLiteral("Move To Cell"),
                                        QStringLiteral("D1-P-101*1"), cellA);
    other.say("GO");
    QThread::msleep(1500); // the other workstation now draws its number, or waits for ours
    dtmCell->dbJail->commit();
    EXPECT_TRUE(other.finished());
    EXPECT_TRUE(other.output().contains(QStringLiteral("WROTE"))) << other.output().toStdString();
    const auto rows = jail->rows(QStringLiteral("SELECT MOVENO, MOVEINT, CELLKEY FROM TVXMOVE WHERE BOOKNO = "
                                                "'B1' ORDER BY MOVEINT"));
    // Fatal on a mismatch, since the lines below index both rows.
    ASSERT_EQ(rows.size(), 2);
    // The transaction opened first gets the first number: MOV0001 belongs to cell A, written here,
    // and MOV0002 to cell B, written by the child.
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("MOV0001"));
    EXPECT_EQ(rows[0][2].toInt(), cellA);
    EXPECT_EQ(rows[1][0].toString(), QStringLiteral("MOV0002"));
    EXPECT_EQ(rows[1][1].toInt(), 2);
    EXPECT_EQ(rows[1][2].toInt(), cellB);
}

// Only the TEST_P tests are repeated for each backend; the two child tests are plain TESTs and
// take their site from the environment.
INSTANTIATE_TEST_SUITE_P(Backends, CellModuleTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace

namespace {

// Release of a booking's property: every unreleased record and its unreleased items, to the person
// named; a record released before keeps its own release.
TEST_P(CellModuleTest, PropertyIsReleasedWithItsItems) {
    ASSERT_NO_FATAL_FAILURE(start());
    // PROP0001 goes in as already released, with EARLIER as its mark, and PROP0002 as unreleased.
    for (const char *p : {"PROP0001", "PROP0002"})
        jail->execute(
            QStringLiteral("INSERT INTO TVXIPROP (BOOKNO, PROPERTYNO, PROPRELEASE, RETOFFNAME, UNIQUEKEY) "
                           "VALUES ('B1', :P, :R, :N, :K)"),
            {{QStringLiteral("P"), QLatin1String(p)},
             {QStringLiteral("R"), QLatin1String(p) == QLatin1String("PROP0001")},
             {QStringLiteral("N"), QStringLiteral("EARLIER")},
             {QStringLiteral("K"), NewUniqueKey()}});
    // Items are numbered 1 to 3 across both records: item 1 belongs to PROP0001, items 2 and 3 to
    // PROP0002. All start unreleased, even the one under the released record.
    int n = 0;
    for (const char *p : {"PROP0001", "PROP0002", "PROP0002"})
        jail->execute(
            QStringLiteral("INSERT INTO TVXPITEMS (BOOKNO, PROPERTYNO, PROPITEMINT, RELEASE, UNIQUEKEY) "
                           "VALUES ('B1', :P, :I, 0, :K)"),
            {{QStringLiteral("P"), QLatin1String(p)},
             {QStringLiteral("I"), ++n},
             {QStringLiteral("K"), NewUniqueKey()}});
    // One unreleased record, PROP0002, is enough to make the answer false.
    EXPECT_FALSE(dtmCell->InmatePropertyReleased(QStringLiteral("B1")));
    EXPECT_TRUE(dtmCell->InmatePropertyReleased(QStringLiteral("B2"))); // none at all
    ui::ScriptedResponder boxes;
    EXPECT_TRUE(dtmCell->ReleasePropertyOnInmateRelease(QStringLiteral("B1"), QStringLiteral("MB1"),
                                                        QStringLiteral("SMITH, JO"), QStringLiteral("0100"),
                                                        QStringLiteral("DOE, ANN")));
    EXPECT_TRUE(dtmCell->InmatePropertyReleased(QStringLiteral("B1")));
    // Releasing PROP0001 a second time would overwrite this mark.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT RETOFFNAME FROM TVXIPROP WHERE PROPERTYNO = 'PROP0001'"))
                  .toString()
                  .trimmed(),
              QStringLiteral("EARLIER"));
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT RELEASETONAME FROM TVXIPROP WHERE PROPERTYNO = 'PROP0002'"))
                  .toString()
                  .trimmed(),
              QStringLiteral("DOE, ANN"));
    // The two are items 2 and 3 of PROP0002; a count of 3 would mean that the item of PROP0001 was
    // released along with them.
    EXPECT_EQ(
        jail->scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM TVXPITEMS WHERE RELEASE = 1 AND RELEASENAME = 'DOE, ANN' "
                         "AND RELEASETOMNI = 'MB1'"))
            .toInt(),
        2);
    // The item of the record released before stays as it was.
    EXPECT_EQ(
        jail->scalar(QStringLiteral("SELECT RELEASE FROM TVXPITEMS WHERE PROPERTYNO = 'PROP0001'")).toInt(),
        0);
}

} // namespace
