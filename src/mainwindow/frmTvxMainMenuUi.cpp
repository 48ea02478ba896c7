// The main window's widgets: its menus, actions, panels and layouts. What they do when used is in
// frmTvxMainMenu.cpp.
#include "booking/dtmTarvex.h"
#include "foundation/config/KvxReportList.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "fraInmGrid.h"
#include "fraSavedSearches.h"
#include "fraTvxSearch.h"
#include "frmTvxMainMenu.h"
#include "platform/ui/Application.h"
#include "platform/ui/ContentColumns.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TabStyle.h"
#include "platform/ui/WholeColumns.h"
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Builds the main window's menus, panels and button bar once, in the constructor, and wires them
// to the window's handlers. buildMenus has to come before buildLayout, because the button bar
// copies text, state and clicks from the actions. Within the menus, the report submenus come
// before connectCheckInOutWindows, which finds some of them by object name. Report entries are
// tied to their reports by a handler name, which decides both whether an entry is enabled and what
// a click launches. The layout nests four splitters around one list grid that moves between the
// tabs, and a timer keeps the actions' states current.
QAction *makeAction(QObject *owner, const char *name, const QString &caption, const QKeySequence &key = {}) {
    auto *a = new QAction(caption, owner);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
}

QMenu *submenu(QMenu *parent, const char *name, const QString &caption) {
    QMenu *m = parent->addMenu(caption);
    // The object name is how other code finds the menu again; connectCheckInOutWindows looks up
    // ViewXXLog and AllInmatesLog1 this way.
    m->setObjectName(QLatin1String(name));
    return m;
}

// An entry that prints the report registered for `handler`: greyed until start-up has registered
// one.
QAction *reportEntry(QObject *owner, QMenu *parent, const char *name, const QString &caption,
                     const char *handler) {
    QAction *a = makeAction(owner, name, caption);
    parent->addAction(a);
    // The registration is looked up once, while the menu is being built, so reports have to be
    // registered before this window is created. The caller connects the click.
    a->setEnabled(KvxReportLaunchRegistered(QLatin1String(handler)));
    return a;
}

} // namespace

TfrmTvxMainMenu::TfrmTvxMainMenu(QWidget *owner) : TVtxMainThemeForm(owner) {
    setObjectName(QStringLiteral("frmTvxMainMenu"));
    setWindowTitle(QStringLiteral("Tarvex Inmate List"));
    TarvexRefresh = new QTimer(this); // never fires: the handlers only switch it on and off
    TarvexRefresh->setObjectName(QStringLiteral("TarvexRefresh"));
    TarvexRefresh->setInterval(0);
    TarvexRefresh->setSingleShot(true);
    // Menus first: the button bar made by buildLayout reads the actions created here.
    buildMenus();
    buildLayout();
    // Done after both build steps, so the data module gets a window whose widgets exist. The
    // destructor takes the pointer back.
    dtmTarvex->SetInmateListDisplay(this);
    // The idle update of the actions' enabled states.
    auto *idle = new QTimer(this);
    // Four updates a second, so a change that sends no signal of its own shows on the actions
    // within about a quarter of a second.
    idle->setInterval(250);
    connect(idle, &QTimer::timeout, this, &TfrmTvxMainMenu::UpdateActions);
    idle->start();
    // A move to another row updates the actions at once instead of waiting for the next tick, so
    // the name in "Check [ ... ] In" follows the selection.
    connect(dtmTarvex->qryTarvex_MainGrid, &db::DataSet::currentChanged, this, [this] { UpdateActions(); });
}

// Undoes what ties the window to objects that outlive it: the application's focus signal, the data
// module's display pointer and the global window pointer.
TfrmTvxMainMenu::~TfrmTvxMainMenu() {
    // Focus moves while the panels are torn down; the Find shortcut no longer follows it.
    disconnect(qApp, nullptr, this, nullptr);
    // The data module may already be gone when the window is destroyed, hence the test.
    if (dtmTarvex) dtmTarvex->SetInmateListDisplay(nullptr);
    // Cleared only when it points to this window, so that destroying another instance leaves a
    // valid pointer alone.
    if (frmTvxMainMenu == this) frmTvxMainMenu = nullptr;
}

void TfrmTvxMainMenu::buildMenus() {
    QMenuBar *bar = menuBar();
    // No mnemonic: Alt+F is the Find action.
    mmFile = bar->addMenu(QStringLiteral("File"));
    mmFile->setObjectName(QStringLiteral("mmFile"));
    // The actions are made before the menus that show them, because several are used elsewhere:
    // the check-in group goes under Options, and Refresh has a button but no menu entry here.
    actNewBooking =
        makeAction(this, "actNewBooking", QStringLiteral("&New Booking"), QKeySequence(Qt::ALT | Qt::Key_N));
    actViewInmate =
        makeAction(this, "actViewInmate", QStringLiteral("&View/Modify"), QKeySequence(Qt::ALT | Qt::Key_V));
    actRefreshInfo = makeAction(this, "actRefreshInfo", QStringLiteral("&Refresh"));
    actLockStation = makeAction(this, "actLockStation", QStringLiteral("&Lock Station"),
                                QKeySequence(Qt::ALT | Qt::Key_L));
    actExit = makeAction(this, "actExit", QStringLiteral("E&xit"));
    actHeadCountDiscrepancy = makeAction(this, "actHeadCountDiscrepancy", QStringLiteral("Head &Count"));
    // [XX] is a placeholder. UpdateCheckInOutActions replaces it with the name of the selected
    // inmate, here and in the check-out caption.
    actInmateCheckIn = makeAction(this, "actInmateCheckIn", QStringLiteral("Check [XX] In"));
    actInmateCheckOut = makeAction(this, "actInmateCheckOut", QStringLiteral("Check [XX] Out"));
    actGroupCheckIn = makeAction(this, "actGroupCheckIn", QStringLiteral("Group Check In"));
    actGroupCheckOut = makeAction(this, "actGroupCheckOut", QStringLiteral("Group Check Out"));
    actCellMaintenanceHold =
        makeAction(this, "actCellMaintenanceHold", QStringLiteral("Cell Maintenance Hold"));
    actGroupScheudleVisitaiton =
        makeAction(this, "actGroupScheudleVisitaiton", QStringLiteral("Group Scheduling for Visitations"));
    actDOC = makeAction(this, "actDOC", QStringLiteral("State DOC Statistics"));
    actCheckInOutPrintLogsEnableOrDisable =
        makeAction(this, "actCheckInOutPrintLogsEnableOrDisable", QStringLiteral("Check In / Out Logs"));
    mmFile->addAction(actNewBooking);
    mmFile->addAction(actViewInmate);
    mmFile->addSeparator();
    miForms = mmFile->addMenu(QStringLiteral("Forms"));
    miForms->setObjectName(QStringLiteral("miForms"));
    {
        QMenu *placement = submenu(miForms, "ConfinementPlacement1", QStringLiteral("Confinement Placement"));
        for (const auto &[name, caption, handler] :
             {std::tuple{"Protective1", "Protective", "Protective1Click"},
              std::tuple{"Administrative1", "Administrative", "Administrative1Click"}}) {
            QAction *a = reportEntry(this, placement, name, QLatin1String(caption), handler);
            // A structured binding cannot be captured directly before C++20, so the handler is
            // copied with an init-capture. The pointer refers to a string literal and stays valid
            // after the loop.
            connect(a, &QAction::triggered, this, [this, handler = handler] { launchReport(handler); });
        }
    }
    mmFile->addAction(actLockStation);
    mmFile->addSeparator();
    mmFile->addAction(actExit);

    // No mnemonic: Alt+V is View/Modify.
    mmView = bar->addMenu(QStringLiteral("View"));
    mmView->setObjectName(QStringLiteral("mmView"));
    actFind = makeAction(this, "actFind", QStringLiteral("&Find"), QKeySequence(Qt::ALT | Qt::Key_F));
    miChangeSortOrder =
        makeAction(this, "miChangeSortOrder", QStringLiteral("Change Sort Order"), QKeySequence(Qt::Key_F4));
    miShowHideSearchBar = makeAction(this, "miShowHideSearchBar", QStringLiteral("Hide &Search Bar"));
    miShowHideSavedSearches =
        makeAction(this, "miShowHideSavedSearches", QStringLiteral("Hide Saved Sea&rches"));
    miShowHideAdditionalDetails =
        makeAction(this, "miShowHideAdditionalDetails", QStringLiteral("Hide &Additional Details"));
    miShowHidePreviousBookings =
        makeAction(this, "miShowHidePreviousBookings", QStringLiteral("Hide &Previous Bookings"));
    mmView->addAction(actFind);
    mmView->addAction(miChangeSortOrder);
    mmView->addSeparator();
    mmView->addAction(miShowHideSearchBar);
    mmView->addAction(miShowHideSavedSearches);
    mmView->addAction(miShowHideAdditionalDetails);
    mmView->addAction(miShowHidePreviousBookings);
    miTabStyle = mmView->addMenu(QStringLiteral("Tab Style"));
    miTabStyle->setObjectName(QStringLiteral("miTabStyle"));
    // An action group is exclusive by default, so checking one style unchecks the other two.
    auto *styles = new QActionGroup(this);
    miTabsTabs = makeAction(this, "miTabsTabs", QStringLiteral("Tabs"));
    miTabsFlat = makeAction(this, "miTabsFlat", QStringLiteral("Flat"));
    miTabsButtons = makeAction(this, "miTabsButtons", QStringLiteral("Buttons"));
    for (QAction *a : {miTabsTabs, miTabsFlat, miTabsButtons}) {
        a->setCheckable(true);
        styles->addAction(a);
        miTabStyle->addAction(a);
    }
    // Marks the starting style without applying it: setChecked does not emit triggered, and the
    // tab widget does not exist until buildLayout.
    miTabsTabs->setChecked(true);

    mhOptions = bar->addMenu(QStringLiteral("&Options"));
    mhOptions->setObjectName(QStringLiteral("mhOptions"));
    // A menu's own action stands for the whole menu, so Options can be enabled or hidden through
    // actOptions like an ordinary command. Reports and IDs are handled in the same way below.
    actOptions = mhOptions->menuAction();
    actOptions->setObjectName(QStringLiteral("actOptions"));
    actChangeFacility = makeAction(this, "actChangeFacility", QStringLiteral("Change Facility"));
    // Has to come before the lines below, which add miArchiveMenu, miUnArchiveMenu and
    // actExpungement to the Options menu.
    buildArchiveMenus();
    mhOptions->addAction(actChangeFacility);
    mhOptions->addSeparator();
    mhOptions->addMenu(miArchiveMenu);
    mhOptions->addMenu(miUnArchiveMenu);
    mhOptions->addAction(actExpungement);
    mhOptions->addAction(actDOC);
    // Check-in/out and the housing tools.
    mhOptions->addSeparator();
    for (QAction *a : {actInmateCheckIn, actInmateCheckOut, actGroupCheckIn, actGroupCheckOut,
                       actCheckInOutPrintLogsEnableOrDisable, actHeadCountDiscrepancy, actCellMaintenanceHold,
                       actGroupScheudleVisitaiton})
        mhOptions->addAction(a);

    // No mnemonic: Alt+R is the Refresh button.
    JailRepports1 = bar->addMenu(QStringLiteral("Reports"));
    JailRepports1->setObjectName(QStringLiteral("JailRepports1"));
    actJailReports = JailRepports1->menuAction();
    actJailReports->setObjectName(QStringLiteral("actJailReports"));
    // Besides filling the menu, this appends two entries to LaterSubsystemActions, so it has to
    // run before that list is disabled below.
    buildReportsMenu();
    // Hangs the log menu under actCheckInOutPrintLogsEnableOrDisable and creates the submenus into
    // which connectCheckInOutWindows later puts its "View" entries.
    buildCheckInOutReportMenus();

    IDs1 = bar->addMenu(QStringLiteral("&IDs"));
    IDs1->setObjectName(QStringLiteral("IDs1"));
    actIdentification = IDs1->menuAction();
    actIdentification->setObjectName(QStringLiteral("actIdentification"));
    buildIdentificationMenu();

    miHelpMenu = bar->addMenu(QStringLiteral("&Help"));
    miHelpMenu->setObjectName(QStringLiteral("miHelpMenu"));
    miHelp = makeAction(this, "miHelp", QStringLiteral("Help"), QKeySequence(Qt::Key_F1));
    miLegend = makeAction(this, "miLegend", QStringLiteral("Legend"));
    miAbout = makeAction(this, "miAbout", QStringLiteral("About"));
    miHelpMenu->addAction(miHelp);
    miHelpMenu->addAction(miLegend);
    miHelpMenu->addAction(miAbout);

    // Their windows (record view, housing, reports, identification printing) belong to parts of
    // the program that are not in it yet: they stay visible and disabled.
    LaterSubsystemActions << actGroupCheckIn << actCellMaintenanceHold << actGroupScheudleVisitaiton << actDOC
                          << actCheckInOutPrintLogsEnableOrDisable;
    // The list already holds the visitation waiting list and the reserved cell listing from
    // buildReportsMenu, so those two are disabled here as well.
    for (QAction *a : LaterSubsystemActions)
        a->setEnabled(false);
    connectHousingWindows();
    connectVisitationWindows();
    // Takes actGroupCheckIn out of LaterSubsystemActions. Called before the list is filled, it
    // would find nothing to remove, and the action would be added again afterwards.
    connectCheckInOutWindows();

    // Qt honours an action's shortcut only through a widget that holds the action. Adding these to
    // the window itself keeps the keys of Lock Station, Find and Change Sort Order from depending
    // on their menus.
    for (QAction *a : {actRefreshInfo, actLockStation, actFind, miChangeSortOrder})
        addAction(a);
    actHeadCountDiscrepancy->setEnabled(false); // until the idle rule runs
    connect(actHeadCountDiscrepancy, &QAction::triggered, this,
            &TfrmTvxMainMenu::actHeadCountDiscrepancyExecute);
    connect(actNewBooking, &QAction::triggered, this, &TfrmTvxMainMenu::actNewBookingExecute);
    connect(actViewInmate, &QAction::triggered, this, &TfrmTvxMainMenu::actViewInmateExecute);
    connect(actRefreshInfo, &QAction::triggered, this, &TfrmTvxMainMenu::actRefreshInfoExecute);
    connect(actChangeFacility, &QAction::triggered, this, &TfrmTvxMainMenu::actChangeFacilityExecute);
    connect(actLockStation, &QAction::triggered, this, &TfrmTvxMainMenu::actLockStationExecute);
    // Goes through close(), as the Exit button does, so both ways out meet the same close
    // handling.
    connect(actExit, &QAction::triggered, this, [this] { close(); });
    connect(actFind, &QAction::triggered, this, &TfrmTvxMainMenu::actFindExecute);
    connect(actInmateCheckIn, &QAction::triggered, this, &TfrmTvxMainMenu::actInmateCheckInExecute);
    connect(actInmateCheckOut, &QAction::triggered, this, &TfrmTvxMainMenu::actInmateCheckOutExecute);
    // Connected here because group check-out is not in LaterSubsystemActions; group check-in gets
    // its connection in connectCheckInOutWindows.
    connect(actGroupCheckOut, &QAction::triggered, this, &TfrmTvxMainMenu::actGroupCheckOutExecute);
    connect(miChangeSortOrder, &QAction::triggered, this, &TfrmTvxMainMenu::miChangeSortOrderClick);
    connect(miHelp, &QAction::triggered, this, &TfrmTvxMainMenu::miHelpClick);
    connect(miAbout, &QAction::triggered, this, &TfrmTvxMainMenu::miAboutClick);
    connect(miLegend, &QAction::triggered, this, &TfrmTvxMainMenu::miLegendClick);
    // The flag is read when the entry is clicked, not when it is connected, so the toggle stays
    // right after a splitter drag has changed the visibility.
    connect(miShowHideSearchBar, &QAction::triggered, this,
            [this] { SetSearchBarVisible(!FSearchBarVisible); });
    connect(miShowHideSavedSearches, &QAction::triggered, this,
            [this] { SetSavedSearchesVisible(!FSavedSearchesVisible); });
    connect(miShowHideAdditionalDetails, &QAction::triggered, this,
            [this] { SetAdditionalDetailsVisible(!FAdditionalDetailsVisible); });
    connect(miShowHidePreviousBookings, &QAction::triggered, this,
            [this] { SetPreviousBookingsVisible(!FPreviousBookingsVisible); });
    // pgctrlInmates is not created until buildLayout. The lambda captures the window and reads the
    // member at the click, so connecting this early works.
    connect(miTabsTabs, &QAction::triggered, this,
            [this] { ui::setTabStyle(pgctrlInmates, ui::TabStyle::Tabs); });
    connect(miTabsFlat, &QAction::triggered, this,
            [this] { ui::setTabStyle(pgctrlInmates, ui::TabStyle::Flat); });
    connect(miTabsButtons, &QAction::triggered, this,
            [this] { ui::setTabStyle(pgctrlInmates, ui::TabStyle::Buttons); });
}

// Builds from the outside in: the top row, the nested splitters with list and panels, the lock
// label, the buttons and the status bar. The order matters where one part needs another, such as
// the Sort button, which takes its menu from the grid.
void TfrmTvxMainMenu::buildLayout() {
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlMain"));
    setCentralWidget(central);
    auto *main = new QVBoxLayout(central);
    main->setContentsMargins(4, 4, 4, 4);

    // Time window and archive boxes.
    pnlFormTop = new QWidget(central);
    pnlFormTop->setObjectName(QStringLiteral("pnlFormTop"));
    auto *top = new QHBoxLayout(pnlFormTop);
    top->setContentsMargins(0, 0, 0, 0);
    rgLastXTime = new QGroupBox(QStringLiteral("Display the last:"), pnlFormTop);
    rgLastXTime->setObjectName(QStringLiteral("rgLastXTime"));
    auto *rl = new QHBoxLayout(rgLastXTime);
    // The position in this list is the button's index in rgLastXTimeItems: 0 is 24 hours, 3 is 14
    // days and 4 is everything. Inserting a caption shifts the later indices.
    const QStringList items = {QStringLiteral("24 Hrs ( Defaul&t )"), QStringLiteral("48 Hrs"),
                               QStringLiteral("7 days"), QStringLiteral("14 days"),
                               QStringLiteral("or &All ( Limited to 1000 for released inmates )")};
    for (int i = 0; i < items.size(); ++i) {
        auto *rb = new QRadioButton(items[i], rgLastXTime);
        rb->setObjectName(QStringLiteral("rgLastXTime%1").arg(i));
        rl->addWidget(rb);
        rgLastXTimeItems << rb;
        // clicked answers the user and not setChecked, so selecting the default below does not run
        // pgctrlInmatesChange while the tab widget is still missing.
        connect(rb, &QRadioButton::clicked, this, [this] { pgctrlInmatesChange(); });
    }
    rgLastXTimeItems[0]->setChecked(true);
    cbShowArchive = new QCheckBox(QStringLiteral("Show Archived"), pnlFormTop);
    cbShowArchive->setObjectName(QStringLiteral("cbShowArchive"));
    cbShowArchUnArch = new QCheckBox(QStringLiteral("Show Archived/UnArchived"), pnlFormTop);
    cbShowArchUnArch->setObjectName(QStringLiteral("cbShowArchUnArch"));
    for (QCheckBox *box : {cbShowArchive, cbShowArchUnArch}) {
        // Both boxes start hidden; nothing in the layout code shows them again.
        box->hide();
        connect(box, &QCheckBox::clicked, this, [this, box] {
            // Choosing one box unchecks the other.
            QCheckBox *other = box == cbShowArchive ? cbShowArchUnArch : cbShowArchive;
            // Unchecking a box leaves the other alone, so both may be off but a click cannot leave
            // both on.
            if (box->isChecked()) {
                // Keeps the other box silent while it is unchecked, so one click leads to one
                // filter run below.
                QSignalBlocker b(other);
                other->setChecked(false);
            }
            MainMenuFilter();
        });
    }
    top->addWidget(rgLastXTime);
    top->addWidget(cbShowArchive);
    top->addWidget(cbShowArchUnArch);
    top->addStretch();

    // Search bar above, saved searches at the side, the list with its detail panels below.
    SplitSearchBar = new QSplitter(Qt::Vertical, central);
    SplitSearchBar->setObjectName(QStringLiteral("SplitSearchBar"));
    pnlLeyendAndSearch = new QWidget(SplitSearchBar);
    pnlLeyendAndSearch->setObjectName(QStringLiteral("pnlLeyendAndSearch"));
    auto *sl = new QVBoxLayout(pnlLeyendAndSearch);
    sl->setContentsMargins(0, 0, 0, 0);
    // The search works on the same data set that the grid shows, so both have to be given
    // qryTarvex_MainGrid.
    fraTvxSearch = new TfraTvxSearch(pnlLeyendAndSearch, dtmTarvex->qryTarvex_MainGrid, dtmTarvex->dbJAIL);
    fraTvxSearch->setObjectName(QStringLiteral("fraTvxSearch"));
    sl->addWidget(fraTvxSearch);
    SplitSearchBar->addWidget(pnlLeyendAndSearch);

    SplitSavedSearches = new QSplitter(Qt::Horizontal, SplitSearchBar);
    SplitSavedSearches->setObjectName(QStringLiteral("SplitSavedSearches"));
    SplitAdditionalDetails = new QSplitter(Qt::Vertical, SplitSavedSearches);
    SplitAdditionalDetails->setObjectName(QStringLiteral("SplitAdditionalDetails"));

    pgctrlInmates = new QTabWidget(SplitAdditionalDetails);
    pgctrlInmates->setObjectName(QStringLiteral("pgctrlInmates"));
    // The captions' order has to agree with the tab constants compared with currentIndex(), such
    // as itWeekenders and itReleased.
    const QStringList tabs = {QStringLiteral("All Inmates"), QStringLiteral("Weekenders In/Weekenders Out"),
                              QStringLiteral("Federal Inmates"), QStringLiteral("Other Jurisdictions"),
                              QStringLiteral("Released Inmates")};
    // Runs parallel to the captions: the loop below is bounded by the captions but also indexes
    // this array, so a new tab needs an entry in both.
    const char *tabNames[] = {"tsAllInmates", "tsWeekenders", "tsFederal", "tsOtherJurisdictions",
                              "tsReleased"};
    for (int i = 0; i < tabs.size(); ++i) {
        auto *page = new QWidget(pgctrlInmates);
        page->setObjectName(QLatin1String(tabNames[i]));
        auto *pl = new QVBoxLayout(page);
        pl->setContentsMargins(0, 0, 0, 0);
        pgctrlInmates->addTab(page, tabs[i]);
    }
    // One grid serves all five tabs. It starts on the first page, and placeGrid moves it to
    // another.
    fraInmGrid = new TfraInmGrid(pgctrlInmates->widget(0), dtmTarvex->qryTarvex_MainGrid);
    // Opening an inmate from the grid goes through the View/Modify action, so it is blocked
    // whenever that command is disabled.
    fraInmGrid->OnOpenInmate = [this] {
        if (actViewInmate->isEnabled()) actViewInmate->trigger();
    };
    placeGrid(0);
    // Connected after the pages are added, because adding the first page changes the current index
    // and would run pgctrlInmatesChange during construction.
    connect(pgctrlInmates, &QTabWidget::currentChanged, this, [this](int) { pgctrlInmatesChange(); });
    SplitAdditionalDetails->addWidget(pgctrlInmates);

    pnlInmateAdditionalInfo = new QWidget(SplitAdditionalDetails);
    pnlInmateAdditionalInfo->setObjectName(QStringLiteral("pnlInmateAdditionalInfo"));
    auto *al = new QVBoxLayout(pnlInmateAdditionalInfo);
    al->setContentsMargins(0, 0, 0, 0);
    SplitPreviousBookings = new QSplitter(Qt::Horizontal, pnlInmateAdditionalInfo);
    SplitPreviousBookings->setObjectName(QStringLiteral("SplitPreviousBookings"));
    using Columns = QList<TCharColumn>;
    // Makes one titled read-out of a data set and returns the box for the splitter together with
    // the grid. Header, delegate and model are children of the grid and are destroyed with it.
    auto panelGrid = [](QWidget *parent, const char *name, const QString &title, db::DataSet *ds,
                        const Columns &columns) {
        auto *box = new QGroupBox(title, parent);
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(2, 2, 2, 2);
        auto *grid = new QTableView(box);
        grid->setObjectName(QLatin1String(name));
        grid->setHorizontalHeader(new ui::WholeColumnsHeader(grid));
        grid->setItemDelegate(new ui::WholeColumnsDelegate(grid));
        grid->verticalHeader()->hide();
        // Rows follow the font with 6 pixels to spare: a font height of 16 gives rows of 22.
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
        grid->setWordWrap(false);
        // The model has to exist before the columns are set and the view is linked, since both
        // calls below take it.
        auto *model = new ui::DataSetModel(ds, grid);
        SetCharColumns(grid, model, grid->font(), columns);
        ui::linkView(grid, model);
        // Each inmate's rows: the columns as wide as what they show, a long description giving
        // way so that the bond amount shows beside it at 1366 x 768.
        new ui::ContentColumns(grid);
        l->addWidget(grid);
        return std::pair{box, grid};
    };
    auto [chargesBox, charges] =
        panelGrid(SplitPreviousBookings, "dgrCurrentCasesAndCharges",
                  QStringLiteral("Current Cases / Charges / Bond Info (Note: Only Cases With Charges Will Be "
                                 "Displayed)"),
                  dtmTarvex->qryInmatesCharges,
                  Columns{{"FSN", "Number", 12},
                          {"FCICCODEV", "Code", 32},
                          {"FSDESC", "Description", 200},
                          {"CASENO", "Case No", 16},
                          {"CHARGENO", "Charge No", 15},
                          {"BondAmount", "Bond Amount", 15}});
    auto [prevBox, prev] = panelGrid(SplitPreviousBookings, "dgrPreviousBookingInfo",
                                     QStringLiteral("Previous Bookings Info"), dtmTarvex->qryPrevBookings,
                                     Columns{{"BOOKDATE", "Book Date", 12},
                                             {"RELDATE", "Release Date", 12},
                                             {"InmateTimeServed", "Time Served", 12},
                                             {"RELTIME", "Release Time", 12},
                                             {"ConfinmentDays", "Days In Jail", 4}});
    dgrCurrentCasesAndCharges = charges;
    dgrPreviousBookingInfo = prev;
    buildCasesPanel(chargesBox);
    // The order of these two calls fixes the indices: charges are 0 and previous bookings 1, which
    // the stretch factors and the drag handler below rely on.
    SplitPreviousBookings->addWidget(chargesBox);
    SplitPreviousBookings->addWidget(prevBox);
    // The charges take two thirds: a description beside its number, code, case and bond at
    // 1366 x 768; the previous bookings' dates and days need less.
    SplitPreviousBookings->setStretchFactor(0, 2);
    SplitPreviousBookings->setStretchFactor(1, 1);
    al->addWidget(SplitPreviousBookings);
    SplitAdditionalDetails->addWidget(pnlInmateAdditionalInfo);
    // When the window grows, the list is favoured over the panels under it.
    SplitAdditionalDetails->setStretchFactor(0, 3);
    SplitAdditionalDetails->setStretchFactor(1, 1);
    // The list first, the panels under it with room for a few charges.
    SplitAdditionalDetails->setSizes({380, 220});
    SplitSavedSearches->addWidget(SplitAdditionalDetails);

    fraSavedSearches = new TfraSavedSearches(SplitSavedSearches);
    fraSavedSearches->setObjectName(QStringLiteral("fraSavedSearches"));
    // The space bar is Find too, except where it is typed: in the search bar and the saved
    // searches.
    auto findKeysFor = [this](QWidget *focus) {
        // Without a focus widget this is false, so the space bar then counts as Find.
        const bool typing =
            focus && (fraTvxSearch->isAncestorOf(focus) || fraSavedSearches->isAncestorOf(focus));
        // Alt+F stays in the list in both cases. With the focus in the grid the keys are Alt+F and
        // Space; in the search bar Space is left out so that it can be typed.
        QList<QKeySequence> keys{QKeySequence(Qt::ALT | Qt::Key_F)};
        if (!typing) keys << QKeySequence(Qt::Key_Space);
        // Focus moves often, so the shortcuts are replaced only when they differ: going from one
        // search field to another changes nothing, going from the grid into the search bar does.
        if (actFind->shortcuts() != keys) actFind->setShortcuts(keys);
    };
    // focusChanged reports later moves only, so the keys for the present focus are set once by
    // hand.
    findKeysFor(QApplication::focusWidget());
    // The lambda is copied because the local one ends with this method. It reads both search
    // frames, which is why the destructor cuts this connection before the panels go.
    connect(qApp, &QApplication::focusChanged, this,
            [findKeysFor](QWidget *, QWidget *now) { findKeysFor(now); });
    fraSavedSearches->SetSavedSearchesSplitter(SplitSavedSearches);
    SplitSavedSearches->addWidget(fraSavedSearches);
    // Extra width goes to the list side; the saved searches keep theirs.
    SplitSavedSearches->setStretchFactor(0, 1);
    SplitSavedSearches->setStretchFactor(1, 0);
    SplitSearchBar->addWidget(SplitSavedSearches);
    SplitSearchBar->setStretchFactor(0, 0);
    SplitSearchBar->setStretchFactor(1, 1);
    // Dragging a splitter shut hides its panel, as the View menu would.
    connect(SplitSearchBar, &QSplitter::splitterMoved, this, [this] {
        // A collapsed pane has size 0. The search bar is the first child of its splitter, while
        // the panels watched by the three handlers below are second, hence index 1 there.
        const bool v = SplitSearchBar->sizes().value(0) > 0;
        // A drag reports many moves, but the setter runs only when the state flips: shrinking from
        // 200 to 50 does nothing, and reaching 0 hides the panel once.
        if (v != FSearchBarVisible) SetSearchBarVisible(v);
    });
    connect(SplitSavedSearches, &QSplitter::splitterMoved, this, [this] {
        const bool v = SplitSavedSearches->sizes().value(1) > 0;
        if (v != FSavedSearchesVisible) SetSavedSearchesVisible(v);
    });
    connect(SplitAdditionalDetails, &QSplitter::splitterMoved, this, [this] {
        const bool v = SplitAdditionalDetails->sizes().value(1) > 0;
        if (v != FAdditionalDetailsVisible) SetAdditionalDetailsVisible(v);
    });
    // Index 1 is the previous bookings box; dragging the charges box shut does not count as hiding
    // here.
    connect(SplitPreviousBookings, &QSplitter::splitterMoved, this, [this] {
        const bool v = SplitPreviousBookings->sizes().value(1) > 0;
        if (v != FPreviousBookingsVisible) SetPreviousBookingsVisible(v);
    });

    // Hidden at first. It gets the same stretch in the main layout as the search splitter, so it
    // can fill that space when the splitter is hidden.
    lblStationLock = new QLabel(QStringLiteral("Station Locked"), central);
    lblStationLock->setObjectName(QStringLiteral("lblStationLock"));
    lblStationLock->setAlignment(Qt::AlignCenter);
    QFont lf = lblStationLock->font();
    // Three times the default size, so 9 points become 27.
    lf.setPointSize(lf.pointSize() * 3);
    lf.setBold(true);
    lblStationLock->setFont(lf);
    lblStationLock->hide();

    // Button bar.
    auto *buttons = new QHBoxLayout;
    // Makes a button that stands in for an action, or a plain one when the action is null, as for
    // Sort and Exit, which are given their behaviour by the lines after the call.
    auto button = [this, buttons](const char *name, const QString &text, QAction *action) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        if (action) {
            // The click triggers the action instead of calling a handler, so button, menu entry
            // and shortcut share one path.
            connect(b, &QPushButton::clicked, action, &QAction::trigger);
            // The button is the context object, so the connection ends when the button is
            // destroyed.
            connect(action, &QAction::changed, b, [b, action] {
                b->setEnabled(action->isEnabled());
                // changed is also emitted when just the enabled state moves, so the text is
                // compared first. After a new text the key arrangement with the action has to be
                // made again.
                if (b->text() != action->text()) {
                    b->setText(action->text());
                    ui::leaveKeyToAction(b, action);
                }
            });
            // changed tells of later changes only, so the starting state is copied here.
            b->setEnabled(action->isEnabled());
            ui::leaveKeyToAction(b, action);
        }
        buttons->addWidget(b);
        return b;
    };
    bbTvxAdd = button("bbTvxAdd", actNewBooking->text(), actNewBooking);
    bbTvxView = button("bbTvxView", actViewInmate->text(), actViewInmate);
    bbRefreshMainMenuInfo = button("bbRefreshMainMenuInfo", actRefreshInfo->text(), actRefreshInfo);
    btnLockGUI = button("btnLockGUI", actLockStation->text(), actLockStation);
    bbHeadCount = button("bbHeadCount", actHeadCountDiscrepancy->text(), actHeadCountDiscrepancy);
    bbSort = button("bbSort", QStringLiteral("&Sort"), nullptr);
    bbSort->setToolTip(QStringLiteral("Sort Options (Tip: Click Column Headings For Quicker Sorting)"));
    // Uses the grid's own sort menu, so the grid has to be created before the button bar.
    bbSort->setMenu(fraInmGrid->pmSort);
    buttons->addStretch();
    bbEXIT = button("bbEXIT", QStringLiteral("&Exit"), nullptr);
    connect(bbEXIT, &QPushButton::clicked, this, [this] { close(); });

    main->addWidget(pnlFormTop);
    // Splitter and lock label take the spare height, while the top row and the buttons keep their
    // natural size.
    main->addWidget(SplitSearchBar, 1);
    main->addWidget(lblStationLock, 1);
    main->addLayout(buttons);

    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(statusBar());
        panel->setObjectName(QStringLiteral("stbTvxMainMenu%1").arg(i));
        // The middle one of the five panels, index 2, stretches and takes the spare width.
        statusBar()->addWidget(panel, i == 2 ? 1 : 0);
        // Appended in creation order, so a panel's list index matches the number in its object
        // name.
        stbTvxMainMenu << panel;
    }
}

// Moves the shared grid to the page of the given tab. Calling it again for the same tab changes
// nothing.
void TfrmTvxMainMenu::placeGrid(int tab) {
    QWidget *page = pgctrlInmates->widget(tab);
    // widget() returns null for an index out of range, such as -1 when no tab is current.
    if (!page || page->layout()->indexOf(fraInmGrid) >= 0) return;
    page->layout()->addWidget(fraInmGrid);
    // A widget that is given a new parent becomes hidden in Qt, so it has to be shown again after
    // the move.
    fraInmGrid->show();
}

void TfrmTvxMainMenu::buildReportsMenu() {
    // Every built-in entry launches the report registered under its click handler's name (greyed
    // until one is); the flags say what the main window does around it.
    struct Entry {
        // The pointers refer to string literals, so an entry can be copied into a click handler
        // and used long after the menu was built.
        const char *name, *caption, *handler;
        // Option and flags may be left out; 0 for flags means hourglass on, no change of tab, and
        // failures handled by launchReport.
        int option = 0;
        unsigned flags = 0;
    };
    const auto add = [this](QMenu *parent, std::initializer_list<Entry> entries) {
        for (const Entry &e : entries) {
            QAction *a = reportEntry(this, parent, e.name, QLatin1String(e.caption), e.handler);
            // The entry is captured by value, because the initializer list it comes from is gone
            // once add returns.
            connect(a, &QAction::triggered, this, [this, e] { runReportEntry(e.handler, e.option, e.flags); });
        }
    };
    const QString longCaption = QStringLiteral("Long (with Cases/Charges)");
    // For entries with a click method of their own: it creates and greys them like the rest but
    // leaves the connection to the code further down.
    const auto entry = [this](QMenu *parent, const char *name, const QString &caption, const char *handler) {
        return reportEntry(this, parent, name, caption, handler);
    };

    InmateRosters1 = submenu(JailRepports1, "InmateRosters1", QStringLiteral("Inmate Rosters"));
    QMenu *byName = submenu(InmateRosters1, "ByName1", QStringLiteral("By Name"));
    QMenu *nameInactive = submenu(byName, "Inactive4", QStringLiteral("Inactive"));
    // Entries appear in the order of these calls, which is why add and entry alternate: "Short",
    // then the long report, then the date range.
    add(nameInactive, {{"InactiveShortReport1", "Short", "InactiveShortReport1Click"}});
    InactiveLongReport1 = entry(nameInactive, "InactiveLongReport1", longCaption, "InactiveLongReport1Click");
    // Both flags together mean that the report runs without an hourglass and that a failure is
    // passed on to the application's handler.
    add(nameInactive, {{"SpecifyDateTimeRangeInactiveWithPictures1", "Specify Date/Time Range (With Pictures)",
                        "SpecifyDateTimeRangeInactiveWithPictures1Click", 0, reNoHourglass | reUncaught}});
    QMenu *nameActive = submenu(byName, "Active4", QStringLiteral("Active"));
    add(nameActive, {{"ShortReport1", "Short", "ShortReport1Click"}});
    LongReport1 = entry(nameActive, "LongReport1", longCaption, "LongReport1Click");
    add(nameActive, {{"SpecifyDateTimeRangeWithPictures1", "Specify Date/Time Range (With Pictures)",
                      "SpecifyDateTimeRangeWithPictures1Click", 0, reNoHourglass | reUncaught}});
    add(byName, {{"mniChooseDate", "Roster for Specific Date", "mniChooseDateClick", 0, reNoHourglass | reUncaught}});

    QMenu *byCell = submenu(submenu(InmateRosters1, "ByCell1", QStringLiteral("By Cell")), "ByCellActive1",
                            QStringLiteral("Active"));
    // The submenu is created in the argument itself, so its place in the menu comes from the order
    // of these add calls.
    add(submenu(byCell, "WithoutPictures1", QStringLiteral("Without Pictures")),
        {{"ByAlpha1", "By Alpha", "ByAlpha1Click", 0, reFirstTabAfter},
         {"ByBed1", "By Bed", "ByBed1Click", 0, reFirstTabAfter}});
    add(submenu(byCell, "WithPictures1", QStringLiteral("With Pictures")),
        {{"byAlpha3", "By Alpha", "byAlpha3Click", 0, reFirstTabAfter},
         {"bybed3", "By Bed", "bybed3Click", 0, reFirstTabAfter}});
    QMenu *byDorm = submenu(InmateRosters1, "ByDorm1Menu", QStringLiteral("By Dorm"));
    add(submenu(byDorm, "WithCellGrouping1", QStringLiteral("With Cell Grouping")),
        {{"ByDorm1", "Active", "ByDorm1Click"},
         {"DormListwithPictures", "Active with Pictures", "DormListwithPicturesClick"},
         {"InactiveByDorm1", "Inactive", "InactiveByDorm1Click"}});
    add(submenu(byDorm, "WithoutCellGrouping1", QStringLiteral("Without Cell Grouping")),
        {{"Active6", "Active", "Active6Click"}, {"Inactive5", "Inactive", "Inactive5Click"}});
    add(submenu(InmateRosters1, "ByFacility1", QStringLiteral("By Facility")),
        {{"FacilityActive7", "Active", "FacilityActive7Click", 0, reNoHourglass},
         {"Released4", "Released", "Released4Click", 0, reNoHourglass}});

    QMenu *byBookDate = submenu(InmateRosters1, "ByBookDate1", QStringLiteral("By Book Date"));
    QMenu *bookActive = submenu(byBookDate, "BookDateActive1", QStringLiteral("Active"));
    // Switches to the first tab both before and after the report, where the inactive report below
    // does so only afterwards.
    add(bookActive, {{"Active3", "Short", "Active3Click", 0, reNoHourglass | reFirstTabBefore | reFirstTabAfter}});
    // Three actions, for active, inactive and both, share one handler name. They are therefore
    // greyed or enabled together, and the name alone cannot tell which was clicked.
    LongwithCasesCharges_Active = entry(bookActive, "LongwithCasesCharges_Active", longCaption, "LongwithCasesChargesClick");
    QMenu *bookInactive = submenu(byBookDate, "BookDateInactive1", QStringLiteral("Inactive"));
    add(bookInactive, {{"Released3", "Short", "Released3Click", 0, reNoHourglass | reFirstTabAfter}});
    LongwithCasesCharges_Inactive =
        entry(bookInactive, "LongwithCasesCharges_Inactive", longCaption, "LongwithCasesChargesClick");
    QMenu *bookBoth = submenu(byBookDate, "BookDateBoth1", QStringLiteral("Both"));
    add(bookBoth, {{"mniInmateRosterByDateBothShort", "Short", "mniInmateRosterByDateBothShortClick", 0,
                    reNoHourglass | reFirstTabAfter}});
    LongwithCasesCharges_Both = entry(bookBoth, "LongwithCasesCharges_Both", longCaption, "LongwithCasesChargesClick");
    QMenu *byRelease = submenu(InmateRosters1, "ByReleaseDate1", QStringLiteral("By Release Date"));
    ShortRpt = entry(byRelease, "ShortRpt", QStringLiteral("Short"), "ShortRptClick");
    LongRpt = entry(byRelease, "LongRpt", QStringLiteral("Long with Cases/Charges"), "LongRptClick");
    add(submenu(InmateRosters1, "ByReleaseDateGroupedbyJurisdiction1",
                QStringLiteral("By Release Date Grouped by Jurisdiction")),
        {{"ByReleaseDateGroupedbyJurisdictionShort", "Short", "ByReleaseDateGroupedbyJurisdictionShortClick"},
         {"ByReleaseDateGroupedbyJurisdictionLong", "Long with Cases/Charges",
          "ByReleaseDateGroupedbyJurisdictionLongClick"}});
    connect(InactiveLongReport1, &QAction::triggered, this, &TfrmTvxMainMenu::InactiveLongReport1Click);
    connect(LongReport1, &QAction::triggered, this, &TfrmTvxMainMenu::LongReport1Click);
    // The clicked action is handed over as an argument, which is how the shared method tells the
    // three date rosters apart.
    for (QAction *a : {LongwithCasesCharges_Active, LongwithCasesCharges_Inactive, LongwithCasesCharges_Both})
        connect(a, &QAction::triggered, this, [this, a] { LongwithCasesChargesClick(a); });
    connect(ShortRpt, &QAction::triggered, this, &TfrmTvxMainMenu::ShortRptClick);
    connect(LongRpt, &QAction::triggered, this, &TfrmTvxMainMenu::LongRptClick);

    add(JailRepports1, {{"InmateFirstAppereance1", "First Appearance", "InmateFirstAppereance1Click"},
                        {"InmatesKeepFromList1", "Inmates' Keep From List", "InmatesKeepFromList1Click"}});
    QMenu *toBeReleased = submenu(JailRepports1, "InmatesToBeReleased1", QStringLiteral("Inmates To Be Released"));
    add(submenu(toBeReleased, "BasedOnCaseEndTime1", QStringLiteral("Based on Case End Time")),
        {{"FutureInmatesToBeRelease1", "Short", "FutureInmatesToBeRelease1Click", 0, reNoHourglass},
         {"ToBeReleasedLong1", "Long (Cases + Pictures)", "ToBeReleasedLong1Click", 0, reNoHourglass}});
    add(submenu(toBeReleased, "BasedOnCaseEstimatedEndTime1", QStringLiteral("Based on Case Estimated End Time")),
        {{"Short5", "Short", "Short5Click", 0, reNoHourglass},
         {"LongCasesPictures1", "Long (Cases + Pictures)", "LongCasesPictures1Click", 0, reNoHourglass}});
    // reFirstTabBefore makes runReportEntry go to the first tab before the report is launched, so
    // the report starts with that tab selected.
    add(JailRepports1, {{"WorkersRelease1", "Work Release", "WorkersRelease1Click", 0, reFirstTabBefore},
                        {"InmateWorkers1", "Inmate Workers", "InmateWorkers1Click", 0, reFirstTabBefore},
                        {"InmatesOnHoldReport1", "On Hold", "InmatesOnHoldReport1Click"},
                        {"WarrantReport1", "Inmates with Warrants", "WarrantReport1Click", 0,
                         reNoHourglass | reFirstTabBefore | reFirstTabAfter}});
    add(submenu(JailRepports1, "HeadCount2", QStringLiteral("Head Count")),
        {{"HeadCount1", "As of Now", "HeadCount1Click", 0, reNoHourglass},
         {"HCSpecifyDate", "Specify Date", "HCSpecifyDateClick", 0, reNoHourglass}});
    QMenu *count = submenu(JailRepports1, "InmateCount1", QStringLiteral("Inmate Count"));
    add(submenu(count, "RangeofDateTime1", QStringLiteral("Range of Date/Time")),
        {{"Active1", "Active", "Active1Click", 0, reNoHourglass},
         {"Inactive1", "Inactive", "Inactive1Click", 0, reNoHourglass},
         {"BothActiveInactive1", "Both (Active/Inactive)", "BothActiveInactive1Click", 0, reNoHourglass}});
    add(submenu(count, "AsofDateTime1", QStringLiteral("As of Date/Time")),
        {{"Active2", "Active", "Active2Click", 0, reNoHourglass},
         {"Inactive2", "Inactive", "Inactive2Click", 0, reNoHourglass},
         {"BothAcctiveInactive1", "Both (Active/Inactive)", "BothAcctiveInactive1Click", 0, reNoHourglass}});
    add(JailRepports1, {{"InmateswithCaseAdjustments1", "Inmates with Case Adjustments",
                         "InmateswithCaseAdjustments1Click"}});
    // The number after the handler is the option handed to the report: 1 for weekenders, 2 for
    // straight timers, 3 for both groups together.
    add(submenu(JailRepports1, "AbsenceReports1", QStringLiteral("Absence Reports")),
        {{"Weekenders1", "Weekenders", "Weekenders1Click", 1},
         {"StraightTimers1", "Straight Timers", "StraightTimers1Click", 2},
         {"All2", "All", "All2Click", 3}});
    // The weekender rosters change no cursor and leave failures to the application.
    add(submenu(JailRepports1, "Weekenders2", QStringLiteral("Weekenders")),
        {{"ActiveWeekenders", "Active", "ActiveWeekendersClick", 0, reNoHourglass | reUncaught},
         {"InactiveWeekenders", "Inactive", "InactiveWeekendersClick", 0, reNoHourglass | reUncaught},
         {"ActiveInactiveWeekenders", "Both", "ActiveInactiveWeekendersClick", 0, reNoHourglass | reUncaught}});
    add(JailRepports1, {{"MealServiceReport1", "Meal Service Report", "MealServiceReport1Click"}});
    // The housing windows' entries (their handlers are connected with the housing and visitation
    // windows).
    for (const auto &[name, caption] : {std::pair{"miVisitationWaitingList", "Visitation Waiting List"},
                                        std::pair{"miCellHistoryRpt", "Cell History"},
                                        std::pair{"miReservedCellListing", "Reserved Cell Listing"}}) {
        QAction *a = makeAction(this, name, QString::fromLatin1(caption));
        JailRepports1->addAction(a);
        // Of the three, Cell History alone is a registered report. The strings are compared by
        // content, since equal literals need not share an address.
        if (qstrcmp(name, "miCellHistoryRpt") == 0) {
            // Greyed until start-up has registered the report.
            a->setEnabled(KvxReportLaunchRegistered(QStringLiteral("miCellHistoryRptClick")));
            // Launched directly with option 0 and no hourglass, not through runReportEntry, so
            // none of the entry flags apply to it.
            connect(a, &QAction::triggered, this, [this] { launchReport("miCellHistoryRptClick", 0, false); });
        } else {
            // Not disabled at this point: buildMenus greys the whole list after this method has
            // returned.
            LaterSubsystemActions << a;
        }
    }
    add(submenu(JailRepports1, "SpecialRequirements1", QStringLiteral("Special Requirements")),
        {{"GroupByRequirement1", "Group By Requirement", "GroupByRequirement1Click"},
         {"OrderByInmate1", "Order By Inmate", "OrderByInmate1Click"},
         {"mniSpecialRequirementsByDorm", "By Dorm", "mniSpecialRequirementsByDormClick", 0,
          reNoHourglass | reUncaught}});
    add(JailRepports1, {{"miCheckedOutReport", "Checked Out Report", "miCheckedOutReportClick", 0, reNoHourglass}});
}

// Wraps the launch of one report in what its flags ask for: a change of tab before or after, an
// hourglass or none, and failures caught or passed on. The tests are bitwise, so the flags combine
// freely.
void TfrmTvxMainMenu::runReportEntry(const char *handler, int option, unsigned flags) {
    if (flags & reFirstTabBefore) SetInmatesPage(0);
    // The destructor does the closing change of tab, so it happens on each way out: after
    // launchReport, after the early return and when a report throws.
    struct After {
        TfrmTvxMainMenu *w;
        unsigned flags;
        ~After() {
            if (flags & reFirstTabAfter) w->SetInmatesPage(0);
        }
    } after{this, flags};
    if (flags & reUncaught) {
        // These pass their failures on to the application's handler.
        RunKvxReportLaunch(QLatin1String(handler), {dtmTarvex->xsTvxUserName, dtmTarvex->xsFacilityID, option, {}});
        return;
    }
    // The flag is negative, so it is inverted here: flags 0 gives an hourglass, reNoHourglass
    // gives none.
    launchReport(handler, option, !(flags & reNoHourglass));
}

void TfrmTvxMainMenu::buildCheckInOutReportMenus() {
    // Each entry launches the report registered under its click handler's name.
    struct Entry {
        // Unlike the entries of buildReportsMenu, these have no flags and no defaults, so option
        // and hourglass must be written out.
        const char *name, *caption, *handler;
        int option;
        bool hourglass;
    };
    const auto add = [this](QMenu *parent, std::initializer_list<Entry> entries,
                            bool selectedInmate = false) {
        for (const Entry &e : entries) {
            QAction *a = reportEntry(this, parent, e.name, QLatin1String(e.caption), e.handler);
            // Entries for the selected inmate go through printInmateCheckInOutLog, which is given
            // the handler name alone; their option and hourglass values are not used on that
            // route.
            if (selectedInmate)
                connect(a, &QAction::triggered, this, [this, e] { printInmateCheckInOutLog(e.handler); });
            else
                connect(a, &QAction::triggered, this,
                        [this, e] { launchReport(e.handler, e.option, e.hourglass); });
        }
    };
    // The window owns this menu, because QAction::setMenu does not take ownership. It is reached
    // through the action, so disabling the action closes off the whole log menu.
    WeekenderLog1 = new QMenu(this);
    WeekenderLog1->setObjectName(QStringLiteral("WeekenderLog1"));
    actCheckInOutPrintLogsEnableOrDisable->setMenu(WeekenderLog1);
    // The title is a placeholder that UpdateCheckInOutActions replaces with the selected inmate's
    // name. Keep the object name: connectCheckInOutWindows finds the menu by it and would
    // otherwise leave the "View" entry without a place.
    ViewXXLog = submenu(WeekenderLog1, "ViewXXLog", QStringLiteral("[XX]"));
    add(submenu(ViewXXLog, "PrintXXLog", QStringLiteral("Print")),
        {{"AllXXPrint", "All", "AllXXPrintClick", 0, false},
         {"SpecificXXDateTimeRangeofCheckin", "Specific Date/Time Range of Check-In",
          "SpecificXXDateTimeRangeofCheckinClick", 0, false},
         {"SpecificXXDateTimeRangeofCheckOut", "Specific Date/Time Range of Check-Out",
          "SpecificXXDateTimeRangeofCheckOutClick", 0, false}},
        true);
    // Looked up by object name as well, to receive the "View" entry for all inmates above this
    // "Print" submenu.
    QMenu *allInmates = submenu(WeekenderLog1, "AllInmatesLog1", QStringLiteral("All Inmates"));
    // selectedInmate is left at false here, so these go through launchReport and do not depend on
    // a selected row.
    add(submenu(allInmates, "PrintAllInmates1", QStringLiteral("Print")),
        {{"All1", "All", "All1Click", 0, false},
         {"PrintAllInmatesLog1", "Specific Date/Time Range of Check-In", "PrintAllInmatesLog1Click", 0,
          false},
         {"SpecificDateRangeofCheckOut", "Specific Date/Time Range of Check-Out",
          "SpecificDateRangeofCheckOutClick", 0, false}});
}
