#pragma once
// Printouts that officers may have signed: the signing window lives with capture, above the
// reports, so start-up hands its runner down here.
#include <QString>
#include <QList>
#include <QPair>
#include <functional>

namespace report {
class Report;
}
namespace db {
class DataSet;
}

// Signs `report` under signature report `key` as an attachment of booking `bookNo`. Answers false
// when that report is not configured for signatures (nothing was shown).
using SignatureReportRunner = std::function<bool(const QString &key, const QString &bookNo, report::Report &report)>;
void SetSignatureReportRunner(SignatureReportRunner runner);

// Shows `report` in the signing window when the booking is a current one, the shared setting
// JailReports/CaptureSignatures is on and the report `key` is configured for signatures. False
// when it was not shown there: the caller prints it its usual way.
bool PrintForSignatures(const QString &key, const QString &bookNo, bool currentBooking, report::Report &report);

// A layout's signature slotSets: each dataset shows the signatures of one kind of signer (its second)
// of the document being signed. Registered with the signature module, which fills them; start-up
// hands down how.
using SignatureSlotRegistrar = std::function<void(const QList<QPair<db::DataSet *, int>> &slotSets)>;
void SetSignatureSlotRegistrar(SignatureSlotRegistrar registrar);
void RegisterSignatureSlots(const QList<QPair<db::DataSet *, int>> &slotSets);
