// The record view's visit restrictions (with the booking's ALLOWVISIT kept in step, whole or not
// at all), special requirements and a visitor's scheduled visits.
#include "../support/GridFit.h"
#include "../support/ScreenFit.h"
#include "InjectedFailure.h"
#include "RecordViewFixture.h"
#include "foundation/data/TransLog.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include "recordview/fraTvxGenericGrid.h"
#include "recordview/fraTvxInmRecView.h"
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace rvtest;

namespace {

// Two tests compare a message box against this text, so its wording and the double space after the
// first sentence have to follow the application's message exactly.
const QString kActive =
    QStringLiteral("There is already an active restriction.  Only one restriction can be active at a time.");
const QString kExpireToday = QStringLiteral("The expire date must fall after today's date.");

// Each test seeds rows through `jail`, opens the real record view, works its buttons inside the
// view's modal loop and then reads the tables back. Checks inside the step see what the officer
// sees; checks after the window has closed see what was stored.
class VisitationRegistersTest : public RecordViewFixture {
protected:
    // The clock is set on the class, not on an object, so it would carry over into the next test.
    // Clearing it here also covers a test that leaves early on a failed ASSERT.
    void TearDown() override {
        TdtmTarvex::SetClock(nullptr);
        RecordViewFixture::TearDown();
    }
    // B1's record view on `tab`; `step` acts on it.
    void onB1(int tab, const std::function<void(TfrmTvxInmRecView *)> &step) {
        // A fatal failure inside a helper returns from that helper alone. The wrapper turns it
        // into a return from here too, so no view is opened on a half-started application.
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
        // The function passed here runs while the record view is open, so `step` may use `rv` and
        // its frame there but must not keep the pointers for later.
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            rv->NavigateTabs(tab);
            // Steps read captions and enabled states straight away, so these are brought up to
            // date after the change of tab.
            rv->UpdateActions();
            // An ASSERT that fails in `step` returns from `step` alone. The close click below
            // still runs, so the window is not left waiting.
            step(rv);
            w.click("btnCloseCancel");
        });
    }
    // Counts stored rows and not those the view has loaded. The tests rely on two values: Status 0
    // is an active restriction and 2 a cancelled one.
    int restrictions(int status) {
        return jail
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM TvxVisitRestrictionLog WHERE BookNo = 'B1' AND Status = :S"),
                     {{QStringLiteral("S"), status}})
            .toInt();
    }
    // Reads the stored booking, not the view's copy. A null flag converts to 0 and counts as
    // visits not allowed.
    bool allowVisit() { return bookingValue("B1", "ALLOWVISIT").toInt() != 0; }
    // Writes the log row alone. ALLOWVISIT and the audit trail stay as they were, so a test that
    // needs the flag and the restriction in step has to set the flag itself. A null `expire` means
    // no end date.
    void addRestriction(int status, const QVariant &expire) {
        jail->execute(QStringLiteral("INSERT INTO TvxVisitRestrictionLog (BookNo, Status, EnteredOn, ExpireDate, "
                                     "UNIQUEKEY) VALUES ('B1', :S, :ON, :E, :K)"),
                      {{QStringLiteral("S"), status},
                       {QStringLiteral("ON"), QDateTime::currentDateTime().addDays(-5)},
                       {QStringLiteral("E"), expire},
                       {QStringLiteral("K"), NewUniqueKey()}});
    }
    // QPushButton::click() does nothing on a disabled button. Without the check, a rule that
    // wrongly disables a button would show up only as a dialog that did not come.
    static void click(QPushButton *b) {
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        b->click();
    }
};

// An expire date of today is refused in the dialog; an empty one is saved as "Indefinite", clears
// ALLOWVISIT in the same save and turns the indicator; a second restriction is refused; cancelling
// sets ALLOWVISIT again. Each write has its audit row.
TEST_P(VisitationRegistersTest, RestrictionKeepsTheBookingFlagInStep) {
    // The rest of the test reads changes of this flag, so the booking has to start with visits
    // allowed.
    ASSERT_TRUE(allowVisit());
    onB1(tabClassification, [&](TfrmTvxInmRecView *rv) {
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        EXPECT_EQ(f->lblVisitationStatus->text(), "Visitation Allowed");
        EXPECT_FALSE(f->btnCancelVisitRestriction->isEnabled()) << "no restriction yet";
        // Boxes and dialogs are scripted before the click that raises them, because the click does
        // not return until the modal window has been dealt with.
        ui::ScriptedResponder boxes;
        boxes.expect(kExpireToday);
        ui::ModalDriver driver;
        driver.then("frmVisitRestriction", [](ui::ModalWindow &w) {
            EXPECT_EQ(w.title(), "Inmate Visitation Restriction");
            // Nothing has been entered yet. The first edit below has to turn Save on, or the
            // refused save could not be tried at all.
            EXPECT_FALSE(w.find<QPushButton>("btnSave")->isEnabled());
            // Today is the boundary value: the rule asks for a date after today, so this is the
            // latest date that is still refused.
            w.setDate("dtpExpireDate", QDate::currentDate());
            w.click("btnSave"); // refused: stays open
            // The same dialog goes on after the refusal. Clearing the date leads to a null
            // ExpireDate in the table, which the list shows as "Indefinite".
            w.clearDate("dtpExpireDate");
            w.setText("memComment", "Threats during last visit");
            w.click("btnSave");
        });
        click(f->btnAddVisitRestriction);
        driver.verify();
        boxes.verify();
        rv->UpdateActions();
        EXPECT_EQ(f->lblVisitationStatus->text(), "Visitation Restricted");
        // The view's own list is read without reopening it here, so the save must have brought the
        // new row into it.
        db::DataSet *list = dtmTarvex->qryTvxVisitRestrictionLog;
        ASSERT_EQ(list->recordCount(), 1);
        EXPECT_EQ(list->fieldByName("ExpireDateDisp")->displayText(), "Indefinite");
        EXPECT_EQ(list->fieldByName("StatusDisp")->displayText(), "Active");
        EXPECT_TRUE(f->btnCancelVisitRestriction->isEnabled());

        // No dialog step is scripted for this second click: the refusal has to come as a box
        // before the restriction dialog opens.
        boxes.expect(kActive);
        click(f->btnAddVisitRestriction);
        boxes.verify();

        boxes.expect(QStringLiteral("Are you sure you want to cancel the visitation restriction and allow visits?"),
                     ui::Yes);
        click(f->btnCancelVisitRestriction);
        boxes.verify();
        rv->UpdateActions();
        EXPECT_EQ(f->lblVisitationStatus->text(), "Visitation Allowed");
    });
    // Cancelling keeps the row as history. It moves from Status 0 to 2, so the counts are 0 active
    // and 1 cancelled, not an empty table.
    EXPECT_EQ(restrictions(0), 0);
    EXPECT_EQ(restrictions(2), 1);
    EXPECT_TRUE(allowVisit());
    // The query has no WHERE on purpose: exactly one row in the whole table also shows that the
    // refused save and the refused second add stored nothing.
    const auto row = jail->rows(QStringLiteral("SELECT Comment, ExpireDate, EnteredByPerNo, CancelByPerNo, CancelOn "
                                               "FROM TvxVisitRestrictionLog"));
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0][0].toString(), "Threats during last visit");
    EXPECT_TRUE(row[0][1].isNull());
    EXPECT_EQ(row[0][2].toString(), kPerNo);
    EXPECT_EQ(row[0][3].toString(), kPerNo);
    EXPECT_FALSE(row[0][4].isNull());
    // One row for each completed write. The save refused for its date and the second add refused
    // for the active restriction must not be audited as adds, or this count would be 2 or 3.
    EXPECT_EQ(auditRows(QStringLiteral("Add Visit Restriction"), etAdd), 1);
    EXPECT_EQ(auditRows(QStringLiteral("Cancel Visit Restriction"), etCancel), 1);
}

// The Specials page shows whole at least three rows of the restrictions list in the record view's
// window as it opens for a 1366x768 screen.
TEST_P(VisitationRegistersTest, TheRestrictionsListShowsThreeRowsWhole) {
    // Status 2 lets three rows stand side by side without breaking the rule of one active
    // restriction per booking.
    for (int i = 0; i < 3; ++i)
        addRestriction(2, QVariant());
    onB1(tabClassification, [&](TfrmTvxInmRecView *rv) {
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        QTabWidget *pages = f->pgClassification;
        QWidget *specials = pages->findChild<QWidget *>("tsSpecials");
        ASSERT_TRUE(specials);
        // A real click on the tab bar takes the officer's way to the page, so the page is laid out
        // as it would be for him.
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {},
                          pages->tabBar()->tabRect(pages->indexOf(specials)).center());
        ASSERT_EQ(pages->currentWidget(), specials);
        // Row rectangles are valid once the pending layout events have run, so these are handled
        // before anything is measured.
        QApplication::processEvents();
        // Guards against passing by making the window taller than the workstation's client area,
        // where the three rows would fit but the window would not.
        EXPECT_LE(rv->height(), tvxtest::kWorkstationClient.height());
        QTableView *grid = f->fraVisitRestrictions->wwDBGrid1;
        ASSERT_EQ(grid->model()->rowCount(), 3);
        for (int r = 0; r < 3; ++r) {
            // visualRect() answers in viewport coordinates, hence the comparison with the
            // viewport's rectangle. A row cut at the lower edge reaches past it and fails.
            const QRect row = grid->visualRect(grid->model()->index(r, 0));
            EXPECT_TRUE(grid->viewport()->rect().contains(row))
                << "row " << r << " at " << row.y() << ".." << row.bottom() << " in a list "
                << grid->viewport()->height() << " high";
        }
    });
}

// A new booking's restriction shows its comment whole: the empty cancel columns beside it give
// way to it, down to their titles.
TEST_P(VisitationRegistersTest, TheRestrictionsCommentShowsWhole) {
    // The row is active and was not cancelled, so its cancel columns are empty and have width to
    // give up to the comment.
    addRestriction(0, QVariant());
    jail->execute(QStringLiteral("UPDATE TvxVisitRestrictionLog SET Comment = 'Default record added for "
                                 "restricted visitation.'"));
    onB1(tabClassification, [&](TfrmTvxInmRecView *rv) {
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        f->pgClassification->setCurrentWidget(f->pgClassification->findChild<QWidget *>("tsSpecials"));
        QTableView *grid = f->fraVisitRestrictions->wwDBGrid1;
        ASSERT_EQ(grid->model()->rowCount(), 1);
        // Both helpers return a list of what does not fit. Comparing with an empty list makes a
        // failure print the offending columns.
        EXPECT_EQ(tvxtest::fitFaults(grid), QStringList());
        EXPECT_EQ(tvxtest::cutColumns(grid), QStringList());
    });
}

// Refusals before any dialog: an active restriction whose expiry has passed still blocks, and a
// visitor in the building blocks. A dated restriction shows its date.
TEST_P(VisitationRegistersTest, RefusalsComeBeforeTheDialog) {
    // The end passed yesterday, but Status is still 0. The refusal goes by the status, so an
    // expired row blocks until it is cancelled.
    addRestriction(0, QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));
    onB1(tabClassification, [&](TfrmTvxInmRecView *rv) {
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        db::DataSet *list = dtmTarvex->qryTvxVisitRestrictionLog;
        EXPECT_EQ(list->fieldByName("ExpireDateDisp")->displayText(),
                  QDate::currentDate().addDays(-1).toString("MM/dd/yyyy"));
        ui::ScriptedResponder boxes;
        boxes.expect(kActive);
        click(f->btnAddVisitRestriction);
        boxes.verify();
        // Takes the first refusal out of the way. With the row still active the same box would
        // come again and the rule about visitors would not be reached.
        jail->execute(QStringLiteral("UPDATE TvxVisitRestrictionLog SET Status = 2"));
        jail->execute(QStringLiteral("INSERT INTO TVXVISIT (UNIQUEKEY, INM_BOOKNO, VKORVID, ACTIVE) VALUES ('VA', "
                                     "'B1', 'P9', 1)"));
        // The rows were changed by direct SQL, past the view's dataset, so it has to read them
        // again before the next click.
        ReopenKeepPosition(list);
        boxes.expect(QStringLiteral("The inmate has active visitors.  Visits cannot be restricted while an inmate "
                                    "has active visitors"));
        click(f->btnAddVisitRestriction);
        boxes.verify();
    });
    // The seeded row was set to 2 above, so an active row here could only come from one of the two
    // refused adds.
    EXPECT_EQ(restrictions(0), 0);
    EXPECT_EQ(auditRows(QStringLiteral("Add Visit Restriction")), 0);
}

// A restriction and its booking flag are one write: when the booking row cannot be written the
// restriction is not kept either, on add and on cancel.
TEST_P(VisitationRegistersTest, RestrictionAndFlagAreWrittenWhole) {
    onB1(tabClassification, [&](TfrmTvxInmRecView *rv) {
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        {
            // The failure is confined to this inner scope, because the test itself updates TARVEX
            // directly further down and that statement has to succeed.
            tvxtest::InjectedFailure failure(*jail, QStringLiteral("TARVEX"), QStringLiteral("UPDATE"));
            ui::ScriptedResponder boxes;
            boxes.expectContaining(QStringLiteral("injected failure"));
            ui::ModalDriver driver;
            driver.then("frmVisitRestriction", [](ui::ModalWindow &w) {
                w.setText("memComment", "x");
                w.click("btnSave");
            });
            click(f->btnAddVisitRestriction);
            driver.verify();
            boxes.verify();
            // The log row is written in the same transaction as the flag, so the failing update of
            // the booking has to take the restriction with it.
            EXPECT_EQ(restrictions(0), 0) << "rolled back with the flag";
            EXPECT_TRUE(allowVisit());
            EXPECT_TRUE(dtmTarvex->qryTvxVisitRestrictionLog->isEmpty()) << "the list shows what is stored";
        }
        // Builds the state of a saved restriction by hand: the flag at 0 and an active row. The
        // booking and the list are then re-read, since the view still holds what it loaded
        // earlier.
        jail->execute(QStringLiteral("UPDATE TARVEX SET ALLOWVISIT = 0 WHERE BOOKNO = 'B1'"));
        addRestriction(0, QVariant());
        dtmTarvex->tblTarvex->refreshRecord();
        ReopenKeepPosition(dtmTarvex->qryTvxVisitRestrictionLog);
        rv->UpdateActions();
        tvxtest::InjectedFailure failure(*jail, QStringLiteral("TARVEX"), QStringLiteral("UPDATE"));
        ui::ScriptedResponder boxes;
        // The officer's Yes comes first and the error box second: the failure strikes after the
        // question, while the cancel is being written.
        boxes.expect(QStringLiteral("Are you sure you want to cancel the visitation restriction and allow visits?"),
                     ui::Yes);
        boxes.expectContaining(QStringLiteral("injected failure"));
        click(f->btnCancelVisitRestriction);
        boxes.verify();
    });
    // The failed cancel leaves the whole earlier state: the row still active, none cancelled and
    // the flag still 0. No audit row may claim either attempt.
    EXPECT_EQ(restrictions(0), 1);
    EXPECT_EQ(restrictions(2), 0);
    EXPECT_FALSE(allowVisit());
    EXPECT_EQ(auditRows(QStringLiteral("Add Visit Restriction")), 0);
    EXPECT_EQ(auditRows(QStringLiteral("Cancel Visit Restriction")), 0);
}

// Special requirements: a requirement active today cannot be added twice; an end date before the
// start moves up to it; one that ended yesterday can be added again; on the Inactive view only the
// comment changes.
TEST_P(VisitationRegistersTest, SpecialRequirementRules) {
    jail->execute(QStringLiteral("INSERT INTO CfgSpecialRequirements (Requirement, Description, MealService, UniqueKey) "
                                 "VALUES ('KOSHER', 'Kosher Meal', 1, 'SR1'), ('WHEEL', 'Wheelchair', 0, 'SR2')"));
    const QDate today = QDate::currentDate();
    // R1 has no end and so is active today, while R2 ended yesterday. Kosher is thus the duplicate
    // case and Wheelchair the one that may be added again.
    jail->execute(QStringLiteral("INSERT INTO TvxSpecialRequirements (FK_TvxUniqueKey, FK_SRUniqueKey, StartDate, "
                                 "EndDate, Comments, UniqueKey) VALUES ('KB1', 'SR1', :S, NULL, 'active', 'R1'), "
                                 "('KB1', 'SR2', :S2, :E2, 'ended', 'R2')"),
                  {{QStringLiteral("S"), QDateTime(today.addDays(-10), QTime(0, 0))},
                   {QStringLiteral("S2"), QDateTime(today.addDays(-10), QTime(0, 0))},
                   {QStringLiteral("E2"), QDateTime(today.addDays(-1), QTime(0, 0))}});
    onB1(tabSpecialRequirements, [&](TfrmTvxInmRecView *rv) {
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        ui::ScriptedResponder boxes;
        boxes.expect(QStringLiteral("A requirement must be selected to save the record."));
        boxes.expect(QStringLiteral("Duplicate active requirements are not allowed.  Please select another requirement."));
        ui::ModalDriver driver;
        // One dialog lives through three saves: no requirement chosen, Kosher refused as a
        // duplicate of R1, then Wheelchair accepted. The two boxes above answer the first two
        // saves in that order.
        driver.then("frmSpecialRequirement", [&](ui::ModalWindow &w) {
            w.setText("memComments", "first try");
            w.click("btnSave");
            w.selectItem("dcbRequirement", "Kosher Meal");
            w.setDate("dtpStartDate", today);
            w.click("btnSave");
            w.selectItem("dcbRequirement", "Wheelchair");
            w.setDate("dtpEndDate", today.addDays(-3)); // before the start: moved up to it
            w.click("btnSave");
        });
        click(f->btnAddSpecialRequirement);
        driver.verify();
        boxes.verify();
        // The inactive one: only its comment.
        f->rbInactive->click();
        // Finding R2 shows that the Inactive view lists it, and makes it the row the edit button
        // works on.
        ASSERT_TRUE(dtmTarvex->qrySpecialRequirements->locate("UniqueKey", "R2"));
        driver.then("frmSpecialRequirement", [](ui::ModalWindow &w) {
            EXPECT_FALSE(w.find<QWidget>("dcbRequirement")->isEnabled());
            EXPECT_FALSE(w.find<QWidget>("dtpStartDate")->isEnabled());
            EXPECT_FALSE(w.find<QWidget>("dtpEndDate")->isEnabled());
            w.setText("memComments", "ended, noted");
            w.click("btnSave");
        });
        rv->UpdateActions();
        click(f->btnEditSpecialRequirement);
        driver.verify();
    });
    // Leaving out R2 picks the newly added Wheelchair row, which shares its requirement SR2.
    const auto added = jail->rows(QStringLiteral("SELECT StartDate, EndDate, AddedByPerno, Comments FROM "
                                                 "TvxSpecialRequirements WHERE FK_SRUniqueKey = 'SR2' AND UniqueKey <> 'R2'"));
    ASSERT_EQ(added.size(), 1);
    // The start date was entered for the refused Kosher save and the comment before the first
    // save. Both reach the stored row, so a refusal must not reset the dialog's fields.
    EXPECT_EQ(added[0][0].toDate(), today);
    EXPECT_EQ(added[0][1].toDate(), today) << "end moved up to the start";
    EXPECT_EQ(added[0][2].toString(), kPerNo);
    EXPECT_EQ(added[0][3].toString(), "first try");
    const auto edited = jail->rows(
        QStringLiteral("SELECT Comments, EndDate, LastModifiedBy FROM TvxSpecialRequirements WHERE UniqueKey = 'R2'"));
    EXPECT_EQ(edited[0][0].toString(), "ended, noted");
    // The end date is still yesterday: saving the comment must not write the locked fields with
    // other values.
    EXPECT_EQ(edited[0][1].toDate(), today.addDays(-1));
    EXPECT_EQ(edited[0][2].toString(), kPerNo);
    EXPECT_EQ(auditRows(QStringLiteral("Add Special Req Record"), etAdd), 1);
    EXPECT_EQ(auditRows(QStringLiteral("Update Special Req Record"), etUpdate), 1);
}

// A visitor's scheduled visits from the Visitors tab: the proposal is the next full hour, a second
// visit on the same day is refused (default setting) unless the first was a confirmed no-show, a
// past visit cannot be deleted, a banned person is refused before anything opens.
TEST_P(VisitationRegistersTest, ScheduleVisitsOfAVisitor) {
    const QDate day = QDate::currentDate().addDays(2);
    // The clock stands at 14:20 two days from now, so the expected proposal of 15:00 on that day
    // can come from this clock and not from the machine's.
    TdtmTarvex::SetClock([day] { return QDateTime(day, QTime(14, 20)); });
    jail->execute(QStringLiteral("INSERT INTO TVXVISIT (UNIQUEKEY, INM_BOOKNO, INM_KORVID, VKORVID, LNAME, FNAME, "
                                 "ALLOWED, STATUS) VALUES ('V1', 'B1', 'MB1', 'P1', 'SMITH', 'AL', 1, 1)"));
    // Against the set clock OLD lies a day back, although its date is tomorrow by the real
    // calendar. NS lies a day ahead and is marked as a no-show.
    jail->execute(QStringLiteral("INSERT INTO TvxVisitScheduled (UniqueKey, TvxVisitFKey, ScheduledDateTime, "
                                 "ConfirmedNoShow) VALUES ('OLD', 'V1', :D, 0), ('NS', 'V1', :N, 1)"),
                  {{QStringLiteral("D"), QDateTime(day.addDays(-1), QTime(9, 0))},
                   {QStringLiteral("N"), QDateTime(day.addDays(1), QTime(9, 0))}});
    onB1(tabVisitors, [&](TfrmTvxInmRecView *rv) {
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        ui::ScriptedResponder boxes;
        boxes.expect(QStringLiteral("The visitor already has a visitation scheduled for the selected time frame."));
        boxes.expect(QStringLiteral("The date has already passed and cannot be deleted."));
        ui::ModalDriver driver;
        driver.then("frmScheduledVisits", [&](ui::ModalWindow &w) {
            EXPECT_EQ(w.title(), "Scheduled Visits");
            // The edit window opens from inside the list window, so its steps need a driver of
            // their own, checked before the list is closed.
            ui::ModalDriver inner;
            inner.then("frmScheduledVisitsEdit", [&](ui::ModalWindow &e) {
                EXPECT_EQ(e.find<ui::DateTimeEdit>("dtpVisitDate")->dateValue(), day);
                EXPECT_EQ(e.find<ui::DateTimeEdit>("dtpVisitTime")->timeValue(), QTime(15, 0));
                e.click("btnSave");
            });
            // 18:30 is three and a half hours after the saved 15:00 visit and still refused, which
            // shows the rule works by day. On the next day the no-show at 09:00 does not count.
            inner.then("frmScheduledVisitsEdit", [&](ui::ModalWindow &e) {
                e.setTime("dtpVisitTime", QTime(18, 30));
                e.click("btnSave"); // the same day: refused
                e.setDate("dtpVisitDate", day.addDays(1)); // the day of the no-show: taken
                e.click("btnSave");
            });
            // Each click opens the edit window once and uses up one inner step, in the order in
            // which they were scripted.
            w.click("btnAddVisitation");
            w.click("btnAddVisitation");
            inner.verify();
            // The list is newest first: the past visit is the last row.
            ASSERT_TRUE(dtmTarvex->qryScheduledVisits->locate("UniqueKey", "OLD"));
            w.click("btnDeleteVisitation");
            w.click("btnClose");
        });
        click(f->btnScheduleVisits);
        driver.verify();
        boxes.verify();
        // A banned person: refused before the list opens.
        jail->execute(QStringLiteral("INSERT INTO TVXVISIT (UNIQUEKEY, INM_BOOKNO, VKORVID, STATUS, PERMANENTBAN) "
                                     "VALUES ('VB', 'B9', 'P1', 2, 1)"));
        boxes.expect(QStringLiteral(
            "This person is banned from visiting anyone in the Jail and cannot be scheduled for a visit."));
        // The ban row belongs to booking B9, while the visitor selected here is listed under B1.
        // The refusal follows the person's number P1 across bookings.
        click(f->btnScheduleVisits);
        boxes.verify();
    });
    // Without the two seeded rows, exactly the accepted saves remain: 15:00 on the day and 18:30
    // on the day after. The refused save at 18:30 left nothing.
    const auto rows = jail->rows(QStringLiteral("SELECT ScheduledDateTime FROM TvxVisitScheduled WHERE UniqueKey NOT IN "
                                                "('OLD', 'NS') ORDER BY ScheduledDateTime"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toDateTime(), QDateTime(day, QTime(15, 0)));
    EXPECT_EQ(rows[1][0].toDateTime(), QDateTime(day.addDays(1), QTime(18, 30)));
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TvxVisitScheduled WHERE UniqueKey = 'OLD'")).toInt(), 1);
    // KEY1 holds the visitor row's key, not the booking number. Two add events match the two
    // stored visits.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE EVENT_TABLE = 'TVXVISITSCHEDULED' "
                                          "AND KEY1 = 'V1' AND EVENT = :E"),
                           {{QStringLiteral("E"), int(etAdd)}})
                  .toInt(),
              2);
}

// Runs every TEST_P above once for each backend the helper returns, with the backend in the test's
// name.
INSTANTIATE_TEST_SUITE_P(Backends, VisitationRegistersTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
