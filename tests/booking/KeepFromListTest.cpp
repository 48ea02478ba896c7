// Keep-from pairs on each backend: the add's rules and texts (the person picked in the name-index
// lookup), the mirrored row and the other booking's flag, the two-sided delete with its history,
// and both written whole under an injected failure.
#include "booking/KeepFromList.h"
#include "InjectedFailure.h"
#include "NameIndexRows.h"
#include "SiteFixture.h"
#include "booking/dtmTarvex.h"
#include "booking/utKvxLinkDll.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include <gtest/gtest.h>

namespace {

// Drives the keep-from list of one open booking, B1 of ADAMS, and checks the result by reading the
// JAIL tables directly. Adding runs through the modal name lookup, which a ModalDriver operates
// while AddKpFromFromMNI is waiting; deleting goes straight to DeleteKeepFromPair with a row key.
// A pair is stored as two TVXKPFROM rows, one from each person's side, so the row counts move in
// twos. Message boxes are answered by a ScriptedResponder that must exist before the call that
// shows them.
const QDateTime kNow(QDate(2024, 6, 3), QTime(9, 15, 0));
// The wording follows the fixture's rows: CROSS, the person picked, is named first, then ADAMS,
// whose booking is open, and A-101 is the cell both hold.
const char *const kSameCellQuestion =
    "Inmate [CROSS, CAL ] is actually living in Cell [A-101] which is the same\r\n Cell where Inmate [ "
    "ADAMS, ANN ] is actually living.\r\n\r\nNOTE: If you continue be sure you take necessary considerations "
    "\r\nto either reassign new cell to Inmate [CROSS, CAL ] or Inmate [ADAMS, ANN ].\r\n\r\nDo You Want To "
    "Continue ?";

// Sets up three jailed people and one outside, with the data module opened on ADAMS. The module
// and settings are owned here, while dtmTarvex and dtmSharedINI are plain pointers to them that
// must be cleared in TearDown.
class KeepFromListTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        // The clock is fixed so that AddedOn can be compared for exact equality with kNow.
        TdtmTarvex::SetClock([] { return kNow; });
        SiteFixture::SetUp();
        jail = site->open("JAIL");
        mni = site->open("MNI");
        settings = std::make_unique<TdtmSharedINI>();
        dtmSharedINI = settings.get();
        // ADAMS (B1) and CROSS (B3) share cell 7; BAKER (B2) lives elsewhere; OWENS is not in jail.
        struct P {
            const char *korvid, *last, *first, *book, *cell;
            int cellKey;
        };
        for (const P &p :
             {P{"MB1", "ADAMS", "ANN", "B1", "A-101", 7}, P{"MB2", "BAKER", "BOB", "B2", "B-202", 9},
              P{"MB3", "CROSS", "CAL", "B3", "A-101", 7}, P{"MOW", "OWENS", "OLA", nullptr, nullptr, 0}}) {
            tvxtest::insertPerson(*mni, {p.korvid, p.last, p.first, "", QDate(1980, 1, 2), ""});
            // OWENS has no booking number, so he exists in the name index only and gets no TARVEX
            // row.
            if (!p.book) continue;
            // KPFROM starts at 0 for each booking, so a flag found later was set during the test.
            // UNIQUEKEY is "K" plus the booking number, which gives the KB1 used to open the table
            // below.
            jail->execute(
                "INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, FACICODE, FACILITY, CELLNO, "
                "CELLKEY, NAMERELEAS, KPFROM) VALUES (:B, :K, :M, :L, :F, 'MAIN', 'Main Jail', :C, :CK, 0, "
                "0)",
                {{"B", p.book},
                 {"K", QStringLiteral("K") + p.book},
                 {"M", p.korvid},
                 {"L", p.last},
                 {"F", p.first},
                 {"C", p.cell},
                 {"CK", p.cellKey}});
        }
        module = std::make_unique<TdtmTarvex>();
        dtmTarvex = module.get();
        // AddKpFromFromMNI takes no arguments: the inmate whose list is extended comes from this
        // state, so number, person and open row must all describe the same booking.
        module->xsTvxNO = "B1";
        module->xsTvxMNINO = "MB1";
        module->tblTarvex->setParam("BOOKNO", "B1");
        module->tblTarvex->setParam("UNIQUEKEY", "KB1");
        module->tblTarvex->open();
        module->xsJailTableInUse = module->tblTarvex;
    }
    // The module is destroyed while the settings still exist, and the connections are closed
    // before the base class takes the site down. The clock is static and would otherwise stay
    // fixed for later tests.
    void TearDown() override {
        FreeLinkDlls();
        module.reset();
        dtmTarvex = nullptr;
        settings.reset();
        dtmSharedINI = nullptr;
        mni.reset();
        jail.reset();
        TdtmTarvex::SetClock(nullptr);
        SiteFixture::TearDown();
    }

    // The add, with the person found by last name in the lookup (nullptr: the officer cancels).
    void addFromLookup(const char *lastName) {
        // The step is queued before the call because the lookup is modal: control comes back only
        // after the window has closed. verify() then fails the test if the lookup never opened.
        ui::ModalDriver driver;
        driver.then("frmMNILookup", [lastName](ui::ModalWindow &w) {
            if (!lastName) {
                w.click("btnCancel");
                return;
            }
            w.setText("edtLastName", lastName);
            w.click("btnSearch");
            w.click("btnSelect");
        });
        module->AddKpFromFromMNI();
        driver.verify();
    }
    // The condition is pasted into the SQL as text, so it must be a literal written in a test; the
    // default counts every row.
    int rowCount(const char *where = "1 = 1") {
        return jail
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXKPFROM WHERE %1").arg(QLatin1String(where)))
            .toInt();
    }
    // Gives the row as seen from one person's side. Callers use the column positions, so the order
    // of the SELECT matters: 0 own booking, 1 the other's booking, 2 and 3 the other's name and
    // cell, 5 the time added, 6 the row key. Without a match the list is empty and value() gives
    // an invalid QVariant.
    QVariantList pairRow(const char *person, const char *other) {
        return jail
            ->rows(
                "SELECT BOOKNO, KPF_BOOKNO, LNAME, CELLNO, FACILITY, AddedOn, UNIQUEKEY FROM TVXKPFROM WHERE "
                "KORVID = :P AND KPF_MNINO = :O",
                {{"P", person}, {"O", other}})
            .value(0);
    }
    // A null flag reads as false too. The table name is a parameter because the flag is kept in
    // TVXHISTO as well as TARVEX.
    bool flagged(const char *bookNo, const char *table = "TARVEX") {
        return jail
            ->scalar(QStringLiteral("SELECT KPFROM FROM %1 WHERE BOOKNO = :B").arg(QLatin1String(table)),
                     {{"B", bookNo}})
            .toBool();
    }

    std::unique_ptr<db::Connection> jail, mni;
    std::unique_ptr<TdtmSharedINI> settings;
    std::unique_ptr<TdtmTarvex> module;
};

// The refusals and the same-cell question: what the officer is told and what is written.
TEST_P(KeepFromListTest, AddRulesAndTexts) {
    struct Case {
        const char *name, *pick, *box;
        int answer, rowsAfter;
        bool crossFlagged;
    };
    // The cases share one database and depend on their order: answering No leaves 0 rows, Yes
    // writes the pair and makes 2, and the last case needs that pair to be refused as a duplicate.
    const Case cases[] = {
        {"cancelled lookup", nullptr, nullptr, 0, 0, false},
        {"the inmate himself", "ADAMS", "You can't add Inmate to themself as an enemy.", ui::Ok, 0, false},
        {"same cell, No", "CROSS", kSameCellQuestion, ui::No, 0, false},
        {"same cell, Yes", "CROSS", kSameCellQuestion, ui::Yes, 2, true},
        {"already listed", "CROSS", "Enemy is already on Keep From list of Inmate.", ui::Ok, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui::ScriptedResponder boxes;
        // A case without a text expects no box at all; the responder is new for each case, so
        // verify() covers that case alone.
        if (c.box) boxes.expect(c.box, c.answer);
        ASSERT_NO_FATAL_FAILURE(addFromLookup(c.pick));
        boxes.verify();
        EXPECT_EQ(rowCount(), c.rowsAfter);
        EXPECT_EQ(flagged("B3"), c.crossFlagged);
    }
    // The pair is found from either side, while an unlisted person or a blank number gives false.
    EXPECT_TRUE(KeepFromBetween(*jail, "MB1", "MB3"));
    EXPECT_TRUE(KeepFromBetween(*jail, "MB3", "MB1"));
    EXPECT_FALSE(KeepFromBetween(*jail, "MB1", "MB2"));
    EXPECT_FALSE(KeepFromBetween(*jail, "MB1", ""));
}

TEST_P(KeepFromListTest, ThePairIsMirroredAndFlagsTheOtherBooking) {
    ui::ScriptedResponder boxes;
    ASSERT_NO_FATAL_FAILURE(addFromLookup("BAKER"));
    ASSERT_NO_FATAL_FAILURE(addFromLookup("OWENS"));
    boxes.verify();
    // Two adds of two rows each; OWENS gets a mirrored row even without a booking.
    ASSERT_EQ(rowCount(), 4);
    // In jail: both sides name each other's booking; BAKER's booking is flagged.
    const QVariantList mine = pairRow("MB1", "MB2"), theirs = pairRow("MB2", "MB1");
    EXPECT_EQ(mine.value(0).toString(), "B1");
    EXPECT_EQ(mine.value(1).toString(), "B2");
    EXPECT_EQ(mine.value(2).toString(), "BAKER");
    EXPECT_EQ(mine.value(3).toString(), "B-202");
    EXPECT_EQ(theirs.value(0).toString(), "B2");
    EXPECT_EQ(theirs.value(1).toString(), "B1");
    EXPECT_EQ(theirs.value(2).toString(), "ADAMS");
    EXPECT_EQ(theirs.value(3).toString(), "A-101");
    EXPECT_EQ(mine.value(5).toDateTime(), kNow);
    EXPECT_EQ(theirs.value(5).toDateTime(), kNow);
    EXPECT_TRUE(flagged("B2"));
    // Not in jail: the mirror has no booking, nothing else is flagged.
    const QVariantList out = pairRow("MB1", "MOW"), outMirror = pairRow("MOW", "MB1");
    EXPECT_TRUE(out.value(1).isNull());
    EXPECT_TRUE(out.value(3).isNull());
    EXPECT_TRUE(outMirror.value(0).isNull());
    EXPECT_FALSE(flagged("B3"));
    // The list is left on the row added last, and shows who is in jail.
    EXPECT_EQ(module->qryKpFrom->fieldByName("KPF_MNINO")->asString(), "MOW");
    EXPECT_FALSE(module->qryKpFrom->fieldByName("calcInJail")->asBoolean());
    // The calculated field belongs to the current row, so the cursor has to move to BAKER before
    // it is read again.
    ASSERT_TRUE(module->qryKpFrom->locate("KPF_MNINO", "MB2"));
    EXPECT_TRUE(module->qryKpFrom->fieldByName("calcInJail")->asBoolean());
}

TEST_P(KeepFromListTest, AFailedAddLeavesNeitherRowNorFlag) {
    tvxtest::InjectedFailure fail(*jail, "TVXKPFROM", "INSERT");
    ui::ScriptedResponder boxes;
    // A failed add ends in a message box and not in an exception, unlike the failed delete tested
    // further down.
    boxes.expectContaining("injected failure", ui::Ok);
    ASSERT_NO_FATAL_FAILURE(addFromLookup("BAKER"));
    boxes.verify();
    EXPECT_EQ(rowCount(), 0);
    EXPECT_FALSE(flagged("B2"));
    EXPECT_FALSE(flagged("B2", "TVXHISTO"));
}

TEST_P(KeepFromListTest, DeletingRemovesBothSidesKeepsTheirHistoryAndClearsLastFlags) {
    ui::ScriptedResponder boxes;
    ASSERT_NO_FATAL_FAILURE(addFromLookup("BAKER"));
    ASSERT_NO_FATAL_FAILURE(addFromLookup("OWENS"));
    // Column 6 is the key of ADAMS's row; the delete gets only this side and has to find BAKER's
    // row itself.
    const QString key = pairRow("MB1", "MB2").value(6).toString();
    // Set by hand so that there is a flag which the first delete must keep and the last one must
    // clear.
    jail->execute("UPDATE TARVEX SET KPFROM = 1 WHERE BOOKNO = 'B1'");
    // Differs from kNow, so a matching DeleteDate shows that the time passed in was stored and not
    // the clock's.
    const QDateTime at(QDate(2024, 6, 4), QTime(10, 0));
    module->DeleteKeepFromPair(key, "B1", "MOVED TO ANOTHER COUNTY", at);
    boxes.verify();
    EXPECT_EQ(rowCount("KORVID = 'MB2' OR KPF_MNINO = 'MB2'"), 0);
    EXPECT_EQ(rowCount(), 2) << "the pair with OWENS stays";
    EXPECT_TRUE(flagged("B1")) << "ADAMS still has a row";
    EXPECT_FALSE(flagged("B2")) << "BAKER's only row went";
    const auto history =
        jail->rows("SELECT KORVID, KPF_MNINO, Comment, DeleteDate FROM KeepFromHistory ORDER BY KORVID");
    // One history row per side, sorted by KORVID so that MB1 comes before MB2.
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0][0].toString(), "MB1");
    EXPECT_EQ(history[0][1].toString(), "MB2");
    EXPECT_EQ(history[1][0].toString(), "MB2");
    for (const auto &h : history) {
        EXPECT_EQ(h[2].toString(), "MOVED TO ANOTHER COUNTY");
        EXPECT_EQ(h[3].toDateTime(), at);
    }
    EXPECT_EQ(
        jail->scalar("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Delete Keep From Record'").toInt(), 2);

    // The last row of ADAMS: the flag goes in both booking tables; OWENS has no mirror left to
    // delete when his row was removed by hand.
    jail->execute("DELETE FROM TVXKPFROM WHERE KORVID = 'MOW'");
    // Only ADAMS's side of the pair is left now, so this delete takes the count from 1 to 0.
    const QString last = pairRow("MB1", "MOW").value(6).toString();
    module->DeleteKeepFromPair(last, "B1", "X", at);
    EXPECT_EQ(rowCount(), 0);
    EXPECT_FALSE(flagged("B1"));
}

TEST_P(KeepFromListTest, AFailureOnTheOtherSideRollsBackBoth) {
    ui::ScriptedResponder boxes;
    ASSERT_NO_FATAL_FAILURE(addFromLookup("BAKER"));
    ASSERT_NO_FATAL_FAILURE(addFromLookup("OWENS"));
    boxes.verify();
    const QString key = pairRow("MB1", "MB2").value(6).toString();
    // ADAMS keeps a row, so only BAKER's side clears a flag: that update fails, after ADAMS's side
    // and BAKER's history row were written.
    tvxtest::InjectedFailure fail(*jail, "TARVEX", "UPDATE");
    EXPECT_THROW(module->DeleteKeepFromPair(key, "B1", "WHY", kNow), std::exception);
    // The exception must not leave a transaction open on the module's connection, or later work
    // would join it.
    EXPECT_FALSE(module->dbJAIL->inTransaction());
    EXPECT_EQ(rowCount(), 4);
    EXPECT_TRUE(flagged("B2"));
    // Zero proves the rollback, since history had already been written when the flag update
    // failed.
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM KeepFromHistory").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, KeepFromListTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
