#include "RecordViewFixture.h"
#include "foundation/data/UniqueKey.h"
#include "housing/frmTvxCellAssigment.h"
#include "recordview/fraTvxInmRecView.h"
#include <QAction>
#include <functional>

using namespace rvtest;

namespace {

class HousingActionsTest : public RecordViewFixture {
protected:
    void SetUp() override {
        RecordViewFixture::SetUp();
        jail->execute(
            QStringLiteral("INSERT INTO CFGDORMS (FACILITYID, DORMCODE, DORMDESC, UNIQUEKEY) VALUES ('MAIN', "
                           "'D1', 'East Wing', 'DORM1')"));
        jail->execute(
            QStringLiteral("INSERT INTO CfgCell (FacilityID, Facility, DormCode, CellNo, Allow, OnCell, "
                           "UNIQUEKEY) VALUES ('MAIN', 'Main Jail', 'D1', '101', 2, 0, 'CELL101')"));
        cell = jail->scalar(QStringLiteral("SELECT CellKey FROM CfgCell WHERE CellNo = '101'")).toInt();
        jail->execute(
            QStringLiteral("INSERT INTO CfgBed (CellKey, CellNo, BedDesc, Available, UniqueKey) VALUES (:K, "
                           "'101', 'A', 1, 'BED101A')"),
            {{QStringLiteral("K"), cell}});
    }
    // B1's record view on its Classification tab, whose entry reads the housing rights.
    void onClassificationTab(const std::function<void(ui::ModalWindow &, TfrmTvxInmRecView *)> &step) {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            rv->NavigateTabs(tabClassification);
            rv->UpdateActions();
            step(w, rv);
        });
    }
    int cell = 0;
};

// From the record view: unassigning without a cell only tells so; assigning goes through the cell
// dialog and the record view shows the new cell; unassigning then gives it up.
TEST_P(HousingActionsTest, AssignAndUnassignFromTheRecordView) {
    onClassificationTab([&](ui::ModalWindow &w, TfrmTvxInmRecView *rv) {
        ASSERT_TRUE(rv->actAssignCell->isEnabled());
        {
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Information,
                         QStringLiteral("Unable to unassign.  No cell has been assigned to this inmate."));
            rv->actUnAssignCell->trigger();
            boxes.verify();
        }
        {
            ui::ScriptedResponder boxes;
            boxes.expectContaining(QStringLiteral("Link: "), 3);
            ui::ModalDriver driver;
            driver.then("frmTvxCellAssigment", [](ui::ModalWindow &d) { d.click("btnAssign"); });
            rv->actAssignCell->trigger();
            driver.verify();
            boxes.verify();
        }
        EXPECT_EQ(dtmTarvex->tblTarvex->value(QStringLiteral("CELLNO")).toString().trimmed(),
                  QStringLiteral("D1-101*A"));
        EXPECT_TRUE(dtmTarvex->tblTarvex->isEditing());
        rv->actUnAssignCell->trigger();
        EXPECT_TRUE(dtmTarvex->tblTarvex->value(QStringLiteral("CELLNO")).toString().trimmed().isEmpty());
        w.click("btnCloseCancel");
    });
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT OnCell FROM CfgCell WHERE CellKey = :K"),
                           {{QStringLiteral("K"), cell}})
                  .toInt(),
              0);
    EXPECT_EQ(
        jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXMOVE WHERE BOOKNO = 'B1' AND MOVETYPE = 'C'"))
            .toInt(),
        2);
}

// Without the cell-assignment right the actions stay greyed.
TEST_P(HousingActionsTest, TheActionsNeedTheRight) {
    setRight("TARVEX", "ASSIGN_CELL", "NA");
    onClassificationTab([&](ui::ModalWindow &w, TfrmTvxInmRecView *rv) {
        EXPECT_FALSE(rv->actAssignCell->isEnabled());
        EXPECT_FALSE(rv->actUnAssignCell->isEnabled());
        w.click("btnCloseCancel");
    });
}

INSTANTIATE_TEST_SUITE_P(Backends, HousingActionsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
