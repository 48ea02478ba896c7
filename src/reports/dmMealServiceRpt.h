#pragma once
// The kitchen's lists: today's meal service (every present inmate of the facility by dorm, the
// special meals shown and counted) and the special requirements by requirement or by inmate.
#include "KvxReportModule.h"
#include "booking/BookingInterfaces.h"
#include <memory>

class TKvxMSQuery;
class IPrimaryAgencyInfoProvider;
namespace report {
class Pipeline;
class Report;
} // namespace report

class TdtmMealServiceRpt : public TKvxReportModule, public IReportMaster {
    Q_OBJECT
public:
    explicit TdtmMealServiceRpt(QObject *owner = nullptr);
    ~TdtmMealServiceRpt() override;

    TKvxMSQuery *qryTarvex, *qrySpecialMeals, *qrySpecialRequirements;
    std::unique_ptr<report::Pipeline> ppTarvex, ppSpecialMeals, ppSpecialRequirements;
    std::unique_ptr<report::Report> rptMealService, rptSpecialRequirementsReport;
    IPrimaryAgencyInfoProvider *AgencyProvider = nullptr; // the options dialog's; unset: dtmMastCfg

    void MealService();
    void PrintSpecialRequirementsReport();
    void PrintRequirementsByInmateReport();

    // IReportMaster: the module's own jail connection; it has no facility of its own.
    db::Connection *GetDatabaseConnection() override;
    void GetFacility(TFacilityInformation &facility) override;

private:
    void printRequirements(bool byInmate);
};

extern TdtmMealServiceRpt *dtmMealServiceRpt;
