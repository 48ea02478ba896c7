#pragma once
// The roster of one facility's released bookings whose release moment lies in an entered range,
// grouped by day: long (with cases and charges) or short (one line per booking).
#include "KvxReportModule.h"
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
} // namespace report

class TdtmInmateReleaseDateLongRpt : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmInmateReleaseDateLongRpt(QObject *owner = nullptr);
    ~TdtmInmateReleaseDateLongRpt() override;

    TKvxMSQuery *qryReleaseDate;
    std::unique_ptr<report::Pipeline> ppReleaseDate;
    std::unique_ptr<report::Report> rptReleaseDateLong, rptReleaseDateShort;

    // Asks the range, then prints the short or the long roster.
    void ActiveOrInactiveLong(bool Short);
    void PrintRange(bool Short, const QString &DateStart, const QString &TimeStart, const QString &DateEnd,
                    const QString &TimeEnd);
};

extern TdtmInmateReleaseDateLongRpt *dtmInmateReleaseDateLongRpt;
