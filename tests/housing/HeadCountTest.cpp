// The head count through its window, on each backend: scans refused and taken with their texts,
// the check of the facility's present inmates, deleting and emptying the scanned list, the location
// history of an unaccounted inmate, and the main window's entry.
#include "HousingFixture.h"
#include "foundation/data/KvxMSQuery.h"
#include "harness/ScriptedResponder.h"
#include "housing/frmHeadCountDiscrep.h"
#include "housing/frmTrackingHist.h"
#include "mainwindow/frmTvxMainMenu.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using namespace housingtest;

namespace {

// The box texts are kept here because tests compare them with what the program shows; a change of
// wording in the window must be followed here.
const QString kScannedTwice = QStringLiteral("This inmate has already been scanned.");
const QString kInvalid = QStringLiteral("Invalid Booking Number.  ReScan or ReEnter.");
// The compiler joins the pieces into one text, so they may be split elsewhere, but the blanks
// before each \r\n belong to the expected text and must stay.
const QString kWeekender = QStringLiteral(
    "The Booking Number entered is that of a Weekender inmate \r\nnot currently at the facility.  Such "
    "inmates "
    "are not included in \r\nthe Head Count Discrepancy report, and their Booking \r\nNumbers should not be "
    "entered in the Head Count process.");
const QString kPrepare = QStringLiteral(
    "This operation will reset and empty the list of every scanned \r\ninmate in the facility. \r\n\r\nThis "
    "operation should be used only prior to starting the scanning \r\nprocess. \r\n\r\nAre You Sure You Want "
    "To "
    "Continue?");
const QString kDeleteScanned = QStringLiteral("Are you sure you want to delete selected scanned Inmate?");

// Each test runs once per database backend. Tests add their own rows first where the program must
// find them at sign-in, then call start(), then work inside inWindow().
class HeadCountTest : public HousingFixture {
protected:
    // The base goes first: it opens jail and inserts B1, B2 and B3, which the updates below
    // change. The program is not started here, so a test can still alter rights or rows before
    // sign-in.
    void SetUp() override {
        HousingFixture::SetUp();
        userAccess = site->open(QStringLiteral("UserAccess"));
        // B1 in cell 101; B3 checked out for the weekend; B4 present at another facility; H1 released.
        jail->execute(QStringLiteral("UPDATE TARVEX SET CELLNO = 'D1-P-101*1' WHERE BOOKNO = 'B1'"));
        // B3 keeps its row in TARVEX although it is released and out, whereas H1 below has a row
        // in TVXHISTO alone. That difference is why scanning B3 gives the weekender text and
        // scanning H1 the invalid number text.
        jail->execute(QStringLiteral("UPDATE TARVEX SET NAMERELEAS = 1, CHECKEDIN = 0 WHERE BOOKNO = 'B3'"));
        // B4 is present just like B1 and differs in its facility, so it would turn up in the
        // check's result if the facility were not taken into account.
        jail->execute(QStringLiteral(
            "INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, FACICODE, FACILITY, NAMERELEAS, "
            "CHECKEDIN) VALUES ('B4', 'KB4', 'MB4', 'ROE', 'B4', 'EAST', 'East Annex', 0, 1)"));
        jail->execute(
            QStringLiteral("INSERT INTO TVXHISTO (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, FACICODE, "
                           "NAMERELEAS) VALUES ('H1', 'KH1', 'MH1', 'GONE', 'H1', 'MAIN', 1)"));
    }
    // The connection is given up before the base tears down the site it was opened from.
    void TearDown() override {
        userAccess.reset();
        HousingFixture::TearDown();
    }
    // Changes the stored level of the test user for one section, whose name is matched without
    // regard to case. It has to run before start(), and a section with no row is left unchanged
    // without a failure.
    void setRight(const char *section, const char *level) {
        userAccess->execute(
            QStringLiteral("UPDATE AccessV4 SET Level = :L WHERE PerNo = :P AND Suite = 'JAIL' "
                           "AND Module = 'TARVEX' AND UPPER(Section) = UPPER(:C)"),
            {{QStringLiteral("L"), QLatin1String(level)},
             {QStringLiteral("P"), tvxtest::kPerNo},
             {QStringLiteral("C"), QLatin1String(section)}});
    }
    // Types the number and presses Enter in the same box, the way a scanner that ends its input
    // with Enter would.
    static void scan(ui::ModalWindow &w, const QString &bookNo) {
        w.setText("edBookNo", bookNo);
        w.key(Qt::Key_Return, Qt::NoModifier, "edBookNo");
    }
    // Runs the window with the step and answers its boxes from the script.
    void inWindow(const std::function<void(ui::ModalWindow &, TfrmHeadCountDiscrep &)> &step) {
        // The driver has to be ready before ViewHeadCountDiscrep() because the step runs while
        // that call has the window open. A failed ASSERT inside the step leaves the step alone, so
        // the window is still closed afterwards.
        ui::ModalDriver driver;
        driver.then("frmHeadCountDiscrep", [&](ui::ModalWindow &w) {
            auto *f = qobject_cast<TfrmHeadCountDiscrep *>(w.widget());
            ASSERT_NE(f, nullptr);
            step(w, *f);
            // A step may have closed the window itself, in which case there is no button left to
            // click.
            if (f->isVisible()) w.click("bbClose");
        });
        ViewHeadCountDiscrep();
        driver.verify();
    }
    // Reads the stored table and not the window's grid, so it also works after the window has
    // closed. A scan without a cell ends in a bare bar, as in "B2|".
    QStringList scanned() {
        QStringList out;
        for (const QVariantList &r :
             jail->rows(QStringLiteral("SELECT BOOKNO, LOCATION FROM HeadCountDiscrepancy ORDER BY BOOKNO")))
            out << r.value(0).toString() + '|' + r.value(1).toString();
        return out;
    }
    // Keeps the order of the result rows, so a comparison with a list checks the sorting as well
    // as the content.
    static QStringList resultBookings() {
        QStringList out;
        db::DataSet *r = dtmTarvex->qryGeneric4;
        for (int i = 0; i < r->recordCount(); ++i)
            out << r->valueAt(i, r->fieldByName(QStringLiteral("BOOKNO"))->index()).toString();
        return out;
    }
    // Returns the number of matching rows and not just whether one exists, so that an event
    // written twice shows up as 2.
    int auditRows(const char *table, const char *note, int event) {
        return jail
            ->scalar(
                QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE EVENT_TABLE = :T AND NOTE2 = :N AND "
                               "EVENT = :E"),
                {{QStringLiteral("T"), QLatin1String(table)},
                 {QStringLiteral("N"), QLatin1String(note)},
                 {QStringLiteral("E"), event}})
            .toInt();
    }
    // Rights live in the UserAccess database, apart from the jail data, and so need a connection
    // of their own.
    std::unique_ptr<db::Connection> userAccess;
};

// Every scan with its answer; the list and its counter keep only the scans taken.
TEST_P(HeadCountTest, ScansAreTakenOnceAndOnlyForPresentCurrentBookings) {
    // An ASSERT that fails inside start() returns from start() alone; this wrapper stops the test
    // as well, before it touches windows that were not created.
    ASSERT_NO_FATAL_FAILURE(start());
    // The cases build on each other and must stay in this order. B1 makes the count 1, its repeat
    // leaves 1, b2 makes 2, and the three refusals leave it at 2.
    struct Case {
        const char *name, *typed;
        QString box; // empty: taken without a box
        const char *scannedCount;
    } cases[] = {
        {"a present inmate, with the cell", "B1", {}, "1"},
        {"the same number again", "B1", kScannedTwice, "1"},
        {"typed in small letters", "b2", {}, "2"},
        {"an unknown number", "X9", kInvalid, "2"},
        {"a released booking", "H1", kInvalid, "2"},
        {"a checked-out weekender", "B3", kWeekender, "2"},
    };
    inWindow([&](ui::ModalWindow &w, TfrmHeadCountDiscrep &f) {
        EXPECT_FALSE(f.bbHeadCountCheck->isEnabled()); // nothing scanned yet
        EXPECT_FALSE(f.bbDeleteScanned->isEnabled());
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            ui::ScriptedResponder boxes;
            // A case with an empty text expects no box, and verify() below then has nothing
            // outstanding.
            if (!c.box.isEmpty()) boxes.expect(c.box);
            scan(w, QLatin1String(c.typed));
            boxes.verify();
            // The box is emptied after a refusal too, so the next number is not appended to the
            // refused one.
            EXPECT_TRUE(f.edBookNo->text().isEmpty());
            EXPECT_EQ(f.edScanned->text(), QLatin1String(c.scannedCount));
        }
        EXPECT_TRUE(f.bbHeadCountCheck->isEnabled());
        // Enter in an empty box adds nothing and asks nothing.
        ui::ScriptedResponder none;
        w.key(Qt::Key_Return, Qt::NoModifier, "edBookNo");
        EXPECT_EQ(f.edScanned->text(), QStringLiteral("2"));
    });
    // B1 brings the cell that SetUp stored in its booking, while B2 has none. The number typed as
    // b2 is stored in capitals.
    EXPECT_EQ(scanned(), (QStringList{"B1|D1-P-101*1", "B2|"}));
}

// The check lists the chosen facility's present bookings not scanned: not the weekender who is
// out, not another facility's inmates.
TEST_P(HeadCountTest, TheCheckListsThePresentInmatesNotScanned) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The name ABLE is chosen to tell the two orders apart: by booking number B2 would come before
    // B5, by name B5 comes first.
    jail->execute(
        QStringLiteral("INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, FACICODE, "
                       "NAMERELEAS, CHECKEDIN) VALUES ('B5', 'KB5', 'MB5', 'ABLE', 'B5', 'MAIN', 0, 1)"));
    inWindow([&](ui::ModalWindow &w, TfrmHeadCountDiscrep &f) {
        scan(w, QStringLiteral("B1"));
        w.click("bbHeadCountCheck");
        EXPECT_EQ(resultBookings(), (QStringList{"B5", "B2"})); // by name: ABLE before DOE
        // Of the four bookings at MAIN, B1 is scanned and B3 is out, which leaves B5 and B2. B4
        // belongs to EAST and is not counted.
        EXPECT_EQ(f.edUnaccounted->text(), QStringLiteral("2"));
        EXPECT_EQ(f.dbgHeadCountResults->model()->rowCount(), 2);
        // A scan made at another workstation counts too: the list is read again before the check.
        jail->execute(QStringLiteral("INSERT INTO HeadCountDiscrepancy (BOOKNO, LOCATION, UNIQUEKEY) VALUES "
                                     "('B5', '', 'OTHERWS')"));
        // With B1 scanned earlier and B5 inserted directly, this scan accounts for the last
        // present inmate, so the next check must come out empty.
        scan(w, QStringLiteral("B2"));
        w.click("bbHeadCountCheck");
        EXPECT_TRUE(resultBookings().isEmpty());
        EXPECT_EQ(f.edUnaccounted->text(), QStringLiteral("0"));
        ui::ScriptedResponder boxes;
        // With no rows in the result, the print button answers with this box.
        boxes.expect(QStringLiteral("There are no results to print."));
        w.click("bbPrintResults");
        boxes.verify();
    });
    // The result query is closed with the window.
    EXPECT_FALSE(dtmTarvex->qryGeneric4->isActive());
}

// Answers the question first with No and then with Yes, so that one test shows both the kept and
// the removed scan.
TEST_P(HeadCountTest, DeletingAScanAsksAndWritesTheAuditRow) {
    ASSERT_NO_FATAL_FAILURE(start());
    inWindow([&](ui::ModalWindow &w, TfrmHeadCountDiscrep &f) {
        scan(w, QStringLiteral("B1"));
        scan(w, QStringLiteral("B2"));
        // The button deletes the current row of this query, so B1 is made current first. The
        // ASSERT stops the step here if it is not found, since another scan would be deleted
        // instead.
        ASSERT_TRUE(
            dtmTarvex->qryHeadCountDescrepancy->locate(QStringLiteral("BOOKNO"), QStringLiteral("B1")));
        {
            // The block ends this responder before the next one is created, so each answer is
            // scripted and verified by itself.
            ui::ScriptedResponder boxes;
            boxes.expect(kDeleteScanned, ui::No);
            w.click("bbDeleteScanned");
            boxes.verify();
        }
        // After No both scans are still in the list.
        EXPECT_EQ(f.edScanned->text(), QStringLiteral("2"));
        ui::ScriptedResponder boxes;
        boxes.expect(kDeleteScanned, ui::Yes);
        w.click("bbDeleteScanned");
        boxes.verify();
        EXPECT_EQ(f.edScanned->text(), QStringLiteral("1"));
    });
    EXPECT_EQ(scanned(), (QStringList{"B2|"}));
    // Counted directly because auditRows() does not look at the keys: KEY1 holds the booking and
    // KEY2 the location of the scan. A count of exactly 1 also shows that the attempt answered
    // with No wrote no row. The table text must match the program's spelling.
    EXPECT_EQ(
        jail->scalar(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE EVENT_TABLE = 'TARVEX-Head "
                                    "Count Discrepency' AND NOTE2 = 'Delete from list' AND KEY1 = 'B1' AND "
                                    "KEY2 = 'D1-P-101*1' AND EVENT = :E"),
                     {{QStringLiteral("E"), int(etDelete)}})
            .toInt(),
        1);
}

// The reset empties the scans of every facility on Yes only, and needs its own right.
TEST_P(HeadCountTest, TheResetEmptiesEveryFacilitysScansWithTheRight) {
    // This scan belongs to B4 at EAST, while start() signs in to MAIN. It is inserted before the
    // window opens, so it stands for a count begun earlier.
    jail->execute(
        QStringLiteral("INSERT INTO HeadCountDiscrepancy (BOOKNO, LOCATION, UNIQUEKEY) VALUES ('B4', "
                       "'EAST-1', 'SCANEAST')"));
    ASSERT_NO_FATAL_FAILURE(start());
    inWindow([&](ui::ModalWindow &w, TfrmHeadCountDiscrep &f) {
        EXPECT_EQ(f.edScanned->text(), QStringLiteral("1")); // a count resumed shows its scans
        scan(w, QStringLiteral("B1"));
        // Enabled here because the fixture's user has full rights; the next test takes this one
        // right away.
        ASSERT_TRUE(f.bibtnPrepeareDescrepancy->isEnabled());
        {
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Warning, kPrepare, ui::No);
            w.click("bibtnPrepeareDescrepancy");
            boxes.verify();
        }
        // No keeps both scans, the one from EAST and B1.
        EXPECT_EQ(scanned().size(), 2);
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Warning, kPrepare, ui::Yes);
        w.click("bibtnPrepeareDescrepancy");
        boxes.verify();
        EXPECT_EQ(f.edScanned->text(), QStringLiteral("0"));
        // With the list empty again, the check is disabled just as it is in a window with no
        // scans.
        EXPECT_FALSE(f.bbHeadCountCheck->isEnabled());
    });
    // The EAST scan is gone from the table as well, not merely hidden from this facility's list.
    EXPECT_TRUE(scanned().isEmpty());
}

// The counterpart of the enabled button in the test above: a single section is lowered and the
// rest of the user's rights stay as they were.
TEST_P(HeadCountTest, WithoutItsRightTheResetIsGreyed) {
    setRight("PrepareDiscrep", "LA"); // read once per sign-in
    ASSERT_NO_FATAL_FAILURE(start());
    inWindow([&](ui::ModalWindow &, TfrmHeadCountDiscrep &f) {
        EXPECT_FALSE(f.bibtnPrepeareDescrepancy->isEnabled());
    });
}

// A double click on an unaccounted inmate shows that booking's location history only.
TEST_P(HeadCountTest, AnUnaccountedInmatesLocationHistory) {
    // T3 belongs to B1 and must not appear in B2's history. Date and time are stored in separate
    // columns: an hour of 9 becomes 09:30 on 1899-12-30, the day that carries a time without a
    // date.
    for (const auto &[book, key, place, hour] :
         {std::tuple{"B2", "T1", "Yard", 9}, std::tuple{"B2", "T2", "Kitchen", 13},
          std::tuple{"B1", "T3", "Gym", 8}})
        jail->execute(
            QStringLiteral("INSERT INTO InmateTracking (MNINo, BookNo, CheckInDate, CheckInTime, Location, "
                           "Status, Active, UniqueKey) VALUES (:M, :B, :D, :T, :L, 1, 1, :K)"),
            {{QStringLiteral("M"), QStringLiteral("M") + QLatin1String(book)},
             {QStringLiteral("B"), QLatin1String(book)},
             {QStringLiteral("D"), QDateTime(QDate(2026, 3, 4), QTime(0, 0))},
             {QStringLiteral("T"), QDateTime(QDate(1899, 12, 30), QTime(hour, 30))},
             {QStringLiteral("L"), QLatin1String(place)},
             {QStringLiteral("K"), QLatin1String(key)}});
    ASSERT_NO_FATAL_FAILURE(start());
    inWindow([&](ui::ModalWindow &w, TfrmHeadCountDiscrep &f) {
        scan(w, QStringLiteral("B1"));
        w.click("bbHeadCountCheck");
        // B1 is scanned and B3 is out, so B2 is the one row left. The ASSERT guards the use of row
        // 0 below.
        ASSERT_EQ(resultBookings(), (QStringList{"B2"}));
        // These are filled inside the history window's step and compared after it, because the
        // window is closed by then.
        QString caption;
        QStringList places;
        ui::ModalDriver history;
        // A second driver is needed because the history opens on top of the head count window,
        // whose own step is still running. It must be set before the double click.
        history.then("frmTrackingHist", [&](ui::ModalWindow &h) {
            caption = h.widget()->windowTitle();
            auto *grid = h.find<QTableView>("dbgTrackHist");
            // Column 6 holds the place and column 3 the check-in time, so a row reads "Yard
            // 09:30:00". Moving the grid's columns breaks these two numbers.
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                places << grid->model()->index(r, 6).data().toString() + ' ' +
                              grid->model()->index(r, 3).data().toString();
            h.click("bbClose");
        });
        QTableView *results = f.dbgHeadCountResults;
        const QModelIndex first = results->model()->index(0, 0);
        // The signal sent below does not move the grid's current row as a mouse click would, so
        // that is done first.
        results->setCurrentIndex(first);
        emit results->doubleClicked(first); // the grid's double click on the row
        history.verify();
        EXPECT_EQ(caption, QStringLiteral("Inmate Location History [B2 : DOE, B2]"));
        // The order is by time, 09:30 before 13:30, and B1's visit to the gym is absent.
        EXPECT_EQ(places, (QStringList{"Yard 09:30:00", "Kitchen 13:30:00"}));
        EXPECT_FALSE(dtmTarvex->qryTrackingHist->isActive()); // closed with the window
    });
}

// Both printouts preview their rows and write their audit rows; the history's window refuses to
// print an empty history.
TEST_P(HeadCountTest, TheResultsAndTheHistoryPrint) {
    // Gives B2 a birth date and a cell, which the fixture leaves empty, so that the printed
    // columns have something to show; 1980-05-17 prints as 05/17/1980.
    jail->execute(QStringLiteral("UPDATE TARVEX SET DOB = :D, CELLNO = 'D1-P-102*1' WHERE BOOKNO = 'B2'"),
                  {{QStringLiteral("D"), QDateTime(QDate(1980, 5, 17), QTime(0, 0))}});
    jail->execute(
        QStringLiteral("INSERT INTO InmateTracking (MNINo, BookNo, CheckInDate, CheckInTime, Location, "
                       "CheckInOfficerNo, CheckInOfficerName, Active, UniqueKey) VALUES ('MB2', 'B2', :D, "
                       ":T, 'Yard', '0100', 'SMITH', 1, 'T1')"),
        {{QStringLiteral("D"), QDateTime(QDate(2026, 3, 4), QTime(0, 0))},
         {QStringLiteral("T"), QDateTime(QDate(1899, 12, 30), QTime(9, 30))}});
    ASSERT_NO_FATAL_FAILURE(start());
    std::vector<report::Document> docs;
    // Collects each previewed document in docs in place of a preview window. The handler refers to
    // the local docs, so the previous one must be put back before this test returns.
    const report::PreviewHandler previous = report::setPreviewHandler(
        [&docs](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
    // Gives the texts of one report element in the latest document, one entry per printed row. It
    // needs at least one document, which is why the size of docs is asserted before it is used.
    const auto texts = [&docs](const char *element) {
        QStringList out;
        for (const report::TextEntry &e : report::textEntries(docs.back()))
            if (e.element == QLatin1String(element)) out << e.text;
        return out;
    };
    inWindow([&](ui::ModalWindow &w, TfrmHeadCountDiscrep &f) {
        scan(w, QStringLiteral("B1"));
        w.click("bbHeadCountCheck");
        w.click("bbPrintResults");
        // Stops the step if nothing was previewed, since docs.back() on an empty vector is
        // undefined.
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(texts("lblTitle"), QStringList{"Head Count Discrepancy Report"});
        EXPECT_EQ(texts("txtBookNo"), QStringList{"B2"});
        EXPECT_EQ(texts("txtCell"), QStringList{"D1-P-102*1"});
        EXPECT_EQ(texts("txtMNINo"), QStringList{"MB2"});
        EXPECT_EQ(texts("txtDOB"), QStringList{"05/17/1980"});
        EXPECT_EQ(texts("txtFacility"), QStringList{"Main Jail"});

        // The history is printed from its own window and becomes the second document, so from here
        // on texts() reads that one.
        ui::ModalDriver history;
        history.then("frmTrackingHist", [&](ui::ModalWindow &h) {
            h.click("bbPrintLocationHist");
            h.click("bbClose");
        });
        const QModelIndex first = f.dbgHeadCountResults->model()->index(0, 0);
        emit f.dbgHeadCountResults->doubleClicked(first);
        history.verify();
        ASSERT_EQ(docs.size(), 2u);
        // Both reports have an element of this name, but the history's puts a caption before the
        // number.
        EXPECT_EQ(texts("txtBookNo"), QStringList{"Book No: B2"});
        // The separate date and time columns are printed together as one value.
        EXPECT_EQ(texts("txtCheckIn"), QStringList{"03/04/2026 09:30"});
        EXPECT_EQ(texts("txtLocation"), QStringList{"Yard"});
        EXPECT_EQ(texts("txtInOfficer"), QStringList{"0100 SMITH"});

        // B3's history is empty: nothing to print.
        OpenTrackingHist(QStringLiteral("B3"));
        // The booking was chosen by the call above; the window itself opens in ViewTrackHist(), so
        // the driver has to be ready before that.
        ui::ModalDriver empty;
        empty.then("frmTrackingHist", [&](ui::ModalWindow &h) {
            ui::ScriptedResponder boxes;
            boxes.expect(QStringLiteral("There is no location history to print."));
            h.click("bbPrintLocationHist");
            boxes.verify();
            h.click("bbClose");
        });
        ViewTrackHist();
        empty.verify();
    });
    // Reached even when an ASSERT in the window's step fails, because such a failure returns from
    // the step and not from this function.
    report::setPreviewHandler(previous);
    // The refused print of B3's empty history added no document.
    EXPECT_EQ(docs.size(), 2u);
    EXPECT_EQ(auditRows("TARVEX", "Print Head Count Discrepancy report", etPrint), 1);
    // One row for B2's printed history; the refusal for B3 wrote none.
    EXPECT_EQ(auditRows("INMATETRACKING", "Print Inmate Tracking History Report", etPrint), 1);
}

// The main window's Head Count: the right and the station lock decide; the refresh timer is off
// while the window is open.
TEST_P(HeadCountTest, TheMainWindowOpensTheHeadCount) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NE(frmTvxMainMenu, nullptr);
    TfrmTvxMainMenu *m = frmTvxMainMenu;
    // Full access alone enables the button. The station lock overrides it, and the levels LA and
    // XX leave it disabled even on an unlocked station.
    struct Case {
        const char *level;
        bool locked, enabled;
    } cases[] = {{"FA", false, true}, {"FA", true, false}, {"LA", false, false}, {"XX", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.level) + (c.locked ? " locked" : ""));
        // The level is set on the data module directly, because the stored rights are read once
        // per sign-in and a loop over levels would need a new start each time.
        dtmTarvex->xsHeadCountDiscrepAccess = QLatin1String(c.level);
        m->xbStationLock = c.locked;
        // Called by hand so that the action takes the new level and lock before it is examined.
        m->UpdateActions();
        EXPECT_EQ(m->actHeadCountDiscrepancy->isEnabled(), c.enabled);
        EXPECT_EQ(m->bbHeadCount->isEnabled(), c.enabled);
    }
    // The last case left the level at XX. Qt ignores click() on a disabled button, so without this
    // the window would not open and the driver's step would not run.
    m->xbStationLock = false;
    dtmTarvex->xsHeadCountDiscrepAccess = QStringLiteral("FA");
    m->UpdateActions();
    bool refreshOff = false;
    ui::ModalDriver driver;
    driver.then("frmHeadCountDiscrep", [&](ui::ModalWindow &w) {
        // Read inside the step, since the timer's state while the window is open is what matters
        // here, and noted for the check after the close.
        refreshOff = !m->TarvexRefresh->isActive();
        w.click("bbClose");
    });
    m->bbHeadCount->click();
    driver.verify();
    EXPECT_TRUE(refreshOff);
    EXPECT_EQ(m->bbHeadCount->text(), QStringLiteral("Head &Count"));
}

// Runs each test above against every backend that tvxtest::backends() returns and names the runs
// through backendName.
INSTANTIATE_TEST_SUITE_P(Backends, HeadCountTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
