#include "HousingReports.h"

namespace {
THousingReports &housingReportsRegistry() {
    static THousingReports r;
    return r;
}
} // namespace

void SetHousingReports(THousingReports reports) {
    housingReportsRegistry() = std::move(reports);
}

const THousingReports &HousingReports() {
    return housingReportsRegistry();
}
