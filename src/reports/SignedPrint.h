#pragma once
// Printouts that officers may have signed: the signing window lives with capture, above the
// reports, so start-up hands its runner down here.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>
#include <functional>
#include <initializer_list>

class QObject;
namespace report {
class Report;
struct Band;
struct Element;
} // namespace report
namespace db {
class DataSet;
}

// Signs `report` under signature report `key` as an attachment of booking `bookNo`. Answers false
// when that report is not configured for signatures (nothing was shown).
using SignatureReportRunner = std::function<bool(const QString &key, const QString &bookNo, report::Report &report)>;
void SetSignatureReportRunner(SignatureReportRunner runner);

// Whether a printout of a booking is signed: it is a current booking and the shared setting
// JailReports/CaptureSignatures is on (the report's own configuration decides the rest).
bool SignaturesCaptured(bool currentBooking);

// Shows `report` in the signing window when the booking is a current one, the shared setting
// JailReports/CaptureSignatures is on and the report `key` is configured for signatures. False
// when it was not shown there: the caller prints it its usual way.
bool PrintForSignatures(const QString &key, const QString &bookNo, bool currentBooking, report::Report &report);

// A layout's signature slots: each dataset shows the signatures of one kind of signer (its second)
// of the document being signed. Registered with the signature module, which fills them while a
// document is signed and drops a slot when it is destroyed; start-up hands down how. Modules
// register side by side: one module's slots never replace another's.
using SignatureSlotRegistrar = std::function<void(const QList<QPair<db::DataSet *, int>> &slotSets)>;
void SetSignatureSlotRegistrar(SignatureSlotRegistrar registrar);
void RegisterSignatureSlots(const QList<QPair<db::DataSet *, int>> &slotSets);

// Signature kinds as the layouts pick them.
enum TSignatureSlotType { sstInmate = 1, sstOfficer = 2, sstSupervisor = 3, sstWitness = 4, sstCaseWorker = 5 };

struct SignatureSlot {
    const char *name; // the dataset's object name
    int signatureType;
};
// Makes a report module's slots (owned by `owner`, so they go with it) and registers them in this
// order; answers them in the same order.
QList<db::DataSet *> AddSignatureSlots(QObject *owner, std::initializer_list<SignatureSlot> list);

// The image of the slot's row at position `pos` (0: its first row); empty when the slot is closed
// or has none.
QByteArray SignatureImageAt(const db::DataSet &slot, int pos = 0);

// An image element showing that signature, fitted into `rect` (nothing prints without one).
report::Element *AddSignatureImage(report::Band &band, const QString &name, const QRectF &rect,
                                   const db::DataSet *slot, int pos = 0);
