/*
 * Runs a yes/no suicide questionnaire for the inmate of the current booking and shows the results
 * of earlier runs. RunSuicideTestAction asks what to do, the chooser picks a template for a new
 * test, and ViewSuicidalQuestions fills the question window's fields, calls SetUp and shows it
 * modally. The forms share the open queries of dtmTarvex (run summaries and answers) and
 * dtmJAILCFG (templates and questions), so the current record of those queries is part of the
 * window's state. Start adds a summary row and takes its key as m_runKey, which stays set while a
 * run is being given. Next and Previous score and post an answer before moving to another
 * question, and Finish stamps the end time and clears the key.
 */
#include "fmSuiQuestions.h"
#include "booking/dtmTarvex.h"
#include "fmSuicideResults.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/db/Formats.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/MessageBox.h"
#include "recordview/fraTvxGenericGrid.h"
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The text is applied to buttons and labels; for other widget types it is ignored. The
// compile-time test is needed because types such as QTableView have no setText, and it is why the
// answer group box gets its title separately.
template <class W> W *suiNamed(QWidget *parent, const char *name, const QString &text = {}) {
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    if constexpr (std::is_base_of_v<QAbstractButton, W> || std::is_same_v<W, QLabel>)
        if (!text.isEmpty()) w->setText(text);
    return w;
}

// A column that the query does not have reads as an empty string, so a caller cannot tell a
// missing column from an empty value.
QString suiText(const db::DataSet *d, const char *field) {
    const db::Field *f = d->findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

// Null and a missing column both read as false. Code that must tell "not answered" from "No" has
// to look at the field itself, as showAnswer and SaveAnswerToQuestions do.
bool suiFlag(const db::DataSet *d, const char *field) {
    const db::Field *f = d->findField(QLatin1String(field));
    return f && !f->isNull() && f->asBoolean();
}

// Does not put the dataset into edit state; each caller here appends or edits first and posts
// afterwards.
void suiSet(db::DataSet *d, const char *field, const QVariant &v) {
    d->fieldByName(QLatin1String(field))->setValue(v);
}

// A time as the long time format shows it: what is stored is what the officer saw.
QTime shownTime(const QTime &t) {
    // Drops the milliseconds: 14:05:09.730 becomes 14:05:09.000.
    return QTime(t.hour(), t.minute(), t.second());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Template chooser

TfrmCFGSuicTestOptions::TfrmCFGSuicTestOptions(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmCFGSuicTestOptions"));
    setWindowTitle(QStringLiteral("Show Suicide Test"));
    auto *l = new QVBoxLayout(this);
    Label1 = suiNamed<QLabel>(this, "Label1", QStringLiteral("Select a Suicide Questionnaire:"));
    grdTests = suiNamed<QTableView>(this, "grdTests");
    TKvxMSQuery *tests = dtmJAILCFG->tblCFGSUICTEST;
    // RunSuicideTestAction has normally opened the templates already and closes them itself, so
    // the chooser opens the query just when it finds it closed and leaves it open.
    if (!tests->isActive()) tests->open();
    auto *model = new ui::DataSetModel(tests, grdTests);
    model->setColumns({{QStringLiteral("SUIC_TEST_DESC"), QStringLiteral("Test"), 300},
                       {QStringLiteral("ACTIVE"), QStringLiteral("Active"), 60}});
    grdTests->setModel(model);
    // Button1Click takes the template from the dataset's current record, not from the grid's
    // selection, so the view and the dataset have to move together.
    ui::linkView(grdTests, model);
    grdTests->verticalHeader()->hide();
    grdTests->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdTests->setSelectionMode(QAbstractItemView::SingleSelection);
    l->addWidget(Label1);
    l->addWidget(grdTests, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = suiNamed<QPushButton>(this, "Button1", QStringLiteral("OK"));
    Button1->setDefault(true);
    Button2 = suiNamed<QPushButton>(this, "Button2", QStringLiteral("Cancel"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    l->addLayout(buttons);
    resize(420, 240);
    connect(Button1, &QPushButton::clicked, this, &TfrmCFGSuicTestOptions::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmCFGSuicTestOptions::~TfrmCFGSuicTestOptions() {
    // These are the questions that SetUp of the question window opens. That window's destructor
    // closes them too, hence the test for an active query.
    if (dtmJAILCFG && dtmJAILCFG->tblCFGCTQ->isActive()) dtmJAILCFG->tblCFGCTQ->close();
}

// The question window runs modally inside this click, so the chooser stays open behind it and
// closes after it. ViewSuicidalQuestions reports its own failures and returns normally, so the
// chooser is accepted in that case as well.
void TfrmCFGSuicTestOptions::Button1Click() {
    try {
        TKvxMSQuery *tests = dtmJAILCFG->tblCFGSUICTEST;
        // The row shown selected (the first when the chooser opens) is the chosen template.
        const bool chosen = grdTests->selectionModel() && grdTests->selectionModel()->hasSelection() &&
                            !tests->isEmpty();
        if (!chosen) {
            // Nothing was chosen: the chooser stays for the officer to choose.
            ui::MessageBox::warning(QStringLiteral("You must select a Questionaire to view."));
            return;
        }
        const qint64 id = tests->value(QStringLiteral("SUIC_ID")).toLongLong();
        ViewSuicidalQuestions(id, FNewSuicidalTest);
        accept();
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmCFGSuicTestOptions.Button1Click"));
    }
}

int ViewSuicideTestOptions(bool NewSuicidalTest) {
    TfrmCFGSuicTestOptions f;
    // Set before exec because Button1Click passes it on to the question window, where it decides
    // whether Start is offered.
    f.FNewSuicidalTest = NewSuicidalTest;
    return f.exec();
}

// ---------------------------------------------------------------------------------------------
// Question window

TfrmSuiQuestions::TfrmSuiQuestions(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmSuiQuestions"));
    TdtmTarvex *t = dtmTarvex;
    // Both queries are reopened for the current booking before the widgets are built, because the
    // history grid below is created on qrySuiSummary.
    ReopenWithParams({t->qrySuiSummary, t->qryAnswer}, QStringLiteral("BookNo"), t->xsTvxNO);
    t->qrySuiSummary->first();
    t->qryAnswer->first();
    setWindowTitle(QStringLiteral("Suicide Test For Inmate: [") + t->xsInmateFullName + QStringLiteral("] Book No # [") +
                   t->xsTvxNO + QStringLiteral(" ]"));
    auto *l = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    lblQuestion = suiNamed<QLabel>(this, "lblQuestion", QStringLiteral("Question:"));
    lblQuestionText = suiNamed<QLabel>(this, "lblQuestionText");
    lblQuestionText->setWordWrap(true);
    lblQuestionText->setMinimumHeight(60);
    lblQuestionText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblQuestionText->setFrameShape(QFrame::StyledPanel);
    left->addWidget(lblQuestion);
    left->addWidget(lblQuestionText);
    auto *answer = suiNamed<QGroupBox>(this, "rgAnswer");
    answer->setTitle(QStringLiteral("Answer"));
    auto *al = new QHBoxLayout(answer);
    rbYes = suiNamed<QRadioButton>(answer, "rbYes", QStringLiteral("Yes"));
    rbNo = suiNamed<QRadioButton>(answer, "rbNo", QStringLiteral("No"));
    al->addWidget(rbYes);
    al->addWidget(rbNo);
    al->addStretch();
    left->addWidget(answer);
    left->addWidget(suiNamed<QLabel>(this, "lblComments", QStringLiteral("Comments")));
    memComments = suiNamed<QPlainTextEdit>(this, "memComments");
    left->addWidget(memComments, 1);
    auto *number = new QHBoxLayout;
    number->addWidget(suiNamed<QLabel>(this, "lblQuestionNumber", QStringLiteral("Question Number")));
    lblN = suiNamed<QLabel>(this, "lblN", QStringLiteral("1"));
    lblM = suiNamed<QLabel>(this, "lblM", QStringLiteral("?"));
    number->addWidget(lblN);
    number->addWidget(suiNamed<QLabel>(this, "lblOf", QStringLiteral("of")));
    number->addWidget(lblM);
    number->addStretch();
    left->addLayout(number);
    lblStatus = suiNamed<QLabel>(this, "lblStatus");
    lblStatus->setWordWrap(true);
    left->addWidget(lblStatus);
    top->addLayout(left, 1);
    auto *buttons = new QVBoxLayout;
    btnPrevious = suiNamed<QPushButton>(this, "btnPrevious", QStringLiteral("&Previous"));
    btnNext = suiNamed<QPushButton>(this, "btnNext", QStringLiteral("&Next"));
    btnStart = suiNamed<QPushButton>(this, "btnStart", QStringLiteral("&Start"));
    btnViewResults = suiNamed<QPushButton>(this, "btnViewResults", QStringLiteral("&View Results"));
    btnFinish = suiNamed<QPushButton>(this, "btnFinish", QStringLiteral("&Finish"));
    btnSpellCheck = suiNamed<QPushButton>(this, "btnSpellCheck", QStringLiteral("&Spell Check"));
    btnExit = suiNamed<QPushButton>(this, "btnExit", QStringLiteral("E&xit"));
    for (QPushButton *b : {btnPrevious, btnNext, btnStart, btnViewResults, btnFinish, btnSpellCheck})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnExit);
    top->addLayout(buttons);
    l->addLayout(top, 1);
    l->addWidget(suiNamed<QLabel>(this, "lblTestHistory", QStringLiteral("Test History")));
    grdHistory = new TfraTvxGenericGrid(
        this, "grdHistory", t->qrySuiSummary,
        {{QStringLiteral("BOOKNO"), QStringLiteral("Book No"), 130},
         {QStringLiteral("KORVID"), QStringLiteral("MNI No."), 130},
         {QStringLiteral("SURVEYDATE"), QStringLiteral("Date Given"), 90},
         {QStringLiteral("SURVEYTIMESTART"), QStringLiteral("Test Start"), 80},
         {QStringLiteral("SURVEYTIMEEND"), QStringLiteral("Test End"), 80},
         {QStringLiteral("HIGH_RISK"), QStringLiteral("High Risk Test"), 90},
         {QStringLiteral("FullName"), QStringLiteral("Full Name"), 160, QStringLiteral("Completed By")},
         {QStringLiteral("CompletedByNo"), QStringLiteral("Per No."), 80, QStringLiteral("Completed By")}});
    // Colours just the HIGH_RISK cell of a high-risk run, not its whole row; other cells keep the
    // default colours.
    grdHistory->SetRule([](const QString &column, const TRowValue &value, bool) {
        TRecCellColors c;
        if (ui::sameField(column, "HIGH_RISK") && ui::gridFlag(value(QStringLiteral("HIGH_RISK")))) {
            c.Brush = ui::gridcolor::Red;
            c.Font = ui::gridcolor::White;
        }
        return c;
    });
    grdHistory->OnDblClick = [this] { btnViewResultsClick(); };
    l->addWidget(grdHistory, 1);
    resize(868, 625);

    connect(btnStart, &QPushButton::clicked, this, &TfrmSuiQuestions::btnStartClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmSuiQuestions::btnNextClick);
    connect(btnPrevious, &QPushButton::clicked, this, &TfrmSuiQuestions::btnPreviousClick);
    connect(btnFinish, &QPushButton::clicked, this, &TfrmSuiQuestions::btnFinishClick);
    connect(btnViewResults, &QPushButton::clicked, this, &TfrmSuiQuestions::btnViewResultsClick);
    connect(btnSpellCheck, &QPushButton::clicked, this, &TfrmSuiQuestions::btnSpellCheckClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // Connected to clicked rather than toggled: showAnswer sets the buttons from code, which emits
    // toggled but not clicked, so displaying a stored answer does not write it back.
    connect(rbYes, &QRadioButton::clicked, this, [this] { answerClick(true); });
    connect(rbNo, &QRadioButton::clicked, this, [this] { answerClick(false); });
    // Removes a selection left after the text changes. Setting the cursor does not alter the text,
    // so the handler does not trigger itself again.
    connect(memComments, &QPlainTextEdit::textChanged, this, [this] {
        QTextCursor c = memComments->textCursor();
        if (c.hasSelection()) {
            c.clearSelection();
            memComments->setTextCursor(c);
        }
    });
    // The window starts idle. FNewSuicidalTest is assigned after construction, so SetUp sets the
    // Start button again once the value is known.
    running(false);
}

// Releases the shared queries for the next window. An edit still open at this point is cancelled,
// not posted, so whatever must be kept has to be posted before the window is destroyed.
TfrmSuiQuestions::~TfrmSuiQuestions() {
    if (!dtmTarvex) return;
    for (db::DataSet *d : {static_cast<db::DataSet *>(dtmTarvex->qryAnswer),
                           static_cast<db::DataSet *>(dtmTarvex->qrySuiSummary)}) {
        if (d->isEditing()) d->cancel();
        if (d->isActive()) d->close();
    }
    if (dtmJAILCFG && dtmJAILCFG->tblCFGCTQ->isActive()) dtmJAILCFG->tblCFGCTQ->close();
}

// Restores the arrow first, since the failure may have come while a wait cursor was showing. The
// handler name is plain text for the message and need not match the method that calls it.
void TfrmSuiQuestions::warn(const std::exception &e, const char *handler) {
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmSuiQuestions.") + QLatin1String(handler));
}

// Switches between giving a test and being idle. The answering controls work during a run, while
// Start works outside one and just for a window opened for a new test.
void TfrmSuiQuestions::running(bool on) {
    for (QWidget *w : {static_cast<QWidget *>(btnPrevious), static_cast<QWidget *>(btnNext),
                       static_cast<QWidget *>(btnFinish), static_cast<QWidget *>(btnSpellCheck),
                       static_cast<QWidget *>(rbYes), static_cast<QWidget *>(rbNo)})
        w->setEnabled(on);
    memComments->setReadOnly(!on);
    btnStart->setEnabled(!on && FNewSuicidalTest);
    // The comments are those of the question being answered; between runs there is none.
    if (on && !m_commentsBinder) {
        m_commentsBinder = ui::bindMemo(memComments, dtmTarvex->qryAnswer, QStringLiteral("COMMENTS"));
    } else if (!on) {
        // The binder goes before the memo is cleared; otherwise the clearing could be carried into
        // the COMMENTS of the answer row that is still current.
        delete m_commentsBinder;
        m_commentsBinder = nullptr;
        memComments->clear();
    }
}

// Needs FTestID and FNewSuicidalTest to be set already. It loads the questions of the template and
// m_template, whose high-risk setting btnStartClick stores and which SaveAnswerToQuestions scores
// against.
void TfrmSuiQuestions::SetUp() {
    btnStart->setEnabled(FNewSuicidalTest);
    ReopenWithParams({dtmJAILCFG->qrySelectedSuicideTest, dtmJAILCFG->tblCFGCTQ}, QStringLiteral("TestId"), FTestID);
    m_template = {};
    SuicideRunTemplate(*dtmTarvex->dbJAIL, FTestID, m_template);
    if (m_template.Id != FTestID) m_template = {}; // no such template: nothing to give
}

// Shows the current question of tblCFGCTQ, so the cursor must be moved before the call. A closed
// or empty query gives a blank text.
void TfrmSuiQuestions::showQuestion() {
    TKvxMSQuery *q = dtmJAILCFG->tblCFGCTQ;
    lblQuestionText->setText(q->isActive() && !q->isEmpty() ? suiText(q, "QUESTION") : QString());
}

// The stored answer has three states: null leaves both buttons off, true checks Yes and false
// checks No. Auto-exclusion is lifted meanwhile because Qt refuses to uncheck the checked button
// of an exclusive group, and a question not yet answered would otherwise keep showing the previous
// answer.
void TfrmSuiQuestions::showAnswer() {
    TKvxMSQuery *a = dtmTarvex->qryAnswer;
    const db::Field *f = a->isActive() && !a->isEmpty() ? a->findField(QStringLiteral("ANSWER")) : nullptr;
    // Both off until an answer is given.
    for (QRadioButton *r : {rbYes, rbNo})
        r->setAutoExclusive(false);
    rbYes->setChecked(f && !f->isNull() && f->asBoolean());
    rbNo->setChecked(f && !f->isNull() && !f->asBoolean());
    for (QRadioButton *r : {rbYes, rbNo})
        r->setAutoExclusive(true);
}

// Creates the answer row of the current question in the current run. m_runKey and the survey date
// and start time must be set first, as btnStartClick does.
void TfrmSuiQuestions::appendAnswer() {
    TKvxMSQuery *a = dtmTarvex->qryAnswer;
    TKvxMSQuery *q = dtmJAILCFG->tblCFGCTQ;
    a->append();
    suiSet(a, "BOOKNO", FBookNo);
    suiSet(a, "KORVID", FMNINo);
    suiSet(a, "SURVEYDATE", dSurveyDate);
    suiSet(a, "SURVEYTIME", tSurveyTimeStart);
    // The wording is copied into the answer row next to the question's id, so the row holds the
    // text as it stood when the question was given.
    suiSet(a, "QUESTDESC", suiText(q, "QUESTION"));
    suiSet(a, "QUESTION", q->value(QStringLiteral("QID")));
    suiSet(a, "RUNKEY", m_runKey);
    suiSet(a, "SUIC_ID", FTestID);
    // Posted with ANSWER still null, so a question that was shown but not answered has a row too.
    // Clicking Yes or No later edits this row.
    a->post();
}

// Makes the answer row match the question tblCFGCTQ stands on, so that cursor has to move first.
// Going from question 2 to 3 for the first time appends a row; going back to 2 finds the row made
// earlier and shows its answer instead of adding a second one.
void TfrmSuiQuestions::locateAnswer() {
    // An answer belongs to its run by the run's key, whatever second another run started in.
    TKvxMSQuery *a = dtmTarvex->qryAnswer;
    TKvxMSQuery *q = dtmJAILCFG->tblCFGCTQ;
    if (!a->locate(QStringLiteral("RUNKEY;QUESTION"), QVariantList{m_runKey, q->value(QStringLiteral("QID"))}))
        appendAnswer();
    showAnswer();
}

// Puts the choice into the answer row but leaves the row in edit state. SaveAnswerToQuestions
// scores and posts it when the officer presses Next, Previous or Finish.
void TfrmSuiQuestions::answerClick(bool yes) {
    try {
        TKvxMSQuery *a = dtmTarvex->qryAnswer;
        // Without a run key no test is being given, and the current answer row may belong to an
        // earlier run, so the click must not change it.
        if (!a->isActive() || a->isEmpty() || m_runKey.isEmpty()) return;
        if (!a->isEditing()) a->edit();
        suiSet(a, "ANSWER", yes);
    } catch (const std::exception &e) {
        warn(e, "rgAnswerClick");
        // Puts the buttons back to what the row holds, since the click has already changed them on
        // screen.
        showAnswer();
    }
}

// Begins a run. The summary row has to be posted before the first answer is added, because its
// UNIQUEKEY becomes the run key that the answers carry.
void TfrmSuiQuestions::btnStartClick() {
    try {
        TdtmTarvex *t = dtmTarvex;
        TKvxMSQuery *q = dtmJAILCFG->tblCFGCTQ;
        iCurrentQuestion = 1;
        // Checked before anything is written, so a template without questions leaves no empty run
        // in the history.
        if (!q->isActive() || q->isEmpty()) {
            ui::MessageBox::information(
                QStringLiteral("No questions have been configured for this Suicide Test Template."));
            return;
        }
        q->first();
        lblN->setText(QStringLiteral("1"));
        lblM->setText(QString::number(q->recordCount()));
        const QDateTime now = TdtmTarvex::Now();
        // Date and time go into separate columns: the date is stored at midnight, and the time is
        // stored on 1899-12-30, day zero of OLE dates. A start at 14:05:09.730 gives that day's
        // date at 00:00:00 and 1899-12-30 14:05:09.
        dSurveyDate = QDateTime(now.date(), QTime(0, 0));
        tSurveyTimeStart = QDateTime(QDate(1899, 12, 30), shownTime(now.time()));
        tSurveyTimeEnd = {};
        TKvxMSQuery *s = t->qrySuiSummary;
        s->append();
        suiSet(s, "HIGH_RISK", m_template.HighRisk);
        suiSet(s, "BOOKNO", FBookNo);
        suiSet(s, "KORVID", FMNINo);
        suiSet(s, "SURVEYDATE", dSurveyDate);
        suiSet(s, "SURVEYTIMESTART", tSurveyTimeStart);
        suiSet(s, "SUIC_ID", FTestID);
        s->post();
        // Read after the post, because the code above does not assign a key itself. From here on a
        // non-empty m_runKey tells the other methods that a run is in progress.
        m_runKey = suiText(s, "UNIQUEKEY");
        sSurveyRunKey = m_runKey;
        t->WriteTarvexTransLog(FBookNo, FMNINo, QString(), QStringLiteral("Start (Suicide Test)"),
                               QStringLiteral("TVXSUISUM"), etAdd);
        lblStatus->clear();
        running(true);
        appendAnswer();
        showQuestion();
        showAnswer();
    } catch (const std::exception &e) {
        warn(e, "btnStartClick");
    }
}

// Scores and posts the answer being left. The question and answer queries must still stand on the
// same question, so callers run this before moving tblCFGCTQ.
void TfrmSuiQuestions::SaveAnswerToQuestions() {
    TKvxMSQuery *a = dtmTarvex->qryAnswer;
    TKvxMSQuery *q = dtmJAILCFG->tblCFGCTQ;
    if (!a->isActive() || a->isEmpty() || !q->isActive() || q->isEmpty()) return;
    const db::Field *given = a->fieldByName(QStringLiteral("ANSWER"));
    // An unanswered question gets no score, but an open edit, such as a comment, is still posted
    // below.
    if (!given->isNull()) {
        TSuicideQuestion question;
        question.Answer = suiFlag(q, "ANSWER");
        question.HighRisk = suiFlag(q, "HIGHRISK");
        question.LowPoints = q->value(QStringLiteral("LOWPOINTS")).toInt();
        const TSuicideScore score = ScoreSuicideAnswer(m_template, question, given->asBoolean());
        // A row posted earlier is opened again here, so returning to a question and leaving it
        // once more refreshes its score.
        if (!a->isEditing()) a->edit();
        suiSet(a, "HIGHRISK", score.HighRisk);
        suiSet(a, "CORRECT", score.Correct);
        suiSet(a, "POINTS", score.Points);
    }
    if (a->isEditing()) a->post();
}

void TfrmSuiQuestions::btnNextClick() {
    try {
        TdtmTarvex *t = dtmTarvex;
        TKvxMSQuery *a = t->qryAnswer;
        TKvxMSQuery *q = dtmJAILCFG->tblCFGCTQ;
        // Next insists on an answer; Previous does not, so an officer can step back from a
        // question still unanswered.
        if (!rbYes->isChecked() && !rbNo->isChecked()) {
            ui::MessageBox::warning(QStringLiteral("You must select an answer before continuing."));
            return;
        }
        const int m = q->recordCount();
        // On the last question, for example 3 of 3, Next neither scores nor moves. That answer is
        // scored when Finish runs, or when Previous leaves the question.
        if (m == iCurrentQuestion) {
            ui::MessageBox::information(
                QStringLiteral("This is the last question of this test. To complete the test, click Finish"));
            return;
        }
        SaveAnswerToQuestions();
        // The label and iCurrentQuestion both count from 1 and step together with the question
        // cursor: from 1 of 3, one press gives 2 in both and moves the cursor one record on.
        if (lblN->text().toInt() < m) {
            lblN->setText(QString::number(lblN->text().toInt() + 1));
            ++iCurrentQuestion;
            q->next();
            showQuestion();
            locateAnswer();
        }
        // Logged after the move, so the entry names the question now shown, not the one just
        // answered.
        t->WriteTarvexTransLog(suiText(a, "BOOKNO"), suiText(a, "KORVID"), suiText(a, "QUESTION"),
                               QStringLiteral("Next (Suicide Test Question)"), QStringLiteral("TVXSURRES"), etUpdate);
    } catch (const std::exception &e) {
        warn(e, "btnNextClick");
    }
}

void TfrmSuiQuestions::btnPreviousClick() {
    try {
        TdtmTarvex *t = dtmTarvex;
        TKvxMSQuery *a = t->qryAnswer;
        TKvxMSQuery *q = dtmJAILCFG->tblCFGCTQ;
        if (lblN->text() != QLatin1String("1")) {
            // The answer left behind is scored as it stands, as Next scores it.
            SaveAnswerToQuestions();
            if (iCurrentQuestion > 0) --iCurrentQuestion;
            lblN->setText(QString::number(lblN->text().toInt() - 1));
            // The cursor moves before showQuestion and locateAnswer, as both read the question it
            // stands on.
            q->prior();
            showQuestion();
            locateAnswer();
        } else {
            ui::MessageBox::information(QStringLiteral("This is the first question of the list"));
        }
        // Also written when the first question is already showing; the entry then names that same
        // question.
        t->WriteTarvexTransLog(suiText(a, "BOOKNO"), suiText(a, "KORVID"), suiText(a, "QUESTION"),
                               QStringLiteral("Previous (Suicide Test Question)"), QStringLiteral("TVXSURRES"),
                               etUpdate);
    } catch (const std::exception &e) {
        warn(e, "btnPreviousClick");
    }
}

// Closes a run by stamping its end time and the person who completed it. With m_runKey set, that
// is the run being given; without it, the summary row current in the history, if that has no end
// time. Returns true when the run is closed or there was nothing to close, and false when it could
// not be closed.
bool TfrmSuiQuestions::FinishSuicidalTest() {
    TdtmTarvex *t = dtmTarvex;
    TKvxMSQuery *s = t->qrySuiSummary;
    TKvxMSQuery *a = t->qryAnswer;
    try {
        TKvxMSQuery *q = dtmJAILCFG->tblCFGCTQ;
        if (m_runKey.isEmpty()) {
            // A run left unfinished earlier (the window was not giving it): it is closed as it stands.
            if (s->isEmpty() || !s->fieldByName(QStringLiteral("SURVEYTIMEEND"))->isNull()) return true;
        } else if (!q->isActive() || q->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("Cannot finish. \r\n\r\nNo test has been giveen to the inmate."));
            // The run key is left in place here, so the window still counts as giving a test.
            return false;
        } else if (!s->locate(QStringLiteral("UNIQUEKEY"), m_runKey)) {
            return false;
        }
        s->edit();
        const QTime end = shownTime(TdtmTarvex::Now().time());
        suiSet(s, "SURVEYTIMEEND", QDateTime(QDate(1899, 12, 30), end));
        suiSet(s, "CompletedByNo", AccessGetLoginPERNO(t->xsTvxUserName));
        s->post();
        ReopenKeepPosition(s);
        // Just the run given in this window is scored here. For an older run the question cursor
        // has no tie to its answers, so scoring would pair a question with an unrelated answer.
        if (!m_runKey.isEmpty()) {
            SaveAnswerToQuestions();
            lblStatus->setText(
                QStringLiteral("Test finished at %1. Its results are under Test History (View Results).")
                    .arg(db::formatDateTime(db::displayFormats().longTimeFormat,
                                            QDateTime(QDate(1899, 12, 30), end))));
        }
        // Cleared after the last answer is saved, since the test above depends on it. From here
        // the radio buttons no longer write to an answer row.
        m_runKey.clear();
        running(false);
        showAnswer();
        // Taking rbYes out of the exclusive group leaves rbNo alone in it, and Qt lets a lone
        // button be unchecked, so both can be switched off.
        rbYes->setAutoExclusive(false);
        rbYes->setChecked(false);
        rbNo->setChecked(false);
        rbYes->setAutoExclusive(true);
        if (q->isActive()) q->first();
        showQuestion();
        lblN->setText(QStringLiteral("1"));
        lblM->setText(QStringLiteral("?"));
        // Zero means that no question is being given; btnStartClick sets it to 1 again.
        iCurrentQuestion = 0;
        return true;
    } catch (const std::exception &e) {
        // Both edits are dropped so that neither query stays in edit state. If the failure came
        // before the run key was cleared, the run is still in progress and Finish can be pressed
        // again.
        if (a->isEditing()) a->cancel();
        if (s->isEditing()) s->cancel();
        warn(e, "FinishSuicidalTest");
        return false;
    }
}

void TfrmSuiQuestions::btnFinishClick() {
    try {
        TKvxMSQuery *q = dtmJAILCFG->tblCFGCTQ;
        // Goes by the question number: at 2 of 5 the officer has to confirm, with No as the
        // default, while at 5 of 5 the test is finished without asking.
        if (lblN->text().toInt() < q->recordCount() &&
            !ui::MessageBox::confirm(
                QStringLiteral("There are questions remaining.\r\n\r\n  Do you still want to finish the test?"), ui::No))
            return;
        const QString bookNo = FBookNo, mniNo = FMNINo;
        {
            ui::WaitCursor wait;
            FinishSuicidalTest();
        }
        dtmTarvex->WriteTarvexTransLog(bookNo, mniNo, QString(), QStringLiteral("Finish (Suicide Test)"),
                                       QStringLiteral("TVXSUISUM"), etUpdate);
    } catch (const std::exception &e) {
        warn(e, "btnFinishClick");
    }
}

void TfrmSuiQuestions::btnViewResultsClick() {
    try {
        TdtmTarvex *t = dtmTarvex;
        TKvxMSQuery *s = t->qrySuiSummary;
        if (!s->isActive() || s->isEmpty()) {
            ui::MessageBox::warning(QStringLiteral(
                "This test has never been taken by this inmate. \r\n\r\n        No previous result are available."));
            return;
        }
        // The end time marks a finished run. The run being given has none until Finish, so its
        // results are refused as well.
        if (s->fieldByName(QStringLiteral("SURVEYTIMEEND"))->isNull()) {
            ui::MessageBox::warning(QStringLiteral(
                "No statistical results can be generated. \r\n\r\nif you are running a new test, it is incomplete "
                "(not all questions \r\nhave been answered).     \r\n\r\nif you are viewing previous test results, "
                "the test was never \r\nfinished and is incomplete. "));
            return;
        }
        // ViewSuicideResults takes no arguments; the chosen run is handed over through these
        // variables, which must be set before the call. m_runKey is left alone because it stands
        // for the run being given, which may be a different one.
        dSurveyDate = s->value(QStringLiteral("SURVEYDATE")).toDateTime();
        tSurveyTimeStart = s->value(QStringLiteral("SURVEYTIMESTART")).toDateTime();
        tSurveyTimeEnd = s->value(QStringLiteral("SURVEYTIMEEND")).toDateTime();
        sSurveyRunKey = suiText(s, "UNIQUEKEY");
        ViewSuicideResults();
        t->WriteTarvexTransLog(suiText(s, "BOOKNO"), suiText(s, "KORVID"), QString(),
                               QStringLiteral("View Results (Suicide Test)"), QStringLiteral("TVXSURRES"), etView);
    } catch (const std::exception &e) {
        warn(e, "btnViewResultsClick");
    }
}

void TfrmSuiQuestions::btnSpellCheckClick() {
    try {
        SpellCheckMemo(memComments, dtmTarvex->xsTvxUserName);
    } catch (const std::exception &e) {
        warn(e, "btnSpellCheckClick");
    }
}

// Decides whether the window may close, and finishes an incomplete run if the officer agrees to
// leave. Answering No, the default, keeps the window open.
bool TfrmSuiQuestions::mayClose() {
    TKvxMSQuery *s = dtmTarvex->qrySuiSummary;
    // Only a run this window is giving holds it open; an unfinished run that is merely shown is
    // finished as it stands when the officer says so, and never keeps the window from closing.
    bool unfinished = false;
    if (!m_runKey.isEmpty())
        unfinished = true;
    else if (s->isActive() && !s->isEmpty())
        unfinished = s->fieldByName(QStringLiteral("SURVEYTIMEEND"))->isNull();
    if (!unfinished) return true;
    const int r = ui::MessageBox::ask(
        ui::BoxIcon::Warning,
        QStringLiteral("Test is not complete. If you exit, only answered question will be saved. Exit anyway?"),
        {ui::Yes, ui::No}, ui::No);
    if (r != ui::Yes) return false;
    // When finishing fails, a run still in progress keeps its key and so keeps the window open.
    // For an older run the key is empty, so the window closes even though that run could not be
    // finished.
    return FinishSuicidalTest() || m_runKey.isEmpty();
}

// The event is ignored and turned into reject(), which ends in done(), so the title bar's close
// button passes the same check as Exit.
void TfrmSuiQuestions::closeEvent(QCloseEvent *e) {
    e->ignore();
    reject();
}

void TfrmSuiQuestions::done(int r) {
    // While the question in mayClose is on screen, a further request to close is ignored, so the
    // officer is not asked twice.
    if (m_closeAsked) return;
    m_closeAsked = true;
    bool ok = true;
    try {
        ok = mayClose();
    } catch (const std::exception &e) {
        // After an exception ok is still true, so the window closes once the warning has been
        // shown and a failing check cannot trap the officer in it.
        warn(e, "FormCloseQuery");
    }
    // Reset so that a refused close can be asked for again later.
    m_closeAsked = false;
    if (ok) TVtxThemeForm::done(r);
}

// The fields must be filled before SetUp, which reads the test id and whether a new test is
// allowed. The window is modal, and its destructor closes the queries before this returns.
int ViewSuicidalQuestions(qint64 TestID, bool NewSuicidalTest) {
    try {
        TdtmTarvex *t = dtmTarvex;
        TfrmSuiQuestions f;
        f.FBookNo = t->xsTvxNO;
        f.FMNINo = t->xsTvxMNINO;
        f.FTestID = TestID;
        f.FNewSuicidalTest = NewSuicidalTest;
        f.SetUp();
        return f.exec();
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmSuiQuestions.ViewSuicidalQuestions"));
        // Differs from the dialog's own results, 0 for rejected and 1 for accepted, so a caller
        // can recognise a failure.
        return 3;
    }
}

void RunSuicideTestAction() {
    TdtmTarvex *t = dtmTarvex;
    TKvxMSQuery *tests = dtmJAILCFG->tblCFGSUICTEST;
    // Closes the template list on each way out of the function, including an early return or an
    // exception, and after the windows opened below are gone.
    struct Closer {
        TKvxMSQuery *q;
        ~Closer() {
            if (q->isActive()) q->close();
        }
    } closer{tests};
    // Closing first makes the reopen fetch the templates again, even if the query was left open
    // elsewhere.
    tests->close();
    tests->open();
    if (tests->isEmpty()) {
        ui::MessageBox::warning(QStringLiteral("No questionaries have been setup. Please contact your Supervisor."));
        return;
    }
    // A new test needs the access level "FA", a booking that is not released and a window not in
    // view mode. Otherwise the button is left out and earlier results can still be viewed.
    const bool mayStart = t->xsTvxAccessLevel == QLatin1String("FA") && !t->xbIsRelease && !t->xbViewMode;
    // Laid out from the right: View Previous Test Results, New Suicide Test, Cancel read left to right.
    QStringList buttons{QStringLiteral("Cancel")};
    if (mayStart) buttons << QStringLiteral("New Suicide Test");
    buttons << QStringLiteral("View Previous Test Results");
    const int pressed = ButtonDialog(QStringLiteral("Suicide Test Options"),
                                     QStringLiteral("View Previous Results or start a New Test from a template?"), buttons);
    // The pressed button is numbered from 1 and its position depends on mayStart: "View Previous
    // Test Results" is 3 with the new-test button and 2 without it. Comparing captions avoids that
    // difference. A number outside the list, such as 0, gives an empty string, which matches
    // neither branch, so nothing opens.
    const QString choice = buttons.value(pressed - 1);
    if (choice == QLatin1String("New Suicide Test"))
        ViewSuicideTestOptions(true);
    else if (choice == QLatin1String("View Previous Test Results"))
        ViewSuicidalQuestions(0, false);
}
