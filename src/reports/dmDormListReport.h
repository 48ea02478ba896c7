#pragma once
// The inmate listing by dorm: with pictures (grouped by dorm and cell), by dorm and cell, or by
// dorm only; current bookings (optionally without the checked-out ones) or released ones.
#include "KvxReportModule.h"
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
} // namespace report

class TdtmDormListReport : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmDormListReport(QObject *owner = nullptr);
    ~TdtmDormListReport() override;

    bool xbActive = true; // current bookings; false: released ones

    TKvxMSQuery *qryListByDorms;
    std::unique_ptr<report::Pipeline> ppListByDorms;
    std::unique_ptr<report::Report> rptInmDorm;

    void DormListWithPictures();
    void DormListWithGroup();
    void DormListWithNoCell();

private:
    enum class Kind { Pictures, DormAndCell, DormOnly };
    void run(Kind kind, const char *procedure);
    void buildLayout(Kind kind, bool newPagePerDorm);
};

extern TdtmDormListReport *dtmDormListReport;
