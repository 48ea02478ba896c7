#pragma once
// The roster of the bookings booked within a date/time range, one block per inmate with the
// photograph and a bar code of the booking number; and the education level report.
#include "KvxReportModule.h"
#include "platform/db/Params.h"
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
} // namespace report

class TdtmInmNameWithPictureRpt : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmInmNameWithPictureRpt(QObject *owner = nullptr);
    ~TdtmInmNameWithPictureRpt() override;

    QString xsUserName;
    QString xsDateStart, xsTimeStart, xsDateEnd, xsTimeEnd; // the range prompt's texts
    bool xbInActive = false;                                 // released bookings

    TKvxMSQuery *qryInmates, *qryInmateCount;
    std::unique_ptr<report::Pipeline> ppTarvex, ppInmateCount;
    std::unique_ptr<report::Report> rptInmDateRange;

    // The menu's entry: the range prompt first (nothing more unless confirmed), then the roster.
    void AskRangeAndPrint();
    // Asks the facilities (cancelled: every facility) and about checked-out inmates, then prints.
    void PrintRosterWithPictures();
    void PrintRoster(const QString &FacilityCondition, const db::Params &FacilityParams, bool IncludeCheckedOut);
};

class TdtmEducationLevelRpt : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmEducationLevelRpt(QObject *owner = nullptr);
    ~TdtmEducationLevelRpt() override;

    TKvxMSQuery *qryLevel;
    std::unique_ptr<report::Pipeline> ppEducationLevel;
    std::unique_ptr<report::Report> rptEducationLevel;

    // "TARVEX" (current bookings) or "TVXHISTO" (released ones); prints even when empty.
    void PrintEducation(const QString &TableName);
};

extern TdtmInmNameWithPictureRpt *dtmInmNameWithPictureRpt;
extern TdtmEducationLevelRpt *dtmEducationLevelRpt;
