#pragma once
// Suicide tests: the template chooser and the question window in which a test is given to the
// inmate of the booking shown, answer by answer, and earlier runs are looked at.
#include "SuicideTestScoring.h"
#include "foundation/forms/VtxThemeForm.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class TfraTvxGenericGrid;
namespace ui {
class MemoBinder;
}

class TfrmCFGSuicTestOptions : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmCFGSuicTestOptions(QWidget *owner = nullptr);
    ~TfrmCFGSuicTestOptions() override;
    bool FNewSuicidalTest = false;
    QLabel *Label1 = nullptr;
    QTableView *grdTests = nullptr;
    QPushButton *Button1 = nullptr; // OK
    QPushButton *Button2 = nullptr; // Cancel

private:
    void Button1Click();
};

class TfrmSuiQuestions : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmSuiQuestions(QWidget *owner = nullptr);
    ~TfrmSuiQuestions() override;

    int iCurrentQuestion = 0;
    qint64 FTestID = 0;
    QString FBookNo, FMNINo;
    bool FNewSuicidalTest = false;

    QLabel *lblQuestion = nullptr, *lblQuestionText = nullptr, *lblN = nullptr, *lblM = nullptr,
           *lblStatus = nullptr;
    QRadioButton *rbYes = nullptr, *rbNo = nullptr;
    QPlainTextEdit *memComments = nullptr;
    QPushButton *btnPrevious = nullptr, *btnNext = nullptr, *btnStart = nullptr, *btnViewResults = nullptr,
                *btnFinish = nullptr, *btnExit = nullptr, *btnSpellCheck = nullptr;
    TfraTvxGenericGrid *grdHistory = nullptr;

    void SetUp();
    bool FinishSuicidalTest();
    // Scores the answer row of the current question and posts it.
    void SaveAnswerToQuestions();

protected:
    void closeEvent(QCloseEvent *e) override;
    void done(int r) override;

private:
    void btnStartClick();
    void btnNextClick();
    void btnPreviousClick();
    void btnFinishClick();
    void btnViewResultsClick();
    void btnSpellCheckClick();
    void answerClick(bool yes);
    void showQuestion();
    void showAnswer();
    void locateAnswer();
    void appendAnswer();
    void running(bool on);
    void warn(const std::exception &e, const char *handler);
    bool mayClose();
    bool m_closeAsked = false;
    QString m_runKey; // the run this window started and has not finished
    ui::MemoBinder *m_commentsBinder = nullptr;
    TSuicideTemplate m_template;
};

int ViewSuicideTestOptions(bool NewSuicidalTest);
int ViewSuicidalQuestions(qint64 TestID, bool NewSuicidalTest);
// The record view's "Suicide Test" action.
void RunSuicideTestAction();
