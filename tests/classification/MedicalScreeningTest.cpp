// Medical screenings: a new row's answers, the screening frame in the detail host (rights, the
// save and close roads, a refused post, the audit rows) and the printout of one or all screenings.
#include "../support/SharedIniRows.h"
#include "ScreeningFixture.h"
#include "classification/MedicalScreeningSharedFrame.h"
#include "classification/dmTvxInmateDetailsMedScreening.h"
#include "foundation/data/TransLog.h"
#include "platform/db/Formats.h"
#include "platform/ui/DateTimeEdit.h"
#include "recordview/frmDetails.h"
#include "reports/SignedPrint.h"
#include "support/InjectedFailure.h"
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QtTest/QTest>

using sctest::ScreeningFixture;

namespace {

// Shared by several tests as the exact text the scripted responder waits for, so a change of
// wording in the frame's question is made here once.
const char *const kSaveQuestion = "Would you like to save your changes?";

// The answers asked at intake, empty until answered.
const char *const kOpenAtStart[] = {
    "ABDOMINALPAIN", "APPEARSTOBEWITHDRAWING", "ASSAULTRISK", "BLEEDING", "CHESTPAIN", "DISCHARGE",
    "FEMALE_ABDOMINALPAIN", "FEVER", "HOPELESSNESS", "ILLNESS", "MINORINJURIES", "MOBILITY_RESTRICTED", "PAIN",
    "PAINFUL_DENTAL_CONDITION", "PLACEMENT_EMERGENCYROOM", "PLACEMENT_GENERALPOP", "PLACEMENT_INFIRMARY",
    "PLACEMENT_ISOLATION", "PLACEMENT_OBSERVATION", "PLACEMENT_NEXTSICKCALL", "PRODUCTIVECOUGH", "SHORTNESSOFBREATH",
    "SUICIDERISK", "TIREDNESS_FATIGUE", "WEIGHTLOSS_DIETING"};

// Rows go into the database directly through the helpers, and what was saved is read back by SQL
// rather than from the dataset. A value still being edited in qryMedical therefore does not count
// as stored.
class MedicalScreeningTest : public ScreeningFixture {
protected:
    // Inserts one screening without going through the application. The keys follow from the
    // arguments: B1 with MED0001 gives KORVID "MB1" and UNIQUEKEY "B1MED0001", so two bookings may
    // both have a MED0001. Columns that are not given stay out of the INSERT, which the printout
    // tests use to get null texts. The extra map must not name one of the five key columns, as the
    // statement would then list that column twice.
    void screening(const char *bookNo, const char *no, int n, const QVariantMap &more = {}) {
        QString cols = "BOOKNO, MEDICALNO, MEDICALINT, KORVID, UNIQUEKEY";
        QString vals = ":B, :N, :I, :K, :U";
        db::Params p{{"B", QLatin1String(bookNo)}, {"N", QLatin1String(no)}, {"I", n},
                     {"K", QStringLiteral("M") + QLatin1String(bookNo)}, {"U", QLatin1String(bookNo) + QLatin1String(no)}};
        // Column list and placeholder list grow in the same step, so their positions match. The
        // column name serves as the parameter name as well: PULSE adds ", PULSE" and ", :PULSE".
        for (auto it = more.begin(); it != more.end(); ++it) {
            cols += ", " + it.key(); // the tests' own column names
            vals += ", :" + it.key();
            p.set(it.key(), it.value());
        }
        jail->execute("INSERT INTO TVXMEDI (" + cols + ") VALUES (" + vals + ")", p);
    }
    // Loads the booking's screenings into the dataset that the frame and AddMedScreeningRec work
    // on. Rows inserted by screening() have to be there before this call to be among them.
    void openScreenings(const char *bookNo = "B1") {
        ReopenWithParam(dtmTarvex->qryMedical, QStringLiteral("BookNo"), QLatin1String(bookNo));
    }
    int stored(const char *bookNo = "B1") {
        return jail->scalar("SELECT COUNT(*) FROM TVXMEDI WHERE BOOKNO = :B", {{"B", QLatin1String(bookNo)}}).toInt();
    }
};

// The row is posted straight from the dataset without opening the frame, so the starting answers
// checked here are those the data module gives, not something a control filled in.
TEST_P(MedicalScreeningTest, ANewScreeningStartsWithItsAnswersFalseOrEmpty) {
    // The steps below use the data module that start() prepares, so a fatal failure in there ends
    // the test instead of running on.
    ASSERT_NO_FATAL_FAILURE(start());
    openScreenings();
    // The main list's "Med Screen Due?" reads the screenings table.
    const QString due = "SELECT jail.dbo.fnkvx_MedScreeningDue (BOOKNO, :M) FROM TARVEX WHERE BOOKNO = 'B1'";
    // The same moment is bound to both calls of the function, so the change from 1 (due) to 0
    // comes from the stored screening and not from the clock.
    const db::Params now{{"M", QDateTime::currentDateTime()}};
    EXPECT_EQ(jail->scalar(due, now).toInt(), 1);
    ui::ScriptedResponder boxes;
    boxes.expect("Add new MEDICAL record?", ui::Yes);
    ASSERT_TRUE(dtmTarvex->AddMedScreeningRec());
    boxes.verify();
    EXPECT_EQ(dtmTarvex->xsTvxMEDNO, "MED0001");
    EXPECT_EQ(dtmTarvex->qryMedical->state(), db::DataSetState::Insert);
    // Until this post the screening exists only in the dataset, in Insert state; the SELECT below
    // needs it in the table.
    dtmTarvex->qryMedical->post();
    QStringList columns;
    const auto row = jail->rows("SELECT * FROM TVXMEDI WHERE BOOKNO = 'B1'", {}, &columns).value(0);
    // Pins the width of the table. A column added to TVXMEDI fails here first, which is the sign
    // to decide whether its answer starts empty or false and to adjust the list and the count of
    // 90 below.
    ASSERT_EQ(columns.size(), 191);
    QSet<QString> open;
    for (const char *c : kOpenAtStart)
        open << QLatin1String(c);
    int falses = 0;
    // Sorts the columns into two checks: those in kOpenAtStart must be null, and of the rest the
    // Boolean ones holding false are counted. A Boolean that is null or true is not reported by
    // name; it shows up as a total other than 90.
    for (int i = 0; i < columns.size(); ++i) {
        const QString c = columns[i].toUpper();
        const db::Field *f = dtmTarvex->qryMedical->findField(c);
        // Stops the test when the dataset lacks a column of the table, because the type is read
        // through this pointer just below.
        ASSERT_NE(f, nullptr) << c.toStdString();
        if (open.contains(c))
            EXPECT_TRUE(row.value(i).isNull()) << c.toStdString();
        else if (f->type() == db::FieldType::Boolean && !row.value(i).isNull() && !row.value(i).toBool())
            ++falses;
    }
    EXPECT_EQ(falses, 90);
    EXPECT_EQ(jail->scalar(due, now).toInt(), 0);
}

// The frame's roads out of the host, each as an officer takes it on a screening just added: what
// is asked, whether the host closes, what is stored; the row keeps no lock afterwards.
TEST_P(MedicalScreeningTest, SaveAndCloseRoads) {
    // One way out of the window with its expected outcome. failPost makes the INSERT fail, and
    // staysOpen tells whether the window is still there after the first attempt; a window that
    // stayed is then closed with a second one.
    struct Road {
        const char *name;
        const char *action; // a button, or "" for the title-bar close
        int answer;         // to the save question, 0 when none is asked
        bool failPost;
        bool staysOpen; // after the first attempt
        int storedAfter;
    };
    const Road roads[] = {
        {"save and exit", "btnSaveAndExit", 0, false, false, 1},
        {"save and exit refused", "btnSaveAndExit", 0, true, true, 0},
        {"close, saved", "btnClose", ui::Yes, false, false, 1},
        {"close, not saved", "btnClose", ui::No, false, false, 0},
        {"close, save refused", "btnClose", ui::Yes, true, true, 0},
        {"title bar, not saved", "", ui::No, false, false, 0},
        {"title bar, save refused", "", ui::Yes, true, true, 0},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    dtmTarvex->xsAddMedicalScreening = QStringLiteral("FA");
    // Each road starts from an empty table and has its own responder, so the count of stored rows
    // and the boxes asked belong to that road alone.
    for (const Road &r : roads) {
        SCOPED_TRACE(r.name);
        jail->execute("DELETE FROM TVXMEDI");
        openScreenings();
        ui::ScriptedResponder boxes;
        boxes.expect("Add new MEDICAL record?", ui::Yes);
        ASSERT_TRUE(dtmTarvex->AddMedScreeningRec());
        // Held by pointer because only some roads need it. The failure has to stay in force while
        // the window is open and be gone before the next road, whose INSERT may be meant to
        // succeed.
        std::unique_ptr<tvxtest::InjectedFailure> failure;
        if (r.failPost) failure = std::make_unique<tvxtest::InjectedFailure>(*jail, "TVXMEDI", "INSERT");
        // Boxes are queued in the order they come up. For "close, save refused" that is the save
        // question (Yes), the injected failure, then the question again (No). For "save and exit
        // refused" it is the failure and then one question, since the button itself asks nothing.
        if (r.answer) boxes.expect(QString::fromLatin1(kSaveQuestion), r.answer);
        if (r.failPost) {
            boxes.expectContaining("injected failure");
            boxes.expect(QString::fromLatin1(kSaveQuestion), ui::No); // then left without saving
        }
        ui::ModalDriver driver;
        bool stayed = false;
        // The handler is registered before ViewDetails opens the window, and it acts on the window
        // while that call is still running. Results needed afterwards are carried out through
        // captured variables such as stayed.
        driver.then("frmDetails", [&](ui::ModalWindow &w) {
            // Gives the new row a change to save, in small letters to show that the box turns them
            // into capitals as they are entered.
            w.setText("dbedtINMATEDOCNAME", "dr. who");
            EXPECT_EQ(w.text("dbedtINMATEDOCNAME"), "DR. WHO");
            if (*r.action)
                w.click(QLatin1String(r.action));
            else
                w.reject();
            // Visibility is noted before the second close. Read after ViewDetails it would say
            // closed for every road.
            stayed = w.widget()->isVisible();
            if (stayed) w.click("btnClose");
        });
        ViewDetails(2, true);
        driver.verify();
        boxes.verify();
        failure.reset();
        EXPECT_EQ(stayed, r.staysOpen);
        EXPECT_EQ(stored(), r.storedAfter);
        // Whether saved or abandoned, the dataset must have left Insert and Edit state by now; the
        // next road reopens it and adds another record.
        EXPECT_FALSE(dtmTarvex->qryMedical->isEditing());
        if (r.storedAfter) {
            EXPECT_EQ(jail->scalar("SELECT INMATEDOCNAME FROM TVXMEDI").toString(), "DR. WHO");
        }
    }
}

// The boxes validated as one types, typed key by key as an officer types them: digits typed where
// the form has a separator go in with the separator put in, the forms themselves go in as typed (a
// parenthesised area code is kept in the 12 characters as 502-555-1234), and Save So Far refuses
// what is no form with its reason, keeping the value stored before in the row and the box.
TEST_P(MedicalScreeningTest, FormBoxesTakeWhatIsTypedOrRefuseItWithAWord) {
    // One entry typed into one box. The rows run in order against the same record, so a refused
    // row expects the value left by the last accepted row of its column. That is why each refused
    // column has an accepted entry further up.
    struct Row {
        const char *column;
        const char *typed;
        const char *shown;  // in the box once typed
        const char *stored; // after Save So Far; nullptr when refused
        const char *refusal;
    };
    const QString phoneForms = QStringLiteral(
        " Enter it as 555-1234, 502-555-1234 or (502) 555-1234, an extension as 555-1234 x12.");
    const QString zipForms = QStringLiteral(" Enter it as 40223 or 40223-1234.");
    // Traced for two rows: "5025551234" becomes "502-555-1234" while typing and is stored like
    // that, exactly 12 characters. "555123412" has one digit too few, shows as "555-123-412" and
    // is refused, so KINPHONENO keeps the "555-1234 x12" of the row before it.
    const Row rows[] = {
        {"KINPHONENO", "5025551234", "502-555-1234", "502-555-1234", ""},
        {"EMERGCONTPHONE", "5551234", "555-1234", "555-1234", ""},
        {"EMERGCONTPHONE", "502-555-1234", "502-555-1234", "502-555-1234", ""},
        {"KINPHONENO", "(502) 555-1234", "(502) 555-1234", "502-555-1234", ""},
        {"KINPHONENO", "555-1234 x12", "555-1234 x12", "555-1234 x12", ""},
        {"KINPHONENO", "555123412", "555-123-412", nullptr, "'555-123-412' is not a telephone number."},
        {"KINPHONENO", "502", "502", nullptr, "'502' is not a telephone number."},
        {"EMERGCONTPHONE", "502555123a", "502-555-123a", nullptr,
         "'502-555-123a' is not a telephone number."},
        {"EMERGCONTPHONE", "(502) 555-1234 x12", "(502) 555-1234 x12", nullptr,
         "'(502) 555-1234 x12' is longer than the 12 characters that are kept."},
        {"KINZIPCODE", "402231234", "40223-1234", "40223-1234", ""},
        {"EMERGENCYCONTZIPCODE", "40223", "40223", "40223", ""},
        {"EMERGENCYCONTZIPCODE", "40223-1234", "40223-1234", "40223-1234", ""},
        {"KINZIPCODE", "4022312345", "40223-12345", nullptr, "'40223-12345' is not a zip code."},
        {"LASTTETANUS", "1998", "1998", "1998", ""},
        {"LASTTETANUS", "19a8", "19a8", nullptr, "'19a8' is not a year. Enter four digits, such as 1998."},
        {"LASTTETANUS", "19981", "19981", nullptr, "'19981' is not a year. Enter four digits, such as 1998."},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    dtmTarvex->xsAddMedicalScreening = QStringLiteral("FA");
    openScreenings();
    ui::ScriptedResponder boxes;
    boxes.expect("Add new MEDICAL record?", ui::Yes);
    ASSERT_TRUE(dtmTarvex->AddMedScreeningRec());
    // Queues one warning for each refused row, in table order, before the window opens. Telephone
    // and zip refusals end with the forms that are accepted; the one about the 12 characters and
    // those about the year carry their whole text in the table.
    for (const Row &row : rows)
        if (*row.refusal) {
            QString why = QLatin1String(row.refusal);
            if (why.endsWith(QLatin1String("telephone number."))) why += phoneForms;
            if (why.endsWith(QLatin1String("zip code."))) why += zipForms;
            boxes.expect(ui::BoxIcon::Warning,
                         why +
                             QStringLiteral(" / procedure: TfraMedicalScreeningShared.actSaveSoFarExecute"));
        }
    // Asked at the very end, when the window is closed with the extra name still unsaved. No drops
    // it and leaves what Save So Far stored.
    boxes.expect(QString::fromLatin1(kSaveQuestion), ui::No);
    // Reads the column back from the database. The name is put into the statement itself because a
    // bound parameter can stand for a value but not for a column.
    auto storedText = [this](const char *column) {
        return jail->scalar(
            QStringLiteral("SELECT %1 FROM TVXMEDI WHERE BOOKNO = 'B1'").arg(QLatin1String(column)));
    };
    ui::ModalDriver driver;
    driver.then("frmDetails", [&](ui::ModalWindow &w) {
        auto *pages = w.find<QTabWidget>("pgMedical");
        // Last accepted value by column, as read from the database; the refused rows are compared
        // with it.
        QMap<QString, QVariant> before;
        for (const Row &row : rows) {
            SCOPED_TRACE(QStringLiteral("%1 '%2'")
                             .arg(QLatin1String(row.column), QLatin1String(row.typed))
                             .toStdString());
            auto *box = w.find<QLineEdit>(QStringLiteral("dbedt") + QLatin1String(row.column));
            // A box on a tab page that is not the current one is hidden and cannot take the focus,
            // so the page holding it is brought up first.
            for (int i = 0; i < pages->count(); ++i)
                if (pages->widget(i)->isAncestorOf(box)) pages->setCurrentIndex(i);
            box->setFocus();
            // Empties the box, since columns such as KINPHONENO come up several times and the
            // separators depend on what is already there.
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            QTest::keyClicks(box, QLatin1String(row.typed));
            // Checked before saving, because saving may change the text again: "(502) 555-1234"
            // stays as typed here and turns into "502-555-1234" once stored.
            EXPECT_EQ(box->text(), QLatin1String(row.shown));
            w.click("btnSaveSoFar");
            const QVariant stored = storedText(row.column);
            if (row.stored) {
                EXPECT_EQ(stored.toString(), QLatin1String(row.stored));
                EXPECT_EQ(box->text(), QLatin1String(row.stored));
                before[QLatin1String(row.column)] = stored;
            } else {
                // A refusal has to leave three things in step: the table and the box both hold the
                // earlier value, and the record is still open for editing so that the officer can
                // go on.
                EXPECT_EQ(stored, before.value(QLatin1String(row.column))) << "the value from before";
                EXPECT_EQ(box->text(), before.value(QLatin1String(row.column)).toString());
                EXPECT_TRUE(dtmTarvex->qryMedical->isEditing()) << "not saved";
            }
        }
        // A name one letter longer than its column: the letter is refused with a word under the box.
        pages->setCurrentIndex(0);
        auto *name = w.find<QLineEdit>("dbedtKINLNAME");
        name->setFocus();
        // Sixteen letters, A to P, for a column of 15: the first 15 go in and P is the one named
        // in the message.
        QTest::keyClicks(name, "ABCDEFGHIJKLMNOP");
        EXPECT_EQ(name->text(), "ABCDEFGHIJKLMNO");
        auto *word = w.widget()->findChild<QLabel *>("lblRefusedKey");
        ASSERT_TRUE(word && word->isVisible());
        EXPECT_EQ(word->text(), "'P' was not taken: the box holds 15 characters.");
        w.click("btnClose");
    });
    ViewDetails(2, true);
    driver.verify();
    boxes.verify();
    // Read after the window was closed with No, these are the last accepted entries of each
    // column. They show that neither the refused entries nor the abandoned name reached the table.
    EXPECT_EQ(storedText("KINPHONENO").toString(), "555-1234 x12");
    EXPECT_EQ(storedText("EMERGCONTPHONE").toString(), "502-555-1234");
    EXPECT_EQ(storedText("KINZIPCODE").toString(), "40223-1234");
    EXPECT_EQ(storedText("EMERGENCYCONTZIPCODE").toString(), "40223-1234");
    EXPECT_EQ(storedText("LASTTETANUS").toString(), "1998");
}

// A screening opened from the list is read-only until Edit, which logs the page it was pressed on.
TEST_P(MedicalScreeningTest, EditFromTheListAndItsAuditRows) {
    // The keys made here, B1, MB1 and MED0001, are the ones looked for in KEY1, KEY2 and KEY3 of
    // the audit rows at the end.
    screening("B1", "MED0001", 1);
    ASSERT_NO_FATAL_FAILURE(start());
    dtmTarvex->xsAddMedicalScreening = QStringLiteral("FA");
    openScreenings();
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    // Edit is pressed twice, once on the first page and once on the second, with a save after
    // each. Save So Far keeps the window open for the second round, and Save And Exit ends it.
    driver.then("frmDetails", [](ui::ModalWindow &w) {
        EXPECT_EQ(w.title(), "Medical Screening Record # [MED0001] / Inmate: [ADAMS ANN] Book No # [B1 ]");
        EXPECT_FALSE(w.find<QGroupBox>("gbGeneral")->isEnabled());
        EXPECT_FALSE(w.find<QWidget>("btnSaveSoFar")->isEnabled());
        w.click("btnEdit");
        EXPECT_TRUE(w.find<QGroupBox>("gbGeneral")->isEnabled());
        w.setText("dbedtRESPIRATION", "16");
        w.click("btnSaveSoFar");
        // Leaves the first page before the second Edit, so the audit row naming the General tab is
        // expected once while the plain edit row is expected twice.
        w.find<QTabWidget>("pgMedical")->setCurrentIndex(1);
        w.click("btnEdit");
        w.click("btnSaveAndExit");
    });
    ViewDetails(2, false);
    driver.verify();
    boxes.verify();
    EXPECT_EQ(jail->scalar("SELECT RESPIRATION FROM TVXMEDI").toString(), "16");
    EXPECT_EQ(auditRows("Edit Medical Screening (General Tab)", etUpdate), 1);
    EXPECT_EQ(auditRows("Edit Medical Screening", etUpdate), 2);
    EXPECT_EQ(auditRows("Save So Far Medical Screening", etUpdate), 1);
    EXPECT_EQ(auditRows("Save And Exit Medical Screening", etUpdate), 1) << "a save is logged as an update";
    // Counts the rows for this screening whatever their text. Five is the sum of the counts above:
    // 1 for the General tab, 2 edits, 1 Save So Far and 1 Save And Exit, so an additional row for
    // one of these presses would show.
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM JailTransLog WHERE EVENT_TABLE = 'TvxMedi' AND KEY1 = 'B1' AND "
                           "KEY2 = 'MB1' AND KEY3 = 'MED0001'")
                  .toInt(),
              5);
}

// The title-bar close over a date being typed takes it first: one typed in part is refused with why
// before anything is asked and the window stays; a whole one is among the changes saved on Yes.
TEST_P(MedicalScreeningTest, ClosingTakesTheDateBeingTypedFirst) {
    // An existing screening is used, so Edit has to be pressed before the date box takes anything.
    screening("B1", "MED0001", 1);
    ASSERT_NO_FATAL_FAILURE(start());
    dtmTarvex->xsAddMedicalScreening = QStringLiteral("FA");
    openScreenings();
    ui::ScriptedResponder boxes;
    // The expected text comes from the parser itself, given the same partial entry, so this test
    // checks that the refusal is passed on and not how it is worded. Its place before the save
    // question matters: the first close must end with the warning alone.
    boxes.expect(ui::BoxIcon::Warning, db::readDateTimeEntry("12/1", "ddddd").refusal);
    boxes.expect(QString::fromLatin1(kSaveQuestion), ui::Yes);
    bool stayed = false;
    ui::ModalDriver driver;
    driver.then("frmDetails", [&](ui::ModalWindow &w) {
        w.click("btnEdit");
        auto *date = w.find<ui::DateTimeEdit>("dbdtRptDate");
        // Focus is given with the Tab reason, as when an officer reaches the box by keyboard, and
        // the keys that follow go to the box with nothing leaving it before the close.
        date->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(date, "12/1");
        // First close: "12/1" is no whole date, so the warning comes up, the window stays and the
        // box holds no date. The second close finds "03/04/2020", asks the save question and
        // stores 4 March 2020 on Yes.
        w.reject();
        stayed = w.widget()->isVisible();
        EXPECT_TRUE(date->isNull());
        // Ctrl+A selects what is in the box so that the full date replaces it instead of being
        // added to it.
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(date, "03/04/2020");
        w.reject();
    });
    ViewDetails(2, false);
    driver.verify();
    boxes.verify();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(jail->scalar("SELECT RPTDATE FROM TVXMEDI").toDateTime().date(), QDate(2020, 3, 4));
    EXPECT_FALSE(dtmTarvex->qryMedical->isEditing());
}

// The same steps as an officer with other rights: "LA" stands here where the editing tests set
// "FA". The window still opens, but the medical groups are hidden, and editing and printing are
// not offered.
TEST_P(MedicalScreeningTest, WithoutMedicalAccessTheConfidentialPagesAreClosed) {
    screening("B1", "MED0001", 1);
    ASSERT_NO_FATAL_FAILURE(start());
    dtmTarvex->xsAddMedicalScreening = QStringLiteral("LA");
    openScreenings();
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    driver.then("frmDetails", [](ui::ModalWindow &w) {
        EXPECT_FALSE(w.find<QGroupBox>("gbMedicalInformation")->isVisibleTo(w.widget()));
        EXPECT_FALSE(w.find<QGroupBox>("gbComments")->isVisibleTo(w.widget()));
        // The notice is checked with isVisible(), which is true only while its tab page is the
        // current one, hence the switch before it.
        w.find<QTabWidget>("pgMedical")->setCurrentIndex(1);
        EXPECT_TRUE(w.find<QWidget>("lblNoAccess1")->isVisible());
        EXPECT_FALSE(w.find<QWidget>("btnEdit")->isEnabled());
        EXPECT_FALSE(w.find<QAction>("actPrintMedicalRecord")->isVisible());
        w.click("btnClose");
    });
    ViewDetails(2, false);
    driver.verify();
    boxes.verify();
}

// --- the printout --------------------------------------------------------------------------------

TEST_P(MedicalScreeningTest, AllScreeningsPrintInNumberOrderWithTheirEmptyTexts) {
    // Inserted as 2, 1, 3 so that printing in number order cannot be mistaken for printing in the
    // order of insertion. The doctor's names tell which screening the heading was taken from.
    screening("B1", "MED0002", 2, {{"INMATEDOCNAME", "DR. LATER"}, {"MEDALLERGICTO", "PEANUTS"}, {"GLASSES", 1}});
    screening("B1", "MED0001", 1,
              {{"INMATEDOCNAME", "DR. FIRST"}, {"KINFNAME", "BOB"}, {"EMERGCONTLNAME", "SMITH"}, {"EMERGCONTFNAME", "JO"},
               {"MEDICATIONINFO", ""}});
    screening("B1", "MED0003", 3);
    ASSERT_NO_FATAL_FAILURE(start());
    TdtmTvxInmateDetailsMedScreening m;
    m.xsTvxUserName = "jdoe";
    m.xsFacilityID = "MAIN";
    ui::ScriptedResponder boxes;
    // With the second flag set and no screening number, the three screenings go into one document.
    // The facility is passed with blanks around it and the booking must still be found.
    m.MedScreenPrint(false, true, QString(), "B1", " MAIN ");
    boxes.verify();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("lblReportTitle"), (QStringList{"Medical Report"})) << "the title block prints once";
    EXPECT_EQ(texts("varInmateName").value(0), "ADAMS, ANN LEE");
    EXPECT_EQ(texts("txtINMATEDOCNAME"), (QStringList{"DR. FIRST"})) << "from the lowest number";
    EXPECT_EQ(texts("txtKinName").value(0), "N/A") << "a first name without a last name";
    EXPECT_EQ(texts("txtEmergName").value(0), "SMITH, JO");
    EXPECT_EQ(texts("txtCellNo").value(0), "A-101");
    // Lists with three entries have one for each screening, in number order; texts of the heading
    // come once for the document.
    EXPECT_EQ(texts("txtMEDICALNO"), (QStringList{"MED0001", "MED0002", "MED0003"}));
    EXPECT_EQ(texts("txtMEDALLERGICTO"),
              (QStringList{"There are no allergies.", "PEANUTS", "There are no allergies."}));
    EXPECT_EQ(texts("txtRESPIRATION"), (QStringList{"N/A", "N/A", "N/A"}));
    // Null and empty differ here: MED0001 was inserted with "" and prints nothing, while the other
    // two have no value and print the substitute sentence.
    EXPECT_EQ(texts("txtMEDICATIONINFO"), (QStringList{"", "No comments available.", "No comments available."}))
        << "an empty comment prints empty";
    EXPECT_EQ(texts("txtPROBLEMSOTHER").value(0), "There are no medical or psychiatric problems.");
    EXPECT_EQ(texts("chkGLASSES"), (QStringList{"[ ]", "[X]", "[ ]"}));
    EXPECT_EQ(texts("lblWitnessSignature").size(), 1);
    EXPECT_EQ(texts("varUserName").value(0), "jdoe");
}

// A released booking of another facility prints from history and is never signed; a current one
// goes to signing under key "1" when the site captures signatures.
TEST_P(MedicalScreeningTest, ReleasedAndOtherFacilityBookingsPrintSignedOnlyWhenCurrent) {
    screening("H1", "MED0001", 1, {{"PULSE", "72"}});
    screening("B1", "MED0001", 1);
    auto cfg = site->open("CFG");
    // Signature capture is on for the whole test, so the released booking going unsigned is due to
    // its being released and not to the setting.
    tvxtest::StoreSetting(*cfg, "JailReports", "CaptureSignatures", "1");
    ASSERT_NO_FATAL_FAILURE(start());
    QStringList signedKeys;
    // Stands in for the signing step and notes the key and booking it is handed, "1/B1" for the
    // current one. Returning true reports the signing as done.
    SetSignatureReportRunner([&signedKeys](const QString &key, const QString &bookNo, report::Report &) {
        signedKeys << key + "/" + bookNo;
        return true;
    });
    TdtmTvxInmateDetailsMedScreening m;
    m.xsTvxUserName = "jdoe";
    ui::ScriptedResponder boxes;
    m.MedScreenPrint(true, false, "MED0001", "H1", "MAIN");
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("txtPULSE").value(0), "72");
    EXPECT_EQ(texts("txtCellNo").value(0), "No Cell Assigned");
    EXPECT_TRUE(signedKeys.isEmpty());
    m.MedScreenPrint(false, false, "MED0001", "B1", "EAST");
    EXPECT_EQ(signedKeys, (QStringList{"1/B1"}));
    // Still the one document of the released booking: the report that went to signing was not
    // printed a second time through the ordinary road.
    EXPECT_EQ(docs.size(), 1u);
    // MED0009 does not exist, so the print ends with this message and without a document.
    boxes.expect("This inmate does not have any medical information available.");
    m.MedScreenPrint(false, false, "MED0009", "B1", "MAIN");
    boxes.verify();
    // The runner refers to the local signedKeys, so it is taken out before that list goes out of
    // scope.
    SetSignatureReportRunner({});
}

// The record view's print: the audit row, then every screening of the booking.
TEST_P(MedicalScreeningTest, FramePrintSavesFirstAndPrintsTheOneScreening) {
    screening("B1", "MED0001", 1);
    screening("B1", "MED0002", 2);
    ASSERT_NO_FATAL_FAILURE(start());
    dtmTarvex->xsAddMedicalScreening = QStringLiteral("FA");
    openScreenings();
    // Moves to the second screening, so that printing the first row or both rows would show in the
    // document.
    ASSERT_TRUE(dtmTarvex->qryMedical->locate("MEDICALNO", "MED0002"));
    ui::ScriptedResponder boxes;
    // The same question is expected twice because the print button is pressed twice: No the first
    // time, Yes the second.
    boxes.expect("Unsaved changes made to Medical Screening will be saved when you print. Are you sure you want to "
                 "continue?",
                 ui::No)
        .expect("Unsaved changes made to Medical Screening will be saved when you print. Are you sure you want to "
                "continue?",
                ui::Yes);
    ui::ModalDriver driver;
    driver.then("frmDetails", [](ui::ModalWindow &w) {
        w.click("btnEdit");
        w.setText("dbedtPULSE", "88");
        w.click("btnPrintRecord"); // No: nothing saved, nothing printed
        w.click("btnPrintRecord");
        // Closing asks nothing now, because the confirmed print has already saved the pulse; the
        // responder has no answer queued for a save question.
        w.click("btnClose");
    });
    ViewDetails(2, false);
    driver.verify();
    boxes.verify();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("txtMEDICALNO"), (QStringList{"MED0002"}));
    EXPECT_EQ(texts("txtPULSE"), (QStringList{"88"}));
    // One save row for two presses of the button: the press answered with No logged no save.
    EXPECT_EQ(auditRows("Save So Far Medical Screening"), 1);
    EXPECT_EQ(auditRows("Inmate Reports, Medical Screening", etPrint), 1);
}

// Each test above runs once for every database backend the support code lists, with the backend's
// name in the test name so a failure tells where it happened.
INSTANTIATE_TEST_SUITE_P(Backends, MedicalScreeningTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
