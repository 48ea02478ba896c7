#pragma once
// Inmates whose cases still await their first court appearance: the present inmates of the
// facility, each pending case with its bond, attorney and charges, a line for the judge's finding
// of probable cause, and the case and inmate bond totals. An optional cut-off time of the day
// keeps bookings whose pending cases were all added later today off the list.
#include "KvxReportModule.h"
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
} // namespace report

class TdtmFirstAppearanceRpt : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmFirstAppearanceRpt(QObject *owner = nullptr);
    ~TdtmFirstAppearanceRpt() override;

    // Master to detail: the bookings, their pending cases, the cases' charges.
    TKvxMSQuery *qryBooking, *qryCases, *qryCharges;
    std::unique_ptr<report::Pipeline> ppBooking, ppCases, ppCharges;
    std::unique_ptr<report::Report> rptFirstAppearance;

    // Opens the three datasets for the facility, audits and prints; "There are no inmates with
    // first appearance pending." when none. A failure is shown.
    void FirstAppearance();

private:
    void buildLayout(report::Report &rpt);
};

extern TdtmFirstAppearanceRpt *dtmFirstAppearanceRpt;
