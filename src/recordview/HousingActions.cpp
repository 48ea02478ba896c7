/*
 * Holds one process-wide set of housing callbacks, each empty until SetHousingActions replaces the
 * whole set.
 */
#include "HousingActions.h"

namespace {
THousingActions &registered() {
    static THousingActions a;
    return a;
}
} // namespace

void SetHousingActions(THousingActions actions) {
    registered() = std::move(actions);
}

const THousingActions &HousingActions() {
    return registered();
}
