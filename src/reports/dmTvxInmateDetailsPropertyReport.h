#pragma once
// The property report of one booking: one property record or all of them, each with its items,
// ended by the site's property text (the released one when any printed record is released) and
// the signature lines. And the property tag, a small label of the booking on its own paper.
#include "KvxReportModule.h"
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
} // namespace report

class TdtmTvxInmateDetailsPropertyReport : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmTvxInmateDetailsPropertyReport(QObject *owner = nullptr);
    ~TdtmTvxInmateDetailsPropertyReport() override;

    TKvxMSQuery *qryGeneric, *qryGeneric2, *qryGeneric3; // the booking row, its records, their items
    std::unique_ptr<report::Pipeline> ppTarvex, ppProperty, ppPropItems;
    std::unique_ptr<report::Report> rptProperty;
    // The signatures of the document being signed, by kind of signer.
    db::DataSet *dsInmateSig = nullptr, *dsOfficerSig = nullptr, *dsWitnessSignature = nullptr;

    bool HasReleasedProperty() const { return FHasReleasedProperty; }

    // Reads the booking (TVXHISTO when released) of the facility, its records (all, or the one
    // numbered sPropertyNo) and their items, writes the print row and previews the report. Nothing
    // is printed without the booking row; "No property was found for this inmate." without a
    // record. A failure is shown in a warning box; the queries are closed in every case.
    void GenerateTvxInmateDetailsPropertyReport(bool bReleasedInmate, bool bAllPropertyRecords,
                                                const QString &sPropertyNo, const QString &sBookNo,
                                                const QString &sFacilityID);

private:
    void buildLayout(const QString &openText, const QString &releasedText);
    bool FHasReleasedProperty = false;
};

extern TdtmTvxInmateDetailsPropertyReport *dtmTvxInmateDetailsPropertyReport;

// Row keys of the configured summary texts.
extern const char *const kPropertyReleasedTextKey;
extern const char *const kPropertyOpenTextKey;

// The property tag of the booking row's current record (name with suffix, booking number as text
// and as a bar code, booking date) on its 81.28 x 48.26 mm label, previewed.
void PrintPropertyTag(db::DataSet &booking);
