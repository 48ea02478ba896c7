#pragma once
// The printed custody classification: one row of TVXCUSTODYASSESS with its booking (current or
// released), the captured signatures of the inmate, the case worker and the supervisor, and the
// housing rows of a facility that the housing-unit picker lists.
#include "reports/KvxReportModule.h"
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
} // namespace report
namespace db {
class Connection;
class DataSet;
} // namespace db

class TdtmCustodyAssessReport : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmCustodyAssessReport(QObject *owner = nullptr);
    ~TdtmCustodyAssessReport() override;

    // The booking row of :BOOKNO from TARVEX or, for a released booking, TVXHISTO.
    TKvxMSQuery *qryTarvex = nullptr;
    // Housing rows of :FACILITYID, one per bed (a cell without beds gives one row).
    TKvxMSQuery *qryHousingUnit = nullptr;
    // Signature images of the document being signed, by signer.
    TKvxMSQuery *dsInmateSig = nullptr, *dsSupervisorSig = nullptr, *dsCaseWorkerSignature = nullptr;

    std::unique_ptr<report::Pipeline> ppTarvex, ppCustodyAssess, ppInmateSig, ppSupervisorSig,
        ppCaseWorkerSignature;
    std::unique_ptr<report::Report> rptCustodyAssess;

    // Texts the print sets and the layout shows.
    QString xsRptDesc, xsLetterF, xsLetterG, xsLetterH, xsLetterI, xsTitleFirst, xsTitleMiddle, xsTitleLast;
    // The classification's housing unit as the officer names it.
    QString xsHousingUnitName;

    // Prints the classification `custody` stands on (its current row) for `userName`: through the
    // signing window (report "39") for a current booking when the site captures signatures, else
    // to the preview. Failures propagate.
    void PrintAssessment(db::DataSet *custody, const QString &userName, bool currentBooking);
    // The texts of the classification's kind (the reclassification's item texts and titles).
    void SetKindTexts(const QString &classificationType, const QString &assessedAt, const QString &current,
                      const QString &lastClassified, const QString &bookDate);
    // Lays the report out over the bound pipelines.
    void BuildLayout();

private:
    bool m_signaturesRegistered = false;
};

extern TdtmCustodyAssessReport *dtmCustodyAssessReport;

// A housing record (a picker node of its facility's housing) as an officer names it: "Dorm A,
// Pod 2, Floor 1, Cell 105, Bed B". The record itself when the facility's housing has no such node.
QString HousingUnitName(db::Connection &jail, const QString &record);

// "Print Assessment" of the custody window: the classification shown, printed and the module
// freed again, also after a failure (shown as a warning).
void PrintCustodyAssessment();
