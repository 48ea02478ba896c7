// Classification interviews: the record's columns and new-row defaults, the questionnaires'
// exclusive answers as a table of clicks and keys, their rights, the save on close, the filled and
// blank printouts, and the selection window's add, copy, delete and enabling.
#include "ScreeningFixture.h"
#include "../support/ScreenFit.h"
#include "../support/SharedIniRows.h"
#include "booking/AssessmentRecord.h"
#include "classification/fmTvxInmateAssessment.h"
#include "classification/frmAssesSelection.h"
#include "foundation/data/TransLog.h"
#include "platform/db/Schema.h"
#include "platform/ui/LookupCombo.h"
#include "reports/SignedPrint.h"
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using sctest::ScreeningFixture;

namespace {

// Runs the interview questionnaires as an officer would, with clicks and keys on shown windows,
// and judges them by what ends up in TVXASSES, on the printed documents and in the audit log. Rows
// go in by plain SQL through interview(), openInterviews() then loads them into the shared dataset
// dtmTarvex->qryAsses, and questionnaire() shows a window that edits that dataset. Closing with
// accept() posts the answers, and stored() reads them back past the dataset. The order matters:
// start() comes before anything that touches dtmTarvex, and grant() and openInterviews() come
// before the window is built. Handlers set on shared objects are cleared again at the end of the
// test that set them.
class AssessmentTest : public ScreeningFixture {
protected:
    // An interview of B1 with these answers; the others as the database defaults them.
    void interview(const QString &key, const QVariantMap &values = {}) {
        // The column list, the parameter marks and the bound values grow in step. Each column name
        // is also its parameter name, so {"M_SINGLE", 1} adds M_SINGLE, :M_SINGLE and the value 1.
        QStringList cols{"BOOKNO", "KORVID", "UNIQUEKEY", "ASSESSDATE", "LNAME", "FNAME", "MNAME"};
        QStringList marks{":BOOKNO", ":KORVID", ":UNIQUEKEY", ":ASSESSDATE", ":LNAME", ":FNAME", ":MNAME"};
        db::Params p{{"BOOKNO", "B1"}, {"KORVID", "MB1"}, {"UNIQUEKEY", key},
                     {"ASSESSDATE", QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
                     {"LNAME", "ADAMS"}, {"FNAME", "ANN"}, {"MNAME", "LEE"}};
        // The extra values must not repeat one of the seven base columns, because the INSERT would
        // then name that column twice.
        for (auto it = values.begin(); it != values.end(); ++it) {
            cols << it.key(); // the tests' own column names
            marks << ":" + it.key();
            p.set(it.key(), it.value());
        }
        jail->execute("INSERT INTO TVXASSES (" + cols.join(',') + ") VALUES (" + marks.join(',') + ")", p);
    }
    // The column name is joined into the SQL text, since a column cannot be a bound parameter, so
    // pass only literal names here. The key is bound.
    QVariant stored(const QString &key, const QString &column) {
        return jail->scalar("SELECT " + column + " FROM TVXASSES WHERE UNIQUEKEY = :K", {{"K", key}});
    }
    int interviews() {
        return jail->scalar("SELECT COUNT(*) FROM TVXASSES WHERE BOOKNO = 'B1'").toInt();
    }
    // Rows written through jail reach the dataset only by this reopening, so call it after each
    // interview() or DELETE and before a window is built.
    void openInterviews() {
        ReopenWithParam(dtmTarvex->qryAsses, QStringLiteral("BookNo"), QStringLiteral("B1"));
    }
    // Only the two rights under test vary. Viewing and the general level stay at "FA", so a
    // disabled control can be put down to the argument that was false. The data source is set to
    // the current bookings, which the signing test later changes.
    void grant(bool addEdit = true, bool print = true) {
        TdtmTarvex *t = dtmTarvex;
        t->xsAddEditAssessmentAccess = addEdit ? "FA" : "NO";
        t->xsPrintAssessmentAccess = print ? "FA" : "NO";
        t->xsViewAssessmentAccess = "FA";
        t->xsTvxCLASSIAccessLevel = "FA";
        t->xsTvxUserName = "JDOE";
        t->xsJailDataSourceInUse = t->dtsTarvex;
    }
};

// The PREA window is a subclass, so both kinds are handled through the base pointer and the tests
// find its boxes by object name. It is shown at once because the tests send it mouse and key
// events and later ask whether it is still visible.
std::unique_ptr<TfrmTvxInmateAssessment> questionnaire(bool prea) {
    std::unique_ptr<TfrmTvxInmateAssessment> w;
    if (prea) w = std::make_unique<TfrmTvxInmateAssessment_PREA>();
    else w = std::make_unique<TfrmTvxInmateAssessment>();
    w->show();
    return w;
}

QString schemaType(const TAssessmentColumn &c) {
    using K = TAssessmentColumn::Kind;
    switch (c.kind) {
    case K::Bool: return "bit";
    case K::Text: return "varchar";
    case K::Memo: return "memo";
    case K::Integer: return "int";
    case K::Money: return "money";
    // Any kind not named above counts as datetime, so a new kind with another schema type needs
    // its own case or the comparison of types fails.
    default: return "datetime";
    }
}

} // namespace

// The declared row and the schema are one: every column with its type, width and default. A new
// row from the booking module stores False in each defaulted Boolean and leaves the others empty.
TEST_P(AssessmentTest, TheRecordMatchesTheSchemaAndNewRowsTakeTheirDefaults) {
    const db::TableDef *table = db::findTableDef("TVXASSES");
    ASSERT_NE(table, nullptr);
    const auto columns = AssessmentColumns();
    // Columns are compared by position below, so the order counts as well as the names. Equal
    // sizes must be certain first, or the index into the schema's columns could run past its end.
    ASSERT_EQ(table->columns.size(), qsizetype(columns.size()));
    int booleans = 0, open = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const TAssessmentColumn &c = columns[i];
        const db::ColumnDef &d = table->columns[qsizetype(i)];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(d.name, QLatin1String(c.name));
        EXPECT_EQ(d.type, schemaType(c));
        if (c.kind == TAssessmentColumn::Kind::Text) {
            EXPECT_EQ(d.size, c.size);
        }
        if (c.kind == TAssessmentColumn::Kind::Bool) {
            ++booleans;
            // The flag adds 0 or 1, so open counts the Booleans that have no default.
            open += c.startsEmpty;
            EXPECT_EQ(d.defaultValue.isEmpty(), c.startsEmpty);
        }
    }
    // Fixed totals catch a column added or lost on both sides at once, which the pairwise
    // comparison would accept. Of 179 Booleans 29 start empty, which leaves 150 that default to
    // False. Adding a column means changing these numbers and the 312 below.
    EXPECT_EQ(columns.size(), 312u);
    EXPECT_EQ(booleans, 179);
    EXPECT_EQ(open, 29);
    // The real column name ends in the digit zero, not the letter O. The second lookup makes sure
    // that nobody "corrects" the spelling on one side.
    EXPECT_NE(FindAssessmentColumn("KNOWOTHER_INJAIL_N0"), nullptr);
    EXPECT_EQ(FindAssessmentColumn("KNOWOTHER_INJAIL_NO"), nullptr);

    ASSERT_NO_FATAL_FAILURE(start());
    openInterviews();
    db::DataSet *q = dtmTarvex->qryAsses;
    // The row is made through the dataset and not by SQL, with only the booking number given, so
    // whatever else it holds was filled in on the way to the table.
    q->append();
    q->fieldByName("BOOKNO")->setValue("B1");
    q->post();
    QStringList names;
    // If no row was stored, value(0) gives an empty one whose values all read as null, and the
    // checks for a stored False then fail without an index out of range.
    const auto row = jail->rows("SELECT * FROM TVXASSES WHERE BOOKNO = 'B1'", {}, &names).value(0);
    ASSERT_EQ(names.size(), 312);
    for (int i = 0; i < names.size(); ++i) {
        const TAssessmentColumn *c = FindAssessmentColumn(names[i]);
        ASSERT_NE(c, nullptr) << names[i].toStdString();
        if (c->kind != TAssessmentColumn::Kind::Bool) continue;
        // A null also converts to false, so toBool() alone could not tell an empty column from a
        // stored False. Both branches therefore test isNull().
        if (c->startsEmpty) EXPECT_TRUE(row.value(i).isNull()) << c->name;
        else EXPECT_TRUE(!row.value(i).isNull() && !row.value(i).toBool()) << c->name;
    }
    // The test never sets UNIQUEKEY, so a key of 22 characters shows that posting a new row
    // supplies one.
    EXPECT_EQ(q->fieldByName("UNIQUEKEY")->asString().size(), 22);
}

// The exclusive answers, one officer action each on a row with the given answers: what is stored
// once the window closes, and whether the two ESE boxes may be used.
TEST_P(AssessmentTest, ExclusiveAnswersFollowClicksAndKeys) {
    // OtherKey sends the letter A, which does not toggle a check box. It shows what a key press
    // does apart from the ticking.
    enum Act { Mouse, Space, OtherKey };
    struct Case {
        const char *what;
        bool prea;
        QVariantMap before;
        const char *box;
        Act act;
        QVariantMap after; // null: still empty
        int eseEnabled;    // -1: not looked at
    };
    // Mouse and keyboard differ. Unticking Married with the mouse leaves M_SINGLE true, while
    // Space on a ticked ARREST_BEFORE clears ARREST_BEFORENO too. Likewise the letter A on a
    // ticked diploma leaves HSDIP_GED true yet enables the ESE boxes, which a ticking click
    // disables. In the CHARGE_VOP case the click has nothing to do with ESE: both ESE columns go
    // from 1 to False because the row was opened with the diploma ticked.
    const Case cases[] = {
        {"Married after Single", false, {{"M_SINGLE", 1}}, "M_MARRIED", Mouse,
         {{"M_MARRIED", true}, {"M_SINGLE", false}, {"M_DIVORCED", false}}, -1},
        {"unticking Married changes nothing else", false, {{"M_SINGLE", 1}, {"M_MARRIED", 1}}, "M_MARRIED", Mouse,
         {{"M_MARRIED", false}, {"M_SINGLE", true}}, -1},
        {"space on a ticked Yes clears both", false, {{"ARREST_BEFORE", 1}, {"ARREST_BEFORENO", 1}}, "ARREST_BEFORE",
         Space, {{"ARREST_BEFORE", false}, {"ARREST_BEFORENO", false}}, -1},
        {"space that ticks clears the other", false, {{"GANGAFFILNO", 1}}, "GANGAFFIL", Space,
         {{"GANGAFFIL", true}, {"GANGAFFILNO", false}}, -1},
        {"diploma rules out ESE", false, {{"ESE", 1}, {"HSDIP_GEDNO", 1}}, "HSDIP_GED", Mouse,
         {{"HSDIP_GED", true}, {"HSDIP_GEDNO", false}, {"ESE", false}, {"ESENO", false}}, 0},
        {"no diploma gives ESE back", false, {{"HSDIP_GED", 1}}, "HSDIP_GEDNO", Mouse,
         {{"HSDIP_GED", false}, {"HSDIP_GEDNO", true}}, 1},
        {"another key on the diploma gives ESE back", false, {{"HSDIP_GED", 1}}, "HSDIP_GED", OtherKey,
         {{"HSDIP_GED", true}}, 1},
        {"an opened diploma row stores ESE False", false, {{"HSDIP_GED", 1}, {"ESE", 1}, {"ESENO", 1}}, "CHARGE_VOP",
         Mouse, {{"CHARGE_VOP", true}, {"ESE", false}, {"ESENO", false}}, 0},
        {"institutional violence boxes are independent", false, {{"INSTITUTIONALVIOL_DOCUMENTED", 1}},
         "INSTITUTIONALVIOL_SELFREPORTING", Mouse,
         {{"INSTITUTIONALVIOL_DOCUMENTED", true}, {"INSTITUTIONALVIOL_SELFREPORTING", true}}, -1},
        {"a column no window shows is kept", false, {{"PAROLENO", 1}}, "PAROLE", Mouse,
         {{"PAROLE", true}, {"PAROLENO", true}}, -1},
        {"classification level", false, {{"CLASS_MEDIUM", 1}, {"CLASS_JUVENILE", 1}}, "CLASS_MAXIMUM", Mouse,
         {{"CLASS_MAXIMUM", true}, {"CLASS_MEDIUM", false}, {"CLASS_JUVENILE", true}}, -1},
        {"sexual predator Yes", true, {{"SEXCONVICTIONNO", 1}, {"HomosexualNo", 1}}, "SEXCONVICTION", Mouse,
         {{"SEXCONVICTION", true}, {"SEXCONVICTIONNO", false}, {"HomosexualNo", true}}, -1},
        {"other language leaves Spanish", true, {{"SpanishSpeaker", 1}}, "OtherLanguage", Mouse,
         {{"OtherLanguage", true}, {"SpanishSpeaker", true}, {"EnglishSpeaker", QVariant()}}, -1},
        {"an unanswered pair", true, {}, "JASAYes", Mouse, {{"JASAYes", true}, {"JASANo", false}}, -1},
        {"risk No", true, {{"RiskOfCommitSexualAssaultOrBeingVictimizedYes", 1}},
         "RiskOfCommitSexualAssaultOrBeingVictimizedNo", Space,
         {{"RiskOfCommitSexualAssaultOrBeingVictimizedYes", false}, {"RiskOfCommitSexualAssaultOrBeingVictimizedNo", true}},
         -1},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    grant();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString key = QStringLiteral("K%1").arg(++n);
        // Each case starts from an empty table, so the reopened dataset holds just this case's row
        // and the window cannot land on an earlier one.
        jail->execute("DELETE FROM TVXASSES");
        interview(key, c.before);
        openInterviews();
        auto w = questionnaire(c.prea);
        // Boxes are named "chk" plus their column, so the same string serves as the box here and
        // as the column in the before and after maps.
        QCheckBox *box = w->findChild<QCheckBox *>(QStringLiteral("chk") + c.box);
        ASSERT_NE(box, nullptr);
        if (c.act == Mouse) QTest::mouseClick(box, Qt::LeftButton);
        else if (c.act == Space) QTest::keyClick(box, Qt::Key_Space);
        else QTest::keyClick(box, Qt::Key_A);
        // Looked at before closing, while the window still shows the result of the action. With 0
        // both boxes must be disabled and also unticked; with 1 only their being enabled is
        // checked.
        if (c.eseEnabled >= 0) {
            for (const char *e : {"chkESE", "chkESENO"}) {
                QCheckBox *ese = w->findChild<QCheckBox *>(e);
                ASSERT_NE(ese, nullptr);
                EXPECT_EQ(ese->isEnabled(), c.eseEnabled == 1) << e;
                if (!c.eseEnabled) {
                    EXPECT_FALSE(ese->isChecked()) << e;
                }
            }
        }
        w->accept();
        // This shows only that no edit is left pending. Whether the answers were really written is
        // told by the reads from the table below.
        EXPECT_FALSE(dtmTarvex->qryAsses->isEditing());
        for (auto it = c.after.begin(); it != c.after.end(); ++it) {
            const QVariant v = stored(key, it.key());
            // A null in the expected map demands a null in the table, as for EnglishSpeaker, which
            // must stay unanswered. An expected false accepts a stored null as well as a stored
            // False, so use a null where the difference matters.
            if (it.value().isNull()) EXPECT_TRUE(v.isNull()) << it.key().toStdString();
            else EXPECT_EQ(!v.isNull() && v.toBool(), it.value().toBool()) << it.key().toStdString();
        }
    }
}

// Without the add-and-edit right the questionnaire is read-only but prints with the print right;
// the caption names the inmate and booking; the window fits the workstation screen.
TEST_P(AssessmentTest, RightsDecideEditingAndPrinting) {
    interview("K1");
    ASSERT_NO_FATAL_FAILURE(start());
    struct Case {
        bool addEdit, print;
    };
    // The two rights are set opposite to each other in both cases, so a window that took one for
    // the other would fail.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        grant(c.addEdit, c.print);
        openInterviews();
        for (bool prea : {false, true}) {
            auto w = questionnaire(prea);
            EXPECT_EQ(w->findChild<QWidget *>("pnlQuestions")->isEnabled(), c.addEdit);
            EXPECT_EQ(w->mnuPrint->isEnabled(), c.print);
            // The blank before the last bracket belongs to the expected caption.
            EXPECT_EQ(w->windowTitle(),
                      "Inmate Assessment For Housing/Needs/Worker Of Inmate: [ADAMS ANN] Book No # [B1 ]");
            // Its width, unless its title (with the inmate's name) needs more to show whole.
            EXPECT_EQ(w->width(), std::max(prea ? 880 : 800, tvxtest::titleBarNeeds(w.get())));
            EXPECT_TRUE(tvxtest::fitsWorkstationScreen(w.get())); // on a 1366x768 screen
            w->accept();
        }
    }
}

// Choosing the interviewer stores the employee's name and personnel number; the number box is
// read-only.
TEST_P(AssessmentTest, TheInterviewerChoiceFillsThePersonnelNumber) {
    interview("K1");
    ASSERT_NO_FATAL_FAILURE(start());
    grant();
    openInterviews();
    {
        auto w = questionnaire(false);
        ASSERT_NE(w->dbedtInterviewedBy, nullptr);
        auto *no = w->findChild<QLineEdit *>("edtINTERVIEWEDBY_OFFICERID");
        ASSERT_NE(no, nullptr);
        EXPECT_TRUE(no->isReadOnly());
        db::DataSet *emp = w->dbedtInterviewedBy->listSource();
        ASSERT_NE(emp, nullptr);
        int row = -1;
        // Reads each row by index without moving the dataset's current record. The row found is
        // then used as the index in the combo, which relies on the combo listing its source in the
        // same order.
        for (int i = 0; i < emp->recordCount(); ++i)
            if (emp->valueAt(i, emp->fieldByName("PERNO")->index()).toString().trimmed() == tvxtest::kPerNo) row = i;
        ASSERT_GE(row, 0);
        w->dbedtInterviewedBy->setCurrentIndex(row);
        // Setting the index from code does not make a Qt combo box emit activated, which stands
        // for a choice by the user, so the test emits it to run the code behind a real choice.
        emit w->dbedtInterviewedBy->activated(row);
        EXPECT_EQ(no->text(), tvxtest::kPerNo);
        w->accept();
    }
    EXPECT_EQ(stored("K1", "INTERVIEWEDBY_OFFICERID").toString().trimmed(), tvxtest::kPerNo);
    // The name comes from the employee table, so the test asks only that something was stored
    // beside the number.
    EXPECT_FALSE(stored("K1", "INTERVIEWEDBY").toString().trimmed().isEmpty());
}

// A save refused on close keeps the window open with the answer pending; the next close saves.
TEST_P(AssessmentTest, ARefusedSaveOnCloseKeepsTheWindowOpen) {
    interview("K1");
    ASSERT_NO_FATAL_FAILURE(start());
    grant();
    openInterviews();
    bool refuse = true;
    // The handler throws before the row is written, as a locked record would. It holds a reference
    // to the local flag, so the test can let the next save through, and it must be removed before
    // that flag goes out of scope.
    dtmTarvex->qryAsses->beforePost = [&refuse](db::DataSet &) {
        if (refuse) throw db::Error("The record is locked");
    };
    {
        auto w = questionnaire(false);
        QTest::mouseClick(w->findChild<QCheckBox *>("chkCHARGE_FELONY"), Qt::LeftButton);
        // The expected box has to be registered before accept(), which raises the warning while it
        // runs.
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Warning, "The record is locked / procedure: TfrmTvxInmateAssessment.FormClose");
        w->accept();
        boxes.verify();
        EXPECT_TRUE(w->isVisible());
        // The click's edit must survive the refusal: still pending in the dataset and not yet in
        // the table. The second accept() then needs no new click to store it.
        EXPECT_TRUE(dtmTarvex->qryAsses->isEditing());
        EXPECT_FALSE(stored("K1", "CHARGE_FELONY").toBool());
        refuse = false;
        w->accept();
        EXPECT_FALSE(w->isVisible());
    }
    EXPECT_TRUE(stored("K1", "CHARGE_FELONY").toBool());
    // The dataset outlives the window, so a handler left here would go on using the flag of a
    // finished test.
    dtmTarvex->qryAsses->beforePost = nullptr;
}

// The filled form prints every answer but the branch, the name as one text and memos in full;
// the blank one only the header. Each print writes its audit row; a current booking goes to
// signing under "13" when configured, a released one straight to the preview.
TEST_P(AssessmentTest, FilledAndBlankPrintouts) {
    // BRANCH and OfficerName are given values on purpose. Their absence from a printout then shows
    // that the form leaves them out, not that they were empty.
    interview("K1", {{"M_MARRIED", 1},
                     {"BRANCH", "ARMY"},
                     {"NOK_NAME", "BOB ADAMS"},
                     {"CELLNO", "A-101"},
                     {"MEDPROBLEMSEXPLAIN", "Asthma since childhood"},
                     {"INTERVIEWEDBY", "SMITH JOHN"},
                     {"INTERVIEWEDBY_OFFICERID", "P77"},
                     {"OfficerName", "OFFICER KRUPKE"},
                     {"SEXCONVICTIONNO", 1}});
    ASSERT_NO_FATAL_FAILURE(start());
    grant();
    openInterviews();
    {
        auto w = questionnaire(false);
        w->mnuPrintAsseesRptClick();
        // Counting the documents first makes sure that the texts read next belong to this print
        // and not to an earlier one.
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(texts("lblTitle").value(0), "Classification Interview");
        EXPECT_EQ(texts("lblDivision").value(0), "CORRECTIONS DIVISION");
        // Three columns make one text: ADAMS, ANN and LEE are printed as "ADAMS, ANN LEE".
        EXPECT_EQ(texts("txtLNAME").value(0), "ADAMS, ANN LEE");
        EXPECT_EQ(texts("txtNOK_NAME").value(0), "BOB ADAMS");
        EXPECT_EQ(texts("txtCELLNO").value(0), "A-101");
        EXPECT_EQ(texts("txtINTERVIEWEDBY_OFFICERID").value(0), "P77");
        EXPECT_EQ(texts("chkM_MARRIED").value(0), "[X]");
        EXPECT_EQ(texts("chkM_SINGLE").value(0), "[ ]");
        EXPECT_EQ(texts("txtMEDPROBLEMSEXPLAIN").value(0), "Asthma since childhood");
        EXPECT_TRUE(texts("txtBRANCH").isEmpty());
        EXPECT_FALSE(texts("lblUserName").isEmpty());
        EXPECT_EQ(auditRows("Print Inmate Assessment Report", etPrint), 1);

        // Printed from the same window on the same row, so the blank form must drop answers that
        // are there: M_MARRIED is stored as 1 but prints "[ ]". The name and cell belong to the
        // header and stay. The audit text differs from that of the filled form, so each is counted
        // apart.
        w->BlankInmateAssessmentReport1Click();
        ASSERT_EQ(docs.size(), 2u);
        EXPECT_EQ(texts("txtLNAME").value(0), "ADAMS, ANN LEE");
        EXPECT_EQ(texts("txtCELLNO").value(0), "A-101");
        EXPECT_TRUE(texts("txtNOK_NAME").isEmpty());
        EXPECT_TRUE(texts("txtMEDPROBLEMSEXPLAIN").isEmpty());
        EXPECT_EQ(texts("chkM_MARRIED").value(0), "[ ]");
        EXPECT_EQ(auditRows("Print Blank Inmate Assessment Report", etPrint), 1);
        w->accept();
    }
    {
        auto w = questionnaire(true);
        w->mnuPrintAsseesRptClick();
        ASSERT_EQ(docs.size(), 3u);
        EXPECT_EQ(texts("lblTitle").value(0), "CLASSIFICATION INTERVIEW (PREA Version)");
        EXPECT_TRUE(texts("txtOfficerName").isEmpty());
        EXPECT_EQ(texts("chkSEXCONVICTIONNO").value(0), "[X]");
        EXPECT_TRUE(report::textListing(docs.back())
                        .contains("determined to be at risk to commit sexual assault or to be at risk of being victimized."));
        EXPECT_FALSE(texts("lblUserName").isEmpty());
        w->BlankInmateAssessmentReport1Click();
        ASSERT_EQ(docs.size(), 4u);
        // The blank PREA form also leaves out the user name and the printing date, while the
        // filled one printed just before carries the user name.
        EXPECT_TRUE(texts("lblUserName").isEmpty());
        EXPECT_TRUE(texts("lblPrintedOn").isEmpty());
        w->accept();
    }
    // Signing: the current booking under "13", the released one never.
    QStringList signedKeys;
    // Stands in for the signing window. It notes the report key and booking as "13/B1" and returns
    // true, after which no preview may follow.
    SetSignatureReportRunner([&signedKeys](const QString &key, const QString &bookNo, report::Report &) {
        signedKeys << key + "/" + bookNo;
        return true;
    });
    auto cfg = site->open("CFG");
    // Signing is switched on only now, so the four prints above went to the preview.
    tvxtest::StoreSetting(*cfg, "JailReports", "CaptureSignatures", "1");
    {
        auto w = questionnaire(false);
        w->mnuPrintAsseesRptClick();
        EXPECT_EQ(signedKeys, QStringList{"13/B1"});
        // Still four documents: the signed print did not open a preview as well.
        EXPECT_EQ(docs.size(), 4u);
        // A released booking's source, as the window sets it. Not none: the main list's panel
        // refresh, when its timer is still pending from start-up, would stop on its warning.
        dtmTarvex->xsJailDataSourceInUse = dtmTarvex->dtsJailHistory;
        w->mnuPrintAsseesRptClick();
        // The released booking adds a fifth document and no second signing. The blank form after
        // it must not be signed either.
        EXPECT_EQ(signedKeys.size(), 1);
        EXPECT_EQ(docs.size(), 5u);
        w->BlankInmateAssessmentReport1Click();
        EXPECT_EQ(signedKeys.size(), 1);
        w->accept();
    }
    // The runner is shared by the whole program and refers to the local list of keys, so it must
    // be cleared before the test returns.
    SetSignatureReportRunner({});
}

// Each TEST_P above runs once for every database backend that the support code lists, so the SQL
// in these tests has to suit them all.
INSTANTIATE_TEST_SUITE_P(Backends, AssessmentTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);
