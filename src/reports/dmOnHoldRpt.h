#pragma once
// Present inmates of the facility held for another agency: the demanding agency, each case's
// court, release date and comments, and each case's charges with the case's bond total.
#include "KvxReportModule.h"
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
} // namespace report

class TdtmOnHoldRpt : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmOnHoldRpt(QObject *owner = nullptr);
    ~TdtmOnHoldRpt() override;

    TKvxMSQuery *qryOnHold;
    std::unique_ptr<report::Pipeline> ppOnHold;
    std::unique_ptr<report::Report> rptOnHoldInmates;

    // Queries the facility's held inmates and prints; "No active inmates were found." when none.
    // A failure is shown. No audit row.
    void OnHold();

private:
    void buildLayout(report::Report &rpt);
};

extern TdtmOnHoldRpt *dtmOnHoldRpt;
