// The start-up order with the real modules on a test site, on each backend: captions and bar,
// the main window's step, the teardown order, the sign-in paths and a failed creation.
#include "app/Startup.h"
#include "QtPrint.h"
#include "SiteBuilder.h"
#include "SiteFixture.h"
#include "app/ReportLaunches.h"
#include "booking/dtmTarvex.h"
#include "capture/dtmSignatures.h"
#include "details/dtmCharges.h"
#include "foundation/config/ICicService.h"
#include "foundation/config/KvxCustomErrorInfo.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/frmSplash.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "foundation/signin/dtmAccess.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "mainwindow/frmTvxMainMenu.h"
#include "platform/crash/CrashReporter.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/report/Engine.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "reports/frmJailForms.h"
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using tvxtest::kUser;

class StartupTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        addUser(kUser);
    }
    void TearDown() override {
        RegisterMainWindow(nullptr);
        SiteFixture::TearDown();
    }

    // The globals of the modules that start-up creates today.
    static QStringList liveGlobals() {
        QStringList l;
        if (dtmAccess) l << "dtmAccess";
        if (dtmSharedINI) l << "dtmSharedINI";
        if (dtmCharges) l << "dtmCharges";
        if (dtmMastCfg) l << "dtmMastCfg";
        if (dtmJailGetNextNumber) l << "dtmJailGetNextNumber";
        if (dtmTarvex) l << "dtmTarvex";
        if (dtmSignatures) l << "dtmSignatures";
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

    // Rows of the jail's transaction log for that action.
    int auditRows(const QString &action) {
        return site->open(QStringLiteral("JAIL"))
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = :A"),
                     {{QStringLiteral("A"), action}})
            .toInt();
    }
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
    EXPECT_EQ(liveAtMainWindow, (QStringList{"dtmAccess", "dtmSharedINI", "dtmCharges", "dtmMastCfg",
                                             "dtmJailGetNextNumber", "dtmTarvex", "dtmSignatures", "frmSplash"}));
    ASSERT_NE(MainWindow(), nullptr);
    EXPECT_TRUE(MainWindow()->isVisible());
    EXPECT_EQ(dtmAccess->parent(), qApp) << "the modules belong to the application";
    EXPECT_EQ(ui::screenCursor(), Qt::ArrowCursor);

    // The real modules work on the site.
    EXPECT_EQ(dtmAccess->GetLoginPERNO(kUser), "0100");
    EXPECT_TRUE(dtmTarvex->ShowWitnessSignatures()) << "JailReports/ShowWitnessSignatures defaults to true";
    // The signature module works on the booking module's jail connection and the program's tables.
    ASSERT_NE(dtmSignatures, nullptr);
    EXPECT_EQ(dtmSignatures->Connection(), static_cast<db::Connection *>(dtmTarvex->dbJAIL));
    EXPECT_EQ(dtmSignatures->AttachmentTableName(), "TvxAttachments");
    EXPECT_EQ(dtmSignatures->SignatureTableName(), "AttachmentSignatures");
    EXPECT_EQ(dtmSignatures->ExcludeSignatureTypes(), "") << "witnesses sign";
    EXPECT_EQ(dtmCharges->parent(), qApp);
    EXPECT_TRUE(dtmCharges->tblFSS_AFIS->isActive()) << "the statute catalogue is open";
    EXPECT_TRUE(dtmCharges->qryViolationTypes->isActive());
    // A module made later (each printout makes one) looks its connection up in the program list
    // on the session the program keeps, not on a new one; the program's end closes that session.
    const auto lookUp = [] {
        const qint64 before = db::activity().linksOpened;
        EXPECT_FALSE(TKvxConfigInfo().GetConnectString(QStringLiteral("JAIL")).isEmpty());
        return db::activity().linksOpened - before;
    };
    EXPECT_EQ(lookUp(), 0);
    // The printable forms, made at their first print, read the booking module's datasets: they go
    // with it, so that a later start-up in the same process makes them afresh.
    frmJailForms = new TfrmJailForms(qApp);

    startup.FreeAll();
    EXPECT_EQ(lookUp(), 1);
    EXPECT_EQ(frmJailForms, nullptr);
    EXPECT_EQ(liveGlobals(), QStringList());
    QStringList expected;
    for (const TStartupStep &s : steps)
        expected.prepend(s.Global);
    EXPECT_EQ(freed, expected);
    EXPECT_EQ(freed.last(), "dtmAccess");
}

namespace {

// The sign-in paths of start-up, each on a site of its own with the one facility MAIN: what the
// user does at the sign-in dialog, the boxes, how start-up ends and what it leaves behind.
struct SignInCase {
    const char *name;
    bool runRight; // the user holds the right to run the program
    bool cancel;   // Cancel at the sign-in dialog; otherwise the user signs in
    void (*expectBoxes)(ui::ScriptedResponder &);
    TProgramStartup::Outcome outcome;
    int signIns;       // successful sign-ins recorded
    int auditedLogIns; // "Log in Tarvex" rows of the jail's transaction log
    const char *title; // the main window's caption; none when start-up is abandoned
};

const SignInCase kSignInCases[] = {
    {"cancelled at the dialog", true, true, [](ui::ScriptedResponder &) {},
     TProgramStartup::Outcome::UserAbort, 0, 0, nullptr},
    // Step 20, the main window, refuses the user; start-up ends with everything freed and the
    // user signed out, the sign-in itself written first.
    {"without the run right", false, false,
     [](ui::ScriptedResponder &b) {
         b.expect(ui::BoxIcon::Warning,
                  QStringLiteral("Access is denied. User is not authorized to run Tarvex."));
     },
     TProgramStartup::Outcome::UserAbort, 1, 1, nullptr},
    // The main window stands after step 20 and start-up hands over to the message loop. The new
    // site has no bookings: the list offers to look further back, which is declined.
    {"with the run right", true, false,
     [](ui::ScriptedResponder &b) { b.expectContaining("Match not found for the search criteria.", ui::No); },
     TProgramStartup::Outcome::Ready, 1, 1, "Tarvex Inmate List For Facility [ MAIN - Main Jail ]"},
};

} // namespace

TEST_P(StartupTest, EachSignInPathEndsStartUpAndLeavesNothingBehind) {
    bool first = true;
    for (const SignInCase &c : kSignInCases) {
        SCOPED_TRACE(c.name);
        if (!std::exchange(first, false)) {
            SiteFixture::TearDown();
            SiteFixture::SetUp();
            addUser(kUser);
        }
        if (c.runRight) site::grantRights(site->siteDir(), kUser, {}, QStringLiteral("FA"));
        site->open(QStringLiteral("JAIL"))
            ->execute(QStringLiteral("INSERT INTO CFGFACI (FACILITYID, FACILITYDESC, UNIQUEKEY) VALUES "
                                     "('MAIN', 'Main Jail', 'FACIMAIN00000000000001')"));
        ui::ScriptedResponder boxes;
        c.expectBoxes(boxes);
        ui::ModalDriver driver;
        driver.then("frmLoginDialog", [&c](ui::ModalWindow &w) {
            EXPECT_EQ(frmSplash, nullptr) << "the splash is gone before the sign-in";
            if (c.cancel) {
                w.setText("edtUserName", kUser);
                w.click("btnCancel");
            } else {
                tvxtest::signInStep()(w);
            }
        });
        TProgramStartup startup;
        EXPECT_EQ(startup.Start(), c.outcome);
        driver.verify();
        boxes.verify();
        EXPECT_EQ(boxes.unexpectedCount(), 0);
        EXPECT_EQ(StartupUserAbort(), c.outcome == TProgramStartup::Outcome::UserAbort);
        if (c.title) {
            EXPECT_NE(MainWindow(), nullptr);
            if (MainWindow()) {
                EXPECT_EQ(MainWindow(), frmTvxMainMenu);
                EXPECT_EQ(MainWindow()->objectName(), "frmTvxMainMenu");
                EXPECT_TRUE(MainWindow()->isVisible());
                EXPECT_EQ(MainWindow()->windowTitle(), c.title);
            }
            startup.FreeAll();
        }
        EXPECT_EQ(frmTvxMainMenu, nullptr);
        EXPECT_EQ(liveGlobals(), QStringList());
        EXPECT_EQ(signIns(), c.signIns);
        EXPECT_EQ(openSessions(), 0) << "freeing dtmAccess signed the user out";
        EXPECT_EQ(auditRows(QStringLiteral("Log in Tarvex")), c.auditedLogIns);
    }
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

// A printout over site data without a field that it prints, its error escaping the window that
// printed it: the officer is told which field is missing, and no crash report is made.
TEST_P(StartupTest, AReportOverDataWithoutItsFieldIsToldNotReportedAsACrash) {
    QTemporaryDir reports;
    InitializeErrorReporting(reports.path());
    RegisterReportLaunches();
    auto jail = site->open("JAIL");
    db::DataSet rows(jail.get());
    rows.setSql("SELECT 'B1' AS BOOKNO");
    rows.open();
    report::Pipeline pp("Inmates", &rows);
    report::Report rpt;
    rpt.title = "Roster";
    rpt.pipeline = &pp;
    rpt.detail.height = 5;
    rpt.detail.addField("txtCell", {0, 0, 20, 5}, "CELLNO");
    {
        ui::ScriptedResponder boxes;
        boxes.expect(
            ui::BoxIcon::Error,
            "The report \"Roster\" cannot be printed. The report data \"Inmates\" has no field \"CELLNO\".");
        crash::guardedCall([&] { return !report::generate(rpt).pages.empty(); }, "a menu's printout");
        boxes.verify();
    }
    ASSERT_TRUE(crash::waitForSends(30000));
    FinalizeErrorReporting();
    EXPECT_TRUE(QDir(reports.path()).entryList({"*.zip"}, QDir::Files).isEmpty());
}

TEST_P(StartupTest, AbandonedStartUpSignsTheCicServiceOutAndReadsTheWitnessSetting) {
    struct Cic : TIdleCicService {
        int *logouts = nullptr;
        void Logout() override { ++*logouts; }
    };
    int logouts = 0;
    std::weak_ptr<ICicService> released;
    {
        TdtmSharedINI ini;
        ASSERT_TRUE(ini.WriteBooleanValue("JailReports", "ShowWitnessSignatures", false));
    }
    bool witness = true;
    QString excluded;
    RegisterMainWindow([&]() -> QWidget * {
        delete std::exchange(frmSplash, nullptr);
        witness = dtmTarvex->ShowWitnessSignatures();
        excluded = dtmSignatures ? dtmSignatures->ExcludeSignatureTypes() : QStringLiteral("no module");
        auto cic = std::make_shared<Cic>();
        cic->logouts = &logouts;
        released = cic;
        dtmTarvex->cicService = cic;
        SetStartupUserAbort(true);
        return nullptr;
    });
    TProgramStartup startup;
    EXPECT_EQ(startup.Start(), TProgramStartup::Outcome::UserAbort);
    EXPECT_FALSE(witness);
    EXPECT_EQ(excluded, "4") << "without witness signatures no witness box is shown or stored";
    EXPECT_EQ(logouts, 1);
    EXPECT_TRUE(released.expired()) << "the service is released after its logout";
    EXPECT_EQ(liveGlobals(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Backends, StartupTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
