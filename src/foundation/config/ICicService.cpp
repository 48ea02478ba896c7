/*
 * Keeps one process-wide bridge that registration replaces whole and readers share by reference.
 */
#include "foundation/config/ICicService.h"

namespace {
TCicBridge &bridge() {
    static TCicBridge b;
    return b;
}
} // namespace

void RegisterCicBridge(TCicBridge b) {
    bridge() = std::move(b);
}

const TCicBridge &CicBridge() {
    return bridge();
}
