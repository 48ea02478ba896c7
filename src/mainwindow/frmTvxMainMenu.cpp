#include "frmTvxMainMenu.h"
#include "booking/dtmTarvex.h"
#include "faSavedSearches.h"
#include "faTvxSearch.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "foundation/signin/dtmAccess.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSelectFacility.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "foundation/forms/frmAbout.h"
#include "foundation/forms/frmJail_Progress.h"
#include "foundation/forms/frmSplash.h"
#include "fraInmGrid.h"
#include "frmJailLegend.h"
#include "frmTvxMainMenuList.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TabStyle.h"
#include "reports/KvxReportList.h"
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

TfrmTvxMainMenu *frmTvxMainMenu = nullptr;

namespace {

TBookingWindows &bookingWindows() {
    static TBookingWindows w;
    return w;
}

const char *const kAccessDenied = "Access is denied. User is not authorized to run Tarvex.";
const char *const kSignInCaption = "Jail Management";

QString what(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

QAction *makeAction(QObject *owner, const char *name, const QString &caption, const QKeySequence &key = {}) {
    auto *a = new QAction(caption, owner);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
}

bool levelFull(const QString &level) {
    return level.trimmed().toUpper() == QLatin1String("FA");
}

bool levelRefused(const QString &level) {
    const QString l = level.trimmed().toUpper();
    return l.isEmpty() || l == QLatin1String("XX");
}

// The progress window of the creation, shown while the facility's settings load.
void progressText(const QString &text) {
    if (!frmJail_Progress) return;
    frmJail_Progress->lblProcess->setText(text);
    QCoreApplication::processEvents();
}
void progressStep() {
    if (frmJail_Progress) frmJail_Progress->StepIt();
}
void freeProgress() {
    delete std::exchange(frmJail_Progress, nullptr);
}

} // namespace

// --- construction -----------------------------------------------------------------------------

TfrmTvxMainMenu::TfrmTvxMainMenu(QWidget *owner) : TVtxMainThemeForm(owner) {
    setObjectName(QStringLiteral("frmTvxMainMenu"));
    setWindowTitle(QStringLiteral("Tarvex Inmate List"));
    TarvexRefresh = new QTimer(this); // never fires: the handlers only switch it on and off
    TarvexRefresh->setObjectName(QStringLiteral("TarvexRefresh"));
    TarvexRefresh->setInterval(0);
    TarvexRefresh->setSingleShot(true);
    buildMenus();
    buildLayout();
    dtmTarvex->SetInmateListDisplay(this);
    // The idle update of the actions' enabled states.
    auto *idle = new QTimer(this);
    idle->setInterval(250);
    connect(idle, &QTimer::timeout, this, &TfrmTvxMainMenu::UpdateActions);
    idle->start();
    connect(dtmTarvex->qryTarvex_MainGrid, &db::DataSet::currentChanged, this, [this] { UpdateActions(); });
}

TfrmTvxMainMenu::~TfrmTvxMainMenu() {
    // Focus moves while the panels are torn down; the Find shortcut no longer follows it.
    disconnect(qApp, nullptr, this, nullptr);
    if (dtmTarvex) dtmTarvex->SetInmateListDisplay(nullptr);
    if (frmTvxMainMenu == this) frmTvxMainMenu = nullptr;
}

void TfrmTvxMainMenu::buildMenus() {
    QMenuBar *bar = menuBar();
    // No mnemonic: Alt+F is the Find action.
    mmFile = bar->addMenu(QStringLiteral("File"));
    mmFile->setObjectName(QStringLiteral("mmFile"));
    actNewBooking =
        makeAction(this, "actNewBooking", QStringLiteral("&New Booking"), QKeySequence(Qt::ALT | Qt::Key_N));
    actViewInmate =
        makeAction(this, "actViewInmate", QStringLiteral("&View/Modify"), QKeySequence(Qt::ALT | Qt::Key_V));
    actRefreshInfo = makeAction(this, "actRefreshInfo", QStringLiteral("&Refresh"));
    actLockStation = makeAction(this, "actLockStation", QStringLiteral("&Lock Station"),
                                QKeySequence(Qt::ALT | Qt::Key_L));
    actExit = makeAction(this, "actExit", QStringLiteral("E&xit"));
    actHeadCountDiscrepancy = makeAction(this, "actHeadCountDiscrepancy", QStringLiteral("Head &Count"));
    actInmateCheckIn = makeAction(this, "actInmateCheckIn", QStringLiteral("Check Inmate In"));
    actInmateCheckOut = makeAction(this, "actInmateCheckOut", QStringLiteral("Check Inmate Out"));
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
    mmFile->addAction(actInmateCheckIn);
    mmFile->addAction(actInmateCheckOut);
    mmFile->addAction(actGroupCheckIn);
    mmFile->addAction(actGroupCheckOut);
    mmFile->addAction(actHeadCountDiscrepancy);
    mmFile->addAction(actCellMaintenanceHold);
    mmFile->addAction(actGroupScheudleVisitaiton);
    mmFile->addSeparator();
    miForms = mmFile->addMenu(QStringLiteral("Forms"));
    miForms->setObjectName(QStringLiteral("miForms"));
    miForms->setEnabled(false); // the printable jail forms come with the reports
    mmFile->addAction(actLockStation);
    mmFile->addSeparator();
    mmFile->addAction(actExit);

    mmView = bar->addMenu(QStringLiteral("&View"));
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
    auto *styles = new QActionGroup(this);
    miTabsTabs = makeAction(this, "miTabsTabs", QStringLiteral("Tabs"));
    miTabsFlat = makeAction(this, "miTabsFlat", QStringLiteral("Flat"));
    miTabsButtons = makeAction(this, "miTabsButtons", QStringLiteral("Buttons"));
    for (QAction *a : {miTabsTabs, miTabsFlat, miTabsButtons}) {
        a->setCheckable(true);
        styles->addAction(a);
        miTabStyle->addAction(a);
    }
    miTabsTabs->setChecked(true);
    mmView->addAction(actCheckInOutPrintLogsEnableOrDisable);

    mhOptions = bar->addMenu(QStringLiteral("&Options"));
    mhOptions->setObjectName(QStringLiteral("mhOptions"));
    actOptions = mhOptions->menuAction();
    actOptions->setObjectName(QStringLiteral("actOptions"));
    actChangeFacility = makeAction(this, "actChangeFacility", QStringLiteral("Change Facility"));
    miArchiveInmates = makeAction(this, "miArchiveInmates", QStringLiteral("Archive Inmates"));
    miUnArchiveInmates = makeAction(this, "miUnArchiveInmates", QStringLiteral("Un-Archive Inmates"));
    mhOptions->addAction(actChangeFacility);
    mhOptions->addSeparator();
    mhOptions->addAction(miArchiveInmates);
    mhOptions->addAction(miUnArchiveInmates);
    mhOptions->addAction(actDOC);

    JailRepports1 = bar->addMenu(QStringLiteral("&Reports"));
    JailRepports1->setObjectName(QStringLiteral("JailRepports1"));
    actJailReports = JailRepports1->menuAction();
    actJailReports->setObjectName(QStringLiteral("actJailReports"));
    for (const auto &[name, caption] : {std::pair{"miCheckedOutReport", "Checked Out Report"},
                                        std::pair{"miCellHistoryRpt", "Cell History"},
                                        std::pair{"miReservedCellListing", "Reserved Cell Listing"},
                                        std::pair{"miVisitationWaitingList", "Visitation Waiting List"}}) {
        QAction *a = makeAction(this, name, QString::fromLatin1(caption));
        JailRepports1->addAction(a);
        LaterSubsystemActions << a;
    }

    IDs1 = bar->addMenu(QStringLiteral("&IDs"));
    IDs1->setObjectName(QStringLiteral("IDs1"));
    actIdentification = IDs1->menuAction();
    actIdentification->setObjectName(QStringLiteral("actIdentification"));
    miIDTagsArmBand = IDs1->addMenu(QStringLiteral("Arm Bands or Labels"));
    miIDTagsArmBand->setObjectName(QStringLiteral("miIDTagsArmBand"));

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
    LaterSubsystemActions << actHeadCountDiscrepancy << actInmateCheckIn << actInmateCheckOut
                          << actGroupCheckIn << actGroupCheckOut << actCellMaintenanceHold
                          << actGroupScheudleVisitaiton << actDOC << actCheckInOutPrintLogsEnableOrDisable
                          << miArchiveInmates << miUnArchiveInmates;
    for (QAction *a : LaterSubsystemActions)
        a->setEnabled(false);

    for (QAction *a : {actRefreshInfo, actLockStation, actFind, miChangeSortOrder})
        addAction(a);
    connect(actNewBooking, &QAction::triggered, this, &TfrmTvxMainMenu::actNewBookingExecute);
    connect(actViewInmate, &QAction::triggered, this, &TfrmTvxMainMenu::actViewInmateExecute);
    connect(actRefreshInfo, &QAction::triggered, this, &TfrmTvxMainMenu::actRefreshInfoExecute);
    connect(actChangeFacility, &QAction::triggered, this, &TfrmTvxMainMenu::actChangeFacilityExecute);
    connect(actLockStation, &QAction::triggered, this, &TfrmTvxMainMenu::actLockStationExecute);
    connect(actExit, &QAction::triggered, this, [this] { close(); });
    connect(actFind, &QAction::triggered, this, &TfrmTvxMainMenu::actFindExecute);
    connect(miChangeSortOrder, &QAction::triggered, this, &TfrmTvxMainMenu::miChangeSortOrderClick);
    connect(miHelp, &QAction::triggered, this, &TfrmTvxMainMenu::miHelpClick);
    connect(miAbout, &QAction::triggered, this, &TfrmTvxMainMenu::miAboutClick);
    connect(miLegend, &QAction::triggered, this, &TfrmTvxMainMenu::miLegendClick);
    connect(miShowHideSearchBar, &QAction::triggered, this,
            [this] { SetSearchBarVisible(!FSearchBarVisible); });
    connect(miShowHideSavedSearches, &QAction::triggered, this,
            [this] { SetSavedSearchesVisible(!FSavedSearchesVisible); });
    connect(miShowHideAdditionalDetails, &QAction::triggered, this,
            [this] { SetAdditionalDetailsVisible(!FAdditionalDetailsVisible); });
    connect(miShowHidePreviousBookings, &QAction::triggered, this,
            [this] { SetPreviousBookingsVisible(!FPreviousBookingsVisible); });
    connect(miTabsTabs, &QAction::triggered, this,
            [this] { ui::setTabStyle(pgctrlInmates, ui::TabStyle::Tabs); });
    connect(miTabsFlat, &QAction::triggered, this,
            [this] { ui::setTabStyle(pgctrlInmates, ui::TabStyle::Flat); });
    connect(miTabsButtons, &QAction::triggered, this,
            [this] { ui::setTabStyle(pgctrlInmates, ui::TabStyle::Buttons); });
}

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
    const QStringList items = {QStringLiteral("24 Hrs ( Defaul&t )"), QStringLiteral("48 Hrs"),
                               QStringLiteral("7 days"), QStringLiteral("14 days"),
                               QStringLiteral("or &All ( Limited to 1000 for released inmates )")};
    for (int i = 0; i < items.size(); ++i) {
        auto *rb = new QRadioButton(items[i], rgLastXTime);
        rb->setObjectName(QStringLiteral("rgLastXTime%1").arg(i));
        rl->addWidget(rb);
        rgLastXTimeItems << rb;
        connect(rb, &QRadioButton::clicked, this, [this] { pgctrlInmatesChange(); });
    }
    rgLastXTimeItems[0]->setChecked(true);
    cbShowArchive = new QCheckBox(QStringLiteral("Show Archived"), pnlFormTop);
    cbShowArchive->setObjectName(QStringLiteral("cbShowArchive"));
    cbShowArchUnArch = new QCheckBox(QStringLiteral("Show Archived/UnArchived"), pnlFormTop);
    cbShowArchUnArch->setObjectName(QStringLiteral("cbShowArchUnArch"));
    for (QCheckBox *box : {cbShowArchive, cbShowArchUnArch}) {
        box->hide();
        connect(box, &QCheckBox::clicked, this, [this, box] {
            // Choosing one box unchecks the other.
            QCheckBox *other = box == cbShowArchive ? cbShowArchUnArch : cbShowArchive;
            if (box->isChecked()) {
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
    const QStringList tabs = {QStringLiteral("All Inmates"), QStringLiteral("Weekenders In/Weekenders Out"),
                              QStringLiteral("Federal Inmates"), QStringLiteral("Other Jurisdictions"),
                              QStringLiteral("Released Inmates")};
    const char *tabNames[] = {"tsAllInmates", "tsWeekenders", "tsFederal", "tsOtherJurisdictions",
                              "tsReleased"};
    for (int i = 0; i < tabs.size(); ++i) {
        auto *page = new QWidget(pgctrlInmates);
        page->setObjectName(QLatin1String(tabNames[i]));
        auto *pl = new QVBoxLayout(page);
        pl->setContentsMargins(0, 0, 0, 0);
        pgctrlInmates->addTab(page, tabs[i]);
    }
    fraInmGrid = new TfraInmGrid(pgctrlInmates->widget(0), dtmTarvex->qryTarvex_MainGrid);
    fraInmGrid->OnOpenInmate = [this] {
        if (actViewInmate->isEnabled()) actViewInmate->trigger();
    };
    placeGrid(0);
    connect(pgctrlInmates, &QTabWidget::currentChanged, this, [this](int) { pgctrlInmatesChange(); });
    SplitAdditionalDetails->addWidget(pgctrlInmates);

    pnlInmateAdditionalInfo = new QWidget(SplitAdditionalDetails);
    pnlInmateAdditionalInfo->setObjectName(QStringLiteral("pnlInmateAdditionalInfo"));
    auto *al = new QVBoxLayout(pnlInmateAdditionalInfo);
    al->setContentsMargins(0, 0, 0, 0);
    SplitPreviousBookings = new QSplitter(Qt::Horizontal, pnlInmateAdditionalInfo);
    SplitPreviousBookings->setObjectName(QStringLiteral("SplitPreviousBookings"));
    using Columns = QList<TCharColumn>;
    auto panelGrid = [](QWidget *parent, const char *name, const QString &title, db::DataSet *ds,
                        const Columns &columns) {
        auto *box = new QGroupBox(title, parent);
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(2, 2, 2, 2);
        auto *grid = new QTableView(box);
        grid->setObjectName(QLatin1String(name));
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->setWordWrap(false);
        auto *model = new ui::DataSetModel(ds, grid);
        SetCharColumns(grid, model, grid->font(), columns);
        ui::linkView(grid, model);
        l->addWidget(grid);
        return std::pair{box, grid};
    };
    auto [chargesBox, charges] = panelGrid(SplitPreviousBookings, "dgrInmatesCharges",
                                           QStringLiteral("Charges"), dtmTarvex->qryInmatesCharges,
                                           Columns{{"CASENO", "Case No", 11},
                                                   {"CHARGENO", "Charge No", 11},
                                                   {"FSN", "Statute", 10},
                                                   {"FSDESC", "Description", 30},
                                                   {"BondAmount", "Bond", 10}});
    auto [prevBox, prev] = panelGrid(SplitPreviousBookings, "dgrPreviousBookingInfo",
                                     QStringLiteral("Previous Bookings"), dtmTarvex->qryPrevBookings,
                                     Columns{{"BOOKNO", "Book No", 18},
                                             {"BOOKDATE", "Book Date", 11},
                                             {"BOOKTIME", "Book Time", 10},
                                             {"RELDATE", "Release Date", 11},
                                             {"RELTIME", "Release Time", 10},
                                             {"ConfinmentDays", "Days", 6},
                                             {"FACILITY", "Facility", 20}});
    dgrInmatesCharges = charges;
    dgrPreviousBookingInfo = prev;
    SplitPreviousBookings->addWidget(chargesBox);
    SplitPreviousBookings->addWidget(prevBox);
    al->addWidget(SplitPreviousBookings);
    SplitAdditionalDetails->addWidget(pnlInmateAdditionalInfo);
    SplitAdditionalDetails->setStretchFactor(0, 3);
    SplitAdditionalDetails->setStretchFactor(1, 1);
    SplitAdditionalDetails->setSizes({420, 160}); // the list first, the panels under it
    SplitSavedSearches->addWidget(SplitAdditionalDetails);

    fraSavedSearches = new TfraSavedSearches(SplitSavedSearches);
    fraSavedSearches->setObjectName(QStringLiteral("fraSavedSearches"));
    // The space bar is Find too, except where it is typed: in the search bar and the saved
    // searches.
    auto findKeysFor = [this](QWidget *focus) {
        const bool typing =
            focus && (fraTvxSearch->isAncestorOf(focus) || fraSavedSearches->isAncestorOf(focus));
        QList<QKeySequence> keys{QKeySequence(Qt::ALT | Qt::Key_F)};
        if (!typing) keys << QKeySequence(Qt::Key_Space);
        if (actFind->shortcuts() != keys) actFind->setShortcuts(keys);
    };
    findKeysFor(QApplication::focusWidget());
    connect(qApp, &QApplication::focusChanged, this,
            [findKeysFor](QWidget *, QWidget *now) { findKeysFor(now); });
    fraSavedSearches->SetSavedSearchesSplitter(SplitSavedSearches);
    SplitSavedSearches->addWidget(fraSavedSearches);
    SplitSavedSearches->setStretchFactor(0, 1);
    SplitSavedSearches->setStretchFactor(1, 0);
    SplitSearchBar->addWidget(SplitSavedSearches);
    SplitSearchBar->setStretchFactor(0, 0);
    SplitSearchBar->setStretchFactor(1, 1);
    // Dragging a splitter shut hides its panel, as the View menu would.
    connect(SplitSearchBar, &QSplitter::splitterMoved, this, [this] {
        const bool v = SplitSearchBar->sizes().value(0) > 0;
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
    connect(SplitPreviousBookings, &QSplitter::splitterMoved, this, [this] {
        const bool v = SplitPreviousBookings->sizes().value(1) > 0;
        if (v != FPreviousBookingsVisible) SetPreviousBookingsVisible(v);
    });

    lblStationLock = new QLabel(QStringLiteral("Station Locked"), central);
    lblStationLock->setObjectName(QStringLiteral("lblStationLock"));
    lblStationLock->setAlignment(Qt::AlignCenter);
    QFont lf = lblStationLock->font();
    lf.setPointSize(lf.pointSize() * 3);
    lf.setBold(true);
    lblStationLock->setFont(lf);
    lblStationLock->hide();

    // Button bar.
    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name, const QString &text, QAction *action) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        if (action) {
            connect(b, &QPushButton::clicked, action, &QAction::trigger);
            connect(action, &QAction::changed, b, [b, action] {
                b->setEnabled(action->isEnabled());
                b->setText(action->text());
            });
            b->setEnabled(action->isEnabled());
        }
        buttons->addWidget(b);
        return b;
    };
    bbTvxAdd = button("bbTvxAdd", actNewBooking->text(), actNewBooking);
    bbTvxView = button("bbTvxView", actViewInmate->text(), actViewInmate);
    bbRefreshMainMenuInfo = button("bbRefreshMainMenuInfo", actRefreshInfo->text(), actRefreshInfo);
    btnLockGUI = button("btnLockGUI", actLockStation->text(), actLockStation);
    bbSort = button("bbSort", QStringLiteral("&Sort"), nullptr);
    bbSort->setToolTip(QStringLiteral("Sort Options (Tip: Click Column Headings For Quicker Sorting)"));
    bbSort->setMenu(fraInmGrid->pmSort);
    buttons->addStretch();
    bbEXIT = button("bbEXIT", QStringLiteral("&Exit"), nullptr);
    connect(bbEXIT, &QPushButton::clicked, this, [this] { close(); });

    main->addWidget(pnlFormTop);
    main->addWidget(SplitSearchBar, 1);
    main->addWidget(lblStationLock, 1);
    main->addLayout(buttons);

    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(statusBar());
        panel->setObjectName(QStringLiteral("stbTvxMainMenu%1").arg(i));
        statusBar()->addWidget(panel, i == 2 ? 1 : 0);
        stbTvxMainMenu << panel;
    }
}

void TfrmTvxMainMenu::placeGrid(int tab) {
    QWidget *page = pgctrlInmates->widget(tab);
    if (!page || page->layout()->indexOf(fraInmGrid) >= 0) return;
    page->layout()->addWidget(fraInmGrid);
    fraInmGrid->show();
}

// --- creation ---------------------------------------------------------------------------------

void TfrmTvxMainMenu::abandon(bool terminate) {
    if (dtmJAILCFG) dtmJAILCFG->xbUserAbort = true;
    if (terminate) ui::terminateApplication();
}

bool TfrmTvxMainMenu::FormCreate(const QStringList &args) {
    try {
        FSearchBarVisible = FSavedSearchesVisible = FPreviousBookingsVisible = FAdditionalDetailsVisible =
            true;
        FInmateReleased = false;
        FPreviousInmateTab = 0;
        FDynamicMenus.clear();

        xsQueryTarvexOriginalSQLStatement = dtmTarvex->tblTarvex->sql();
        xsQueryTarvexToAdd = QStringLiteral("SELECT TOP 1 * FROM TARVEX");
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
        if (args.isEmpty()) {
            login = dtmAccess->Login(QString::fromLatin1(kSignInCaption), true).trimmed();
        } else {
            const QString name = args.first().trimmed();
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
        if (levelRefused(dtmTarvex->xsTvxAccessLevel)) {
            ui::MessageBox::warning(QString::fromLatin1(kAccessDenied));
            abandon(false);
            return false;
        }

        // The facility.
        dtmTarvex->xsFacilityID.clear();
        dtmTarvex->xsFacilityDesc.clear();
        m_facilityCount = dtmSelectFacility->GetFacilityCount();
        if (m_facilityCount == 0) {
            ui::MessageBox::warning(QStringLiteral("No Facilities have been configured.  Please contact your "
                                                   "\r\nsupervisor.  Program will be closed."));
            ui::terminateApplication();
            return false;
        }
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
        frmJail_Progress->prgJAIL->setRange(0, 190);
        frmJail_Progress->prgJAIL->setValue(0);
        frmJail_Progress->Step = 10;
        frmJail_Progress->show();
        progressStep();
        progressText(QStringLiteral("Obtaining User Access Levels..."));
        progressStep();
        RefreshAccessLevels();
        progressText(QStringLiteral("Obtaining Inmate Population Info (This may take a few seconds)..."));

        TInmateListChoice choice;
        choice.FacilityID = dtmTarvex->xsFacilityID;
        choice.AgencyAbbrev = GetAgencyInfo(QStringLiteral("ABBREV")).trimmed();
        choice.Now = QDateTime::currentDateTime();
        ApplyInmateListQuery(*dtmTarvex->qryTarvex_MainGrid, BuildInmateListQuery(choice));
        dtmTarvex->UpdateTabsInmatesCountCaption(pgctrlInmates->currentIndex());

        dtmTarvex->xbAllowNonWeekenersInmatesCkeckInOut = dtmJAILCFG->ReadJailConfigBoolean(
            QStringLiteral("GUI"), QStringLiteral("AllowNonWeekenersInmatesCkeckInOut"), false);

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
        freeProgress();
        ui::setScreenCursor(Qt::ArrowCursor);
        if (dtmJAILCFG) dtmJAILCFG->xbUserAbort = true;
        ui::MessageBox::warning(what(e) + QStringLiteral(" / procedure: TfrmTvxMainMenu.FormCreate"));
        return false;
    }
}

void TfrmTvxMainMenu::buildLabelPrinterMenu() {
    // One item per configured label printer; printing labels comes with identification printing.
    const QList<QVariantList> rows = dtmJAILCFG->dbJail->rows(
        QStringLiteral("SELECT UniqueKey, Description FROM CfgLabelPrinters ORDER BY Description"));
    miIDTagsArmBand->clear();
    FDynamicMenus.clear();
    miIDTagsArmBand->menuAction()->setVisible(!rows.isEmpty());
    for (const QVariantList &r : rows) {
        FDynamicMenus << r.value(0).toString();
        const int index = int(FDynamicMenus.size()) - 1;
        QAction *a = miIDTagsArmBand->addAction(r.value(1).toString().trimmed());
        a->setObjectName(QStringLiteral("ArmBandPrinter%1").arg(index));
        a->setData(index);
        a->setEnabled(false);
        LaterSubsystemActions << a;
    }
}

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
        // Group visit scheduling is enabled exactly with full access; its window is not in yet.
        level("TARVEX", "SCHED_VISIT");
    } catch (const std::exception &e) {
        warn(e, "RefreshAccessLevels");
    }
}

void TfrmTvxMainMenu::warn(const std::exception &e, const char *procedure) {
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(what(e) + QStringLiteral(" / procedure: TfrmTvxMainMenu.") +
                            QLatin1String(procedure));
}

// --- showing, closing -------------------------------------------------------------------------

void TfrmTvxMainMenu::showEvent(QShowEvent *e) {
    TVtxMainThemeForm::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmTvxMainMenu::FormShow() {
    try {
        // Selecting the first tab runs the list's query; running it once more before would ask
        // an empty facility's "Match not found" question twice.
        SetAccessLevel();
        SetInmatesPage(0);
        if (dtmTarvex->qryTarvex_MainGrid->isActive()) dtmTarvex->qryTarvex_MainGrid->first();
        fraInmGrid->wwdbgrdInmates->setFocus();
        progressStep();
        RefreshMainMenuStatusBar();
        setWindowTitle(QStringLiteral("Tarvex Inmate List For Facility [ ") + dtmTarvex->xsFacilityID +
                       QStringLiteral(" - ") + dtmTarvex->xsFacilityDesc + QStringLiteral(" ]"));
        TarvexRefresh->stop();
        // The site's own reports follow the fixed entries; they print once the report engine is
        // in, and are shown greyed out until then.
        KvxTarvexVisitRpts = new TKvxReportList(this);
        KvxTarvexVisitRpts->SetReportNum(dtmTarvex->xsFacilityID.trimmed());
        KvxTarvexVisitRpts->BuildReportsMenu(*dtmJAILCFG->dbCFG, QStringLiteral("JAIL"),
                                             {QStringLiteral("JAILVISIT")}, JailRepports1, rkSingleRecord);
        for (const auto &report : KvxTarvexVisitRpts->Reports())
            report->MenuItem->setEnabled(false);
        freeProgress();
        UpdateActions();
    } catch (const std::exception &e) {
        freeProgress();
        warn(e, "FormShow");
        ui::terminateApplication();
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
    if (m_shown) RefreshMainMenuStatusBar();
}

// --- enabling rules ---------------------------------------------------------------------------

bool TfrmTvxMainMenu::selectedIsJuvenile() const {
    const db::DataSource *src = dtmTarvex->xsJailDataSourceInUse;
    const db::DataSet *ds = src ? src->dataSet() : nullptr;
    if (!ds || !ds->isActive() || ds->isEmpty()) return false;
    const db::Field *f = ds->findField(QStringLiteral("JUVENILE"));
    return f && f->asBoolean();
}

void TfrmTvxMainMenu::UpdateActions() {
    if (!dtmTarvex) return;
    const bool noJuvenileRight =
        dtmTarvex->xsTvxViewJuvenileInfoAccessLevel.trimmed().toUpper() == QLatin1String("XX");
    const bool juvenileBlocked = noJuvenileRight && selectedIsJuvenile();
    actExit->setEnabled(!xbStationLock);
    bbEXIT->setEnabled(!xbStationLock);
    actOptions->setEnabled(!xbStationLock && !juvenileBlocked);
    actIdentification->setEnabled(!xbStationLock && !juvenileBlocked);
    actJailReports->setEnabled(!xbStationLock && !noJuvenileRight);
    actRefreshInfo->setEnabled(!xbStationLock);
    actNewBooking->setEnabled(bookingWindows().AddInmateRecord && !xbStationLock &&
                              levelFull(dtmTarvex->xsTvxAccessLevel) &&
                              levelFull(dtmTarvex->xsBookInmateAccess) && !juvenileBlocked);
    const db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    actViewInmate->setEnabled(bookingWindows().ViewInmateRecord && !xbStationLock && list->isActive() &&
                              !list->isEmpty());
    actChangeFacility->setEnabled(!xbStationLock && m_facilityCount != 1);
    actFind->setEnabled(!xbStationLock);
    miHelpMenu->setEnabled(!xbStationLock);
}

// --- the list ---------------------------------------------------------------------------------

int TfrmTvxMainMenu::TimeWindowItem() const {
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

void TfrmTvxMainMenu::SelectInmateTab(int tabIndex) {
    // Selecting from code does not run the change handler.
    if (tabIndex < 0 || tabIndex >= pgctrlInmates->count()) return;
    QSignalBlocker b(pgctrlInmates);
    pgctrlInmates->setCurrentIndex(tabIndex);
    m_currentTab = tabIndex;
    placeGrid(tabIndex);
}

void TfrmTvxMainMenu::SetInmatesPage(int iTabIndex) {
    SelectInmateTab(iTabIndex);
    pgctrlInmatesChange();
    ResetSearchAfterRelease();
}

void TfrmTvxMainMenu::pgctrlInmatesChange() {
    const int tab = pgctrlInmates->currentIndex();
    if (tab != m_currentTab) {
        FPreviousInmateTab = m_currentTab;
        m_currentTab = tab;
    }
    placeGrid(tab);
    try {
        ui::WaitCursor wait;
        ResetSearchAfterRelease();
        const bool released = tab == itReleased;
        if (released) {
            // Entering the released tab shows the archive boxes unchecked.
            if (cbShowArchive->isHidden()) {
                QSignalBlocker a(cbShowArchive), b(cbShowArchUnArch);
                cbShowArchive->setChecked(false);
                cbShowArchUnArch->setChecked(false);
            }
        }
        cbShowArchive->setVisible(released);
        cbShowArchUnArch->setVisible(released);
        MainMenuFilter();
        dtmTarvex->xbAllowNonWeekenersInmatesCkeckInOut = dtmJAILCFG->ReadJailConfigBoolean(
            QStringLiteral("GUI"), QStringLiteral("AllowNonWeekenersInmatesCkeckInOut"), false);
    } catch (const std::exception &e) {
        warn(e, "pgctrlInmatesChange");
        SelectInmateTab(0);
        MainMenuFilter();
    }
}

void TfrmTvxMainMenu::SetTableTobeUse(int iActiveTab, const QString &sWhere) {
    try {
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

void TfrmTvxMainMenu::MainMenuFilter() {
    try {
        ui::WaitCursor wait;
        db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
        dtmTarvex->xsCurrentOrder = GetOrderBy(list);
        SetTableTobeUse(pgctrlInmates->currentIndex(), QStringLiteral("OUT"));
        const int tab = pgctrlInmates->currentIndex();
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
        if (tab == itReleased && !choice.ShowArchived && !choice.ShowArchUnArch)
            dtmTarvex->xsExpungementAccess =
                dtmAccess->GetAccessLevel(dtmTarvex->xsTvxUserName, QStringLiteral("JAIL"),
                                          QStringLiteral("TARVEX"), QStringLiteral("EXPUNGEMENT"));

        // The selected booking stays selected when it is still listed.
        QString key;
        if (list->isActive() && !list->isEmpty())
            if (const db::Field *f = list->findField(QStringLiteral("UNIQUEKEY"))) key = f->asString();
        list->close();
        ApplyInmateListQuery(*list, query);
        fraTvxSearch->FilterList()->ResultsLimit = query.ResultsLimit;
        fraTvxSearch->actApplyExecute();
        if (!key.isEmpty() && list->isActive() && !list->isEmpty())
            list->locate(QStringLiteral("UNIQUEKEY"), key);
        UpdateActions();
    } catch (const std::exception &e) {
        warn(e, "MainMenuFilter");
    }
}

void TfrmTvxMainMenu::ResetSearchAfterRelease() {
    if (!FInmateReleased || FPreviousInmateTab != itReleased || pgctrlInmates->currentIndex() == itReleased)
        return;
    FInmateReleased = false;
    fraTvxSearch->pcSearch->setCurrentIndex(0);
    fraTvxSearch->ClearAll();
    if (TimeWindowItem() != 0) SetTimeWindowItem(0);
}

void TfrmTvxMainMenu::fraTvxSearchSearchComplete() {
    try {
        dtmTarvex->RefreshDetailTablesInUse();
        db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
        const int item = TimeWindowItem();
        if (list->isActive() && list->isEmpty() && item != kTimeWindowAll) {
            QString caption = rgLastXTimeItems[item]->text();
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
                SetTimeWindowItem(answer == ui::Yes ? item + 1 : kTimeWindowAll);
                pgctrlInmatesChange();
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
        ReopenKeepPosition(dtmTarvex->qryTarvex_MainGrid);
        RefreshAccessLevels();
        dtmTarvex->UpdateTabsInmatesCountCaption(pgctrlInmates->currentIndex());
        UpdateActions();
    } catch (const std::exception &e) {
        warn(e, "actRefreshInfoExecute");
    }
}

void TfrmTvxMainMenu::actChangeFacilityExecute() {
    TarvexRefresh->stop();
    try {
        ui::LookupDialog *dlg = dtmJAILCFG->dlstSelectFaci();
        dtmJAILCFG->tblCFGFACI->refresh();
        if (dlg->exec() != QDialog::Accepted) return;
        const db::DataSet *faci = dtmJAILCFG->tblCFGFACI;
        dtmTarvex->xsFacilityID = faci->fieldByName(QStringLiteral("FACILITYID"))->asString().trimmed();
        dtmTarvex->xsFacilityDesc = faci->fieldByName(QStringLiteral("FACILITYDESC"))->asString().trimmed();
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

void TfrmTvxMainMenu::LockOrUnlockStation() {
    try {
        const bool locked = !xbStationLock;
        xbStationLock = locked;
        actLockStation->setText(locked ? QStringLiteral("&UnLock Station") : QStringLiteral("&Lock Station"));
        SelectInmateTab(0);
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
        if (!xbStationLock) {
            LockOrUnlockStation();
            return;
        }
        ui::WaitCursor wait;
        // A full sign-in with password; the one who signs in becomes the user only with the run right,
        // else the station stays locked under the user signed in before.
        QString level;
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
        RefreshAccessLevels();
        dtmTarvex->UpdateTabsInmatesCountCaption(pgctrlInmates->currentIndex());
        LockOrUnlockStation();
        MainMenuFilter();
        RefreshMainMenuStatusBar();
        if (dtmSpellCheck) dtmSpellCheck->InitializeSpellChecker(login, nullptr);
        fraInmGrid->wwdbgrdInmates->setFocus();
    } catch (const std::exception &e) {
        warn(e, "actLockStationExecute");
    }
}

void SetBookingWindows(TBookingWindows windows) {
    bookingWindows() = std::move(windows);
}

namespace {

// The progress window of the booking roads, owned by the main window.
void showProgress(QWidget *owner, const QString &text, int max, int step) {
    freeProgress();
    frmJail_Progress = new TfrmJail_Progress(owner);
    frmJail_Progress->lblProcess->setText(text);
    frmJail_Progress->prgJAIL->setRange(0, max);
    frmJail_Progress->prgJAIL->setValue(0);
    frmJail_Progress->Step = step;
    frmJail_Progress->show();
}

QString rowText(const db::DataSet *d, const char *field) {
    const db::Field *f = d->isActive() && !d->isEmpty() ? d->findField(QLatin1String(field)) : nullptr;
    return f ? f->asString() : QString();
}

} // namespace

void TfrmTvxMainMenu::actViewInmateExecute() {
    TdtmTarvex *t = dtmTarvex;
    if (!bookingWindows().ViewInmateRecord) return;
    const int tab = pgctrlInmates->currentIndex();
    if (t->xsTvxViewJuvenileInfoAccessLevel.trimmed().toUpper() == QLatin1String("XX") &&
        selectedIsJuvenile()) {
        ui::MessageBox::information(
            QStringLiteral("Only users with appropriate security rights can view juvenile records."));
        return;
    }
    const QString loading = QStringLiteral(
        "Please wait while loading Inmate Record. Interrupting this process may cause errors.");
    ui::setScreenCursor(Qt::WaitCursor);
    TarvexRefresh->stop();
    try {
        showProgress(this, loading, 100, 10);
        progressStep();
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
            t->xbIsRelease = true;
            ui::MessageBox::information(
                QStringLiteral("Only users with appropriate security rights can make post release changes."));
        }
        if (tab == itWeekenders)
            showProgress(this, QStringLiteral("Please wait while loading Inmate Record..."), 100, 10);
        t->xsTvxNO = rowText(list, "BOOKNO").trimmed();
        progressStep();
        t->xsInmateRecordUniqueKey = rowText(list, "UNIQUEKEY");
        const bool history = tab == itReleased;
        TKvxMSQuery *row = history ? t->qryTvxHisto : t->tblTarvex;
        row->close();
        row->setParam(QStringLiteral("BOOKNO"), t->xsTvxNO);
        row->setParam(QStringLiteral("UNIQUEKEY"), t->xsInmateRecordUniqueKey);
        row->open();
        t->dtsTarvex->setDataSet(row);
        t->xsJailDataSourceInUse = history ? t->dtsJailHistory : t->dtsTarvex;
        t->xsJailTableInUse = row;
        t->RefreshDetailTablesInUse();
        progressStep();
        // Editing takes the row's lock; a row another workstation holds opens read-only. A user who
        // may only look takes no lock.
        if (!row->isEmpty() && !t->xbViewMode) {
            try {
                row->edit();
            } catch (const EKvxDBLockError &) {
                freeProgress();
                ui::MessageBox::information(QStringLiteral(
                    "Record is locked by another user. The record will open in view only mode."));
                showProgress(this, loading, 100, 10);
                t->xbViewMode = true;
            }
        }
        progressStep();
        t->WriteTarvexTransLog(rowText(row, "BOOKNO"), rowText(row, "KORVID"), QString(),
                               QStringLiteral("View Booking Record"), QStringLiteral("TARVEX"), etView);
        bookingWindows().ViewInmateRecord();

        showProgress(this, QStringLiteral("Please wait. Interrupting this process may cause errors."), 7, 1);
        progressStep();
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
        SetTableTobeUse(tab, QStringLiteral("OUT"));
        t->tblTarvex->close();
        t->qryTvxHisto->close();
        t->RefreshDetailTablesInUse();
        freeProgress();
        warn(e, "actViewInmateExecute");
    }
}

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
        if (tab != 0) {
            SetInmatesPage(0);
            tab = 0;
        }
        t->xbViewMode = false;
        t->xbInsertMode = true;
        t->xbIsRelease = false;
        t->tblTarvex->close();
        t->tblTarvex->setSql(xsQueryTarvexToAdd);
        t->tblTarvex->open();
        t->dtsTarvex->setDataSet(t->tblTarvex);
        t->xsJailDataSourceInUse = t->dtsTarvex;
        t->xsJailTableInUse = t->tblTarvex;
        SetTableTobeUse(tab, QStringLiteral("IN"));
        t->RefreshDetailTablesInUse();
        // Written before the confirmation: a refused one still leaves it.
        t->WriteTarvexTransLog(rowText(t->tblTarvex, "BOOKNO"), rowText(t->tblTarvex, "KORVID"), QString(),
                               QStringLiteral("Add Booking Record"), QStringLiteral("TARVEX"), etAdd);
        bookingWindows().AddInmateRecord();
        t->qryTarvex_MainGrid->locate(QStringLiteral("BOOKNO"), t->xsTvxNO);
        showProgress(this, QStringLiteral("Please wait. Interrupting this process may cause errors."), 5, 1);
        progressStep();
        SetTableTobeUse(tab, QStringLiteral("OUT"));
        progressStep();
        t->UpdateTabsInmatesCountCaption(tab);
        progressStep();
        restore();
    } catch (const std::exception &e) {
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
    legend.exec();
}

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
    const bool database = dynamic_cast<const db::Error *>(&e) != nullptr;
    ui::MessageBox::warning(ApplicationExceptionText(what(e), database) +
                            QStringLiteral(" / procedure: TfrmTvxMainMenu.ApplicationEvents1Exception"));
}

QWidget *CreateTvxMainMenu(const QStringList &args) {
    frmTvxMainMenu = new TfrmTvxMainMenu();
    if (!frmTvxMainMenu->FormCreate(args)) {
        delete std::exchange(frmTvxMainMenu, nullptr);
        return nullptr;
    }
    return frmTvxMainMenu;
}
