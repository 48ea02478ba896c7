// The record view opened from the real main window on each backend: record modes under the
// officer's rights, the lock fallback when another workstation holds the row, the close checks,
// Save So Far / Cancel with their audit rows, and a save of the Info tab's controls.
#include "RecordViewFixture.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/TransLog.h"
#include "platform/ui/LookupCombo.h"
#include "recordview/fraTvxInmRecView.h"
#include "support/ChildWorkstation.h"
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <iostream>

using namespace rvtest;

namespace {

// Scripted in both rights tables for bookings B2 and H1, the rows with releasedInfo set. The box
// is expected there whatever the edit right: B2 has it with FA and with XX alike.
const QString kReleasedInfo =
    QStringLiteral("Only users with appropriate security rights can make post release changes.");
const QString kLocked =
    QStringLiteral("Record is locked by another user. The record will open in view only mode.");

// Adds nothing to the fixture; it gives these tests a suite name of their own, which the
// instantiation at the end of the file uses.
class RecordViewTest : public RecordViewFixture {};

// What the window showed of its mode, read inside it.
struct Seen {
    // Held by value, because the expectations are checked after the window has closed.
    bool viewMode = false, released = false;
    QString jurisdictionButton;
    bool bookingGroup = false, identity = false, saveEnabled = false, tableIsHistory = false, cicPage = false;
};

Seen look(TfrmTvxInmRecView *rv) {
    Seen s;
    s.viewMode = dtmTarvex->xbViewMode;
    s.released = dtmTarvex->xbIsRelease;
    s.jurisdictionButton = rv->fraTvxInmRecView1->btnJurisdiction->text();
    // Run explicitly so that the enabled states read below match the current mode without waiting
    // for the event loop to go idle.
    rv->UpdateActions();
    s.bookingGroup = rv->fraTvxInmRecView1->gbBookingInfo->isEnabled();
    s.identity = rv->fraTvxInmRecView1->chkAdult->isEnabled();
    s.saveEnabled = rv->actSaveInmateSoFar->isEnabled();
    // Compares pointers: the data module's table in use is either the history query itself or
    // another data set.
    s.tableIsHistory = dtmTarvex->xsJailTableInUse == dtmTarvex->qryTvxHisto;
    s.cicPage = rv->fraTvxInmRecView1->pgRelease->isTabVisible(2);
    return s;
}

} // namespace

// The rights and modes matrix: who opens which booking, and what the window then lets them do.
TEST_P(RecordViewTest, ModesFollowRightsAndTheBookingsState) {
    // One row sets the two rights and names the booking and its list tab; the rest is what the
    // window must show. View mode and disabled controls are separate results: B2 without the edit
    // right has view false and saving enabled, yet the button reads View and both the booking
    // group and the identity box are off.
    struct Case {
        const char *name;
        const char *program, *editReleased;
        int tab;
        const char *bookNo;
        bool releasedInfo;
        // expected
        bool view, released;
        const char *button;
        bool bookingGroup, identity, saveEnabled, history;
    };
    const Case cases[] = {
        {"full rights, current booking", "FA", "FA", 0, "B1", false, false, false, "Pick", true, true, true,
         false},
        {"limited run right", "LA", "FA", 0, "B1", false, true, false, "View", false, false, false, false},
        {"checked out, may edit released", "FA", "FA", 0, "B2", true, false, true, "Pick", true, false, true,
         false},
        {"checked out, may not edit released", "FA", "XX", 0, "B2", true, false, true, "View", false, false,
         true, false},
        {"released booking", "FA", "FA", 4, "H1", true, false, true, "Pick", true, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setRight("TARVEX", "RUN", c.program);
        setRight("TARVEX", "EDIT_RELEASED", c.editReleased);
        ui::ScriptedResponder boxes;
        // The main menu is created on the first pass only and then reused, so each later row's
        // rights reach it through RefreshAccessLevels. The macro is needed because a failed
        // assertion inside a helper returns only from that helper.
        if (!frmTvxMainMenu) {
            ASSERT_NO_FATAL_FAILURE(start());
        }
        frmTvxMainMenu->RefreshAccessLevels();
        ASSERT_NO_FATAL_FAILURE(select(c.tab, c.bookNo));
        // Scripted before the window opens, since the box comes up during the opening.
        if (c.releasedInfo) boxes.expect(ui::BoxIcon::Information, kReleasedInfo);
        Seen seen;
        // Audit rows pile up over the cases within one database, so each case compares against its
        // own starting count.
        const int before = auditRows(QStringLiteral("View Booking Record"), etView);
        // The callback runs while the window is open and has to close it itself; viewSelected is
        // followed by checks that expect the list mode to be back.
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            ASSERT_NE(rv, nullptr);
            EXPECT_EQ(rv->windowTitle(), QStringLiteral("Inmate Record [Book No # %1 ]").arg(c.bookNo));
            EXPECT_EQ(dtmTarvex->xsTvxNO, c.bookNo);
            seen = look(rv);
            w.click("btnCloseCancel");
        });
        boxes.verify();
        EXPECT_EQ(seen.viewMode, c.view);
        EXPECT_EQ(seen.released, c.released);
        EXPECT_EQ(seen.jurisdictionButton, c.button);
        EXPECT_EQ(seen.bookingGroup, c.bookingGroup);
        EXPECT_EQ(seen.identity, c.identity);
        EXPECT_EQ(seen.saveEnabled, c.saveEnabled) << "the row is put in edit (and locked) unless view only";
        EXPECT_EQ(seen.tableIsHistory, c.history);
        // Fails only when both are true, so a current booking may show the page or not without
        // affecting the result.
        EXPECT_FALSE(seen.released && seen.cicPage) << "no CIC page for a released booking";
        EXPECT_EQ(auditRows(QStringLiteral("View Booking Record"), etView), before + 1);
        // Back in list mode, the booking's lock released.
        EXPECT_EQ(dtmTarvex->xsJailTableInUse, dtmTarvex->qryTarvex_MainGrid);
        EXPECT_FALSE(dtmTarvex->tblTarvex->isActive());
        EXPECT_FALSE(dtmTarvex->qryTvxHisto->isActive());
    }
}

// The person panel shows the booking's spans as whole days in every mode the record view opens
// in, whichever row (current or released) it holds; a raw float in the narrow box reads as noise.
TEST_P(RecordViewTest, ThePersonPanelShowsTimeServedAndWorkedAsDays) {
    const QString setSpans = QStringLiteral("UPDATE %1 SET InmateTimeServed = :S, InmateTimeWorked = :W "
                                            "WHERE BOOKNO = :B");
    // Chosen to tell cutting off from rounding: 3.75 must show as 3d and 2.999 as 2d. The null
    // worked time of B2 must show as 0d, as must its served time of a third of a day.
    const struct {
        const char *table, *bookNo;
        QVariant served, worked;
    } spans[] = {{"TARVEX", "B1", 12.333333333333, 3.75},
                 {"TARVEX", "B2", 0.333333333333, QVariant()},
                 {"TVXHISTO", "H1", 7.5, 2.999}};
    // Exactly one updated row proves that the booking exists in the table named, so a wrong table
    // cannot pass unnoticed.
    for (const auto &s : spans)
        ASSERT_EQ(jail->execute(setSpans.arg(QLatin1String(s.table)),
                                {{QStringLiteral("S"), s.served},
                                 {QStringLiteral("W"), s.worked},
                                 {QStringLiteral("B"), QLatin1String(s.bookNo)}}),
                  1);
    const QDate today = QDate::currentDate();
    // Works out the expected confinement days from the stored dates. The until argument is only a
    // switch: null counts up to today, anything else up to the RELDATE in TVXHISTO; its text is
    // never used.
    const auto daysIn = [&](const char *table, const char *bookNo, const char *until) {
        const QDate from =
            jail->scalar(
                    QStringLiteral("SELECT BOOKDATE FROM %1 WHERE BOOKNO = :B").arg(QLatin1String(table)),
                    {{QStringLiteral("B"), QLatin1String(bookNo)}})
                .toDate();
        const QDate to = until
                             ? jail->scalar(QStringLiteral("SELECT RELDATE FROM TVXHISTO WHERE BOOKNO = :B"),
                                            {{QStringLiteral("B"), QLatin1String(bookNo)}})
                                   .toDate()
                             : today;
        // Both end days count. A booking made today gives 0 + 1 = 1, and one from the 3rd to the
        // 5th gives 2 + 1 = 3. toDate has dropped the time of day, so the hour of booking does not
        // matter.
        return QString::number(from.daysTo(to) + 1);
    };
    // The days column is a QString, unlike the other texts, because daysIn computes it when the
    // table is built.
    struct Case {
        const char *name, *program, *editReleased;
        int tab;
        const char *bookNo;
        bool releasedInfo, view;
        const char *served, *worked;
        QString days;
    };
    // View only first: the first opening after sign-in is the one a later opening cannot mend.
    const Case cases[] = {
        {"limited run right", "LA", "FA", 0, "B1", false, true, "12d", "3d", daysIn("TARVEX", "B1", nullptr)},
        {"full rights, current booking", "FA", "FA", 0, "B1", false, false, "12d", "3d",
         daysIn("TARVEX", "B1", nullptr)},
        {"checked out, may not edit released", "FA", "XX", 0, "B2", true, false, "0d", "0d",
         daysIn("TARVEX", "B2", nullptr)},
        {"released booking, limited run right", "LA", "FA", 4, "H1", true, true, "7d", "2d",
         daysIn("TVXHISTO", "H1", "released")},
        {"released booking", "FA", "FA", 4, "H1", true, false, "7d", "2d",
         daysIn("TVXHISTO", "H1", "released")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setRight("TARVEX", "RUN", c.program);
        setRight("TARVEX", "EDIT_RELEASED", c.editReleased);
        ui::ScriptedResponder boxes;
        if (!frmTvxMainMenu) {
            ASSERT_NO_FATAL_FAILURE(start());
        }
        frmTvxMainMenu->RefreshAccessLevels();
        ASSERT_NO_FATAL_FAILURE(select(c.tab, c.bookNo));
        if (c.releasedInfo) boxes.expect(ui::BoxIcon::Information, kReleasedInfo);
        // Starts as the opposite of the expected value, so the check fails if the callback never
        // gets to read the mode.
        bool view = !c.view;
        QString served, worked, days;
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            ASSERT_NE(rv, nullptr);
            view = dtmTarvex->xbViewMode;
            // Looks the edit up by object name. A missing one yields a text that matches no
            // expected value, so the case fails with a readable message and no null pointer is
            // used.
            const auto shown = [rv](const char *name) {
                auto *e = rv->findChild<QLineEdit *>(QLatin1String(name));
                return e ? e->text() : QStringLiteral("<missing>");
            };
            served = shown("ppInmateTimeServed");
            worked = shown("ppInmateTimeWorked");
            days = shown("ppConfinmentDays");
            w.click("btnCloseCancel");
        });
        boxes.verify();
        EXPECT_EQ(view, c.view);
        EXPECT_EQ(served, QLatin1String(c.served));
        EXPECT_EQ(worked, QLatin1String(c.worked));
        EXPECT_EQ(days, c.days);
    }
}

// Run only as the child of the test below: another workstation editing booking B1.
TEST(RecordViewChild, DISABLED_HoldsTheBooking) {
    // Lives until the end of the test body, so the edit stays open for as long as the child waits
    // below.
    ChildEditsB1 b1;
    ASSERT_TRUE(b1.q.isEditing());
    // The parent waits for this word before it opens the booking. endl flushes the stream, without
    // which the word could sit in the buffer while this process blocks on the next line.
    std::cout << "LOCKED" << std::endl;
    tvxtest::childWaitForGo();
}

// Opens the same booking twice: first while a child process has it in edit, then after that
// process has ended. Only the first opening may bring up the lock message.
TEST_P(RecordViewTest, ARowHeldByAnotherWorkstationOpensViewOnly) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The child gets this site's JAIL connection string, so both processes work on the same
    // database, and a different user name.
    tvxtest::ChildWorkstation other(
        QStringLiteral("RecordViewChild.DISABLED_HoldsTheBooking"),
        {{QStringLiteral("TVX_RV_CHILD_CS"), site->connectionString(QStringLiteral("JAIL"))},
         {QStringLiteral("USER"), QStringLiteral("OTHERUSER")}});
    // Without this wait the window could open before the child has its edit, and the booking would
    // not be held yet.
    ASSERT_TRUE(other.waitFor(QStringLiteral("LOCKED")));
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Information, kLocked);
    // Both start as the opposite of what is expected, so neither check can pass unless the
    // callback has run.
    bool viewOnly = false, groupEnabled = true;
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        viewOnly = dtmTarvex->xbViewMode;
        rv->UpdateActions();
        groupEnabled = rv->fraTvxInmRecView1->gbBookingInfo->isEnabled();
        // View only has to mean that the table was not put in edit, not just that the controls are
        // grey.
        EXPECT_FALSE(dtmTarvex->tblTarvex->isEditing());
        w.click("btnCloseCancel");
    });
    boxes.verify();
    EXPECT_TRUE(viewOnly);
    EXPECT_FALSE(groupEnabled);
    // An opening that falls back to view only is still logged, once.
    EXPECT_EQ(auditRows(QStringLiteral("View Booking Record")), 1);
    // The child ends its edit on this word. Waiting for it to finish before reopening makes sure
    // that the row is free by then.
    other.say("GO");
    EXPECT_TRUE(other.finished());
    // Free again: the booking opens for editing.
    viewSelected([&](ui::ModalWindow &w) {
        // Still true from the first opening, so the check after this block also proves that the
        // second opening took place.
        viewOnly = dtmTarvex->xbViewMode;
        EXPECT_TRUE(dtmTarvex->tblTarvex->isEditing());
        w.click("btnCloseCancel");
    });
    EXPECT_FALSE(viewOnly);
}

// A booking that another workstation released since the list was read opens no record view (it
// would show no row and could not be closed): the officer is told and the list is read again.
TEST_P(RecordViewTest, ABookingGoneSinceTheListWasReadOpensNothing) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    // Deleted behind the list's back, after the row was selected: the grid still shows a booking
    // that the table no longer has.
    jail->execute(QStringLiteral("DELETE FROM TARVEX WHERE BOOKNO = 'B1'"));
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Information, QString::fromLatin1(kBookingGoneText));
    ui::ModalDriver driver; // nothing may open
    // Triggered directly, as there is no window here for a viewSelected callback to work in.
    frmTvxMainMenu->actViewInmate->trigger();
    driver.verify();
    boxes.verify();
    // The row can no longer be found, which shows that the list was read again and not left as it
    // was.
    EXPECT_FALSE(dtmTarvex->qryTarvex_MainGrid->locate(QStringLiteral("BOOKNO"), QStringLiteral("B1")));
    EXPECT_EQ(auditRows(QStringLiteral("View Booking Record")), 0);
}

// The close checks: run only for an editable current booking by a user with both run rights.
TEST_P(RecordViewTest, ClosingAsksForJurisdictionAndStatus) {
    // Both fields are emptied so that one attempt to close has two things to ask for.
    jail->execute(
        QStringLiteral("UPDATE TARVEX SET JURISDICTION = NULL, INMATESTATUS = NULL WHERE BOOKNO = 'B1'"));
    struct Case {
        const char *name, *classification;
        bool asks;
    } cases[] = {{"classification right", "FA", true}, {"limited classification right", "LA", false}};
    // Only the classification right changes between the two cases. The booking has the same empty
    // fields in both, so the right alone decides whether the window asks.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setRight("JAILCLASSI", "RUN", c.classification);
        if (!frmTvxMainMenu) {
            ASSERT_NO_FATAL_FAILURE(start());
        }
        frmTvxMainMenu->RefreshAccessLevels();
        ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
        ui::ScriptedResponder boxes;
        if (c.asks) {
            // Both warnings belong to a single click on the close button, jurisdiction first.
            boxes.expect(ui::BoxIcon::Warning, QStringLiteral("Inmate Jurisdiction is required."));
            boxes.expect(ui::BoxIcon::Warning, QStringLiteral("Inmate Status is required."));
        }
        bool stayed = false;
        int tab = -1, inner = -1;
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            w.click("btnCloseCancel");
            // A refused close leaves the window visible. With the limited right it is already
            // closed here, so the callback must return before it touches the controls.
            stayed = rv->isVisible();
            if (!stayed) return;
            tab = rv->fraTvxInmRecView1->pgctrlInmateRecView->currentIndex();
            inner = rv->fraTvxInmRecView1->pgClassification->currentIndex();
            // Filling both and saving lets the window close.
            db::DataSet *b = dtmTarvex->tblTarvex;
            // Field values can be set only while the data set is in edit or insert state.
            if (!b->isEditing()) b->edit();
            b->fieldByName(QStringLiteral("JURISDICTION"))->setValue(QStringLiteral("HOME COUNTY"));
            b->fieldByName(QStringLiteral("INMATESTATUS"))->setValue(QStringLiteral("SE"));
            // Saved first, so that the close check that follows finds both fields filled.
            w.click("btnSaveSoFar");
            w.click("btnCloseCancel");
            EXPECT_FALSE(rv->isVisible());
        });
        boxes.verify();
        EXPECT_EQ(stayed, c.asks);
        if (c.asks) {
            EXPECT_EQ(tab, tabClassification);
            EXPECT_EQ(inner, 1) << "the Specials page";
            EXPECT_EQ(bookingValue("B1", "INMATESTATUS").toString().trimmed(), "SE");
            // The first case has just stored both values. Emptying them again keeps the second
            // case meaningful: with filled fields no warning would be due under any right.
            jail->execute(QStringLiteral(
                "UPDATE TARVEX SET JURISDICTION = NULL, INMATESTATUS = NULL WHERE BOOKNO = 'B1'"));
        }
    }
}

// Save So Far posts and logs; Cancel discards the edits and logs the close.
TEST_P(RecordViewTest, SaveSoFarAndCancelWriteTheirAuditRows) {
    // Makes two edits of one field in the same window, BAPTIST saved and NONE dropped, so the
    // stored value shows which of the two was kept.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    QString cancelCaption;
    viewSelected([&](ui::ModalWindow &w) {
        w.setText("edtReligion", QStringLiteral("BAPTIST"));
        w.click("btnSaveSoFar");
        EXPECT_EQ(bookingValue("B1", "RELIGION").toString().trimmed(), "BAPTIST");
        // Saving ends the edit state; the next change of the text has to start a new edit, which
        // the Cancel caption below confirms.
        EXPECT_FALSE(dtmTarvex->tblTarvex->isEditing());
        w.setText("edtReligion", QStringLiteral("NONE"));
        TfrmTvxInmRecView *rv = recordView(w);
        // The caption depends on whether changes are pending, so it is refreshed before being
        // read: &Cancel with an edit open, &Close without one.
        rv->UpdateActions();
        cancelCaption = rv->btnCloseCancel->text();
        w.click("btnCloseCancel");
    });
    boxes.verify();
    EXPECT_EQ(cancelCaption, "&Cancel");
    EXPECT_EQ(bookingValue("B1", "RELIGION").toString().trimmed(), "BAPTIST")
        << "the second edit was cancelled";
    EXPECT_EQ(auditRows(QStringLiteral("Save So Far"), etUpdate), 1);
    EXPECT_EQ(auditRows(QStringLiteral("Close Booking Record"), etCancel), 1);
    // The query names no booking and no order; it relies on the single Save So Far row counted
    // just above. KEY1 holds the booking number.
    EXPECT_EQ(
        jail->scalar(QStringLiteral("SELECT KEY1 FROM JailTransLog WHERE NOTE2 = 'Save So Far'")).toString(),
        "B1");
    // Closing without changes writes no cancel row.
    viewSelected([&](ui::ModalWindow &w) {
        // The booking opens in edit, so the edit is dropped here to get a window with nothing
        // pending.
        dtmTarvex->tblTarvex->cancel();
        recordView(w)->UpdateActions();
        EXPECT_EQ(recordView(w)->btnCloseCancel->text(), "&Close");
        w.click("btnCloseCancel");
    });
    // Still the one row from the first opening.
    EXPECT_EQ(auditRows(QStringLiteral("Close Booking Record")), 1);
}

// The Info tab's controls save through their binders: text, officer look-up with its number, flags,
// the classification code with its description.
TEST_P(RecordViewTest, InfoTabEditsSaveAndExit) {
    // Inserted before the window opens, so that the class look-up has a code with a description to
    // offer.
    jail->execute(QStringLiteral(
        "INSERT INTO CFGCLASS (CODE, CLASSDESC, UNIQUEKEY) VALUES ('MX', 'Maximum custody', 'C1')"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    // The officer's name is read from the separate EMPMAST database by personnel number, so the
    // test does not depend on a fixed name.
    std::unique_ptr<db::Connection> emp = site->open(QStringLiteral("EMPMAST"));
    const QString officer = emp->scalar(QStringLiteral("SELECT NAME FROM EMPMAST WHERE PERNO = :P"),
                                        {{QStringLiteral("P"), kPerNo}})
                                .toString()
                                .trimmed();
    // With an empty name the selection and the later comparison would prove nothing.
    ASSERT_FALSE(officer.isEmpty());
    ui::ScriptedResponder boxes;
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        w.setText("edtReligion", QStringLiteral("LUTHERAN"));
        w.selectItem("dlkpBookedBy", officer);
        rv->NavigateTabs(tabClassification);
        // The controls lie on two inner pages: the high profile box on page 1, the class code and
        // custody boxes on page 0. Each page is brought up before its controls are used.
        rv->fraTvxInmRecView1->pgClassification->setCurrentIndex(1);
        w.click("chkHighProfile");
        rv->fraTvxInmRecView1->pgClassification->setCurrentIndex(0);
        w.selectItem("dlkpClassCode", QStringLiteral("MX"));
        w.click("chkMaximum");
        // Saves and closes in one step, so no click on the close button follows.
        w.click("btnSaveAndExit");
    });
    boxes.verify();
    EXPECT_EQ(bookingValue("B1", "RELIGION").toString().trimmed(), "LUTHERAN");
    EXPECT_EQ(bookingValue("B1", "BOOKBY").toString().trimmed(), officer);
    // Only the name was picked in the window; the number has to be filled in along with it. The
    // class description below follows from the code in the same way.
    EXPECT_EQ(bookingValue("B1", "BOOKEDBYNO").toString().trimmed(), kPerNo);
    EXPECT_EQ(bookingValue("B1", "HIGHPROF").toInt(), 1);
    EXPECT_EQ(bookingValue("B1", "CLASSCODE").toString().trimmed(), "MX");
    EXPECT_EQ(bookingValue("B1", "CLASSCODEDESC").toString().trimmed(), "Maximum custody");
    // The Maximum box is stored in HIGHOBSERVATION, just as Minimum is stored in LOWOBSERVATION.
    EXPECT_EQ(bookingValue("B1", "HIGHOBSERVATION").toInt(), 1);
    EXPECT_EQ(auditRows(QStringLiteral("Save and Exit"), etUpdate), 1);
}

// Flags of the Info tab and the Classification tab: the age question, the exclusive custody level,
// the public-record toggle and the warning labels.
TEST_P(RecordViewTest, BookingFlagsFollowTheirRules) {
    // A date of birth that makes a juvenile.
    jail->execute(QStringLiteral(
                      "UPDATE TARVEX SET DOB = :D, LOWOBSERVATION = 1, PublicRecord = 0 WHERE BOOKNO = 'B1'"),
                  {{QStringLiteral("D"), QDateTime(QDate::currentDate().addYears(-15), QTime(0, 0))}});
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    // Answered with No, so the click on the adult box must end with the booking still a juvenile.
    boxes.expect(
        ui::BoxIcon::Question,
        QStringLiteral(
            "This person is not an adult. \r\n\r\nDo you still want to change the age classification?"),
        ui::No);
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        // Asking for an adult while the date of birth says juvenile: No keeps the juvenile.
        dtmTarvex->tblTarvex->fieldByName(QStringLiteral("ADULT"))->setValue(false);
        // Posted first, so that the edit state checked after the click comes from the click and
        // not from this preparation.
        dtmTarvex->tblTarvex->post();
        w.click("chkAdult");
        EXPECT_FALSE(dtmTarvex->tblTarvex->fieldByName(QStringLiteral("ADULT"))->asBoolean());
        EXPECT_TRUE(dtmTarvex->tblTarvex->fieldByName(QStringLiteral("JUVENILE"))->asBoolean());
        EXPECT_FALSE(dtmTarvex->tblTarvex->isEditing()) << "posted at once";
        // Maximum clears Minimum; unchecking it leaves none.
        rv->NavigateTabs(tabClassification);
        // LOWOBSERVATION was set to 1 before the start, so Minimum has something to lose when
        // Maximum is ticked.
        w.click("chkMaximum");
        EXPECT_TRUE(f->chkMaximum->isChecked());
        EXPECT_FALSE(f->chkMinimum->isChecked());
        w.click("chkMaximum");
        EXPECT_FALSE(f->chkMaximum->isChecked() || f->chkMedium->isChecked() || f->chkMinimum->isChecked());
        // A risk box shows its label.
        f->pgClassification->setCurrentIndex(1);
        // isVisibleTo asks whether the label would show if rv were visible, so the result does not
        // depend on the state of anything above rv.
        EXPECT_FALSE(f->lblSuicidalRisk->isVisibleTo(rv));
        w.click("chkSuicide");
        EXPECT_TRUE(f->lblSuicidalRisk->isVisibleTo(rv));
        // Stores the custody and suicide flags now; the close at the end would otherwise discard
        // them.
        w.click("btnSaveSoFar");
        // The public-record label flips on a double click and is saved at once.
        rv->NavigateTabs(tabInfo);
        EXPECT_EQ(f->lblPublicRecord->text(), "Not Public Record");
        // Sent straight to the label after the last save. The stored 1 checked below can therefore
        // come only from the double click itself.
        QTest::mouseDClick(f->lblPublicRecord, Qt::LeftButton);
        EXPECT_EQ(f->lblPublicRecord->text(), "Public Record");
        w.click("btnCloseCancel");
    });
    boxes.verify();
    EXPECT_EQ(bookingValue("B1", "JUVENILE").toInt(), 1);
    // Was 1 before the test. Neither box is ticked at the end, so the 0 shows that clearing
    // Minimum reached the table.
    EXPECT_EQ(bookingValue("B1", "LOWOBSERVATION").toInt(), 0);
    EXPECT_EQ(bookingValue("B1", "SUICIDEW").toInt(), 1);
    EXPECT_EQ(bookingValue("B1", "PublicRecord").toInt(), 1);
}

// Ticking Federal saves the booking at once and sends it to the commissary vendors.
TEST_P(RecordViewTest, TheFederalBoxIsSavedAndSentToTheVendors) {
    // Removed with its contents when the test ends, so the file has to be read before then.
    QTemporaryDir vendorFolder;
    ASSERT_TRUE(vendorFolder.isValid());
    // The active vendor row points its FILEPATH at the temporary folder, which is where the file
    // is looked for afterwards.
    jail->execute(
        QStringLiteral("INSERT INTO CFGVENDOR (VENDORNO, ACTIVE, INTERFACETYPE, INTERFACE_DLL, FILEPATH, "
                       "UNIQUEKEY) VALUES ('V1', 1, 'Synch', 'KvxCommissaryVendor.dll', :P, 'V1')"),
        {{QStringLiteral("P"), vendorFolder.path()}});
    // Starts unticked, so that the single click turns the flag on.
    jail->execute(QStringLiteral("UPDATE TARVEX SET FEDERAL = 0 WHERE BOOKNO = 'B1'"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        w.click("chkFederal");
        EXPECT_FALSE(dtmTarvex->tblTarvex->isEditing()) << "posted at once";
        // Checked while the window is still open and before any save button is used, so the click
        // alone must have stored it.
        EXPECT_EQ(bookingValue("B1", "FEDERAL").toInt(), 1);
        w.click("btnCloseCancel");
    });
    QFile sent(QDir(vendorFolder.path()).filePath(QStringLiteral("VendorInmates.txt")));
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    // One line break means one line was written: the click sent this booking once, not the whole
    // list.
    EXPECT_EQ(QString::fromUtf8(sent.readAll()).count('\n'), 1);
}

// Runs each TEST_P above once per backend. The child test is a plain TEST and is not repeated
// here.
INSTANTIATE_TEST_SUITE_P(Backends, RecordViewTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
