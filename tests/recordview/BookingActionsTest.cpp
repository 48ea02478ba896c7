// The main window's booking actions around the record view: View/Modify on an empty list, New
// Booking greyed without its road, the station lock and the close question.
#include "RecordViewFixture.h"
#include "foundation/data/TransLog.h"
#include "foundation/signin/dtmAccess.h"
#include <QFile>
#include <QLabel>

using namespace rvtest;

namespace {

class BookingActionsTest : public RecordViewFixture {
protected:
    void TearDown() override {
        SetBookingWindows({});
        RecordViewFixture::TearDown();
    }
};

} // namespace

TEST_P(BookingActionsTest, NewBookingFollowsItsRoadAndRightsAndViewNeedsARow) {
    ASSERT_NO_FATAL_FAILURE(start());
    frmTvxMainMenu->UpdateActions();
    EXPECT_TRUE(frmTvxMainMenu->actNewBooking->isEnabled()) << "start-up registers the new-booking road";
    EXPECT_TRUE(frmTvxMainMenu->actViewInmate->isEnabled());
    SetBookingWindows({});
    frmTvxMainMenu->UpdateActions();
    EXPECT_FALSE(frmTvxMainMenu->actNewBooking->isEnabled()) << "without its road";
    // With its road registered it follows the rights; the audit row comes before the road runs.
    bool ran = false;
    TBookingWindows windows;
    windows.ViewInmateRecord = ViewInmateRecord;
    windows.AddInmateRecord = [&ran] {
        ran = true;
        EXPECT_TRUE(dtmTarvex->xbInsertMode);
        EXPECT_EQ(dtmTarvex->xsJailTableInUse, static_cast<db::DataSet *>(dtmTarvex->tblTarvex));
    };
    SetBookingWindows(windows);
    frmTvxMainMenu->UpdateActions();
    ASSERT_TRUE(frmTvxMainMenu->actNewBooking->isEnabled());
    const QString original = frmTvxMainMenu->xsQueryTarvexOriginalSQLStatement;
    frmTvxMainMenu->actNewBooking->trigger();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(dtmTarvex->xbInsertMode);
    EXPECT_EQ(dtmTarvex->tblTarvex->sql(), original) << "back to the single-booking statement";
    EXPECT_EQ(dtmTarvex->xsJailTableInUse, dtmTarvex->qryTarvex_MainGrid) << "back in list mode";
    EXPECT_EQ(auditRows(QStringLiteral("Add Booking Record"), etAdd), 1);
    setRight("TARVEX", "BOOK_INMATE", "LA");
    frmTvxMainMenu->RefreshAccessLevels();
    frmTvxMainMenu->UpdateActions();
    EXPECT_FALSE(frmTvxMainMenu->actNewBooking->isEnabled());
    // An empty list: nothing to view.
    jail->execute(QStringLiteral("DELETE FROM TARVEX"));
    frmTvxMainMenu->actRefreshInfo->trigger();
    frmTvxMainMenu->UpdateActions();
    EXPECT_FALSE(frmTvxMainMenu->actViewInmate->isEnabled());
}

// Unlocking: a user without the run right leaves the station locked and the signed-in identity as
// it was; a user with it takes the station over.
TEST_P(BookingActionsTest, UnlockingTheStationSwitchesTheUserOnlyWithTheRunRight) {
    site::UserOptions u;
    u.userName = QStringLiteral("NORIGHTS");
    u.password = kPassword;
    u.mustChange = false;
    site::addUser(site->siteDir(), u);
    site::UserOptions s;
    s.userName = QStringLiteral("SERGEANT");
    s.password = kPassword;
    s.fullRights = true;
    s.mustChange = false;
    s.windowsUser = QStringLiteral("sergeant");
    site::addUser(site->siteDir(), s);
    // The site signs its mapped accounts in without a password at start-up; unlocking still asks it.
    QFile ini(site->iniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(ini.readAll());
    ini.close();
    text.replace(QLatin1String("UseWindowsAuthentication=0"), QLatin1String("UseWindowsAuthentication=1"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text.toUtf8());
    ini.close();
    struct Restore {
        ~Restore() { TdtmAccess::SetWindowsUserNameProvider(nullptr); }
    } restore;
    ASSERT_NO_FATAL_FAILURE(start());
    TdtmAccess::SetWindowsUserNameProvider([] { return QStringLiteral("sergeant"); });
    TfrmTvxMainMenu *w = frmTvxMainMenu;
    w->actLockStation->trigger();
    ASSERT_TRUE(w->xbStationLock);
    EXPECT_FALSE(w->actViewInmate->isEnabled());
    {
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Warning,
                     QStringLiteral("Access is denied.  User is not authorized to run Tarvex."));
        ui::ModalDriver driver;
        driver.then("frmLoginDialog", tvxtest::signInStep(QStringLiteral("NORIGHTS")));
        w->actLockStation->trigger();
        driver.verify();
        boxes.verify();
    }
    EXPECT_TRUE(w->xbStationLock);
    EXPECT_EQ(dtmTarvex->xsTvxUserName, kUser) << "a refused sign-in takes nothing over";
    EXPECT_EQ(dtmTarvex->xsTvxAccessLevel, "FA");
    EXPECT_EQ(dtmAccess->UserName(), kUser) << "the user signed in before stays signed in";
    {
        // Cancelling the dialog changes nothing either.
        ui::ScriptedResponder boxes;
        ui::ModalDriver driver;
        driver.then("frmLoginDialog", [](ui::ModalWindow &w) { w.click("btnCancel"); });
        w->actLockStation->trigger();
        driver.verify();
    }
    EXPECT_TRUE(w->xbStationLock);
    EXPECT_EQ(dtmAccess->UserName(), kUser);
    {
        ui::ScriptedResponder boxes;
        ui::ModalDriver driver;
        driver.then("frmLoginDialog", tvxtest::signInStep(QStringLiteral("SERGEANT")));
        w->actLockStation->trigger();
        driver.verify();
    }
    EXPECT_FALSE(w->xbStationLock);
    EXPECT_EQ(dtmTarvex->xsTvxUserName, "SERGEANT");
    EXPECT_EQ(dtmAccess->UserName(), "SERGEANT");
    EXPECT_EQ(w->actLockStation->text(), "&Lock Station");
}

// Closing the main window asks first and logs the close.
TEST_P(BookingActionsTest, ClosingTheProgramAsksAndLogs) {
    ASSERT_NO_FATAL_FAILURE(start());
    ui::ScriptedResponder boxes;
    boxes.expect(QStringLiteral("Do you want to close Tarvex?"), ui::No);
    EXPECT_FALSE(frmTvxMainMenu->close());
    EXPECT_EQ(auditRows(QStringLiteral("Close Tarvex")), 0);
    boxes.expect(QStringLiteral("Do you want to close Tarvex?"), ui::Yes);
    EXPECT_TRUE(frmTvxMainMenu->close());
    boxes.verify();
    EXPECT_EQ(auditRows(QStringLiteral("Close Tarvex"), etLogOut), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, BookingActionsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
