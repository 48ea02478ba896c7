#pragma once
// The short roster by name of the chosen facilities: current bookings (optionally without the
// checked-out ones) or released ones, one line per booking, each facility on its own pages.
#include "KvxReportModule.h"
#include "platform/db/Params.h"
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
} // namespace report

class TdtmInmNameShortRpt : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmInmNameShortRpt(QObject *owner = nullptr);
    ~TdtmInmNameShortRpt() override;

    bool xbInActive = false; // released bookings

    TKvxMSQuery *qryInmateShort;
    std::unique_ptr<report::Pipeline> ppInmateShort;
    std::unique_ptr<report::Report> rptInmateShort;

    // Asks the facilities and (current roster) about checked-out inmates, then prints.
    void PrintRosterByNameShort();
    // The roster for a facility condition ("AND ( FaciCode = :FaciCode1 ...)") and its values.
    void PrintShort(const QString &FacilityCondition, const db::Params &FacilityParams, bool IncludeCheckedOut);
};

extern TdtmInmNameShortRpt *dtmInmNameShortRpt;
