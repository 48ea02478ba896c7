/*
 * Holds one program-wide set of launcher callbacks, empty until SetScreeningLaunchers replaces it
 * whole; readers get a reference.
 */
#include "ScreeningLaunchers.h"

namespace {
TScreeningLaunchers &screeningLaunchers() {
    static TScreeningLaunchers l;
    return l;
}
} // namespace

void SetScreeningLaunchers(TScreeningLaunchers launchers) {
    screeningLaunchers() = std::move(launchers);
}

const TScreeningLaunchers &ScreeningLaunchers() {
    return screeningLaunchers();
}
