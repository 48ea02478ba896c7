/*
 * Chooses the pad for a port: a factory put in place by the caller goes first, then an answering
 * serial pad, then an on-screen or absent one.
 */
#include "capture/SignaturePads.h"
#include "capture/SerialSignaturePad.h"
#include "foundation/config/dtmSharedINI.h"
#include <QHash>

namespace {

TSignaturePadFactory &factoryInPlace() {
    static TSignaturePadFactory f;
    return f;
}

// A pad that never answered.
class AbsentPad : public capture::SignaturePad {
public:
    bool isConnected() const override { return false; }
};

std::shared_ptr<capture::SignaturePad> programPad(int comPort) {
    // Weak references let boxes share an open pad without keeping it alive; after the last box
    // lets go, the next call opens the port again.
    static QHash<int, std::weak_ptr<capture::SignaturePad>> serialPads;
    if (comPort > 0) {
        if (auto shared = serialPads.value(comPort).lock()) return shared;
        auto pad = std::make_shared<SerialSignaturePad>(SignaturePadPortName(comPort));
        // A silent pad is not remembered, so a later call tries the port afresh.
        if (pad->isConnected()) {
            serialPads.insert(comPort, pad);
            return pad;
        }
    }
    const bool onScreen =
        !dtmSharedINI ||
        dtmSharedINI->GetBooleanValue(QStringLiteral("JailReports"), QStringLiteral("OnScreenSignatures"), true);
    if (onScreen) return std::make_shared<capture::OnScreenSignaturePad>();
    return std::make_shared<AbsentPad>();
}

} // namespace

std::shared_ptr<capture::SignaturePad> OpenSignaturePad(int comPort) {
    if (factoryInPlace()) return factoryInPlace()(comPort);
    return programPad(comPort);
}

TSignaturePadFactory SetSignaturePadFactory(TSignaturePadFactory factory) {
    return std::exchange(factoryInPlace(), std::move(factory));
}
