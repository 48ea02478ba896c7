#pragma once
// Inmates to be released within a range of days with their cases and photographs, by the
// booking's expected release time or by the latest estimated end time of its cases.
#include "KvxReportModule.h"
#include <memory>

class TKvxMSQuery;

class TdtmInmatesToBeReleasedLongReport : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmInmatesToBeReleasedLongReport(QObject *owner = nullptr);
    ~TdtmInmatesToBeReleasedLongReport() override;

    TKvxMSQuery *qryAdultInmatesToBeReleasedLong = nullptr; // FACICODE, InmateReleaseTime, InmateReleaseTime2
    TKvxMSQuery *qryBasedOnEstimatedTime = nullptr;         // FACICODE, MaxDate, MaxDate2
    std::unique_ptr<report::Pipeline> ppAdultInmatesToBeReleasedLong;

    QString TvxUserName, PrimaryAgencyName, DateStart, DateEnd, lbFacility;
    // The layout's release-day group and its captions: as designed for the release time; the
    // estimated list points them at "Maximum".
    QString GroupField = QStringLiteral("InmateReleaseDate");
    QString lbBasedOnType = QStringLiteral("Based on Case End Time");
    QString lbReleaseDateHeading = QStringLiteral("Release Date");

    std::unique_ptr<report::Report> BuildToBeRelLong(); // rptToBeRelLong
};

extern TdtmInmatesToBeReleasedLongReport *dtmInmatesToBeReleasedLongReport;

// Reports › Inmates To Be Released › Long (Cases + Pictures).
void InmatesToBeReleasedLongReport(bool bCaseEstimatedEndTime);
