#pragma once
// Inmates to be released within a range of days: the short list, by the booking's expected
// release time or by the latest estimated end time of its cases. The module has no entry of its
// own: InmatesToBeReleasedReport asks the range, opens its data, audits and prints.
#include "KvxReportModule.h"
#include <memory>

class TKvxMSQuery;

class TdtmInmatesToBeReleasedReport : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmInmatesToBeReleasedReport(QObject *owner = nullptr);
    ~TdtmInmatesToBeReleasedReport() override;

    TKvxMSQuery *qryAdultInmatesToBeReleased = nullptr; // FACICODE, InmateReleaseTime, InmateReleaseTime2
    TKvxMSQuery *qryBasedOnEstimatedTime = nullptr;     // FACICODE, MaxDate, MaxDate2
    std::unique_ptr<report::Pipeline> ppAdultInmatesToBeReleased, ppBasedOnEstimatedTime;

    // What the layouts print, set by the caller.
    QString TvxUserName, PrimaryAgencyName, DateStart, DateEnd, lbFacility;

    std::unique_ptr<report::Report> BuildToBeRel();          // rptToBeRel
    std::unique_ptr<report::Report> BuildToBeRelEstimated(); // rptToBeRelEstimated
};

extern TdtmInmatesToBeReleasedReport *dtmInmatesToBeReleasedReport;

// The title band both to-be-released modules share: agency, title, basis, range, facility and
// logos; answers the height used.
double AddToBeReleasedHeading(TKvxReportModule &module, report::Report &rpt, const QString &agency,
                              const QString &title, const QString &basis, const QString &dateStart,
                              const QString &dateEnd, const QString &facility);

// The joins both lists by estimated end time share, over the booking row T: M.Maximum, the latest
// estimated end of the booking's cases, and C, each case; cases sealed from the officer take no
// part (SEESSEALED bound by the caller).
QString LatestEstimatedCaseEnd();

// Reports › Inmates To Be Released › Short, by case end time or by estimated end time.
void InmatesToBeReleasedReport(bool bCaseEstimatedEndTime);
