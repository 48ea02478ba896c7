// Suicide tests: how answers are scored, runs given through the question window (answers tied to
// their run, re-scored when left either way), and the results window agreeing with its printout.
#include "../support/GridFit.h"
#include "ScreeningFixture.h"
#include "classification/fmSuiQuestions.h"
#include "classification/fmSuicideResults.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/TransLog.h"
#include "platform/ui/DataSetModel.h"
#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QWidget>

using sctest::ScreeningFixture;

namespace {

// --- scoring, without a site ---------------------------------------------------------------------

struct ScoreCase {
    const char *name;
    // Points is set to the opposite of this flag, so a case is of one kind or the other.
    bool highRiskTemplate;
    bool configured, questionHighRisk;
    int points;
    bool given;
    TSuicideScore expected;
};

// A high-risk test compares the answer with the configured one; a points test keeps the question's
// points whatever the answer (only a Yes adds them), and never reads the configured answer.
TEST(SuicideScoring, AnAnswerIsScoredByItsTemplatesRule) {
    // Correct has two meanings here. On a high-risk test it says the answer equals the configured
    // one, and the question's 3 points in the fourth case count as 0. On a points test it says the
    // question is worth something: 5 points give true even for a No, 0 points give false. The
    // high-risk flag stays false on a points test, even for the last case, whose question carries
    // it.
    const ScoreCase cases[] = {
        {"high-risk question answered as configured", true, true, true, 0, true, {true, true, 0}},
        {"high-risk question answered otherwise", true, true, true, 0, false, {true, false, 0}},
        {"configured No answered No", true, false, true, 0, false, {true, true, 0}},
        {"plain question on a high-risk test", true, true, false, 3, true, {false, true, 0}},
        {"points: Yes to a question worth points", false, false, false, 5, true, {false, true, 5}},
        {"points: No keeps the points, which do not add", false, true, false, 5, false, {false, true, 5}},
        {"points: a question worth nothing", false, true, true, 0, true, {false, false, 0}},
    };
    for (const ScoreCase &c : cases) {
        TSuicideTemplate t;
        t.HighRisk = c.highRiskTemplate;
        t.Points = !c.highRiskTemplate;
        TSuicideQuestion q;
        q.Answer = c.configured;
        q.HighRisk = c.questionHighRisk;
        q.LowPoints = c.points;
        const TSuicideScore s = ScoreSuicideAnswer(t, q, c.given);
        // EXPECT lets the remaining fields and cases run after a mismatch, and the case name tells
        // which row failed.
        EXPECT_EQ(s.HighRisk, c.expected.HighRisk) << c.name;
        EXPECT_EQ(s.Correct, c.expected.Correct) << c.name;
        EXPECT_EQ(s.Points, c.expected.Points) << c.name;
    }
}

// --- runs through the windows --------------------------------------------------------------------

const QDateTime kClock(QDate(2026, 3, 4), QTime(9, 15, 42, 250));

// The windows are modal, so a test queues one step per expected window and then calls the function
// that opens the first. The steps run inside that call; the checks after it read what they left in
// the database or in captured variables.
class SuicideTestTest : public ScreeningFixture {
protected:
    void SetUp() override {
        ScreeningFixture::SetUp();
        // With the clock standing still, runs given in one test share their start and end times.
        // Ordering by time therefore cannot tell them apart, and tests must use the run key or the
        // answers instead. The base TearDown removes the clock.
        TdtmTarvex::SetClock([] { return kClock; });
        // Template 1 counts high-risk questions; template 2 adds the points of Yes answers (range 5
        // to 10), each question's points in LOWPOINTS; HIGHPOINTS and the configured answer unused.
        addTemplate(1, "INTAKE HIGH RISK", true, 0, 0);
        addTemplate(2, "POINTS SCREEN", false, 5, 10);
        // Questions 1 and 3 are high risk with opposite configured answers, so Yes, Yes, No
        // triggers both, while question 2 is plain and must stay out of the triggered count.
        addQuestion(1, 1, "Has the inmate attempted suicide before?", true, true, 0, 0);
        addQuestion(1, 2, "Is the inmate under the influence?", true, false, 0, 0);
        addQuestion(1, 3, "Does the inmate have family support?", false, true, 0, 0);
        // LOWPOINTS and HIGHPOINTS differ on purpose of the check: two Yes answers give 4 + 3 = 7,
        // where reading the other column would give 18.
        addQuestion(2, 1, "Recent loss?", true, false, 4, 9);
        addQuestion(2, 2, "Future plans?", false, false, 3, 9);
    }
    // One flag fills both HIGHRISK and POINTS, so a template is never both kinds or neither. Call
    // it before start(), as SetUp does, so the rows are there when the program opens its tables.
    void addTemplate(int id, const char *desc, bool highRisk, int low, int high) {
        jail->execute(QStringLiteral("INSERT INTO CFGSUICTEST (SUIC_ID, SUIC_TEST_DESC, HIGHRISK, POINTS, ACTIVE, "
                                     "LOW_RANGE, HIGH_RANGE, UNIQUEKEY) VALUES (:I, :D, :H, :P, 1, :L, :R, :K)"),
                      {{"I", id}, {"D", QLatin1String(desc)}, {"H", highRisk ? 1 : 0}, {"P", highRisk ? 0 : 1},
                       {"L", low}, {"R", high}, {"K", QStringLiteral("T%1").arg(id)}});
    }
    // The test number goes into MODULE_NUM and must equal the SUIC_ID of a template. The key joins
    // both numbers: question 2 of test 1 becomes Q1-2.
    void addQuestion(int test, int qid, const char *text, bool answer, bool highRisk, int low, int high) {
        jail->execute(QStringLiteral("INSERT INTO CFGCTQ (MODULE_NUM, QID, ACTIVE, QUESTION, ANSWER, HIGHRISK, "
                                     "LOWPOINTS, HIGHPOINTS, UNIQUEKEY) VALUES (:M, :Q, 1, :T, :A, :H, :L, :P, :K)"),
                      {{"M", test}, {"Q", qid}, {"T", QLatin1String(text)}, {"A", answer ? 1 : 0},
                       {"H", highRisk ? 1 : 0}, {"L", low}, {"P", high}, {"K", QStringLiteral("Q%1-%2").arg(test).arg(qid)}});
    }
    // Answers the questions of a run in turn (true Yes, false No) and finishes it.
    static void giveTest(ui::ModalWindow &w, const QList<bool> &answers) {
        // Start can be clicked again after a Finish, so several runs can be given in one open
        // window.
        w.click("btnStart");
        for (int i = 0; i < answers.size(); ++i) {
            w.click(answers[i] ? "rbYes" : "rbNo");
            // Next is clicked only between answers: three answers need two clicks, and the last
            // answer is stored by Finish. The list must hold one entry per question of the
            // template.
            if (i + 1 < answers.size()) w.click("btnNext");
        }
        w.click("btnFinish");
    }
    // RUNKEY holds the UNIQUEKEY of the run's summary row. Callers use the column positions (1
    // answer, 2 high risk, 3 correct, 5 template), so keep the order of the SELECT. Sorting by
    // question makes row 0 question 1.
    QList<QVariantList> answerRows(const QString &runKey) {
        return jail->rows(QStringLiteral("SELECT QUESTION, ANSWER, HIGHRISK, CORRECT, POINTS, SUIC_ID FROM TVXSURRES "
                                         "WHERE RUNKEY = :R ORDER BY QUESTION"),
                          {{"R", runKey}});
    }
    QStringList runKeys() {
        QStringList keys;
        // Runs with equal end times come in key order, which need not be the order in which they
        // were given.
        for (const auto &r : jail->rows(QStringLiteral("SELECT UNIQUEKEY FROM TVXSUISUM ORDER BY SURVEYTIMEEND, UNIQUEKEY")))
            keys << r.value(0).toString();
        return keys;
    }
};

// Leaving an answer with Previous scores it as Next does; changing it and moving on scores it again.
TEST_P(SuicideTestTest, AnAnswerLeftEitherWayIsScoredAsItStands) {
    ASSERT_NO_FATAL_FAILURE(start());
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    driver.then("frmSuiQuestions", [](ui::ModalWindow &w) {
        w.click("btnStart");
        EXPECT_EQ(w.find<QLabel>("lblM")->text(), "3");
        w.click("rbYes"); // question 1: high risk, configured Yes
        w.click("btnNext");
        w.click("rbNo"); // question 2: configured Yes
        w.click("btnPrevious");
        EXPECT_EQ(w.find<QLabel>("lblN")->text(), "1");
        EXPECT_TRUE(w.find<QAbstractButton>("rbYes")->isChecked()) << "the answer given before shows again";
        w.click("rbNo"); // changed: no longer triggered
        w.click("btnNext");
        EXPECT_TRUE(w.find<QAbstractButton>("rbNo")->isChecked());
        // Question 2 still shows its No, so it is left a second time without being answered again.
        w.click("btnNext");
        w.click("rbNo"); // question 3: high risk, configured No
        w.click("btnFinish");
        // The run is finished, so closing asks nothing; no box is queued for it.
        w.reject();
    });
    EXPECT_EQ(ViewSuicidalQuestions(1, true), ui::Cancel);
    driver.verify();
    boxes.verify();
    const QStringList keys = runKeys();
    ASSERT_EQ(keys.size(), 1);
    const auto rows = answerRows(keys.front());
    ASSERT_EQ(rows.size(), 3);
    // question, answer, high risk, correct, points, template
    EXPECT_EQ(rows[0].value(1).toInt(), 0);
    // The flag belongs to the question and stays 1 although the changed answer no longer triggers
    // it.
    EXPECT_EQ(rows[0].value(2).toInt(), 1);
    EXPECT_EQ(rows[0].value(3).toInt(), 0) << "re-scored after the change";
    EXPECT_EQ(rows[1].value(3).toInt(), 0) << "scored when left with Previous";
    // No equals the configured No, so this answer counts as correct.
    EXPECT_EQ(rows[2].value(3).toInt(), 1);
    EXPECT_EQ(rows[2].value(5).toInt(), 1);
    // The last argument picks the high-risk rule. Questions 1 and 3 are high risk, but only
    // question 3 was answered as configured, hence 2 and 1.
    const TSuicideTotals t = SuicideRunTotals(*jail, keys.front(), true);
    EXPECT_EQ(t.Questions, 3);
    EXPECT_EQ(t.HighRiskQuestions, 2);
    EXPECT_EQ(t.Triggered, 1);
    // Each button leaves its own note, and the event tells a new run (etAdd) from a change to one
    // (etUpdate).
    EXPECT_EQ(auditRows("Start (Suicide Test)", etAdd), 1);
    EXPECT_EQ(auditRows("Previous (Suicide Test Question)", etUpdate), 1);
    EXPECT_EQ(auditRows("Finish (Suicide Test)", etUpdate), 1);
    // The booking has a single summary row here, so the query needs no key; it must carry the
    // number of the signed-in officer.
    EXPECT_EQ(jail->scalar("SELECT CompletedByNo FROM TVXSUISUM").toString(), tvxtest::kPerNo);
}

// Two runs started within the same second each keep their own answers.
TEST_P(SuicideTestTest, TwoRunsStartedInOneSecondKeepTheirOwnAnswers) {
    ASSERT_NO_FATAL_FAILURE(start());
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    driver.then("frmSuiQuestions", [](ui::ModalWindow &w) {
        giveTest(w, {true, true, false});
        // Finish puts the question count back to "?" until the next Start loads it again.
        EXPECT_EQ(w.find<QLabel>("lblM")->text(), "?");
        giveTest(w, {false, false, true});
        w.reject();
    });
    ViewSuicidalQuestions(1, true);
    driver.verify();
    boxes.verify();
    // The rows come in no fixed order, which is why the answers are sorted before they are
    // compared.
    const auto runs = jail->rows(QStringLiteral("SELECT UNIQUEKEY, SURVEYTIMESTART FROM TVXSUISUM"));
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].value(1), runs[1].value(1)) << "both started in the same shown second";
    QList<QList<int>> answers;
    for (const auto &r : runs) {
        QList<int> a;
        // Were answers matched by booking and start time instead of run key, each list would hold
        // the six answers of both runs.
        for (const auto &row : answerRows(r.value(0).toString()))
            a << row.value(1).toInt();
        answers << a;
    }
    // Lists compare element by element, so {0, 0, 1} sorts before {1, 1, 0} whichever run was read
    // first.
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (QList<QList<int>>{{0, 0, 1}, {1, 1, 0}}));
}

// The results window and its printout show the same totals, with the run's own template's range.
TEST_P(SuicideTestTest, ResultsWindowAndPrintoutAgree) {
    ASSERT_NO_FATAL_FAILURE(start());
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    QMap<QString, QString> shown;
    driver.then("frmSuiQuestions", [](ui::ModalWindow &w) {
        giveTest(w, {true, false}); // a Yes worth 4, a No worth nothing
        // This click opens the results window inside the current step. The second queued step
        // handles it, and control comes back here for the reject once btnClose has closed it.
        w.click("btnViewResults");
        w.reject();
    });
    driver.then("frmSuicideResults", [&shown](ui::ModalWindow &w) {
        // The texts are copied while the window exists, because the labels are out of reach after
        // the call returns.
        for (const char *l : {"Label1", "lblTotQuestions", "lblCorrAnswer", "lblTotPts", "lblLowRange", "lblHighRange"})
            shown[QLatin1String(l)] = w.find<QLabel>(QLatin1String(l))->text();
        w.click("btnPrint");
        w.click("btnClose");
    });
    // The active list stands on the high-risk template: the run's own template gives the range.
    ViewSuicidalQuestions(2, true);
    driver.verify();
    boxes.verify();
    EXPECT_EQ(shown["Label1"], "Test Type [ Based On Points ]");
    EXPECT_EQ(shown["lblTotQuestions"], "2");
    // Both questions are worth points and so score as correct, but only a Yes counts as triggered
    // on a points test: one of two.
    EXPECT_EQ(shown["lblCorrAnswer"], "1");
    // The Yes adds 4; the No leaves its 3 out of the sum.
    EXPECT_EQ(shown["lblTotPts"], "4");
    EXPECT_EQ(shown["lblLowRange"], "5");
    EXPECT_EQ(shown["lblHighRange"], "10");
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("lblTitle").value(0), "Suicide Test - Based On Points");
    EXPECT_EQ(texts("txtQuestionNo"), (QStringList{"Question 1", "Question 2"}));
    // The printout lists what each question is worth, so the question answered No still shows 3
    // although the score below stays at 4.
    EXPECT_EQ(texts("txtScore"), (QStringList{"Point Value: 4", "Point Value: 3"}));
    EXPECT_EQ(texts("txtComment"), (QStringList{"No Comment Entered.", "No Comment Entered."}));
    EXPECT_EQ(texts("txtTotalQuestions").value(0), "Total Questions: 2");
    EXPECT_EQ(texts("txtTriggerAnswered").value(0), "Total of Trigger Questions Answered: 1");
    // The sentence states the score and the range side by side; it is printed in the same form for
    // 4, which lies below the range.
    EXPECT_EQ(texts("txtResult").value(0),
              "Score: 4.  Scores with the range of 5 to 10 indicate Suicidal Tendencies");
    EXPECT_EQ(auditRows("View Results (Suicide Test)", etView), 1);
}

TEST_P(SuicideTestTest, HighRiskResultsCountTriggeredQuestionsAlike) {
    ASSERT_NO_FATAL_FAILURE(start());
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    QString highRisk, triggered;
    driver.then("frmSuiQuestions", [](ui::ModalWindow &w) {
        giveTest(w, {true, true, false}); // both high-risk questions triggered
        w.click("btnViewResults");
        w.reject();
    });
    driver.then("frmSuicideResults", [&](ui::ModalWindow &w) {
        highRisk = w.find<QLabel>("lblHighRisk")->text();
        triggered = w.find<QLabel>("lblCorrAnswer")->text();
        w.click("btnPrint");
        w.click("btnClose");
    });
    ViewSuicidalQuestions(1, true);
    driver.verify();
    EXPECT_EQ(highRisk, "2");
    // Question 2 was also answered as configured, but it is not high risk, so the count is 2 and
    // not 3.
    EXPECT_EQ(triggered, "2");
    EXPECT_EQ(texts("lblTitle").value(0), "Suicide Test - High Risk");
    // The plain question prints an empty score entry, which keeps the list in step with the three
    // questions.
    EXPECT_EQ(texts("txtScore"), (QStringList{"High Risk", "", "High Risk"}));
    EXPECT_EQ(texts("txtTriggerAnswered").value(0), "Total of Trigger Questions Answered: 2");
    EXPECT_EQ(texts("txtResult").value(0), "Total of High Risk Questions Triggered: 2");
}

// The results list shows each question whole where the window has room for it, the answer columns
// beside it.
TEST_P(SuicideTestTest, ResultsShowTheQuestionsWhole) {
    // Added for this test alone: a third template in SetUp would give the chooser test three rows
    // where it expects two.
    addTemplate(3, "INTAKE SCREENING", true, 0, 0);
    addQuestion(3, 1, "Does the inmate show signs of depression (crying, withdrawal, no interest)?", true,
                true, 0, 0);
    addQuestion(3, 2, "Does the arresting or transporting officer believe the inmate is a risk?", true, true,
                0, 0);
    ASSERT_NO_FATAL_FAILURE(start());
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    QStringList cut;
    // Starts at -1 so that the check for 0 fails if the results step never runs.
    int scroll = -1;
    driver.then("frmSuiQuestions", [](ui::ModalWindow &w) {
        giveTest(w, {true, false});
        w.click("btnViewResults");
        w.reject();
    });
    driver.then("frmSuicideResults", [&](ui::ModalWindow &w) {
        // The table is a child of the grdAnswers widget, so it is looked up in two steps.
        QTableView *grid = w.find<QWidget>("grdAnswers")->findChild<QTableView *>("wwDBGrid1");
        cut = tvxtest::cutColumns(grid);
        // A maximum of 0 means there is nothing to scroll to: the columns fit the width together.
        scroll = grid->horizontalScrollBar()->maximum();
        w.click("btnClose");
    });
    ViewSuicidalQuestions(3, true);
    driver.verify();
    EXPECT_EQ(cut, QStringList());
    EXPECT_EQ(scroll, 0);
}

// The test history shows its runs whole, the officer's name and number under "Completed By" and a
// high-risk run's "High Risk Test" as a ticked box.
TEST_P(SuicideTestTest, HistoryShowsItsColumnsWhole) {
    ASSERT_NO_FATAL_FAILURE(start());
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    driver.then("frmSuiQuestions", [](ui::ModalWindow &w) {
        giveTest(w, {true, false, true});
        QTableView *grid = w.find<QWidget>("grdHistory")->findChild<QTableView *>("wwDBGrid1");
        // The cast is unchecked, so the grid's model must be the DataSetModel itself and not a
        // proxy around one.
        const auto *model = static_cast<ui::DataSetModel *>(grid->model());
        ASSERT_EQ(model->rowCount(), 1);
        const int name = model->columnOf("FullName"), number = model->columnOf("CompletedByNo");
        // The two columns must stand next to each other, because the shared title is checked
        // across the span from name to number.
        ASSERT_EQ(number, name + 1);
        EXPECT_EQ(model->headerData(name, Qt::Horizontal).toString(), "Full Name");
        EXPECT_EQ(tvxtest::titleBandFault(grid, name, number), QString());
        EXPECT_EQ(tvxtest::fitFaults(grid), QStringList());
        // One run gives one cell, and its ticked box comes from the high-risk template used.
        EXPECT_EQ(tvxtest::yesNoCells(grid, model->columnOf("HIGH_RISK")), QStringList({"box on"}));
        w.reject();
    });
    ViewSuicidalQuestions(1, true);
    driver.verify();
}

// A points run scores the points of its Yes answers only: all No scores nothing.
TEST_P(SuicideTestTest, PointsRunScoresItsYesAnswers) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The second question is configured No, yet a Yes to it scores 3, so the configured answer
    // plays no part. The answer lists must differ from each other, because the runs are found by
    // them below.
    const struct {
        QList<bool> answers;
        int score, triggered;
    } cases[] = {{{false, false}, 0, 0}, {{true, false}, 4, 1}, {{false, true}, 3, 1}, {{true, true}, 7, 2}};
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    driver.then("frmSuiQuestions", [&](ui::ModalWindow &w) {
        // Four runs go through one window, so a score carried over from the run before would show
        // in the totals.
        for (const auto &c : cases)
            giveTest(w, c.answers);
        w.reject();
    });
    ViewSuicidalQuestions(2, true);
    driver.verify();
    boxes.verify();
    const auto runs = jail->rows(QStringLiteral("SELECT UNIQUEKEY FROM TVXSUISUM ORDER BY SURVEYTIMEEND"));
    ASSERT_EQ(runs.size(), std::size(cases));
    for (const auto &c : cases) {
        // Names the failing case by its score, which differs in each case.
        SCOPED_TRACE(c.score);
        // Runs started in one second are told apart by their answers.
        QString key;
        for (const auto &r : runs) {
            QList<bool> given;
            for (const auto &row : answerRows(r.value(0).toString()))
                given << (row.value(1).toInt() != 0);
            if (given == c.answers) key = r.value(0).toString();
        }
        // No run matched these answers, so there would be nothing to total.
        ASSERT_FALSE(key.isEmpty());
        // False picks the points rule, the counterpart of the true used for template 1.
        const TSuicideTotals t = SuicideRunTotals(*jail, key, false);
        EXPECT_EQ(t.Points, c.score);
        EXPECT_EQ(t.Triggered, c.triggered);
    }
}

// Looking at an unfinished earlier run never holds the window: No stays, Yes finishes it and closes.
TEST_P(SuicideTestTest, AnUnfinishedEarlierRunDoesNotTrapTheWindow) {
    // The row has no SURVEYTIMEEND, which is what makes the run unfinished. It goes in before
    // start(), and its start time uses the same 1899-12-30 base date as the booking time.
    jail->execute(QStringLiteral("INSERT INTO TVXSUISUM (BOOKNO, KORVID, SURVEYDATE, SURVEYTIMESTART, HIGH_RISK, "
                                 "UNIQUEKEY) VALUES ('B1', 'MB1', :D, :T, 1, 'OLDRUN')"),
                  {{"D", QDateTime(QDate(2026, 3, 1), QTime(0, 0))}, {"T", QDateTime(QDate(1899, 12, 30), QTime(8, 0))}});
    ASSERT_NO_FATAL_FAILURE(start());
    const QString question = "Test is not complete. If you exit, only answered question will be saved. Exit anyway?";
    ui::ScriptedResponder boxes;
    // The answers are used in this order: No for the first attempt to close, Yes for the second.
    boxes.expect(question, ui::No).expect(question, ui::Yes);
    ui::ModalDriver driver;
    bool stayed = false;
    driver.then("frmSuiQuestions", [&stayed](ui::ModalWindow &w) {
        // The window was opened with template 0 and false instead of a test to give, so no new run
        // can be started.
        EXPECT_FALSE(w.find<QWidget>("btnStart")->isEnabled());
        w.reject();
        // Read between the two attempts, since the second one closes the window.
        stayed = w.widget()->isVisible();
        w.reject();
    });
    EXPECT_EQ(ViewSuicidalQuestions(0, false), ui::Cancel);
    driver.verify();
    boxes.verify();
    EXPECT_TRUE(stayed);
    // Answering Yes fills in the end time, so the old run counts as finished from then on.
    EXPECT_FALSE(jail->scalar("SELECT SURVEYTIMEEND FROM TVXSUISUM WHERE UNIQUEKEY = 'OLDRUN'").isNull());
}

// The chooser opens with its first template shown selected, and OK gives that one; with the row
// deselected OK says a template must be chosen and the chooser stays.
TEST_P(SuicideTestTest, ChooserTakesTheTemplateShownSelected) {
    ASSERT_NO_FATAL_FAILURE(start());
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    // The two start values differ, so the comparison below fails if the steps never fill them in.
    qint64 shown = -1, given = -2;
    driver.then("frmCFGSuicTestOptions", [&shown](ui::ModalWindow &w) {
        EXPECT_EQ(w.title(), "Show Suicide Test");
        auto *grid = w.find<QTableView>("grdTests");
        const QModelIndexList rows = grid->selectionModel()->selectedRows();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.front().row(), 0);
        TKvxMSQuery *tests = dtmJAILCFG->tblCFGSUICTEST;
        // Row 0 is the row just found selected, so this is the template the user sees marked.
        shown = tests->valueAt(0, tests->fieldByName("SUIC_ID")->index()).toLongLong();
        EXPECT_EQ(tvxtest::yesNoCells(grid, 1), QStringList({"box on", "box on"})) << "Active";
        w.click("Button1");
    });
    driver.then("frmSuiQuestions", [&given](ui::ModalWindow &w) {
        // Read from the form itself, which shows that OK passed on the marked template and not
        // merely some template.
        given = qobject_cast<TfrmSuiQuestions *>(w.widget())->FTestID;
        w.reject();
    });
    // The question window was rejected, yet the result is Accepted: it reports how the chooser was
    // left.
    EXPECT_EQ(ViewSuicideTestOptions(true), int(QDialog::Accepted));
    driver.verify();
    EXPECT_EQ(given, shown);

    // Queued only now, as the first half must get through without a box.
    boxes.expect(ui::BoxIcon::Warning, "You must select a Questionaire to view.");
    bool stayed = false;
    driver.then("frmCFGSuicTestOptions", [&stayed](ui::ModalWindow &w) {
        ui::clearChoice(w.find<QTableView>("grdTests"));
        w.click("Button1");
        // Taken before Button2 closes the chooser, to show that the refused OK left it open.
        stayed = w.widget()->isVisible();
        w.click("Button2");
    });
    EXPECT_EQ(ViewSuicideTestOptions(true), ui::Cancel);
    driver.verify();
    boxes.verify();
    EXPECT_TRUE(stayed);
    // Cancelling the chooser must leave the question table closed.
    EXPECT_FALSE(dtmJAILCFG->tblCFGCTQ->isActive());
}

// After Finish the window says the test is finished and keeps nothing of it on show: the first
// question again, no answer, no comment (the last question's comment is stored with it).
TEST_P(SuicideTestTest, FinishedTestIsSaidSoAndLeavesNothingOnShow) {
    ASSERT_NO_FATAL_FAILURE(start());
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    driver.then("frmSuiQuestions", [](ui::ModalWindow &w) {
        w.click("btnStart");
        w.click("rbYes");
        w.click("btnNext");
        w.click("rbNo");
        // Typed on the last question with no Next after it, so Finish itself has to store the
        // comment.
        w.setText("memComments", "TALKED ABOUT HIS FAMILY");
        w.click("btnFinish");
        EXPECT_EQ(w.find<QLabel>("lblStatus")->text(),
                  "Test finished at 09:15:42. Its results are under Test History (View Results).");
        // Question 1 of template 2, although the run ended on question 2.
        EXPECT_EQ(w.find<QLabel>("lblQuestionText")->text(), "Recent loss?");
        EXPECT_EQ(w.find<QPlainTextEdit>("memComments")->toPlainText(), "");
        EXPECT_FALSE(w.find<QAbstractButton>("rbYes")->isChecked());
        EXPECT_FALSE(w.find<QAbstractButton>("rbNo")->isChecked());
        // The second run gets no comment. If the first run's text were carried over, the query
        // below would return more than one row.
        w.click("btnStart");
        EXPECT_EQ(w.find<QLabel>("lblStatus")->text(), "") << "a new run is under way";
        w.click("rbNo");
        w.click("btnNext");
        w.click("rbNo");
        w.click("btnFinish");
        w.reject();
    });
    ViewSuicidalQuestions(2, true);
    driver.verify();
    boxes.verify();
    // Four answers are stored but one row is expected, so an answer without a comment must hold
    // NULL and not an empty text.
    const auto commented = jail->rows("SELECT QUESTION, COMMENTS FROM TVXSURRES WHERE COMMENTS IS NOT NULL");
    ASSERT_EQ(commented.size(), 1);
    EXPECT_EQ(commented[0].value(0).toInt(), 2);
    EXPECT_EQ(commented[0].value(1).toString(), "TALKED ABOUT HIS FAMILY");
}

// Runs each TEST_P once for every backend; the scoring test is a plain TEST and runs once, as it
// needs no database.
INSTANTIATE_TEST_SUITE_P(Backends, SuicideTestTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);

} // namespace
