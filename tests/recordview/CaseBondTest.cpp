// The bond of a case: the rules of the three bond choices, the check that keeps the chosen amount
// in step with the charges, the follow-up after a charge is saved, the "Bond Options" tab with its
// payer, and the bond forms printed for chosen charges.
#include "../support/ScreenFit.h"
#include "../support/SharedIniRows.h"
#include "NameIndexRows.h"
#include "RecordViewFixture.h"
#include "booking/utKvxLinkDll.h"
#include "details/fraCaseBond.h"
#include "details/fraCases.h"
#include "foundation/data/DataSetHelpers.h"
#include "harness/RealButtonDialogs.h"
#include "platform/db/Schema.h"
#include "platform/report/Devices.h"
#include "platform/report/Engine.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/GridCellColors.h"
#include "platform/ui/LookupDialog.h"
#include "recordview/frmDetails.h"
#include "reports/dmCaseBondForms.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <map>

using namespace rvtest;
using Choice = TdtmTarvex::TCaseBondChoice;

namespace {

// Every test starts from one booking, B1, with one case, CASE0001 (row key CK1). The tests shape
// that row by direct SQL, let the program work on it through the datasets of dtmTarvex or the
// details window, and read the result back from the database with stored(). A test that changes
// rows after hold() has to call reopenCase() or refresh, since the open datasets still show what
// they read before.
class CaseBondTest : public RecordViewFixture {
protected:
    void SetUp() override {
        RecordViewFixture::SetUp();
        // Opened after the base set-up, because site and jail are used from here on. cfg is a
        // second connection, to the CFG database, while the case and its charges are written
        // through jail.
        cfg = site->open(QStringLiteral("CFG"));
        jail->execute(
            "INSERT INTO CFGCASST (CASE_STATUS_CODE, DESCRIPT, UNIQUEKEY) VALUES ('F1', 'FELONY 1', 'CL1')");
        // This judge's name is the one the tests expect from the judge picker, in the combo box
        // and on the printed form, so a change here has to be followed there.
        jail->execute(
            "INSERT INTO CFGJUDGE (JUDGE, COURT, UNIQUEKEY) VALUES ('HON. RUTH LANE', 'CIRCUIT', 'J1')");
        // The bond columns are left out on purpose of each test: a test that depends on a bond
        // kind or amount sets it by its own UPDATE. STATUS 'F1' matches the CFGCASST row inserted
        // above.
        jail->execute("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, ACTIVE, CANCEL, "
                      "TransmitStatusKey, STATUS, "
                      "UNIQUEKEY) VALUES ('B1', 'CASE0001', 1, 'MB1', 1, 0, 2, 'F1', 'CK1')");
    }
    void TearDown() override {
        FreeLinkDlls();
        // The extra connection is let go before the base class tears down, so it no longer holds
        // the CFG database when the fixture ends.
        cfg.reset();
        RecordViewFixture::TearDown();
    }
    // Stores one site setting as text. The window tests call it before ViewDetails opens the
    // window, so that the window is built with the value in place.
    void setting(const char *group, const char *key, const char *value) {
        tvxtest::StoreSetting(*cfg, QLatin1String(group), QLatin1String(key), QLatin1String(value));
    }
    // A charge of the case; a null amount when none is given.
    void charge(int n, const char *amount) {
        // One number gives a charge its texts: n = 1 becomes charge CHRG0001, statute 812.01,
        // OFFENCE NUMBER 1 and key CH1. Tests address charges by that key and expect those texts
        // on the printed form. A missing amount is bound as a typed null, which is a different
        // case from an amount of 0.
        jail->execute(
            QStringLiteral("INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, FSN, FSDESC, "
                           "COUNTS, BONDCHARGEAMOUNT, UNIQUEKEY) VALUES ('B1', 'CASE0001', :NO, :N, 'MB1', "
                           ":FSN, :DESC, 1, :AMOUNT, :KEY)"),
            {{"NO", QStringLiteral("CHRG%1").arg(n, 4, 10, QLatin1Char('0'))},
             {"N", n},
             {"FSN", QStringLiteral("812.0%1").arg(n)},
             {"DESC", QStringLiteral("OFFENCE NUMBER %1").arg(n)},
             {"AMOUNT",
              amount ? QVariant(QLatin1String(amount).toDouble()) : QVariant(QMetaType::fromType<double>())},
             {"KEY", QStringLiteral("CH%1").arg(n)}});
    }
    // B1 held as the record view holds it, with full rights cached, on its case.
    void hold() {
        // A fatal failure in holdCasesOfB1() leaves only hold(), so the tests wrap hold() itself
        // in the same macro to stop before they use a case that was never opened.
        ASSERT_NO_FATAL_FAILURE(holdCasesOfB1());
        RegisterCaseFrame();
        reopenCase();
    }
    // Reads the case and its charges again after SQL has changed them behind the datasets. Charges
    // are found by booking and case number together, and xsTvxCASENO is set to the same case so
    // that the program's current case agrees with the opened rows.
    void reopenCase() {
        TdtmTarvex *t = dtmTarvex;
        ReopenWithParam(t->qryCases, "BookNo", "B1");
        ReopenWithParams({t->qryCharges}, "BookNo;CaseNo", QVariantList{"B1", "CASE0001"});
        t->xsTvxCASENO = "CASE0001";
    }
    // A column of the stored case: bits as "1"/"0", money as its four-place text, texts trimmed.
    QString stored(const QString &column) {
        // Reads the database and not the dataset, so an edit that has not been posted does not
        // show here. The column name goes into the statement as it stands, so pass only names
        // written in the tests.
        const QVariant v =
            jail->scalar(QStringLiteral("SELECT %1 FROM TVXCASE WHERE UNIQUEKEY = 'CK1'").arg(column));
        // The declared column type decides the text, which keeps the expectations the same for
        // each backend however its driver returns the value: a bit becomes "1" or "0", and a money
        // value of 250.125 becomes "250.1250".
        const db::ColumnDef *def = db::findColumnDef("TVXCASE", column);
        if (def && def->type == QLatin1String("money")) return db::Money::fromVariant(v).toDecimalText();
        if (def && def->type == QLatin1String("bit")) return v.toBool() ? "1" : "0";
        // A null turns into an empty string here, so an expected "" accepts a cleared column
        // whether it holds null or an empty text.
        return v.toString().trimmed();
    }
    // Opens the details window and returns once the driver's queued steps have closed it. The
    // steps must therefore be queued before the call, and verify() then reports a step whose
    // window never came up.
    int run(ui::ModalDriver &driver) {
        const int r = ViewDetails(5, false);
        driver.verify();
        return r;
    }

    std::unique_ptr<db::Connection> cfg;
};

using Expected = std::map<QString, QString>;

// On the workstation's screen the officer who set the bond shows whole in the Bond Options tab, from
// a short name to one as long as the column holds, not its end alone ("HERIFF WATCH COMMANDER ON
// DUTY"); the tab's other boxes stay whole beside it and the window stays on the screen.
TEST_P(CaseBondTest, TheBondAuthorityShowsWholeOnTheWorkstationScreen) {
    // By length: the longest is as long as the column.
    const std::pair<int, QString> names[] = {
        {16, "DEP TESS IVERSON"},
        {37, "CHIEF SHERIFF WATCH COMMANDER ON DUTY"},
        {45, "ACTING DEPUTY SHERIFF WATCH COMMANDER ON DUTY"},
        {db::findColumnDef("TVXCASE", "BONDLEOAUTH")->size,
         "ACTING DEPUTY SHERIFF WATCH COMMANDER ON DUTY NORTH PRECINCT"}};
    atWorkstation = true;
    ASSERT_NO_FATAL_FAILURE(hold());
    for (const auto &[length, name] : names) {
        SCOPED_TRACE(name.toStdString());
        // Keeps the table honest: the last length is taken from the column definition, so if the
        // column is widened this stops the test until a name of the new full length is supplied.
        ASSERT_EQ(name.size(), length);
        // Officer and judge fields are filled together, so one opening of the window can measure
        // each box with a long value in it.
        jail->execute("UPDATE TVXCASE SET BONDLEO = 1, BONDLEOAUTH = :A, BONDLEOAMOUNT = 1234567.89, "
                      "BONDAMOUNT = 1234567.89, BONJUDNAME = 'HON. RUTH LANE' WHERE UNIQUEKEY = 'CK1'",
                      {{"A", name}});
        reopenCase();
        ui::ModalDriver driver;
        driver.then("frmDetails", [&](ui::ModalWindow &w) {
            auto *pages = w.find<QTabWidget>("pgCases");
            const int bond = pages->indexOf(pages->findChild<QWidget *>("tsBondOptions"));
            // A real click in the middle of the tab, not a call that switches the page, so the tab
            // itself has to be reachable on the small screen. The check that follows confirms that
            // the click landed.
            QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(bond).center());
            ASSERT_EQ(pages->currentIndex(), bond);
            // Lets the newly shown page finish its layout; the measurements below would otherwise
            // use sizes from before it was on screen.
            QApplication::processEvents();
            auto *e = w.find<QLineEdit>("edtBondLEOAuth");
            ASSERT_EQ(e->text(), name);
            EXPECT_TRUE(showsWholeText(e));
            for (const char *box : {"edtBondLEOAmount", "edtBondAmount"})
                EXPECT_TRUE(showsWholeText(w.find<QLineEdit>(box))) << box;
            auto *judge = w.find<QComboBox>("cbJudgeName");
            EXPECT_EQ(judge->currentText(), "HON. RUTH LANE");
            EXPECT_TRUE(showsWholeText(judge));
            EXPECT_TRUE(tvxtest::fitsWorkstationScreen(w.widget()));
            EXPECT_TRUE(tvxtest::needsNoSidewaysScrolling(w.widget()));
            w.click("bbButton");
        });
        run(driver);
    }
}

// Each choice on or off, from a case as the row gives it: the fields it sets and clears, and what
// the amount boxes turn to (aqua: in step, red: out of step, or left alone).
TEST_P(CaseBondTest, BondChoiceRules) {
    // One choice applied to one starting case. leoBox and judgeBox hold the expected answer for
    // each amount box: true for in step, false for out of step, and no value where the choice
    // leaves the box's colour alone.
    struct Row {
        const char *name;
        const char *initial; // SET clause of the case before the choice
        const char *chargeAmount;
        Choice choice;
        bool on;
        Expected expected;
        std::optional<bool> leoBox, judgeBox;
    };
    // Starts from a judge's amount of 500 with several judge fields set, so a rule that forgets to
    // clear one of them leaves a visible "1" or name behind.
    const char *judgeBond =
        "BONDJUD = 1, BONJUDNAME = 'HON. RUTH LANE', BONDJUDGEAMOUNT = 500, BONDSURETY = 1, "
        "BONDCASH = 1, JUDOPTION10 = 1, BONDLEO = 0, BONDNONE = 0, BONDLEOAMOUNT = 0";
    // The amount uses all four decimal places, so carrying it over to the judge's side would show
    // any rounding on the way.
    const char *leoBond = "BONDLEO = 1, BONDLEOAUTH = 'TPR. OAK', BONDLEOAMOUNT = 1234.5678, LEO_ROR = 1, "
                          "LEO_OPTION7 = 1, LEO_OPTION8 = 1, BONDJUD = 0, BONDNONE = 0, BONDJUDGEAMOUNT = 0";
    // The box of the kind being switched off is expected in step whatever the charges say, while
    // the box of the kind switched on is compared with them. Choosing the officer's bond over a
    // judge's 500 puts both amounts at 0: against charges of 500 the officer's box is out of step,
    // the judge's in step. Choosing the judge's bond over an officer's 1234.5678 moves that amount
    // across, so it still equals the charge.
    const std::vector<Row> rows{
        {"officer bond chosen over a judge's: both amounts 0, the judge's fields cleared",
         judgeBond,
         "500",
         Choice::Leo,
         true,
         {{"BONDLEO", "1"},
          {"BONDJUD", "0"},
          {"BONDSURETY", "0"},
          {"BONJUDNAME", ""},
          {"BONDCASH", "0"},
          {"JUDOPTION10", "0"},
          {"BONDLEOAMOUNT", "0.0000"},
          {"BONDJUDGEAMOUNT", "0.0000"},
          {"BONDAMOUNT", "0.0000"}},
         false,
         true},
        {"officer bond on a case whose charges carry no amounts is in step",
         judgeBond,
         nullptr,
         Choice::Leo,
         true,
         {{"BONDLEO", "1"}, {"BONDLEOAMOUNT", "0.0000"}},
         true,
         true},
        {"judge bond over an officer's carries the amount unchanged",
         leoBond,
         "1234.5678",
         Choice::Judge,
         true,
         {{"BONDJUD", "1"},
          {"BONDLEO", "0"},
          {"BONDLEOAUTH", ""},
          {"BONDLEOAMOUNT", "0.0000"},
          {"BONDJUDGEAMOUNT", "1234.5678"},
          {"LEO_ROR", "0"},
          {"LEO_OPTION7", "0"},
          {"LEO_OPTION8", "0"},
          {"BONDAMOUNT", "1234.5678"}},
         true,
         true},
        {"judge bond without an officer's starts at 0",
         "BONDJUDGEAMOUNT = 75, BONDLEO = 0",
         "100",
         Choice::Judge,
         true,
         {{"BONDJUD", "1"}, {"BONDJUDGEAMOUNT", "0.0000"}},
         std::nullopt,
         false},
        {"judge bond off clears the judge's fields",
         judgeBond,
         "500",
         Choice::Judge,
         false,
         {{"BONDJUD", "0"},
          {"BONJUDNAME", ""},
          {"BONDJUDGEAMOUNT", "0.0000"},
          {"BONDSURETY", "0"},
          {"BONDCASH", "0"},
          {"JUDOPTION10", "0"}},
         std::nullopt,
         true},
        {"officer bond off clears all nine officer types",
         leoBond,
         "1234.5678",
         Choice::Leo,
         false,
         {{"BONDLEO", "0"},
          {"BONDLEOAUTH", ""},
          {"BONDLEOAMOUNT", "0.0000"},
          {"LEO_ROR", "0"},
          {"LEO_OPTION7", "0"},
          {"LEO_OPTION8", "0"}},
         true,
         std::nullopt},
        {"no bond clears both kinds",
         leoBond,
         "1234.5678",
         Choice::NoBond,
         true,
         {{"BONDNONE", "1"},
          {"BONDLEO", "0"},
          {"BONDJUD", "0"},
          {"BONDLEOAUTH", ""},
          {"BONDLEOAMOUNT", "0.0000"},
          {"BONDJUDGEAMOUNT", "0.0000"},
          {"LEO_OPTION8", "0"}},
         true,
         true},
        {"no bond off clears the judge's name and amount only",
         "BONDNONE = 1, BONDLEOAUTH = 'SGT. ROE', "
         "BONJUDNAME = 'HON. RUTH LANE', BONDJUDGEAMOUNT = 10",
         nullptr,
         Choice::NoBond,
         false,
         {{"BONDNONE", "0"}, {"BONJUDNAME", ""}, {"BONDJUDGEAMOUNT", "0.0000"}, {"BONDLEOAUTH", "SGT. ROE"}},
         std::nullopt,
         std::nullopt},
    };
    ASSERT_NO_FATAL_FAILURE(hold());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        jail->execute("DELETE FROM TVXCHARGE");
        // An initial clause sets only the columns it names; the others keep what the row before
        // left in them. Name a column in the clause if a new row depends on it.
        jail->execute(
            QStringLiteral("UPDATE TVXCASE SET %1 WHERE UNIQUEKEY = 'CK1'").arg(QLatin1String(row.initial)));
        // Without a chargeAmount the case has no charge at all, which makes the sum 0 and so
        // counts as in step.
        if (row.chargeAmount) charge(1, row.chargeAmount);
        reopenCase();
        const TdtmTarvex::TCaseBondBoxes boxes = dtmTarvex->ApplyCaseBondChoice(row.choice, row.on);
        // The choice changes the fields of the open dataset; posting writes them to the table,
        // where stored() looks.
        dtmTarvex->qryCases->post();
        for (const auto &[column, value] : row.expected)
            EXPECT_EQ(stored(column), value) << column.toStdString();
        EXPECT_EQ(boxes.Leo, row.leoBox);
        EXPECT_EQ(boxes.Judge, row.judgeBox);
        // The kind flags follow the choice just made: an officer's or judge's bond raises its own
        // flag only when switched on, and every other row expects both down.
        const bool kindLeo = row.choice == Choice::Leo && row.on,
                   kindJudge = row.choice == Choice::Judge && row.on;
        EXPECT_EQ(dtmTarvex->xbLeoBond, kindLeo);
        // Switching "No Bond" off makes no promise about the judge flag, so that one combination
        // is left out. The officer flag above is checked for each row.
        if (row.choice != Choice::NoBond || row.on) {
            EXPECT_EQ(dtmTarvex->xbJudgeBond, kindJudge);
        }
    }
}

// In step means equal to the charges' sum to the last of four places, or a sum of 0.
TEST_P(CaseBondTest, BondCheckComparesExactSums) {
    // leo picks which of the two amounts is compared, and inStep is the answer expected from the
    // comparison.
    struct Row {
        const char *name;
        std::vector<const char *> charges;
        const char *amount;
        bool leo;
        bool inStep;
    };
    // 100.25 and 200.5 make 300.75, so 300.7499 has to be refused. 0.1 and 0.2 against 0.3 is the
    // pair that binary floating point gets wrong, since it adds them to slightly more than 0.3.
    // The last two rows have a sum of 0, which is in step with whatever amount the case carries,
    // here 999 and 5.
    const std::vector<Row> rows{
        {"equal sum", {"100.25", "200.5"}, "300.75", true, true},
        {"a ten-thousandth short", {"100.25", "200.5"}, "300.7499", true, false},
        {"the judge's amount against the sum", {"0.1", "0.2"}, "0.3", false, true},
        {"charges without amounts", {nullptr, nullptr}, "999", true, true},
        {"no charges at all", {}, "5", false, true},
    };
    ASSERT_NO_FATAL_FAILURE(hold());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        jail->execute("DELETE FROM TVXCHARGE");
        int n = 0;
        for (const char *amount : row.charges)
            charge(++n, amount);
        // Both kinds get the same amount, so the expected result depends on the amount and the
        // charges alone and not on which kind a row picks.
        jail->execute(
            QStringLiteral(
                "UPDATE TVXCASE SET BONDLEOAMOUNT = :A, BONDJUDGEAMOUNT = :A WHERE UNIQUEKEY = 'CK1'"),
            {{"A", QLatin1String(row.amount).toDouble()}});
        reopenCase();
        // The flag is set to the wrong answer first. The check after the call then proves that
        // CaseBondInStep() writes the flag as well as returning the result.
        dtmTarvex->xbCaseBond = !row.inStep;
        EXPECT_EQ(dtmTarvex->CaseBondInStep(row.leo ? TdtmTarvex::TCaseBondKind::Leo
                                                    : TdtmTarvex::TCaseBondKind::Judge),
                  row.inStep);
        EXPECT_EQ(dtmTarvex->xbCaseBond, row.inStep);
        // The check must not leave qryGeneric open behind it.
        EXPECT_FALSE(dtmTarvex->qryGeneric->isActive());
    }
}

// After a charge is saved: a case without a kind is offered one when the total counts (more than
// 0.50), a case in step follows the total silently, one out of step only when the officer agrees.
TEST_P(CaseBondTest, FollowUpAfterAChargeIsSaved) {
    // These two questions have to agree with the program's own wording, because the scripted
    // answers are given by text.
    const QString offer = "Case Bond Amount and type have not been set. Do you wish to set now?";
    const QString sync = "Synchonize bond amount totals??";
    // script queues the answers a row needs; an empty one means that no question may come up.
    // inStepBefore is the state of the case before the charge was saved, which the follow-up
    // cannot work out from the new sums.
    struct Row {
        const char *name;
        const char *initial;
        std::vector<const char *> charges;
        bool inStepBefore;
        std::function<void(ui::ScriptedResponder &, ui::ModalDriver &)> script;
        Expected expected;
    };
    const char *noKind = "BONDLEO = 0, BONDJUD = 0, BONDLEOAMOUNT = 0, BONDJUDGEAMOUNT = 0";
    // The limit is tried from both sides: 0.5 asks nothing, 0.51 brings the offer. Accepted offers
    // take over the sum of the charges, so 200 and 50.125 are stored as 250.1250. The later rows
    // already have a kind, and their charges of 100 and 25.5 should bring the amount to 125.5000
    // unless the officer declines.
    const std::vector<Row> rows{
        {"a total of 0.50 rounds to 0: nothing asked",
         noKind,
         {"0.5"},
         true,
         {},
         {{"BONDLEO", "0"}, {"BONDJUD", "0"}, {"BONDLEOAMOUNT", "0.0000"}}},
        {"declined",
         noKind,
         {"0.51"},
         true,
         [&](ui::ScriptedResponder &r, ui::ModalDriver &) { r.expect(ui::BoxIcon::Warning, offer, ui::No); },
         {{"BONDLEO", "0"}, {"BONDJUD", "0"}, {"BONDLEOAMOUNT", "0.0000"}}},
        {"an officer's bond with its authority",
         noKind,
         {"200", "50.125"},
         true,
         [&](ui::ScriptedResponder &r, ui::ModalDriver &) {
             // Answer 1 in the type question takes the officer's bond, which leads on to the
             // question for the authority's name. The answers are queued in the order the program
             // asks.
             r.expect(ui::BoxIcon::Warning, offer, ui::Yes)
                 .expect("Select the Bond Type for these charges.", 1)
                 .expect("Enter Name of LEO Bond Authority", ui::Answer{ui::Ok, "SGT. ROE"});
         },
         {{"BONDLEO", "1"},
          {"BONDJUD", "0"},
          {"BONDLEOAUTH", "SGT. ROE"},
          {"BONDLEOAMOUNT", "250.1250"},
          {"BONDAMOUNT", "250.1250"}}},
        {"a judge's bond with the judge picked",
         noKind,
         {"1500"},
         true,
         [&](ui::ScriptedResponder &r, ui::ModalDriver &d) {
             // Answer 2 takes the judge's bond. No name is typed in that case: a dialog of its own
             // comes up, so the driver handles the next step and not the scripted answers.
             r.expect(ui::BoxIcon::Warning, offer, ui::Yes)
                 .expect("Select the Bond Type for these charges.", 2);
             d.then("dlgSelectJudge", [](ui::ModalWindow &w) {
                 EXPECT_EQ(w.title(), "select a Judge");
                 // Accepted without choosing a row, so the judge the dialog opens on has to be the
                 // one inserted in SetUp.
                 w.accept();
             });
         },
         {{"BONDLEO", "0"},
          {"BONDJUD", "1"},
          {"BONJUDNAME", "HON. RUTH LANE"},
          {"BONDJUDGEAMOUNT", "1500.0000"}}},
        {"in step before: follows silently",
         "BONDLEO = 1, BONDLEOAMOUNT = 100",
         {"100", "25.5"},
         true,
         {},
         {{"BONDLEOAMOUNT", "125.5000"}}},
        {"out of step, synchronised",
         "BONDJUD = 1, BONDJUDGEAMOUNT = 40",
         {"100", "25.5"},
         false,
         [&](ui::ScriptedResponder &r, ui::ModalDriver &) { r.expect(ui::BoxIcon::Warning, sync, ui::Yes); },
         {{"BONDJUDGEAMOUNT", "125.5000"}, {"BONDAMOUNT", "125.5000"}}},
        {"out of step, kept",
         "BONDJUD = 1, BONDJUDGEAMOUNT = 40",
         {"100", "25.5"},
         false,
         [&](ui::ScriptedResponder &r, ui::ModalDriver &) { r.expect(ui::BoxIcon::Warning, sync, ui::No); },
         {{"BONDJUDGEAMOUNT", "40.0000"}}},
    };
    ASSERT_NO_FATAL_FAILURE(hold());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        jail->execute("DELETE FROM TVXCHARGE");
        // Puts the kinds, names and amounts back before the row's own clause, so what one row
        // stores does not decide the next.
        jail->execute("UPDATE TVXCASE SET BONDLEO = 0, BONDJUD = 0, BONDLEOAUTH = NULL, BONJUDNAME = NULL, "
                      "BONDLEOAMOUNT = 0, BONDJUDGEAMOUNT = 0 WHERE UNIQUEKEY = 'CK1'");
        jail->execute(
            QStringLiteral("UPDATE TVXCASE SET %1 WHERE UNIQUEKEY = 'CK1'").arg(QLatin1String(row.initial)));
        int n = 0;
        for (const char *amount : row.charges)
            charge(++n, amount);
        reopenCase();
        // Set after reopening, as if the check had run before the charge was saved. In the
        // "follows silently" row the case holds 100 and the charges already make 125.5, so only
        // this flag tells the follow-up that it may update without asking.
        dtmTarvex->xbCaseBond = row.inStepBefore;
        ui::ScriptedResponder boxes;
        ui::ModalDriver driver;
        if (row.script) row.script(boxes, driver);
        dtmTarvex->CaseBondAfterChargeSaved();
        // Reports an expected question that was never asked, which the stored values alone would
        // not always show.
        boxes.verify();
        driver.verify();
        EXPECT_FALSE(dtmTarvex->qryCases->isEditing()) << "the case is posted";
        for (const auto &[column, value] : row.expected)
            EXPECT_EQ(stored(column), value) << column.toStdString();
    }
}

// "Bond Selection" answers the keys: Enter takes the officer's bond (the button it opens on, drawn
// as the default), Escape sets no kind.
TEST_P(CaseBondTest, BondSelectionAnswersEnterAndEscape) {
    const QString offer = "Case Bond Amount and type have not been set. Do you wish to set now?";
    struct Row {
        int key;
        Expected expected;
    };
    // Enter goes on to the authority question and takes the charge's 200 over. Escape ends the
    // follow-up with the case as it was.
    const std::vector<Row> rows{
        {Qt::Key_Return,
         {{"BONDLEO", "1"}, {"BONDJUD", "0"}, {"BONDLEOAUTH", "SGT. ROE"}, {"BONDLEOAMOUNT", "200.0000"}}},
        {Qt::Key_Escape, {{"BONDLEO", "0"}, {"BONDJUD", "0"}, {"BONDLEOAMOUNT", "0.0000"}}},
    };
    ASSERT_NO_FATAL_FAILURE(hold());
    charge(1, "200");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        // The Enter row stores an officer's bond, and with a kind set the offer would not come up
        // again, so the case is put back before the Escape row.
        jail->execute("UPDATE TVXCASE SET BONDLEO = 0, BONDJUD = 0, BONDLEOAUTH = NULL, BONDLEOAMOUNT = 0, "
                      "BONDJUDGEAMOUNT = 0 WHERE UNIQUEKEY = 'CK1'");
        reopenCase();
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Warning, offer, ui::Yes);
        // Only Enter leads to the name question. Queuing the answer for Escape too would leave it
        // unused and fail the verify() below.
        if (row.key == Qt::Key_Return)
            boxes.expect("Enter Name of LEO Bond Authority", ui::Answer{ui::Ok, "SGT. ROE"});
        // Has the choice of bond type shown as a real dialog, which the driver can send keys to,
        // where the other tests answer it by script. It must stay alive until the follow-up has
        // returned.
        ui::RealButtonDialogs buttons;
        ui::ModalDriver driver;
        QString focused;
        driver.then("ButtonDialog", [&](ui::ModalWindow &w) {
            EXPECT_EQ(w.title(), "Bond Selection");
            // Noted before the key is sent, because the key closes the dialog. With nothing
            // focused the name stays empty and the comparison below fails cleanly instead of
            // reading a null widget.
            focused = w.widget()->focusWidget() ? w.widget()->focusWidget()->objectName() : QString();
            w.key(row.key);
        });
        dtmTarvex->CaseBondAfterChargeSaved();
        driver.verify();
        boxes.verify();
        EXPECT_EQ(focused, "Button1") << "\" Leo Bond\"";
        for (const auto &[column, value] : row.expected)
            EXPECT_EQ(stored(column), value) << column.toStdString();
    }
}

// The tab's captions come from the bond-by label, only configured types show, one below the
// other; a choice by mouse applies its rules, a negative amount is refused, and the payer is
// picked from the business index and removed after a question.
TEST_P(CaseBondTest, BondOptionsTab) {
    // The settings are stored before the window is opened. The label "Deputy" is expected in
    // capitals in some captions and as typed in others. Judge options 2 and 5 belong to
    // chkBONDCASH and chkBONDPTRIQ, officer option 2 to chkLEO_ROR; types without a setting must
    // stay hidden.
    setting("UserStrings", "BondByLabel", "Deputy");
    setting("UserStrings", "BondJudgeOption2", "Cash Only");
    setting("UserStrings", "BondJudgeOption5", "Pretrial Release");
    setting("UserStrings", "BondLEOOption2", "Own Recognizance");
    // The officer's amount equals the one charge of 300, so the tab opens with the box in step,
    // and that same 300 is what the judge's bond should take over later.
    jail->execute("UPDATE TVXCASE SET BONDLEO = 1, BONDLEOAMOUNT = 300 WHERE UNIQUEKEY = 'CK1'");
    charge(1, "300");
    auto mbi = site->openCatalog("MBI");
    tvxtest::insertBusiness(*mbi, "MBI000000000001", "Ace Bail Bonds", tvxtest::kBondCompanyType);
    ASSERT_NO_FATAL_FAILURE(hold());
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Warning, "Negative values are not allowed")
        .expect("Are you sure you want to remove the bond company?", ui::Yes);
    ui::ModalDriver driver;
    driver.then("frmDetails", [&](ui::ModalWindow &w) {
        auto *bond = w.find<TfraCaseBond>("fraCaseBond");
        EXPECT_EQ(w.text("chkBondLeo"), "Bond By DEPUTY");
        EXPECT_EQ(w.find<QGroupBox>("gbLeoOptions")->title(), "BOND DEPUTY OPTIONS");
        EXPECT_EQ(w.text("lblLeoAuthority"), "Deputy Bond Authority");
        EXPECT_EQ(w.find<QGroupBox>("gbLeoTypes")->title(), "Type of Deputy Bond");
        auto *cash = w.find<QCheckBox>("chkBONDCASH");
        auto *pretrial = w.find<QCheckBox>("chkBONDPTRIQ");
        EXPECT_EQ(cash->text(), "Cash Only");
        // Visibility is asked relative to the bond frame, because its tab is not the current page
        // yet and a plain isVisible() would say no for every box on it.
        EXPECT_FALSE(w.find<QCheckBox>("chkBONDANY")->isVisibleTo(bond)) << "not configured";
        EXPECT_TRUE(w.find<QCheckBox>("chkLEO_ROR")->isVisibleTo(bond));
        EXPECT_FALSE(w.find<QCheckBox>("chkLEO_OPTION3")->isVisibleTo(bond));
        EXPECT_TRUE(w.find<QLineEdit>("edtBondLEOAmount")->styleSheet().contains("#00ffff")) << "in step";
        EXPECT_FALSE(w.find<QWidget>("chkBondJudge")->isEnabled()) << "shut until the case is edited";
        // Shown, not edited, the amounts and the greyed choices still read.
        EXPECT_TRUE(w.find<QLineEdit>("edtBondLEOAmount")->styleSheet().contains("color: black"));
        // Compares the palette's disabled text colour with the background, since the tab is read
        // far more often than it is edited and its greyed captions must stay legible.
        EXPECT_GE(ui::contrastRatio(bond->palette().color(QPalette::Disabled, QPalette::WindowText),
                                    bond->palette().color(QPalette::Window)),
                  ui::kReadableContrast);

        // The page has to be current and its events processed before any geometry is read; a page
        // that was never shown has not been laid out.
        w.find<QTabWidget>("pgCases")->setCurrentIndex(TfraCases::tsBondOptions);
        QCoreApplication::processEvents();
        // Each group's boxes inside its frame, the first below the frame line under the title, the
        // next right below it.
        auto *judgeTypes = w.find<QGroupBox>("gbJudgeTypes");
        auto *leoTypes = w.find<QGroupBox>("gbLeoTypes");
        // geometry() is measured in the parent's coordinates and contentsRect() in the group's
        // own, so the two can be compared only while each box is a direct child of its group.
        for (const auto &[group, box] : {std::pair{judgeTypes, cash}, std::pair{judgeTypes, pretrial},
                                         std::pair{leoTypes, w.find<QCheckBox>("chkLEO_ROR")}})
            EXPECT_TRUE(group->contentsRect().contains(box->geometry()))
                << box->objectName().toStdString() << " top " << box->geometry().top() << ", contents from "
                << group->contentsRect().top();
        EXPECT_GT(pretrial->geometry().top(), cash->geometry().bottom()) << "no overlap";
        // QRect::bottom() is the last row of pixels inside the box, so a neighbour that touches it
        // starts at bottom + 1. Together the two checks allow a gap of 0 to 3 pixels, which also
        // shows that hidden types leave no space between options 2 and 5.
        EXPECT_LE(pretrial->geometry().top(), cash->geometry().bottom() + 4) << "one below the other";
        w.click("btnEditCase");
        // Editing opens only the options of the kind the case has. The click on the judge's choice
        // below has to swap the two groups.
        EXPECT_TRUE(w.find<QWidget>("gbLeoOptions")->isEnabled());
        EXPECT_FALSE(w.find<QWidget>("gbJudgeOptions")->isEnabled());
        w.click("chkBondJudge");
        EXPECT_TRUE(w.find<QWidget>("gbJudgeOptions")->isEnabled());
        // The judge's bond types show and take a tick.
        EXPECT_TRUE(w.find<QWidget>("gbJudgeTypes")->isVisibleTo(bond));
        EXPECT_GE(w.find<QWidget>("gbJudgeTypes")->height(), pretrial->geometry().bottom());
        ASSERT_TRUE(cash->isEnabled());
        w.click("chkBONDCASH");
        // Read from the dataset because the case is still being edited; stored() would not show
        // the tick before the save.
        EXPECT_TRUE(dtmTarvex->qryCases->fieldByName("BONDCASH")->asBoolean());
        EXPECT_FALSE(w.find<QWidget>("gbLeoOptions")->isEnabled());
        EXPECT_FALSE(w.find<QCheckBox>("chkBondLeo")->isChecked());
        EXPECT_EQ(db::Money::fromVariant(dtmTarvex->qryCases->fieldByName("BONDJUDGEAMOUNT")->value())
                      .toDecimalText(),
                  "300.0000");
        // A negative amount is refused once the box is left: the amount from before stays.
        w.setText("edtBondJudgeAmount", "-5");
        // Raises the signal that leaving the box would raise, so the check for a negative amount
        // runs without moving the focus.
        w.find<QLineEdit>("edtBondJudgeAmount")->editingFinished();
        QCoreApplication::processEvents();
        EXPECT_EQ(dtmTarvex->qryCases->fieldByName("BONDJUDGEAMOUNT")->asMoney().toDecimalText(), "300.0000");
        EXPECT_EQ(w.text("edtBondJudgeAmount"), "$300.00");
        EXPECT_TRUE(w.find<QLineEdit>("edtBondJudgeAmount")->styleSheet().contains("#00ffff"));
        // Ends the edit before the payer is picked, so the payer steps start from a saved case.
        w.click("btnSaveSoFar");

        EXPECT_FALSE(w.find<QWidget>("btnDeletePayer")->isEnabled()) << "no payer yet";
        // Opens the business lookup as a nested modal window. The step queued for frmMBILookup
        // below runs while this one waits, and the payer's name is there when trigger() returns.
        w.find<QAction>("actPickBondCompany")->trigger();
        EXPECT_EQ(w.text("edtBondPaidBy"), "ACE BAIL BONDS");
        EXPECT_TRUE(w.find<QWidget>("btnDeletePayer")->isEnabled());
        w.click("btnDeletePayer");
        EXPECT_EQ(w.text("edtBondPaidBy"), "");
        w.click("btnSaveSoFar");
        w.click("bbButton");
    });
    driver.then("frmMBILookup", [](ui::ModalWindow &l) {
        EXPECT_TRUE(l.text("lblCaller").contains("Case Bond Company"));
        EXPECT_TRUE(l.text("lblCaller").contains("Bond Company"));
        // Typed in lower case against "Ace Bail Bonds", so the search also has to ignore case.
        l.setText("edtName", "ace");
        l.click("btnSearch");
        l.find<QTableView>("grdResults")->selectRow(0);
        l.click("btnSelect");
    });
    run(driver);
    boxes.verify();
    EXPECT_EQ(stored("BONDJUD"), "1");
    EXPECT_EQ(stored("BONDLEO"), "0");
    EXPECT_EQ(stored("BONDCASH"), "1");
    EXPECT_EQ(stored("BONDJUDGEAMOUNT"), "300.0000");
    EXPECT_EQ(stored("BondPaidByNo"), "");
    // Picking the payer and removing it again leave a single update row of this name between them.
    EXPECT_EQ(auditRows("Case Bond Posted By", etUpdate), 1);
}

// The charge window's save runs the follow-up: a bond amount on a case without a bond kind offers
// to set one.
TEST_P(CaseBondTest, SavingAChargeOffersABondKind) {
    // The charge starts without an amount and the case without a bond kind, so it is the 600 typed
    // in the charge window that takes the total over the limit and brings the offer.
    charge(1, nullptr);
    ASSERT_NO_FATAL_FAILURE(hold());
    ui::ScriptedResponder boxes;
    boxes
        .expect(ui::BoxIcon::Warning, "Case Bond Amount and type have not been set. Do you wish to set now?",
                ui::Yes)
        .expect("Select the Bond Type for these charges.", 1)
        .expect("Enter Name of LEO Bond Authority", ui::Answer{ui::Ok, "DEP. KIM"});
    ui::ModalDriver driver;
    driver.then("frmDetails", [](ui::ModalWindow &w) {
        // This click returns only when the charge window has closed, so the next one closes the
        // details window after the follow-up has finished.
        w.click("btnViewCharge");
        w.click("bbButton");
    });
    driver.then("frmTvxCharges", [](ui::ModalWindow &c) {
        c.click("btnEditCharge");
        c.setText("edtBondAmount", "600");
        c.click("btnSaveAndExit");
    });
    run(driver);
    boxes.verify();
    EXPECT_EQ(stored("BONDLEO"), "1");
    EXPECT_EQ(stored("BONDLEOAUTH"), "DEP. KIM");
    EXPECT_EQ(stored("BONDLEOAMOUNT"), "600.0000");
    EXPECT_EQ(stored("BONDAMOUNT"), "600.0000");
}

// The charge window's bond and fine boxes take what the money rule takes, to four places, an empty
// box as no amount; a refused amount stops the save with its reason and the stored 10.00 stays.
TEST_P(CaseBondTest, ChargeAmountsFollowTheMoneyRule) {
    // A bond kind is already set, and its amount equals the charge's 10, so saving new amounts
    // does not bring up the offer to set a kind.
    jail->execute("UPDATE TVXCASE SET BONDLEO = 1, BONDLEOAMOUNT = 10 WHERE UNIQUEKEY = 'CK1'");
    charge(1, "10");
    ASSERT_NO_FATAL_FAILURE(hold());
    // What is typed, what the column then holds, what the box shows again, and the warning
    // expected. An empty refusal means that the amount is accepted.
    struct Row {
        const char *typed;
        const char *stored; // four places, nullptr for null; the 10.0000 kept when refused
        const char *shown;
        const char *refusal;
        bool lower; // a bond below the 10.00 stored: the window says so when the box is left
    };
    const QString example = QStringLiteral("Enter an amount such as $1,234.56.");
    // Accepted amounts are kept to four places, so 10.125 is stored as 10.1250 and 0.00001 as
    // 0.0000. A comma must separate groups of three: 1,234.50 passes and 12,50 does not. The
    // largest row is a well-formed number that is merely beyond the money range, which is why it
    // gets a reason of its own.
    const Row rows[] = {
        {"1,234.50", "1234.5000", "$1,234.50", "", false},
        {"$1,234.50", "1234.5000", "$1,234.50", "", false},
        {"10.125", "10.1250", "$10.125", "", false},
        {"0.00001", "0.0000", "$0.00", "", true},
        {"", nullptr, "", "", true},
        {"abc", "10.0000", "$10.00", "'abc' is not a valid currency value. ", false},
        {"1e308", "10.0000", "$10.00", "'1e308' is not a valid currency value. ", false},
        {"12,50", "10.0000", "$10.00", "'12,50' is not a valid currency value. ", false},
        {"999999999999999.9999", "10.0000", "$10.00",
         "'999999999999999.9999' is more than the largest amount, $922,337,203,685,477.58.", false},
        {"-5", "10.0000", "$10.00", "Negative values are not allowed", false},
    };
    const char *boxes[][2] = {{"edtBondAmount", "BONDCHARGEAMOUNT"}, {"edtFine", "FINE"}};
    ui::ScriptedResponder answers;
    // The answers are queued in the same order as the loops in the window step below, box first
    // and then row. Change both together.
    for (const auto &box : boxes)
        for (const Row &row : rows) {
            QString refusal = QLatin1String(row.refusal);
            // A refusal that ends in a blank gets the example added, so "abc" expects "'abc' is
            // not a valid currency value. Enter an amount such as $1,234.56." before the procedure
            // name. The other refusals are complete as written.
            if (refusal.endsWith(' ')) refusal += example;
            // Only the bond box warns of a decrease; the same amounts typed as a fine are expected
            // to pass without a word.
            if (row.lower && QLatin1String(box[1]) == QLatin1String("BONDCHARGEAMOUNT"))
                answers.expect(ui::BoxIcon::Warning, "Bond amount has been decreased.");
            if (!refusal.isEmpty())
                answers.expect(ui::BoxIcon::Warning, refusal + QStringLiteral(" / procedure: SaveRecord"));
        }
    ui::ModalDriver driver;
    driver.then("frmDetails", [](ui::ModalWindow &w) {
        w.click("btnViewCharge");
        w.click("bbButton");
    });
    driver.then("frmTvxCharges", [&](ui::ModalWindow &c) {
        db::DataSet *charges = dtmTarvex->qryCharges;
        c.click("btnEditCharge");
        for (const auto &box : boxes)
            for (const Row &row : rows) {
                SCOPED_TRACE(QStringLiteral("%1 '%2'")
                                 .arg(QLatin1String(box[0]), QLatin1String(row.typed))
                                 .toStdString());
                // A refused amount leaves the charge in edit. That edit is dropped first, so that
                // the reset below and the refresh start the next row from 10 in both columns.
                if (charges->isEditing()) charges->cancel();
                jail->execute(
                    "UPDATE TVXCHARGE SET BONDCHARGEAMOUNT = 10, FINE = 10 WHERE UNIQUEKEY = 'CH1'");
                charges->refresh();
                c.setText(QLatin1String(box[0]), QLatin1String(row.typed));
                c.click("btnSaveSoFar");
                const QVariant v =
                    jail->scalar(QStringLiteral("SELECT %1 FROM TVXCHARGE WHERE UNIQUEKEY = 'CH1'")
                                     .arg(QLatin1String(box[1])));
                // An empty box must be stored as null; comparing it as money could not tell that
                // from an amount of 0.
                if (row.stored)
                    EXPECT_EQ(db::Money::fromVariant(v).toDecimalText(), QLatin1String(row.stored));
                else
                    EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
                EXPECT_EQ(c.text(QLatin1String(box[0])), QLatin1String(row.shown));
                // A non-empty refusal text means the save was stopped, and the dataset is then
                // still in edit.
                EXPECT_EQ(charges->isEditing(), *row.refusal != 0) << "a refused amount is not saved";
            }
        // The last row is a refused one, so the charge is still in edit here. It is cancelled so
        // that closing the window has no unsaved change to deal with.
        if (charges->isEditing()) charges->cancel();
        c.click("btnCancel");
    });
    run(driver);
    answers.verify();
}

// The charge window's Counts box, typed and saved: a whole number from 1 to 9999 is stored, grouped
// or not; a negative count, none, a fraction, one of five digits or what is no number is refused
// with its word (no digit is cut off unsaid), the box shows the stored 2 again and the charge stays
// unsaved.
TEST_P(CaseBondTest, ChargeCountsRefuseWhatMakesNoCount) {
    jail->execute("UPDATE TVXCASE SET BONDLEO = 1, BONDLEOAMOUNT = 10 WHERE UNIQUEKEY = 'CK1'");
    charge(1, "10");
    // charge() inserts a count of 1. Storing 2 makes the kept value distinct from what a new
    // charge has.
    jail->execute("UPDATE TVXCHARGE SET COUNTS = 2 WHERE UNIQUEKEY = 'CH1'");
    ASSERT_NO_FATAL_FAILURE(hold());
    struct Row {
        const char *typed;
        int stored; // the 2 kept when refused
        const char *shown;
        bool refused;
    };
    // Some refused entries would pass an ordinary number parser, such as +3, 1e3 and 2.5. 0012 is
    // read as decimal 12. 1,200 is grouped properly and comes back as 1200, while 1,20 is refused
    // and not read as 120. 9999 and 10000 sit on the two sides of the upper limit, 0 just below
    // the lower one.
    const Row rows[] = {
        {"-5", 2, "2", true},    {"0", 2, "2", true},       {"2.5", 2, "2", true},
        {"abc", 2, "2", true},   {"+3", 2, "2", true},      {"1e3", 2, "2", true},
        {"3", 3, "3", false},    {"0012", 12, "12", false}, {"9999", 9999, "9999", false},
        {"10000", 2, "2", true}, {"1,20", 2, "2", true},    {"1,200", 1200, "1200", false},
    };
    const auto refusal = [](const char *typed) {
        return QStringLiteral("'%1' is not a count. Enter a whole number from 1 to 9999.")
            .arg(QLatin1String(typed));
    };
    const auto counts = [this] {
        return jail->scalar("SELECT COUNTS FROM TVXCHARGE WHERE UNIQUEKEY = 'CH1'");
    };
    ui::ScriptedResponder answers;
    // Eight of the rows are refused and each expects one warning, in table order. The warning
    // queued after the loop is for the Tab key at the end.
    for (const Row &row : rows)
        if (row.refused) answers.expect(ui::BoxIcon::Warning, refusal(row.typed));
    // Left by Tab, by keys alone: the word at once, the stored 2 shown and the cursor back in the box.
    answers.expect(ui::BoxIcon::Warning, refusal("-5"));
    ui::ModalDriver driver;
    driver.then("frmDetails", [](ui::ModalWindow &w) {
        w.click("btnViewCharge");
        w.click("bbButton");
    });
    driver.then("frmTvxCharges", [&](ui::ModalWindow &c) {
        db::DataSet *charges = dtmTarvex->qryCharges;
        c.click("btnEditCharge");
        for (const Row &row : rows) {
            SCOPED_TRACE(row.typed);
            // A refused count leaves the charge in edit; dropping that edit lets the reset to 2
            // and the refresh take effect for the next row.
            if (charges->isEditing()) charges->cancel();
            jail->execute("UPDATE TVXCHARGE SET COUNTS = 2 WHERE UNIQUEKEY = 'CH1'");
            charges->refresh();
            c.setText("edtCounts", QLatin1String(row.typed));
            c.click("btnSaveSoFar");
            QApplication::processEvents(); // no second word for the box the click left
            EXPECT_EQ(counts().toInt(), row.stored);
            EXPECT_EQ(c.text("edtCounts"), QLatin1String(row.shown));
            EXPECT_EQ(charges->isEditing(), row.refused) << "a refused count is not saved";
        }
        if (charges->isEditing()) charges->cancel();
        jail->execute("UPDATE TVXCHARGE SET COUNTS = 2 WHERE UNIQUEKEY = 'CH1'");
        charges->refresh();
        // The number of boxes so far. Exactly one more after Tab shows that leaving the box speaks
        // once, and not again when the focus is put back.
        const int before = int(answers.shown().size());
        c.setText("edtCounts", QStringLiteral("-5"));
        c.key(Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(answers.shown().size(), before + 1);
        auto *box = c.find<QLineEdit>("edtCounts");
        EXPECT_EQ(box->text(), "2");
        EXPECT_TRUE(box->hasFocus()) << "the cursor is put back in the box";
        c.setText("edtCounts", QStringLiteral("4"));
        QTest::keyClick(box, Qt::Key_S, Qt::AltModifier); // &Save So Far, which a key clicks after a moment
        // Keeps the event loop running until the delayed click has been made and the charge saved;
        // read at once, the count would still be 2.
        QTest::qWait(300);
        EXPECT_EQ(counts().toInt(), 4);
        c.click("btnCancel");
    });
    run(driver);
    answers.verify();
}

// Saving the case copies its charges' fine and bond sums into it only where the site does not let
// officers edit them.
TEST_P(CaseBondTest, SavingCopiesChargeTotalsWhenTheyAreNotEditable) {
    // The sum is 100.1001, which comes out right only if the smallest of the four places is added
    // and kept.
    charge(1, "100.1");
    charge(2, "0.0001");
    jail->execute("UPDATE TVXCHARGE SET FINE = 12.5 WHERE UNIQUEKEY IN ('CH1', 'CH2')");
    // 7 and 8 differ from the charges' sums of 100.1001 and 25, so the stored totals show plainly
    // whether the save copied anything.
    jail->execute("UPDATE TVXCASE SET TOTALBONDS = 7, TOTALFINES = 8 WHERE UNIQUEKEY = 'CK1'");
    ASSERT_NO_FATAL_FAILURE(hold());
    struct Row {
        const char *editable;
        const char *bonds, *fines;
    };
    // The editable pass has to come first: the other one overwrites 7 and 8, and nothing puts them
    // back between the two.
    for (const Row &row : {Row{"TRUE", "7.0000", "8.0000"}, Row{"FALSE", "100.1001", "25.0000"}}) {
        SCOPED_TRACE(row.editable);
        setting("CaseOptions", "BondFineEditable", row.editable);
        ui::ModalDriver driver;
        driver.then("frmDetails", [](ui::ModalWindow &w) {
            w.click("btnEditCase");
            // The edit touches a field other than the totals, so any change in them comes from the
            // save itself.
            w.setText("edtArrestNo", "A-1");
            w.click("btnSaveSoFar");
            w.click("bbButton");
        });
        run(driver);
        EXPECT_EQ(stored("TOTALBONDS"), row.bonds);
        EXPECT_EQ(stored("TOTALFINES"), row.fines);
    }
}

// Unticking "No Bond" with the space bar first applies the choice, which clears what the officer
// entered meanwhile; the mouse only clears the judge's part.
TEST_P(CaseBondTest, NoBondOffBySpaceBarAppliesTheChoiceFirst) {
    ASSERT_NO_FATAL_FAILURE(hold());
    // The officer's authority and amount expected after the save, for each way of unticking the
    // box.
    struct Row {
        bool space;
        const char *authority, *leoAmount;
    };
    // With the mouse, SGT. ROE and 40.0000 survive and only the judge's name goes. With the space
    // bar the officer's fields are cleared as well.
    for (const Row &row : {Row{false, "SGT. ROE", "40.0000"}, Row{true, "", "0.0000"}}) {
        SCOPED_TRACE(row.space ? "space bar" : "mouse");
        // "No Bond" is ticked while officer and judge fields are still filled, the state in which
        // the two ways give different results. It is written anew for each pass, because the pass
        // before has cleared part of it.
        jail->execute("UPDATE TVXCASE SET BONDNONE = 1, BONDLEO = 0, BONDJUD = 0, BONDLEOAUTH = 'SGT. ROE', "
                      "BONDLEOAMOUNT = 40, BONJUDNAME = 'HON. RUTH LANE' WHERE UNIQUEKEY = 'CK1'");
        reopenCase();
        ui::ModalDriver driver;
        driver.then("frmDetails", [&row](ui::ModalWindow &w) {
            // This test stores no EnableCaseBondFormsButton setting, unlike the bond form test
            // below.
            EXPECT_FALSE(w.find<QWidget>("btnBondForms")->isVisibleTo(w.widget()))
                << "the site has no bond forms";
            w.find<QTabWidget>("pgCases")->setCurrentIndex(TfraCases::tsBondOptions);
            w.click("btnEditCase");
            if (row.space)
                w.key(Qt::Key_Space, Qt::NoModifier, "chkNoBond");
            else
                w.click("chkNoBond");
            EXPECT_FALSE(w.find<QCheckBox>("chkNoBond")->isChecked());
            w.click("btnSaveSoFar");
            w.click("bbButton");
        });
        run(driver);
        EXPECT_EQ(stored("BONDNONE"), "0");
        EXPECT_EQ(stored("BONJUDNAME"), "");
        EXPECT_EQ(stored("BONDLEOAUTH"), row.authority);
        EXPECT_EQ(stored("BONDLEOAMOUNT"), row.leoAmount);
    }
}

// A user who may not edit the case sees the bond but cannot change it.
TEST_P(CaseBondTest, BondStaysShutWithoutTheCaseRight) {
    ASSERT_NO_FATAL_FAILURE(hold());
    // Set after hold(), which caches full rights and would otherwise replace the restricted value.
    dtmTarvex->xsAdd_EditCasesAccess = "RO";
    ui::ModalDriver driver;
    driver.then("frmDetails", [](ui::ModalWindow &w) {
        w.find<QTabWidget>("pgCases")->setCurrentIndex(TfraCases::tsBondOptions);
        EXPECT_FALSE(w.find<QWidget>("btnEditCase")->isEnabled());
        // Asks for edit mode directly, past the disabled button, so the bond controls have to
        // respect the missing right themselves and not rely on the button being shut.
        w.find<TfraCases>("fraCases")->SetCasesEdit();
        for (const char *name :
             {"chkBondLeo", "chkBondJudge", "chkNoBond", "gbBondPostedBy", "gbBondConditions"})
            EXPECT_FALSE(w.find<QWidget>(name)->isEnabled()) << name;
        w.click("bbButton");
    });
    run(driver);
}

// The state form from the case editor: saved first, then the court moment, the county and the
// charges asked for; only the chosen charges print, with the case's bond, conditions and payer.
// Cancelling the charge choice prints nothing.
TEST_P(CaseBondTest, StateBondFormPrintsTheChosenCharges) {
    setting("JailReports", "EnableCaseBondFormsButton", "TRUE");
    setting("UserStrings", "BondJudgeOption2", "Cash Only");
    cfg->execute(
        "INSERT INTO CfgReports (UniqueKey, Title, FileName, SingleRecordRpt, ReportNumParamName) VALUES "
        "('R1', 'State Bond Form', 'Reports/StateBond.rpt', 1, 'UniqueKey'), "
        "('R2', 'Superior Court Bond', 'Reports/SuperiorBond.rpt', 1, 'UniqueKey')");
    // Links each report to the form type it serves. With both rows in place the button's menu has
    // two entries.
    cfg->execute(
        "INSERT INTO CfgReportApplicability (UniqueKey, ProgramGroup, ReportType, FK_Report, DefaultReport) "
        "VALUES ('A1', 'JAIL', 'STATEBONDFORM', 'R1', 1), ('A2', 'JAIL', 'SUPERIORBONDFORM', 'R2', 1)");
    // 1750.25 is the sum of all three charges below. Printing two of them must leave this case
    // amount as it is, while the charges' total becomes smaller.
    jail->execute(
        "UPDATE TVXCASE SET BONDJUD = 1, BONJUDNAME = 'HON. RUTH LANE', BONDJUDGEAMOUNT = 1750.25, "
        "BONDCASH = 1, BONDCONDNOTALCOHOL = 1, BONDCONDOTHER = 1, BONDCONDCOMMENTS = 'Curfew 9 PM', "
        "COURTCASENUM = '24-CF-101' WHERE UNIQUEKEY = 'CK1'");
    charge(1, "1000");
    charge(2, "500.25");
    charge(3, "250");
    auto mni = site->openCatalog("MNI");
    tvxtest::insertPerson(*mni, {"MNI000000000042", "SURETY", "SAM", "Q", QDate(1970, 1, 2), ""});
    ASSERT_NO_FATAL_FAILURE(hold());
    // The handler collects the documents that would otherwise open in a preview window, so they
    // can be read after the run. It refers to docs and is replaced by the previous one while docs
    // still exists.
    std::vector<report::Document> docs;
    const report::PreviewHandler previous = report::setPreviewHandler(
        [&docs](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
    ui::ScriptedResponder boxes;
    // Expected twice, since the county is asked before the charges are chosen, and so in the
    // cancelled run too.
    boxes.expect("County Court Name:", ui::Answer{ui::Ok, "LAKE COUNTY COURT"})
        .expect("County Court Name:", ui::Answer{ui::Ok, "LAKE COUNTY COURT"});
    ui::ModalDriver driver;
    driver.then("frmDetails", [&](ui::ModalWindow &w) {
        auto *forms = w.find<QPushButton>("btnBondForms");
        EXPECT_TRUE(forms->isVisibleTo(w.widget()));
        EXPECT_FALSE(forms->isEnabled()) << "no payer yet";
        EXPECT_EQ(w.find<QMenu>("mnuBondForms")->actions().size(), 2);
        w.find<QAction>("actPickBondPerson")->trigger();
        EXPECT_EQ(w.text("edtBondPaidBy"), "SURETY SAM Q");
        EXPECT_TRUE(forms->isEnabled());
        const QList<QAction *> entries = w.find<QMenu>("mnuBondForms")->actions();
        // Finds the entry by its text, so the test does not depend on the order of the menu.
        QAction *state = entries.at(0)->text() == "State Bond Form" ? entries.at(0) : entries.at(1);
        state->trigger(); // charges chosen
        state->trigger(); // charge choice cancelled
        w.click("bbButton");
    });
    driver.then("frmMNILookup", [](ui::ModalWindow &l) {
        l.setText("edtLastName", "sur");
        l.click("btnSearch");
        l.find<QTableView>("grdResults")->selectRow(0);
        l.click("btnSelect");
    });
    // Steps for the same windows are queued twice, court moment before charge choice each time.
    // The first pair serves the printed form, the second the cancelled one.
    driver.then("dlgStateBondCourtDateTime", [](ui::ModalWindow &d) {
        EXPECT_EQ(d.title(), "State Bond Form Court Date and Time");
        d.setDateTime("dtpCourtDateTime", QDateTime(QDate(2026, 12, 21), QTime(9, 0)));
        d.click("btnUseEntered");
    });
    driver.then("frmChargeSelect", [](ui::ModalWindow &s) {
        EXPECT_EQ(s.title(), "Select Charges to print");
        auto *grid = s.find<QTableView>("grdCharges");
        EXPECT_EQ(grid->model()->rowCount(), 3);
        s.click("btnSelectAll");
        // Everything is marked and then the middle row taken out, so charges 1 and 3 print. A form
        // that ignored the marks or printed one unbroken range would show CHRG0002.
        grid->selectionModel()->select(grid->model()->index(1, 0),
                                       QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        // Tab leaves the list with the marks as they are.
        grid->setFocus(Qt::TabFocusReason);
        QTest::keyClick(grid, Qt::Key_Tab);
        EXPECT_NE(s.widget()->focusWidget(), grid);
        s.click("btnSubmit");
    });
    driver.then("dlgStateBondCourtDateTime", [](ui::ModalWindow &d) { d.click("btnUseDefault"); });
    driver.then("frmChargeSelect", [](ui::ModalWindow &s) {
        // The charges are marked before cancelling, so it is the cancel and not an empty choice
        // that keeps the form from printing.
        s.click("btnSelectAll");
        s.click("btnCancel");
    });
    run(driver);
    boxes.verify();
    // Put back before the first check that can leave the test, so later tests never call a handler
    // whose docs are gone.
    report::setPreviewHandler(previous);
    ASSERT_EQ(docs.size(), 1u) << "the cancelled choice printed nothing";
    // An element printed once per charge has several texts, so they are gathered in lists in the
    // order of the document.
    std::map<QString, QStringList> texts;
    for (const report::TextEntry &e : report::textEntries(docs.front()))
        texts[e.element] << e.text;
    EXPECT_EQ(texts["lblTitle"], QStringList{"State Bond Form"});
    EXPECT_EQ(texts["txtCounty"], QStringList{"IN THE LAKE COUNTY COURT"});
    EXPECT_EQ(texts["txtDefendant"], QStringList{"ADAMS, ANN"});
    EXPECT_EQ(texts["txtCaseNo"], QStringList{"CASE0001"});
    EXPECT_EQ(texts["txtCourtCaseNum"], QStringList{"24-CF-101"});
    EXPECT_EQ(texts["txtCourtDateTime"], QStringList{"2026-12-21 09:00"});
    EXPECT_EQ(texts["txtBondSetBy"], QStringList{"JUDGE: HON. RUTH LANE"});
    // fromUnits counts ten-thousandths: 17502500 is 1750.25. This is the case's own bond amount,
    // whichever charges were chosen.
    EXPECT_EQ(texts["txtBondAmount"], QStringList{db::Money::fromUnits(17502500).toCurrencyText()});
    EXPECT_EQ(texts["txtBondTypes"], QStringList{"Cash Only"});
    EXPECT_EQ(texts["txtBondPaidBy"], QStringList{"SURETY SAM Q"});
    EXPECT_EQ(texts["txtChargeNo"], (QStringList{"CHRG0001", "CHRG0003"}));
    EXPECT_EQ(texts["txtChargeBond"], (QStringList{db::Money::fromUnits(10000000).toCurrencyText(),
                                                   db::Money::fromUnits(2500000).toCurrencyText()}));
    // 1000 and 250 from the two chosen charges make 1250, or 12500000 units; the 500.25 of the
    // charge left out is not in it.
    EXPECT_EQ(texts["txtChargesTotal"], QStringList{db::Money::fromUnits(12500000).toCurrencyText()});
    EXPECT_EQ(texts["txtConditions"],
              QStringList{"[X] Not possess or consume any alcoholic beverages\n[X] Other : Curfew 9 PM"});
    EXPECT_EQ(texts["lblSignature2"], QStringList{"Surety / Bond Agent Signature"});
    // The form was started twice but is logged once, for the run that printed.
    EXPECT_EQ(auditRows("Case Reports, State Bond Form", etPrint), 1);
}

// The superior form has no court moment; the state form's "DEFAULT" prints the form's own text;
// an officer's bond names the label and its authority. A sealed case, for a user without the
// sealed right, prints none of its values: its number reads "Sealed", every other value of the
// case and its charges is left out, boxes included.
TEST_P(CaseBondTest, BondFormTexts) {
    // The case is sealed in both rows; what changes between them is the user's right. Each column
    // set here feeds an element in the table of values below, so a missing or leaked text can be
    // traced to its column.
    jail->execute("UPDATE TVXCASE SET BONDLEO = 1, BONDLEOAUTH = 'SGT. ROE', BONDLEOAMOUNT = 80, SEAL = 1, "
                  "COURTCASENUM = '24-CF-909', OBTS = 'OBTS-5', AGENCYNAME = 'CITY POLICE', BONDSURETY = 1, "
                  "BONDCONDOTHER = 1, BONDCONDCOMMENTS = 'Curfew' WHERE UNIQUEKEY = 'CK1'");
    charge(1, "80");
    ASSERT_NO_FATAL_FAILURE(hold());
    const QString amount = db::Money::fromUnits(800000).toCurrencyText();
    // The case's and its charges' values, as a user with the right sees them.
    const std::map<QString, QString> values{{"txtCaseNo", "CASE0001"},
                                            {"txtCourtCaseNum", "24-CF-909"},
                                            {"txtOBTS", "OBTS-5"},
                                            {"txtAgency", "CITY POLICE"},
                                            {"txtBondSetBy", "LEO: SGT. ROE"},
                                            {"txtBondAmount", amount},
                                            {"txtBondTypes", "None"},
                                            {"txtConditions", "[X] Other : Curfew"},
                                            {"chkSurety", "[X]"},
                                            {"chkPurge", "[ ]"},
                                            {"txtChargeNo", "CHRG0001"},
                                            {"txtStatute", "812.01"},
                                            {"txtDescription", "OFFENCE NUMBER 1"},
                                            {"txtChargeBond", amount},
                                            {"txtChargesTotal", amount}};
    // texts holds what is particular to the form or the right. For an element named there it takes
    // precedence over the common values.
    struct Row {
        TCaseBondForm form;
        const char *court;
        bool sealedRight;
        std::map<QString, QString> texts; // element: text; empty text: the element is absent
    };
    const std::vector<Row> rows{
        {TCaseBondForm::State,
         "DEFAULT",
         true,
         {{"txtCourtDateTime", kBondFormDefaultCourtText},
          {"lblSignature2", "Surety / Bond Agent Signature"}}},
        {TCaseBondForm::Superior,
         "",
         false,
         {{"txtCourtDateTime", ""}, {"txtCaseNo", "Sealed"}, {"lblSignature2", "Judge Signature"}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.sealedRight ? "with the sealed right" : "without the sealed right");
        // The right is set before the form is prepared, and a new form module is made for each
        // row, so neither texts nor rights carry over from the row before.
        setRight("TARVEX", "VIEW_SEALED", row.sealedRight ? "FA" : "XX");
        TdmCaseBondForms m;
        ASSERT_TRUE(m.Prepare(row.form, "Form", "CK1", row.court, "LAKE COUNTY", "CH1,"));
        std::map<QString, QString> shown;
        // Generates the document directly, without a preview. Keeping one text per element is
        // enough because the form has a single charge.
        for (const report::TextEntry &e : report::textEntries(report::generate(*m.rptBondForm)))
            shown[e.element] = e.text;
        for (const auto &[element, text] : row.texts)
            EXPECT_EQ(shown[element], text) << element.toStdString();
        for (const auto &[element, text] : values) {
            // Already checked above with its own text: without the right the case number reads
            // "Sealed", where the general rule would expect nothing.
            if (row.texts.count(element)) continue;
            // Looking up an element that was not printed gives an empty string, so a missing
            // element and an empty one both count as left out.
            EXPECT_EQ(shown[element], row.sealedRight ? text : QString()) << element.toStdString();
        }
        EXPECT_EQ(shown["txtDefendant"], "ADAMS, ANN") << "the booking's own values print";
        if (row.sealedRight) continue;
        // Searches every printed text, including elements the table does not name. The words are
        // fragments of the stored values, such as 909 from the court case number and 812 from the
        // statute, so a value printed in part or inside a longer text is found too.
        for (const auto &[element, text] : shown)
            for (const char *secret :
                 {"CASE0001", "909", "OBTS-5", "CITY", "ROE", "812", "OFFENCE", "Curfew"})
                EXPECT_FALSE(text.contains(QLatin1String(secret)))
                    << element.toStdString() << ": " << text.toStdString();
    }
    TdmCaseBondForms m;
    // A key that matches no case makes Prepare() return false, so there is no form to generate.
    EXPECT_FALSE(m.Prepare(TCaseBondForm::Superior, "Form", "NO-SUCH-CASE", "", "X", "CH1,"));
}

// Runs each test of the suite once per backend, with the backend in the test's name. This is why
// stored() evens out the value types and why the SQL in the tests has to be understood by each of
// them.
INSTANTIATE_TEST_SUITE_P(Backends, CaseBondTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
