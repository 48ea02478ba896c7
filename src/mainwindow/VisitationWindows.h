#pragma once
// The group visit scheduling window belongs to the housing subsystem above the main window;
// start-up registers it. Until then its entry stays greyed.
#include <functional>

void SetGroupScheduleVisitWindow(std::function<void()> view);
const std::function<void()> &GroupScheduleVisitWindow();
