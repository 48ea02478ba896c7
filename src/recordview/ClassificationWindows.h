#pragma once
// The classification windows the record view opens live in the classification subsystem above it;
// start-up registers them here. Until then their menu items stay greyed.
#include <QString>
#include <functional>

struct TClassificationWindows {
    // The booking's custody classifications (the list window in custody mode); the record view has
    // set the list mode and opened the classifications, charges and prior convictions.
    std::function<void()> ViewCustodyAssessments;
    // The booking's classification interviews (the list window in interview mode); qryAsses is open
    // on the booking. useDefForm false: the site-defined form current in qryCfg_UserDef_Forms.
    std::function<void(bool useDefForm, bool prea)> ViewInterviews;
    // Whether site-defined interview forms can be opened.
    std::function<bool()> SiteDefinedInterviews;
    // A classification's housing unit (the picker's record) as an officer names it; unset: as stored.
    std::function<QString(const QString &record)> HousingUnitName;
};

void SetClassificationWindows(TClassificationWindows windows);
const TClassificationWindows &ClassificationWindows();
