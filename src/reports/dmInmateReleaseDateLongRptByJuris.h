#pragma once
// The released adult bookings of one facility whose release date lies in an entered range,
// grouped by jurisdiction and release date: short, or long with cases, bonds and charges.
#include "KvxReportModule.h"
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
} // namespace report

class TdtmInmateReleaseDateLongRptByJuris : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmInmateReleaseDateLongRptByJuris(QObject *owner = nullptr);
    ~TdtmInmateReleaseDateLongRptByJuris() override;

    TKvxMSQuery *qryReleaseDate;
    std::unique_ptr<report::Pipeline> ppReleaseDate;
    std::unique_ptr<report::Report> rptReleaseDate;

    // Asks the range ("Select a Date/Time Range"), then prints the short or the long layout.
    void ActiveOrInactiveLong(bool bShort);
    void PrintRange(bool bShort, const QString &DateStart, const QString &TimeStart, const QString &DateEnd,
                    const QString &TimeEnd);
};

extern TdtmInmateReleaseDateLongRptByJuris *dtmInmateReleaseDateLongRptByJuris;
