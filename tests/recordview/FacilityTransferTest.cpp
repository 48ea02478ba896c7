// The transfer of an inmate to another facility from the record view: its texts, the facility
// lookup, the cell assignment there with the rows it moves (all or nothing when another
// workstation takes the bed or fills the cell meanwhile), the keep-from rows that name the person,
// the keep-from lock and the facility of the program afterwards.
#include "RecordViewFixture.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "housing/dtmCell.h"
#include "platform/db/RecordLocks.h"
#include "platform/ui/LookupDialog.h"
#include <functional>

using namespace rvtest;

namespace {

const QString kOnlyFacility = QStringLiteral(
    "This is the only Facility in the System. \r\n\r\nA transfer to another Facility can't be done.");
const QString kBeAware = QStringLiteral(
    "Be aware that when the process of transferring an inmate to another facility is complete, this inmate's "
    "record will be closed and the main Booking window will appear.\r\n\r\n* This record will not be listed "
    "on "
    "the main window until you access the correct facility because it no longer belongs to the facility you "
    "are "
    "viewing.");

// Answers like the scripted responder, after running a hook on each box (another workstation
// acting while the officer reads it).
class HookedResponder : public ui::ScriptedResponder {
public:
    std::function<void(const ui::Box &)> before;
    ui::Answer respond(const ui::Box &box) override {
        if (before) before(box);
        return ScriptedResponder::respond(box);
    }
};

class FacilityTransferTest : public RecordViewFixture {
protected:
    void SetUp() override {
        RecordViewFixture::SetUp();
        // B1 housed in MAIN's cell 101, bed A; EAST has cell 201 with a free bed A.
        for (const char *sql :
             {"INSERT INTO CFGDORMS (FACILITYID, DORMCODE, DORMDESC, UNIQUEKEY) VALUES ('MAIN', 'D1', 'East "
              "Wing', 'DORM1'), ('EAST', 'E1', 'Annex Block', 'DORME1')",
              "INSERT INTO CfgCell (FacilityID, Facility, DormCode, CellNo, Allow, OnCell, UNIQUEKEY) VALUES "
              "('MAIN', 'Main Jail', 'D1', '101', 2, 1, 'CELL101'), ('EAST', 'East Annex', 'E1', '201', 2, "
              "0, "
              "'CELL201')"})
            jail->execute(QLatin1String(sql));
        mainCell = cellKey("101");
        eastCell = cellKey("201");
        for (const auto &[cell, no, available, key] :
             {std::tuple{mainCell, "101", 0, "BED101A"}, std::tuple{eastCell, "201", 1, "BED201A"}})
            jail->execute(
                QStringLiteral("INSERT INTO CfgBed (CellKey, CellNo, BedDesc, Available, UniqueKey) "
                               "VALUES (:K, :N, 'A', :A, :U)"),
                {{QStringLiteral("K"), cell},
                 {QStringLiteral("N"), QLatin1String(no)},
                 {QStringLiteral("A"), available},
                 {QStringLiteral("U"), QLatin1String(key)}});
        mainBed =
            jail->scalar(QStringLiteral("SELECT BedNo FROM CfgBed WHERE UniqueKey = 'BED101A'")).toInt();
        jail->execute(
            QStringLiteral("UPDATE TARVEX SET CELLKEY = :K, BED = :B, CELLNO = 'D1-101*A', "
                           "CELLLOCATION = 'Main Jail, Dorm D1, Cell 101, Bed A' WHERE BOOKNO = 'B1'"),
            {{QStringLiteral("K"), mainCell}, {QStringLiteral("B"), QString::number(mainBed)}});
        // KF1: B1's person kept from B2's; KF2: B2's person kept from B1's, showing where B1 is.
        jail->execute(QStringLiteral("INSERT INTO TVXKPFROM (BOOKNO, KORVID, KPF_BOOKNO, KPF_MNINO, "
                                     "FACILITY, CELLNO, UNIQUEKEY) VALUES "
                                     "('B1', 'MB1', 'B2', 'MB2', 'Main Jail', NULL, 'KF1'), "
                                     "('B2', 'MB2', 'B1', 'MB1', 'Main Jail', 'D1-101*A', 'KF2')"));
        setRight("TARVEX", "TRANSFER_INMATE", "FA");
    }
    int cellKey(const char *no) {
        return jail
            ->scalar(QStringLiteral("SELECT CellKey FROM CfgCell WHERE CellNo = :N"),
                     {{QStringLiteral("N"), QLatin1String(no)}})
            .toInt();
    }
    // A second facility after the sign-in, which would otherwise ask for one.
    void addEast() {
        jail->execute(
            QStringLiteral("INSERT INTO CFGFACI (FACILITYID, FACILITYDESC, UNIQUEKEY) VALUES ('EAST', "
                           "'East Annex', 'FACIEAST')"));
        dtmJAILCFG->tblCFGFACI->refresh();
    }
    // Whether a workstation holds the record lock of B1's keep-from row.
    static bool keepFromLocked() {
        TKvxMSQuery q(nullptr, dtmTarvex->dbJAIL);
        q.setSql(QStringLiteral("SELECT * FROM TVXKPFROM"));
        return db::recordLockHolder(*dtmTarvex->dbJAIL, q.LockName(QStringLiteral("KF1"))).has_value();
    }
    // Where B1 is housed, the two cells' counts and beds, its movements and where the keep-from row
    // naming its person says it is.
    QStringList housing() {
        QStringList out;
        for (const QVariantList &r : jail->rows(QStringLiteral(
                 "SELECT FACICODE, FACILITY, CELLKEY, CELLNO FROM TARVEX WHERE BOOKNO = 'B1'")))
            out << QStringLiteral("booking %1 %2 %3 %4")
                       .arg(r[0].toString().trimmed(), r[1].toString().trimmed(),
                            r[2].toInt() == eastCell ? QStringLiteral("east") : QStringLiteral("main"),
                            r[3].toString().trimmed());
        for (const QVariantList &r :
             jail->rows(QStringLiteral("SELECT c.CellNo, c.OnCell, b.Available FROM CfgCell c JOIN CfgBed b "
                                       "ON b.CellKey = c.CellKey "
                                       "ORDER BY c.CellNo")))
            out << QStringLiteral("cell %1 on %2 bed free %3")
                       .arg(r[0].toString(), r[1].toString(), r[2].toString());
        for (const QVariantList &r : jail->rows(QStringLiteral(
                 "SELECT DEST FROM TVXMOVE WHERE BOOKNO = 'B1' AND MOVETYPE = 'C' ORDER BY DEST")))
            out << QStringLiteral("move ") + r[0].toString();
        for (const QVariantList &r :
             jail->rows(QStringLiteral("SELECT FACILITY, CELLNO FROM TVXKPFROM WHERE UNIQUEKEY = 'KF2'")))
            out << QStringLiteral("kept from at %1 %2").arg(r[0].toString(), r[1].toString());
        return out;
    }
    QStringList unchanged() const {
        return {QStringLiteral("booking MAIN Main Jail main D1-101*A"),
                QStringLiteral("cell 101 on 1 bed free 0"), QStringLiteral("cell 201 on 0 bed free 1"),
                QStringLiteral("kept from at Main Jail D1-101*A")};
    }
    static void pickEast(ui::ModalWindow &l) {
        auto *lookup = qobject_cast<ui::LookupDialog *>(l.widget());
        ASSERT_NE(lookup, nullptr);
        EXPECT_EQ(l.title(), QStringLiteral("Select Your Facility"));
        EXPECT_TRUE(keepFromLocked()) << "the keep-from rows are locked while the transfer runs";
        ASSERT_TRUE(lookup->dataSet()->locate(QStringLiteral("FACILITYID"), QStringLiteral("EAST")));
        l.accept();
    }

    int mainCell = 0, eastCell = 0, mainBed = 0;
};

// With one facility the transfer only says so. With two, the officer is told what will happen and
// picks the facility; cancelling the lookup or closing the cell window moves nothing, keeps the
// record view open, gives the program its facility back and lets go of the keep-from lock.
TEST_P(FacilityTransferTest, TextsAndGivingUp) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        {
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Information, kOnlyFacility);
            rv->actTransferToFacilityExecute();
            boxes.verify();
        }
        // The action is offered from two facilities on (its rule is set when the window is made).
        EXPECT_FALSE(rv->actTransferToFacility->isEnabled());
        addEast();
        rv->SetInitialRecordSecurity();
        EXPECT_TRUE(rv->actTransferToFacility->isEnabled());
        for (bool chooseFacility : {false, true}) {
            SCOPED_TRACE(chooseFacility ? "cell window closed" : "lookup cancelled");
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Information, kBeAware);
            ui::ModalDriver driver;
            if (chooseFacility)
                driver.then("dlstTransferFacility", pickEast)
                    .then("frmTvxCellAssigment", [](ui::ModalWindow &d) {
                        EXPECT_EQ(dtmTarvex->xsFacilityID, QStringLiteral("EAST"));
                        EXPECT_EQ(dtmTarvex->xsFacilityDesc, QStringLiteral("East Annex"));
                        d.click("btnClose");
                    });
            else
                driver.then("dlstTransferFacility", [](ui::ModalWindow &l) { l.reject(); });
            rv->actTransferToFacility->trigger();
            driver.verify();
            boxes.verify();
            EXPECT_TRUE(w.widget()->isVisible());
            EXPECT_EQ(dtmTarvex->xsFacilityID, QStringLiteral("MAIN"));
            EXPECT_EQ(dtmTarvex->xsFacilityDesc, QStringLiteral("Main Jail"));
            EXPECT_FALSE(keepFromLocked());
            EXPECT_EQ(housing(), unchanged());
        }
        w.click("btnCloseCancel");
    });
}

// The move to the new facility's cell is all or nothing: when another workstation takes the bed
// or fills the cell while the officer confirms, nothing of it stays (the old cell's count and bed,
// the booking row, the movements, the keep-from rows) and the officer may pick again. Otherwise
// the booking is housed at the new facility, the movements and the keep-from rows naming the
// person say so, and the record view closes.
TEST_P(FacilityTransferTest, TheMoveIsAllOrNothing) {
    ASSERT_NO_FATAL_FAILURE(start());
    addEast();
    const struct {
        const char *name;
        const char *meanwhile, *undo; // another workstation's statement while the officer confirms
        QString warning;              // then shown; empty: the transfer goes through
    } cases[] = {
        {"bed taken", "UPDATE CfgBed SET Available = 0 WHERE UniqueKey = 'BED201A'",
         "UPDATE CfgBed SET Available = 1 WHERE UniqueKey = 'BED201A'", TdtmCell::BedTakenText()},
        {"cell filled", "UPDATE CfgCell SET Allow = 1, OnCell = 1 WHERE CellNo = '201'",
         "UPDATE CfgCell SET Allow = 2, OnCell = 0 WHERE CellNo = '201'", TdtmCell::CellFullText()},
        {"transferred", nullptr, nullptr, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
        bool closed = false;
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            HookedResponder boxes;
            boxes.before = [&](const ui::Box &box) {
                if (c.meanwhile && box.text.startsWith(QLatin1String("Link: ")))
                    jail->execute(QLatin1String(c.meanwhile));
            };
            boxes.expect(ui::BoxIcon::Information, kBeAware);
            boxes.expectContaining(QStringLiteral("Link: East Annex, Dorm E1, Cell 201, Bed A"), 3);
            if (!c.warning.isEmpty()) boxes.expect(ui::BoxIcon::Warning, c.warning);
            ui::ModalDriver driver;
            driver.then("dlstTransferFacility", pickEast)
                .then("frmTvxCellAssigment", [&](ui::ModalWindow &d) {
                    d.click("btnAssign");
                    if (c.meanwhile) {
                        // Nothing was written: the other workstation's change is all there is.
                        jail->execute(QLatin1String(c.undo));
                        EXPECT_EQ(housing(), unchanged());
                        d.click("btnClose");
                    }
                });
            rv->actTransferToFacilityExecute();
            driver.verify();
            boxes.verify();
            EXPECT_EQ(dtmTarvex->xsFacilityID, QStringLiteral("MAIN"));
            EXPECT_FALSE(keepFromLocked());
            closed = !w.widget()->isVisible();
            if (!closed) w.click("btnCloseCancel");
        });
        EXPECT_EQ(closed, c.warning.isEmpty());
    }
    EXPECT_EQ(housing(),
              (QStringList{"booking EAST East Annex east E1-201*A", "cell 101 on 0 bed free 1",
                           "cell 201 on 1 bed free 0", "move Move To Cell - E1-201*A",
                           "move Remove From Cell - D1-101*A", "kept from at East Annex E1-201*A"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, FacilityTransferTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
