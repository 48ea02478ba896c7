// The start-up order with the real modules on a test site, on each backend: captions and bar,
// the main window's step, the teardown order, an abandoned sign-in and a failed creation.
#include "app/Startup.h"
#include "QtPrint.h"
#include "SiteBuilder.h"
#include "TestSite.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/ICicService.h"
#include "foundation/config/KvxCustomErrorInfo.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/signin/dtmAccess.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/forms/frmSplash.h"
#include "platform/db/Connection.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/ModalDriver.h"
#include "platform/ui/ScriptedResponder.h"
#include <QDir>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

const QString kUser = QStringLiteral("JDOE");
const QString kPassword = QStringLiteral("Corn-Field-42");

class StartupTest : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        TPelorinIni::SetExecutablePathForSearch(site->appDir() + QStringLiteral("/tarvex"));
        site::UserOptions u;
        u.userName = kUser;
        u.password = kPassword;
        u.perNo = QStringLiteral("0100");
        u.fullName = QStringLiteral("John Quincy Doe");
        u.mustChange = false;
        site::addUser(site->siteDir(), u);
    }
    void TearDown() override {
        RegisterMainWindow(nullptr);
        TPelorinIni::SetExecutablePathForSearch(QString());
        site.reset();
    }

    // The globals of the modules that start-up creates today.
    static QStringList liveGlobals() {
        QStringList l;
        if (dtmAccess) l << "dtmAccess";
        if (dtmSharedINI) l << "dtmSharedINI";
        if (dtmMastCfg) l << "dtmMastCfg";
        if (dtmJailGetNextNumber) l << "dtmJailGetNextNumber";
        if (dtmTarvex) l << "dtmTarvex";
        if (frmSplash) l << "frmSplash";
        if (MainWindow()) l << "main window";
        return l;
    }

    // Sessions of the user still open (signed in, never signed out).
    int openSessions() {
        auto ua = site->open(QStringLiteral("UserAccess"));
        return ua
            ->scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM LoginHistory WHERE UserName = :U AND Success = 1 AND "
                         "LoginSessionKey IS NOT NULL AND LoginSessionKey <> '' AND LogoutStamp IS NULL"),
                     {{QStringLiteral("U"), kUser}})
            .toInt();
    }
    int signIns() {
        auto ua = site->open(QStringLiteral("UserAccess"));
        return ua
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM LoginHistory WHERE UserName = :U AND Success = 1"),
                     {{QStringLiteral("U"), kUser}})
            .toInt();
    }

    static void typeLogin(ui::ModalWindow &w) {
        w.setText("edtUserName", kUser);
        w.setText("edtPassword", kPassword);
        w.click("btnLogin");
    }

    std::unique_ptr<tvxtest::TestSite> site;
};

} // namespace

TEST_P(StartupTest, CreatesTheModulesBehindTwentyStepsAndFreesThemLastCreatedFirst) {
    QList<TStartupStep> steps = StartupModules();
    QStringList captions, freed;
    int barAtMainWindow = -1;
    // The first creation follows the splash from then on; its own step is shown already.
    const auto createAccess = steps[0].Create;
    steps[0].Create = [&](QObject *owner) {
        EXPECT_EQ(ui::screenCursor(), Qt::WaitCursor);
        EXPECT_TRUE(frmSplash && frmSplash->isVisible());
        captions << frmSplash->lblPrimaryCaption->text();
        QObject::connect(frmSplash, &TfrmSplash::PrimaryStepped,
                         [&] { captions << frmSplash->lblPrimaryCaption->text(); });
        createAccess(owner);
    };
    for (TStartupStep &s : steps) {
        const auto free = s.Free;
        const QString name = s.Global;
        s.Free = [&freed, free, name] {
            if (free) free();
            freed << name;
        };
    }
    QStringList liveAtMainWindow;
    RegisterMainWindow([&]() -> QWidget * {
        barAtMainWindow = frmSplash->pbarPrimary->value();
        liveAtMainWindow = liveGlobals();
        delete std::exchange(frmSplash, nullptr);
        auto *w = new QWidget;
        w->setObjectName("frmTvxMainMenu");
        return w;
    });

    TProgramStartup startup(steps);
    ASSERT_EQ(startup.Start(), TProgramStartup::Outcome::Ready);
    EXPECT_EQ(captions, (QStringList{"Initializing [Access]...",
                                     "Initializing [Shared Initialization]...",
                                     "Initializing [Transaction Logging]...",
                                     "Initializing [Facility Selection]...",
                                     "Initializing [Jail Config 2]...",
                                     "Initializing [INI]...",
                                     "Initializing [Charges]...",
                                     "Initializing [Master Configuration]...",
                                     "Initializing [Incident]...",
                                     "Initializing [Jail Configuration]...",
                                     "Initializing [Cell Logic]...",
                                     "Initializing [Arrest]...",
                                     "Initializing [MNI]...",
                                     "Initializing [Employee Master]...",
                                     "Initializing [Counter Data]...",
                                     "Initializing [Sentencing Data]...",
                                     "Initializing [Spell Checker]...",
                                     "Initializing [Tarvex Data]...",
                                     "Initializing [Signature Reports]...",
                                     "Initializing [Main Menu]..."}));
    EXPECT_EQ(barAtMainWindow, 90) << "twenty steps of twenty-two";
    EXPECT_EQ(liveAtMainWindow, (QStringList{"dtmAccess", "dtmSharedINI", "dtmMastCfg",
                                             "dtmJailGetNextNumber", "dtmTarvex", "frmSplash"}));
    ASSERT_NE(MainWindow(), nullptr);
    EXPECT_TRUE(MainWindow()->isVisible());
    EXPECT_EQ(dtmAccess->parent(), qApp) << "the modules belong to the application";
    EXPECT_EQ(ui::screenCursor(), Qt::ArrowCursor);

    // The real modules work on the site.
    EXPECT_EQ(dtmAccess->GetLoginPERNO(kUser), "0100");
    EXPECT_TRUE(dtmTarvex->ShowWitnessSignatures()) << "JailReports/ShowWitnessSignatures defaults to true";

    startup.FreeAll();
    EXPECT_EQ(liveGlobals(), QStringList());
    QStringList expected;
    for (const TStartupStep &s : steps)
        expected.prepend(s.Global);
    EXPECT_EQ(freed, expected);
    EXPECT_EQ(freed.last(), "dtmAccess");
}

TEST_P(StartupTest, CancellingTheSignInAbandonsStartUpWithEverythingFreed) {
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    driver.then("frmLoginDialog", [](ui::ModalWindow &w) {
        EXPECT_EQ(frmSplash, nullptr) << "the splash is gone before the sign-in";
        w.setText("edtUserName", kUser);
        w.click("btnCancel");
    });
    TProgramStartup startup;
    EXPECT_EQ(startup.Start(), TProgramStartup::Outcome::UserAbort);
    driver.verify();
    EXPECT_TRUE(StartupUserAbort());
    EXPECT_EQ(liveGlobals(), QStringList());
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(signIns(), 0);
}

// Step 20 is the program's main window: its sign-in refuses a user without the run right, and
// start-up then ends with everything freed and the user signed out.
TEST_P(StartupTest, TheMainWindowRefusesAUserWithoutTheRunRightAndSignsHimOut) {
    ui::ScriptedResponder boxes;
    boxes.expect("Access is denied. User is not authorized to run Tarvex.");
    ui::ModalDriver driver;
    driver.then("frmLoginDialog", [](ui::ModalWindow &w) { typeLogin(w); });
    TProgramStartup startup;
    EXPECT_EQ(startup.Start(), TProgramStartup::Outcome::UserAbort);
    driver.verify();
    boxes.verify();
    EXPECT_TRUE(StartupUserAbort());
    EXPECT_EQ(liveGlobals(), QStringList());
    EXPECT_EQ(signIns(), 1);
    EXPECT_EQ(openSessions(), 0) << "freeing dtmAccess signed the user out";
}

// With the run right and one facility the main window stands after step 20 and start-up hands
// over to the message loop.
TEST_P(StartupTest, AUserWithTheRunRightGetsTheMainWindowOfTheOnlyFacility) {
    site::grantRights(site->siteDir(), kUser, {}, QStringLiteral("FA"));
    site->open(QStringLiteral("JAIL"))
        ->execute(QStringLiteral("INSERT INTO CFGFACI (FACILITYID, FACILITYDESC, UNIQUEKEY) VALUES ('MAIN', "
                                 "'Main Jail', 'FACIMAIN00000000000001')"));
    ui::ScriptedResponder boxes;
    // The new site has no bookings: the list offers to look further back, which is declined.
    boxes.expectContaining("Match not found for the search criteria.", ui::No);
    ui::ModalDriver driver;
    driver.then("frmLoginDialog", [](ui::ModalWindow &w) { typeLogin(w); });
    TProgramStartup startup;
    ASSERT_EQ(startup.Start(), TProgramStartup::Outcome::Ready);
    driver.verify();
    boxes.verify();
    ASSERT_NE(MainWindow(), nullptr);
    EXPECT_EQ(MainWindow()->objectName(), "frmTvxMainMenu");
    EXPECT_TRUE(MainWindow()->isVisible());
    EXPECT_EQ(MainWindow()->windowTitle(), "Tarvex Inmate List For Facility [ MAIN - Main Jail ]");
    EXPECT_FALSE(StartupUserAbort());
    startup.FreeAll();
    EXPECT_EQ(liveGlobals(), QStringList());
    EXPECT_EQ(openSessions(), 0);
}

TEST_P(StartupTest, AnErrorWhileCreatingAModuleFreesTheOnesBeforeAndMakesOneReport) {
    QTemporaryDir reports;
    InitializeErrorReporting(reports.path());
    QList<TStartupStep> steps = StartupModules();
    bool mainWindowAsked = false;
    RegisterMainWindow([&]() -> QWidget * {
        mainWindowAsked = true;
        return nullptr;
    });
    for (TStartupStep &s : steps)
        if (s.Global == "dtmMastCfg")
            s.Create = [](QObject *) {
                throw std::runtime_error("The configuration database cannot be opened.");
            };
    {
        ui::ScriptedResponder boxes;
        boxes.expectContaining("The configuration database cannot be opened.");
        TProgramStartup startup(steps);
        EXPECT_EQ(startup.Start(), TProgramStartup::Outcome::Failed);
        boxes.verify();
    }
    ASSERT_TRUE(crash::waitForSends(30000));
    FinalizeErrorReporting();
    EXPECT_FALSE(mainWindowAsked);
    EXPECT_EQ(liveGlobals(), QStringList());
    EXPECT_EQ(QDir(reports.path()).entryList({"*.zip"}, QDir::Files).size(), 1);
}

TEST_P(StartupTest, AbandonedStartUpSignsTheCicServiceOutAndReadsTheWitnessSetting) {
    struct Cic : ICicService {
        int logouts = 0;
        void Logout() override { ++logouts; }
    } cic;
    {
        TdtmSharedINI ini;
        ASSERT_TRUE(ini.WriteBooleanValue("JailReports", "ShowWitnessSignatures", false));
    }
    bool witness = true;
    RegisterMainWindow([&]() -> QWidget * {
        delete std::exchange(frmSplash, nullptr);
        witness = dtmTarvex->ShowWitnessSignatures();
        dtmTarvex->cicService = &cic;
        SetStartupUserAbort(true);
        return nullptr;
    });
    TProgramStartup startup;
    EXPECT_EQ(startup.Start(), TProgramStartup::Outcome::UserAbort);
    EXPECT_FALSE(witness);
    EXPECT_EQ(cic.logouts, 1);
    EXPECT_EQ(liveGlobals(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Backends, StartupTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
