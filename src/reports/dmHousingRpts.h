#pragma once
// The head count discrepancy report and the inmate location history: layouts over the rows the
// head count and location history windows hold.
#include "KvxReportModule.h"
#include <memory>

namespace db {
class DataSet;
}

class TdtmHousingRpts : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmHousingRpts(QObject *owner = nullptr);
    ~TdtmHousingRpts() override;

    // The layouts over the dataset given (its rows from the first): booking rows of the check
    // (BOOKNO, KORVID, names, FACILITY, CELLNO, DOB, BOOKDATE), and the rows of qryTrackingHist.
    std::unique_ptr<report::Report> BuildHeadCountDiscrep(report::Pipeline &ppTarvex2);
    std::unique_ptr<report::Report> BuildLocationHistory(report::Pipeline &ppInmateTracking);

    // Previews them.
    void PrintHeadCountDiscrep(db::DataSet &rows);
    void PrintLocationHistory(db::DataSet &rows);
};

extern TdtmHousingRpts *dtmHousingRpts;
