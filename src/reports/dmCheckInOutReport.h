#pragma once
// The check-in/out report: every check-out and check-in of one facility's current bookings, all
// rows or those whose check-in or check-out lies in an entered range, booking by booking.
#include "KvxReportModule.h"
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
struct Band;
} // namespace report

enum TCheckInOutReportRange { cirAllRows, cirByCheckInTime, cirByCheckOutTime };

class TdtmCheckInOutReport : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmCheckInOutReport(QObject *owner = nullptr);
    ~TdtmCheckInOutReport() override;

    TKvxMSQuery *qryCheckInOut_SelectAll, *qryCheckInOut_SelectByCheckInTime,
        *qryCheckInOut_SelectByCheckOutTime;
    std::unique_ptr<report::Pipeline> plCheckInOutReport; // over the dataset in use
    std::unique_ptr<report::Report> ppCheckInOutReport;

    // The print with the range as the prompt returns it (dates "MM/dd/yyyy", times "HH:mm"; not
    // read for all rows). A failure reaches the caller.
    void PrintRange(TCheckInOutReportRange Range, const QString &DateStart = {},
                    const QString &TimeStart = {}, const QString &DateEnd = {}, const QString &TimeEnd = {});
    // Asks the range where the report has one, then prints.
    void Run(TCheckInOutReportRange Range);
};

extern TdtmCheckInOutReport *dtmCheckInOutReport;

// The captions of a check-in/out row's columns (Time, Officer Name, Officer Number, Reason) and the
// row itself on two lines, "CHECK OUT" over "CHECK IN", from the pipeline's fields CheckOutTime,
// CheckOutOfficerName ... CheckInReason.
void AddCheckInOutLines(report::Band &captions, double captionTop, report::Band &detail, report::Pipeline &pp,
                        double width);

// The entries of the main window: each creates the module, prints and frees it.
void PrintCheckInOutReportAll(const QString &UserName, const QString &FacilityID);
void PrintCheckInOutReportByCheckInTime(const QString &UserName, const QString &FacilityID);
void PrintCheckInOutReportByCheckOutTime(const QString &UserName, const QString &FacilityID);
