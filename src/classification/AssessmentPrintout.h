#pragma once
// The printed classification interview, filled in from the current row of qryAsses or blank
// (only the row's header), laid out from the same question table as its window.
#include "AssessmentQuestions.h"
#include "reports/KvxReportModule.h"
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
} // namespace report
namespace db {
class DataSet;
}

class TAssessmentPrintout : public TKvxReportModule {
    Q_OBJECT
public:
    TAssessmentPrintout(const TQuestionnaire &questions, bool prea, QObject *owner = nullptr);
    ~TAssessmentPrintout() override;

    // The inmate's captured signature of the document being signed.
    TKvxMSQuery *dsInmateSig = nullptr;
    std::unique_ptr<report::Pipeline> ppAsses, ppInmateSig;
    std::unique_ptr<report::Report> rptInmateEval, rptAssessBlank;

    // Lays out both forms over `row` (its current row).
    void BuildLayouts(db::DataSet *row);
    // The filled form: through the signing window (report "13") for a current booking when the
    // site captures signatures, else to the preview. Failures propagate.
    void PrintFilled(db::DataSet *row, const QString &userName, bool currentBooking);
    // The blank form, always to the preview.
    void PrintBlank(db::DataSet *row, const QString &userName);

private:
    void build(report::Report &rpt, bool blank);
    const TQuestionnaire &m_questions;
    bool m_prea = false;
    bool m_signaturesRegistered = false;
};
