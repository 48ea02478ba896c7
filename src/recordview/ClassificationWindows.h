#pragma once
// The classification windows the record view opens live in the classification subsystem above it;
// start-up registers them here. Until then their menu items stay greyed.
#include <functional>

struct TClassificationWindows {
    // The booking's custody classifications (the list window in custody mode); the record view has
    // set the list mode and opened the classifications, charges and prior convictions.
    std::function<void()> ViewCustodyAssessments;
};

void SetClassificationWindows(TClassificationWindows windows);
const TClassificationWindows &ClassificationWindows();
