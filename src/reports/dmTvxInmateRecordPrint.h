#pragma once
// The two printouts of the record view that its outside report libraries produce: the complete
// inmate record (the person, the booking and its cases with charges and dispositions) and the
// cases and charges of a booking. The libraries we ship hand each print to
// `TReportLibraryHost`, which start-up registers, so both print at every site.
#include "KvxReportModule.h"
#include <QVariantMap>
#include <memory>

namespace report {
class Pipeline;
class Report;
} // namespace report

class TdtmTvxInmateRecordPrint : public TKvxReportModule {
    Q_OBJECT
public:
    enum class Kind { FullDetails, InmateCases };
    enum class Device { Preview, Print, PDF };

    explicit TdtmTvxInmateRecordPrint(QObject *owner = nullptr);
    ~TdtmTvxInmateRecordPrint() override;

    TKvxMSQuery *qryBooking = nullptr, *qryCases = nullptr, *qryCharges = nullptr, *qryDispo = nullptr;
    std::unique_ptr<report::Pipeline> ppTarvex, ppCases, ppCharges, ppTvxDispo;
    std::unique_ptr<report::Report> Layout;

    // Reads booking `bookNo` of the facility (from the released bookings when `released`), its
    // cases (sealed ones only when `sealedAccess`), charges and dispositions, and prints them.
    // With `useSignature` a current booking's printout goes to the signing window when its report
    // is configured for it. False when the booking was not found (nothing printed); failures
    // propagate.
    bool PrintInmateRecord(Kind kind, const QString &bookNo, bool released, bool sealedAccess,
                           bool useSignature, Device device, const QString &fileName = QString());

private:
    void buildLayout(Kind kind, bool released);
};

// The object the shipped report libraries call: `PrintReport` takes the request the libraries
// build (ReportParams.h) and prints with a module of its own; false when nothing was printed.
// A failure is shown in a warning box (the library has no way to pass it on).
class TReportLibraryHost : public QObject {
    Q_OBJECT
public:
    explicit TReportLibraryHost(QObject *parent);
    Q_INVOKABLE bool PrintReport(const QVariantMap &request);
};
