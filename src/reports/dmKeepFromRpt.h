#pragma once
// Present inmates of the facility who have a keep-from list, each with the persons they are to be
// housed apart from: that person's booking, facility, cell, released flag and the entry's comments.
#include "KvxReportModule.h"
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
} // namespace report

class TdtmKeepFromRpt : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmKeepFromRpt(QObject *owner = nullptr);
    ~TdtmKeepFromRpt() override;

    TKvxMSQuery *qryKeepFromReport;
    std::unique_ptr<report::Pipeline> ppKeepFrom;
    std::unique_ptr<report::Report> rptKeepFrom;

    // Asks whether keep-from persons not in jail are listed too, queries and previews; "No Active
    // inmates have been identified on the keep from list." when none. No audit row.
    void KeepFrom();
    // The layout over ppKeepFrom (the dataset open).
    void BuildLayout(report::Report &rpt);
};

extern TdtmKeepFromRpt *dtmKeepFromRpt;
