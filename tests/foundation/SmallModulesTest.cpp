/*
 * Tests small modules of the jail application: facility choice, sealed-record rights, employee and
 * agency lists, the live-connection warning and the spell checker. The database tests insert rows
 * through plain connections, run a module against them and compare what it lists or returns, once
 * per backend. Windows and message boxes are answered by scripts, which have to be queued before
 * the call that shows them, because that call does not return until it is answered. The spelling
 * tests need no database; they keep learned words in a temporary folder and share static folder
 * settings that the fixture puts back.
 */
#include "SignInFixture.h"
#include "foundation/config/dtmJailCfg2.h"
#include "foundation/config/dtmSelectFacility.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/dtmJailEmpMast.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "foundation/signin/JailPermissionsReader.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "platform/spell/SpellChecker.h"
#include "platform/ui/Application.h"
#include "platform/ui/LookupDialog.h"
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QThread>

using namespace signin;

namespace {

// Records a harness complaint as a non-fatal failure, so the rest of the test body still runs and
// can report more.
void failNow(const QString &m) {
    ADD_FAILURE() << m.toStdString();
}

// Adds a JAIL connection and a message box script to the sign-in fixture. The connection is opened
// after the base set-up and released before the base tear-down, so it does not outlive what the
// base prepared.
class SmallModulesTest : public SignInFixture {
protected:
    void SetUp() override {
        SignInFixture::SetUp();
        jail = site->open("JAIL");
    }
    void TearDown() override {
        jail.reset();
        SignInFixture::TearDown();
    }
    // Adds one facility with a fresh key, so repeated calls cannot collide on UNIQUEKEY. The
    // values are bound, so a description made of blanks needs no special care.
    void facility(const QString &id, const QString &desc) {
        jail->execute("INSERT INTO CFGFACI (FACILITYID, FACILITYDESC, UNIQUEKEY) VALUES (:I, :D, :K)",
                      {{"I", id}, {"D", desc}, {"K", NewUniqueKey()}});
    }
    static ui::ModalDriver::Step chooseRow(int row) {
        // The row is captured by value because the step runs later, when the dialog is up and
        // chooseRow() has long returned.
        return [row](ui::ModalWindow &w) {
            EXPECT_EQ(w.title(), "Select A Facility");
            auto *grid = w.find<QTableView>("grdLookup");
            // An item view takes its mouse events on the viewport, and visualRect() gives viewport
            // coordinates, so the click has to be sent there and not to the grid itself. Rows
            // count from 0 in display order.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(row, 0)).center());
            w.click("btnOK");
        };
    }
    std::unique_ptr<db::Connection> jail;
    ui::ScriptedResponder boxes{failNow};
};

} // namespace

TEST_P(SmallModulesTest, FacilityChoice) {
    TdtmSelectFacility chooser;
    EXPECT_EQ(chooser.GetFacilityCount(), 0);
    facility("MAIN", "Main Jail");
    // Closed so that the next count cannot rest on rows read before the insert.
    chooser.tblCFGFACI->close();
    EXPECT_EQ(chooser.GetFacilityCount(), 1);

    // One facility: taken without a dialog when asked so; shown otherwise.
    chooser.ChooseFacility(true);
    EXPECT_EQ(chooser.FacilityCode, "MAIN");
    EXPECT_EQ(chooser.FacilityDesc, "Main Jail");
    // The table is closed after the choice. The later choices rely on fresh rows too, and the test
    // does not close the table for them.
    EXPECT_FALSE(chooser.tblCFGFACI->isActive());
    {
        ui::ModalDriver driver(failNow);
        driver.then("wwLkpSelectFaci", [](ui::ModalWindow &w) { w.click("btnCancel"); });
        chooser.ChooseFacility(false);
        driver.verify();
        // Cancelling clears the earlier choice of MAIN instead of keeping it.
        EXPECT_EQ(chooser.FacilityCode, "");
        EXPECT_EQ(chooser.FacilityDesc, "");
    }

    facility("WEST", "West Annex");
    // The grid now lists ANNX, MAIN, WEST, an order that sorting by id and by description both
    // give here. So row 2 is West Annex and row 0 the one with the blank description.
    facility("ANNX", "   ");
    {
        ui::ModalDriver driver(failNow);
        driver.then("wwLkpSelectFaci", chooseRow(2));
        // With three facilities the true argument no longer skips the dialog; it takes effect just
        // when there is a single one.
        chooser.ChooseFacility(true);
        driver.verify();
        EXPECT_EQ(chooser.FacilityCode, "WEST");
        EXPECT_EQ(chooser.FacilityDesc, "West Annex");
    }
    {
        // A row without a description is no choice: the list comes again until one is made.
        ui::ModalDriver driver(failNow);
        boxes.expect(ui::BoxIcon::Information, "A facility must be selected.");
        // Two steps serve one call: OK on the blank row brings the box and then the same dialog
        // again, and Cancel there ends the loop with both fields empty.
        driver.then("wwLkpSelectFaci", chooseRow(0)).then("wwLkpSelectFaci", [](ui::ModalWindow &w) {
            w.click("btnCancel");
        });
        chooser.ChooseFacility(true);
        driver.verify();
        EXPECT_EQ(chooser.FacilityCode, "");
        EXPECT_EQ(chooser.FacilityDesc, "");
    }
    boxes.verify();
}

TEST_P(SmallModulesTest, SealedRecordRightsNeedFullAccess) {
    EXPECT_FALSE(JailPermissionsReader::HasViewSealedFullAccess()); // no sign-in module
    // The call alone brings the sign-in module into being, which separates this case from the one
    // above; its result is not needed yet.
    module();
    EXPECT_FALSE(JailPermissionsReader::HasViewSealedFullAccess()); // nobody signed in
    // The two rights differ in level so that the readers can be told apart: LA on VIEW_SEALED must
    // not count as full access, while FA on SEAL must.
    setRight("JAIL", "TARVEX", "VIEW_SEALED", "LA");
    setRight("JAIL", "TARVEX", "SEAL", "FA");
    ui::ModalDriver driver(failNow);
    driver.then("frmLoginDialog", [](ui::ModalWindow &w) {
        w.setText("edtUserName", kUser);
        w.setText("edtPassword", kPassword);
        w.click("btnLogin");
    });
    // A fatal check, because with nobody signed in the view right would be refused for the wrong
    // reason, as it was above.
    ASSERT_EQ(module().Login("Jail Management", true), kUser);
    driver.verify();
    EXPECT_FALSE(JailPermissionsReader::HasViewSealedFullAccess());
    EXPECT_TRUE(JailPermissionsReader::HasSetSealedFullAccess());
}

TEST_P(SmallModulesTest, EmployeesAndAgencies) {
    // HIDDEN and ENGINE 12 each trip one filter of the list. The employee kPerNo is not inserted
    // here and comes from the fixture. The rows go in before the module is built, since the loop
    // below reads tblEmpMast without opening it.
    em->execute("INSERT INTO EmpMast (PERNO, LNAME, FNAME, NAME, HIDE, ISAPPARATUS, UNIQUEKEY) VALUES "
                "('0200', 'ADAMS', 'AMY', 'ADAMS, AMY', 0, 0, 'EMP0200000000000000001'), "
                "('0300', 'HIDDEN', 'HAL', 'HIDDEN, HAL', 1, 0, 'EMP0300000000000000001'), "
                "('E12', 'ENGINE', '12', 'ENGINE 12', 0, 1, 'EMPE12000000000000001')");
    TdtmJailEmpMast emp;
    QStringList listed;
    for (emp.tblEmpMast->first(); !emp.tblEmpMast->eof(); emp.tblEmpMast->next())
        listed << emp.tblEmpMast->fieldByName("PERNO")->asString();
    EXPECT_EQ(listed, QStringList({"0200", kPerNo})); // by last name; hidden and apparatus rows left out
    // The key lookup finds the hidden employee that the list leaves out, and an unknown number
    // gives an empty text, not an error.
    EXPECT_EQ(emp.GetEmployeeUniqueKey("0300"), "EMP0300000000000000001");
    EXPECT_EQ(emp.GetEmployeeUniqueKey("9999"), "");
    // The lookup closes its query again, even after a number without a match.
    EXPECT_FALSE(emp.qryEmpMast_Select->isActive());

    // Two complete agencies and two incomplete ones, one with an empty abbreviation and one with a
    // NULL name.
    cfg->execute("INSERT INTO CFGAGNCY (ORG_ABBREV, ORG, UNIQUEKEY) VALUES ('ZPD', 'Zeta Police', "
                 "'AGZ0000000000000000001'), "
                 "('ACSO', 'Alpha County', 'AGA0000000000000000001'), ('', 'No Abbreviation', "
                 "'AGN0000000000000000001'), "
                 "('NON', NULL, 'AGN0000000000000000002')");
    TdtmJailCfg2 agencies;
    agencies.qryCfgAgncy_Select->open();
    QStringList names;
    for (agencies.qryCfgAgncy_Select->first(); !agencies.qryCfgAgncy_Select->eof();
         agencies.qryCfgAgncy_Select->next())
        names << agencies.qryCfgAgncy_Select->fieldByName("Org_Abbrev")->asString();
    // By name (where a missing name sorts differs between the backends).
    EXPECT_TRUE(names.removeOne("NON"));
    EXPECT_EQ(names, QStringList({"ACSO", "", "ZPD"}));
    // The empty abbreviation and the NULL name make 2. Incomplete rows are counted but still
    // listed.
    EXPECT_EQ(agencies.InvalidRecordCount(), 2);
}

TEST_P(SmallModulesTest, AModuleSavedWithLiveConnectionsWarnsOnTheFirstScroll) {
    // These rows give the case and agency queries a record to land on when they open; the employee
    // query finds kPerNo.
    jail->execute("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, UNIQUEKEY) VALUES ('B1', 'CASE0001', 1, "
                  "'CASE000000000000000001')");
    cfg->execute("INSERT INTO CFGAGNCY (ORG_ABBREV, ORG, UNIQUEKEY) VALUES ('ZPD', 'Zeta Police', "
                 "'AGZ0000000000000000001')");
    TdtmJailEmpMast emp;
    TdtmJailCfg2 agencies;
    TdtmJailGetNextNumber numbers;
    const QString text = "You build the Application with the DB connected, please close \r\nand rebuild with "
                         "DB disconnected !!";
    // Points into the modules declared above, which outlive the list. An empty param means that
    // the query is opened without setting one.
    struct Case {
        bool *flag;
        db::DataSet *dataSet;
        QString param, value, shown;
    };
    const QList<Case> cases{
        {&emp.xbBuiltWithDBConnected, emp.qryEmpMast_Select, "PerNo", kPerNo, text},
        {&agencies.xbBuiltWithDBConnected, agencies.qryCfgAgncy_Select, {}, {}, "dmJailCfgs:  " + text},
        {&numbers.xbBuiltWithDBConnected, numbers.Query(TvxNumberKind::Case), "BookNo", "B1", text},
    };
    for (const Case &c : cases) {
        if (!c.param.isEmpty()) c.dataSet->setParam(c.param, c.value);
        c.dataSet->open(); // a correct build: nothing shown
        c.dataSet->close();
        EXPECT_FALSE(ui::applicationTerminated());
        *c.flag = true;
        // The same query is opened again with only the flag changed, so the warning and the
        // termination can be traced to the flag.
        boxes.expect(ui::BoxIcon::Warning, c.shown);
        c.dataSet->open();
        c.dataSet->close();
        boxes.verify();
        EXPECT_TRUE(ui::applicationTerminated());
        // The termination mark belongs to the whole application. Left set, it would fail the
        // EXPECT_FALSE of the next case.
        ui::resetApplicationTerminated();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SmallModulesTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

// ---------------------------------------------------------------------------------------------
// spelling

namespace {

// Points the learned words at a temporary folder. Both folder settings are static in
// TdtmSpellCheck and would carry over into later tests, so TearDown sets them again.
class SpellCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no words are written when
        // the temporary folder could not be made.
        ASSERT_TRUE(home.isValid());
        TdtmSpellCheck::SetUserConfigFolder(home.path() + "/config");
    }
    void TearDown() override {
        TdtmSpellCheck::SetUserConfigFolder(QString());
        TdtmSpellCheck::SetDictionaryFolders(
            {"/usr/share/hunspell", "/usr/share/myspell/dicts", "/usr/share/myspell"});
    }
    QTemporaryDir home;
};

// The ranges of the block drawn with the spelling underline.
QStringList underlined(QPlainTextEdit &edit) {
    QStringList out;
    // Reads the first block alone, so a text under test must not contain a line break. The marks
    // are looked up in the layout's formats, which lie over the text and are not part of the
    // document's own formatting.
    const QTextBlock b = edit.document()->firstBlock();
    for (const QTextLayout::FormatRange &r : b.layout()->formats())
        if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            out << b.text().mid(r.start, r.length);
    return out;
}

} // namespace

TEST_F(SpellCheckTest, LiveSpellingWithTheUsersLearnedWords) {
    if (!QFileInfo::exists("/usr/share/hunspell/en_US.dic"))
        GTEST_SKIP() << "hunspell-en-us is not installed";
    TdtmSpellCheck checker;
    QPlainTextEdit memo;
    memo.setPlainText("Inmate was transfered to Kelvorn County");
    checker.InitializeSpellChecker("o'Brien/../Admin", &memo);
    ASSERT_TRUE(checker.IsActive());
    // The learned words stay in the user's folder, under a name of safe characters.
    EXPECT_EQ(QFileInfo(checker.LearnedWordsFile()).fileName(), "o_Brien____Admin_sp.adl");
    EXPECT_EQ(QFileInfo(checker.LearnedWordsFile()).absolutePath(),
              QDir(home.path() + "/config").absolutePath());

    // Gives the live check its turn in the event loop before the marks are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(underlined(memo), QStringList({"transfered", "Kelvorn"}));
    EXPECT_TRUE(checker.AddictAutoLiveSpell->dictionary()->suggestions("transfered").contains("transferred"));
    // The result is the number of unknown words, and the first of them is left selected in the
    // memo.
    EXPECT_EQ(checker.CheckWinControl(&memo), 2);
    EXPECT_EQ(memo.textCursor().selectedText(), "transfered");

    ASSERT_TRUE(checker.AddictAutoLiveSpell->dictionary()->add("Kelvorn"));
    // The learned words are the officer's alone, even when the file was readable before.
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_FALSE(QFileInfo(checker.LearnedWordsFile()).permissions() & others);
    // Opens the file to group and others by hand; the next add() has to take these rights away
    // again.
    QFile::setPermissions(checker.LearnedWordsFile(), QFileInfo(checker.LearnedWordsFile()).permissions() |
                                                          QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ASSERT_TRUE(checker.AddictAutoLiveSpell->dictionary()->add("Zorvane"));
    EXPECT_FALSE(QFileInfo(checker.LearnedWordsFile()).permissions() & others);
    EXPECT_EQ(checker.CheckWinControl(&memo), 1);
    // No events are processed in between: the mark under Kelvorn is already gone when
    // CheckWinControl() returns.
    EXPECT_EQ(underlined(memo), QStringList({"transfered"}));

    // Another run of the same user knows the word; another user does not.
    TdtmSpellCheck again;
    QPlainTextEdit other;
    other.setPlainText("Kelvorn");
    // The same raw user name leads to the same file, so the word learned above is known here.
    again.InitializeSpellChecker("o'Brien/../Admin", &other);
    EXPECT_EQ(again.CheckWinControl(&other), 0);
    TdtmSpellCheck stranger;
    stranger.InitializeSpellChecker("JSMITH", &other);
    EXPECT_EQ(stranger.CheckWinControl(&other), 1);
}

TEST_F(SpellCheckTest, TheSignInsUserHoldsForTheFirstEditorChecked) {
    if (!QFileInfo::exists("/usr/share/hunspell/en_US.dic"))
        GTEST_SKIP() << "hunspell-en-us is not installed";
    {
        // Stores Kelvorn for JDOE and ends with the scope, so the checkers below have to get the
        // word from the file.
        TdtmSpellCheck learn;
        QPlainTextEdit memo;
        learn.InitializeSpellChecker("JDOE", &memo);
        ASSERT_TRUE(learn.AddictAutoLiveSpell->dictionary()->add("Kelvorn"));
    }
    // The sign-in names the user without an editor; the check of a memo later uses that user's
    // learned words.
    TdtmSpellCheck checker;
    checker.InitializeSpellChecker("JSMITH", nullptr);
    // The dictionary loads by itself after the sign-in, before any editor asks for it.
    QElapsedTimer waited;
    waited.start();
    // Sleeps without running the event loop, so the loading must not depend on events of this
    // thread. After ten seconds the loop gives up and the check below fails instead of the test
    // hanging.
    while (!checker.IsActive() && waited.elapsed() < 10000)
        QThread::msleep(5);
    EXPECT_TRUE(checker.IsActive());
    // The user changes after a dictionary was loaded for JSMITH. If the words of JSMITH stayed in
    // use, Kelvorn would count as well and the check would give 2.
    checker.InitializeSpellChecker("JDOE", nullptr);
    QPlainTextEdit memo;
    memo.setPlainText("Kelvorn transfered");
    EXPECT_EQ(checker.CheckWinControl(&memo), 1);
    EXPECT_EQ(QFileInfo(checker.LearnedWordsFile()).fileName(), "JDOE_sp.adl");
    EXPECT_EQ(memo.textCursor().selectedText(), "transfered");

    // Checked straight after the sign-in, the loaded dictionary still has the user's words.
    TdtmSpellCheck direct;
    direct.InitializeSpellChecker("JDOE", nullptr);
    waited.restart();
    while (!direct.IsActive() && waited.elapsed() < 10000)
        QThread::msleep(5);
    EXPECT_EQ(direct.CheckWinControl(&memo), 1);
}

TEST_F(SpellCheckTest, WithoutTheDictionarySpellingStaysOff) {
    // A folder that does not exist stands for a workstation without dictionaries.
    TdtmSpellCheck::SetDictionaryFolders({home.path() + "/none"});
    TdtmSpellCheck checker;
    QPlainTextEdit memo;
    memo.setPlainText("transfered");
    checker.InitializeSpellChecker("JDOE", &memo);
    EXPECT_FALSE(checker.IsActive());
    EXPECT_EQ(checker.AddictAutoLiveSpell->control(), nullptr);
    // -1 means that nothing was checked, as distinct from 0 for a text without unknown words.
    EXPECT_EQ(checker.CheckWinControl(&memo), -1);
    // Without this turn of the event loop, missing marks would prove nothing, as they would not
    // have been drawn yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(underlined(memo).isEmpty());
    // With spelling off, not even the folder for learned words is created.
    EXPECT_FALSE(QDir(home.path() + "/config").exists());
}

TEST(SpellWords, WordsOfAText) {
    QStringList words;
    // Apostrophes stay inside a word but are dropped around it, a hyphen splits, and digits are no
    // part of a word, so "cell-B12" gives "cell" and "B". A single letter counts as a word.
    for (const spell::WordSpan &w : spell::wordsOf("O'Neil's cell-B12, 'quoted' x"))
        words << w.word;
    EXPECT_EQ(words, QStringList({"O'Neil's", "cell", "B", "quoted", "x"}));
}
