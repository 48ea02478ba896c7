/*
 * Keeps one process-wide set of housing callbacks, empty until start-up code replaces it.
 */
#include "HousingWindows.h"

namespace {
THousingWindows &registered() {
    static THousingWindows w;
    return w;
}
} // namespace

void SetHousingWindows(THousingWindows windows) {
    registered() = std::move(windows);
}

const THousingWindows &HousingWindows() {
    return registered();
}
