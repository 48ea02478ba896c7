#pragma once
// The long inmate roster: facility by facility and inmate by inmate in name order, each case with
// its bond, attorney and status and each charge with its statute, code, description, disposition
// and bond amount; for current bookings and for released ones.
#include "KvxReportModule.h"
#include "platform/db/Params.h"
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
} // namespace report

class TdtmInmNameLongRpt : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmInmNameLongRpt(QObject *owner = nullptr);
    ~TdtmInmNameLongRpt() override;

    TKvxMSQuery *qryInmateLong, *qryInmateCount, *qryInactiveInmateLong, *qryInactiveInmateCount;
    std::unique_ptr<report::Pipeline> ppInmateLong, ppInmateCount, ppInactiveImateLong, ppInactiveInmateCount;
    std::unique_ptr<report::Report> rptInmateLong, rptInactiveInmateLong;
    QString xsCaseActive;

    // Entry operations: ask the facilities, the case filter (and, for current bookings, whether
    // checked-out inmates are included), then print.
    void InmateLongRpt();
    void InmateLongInactiveRpt();

    // The print itself with the answers given (what the entry operations do after asking).
    void PrintInmateLong(bool inactive, const QString &facilityCondition, const db::Params &facilityParams,
                         bool includeCheckedOut);

    // Its steps, apart (the benchmark times them): the datasets opened with the answers given; the
    // layout built over them.
    void OpenInmateLong(bool inactive, const QString &facilityCondition, const db::Params &facilityParams,
                        bool includeCheckedOut);
    report::Report &BuildInmateLong(bool inactive);

private:
    void buildLayout(report::Report &rpt, report::Pipeline &pp, report::Pipeline &count, bool inactive);
    void ask(bool inactive);
};

extern TdtmInmNameLongRpt *dtmInmNameLongRpt;
