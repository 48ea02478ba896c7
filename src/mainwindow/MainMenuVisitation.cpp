// The main window's visitation entries: group visit scheduling (Options) and the visitation
// waiting list (Reports), which the report modules register by their handler's name.
#include "VisitationWindows.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/KvxReportList.h"
#include "frmTvxMainMenu.h"
#include "platform/ui/MessageBox.h"
#include <QAction>

namespace {
// The static is made on the first call, so the setter can be used at start-up whatever the order
// in which the program's globals are built.
std::function<void()> &groupWindow() {
    static std::function<void()> view;
    return view;
}
const char *const kWaitingListHandler = "miVisitationWaitingListClick";
} // namespace

// Replaces the earlier registration. An empty function takes it away, and the entry greys at the
// next updateVisitationActions.
void SetGroupScheduleVisitWindow(std::function<void()> view) {
    groupWindow() = std::move(view);
}

const std::function<void()> &GroupScheduleVisitWindow() {
    return groupWindow();
}

void TfrmTvxMainMenu::connectVisitationWindows() {
    LaterSubsystemActions.removeAll(actGroupScheudleVisitaiton);
    connect(actGroupScheudleVisitaiton, &QAction::triggered, this,
            &TfrmTvxMainMenu::actGroupScheudleVisitaitonExecute);
    // Looked up by object name; where the window has no such action, the entry is left out
    // quietly.
    if (auto *waiting = findChild<QAction *>(QStringLiteral("miVisitationWaitingList"))) {
        LaterSubsystemActions.removeAll(waiting);
        connect(waiting, &QAction::triggered, this, [this] { launchReport(kWaitingListHandler, 0, false); });
    }
    updateVisitationActions();
}

void TfrmTvxMainMenu::updateVisitationActions() {
    // The window must be registered, the station unlocked and the access text "FA". Case and outer
    // blanks do not count: " fa " passes, an empty text does not.
    actGroupScheudleVisitaiton->setEnabled(bool(GroupScheduleVisitWindow()) && !xbStationLock &&
                                           xsAccessToScheduleVisits.trimmed().toUpper() == QLatin1String("FA"));
    if (auto *waiting = findChild<QAction *>(QStringLiteral("miVisitationWaitingList")))
        waiting->setEnabled(KvxReportLaunchRegistered(QLatin1String(kWaitingListHandler)));
}

void TfrmTvxMainMenu::actGroupScheudleVisitaitonExecute() {
    try {
        // Calling an empty std::function throws std::bad_function_call, which the handler below
        // catches and passes to warn.
        GroupScheduleVisitWindow()();
    } catch (const std::exception &e) {
        warn(e, "actGroupScheudleVisitaitonExecute");
    }
}
