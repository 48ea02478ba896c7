#pragma once
// One custody classification of the booking shown: the current row of the booking module's
// qryTvxCUSTODYASSESS, edited in place on four tabs (Pre-Assessment, Assessment, Summary,
// Comments). The scored level follows the answers; an override is recommended on the Summary tab
// and approved or disapproved by a supervisor; saving may bring the booking's observation flags
// in line with the level in force.
#include "CustodyScoring.h"
#include "foundation/forms/VtxThemeForm.h"
#include <QList>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
namespace db {
class DataSet;
}
namespace ui {
class LookupCombo;
}

class TfrmInitialCustody : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmInitialCustody(QWidget *owner = nullptr);
    ~TfrmInitialCustody() override;

    QTabWidget *pgcCustody = nullptr;
    QWidget *tsPreAssessment = nullptr, *tsAssessment = nullptr, *tsSummary = nullptr, *tsComments = nullptr;
    // Pre-Assessment
    QWidget *pnlPreAssessment = nullptr;
    QLineEdit *edtBookNo = nullptr, *edtMNINo = nullptr, *edtLastName = nullptr, *edtFirstName = nullptr,
              *edtMiddleName = nullptr, *edtAssessDateTime = nullptr, *edtAdmission = nullptr,
              *edtCurrentClassification = nullptr, *edtLastClassification = nullptr;
    QLabel *lblAdmission = nullptr, *lblCurrentClassification = nullptr, *lblLastClassification = nullptr;
    QPlainTextEdit *memSeriousCurrent = nullptr, *memSeriousDetainer = nullptr, *memOtherLegalStatus = nullptr;
    QCheckBox *chkPretrial = nullptr, *chkSentenced = nullptr, *chkParoleViolator = nullptr,
              *chkProbationViolator = nullptr, *chkFED = nullptr, *chkDOC = nullptr;
    QPushButton *btnViewCharges = nullptr, *btnViewPriorConvictions = nullptr;
    // Assessment
    QWidget *pnlAssessment1 = nullptr, *pnlAssessment2 = nullptr;
    ui::LookupCombo *lkpAssessOfficer = nullptr;
    QList<QComboBox *> lkpQuestions; // in screen order (lkpQuestion1 .. lkpQuestion9, lkpQuestion55)
    QList<QLabel *> lblQuestions, lblPoints;
    QLabel *lblHighCustodyScore = nullptr, *lblSubTotal1 = nullptr, *lblSubTotal2 = nullptr, *lblCompTotal = nullptr;
    // Summary
    QWidget *pnlSummary = nullptr;
    QLineEdit *edtCustodyResult = nullptr, *edtSummaryTotal = nullptr, *deedtHousingUnit = nullptr;
    QPushButton *btnHousingUnit = nullptr;
    QList<QCheckBox *> chkFactors;
    QCheckBox *chkOther = nullptr, *chkOverride = nullptr;
    QPlainTextEdit *memOtherExplain = nullptr, *memOverrideExplain = nullptr;
    QComboBox *cboRecommendedLevel = nullptr;
    ui::LookupCombo *lkpRecommendedPopulation = nullptr;
    QLineEdit *edtRecommendedPopulationDesc = nullptr;
    QGroupBox *pnlApproval = nullptr;
    QRadioButton *rbApproved = nullptr, *rbDisapproved = nullptr, *rbPending = nullptr;
    QButtonGroup *rgRecommendedLevel = nullptr;
    QComboBox *cboFinalCustodyLevel = nullptr;
    QPlainTextEdit *memApprovalExplain = nullptr;
    ui::LookupCombo *lkpSupervisor = nullptr, *lkpFinalPopulation = nullptr;
    QLineEdit *edtSupervisorNo = nullptr, *edtFinalPopulationDesc = nullptr;
    // Comments
    QPlainTextEdit *memComments = nullptr;
    QPushButton *btnSpellCheck = nullptr;
    // Bottom panel and actions
    QLabel *lblStatus = nullptr, *lblCustodyLevel = nullptr;
    QAction *actViewSummary = nullptr, *actSaveAndExit = nullptr, *actSaveSoFar = nullptr,
            *actPrintAssessment = nullptr;
    QPushButton *btnViewSummary = nullptr, *btnSaveAndExit = nullptr, *btnSaveSoFar = nullptr,
                *btnPrintAssessment = nullptr, *btnCancel = nullptr;

    // The window was opened for a row just appended.
    bool FNewRecord = true;
    custody::Thresholds Thresholds() const { return m_thresholds; }

    // Points, totals and level from the answers, written into the row.
    void GoCalculateDorranQuestionary();
    void UpdateCustodyAssesmentLevel();
    QString GetFinalCustodyResult(bool overrideChecked) const;
    bool AllQuestionsAnswered() const;
    bool OverrideDataChanged() const;
    // The save of "Save and Exit" with its checks; false when a check refused it or it failed.
    bool SaveAndExit();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void buildPreAssessment();
    void buildAssessment();
    void buildSummary();
    void buildComments();
    void buildBottom();
    void showRecord();
    void loadAnswerLists();
    void answerChosen(int item);
    void showTotals();
    void updateActions();
    void tabChanged(int index);
    void overrideClicked(bool checked);
    void approvalClicked(int id);
    void approvalChanged(const QString &value);
    void recommendedLevelChanged();
    // An approved override: the final level and population are the recommended ones.
    void followRecommendation();
    void housingUnitClick();
    void showHousingUnit();
    void setEditable(QWidget *w, bool on);
    void showCharges();
    void showPriorConvictions();
    void spellCheck();
    custody::Points points() const;
    db::DataSet *row() const;
    bool overrideChecked() const;
    void editRow();
    // Fails with the named control focused on the named tab.
    bool refuse(const QString &text, QWidget *tab, QWidget *focus);

    custody::Thresholds m_thresholds;
    bool m_reclass = false;
    bool m_shown = false;
    int m_oldTab = 0;
    bool FCanceling = false;
    bool FPriorOverride = false;
    QString FPriorSupervisorApproval, FPriorRecommendLevel, FPriorFinalCustodyLevel, FPriorCustodyResult;
    int xiRecommendedLevelPreviousState = -1;
    bool m_loading = true;
    bool m_editable = true;
};

// Shows the window on the current row of qryTvxCUSTODYASSESS (an existing classification); the
// modal result, 3 after a failure (shown).
int ViewInitialCustody();
// The same for a row just appended (a new classification).
int ViewNewCustody();
