// The disciplinary reports of an event: the list's rules and audit rows, the report editor, and the
// report numbers that the database gives, also to two workstations adding at once.
#include "SharedIniRows.h"
#include "SiteFixture.h"
#include "app/Startup.h"
#include "booking/EventRecords.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/TransLog.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "incidents/frmTvxDISPLN.h"
#include "incidents/frmTvxDISPLNedit.h"
#include "platform/db/Connection.h"
#include "platform/db/Formats.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/LookupCombo.h"
#include "reports/frmJailForms.h"
#include "support/ChildWorkstation.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <functional>
#include <iostream>

namespace {

const QString kQuestion3 = QStringLiteral("Was the hearing held within five working days?");

// The program signed in on a test site with booking B1 and its event EVN0001; printouts are kept
// in `docs` instead of being previewed.
class DisciplinaryTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        addUser(tvxtest::kUser, true);
        jail = site->open("JAIL");
        jail->execute(
            "INSERT INTO CFGFACI (FACILITYID, FACILITYDESC, UNIQUEKEY) VALUES ('MAIN', 'Main Jail', "
            "'FACIMAIN')");
        // Booked two hours ago: the main window lists it at once.
        const QDateTime booked = QDateTime::currentDateTime().addSecs(-7200);
        jail->execute(
            "INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, MNAME, FACICODE, FACILITY, "
            "CELLNO, NAMERELEAS, CHECKEDIN, BOOKDATE, BOOKTIME, BOOKTIMESTAMP) VALUES ('B1', 'KB1', 'MB1', "
            "'ADAMS', 'ANN', 'LEE', 'MAIN', 'Main Jail', 'A-101', 0, 1, :BD, :BT, :TS)",
            {{"BD", QDateTime(booked.date(), QTime(0, 0))},
             {"BT", QDateTime(QDate(1899, 12, 30), booked.time())},
             {"TS", booked}});
        jail->execute("INSERT INTO TVXEVENT (BOOKNO, EVENTNO, EVENTINT, KORVID, UNIQUEKEY) VALUES "
                      "('B1', 'EVN0001', 1, 'MB1', 'KE1')");
        for (const char *charge :
             {"'R-7', 'FIGHTING', '10 DAYS', 'KCHARGE1'", "'R-9', 'CONTRABAND', '5 DAYS', 'KCHARGE2'"})
            jail->execute(QStringLiteral(
                              "INSERT INTO CFGINCHG (CHARGECODE, CHARGEDESC, PENALTY, UniqueKey) VALUES (%1)")
                              .arg(QLatin1String(charge)));
        auto cfg = site->open("CFG");
        tvxtest::StoreSetting(*cfg, "JailIncident", "DisciplinaryCheckListQuestion3", kQuestion3);
        auto emp = site->open("EMPMAST");
        emp->execute("INSERT INTO EMPMAST (PERNO, LNAME, FNAME, NAME, HIDE, ISAPPARATUS, UNIQUEKEY) VALUES "
                     "('0700', 'ROSS', 'KIM', 'ROSS, KIM', 0, 0, 'EMPDISCIPLINE000000001')");
        previous = report::setPreviewHandler(
            [this](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
        // Any box a test does not script is a failure that names it.
        boxes = std::make_unique<ui::ScriptedResponder>();
    }
    void TearDown() override {
        // The printable forms are kept between prints, over this test's booking module.
        delete std::exchange(frmJailForms, nullptr);
        report::setPreviewHandler(previous);
        TdtmTarvex::SetClock(nullptr);
        if (startup) startup->FreeAll();
        startup.reset();
        ui::resetApplicationTerminated();
        jail.reset();
        boxes.reset();
        SiteFixture::TearDown();
    }

    // The texts of an element of the last printout, in print order.
    QStringList texts(const QString &element) const {
        QStringList out;
        if (docs.empty()) return out;
        for (const report::TextEntry &e : report::textEntries(docs.back()))
            if (e.element == element) out << e.text;
        return out;
    }

    // Signed in with the booking and its event current, as the event record holds them.
    void openEvent() {
        {
            ui::ModalDriver driver;
            driver.then("frmLoginDialog", tvxtest::signInStep());
            startup = std::make_unique<TProgramStartup>();
            ASSERT_EQ(startup->Start(), TProgramStartup::Outcome::Ready);
            driver.verify();
        }
        TdtmTarvex *t = dtmTarvex;
        t->xsTvxNO = "B1";
        t->xsTvxMNINO = "MB1";
        t->xsInmateFullName = "ADAMS ANN";
        TKvxMSQuery *b = t->tblTarvex;
        b->close();
        b->setParam("BOOKNO", "B1");
        b->setParam("UNIQUEKEY", "KB1");
        b->open();
        t->xsJailTableInUse = b;
        t->xbIsRelease = false;
        t->xbViewMode = false;
        t->xsTvxAccessLevel = "FA";
        t->xsTvxINSIDAccessLevel = "FA";
        ReopenWithParam(t->qryEvent, "BookNo", "B1");
        ReopenWithParam(t->qryTvxDispln, "BookNo;EventNo", QVariantList{"B1", "EVN0001"});
    }

    void storeReport(const QString &number, const QString &key) {
        jail->execute(
            "INSERT INTO TVXDISPLN (BOOKNO, EVENTNO, DISPLNNO, MNINO, INMATE_NAME, UNIQUEKEY) VALUES "
            "('B1', 'EVN0001', :N, 'MB1', 'ADAMS, ANN LEE', :K)",
            {{"N", number}, {"K", key}});
    }

    // The audit rows of a note: keys 1 to 3 and the event.
    QList<QVariantList> audits(const QString &note) {
        return jail->rows("SELECT KEY1, KEY2, KEY3, EVENT, EVENT_TABLE FROM JailTransLog WHERE NOTE2 = :N",
                          {{"N", note}});
    }

    QVariant stored(const QString &column, const QString &number) {
        return jail->scalar(QStringLiteral("SELECT %1 FROM TVXDISPLN WHERE DISPLNNO = :N").arg(column),
                            {{"N", number}});
    }

    std::unique_ptr<ui::ScriptedResponder> boxes;
    std::unique_ptr<db::Connection> jail;
    std::unique_ptr<TProgramStartup> startup;
    std::vector<report::Document> docs;
    report::PreviewHandler previous;
};

// The buttons that change or print reports need full rights to both modules on a current booking
// opened for changes; viewing and closing are always there.
TEST_P(DisciplinaryTest, ChangesNeedFullRightsOnAnOpenCurrentBooking) {
    openEvent();
    const struct {
        const char *insid, *booking;
        bool released, viewOnly, changes;
    } cases[] = {{"FA", "FA", false, false, true},  {"FA ", " fa", false, false, true},
                 {"RO", "FA", false, false, false}, {"FA", "RO", false, false, false},
                 {"FA", "FA", true, false, false},  {"FA", "FA", false, true, false},
                 {"", "FA", false, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.insid) + "/" + c.booking + (c.released ? " released" : "") +
                     (c.viewOnly ? " view only" : ""));
        TdtmTarvex *t = dtmTarvex;
        t->xsTvxINSIDAccessLevel = c.insid;
        t->xsTvxAccessLevel = c.booking;
        t->xbIsRelease = c.released;
        t->xbViewMode = c.viewOnly;
        TfrmTvxDISPLN w;
        w.show();
        for (QPushButton *b : {w.btnAdd, w.btnDelete, w.bbPrintReport, w.bbPrintBlankForm})
            EXPECT_EQ(b->isEnabled(), c.changes) << b->objectName().toStdString();
        EXPECT_TRUE(w.btnEdit->isEnabled());
        EXPECT_TRUE(w.btnClose->isEnabled());
        EXPECT_EQ(w.windowTitle(), "Disciplinary Reports For [ADAMS, ANN LEE]");
        w.close();
    }
}

// A new report is stored at once with the inmate, the event and the current date and time as
// values; the editor opens on it with the site's items 3 and 6; the add is audited afterwards.
TEST_P(DisciplinaryTest, AddStoresTheReportWithItsNumberDateAndTime) {
    TdtmTarvex::SetClock([] { return QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26)); });
    openEvent();
    TfrmTvxDISPLN w;
    w.show();
    QString caption, item3, item6, shownNumber;
    ui::ModalDriver driver;
    driver.then("frmTvxDISPLNedit", [&](ui::ModalWindow &e) {
        caption = e.title();
        item3 = e.find<QLabel>("lblQuestion3")->text();
        item6 = e.find<QLabel>("lblQuestion6")->text();
        shownNumber = e.find<QLineEdit>("dbedtDISPLNNO")->text();
        e.find<QAction>("SaveAndExit1")->trigger();
    });
    w.btnAdd->click();
    driver.verify();

    const auto rows = jail->rows("SELECT DISPLNNO, INMATE_NAME, MNINO, CELLNO, EVENTNO, LINKEVENT_UNIQUEKEY, "
                                 "INCIDENT_DATE, INCIDENT_TIME, MEMBER_COMM_INVOLVED, INMATE_PRESENT_NA "
                                 "FROM TVXDISPLN");
    ASSERT_EQ(rows.size(), 1);
    const QVariantList &r = rows[0];
    const QString number = r[0].toString();
    EXPECT_TRUE(QRegularExpression("^DR\\d{8}$").match(number).hasMatch()) << number.toStdString();
    EXPECT_EQ(shownNumber, number);
    EXPECT_EQ(r[1].toString(), "ADAMS, ANN LEE");
    EXPECT_EQ(r[2].toString(), "MB1");
    EXPECT_EQ(r[3].toString(), "A-101");
    EXPECT_EQ(r[4].toString(), "EVN0001");
    EXPECT_EQ(r[5].toString(), "KE1");
    // Values, not texts in the workstation's format.
    EXPECT_EQ(r[6].toDateTime(), QDateTime(QDate(2026, 3, 14), QTime(0, 0)));
    EXPECT_EQ(r[7].toDateTime().time(), QTime(15, 9, 26));
    EXPECT_FALSE(r[8].toBool());
    EXPECT_FALSE(r[9].isNull());
    EXPECT_EQ(caption, "Disciplinary Report # [" + number + "] / Inmate: [ADAMS ANN] Book No # [B1 ]");
    EXPECT_EQ(item3, "3.        " + kQuestion3);
    EXPECT_EQ(item6, "6.        "); // no site text
    const auto added = audits("Add Disciplinary Record");
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0][0].toString(), "B1");
    EXPECT_EQ(added[0][1].toString(), "MB1");
    EXPECT_EQ(added[0][2].toString(), number);
    EXPECT_EQ(added[0][3].toInt(), int(etAdd));
    EXPECT_EQ(added[0][4].toString(), "TVXDISPLN");
    // The list shows it by its incident date and time.
    EXPECT_EQ(w.dbgDispln->model()->rowCount(), 1);
    w.close();
}

// An empty list: viewing and deleting say so and open nothing; deleting asks first and goes with
// its audit row.
TEST_P(DisciplinaryTest, ViewAndDeleteOnTheList) {
    openEvent();
    {
        TfrmTvxDISPLN w;
        w.show();
        ui::ScriptedResponder boxes;
        boxes.expect("There are no reports to view.");
        boxes.expect("There are no reports to delete.");
        w.btnEditClick();
        w.btnDeleteClick();
        boxes.verify();
        EXPECT_TRUE(audits("View Disciplinary Record").isEmpty());
        w.close();
    }
    storeReport("DR00000041", "KDISCIPLINE41");
    storeReport("DR00000042", "KDISCIPLINE42");
    ReopenWithParam(dtmTarvex->qryTvxDispln, "BookNo;EventNo", QVariantList{"B1", "EVN0001"});
    TfrmTvxDISPLN w;
    w.show();
    dtmTarvex->qryTvxDispln->last();
    {
        ui::ModalDriver driver;
        driver.then("frmTvxDISPLNedit", [](ui::ModalWindow &e) { e.find<QAction>("EXIT1")->trigger(); });
        w.btnEditClick();
        driver.verify();
    }
    auto viewed = audits("View Disciplinary Record");
    ASSERT_EQ(viewed.size(), 1);
    EXPECT_EQ(viewed[0][2].toString(), "DR00000042");
    {
        ui::ScriptedResponder boxes;
        boxes.expect("Delete selected record? Are you sure?", ui::No);
        w.btnDeleteClick();
        boxes.verify();
    }
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM TVXDISPLN").toInt(), 2);
    EXPECT_TRUE(audits("Delete Disciplinary Record").isEmpty());
    {
        ui::ScriptedResponder boxes;
        boxes.expect("Delete selected record? Are you sure?", ui::Yes);
        w.btnDeleteClick();
        boxes.verify();
    }
    EXPECT_EQ(jail->scalar("SELECT DISPLNNO FROM TVXDISPLN").toString(), "DR00000041");
    const auto deleted = audits("Delete Disciplinary Record");
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted[0][2].toString(), "DR00000042");
    EXPECT_EQ(deleted[0][3].toInt(), int(etDelete));
    w.close();
}

// Printing from the list: the filled report of the current row with its audit keys, the blank form
// without keys; both with the site's item texts.
TEST_P(DisciplinaryTest, ListPrintsTheFilledAndTheBlankForm) {
    storeReport("DR00000007", "KDISCIPLINE07");
    jail->execute("UPDATE TVXDISPLN SET RULE_CHARGE = 'FIGHTING', MEMBER_COMM_INVOLVED_NO = 1");
    openEvent();
    TfrmTvxDISPLN w;
    w.show();
    w.bbPrintReportClick();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("txtRULE_CHARGE").value(0), "FIGHTING");
    EXPECT_EQ(texts("chkMEMBER_COMM_INVOLVED_NO").value(0), "[X]");
    EXPECT_EQ(texts("lblDisciplinaryQuestion3").value(0), "3.       " + kQuestion3);
    const auto printed = audits("Print Disciplinary Report");
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0][2].toString(), "DR00000007");
    w.bbPrintBlankFormClick();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(texts("lblDisciplinaryQuestion3Blank").value(0), "3.       " + kQuestion3);
    const auto blank = audits("Print Blank Disciplinary Report");
    ASSERT_EQ(blank.size(), 1);
    EXPECT_TRUE(blank[0][0].toString().isEmpty());
    EXPECT_TRUE(blank[0][2].toString().isEmpty());
    w.close();
}

// The editor on a stored report: what its menu saves and audits, the charge and officer pickers,
// and independent Yes and No boxes.
class DisciplinaryEditorTest : public DisciplinaryTest {
protected:
    void SetUp() override {
        DisciplinaryTest::SetUp();
        storeReport("DR00000005", "KDISCIPLINE05");
        openEvent();
        editor = std::make_unique<TfrmTvxDISPLNedit>();
        editor->sQuestion3 = kQuestion3;
        editor->show();
    }
    void TearDown() override {
        if (editor && dtmTarvex->qryTvxDispln->isEditing()) dtmTarvex->qryTvxDispln->cancel();
        editor.reset();
        DisciplinaryTest::TearDown();
    }
    QPlainTextEdit *memo(const char *column) {
        return qobject_cast<QPlainTextEdit *>(editor->Control(column));
    }
    void type(const char *column, const QString &text) {
        QPlainTextEdit *m = memo(column);
        m->setFocus();
        QTest::keyClicks(m, text);
    }
    std::unique_ptr<TfrmTvxDISPLNedit> editor;
};

TEST_P(DisciplinaryEditorTest, SaveSoFarSavesOnlyChangesAndAuditsThem) {
    editor->SAVESOFAR1->trigger();
    EXPECT_TRUE(audits("Save So Far (Disciplinary Report)").isEmpty());
    type("STMT_OF_FACTS", "Struck cellmate");
    ASSERT_TRUE(dtmTarvex->qryTvxDispln->isEditing());
    editor->SAVESOFAR1->trigger();
    EXPECT_FALSE(dtmTarvex->qryTvxDispln->isEditing());
    EXPECT_EQ(stored("STMT_OF_FACTS", "DR00000005").toString(), "Struck cellmate");
    const auto saved = audits("Save So Far (Disciplinary Report)");
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0][0].toString(), "B1");
    EXPECT_EQ(saved[0][1].toString(), "EVN0001");
    EXPECT_EQ(saved[0][2].toString(), "DR00000005");
    EXPECT_EQ(saved[0][3].toInt(), int(etUpdate));
}

// Printing the completed form stores the screen first, even when nothing was typed.
TEST_P(DisciplinaryEditorTest, PrintCompletedFormStoresTheScreenFirst) {
    editor->PRINTCOMPLETEDFORM1->trigger();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("txtHdrINMATE_NAME").value(0), "ADAMS, ANN LEE");
    EXPECT_EQ(audits("Print Completed Form (Disciplinary Report)").size(), 1);
    type("OTHER_FACTS", "Weapon found");
    editor->PRINTCOMPLETEDFORM1->trigger();
    EXPECT_EQ(stored("OTHER_FACTS", "DR00000005").toString(), "Weapon found");
    EXPECT_EQ(texts("memOTHER_FACTS").value(0), "Weapon found");
    editor->PRINTBLANKFORM1->trigger();
    EXPECT_EQ(docs.size(), 3u);
    EXPECT_EQ(audits("Print Blank Form (Disciplinary Report)").size(), 1);
}

TEST_P(DisciplinaryEditorTest, ChargeAndReportingOfficerFillTheirColumns) {
    {
        ui::ModalDriver driver;
        driver.then("dlgInstitutionalCharges", [](ui::ModalWindow &d) {
            d.setText("edtSearch", "R-9");
            d.click("btnOK");
        });
        editor->BitBtn1->click();
        driver.verify();
    }
    db::DataSet *r = dtmTarvex->qryTvxDispln;
    EXPECT_EQ(r->fieldByName("RULE_NUM")->asString(), "R-9");
    EXPECT_EQ(r->fieldByName("RULE_CHARGE")->asString(), "CONTRABAND");
    EXPECT_EQ(qobject_cast<QLineEdit *>(editor->Control("RULE_CHARGE"))->text(), "CONTRABAND");

    ui::LookupCombo *officer = editor->dbedtReportedBy;
    officer->setCurrentIndex(officer->findText("ROSS, KIM"));
    emit officer->activated(officer->currentIndex());
    EXPECT_EQ(r->fieldByName("REPT_BY")->asString(), "ROSS, KIM");
    EXPECT_EQ(r->fieldByName("REPT_BY_PERNO")->asString(), "0700");
    // Delete clears the officer and his number.
    QTest::keyClick(officer, Qt::Key_Delete);
    EXPECT_TRUE(r->fieldByName("REPT_BY")->isNull());
    EXPECT_TRUE(r->fieldByName("REPT_BY_PERNO")->isNull());
    EXPECT_EQ(officer->currentIndex(), -1);

    // Yes and No of one item are two columns, both stored when both are ticked.
    qobject_cast<QCheckBox *>(editor->Control("ONECHARGE_PERRPT"))->click();
    qobject_cast<QCheckBox *>(editor->Control("ONECHARGE_PERRPT_NO"))->click();
    editor->SaveAndExit1->trigger();
    EXPECT_TRUE(stored("ONECHARGE_PERRPT", "DR00000005").toBool());
    EXPECT_TRUE(stored("ONECHARGE_PERRPT_NO", "DR00000005").toBool());
    EXPECT_EQ(stored("RULE_NUM", "DR00000005").toString(), "R-9");
    EXPECT_EQ(audits("Save and Exit (Disciplinary Report)").size(), 1);
}

// The close box with changes pending asks: Cancel keeps the window, No drops them, Yes saves them.
TEST_P(DisciplinaryEditorTest, CloseBoxAsksToSave) {
    const struct {
        int answer;
        bool stays;
        const char *stored;
        const char *note;
    } cases[] = {{ui::Cancel, true, "", nullptr},
                 {ui::No, false, "", "Cancel (Disciplinary Report)"},
                 {ui::Yes, false, "Pleaded not guilty", "Save and Exit (Disciplinary Report)"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        if (!editor->isVisible()) editor->show();
        if (memo("INMATE_STATEMENT")->toPlainText().isEmpty()) type("INMATE_STATEMENT", "Pleaded not guilty");
        ui::ScriptedResponder boxes;
        boxes.expect("Do you want to save the changes to this disciplinary report?", c.answer);
        editor->close();
        boxes.verify();
        EXPECT_EQ(editor->isVisible(), c.stays);
        EXPECT_EQ(dtmTarvex->qryTvxDispln->isEditing(), c.stays);
        EXPECT_EQ(stored("INMATE_STATEMENT", "DR00000005").toString(), c.stored);
        if (c.note) {
            EXPECT_EQ(audits(c.note).size(), 1) << c.note;
        }
    }
    // Nothing pending: it closes without asking.
    editor->show();
    ui::ScriptedResponder none;
    editor->close();
    none.verify();
    EXPECT_FALSE(editor->isVisible());
}

// A date typed into the report is taken by every way of saving it: Save so Far and Save and Exit
// on the menu bar, Print Completed Form from the Print menu, and Escape answered Yes. A whole date
// is stored; one typed in part is refused with why, the window stays open and nothing of it is
// stored or audited.
TEST_P(DisciplinaryEditorTest, ADateTypedIsTakenByEveryWayOfSaving) {
    QApplication::setActiveWindow(editor.get());
    auto *served = qobject_cast<ui::DateTimeEdit *>(editor->Control("SERV_DATE"));
    ASSERT_NE(served, nullptr);
    QMenuBar *bar = editor->mnuMain;
    auto clickBar = [bar](QAction *a) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(a).center());
    };
    const struct {
        const char *how;
        std::function<void()> save;
        bool closes;
        const char *question; // asked before a whole date is saved, answered Yes
        QString note;
    } ways[] = {
        {"Save so Far", [&] { clickBar(editor->SAVESOFAR1); }, false, nullptr,
         "Save So Far (Disciplinary Report)"},
        {"Save and Exit", [&] { clickBar(editor->SaveAndExit1); }, true, nullptr,
         "Save and Exit (Disciplinary Report)"},
        {"Print Completed Form",
         [&] {
             auto *print = editor->findChild<QMenu *>("PRINT1");
             clickBar(print->menuAction());
             QTRY_VERIFY(print->isVisible());
             QTest::mouseClick(print, Qt::LeftButton, {},
                               print->actionGeometry(editor->PRINTCOMPLETEDFORM1).center());
             QTRY_VERIFY(!print->isVisible());
         },
         false, nullptr, "Print Completed Form (Disciplinary Report)"},
        {"Escape", [&] { QTest::keyClick(served, Qt::Key_Escape); }, true,
         "Do you want to save the changes to this disciplinary report?",
         "Save and Exit (Disciplinary Report)"},
    };
    const QString partWhy = db::readDateTimeEntry("12/1", "ddddd").refusal;
    ASSERT_FALSE(partWhy.isEmpty());
    int day = 10;
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        if (!editor->isVisible()) editor->show();
        QApplication::setActiveWindow(editor.get());
        const QVariant before = stored("SERV_DATE", "DR00000005");
        const QString shown = served->text();
        const int notes = int(audits(way.note).size());

        served->setFocus(Qt::TabFocusReason);
        QTest::keyClick(served, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(served, "12/1");
        {
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Warning, partWhy);
            way.save();
            QCoreApplication::processEvents();
            boxes.verify();
        }
        EXPECT_TRUE(editor->isVisible());
        EXPECT_FALSE(served->isTyping());
        EXPECT_EQ(served->text(), shown);
        EXPECT_EQ(stored("SERV_DATE", "DR00000005"), before);
        EXPECT_EQ(audits(way.note).size(), notes);

        const QDate date(2025, 12, ++day);
        served->setFocus(Qt::TabFocusReason);
        QTest::keyClick(served, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(served, date.toString("MM/dd/yyyy"));
        {
            ui::ScriptedResponder boxes;
            if (way.question) boxes.expect(way.question, ui::Yes);
            way.save();
            QCoreApplication::processEvents();
            boxes.verify();
        }
        EXPECT_EQ(stored("SERV_DATE", "DR00000005").toDateTime().date(), date);
        EXPECT_EQ(editor->isVisible(), !way.closes);
        EXPECT_EQ(audits(way.note).size(), notes + 1);
    }
}

// Spell Check offers five memos; the one chosen gets its own colour back afterwards.
TEST_P(DisciplinaryEditorTest, SpellCheckOffersTheFiveMemos) {
    ui::ScriptedResponder boxes;
    boxes.expect("Select the text you would like to spell check:", 4);
    const QColor before = memo("COMMITTEE_FINDINGS")->palette().color(QPalette::Base);
    editor->SpellCheck1->trigger();
    boxes.verify();
    EXPECT_EQ(memo("COMMITTEE_FINDINGS")->palette().color(QPalette::Base), before);
    ASSERT_EQ(editor->SpellMemos.size(), 5);
    EXPECT_EQ(editor->SpellMemos[3], memo("COMMITTEE_FINDINGS"));
    EXPECT_EQ(editor->SpellMemos[0], memo("INMATE_STATEMENT"));
    EXPECT_EQ(editor->SpellMemos[4], memo("SHIFTCOMMREVIEW_CMTS"));
    EXPECT_FALSE(editor->SpellMemos.contains(memo("STMT_OF_FACTS")));
}

// The five days boxes typed by keys and saved by the window's own Save so Far: a number as officers
// write it is stored; anything else (a negative number, letters, a misplaced separator, more than
// the column holds) is refused with a word naming the text and the range, the 5 stored before
// stays in the row and the box, and the report stays unsaved. No server's error reaches the officer.
TEST_P(DisciplinaryEditorTest, DaysBoxesTakeWholeNumbersOrRefuseThemWithAWord) {
    const char *const columns[] = {"ACTIONS_PRIVILEGESUSPDAYS", "ACTIONS_DISCIPLCONFINEDAYS",
                                   "ACTIONS_DISCIPLCONFINECREDITDAYS", "DOJSENTINM_GAINTIMEDAYS",
                                   "DOJSENTINM_GAINTIME_FORTEITED"};
    struct Row {
        int box; // of `columns`
        const char *typed;
        const char *stored; // nullptr for null; the 5 stays when refused
        bool refused;
    };
    const Row rows[] = {
        {0, "1,200", "1200", false},   {1, " 12 ", "12", false},
        {2, "", nullptr, false},       {3, "2147483647", "2147483647", false},
        {4, "30", "30", false},        {4, "-1", "5", true},
        {0, "12abc", "5", true},       {1, "2147483648", "5", true},
        {2, "99999999999", "5", true}, {3, "1,20", "5", true},
    };
    const auto refusal = [](const QString &typed) {
        return QStringLiteral("'%1' is not a valid whole number. Enter a whole number from 0 to "
                              "2,147,483,647.")
            .arg(typed.trimmed());
    };
    db::DataSet *r = dtmTarvex->qryTvxDispln;
    const auto reset = [&] {
        if (r->isEditing()) r->cancel();
        for (const char *c : columns)
            jail->execute(QStringLiteral("UPDATE TVXDISPLN SET %1 = 5 WHERE DISPLNNO = 'DR00000005'")
                              .arg(QLatin1String(c)));
        r->refresh();
    };
    const auto typeDays = [&](const char *column, const QString &text) {
        auto *box = qobject_cast<QLineEdit *>(editor->Control(column));
        EXPECT_EQ(box->text(), "5");
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
        return box;
    };
    ui::ScriptedResponder answers;
    for (const Row &row : rows)
        if (row.refused) answers.expect(ui::BoxIcon::Warning, refusal(row.typed));
    answers.expect(ui::BoxIcon::Warning, refusal("-7"));
    answers.expect(ui::BoxIcon::Warning, refusal("1,2"));
    for (const Row &row : rows) {
        const char *column = columns[row.box];
        SCOPED_TRACE(
            QStringLiteral("%1 '%2'").arg(QLatin1String(column), QLatin1String(row.typed)).toStdString());
        reset();
        QLineEdit *box = typeDays(column, QLatin1String(row.typed));
        editor->SAVESOFAR1->trigger();
        const QVariant v = stored(QLatin1String(column), "DR00000005");
        if (row.stored)
            EXPECT_EQ(v.toString(), QLatin1String(row.stored));
        else
            EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
        EXPECT_EQ(r->isEditing(), row.refused) << "a refused number is not saved";
        if (row.refused) {
            EXPECT_EQ(box->text(), "5");
        }
    }

    // Save and Exit with a refused number keeps the window open on the 5; a number then is saved.
    reset();
    typeDays(columns[1], QStringLiteral("-7"));
    editor->SaveAndExit1->trigger();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(stored(QLatin1String(columns[1]), "DR00000005").toInt(), 5);
    // Left by Tab, by keys alone: the word once the event loop runs, the 5 shown, the cursor back.
    QApplication::setActiveWindow(editor.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    QLineEdit *box = typeDays(columns[3], QStringLiteral("1,2"));
    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(box->text(), "5");
    EXPECT_EQ(r->fieldByName(QLatin1String(columns[3]))->asInteger(), 5);
    EXPECT_TRUE(box->hasFocus()) << "the cursor is put back in the box";
    typeDays(columns[3], QStringLiteral("9"));
    editor->SaveAndExit1->trigger();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(stored(QLatin1String(columns[3]), "DR00000005").toInt(), 9);
    EXPECT_EQ(stored(QLatin1String(columns[1]), "DR00000005").toInt(), 5);
    answers.verify();
}

// A report opened for viewing only takes no typing and offers no save.
TEST_P(DisciplinaryEditorTest, ViewingOnlyOffersNoChanges) {
    editor.reset();
    TfrmTvxDISPLNedit viewer;
    viewer.ReadOnly = true;
    viewer.show();
    EXPECT_TRUE(qobject_cast<QPlainTextEdit *>(viewer.Control("STMT_OF_FACTS"))->isReadOnly());
    EXPECT_FALSE(viewer.Control("ONECHARGE_PERRPT")->isEnabled());
    EXPECT_FALSE(viewer.BitBtn1->isEnabled());
    EXPECT_FALSE(viewer.SAVESOFAR1->isEnabled());
    EXPECT_FALSE(viewer.SaveAndExit1->isEnabled());
    EXPECT_FALSE(dtmTarvex->qryTvxDispln->isEditing());
    viewer.close();
}

INSTANTIATE_TEST_SUITE_P(Backends, DisciplinaryTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
INSTANTIATE_TEST_SUITE_P(Backends, DisciplinaryEditorTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

// --- two workstations -------------------------------------------------------------------------

QString wordAfter(const QString &output, const QString &word) {
    const auto m = QRegularExpression(word + " (\\S+)").match(output);
    return m.hasMatch() ? m.captured(1) : QString();
}

class DisciplinaryNumbersTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        jail = site->open("JAIL");
    }
    void TearDown() override {
        jail.reset();
        SiteFixture::TearDown();
    }
    std::unique_ptr<db::Connection> jail;
};

} // namespace

// Run only as a child of the test below: one workstation adding a report to event EVN0001 of B1.
TEST(DisciplinaryNumbersChild, DISABLED_AddsAReport) {
    TPelorinIni::SetExecutablePathForSearch(qEnvironmentVariable("TVX_CHILD_EXE"));
    TdtmSharedINI settings;
    dtmSharedINI = &settings;
    TdtmJailGetNextNumber numbers;
    dtmJailGetNextNumber = &numbers;
    {
        TdtmTarvex t;
        try {
            ReopenWithParam(t.qryTvxDispln, "BookNo;EventNo", QVariantList{"B1", "EVN0001"});
            t.qryTvxDispln->append();
            t.qryTvxDispln->fieldByName("BOOKNO")->setValue("B1");
            t.qryTvxDispln->fieldByName("EVENTNO")->setValue("EVN0001");
            tvxtest::childWaitForGo();
            t.qryTvxDispln->post();
            std::cout << "STORED " << t.qryTvxDispln->fieldByName("DISPLNNO")->asString().toStdString()
                      << std::endl;
        } catch (const std::exception &e) {
            std::cout << "ERROR " << e.what() << std::endl;
        }
    }
    dtmJailGetNextNumber = nullptr;
    dtmSharedINI = nullptr;
}

TEST_P(DisciplinaryNumbersTest, TwoWorkstationsAddingAtOnceGetTheirOwnNumbers) {
    const QMap<QString, QString> env{{"TVX_CHILD_EXE", site->appDir() + "/tarvex"}};
    tvxtest::ChildWorkstation a("DisciplinaryNumbersChild.DISABLED_AddsAReport", env);
    tvxtest::ChildWorkstation b("DisciplinaryNumbersChild.DISABLED_AddsAReport", env);
    ASSERT_TRUE(a.waitFor("READY"));
    ASSERT_TRUE(b.waitFor("READY"));
    a.say("GO");
    b.say("GO");
    ASSERT_TRUE(a.finished()) << a.output().toStdString();
    ASSERT_TRUE(b.finished()) << b.output().toStdString();
    EXPECT_FALSE(a.output().contains("ERROR")) << a.output().toStdString();
    EXPECT_FALSE(b.output().contains("ERROR")) << b.output().toStdString();
    QStringList numbers;
    for (const auto &r : jail->rows("SELECT DISPLNNO FROM TVXDISPLN ORDER BY DISPLNNO"))
        numbers << r[0].toString();
    ASSERT_EQ(numbers.size(), 2);
    EXPECT_NE(numbers[0], numbers[1]);
    const QSet<QString> shown{wordAfter(a.output(), "STORED"), wordAfter(b.output(), "STORED")};
    EXPECT_EQ(shown, QSet<QString>(numbers.begin(), numbers.end()));
    // Each drew one number of the database's own.
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM TVXDISPLNSEQ").toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, DisciplinaryNumbersTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
