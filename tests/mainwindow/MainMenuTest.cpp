// The main window through the program's start-up on a test site, on each backend: the sign-in
// paths of its creation, the tabs with their captions and rows, the time window and archive
// boxes, row colours and the selection across a re-query.
#include "Accelerators.h"
#include "GridFit.h"
#include "ListedBookings.h"
#include "QtPrint.h"
#include "SiteBuilder.h"
#include "SiteFixture.h"
#include "app/Startup.h"
#include "booking/dtmJailMNI.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/KvxReportList.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "foundation/signin/dtmAccess.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "mainwindow/InmateListQuery.h"
#include "mainwindow/fraInmGrid.h"
#include "mainwindow/fraSavedSearches.h"
#include "mainwindow/fraTvxSearch.h"
#include "mainwindow/frmTvxMainMenu.h"
#include "platform/db/DataSet.h"
#include "platform/db/Formats.h"
#include "platform/db/RecordLocks.h"
#include "platform/db/UnitOfWork.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/GridFooter.h"
#include "reports/dmFirstAppearanceRpt.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using tvxtest::kPassword;
using tvxtest::kUser;
using tvxtest::signInStep;
// The opening words of the box that an empty list raises. Tests match it with expectContaining,
// because the rest of the text names the current time window and so differs from one window to the
// next.
const QString kNoMatch = QStringLiteral("Match not found for the search criteria.");

// Runs the real start-up and then works the main window as a user would, through clicks and keys.
// The program is reached through its globals, such as frmTvxMainMenu and dtmTarvex, while rows are
// added and audit rows read over a connection of the fixture's own.
class MainMenuTest : public tvxtest::SiteFixture {
protected:
    // The base set-up has to come first, since the user and the JAIL connection are both made on
    // its site. No facility or booking is added here: the number of facilities decides how
    // start-up goes, so each test adds its own before start().
    void SetUp() override {
        SiteFixture::SetUp();
        addUser(kUser, true);
        jail = site->open(QStringLiteral("JAIL"));
    }
    // Takes things down in the reverse order of their making: the program first, then the
    // fixture's connection, then the site under both. startup is still null if a test ended before
    // it reached start(), hence the check.
    void TearDown() override {
        if (startup) startup->FreeAll();
        startup.reset();
        SetProgramArguments({});
        RegisterMainWindow(nullptr);
        // Arguments, main window and this flag belong to the process and not to the test. Left
        // set, the flag would make the next test's message loop end at once, as the test without a
        // facility shows.
        ui::resetApplicationTerminated();
        jail.reset();
        SiteFixture::TearDown();
    }

    // Adds one configured facility. The row's key is built from its code, so MAIN gets FACIMAIN
    // and different codes get different keys. With no facility start-up ends the program, with one
    // it asks nothing, with two it opens the choice dialog.
    void addFacility(const char *id, const char *desc) {
        jail->execute(QStringLiteral("INSERT INTO CFGFACI (FACILITYID, FACILITYDESC, UNIQUEKEY) VALUES (:I, "
                                     ":D, :K)"),
                      {{QStringLiteral("I"), QLatin1String(id)},
                       {QStringLiteral("D"), QLatin1String(desc)},
                       {QStringLiteral("K"), QStringLiteral("FACI%1").arg(QLatin1String(id))}});
    }
    // Runs start-up and returns its outcome. The arguments are set before the start-up object is
    // made. Dialogs and boxes come up while Start() runs, so a test must script them before this
    // call. The object is kept in the member so that the program stays up after the return.
    TProgramStartup::Outcome start(const QStringList &args = {}) {
        SetProgramArguments(args);
        startup = std::make_unique<TProgramStartup>();
        return startup->Start();
    }
    // Counts the log rows whose NOTE2 is exactly the given text, over the whole table. A test that
    // expects 1 therefore also shows that the row was not written twice.
    int auditRows(const QString &action) {
        return jail
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = :A"),
                     {{QStringLiteral("A"), action}})
            .toInt();
    }

    // Current bookings of MAIN (and one of EAST) and released ones, booked or released hours ago.
    void addBookings() {
        // The ages below are counted back from the real clock, because these tests give the
        // program no time of their own. One reading serves all rows, so their distances from each
        // other are exact.
        const QDateTime now = QDateTime::currentDateTime();
        // hours is the age of the booking. out set to 1 also writes CHECKEDIN as 0, so the two
        // columns cannot disagree, and a null juris is stored as SQL null rather than as an empty
        // text.
        struct B {
            const char *no, *faci, *last, *first, *sex;
            int hours, out, weekender, federal, other, hold;
            const char *juris;
        };
        // Each row carries one trait to tell the tabs apart: B1 is on hold, B2 is a weekender who
        // is checked out, B3 is federal, B4 belongs to another jurisdiction, and B5 sits in EAST
        // to show that the facility filter works. B3 is 120 hours old, so it falls outside both
        // the 24-hour and the 48-hour window.
        const B current[] = {
            {"B1", "MAIN", "ADAMS", "ANN", "F", 2, 0, 0, 0, 0, 1, nullptr},
            {"B2", "MAIN", "BAKER", "BOB", "M", 3, 1, 1, 0, 0, 0, nullptr},
            {"B3", "MAIN", "CRUZ", "CARL", "M", 120, 0, 0, 1, 0, 0, nullptr},
            {"B4", "MAIN", "DIAZ", "DAN", "M", 1, 0, 0, 0, 1, 0, "XCO"},
            {"B5", "EAST", "EVANS", "ED", "M", 1, 0, 0, 0, 0, 0, nullptr},
        };
        for (const B &b : current) {
            // The moment is stored three ways: BOOKDATE holds the day at midnight, BOOKTIME the
            // time of day on 1899-12-30, which is day zero of OLE dates, and BOOKTIMESTAMP both
            // together. All three come from this one value so that they agree.
            const QDateTime at = now.addSecs(-3600LL * b.hours);
            jail->execute(
                QStringLiteral(
                    "INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, SEX, ADULT, FACICODE, "
                    "BOOKDATE, BOOKTIME, BOOKTIMESTAMP, NAMERELEAS, CHECKEDIN, WEEKENER, FEDERAL, "
                    "OTHERCOUNTY, "
                    "HOLD, JURISDICTIONCODE) VALUES (:NO, :KEY, :MNI, :L, :F, :S, 1, :FACI, :BD, :BT, :TS, "
                    ":OUT, :IN, :WK, :FED, :OTH, :HOLD, :JUR)"),
                {{QStringLiteral("NO"), QLatin1String(b.no)},
                 {QStringLiteral("KEY"), QStringLiteral("K%1").arg(QLatin1String(b.no))},
                 {QStringLiteral("MNI"), QStringLiteral("M%1").arg(QLatin1String(b.no))},
                 {QStringLiteral("L"), QLatin1String(b.last)},
                 {QStringLiteral("F"), QLatin1String(b.first)},
                 {QStringLiteral("S"), QLatin1String(b.sex)},
                 {QStringLiteral("FACI"), QLatin1String(b.faci)},
                 {QStringLiteral("BD"), QDateTime(at.date(), QTime(0, 0))},
                 {QStringLiteral("BT"), QDateTime(QDate(1899, 12, 30), at.time())},
                 {QStringLiteral("TS"), at},
                 {QStringLiteral("OUT"), b.out},
                 {QStringLiteral("IN"), b.out ? 0 : 1},
                 {QStringLiteral("WK"), b.weekender},
                 {QStringLiteral("FED"), b.federal},
                 {QStringLiteral("OTH"), b.other},
                 {QStringLiteral("HOLD"), b.hold},
                 {QStringLiteral("JUR"), b.juris ? QVariant(QString::fromLatin1(b.juris)) : QVariant()}});
        }
        // Here hours counts from the release and not from the booking; the booking date is derived
        // from it further down.
        struct H {
            const char *no, *last;
            int hours, archived;
        };
        // H1 is recent and unarchived, H2 recent but archived, and H3 was released 240 hours, or
        // ten days, ago. In the default 24-hour window with both archive boxes clear only H1 is
        // left.
        const H released[] = {{"H1", "FOX", 2, 0}, {"H2", "GRAY", 3, 1}, {"H3", "HILL", 240, 0}};
        for (const H &h : released) {
            // The booking day is set 20 days before the release day, so H1 and H2 were booked
            // about 20 days ago and H3 about 30. The booking-date rosters rely on this gap to
            // separate H3 from the other two.
            const QDateTime rel = now.addSecs(-3600LL * h.hours);
            jail->execute(QStringLiteral(
                              "INSERT INTO TVXHISTO (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, SEX, ADULT, "
                              "FACICODE, BOOKDATE, NAMERELEAS, CHECKEDIN, RELDATE, RELTIME, ARCHIVED) VALUES "
                              "(:NO, :KEY, :MNI, :L, 'X', 'M', 1, 'MAIN', :BD, 1, 0, :RD, :RT, :AR)"),
                          {{QStringLiteral("NO"), QLatin1String(h.no)},
                           {QStringLiteral("KEY"), QStringLiteral("K%1").arg(QLatin1String(h.no))},
                           {QStringLiteral("MNI"), QStringLiteral("M%1").arg(QLatin1String(h.no))},
                           {QStringLiteral("L"), QLatin1String(h.last)},
                           {QStringLiteral("BD"), QDateTime(rel.date().addDays(-20), QTime(0, 0))},
                           {QStringLiteral("RD"), QDateTime(rel.date(), QTime(0, 0))},
                           {QStringLiteral("RT"), QDateTime(QDate(1899, 12, 30), rel.time())},
                           {QStringLiteral("AR"), h.archived}});
        }
    }

    // Signs in and picks the facility of that row (listed by code) in the facility choice.
    void startWithFacilityRow(int row) {
        // The steps are queued before start(), which blocks in each dialog until the driver has
        // answered it. The sign-in dialog comes first and the facility choice second; verify()
        // afterwards checks that the script was used up.
        ui::ModalDriver driver;
        driver.then("frmLoginDialog", signInStep());
        driver.then("wwLkpSelectFaci", [row](ui::ModalWindow &w) {
            auto *grid = w.find<QTableView>("grdLookup");
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(row, 0)).center());
            w.click("btnOK");
        });
        // A fatal assertion returns only from the helper it stands in. Callers therefore wrap this
        // method in ASSERT_NO_FATAL_FAILURE, or they would go on to use a main window that does
        // not exist.
        ASSERT_EQ(start(), TProgramStartup::Outcome::Ready);
        driver.verify();
        ASSERT_NE(frmTvxMainMenu, nullptr);
    }
    // Signed in on the only facility, which has no bookings (looking further back is declined).
    void startOnEmptyJail() {
        // The caller must have added exactly one facility, since no step for a facility choice is
        // scripted here. The empty list raises the no-match box during start-up, and No leaves the
        // time window as it is.
        ui::ScriptedResponder boxes;
        boxes.expectContaining(kNoMatch, ui::No);
        ui::ModalDriver driver;
        driver.then("frmLoginDialog", signInStep());
        ASSERT_EQ(start(), TProgramStartup::Outcome::Ready);
        driver.verify();
        boxes.verify();
        ASSERT_NE(frmTvxMainMenu, nullptr);
    }
    // Signed in on MAIN (of EAST and MAIN) with the bookings above.
    void startOnFixture() {
        // The rows go in before start-up so that the first list already shows them. B1, B2 and B4
        // fall within the last 24 hours, so no no-match box comes up and none has to be scripted.
        // Facilities are listed by code: EAST is row 0 and MAIN row 1.
        addFacility("MAIN", "Main Jail");
        addFacility("EAST", "East Annex");
        addBookings();
        startWithFacilityRow(1);
    }

    // The booking numbers listed, in the list's order.
    static QStringList listedInOrder() { return tvxtest::listedBookNos(); }
    // The same sorted (the grid's sort order is the user's).
    static QStringList listed() {
        // Sorting makes the comparison independent of the order on screen. A test that needs a
        // row's position has to use listedInOrder() or rowOf() instead.
        QStringList out = listedInOrder();
        out.sort();
        return out;
    }
    // Gives the row in the list's present order, or -1 when the booking is not listed. A sort or a
    // re-query can move the booking, so the row is looked up again for each use.
    static int rowOf(const char *bookNo) { return int(listedInOrder().indexOf(QLatin1String(bookNo))); }
    // Clicks the booking's row in the list, as an officer selects it.
    static void clickRow(const char *bookNo) {
        // visualRect() answers in viewport coordinates, so the click goes to the viewport and not
        // to the grid itself. The booking must be listed and scrolled into view for the click to
        // land on it.
        QTableView *grid = frmTvxMainMenu->fraInmGrid->wwdbgrdInmates;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(rowOf(bookNo), 0)).center());
    }
    // Clicks the tab bar instead of setting the index, so that the window reacts as it does to a
    // user. The tabs are 0 all, 1 weekenders, 2 federal, 3 other jurisdictions and 4 released. A
    // tab that comes up empty raises the no-match box, which the test must have scripted.
    static void showTab(int tab) {
        QTabWidget *tabs = frmTvxMainMenu->pgctrlInmates;
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tab).center());
        ASSERT_EQ(tabs->currentIndex(), tab);
    }
    // The buttons are found by object name, so item 0 is rgLastXTime0. Item 0 stands for the last
    // 24 hours and item 4 for all records; clicking one runs the list's query again.
    static void chooseTimeWindow(int item) {
        QRadioButton *rb =
            frmTvxMainMenu->findChild<QRadioButton *>(QStringLiteral("rgLastXTime%1").arg(item));
        ASSERT_NE(rb, nullptr);
        QTest::mouseClick(rb, Qt::LeftButton);
    }
    // Reads the column captions from the model, in the model's order. They differ between the
    // released tab and the others, so tests call this again after a change of tab.
    static QStringList gridTitles() {
        QStringList out;
        const ui::DataSetModel *m = frmTvxMainMenu->fraInmGrid->Model();
        for (int c = 0; c < m->columnCount(); ++c)
            out << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return out;
    }

    // Separate from the connections the program opens for itself. Rows written here reach the
    // window only when it queries again.
    std::unique_ptr<db::Connection> jail;
    // Owns the running program. It is a member so that the main window outlives start() and
    // TearDown can free it.
    std::unique_ptr<TProgramStartup> startup;
};

} // namespace

// Start-up answers Ready here although no main window was made, since the user did not cancel
// anything. What ends the program is the terminated flag: with it set, runMessageLoop() returns 0
// without waiting for events.
TEST_P(MainMenuTest, WithNoFacilityConfiguredTheProgramEndsWithoutTheAbortFlag) {
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Warning,
                 QStringLiteral("No Facilities have been configured.  Please contact your "
                                "\r\nsupervisor.  Program will be closed."));
    ui::ModalDriver driver;
    driver.then("frmLoginDialog", signInStep());
    EXPECT_EQ(start(), TProgramStartup::Outcome::Ready);
    driver.verify();
    boxes.verify();
    EXPECT_EQ(MainWindow(), nullptr);
    EXPECT_FALSE(StartupUserAbort());
    EXPECT_TRUE(ui::applicationTerminated()) << "the message loop ends at once";
    EXPECT_EQ(ui::runMessageLoop(), 0);
}

// With a single facility the driver needs only the sign-in step; a facility choice would leave an
// unexpected dialog. The window is then checked for what start-up handed over: officer, user,
// facility, rights and audit row.
TEST_P(MainMenuTest, WithOneFacilityNoChoiceIsAskedAndTheWindowShowsTheOfficer) {
    addFacility("MAIN", "Main Jail");
    ui::ScriptedResponder boxes;
    boxes.expectContaining(kNoMatch, ui::No); // an empty jail: looking further back is declined
    ui::ModalDriver driver;
    driver.then("frmLoginDialog", signInStep());
    ASSERT_EQ(start(), TProgramStartup::Outcome::Ready);
    driver.verify();
    boxes.verify();
    ASSERT_EQ(MainWindow(), frmTvxMainMenu);
    TfrmTvxMainMenu *w = frmTvxMainMenu;
    EXPECT_EQ(w->windowTitle(), "Tarvex Inmate List For Facility [ MAIN - Main Jail ]");
    EXPECT_EQ(w->xsLoginFullOfficerPerno, "0100");
    // Two checks on the name, because either an empty text or this fallback text would mean that
    // the officer's full name was not found.
    EXPECT_NE(w->xsLoginFullOfficerName, "No Officer PerNo/Unable to get FullName");
    EXPECT_FALSE(w->xsLoginFullOfficerName.isEmpty());
    EXPECT_EQ(dtmTarvex->xsTvxUserName, kUser);
    EXPECT_EQ(dtmTarvex->xsFacilityID, "MAIN");
    EXPECT_EQ(dtmTarvex->xsBookInmateAccess, "FA") << "the rights are loaded";
    EXPECT_EQ(w->stbTvxMainMenu[0]->text(), "Username: JDOE");
    EXPECT_EQ(w->stbTvxMainMenu[1]->text(), "Access: FA");
    EXPECT_EQ(w->stbTvxMainMenu[4]->text(), "Inmates In Jail [ 0 ]");
    EXPECT_FALSE(w->actChangeFacility->isEnabled()) << "one facility: nothing to change to";
    EXPECT_TRUE(w->actRefreshInfo->isEnabled());
    EXPECT_TRUE(w->actNewBooking->isEnabled()) << "full rights on an unlocked station";
    EXPECT_TRUE(w->actNewBooking->isVisible());
    EXPECT_EQ(auditRows(QStringLiteral("Log in Tarvex")), 1);
    EXPECT_FALSE(w->miIDTagsArmBand->menuAction()->isVisible()) << "no label printer is configured";

    // Shortly after the window stands, the sessions of a first record view and of a first unit of
    // work (a booking's) are open: its name-index read, its record lock and the unit start none.
    EXPECT_FALSE(dtmJailMNI->dbMNI->isOpen()) << "not while the window is being shown";
    ASSERT_TRUE(QTest::qWaitFor([] { return dtmJailMNI->dbMNI->isOpen(); }, 5000));
    // The count of opened links is taken once the name-index connection is up. It is compared
    // again at the end of the test, so any session opened by the work in between shows up as a
    // difference.
    const qint64 before = db::activity().linksOpened;
    // Nobody has this number, so the answer is false; the call is made for the read of the name
    // index that it causes.
    EXPECT_FALSE(dtmJailMNI->GetUniversalPrecautionsStatus(QStringLiteral("NOBODY")));
    db::LockHolder me;
    me.userName = kUser;
    // Takes and gives back a lock on a made-up name, which uses the locking path without touching
    // any booking. Without the release the lock would outlast its use here.
    EXPECT_TRUE(db::tryRecordLock(*dtmTarvex->dbJAIL, QStringLiteral("opened ahead"), me, nullptr));
    db::releaseRecordLock(*dtmTarvex->dbJAIL, QStringLiteral("opened ahead"));
    if (GetParam() == db::Backend::PostgreSQL) {
        // The unit spans the JAIL and the name-index connections together, as a booking's does.
        // Reading inside it and committing shows that beginning and ending such a unit opens no
        // further link.
        db::UnitOfWork unit{dtmTarvex->dbJAIL, dtmJailMNI->dbMNI};
        EXPECT_EQ(dtmTarvex->dbJAIL->scalar(QStringLiteral("SELECT COUNT(*) FROM TARVEX")).toInt(), 0);
        unit.commit();
    }
    EXPECT_EQ(db::activity().linksOpened, before);
}

// Alt+F and the space bar show the search bar and put the cursor in it; there the space bar
// types a blank again.
TEST_P(MainMenuTest, TheSpaceBarFindsExceptWhereItIsTyped) {
    // startOnFixture() asserts inside itself, and a fatal failure there ends only the helper. This
    // wrapper ends the test as well, so that the null main window is not used below.
    ASSERT_NO_FATAL_FAILURE(startOnFixture());
    TfrmTvxMainMenu *w = frmTvxMainMenu;
    w->show();
    w->activateWindow();
    // Key presses reach shortcuts and focus moves only in the active window, and activation
    // arrives later than the call that asks for it. Hence the wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QWidget *grid = w->fraInmGrid->wwdbgrdInmates;
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Space), QKeyCombination(Qt::ALT | Qt::Key_F)}) {
        // The bar is hidden before each key, so that both the space bar and Alt+F have to show it
        // again by themselves and the second key does not profit from the first.
        w->SetSearchBarVisible(false);
        grid->setFocus();
        ASSERT_TRUE(grid->hasFocus());
        QTest::keyClick(grid, key.key(), key.keyboardModifiers());
        EXPECT_TRUE(w->SearchBarVisible()) << key.toCombined();
        QWidget *now = QApplication::focusWidget();
        ASSERT_TRUE(now && w->fraTvxSearch->isAncestorOf(now)) << key.toCombined();
    }
    // The focus left by the last key of the loop, Alt+F, must be a text field, because the next
    // lines type into it.
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "DE");
    // The blank goes in between two words: if Find still owned the key here, the text would come
    // out as DELA instead of DE LA.
    QTest::keyClick(edit, Qt::Key_Space);
    QTest::keyClicks(edit, "LA");
    EXPECT_EQ(edit->text(), "DE LA");
    // A box of the search bar toggles with the space bar, as anywhere else.
    QCheckBox *soundex = w->fraTvxSearch->ckSoundex;
    soundex->setFocus();
    const bool was = soundex->isChecked();
    QTest::keyClick(soundex, Qt::Key_Space);
    EXPECT_NE(soundex->isChecked(), was);
    EXPECT_TRUE(soundex->hasFocus()) << "Find did not take the cursor away";
    grid->setFocus();
    EXPECT_TRUE(w->actFind->shortcuts().contains(QKeySequence(Qt::Key_Space))) << "back on the list";
}

// Every key of the main window has one owner: Alt+N is New Booking and Alt+V View/Modify, each
// reached from the list without Qt finding the key ambiguous.
TEST_P(MainMenuTest, EveryAcceleratorHasOneOwner) {
    ASSERT_NO_FATAL_FAILURE(startOnFixture());
    TfrmTvxMainMenu *w = frmTvxMainMenu;
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // Compares with an empty list, not with a count, so that a failure prints the clashing keys.
    EXPECT_EQ(tvxtest::acceleratorClashes(w), QStringList());
    // The keys' own windows are not opened here: only that each key reaches its action.
    for (QAction *a : {w->actNewBooking, w->actViewInmate}) {
        SCOPED_TRACE(a->objectName().toStdString());
        ASSERT_TRUE(a->isEnabled());
        // Cuts only the connections that lead to the main window, so the action's own window does
        // not open and block the test. The spy is a receiver of its own and still counts each
        // trigger.
        QObject::disconnect(a, &QAction::triggered, w, nullptr);
        QSignalSpy fired(a, &QAction::triggered);
        tvxtest::AmbiguousShortcutWatch watch;
        w->fraInmGrid->wwdbgrdInmates->setFocus();
        // The key is taken from the action's own shortcut and sent with Alt to the list, where the
        // focus is. When two owners claim a key, Qt triggers neither and logs a warning; the count
        // would then be 0 and the watch would hold the message.
        QTest::keyClick(w->fraInmGrid->wwdbgrdInmates, a->shortcut()[0].key(), Qt::AltModifier);
        EXPECT_EQ(fired.count(), 1);
        EXPECT_EQ(watch.warnings(), QStringList());
    }
}

// The Reports menu ends with the site's visit reports of the jail group that print for one
// record, by title; they wait greyed for the report engine, numbered by the facility.
TEST_P(MainMenuTest, TheReportsMenuEndsWithTheSitesVisitReports) {
    addFacility("MAIN", "Main Jail");
    // Report definitions are in the CFG database, while the facility above went into JAIL, so a
    // second connection is needed.
    std::unique_ptr<db::Connection> cfg = site->open(QStringLiteral("CFG"));
    // Three of the six must stay out of the menu: R3 has another report type, R4 does not print
    // for a single record and R5 belongs to another program group. R2 has its group in lower case
    // and must still be taken. That leaves R2, R1 and R6 when ordered by title.
    const struct {
        const char *key, *title, *group, *type, *param;
        int single, isDefault;
    } reports[] = {
        {"R1", "Visitor Log", "JAIL", "JAILVISIT", "BookNo", 1, 1},
        {"R2", "Alpha Visit Pass", "jail", "JAILVISIT", "UniqueKey", 1, 0},
        {"R3", "Bond Form", "JAIL", "STATEBONDFORM", "BookNo", 1, 0},
        {"R4", "Visits By Month", "JAIL", "JAILVISIT", "BookNo", 0, 0},
        {"R5", "Dispatch Visits", "CAD", "JAILVISIT", "BookNo", 1, 0},
        {"R6", "Zulu Visit Log", "JAIL", "JAILVISIT", "BookNo", 1, 1},
    };
    // Each report takes two rows: its definition, and an applicability row that points back to it
    // through FK_Report. R1, for example, is joined by the row with the key AR1.
    for (const auto &r : reports) {
        cfg->execute(
            "INSERT INTO CfgReports (UniqueKey, Title, FileName, SingleRecordRpt, ReportNumParamName) "
            "VALUES (:K, :T, :F, :S, :P)",
            {{"K", r.key},
             {"T", r.title},
             {"F", QStringLiteral("%1.rpt").arg(r.key)},
             {"S", r.single},
             {"P", r.param}});
        cfg->execute("INSERT INTO CfgReportApplicability (UniqueKey, ProgramGroup, ReportType, FK_Report, "
                     "DefaultReport) VALUES (:U, :G, :T, :K, :D)",
                     {{"U", QStringLiteral("A%1").arg(r.key)},
                      {"G", r.group},
                      {"T", r.type},
                      {"K", r.key},
                      {"D", r.isDefault}});
    }
    // The definitions must be in place by now, because the menu is examined as start-up leaves it.
    ASSERT_NO_FATAL_FAILURE(startOnEmptyJail());
    QStringList entries;
    for (QAction *a : frmTvxMainMenu->JailRepports1->actions())
        entries << a->text() + (a->isEnabled() ? "" : " (greyed)");
    EXPECT_EQ(entries,
              (QStringList{"Inmate Rosters", "First Appearance", "Inmates' Keep From List", "Inmates To Be Released",
                           "Work Release", "Inmate Workers", "On Hold", "Inmates with Warrants",
                           "Head Count", "Inmate Count", "Inmates with Case Adjustments", "Absence Reports",
                           "Weekenders", "Meal Service Report", "Visitation Waiting List", "Cell History",
                           "Reserved Cell Listing", "Special Requirements", "Checked Out Report",
                           "Alpha Visit Pass", "Visitor Log", "Zulu Visit Log"}));
    const TKvxReportList *list = frmTvxMainMenu->KvxTarvexVisitRpts;
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->DefaultReport(), nullptr);
    // R1 and R6 are both marked as default, so the order of titles decides: Visitor Log comes
    // before Zulu Visit Log.
    EXPECT_EQ(list->DefaultReport()->Title, "Visitor Log") << "the first default in title order";
    EXPECT_EQ(list->DefaultReport()->ParamValues.toString(), "MAIN");
    EXPECT_EQ(list->Reports()[0]->ParamValues.toString(), "")
        << "a UniqueKey parameter takes the record's key";
    EXPECT_TRUE(list->Reports()[0]->FullFileName().endsWith("/R2.rpt"));
    // Before any of them prints, the scheduled-visit range: today to tomorrow by default, given to
    // the default report with the facility, whichever entry was clicked; cancelled, no print.
    ASSERT_TRUE(list->BeforePrint);
    // The entry passed in is the first one, Alpha Visit Pass, yet the range is expected on the
    // default report. The cancelled pass runs last on purpose of the later check: the values read
    // after the loop also show that cancelling left those of the first pass alone.
    for (const bool ok : {true, false}) {
        ui::ModalDriver driver;
        driver.then("frmDateRangeEntry", [ok](ui::ModalWindow &m) { m.click(ok ? "btnOK" : "btnCancel"); });
        bool cancel = false;
        list->BeforePrint(*list->Reports()[0], cancel);
        driver.verify();
        EXPECT_EQ(cancel, !ok);
    }
    const QString today = QDate::currentDate().toString("MM/dd/yyyy");
    const QString tomorrow = QDate::currentDate().addDays(1).toString("MM/dd/yyyy");
    EXPECT_EQ(list->DefaultReport()->ParamValues.toStringList(), (QStringList{"MAIN", today, tomorrow}));
}

// The rosters of the Reports menu print through the report engine with the window's user and
// facility: the roster by name asks the facilities, the cases and the checked-out inmates; the
// booking-date items share one handler and list current, released or both bookings; the
// release-date entries ask the range.
TEST_P(MainMenuTest, TheRosterEntriesPrintForTheWindowsUserAndFacility) {
    ASSERT_NO_FATAL_FAILURE(startOnFixture());
    TfrmTvxMainMenu *w = frmTvxMainMenu;
    std::vector<report::Document> docs;
    // Takes each document as data in place of a preview window. The handler is shared by the whole
    // process, so the earlier one is kept and put back at the end.
    const report::PreviewHandler previous = report::setPreviewHandler(
        [&docs](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
    // Collects the texts of one report element from the newest document, cut at the first comma
    // and sorted, so that "ADAMS, ANN" becomes ADAMS. It reads docs.back(), so the number of
    // documents must be asserted before it is called.
    const auto texts = [&docs](const char *element) {
        QStringList out;
        for (const report::TextEntry &e : report::textEntries(docs.back()))
            if (e.element == QLatin1String(element)) out << e.text.section(QLatin1Char(','), 0, 0);
        out.sort();
        return out;
    };
    QStringList tree;
    // Goes down the menus depth first and notes only the entries without a submenu, each with its
    // path, object name and any greying. It is a std::function because a lambda cannot call itself
    // by its own name.
    const std::function<void(QMenu *, QString)> walk = [&](QMenu *m, const QString &path) {
        for (QAction *a : m->actions()) {
            const QString at = path + QLatin1Char('/') + a->text();
            if (a->menu())
                walk(a->menu(), at);
            else
                tree << at + QLatin1Char(' ') + a->objectName() + (a->isEnabled() ? "" : " (greyed)");
        }
    };
    // One comparison of the whole tree checks captions, nesting, order, object names and enabled
    // state together; an entry that is added, renamed or greyed changes the list.
    walk(w->InmateRosters1, w->InmateRosters1->title());
    EXPECT_EQ(
        tree,
        (QStringList{
            "Inmate Rosters/By Name/Inactive/Short InactiveShortReport1",
            "Inmate Rosters/By Name/Inactive/Long (with Cases/Charges) InactiveLongReport1",
            "Inmate Rosters/By Name/Inactive/Specify Date/Time Range (With Pictures) "
            "SpecifyDateTimeRangeInactiveWithPictures1",
            "Inmate Rosters/By Name/Active/Short ShortReport1",
            "Inmate Rosters/By Name/Active/Long (with Cases/Charges) LongReport1",
            "Inmate Rosters/By Name/Active/Specify Date/Time Range (With Pictures) SpecifyDateTimeRangeWithPictures1",
            "Inmate Rosters/By Name/Roster for Specific Date mniChooseDate",
            "Inmate Rosters/By Cell/Active/Without Pictures/By Alpha ByAlpha1",
            "Inmate Rosters/By Cell/Active/Without Pictures/By Bed ByBed1",
            "Inmate Rosters/By Cell/Active/With Pictures/By Alpha byAlpha3",
            "Inmate Rosters/By Cell/Active/With Pictures/By Bed bybed3",
            "Inmate Rosters/By Dorm/With Cell Grouping/Active ByDorm1",
            "Inmate Rosters/By Dorm/With Cell Grouping/Active with Pictures DormListwithPictures",
            "Inmate Rosters/By Dorm/With Cell Grouping/Inactive InactiveByDorm1",
            "Inmate Rosters/By Dorm/Without Cell Grouping/Active Active6",
            "Inmate Rosters/By Dorm/Without Cell Grouping/Inactive Inactive5",
            "Inmate Rosters/By Facility/Active FacilityActive7",
            "Inmate Rosters/By Facility/Released Released4",
            "Inmate Rosters/By Book Date/Active/Short Active3",
            "Inmate Rosters/By Book Date/Active/Long (with Cases/Charges) LongwithCasesCharges_Active",
            "Inmate Rosters/By Book Date/Inactive/Short Released3",
            "Inmate Rosters/By Book Date/Inactive/Long (with Cases/Charges) LongwithCasesCharges_Inactive",
            "Inmate Rosters/By Book Date/Both/Short mniInmateRosterByDateBothShort",
            "Inmate Rosters/By Book Date/Both/Long (with Cases/Charges) LongwithCasesCharges_Both",
            "Inmate Rosters/By Release Date/Short ShortRpt",
            "Inmate Rosters/By Release Date/Long with Cases/Charges LongRpt",
            "Inmate Rosters/By Release Date Grouped by Jurisdiction/Short ByReleaseDateGroupedbyJurisdictionShort",
            "Inmate Rosters/By Release Date Grouped by Jurisdiction/Long with Cases/Charges "
            "ByReleaseDateGroupedbyJurisdictionLong"}));

    { // By name: MAIN chosen (facilities listed by code), all cases, no checked-out inmates.
        // The boxes and the facility dialog are scripted separately, and each script checks its
        // own order. Row 1 of the facility list is MAIN, as in startWithFacilityRow(1).
        ui::ScriptedResponder boxes;
        boxes.expect("Which Cases you want to print ?", 1).expect("Include checked out inmates?", ui::No);
        ui::ModalDriver driver;
        driver.then("dlstSelectMultiFaci", [](ui::ModalWindow &m) {
            auto *grid = m.find<QTableView>("grdLookup");
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(1, 0)).center());
            m.click("btnOK");
        });
        w->LongReport1->trigger();
        driver.verify();
        boxes.verify();
        ASSERT_EQ(docs.size(), 1u);
        // B2 is missing because the checked-out inmates were declined, and B5 because it is in
        // EAST. B3 is present although it is 120 hours old, so the roster does not follow the
        // list's 24-hour window.
        EXPECT_EQ(texts("txtName"), (QStringList{"ADAMS", "CRUZ", "DIAZ"}));
        EXPECT_EQ(texts("txtUserName"), QStringList{kUser});
    }
    // By booking date, the three items of one handler, over the last 25 days (released bookings
    // booked at noon 20 and 30 days ago).
    jail->execute("UPDATE TVXHISTO SET BOOKTIME = :T", {{"T", QDateTime(QDate(1899, 12, 30), QTime(12, 0))}});
    const QDate today = QDate::currentDate();
    // Makes the dialog step for a range of whole days, from 00:00 of the first to 23:59 of the
    // last. The dates are captured by value, because the step runs after range() has returned.
    const auto range = [](QDate from, QDate to) {
        return [from, to](ui::ModalWindow &m) {
            m.setDate("edtFromDate", from);
            m.setTime("edtFromTime", QTime(0, 0));
            m.setDate("edtToDate", to);
            m.setTime("edtToTime", QTime(23, 59));
            m.click("btnOk");
        };
    };
    // The range of 25 days back takes in H1 and H2, booked about 20 days ago, and leaves out H3,
    // booked about 30 days ago. B2 is absent from the active lists because the checked-out inmates
    // are declined.
    const struct {
        QAction *item;
        QStringList bookNos;
    } items[] = {{w->LongwithCasesCharges_Active, {"B1", "B3", "B4"}},
                 {w->LongwithCasesCharges_Inactive, {"H1", "H2"}},
                 {w->LongwithCasesCharges_Both, {"B1", "B3", "B4", "H1", "H2"}}};
    for (const auto &c : items) {
        SCOPED_TRACE(c.item->objectName().toStdString());
        ui::ScriptedResponder boxes;
        // The inactive roster does not ask this question. An expectation that no box meets would
        // fail verify(), so it is scripted for the other two items only.
        if (c.item != w->LongwithCasesCharges_Inactive) boxes.expect("Include checked out inmates?", ui::No);
        ui::ModalDriver driver;
        driver.then("frmDateTimeEntry", range(today.addDays(-25), today.addDays(1)));
        // Comparing with the count from before the trigger shows that each item prints exactly one
        // document, whatever the earlier items printed.
        const size_t before = docs.size();
        c.item->trigger();
        driver.verify();
        boxes.verify();
        ASSERT_EQ(docs.size(), before + 1);
        EXPECT_EQ(texts("txtBookNo"), c.bookNos);
    }
    // By release date, short and long: the releases of the last two days.
    for (QAction *a : {w->ShortRpt, w->LongRpt}) {
        // H1 and H2 were released two and three hours ago and fall in the range; H3, released ten
        // days ago, does not. H2 is archived and still expected, so the archive flag does not
        // matter to this roster.
        ui::ModalDriver driver;
        driver.then("frmDateTimeEntry", range(today.addDays(-2), today.addDays(1)));
        const size_t before = docs.size();
        a->trigger();
        driver.verify();
        ASSERT_EQ(docs.size(), before + 1);
        EXPECT_EQ(texts("txtBookNo"), (QStringList{"H1", "H2"})) << a->objectName().toStdString();
    }
    // The roster by name writes its audit row as the window's user.
    const auto audit = jail->rows("SELECT USER_ID FROM JAILTRANSLOG WHERE NOTE1 = 'Jail Reports Module'");
    // One row in all: the booking-date and release-date rosters printed above add none under this
    // NOTE1. The user is trimmed so that blank padding of the column does not matter.
    ASSERT_EQ(audit.size(), 1);
    EXPECT_EQ(audit[0][0].toString().trimmed(), kUser);
    // The handler refers to the local docs, so it must be replaced before docs goes out of scope.
    report::setPreviewHandler(previous);
}

// The rosters and counts the window prints on the jail report form: each through its launch, one
// audit row per print, the list's first tab where the entry asks for it.
TEST_P(MainMenuTest, TheJailFormEntriesPrintWithOneAuditRowEach) {
    ASSERT_NO_FATAL_FAILURE(startOnFixture());
    TfrmTvxMainMenu *w = frmTvxMainMenu;
    std::vector<report::Document> docs;
    const report::PreviewHandler previous = report::setPreviewHandler(
        [&docs](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
    // Finds an entry by object name and checks that it exists and is enabled. The checks are
    // EXPECT and not ASSERT because a fatal assertion needs a function that returns nothing, and
    // this one returns the action.
    const auto item = [w](const char *name) {
        QAction *a = w->findChild<QAction *>(QLatin1String(name));
        EXPECT_NE(a, nullptr) << name;
        EXPECT_TRUE(a && a->isEnabled()) << name;
        return a;
    };
    // The booking numbers of the newest document, sorted. At least one document must have been
    // printed before this is called.
    const auto bookNos = [&docs] {
        QStringList out;
        for (const report::TextEntry &e : report::textEntries(docs.back()))
            if (e.element == QLatin1String("txtBookNo")) out << e.text;
        out.sort();
        return out;
    };
    // Starting on the released tab makes a change of tab visible: the facility roster must stay on
    // 4, while the booking-date roster has to go to 0.
    ASSERT_NO_FATAL_FAILURE(showTab(4));
    ui::ScriptedResponder boxes;
    boxes.expect("Include checked out inmates?", ui::No);
    item("FacilityActive7")->trigger();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(bookNos(), (QStringList{"B1", "B3", "B4"}));
    EXPECT_EQ(auditRows("Jail Reports, Inmate Rosters, By Facility, Active"), 1);
    EXPECT_EQ(w->pgctrlInmates->currentIndex(), 4) << "the facility roster leaves the tab alone";
    // The booking-date roster switches to the first tab before and after, also when cancelled.
    ui::ModalDriver driver;
    // The range dialog is cancelled, so nothing prints, yet the tab is expected to change. This
    // shows that the switch does not depend on the print.
    driver.then("frmDateTimeEntry", [](ui::ModalWindow &m) { m.click("btnCancel"); });
    item("Active3")->trigger();
    driver.verify();
    EXPECT_EQ(w->pgctrlInmates->currentIndex(), 0);
    EXPECT_EQ(docs.size(), 1u);
    // Nothing to list: the entry's own text, no audit row.
    boxes.expect("Do you want to input an Inmate Booking Date and Time range?", ui::No)
        .expect("There are no inmates with warrants.");
    // Two boxes follow each other: the question about a booking date range, declined, and then the
    // notice that nobody has a warrant. The responder answers them in the order scripted.
    item("WarrantReport1")->trigger();
    boxes.expect(ui::BoxIcon::Information,
                 "There are no historical statistics to report, please try later. If this\r\nproblem continues, "
                 "please contact your supervisor.");
    item("HeadCount1")->trigger();
    boxes.verify();
    // Still the one document of the facility roster: neither of the entries with nothing to list
    // printed an empty report.
    EXPECT_EQ(docs.size(), 1u);
    EXPECT_EQ(auditRows("Jail Reports, Inmates with Warrants"), 0);
    // The released roster of the facility.
    item("Released4")->trigger();
    ASSERT_EQ(docs.size(), 2u);
    // The released roster takes all three bookings, including the archived H2 and the ten-day-old
    // H3, so it follows neither the time window nor the archive boxes of the list.
    EXPECT_EQ(bookNos(), (QStringList{"H1", "H2", "H3"}));
    EXPECT_EQ(auditRows("Jail Reports, Inmate Rosters, By Facility, Released"), 1);
    // These entries are only looked up, not triggered; the checks inside item() make sure that
    // each exists and is enabled.
    for (const char *name : {"Released3", "mniInmateRosterByDateBothShort", "HCSpecifyDate", "Active1", "Inactive1",
                             "BothActiveInactive1", "Active2", "Inactive2", "BothAcctiveInactive1",
                             "FutureInmatesToBeRelease1", "ToBeReleasedLong1", "Short5", "LongCasesPictures1"})
        item(name);
    report::setPreviewHandler(previous);
}

// The court-status entries of the Reports menu run their reports for the window's facility.
TEST_P(MainMenuTest, TheCourtStatusEntriesPrintForTheFacility) {
    ASSERT_NO_FATAL_FAILURE(startOnFixture());
    TfrmTvxMainMenu *w = frmTvxMainMenu;
    std::vector<report::Document> docs;
    const report::PreviewHandler previous = report::setPreviewHandler(
        [&docs](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
    QStringList captions;
    for (QAction *a : w->JailRepports1->actions())
        captions << a->text();
    const auto at = [&captions](const char *c) { return captions.indexOf(QLatin1String(c)); };
    // indexOf() gives -1 for a caption that is missing, which would pass as "before" anything.
    // With the first one known to be 0 or more, each following comparison also proves that its
    // later caption is there.
    ASSERT_GE(at("First Appearance"), 0);
    EXPECT_LT(at("First Appearance"), at("On Hold"));
    EXPECT_LT(at("On Hold"), at("Inmates with Case Adjustments"));
    EXPECT_LT(at("Inmates with Case Adjustments"), at("Absence Reports"));
    const auto item = [w](const char *name) { return w->findChild<QAction *>(QLatin1String(name)); };
    for (const char *name :
         {"InmateFirstAppereance1", "InmatesOnHoldReport1", "InmateswithCaseAdjustments1"}) {
        ASSERT_NE(item(name), nullptr) << name;
        EXPECT_TRUE(item(name)->isEnabled()) << name;
    }
    ui::ScriptedResponder boxes;
    // The first entry has nothing to print and shows only this box. The count of one document
    // after the next trigger therefore belongs to the hold report alone.
    boxes.expect("There are no inmates with first appearance pending.");
    item("InmateFirstAppereance1")->trigger();
    item("InmatesOnHoldReport1")->trigger(); // ADAMS of MAIN is held
    ASSERT_EQ(docs.size(), 1u);
    QStringList names;
    for (const report::TextEntry &e : report::textEntries(docs.back()))
        if (e.element == QLatin1String("txtName")) names << e.text;
    // B1 is the only booking written with HOLD set to 1, so the report must name that inmate and
    // nobody else.
    EXPECT_EQ(names, QStringList{"ADAMS, ANN"});
    ui::ModalDriver driver;
    // The title is read from inside the step, as the dialog exists only while it is open. It shows
    // that the shared range dialog was opened for booking dates; cancelling it must print nothing.
    driver.then("frmDateTimeEntry", [](ui::ModalWindow &m) {
        EXPECT_EQ(m.widget()->windowTitle(), "Enter BOOKING date/time range.");
        m.click("btnCancel");
    });
    item("InmateswithCaseAdjustments1")->trigger();
    driver.verify();
    boxes.verify();
    EXPECT_EQ(docs.size(), 1u);
    // The report's data module has to be gone again once the entry has finished.
    EXPECT_EQ(dtmFirstAppearanceRpt, nullptr);
    report::setPreviewHandler(previous);
}

// The cell history of the Reports menu prints for the window's facility and writes its audit row
// only when it printed.
TEST_P(MainMenuTest, TheCellHistoryIsAuditedWhenPrinted) {
    ASSERT_NO_FATAL_FAILURE(startOnFixture());
    jail->execute(
        "INSERT INTO CfgCell (FacilityID, Facility, DormCode, CellNo, Allow, UNIQUEKEY) VALUES ('MAIN', "
        "'Main Jail', 'D1', '101', 2, 'CELL101')");
    // The move takes its cell key from the CfgCell row inserted just before, by selecting from
    // that table. This gives one move only because the table holds one cell; with more, the same
    // booking and key would be inserted once per cell.
    jail->execute(
        "INSERT INTO TVXMOVE (BOOKNO, MOVEINT, MOVETYPE, DEST, CELLKEY, DATE, TIME, COMPLETE, UNIQUEKEY) "
        "SELECT 'B1', 1, 'C', 'Move To Cell - D1-101', CellKey, :D, :T, 1, 'MV1' FROM CfgCell",
        {{"D", QDateTime(QDate::currentDate(), QTime(0, 0))},
         {"T", QDateTime(QDate(1899, 12, 30), QTime(8, 0))}});
    std::vector<report::Document> docs;
    const report::PreviewHandler previous = report::setPreviewHandler(
        [&docs](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
    auto *item = frmTvxMainMenu->findChild<QAction *>(QStringLiteral("miCellHistoryRpt"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    // Counts the rows that carry this report's name, its table and the print event together, so
    // that another kind of audit row is not mistaken for a print.
    const auto audited = [this] {
        return jail
            ->scalar(
                "SELECT COUNT(*) FROM JAILTRANSLOG WHERE NOTE2 = 'Cell History Report' AND EVENT_TABLE = "
                "'TvxMove' AND EVENT = :E",
                {{"E", int(etPrint)}})
            .toInt();
    };
    // The cancelled pass comes first, so the count must be 0 and then 1. In the other order a row
    // written on cancelling would be harder to tell from the one written by the print.
    for (const bool print : {false, true}) {
        ui::ModalDriver driver;
        driver.then("frmCellHistoryRpt", [print](ui::ModalWindow &m) {
            m.click("btnSelectAll");
            m.click(print ? "btnPrint" : "btnCancel");
        });
        item->trigger();
        driver.verify();
        EXPECT_EQ(audited(), print ? 1 : 0);
    }
    report::setPreviewHandler(previous);
    // One document after both passes means that the cancelled one printed nothing.
    ASSERT_EQ(docs.size(), 1u);
    QStringList bookNos;
    for (const report::TextEntry &e : report::textEntries(docs.back()))
        if (e.element == QLatin1String("txtBookNo")) bookNos << e.text;
    EXPECT_EQ(bookNos, QStringList{"B1"});
}

// The check-in/out printouts: the selected inmate's log (from the released bookings on the
// released tab), the log of all inmates and the absence report, each through its menu entry.
TEST_P(MainMenuTest, TheCheckInOutEntriesPrintForTheSelectedInmateAndFacility) {
    jail->execute(
        "INSERT INTO CFGCHECKINOUTREASONS (CheckInOutReasonCode, CheckInOutReasonString, UniqueKey) "
        "VALUES (77, 'Test Leave', 'R77')");
    // Half an hour ago, with no check-in time written, so both inmates count as still absent when
    // the reports run.
    const QDateTime out = QDateTime::currentDateTime().addSecs(-1800);
    // One row is for a current booking and one for a released booking. They share the table, so it
    // is the tab and the selected inmate that decide which of them a log shows.
    for (const char *bookNo : {"B2", "H1"})
        jail->execute(
            "INSERT INTO CheckInOut (BookNo, CheckInOutId, CheckOutTime, CheckOutReasonCode, UniqueKey) "
            "VALUES (:B, :B, :O, 77, :B)",
            {{"B", QLatin1String(bookNo)}, {"O", out}});
    ASSERT_NO_FATAL_FAILURE(startOnFixture());
    TfrmTvxMainMenu *w = frmTvxMainMenu;
    std::vector<report::Document> docs;
    const report::PreviewHandler previous = report::setPreviewHandler(
        [&docs](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
    // Unlike a sorted comparison, this keeps the order and the full text of the entries. It reads
    // the newest document, so one must exist.
    const auto texts = [&docs](const char *element) {
        QStringList out;
        for (const report::TextEntry &e : report::textEntries(docs.back()))
            if (e.element == QLatin1String(element)) out << e.text;
        return out;
    };
    const auto item = [w](const char *name) {
        QAction *a = w->findChild<QAction *>(QLatin1String(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    };
    QStringList tree;
    // Notes each entry without a submenu with its path and object name. The same list is filled by
    // three calls, each with its own first part, so one comparison covers all three menus.
    const std::function<void(QMenu *, QString)> walk = [&](QMenu *m, const QString &path) {
        for (QAction *a : m->actions()) {
            if (a->menu())
                walk(a->menu(), path + '/' + a->text());
            else
                tree << path + '/' + a->text() + ' ' + a->objectName();
        }
    };
    ASSERT_NE(w->actCheckInOutPrintLogsEnableOrDisable->menu(), nullptr);
    EXPECT_TRUE(w->actCheckInOutPrintLogsEnableOrDisable->isEnabled()); // the user may release
    walk(w->actCheckInOutPrintLogsEnableOrDisable->menu(), "Logs");
    walk(w->JailRepports1->findChild<QMenu *>("AbsenceReports1"), "Absence Reports");
    walk(w->JailRepports1->findChild<QMenu *>("Weekenders2"), "Weekenders");
    // The submenu for a single inmate is captioned with the name of the selected booking, here B2.
    // Its entries and those for all inmates have the same captions and are told apart by object
    // name.
    EXPECT_EQ(tree,
              (QStringList{
                  "Logs/[ BAKER, BOB  ]/View actViewCheckInOutInmateLog",
                  "Logs/[ BAKER, BOB  ]/Print/All AllXXPrint",
                  "Logs/[ BAKER, BOB  ]/Print/Specific Date/Time Range of Check-In "
                  "SpecificXXDateTimeRangeofCheckin",
                  "Logs/[ BAKER, BOB  ]/Print/Specific Date/Time Range of Check-Out "
                  "SpecificXXDateTimeRangeofCheckOut",
                  "Logs/All Inmates/View actViewAllInmatesCheckInAndOut", "Logs/All Inmates/Print/All All1",
                  "Logs/All Inmates/Print/Specific Date/Time Range of Check-In PrintAllInmatesLog1",
                  "Logs/All Inmates/Print/Specific Date/Time Range of Check-Out SpecificDateRangeofCheckOut",
                  "Absence Reports/Weekenders Weekenders1", "Absence Reports/Straight Timers StraightTimers1",
                  "Absence Reports/All All2", "Weekenders/Active ActiveWeekenders",
                  "Weekenders/Inactive InactiveWeekenders",
                  "Weekenders/Both ActiveInactiveWeekenders"}));

    ui::ScriptedResponder boxes;
    clickRow("B2");
    item("AllXXPrint")->trigger();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("txtBookNo"), QStringList{"B2"});
    EXPECT_EQ(texts("txtCheckOutReason"), QStringList{"Test Leave"});
    // A booking without rows: the box, no print.
    clickRow("B1");
    // B1 has no row in CheckInOut. The box must be scripted before the trigger, since it blocks
    // until it is answered.
    boxes.expect(ui::BoxIcon::Question, "This inmate has no check-in/out information.");
    item("AllXXPrint")->trigger();
    EXPECT_EQ(docs.size(), 1u);
    item("All1")->trigger(); // current bookings of MAIN only
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(texts("lblTitle"), QStringList{"Check In/Out Report - All Inmates"});
    // B1 has no rows and H1 is a released booking, so B2 remains as the only line.
    EXPECT_EQ(texts("txtBookNo"), QStringList{"B2"});
    EXPECT_EQ(texts("txtUserName").first(), kUser);
    item("Weekenders1")->trigger();
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(texts("lblTitle"), QStringList{"Weekender Absence Report"});
    // B2 is flagged as a weekender and is still out, so it belongs in this report. The same flag
    // keeps it out of the report on straight timers, which therefore finds nobody and shows the
    // warning below.
    EXPECT_EQ(texts("txtBookNo"), QStringList{"B2"});
    boxes.expect(ui::BoxIcon::Warning, "There are no absent inmates");
    item("StraightTimers1")->trigger();
    // On the released tab the log reads the released booking.
    ASSERT_NO_FATAL_FAILURE(showTab(4));
    clickRow("H1");
    item("AllXXPrint")->trigger();
    // Four documents, one more than after the weekender report: the straight timers entry added
    // none.
    ASSERT_EQ(docs.size(), 4u);
    // value(0) gives an empty text when the report has no name line, so the comparison fails
    // cleanly instead of reading past the end of the list.
    EXPECT_EQ(texts("txtName").value(0).section(',', 0, 0), "FOX");
    boxes.verify();
    report::setPreviewHandler(previous);
}

// One arm-band item per configured label printer, by description; printing comes later.
TEST_P(MainMenuTest, TheArmBandMenuListsTheLabelPrinters) {
    addFacility("MAIN", "Main Jail");
    // The key is made from the length of the description: "Zebra booking desk" has 18 characters
    // and becomes LP18, "Arm bands, intake" has 17 and becomes LP17. Two descriptions of equal
    // length would get the same key. They are inserted in reverse order, so the menu has to sort
    // them.
    for (const char *p : {"Zebra booking desk", "Arm bands, intake"})
        jail->execute(QStringLiteral("INSERT INTO CfgLabelPrinters (UniqueKey, Description) VALUES (:K, :D)"),
                      {{QStringLiteral("K"), QStringLiteral("LP%1").arg(QLatin1String(p).size())},
                       {QStringLiteral("D"), QLatin1String(p)}});
    ASSERT_NO_FATAL_FAILURE(startOnEmptyJail());
    QMenu *m = frmTvxMainMenu->miIDTagsArmBand;
    EXPECT_TRUE(m->menuAction()->isVisible());
    QStringList items;
    for (QAction *a : m->actions())
        items << a->objectName() + '=' + a->text() + (a->isEnabled() ? "" : " (greyed)");
    // Each prints on its stock (the label printout is registered at start-up).
    EXPECT_EQ(items, (QStringList{"ArmBandPrinter0=Arm bands, intake", "ArmBandPrinter1=Zebra booking desk"}));
    // The keys stand in the order of the menu items, so the number at the end of an item's object
    // name is the place of its printer in this list: ArmBandPrinter0 belongs to LP17.
    EXPECT_EQ(frmTvxMainMenu->FDynamicMenus, (QStringList{"LP17", "LP18"}));
}

// Goes through start-up twice in one test: first the facility choice is cancelled, then a facility
// is picked. Only the first must report UserAbort and leave no main window.
TEST_P(MainMenuTest, WithSeveralFacilitiesTheUserChoosesOrEndsStartUp) {
    addFacility("MAIN", "Main Jail");
    addFacility("EAST", "East Annex");
    {
        // Nothing is scripted for boxes here; the responder serves to show that cancelling the
        // choice brings up no message.
        ui::ScriptedResponder boxes;
        ui::ModalDriver driver;
        driver.then("frmLoginDialog", signInStep());
        driver.then("wwLkpSelectFaci", [](ui::ModalWindow &w) { w.click("btnCancel"); });
        EXPECT_EQ(start(), TProgramStartup::Outcome::UserAbort);
        driver.verify();
        EXPECT_TRUE(boxes.shown().isEmpty());
        EXPECT_EQ(frmTvxMainMenu, nullptr);
    }
    // Clears the process-wide flag between the two runs, so that the second start begins as in a
    // fresh program.
    ui::resetApplicationTerminated();
    ui::ScriptedResponder boxes;
    boxes.expectContaining(kNoMatch, ui::No);
    // Row 0 is EAST, since facilities are listed by code. No bookings were added, so the first
    // list is empty and the no-match box has to be scripted.
    ASSERT_NO_FATAL_FAILURE(startWithFacilityRow(0));
    boxes.verify();
    EXPECT_EQ(frmTvxMainMenu->windowTitle(), "Tarvex Inmate List For Facility [ EAST - East Annex ]");
    EXPECT_TRUE(frmTvxMainMenu->actChangeFacility->isEnabled());
}

// A login name on the command line only fills in the sign-in dialog: the password is still asked.
TEST_P(MainMenuTest, ALoginNameOnTheCommandLineFillsInTheDialog) {
    addFacility("MAIN", "Main Jail");
    ui::ScriptedResponder boxes;
    boxes.expectContaining(kNoMatch, ui::No);
    ui::ModalDriver driver;
    // The name is expected in the form the user is stored in: the argument " jdoe " loses its
    // blanks and is put in capitals. The password field must be empty, as the command line gives
    // no password.
    driver.then("frmLoginDialog", [](ui::ModalWindow &w) {
        EXPECT_EQ(w.text("edtUserName"), kUser);
        EXPECT_EQ(w.text("edtPassword"), "");
        w.setText("edtPassword", kPassword);
        w.click("btnLogin");
    });
    ASSERT_EQ(start({QStringLiteral(" jdoe "), QStringLiteral("FA")}), TProgramStartup::Outcome::Ready);
    driver.verify();
    boxes.verify();
    EXPECT_EQ(dtmTarvex->xsTvxUserName, kUser);
    EXPECT_EQ(dtmTarvex->xsTvxAccessLevel, "FA");
}

// The site maps the operating-system account to the user named: no password is asked then.
TEST_P(MainMenuTest, ALoginNameMappedToTheAccountSignsInWithoutTheDialog) {
    addFacility("MAIN", "Main Jail");
    // A second user whose operating-system account is given in lower case, while the user name
    // itself is in capitals. Sign-in must get from the one to the other.
    site::UserOptions u;
    u.userName = QStringLiteral("NIGHTSGT");
    u.password = kPassword;
    u.windowsUser = QStringLiteral("nightsgt");
    u.fullRights = true;
    u.mustChange = false;
    site::addUser(site->siteDir(), u);
    QFile ini(site->iniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(ini.readAll());
    ini.close();
    // replace() does nothing when the text is not found, and the test would then run with the
    // setting off. This check makes such a change of the file's format visible.
    ASSERT_TRUE(text.contains("UseWindowsAuthentication=0"));
    text.replace("UseWindowsAuthentication=0", "UseWindowsAuthentication=1");
    // Truncate empties the file before the new text goes in, so nothing of the old content can
    // remain after it. The file is rewritten before start() so that the program reads the changed
    // setting.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text.toUtf8());
    ini.close();
    // Supplies the account name in place of the real one, so the test does not depend on who runs
    // it.
    TdtmAccess::SetWindowsUserNameProvider([] { return QStringLiteral("nightsgt"); });
    ui::ScriptedResponder boxes;
    boxes.expectContaining(kNoMatch, ui::No);
    ui::ModalDriver driver; // no sign-in dialog
    const auto outcome = start({QStringLiteral("NIGHTSGT")});
    // The provider is static and would carry over into later tests. It is reset before the outcome
    // is asserted, because a failing ASSERT leaves the test at once.
    TdtmAccess::SetWindowsUserNameProvider(nullptr);
    ASSERT_EQ(outcome, TProgramStartup::Outcome::Ready);
    boxes.verify();
    EXPECT_EQ(dtmTarvex->xsTvxUserName, "NIGHTSGT");
    // The driver was given no steps; an empty record of handled windows proves that no dialog was
    // opened at all.
    EXPECT_TRUE(driver.handled().isEmpty());
}

// An argument made of blanks counts as a name that was given but is empty, so start-up refuses it
// without opening the sign-in dialog. That differs from giving no argument, where the dialog comes
// up.
TEST_P(MainMenuTest, ABlankLoginNameOnTheCommandLineIsRefused) {
    addFacility("MAIN", "Main Jail");
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Warning,
                 QStringLiteral("Access is denied. User is not authorized to run Tarvex."));
    EXPECT_EQ(start({QStringLiteral("  ")}), TProgramStartup::Outcome::UserAbort);
    boxes.verify();
    // The text must match the audit row letter for letter, including its spelling. The refused
    // attempt is logged once, and no row for a successful sign-in may stand beside it.
    EXPECT_EQ(auditRows(QStringLiteral("Unsucessfull Log in Tarvex")), 1);
    EXPECT_EQ(auditRows(QStringLiteral("Log in Tarvex")), 0);
}

TEST_P(MainMenuTest, TabsListTheirBookingsUnderCountedCaptions) {
    // No box is scripted in this test; the empty record checked at the end shows that no tab
    // raised a question.
    ui::ScriptedResponder boxes;
    ASSERT_NO_FATAL_FAILURE(startOnFixture());
    // The released count can arrive after the window stands, so the captions are read only when it
    // is in.
    ASSERT_TRUE(dtmTarvex->WaitForReleasedCount());
    QTabWidget *tabs = frmTvxMainMenu->pgctrlInmates;
    // The captions count beyond what the list shows: B3 is among the 3 checked in although it is
    // too old for the window, and the 3 released include the archived H2 and the old H3. B5 is in
    // EAST and counted nowhere.
    EXPECT_EQ(tabs->tabText(0), "All Inmates In (3) / Out (1)");
    EXPECT_EQ(tabs->tabText(1), "Weekenders In (0) / Weekenders Out (1)");
    EXPECT_EQ(tabs->tabText(2), "Federal Inmates(1)");
    EXPECT_EQ(tabs->tabText(3), "Other Jurisdictions Inmates(1)");
    EXPECT_EQ(tabs->tabText(4), "Released Inmates(3)");
    EXPECT_EQ(frmTvxMainMenu->stbTvxMainMenu[4]->text(), "Inmates In Jail [ 3 ]");

    // The last 24 hours of MAIN, checked in and out alike, by name.
    EXPECT_EQ(tabs->currentIndex(), 0);
    // B3 is missing because it was booked 120 hours ago, and B5 because it belongs to EAST.
    EXPECT_EQ(listed(), (QStringList{"B1", "B2", "B4"}));
    const QStringList current = gridTitles();
    EXPECT_EQ(current.first(), "Last Name");
    EXPECT_EQ(current.last(), "Release Date/Time");
    EXPECT_EQ(current.size(), 26);

    // The federal tab is left out here: its one booking lies outside the window, so opening it
    // would raise the no-match box.
    showTab(1);
    EXPECT_EQ(listed(), QStringList{"B2"});
    showTab(3);
    EXPECT_EQ(listed(), QStringList{"B4"});
    EXPECT_FALSE(frmTvxMainMenu->cbShowArchive->isVisible());

    // Released: release columns in place of the release-time column, archive boxes shown.
    showTab(4);
    // H2 is hidden because it is archived and H3 because it was released 240 hours ago.
    EXPECT_EQ(listed(), QStringList{"H1"});
    EXPECT_TRUE(frmTvxMainMenu->cbShowArchive->isVisible());
    EXPECT_TRUE(frmTvxMainMenu->cbShowArchUnArch->isVisible());
    const QStringList released = gridTitles();
    EXPECT_EQ(released.mid(released.size() - 2), (QStringList{"Release Date", "Release Time"}));
    EXPECT_FALSE(released.contains("Release Date/Time"));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_P(MainMenuTest, EveryRowOfTheListShowsItsDisplayTexts) {
    ui::ScriptedResponder boxes;
    // The same set-up as startOnFixture(), written out because the rows below must be changed
    // before the program reads them for its first list.
    addFacility("MAIN", "Main Jail");
    addFacility("EAST", "East Annex");
    addBookings();
    // ANN ADAMS is unsentenced, BOB BAKER sentenced, DAN DIAZ has the empty date of old rows.
    const QDateTime due(QDate(2031, 7, 4), QTime(15, 30));
    // The time served is shown in whole days, cut off and not rounded: 12.208 gives 12d, 3.5 gives
    // 3d, and B4, which has no value, gives 0d.
    jail->execute("UPDATE TARVEX SET InmateTimeServed = 12.2083333333333 WHERE BOOKNO = 'B1'");
    jail->execute("UPDATE TARVEX SET InmateReleaseTime = :T, InmateTimeServed = 3.5 WHERE BOOKNO = 'B2'",
                  {{"T", due}});
    // Midnight on 1899-12-30 is zero as an OLE date. It must read as no release time at all, the
    // same as the null of B1, and not appear as a date.
    jail->execute("UPDATE TARVEX SET InmateReleaseTime = :T WHERE BOOKNO = 'B4'",
                  {{"T", QDateTime(QDate(1899, 12, 30), QTime(0, 0))}});
    ASSERT_NO_FATAL_FAILURE(startWithFacilityRow(1));
    QTableView *grid = frmTvxMainMenu->fraInmGrid->wwdbgrdInmates;
    const QAbstractItemModel *m = grid->model();
    db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    const QMap<QString, QString> releaseText{
        {"B1", "Unknown/Unsentenced"}, {"B2", db::dateTimeToString(due)}, {"B4", "Unknown/Unsentenced"}};
    const QMap<QString, QString> servedText{{"B1", "12d"}, {"B2", "3d"}, {"B4", "0d"}};

    // On the first list and after a re-query, whichever row is selected.
    for (const int timeWindow : {0, 4}) {
        SCOPED_TRACE(timeWindow);
        chooseTimeWindow(timeWindow);
        // The column is found by its caption after every re-query, so the test does not depend on
        // where it stands.
        const int column = int(gridTitles().indexOf("Release Date/Time"));
        ASSERT_GE(column, 0);
        for (const char *selected : {"B1", "B2", "B4"}) {
            clickRow(selected);
            // displayText() below belongs to the data set's current record. It has to be certain
            // first that the click made the chosen booking current.
            ASSERT_EQ(list->fieldByName("BOOKNO")->asString().trimmed(), selected);
            EXPECT_EQ(list->fieldByName("InmateReleaseTime")->displayText(), releaseText[selected]);
            EXPECT_EQ(list->fieldByName("InmateTimeServed")->displayText(), servedText[selected]);
            // Grabbing the viewport paints it at once. The painting reads the other rows, and the
            // checks after it show that this left the data set on the selected booking.
            grid->viewport()->grab();
            for (const QString &no : releaseText.keys())
                EXPECT_EQ(m->data(m->index(rowOf(no.toLatin1().constData()), column)).toString(),
                          releaseText[no])
                    << no.toStdString() << " with " << selected << " selected";
            // The rows must be drawn from their own values without moving the current record,
            // since the window's actions take the inmate from that record.
            EXPECT_EQ(list->fieldByName("BOOKNO")->asString().trimmed(), selected)
                << "drawing moved the list";
        }
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// A booking whose numbers, dates and codes are as long as the list's columns are meant for, with
// a charge and a previous booking.
static void addLongBooking(db::Connection &jail) {
    // Booked half an hour ago, so that it is listed in the shortest time window.
    const QDateTime at = QDateTime::currentDateTime().addSecs(-1800);
    // One set of values serves all four statements, each of which names only those it needs. The
    // person's number is in all of them, which ties the case, the charge and the earlier booking
    // to the same inmate.
    const db::Params p{{"NO", "202400000012345"},
                       {"MNI", "202400000054321"},
                       {"BD", QDateTime(at.date(), QTime(0, 0))},
                       {"BT", QDateTime(QDate(1899, 12, 30), at.time())},
                       {"TS", at},
                       {"DOB", QDateTime(QDate(1985, 11, 29), QTime(0, 0))}};
    jail.execute("INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, MNAME, SEX, ADULT, FACICODE, "
                 "BOOKDATE, BOOKTIME, BOOKTIMESTAMP, NAMERELEAS, CHECKEDIN, DOB, SSN, OCA_ID, INSNUMBER, "
                 "CELLNO, CLASSCODE) VALUES (:NO, 'KLONG', :MNI, 'WASHINGTON-HERNANDEZ', 'CHRISTOPHER', "
                 "'BARTHOLOMEW', 'M', 1, 'MAIN', :BD, :BT, :TS, 0, 1, :DOB, '888-88-8888', "
                 "'24-000888', 'A888888888', 'MAX-A-888', 'MAX')",
                 p);
    jail.execute("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, ACTIVE, UNIQUEKEY) VALUES (:NO, "
                 "'CASE0008', 8, :MNI, 1, 'KLONGCASE')",
                 p);
    jail.execute("INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, FSN, FSDESC, "
                 "BONDCHARGEAMOUNT, UNIQUEKEY) VALUES (:NO, 'CASE0008', 'CHRG0008', 8, :MNI, '2925.03(A)', "
                 "'BURGLARY - OCCUPIED STRUCTURE', 88888, 'KLONGCHRG')",
                 p);
    // The earlier booking matters only for the panel of previous bookings, so the birth date
    // stands in for its booking and release dates.
    jail.execute(
        "INSERT INTO TVXHISTO (BOOKNO, UNIQUEKEY, KORVID, LNAME, ADULT, FACICODE, FACILITY, BOOKDATE, "
        "BOOKTIME, RELDATE, RELTIME, NAMERELEAS, CHECKEDIN) VALUES ('202300000088888', 'KLONGH', "
        ":MNI, 'WASHINGTON-HERNANDEZ', 1, 'MAIN', 'MAIN JAIL', :DOB, :BT, :DOB, :BT, 1, 0)",
        p);
}

TEST_P(MainMenuTest, TheWindowOpensMaximisedWithEveryValueWhole) {
    ui::ScriptedResponder boxes;
    addFacility("MAIN", "Main Jail");
    addFacility("EAST", "East Annex");
    addBookings();
    // Added before start-up, as the column widths are checked on the list as it first appears.
    addLongBooking(*jail);
    ASSERT_NO_FATAL_FAILURE(startWithFacilityRow(1));
    TfrmTvxMainMenu *w = frmTvxMainMenu;
    EXPECT_TRUE(w->windowState().testFlag(Qt::WindowMaximized));

    QTableView *list = w->fraInmGrid->wwdbgrdInmates;
    clickRow("202400000012345");
    // Fills the detail panels for the clicked booking right away, so that the record counts below
    // do not depend on when the window would do it.
    dtmTarvex->RefreshDetailTablesInUse();
    ASSERT_EQ(dtmTarvex->qryInmatesCharges->recordCount(), 1);
    ASSERT_EQ(dtmTarvex->qryPrevBookings->recordCount(), 1);
    // Columns drawn as boxes and pictures show no text.
    const QStringList noText{"Type",         "Hold?",           "Checked In?",   "MugShot ?", "Suicidal?",
                             "Escape Risk?", "Med Screen Due?", "Work Release?", "Trusty?"};
    // Cells can be drawn in bold, as the hold column shows, and bold text is wider. Measuring in
    // bold therefore covers both cases.
    QFont bold = list->font();
    bold.setBold(true);
    for (const auto &[grid, font] : {std::pair{list, bold}}) {
        const QAbstractItemModel *m = grid->model();
        const QFontMetrics fm(font);
        int checked = 0;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString title = m->headerData(c, Qt::Horizontal).toString();
            if (grid == list && noText.contains(title)) continue;
            for (int r = 0; r < m->rowCount(); ++r) {
                const QString text = m->data(m->index(r, c)).toString();
                // The text plus six pixels must fit the column. This measures the model's text and
                // not the drawing, so a value that would be cut short is found even when it is
                // scrolled out of view.
                EXPECT_LE(fm.horizontalAdvance(text) + 6, grid->columnWidth(c))
                    << grid->objectName().toStdString() << " " << title.toStdString() << ": "
                    << text.toStdString();
                ++checked;
            }
        }
        // The loops pass without checking anything when the model has no rows or no columns; the
        // counter makes that a failure.
        EXPECT_GT(checked, 0) << grid->objectName().toStdString();
    }
    // The panels under it keep their money and dates whole and in view; a text gives way where
    // the window is too narrow for it.
    for (QTableView *grid : {w->dgrCurrentCasesAndCharges, w->dgrPreviousBookingInfo}) {
        ASSERT_GT(grid->model()->rowCount(), 0);
        EXPECT_EQ(tvxtest::fitFaults(grid), QStringList()) << grid->objectName().toStdString();
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// In a 1366 x 768 window every caption fits its column, the charges' number, code and description
// show whole beside each other without scrolling, and the list leaves blank the column its right
// edge cuts (no "Sui" for "Suicidal?"), in its captions and its rows.
TEST_P(MainMenuTest, CaptionsAndChargesShowWholeAt1366x768) {
    ui::ScriptedResponder boxes;
    addFacility("MAIN", "Main Jail");
    addFacility("EAST", "East Annex");
    addBookings();
    addLongBooking(*jail);
    // A second charge with a longer description and with both code columns filled, to make the
    // columns of the charges panel compete for width.
    jail->execute(
        "INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, FSN, FCICCODEV, FSDESC, "
        "BONDCHARGEAMOUNT, UNIQUEKEY) VALUES ('202400000012345', 'CASE0008', 'CHRG0009', 9, "
        "'202400000054321', '4511.19', '2100', 'OPERATING VEHICLE UNDER THE INFLUENCE', 500, "
        "'KLONGCHRG2')");
    ASSERT_NO_FATAL_FAILURE(startWithFacilityRow(1));
    TfrmTvxMainMenu *w = frmTvxMainMenu;
    // The window opens maximised, so it is brought back to its normal state before it is given a
    // size.
    w->showNormal();
    w->resize(1366, 738); // the screen less the title bar
    // Lets the resize and the layout take effect before anything is clicked or measured.
    QApplication::processEvents();
    clickRow("202400000012345");
    dtmTarvex->RefreshDetailTablesInUse();
    QApplication::processEvents();
    ASSERT_EQ(dtmTarvex->qryInmatesCharges->recordCount(), 2);

    QTableView *list = w->fraInmGrid->wwdbgrdInmates;
    QTableView *charges = w->dgrCurrentCasesAndCharges;
    const QHeaderView *h = list->horizontalHeader();
    const QFontMetrics titles(h->font());
    // Captions are measured in the header's own font, with eight pixels to spare, and for all
    // columns, including those beyond the right edge.
    for (int c = 0; c < h->count(); ++c) {
        const QString title = list->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_LE(titles.horizontalAdvance(title) + 8, h->sectionSize(c)) << title.toStdString();
    }
    // The panels' captions whole (in two lines where their headers have two), their values in view.
    for (QTableView *grid : {charges, w->dgrPreviousBookingInfo})
        EXPECT_EQ(tvxtest::fitFaults(grid), QStringList()) << grid->objectName().toStdString();

    QFont bold = charges->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const QAbstractItemModel *m = charges->model();
    // The first three columns must lie wholly inside the viewport: a left edge below 0 would mean
    // that the panel is scrolled, and a right edge past the viewport's width that the column is
    // cut.
    for (int c = 0; c < 3; ++c) {
        const QString title = m->headerData(c, Qt::Horizontal).toString();
        const int left = charges->columnViewportPosition(c);
        EXPECT_GE(left, 0) << title.toStdString();
        EXPECT_LE(left + charges->columnWidth(c), charges->viewport()->width()) << title.toStdString();
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString text = m->data(m->index(r, c)).toString();
            EXPECT_LE(fm.horizontalAdvance(text) + 6, charges->columnWidth(c)) << text.toStdString();
        }
    }
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Description"));

    // The list is wider than the window: one column runs past its right edge, drawn blank.
    const int edge = list->viewport()->width();
    // Takes the column under the last visible pixel. columnAt() gives -1 if none is there; asking
    // for at least 1 also makes sure that a whole column stands before it.
    const int cut = list->columnAt(edge - 1);
    ASSERT_GE(cut, 1);
    const int left = list->columnViewportPosition(cut);
    // The column must really run past the edge. If it ended exactly there nothing would be cut,
    // and the blank area checked below would prove nothing.
    ASSERT_GT(left + list->columnWidth(cut), edge);
    ASSERT_GT(list->model()->rowCount(), 3);
    const QImage rows = list->viewport()->grab().toImage();
    // Counts the pixels between the cut column's left border and the edge that differ from the
    // list's background. Any text, box or row colour drawn there makes the count greater than 0.
    int marked = 0;
    for (int y = 0; y < rows.height(); ++y)
        for (int x = left; x < edge; ++x)
            if (rows.pixelColor(x, y) != list->palette().color(QPalette::Base)) ++marked;
    EXPECT_EQ(marked, 0) << "column " << cut << " from " << left << " to the edge at " << edge;
    const QImage header = list->horizontalHeader()->grab().toImage();
    // A header may be shaded from top to bottom, so each pixel is compared with the first one of
    // its own line and not with one fixed colour. The margin of two pixels keeps the borders out
    // of the count.
    int drawn = 0;
    for (int y = 2; y < header.height() - 2; ++y)
        for (int x = left + 2; x < edge - 2; ++x)
            if (header.pixelColor(x, y) != header.pixelColor(left + 2, y)) ++drawn;
    EXPECT_EQ(drawn, 0) << "a caption cut at the edge";
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_P(MainMenuTest, TabLeavesTheListAndReachesTheSearchButtons) {
    ui::ScriptedResponder boxes;
    ASSERT_NO_FATAL_FAILURE(startOnFixture());
    TfrmTvxMainMenu *w = frmTvxMainMenu;
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTableView *grid = w->fraInmGrid->wwdbgrdInmates;
    db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;

    // Tab goes on to the next control, not along the row or to the next inmate.
    grid->setFocus();
    // Remembered before the key, so that the check after it can tell leaving the list from moving
    // on to the next inmate.
    const QString selected = list->fieldByName("BOOKNO")->asString();
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_FALSE(grid->hasFocus());
    EXPECT_EQ(list->fieldByName("BOOKNO")->asString(), selected);

    // From the Name page's fields Tab reaches the switch and the three buttons, then leaves the bar.
    TfraTvxSearch *bar = w->fraTvxSearch;
    bar->FocusFirstSearchField();
    QList<QWidget *> visited;
    // Records each control the focus passes until Tab leaves the bar. The limit of 40 ends the
    // loop if Tab should go round inside the bar for ever.
    for (int i = 0; i < 40 && bar->isAncestorOf(QApplication::focusWidget()); ++i) {
        visited << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_GE(visited.size(), 4);
    // Only the end of the path is fixed, so fields may be added to the Name page without touching
    // this test. The order of these four must hold.
    EXPECT_EQ(visited.mid(visited.size() - 4), (QList<QWidget *>{bar->ckAdvancedSearchEnabled, bar->btnApply,
                                                                 bar->btnSave, bar->btnClearAll}));
    EXPECT_TRUE(bar->tsNameSearch->isAncestorOf(visited.first()));

    // F9 saves the search with the focus in the list as on the button.
    grid->setFocus();
    // Comparing with the count before the key shows that F9 added one saved search, whatever was
    // listed already.
    const int saved = w->fraSavedSearches->lvSavedSearches->count();
    QTest::keyClick(grid, Qt::Key_F9);
    EXPECT_EQ(w->fraSavedSearches->lvSavedSearches->count(), saved + 1);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_P(MainMenuTest, TheSelectedRowIsDrawnInTheSelectionColours) {
    ui::ScriptedResponder boxes;
    ASSERT_NO_FATAL_FAILURE(startOnFixture());
    QTableView *grid = frmTvxMainMenu->fraInmGrid->wwdbgrdInmates;
    const QAbstractItemModel *m = grid->model();
    const int ann = rowOf("B1"), dan = rowOf("B4");
    clickRow("B1");
    const QImage shot = grid->viewport()->grab().toImage();
    // Collects the distinct colours of a row's first cell from the one picture taken above. The
    // alpha byte is set to opaque, since QColor::rgb() gives opaque values and the two would
    // otherwise not compare equal.
    auto colours = [&](int row) {
        QSet<QRgb> out;
        const QRect cell = grid->visualRect(m->index(row, 0));
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                out.insert(shot.pixel(x, y) | 0xff000000u);
        return out;
    };
    // ANN ADAMS's name: selection text on the selection's background (not the green of her other
    // rows, nor the aqua that read badly on blue); DAN DIAZ's row keeps the list's own colours.
    const QSet<QRgb> selected = colours(ann);
    const QPalette &pal = grid->palette();
    bool selectionColours = false;
    // The grid may be painted as active or inactive, depending on the focus, so both groups are
    // tried. Background and text must come from the same group; one colour from each would not
    // count.
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        selectionColours =
            selectionColours || (selected.contains(pal.color(g, QPalette::Highlight).rgb()) &&
                                 selected.contains(pal.color(g, QPalette::HighlightedText).rgb()));
    EXPECT_TRUE(selectionColours);
    EXPECT_FALSE(selected.contains(QColor(0, 255, 255).rgb()));
    const QSet<QRgb> other = colours(dan);
    EXPECT_TRUE(other.contains(pal.color(QPalette::Base).rgb()));
    EXPECT_TRUE(other.contains(QColor(0, 0, 128).rgb())) << "navy: a man's row";
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_P(MainMenuTest, AnEmptyWindowOffersToLookFurtherBack) {
    ui::ScriptedResponder boxes;
    ASSERT_NO_FATAL_FAILURE(startOnFixture());
    // The federal inmate was booked five days ago: Yes widens to 48 hours, All to everything.
    boxes.expect(
        QStringLiteral("Match not found for the search criteria.\r\n\r\nNOTE: You are currently looking "
                       "at the last 24 Hrs ( Default ) of the Booked or Released Inmates. \r\n\r\n"
                       "Select Yes to search against the next highest group, All to search all "
                       "records or No to cancel."),
        ui::Yes);
    // The second box of the chain. B3 is 120 hours old, so the step from 24 to 48 hours finds
    // nothing either and asks again; All then goes straight to the last button.
    boxes.expectContaining(QStringLiteral("looking at the last 48 Hrs of the"), ui::All);
    showTab(2);
    boxes.verify();
    // The window's own choice must follow the answer, so that the buttons show what the list was
    // searched with.
    EXPECT_TRUE(frmTvxMainMenu->findChild<QRadioButton *>("rgLastXTime4")->isChecked());
    EXPECT_EQ(listed(), QStringList{"B3"});
    EXPECT_EQ(boxes.shown().last().box.icon, ui::BoxIcon::Information);
}

TEST_P(MainMenuTest, TimeWindowAndArchiveBoxesChooseTheRows) {
    ui::ScriptedResponder boxes;
    ASSERT_NO_FATAL_FAILURE(startOnFixture());
    // Item 4 lifts the time limit and B3 joins; item 0 brings the 24 hours back and B3 goes. B5 of
    // EAST is listed in neither case.
    chooseTimeWindow(4);
    EXPECT_EQ(listed(), (QStringList{"B1", "B2", "B3", "B4"}));
    chooseTimeWindow(0);
    EXPECT_EQ(listed(), (QStringList{"B1", "B2", "B4"}));

    showTab(4);
    QCheckBox *archived = frmTvxMainMenu->cbShowArchive, *both = frmTvxMainMenu->cbShowArchUnArch;
    QTest::mouseClick(archived, Qt::LeftButton);
    // With only the archived bookings shown, H1 goes and H2 comes. H3 stays out because of its
    // age.
    EXPECT_EQ(listed(), QStringList{"H2"});
    // One box unchecks the other.
    QTest::mouseClick(both, Qt::LeftButton);
    EXPECT_FALSE(archived->isChecked());
    EXPECT_EQ(listed(), (QStringList{"H1", "H2"}));
    // A second click clears the box, so neither is checked now. With all records chosen H3 joins
    // H1.
    QTest::mouseClick(both, Qt::LeftButton);
    chooseTimeWindow(4);
    EXPECT_EQ(listed(), (QStringList{"H1", "H3"})) << "archived bookings stay hidden";
    // Leaving the tab and coming back shows the boxes unchecked.
    QTest::mouseClick(archived, Qt::LeftButton);
    showTab(0);
    showTab(4);
    EXPECT_FALSE(archived->isChecked());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// The tab counts select the tab their caller names (the record view after a person is added, the
// booking roads after the record view): whatever tab that is, the list holds its bookings, and a
// name search typed there searches them.
TEST_P(MainMenuTest, ATabSelectedWithTheCountsListsItsOwnBookings) {
    ui::ScriptedResponder boxes;
    ASSERT_NO_FATAL_FAILURE(startOnFixture());
    // Gives a released booking the same last name as the current B1. A search for ADAMS then finds
    // B1 or H1 depending on which bookings it reads, and a search of the wrong ones shows.
    jail->execute(QStringLiteral("UPDATE TVXHISTO SET LNAME = 'ADAMS' WHERE BOOKNO = 'H1'"));
    const struct {
        int from, to;
        QStringList listed, adams;
    } cases[] = {{itReleased, 0, {"B1", "B2", "B4"}, {"B1"}}, {0, itReleased, {"H1"}, {"H1"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "from tab " << c.from << " to " << c.to);
        // Goes by way of tab 1, so that the click on the starting tab is always a real change,
        // even if that tab was already showing.
        showTab(1);
        showTab(c.from);
        // This call changes the tab itself, without a click on the tab bar. The list must still be
        // queried for the new tab, which the comparison with its bookings checks.
        dtmTarvex->UpdateTabsInmatesCountCaption(c.to);
        EXPECT_EQ(frmTvxMainMenu->pgctrlInmates->currentIndex(), c.to);
        EXPECT_EQ(listed(), c.listed);
        auto *name = frmTvxMainMenu->fraTvxSearch->findChild<QLineEdit *>(QStringLiteral("edtLastName"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("ADAMS"));
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_EQ(listed(), c.adams);
        // Removes the name from the search, or it would narrow the list of the next case.
        frmTvxMainMenu->fraTvxSearch->ClearAll();
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_P(MainMenuTest, TheSelectionSurvivesARequery) {
    ui::ScriptedResponder boxes;
    ASSERT_NO_FATAL_FAILURE(startOnFixture());
    QTableView *grid = frmTvxMainMenu->fraInmGrid->wwdbgrdInmates;
    db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    ASSERT_EQ(listed(), (QStringList{"B1", "B2", "B4"}));
    clickRow("B2");
    EXPECT_EQ(list->fieldByName("BOOKNO")->asString().trimmed(), "B2");
    // The list is queried anew and its rows may shift, so the selection is compared by booking
    // number and the grid's row is looked up afresh.
    chooseTimeWindow(4); // B3 joins the list
    EXPECT_EQ(listed(), (QStringList{"B1", "B2", "B3", "B4"}));
    EXPECT_EQ(list->fieldByName("BOOKNO")->asString().trimmed(), "B2");
    EXPECT_EQ(grid->currentIndex().row(), rowOf("B2"));
    frmTvxMainMenu->actRefreshInfo->trigger();
    EXPECT_EQ(list->fieldByName("BOOKNO")->asString().trimmed(), "B2");
    // A booking that drops out of the list leaves the selection on a listed one.
    chooseTimeWindow(0);
    EXPECT_TRUE(listed().contains(list->fieldByName("BOOKNO")->asString().trimmed()));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// However the officer moves in the list (a click on the row its bottom edge cuts, Ctrl and a click
// on the chosen row, keys, the wheel, a sort, a refresh), the highlighted row is the list's
// current booking, and View/Modify and Card Count act on that one.
TEST_P(MainMenuTest, TheHighlightedRowIsTheInmateEveryActionTakes) {
    addFacility("MAIN", "Main Jail");
    // Sixty bookings, one minute apart, are more than the list can show at once, so that a row at
    // the bottom is cut and there is something to scroll.
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 1; i <= 60; ++i) {
        const QDateTime at = now.addSecs(-60LL * i);
        // Numbers and names run in opposite directions: S01 is INMATE 60 and S60 is INMATE 1. A
        // sort by name thus puts S60 at the top, which the sorting step relies on.
        const QString no = QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
        jail->execute(QStringLiteral(
                          "INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, SEX, ADULT, "
                          "FACICODE, BOOKDATE, BOOKTIME, BOOKTIMESTAMP, NAMERELEAS, CHECKEDIN, JURISDICTION, "
                          "INMATESTATUS) VALUES (:NO, :NO, :NO, :L, 'PAT', 'M', 1, 'MAIN', :BD, :BT, :TS, "
                          "0, 1, 'HOME COUNTY', 'SE')"),
                      {{QStringLiteral("NO"), no},
                       {QStringLiteral("L"), QStringLiteral("INMATE %1").arg(61 - i)},
                       {QStringLiteral("BD"), QDateTime(at.date(), QTime(0, 0))},
                       {QStringLiteral("BT"), QDateTime(QDate(1899, 12, 30), at.time())},
                       {QStringLiteral("TS"), at}});
    }
    ui::ScriptedResponder boxes;
    {
        ui::ModalDriver driver;
        driver.then("frmLoginDialog", signInStep());
        ASSERT_EQ(start(), TProgramStartup::Outcome::Ready);
        driver.verify();
    }
    frmTvxMainMenu->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmTvxMainMenu));
    QTableView *grid = frmTvxMainMenu->fraInmGrid->wwdbgrdInmates;
    db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    ASSERT_EQ(list->recordCount(), 60);
    // Reads a booking number by row without moving the current record, so that looking at a row
    // does not change what is being tested.
    const auto bookNoAt = [list](int row) {
        return list->valueAt(row, list->fieldByName(QStringLiteral("BOOKNO"))->index()).toString().trimmed();
    };
    const auto current = [&] { return bookNoAt(list->recNo()); };
    // Clicks the row the list's bottom edge cuts, where it shows; answers its booking.
    const auto clickCutRow = [&] {
        // Clicks halfway between the top of the cut row and the bottom of the viewport, as the
        // row's own centre may be out of sight. For a row starting at 290 in a viewport 300 high,
        // that is 295.
        const int bottom = grid->viewport()->height();
        const int row = grid->rowAt(bottom - 1);
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        EXPECT_GT(cell.bottom(), bottom) << "the last row shows only in part";
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          QPoint(cell.center().x(), (cell.top() + bottom) / 2));
        return bookNoAt(row);
    };
    const auto rowCentre = [grid](int row) {
        return grid->visualRect(grid->model()->index(row, 0)).center();
    };
    // One way of moving in the list. act carries it out and returns the booking expected to be
    // current, or an empty text where no particular one is expected.
    struct Gesture {
        const char *what;
        std::function<QString()> act; // answers the booking that is to be current
    };
    const Gesture gestures[] = {
        {"a click on the row the bottom edge cuts", clickCutRow},
        {"Ctrl and a click on the chosen row",
         [&] {
             // In Qt a click with Ctrl can take a row out of the selection. Here the row must stay
             // highlighted, or a current booking would be left without one.
             const QString chosen = current();
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                               rowCentre(list->recNo()));
             return chosen;
         }},
        {"the Down key",
         [&] {
             // The expected booking is read before the key is sent, because afterwards the row
             // number has already moved on.
             const QString next = bookNoAt(list->recNo() + 1);
             grid->setFocus();
             QTest::keyClick(grid, Qt::Key_Down);
             return next;
         }},
        {"the wheel",
         [&] {
             const QString chosen = current();
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowCentre(grid->rowAt(0)));
             grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
             return current() == chosen ? QString() : current();
         }},
        {"a sort by the last name's title", // starts again at the top
         [&] {
             QHeaderView *h = grid->horizontalHeader();
             // Clicks five pixels inside the first column's title, at half its height. The offset
             // keeps clear of the border, where a press would resize the column.
             QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                               QPoint(h->sectionViewportPosition(0) + 5, h->height() / 2));
             return QStringLiteral("S60");
         }},
        {"a refresh",
         [&] {
             const QString chosen = current();
             frmTvxMainMenu->actRefreshInfo->trigger();
             return chosen;
         }},
    };
    for (const Gesture &g : gestures) {
        SCOPED_TRACE(g.what);
        const QString expected = g.act();
        // Three things must name the same row after each gesture: the one highlighted row, the
        // grid's current index and the data set's record. The actions use the last, while the
        // officer sees the first.
        const QModelIndexList highlighted = grid->selectionModel()->selectedRows();
        ASSERT_EQ(highlighted.size(), 1);
        EXPECT_EQ(highlighted.first().row(), list->recNo());
        EXPECT_EQ(grid->currentIndex().row(), list->recNo());
        if (!expected.isEmpty()) {
            EXPECT_EQ(current(), expected);
        }
    }

    // The actions that take the selected inmate, after a click on a cut row.
    grid->scrollToTop();
    const QString clicked = clickCutRow();
    ui::ModalDriver driver;
    // The window's title carries the booking number, so it shows which inmate the action really
    // opened. It is closed again from within the step, since trigger() returns only after that.
    driver.then("frmTvxInmRecView", [&clicked](ui::ModalWindow &w) {
        EXPECT_EQ(w.widget()->windowTitle(), "Inmate Record [Book No # " + clicked + " ]");
        w.click("btnCloseCancel");
    });
    frmTvxMainMenu->actViewInmate->trigger();
    driver.verify();
    std::vector<report::Document> docs;
    const report::PreviewHandler previous = report::setPreviewHandler(
        [&docs](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
    driver.then("frmMakeADecision", [](ui::ModalWindow &w) { w.click("btnSecond"); }); // Selected One
    frmTvxMainMenu->actCardCount->trigger();
    driver.verify();
    report::setPreviewHandler(previous);
    ASSERT_EQ(docs.size(), 1u);
    QStringList printed;
    for (const report::TextEntry &e : report::textEntries(docs.back()))
        if (e.element == QLatin1String("txtBookNo")) printed << e.text;
    // Exactly one card, and for the clicked booking: printing another inmate or the whole list
    // would both show here.
    EXPECT_EQ(printed, QStringList{clicked});
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_P(MainMenuTest, RowsAreColouredByTheInmatesFlags) {
    ui::ScriptedResponder boxes;
    ASSERT_NO_FATAL_FAILURE(startOnFixture());
    const ui::DataSetModel *m = frmTvxMainMenu->fraInmGrid->Model();
    const TInmGridDelegate *d = frmTvxMainMenu->fraInmGrid->Delegate();
    // Finds a column by its caption and answers -1 when there is none, so the checks below do not
    // depend on the order of the columns.
    auto column = [m](const QString &title) {
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == title) return c;
        return -1;
    };
    // ANN ADAMS is a woman on hold, BOB BAKER a man checked out.
    const int ann = rowOf("B1"), bob = rowOf("B2");
    // Asks the delegate directly for a cell's colours, with the selected state as an argument, so
    // nothing has to be painted or clicked.
    const TInmCellColors hold = d->CellColors(m->index(ann, column("Hold?")), false);
    EXPECT_EQ(hold.Brush, QColor(Qt::red));
    EXPECT_EQ(hold.Font, QColor(Qt::black)) << "black: the woman's green would not read on red";
    EXPECT_TRUE(hold.Bold);
    const TInmCellColors name = d->CellColors(m->index(bob, column("Last Name")), false);
    EXPECT_EQ(name.Font, QColor(107, 107, 107)) << "checked out: grey that reads on white";
    // A colour that is not valid means that the delegate sets none and the list's own background
    // shows through.
    EXPECT_FALSE(name.Brush.isValid());
    const TInmCellColors in = d->CellColors(m->index(bob, column("Checked In?")), false);
    EXPECT_EQ(in.Brush, QColor(192, 192, 192));
    // The selected row is drawn in the desktop's selection colours; the hold keeps its red.
    const TInmCellColors selectedName = d->CellColors(m->index(ann, column("First Name")), true);
    // For the selected row both colours are left unset, so the palette's selection colours apply.
    // The hold cell is the exception and keeps its red and black, as checked next.
    EXPECT_FALSE(selectedName.Brush.isValid());
    EXPECT_FALSE(selectedName.Font.isValid());
    const TInmCellColors selectedHold = d->CellColors(m->index(ann, column("Hold?")), true);
    EXPECT_EQ(selectedHold.Brush, QColor(Qt::red));
    EXPECT_EQ(selectedHold.Font, QColor(Qt::black));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// A sealed case's court number lists its booking only for a user with the view-sealed right, on
// every road into the search: typed, a saved search chosen from Saved Searches (after another
// search ran), and a refresh after the right was taken away.
TEST_P(MainMenuTest, ASealedCourtNumberFindsItsBookingOnEveryRoadOnlyWithTheRight) {
    // Rights are read afresh, as on a site without permission caching.
    QFile ini(site->iniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(ini.readAll());
    ini.close();
    text.replace(QLatin1String("PermissionCaching=1"), QLatin1String("PermissionCaching=0"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text.toUtf8());
    ini.close();
    auto userAccess = site->open(QStringLiteral("UserAccess"));
    // Sets the user's level for viewing sealed cases; FA grants it and XX takes it away. Exactly
    // one row must change, so a missing rights row fails here and does not let the later checks
    // pass by chance.
    auto viewSealed = [&](const char *level) {
        ASSERT_EQ(userAccess->execute(
                      QStringLiteral("UPDATE AccessV4 SET Level = :L WHERE PerNo = :P AND Suite = "
                                     "'JAIL' AND Module = 'TARVEX' AND Section = 'VIEW_SEALED'"),
                      {{QStringLiteral("L"), QLatin1String(level)}, {QStringLiteral("P"), tvxtest::kPerNo}}),
                  1);
    };
    // The number belongs to a sealed case of B2. B2 itself is an ordinary booking and is listed by
    // other searches.
    jail->execute(QStringLiteral("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, COURTCASENUM, SEAL, "
                                 "UNIQUEKEY) VALUES ('B2', 'C1', 1, 'MB2', 'CR-99-7', 1, 'KC1')"));
    // The right is taken away before start-up, so the user has never had it when the first search
    // runs.
    viewSealed("XX");
    ASSERT_NO_FATAL_FAILURE(startOnFixture());
    TfrmTvxMainMenu *w = frmTvxMainMenu;
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    TfraTvxSearch *bar = w->fraTvxSearch;
    w->SetSearchBarVisible(true);
    ui::ScriptedResponder boxes;
    auto click = [](QWidget *b) { QTest::mouseClick(b, Qt::LeftButton); };

    // Typed on the Booking page and saved.
    bar->pcSearch->setCurrentIndex(4);
    auto *number = bar->findChild<QLineEdit *>(QStringLiteral("txtCourtCaseNumber"));
    ASSERT_NE(number, nullptr);
    number->setFocus();
    QTest::keyClicks(number, QStringLiteral("CR-99-7"));
    // Without the right the search finds nothing and offers a wider window. No keeps the result
    // empty.
    boxes.expectContaining(kNoMatch, ui::No);
    click(bar->btnApply);
    EXPECT_FALSE(listed().contains("B2")) << "typed";
    click(bar->btnSave);
    QListWidget *saved = w->fraSavedSearches->lvSavedSearches;
    ASSERT_EQ(saved->count(), 1);

    // Another search runs, then the saved one is chosen from the list.
    click(bar->btnClearAll);
    click(bar->btnApply);
    // B2 is listed as soon as the court number is cleared. Its absence before and after is
    // therefore due to the sealed case and not to the tab or the time window.
    EXPECT_TRUE(listed().contains("B2"));
    // Chooses the saved search as a user does, with a click and then a double click on its line.
    // The rectangle is worked out on each call, since the list may have been laid out again.
    auto openSaved = [&] {
        const QRect item = saved->visualItemRect(saved->item(0));
        QTest::mouseClick(saved->viewport(), Qt::LeftButton, {}, item.center());
        QTest::mouseDClick(saved->viewport(), Qt::LeftButton, {}, item.center());
    };
    boxes.expectContaining(kNoMatch, ui::No);
    openSaved();
    // The field is filled from the saved search, which shows that the search ran with the number
    // and was not simply empty.
    EXPECT_EQ(number->text(), "CR-99-7");
    EXPECT_FALSE(listed().contains("B2")) << "saved search";

    // With the right the saved search finds the booking; taken away, a refresh no longer lists it.
    viewSealed("FA");
    openSaved();
    // The same saved search, unchanged, now lists the booking and nothing else. Only the right
    // differs from the run before.
    EXPECT_EQ(listed(), QStringList{"B2"});
    viewSealed("XX");
    // The refresh repeats the search that is still in place. It has to read the right again and
    // not rely on the result of the earlier check.
    w->actRefreshInfo->trigger();
    EXPECT_FALSE(listed().contains("B2")) << "refresh";
    boxes.verify();
}

// Runs every test of the suite once per backend that tvxtest::backends() lists. Tests defined
// further down are included as well, since GoogleTest puts suite and instances together only at
// run time.
INSTANTIATE_TEST_SUITE_P(Backends, MainMenuTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

// Statements the data layer runs while `work` runs, whose text contains `part`.
static int statementsContaining(const QString &part, const std::function<void()> &work) {
    // contains() counts as 1 or 0, so n is the number of matching statements. The observer is
    // shared by the process and refers to the local n, so the earlier one is put back before the
    // return.
    int n = 0;
    const db::StatementObserver previous = db::setStatementObserver(
        [&](const QString &sql, const QString &, qint64) { n += sql.contains(part, Qt::CaseInsensitive); });
    work();
    db::setStatementObserver(previous);
    return n;
}

TEST_P(MainMenuTest, TheBondFooterIsReadOnceWhenThePanelsFollowTheSelection) {
    ui::ScriptedResponder boxes;
    ASSERT_NO_FATAL_FAILURE(startOnFixture());
    // An active, unsealed case with a judge's bond of 250 and no other bond, so the total in the
    // footer can only come from this one amount.
    jail->execute(
        QStringLiteral("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, ACTIVE, CANCEL, SEAL, "
                       "BONDNONE, BONDJUD, BONDJUDGEAMOUNT, BONDLEO, BONDLEOAMOUNT, UNIQUEKEY) VALUES "
                       "('B2', 'C1', 1, 'MB2', 1, 0, 0, 0, 1, 250, 0, 0, 'KC1')"));
    jail->execute(
        QStringLiteral("INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, UNIQUEKEY) "
                       "VALUES ('B2', 'C1', '1', 1, 'MB2', 'KG1')"));
    clickRow("B2");
    // The charges are closed and opened again for the selected booking; the totals follow the
    // opening alone.
    EXPECT_EQ(statementsContaining(QStringLiteral("SELECT BONDJUDGEAMOUNT, BONDJUD"),
                                   [] { dtmTarvex->RefreshDetailTablesInUse(); }),
              1);
    // The footer's texts are kept by column, and the total is drawn under FCICCODEV, so the
    // column's number is asked of the model.
    const auto *model = qobject_cast<ui::DataSetModel *>(frmTvxMainMenu->dgrCurrentCasesAndCharges->model());
    EXPECT_EQ(dtmTarvex->qryInmatesCharges->recordCount(), 1);
    EXPECT_TRUE(
        frmTvxMainMenu->dgrCurrentCasesAndChargesFooter->text(model->columnOf(QStringLiteral("FCICCODEV")))
            .startsWith(QStringLiteral("Cases Bond Total = ")));
    EXPECT_TRUE(
        frmTvxMainMenu->dgrCurrentCasesAndChargesFooter->text(model->columnOf(QStringLiteral("FCICCODEV")))
            .contains(QStringLiteral("250")));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// Each charge's bond shows its cents in the charges panel, whatever the booking's first charge
// holds: a whole amount first must not make the later ones whole.
TEST_P(MainMenuTest, TheChargesPanelShowsEveryBondWithItsCents) {
    ui::ScriptedResponder boxes;
    ASSERT_NO_FATAL_FAILURE(startOnFixture());
    jail->execute(
        QStringLiteral("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, ACTIVE, CANCEL, SEAL, "
                       "UNIQUEKEY) VALUES ('B2', 'C1', 1, 'MB2', 1, 0, 0, 'KC1')"));
    // Stored as the charge window stores them: four-place decimal texts.
    const char *bonds[] = {"500.0000", "1234.5600", "0.5000", "99.9900"};
    for (int i = 0; i < 4; ++i)
        jail->execute(QStringLiteral("INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, "
                                     "BONDCHARGEAMOUNT, UNIQUEKEY) VALUES ('B2', 'C1', :NO, :INT, 'MB2', "
                                     ":BOND, :KEY)"),
                      {{QStringLiteral("NO"), QString::number(i + 1)},
                       {QStringLiteral("INT"), i + 1},
                       {QStringLiteral("BOND"), QLatin1String(bonds[i])},
                       {QStringLiteral("KEY"), QStringLiteral("KG%1").arg(i + 1)}});
    frmTvxMainMenu->show();
    clickRow("B2");
    dtmTarvex->RefreshDetailTablesInUse();
    QApplication::processEvents();

    QTableView *grid = frmTvxMainMenu->dgrCurrentCasesAndCharges;
    const auto *model = qobject_cast<ui::DataSetModel *>(grid->model());
    // columnOf() is checked before the loop, because a negative column would give only empty
    // texts.
    const int column = model->columnOf(QStringLiteral("BondAmount"));
    ASSERT_GE(column, 0);
    QStringList shown;
    for (int r = 0; r < model->rowCount(); ++r)
        shown << model->data(model->index(r, column)).toString();
    // The four stored places become two: 1234.5600 shows as $1,234.56, with the thousands
    // separated, and 0.5000 keeps its leading zero as $0.50.
    EXPECT_EQ(shown, (QStringList{"$500.00", "$1,234.56", "$0.50", "$99.99"}));
    EXPECT_TRUE(boxes.shown().isEmpty());
}
