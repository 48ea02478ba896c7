#pragma once
// The suicide tests and the medical screening printout belong to the classification subsystem,
// above the record view; start-up registers them here. Until then their entries are greyed.
#include <QString>
#include <functional>

struct TScreeningLaunchers {
    // The Questionnaires menu's "Suicide Test" for the booking shown.
    std::function<void()> SuicideTest;
    // Every screening of a booking printed (TVXHISTO read when released); `printing` runs once
    // there is something to print, before it is shown. Failures propagate.
    std::function<void(bool released, const QString &bookNo, const QString &facilityID,
                       const std::function<void()> &printing)>
        MedicalScreeningReport;
};

void SetScreeningLaunchers(TScreeningLaunchers launchers);
const TScreeningLaunchers &ScreeningLaunchers();
