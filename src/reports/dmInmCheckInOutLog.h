#pragma once
// The check-in/check-out log of one booking (current or released): all its rows, or those whose
// check-in or check-out lies in an entered range, newest first.
#include "KvxReportModule.h"
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
} // namespace report

enum TInmCheckInOutLogRange { clAll, clByCheckIn, clByCheckOut };

class TdtmInmCheckInOutLog : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmInmCheckInOutLog(QObject *owner = nullptr);
    ~TdtmInmCheckInOutLog() override;

    TKvxMSQuery *qryGeneric, *qryGeneric2; // the booking row; its check-in/out rows
    std::unique_ptr<report::Pipeline> ppTarvex, ppCHECKINOUT;
    std::unique_ptr<report::Report> rptInmCheckInOutLog;

    // Asks the range where the log has one, then prints. A failure reaches the caller.
    void Run(TInmCheckInOutLogRange Range, bool Released, const QString &BookNo);
    // The print with the range as the prompt returns it (dates "MM/dd/yyyy", times "HH:mm").
    void PrintLog(TInmCheckInOutLogRange Range, bool Released, const QString &BookNo,
                  const QString &DateStart = {}, const QString &TimeStart = {}, const QString &DateEnd = {},
                  const QString &TimeEnd = {});
};

extern TdtmInmCheckInOutLog *dtmInmCheckInOutLog;
