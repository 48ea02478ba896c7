#include "Startup.h"
#include "ReportLaunches.h"
#include "booking/CheckInOutInterfaces.h"
#include "booking/ReleaseInmate.h"
#include "booking/VisitorLink.h"
#include "booking/dtmJailMNI.h"
#include "booking/dtmSentencingNew.h"
#include "booking/dtmTarvex.h"
#include "booking/utImportSentencingDLLUnit.h"
#include "booking/utKvxLinkDll.h"
#include "capture/CaptureDevices.h"
#include "capture/dtmSignatures.h"
#include "capture/fraAttachments.h"
#include "capture/frmSignatureReporting.h"
#include "cic/CicBridge.h"
#include "classification/ScreeningRegistration.h"
#include "classification/dtmCustodyAssessReport.h"
#include "classification/frmAssesSelection.h"
#include "details/dtmCharges.h"
#include "details/dtmJailArrest.h"
#include "details/fraCases.h"
#include "details/fraEvents.h"
#include "details/fraPropertyRec.h"
#include "details/fraTrasportation.h"
#include "details/frmPropertyRelease.h"
#include "details/frmTvxVictimsList.h"
#include "foundation/config/ICicService.h"
#include "foundation/config/KvxApplicationInfo.h"
#include "foundation/config/KvxCustomErrorInfo.h"
#include "foundation/config/LastFolder.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmJailCfg2.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSelectFacility.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataDefinitions.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/dtmJailEmpMast.h"
#include "foundation/data/dtmJailTransactionLogging.h"
#include "foundation/forms/KvxHtmlHelp.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "foundation/forms/frmSplash.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "foundation/signin/dtmAccess.h"
#include "housing/AddVisitorDataModule.h"
#include "housing/dmCheckInOut.h"
#include "housing/dtmCell.h"
#include "housing/fmJVDisallowedExpiration.h"
#include "housing/frmCellMaintenanceHold.h"
#include "housing/frmCheckInGroup.h"
#include "housing/frmCheckInOut.h"
#include "housing/frmGroupCheckOut.h"
#include "housing/frmGroupScheduleVisit.h"
#include "housing/frmHeadCountDiscrep.h"
#include "housing/frmReservedCells.h"
#include "housing/frmTvxCellAssigment.h"
#include "housing/frmWorkLog.h"
#include "incidents/dtmTvxIncident.h"
#include "incidents/frmTvxDISPLN.h"
#include "mainwindow/HousingWindows.h"
#include "mainwindow/VisitationWindows.h"
#include "mainwindow/frmTvxMainMenu.h"
#include "platform/crash/CrashReporter.h"
#include "platform/db/Connection.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FocusedTyping.h"
#include "platform/ui/OpeningFocus.h"
#include "platform/ui/ReadOnlyLook.h"
#include "recordview/BookingChanges.h"
#include "recordview/ClassificationWindows.h"
#include "recordview/HousingActions.h"
#include "recordview/frmKPFROM.h"
#include "recordview/frmTvxInmRecView.h"
#include "reports/SignedPrint.h"
#include "reports/dmUserDefForms.h"
#include "reports/frmJailForms.h"
#include "reports/frmTarvexReports.h"
#include <QApplication>
#include <QStyleFactory>
#include <QWidget>

namespace {

QWidget *g_mainWindow = nullptr;
bool g_userAbort = false;

TMainWindowFactory &mainWindowFactory() {
    static TMainWindowFactory f = CreateProgramMainWindow;
    return f;
}

QStringList &programArguments() {
    static QStringList arguments;
    return arguments;
}

// The booking module's CIC service is signed out before the modules go, then released.
void releaseCicService() {
    if (!dtmTarvex || !dtmTarvex->cicService) return;
    std::shared_ptr<ICicService> service = std::exchange(dtmTarvex->cicService, nullptr);
    service->Logout();
}

TStartupStep bookingModule() {
    TStartupStep s;
    s.Caption = QStringLiteral("Tarvex Data");
    s.Global = QStringLiteral("dtmTarvex");
    // A failure has been told, the abort flag set and termination asked for (hooks below).
    s.Create = [](QObject *owner) {
        CreateTarvexModule(owner);
        // The import reads the arrest reports through the arrest module made before it.
        if (dtmTarvex) dtmTarvex->arrestReports = dtmJailArrest;
    };
    s.Free = [] { delete std::exchange(dtmTarvex, nullptr); };
    return s;
}

// After the signature step: whether witness signatures are asked for.
void configureSignatures() {
    if (!dtmTarvex || !dtmSharedINI) return;
    dtmTarvex->SetShowWitnessSignatures(dtmSharedINI->GetBooleanValue(
        QStringLiteral("JailReports"), QStringLiteral("ShowWitnessSignatures"), true));
    if (!dtmSignatures) return;
    dtmSignatures->SetConnection(dtmTarvex->dbJAIL);
    dtmSignatures->SetAttachmentTableName(QStringLiteral("TvxAttachments"));
    dtmSignatures->SetSignatureTableName(QStringLiteral("AttachmentSignatures"));
    dtmSignatures->SetExcludeSignatureTypes(dtmTarvex->ShowWitnessSignatures() ? QString() : QStringLiteral("4"));
    // The report modules' printouts of a booking reach the signing window, and their signature
    // slots the signature module, through this.
    ConnectSignedPrints();
    // So do the site-defined forms' reports, run by the outside report library.
    ConnectSignedFormPrints();
}

} // namespace

TStartupStep StartupSlot(const char *caption, const char *global) {
    TStartupStep s;
    s.Caption = QString::fromLatin1(caption);
    s.Global = QString::fromLatin1(global);
    return s;
}

QList<TStartupStep> StartupModules() {
    // Slots made with StartupSlot keep their step until their module joins the program; each is
    // then one StartupModule line with the module's class and global.
    return {
        StartupModule("Access", "dtmAccess", dtmAccess),
        StartupSlot("Shared Initialization", ""), // nothing is created at this step
        StartupModule("Transaction Logging", "dtmJailTransactionLogging", dtmJailTransactionLogging),
        StartupModule("Facility Selection", "dtmSelectFacility", dtmSelectFacility),
        StartupModule("Jail Config 2", "dtmJailCfg2", dtmJailCfg2),
        StartupModule("INI", "dtmSharedINI", dtmSharedINI),
        StartupModule("Charges", "dtmCharges", dtmCharges),
        StartupModule("Master Configuration", "dtmMastCfg", dtmMastCfg),
        StartupModule("Incident", "dtmTvxIncident", dtmTvxIncident),
        StartupModule("Jail Configuration", "dtmJAILCFG", dtmJAILCFG),
        StartupModule("", "dtmUserDefForms", dtmUserDefForms), // created right after dtmJAILCFG
        StartupModule("Cell Logic", "dtmCell", dtmCell),
        StartupModule("Arrest", "dtmJailArrest", dtmJailArrest),
        StartupModule("MNI", "dtmJailMNI", dtmJailMNI),
        StartupModule("Employee Master", "dtmJailEmpMast", dtmJailEmpMast),
        StartupModule("Counter Data", "dtmJailGetNextNumber", dtmJailGetNextNumber),
        StartupModule("Sentencing Data", "dtmSentencingNew", dtmSentencingNew),
        StartupModule("Spell Checker", "dtmSpellCheck", dtmSpellCheck),
        bookingModule(),
        StartupModule("Signature Reports", "dtmSignatures", dtmSignatures),
    };
}

void RegisterMainWindow(TMainWindowFactory factory) {
    mainWindowFactory() = factory ? std::move(factory) : TMainWindowFactory(CreateProgramMainWindow);
}

void SetProgramArguments(const QStringList &arguments) {
    programArguments() = arguments;
}

QWidget *CreateProgramMainWindow() {
    return CreateTvxMainMenu(programArguments());
}

QWidget *MainWindow() {
    return g_mainWindow;
}

// The flag lives on the jail configuration module, where the main window sets it; before that
// module exists start-up keeps its own.
bool StartupUserAbort() {
    return g_userAbort || (dtmJAILCFG && dtmJAILCFG->xbUserAbort);
}

void SetStartupUserAbort(bool value) {
    g_userAbort = value;
    if (dtmJAILCFG) dtmJAILCFG->xbUserAbort = value;
}

// ---------------------------------------------------------------------------------------------

TProgramStartup::TProgramStartup(QList<TStartupStep> steps) : m_steps(std::move(steps)) {}

TProgramStartup::~TProgramStartup() = default;

void TProgramStartup::createModules() {
    QObject *owner = QCoreApplication::instance();
    for (const TStartupStep &step : m_steps) {
        if (!step.Caption.isEmpty() && frmSplash) frmSplash->PrimaryStepIt(kStartupMaxSteps, step.Caption);
        if (step.Create) step.Create(owner);
        if (step.Global == QLatin1String("dtmSignatures")) configureSignatures();
    }
}

namespace {

// Start-up's sessions: the program list, jail configuration, employees, sign-in.
const int kSessionsAhead = 4;

// Every module looks its connection up in the site's program list, those of reports and windows
// opened later too. A session kept open while the program runs serves all those lookups; each
// would otherwise connect to the server anew.
void openProgramList(db::Connection &c) {
    try {
        const QString cs = TKvxConfigInfo().ConnectionString();
        if (cs.isEmpty()) return;
        // The site's databases are all on this server: start-up's sessions are opened while the
        // modules are made, rather than one after another as each module connects.
        db::openSessionsAhead(cs, kSessionsAhead);
        c.setConnectionString(cs);
        c.open();
    } catch (...) {
        // The lookups themselves report what is wrong with the site's configuration.
    }
}

} // namespace

TProgramStartup::Outcome TProgramStartup::Start() {
    // Before the first session: fields take their declared names, types and defaults from the
    // table definitions, and statements call the registered functions and procedures.
    try {
        LoadDataDefinitions();
    } catch (...) {
        NotifyCurrentException(QStringLiteral("program start-up"));
        return Outcome::Failed;
    }
    // Every window draws its read-only boxes read-only.
    ui::drawReadOnlyBoxesReadOnly();
    // Enter in a box clicks only a window's own default button.
    ui::giveEnterOnlyToDefaultButtons();
    // Every window opens with the focus in its first box.
    ui::openDialogsOnTheirFirstBox();
    // A menu item, a tool button or a shortcut acts on what is being typed, or is not done.
    ui::takeTypingBeforeCommands();
    m_programList = std::make_unique<db::Connection>();
    openProgramList(*m_programList);
    g_userAbort = false;
    ui::resetApplicationTerminated();
    // What the sign-in module answers to the modules below it.
    TMastCfgSignInLink link;
    link.UserPrimaryAgency = [] {
        return dtmAccess ? dtmAccess->GetUserPrimaryAgency(dtmAccess->UserName()) : QString();
    };
    link.LoginPerNo = [] { return dtmAccess ? dtmAccess->GetLoginPERNO(dtmAccess->UserName()) : QString(); };
    SetMastCfgSignInLink(std::move(link));
    TTarvexStartupHooks hooks;
    hooks.SetUserAbort = [] { SetStartupUserAbort(true); };
    hooks.Terminate = ui::terminateApplication;
    SetTarvexStartupHooks(std::move(hooks));
    // The record view opens from the main window's list and for a new booking.
    TBookingWindows windows;
    windows.ViewInmateRecord = ViewInmateRecord;
    windows.AddInmateRecord = [] {
        if (dtmTarvex) dtmTarvex->AddInmateRecord();
    };
    TdtmTarvex::SetNewBookingRecordView(ViewInmateRecord);
    SetBookingWindows(std::move(windows));
    // The record view's housing actions come from the housing subsystem.
    SetHousingActions({AssignCellFromRecordView, UnAssignCellFromRecordView, ReserveCellFromRecordView,
                       UnreserveCellFromRecordView, ReserveCellAtFacilityFromRecordView, ShowWorkLog});
    SetHousingWindows({[] { ViewCellMaintenanceHold(); }, ViewReservedCells});
    SetGroupScheduleVisitWindow(ViewGroupScheduleVisit);
    SetFacilityTransferLink({ViewCellAssignmentForAssign,
                             [](const QString &personNo, const QString &facility, const QString &cellText) {
                                 if (dtmCell) dtmCell->UpdateKeepFromListInmateCell(personNo, facility, cellText);
                             }});
    // The detail host's editors of the booking detail records.
    RegisterTransportationFrame();
    // The transport window's "View Keep From" opens the record view's keep-from details.
    RegisterKeepFromViewer([](const QString &uniqueKey, const QString &userName, bool readOnly) {
        ViewKPFromRec(uniqueKey, userName, readOnly, false);
    });
    RegisterCaseFrame();
    RegisterVictimsListFrame();
    RegisterPropertyFrame();
    RegisterPropertyRecipientDialog();
    // Events: the event record with its persons, statements and warnings.
    RegisterEventFrame();
    // The suicide tests and the medical screenings of the record view.
    RegisterScreeningWindows();
    // The event record's disciplinary reports.
    RegisterDisciplinaryForms();
    // The event record's incident actions and the Incidents tab's printout.
    RegisterIncidentLinks();
    // The record view's (and later the incident window's) Attachments tab.
    RegisterAttachmentsFrame([](QWidget *parent) -> IAttachmentsFrame * { return new TfraAttachments(parent); });
    // Its scanner, recorder and camera entries.
    RegisterCaptureDevices();
    // The Release tab's CIC wanted check: the CIC service and its wait window.
    RegisterCicQueryBridge();
    // File dialogs open where the officer last chose a file on this workstation.
    RegisterLastFolderMemory();
    // The main window's check-in and check-out are the housing subsystem's work.
    SetCheckInOutLink(
        {NewCheckInOutModule,
         [](const QString &bookNo) { return !dtmCell || dtmCell->InmatePropertyReleased(bookNo); },
         ViewGroupCheckOut, ViewGroupCheckIn, TfrmCheckInOut::ViewCheckInOut,
         TfrmCheckInOut::ViewCheckInOutAllInmates});
    // The release's housing steps are the cell module's, on the release's connection.
    static const auto cell = [] {
        if (!dtmCell) throw db::Error(QStringLiteral("The cell module is not available."));
        return dtmCell;
    };
    SetReleaseHousingLink(
        {[](const QString &bookKey) { return cell()->GetReservedCellAndBedShortDescription(bookKey); },
         [](const QString &bookKey, db::Connection &c) { return cell()->UnreserveCell(bookKey, &c); },
         [](int cellKey, int bedKey, db::Connection &c) {
             cell()->SubtracInmateFromCell(cellKey, &c);
             cell()->UpdateBedOccupancy(cellKey, bedKey, QString(), &c);
         },
         [](const QString &bookNo, const QString &personNo, const QString &officerName,
            const QString &officerNo, const QString &releaseToName, db::Connection &c) {
             return cell()->ReleasePropertyOnInmateRelease(bookNo, personNo, officerName, officerNo,
                                                           releaseToName, &c);
         }});
    SetHeadCountWindow(ViewHeadCountDiscrep);
    // Visitors are added through the visitation checks; the expiry window is theirs too.
    SetVisitationLink({AddInmateVisitor, ShowDisallowedExpiration});
    RegisterReportLaunches();
    // The record view's custody classifications come from the classification subsystem.
    SetClassificationWindows(
        {[] { ViewAssesSelection(true, false); },
         [](bool useDefForm, bool prea) { ViewAssesSelection(useDefForm, prea); },
         [] { return SiteDefinedInterviewAvailable(); },
         [](const QString &record) { return HousingUnitName(*dtmTarvex->dbJAIL, record); }});
    try {
        frmSplash = new TfrmSplash();
        frmSplash->ShowProgress();
        frmSplash->setCursor(Qt::WaitCursor);
        ui::setScreenCursor(Qt::WaitCursor);
        frmSplash->show();
        TKvxConfigInfo::LookupSnapshot lookups;
        createModules();
        if (frmSplash) frmSplash->PrimaryStepIt(kStartupMaxSteps, QString::fromLatin1(kMainWindowCaption));
        // A module that could not be made has told the application to end: nobody is asked to
        // sign in to a program that is closing.
        if (ui::applicationTerminated())
            SetStartupUserAbort(true);
        else
            g_mainWindow = mainWindowFactory()();
        ui::setScreenCursor(Qt::ArrowCursor);
        if (StartupUserAbort()) {
            g_userAbort = true; // still answered once the module that held the flag is gone
            AbortTeardown();
            return Outcome::UserAbort;
        }
        if (g_mainWindow) g_mainWindow->show();
        return Outcome::Ready;
    } catch (...) {
        ui::setScreenCursor(Qt::ArrowCursor);
        NotifyCurrentException(QStringLiteral("program start-up"));
        FreeAll();
        return Outcome::Failed;
    }
}

void TProgramStartup::AbortTeardown() {
    releaseCicService();
    FreeAll();
}

void TProgramStartup::FreeAll() {
    delete std::exchange(g_mainWindow, nullptr);
    // The jail report form and the printable forms are kept from their first use until the
    // program ends: they read the booking module's datasets.
    FreeJailReportForm();
    delete std::exchange(frmJailForms, nullptr);
    // Last created first; the splash goes after the last module (it is gone already once the
    // main window was made).
    for (qsizetype i = m_steps.size() - 1; i >= 0; --i) {
        if (m_steps[i].Free) {
            // Freeing a module must not keep the others alive: its own errors are reported.
            try {
                m_steps[i].Free();
            } catch (...) {
                NotifyCurrentException(QStringLiteral("freeing ") + m_steps[i].Global);
            }
        }
        if (i == m_steps.size() - 1) delete std::exchange(frmSplash, nullptr);
    }
    delete std::exchange(frmSplash, nullptr);
    // The program's end unloads the sentencing library and forgets its name, and unloads the name
    // and business index libraries: a later start-up loads them afresh from its own site's folder.
    UnloadSentencingDLL();
    FreeLinkDlls();
    m_programList.reset();
    // And closes the idle server sessions kept for reuse.
    db::closeParkedSessions();
}

int RunProgram(const QStringList &arguments) {
    SetProgramArguments(arguments);
    // The application as the officers see it.
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvex Module"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    SetApplicationHelpFile(QString());

    TProgramStartup startup;
    switch (startup.Start()) {
    case TProgramStartup::Outcome::UserAbort:
        return 0;
    case TProgramStartup::Outcome::Failed:
        return 1;
    case TProgramStartup::Outcome::Ready:
        break;
    }
    int code = 0;
    try {
        code = ui::runMessageLoop();
    } catch (...) {
        NotifyCurrentException(QStringLiteral("program entry"));
        code = 1;
    }
    startup.FreeAll();
    SetTarvexStartupHooks({});
    SetMastCfgSignInLink({});
    ui::setFolderMemory({});
    return code;
}
