/*
 * Runs the cell assignment window on a small made-up jail, once per database backend, and checks
 * its rules, what it writes, its lists and its keyboard handling. A test calls start() first, may
 * then house people, and names the booking to work on in dtmTarvex->xsTvxNO before the window
 * opens; the helper assign() takes the booking as an argument. A modal driver acts in the window
 * while a scripted responder answers its boxes. To lose a bed to another workstation, a test
 * starts a child process that runs the disabled test here, and the two keep step through the words
 * READY, GO and TOOK.
 */
#include "GridFit.h"
#include "HousingFixture.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/DataDefinitions.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "harness/RealButtonDialogs.h"
#include "harness/ScriptedResponder.h"
#include "housing/frmTvxCellAssigment.h"
#include "support/ChildWorkstation.h"
#include "platform/ui/DataSetModel.h"
#include <QAbstractItemModel>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <iostream>
#include <utility>

using namespace housingtest;

namespace {

const QString kKeepAway = QStringLiteral(
    "There are Inmates on this dorm/cell that are on this Inmate Keep Away From List.\r\n\r\n Continue ?");
const QString kSamePlace =
    QStringLiteral("Inmate is already assigned to this cell. Please pick another one.");
const QString kDiscrepancy = QStringLiteral("There is a discrepancy between the Beds configuration and "
                                            "current population, Please contact you Supervisor");

// Lays out dorm D1 so that its cells run into different rules: 102 is on maintenance hold, 105
// carries a custody level, and 104 has a bed marked as used. B2 is set to keep away from B1, which
// matters once B1 is housed in 101.
class CellAssignmentTest : public HousingFixture {
protected:
    void SetUp() override {
        HousingFixture::SetUp();
        addDormAndCustodyLevel();
        c101 = addCell("D1", "101", 2, false, 2);
        c102 = addCell("D1", "102", 2, false, 1);
        c103 = addCell("D1", "103", 1, false, 1);
        c104 = addCell("D1", "104", 0, false, 2);
        c105 = addCell("D1", "105", 2, false, 1);
        jail->execute(
            QStringLiteral("UPDATE CfgCell SET MaintenanceHold = 1, MaintenanceHoldComment = 'Leak' WHERE "
                           "CellKey = :K"),
            {{QStringLiteral("K"), c102}});
        jail->execute(QStringLiteral("UPDATE CfgCell SET CfgCustodyLevelsFKey = '1' WHERE CellKey = :K"),
                      {{QStringLiteral("K"), c105}});
        // Marks the bed as used without putting a booking in it, which the window reports as a
        // discrepancy and not as a taken bed.
        jail->execute(QStringLiteral("UPDATE CfgBed SET Available = 0 WHERE BedNo = :B"),
                      {{QStringLiteral("B"), bed(c104, 1)}});
        jail->execute(QStringLiteral("UPDATE TARVEX SET LOWOBSERVATION = 1 WHERE BOOKNO = 'B2'"));
        b2KeepsB1Away();
    }
    // Puts B1 in 101 bed 1 and B3 in 103 bed 1, and reserves 104 bed 2 for B3. That leaves 101
    // with a free bed beside B1 for the keep-away rule, and 103 full. These writes are recorded as
    // moves too, so they head the list moves("B3") gives later. Tests that want an unoccupied jail
    // leave this call out.
    void housePeople() {
        dtmCell->MoveInmateToCell(QStringLiteral("B1"), c101, bed(c101, 1));
        dtmCell->MoveInmateToCell(QStringLiteral("B3"), c103, bed(c103, 1));
        dtmCell->ReserveCell(QStringLiteral("B3"), c104, bed(c104, 2));
    }
    // bedDesc is the bed's number within its cell, 1 or 2 in these tests, and not the BedNo that
    // bed() gives.
    bool assign(const char *bookNo, const char *cellNo, int bedDesc) {
        return runCellDialog(false, bookNo, cellNo, bedDesc).ok;
    }
    int c101 = 0, c102 = 0, c103 = 0, c104 = 0, c105 = 0;
};

// Each rule in its order with its text; a refusal leaves the dialog open and writes nothing.
TEST_P(CellAssignmentTest, TheRulesRefuseWithTheirTexts) {
    // A fatal failure inside start() returns from start() alone; the wrapper ends this test as
    // well, before it works on a jail that is not set up.
    ASSERT_NO_FATAL_FAILURE(start());
    housePeople();
    struct Case {
        const char *name, *book, *cell;
        int bed;
        // Copied into dtmTarvex before the window opens. With "FA" a Yes to the matching question
        // lets the assignment go on; the two rows about a missing right show the refusal that
        // comes otherwise.
        const char *overwrite, *overrideCustody;
        // In the order the boxes have to appear, each with its answer. For the confirmation of the
        // link the answer is the number of a button: 1 cancels and exits, 2 cancels and resumes,
        // and 3, used in other tests, makes the link.
        QList<Box> boxes; // an empty text: a box containing "Link: "
        // False in each row here. Assignments that go through have their own test, as the checks
        // in the loop expect the jail unchanged.
        bool ok;
    } cases[] = {
        {"hold", "B2", "102", 1, "FA", "FA", {{kHold, ui::Ok}}, false},
        {"keep-away, not continued", "B2", "101", 2, "FA", "FA", {{kKeepAway, ui::No}}, false},
        {"same place", "B1", "101", 1, "FA", "FA", {{kSamePlace, ui::Ok}}, false},
        {"full", "B2", "103", 1, "FA", "FA", {{TdtmCell::CellFullText(), ui::Ok}}, false},
        {"bed taken", "B3", "101", 1, "FA", "FA", {{TdtmCell::BedTakenText(), ui::Ok}}, false},
        {"bed marked used with nobody in it", "B2", "104", 1, "FA", "FA", {{kDiscrepancy, ui::Ok}}, false},
        {"reserved for another, kept", "B2", "104", 2, "FA", "FA", {{kReservedOther, ui::No}}, false},
        {"reserved for another, no right",
         "B2",
         "104",
         2,
         "",
         "FA",
         {{kReservedOther, ui::Yes}, {kNoRights, ui::Ok}},
         false},
        {"custody level without the right",
         "B2",
         "105",
         1,
         "FA",
         "",
         {{kCustodyHead + "  You do not have permission to override and complete this assignment.", ui::Ok}},
         false},
        {"custody overridden, then resumed at the confirmation",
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
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dtmTarvex->xsOverwriteReservedCellAccess = QLatin1String(c.overwrite);
        dtmTarvex->xsOverrideCellCustodyAssignmentsAccess = QLatin1String(c.overrideCustody);
        ui::ScriptedResponder boxes;
        script(boxes, c.boxes);
        EXPECT_EQ(assign(c.book, c.cell, c.bed), c.ok);
        boxes.verify();
        // The counts are those housePeople() left: one in 101, one in 103, nobody in 104 or 105.
        // The rows share one database, so a refusal that wrote something would upset the rows
        // after it too.
        EXPECT_EQ(onCell(c101), 1);
        EXPECT_EQ(onCell(c103), 1);
        EXPECT_EQ(onCell(c104), 0);
        EXPECT_EQ(onCell(c105), 0);
        EXPECT_TRUE(booking("B2", "CELLKEY").isNull());
        // B3's reservation has to survive the rows that try for that bed, also the one that
        // answers Yes without the right. The text reads dorm, pod, cell and bed: D1-P-104*2.
        EXPECT_EQ(dtmCell->GetReservedCellAndBedShortDescription(QStringLiteral("KB3")),
                  QStringLiteral("D1-P-104*2"));
    }
}

// Two assignments on the same data, the second relying on the first: B3's move empties 103, whose
// bed is then reserved for B1 and taken by B2.
TEST_P(CellAssignmentTest, AnAssignmentPassesTheRulesAndMovesTheInmate) {
    ASSERT_NO_FATAL_FAILURE(start());
    housePeople();
    dtmTarvex->xsOverwriteReservedCellAccess = QStringLiteral("FA");
    dtmTarvex->xsOverrideCellCustodyAssignmentsAccess = QStringLiteral("FA");
    {
        // B3 leaves cell 103 for the bed reserved for it: the reservation becomes the assignment.
        ui::ScriptedResponder boxes;
        // The confirmation is the one box expected: the reserved-bed question is not asked when
        // the bed is kept for the very inmate being assigned.
        boxes.expect(QStringLiteral("Link: Main Jail, Dorm D1, Pod P, Cell 104, Bed 2 to: DOE, B3, ?"), 3);
        EXPECT_TRUE(assign("B3", "104", 2));
        boxes.verify();
    }
    EXPECT_EQ(onCell(c103), 0);
    EXPECT_EQ(onCell(c104), 1);
    EXPECT_TRUE(bedFree(bed(c103, 1)));
    EXPECT_FALSE(bedFree(bed(c104, 2)));
    EXPECT_TRUE(dtmCell->GetReservedCellAndBedShortDescription(QStringLiteral("KB3")).isEmpty());
    // The first two entries come from housePeople(), the last two from the window, which records
    // leaving the old bed before entering the new one.
    EXPECT_EQ(moves("B3"),
              (QStringList{"Move To Cell - D1-P-103*1|1|0", "Reserve Cell - D1-P-104*2|1|0",
                           "Remove From Cell - D1-P-103*1|1|0", "Move To Cell - D1-P-104*2|1|0"}));
    // One entry although B3 was moved twice: the move housePeople() made straight through the data
    // module does not carry this note.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Assign (Cell "
                                          "Assignment)' AND KEY1 = 'B3'"))
                  .toInt(),
              1);
    {
        // B2 takes another inmate's reserved bed with the right: that reservation is cancelled.
        dtmCell->ReserveCell(QStringLiteral("B1"), c103, bed(c103, 1));
        ui::ScriptedResponder boxes;
        // Yes is enough here because the right was given at the top of the test; the rules table
        // has the same answer refused without it.
        boxes.expect(kReservedOther, ui::Yes);
        boxes.expectContaining(QStringLiteral("Link: "), 3);
        EXPECT_TRUE(assign("B2", "103", 1));
        boxes.verify();
    }
    EXPECT_EQ(onCell(c103), 1);
    EXPECT_EQ(booking("B2", "CELLKEY").toInt(), c103);
    // The cancelled reservation ends in |0|1, where the one B3 made use of ends in |1|0 above.
    EXPECT_EQ(moves("B1").last(), QStringLiteral("Reserve Cell - D1-P-103*1|0|1"));
}

// A bed in use names the inmate in it; a reserved bed the inmate it is kept for; a bed marked in
// use with nobody in it and a free bed name nobody.
TEST_P(CellAssignmentTest, TheBedListNamesWhoIsInTheBedOrWhomItIsKeptFor) {
    ASSERT_NO_FATAL_FAILURE(start());
    housePeople();
    // Housed through the data module, so the keep-away question that the window would put for B2
    // beside B1 does not come up.
    dtmCell->MoveInmateToCell(QStringLiteral("B2"), c101, bed(c101, 2));
    jail->execute(QStringLiteral("UPDATE TARVEX SET MNAME = 'Q' WHERE BOOKNO = 'B2'"));
    // A released booking that still names the bed is not in it.
    jail->execute(QStringLiteral("INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, NAMERELEAS, "
                                 "CELLKEY, BED) VALUES ('OLD', 'KOLD', 'MOLD', 'GONE', 'OLD', 1, :C, :B)"),
                  {{QStringLiteral("C"), c103}, {QStringLiteral("B"), QString::number(bed(c103, 1))}});
    dtmTarvex->xsTvxNO = QStringLiteral("B2");
    QStringList shown;
    ui::ModalDriver driver;
    driver.then("frmTvxCellAssigment", [&](ui::ModalWindow &w) {
        auto *d = qobject_cast<TfrmTvxCellAssigment *>(w.widget());
        ASSERT_NE(d, nullptr);
        auto *grid = w.find<QTableView>("grdBeds");
        for (const char *cell : {"101", "103", "104"}) {
            // Moving the cell query to another record is enough: the bed list follows it, so its
            // rows are read right after without a click.
            ASSERT_TRUE(d->QryCfgCell->locate(QStringLiteral("CELLNO"), QLatin1String(cell)));
            QAbstractItemModel *m = grid->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                // Starts with the cell number and takes seven of the first eight columns, leaving
                // out column 2. Bed 1 of 101 gives 101, No, In Use, 1, B1, DOE, B1 and a blank
                // middle name.
                QStringList line{QLatin1String(cell)};
                for (int c = 0; c < 8; ++c) // Reserved .. Middle Name
                    if (c != 2) line << m->index(r, c).data().toString().trimmed();
                shown << line.join(QLatin1Char('|'));
            }
        }
        w.click("btnClose");
    });
    EXPECT_FALSE(ViewCellAssignmentForAssign());
    driver.verify();
    // Being reserved and being in use are shown apart: 104 bed 2 is reserved and still Available,
    // while 104 bed 1 is In Use with blank names. B3 shows up twice, in the bed occupied in 103
    // and at the bed kept in 104.
    EXPECT_EQ(shown, (QStringList{"101|No|In Use|1|B1|DOE|B1|", "101|No|In Use|2|B2|DOE|B2|Q",
                                  "103|No|In Use|1|B3|DOE|B3|", "104|No|In Use|1||||",
                                  "104|Yes|Available|2|B3|DOE|B3|"}));
}

// Run only as the child of the test below: another workstation housing B2 in the given bed of the
// main jail (the guarded write of an assignment), or reserving that bed for B2.
TEST(CellAssignmentChild, DISABLED_TakesOrReservesTheBed) {
    // Set before anything else, so that the child looks for its settings in the parent's
    // application folder and works on the same jail.
    TPelorinIni::SetExecutablePathForSearch(qEnvironmentVariable("TVX_CELL_APP"));
    // The server functions the writes call, as the program's start-up registers them.
    LoadDataDefinitions();
    TdtmJailGetNextNumber numbers;
    dtmJailGetNextNumber = &numbers;
    {
        // The inner scope destroys the data module while dtmJailGetNextNumber still points to a
        // living object.
        TdtmCell cell;
        // The child stops here with its own setup done, so that the bed is taken at the moment the
        // parent picks and not whenever the child happens to be ready.
        tvxtest::childWaitForGo();
        const int cellKey = qEnvironmentVariable("TVX_CELL_KEY").toInt();
        const int bedKey = qEnvironmentVariable("TVX_CELL_BED").toInt();
        try {
            if (qEnvironmentVariableIsSet("TVX_CELL_RESERVE"))
                cell.ReserveCell(QStringLiteral("B2"), cellKey, bedKey);
            else
                db::inTransaction(*cell.dbJail, [&] {
                    // Goes straight to the write, past the window's questions, in a transaction on
                    // the child's own connection.
                    TdtmCell::AssignOnConnection(*cell.dbJail, QStringLiteral("B2"), cellKey, bedKey,
                                                 QStringLiteral("MAIN"), QStringLiteral("Main Jail"));
                });
            // Printed after the write has returned, since the parent takes this word as proof that
            // the bed is gone. std::endl also flushes; text left in the buffer would keep the
            // parent waiting.
            std::cout << "TOOK" << std::endl;
        } catch (const std::exception &e) {
            // The message goes to the output, which the parent shows when it does not find TOOK
            // there.
            std::cout << "FAILED " << e.what() << std::endl;
        }
    }
    // Cleared because it points to a local object that is about to go.
    dtmJailGetNextNumber = nullptr;
}

// Runs `hook` once when the link is to be confirmed ("Link: ..."), then lets the script answer.
class AtTheConfirmation : public ui::Responder {
public:
    // Puts itself in front of the responder in place and remembers that one as the next. It
    // therefore has to be created after the ScriptedResponder it passes boxes on to, and destroyed
    // before it, as the order of the locals in the test below ensures.
    explicit AtTheConfirmation(std::function<void()> hook)
        : m_hook(std::move(hook)), m_next(ui::setResponder(this)) {}
    ~AtTheConfirmation() override { ui::setResponder(m_next); }
    ui::Answer respond(const ui::Box &box) override {
        // The hook is taken out of the member before it is called, so it cannot run a second time,
        // not even if a box came up during the call. An empty hook is skipped.
        if (m_hook && box.text.startsWith(QLatin1String("Link: "))) std::exchange(m_hook, {})();
        // The box still reaches the script, so the confirmation has to be among the expected boxes
        // as usual.
        return m_next->respond(box);
    }

private:
    std::function<void()> m_hook;
    ui::Responder *m_next;
};

// Chooses a row as a user would, with a real mouse click on the first row whose trimmed text
// matches, so that the window's own reaction to the click is part of the test.
void clickRowShowing(QTableView *grid, int column, const QString &text) {
    QAbstractItemModel *m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, column).data().toString().trimmed() == text) {
            // Scrolling comes first: a row outside the viewport has no rectangle there for the
            // click to land in.
            grid->scrollTo(m->index(r, column));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(m->index(r, column)).center());
            return;
        }
    ADD_FAILURE() << "no row shows " << text.toStdString();
}

// Reads the row the grid now has as current, so after a refusal it tells where the window really
// stands and not where the test last clicked.
QString shownOnCurrentRow(const QTableView *grid, int column) {
    return grid->model()->index(grid->currentIndex().row(), column).data().toString().trimmed();
}

// Another workstation takes the bed the officer chose (before Assign, or while the link is
// confirmed) or reserves it: the refusal's text, and the window stays on the chosen cell and bed,
// showing the bed in use or reserved; nothing of this booking is written.
TEST_P(CellAssignmentTest, ABedTakenAtAnotherWorkstationKeepsTheWindowOnTheChosenBed) {
    ASSERT_NO_FATAL_FAILURE(start());
    const struct Case {
        const char *name;
        QString cellNo;
        bool reserving, beforeAssign;
        QString refusal;
        int shownColumn; // of the bed list: 0 Reserved, 1 Status
        QString shown;
    } cases[] = {
        {"taken before Assign", "106", false, true, TdtmCell::BedTakenText(), 1, "In Use"},
        {"taken while the link is confirmed", "107", false, false, TdtmCell::BedTakenText(), 1, "In Use"},
        {"reserved while the link is confirmed", "108", true, false,
         "The cell is already reserved for another inmate.", 0, "Yes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new cell with two beds for each row, because what the child writes stays in the
        // database and would leave the bed taken for the rows that follow.
        const int cell = addCell("D1", qPrintable(c.cellNo), 0, false, 2);
        QMap<QString, QString> env{
            {QStringLiteral("TVX_CELL_APP"), site->appDir() + QStringLiteral("/tarvex")},
            {QStringLiteral("TVX_CELL_KEY"), QString::number(cell)},
            {QStringLiteral("TVX_CELL_BED"), QString::number(bed(cell, 2))}};
        if (c.reserving) env.insert(QStringLiteral("TVX_CELL_RESERVE"), QStringLiteral("1"));
        tvxtest::ChildWorkstation other(QStringLiteral("CellAssignmentChild.DISABLED_TakesOrReservesTheBed"),
                                        env);
        // The child has to be waiting before the window opens; its start-up would otherwise fall
        // between choosing the bed and losing it.
        ASSERT_TRUE(other.waitFor(QStringLiteral("READY")));
        // Waits for TOOK, so that the child's write is done by the time this returns and the
        // window's next step runs into it.
        auto otherTakesIt = [&] {
            other.say("GO");
            other.waitFor(QStringLiteral("TOOK"));
        };
        // housePeople() is not called in this test, so B3 has no cell, no reservation and no
        // moves, and the checks at the end can demand that it stays so.
        dtmTarvex->xsTvxNO = QStringLiteral("B3");
        ui::ModalDriver driver;
        driver.then("frmTvxCellAssigment", [&](ui::ModalWindow &w) {
            auto *d = qobject_cast<TfrmTvxCellAssigment *>(w.widget());
            ASSERT_NE(d, nullptr);
            auto *cells = w.find<QTableView>("grdCells");
            auto *beds = w.find<QTableView>("grdBeds");
            ASSERT_NO_FATAL_FAILURE(clickRowShowing(cells, 3, c.cellNo));
            // The cell has to be clicked before the bed, since the bed list shows the beds of the
            // current cell. Column 3 holds the cell number in the one list and the bed number in
            // the other.
            ASSERT_NO_FATAL_FAILURE(clickRowShowing(beds, 3, QStringLiteral("2")));
            // The window has read the bed as free at this point; what the child does next makes
            // that reading stale.
            ASSERT_EQ(shownOnCurrentRow(beds, 1), QStringLiteral("Available"));
            ui::ScriptedResponder boxes;
            // A bed already gone when Assign is pressed is refused before the link is put to the
            // officer, so no confirmation is expected in that row.
            if (!c.beforeAssign) boxes.expectContaining(QStringLiteral("Link: "), 3);
            boxes.expect(ui::BoxIcon::Warning, c.refusal);
            // Declared after boxes so that it stands in front of the script. When the bed is to go
            // before Assign the hook is empty, and the child is told directly on the next line.
            AtTheConfirmation hook(c.beforeAssign ? std::function<void()>() : otherTakesIt);
            if (c.beforeAssign) otherTakesIt();
            w.click("btnAssign");
            boxes.verify();
            ASSERT_TRUE(d->isVisible());
            EXPECT_EQ(shownOnCurrentRow(cells, 3), c.cellNo);
            EXPECT_EQ(w.find<QLabel>("lblBeds")->text(), QStringLiteral("Beds On Cell [ ") + c.cellNo + " ]");
            EXPECT_EQ(shownOnCurrentRow(beds, 3), QStringLiteral("2"));
            // The bed was Available when it was clicked, so the new value shows that the refusal
            // made the window read the list again.
            EXPECT_EQ(shownOnCurrentRow(beds, c.shownColumn), c.shown);
            w.click("btnClose");
        });
        // The reserving row opens the window for a reservation; both ways in give false, because
        // the window was closed with nothing done.
        EXPECT_FALSE(c.reserving ? ViewCellAssignmentForReserve() : ViewCellAssignmentForAssign());
        driver.verify();
        EXPECT_TRUE(other.finished());
        // Without this the refusal might have had some other cause than the child's write.
        EXPECT_TRUE(other.output().contains(QStringLiteral("TOOK"))) << other.output().toStdString();
        EXPECT_TRUE(booking("B3", "CELLKEY").isNull());
        EXPECT_TRUE(dtmCell->GetReservedCellAndBedShortDescription(QStringLiteral("KB3")).isEmpty());
        EXPECT_TRUE(moves("B3").isEmpty());
    }
}

// The cell list's "Allow Many ?" column shows a box in each cell, ticked for a cell that allows many.
TEST_P(CellAssignmentTest, AllowManyShowsAsABox) {
    ASSERT_NO_FATAL_FAILURE(start());
    jail->execute(QStringLiteral("UPDATE CfgCell SET AllowMany = 1 WHERE CellKey = :K"),
                  {{QStringLiteral("K"), c105}});
    dtmTarvex->xsTvxNO = QStringLiteral("B2");
    QStringList shown;
    ui::ModalDriver driver;
    driver.then("frmTvxCellAssigment", [&](ui::ModalWindow &w) {
        auto *grid = w.find<QTableView>("grdCells");
        // The column is looked up by its field name, so the test does not depend on where it
        // stands in the list. The cast relies on the grid being filled by a DataSetModel.
        const int column =
            static_cast<ui::DataSetModel *>(grid->model())->columnOf(QStringLiteral("ALLOWMANY"));
        ASSERT_GE(column, 0);
        shown = tvxtest::yesNoCells(grid, column);
        w.click("btnClose");
    });
    EXPECT_FALSE(ViewCellAssignmentForAssign());
    driver.verify();
    // One entry per cell, 101 to 105; the last is 105, the one changed above.
    EXPECT_EQ(shown, QStringList({"box off", "box off", "box off", "box off", "box on"}));
}

// Tab and Shift+Tab go on from the dorm list and the cell list to the next list and back; the
// chosen dorm and cell stay (the lists' cells are no stops of their own).
TEST_P(CellAssignmentTest, TabThroughTheListsKeepsTheChosenDormAndCell) {
    ASSERT_NO_FATAL_FAILURE(start());
    jail->execute(QStringLiteral(
        "INSERT INTO CFGDORMS (FACILITYID, DORMCODE, DORMDESC, UNIQUEKEY) VALUES ('MAIN', 'D2', "
        "'West Wing', 'DORM2')"));
    // With a second dorm in the list, a Tab that wrongly moved on to the next row would change the
    // chosen dorm and be noticed; with a single dorm it would have nowhere to go.
    addCell("D2", "201", 2, false, 1);
    dtmTarvex->xsTvxNO = QStringLiteral("B2");
    QStringList path;
    ui::ModalDriver driver;
    driver.then("frmTvxCellAssigment", [&](ui::ModalWindow &w) {
        auto *d = qobject_cast<TfrmTvxCellAssigment *>(w.widget());
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->grdDorms->model()->rowCount(), 2);
        d->grdDorms->setFocus(Qt::TabFocusReason);
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Backtab}) {
            // The focused widget is asked for anew with each key, so a key goes to where the one
            // before left the focus. Shift+Tab arrives in Qt as Key_Backtab with Shift held, and
            // is sent that way here.
            QTest::keyClick(d->focusWidget(), key,
                            key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            path << d->focusWidget()->objectName();
            EXPECT_EQ(d->qryCfgDorms->value(QStringLiteral("DORMCODE")).toString(), "D1")
                << path.join(' ').toStdString();
            EXPECT_EQ(d->QryCfgCell->value(QStringLiteral("CELLNO")).toString(), "101")
                << path.join(' ').toStdString();
        }
        w.click("btnClose");
    });
    EXPECT_FALSE(ViewCellAssignmentForAssign());
    driver.verify();
    EXPECT_EQ(path, QStringList({"grdCells", "grdBeds", "grdCells", "grdDorms"}));
}

// Enter and Escape in the confirmation of a link answer "Resume": the window stays open on the
// chosen bed and nothing is written.
TEST_P(CellAssignmentTest, EnterAndEscapeInTheConfirmationResume) {
    ASSERT_NO_FATAL_FAILURE(start());
    dtmTarvex->xsTvxNO = QStringLiteral("B2");
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        bool stayed = false;
        QString answered;
        ui::ScriptedResponder boxes;
        // Makes the confirmation come up as a real dialog in which the second step can press keys.
        // Nothing is scripted in boxes, as no other box is due.
        ui::RealButtonDialogs buttons;
        ui::ModalDriver driver;
        driver.then("frmTvxCellAssigment", [&](ui::ModalWindow &w) {
            auto *d = qobject_cast<TfrmTvxCellAssigment *>(w.widget());
            // Cell 103 is unoccupied here, since housePeople() has not run, and none of the rules
            // set up above applies to it. That leaves the confirmation as the one thing between
            // Assign and the link.
            ASSERT_TRUE(d->QryCfgCell->locate(QStringLiteral("CELLNO"), QStringLiteral("103")));
            // Returns once the confirmation has been answered: the second step runs inside this
            // click, and the lines after it see the window as the key left it.
            w.click("btnAssign");
            stayed = d->isVisible();
            EXPECT_EQ(d->QryCfgCell->value(QStringLiteral("CELLNO")).toString(), "103");
            // If the key had made the link or closed the window, there would be no open window
            // left to click in.
            if (stayed) w.click("btnClose");
        });
        driver.then("ButtonDialog", [&](ui::ModalWindow &c) {
            EXPECT_EQ(c.title(), "Tarvex Cell Assigment");
            // Noted before the key is sent, because the answer closes the dialog. Button2 agrees
            // with the answer 2 that resumes in the rules table.
            answered = c.widget()->focusWidget() ? c.widget()->focusWidget()->objectName() : QString();
            c.key(key);
        });
        EXPECT_FALSE(ViewCellAssignmentForAssign());
        driver.verify();
        boxes.verify();
        EXPECT_TRUE(stayed);
        EXPECT_EQ(answered, "Button2") << "the focus is on \" Cancel Link & Resume \"";
        EXPECT_EQ(onCell(c103), 0);
        EXPECT_TRUE(booking("B2", "CELLKEY").isNull());
        EXPECT_TRUE(moves("B2").isEmpty());
    }
}

// Repeats the CellAssignmentTest tests for the backends listed and puts the backend's name into
// the test name. The child's test is a plain TEST and stands outside this; it gets its settings
// through the environment.
INSTANTIATE_TEST_SUITE_P(Backends, CellAssignmentTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
