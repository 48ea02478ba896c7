// The main window's single check-in and check-out of the selected inmate. The work is the
// check-in/out module's (registered by start-up); the window asks, checks the time and refreshes.
#include "InmateListQuery.h"
#include "booking/CheckInOutInterfaces.h"
#include "booking/dtmJailMNI.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/forms/frmTimeStampEntry.h"
#include "frmTvxMainMenu.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QMenu>
#include <QTabWidget>

namespace {

// Checks the selected inmate in or out, opens the group and log windows, and decides which of
// these commands are enabled. The work goes through the function slots of CheckInOutLink(), which
// may be empty, so a handler tests its slot before calling it. A single check-in or check-out
// reopens the list, tests CHECKEDIN again, copies the row's keys into dtmTarvex, asks for reason
// and time, puts them to the module's rules, writes, and refreshes. The keys have to be copied
// before the rules run, because the rules receive xsTvxNO. The group handlers refresh the window
// even after a failure.
const db::Field *listField(const db::DataSet *list, const char *name) {
    return list->isActive() && !list->isEmpty() ? list->findField(QLatin1String(name)) : nullptr;
}
// CHECKEDIN of the selected row; false without a row.
bool listCheckedIn(const db::DataSet *list) {
    // A closed or empty list and a missing column give null here and count as not checked in. With
    // no row the check-in action can therefore stay enabled, and its handler then answers "No
    // inmates available".
    const db::Field *f = listField(list, "CHECKEDIN");
    return f && f->asBoolean();
}

// Trimmed and compared without regard to case, so " xx " also counts as XX. The single check-in
// and check-out need a level other than XX, while the group commands ask for exactly FA.
bool levelNotXX(const QString &level) {
    return level.trimmed().toUpper() != QLatin1String("XX");
}

// The texts of the answers other than cirOk, for a check-in or a check-out.
QString refusalText(TCheckInResult result, bool checkIn) {
    // There is no default branch; cirOk or a value outside the listed cases drops through to the
    // empty text at the end.
    switch (result) {
    case cirNoBookingRecord:
        return QStringLiteral("This inmate's check in history is incorrect.");
    case cirAlready:
        return checkIn ? QStringLiteral("This inmate is already checked in.")
                       : QStringLiteral("This inmate is already checked out.");
    case cirBadTime:
        return checkIn ? QStringLiteral("Check in time must be after last check out time.")
                       : QStringLiteral("Check out time must be after last check in time.");
    case cirOk:
        break;
    }
    return {};
}

// The time of the check-in or check-out (not in the future); false when cancelled.
bool askCheckTime(bool checkIn, QDateTime &time) {
    // Serves as the dialog's title and as part of its prompt, for example "Check In" and "Set time
    // for Check In."
    const QString what = checkIn ? QStringLiteral("Check In") : QStringLiteral("Check Out");
    return EnterTimeStampEx(what, QStringLiteral("Set time for ") + what + QStringLiteral("."), time,
                            QDateTime::currentDateTime(), false) != 2;
}

// The callers act differently on the three: Stopped leaves without a refresh, Refused refreshes
// without writing, and Allowed writes and then refreshes.
enum class RulesAnswer { Stopped, Refused, Allowed };

// The reason, the time and the rules' answer for them: Stopped when the officer gave no reason or
// time, Refused when the rules refused (and said why).
RulesAnswer reasonTimeAndRules(ICheckInOut &m, QWidget *parent, bool checkIn, const QString &bookNo,
                               TReasonInfo &reason, QDateTime &time) {
    // The reason is asked before the time, and giving up here means the time dialog does not open.
    if (!(checkIn ? m.TryGetCheckInReason(reason, parent) : m.TryGetCheckOutReason(reason, parent)))
        return RulesAnswer::Stopped;
    if (!askCheckTime(checkIn, time)) return RulesAnswer::Stopped;
    // The rules come last because they judge the booking together with the time just entered.
    const TCheckInResult result =
        checkIn ? m.CanCheckInInmate(bookNo, time) : m.CanCheckOutInmate(bookNo, time);
    if (result == cirOk) return RulesAnswer::Allowed;
    // The officer is told here, so the callers add no message of their own for Refused.
    ui::MessageBox::error(refusalText(result, checkIn));
    return RulesAnswer::Refused;
}

} // namespace

// Decides from a setting whether the commissary vendor hears of a check-out: 0 when property is
// released with it, 1 when it is not, 2 in both cases, other values not at all. For example, whenX
// 1 with propertyReleased true gives false.
bool TfrmTvxMainMenu::SynchVendorsOnCheckOut(int whenX, bool propertyReleased) {
    switch (whenX) {
    case 0:
        return propertyReleased;
    case 1:
        return !propertyReleased;
    case 2:
        return true;
    default:
        return false;
    }
}

// The four actions are updated in separate try blocks, so a failure in one is warned about under
// its own name and the others are still brought up to date.
void TfrmTvxMainMenu::UpdateCheckInOutActions() {
    const db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    const bool registered = bool(CheckInOutLink().NewModule);
    const int tab = pgctrlInmates->currentIndex();
    // Weekenders may be checked in and out whatever the setting says, the released tab allows
    // neither, and the remaining tabs follow the setting. On the released tab the result is false
    // even with the setting on.
    const bool tabAllows =
        tab == itWeekenders || (tab != itReleased && dtmTarvex->xbAllowNonWeekenersInmatesCkeckInOut);
    const bool checkedIn = listCheckedIn(list);
    // Built as last name, comma, first name, middle name: "SMITH", "JOHN", "A" gives "SMITH, JOHN
    // A". An empty middle name leaves a trailing space.
    const QString name = CurrentRowText(list, "LNAME").trimmed() + QStringLiteral(", ") +
                         CurrentRowText(list, "FNAME").trimmed() + QStringLiteral(" ") +
                         CurrentRowText(list, "MNAME").trimmed();
    try {
        actInmateCheckOut->setEnabled(registered && !xbStationLock && levelNotXX(xsAccessToCheckOutInmate) &&
                                      checkedIn && tabAllows);
        actInmateCheckOut->setText(QStringLiteral("Check [ ") + name + QStringLiteral(" ] Out"));
    } catch (const std::exception &e) {
        warn(e, "actInmateCheckOutUpdate");
    }
    try {
        // The group windows do not depend on the selected row or the tab, so neither checkedIn nor
        // tabAllows is tested here.
        actGroupCheckOut->setEnabled(bool(CheckInOutLink().ViewGroupCheckOut) && !xbStationLock &&
                                     xsAccessToCheckOutInmate.trimmed().toUpper() == QLatin1String("FA"));
    } catch (const std::exception &e) {
        warn(e, "actGroupCheckOutUpdate");
    }
    try {
        actGroupCheckIn->setEnabled(bool(CheckInOutLink().ViewGroupCheckIn) && !xbStationLock &&
                                    xsAccessToCheckInInmate.trimmed().toUpper() == QLatin1String("FA"));
    } catch (const std::exception &e) {
        warn(e, "actGroupCheckInUpdate");
    }
    try {
        // Mirrors the check-out rule with checkedIn negated, so at most one of the two single
        // actions is enabled for a row.
        actInmateCheckIn->setEnabled(registered && !xbStationLock && levelNotXX(xsAccessToCheckInInmate) &&
                                     !checkedIn && tabAllows);
        actInmateCheckIn->setText(QStringLiteral("Check [ ") + name + QStringLiteral(" ] In"));
        // The log submenu's title names the same inmate, because its entries act on the selected
        // row.
        if (ViewXXLog) ViewXXLog->setTitle(QStringLiteral("[ ") + name + QStringLiteral(" ]"));
    } catch (const std::exception &e) {
        warn(e, "actInmateCheckInUpdate");
    }
}

void TfrmTvxMainMenu::actInmateCheckInExecute() {
    const TCheckInOutLink &link = CheckInOutLink();
    if (!link.NewModule) return;
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *list = t->qryTarvex_MainGrid;
    try {
        TReasonInfo reason;
        // Declared outside the block below so that the module outlives the wait cursor, which has
        // to be gone before a message or dialog appears.
        std::unique_ptr<ICheckInOut> module;
        {
            ui::WaitCursor wait;
            module = link.NewModule();
            // Reopening before the tests lets them see what is stored now, including a check-in
            // made at another workstation since the list was last read.
            ReopenKeepPosition(list);
        }
        if (!list->isActive() || list->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("No inmates available"));
            return;
        }
        if (listCheckedIn(list)) {
            ui::MessageBox::information(QStringLiteral("Inmate is already Checked In."));
            return;
        }
        // From here on the inmate is identified by these copies; the rules below are given
        // xsTvxNO.
        t->xsTvxMNINO = CurrentRowText(list, "KORVID");
        t->xsTvxNO = CurrentRowText(list, "BOOKNO");
        // After the check-in, and after a refusal: the inmate's state may have changed at another
        // workstation while the reason and time were asked, so the list and counts show what is
        // stored.
        const auto refresh = [this, t, list] {
            ui::WaitCursor wait;
            t->UpdateTabsInmatesCountCaption(pgctrlInmates->currentIndex());
            ReopenKeepPosition(list);
            MainMenuFilter();
        };
        QDateTime time;
        const RulesAnswer answer = reasonTimeAndRules(*module, this, true, t->xsTvxNO, reason, time);
        // Nothing has been written at this point, so the list and counts are left as they are.
        if (answer == RulesAnswer::Stopped) return;
        if (answer == RulesAnswer::Allowed) {
            ui::WaitCursor wait;
            // The write receives the list while the rules received the booking number. Both have
            // to mean the same inmate, so do not move the list's row in between.
            module->CheckInInmate(list, reason, time);
        }
        refresh();
    } catch (const std::exception &e) {
        warn(e, "actInmateCheckInExecute");
    }
}

// Has to run after the report menus are built, since it finds two of their submenus by object
// name, and after LaterSubsystemActions is filled, since it takes an action out of it.
void TfrmTvxMainMenu::connectCheckInOutWindows() {
    LaterSubsystemActions.removeAll(actGroupCheckIn);
    connect(actGroupCheckIn, &QAction::triggered, this, &TfrmTvxMainMenu::actGroupCheckInExecute);
    // "View" heads the selected inmate's log entries and those of all inmates.
    const auto view = [this](const char *name, const char *menu) {
        auto *a = new QAction(QStringLiteral("View"), this);
        a->setObjectName(QLatin1String(name));
        // The action goes before the first entry, so "View" stands above "Print". In an empty menu
        // value(0) is null and insertAction appends instead.
        if (auto *m = findChild<QMenu *>(QLatin1String(menu))) m->insertAction(m->actions().value(0), a);
        return a;
    };
    actViewCheckInOutInmateLog = view("actViewCheckInOutInmateLog", "ViewXXLog");
    actViewAllInmatesCheckInAndOut = view("actViewAllInmatesCheckInAndOut", "AllInmatesLog1");
    connect(actViewCheckInOutInmateLog, &QAction::triggered, this,
            &TfrmTvxMainMenu::actViewCheckInOutInmateLogExecute);
    connect(actViewAllInmatesCheckInAndOut, &QAction::triggered, this,
            &TfrmTvxMainMenu::actViewAllInmatesCheckInAndOutExecute);
}

namespace {
// After a group window, also when it failed: the inmates done before a failure are done.
template <typename Warn> void afterGroupWindow(TfrmTvxMainMenu *w, const Warn &warn) {
    // A refresh that fails is reported through the caller's own warning function, so it carries
    // the name of the command that was running.
    try {
        dtmTarvex->UpdateTabsInmatesCountCaption(w->pgctrlInmates->currentIndex());
        ReopenKeepPosition(dtmTarvex->qryTarvex_MainGrid);
        w->MainMenuFilter();
    } catch (const std::exception &e) {
        warn(e);
    }
}
} // namespace

void TfrmTvxMainMenu::actGroupCheckOutExecute() {
    const TCheckInOutLink &link = CheckInOutLink();
    if (!link.ViewGroupCheckOut) return;
    const auto fault = [this](const std::exception &e) { warn(e, "actGroupCheckOutExecute"); };
    try {
        link.ViewGroupCheckOut();
    } catch (const std::exception &e) {
        // Reported here and not passed on, so that the refresh below still runs.
        fault(e);
    }
    afterGroupWindow(this, fault);
}

void TfrmTvxMainMenu::actGroupCheckInExecute() {
    const TCheckInOutLink &link = CheckInOutLink();
    if (!link.ViewGroupCheckIn) return;
    const auto fault = [this](const std::exception &e) { warn(e, "actGroupCheckInExecute"); };
    try {
        // Same order as the group check-out: run the window, warn on failure, then refresh in
        // either case.
        link.ViewGroupCheckIn();
    } catch (const std::exception &e) {
        fault(e);
    }
    afterGroupWindow(this, fault);
}

void TfrmTvxMainMenu::actViewCheckInOutInmateLogExecute() {
    const TCheckInOutLink &link = CheckInOutLink();
    const db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    if (!link.ViewCheckInOut || !list->isActive() || list->isEmpty()) return;
    // A booking of the released tab is released whatever the window's flag says.
    link.ViewCheckInOut(CurrentRowText(list, "BOOKNO"),
                        InmateReleased() || pgctrlInmates->currentIndex() == itReleased,
                        xsAccessToDeleteCheckInOutRecords.trimmed().toUpper() == QLatin1String("FA"));
}

void TfrmTvxMainMenu::actViewAllInmatesCheckInAndOutExecute() {
    // An empty slot makes the command do nothing.
    if (CheckInOutLink().ViewCheckInOutAllInmates) CheckInOutLink().ViewCheckInOutAllInmates();
}

void TfrmTvxMainMenu::actInmateCheckOutExecute() {
    // No handler of its own: a failure reaches the application's exception event once the module
    // is freed.
    try {
        const TCheckInOutLink &link = CheckInOutLink();
        if (!link.NewModule) return;
        TdtmTarvex *t = dtmTarvex;
        db::DataSet *list = t->qryTarvex_MainGrid;
        TReasonInfo reason;
        std::unique_ptr<ICheckInOut> module;
        {
            ui::WaitCursor wait;
            // The reopen keeps the selected position and comes before the CHECKEDIN test, so an
            // inmate already checked out elsewhere is caught below.
            ReopenKeepPosition(list);
            module = link.NewModule();
        }
        if (!list->isActive() || list->isEmpty()) return;
        if (!listCheckedIn(list)) {
            ui::MessageBox::information(QStringLiteral("Inmate is already Checked Out."));
            return;
        }
        t->xsTvxMNINO = CurrentRowText(list, "KORVID");
        t->xsTvxNO = CurrentRowText(list, "BOOKNO");
        // listField returns null without a row, which the tests above have excluded; the list's
        // query must also keep its CELLKEY column, since the result is used unchecked.
        t->xiGetCellKey = int(listField(list, "CELLKEY")->asInteger());
        const QString fullName = CurrentRowText(list, "FullName");
        // Puts the name in place of %1. Answering No to one of the questions that use it ends the
        // check-out before the module is asked to write.
        const auto stillCheckOut = [&fullName](const char *question) {
            return ui::MessageBox::confirm(QString::fromLatin1(question).arg(fullName));
        };
        // dtmJailMNI may be null, in which case the warrant question is skipped. The lookup uses
        // the number copied above.
        if (dtmJailMNI && dtmJailMNI->InmateHasWarrants(t->xsTvxMNINO) &&
            !stillCheckOut("%1 has pending warrants. Do you still want to Check [OUT]?"))
            return;
        if (t->CheckIfCasesPending() &&
            !stillCheckOut("%1 has cases pending. Do you still want to Check [OUT]?"))
            return;
        if (!t->InmateVictimsNeedToBeNotify(t->xsTvxNO) &&
            !stillCheckOut("%1 has victims that need to be notified.  Do you still want to Check [OUT]?"))
            return;
        // Stays false when the slot is empty, when the property was released earlier and when the
        // officer says No. Unlike the questions above, a No here lets the check-out go on.
        bool releaseProperty = false;
        if (link.InmatePropertyReleased && !link.InmatePropertyReleased(t->xsTvxNO))
            releaseProperty = ui::MessageBox::confirm(
                QStringLiteral(
                    "%1 has property that has not been released. Do you want to release property to "
                    "inmate? If you select Yes, property will automatically be released to the inmate.")
                    .arg(fullName));
        // After the check-out, and after a refusal (see the check-in).
        const auto refresh = [this, t, list] {
            ui::WaitCursor wait;
            ReopenKeepPosition(list);
            t->UpdateTabsInmatesCountCaption(pgctrlInmates->currentIndex());
            MainMenuFilter();
            t->RefreshDetailTablesInUse();
        };
        QDateTime time;
        const RulesAnswer answer = reasonTimeAndRules(*module, this, false, t->xsTvxNO, reason, time);
        if (answer == RulesAnswer::Stopped) return;
        // Remains false after a refusal, which keeps the vendor update below from running.
        bool checkedOut = false;
        if (answer == RulesAnswer::Allowed) {
            ui::WaitCursor wait;
            checkedOut = module->CheckOutInmate(list, reason, time, releaseProperty);
        }
        // The window is brought up to date before the vendor is contacted, so a failure there does
        // not leave the old list on the screen.
        refresh();
        // A check-out that another workstation made first, or that was rolled back, sends nothing.
        if (checkedOut && dtmSharedINI &&
            dtmSharedINI->GetBooleanValue(QStringLiteral("Commissary"),
                                          QStringLiteral("SynchInterfaceDataWhenInmateCheckOut"), false) &&
            SynchVendorsOnCheckOut(
                dtmSharedINI->GetIntegerValue(QStringLiteral("Commissary"),
                                              QStringLiteral("SynchInterfaceInmateCheckOutWhenX"), 2),
                releaseProperty))
            t->SynchInmateInfoForCommissaryVendor(t->xsTvxNO, t->xsTvxMNINO, true);
    } catch (const std::exception &e) {
        ApplicationEvents1Exception(e);
    }
}
