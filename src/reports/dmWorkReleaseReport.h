#pragma once
// The present inmates of the facility on work release (grouped by type) and the inmate workers
// (grouped by classification code).
#include "KvxReportModule.h"
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
} // namespace report

class TdtmWorkReleaseReport : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmWorkReleaseReport(QObject *owner = nullptr);
    ~TdtmWorkReleaseReport() override;

    TKvxMSQuery *qryWorkRelease;
    std::unique_ptr<report::Pipeline> ppWorkRelease;
    std::unique_ptr<report::Report> rptWorkRelease;

    void WorkRelease();
};

class TdtmTrustyInmateWorkersReport : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmTrustyInmateWorkersReport(QObject *owner = nullptr);
    ~TdtmTrustyInmateWorkersReport() override;

    QString CallerUserName, FacilityID;

    TKvxMSQuery *qryWorkers;
    std::unique_ptr<report::Pipeline> ppWorkers;
    std::unique_ptr<report::Report> rptWorkers;

    void Print();
};

extern TdtmWorkReleaseReport *dtmWorkReleaseReport;
extern TdtmTrustyInmateWorkersReport *dtmTrustyInmateWorkersReport;

// The menu's routine: creates the module unless there is one, prints, frees it.
void PrintTrustyInmateWorkers(const QString &UserName, const QString &FacilityID);
