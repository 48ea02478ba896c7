#pragma once
// The sentence time adjustments of the present adult inmates of the facility booked within an
// entered range: each case with adjustments, its time figures, and each adjustment with its
// moment, amount, kind, adjuster and comments.
#include "KvxReportModule.h"
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
} // namespace report

class TdtmInmCaseAdjRpt : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmInmCaseAdjRpt(QObject *owner = nullptr);
    ~TdtmInmCaseAdjRpt() override;

    TKvxMSQuery *qryGeneric;
    std::unique_ptr<report::Pipeline> ppGenericPipeline;
    std::unique_ptr<report::Report> rptInmCaseAdj;

    // Asks the booking range ("Enter BOOKING date/time range."), then prints. No audit row.
    void CaseAdjustment();
    // The print with the range as the prompt returns it (dates "MM/dd/yyyy", times "HH:mm"); the
    // bounds are strict. "No adjustments were found for any active inmates." when none.
    void PrintCaseAdjustment(const QString &DateStart, const QString &TimeStart, const QString &DateEnd,
                             const QString &TimeEnd);

    // The kind of an adjustment as the report prints it (the number itself when unknown).
    static QString AdjustmentKindText(const QVariant &kind);
    // A span of days as "%dd %dh %dm", or with `hoursOnly` as total hours and minutes "%dh %dm".
    static QString DurationText(const QVariant &days, bool hoursOnly = false);

private:
    void buildLayout(report::Report &rpt, const QString &from, const QString &to);
};

extern TdtmInmCaseAdjRpt *dtmInmCaseAdjRpt;
