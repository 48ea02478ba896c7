/*
 * Links report layouts to a signing window and a signature store that this code knows only as two
 * callbacks. Start-up sets the callbacks; until then registering slots does nothing and
 * PrintForSignatures answers false, so callers print as usual. Slots are empty datasets made here
 * and filled elsewhere, and the image elements read them at the moment they print.
 */
#include "SignedPrint.h"
#include "foundation/config/dtmSharedINI.h"
#include "platform/db/DataSet.h"
#include "platform/report/Report.h"

namespace {
// A static inside the function is built on first use, so a setter can be called at any point of
// start-up.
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
    // Slots registered before a registrar is set are not kept for it, so the registrar must be set
    // before the report modules are created.
    if (registrar()) registrar()(slotSets);
}

void SetSignatureReportRunner(SignatureReportRunner r) {
    runner() = std::move(r);
}

bool SignaturesCaptured(bool currentBooking) {
    return currentBooking && dtmSharedINI &&
           dtmSharedINI->GetBooleanValue(QStringLiteral("JailReports"), QStringLiteral("CaptureSignatures"), false);
}

bool PrintForSignatures(const QString &key, const QString &bookNo, bool currentBooking, report::Report &report) {
    if (!runner() || !SignaturesCaptured(currentBooking)) return false;
    return runner()(key, bookNo, report);
}

QList<db::DataSet *> AddSignatureSlots(QObject *owner, std::initializer_list<SignatureSlot> list) {
    QList<db::DataSet *> made;
    QList<QPair<db::DataSet *, int>> slotSets;
    for (const SignatureSlot &s : list) {
        auto *d = new db::DataSet(nullptr, owner);
        d->setObjectName(QLatin1String(s.name));
        made << d;
        slotSets.append({d, s.signatureType});
    }
    RegisterSignatureSlots(slotSets);
    return made;
}

QByteArray SignatureImageAt(const db::DataSet &slot, int pos) {
    if (!slot.isActive() || slot.isEmpty()) return {};
    // Field positions are looked up by name without regard to case. Without an image field the
    // answer is empty; without a position field only `pos` 0 can find a row.
    int posField = -1, imageField = -1;
    for (int i = 0; i < slot.fieldCount(); ++i) {
        const QString n = slot.field(i)->name();
        if (n.compare(QLatin1String("Pos"), Qt::CaseInsensitive) == 0) posField = i;
        if (n.compare(QLatin1String("SIGNATUREIMAGE"), Qt::CaseInsensitive) == 0) imageField = i;
    }
    if (imageField < 0) return {};
    for (int r = 0; r < slot.recordCount(); ++r)
        if (pos == 0 || (posField >= 0 && slot.valueAt(r, posField).toInt() == pos))
            return slot.valueAt(r, imageField).toByteArray();
    return {};
}

report::Element *AddSignatureImage(report::Band &band, const QString &name, const QRectF &rect,
                                   const db::DataSet *slot, int pos) {
    report::Element *img = band.add(report::ElementKind::Image, name, rect);
    // The get-text event runs before an image is read: it hands over the slot's current signature.
    img->onGetText = [slot, pos](report::Element &e, QString &) {
        e.imageData = slot ? SignatureImageAt(*slot, pos) : QByteArray();
    };
    return img;
}
