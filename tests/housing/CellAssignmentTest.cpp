#include "GridFit.h"
#include "HousingFixture.h"
#include "foundation/data/KvxMSQuery.h"
#include "harness/ScriptedResponder.h"
#include "housing/frmTvxCellAssigment.h"
#include "platform/ui/DataSetModel.h"
#include <QAbstractItemModel>
#include <QTableView>

using namespace housingtest;

namespace {

const QString kKeepAway = QStringLiteral(
    "There are Inmates on this dorm/cell that are on this Inmate Keep Away From List.\r\n\r\n Continue ?");
const QString kSamePlace =
    QStringLiteral("Inmate is already assigned to this cell. Please pick another one.");
const QString kDiscrepancy = QStringLiteral("There is a discrepancy between the Beds configuration and "
                                            "current population, Please contact you Supervisor");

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
        jail->execute(QStringLiteral("UPDATE CfgBed SET Available = 0 WHERE BedNo = :B"),
                      {{QStringLiteral("B"), bed(c104, 1)}});
        jail->execute(QStringLiteral("UPDATE TARVEX SET LOWOBSERVATION = 1 WHERE BOOKNO = 'B2'"));
        b2KeepsB1Away();
    }
    void housePeople() {
        dtmCell->MoveInmateToCell(QStringLiteral("B1"), c101, bed(c101, 1));
        dtmCell->MoveInmateToCell(QStringLiteral("B3"), c103, bed(c103, 1));
        dtmCell->ReserveCell(QStringLiteral("B3"), c104, bed(c104, 2));
    }
    bool assign(const char *bookNo, const char *cellNo, int bedDesc) {
        return runCellDialog(false, bookNo, cellNo, bedDesc).ok;
    }
    int c101 = 0, c102 = 0, c103 = 0, c104 = 0, c105 = 0;
};

// Each rule in its order with its text; a refusal leaves the dialog open and writes nothing.
TEST_P(CellAssignmentTest, TheRulesRefuseWithTheirTexts) {
    ASSERT_NO_FATAL_FAILURE(start());
    housePeople();
    struct Case {
        const char *name, *book, *cell;
        int bed;
        const char *overwrite, *overrideCustody;
        QList<Box> boxes; // an empty text: a box containing "Link: "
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
        EXPECT_EQ(onCell(c101), 1);
        EXPECT_EQ(onCell(c103), 1);
        EXPECT_EQ(onCell(c104), 0);
        EXPECT_EQ(onCell(c105), 0);
        EXPECT_TRUE(booking("B2", "CELLKEY").isNull());
        EXPECT_EQ(dtmCell->GetReservedCellAndBedShortDescription(QStringLiteral("KB3")),
                  QStringLiteral("D1-P-104*2"));
    }
}

TEST_P(CellAssignmentTest, AnAssignmentPassesTheRulesAndMovesTheInmate) {
    ASSERT_NO_FATAL_FAILURE(start());
    housePeople();
    dtmTarvex->xsOverwriteReservedCellAccess = QStringLiteral("FA");
    dtmTarvex->xsOverrideCellCustodyAssignmentsAccess = QStringLiteral("FA");
    {
        // B3 leaves cell 103 for the bed reserved for it: the reservation becomes the assignment.
        ui::ScriptedResponder boxes;
        boxes.expect(QStringLiteral("Link: Main Jail, Dorm D1, Pod P, Cell 104, Bed 2 to: DOE, B3, ?"), 3);
        EXPECT_TRUE(assign("B3", "104", 2));
        boxes.verify();
    }
    EXPECT_EQ(onCell(c103), 0);
    EXPECT_EQ(onCell(c104), 1);
    EXPECT_TRUE(bedFree(bed(c103, 1)));
    EXPECT_FALSE(bedFree(bed(c104, 2)));
    EXPECT_TRUE(dtmCell->GetReservedCellAndBedShortDescription(QStringLiteral("KB3")).isEmpty());
    EXPECT_EQ(moves("B3"),
              (QStringList{"Move To Cell - D1-P-103*1|1|0", "Reserve Cell - D1-P-104*2|1|0",
                           "Remove From Cell - D1-P-103*1|1|0", "Move To Cell - D1-P-104*2|1|0"}));
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Assign (Cell "
                                          "Assignment)' AND KEY1 = 'B3'"))
                  .toInt(),
              1);
    {
        // B2 takes another inmate's reserved bed with the right: that reservation is cancelled.
        dtmCell->ReserveCell(QStringLiteral("B1"), c103, bed(c103, 1));
        ui::ScriptedResponder boxes;
        boxes.expect(kReservedOther, ui::Yes);
        boxes.expectContaining(QStringLiteral("Link: "), 3);
        EXPECT_TRUE(assign("B2", "103", 1));
        boxes.verify();
    }
    EXPECT_EQ(onCell(c103), 1);
    EXPECT_EQ(booking("B2", "CELLKEY").toInt(), c103);
    EXPECT_EQ(moves("B1").last(), QStringLiteral("Reserve Cell - D1-P-103*1|0|1"));
}

// A bed in use names the inmate in it; a reserved bed the inmate it is kept for; a bed marked in
// use with nobody in it and a free bed name nobody.
TEST_P(CellAssignmentTest, TheBedListNamesWhoIsInTheBedOrWhomItIsKeptFor) {
    ASSERT_NO_FATAL_FAILURE(start());
    housePeople();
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
            ASSERT_TRUE(d->QryCfgCell->locate(QStringLiteral("CELLNO"), QLatin1String(cell)));
            QAbstractItemModel *m = grid->model();
            for (int r = 0; r < m->rowCount(); ++r) {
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
    EXPECT_EQ(shown, (QStringList{"101|No|In Use|1|B1|DOE|B1|", "101|No|In Use|2|B2|DOE|B2|Q",
                                  "103|No|In Use|1|B3|DOE|B3|", "104|No|In Use|1||||",
                                  "104|Yes|Available|2|B3|DOE|B3|"}));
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
        const int column =
            static_cast<ui::DataSetModel *>(grid->model())->columnOf(QStringLiteral("ALLOWMANY"));
        ASSERT_GE(column, 0);
        shown = tvxtest::yesNoCells(grid, column);
        w.click("btnClose");
    });
    EXPECT_FALSE(ViewCellAssignmentForAssign());
    driver.verify();
    EXPECT_EQ(shown, QStringList({"box off", "box off", "box off", "box off", "box on"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, CellAssignmentTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
