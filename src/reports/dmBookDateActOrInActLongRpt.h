#pragma once
// The roster of one facility's bookings whose booking moment lies in an entered range, grouped by
// day, with cases and charges: current bookings, released ones or both.
#include "KvxReportModule.h"
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
} // namespace report

enum TInmateRosterReportOption { roActive, roInactive, roBoth };

class TdtmBookDateActOrInActLongRpt : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmBookDateActOrInActLongRpt(QObject *owner = nullptr);
    ~TdtmBookDateActOrInActLongRpt() override;

    TKvxMSQuery *qryBookDate;
    std::unique_ptr<report::Pipeline> ppBookDate;
    std::unique_ptr<report::Report> rptBookDateLong;

    // Asks the range, then prints.
    void ActiveOrInActiveLong(TInmateRosterReportOption Option);
    // The print for a range as the prompt returns it (dates "MM/dd/yyyy", times "HH:mm"); asks
    // whether checked-out inmates are included when current bookings are listed.
    void PrintRange(TInmateRosterReportOption Option, const QString &DateStart, const QString &TimeStart,
                    const QString &DateEnd, const QString &TimeEnd);
};

extern TdtmBookDateActOrInActLongRpt *dtmBookDateActOrInActLongRpt;
