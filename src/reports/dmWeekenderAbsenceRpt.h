#pragma once
// Absence reports (the inmates of the facility who are checked out now, each with the latest
// check-out) and rosters of the weekenders booked in an entered range.
#include "KvxReportModule.h"
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
} // namespace report

enum TWeekenderRosterKind { wrActive, wrInactive, wrBoth };

class TdtmWeekenderAbsenceRpt : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmWeekenderAbsenceRpt(QObject *owner = nullptr);
    ~TdtmWeekenderAbsenceRpt() override;

    TKvxMSQuery *qryEverybody, *qryWeekenders;
    std::unique_ptr<report::Pipeline> ppWeekender, ppWeekenders;
    std::unique_ptr<report::Report> rptWeekenderAbsence, rptInmRoster;

    // Absence report: 1 weekenders, 2 straight timers, anything else all inmates. A failure
    // reaches the caller.
    void WeekenderPrint(int Choice);

    // Weekender rosters: ask the booking range, then print.
    void PrintActiveWeekenderReport();
    void PrintInactiveWeekenderReport();
    void PrintInactiveActiveWeekenderReport();
    // The roster with the range as the prompt returns it (dates "MM/dd/yyyy", times "HH:mm").
    void PrintWeekenderRoster(TWeekenderRosterKind Kind, const QString &DateStart, const QString &TimeStart,
                              const QString &DateEnd, const QString &TimeEnd);

private:
    void askRoster(TWeekenderRosterKind Kind);
};

extern TdtmWeekenderAbsenceRpt *dtmWeekenderAbsenceRpt;
