#pragma once
// The printed medical screening of a booking: one screening (from the screening frame) or all of
// them in number order (from the record view's Reports menu), with the booking's facts, the
// screener's findings, the site's closing text and the signature lines. Signed under report key "1"
// when the site captures signatures for it.
#include "reports/KvxReportModule.h"
#include <functional>
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
} // namespace report

class TdtmTvxInmateDetailsMedScreening : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmTvxInmateDetailsMedScreening(QObject *owner = nullptr);
    ~TdtmTvxInmateDetailsMedScreening() override;

    TKvxMSQuery *qryInmate = nullptr;  // the booking row
    TKvxMSQuery *qryMedical = nullptr; // the screenings
    std::unique_ptr<report::Pipeline> ppTarvex, ppMedical;
    std::unique_ptr<report::Report> rptMedical;
    // The signatures of the document being signed, by kind of signer.
    db::DataSet *dsInmateSig = nullptr, *dsOfficerSig = nullptr, *dsWitnessSignature = nullptr;

    // Reads the booking (TVXHISTO when released, whatever facility it is at) and its screenings
    // (all, or the one numbered sMedicalScreeningNo) and prints them. Nothing is printed without
    // the booking row; "This inmate does not have any medical information available." without a
    // screening. A failure is shown in a warning box; the queries are closed in every case.
    // `printing` runs once there is something to print, before it is shown or signed (the
    // caller's print row); the answer is whether it was printed.
    bool MedScreenPrint(bool bReleasedInmate, bool bAllMedicalScreeningRecords,
                        const QString &sMedicalScreeningNo, const QString &sBookNo,
                        const QString &sFacilityID, const std::function<void()> &printing = {});

private:
    void buildLayout(const QString &customText);
};

extern TdtmTvxInmateDetailsMedScreening *dtmTvxInmateDetailsMedScreening;

// The columns of a screening row (TVXMEDI), as the report reads them.
extern const char *const kMedicalScreeningColumns[191];
// Row key of the agency's closing text of the printout.
extern const char *const kMedScreenTextKey;
