#pragma once
// The release sheet of one booking: the inmate, the booking, the release data of its row (date,
// officers, holds, reasons, comments) and each of its cases with their charges and dispositions.
// The caller reads the rows and binds them; the module lays them out and prints or previews.
#include "KvxReportModule.h"
#include <functional>
#include <memory>

namespace report {
class Pipeline;
class Report;
} // namespace report
namespace db {
class DataSet;
}

class TdtmTvxInmateDetailsReleaseReport : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmTvxInmateDetailsReleaseReport(QObject *owner = nullptr);
    ~TdtmTvxInmateDetailsReleaseReport() override;

    // The booking row (its current record), its cases, their charges and dispositions.
    std::unique_ptr<report::Pipeline> ppInmateInfo, ppCases, ppCharges, ppTvxDispo;
    std::unique_ptr<report::Report> rptRelease;
    // The inmate's and the releasing officer's signatures of the document being signed.
    db::DataSet *dsInmateSig = nullptr, *dsOfficerSig = nullptr;
    // Where a sheet that is not signed goes: the printer (the print dialog), or the preview window
    // when this answers true (asked only then; none: the printer).
    std::function<bool()> AskPreview;
    // The booking's number when it is a current one: its sheet may then be signed (report "10").
    QString CurrentBookNo;

    // Binds the pipelines to open datasets: the booking header, its cases by case number, their
    // charges and their dispositions (both read for the booking, linked here by case).
    void Bind(db::DataSet *header, db::DataSet *cases, db::DataSet *charges, db::DataSet *dispositions);
    // Lays the sheet out over the bound rows and prints or previews it; failures propagate.
    void PrintReleaseSheet();

private:
    void buildLayout();
};

extern TdtmTvxInmateDetailsReleaseReport *dtmTvxInmateDetailsReleaseReport;

// The release reasons checked on the booking row, each with its detail, in the order of the
// Release tab ("Time Served; Transferred: COUNTY JAIL ..."); empty when none is checked.
QString ReleaseReasonsText(const report::Pipeline &booking);

// The cases of a booking as a sub-report of `band` at `y` (the width of the page): each case's
// numbers, status, court and bond, its charges and its dispositions, a sealed case masked for a
// user without the right. `pc`, `ph` and `pd` are the cases, charges and dispositions; charges and
// dispositions linked to their case by booking and case number.
void AddCaseSubReports(report::Report &rpt, report::Band &band, double y, report::Pipeline &pc, report::Pipeline &ph,
                       report::Pipeline &pd);

// A row's date and time columns as "date time" in the site's formats (either alone when the other is
// empty).
QString DateAndTimeText(const report::Pipeline &p, const char *date, const char *time);
