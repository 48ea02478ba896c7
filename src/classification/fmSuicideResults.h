#pragma once
// The results of one finished suicide test run (the one the question window set in the unit
// variables): its answers, the totals of a high-risk run or the score of a points run against its
// template's range, and the printout of the run.
#include "SuicideTestScoring.h"
#include "foundation/forms/VtxThemeForm.h"
#include <memory>

class QLabel;
class QGroupBox;
class QPushButton;
class TKvxMSQuery;
class TfraTvxGenericGrid;
namespace report {
struct Document;
}

class TfrmSuicideResults : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmSuicideResults(QWidget *owner = nullptr);
    ~TfrmSuicideResults() override;

    QLabel *lblTotQuestions = nullptr, *lblCorrAnswer = nullptr, *Label1 = nullptr, *lblHighRisk = nullptr,
           *lblHighRiskCorr = nullptr, *lblLowRange = nullptr, *lblHighRange = nullptr, *lblTotPts = nullptr;
    QGroupBox *gbHighRisk = nullptr, *gbPoints = nullptr;
    QPushButton *btnClose = nullptr, *btnPrint = nullptr;
    TfraTvxGenericGrid *grdAnswers = nullptr;
    TKvxMSQuery *qryRunAnswers = nullptr; // the run's answers, in question order

    bool HighRiskRun() const { return m_highRisk; }
    const TSuicideTotals &Totals() const { return m_totals; }
    const TSuicideTemplate &Template() const { return m_template; }

    // The printout of the run, previewed.
    void btnPrintClick();

private:
    void load();
    bool m_highRisk = false;
    TSuicideTotals m_totals;
    TSuicideTemplate m_template;
};

// Creates the results window for the run of the unit variables, shows it modally and frees it.
int ViewSuicideResults();
