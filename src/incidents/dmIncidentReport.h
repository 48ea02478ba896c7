#pragma once
// "Jail Incident Report(s)": the incident reports chosen on the record view's Incidents tab, each
// on its own pages with its narratives, persons involved, institutional charges and the signature
// block of the site's signer labels.
#include "dtmTvxIncident.h"
#include "reports/KvxReportModule.h"
#include <QStringList>
#include <memory>

namespace report {
class Pipeline;
class Report;
} // namespace report

class TdtmIncidentReport : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmIncidentReport(QObject *owner = nullptr);
    ~TdtmIncidentReport() override;

    TKvxMSQuery *QryGeneric = nullptr;  // the incidents
    TKvxMSQuery *qryGeneric2 = nullptr; // their persons
    TKvxMSQuery *qryGeneric3 = nullptr; // their charges
    TKvxMSQuery *qryGeneric4 = nullptr; // their narratives
    std::unique_ptr<report::Pipeline> ppIncident, ppIncPer, ppIncChrg, ppIncNar;
    std::unique_ptr<report::Report> rptSelectedIncidents;

    void ResetIncidentNumbers();
    void AddIncidentNumber(const QString &AIncidentNo);
    // Reads the incidents added; false (after saying why where there is a reason to) when there is
    // nothing to print. Sets the title and its second line.
    bool LoadReportData();
    void SetLabels(const TIncidentSignatureLabels &labels);
    void SetUserName(const QString &AUserName);

    QString Title() const { return FTitle; }
    QString SecondLine() const { return FSecondLine; }
    // Builds the layout from what was loaded and set.
    report::Report &Layout();

private:
    void buildLayout();
    QStringList FIncidentNos;
    TIncidentSignatureLabels FLabels;
    QString FUserName, FTitle, FSecondLine;
};

extern TdtmIncidentReport *dtmIncidentReport;

// Prints the incidents numbered to the preview, with the login name in the footer and the signer
// labels given. Always 0; a failure is shown.
int PrintSelectedIncidents(const QStringList &incidentNos, const QString &AUserName,
                           const TIncidentSignatureLabels &labels);
// The eight signer labels the incident module holds now.
TIncidentSignatureLabels IncidentModuleSignatureLabels();
