// The released tab's archive commands and the expungement command through the main window on a
// test site, on each backend: the range bounds and facility of the date-range commands, archiving
// and un-archiving the selection (nothing deleted), their texts and audit rows, and when the
// commands are offered.
#include "NameIndexRows.h"
#include "QtPrint.h"
#include "SiteFixture.h"
#include "app/Startup.h"
#include "booking/dtmTarvex.h"
#include "booking/utKvxLinkDll.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/TransLog.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "mainwindow/fraInmGrid.h"
#include "mainwindow/frmTvxMainMenu.h"
#include "platform/db/DataSet.h"
#include "platform/db/Formats.h"
#include "platform/ui/Application.h"
#include "platform/ui/DateTimeEdit.h"
#include <QAction>
#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using tvxtest::kUser;
using tvxtest::signInStep;

// Each test gets a site with one present inmate and five released bookings that differ in archive
// state, facility and dates. The test reads and writes the tables through its own connection,
// while the program under test is started by start() and reached through the globals
// frmTvxMainMenu and dtmTarvex. Those globals are usable only after start() has succeeded.
class ArchiveTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        // The user must exist before start(), which signs in through the login dialog.
        addUser(kUser, true);
        jail = site->open(QStringLiteral("JAIL"));
        jail->execute("INSERT INTO CFGFACI (FACILITYID, FACILITYDESC, UNIQUEKEY) VALUES ('MAIN', 'Main Jail', 'FMAIN')");
        // One present inmate, so that the list opens on the first tab without a question.
        const QDateTime now = QDateTime::currentDateTime();
        // The date and the time of day are stored in separate columns. The time column carries the
        // fixed day 30 December 1899, so only its time part has meaning.
        jail->execute("INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, FACICODE, BOOKDATE, BOOKTIME, "
                      "BOOKTIMESTAMP, NAMERELEAS, CHECKEDIN, ADULT) VALUES ('B1', 'KB1', 'MB1', 'ADAMS', 'ANN', 'MAIN', "
                      ":BD, :BT, :TS, 0, 1, 1)",
                      {{"BD", QDateTime(now.date(), QTime(0, 0))},
                       {"BT", QDateTime(QDate(1899, 12, 30), now.time())},
                       {"TS", now}});
        // Released bookings: booked on the day given, released 30 days later (an hour ago for H1).
        released("H1", "FOX", "MAIN", QDate(2026, 3, 1), QVariant(), true);
        // H1, H2 and H3 cover the three archive states NULL, 0 and 1. The first two both count as
        // not archived, but only a 0 or a 1 shows that a command has written the column.
        released("H2", "GRAY", "MAIN", QDate(2026, 3, 10), 0);
        released("H3", "HILL", "MAIN", QDate(2026, 3, 11), 1);
        // Booked one day before 1 March, this one falls just outside the first range. Thirty days
        // later is 30 March, which the release date case uses.
        released("H4", "IVES", "MAIN", QDate(2026, 2, 28), QVariant());
        // Its dates fall inside several of the ranges, so only the facility keeps it from being
        // changed.
        released("H5", "JOHN", "EAST", QDate(2026, 3, 5), QVariant());
    }
    // The main window and the program state are process-wide, so they are taken down here or the
    // next test would inherit them. The startup object may be missing when a test failed before
    // creating it.
    void TearDown() override {
        FreeLinkDlls();
        if (startup) startup->FreeAll();
        startup.reset();
        SetProgramArguments({});
        RegisterMainWindow(nullptr);
        ui::resetApplicationTerminated();
        // The test's own connection is given up before the base fixture takes the site down.
        jail.reset();
        SiteFixture::TearDown();
    }
    void released(const char *no, const char *last, const char *faci, const QDate &booked, const QVariant &archived,
                  bool recent = false) {
        // Date and time both come from this one value, so they agree even just after midnight,
        // when an hour ago is still yesterday.
        const QDateTime rel = recent ? QDateTime::currentDateTime().addSecs(-3600)
                                     : QDateTime(booked.addDays(30), QTime(9, 0));
        // The booking time is 23:30, so a range ending on the booking day must take in the whole
        // day: H2, booked late on 10 March, belongs to a range that ends on 10 March. An absent
        // archive state is bound as a NULL of integer type instead of an untyped one.
        jail->execute("INSERT INTO TVXHISTO (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, MNAME, FACICODE, BOOKDATE, "
                      "BOOKTIME, NAMERELEAS, CHECKEDIN, RELDATE, RELTIME, ARCHIVED, ADULT) VALUES (:NO, :KEY, :MNI, "
                      ":L, 'X', 'Y', :F, :BD, :BT, 1, 0, :RD, :RT, :AR, 1)",
                      {{"NO", no},
                       {"KEY", QString("K") + no},
                       {"MNI", QString("M") + no},
                       {"L", last},
                       {"F", faci},
                       {"BD", QDateTime(booked, QTime(0, 0))},
                       {"BT", QDateTime(QDate(1899, 12, 30), QTime(23, 30))},
                       {"RD", QDateTime(rel.date(), QTime(0, 0))},
                       {"RT", QDateTime(QDate(1899, 12, 30), rel.time())},
                       {"AR", archived.isNull() ? QVariant(QMetaType::fromType<int>()) : archived}});
    }
    // The ASSERTs return from this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well. The same goes for showTab and selectRow.
    void start() {
        ui::ModalDriver driver;
        // The answer to the login dialog is queued before Start, because the dialog is modal and
        // Start does not return until it has been dealt with.
        driver.then("frmLoginDialog", signInStep());
        startup = std::make_unique<TProgramStartup>();
        ASSERT_EQ(startup->Start(), TProgramStartup::Outcome::Ready);
        driver.verify();
        ASSERT_NE(frmTvxMainMenu, nullptr);
    }
    static void showTab(int tab) {
        QTabWidget *tabs = frmTvxMainMenu->pgctrlInmates;
        // A click on the tab itself, instead of setting the index, takes the same path as a user's
        // click.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tab).center());
        ASSERT_EQ(tabs->currentIndex(), tab);
    }
    // The released tab, all of the time window and archived ones as well.
    void showAllReleased() {
        showTab(4);
        QTest::mouseClick(frmTvxMainMenu->findChild<QWidget *>("rgLastXTime4"), Qt::LeftButton);
    }
    static void selectRow(const char *bookNo) {
        // This moves the current row of the grid's dataset, which is the row the selection
        // commands act on. It fails when the list's present filter leaves the booking out.
        ASSERT_TRUE(dtmTarvex->qryTarvex_MainGrid->locate(QStringLiteral("BOOKNO"), QLatin1String(bookNo)));
    }
    // The result is one line such as "H1=null H2=0 H3=1", ordered by booking number, so a single
    // comparison also catches a change to a booking that should have been left alone.
    QString archived() {
        QStringList out;
        for (const QVariantList &r :
             jail->rows("SELECT BOOKNO, ARCHIVED FROM TVXHISTO ORDER BY BOOKNO"))
            out << r[0].toString().trimmed() + "=" + (r[1].isNull() ? QStringLiteral("null") : r[1].toString());
        return out.join(' ');
    }
    int auditRows(const QString &note, TkvxTransEventType event) {
        // The note is matched whole, so a row noted "(declined)" or "(refused)" is not counted
        // under the plain note.
        return jail
            ->scalar("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = :N AND EVENT = :E",
                     {{"N", note}, {"E", int(event)}})
            .toInt();
    }
    static ui::ModalDriver::Step range(const QDate &from, const QDate &to, const char *caption) {
        // The step runs later, when the dialog opens, so the dates are captured by copy. The
        // caption is captured as a pointer and must outlive the step, as a string literal does.
        return [=](ui::ModalWindow &w) {
            EXPECT_EQ(w.widget()->windowTitle(), QLatin1String(caption));
            w.find<ui::DateTimeEdit>("dtpStartDate")->setValue(QDateTime(from, QTime(0, 0)));
            w.find<ui::DateTimeEdit>("dtpEndDate")->setValue(QDateTime(to, QTime(0, 0)));
            w.click("btnOK");
        };
    }
    static QString shortDate(const QDate &d) {
        // The expected text is built with the program's own display format, so the test does not
        // depend on how short dates are set to look.
        return db::formatDateTime(db::displayFormats().shortDateFormat, QDateTime(d, QTime(0, 0)));
    }

    std::unique_ptr<db::Connection> jail;
    std::unique_ptr<TProgramStartup> startup;
};

TEST_P(ArchiveTest, DateRangesTakeTheirBoundsTheFacilityAndTheStateIntoAccount) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(showAllReleased());
    // The count is taken before any command runs and compared at the end.
    const int total = jail->scalar("SELECT COUNT(*) FROM TVXHISTO").toInt();
    struct Case {
        QAction *action;
        const char *caption;
        QDate from, to;
        QString box;
        QString after;
        const char *note;
    };
    TfrmTvxMainMenu *m = frmTvxMainMenu;
    // The cases run in order and each starts from the state the previous one left. The second
    // finds nobody because the first has already archived H1 and H2. The last finds two, H1 and
    // H4, since those are the ones still at 1 by then. Moving or adding a case changes the
    // expected texts of those after it.
    const Case cases[] = {
        // Booked 1 to 10 March: H1 (NULL) and H2 (0) at both bounds; H3 is archived, H4 a day early,
        // H5 at another facility.
        {m->acDateRangeByBookDate, "Archive by Book Date Range", QDate(2026, 3, 1), QDate(2026, 3, 10),
         "2 inmates were archived ", "H1=1 H2=1 H3=1 H4=null H5=null", "Archive By Book Date"},
        {m->acDateRangeByBookDate, "Archive by Book Date Range", QDate(2026, 3, 1), QDate(2026, 3, 11),
         "There are no inmates to be archived that were booked betweeen " + shortDate(QDate(2026, 3, 1)) + " - " +
             shortDate(QDate(2026, 3, 11)),
         "H1=1 H2=1 H3=1 H4=null H5=null", "Archive By Book Date"},
        // Released 30 days after booking: 9 and 10 April are H2 and H3.
        {m->acUnArchiveDateRangeByReleaseDate, "Un-Archive by Release Date Range", QDate(2026, 4, 9),
         QDate(2026, 4, 10), "2 inmates were unarchived ", "H1=1 H2=0 H3=0 H4=null H5=null",
         "Un-Archive By Release Date"},
        // H4 on 30 March; H5 on 4 April is another facility's.
        {m->acDateRangeByReleaseDate, "Archive by Release Date Range", QDate(2026, 3, 30), QDate(2026, 4, 4),
         "1 inmates were archived ", "H1=1 H2=0 H3=0 H4=1 H5=null", "Archive By Release Date"},
        // Only what is archived: a NULL is never un-archived.
        {m->acUnArchiveDateRangeByBookDate, "Un-Archive by Book Date Range", QDate(2026, 1, 1), QDate(2026, 12, 31),
         "2 inmates were unarchived ", "H1=0 H2=0 H3=0 H4=0 H5=null", "Un-Archive By Book Date"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        ASSERT_TRUE(c.action->isEnabled());
        // The first two cases share a note, so the test compares the count before and after
        // instead of expecting a fixed number.
        const int before = auditRows(c.note, etView);
        // The dialog's answers and the message box are both scripted before the trigger, which
        // returns only after they have been handled.
        ui::ModalDriver driver;
        driver.then("frmDateRangeEntry", range(c.from, c.to, c.caption));
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Information, c.box);
        c.action->trigger();
        driver.verify();
        boxes.verify();
        EXPECT_EQ(archived(), c.after);
        // One row is added each time, even by the case that archives nobody.
        EXPECT_EQ(auditRows(c.note, etView), before + 1);
    }
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM TVXHISTO").toInt(), total) << "archiving deletes nothing";
}

TEST_P(ArchiveTest, TheSelectionIsArchivedAfterAskingAndUnarchivedAgain) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(showAllReleased());
    TfrmTvxMainMenu *m = frmTvxMainMenu;
    // H1 starts with NULL, so the declined attempt can be told apart from one that wrote a 0.
    ASSERT_NO_FATAL_FAILURE(selectRow("H1"));
    {
        // No changes nothing but is audited as declined.
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Warning, "X FOX will be archived.  Are you sure? ", ui::No);
        m->acAddCurrentSelection->trigger();
        boxes.verify();
        EXPECT_EQ(archived(), "H1=null H2=0 H3=1 H4=null H5=null");
        EXPECT_EQ(auditRows("Archive - Current Selection", etView), 0);
        EXPECT_EQ(auditRows("Archive - Current Selection (declined)", etView), 1);
    }
    {
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Warning, "X FOX will be archived.  Are you sure? ", ui::Yes);
        m->acAddCurrentSelection->trigger();
        boxes.verify();
        EXPECT_EQ(archived(), "H1=1 H2=0 H3=1 H4=null H5=null");
    }
    // The released tab without the archive boxes no longer lists it; with "Show Archived" it does.
    EXPECT_FALSE(dtmTarvex->qryTarvex_MainGrid->locate(QStringLiteral("BOOKNO"), QStringLiteral("H1")));
    // Checking the box brings archived bookings back into the list. The row has to be selected
    // again, because the failed search above did not find H1.
    QTest::mouseClick(m->cbShowArchive, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(selectRow("H1"));
    {
        ui::ScriptedResponder boxes;
        // An archived booking is refused without a question, so no answer is scripted. The audit
        // count below stays at 1, which shows that the refusal is not recorded as another
        // archiving.
        boxes.expect(ui::BoxIcon::Warning, "X FOX is already archived.");
        m->acAddCurrentSelection->trigger();
        boxes.verify();
        boxes.expect(ui::BoxIcon::Warning, "X FOX will be unarchived.  Are you sure? ", ui::Yes);
        m->acUnArchiveCurrentSelection->trigger();
        boxes.verify();
    }
    // Un-archiving writes 0 and does not bring back the NULL that H1 started with.
    EXPECT_EQ(archived(), "H1=0 H2=0 H3=1 H4=null H5=null");
    EXPECT_EQ(auditRows("Archive - Current Selection", etView), 1);
    EXPECT_EQ(auditRows("UnArchive - Current Selection", etView), 1);
    // A NULL is not archived, so un-archiving it is refused.
    QTest::mouseClick(m->cbShowArchUnArch, Qt::LeftButton);
    EXPECT_FALSE(m->cbShowArchive->isChecked()) << "one box clears the other";
    // H4 has never been archived, so its state is still NULL.
    ASSERT_NO_FATAL_FAILURE(selectRow("H4"));
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Warning, "X IVES is already unarchived.");
    m->acUnArchiveCurrentSelection->trigger();
    boxes.verify();
}

TEST_P(ArchiveTest, TheCommandsAreOfferedOnTheReleasedTabOnly) {
    ASSERT_NO_FATAL_FAILURE(start());
    TfrmTvxMainMenu *m = frmTvxMainMenu;
    for (int tab : {0, 1, 2, 3}) {
        // The empty tabs offer to look further back: declined.
        ui::ScriptedResponder boxes;
        // The first tab lists the present inmate B1 and therefore asks nothing.
        if (tab != 0) boxes.expectContaining("Match not found for the search criteria.", ui::No);
        ASSERT_NO_FATAL_FAILURE(showTab(tab));
        boxes.verify();
        // The enabled states are worked out by this call, so they are read right after it and the
        // result does not hang on when the program would next refresh them.
        m->UpdateActions();
        EXPECT_FALSE(m->miArchiveInmates->isEnabled()) << tab;
        EXPECT_FALSE(m->miUnArchiveInmates->isEnabled()) << tab;
        EXPECT_FALSE(m->actExpungement->isEnabled()) << tab;
        EXPECT_TRUE(m->actHorzIDTags->isEnabled()) << tab;
    }
    ASSERT_NO_FATAL_FAILURE(showTab(4));
    m->UpdateActions();
    EXPECT_TRUE(m->miArchiveInmates->isEnabled());
    EXPECT_TRUE(m->miUnArchiveInmates->isEnabled());
    EXPECT_TRUE(m->actExpungement->isEnabled());
    EXPECT_FALSE(m->actHorzIDTags->isEnabled()) << "no ID cards for released inmates";
    // Without the expungement right the command stays greyed.
    dtmTarvex->xsExpungementAccess = QStringLiteral("LA");
    // Changing the access value does not by itself grey the command, so the states are worked out
    // again before looking.
    m->UpdateActions();
    EXPECT_FALSE(m->actExpungement->isEnabled());
}

TEST_P(ArchiveTest, ExpungingAsksFirstAndAuditsWhatBecameOfIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(showAllReleased());
    ASSERT_NO_FATAL_FAILURE(selectRow("H2"));
    TfrmTvxMainMenu *m = frmTvxMainMenu;
    // The whole text is compared, line breaks and typographic quotes included, so any rewording of
    // the question must be repeated here.
    const QString question = QStringLiteral(
        "You have selected to expunge inmate [ GRAY, X Y ].\r\nExpunging an inmates record will remove any trace of "
        "that person on Booking #H2\r\nand should only be completed upon court order.\r\nAll Personal Information "
        "of this inmate will be replaced with the one that you will select from MNI.\r\n\r\nPlease select a person "
        "from the MNI who\u2019s Last Name is \u201CExpunged\u201D or a variation thereof.\r\nThat person must have "
        "a Date of Birth; enter it when you add the person.\r\n\r\nNOTE : Do not "
        "continue if you are not completely sure what the implications of this action will be!");
    {
        ui::ScriptedResponder boxes;
        // Answering No ends the command at once: no lookup is scripted, and none may open.
        boxes.expect(question, ui::No);
        m->actExpungement->trigger();
        boxes.verify();
        EXPECT_EQ(auditRows("Expunge Inmate Record", etAdd), 0);
    }
    // A person added there must be given the date of birth the placeholder needs.
    ui::ModalDriver lookup;
    // The steps are used in the order they are queued. Cancelling the new person leads back to the
    // lookup, which is why that window appears a second time and needs its own Cancel.
    lookup.then("frmMNILookup", [](ui::ModalWindow &w) { w.click("btnAddNew"); });
    lookup.then("frmMNIAddPerson", [](ui::ModalWindow &w) {
        // Only the last name is filled in, so OK reports the missing date and leaves the dialog
        // open. It then has to be cancelled explicitly.
        w.setText("edtNewLastName", "Expunged");
        w.click("btnOK");
        EXPECT_EQ(w.text("lblError"), "Date of Birth is required.");
        w.click("btnCancel");
    });
    lookup.then("frmMNILookup", [](ui::ModalWindow &w) { w.click("btnCancel"); });
    ui::ScriptedResponder boxes;
    boxes.expect(question, ui::Yes);
    boxes.expect(ui::BoxIcon::Warning, "Expungement canceled by user.");
    m->actExpungement->trigger();
    lookup.verify();
    boxes.verify();
    EXPECT_EQ(auditRows("Expunge Inmate Record", etAdd), 0);
    // The count covers both attempts in this test, the No to the question and the cancelled
    // lookup, and together they leave a single declined row.
    EXPECT_EQ(auditRows("Expunge Inmate Record (declined)", etAdd), 1)
        << "the cancelled choice is audited as such";
    // The selection still points at the original booking and person, so a later command would not
    // act on the placeholder by mistake.
    EXPECT_EQ(dtmTarvex->xsTvxNO, "H2");
    EXPECT_EQ(dtmTarvex->xsTvxMNINO, "MH2");
    EXPECT_EQ(jail->scalar("SELECT KORVID FROM TVXHISTO WHERE BOOKNO = 'H2'").toString().trimmed(), "MH2");
}

// Another workstation has the released booking open (its row locked, as the record view holds it):
// the expungement is refused with the lock's message, audited as refused, and rewrites nothing, so
// that workstation's save cannot put the person back. Once it lets go, the expungement runs.
TEST_P(ArchiveTest, ExpungingABookingAnotherWorkstationHoldsIsRefusedAndAuditedSo) {
    std::unique_ptr<db::Connection> mni = site->open(QStringLiteral("MNI"));
    // The placeholder has a date of birth, which the expungement requires of the person chosen.
    tvxtest::insertPerson(*mni, {"MNIP0001", "EXPUNGED", "RECORD", "", QDate(1980, 1, 1), ""});
    // A separate connection plays the other workstation. It is declared before the query that uses
    // it, so it also outlives that query.
    std::unique_ptr<db::Connection> other = site->open(QStringLiteral("JAIL"));
    TKvxMSQuery holder(nullptr, other.get());
    holder.setSql(QStringLiteral("SELECT * FROM TVXHISTO WHERE BOOKNO = 'H2'"));
    holder.open();
    // Going into edit mode is what locks the row, and the lock is kept until the cancel further
    // down.
    holder.edit();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(showAllReleased());
    ASSERT_NO_FATAL_FAILURE(selectRow("H2"));
    // The same steps serve both attempts. The flag only adds the lock message, so the second run
    // fails if that message still appears. The person is chosen before the lock message comes, so
    // the lookup is scripted in either case.
    auto expunge = [](bool refused) {
        ui::ModalDriver lookup;
        lookup.then("frmMNILookup", [](ui::ModalWindow &w) {
            w.setText("edtLastName", QStringLiteral("EXPUNGED"));
            w.click("btnSearch");
            w.click("btnSelect");
        });
        ui::ScriptedResponder boxes;
        boxes.expectContaining("You have selected to expunge inmate [ GRAY, X Y ].", ui::Yes);
        if (refused) boxes.expectContaining("The requested lock could not be granted.", ui::Ok);
        frmTvxMainMenu->actExpungement->trigger();
        lookup.verify();
        boxes.verify();
    };
    expunge(true);
    EXPECT_EQ(auditRows("Expunge Inmate Record (refused)", etAdd), 1);
    EXPECT_EQ(auditRows("Expunge Inmate Record", etAdd), 0);
    // The person's key and the name are read together, so a partial rewrite would show up as well.
    EXPECT_EQ(jail->scalar("SELECT KORVID || '/' || LNAME FROM TVXHISTO WHERE BOOKNO = 'H2'").toString(),
              "MH2/GRAY");
    // Cancelling ends the edit and releases the row without saving anything.
    holder.cancel();
    ASSERT_NO_FATAL_FAILURE(selectRow("H2"));
    expunge(false);
    // The count of 1 comes from this second attempt alone, since it was 0 after the refusal.
    EXPECT_EQ(auditRows("Expunge Inmate Record", etAdd), 1);
    EXPECT_EQ(jail->scalar("SELECT KORVID || '/' || LNAME FROM TVXHISTO WHERE BOOKNO = 'H2'").toString(),
              "MNIP0001/EXPUNGED");
}

INSTANTIATE_TEST_SUITE_P(Backends, ArchiveTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);

} // namespace
