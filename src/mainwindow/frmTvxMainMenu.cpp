/*
 * Runs the main window of the jail program: sign-in, the choice of facility, the tabbed inmate
 * list, and the roads that view or add a booking. CreateTvxMainMenu calls FormCreate, and the
 * first showing then runs FormShow, which fills the list. MainMenuFilter rebuilds the list's query
 * for a tab and lets the search bar run it. dtmTarvex holds the shared state: its table and data
 * source in use name the list, or the single booking while a record is open, and the booking roads
 * must point them back. UpdateActions derives the enabled actions from rights, lock and selected
 * row.
 */
#include "frmTvxMainMenu.h"
#include "InmateListQuery.h"
#include "booking/dtmJailMNI.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/KvxReportList.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSelectFacility.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "foundation/forms/frmAbout.h"
#include "foundation/forms/frmDateRangeEntry.h"
#include "foundation/forms/frmJail_Progress.h"
#include "foundation/forms/frmSplash.h"
#include "foundation/signin/JuvenilePersons.h"
#include "foundation/signin/SignInProcedures.h"
#include "foundation/signin/dtmAccess.h"
#include "fraInmGrid.h"
#include "fraSavedSearches.h"
#include "fraTvxSearch.h"
#include "frmJailLegend.h"
#include "platform/db/DataSource.h"
#include "platform/db/Formats.h"
#include "platform/db/RecordLocks.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TabStyle.h"
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

// Null until CreateTvxMainMenu builds the window, and null again when FormCreate gives up.
TfrmTvxMainMenu *frmTvxMainMenu = nullptr;

namespace {

// The static is built at the first call, so SetBookingWindows can fill it before the main window
// exists, whatever the order of initialisation. The actions test its functions before use; one
// that was not set keeps its action greyed out.
TBookingWindows &bookingWindows() {
    static TBookingWindows w;
    return w;
}

// Held like the booking windows. An empty function tests false, which greys out the head count
// action and makes its handler return at once.
std::function<int()> &headCountWindow() {
    static std::function<int()> w;
    return w;
}

const char *const kAccessDenied = "Access is denied. User is not authorized to run Tarvex.";
const char *const kSignInCaption = "Jail Management";
// An officer reads the list before the first click.
const int kSessionsAheadMs = 300;

QString what(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

// Blanks and case do not count: " fa " is full access. "LA" is not, so a user may be allowed to
// run the program and still lack what needs full access.
bool levelFull(const QString &level) {
    return level.trimmed().toUpper() == QLatin1String("FA");
}

// Not the opposite of levelFull: "LA" is neither refused nor full. A level that is blank, as for a
// user without an entry, is refused like "XX".
bool levelRefused(const QString &level) {
    const QString l = level.trimmed().toUpper();
    return l.isEmpty() || l == QLatin1String("XX");
}

// The progress window of the creation, shown while the facility's settings load.
void progressText(const QString &text) {
    // The window stands just during the long roads, so a step or a text outside them does nothing.
    if (!frmJail_Progress) return;
    frmJail_Progress->lblProcess->setText(text);
    // Paints the new text before the caller blocks on its next query. It also delivers waiting
    // input, so other handlers of the program can run inside this call.
    QCoreApplication::processEvents();
}
void progressStep() {
    if (frmJail_Progress) frmJail_Progress->StepIt();
}
void freeProgress() {
    // The pointer is null before the destructor runs, and deleting null does nothing. The roads
    // can therefore call this on their normal end, in their catch blocks and before a message
    // without asking whether a window stands.
    delete std::exchange(frmJail_Progress, nullptr);
}

} // namespace

// --- creation ---------------------------------------------------------------------------------

void TfrmTvxMainMenu::abandon(bool terminate) {
    // Marks the start as given up. The caller must still return false itself, since that is what
    // makes CreateTvxMainMenu delete the window. Without terminate, the flag and that null result
    // are the whole signal.
    if (dtmJAILCFG) dtmJAILCFG->xbUserAbort = true;
    if (terminate) ui::terminateApplication();
}

// The steps depend on each other: the data modules are switched on first, the login is needed for
// the rights, and the facility is needed for the list. The result is false on a cancelled sign-in,
// a refused right, no facility or an exception, which is shown here and does not leave the method.
// The list's search itself waits for FormShow.
bool TfrmTvxMainMenu::FormCreate(const QStringList &args) {
    try {
        // These must agree with what is on screen at the start. setPanelVisible returns when the
        // flag already has the wanted value, so a false here would make the first hiding of that
        // panel do nothing.
        FSearchBarVisible = FSavedSearchesVisible = FPreviousBookingsVisible = FAdditionalDetailsVisible =
            true;
        FInmateReleased = false;
        FPreviousInmateTab = 0;
        FDynamicMenus.clear();

        // Taken before an add replaces the statement with the one below. actNewBookingExecute puts
        // this text back when it ends, and viewing a booking needs it for its two parameters.
        xsQueryTarvexOriginalSQLStatement = dtmTarvex->tblTarvex->sql();
        // The add needs the booking columns, not a booking: a row of another inmate would fill the
        // charges and bond footer under the list while the add is asked, and name the add's log row.
        xsQueryTarvexToAdd = QStringLiteral("SELECT * FROM TARVEX WHERE 1 = 0");
        // This pair is list mode. SelectInmateTab compares the table in use with the grid's query
        // to tell whether a booking is open.
        dtmTarvex->xsJailTableInUse = dtmTarvex->qryTarvex_MainGrid;
        dtmTarvex->xsJailDataSourceInUse = dtmTarvex->dtsqryTarvex_MainGrid;
        xbStationLock = false;
        dtmJAILCFG->xbUserAbort = false;
        // Maximised: the list's tabs and columns need the whole screen; the size is for restoring.
        resize(1024, 740);
        setWindowState(windowState() | Qt::WindowMaximized);

        dtmJAILCFG->TurnTvxCFGTalesOn();
        dtmTarvex->TurnOnMastCFGTables();
        dtmTarvex->TurnOnTvxQueries();
        dtmTarvex->RefreshDetailTablesInUse();

        delete std::exchange(frmSplash, nullptr);
        ui::setScreenCursor(Qt::ArrowCursor);

        // Sign-in. A name on the command line only fills in the dialog: the password is still
        // asked unless the site maps this operating-system account to that user.
        QString login;
        // The list's first run on a new server session costs several times a later one: it runs
        // once while the password's hash is worked out. A site with several facilities warms it
        // for the first; the pages read are mostly the same.
        SetWorkDuringNextSignInHash([] {
            // This runs later, inside the sign-in, so the modules are tested at that moment.
            // Without a facility there would be no FACILITYID to read.
            if (dtmSelectFacility && dtmTarvex && dtmSelectFacility->GetFacilityCount() > 0)
                RunInmateListOnce(*dtmTarvex->qryTarvex_MainGrid,
                                  dtmSelectFacility->tblCFGFACI->fieldByName(QStringLiteral("FACILITYID"))
                                      ->asString());
        });
        // The destructor clears the work on each way out of the try block, by return or by
        // exception. Otherwise a later sign-in, such as the one that unlocks the station, would
        // run the list again.
        struct NoWarmingLater {
            ~NoWarmingLater() { SetWorkDuringNextSignInHash({}); }
        } noWarmingLater;
        if (args.isEmpty()) {
            login = dtmAccess->Login(QString::fromLatin1(kSignInCaption), true).trimmed();
        } else {
            const QString name = args.first().trimmed();
            // An argument made of blanks counts as a name that was given and is empty. It ends the
            // program with a log row and does not fall back to the plain sign-in dialog.
            if (name.isEmpty()) {
                ui::MessageBox::warning(QString::fromLatin1(kAccessDenied));
                dtmTarvex->WriteTarvexTransLog({}, {}, {}, QStringLiteral("Unsucessfull Log in Tarvex"), {},
                                               etLogIn);
                abandon(true);
                return false;
            }
            login = dtmAccess->LoginByName(QString::fromLatin1(kSignInCaption), name, true).trimmed();
        }
        if (login.isEmpty()) { // cancelled
            abandon(true);
            return false;
        }
        // RefreshAccessLevels reads the login from here, so it must be set before the rights are
        // loaded.
        dtmTarvex->xsTvxUserName = login;
        if (dtmSpellCheck) dtmSpellCheck->InitializeSpellChecker(login, nullptr);
        dtmTarvex->WriteTarvexTransLog({}, {}, {}, QStringLiteral("Log in Tarvex"), {}, etLogIn);

        // The officer.
        xsLoginFullOfficerPerno = dtmAccess->GetLoginPERNO(login);
        if (!xsLoginFullOfficerPerno.trimmed().isEmpty()) {
            QVariant name;
            SelectScalar(dtmMastCfg->dbEmpMast,
                         QStringLiteral("SELECT NAME FROM EMPMAST WHERE PERNO = :PERNO "),
                         {xsLoginFullOfficerPerno}, name);
            xsLoginFullOfficerName = name.toString().trimmed();
        } else {
            xsLoginFullOfficerName = QStringLiteral("No Officer PerNo/Unable to get FullName");
        }

        // The run right: "LA" may run the program, "XX" or nothing may not.
        dtmTarvex->xsTvxAccessLevel = dtmAccess->GetAccessLevel(
            login, QStringLiteral("JAIL"), QStringLiteral("TARVEX"), QStringLiteral("RUN"));
        // This right is checked alone, before the facility is asked, because it decides whether to
        // go on at all. RefreshAccessLevels reads it again with the others.
        if (levelRefused(dtmTarvex->xsTvxAccessLevel)) {
            ui::MessageBox::warning(QString::fromLatin1(kAccessDenied));
            abandon(false);
            return false;
        }

        // The facility.
        dtmTarvex->xsFacilityID.clear();
        dtmTarvex->xsFacilityDesc.clear();
        // Kept for UpdateActions: with a count of 1 there is nothing to change to, and Change
        // Facility stays grey. The count is not read again while the program runs.
        m_facilityCount = dtmSelectFacility->GetFacilityCount();
        if (m_facilityCount == 0) {
            ui::MessageBox::warning(QStringLiteral("No Facilities have been configured.  Please contact your "
                                                   "\r\nsupervisor.  Program will be closed."));
            ui::terminateApplication();
            return false;
        }
        // The choice comes back in the module's FacilityCode and FacilityDesc. A blank code means
        // that none was chosen, and the start ends there, because the list's query and the reports
        // are given a facility.
        dtmSelectFacility->ChooseFacility(true);
        if (dtmSelectFacility->FacilityCode.trimmed().isEmpty()) {
            abandon(true);
            return false;
        }
        dtmTarvex->xsFacilityID = dtmSelectFacility->FacilityCode;
        dtmTarvex->xsFacilityDesc = dtmSelectFacility->FacilityDesc;

        frmJail_Progress = new TfrmJail_Progress(this);
        frmJail_Progress->lblProcess->setText(
            QStringLiteral("Please wait while facility settings are loading."));
        // At a step of 10 the range has room for nineteen steps. FormShow frees the window when
        // the list stands, whether or not the bar has reached its end.
        frmJail_Progress->prgJAIL->setRange(0, 190);
        frmJail_Progress->prgJAIL->setValue(0);
        frmJail_Progress->Step = 10;
        frmJail_Progress->show();
        progressStep();
        progressText(QStringLiteral("Obtaining User Access Levels..."));
        progressStep();
        RefreshAccessLevels();
        progressText(QStringLiteral("Obtaining Inmate Population Info (This may take a few seconds)..."));

        // The members not set here keep their defaults, the tab among them. The query is put in
        // place for the counts and for the first showing, and m_listTab notes which tab it belongs
        // to.
        TInmateListChoice choice;
        choice.FacilityID = dtmTarvex->xsFacilityID;
        choice.AgencyAbbrev = GetAgencyInfo(QStringLiteral("ABBREV")).trimmed();
        choice.Now = QDateTime::currentDateTime();
        ApplyInmateListQuery(*dtmTarvex->qryTarvex_MainGrid, BuildInmateListQuery(choice));
        m_listTab = choice.Tab;
        dtmTarvex->UpdateTabsInmatesCountCaption(pgctrlInmates->currentIndex());

        dtmTarvex->xbAllowNonWeekenersInmatesCkeckInOut = dtmJAILCFG->ReadJailConfigBoolean(
            QStringLiteral("GUI"), QStringLiteral("AllowNonWeekenersInmatesCkeckInOut"), false);

        // The two frames reach each other through this window: the search bar hands over a state
        // to be saved, and a saved one comes back through OpenSavedSearch. The completion callback
        // must be in place before FormShow runs the first search, as it refreshes the detail
        // tables and offers a wider time window.
        fraTvxSearch->OnSaveSearch = [this](const QString &state, const QString &summary) {
            fraSavedSearches->SaveSearch(state, summary);
        };
        fraTvxSearch->OnSearchComplete = [this](QObject *) { fraTvxSearchSearchComplete(); };
        fraTvxSearch->FacilityID = dtmTarvex->xsFacilityID;
        fraTvxSearch->UpdateFACIChange();
        fraSavedSearches->OnOpenSearch = [this](const QString &v) { OpenSavedSearch(v); };
        fraSavedSearches->SetUseWindowsFontsAndColors(true);
        fraSavedSearches->SetShowHideSavedSearchesMenuItem(miShowHideSavedSearches);

        buildLabelPrinterMenu();
        UpdateActions();
        return true;
    } catch (const std::exception &e) {
        // The progress window and the waiting cursor may still be up, so both go before the
        // message box asks for an answer.
        freeProgress();
        ui::setScreenCursor(Qt::ArrowCursor);
        if (dtmJAILCFG) dtmJAILCFG->xbUserAbort = true;
        ui::MessageBox::warning(what(e) + QStringLiteral(" / procedure: TfrmTvxMainMenu.FormCreate"));
        return false;
    }
}

// The item's index is the link between menu and printer: FDynamicMenus[index] holds the UniqueKey,
// and the action carries the same index as its data and in its name. The first printer by
// description gets index 0 and the name ArmBandPrinter0.
void TfrmTvxMainMenu::buildLabelPrinterMenu() {
    // One item per configured label printer.
    const QList<QVariantList> rows = dtmJAILCFG->dbJail->rows(
        QStringLiteral("SELECT UniqueKey, Description FROM CfgLabelPrinters ORDER BY Description"));
    // Menu and keys are emptied together. If one kept old entries, an item's index would lead to
    // the key of another printer.
    miIDTagsArmBand->clear();
    FDynamicMenus.clear();
    // Without a configured printer the whole submenu disappears, so that no empty menu opens.
    miIDTagsArmBand->menuAction()->setVisible(!rows.isEmpty());
    for (const QVariantList &r : rows) {
        FDynamicMenus << r.value(0).toString();
        const int index = int(FDynamicMenus.size()) - 1;
        QAction *a = miIDTagsArmBand->addAction(r.value(1).toString().trimmed());
        a->setObjectName(QStringLiteral("ArmBandPrinter%1").arg(index));
        a->setData(index);
        a->setEnabled(KvxReportLaunchRegistered(QStringLiteral("actArmBandExecute")));
        connect(a, &QAction::triggered, this, [this, index] { actArmBandExecute(index); });
    }
}

// Reads the rights of the user named in xsTvxUserName, at the start, on a refresh and after an
// unlock. It does not touch the actions; the caller runs UpdateActions afterwards. An exception
// partway is shown, and the levels not yet read keep their earlier values.
void TfrmTvxMainMenu::RefreshAccessLevels() {
    try {
        const QString login = dtmTarvex->xsTvxUserName;
        auto level = [&login](const char *module, const char *section) {
            return dtmAccess->GetAccessLevel(login, QStringLiteral("JAIL"), QLatin1String(module),
                                             QLatin1String(section));
        };
        TdtmTarvex *t = dtmTarvex;
        t->xsTvxAccessLevel = level("TARVEX", "RUN");
        t->xsTvxINSIDAccessLevel = level("JAILINSID", "RUN");
        t->xsTvxINFIRMAccessLevel = level("JAILINFIRM", "RUN");
        t->xsHeadCountDiscrepAccess = level("TARVEX", "HeadCntDiscrep");
        t->xsTvxTRANSAccessLevel = level("JAILTRANS", "RUN");
        t->xsTvxCLASSIAccessLevel = level("JAILCLASSI", "RUN");
        t->xsTvxVISITAccessLevel = level("JAILVISIT", "RUN");
        t->xsTvxSENTEAccessLevel = level("JAILSENTE", "RUN");
        t->xsTvxRELAccessLevel = level("TARVEX", "AUTH_RELEASE");
        t->xsInmateHoldAccessLevel = level("TARVEX", "INMATE_HOLD");
        t->xsTvxViewJuvenileInfoAccessLevel = dtmAccess->GetAccessLevel(
            login, QStringLiteral("JAIL"), QStringLiteral("ALL_APPS"), QStringLiteral("VIEWJUV"));
        t->xsBookInmateAccess = level("TARVEX", "BOOK_INMATE");
        t->xsJailCFGAccessLevel = level("JAILCFG", "RUN");
        t->xsExpungementAccess = level("TARVEX", "EXPUNGEMENT");
        t->xTvxsArchiveInmatesAccess = level("TARVEX", "ARCHIVE_INMATES");
        t->xsTvxUnArchiveInmatesAccess = level("TARVEX", "UNARCHIVEINMATE");
        xsAccessToSetCellInMaintenance = level("TARVEX", "RUN");
        xsAccessToCheckInInmate = level("TARVEX", "CHECKIN_INMATE");
        xsAccessToCheckOutInmate = level("TARVEX", "CHECKOUT_INMATE");
        xsAccessToDeleteCheckInOutRecords = level("TARVEX", "DEL_CHECKINOUT");
        // Group visit scheduling is enabled exactly with full access.
        xsAccessToScheduleVisits = level("TARVEX", "SCHED_VISIT");
    } catch (const std::exception &e) {
        warn(e, "RefreshAccessLevels");
    }
}

// For use in catch blocks. The cursor is reset first, since an exception may have skipped the line
// that would have done it, and the procedure name tells the support staff where the error was
// caught.
void TfrmTvxMainMenu::warn(const std::exception &e, const char *procedure) {
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(what(e) + QStringLiteral(" / procedure: TfrmTvxMainMenu.") +
                            QLatin1String(procedure));
}

// --- Reports menu ----------------------------------------------------------------------------

void TfrmTvxMainMenu::launchReport(const char *handler, int option, bool hourglass) {
    try {
        if (hourglass) ui::setScreenCursor(Qt::WaitCursor);
        // The handler's name is the key under which the report was registered. The option is a
        // number that the handler understands, such as the roster status, and the last member, the
        // booking number, stays empty for these reports.
        RunKvxReportLaunch(QLatin1String(handler),
                           {dtmTarvex->xsTvxUserName, dtmTarvex->xsFacilityID, option, {}});
        ui::setScreenCursor(Qt::ArrowCursor);
    } catch (const std::exception &e) {
        warn(e, handler);
    }
}

void TfrmTvxMainMenu::InactiveLongReport1Click() {
    launchReport("InactiveLongReport1Click");
}

void TfrmTvxMainMenu::LongReport1Click() {
    launchReport("LongReport1Click");
}

// Three menu items share this slot and are told apart by their pointer. The inactive item gives 1,
// the one for both gives 2 and any other gives 0. No waiting cursor is set for this report.
void TfrmTvxMainMenu::LongwithCasesChargesClick(QAction *item) {
    // The status of the roster: current bookings, released ones or both.
    const int status = item == LongwithCasesCharges_Inactive ? 1 : item == LongwithCasesCharges_Both ? 2 : 0;
    launchReport("LongwithCasesChargesClick", status, false);
}

void TfrmTvxMainMenu::ShortRptClick() {
    launchReport("ShortRptClick");
}

void TfrmTvxMainMenu::LongRptClick() {
    launchReport("LongRptClick");
}

// Runs before a configured visit report prints and supplies its dates. Setting CancelPrint is how
// a cancelled date dialog stops the report; a result other than 1 counts as cancelled.
void TfrmTvxMainMenu::VisitReportsBeforePrint(TKvxReportInfo &, bool &CancelPrint) {
    QDate start = QDate::currentDate(), end = start;
    if (EnterDateRange(QStringLiteral("Scheduled Visitors"), QString(), start, end) != 1) {
        CancelPrint = true;
        return;
    }
    // The second value is the day after the last one chosen. For 3 to 5 March the report gets 3
    // March and 6 March, so a test for earlier than the second value takes in the whole of the
    // 5th.
    end = end.addDays(1);
    // The default report receives the values whichever configured entry was clicked.
    if (TKvxReportInfo *report = KvxTarvexVisitRpts ? KvxTarvexVisitRpts->DefaultReport() : nullptr) {
        const QString format = db::displayFormats().shortDateFormat;
        // The values go by position: facility, first day, day after the last.
        report->ParamValues = QVariantList{dtmTarvex->xsFacilityID, db::formatDateTime(format, start.startOfDay()),
                                           db::formatDateTime(format, end.startOfDay())};
    }
}

// Serves several menu entries, told apart by the handler's name. The option is 1 on the released
// tab and 0 on the others. The booking number is that of the selected row, or empty when the list
// is closed or has no rows.
void TfrmTvxMainMenu::printInmateCheckInOutLog(const char *handler) {
    try {
        const db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
        const QString bookNo = list->isActive() && !list->isEmpty()
                                   ? list->value(QStringLiteral("BOOKNO")).toString()
                                   : QString();
        RunKvxReportLaunch(QLatin1String(handler),
                           {dtmTarvex->xsTvxUserName, dtmTarvex->xsFacilityID,
                            pgctrlInmates->currentIndex() == itReleased ? 1 : 0, bookNo});
    } catch (const std::exception &e) {
        // The error goes into the log before the message box, so the entry does not wait for the
        // officer's answer.
        dtmTarvex->ErroLoggingEntry(QStringLiteral("Error Printing Check-In/Out Log"),
                                    QStringLiteral("Tarvex"), QStringLiteral("Check-In/Check-Out"));
        warn(e, handler);
    }
}

// --- showing, closing -------------------------------------------------------------------------

void TfrmTvxMainMenu::showEvent(QShowEvent *e) {
    TVtxMainThemeForm::showEvent(e);
    // A window gets a show event each time it is shown again after being hidden, but FormShow
    // belongs to the first. The flag is set before the call, so a show event that arrives while
    // FormShow runs a dialog does not start it twice.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Second half of the creation, run when the window is first shown: it fills the list, sets the
// title and the status bar and builds the site's report menu. An exception here ends the program,
// while most other handlers just show theirs.
void TfrmTvxMainMenu::FormShow() {
    try {
        // Selecting the first tab runs the list's query; running it once more before would ask
        // an empty facility's "Match not found" question twice.
        SetAccessLevel();
        // The first tab may already be the current one, and the tab widget signals no change then.
        // SetInmatesPage calls the change handler itself, so the list is filled in either case.
        SetInmatesPage(0);
        if (dtmTarvex->qryTarvex_MainGrid->isActive()) dtmTarvex->qryTarvex_MainGrid->first();
        fraInmGrid->wwdbgrdInmates->setFocus();
        progressStep();
        RefreshMainMenuStatusBar();
        setWindowTitle(QStringLiteral("Tarvex Inmate List For Facility [ ") + dtmTarvex->xsFacilityID +
                       QStringLiteral(" - ") + dtmTarvex->xsFacilityDesc + QStringLiteral(" ]"));
        TarvexRefresh->stop();
        // The site's own reports follow the fixed entries; they are greyed out until start-up
        // registers the report engine that runs them.
        KvxTarvexVisitRpts = new TKvxReportList(this);
        KvxTarvexVisitRpts->SetReportNum(dtmTarvex->xsFacilityID.trimmed());
        KvxTarvexVisitRpts->BuildReportsMenu(*dtmJAILCFG->dbCFG, QStringLiteral("JAIL"),
                                             {QStringLiteral("JAILVISIT")}, JailRepports1, rkSingleRecord);
        // The hook belongs to the whole list of reports, so the date question comes before
        // whichever visit report is clicked.
        KvxTarvexVisitRpts->BeforePrint = [this](TKvxReportInfo &r, bool &cancel) { VisitReportsBeforePrint(r, cancel); };
        freeProgress();
        UpdateActions();
        // Not in the showing itself: the window stands first, then the sessions follow.
        QTimer::singleShot(kSessionsAheadMs, this, &TfrmTvxMainMenu::OpenSessionsAhead);
    } catch (const std::exception &e) {
        freeProgress();
        warn(e, "FormShow");
        ui::terminateApplication();
    }
}

// Spares the officer a wait by doing slow first-time work shortly after the window stands. Nothing
// depends on its success: a failure goes to the program's log and the normal roads open what they
// need later.
void TfrmTvxMainMenu::OpenSessionsAhead() {
    try {
        if (dtmJailMNI && !dtmJailMNI->dbMNI->isOpen()) dtmJailMNI->dbMNI->open();
        if (dtmTarvex) {
            db::openRecordLockStore(*dtmTarvex->dbJAIL);
            db::UnitOfWork::openSessionAhead(*dtmTarvex->dbJAIL);
            // A new server session loads, per session, what planning needs (the text type's
            // comparisons, the tables' definitions): its first statements cost several times
            // their later runs. The booking's own check runs once here so that the officer's
            // first booking does not wait for that.
            if (dtmTarvex->dbJAIL->backend() == db::Backend::PostgreSQL && dtmJailMNI &&
                !dtmTarvex->dbJAIL->inTransaction()) {
                // The check runs in a unit of work of its own. It is skipped while dbJAIL is in a
                // transaction, so the rollback below ends this unit and no work begun elsewhere.
                db::UnitOfWork unit{dtmTarvex->dbJAIL, dtmJailMNI->dbMNI};
                // Called for the loading it causes in the session; its answer is dropped.
                dtmTarvex->HeldByAnotherBooking(QString(), QString());
                unit.rollback();
            }
        }
    } catch (const std::exception &e) {
        // Left to the first record view, which tells the officer.
        qWarning("The sessions opened ahead failed: %s", e.what());
    }
}

void TfrmTvxMainMenu::SetAccessLevel() {
    try {
        UpdateActions();
    } catch (const std::exception &e) {
        warn(e, "SetAccessLevel");
    }
}

void TfrmTvxMainMenu::closeEvent(QCloseEvent *e) {
    if (xbStationLock) { // a locked station cannot be closed
        e->ignore();
        return;
    }
    try {
        if (ui::MessageBox::confirm(QStringLiteral("Do you want to close Tarvex?"))) {
            // Written before the close is accepted. If the log cannot be written, the exception
            // leads to the catch block, which refuses the close, and the window stays open with a
            // message.
            dtmTarvex->WriteTarvexTransLog({}, {}, {}, QStringLiteral("Close Tarvex"), {}, etLogOut);
            e->accept();
            QCoreApplication::quit();
        } else {
            e->ignore();
        }
    } catch (const std::exception &ex) {
        e->ignore();
        warn(ex, "FormClose");
    }
}

void TfrmTvxMainMenu::resizeEvent(QResizeEvent *e) {
    TVtxMainThemeForm::resizeEvent(e);
    // The first resize comes with the first showing, ahead of FormShow. Until showEvent has set
    // the flag, the status bar is left alone.
    if (m_shown) RefreshMainMenuStatusBar();
}

// --- enabling rules ---------------------------------------------------------------------------

bool TfrmTvxMainMenu::selectedIsJuvenile() const {
    // Goes through the data source in use, so the answer is about the open booking while a record
    // is open and about the list's row otherwise. A missing source, a closed or empty set and a
    // set without the JUVENILE column all give false.
    const db::DataSource *src = dtmTarvex->xsJailDataSourceInUse;
    const db::DataSet *ds = src ? src->dataSet() : nullptr;
    if (!ds || !ds->isActive() || ds->isEmpty()) return false;
    const db::Field *f = ds->findField(QStringLiteral("JUVENILE"));
    return f && f->asBoolean();
}

// Works out each state anew from the rights, the station lock, the registered windows and the
// selected row, so it can be called at any time and as often as needed. Whoever changes one of
// these calls it afterwards, or the menus keep showing the state before the change.
void TfrmTvxMainMenu::UpdateActions() {
    if (!dtmTarvex) return;
    const bool noJuvenileRight =
        dtmTarvex->xsTvxViewJuvenileInfoAccessLevel.trimmed().toUpper() == QLatin1String("XX");
    // Holds for the selected row, not for the user as such: the actions that use it are free again
    // once an adult is selected and this method has run.
    const bool juvenileBlocked = noJuvenileRight && selectedIsJuvenile();
    actExit->setEnabled(!xbStationLock);
    bbEXIT->setEnabled(!xbStationLock);
    actOptions->setEnabled(!xbStationLock && !juvenileBlocked);
    actIdentification->setEnabled(!xbStationLock && !juvenileBlocked);
    // The reports are greyed out by the missing right itself, whichever row is selected.
    actJailReports->setEnabled(!xbStationLock && !noJuvenileRight);
    actCheckInOutPrintLogsEnableOrDisable->setEnabled(levelFull(dtmTarvex->xsTvxRELAccessLevel));
    actRefreshInfo->setEnabled(!xbStationLock);
    // Two full rights are needed, the one to run the program and the one to book. A user with "LA"
    // for the first can look at inmates but finds this action grey.
    actNewBooking->setEnabled(bookingWindows().AddInmateRecord && !xbStationLock &&
                              levelFull(dtmTarvex->xsTvxAccessLevel) &&
                              levelFull(dtmTarvex->xsBookInmateAccess) && !juvenileBlocked);
    const db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    actViewInmate->setEnabled(bookingWindows().ViewInmateRecord && !xbStationLock && list->isActive() &&
                              !list->isEmpty());
    actChangeFacility->setEnabled(!xbStationLock && m_facilityCount != 1);
    actHeadCountDiscrepancy->setEnabled(headCountWindow() && levelFull(dtmTarvex->xsHeadCountDiscrepAccess) &&
                                        !xbStationLock);
    actFind->setEnabled(!xbStationLock);
    miHelpMenu->setEnabled(!xbStationLock);
    updateHousingActions();
    updateVisitationActions();
    UpdateCheckInOutActions();
    updateArchiveActions();
    updateIdentificationActions();
}

// --- the list ---------------------------------------------------------------------------------

int TfrmTvxMainMenu::TimeWindowItem() const {
    // The index of the checked button, counted from 0, is the choice handed to the query. With no
    // button checked the result is 0, so a caller can use it as an index into rgLastXTimeItems.
    for (int i = 0; i < rgLastXTimeItems.size(); ++i)
        if (rgLastXTimeItems[i]->isChecked()) return i;
    return 0;
}

void TfrmTvxMainMenu::SetTimeWindowItem(int item) {
    if (item >= 0 && item < rgLastXTimeItems.size()) rgLastXTimeItems[item]->setChecked(true);
}

void TfrmTvxMainMenu::SetInmateTabCaption(int tabIndex, const QString &caption) {
    if (tabIndex >= 0 && tabIndex < pgctrlInmates->count()) pgctrlInmates->setTabText(tabIndex, caption);
}

void TfrmTvxMainMenu::SetStatusPanelText(int panel, const QString &text) {
    if (panel >= 0 && panel < stbTvxMainMenu.size()) stbTvxMainMenu[panel]->setText(text);
}

void TfrmTvxMainMenu::showInmateTab(int tabIndex) {
    // Selecting from code does not run the change handler.
    if (tabIndex < 0 || tabIndex >= pgctrlInmates->count()) return;
    // The blocker holds the change signal back, so this method must do by hand what the handler
    // does for the tab number and the grid. It runs no query and leaves FPreviousInmateTab as it
    // was.
    QSignalBlocker b(pgctrlInmates);
    pgctrlInmates->setCurrentIndex(tabIndex);
    m_currentTab = tabIndex;
    placeGrid(tabIndex);
}

void TfrmTvxMainMenu::SelectInmateTab(int tabIndex) {
    if (tabIndex < 0 || tabIndex >= pgctrlInmates->count()) return;
    // The list held is the tab's own: a tab whose list is not the one held is filtered, as when the
    // officer picks it (a release's search is left with the released tab). While a booking is open
    // in the record view the list stays; the road that opened it selects the tab again afterwards.
    const bool listMode = dtmTarvex->xsJailTableInUse == dtmTarvex->qryTarvex_MainGrid;
    if (tabIndex == m_listTab || !listMode) {
        showInmateTab(tabIndex);
        return;
    }
    // Noted here because showInmateTab sets m_currentTab to the new tab. The change handler called
    // afterwards sees no difference and would not record the tab that was left.
    if (tabIndex != m_currentTab) FPreviousInmateTab = m_currentTab;
    showInmateTab(tabIndex);
    pgctrlInmatesChange();
}

// Shows the tab and filters its list, even when the tab was current already. It does not record
// the tab that was left: FPreviousInmateTab keeps its value. To avoid a needless query,
// SelectInmateTab is the way in.
void TfrmTvxMainMenu::SetInmatesPage(int iTabIndex) {
    showInmateTab(iTabIndex);
    pgctrlInmatesChange();
    ResetSearchAfterRelease();
}

void TfrmTvxMainMenu::pgctrlInmatesChange() {
    const int tab = pgctrlInmates->currentIndex();
    // True when the officer clicked a tab, since m_currentTab still names the old one. Going from
    // tab 0 to tab 2 leaves 0 as the previous tab and 2 as the current one. After a selection from
    // code the two are equal.
    if (tab != m_currentTab) {
        FPreviousInmateTab = m_currentTab;
        m_currentTab = tab;
    }
    placeGrid(tab);
    try {
        ui::WaitCursor wait;
        // Must come before MainMenuFilter, so that the query runs with the search bar already
        // emptied and not with the released booking's number still in it.
        ResetSearchAfterRelease();
        const bool released = tab == itReleased;
        if (released) {
            // Entering the released tab shows the archive boxes unchecked.
            if (cbShowArchive->isHidden()) {
                // Hidden boxes mean that the tab is being entered. When the released tab is
                // filtered again they are visible, and the officer's ticks stay. The blockers keep
                // the unchecking from being signalled, as the filter below reads the boxes anyway.
                QSignalBlocker a(cbShowArchive), b(cbShowArchUnArch);
                cbShowArchive->setChecked(false);
                cbShowArchUnArch->setChecked(false);
            }
        }
        // Set after the test above, which needs to see whether the boxes were hidden before this
        // change.
        cbShowArchive->setVisible(released);
        cbShowArchUnArch->setVisible(released);
        MainMenuFilter();
        dtmTarvex->xbAllowNonWeekenersInmatesCkeckInOut = dtmJAILCFG->ReadJailConfigBoolean(
            QStringLiteral("GUI"), QStringLiteral("AllowNonWeekenersInmatesCkeckInOut"), false);
    } catch (const std::exception &e) {
        warn(e, "pgctrlInmatesChange");
        // Falls back to the first tab, so that tab, grid and list agree again after the failure.
        // MainMenuFilter catches its own exceptions, so a second failure here is shown and does
        // not leave the handler.
        showInmateTab(0);
        MainMenuFilter();
    }
}

// Points the shared pair at what the detail tables and actions should follow. "IN" means the
// single booking, from the history on the released tab and from the current table elsewhere; any
// other word means the list. No set is opened or closed here.
void TfrmTvxMainMenu::SetTableTobeUse(int iActiveTab, const QString &sWhere) {
    try {
        // Tabs 0 to 4 are known. Another index leaves the pair untouched.
        if (iActiveTab < 0 || iActiveTab > 4) return;
        TdtmTarvex *t = dtmTarvex;
        if (sWhere == QLatin1String("IN")) {
            if (iActiveTab == itReleased) {
                t->dtsTarvex->setDataSet(t->qryTvxHisto);
                t->xsJailTableInUse = t->qryTvxHisto;
                t->xsJailDataSourceInUse = t->dtsJailHistory;
            } else {
                t->dtsTarvex->setDataSet(t->tblTarvex);
                t->xsJailTableInUse = t->tblTarvex;
                t->xsJailDataSourceInUse = t->dtsTarvex;
            }
        } else {
            t->xsJailTableInUse = t->qryTarvex_MainGrid;
            t->xsJailDataSourceInUse = t->dtsqryTarvex_MainGrid;
        }
    } catch (const std::exception &e) {
        warn(e, "SetTableTobeUse");
    }
}

void TfrmTvxMainMenu::RemoveAllReleaseColumns() {
    fraInmGrid->RemoveAllReleaseColumns();
}
void TfrmTvxMainMenu::ShowInmateReleaseTimeColumn() {
    fraInmGrid->ShowInmateReleaseTimeColumn();
}
void TfrmTvxMainMenu::ShowReleaseDateAndReleaseTimeColumns() {
    fraInmGrid->ShowReleaseDateAndReleaseTimeColumns();
}

// Lists the inmates for the current tab, time window, archive boxes and facility. It builds the
// statement, puts it into the list's query and has the search bar apply its own conditions and run
// it. The tab must be selected before the call, because it is read from the tab widget.
void TfrmTvxMainMenu::MainMenuFilter() {
    try {
        ui::WaitCursor wait;
        db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
        // Read from the list while it still holds its old statement, which is replaced further
        // down.
        dtmTarvex->xsCurrentOrder = GetOrderBy(list);
        SetTableTobeUse(pgctrlInmates->currentIndex(), QStringLiteral("OUT"));
        const int tab = pgctrlInmates->currentIndex();
        // The release columns are taken out before the tab's own are shown, so those of the tab
        // just left do not remain.
        RemoveAllReleaseColumns();
        if (tab == itReleased)
            ShowReleaseDateAndReleaseTimeColumns();
        else
            ShowInmateReleaseTimeColumn();

        TInmateListChoice choice;
        choice.Tab = tab;
        choice.TimeWindowItem = TimeWindowItem();
        choice.ShowArchived = cbShowArchive->isChecked();
        choice.ShowArchUnArch = cbShowArchUnArch->isChecked();
        choice.FacilityID = dtmTarvex->xsFacilityID;
        choice.Now = QDateTime::currentDateTime();
        if (tab == itOtherJurisdictions)
            choice.AgencyAbbrev = GetAgencyInfo(QStringLiteral("ABBREV")).trimmed();
        const TInmateListQuery query = BuildInmateListQuery(choice);
        // Besides RefreshAccessLevels, the released tab reads this right afresh whenever it is
        // listed without the archive boxes, so a change made by the administrator counts without a
        // refresh.
        if (tab == itReleased && !choice.ShowArchived && !choice.ShowArchUnArch)
            dtmTarvex->xsExpungementAccess =
                dtmAccess->GetAccessLevel(dtmTarvex->xsTvxUserName, QStringLiteral("JAIL"),
                                          QStringLiteral("TARVEX"), QStringLiteral("EXPUNGEMENT"));

        // The selected booking stays selected when it is still listed.
        QString key;
        if (list->isActive() && !list->isEmpty())
            if (const db::Field *f = list->findField(QStringLiteral("UNIQUEKEY"))) key = f->asString();
        // The key of the selected row has to be read before this, as a closed set has no current
        // row.
        list->close();
        ApplyInmateListQuery(*list, query);
        // Set once the new statement is in place. If building or applying it fails, m_listTab
        // still names the tab before, and SelectInmateTab will filter again instead of taking the
        // list as this tab's own.
        m_listTab = tab;
        fraTvxSearch->FilterList()->ResultsLimit = query.ResultsLimit;
        // The limit must be set by now, as this runs the search. Its completion callback may find
        // nothing and ask for a wider window; a Yes then leads through pgctrlInmatesChange back
        // into this method.
        fraTvxSearch->actApplyExecute();
        if (!key.isEmpty() && list->isActive() && !list->isEmpty())
            list->locate(QStringLiteral("UNIQUEKEY"), key);
        UpdateActions();
    } catch (const std::exception &e) {
        warn(e, "MainMenuFilter");
    }
}

// Empties the search bar once, on leaving the released tab after a release. ShowReleasedBooking
// sets the flag and goes to the released tab, where the last condition holds the reset back. When
// the officer then picks the first tab, the previous tab is the released one and the booking
// number is cleared.
void TfrmTvxMainMenu::ResetSearchAfterRelease() {
    if (!FInmateReleased || FPreviousInmateTab != itReleased || pgctrlInmates->currentIndex() == itReleased)
        return;
    // Lowered first, so a handler set off by the changes below that comes back here finds nothing
    // left to do.
    FInmateReleased = false;
    fraTvxSearch->pcSearch->setCurrentIndex(0);
    fraTvxSearch->ClearAll();
    if (TimeWindowItem() != 0) SetTimeWindowItem(0);
}

// Writes a search in the text form that LoadSearchString reads, one entry per field between the
// open and close marks. All five fields are enabled, but just BookNo gets a value: for booking A12
// its entry says FieldString=A12 and the other four have nothing after the equals sign.
QString TfrmTvxMainMenu::ReleasedBookingSearchState(const QString &bookNo) {
    QString state = QStringLiteral("10");
    for (const auto &[field, value] : {std::pair{QStringLiteral("BookNo"), bookNo},
                                       {QStringLiteral("/*TARVEX*/KORVID"), QString()},
                                       {QStringLiteral("SSN"), QString()},
                                       {QStringLiteral("OCA_ID"), QString()},
                                       {QStringLiteral("INSNUMBER"), QString()}})
        state += kStateEntryOpen + field + kStateItemSep + QStringLiteral("Enabled=1") + kStateItemSep +
                 QStringLiteral("FieldString=") + value + kStateItemSep + QStringLiteral("UseSoundex=0") +
                 kStateEntryClose;
    return state;
}

void TfrmTvxMainMenu::ShowReleasedBooking(const QString &bookNo) {
    try {
        // The search bar narrowed to the booking first: the released tab then runs one search, for
        // it alone, and never lists (or warns of) the whole history.
        if (!fraTvxSearch->LoadSearchString(ReleasedBookingSearchState(bookNo))) return;
        // Tells ResetSearchAfterRelease that the search bar holds this booking and not a search of
        // the officer's. It is set after the state was loaded, so a state that is refused leaves
        // both the tab and the flag as they were.
        FInmateReleased = true;
        SetInmatesPage(itReleased);
    } catch (const std::exception &e) {
        warn(e, "ShowReleasedBooking");
    }
}

// Called when the search bar has run the list's query. The detail tables are refreshed first,
// because the selected row may be another one now.
void TfrmTvxMainMenu::fraTvxSearchSearchComplete() {
    try {
        dtmTarvex->RefreshDetailTablesInUse();
        db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
        const int item = TimeWindowItem();
        // With the window for all records there is no wider one to offer, so an empty list is
        // accepted without a question.
        if (list->isActive() && list->isEmpty() && item != kTimeWindowAll) {
            QString caption = rgLastXTimeItems[item]->text();
            // The ampersand marks the button's shortcut letter and would appear as a character in
            // the message.
            caption.remove('&');
            const int answer = ui::MessageBox::ask(
                ui::BoxIcon::Information,
                QStringLiteral("Match not found for the search criteria.\r\n\r\nNOTE: You are currently "
                               "looking at the last ") +
                    caption + QStringLiteral(" of the Booked or Released Inmates. ") +
                    QStringLiteral("\r\n\r\n") + QStringLiteral("Select Yes to search against ") +
                    QStringLiteral("the next highest group, All to search all records or No to cancel."),
                {ui::Yes, ui::No, ui::All}, ui::Yes);
            if (answer == ui::Yes || answer == ui::All) {
                // Yes moves one window further, from item 1 to item 2, and All goes to the last.
                // If the wider list is empty too, the question comes again for that window, until
                // something is found, the officer says No or all records have been searched.
                SetTimeWindowItem(answer == ui::Yes ? item + 1 : kTimeWindowAll);
                pgctrlInmatesChange();
                // The search started above has gone through this method itself, so the rest must
                // not run for the old result.
                return;
            }
        }
        fraInmGrid->wwdbgrdInmates->setFocus();
    } catch (const std::exception &e) {
        warn(e, "fraTvxSearchSearchComplete");
    }
}

void TfrmTvxMainMenu::OpenSavedSearch(const QString &Value) {
    SetSearchBarVisible(true);
    fraTvxSearch->SetSearchString(Value);
}

void TfrmTvxMainMenu::RefreshMainMenuStatusBar() {
    try {
        stbTvxMainMenu[0]->setText(QStringLiteral("Username: ") + dtmTarvex->xsTvxUserName);
        stbTvxMainMenu[1]->setText(QStringLiteral("Access: ") + dtmTarvex->xsTvxAccessLevel);
        stbTvxMainMenu[2]->setText(GetAgencyInfo(QStringLiteral("NAME")).trimmed());
        stbTvxMainMenu[3]->setText(QStringLiteral("Version: ") + QCoreApplication::applicationVersion());
        stbTvxMainMenu[4]->setText(QStringLiteral("Inmates In Jail [ %1 ]").arg(dtmTarvex->xiInmatesOnJail));
    } catch (const std::exception &e) {
        warn(e, "RefreshMainMenuStatusBar");
    }
}

// --- panels -----------------------------------------------------------------------------------

void TfrmTvxMainMenu::setPanelVisible(bool &flag, bool v, QAction *item, const QString &hide,
                                      const QString &show, QSplitter *splitter, int index) {
    // The flag comes by reference and is the record of what is shown. The item's text names what
    // the next click will do, so a visible panel reads Hide. An index the splitter does not have
    // gives no widget, and just the flag and the text change.
    if (flag == v) return;
    flag = v;
    item->setText(v ? hide : show);
    if (QWidget *w = splitter->widget(index)) w->setVisible(v);
}

void TfrmTvxMainMenu::SetSearchBarVisible(bool v) {
    setPanelVisible(FSearchBarVisible, v, miShowHideSearchBar, QStringLiteral("Hide &Search Bar"),
                    QStringLiteral("Show &Search Bar"), SplitSearchBar, 0);
}

void TfrmTvxMainMenu::SetSavedSearchesVisible(bool v) {
    setPanelVisible(FSavedSearchesVisible, v, miShowHideSavedSearches, QStringLiteral("Hide Saved Sea&rches"),
                    QStringLiteral("Show Saved Sea&rches"), SplitSavedSearches, 1);
}

void TfrmTvxMainMenu::SetAdditionalDetailsVisible(bool v) {
    setPanelVisible(FAdditionalDetailsVisible, v, miShowHideAdditionalDetails,
                    QStringLiteral("Hide &Additional Details"), QStringLiteral("Show &Additional Details"),
                    SplitAdditionalDetails, 1);
}

void TfrmTvxMainMenu::SetPreviousBookingsVisible(bool v) {
    setPanelVisible(FPreviousBookingsVisible, v, miShowHidePreviousBookings,
                    QStringLiteral("Hide &Previous Bookings"), QStringLiteral("Show &Previous Bookings"),
                    SplitPreviousBookings, 1);
    if (v) SetAdditionalDetailsVisible(true); // the previous bookings sit in the details panel
}

// --- actions ----------------------------------------------------------------------------------

void TfrmTvxMainMenu::actRefreshInfoExecute() {
    TarvexRefresh->stop();
    try {
        ui::WaitCursor wait;
        // Runs the statement the list already has and returns to the same row. The tab, the time
        // window and the search conditions stay as they were, as the query is not built again.
        ReopenKeepPosition(dtmTarvex->qryTarvex_MainGrid);
        RefreshAccessLevels();
        dtmTarvex->UpdateTabsInmatesCountCaption(pgctrlInmates->currentIndex());
        UpdateActions();
    } catch (const std::exception &e) {
        warn(e, "actRefreshInfoExecute");
    }
}

// Picks another facility and lists it on the current tab. Until the dialog is accepted nothing has
// changed, so a cancel leaves the old facility in full effect. No new sign-in is needed, since the
// rights are read by user and not by facility.
void TfrmTvxMainMenu::actChangeFacilityExecute() {
    TarvexRefresh->stop();
    try {
        ui::LookupDialog *dlg = dtmJAILCFG->dlstSelectFaci();
        dtmJAILCFG->tblCFGFACI->refresh();
        if (dlg->exec() != QDialog::Accepted) return;
        const db::DataSet *faci = dtmJAILCFG->tblCFGFACI;
        dtmTarvex->xsFacilityID = faci->fieldByName(QStringLiteral("FACILITYID"))->asString().trimmed();
        dtmTarvex->xsFacilityDesc = faci->fieldByName(QStringLiteral("FACILITYDESC"))->asString().trimmed();
        // The search bar keeps its own copy of the facility and must have the new one before
        // MainMenuFilter makes it run a search.
        fraTvxSearch->FacilityID = dtmTarvex->xsFacilityID;
        fraTvxSearch->UpdateFACIChange();
        MainMenuFilter();
        dtmTarvex->UpdateTabsInmatesCountCaption(pgctrlInmates->currentIndex());
        setWindowTitle(QStringLiteral("Tarvex Inmate List For Facility [ ") + dtmTarvex->xsFacilityID +
                       QStringLiteral(" - ") + dtmTarvex->xsFacilityDesc + QStringLiteral(" ]"));
        actRefreshInfoExecute();
    } catch (const std::exception &e) {
        freeProgress();
        warn(e, "ChangeFacility1Click");
    }
}

// Turns the lock over, with no question asked; the right to unlock is checked in
// actLockStationExecute before it calls this. The lock flag is set first, because UpdateActions at
// the end reads it.
void TfrmTvxMainMenu::LockOrUnlockStation() {
    try {
        const bool locked = !xbStationLock;
        xbStationLock = locked;
        actLockStation->setText(locked ? QStringLiteral("&UnLock Station") : QStringLiteral("&Lock Station"));
        // The list is hidden while locked; the unlock filters it for this tab.
        showInmateTab(0);
        // The same loop serves both directions: locking disables and hides these panels, and
        // unlocking enables and shows them. A panel added to the window with inmate data has to be
        // listed here as well, or it stays in view on a locked station.
        for (QWidget *w : {static_cast<QWidget *>(pgctrlInmates), pnlInmateAdditionalInfo, pnlLeyendAndSearch,
                           pnlFormTop, static_cast<QWidget *>(SplitAdditionalDetails)}) {
            w->setEnabled(!locked);
            w->setVisible(!locked);
        }
        SplitSearchBar->setVisible(!locked);
        lblStationLock->setVisible(locked);
        UpdateActions();
    } catch (const std::exception &e) {
        warn(e, "LockOrUnlockStation");
    }
}

void TfrmTvxMainMenu::actLockStationExecute() {
    TarvexRefresh->stop();
    try {
        // Locking asks for nothing. The sign-in below is for the way back.
        if (!xbStationLock) {
            LockOrUnlockStation();
            return;
        }
        ui::WaitCursor wait;
        // A full sign-in with password; the one who signs in becomes the user only with the run right,
        // else the station stays locked under the user signed in before.
        QString level;
        // The check runs inside the sign-in, after the password and before the user is replaced.
        // Returning false keeps the earlier user and gives an empty login. The level is captured
        // by reference, so the value the check read can be used after the call.
        const QString login =
            dtmAccess
                ->LoginReplacingUser(QString::fromLatin1(kSignInCaption),
                                     [&level](const QString &user) {
                                         level = dtmAccess->GetAccessLevel(user, QStringLiteral("JAIL"),
                                                                           QStringLiteral("TARVEX"),
                                                                           QStringLiteral("RUN"));
                                         if (!levelRefused(level)) return true;
                                         ui::MessageBox::warning(QStringLiteral(
                                             "Access is denied.  User is not authorized to run Tarvex."));
                                         return false;
                                     })
                .trimmed();
        if (login.isEmpty()) return; // stays locked
        dtmTarvex->xsTvxUserName = login;
        dtmTarvex->xsTvxAccessLevel = level;
        // Reads the rights for the name set above, so this must follow that line. MainMenuFilter
        // and UpdateActions then work with the new user's levels.
        RefreshAccessLevels();
        // The list of the first tab, which the lock selected, before the counts select that tab.
        MainMenuFilter();
        dtmTarvex->UpdateTabsInmatesCountCaption(pgctrlInmates->currentIndex());
        // Stands after the rights, the list and the counts. If one of these throws, the station is
        // still locked and the panels are still hidden.
        LockOrUnlockStation();
        RefreshMainMenuStatusBar();
        if (dtmSpellCheck) dtmSpellCheck->InitializeSpellChecker(login, nullptr);
        fraInmGrid->wwdbgrdInmates->setFocus();
    } catch (const std::exception &e) {
        warn(e, "actLockStationExecute");
    }
}

void TfrmTvxMainMenu::actHeadCountDiscrepancyExecute() {
    if (!headCountWindow()) return;
    try {
        TarvexRefresh->stop();
        headCountWindow()();
        TarvexRefresh->start();
        ui::setScreenCursor(Qt::ArrowCursor);
    } catch (const std::exception &e) {
        warn(e, "actHeadCountDiscrepancyExecute"); // resets the cursor
    }
}

// Replaces the whole set of windows. The actions are not touched here; they follow at the next
// UpdateActions.
void SetBookingWindows(TBookingWindows windows) {
    bookingWindows() = std::move(windows);
}

void SetHeadCountWindow(std::function<int()> view) {
    headCountWindow() = std::move(view);
}

namespace {

// The progress window of the booking roads, owned by the main window.
void showProgress(QWidget *owner, const QString &text, int max, int step) {
    // One progress window at a time: a road can call this again with another text, and the earlier
    // window goes first. Maximum and step set the number of steps, so 100 and 25 make four, and 7
    // and 1 make seven.
    freeProgress();
    frmJail_Progress = new TfrmJail_Progress(owner);
    frmJail_Progress->lblProcess->setText(text);
    frmJail_Progress->prgJAIL->setRange(0, max);
    frmJail_Progress->prgJAIL->setValue(0);
    frmJail_Progress->Step = step;
    frmJail_Progress->show();
}

} // namespace

// Viewing an inmate is not greyed out on a juvenile row, and a double click passes no action at
// all, so the refusal happens here with a message. True means that the caller must stop.
bool TfrmTvxMainMenu::juvenileRefused() {
    if (dtmTarvex->xsTvxViewJuvenileInfoAccessLevel.trimmed().toUpper() != QLatin1String("XX") ||
        !selectedIsJuvenile())
        return false;
    ui::MessageBox::information(
        QStringLiteral("Only users with appropriate security rights can view juvenile records."));
    return true;
}

// Turns a lock held elsewhere into view mode, which the record view finds in xbViewMode. Other
// exceptions pass on to the caller, whose catch block restores list mode.
void TfrmTvxMainMenu::editOrViewOnly(db::DataSet *row) {
    // Editing takes the row's lock; a row another workstation holds opens read-only.
    try {
        row->edit();
    } catch (const EKvxDBLockError &) {
        // The progress window goes before the message and a new one follows the answer, as the
        // loading still continues after this method.
        freeProgress();
        ui::MessageBox::information(
            QStringLiteral("Record is locked by another user. The record will open in view only mode."));
        showProgress(
            this,
            QStringLiteral(
                "Please wait while loading Inmate Record. Interrupting this process may cause errors."),
            100, 10);
        dtmTarvex->xbViewMode = true;
    }
}

// Opens the selected booking in the record view. The row is read again by its keys into a set of
// its own, the shared pair is switched to it, its lock is taken and the view runs until it is
// closed. Afterwards the pair goes back to the list and the single sets are closed. The error path
// has to do the same restoring.
void TfrmTvxMainMenu::actViewInmateExecute() {
    TdtmTarvex *t = dtmTarvex;
    if (!bookingWindows().ViewInmateRecord) return;
    int tab = pgctrlInmates->currentIndex();
    if (juvenileRefused()) return;
    const QString loading = QStringLiteral(
        "Please wait while loading Inmate Record. Interrupting this process may cause errors.");
    ui::setScreenCursor(Qt::WaitCursor);
    TarvexRefresh->stop();
    try {
        showProgress(this, loading, 100, 10);
        progressStep();
        // These flags are shared with the record view and keep the values of the booking opened
        // before, so each one is set anew here. Anything short of full access opens for viewing.
        t->xbIsRelease = false;
        t->xbInsertMode = false;
        t->xbViewMode = !levelFull(t->xsTvxAccessLevel);
        db::DataSet *list = t->qryTarvex_MainGrid;
        if (!list->isActive() || list->isEmpty()) {
            freeProgress();
            ui::setScreenCursor(Qt::ArrowCursor);
            ui::MessageBox::information(QStringLiteral("There are no records available to view."));
            return;
        }
        // Released, or checked out: changes need the post-release right.
        if (list->fieldByName(QStringLiteral("NAMERELEAS"))->asBoolean() ||
            !list->fieldByName(QStringLiteral("CHECKEDIN"))->asBoolean()) {
            // Either condition is enough: an inmate who is checked out but not released is handled
            // like a released one.
            t->xbIsRelease = true;
            ui::MessageBox::information(
                QStringLiteral("Only users with appropriate security rights can make post release changes."));
        }
        if (tab == itWeekenders)
            showProgress(this, QStringLiteral("Please wait while loading Inmate Record..."), 100, 10);
        // The number and the key are copied from the list while it is still the set in use.
        // Together they identify the row that is read below.
        t->xsTvxNO = CurrentRowText(list, "BOOKNO").trimmed();
        progressStep();
        t->xsInmateRecordUniqueKey = CurrentRowText(list, "UNIQUEKEY");
        // A released booking is read from the history query and any other from the current table.
        // The rest of the method works on row and need not tell them apart, except for the data
        // source.
        const bool history = tab == itReleased;
        TKvxMSQuery *row = history ? t->qryTvxHisto : t->tblTarvex;
        row->close();
        row->setParam(QStringLiteral("BOOKNO"), t->xsTvxNO);
        row->setParam(QStringLiteral("UNIQUEKEY"), t->xsInmateRecordUniqueKey);
        row->open();
        if (row->isEmpty()) {
            // Released or moved by another workstation since the list was read: a record view on
            // no row could not be closed (its required entries are empty).
            row->close();
            freeProgress();
            ui::setScreenCursor(Qt::ArrowCursor);
            ui::MessageBox::information(QString::fromLatin1(kBookingGoneText));
            actRefreshInfoExecute();
            return;
        }
        // dtsTarvex is given the row in both cases, a history row too. Just the data source in use
        // differs between them.
        t->dtsTarvex->setDataSet(row);
        t->xsJailDataSourceInUse = history ? t->dtsJailHistory : t->dtsTarvex;
        t->xsJailTableInUse = row;
        t->RefreshDetailTablesInUse();
        progressStep();
        // Editing takes the row's lock; a row another workstation holds opens read-only. A user who
        // may only look takes no lock.
        if (!row->isEmpty() && !t->xbViewMode) editOrViewOnly(row);
        progressStep();
        t->WriteTarvexTransLog(CurrentRowText(row, "BOOKNO"), CurrentRowText(row, "KORVID"), QString(),
                               QStringLiteral("View Booking Record"), QStringLiteral("TARVEX"), etView);
        bookingWindows().ViewInmateRecord();
        // A release has put the list on its released tab meanwhile.
        tab = pgctrlInmates->currentIndex();

        showProgress(this, QStringLiteral("Please wait. Interrupting this process may cause errors."), 7, 1);
        progressStep();
        // The shared pair goes back to the list first, and the single sets are closed after that,
        // so nothing in use points at a closed set. The detail tables are refreshed last and
        // follow the list's row again.
        SetTableTobeUse(tab, QStringLiteral("OUT"));
        progressStep();
        t->tblTarvex->close();
        t->qryTvxHisto->close();
        progressStep();
        t->UpdateTabsInmatesCountCaption(tab);
        progressStep();
        progressStep();
        t->RefreshDetailTablesInUse();
        progressStep();
        freeProgress();
        ui::setScreenCursor(Qt::ArrowCursor);
        UpdateActions();
    } catch (const std::exception &e) {
        // The same way back as after a normal close, in the same order. The tab is the one known
        // when the exception came.
        SetTableTobeUse(tab, QStringLiteral("OUT"));
        t->tblTarvex->close();
        t->qryTvxHisto->close();
        t->RefreshDetailTablesInUse();
        freeProgress();
        warn(e, "actViewInmateExecute");
    }
}

// Opens an earlier booking of the selected inmate. Both people tests must pass: juvenileRefused
// looks at the selected row, and the second one at the booking to be opened. Without rows in the
// previous bookings the double click does nothing.
void TfrmTvxMainMenu::dgrPreviousBookingInfoDblClick() {
    TdtmTarvex *t = dtmTarvex;
    if (!bookingWindows().ViewInmateRecord) return;
    const int tab = pgctrlInmates->currentIndex();
    if (juvenileRefused()) return;
    db::DataSet *prev = t->qryPrevBookings;
    if (!prev->isActive() || prev->isEmpty()) return;
    try {
        // The booking that would open counts as well: an adult's juvenile booking stays shut.
        if (t->xsTvxViewJuvenileInfoAccessLevel.trimmed().toUpper() == QLatin1String("XX") &&
            juvenilepersons::IsJuvenile(*t->dbJAIL, CurrentRowText(prev, "BOOKNO").trimmed(),
                                        CurrentRowText(prev, "KORVID").trimmed())) {
            ui::MessageBox::information(
                QStringLiteral("Only users with appropriate security rights can view juvenile records."));
            return;
        }
        TarvexRefresh->stop();
        // An earlier booking counts as released whatever the tab, so it is read from the history
        // query below. View mode starts as off, and editOrViewOnly turns it on when another
        // workstation holds the row.
        t->xbIsRelease = true;
        t->xbViewMode = false;
        t->xsTvxNO = CurrentRowText(prev, "BOOKNO").trimmed();
        t->xsTvxMNINO = CurrentRowText(prev, "KORVID").trimmed();
        const QString key = CurrentRowText(prev, "UNIQUEKEY");
        showProgress(this, QStringLiteral("Please wait while loading Inmate Record..."), 100, 25);
        progressStep();
        TKvxMSQuery *row = t->qryTvxHisto;
        row->close();
        row->setParam(QStringLiteral("BOOKNO"), t->xsTvxNO);
        row->setParam(QStringLiteral("UNIQUEKEY"), key);
        row->open();
        if (row->isEmpty()) {
            freeProgress();
            ui::MessageBox::information(QStringLiteral("No historical information available to show"));
        } else {
            t->dtsTarvex->setDataSet(row);
            t->xsJailDataSourceInUse = t->dtsJailHistory;
            t->xsJailTableInUse = row;
            ui::MessageBox::warning(
                QStringLiteral("Only users with appropriate security rights can make post release changes."));
            t->RefreshDetailTablesInUse();
            editOrViewOnly(row);
            progressStep();
            t->WriteTarvexTransLog(CurrentRowText(row, "BOOKNO"), CurrentRowText(row, "KORVID"), QString(),
                                   QStringLiteral("View Booking Record"), QStringLiteral("TARVEX"), etView);
            freeProgress();
            bookingWindows().ViewInmateRecord();
            t->UpdateTabsInmatesCountCaption(tab);
            QCoreApplication::processEvents();
        }
        // Closing the history row also gives up its lock.
        t->tblTarvex->close();
        t->qryTvxHisto->close();
        SetTableTobeUse(tab, QStringLiteral("OUT"));
        TarvexRefresh->start();
        t->RefreshDetailTablesInUse();
        freeProgress();
        ui::setScreenCursor(Qt::ArrowCursor);
        UpdateActions();
    } catch (const std::exception &e) {
        SetTableTobeUse(tab, QStringLiteral("OUT"));
        const db::DataSet *list = t->qryTarvex_MainGrid;
        // The flag was raised for the earlier booking. Here it is worked out again from the list's
        // selected row, by the same two conditions that actViewInmateExecute uses, and is false
        // without a row.
        t->xbIsRelease = list && list->isActive() && !list->isEmpty() &&
                         (list->fieldByName(QStringLiteral("NAMERELEAS"))->asBoolean() ||
                          !list->fieldByName(QStringLiteral("CHECKEDIN"))->asBoolean());
        t->tblTarvex->close();
        t->qryTvxHisto->close();
        t->RefreshDetailTablesInUse();
        freeProgress();
        warn(e, "dgrPreviousBookingInfoDblClick");
        TarvexRefresh->start();
    }
}

// Adds a booking through the add window. tblTarvex gets the statement that returns no rows for the
// time of the add, and the shared pair is switched to it. Both the normal end and the error path
// go through restore, which brings back the single-booking statement.
void TfrmTvxMainMenu::actNewBookingExecute() {
    TdtmTarvex *t = dtmTarvex;
    if (!bookingWindows().AddInmateRecord) return;
    int tab = pgctrlInmates->currentIndex();
    ui::setScreenCursor(Qt::WaitCursor);
    TarvexRefresh->stop();
    // Back to list mode and the single-booking statement, whatever happens.
    auto restore = [this, t] {
        t->RefreshDetailTablesInUse();
        t->tblTarvex->close();
        t->tblTarvex->setSql(xsQueryTarvexOriginalSQLStatement);
        t->xbInsertMode = false;
        freeProgress();
        ui::setScreenCursor(Qt::ArrowCursor);
    };
    try {
        // The add starts from the first tab. On the released tab, "IN" would select the history
        // query in place of tblTarvex, which holds the statement for the add.
        if (tab != 0) {
            SetInmatesPage(0);
            tab = 0;
        }
        t->xbViewMode = false;
        t->xbInsertMode = true;
        t->xbIsRelease = false;
        t->tblTarvex->close();
        // The set is closed before its statement changes and opened with the new one. It returns
        // the columns without a row.
        t->tblTarvex->setSql(xsQueryTarvexToAdd);
        t->tblTarvex->open();
        t->dtsTarvex->setDataSet(t->tblTarvex);
        t->xsJailDataSourceInUse = t->dtsTarvex;
        t->xsJailTableInUse = t->tblTarvex;
        SetTableTobeUse(tab, QStringLiteral("IN"));
        t->RefreshDetailTablesInUse();
        // Written before the confirmation: a refused one still leaves it.
        t->WriteTarvexTransLog(CurrentRowText(t->tblTarvex, "BOOKNO"), CurrentRowText(t->tblTarvex, "KORVID"),
                               QString(), QStringLiteral("Add Booking Record"), QStringLiteral("TARVEX"),
                               etAdd);
        bookingWindows().AddInmateRecord();
        // A release in the record view has put the list on its released tab meanwhile.
        tab = pgctrlInmates->currentIndex();
        // The list reads the stored booking, selects it and counts it.
        if (t->qryTarvex_MainGrid->isActive()) ReopenKeepPosition(t->qryTarvex_MainGrid);
        t->qryTarvex_MainGrid->locate(QStringLiteral("BOOKNO"), t->xsTvxNO);
        fraTvxSearch->UpdateResultCountDisplay(false);
        showProgress(this, QStringLiteral("Please wait. Interrupting this process may cause errors."), 5, 1);
        progressStep();
        SetTableTobeUse(tab, QStringLiteral("OUT"));
        progressStep();
        t->UpdateTabsInmatesCountCaption(tab);
        progressStep();
        restore();
    } catch (const std::exception &e) {
        // Comes before the list is filtered, so that insert mode is off and the progress window is
        // gone when the search runs and may ask its question.
        restore();
        SetInmatesPage(0);
        SetTableTobeUse(pgctrlInmates->currentIndex(), QStringLiteral("OUT"));
        warn(e, "actNewBookingExecute");
    }
}

void TfrmTvxMainMenu::actFindExecute() {
    if (xbStationLock) return;
    SetSearchBarVisible(true);
    fraTvxSearch->FocusFirstSearchField();
}

void TfrmTvxMainMenu::miChangeSortOrderClick() {
    fraInmGrid->pmSort->popup(QCursor::pos());
}

bool TfrmTvxMainMenu::eventFilter(QObject *watched, QEvent *event) {
    return TVtxMainThemeForm::eventFilter(watched, event);
}

void TfrmTvxMainMenu::miHelpClick() {
    try {
        ShowHelpContents(dtmTarvex->dbJAIL->HelpFilePath(), QStringLiteral("Ostrivo_Booking.chm"));
    } catch (const std::exception &e) {
        warn(e, "mmiTvxHelpFileClick");
    }
}

void TfrmTvxMainMenu::miAboutClick() {
    try {
        ShowAboutBox();
    } catch (const std::exception &e) {
        warn(e, "mmiAboutClick");
    }
}

void TfrmTvxMainMenu::miLegendClick() {
    TfrmJailLegend legend(this);
    // Runs until the dialog is closed; the dialog lives on the stack and is destroyed on return.
    legend.exec();
}

// Adds a hint to two known database messages and returns other texts unchanged. At most one hint
// is added, and the first match wins. An error such as "Invalid object name 'X'" gets the second
// hint, but just when the caller says that it came from the database.
QString TfrmTvxMainMenu::ApplicationExceptionText(const QString &message, bool databaseError) {
    QString m = message;
    if (!databaseError) return m;
    if (m.contains(QLatin1String("The connection cannot be used to perform this operation.")))
        m += QStringLiteral(
            "\r\nOne possibility: You forgot to set the Database property of a Data Set component.\r\n");
    else if (m.contains(QLatin1String("Invalid object name")))
        m += QStringLiteral(
            "\r\nOne possibility: The Database property of a Data Set component is incorrect,\r\n"
            "or the table specified in a Data Set component does not exist in the database.\r\n");
    return m;
}

void TfrmTvxMainMenu::ApplicationEvents1Exception(const std::exception &e) {
    ui::setScreenCursor(Qt::ArrowCursor);
    // The cast works on a pointer, so an exception of another kind gives null here instead of
    // throwing a new one.
    const bool database = dynamic_cast<const db::Error *>(&e) != nullptr;
    ui::MessageBox::warning(ApplicationExceptionText(what(e), database) +
                            QStringLiteral(" / procedure: TfrmTvxMainMenu.ApplicationEvents1Exception"));
}

// Builds the window and runs its creation. The caller gets null when the start was given up, and
// otherwise has to show the window, which sets off FormShow.
QWidget *CreateTvxMainMenu(const QStringList &args) {
    frmTvxMainMenu = new TfrmTvxMainMenu();
    // The global is set before this call, so code that runs during the creation can already reach
    // the window through it. On failure it is null again by the time the window is destroyed.
    if (!frmTvxMainMenu->FormCreate(args)) {
        delete std::exchange(frmTvxMainMenu, nullptr);
        return nullptr;
    }
    return frmTvxMainMenu;
}
