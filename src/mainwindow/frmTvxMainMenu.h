#pragma once
// The main window: its creation signs the user in, identifies the officer, checks the run right,
// lets the user choose a facility and loads the user's rights into the booking module; then it
// lists the facility's bookings in five tabs under a search bar, with saved searches, a time
// window and panels with the selected booking's charges and previous bookings.
#include "booking/BookingInterfaces.h"
#include "foundation/forms/VtxThemeForm.h"
#include <QStringList>
#include <functional>

class QAction;
class TKvxReportInfo;
class QActionGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTableView;
class QTabWidget;
class QTimer;
class TKvxReportList;
class TfraInmGrid;
class TfraSavedSearches;
class TfraTvxSearch;
namespace ui {
class GridFooter;
}

// Told when the booking chosen in the list is no longer there.
inline constexpr const char *kBookingGoneText =
    "This booking is no longer on the list: another workstation has released or moved it. The list is refreshed.";

class TfrmTvxMainMenu : public TVtxMainThemeForm, public IInmateListDisplay {
    Q_OBJECT
public:
    // Builds the window on the process-wide modules (dtmTarvex, dtmJAILCFG, dtmAccess ...).
    explicit TfrmTvxMainMenu(QWidget *owner = nullptr);
    ~TfrmTvxMainMenu() override;

    // The creation: sign-in (a login name in `args[0]` fills in the sign-in dialog), officer, run
    // right, facility, rights and the list. False when start-up is abandoned: then the abort flag
    // of dtmJAILCFG is set, or the application was told to end (no facility configured).
    bool FormCreate(const QStringList &args);
    // The first showing: the list, the first tab, the caption and the status bar.
    void FormShow();
    // The server sessions a record view's first open and a first unit of work (a booking's)
    // would start (the name index's, the record locks', the unit's), started while the officer
    // reads the list.
    void OpenSessionsAhead();

    // --- state ---------------------------------------------------------------------------------
    bool SearchBarVisible() const { return FSearchBarVisible; }
    bool SavedSearchesVisible() const { return FSavedSearchesVisible; }
    bool PreviousBookingsVisible() const { return FPreviousBookingsVisible; }
    bool AdditionalDetailsVisible() const { return FAdditionalDetailsVisible; }
    void SetSearchBarVisible(bool v);
    void SetSavedSearchesVisible(bool v);
    void SetPreviousBookingsVisible(bool v);
    void SetAdditionalDetailsVisible(bool v);
    bool InmateReleased() const { return FInmateReleased; }
    void SetInmateReleased(bool v) { FInmateReleased = v; }
    int PreviousInmateTab() const { return FPreviousInmateTab; }

    bool xbStationLock = false;
    QString xsLoginFullOfficerPerno;
    QString xsLoginFullOfficerName;
    QString xsQueryTarvexOriginalSQLStatement;
    QString xsQueryTarvexToAdd;
    QString xsAccessToSetCellInMaintenance, xsAccessToCheckInInmate, xsAccessToCheckOutInmate,
        xsAccessToDeleteCheckInOutRecords, xsAccessToScheduleVisits;

    // --- operations ----------------------------------------------------------------------------
    void RefreshAccessLevels();
    void SetAccessLevel();
    // Runs every action's enabling rule (the framework's idle update).
    void UpdateActions();
    void SetInmatesPage(int iTabIndex);
    void SetTableTobeUse(int iActiveTab, const QString &sWhere);
    void MainMenuFilter();
    void ResetSearchAfterRelease();
    void RefreshMainMenuStatusBar();
    void OpenSavedSearch(const QString &Value);
    void LockOrUnlockStation();
    void RemoveAllReleaseColumns();
    void ShowInmateReleaseTimeColumn();
    void ShowReleaseDateAndReleaseTimeColumns();
    // The cases panel under the list: the bond footer of the selected booking's charges
    // (MainMenuCases.cpp), and a previous booking opened by a double click.
    void dgrCurrentCasesAndChargesUpdateFooter();
    void dgrPreviousBookingInfoDblClick();

    // Handlers bound by name.
    void pgctrlInmatesChange();
    void fraTvxSearchSearchComplete();
    void actNewBookingExecute();
    void actViewInmateExecute();
    void actRefreshInfoExecute();
    void actChangeFacilityExecute();
    void actLockStationExecute();
    void actHeadCountDiscrepancyExecute();
    void actFindExecute();
    void miChangeSortOrderClick();
    void miHelpClick();
    void miAboutClick();
    void miLegendClick();
    // Options › Expunge Person: the selected released booking's person replaced by a placeholder.
    void actExpungementExecute();
    // Identification › Card Count, › ID Cards › For Card Printer / For Deskjet/Laser Printer, and the Arm Bands or
    // Labels item of the label printer at `index` of FDynamicMenus.
    void actCardCountExecute();
    void actPrintIDCardsWithCardPrinterExecute();
    void actHorzIDTagsExecute();
    void actArmBandExecute(int index);
    // Reports › Inmate Rosters: each prints the report registered for its handler's name.
    void InactiveLongReport1Click();
    void LongReport1Click();
    void LongwithCasesChargesClick(QAction *item); // the Active, Inactive or Both item
    void ShortRptClick();
    void LongRptClick();
    // Before a configured visit report prints: the scheduled-visit range, handed to the default
    // report with the facility; cancelling the range cancels the print.
    void VisitReportsBeforePrint(TKvxReportInfo &AReport, bool &CancelPrint);
    // Check-in and check-out of the selected inmate (frmTvxMainMenuCheckInOut.cpp).
    void actInmateCheckInExecute();
    void actInmateCheckOutExecute();
    void actGroupCheckOutExecute();
    void actGroupCheckInExecute();
    // Check In / Out Logs › [inmate] › View and › All Inmates › View.
    void actViewCheckInOutInmateLogExecute();
    void actViewAllInmatesCheckInAndOutExecute();
    // Their enabling rules and captions named after the selected inmate.
    void UpdateCheckInOutActions();
    // Whether a check-out synchronises the commissary vendor files, by the setting
    // Commissary/SynchInterfaceInmateCheckOutWhenX: 0 when property was released with it, 1 when
    // not, 2 always, anything else never.
    static bool SynchVendorsOnCheckOut(int whenX, bool propertyReleased);
    // The text of the warning for an exception no handler caught.
    static QString ApplicationExceptionText(const QString &message, bool databaseError);
    void ApplicationEvents1Exception(const std::exception &e);

    // IInmateListDisplay: what the booking module writes.
    void SetInmateTabCaption(int tabIndex, const QString &caption) override;
    void SetStatusPanelText(int panel, const QString &text) override;
    void SelectInmateTab(int tabIndex) override;
    void ShowReleasedBooking(const QString &bookNo) override;
    // The search state that finds one booking number on the ID-numbers page.
    static QString ReleasedBookingSearchState(const QString &bookNo);

    // --- components ----------------------------------------------------------------------------
    QTimer *TarvexRefresh = nullptr;
    QMenu *mmFile = nullptr, *mmView = nullptr, *mhOptions = nullptr, *JailRepports1 = nullptr,
          *IDs1 = nullptr, *miIDTagsArmBand = nullptr, *miHelpMenu = nullptr, *miForms = nullptr,
          *miTabStyle = nullptr;
    QAction *actNewBooking = nullptr, *actViewInmate = nullptr, *actRefreshInfo = nullptr,
            *actChangeFacility = nullptr, *actLockStation = nullptr, *actExit = nullptr,
            *actOptions = nullptr, *actIdentification = nullptr, *actJailReports = nullptr,
            *actFind = nullptr, *actHeadCountDiscrepancy = nullptr, *actInmateCheckIn = nullptr,
            *actInmateCheckOut = nullptr, *actGroupCheckIn = nullptr, *actGroupCheckOut = nullptr,
            *actCellMaintenanceHold = nullptr, *actGroupScheudleVisitaiton = nullptr, *actDOC = nullptr,
            *actCheckInOutPrintLogsEnableOrDisable = nullptr, *miArchiveInmates = nullptr,
            *miUnArchiveInmates = nullptr, *miChangeSortOrder = nullptr, *miShowHideSearchBar = nullptr,
            *miShowHideSavedSearches = nullptr, *miShowHideAdditionalDetails = nullptr,
            *miShowHidePreviousBookings = nullptr, *miHelp = nullptr, *miAbout = nullptr, *miLegend = nullptr,
            *miTabsTabs = nullptr, *miTabsFlat = nullptr, *miTabsButtons = nullptr;
    QAction *actViewCheckInOutInmateLog = nullptr, *actViewAllInmatesCheckInAndOut = nullptr;
    QMenu *InmateRosters1 = nullptr;
    QAction *InactiveLongReport1 = nullptr, *LongReport1 = nullptr, *LongwithCasesCharges_Active = nullptr,
            *LongwithCasesCharges_Inactive = nullptr, *LongwithCasesCharges_Both = nullptr, *ShortRpt = nullptr,
            *LongRpt = nullptr;
    QMenu *WeekenderLog1 = nullptr, *ViewXXLog = nullptr; // Check In / Out Logs and its per-inmate submenu
    QMenu *miArchiveMenu = nullptr, *miUnArchiveMenu = nullptr;
    QAction *acAddCurrentSelection = nullptr, *acDateRangeByBookDate = nullptr, *acDateRangeByReleaseDate = nullptr,
            *acUnArchiveCurrentSelection = nullptr, *acUnArchiveDateRangeByBookDate = nullptr,
            *acUnArchiveDateRangeByReleaseDate = nullptr, *actExpungement = nullptr;
    QMenu *miIDCards = nullptr;
    QAction *actCardCount = nullptr, *actPrintIDCardsWithCardPrinter = nullptr, *actHorzIDTags = nullptr;
    QList<QAction *> LaterSubsystemActions; // present, disabled until their windows exist
    QStringList FDynamicMenus;              // label printers: UniqueKey per "ArmBandPrinter<n>" item

    QWidget *pnlFormTop = nullptr, *pnlLeyendAndSearch = nullptr, *pnlInmateAdditionalInfo = nullptr;
    QGroupBox *rgLastXTime = nullptr;
    QList<QRadioButton *> rgLastXTimeItems;
    QCheckBox *cbShowArchive = nullptr, *cbShowArchUnArch = nullptr;
    QSplitter *SplitSearchBar = nullptr, *SplitSavedSearches = nullptr, *SplitAdditionalDetails = nullptr,
              *SplitPreviousBookings = nullptr;
    QTabWidget *pgctrlInmates = nullptr;
    TfraInmGrid *fraInmGrid = nullptr;
    TKvxReportList *KvxTarvexVisitRpts = nullptr; // the site's reports in the Reports menu
    TfraTvxSearch *fraTvxSearch = nullptr;
    TfraSavedSearches *fraSavedSearches = nullptr;
    QTableView *dgrCurrentCasesAndCharges = nullptr, *dgrPreviousBookingInfo = nullptr;
    ui::GridFooter *dgrCurrentCasesAndChargesFooter = nullptr;
    QLabel *lblStationLock = nullptr;
    QPushButton *bbTvxAdd = nullptr, *bbTvxView = nullptr, *bbRefreshMainMenuInfo = nullptr,
                *btnLockGUI = nullptr, *bbSort = nullptr, *bbEXIT = nullptr, *bbHeadCount = nullptr;
    QList<QLabel *> stbTvxMainMenu; // the five status panels

    int TimeWindowItem() const;
    void SetTimeWindowItem(int item); // without re-querying

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The widgets, menus and actions (frmTvxMainMenuUi.cpp); the rest is behaviour.
    void buildMenus();
    // The Reports menu's built-in entries, in the menu's order.
    void buildReportsMenu();
    // Check In / Out Logs › Print entries.
    void buildCheckInOutReportMenus();
    // The hints, fonts, footer and double click of the two grids under the list (MainMenuCases.cpp).
    void buildCasesPanel(QWidget *chargesBox);
    // Launch pattern of the report entries: the registered report gets the user and facility;
    // a failure shows its message and the handler's name.
    void launchReport(const char *handler, int option = 0, bool hourglass = true);
    // What the window does around a report entry: no hourglass (the entry sets it after its
    // prompt), the list's first tab before or after it, failures left to the application.
    enum ReportEntryFlag : unsigned { reNoHourglass = 1, reFirstTabBefore = 2, reFirstTabAfter = 4, reUncaught = 8 };
    void runReportEntry(const char *handler, int option, unsigned flags);
    // The check-in/out log of the selected inmate (option 1 when the released tab shows); a failure
    // is logged as an error row first.
    void printInmateCheckInOutLog(const char *handler);
    void buildLayout();
    void placeGrid(int tab);
    // Selects the tab without running its change handler (the list stays as it is).
    void showInmateTab(int tabIndex);
    void buildLabelPrinterMenu();
    // Archive, Un-Archive and Expunge Person (MainMenuArchive.cpp).
    void buildArchiveMenus();
    // Identification: card count, ID cards and arm bands (MainMenuIdentification.cpp).
    void buildIdentificationMenu();
    void updateIdentificationActions();
    void updateArchiveActions();
    void archiveCurrentSelection(bool archive);
    void archiveDateRange(int command); // archive by book / release date, un-archive by book / release date
    // The housing entries (MainMenuHousing.cpp): their handlers and enabling rules.
    void connectHousingWindows();
    // The group check-in and the check-in/out log entries (frmTvxMainMenuCheckInOut.cpp).
    void connectCheckInOutWindows();
    void updateHousingActions();
    // Group visit scheduling and the waiting list (MainMenuVisitation.cpp).
    void connectVisitationWindows();
    void updateVisitationActions();
    void actGroupScheudleVisitaitonExecute();
    void actCellMaintenanceHoldExecute();
    void miReservedCellListingClick();
    void setPanelVisible(bool &flag, bool v, QAction *item, const QString &hide, const QString &show,
                         QSplitter *splitter, int index);
    bool selectedIsJuvenile() const;
    // A juvenile selected by a user without the juvenile right: told so, true.
    bool juvenileRefused();
    // Puts the booking row in edit; a row locked elsewhere opens view-only after telling so.
    void editOrViewOnly(db::DataSet *row);
    void warn(const std::exception &e, const char *procedure);
    void abandon(bool terminate);

    bool FSearchBarVisible = true, FSavedSearchesVisible = true, FPreviousBookingsVisible = true,
         FAdditionalDetailsVisible = true;
    bool FInmateReleased = false;
    int FPreviousInmateTab = 0;
    int m_currentTab = 0;
    int m_listTab = -1; // the tab whose bookings the list's statement selects
    bool m_shown = false;
    int m_facilityCount = 0;
};

extern TfrmTvxMainMenu *frmTvxMainMenu;

// The windows the booking actions open belong to higher parts of the program; start-up registers
// them. An action whose window is not registered stays greyed.
struct TBookingWindows {
    // Shows the booking the booking module holds (record view); answers its modal result.
    std::function<int()> ViewInmateRecord;
    // The new-booking road: confirms, numbers and appends the booking, opens the record view.
    std::function<void()> AddInmateRecord;
};
void SetBookingWindows(TBookingWindows windows);
// The head count window of the housing library (answers its modal result); registered at start-up.
void SetHeadCountWindow(std::function<int()> view);

// Start-up's step 20: creates the main window into frmTvxMainMenu with the program's arguments
// (without the program name) and runs its creation; nullptr (and the window freed) when start-up
// is abandoned.
QWidget *CreateTvxMainMenu(const QStringList &args);
