#include "SignedPrint.h"
#include "foundation/config/dtmSharedINI.h"

namespace {
SignatureReportRunner &runner() {
    static SignatureReportRunner r;
    return r;
}
SignatureSlotRegistrar &registrar() {
    static SignatureSlotRegistrar r;
    return r;
}
} // namespace

void SetSignatureSlotRegistrar(SignatureSlotRegistrar r) {
    registrar() = std::move(r);
}

void RegisterSignatureSlots(const QList<QPair<db::DataSet *, int>> &slotSets) {
    if (registrar()) registrar()(slotSets);
}

void SetSignatureReportRunner(SignatureReportRunner r) {
    runner() = std::move(r);
}

bool PrintForSignatures(const QString &key, const QString &bookNo, bool currentBooking, report::Report &report) {
    if (!currentBooking || !runner() || !dtmSharedINI) return false;
    if (!dtmSharedINI->GetBooleanValue(QStringLiteral("JailReports"), QStringLiteral("CaptureSignatures"), false))
        return false;
    return runner()(key, bookNo, report);
}
