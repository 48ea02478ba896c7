// The jurisdiction window, the booking-date change and their all-or-nothing writes, on B1's record
// view.
#include "GridFit.h"
#include "RecordViewFixture.h"
#include "foundation/data/KeptReads.h"
#include "foundation/data/UniqueKey.h"
#include "platform/db/Formats.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/OpeningFocus.h"
#include "recordview/fraTvxInmRecView.h"
#include <QAction>
#include <QHash>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyleOption>
#include <QTableView>
#include <QTest>
#include <functional>

using namespace rvtest;

namespace {

// Drives the jurisdiction window and the booking-date change through the real record view of
// booking B1, then reads the database back to see what was stored. A test first writes its
// starting rows straight into the jail and CFG databases, because the view shows what it finds
// when it opens. The helpers nest: the record view opens, the jurisdiction window opens over it,
// the test's step acts there and must leave that window closed, and only then is the record view
// closed. Expected message boxes and windows are registered before the click that raises them, and
// verified after it. Results are read from the booking row, the period rows and the audit log, and
// in places from the record view's own data set while it is still open.
class JurisdictionTest : public RecordViewFixture {
protected:
    void SetUp() override {
        RecordViewFixture::SetUp();
        cfg = site->open(QStringLiteral("CFG"));
        // The agency list shows ORG, so the tests pick by full name, while the booking row and the
        // period rows store ORG_ABBREV: choosing "Other County" must end up as code OC.
        cfg->execute(
            QStringLiteral("INSERT INTO CFGAGNCY (ORG_ABBREV, ORG, UNIQUEKEY) VALUES ('OC', 'Other County', "
                           "'AGY1'), ('FED', 'Federal Agency', 'AGY2')"));
        // Dates in the tests are counted from the booking date the fixture gave B1, so the "not
        // before the booking" rule holds whatever that date is.
        bookDay = bookingValue("B1", "BOOKDATE").toDateTime().date();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: this connection was opened through the fixture's
        // site, so it is let go while the base class still stands.
        cfg.reset();
        RecordViewFixture::TearDown();
    }
    // Writes one period for B1 directly, past the window and its checks. Without an end date both
    // end columns are NULL, which is what makes the period open. The code is also stored as the
    // jurisdiction's name, because :C is bound to both columns.
    void period(const QDate &start, const char *code, const QDate &end = {}) {
        // Date and time lie in separate columns: the date column holds midnight of the day, and
        // the time column holds the clock time on the fixed day 1899-12-30. A period starting on
        // the booking day is therefore stored as that day at 00:00 plus 1899-12-30 06:00, and its
        // end time, if it has one, is 07:00.
        jail->execute(
            QStringLiteral("INSERT INTO JurisdictionHistory (BookNo, MNINo, StartDate, StartTime, EndDate, "
                           "EndTime, JurisdictionCode, Jurisdiction, UniqueKey) VALUES ('B1', 'MB1', :SD, "
                           ":ST, :ED, :ET, :C, :C, :K)"),
            {{QStringLiteral("SD"), QDateTime(start, QTime(0, 0))},
             {QStringLiteral("ST"), QDateTime(QDate(1899, 12, 30), QTime(6, 0))},
             {QStringLiteral("ED"), end.isValid() ? QVariant(QDateTime(end, QTime(0, 0))) : QVariant()},
             {QStringLiteral("ET"),
              end.isValid() ? QVariant(QDateTime(QDate(1899, 12, 30), QTime(7, 0))) : QVariant()},
             {QStringLiteral("C"), QLatin1String(code)},
             {QStringLiteral("K"), NewUniqueKey()}});
    }
    QList<QVariantList> periods() {
        // Callers use the column positions: 0 is the code, 1 the start date, 2 the end date.
        // StartTime breaks ties, so two periods that start on the same day still come back in the
        // order they began.
        return jail->rows(
            QStringLiteral("SELECT JurisdictionCode, StartDate, EndDate FROM JurisdictionHistory WHERE "
                           "BookNo = 'B1' ORDER BY StartDate, StartTime"));
    }
    // A write that the database silently skips: the statement succeeds and changes no row.
    void skipWrites(const char *table, const char *event) {
        // The trigger goes in on the jail connection itself and stays for the rest of the test, so
        // the rows a test needs must be written before this call. A failed assertion leaves only
        // this helper, which is why the caller wraps it in ASSERT_NO_FATAL_FAILURE.
        QSqlQuery q(jail->sqlDatabase());
        if (site->backend() == db::Backend::SQLite) {
            // RAISE(IGNORE) in SQLite drops the change to the current row without an error, so the
            // statement reports success with no row affected.
            ASSERT_TRUE(q.exec(
                QStringLiteral("CREATE TRIGGER skip_write BEFORE %1 ON %2 BEGIN SELECT RAISE(IGNORE); END")
                    .arg(QLatin1String(event), QLatin1String(table))))
                << q.lastError().text().toStdString();
        } else {
            // In PostgreSQL a BEFORE row trigger that returns NULL skips that row, again without
            // an error. The function has to exist before the trigger that names it.
            ASSERT_TRUE(
                q.exec(QStringLiteral("CREATE FUNCTION jail.skip_write() RETURNS trigger LANGUAGE plpgsql AS "
                                      "$$ BEGIN RETURN NULL; END $$")))
                << q.lastError().text().toStdString();
            // Unquoted names are folded to lower case by PostgreSQL, so the table's name is
            // lowered here to match.
            ASSERT_TRUE(
                q.exec(QStringLiteral("CREATE TRIGGER skip_write BEFORE %1 ON jail.%2 FOR EACH ROW EXECUTE "
                                      "FUNCTION jail.skip_write()")
                           .arg(QLatin1String(event), QString::fromLatin1(table).toLower())))
                << q.lastError().text().toStdString();
        }
    }
    // B1's record view; `step` runs with the jurisdiction window open, which it must close.
    void inJurisdictionWindow(const ui::ModalDriver::Step &step, const std::function<void()> &after = {}) {
        // A fatal assertion inside a helper ends only that helper; the macro passes the stop on,
        // so the view is not driven without an application or a selected booking.
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            EXPECT_TRUE(rv->actChangeJurisdiction->isEnabled());
            // The step runs inside this call. Once it returns, the jurisdiction window is closed
            // but the record view is still open, which is the one moment when `after` can look at
            // the data set behind the view.
            openJurisdictionWindow(w, step);
            if (after) after();
            // A booking row still being edited is given up first, so that closing the record view
            // starts with no change pending.
            if (dtmTarvex->tblTarvex->isEditing()) dtmTarvex->tblTarvex->cancel();
            w.click("btnCloseCancel");
        });
    }
    // Info > Pick with the mouse; the pending booking row is saved first, after the question.
    static void openJurisdictionWindow(ui::ModalWindow &w, const ui::ModalDriver::Step &step) {
        ui::ScriptedResponder boxes;
        // Whether the question comes depends on the booking row being in edit at this moment, so
        // the state is read before the click. With no edit pending nothing is expected.
        if (dtmTarvex->tblTarvex->isEditing())
            boxes.expect(
                QStringLiteral("Entering the Jurisdiction Billing form will Save all changes.\r\nSave "
                               "Changes and continue?"),
                ui::Yes);
        {
            // The driver has to know its step before the click, because the window opens and is
            // worked while the click is still being handled. The inner block ends the driver
            // before the boxes are verified.
            ui::ModalDriver driver;
            driver.then("frmChangeJurisdiction", step);
            QTest::mouseClick(w.find<QPushButton>(QStringLiteral("btnJurisdiction")), Qt::LeftButton);
            // Fails the test if the window never came up; without it, a step that did not run
            // would pass with all its checks unseen.
            driver.verify();
        }
        boxes.verify();
    }

    // Held from SetUp to TearDown, so a test can add agencies or settings of its own before the
    // view opens.
    std::unique_ptr<db::Connection> cfg;
    // Only the day of B1's booking, without a time, as the window's date box and the period helper
    // take it.
    QDate bookDay;
};

} // namespace

// A new jurisdiction ends the open period at the effective moment and opens its own; the booking
// row names it.
TEST_P(JurisdictionTest, NewJurisdictionEndsTheOpenPeriod) {
    // The open period starts on the booking day at 06:00. The change below takes effect at 23:00
    // the same day, so the old period ends on the day it began.
    period(bookDay, "OLD");
    inJurisdictionWindow([&](ui::ModalWindow &d) {
        EXPECT_EQ(d.title(), QStringLiteral("Change Inmate Jurisdiction"));
        // The effective date stays hidden until an agency is chosen, so every step here picks the
        // agency before it sets a date.
        EXPECT_FALSE(d.find<QWidget>(QStringLiteral("dtpEffectiveDate"))->isVisible());
        d.selectItem("lkpAgency", "Other County");
        EXPECT_TRUE(d.find<QWidget>(QStringLiteral("dtpEffectiveDate"))->isVisible());
        d.setDate("dtpEffectiveDate", bookDay);
        // Later than the 06:00 start of OLD. Both periods begin on the same day, and the time
        // alone puts OLD at index 0 and OC at index 1 in the list below.
        d.setTime("dtpEffectiveTime", QTime(23, 0));
        d.setText("memComments", QStringLiteral("Held for OC"));
        d.click("btnSave");
    });
    EXPECT_EQ(bookingValue("B1", "JURISDICTIONCODE").toString(), QStringLiteral("OC"));
    EXPECT_EQ(bookingValue("B1", "JURISDICTION").toString(), QStringLiteral("Other County"));
    EXPECT_EQ(bookingValue("B1", "OTHERCOUNTY").toInt(), 1);
    const QList<QVariantList> p = periods();
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0][0].toString(), QStringLiteral("OLD"));
    EXPECT_EQ(p[0][2].toDateTime().date(), bookDay);
    EXPECT_EQ(p[1][0].toString(), QStringLiteral("OC"));
    // The new period must be left open; the old one was ended on the booking day just above.
    EXPECT_TRUE(p[1][2].isNull());
    EXPECT_EQ(
        jail->scalar(QStringLiteral("SELECT Comments FROM JurisdictionHistory WHERE JurisdictionCode = 'OC'"))
            .toString(),
        QStringLiteral("Held for OC"));
    EXPECT_EQ(auditRows(QStringLiteral("Save (Change Jurisdiction)"), etUpdate), 1);
}

// An effective date before the booking date is refused and the window stays open with what was
// typed; the agency already in force, with no comments, changes nothing and writes no log row.
TEST_P(JurisdictionTest, RefusedAndUnchangedSaves) {
    period(bookDay, "OC");
    // The code on the booking must agree with the open period. Then Federal Agency is a real
    // change, stopped only by its date, while Other County is no change at all.
    jail->execute(QStringLiteral("UPDATE TARVEX SET JURISDICTIONCODE = 'OC' WHERE BOOKNO = 'B1'"));
    // The date in the message is built with the program's own short format, so the test does not
    // depend on how the machine writes dates.
    const QString refusal =
        QStringLiteral("The effective date must be same or later than the booking date of ") +
        db::formatDateTime(db::displayFormats().shortDateFormat, QDateTime(bookDay, QTime())) +
        QStringLiteral(".");
    inJurisdictionWindow([&](ui::ModalWindow &d) {
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Information, refusal);
        d.selectItem("lkpAgency", "Federal Agency");
        // One day before the booking is the nearest whole day that must be refused; the booking
        // day itself is accepted in the other tests.
        d.setDate("dtpEffectiveDate", bookDay.addDays(-1));
        d.setText("memComments", QStringLiteral("Held for FED"));
        d.click("btnSave");
        boxes.verify();
        EXPECT_TRUE(d.widget()->isVisible());
        EXPECT_EQ(d.text("memComments"), QStringLiteral("Held for FED"));
        // Read while the window is still open, so it shows that the refused save itself wrote
        // nothing, before Cancel has any part in it.
        EXPECT_EQ(periods().size(), 1);
        d.click("btnCancel");
    });
    EXPECT_EQ(periods().size(), 1);
    EXPECT_EQ(bookingValue("B1", "JURISDICTIONCODE").toString(), QStringLiteral("OC"));
    // The first record view was closed by the helper, so the booking is selected again for a
    // second visit with the same agency.
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        openJurisdictionWindow(w, [](ui::ModalWindow &d) {
            d.selectItem("lkpAgency", "Other County");
            // No box is expected and Cancel is not clicked: saving an unchanged agency without
            // comments has to close the window by itself.
            d.click("btnSave");
        });
        w.click("btnCloseCancel");
    });
    EXPECT_EQ(periods().size(), 1);
    // Counted over both visits: neither the refused save nor the one without a change may leave a
    // save row in the log.
    EXPECT_EQ(auditRows(QStringLiteral("Save (Change Jurisdiction)")), 0);
}

// Info > Pick, the agency already in force, transfer comments typed, Save: the comments are refused
// with a word and stay in the window; chosen with another agency they are saved with it.
TEST_P(JurisdictionTest, SameAgencyKeepsTypedComments) {
    period(bookDay, "OC");
    // Code, name and the other-county mark are set together, so the window finds B1 wholly in
    // Other County, and the name in the message below comes from a consistent row.
    jail->execute(QStringLiteral(
        "UPDATE TARVEX SET JURISDICTIONCODE = 'OC', JURISDICTION = 'Other County', OTHERCOUNTY "
        "= 1 WHERE BOOKNO = 'B1'"));
    const QString comments = QStringLiteral("Transferred per court order 24");
    // The agency chosen from the open list with the mouse and the keys, as the officer does.
    const auto choose = [](ui::ModalWindow &d, const QString &agency) {
        // Returns nothing, because the ASSERT macros inside need a void function. Callers wrap the
        // call, so a missing agency stops them too.
        auto *combo = d.find<ui::LookupCombo>(QStringLiteral("lkpAgency"));
        QTest::mouseClick(combo, Qt::LeftButton);
        QAbstractItemView *list = combo->view();
        ASSERT_TRUE(list->isVisible());
        // Searches the column the box displays, from the first row, for one exact match. Naming
        // the agency rather than a row number keeps the test independent of the list's order.
        const QModelIndexList found = list->model()->match(list->model()->index(0, combo->modelColumn()),
                                                           Qt::DisplayRole, agency, 1, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << agency.toStdString();
        list->setCurrentIndex(found.first());
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(combo->currentText(), agency);
    };
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        openJurisdictionWindow(w, [&](ui::ModalWindow &d) {
            ASSERT_NO_FATAL_FAILURE(choose(d, QStringLiteral("Other County")));
            auto *memo = d.find<QPlainTextEdit>(QStringLiteral("memComments"));
            // Choosing an agency has to move the focus on to the comments, so that the officer can
            // type straight away.
            ASSERT_TRUE(memo->hasFocus());
            QTest::keyClicks(memo, comments);
            {
                // Covers the first save only. It is verified and gone before the second save,
                // which has to go through without a question.
                ui::ScriptedResponder boxes;
                boxes.expect(ui::BoxIcon::Information,
                             QStringLiteral("The inmate's jurisdiction is already Other County.\r\nTransfer "
                                            "comments are saved with a new jurisdiction.\r\nNothing was "
                                            "saved: choose another agency, or Cancel."));
                QTest::mouseClick(d.find<QPushButton>(QStringLiteral("btnSave")), Qt::LeftButton);
                boxes.verify();
            }
            EXPECT_TRUE(d.widget()->isVisible());
            EXPECT_EQ(memo->toPlainText(), comments);
            EXPECT_EQ(periods().size(), 1);
            // Same window and nothing typed again: the comments must outlive both the refusal and
            // the change of agency.
            ASSERT_NO_FATAL_FAILURE(choose(d, QStringLiteral("Federal Agency")));
            // The booking day is the earliest date that is accepted, so this save passes the date
            // check.
            d.setDate("dtpEffectiveDate", bookDay);
            EXPECT_EQ(memo->toPlainText(), comments);
            QTest::mouseClick(d.find<QPushButton>(QStringLiteral("btnSave")), Qt::LeftButton);
        });
        w.click("btnCloseCancel");
    });
    // By code: the new period starts on the booking day at the time it was saved, which may be
    // before the first one's 06:00.
    QHash<QString, QString> stored;
    for (const QVariantList &r : jail->rows(QStringLiteral(
             "SELECT JurisdictionCode, Comments FROM JurisdictionHistory WHERE BookNo = 'B1'")))
        stored.insert(r.value(0).toString(), r.value(1).toString());
    // The hash is keyed by code, so two periods with one code would fall together into one entry.
    // A size of 2 therefore shows two different codes, here OC and FED.
    ASSERT_EQ(stored.size(), 2);
    ASSERT_TRUE(stored.contains(QStringLiteral("OC")) && stored.contains(QStringLiteral("FED")));
    // The period that was already there must not pick up the comments that were first typed
    // against its own agency.
    EXPECT_TRUE(stored.value(QStringLiteral("OC")).isEmpty());
    EXPECT_EQ(stored.value(QStringLiteral("FED")), comments);
    EXPECT_EQ(bookingValue("B1", "JURISDICTIONCODE").toString(), QStringLiteral("FED"));
    // Two saves were clicked but just one wrote, so one row is expected; the refused one must not
    // be logged as a save.
    EXPECT_EQ(auditRows(QStringLiteral("Save (Change Jurisdiction)"), etUpdate), 1);
}

// An agency's name typed on the closed list chooses by the whole name typed so far, as any list
// does; the keys stay in the list (none reaches Transfer Comments) and the name typed is saved.
TEST_P(JurisdictionTest, ATypedAgencyNameChoosesByTheWholeName) {
    // The two names agree in their first three letters and part at the fourth, D against L, so
    // "har" alone cannot settle which is meant.
    cfg->execute(
        QStringLiteral("INSERT INTO CFGAGNCY (ORG_ABBREV, ORG, UNIQUEKEY) VALUES ('HDN', 'HARDIN COUNTY', "
                       "'AGY3'), ('HLN', 'HARLAN COUNTY', 'AGY4')"));
    inJurisdictionWindow([&](ui::ModalWindow &d) {
        auto *agency = d.find<ui::LookupCombo>(QStringLiteral("lkpAgency"));
        auto *comments = d.find<QPlainTextEdit>(QStringLiteral("memComments"));
        // Each key to the box with the focus, as the officer types.
        const auto type = [&d](const char *text) {
            // The focus is asked for again before every key. If a choice moved it to the comments
            // halfway through, the remaining letters would land there and the check for an empty
            // memo would fail.
            for (const char *c = text; *c; ++c)
                QTest::keyClick(d.widget()->focusWidget(), *c);
        };
        agency->setFocus(Qt::TabFocusReason);
        type("har");
        EXPECT_EQ(agency->currentText(), QStringLiteral("HARDIN COUNTY"));
        // These letters continue "har" to "harlan", which fits only HARLAN COUNTY. Taken as a
        // fresh start, "lan" would fit none of the agencies this file adds, and the choice would
        // not move from HARDIN to HARLAN.
        type("lan");
        EXPECT_EQ(agency->currentText(), QStringLiteral("HARLAN COUNTY"));
        // The focus must stay in the list even though typing has already changed the choice;
        // choosing with Return from the open list is what moves it on.
        EXPECT_TRUE(agency->hasFocus());
        EXPECT_EQ(comments->toPlainText(), QString());
        d.setDate("dtpEffectiveDate", bookDay);
        QTest::mouseClick(d.find<QPushButton>(QStringLiteral("btnSave")), Qt::LeftButton);
    });
    EXPECT_EQ(bookingValue("B1", "JURISDICTIONCODE").toString(), QStringLiteral("HLN"));
    EXPECT_EQ(bookingValue("B1", "JURISDICTION").toString(), QStringLiteral("HARLAN COUNTY"));
}

// Escape, the window's close button and Cancel all cancel alike: the window closes, nothing typed
// is saved, and each writes its "Cancel (Change Jurisdiction)" row.
TEST_P(JurisdictionTest, EscapeAndTheCloseButtonCancelAsCancelDoes) {
    period(bookDay, "OC");
    jail->execute(QStringLiteral("UPDATE TARVEX SET JURISDICTIONCODE = 'OC' WHERE BOOKNO = 'B1'"));
    // Wrapping the three ways in one function type lets a single loop treat them alike. Escape
    // goes to the box with the focus, as a real key press would.
    const std::function<void(ui::ModalWindow &)> ways[] = {
        [](ui::ModalWindow &d) { QTest::keyClick(d.widget()->focusWidget(), Qt::Key_Escape); },
        [](ui::ModalWindow &d) { d.widget()->close(); },
        [](ui::ModalWindow &d) { d.click("btnCancel"); },
    };
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        int cancels = 0;
        // All three rounds run inside one record view, so the window must also open again properly
        // after each kind of cancel.
        for (const auto &leave : ways) {
            openJurisdictionWindow(w, [&](ui::ModalWindow &d) {
                // Each round changes the agency and types comments, so there is something to lose.
                // An untouched window would prove little.
                d.selectItem("lkpAgency", "Federal Agency");
                d.setText("memComments", QStringLiteral("Held for FED"));
                leave(d);
                EXPECT_FALSE(d.widget()->isVisible());
            });
            // The counter goes up before it is compared, so the log must hold 1, 2 and then 3
            // rows: exactly one per way. A way that logged nothing or logged twice fails in its
            // own round.
            EXPECT_EQ(auditRows(QStringLiteral("Cancel (Change Jurisdiction)"), etCancel), ++cancels);
        }
        if (dtmTarvex->tblTarvex->isEditing()) dtmTarvex->tblTarvex->cancel();
        w.click("btnCloseCancel");
    });
    // Checked once after all three rounds; a single leaked save would add a second period or turn
    // the code to FED.
    EXPECT_EQ(periods().size(), 1);
    EXPECT_EQ(bookingValue("B1", "JURISDICTIONCODE").toString(), QStringLiteral("OC"));
    EXPECT_EQ(auditRows(QStringLiteral("Save (Change Jurisdiction)")), 0);
}

// The window opens with the focus in its first box, the agency, drawn as the keyboard's focus so
// that the officer sees where the keys go; typed there, the keys choose the agency.
TEST_P(JurisdictionTest, OpensWithTheFocusInTheAgency) {
    // Called before the window opens, because the test is about where the focus stands at opening.
    ui::openDialogsOnTheirFirstBox();
    QString focused;
    QStyle::State drawn;
    inJurisdictionWindow([&](ui::ModalWindow &d) {
        // Asked for first, before any key is sent that could move the focus.
        focused = d.focusOnActivation();
        QWidget *f = QApplication::focusWidget();
        auto *agency = d.find<ui::LookupCombo>(QStringLiteral("lkpAgency"));
        QStyleOption shown;
        // initFrom copies the widget's present state into the option, including whether it has the
        // focus and whether its window shows keyboard focus. It is taken before the keys are
        // typed, so it describes the window as it opened.
        shown.initFrom(agency);
        drawn = shown.state;
        // The keys go to whatever has the focus, not to the agency by name, so Federal Agency is
        // chosen only if the focus really is there. The pointer is null when no widget of the
        // application has the focus.
        if (f) QTest::keyClicks(f, "fed");
        EXPECT_EQ(agency->currentText(), QStringLiteral("Federal Agency"));
        d.click("btnCancel");
    });
    EXPECT_EQ(focused, QStringLiteral("lkpAgency"));
    EXPECT_TRUE(drawn & QStyle::State_HasFocus);
    // A style draws the focus frame from both flags together: having the focus is not enough if
    // the window is not marked as used by keyboard.
    EXPECT_TRUE(drawn & QStyle::State_KeyboardFocusChange) << "the focus is drawn";
}

// The billing history shows every title and date whole, the start in the long form on one line and
// the end as every other grid shows a date.
TEST_P(JurisdictionTest, HistoryGridShowsTitlesAndDatesWhole) {
    // The longest day and month names.
    const QDate start(2026, 9, 30), end(2026, 12, 16);
    // Guards the choice of date: 30 September 2026 is a Wednesday, day 3 of Qt's week. If someone
    // changes it to a shorter day name, the test stops here instead of passing too easily.
    ASSERT_EQ(start.dayOfWeek(), 3);
    // The first period ends on the day the second one starts, so row 0 has both dates to show and
    // row 1 is left open.
    period(start, "OC", end);
    period(end, "FED");
    inJurisdictionWindow([&](ui::ModalWindow &d) {
        auto *grid = d.find<QTableView>(QStringLiteral("grdHistory"));
        const QAbstractItemModel *m = grid->model();
        ASSERT_EQ(m->rowCount(), 2);
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Jurisdiction Code"));
        const db::DisplayFormats &f = db::displayFormats();
        // Start and end use different formats, so each is compared with the matching one from the
        // display settings instead of a fixed text.
        EXPECT_EQ(m->index(0, 1).data().toString(),
                  db::formatDateTime(f.longDateFormat, QDateTime(start, QTime(0, 0))));
        EXPECT_EQ(m->index(0, 3).data().toString(),
                  db::formatDateTime(f.shortDateFormat, QDateTime(end, QTime(0, 0))));
        // Both helpers return lists of what does not fit, and comparing with an empty list prints
        // the offenders when it fails. They measure the grid while the window is open at its real
        // size.
        EXPECT_EQ(tvxtest::fitFaults(grid), QStringList());
        EXPECT_EQ(tvxtest::cutColumns(grid), QStringList());
        d.click("btnCancel");
    });
}

// A new period that the database does not write undoes the whole save: the booking row keeps its
// jurisdiction and the open period stays open.
TEST_P(JurisdictionTest, SaveIsAllOrNothing) {
    period(bookDay, "OLD");
    // Must come after the period above: once the trigger stands, the test's own insert would be
    // dropped as well.
    ASSERT_NO_FATAL_FAILURE(skipWrites("JurisdictionHistory", "INSERT"));
    inJurisdictionWindow(
        [&](ui::ModalWindow &d) {
            ui::ScriptedResponder boxes;
            // The database reports no error here, so the program can notice the loss only by
            // counting the rows it wrote; the box has to carry that count of 0.
            boxes.expectContaining(
                QStringLiteral("[RowsAffected = 0] / procedure: TfrmChangeJurisdiction.actSaveExecute"));
            d.selectItem("lkpAgency", "Other County");
            d.setDate("dtpEffectiveDate", bookDay);
            d.click("btnSave");
            boxes.verify();
            EXPECT_TRUE(d.widget()->isVisible());
            d.click("btnCancel");
        },
        [] {
            // Runs with the jurisdiction window closed and the record view still open. The row in
            // memory must have gone back to its old name as well, or the view would show a
            // jurisdiction the database does not have.
            EXPECT_EQ(dtmTarvex->tblTarvex->value(QStringLiteral("JURISDICTION")).toString(),
                      QStringLiteral("HOME COUNTY"));
        });
    // B1 starts without a code, so NULL is its former value and not a sign of clearing.
    EXPECT_TRUE(bookingValue("B1", "JURISDICTIONCODE").isNull());
    EXPECT_EQ(bookingValue("B1", "JURISDICTION").toString(), QStringLiteral("HOME COUNTY"));
    EXPECT_EQ(bookingValue("B1", "OTHERCOUNTY").toInt(), 0);
    const QList<QVariantList> p = periods();
    ASSERT_EQ(p.size(), 1);
    // The trigger holds back inserts only. An update that ended the open period would still reach
    // the table, so an empty end date shows that no such update was left behind.
    EXPECT_TRUE(p[0][2].isNull());
    EXPECT_EQ(auditRows(QStringLiteral("Save (Change Jurisdiction)")), 0);
}

// Clearing ends the open period now and empties the booking's jurisdiction; deleting one of two
// periods leaves the booking alone, deleting the last one empties its jurisdiction name.
TEST_P(JurisdictionTest, ClearAndDelete) {
    // The record view closes without a jurisdiction.
    cfg->execute(
        QStringLiteral("INSERT INTO SharedIni (VariableGroup, VariableId, VariableValue, UniqueKey) VALUES "
                       "('Booking', 'InmateJurisdictionMandatory', 'FALSE', 'SHJUR')"));
    // Settings already read are kept in memory, so they are dropped here; otherwise the row just
    // inserted might not be seen.
    keptreads::forgetAll();
    period(bookDay, "OC");
    // The mark is set to 1 and the code to OC so that clearing has something to remove; without
    // them the checks below could pass on values that were empty from the start.
    jail->execute(
        QStringLiteral("UPDATE TARVEX SET JURISDICTIONCODE = 'OC', OTHERCOUNTY = 1 WHERE BOOKNO = 'B1'"));
    inJurisdictionWindow([&](ui::ModalWindow &d) {
        ui::ScriptedResponder boxes;
        d.click("btnClearJurisdictionAndTerminateBilling");
        // The responder expects nothing and is only asked what it saw: clearing goes ahead without
        // a question. The step clicks nothing more, so the button has to close the window itself.
        EXPECT_TRUE(boxes.shown().isEmpty());
    });
    EXPECT_EQ(bookingValue("B1", "OTHERCOUNTY").toInt(), 0);
    EXPECT_TRUE(bookingValue("B1", "JURISDICTIONCODE").isNull());
    EXPECT_TRUE(bookingValue("B1", "JURISDICTION").isNull());
    ASSERT_EQ(periods().size(), 1);
    // The period ends today, the day of the click, and not on the booking day on which it started.
    EXPECT_EQ(periods()[0][2].toDateTime().date(), QDate::currentDate());
    EXPECT_EQ(auditRows(QStringLiteral("Clear Jurisdiction and Terminate Billing"), etUpdate), 1);

    // Clearing emptied the name, so it is put back for the second half; otherwise "left alone" and
    // "emptied" would look the same.
    jail->execute(QStringLiteral("UPDATE TARVEX SET JURISDICTION = 'Other County' WHERE BOOKNO = 'B1'"));
    // Joins the OC period that clearing has just ended, so the window now opens on two periods,
    // both closed.
    period(bookDay.addDays(-1), "FED", bookDay);
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        openJurisdictionWindow(w, [this](ui::ModalWindow &d) {
            {
                ui::ScriptedResponder boxes;
                boxes.expect(
                    QStringLiteral("You are about to delete an existing Jurisdiction Billing record.  "
                                   "\r\nContinue with Delete?"),
                    ui::Yes);
                d.click("btnJurisdictionDelete");
                boxes.verify();
            }
            // Read between the two deletions, when one period is left: the name must still stand
            // at this point and go only with the next one.
            EXPECT_EQ(bookingValue("B1", "JURISDICTION").toString(), QStringLiteral("Other County"));
            ui::ScriptedResponder boxes;
            // The last period gets a question of its own, different from the one before, because
            // its deletion also touches the booking.
            boxes.expectContaining(QStringLiteral("delete the last Jurisdiction record"), ui::Yes);
            d.click("btnJurisdictionDelete");
            boxes.verify();
            // Each deletion takes effect at its own click; leaving by Cancel does not bring the
            // rows back, as the checks after the window show.
            d.click("btnCancel");
        });
        w.click("btnCloseCancel");
    });
    EXPECT_TRUE(periods().isEmpty());
    EXPECT_TRUE(bookingValue("B1", "JURISDICTION").isNull());
    EXPECT_EQ(auditRows(QStringLiteral("Delete Jurisdiction Record"), etDelete), 2);
}

namespace {
// One situation for the booking-date change: what stands in the database beforehand, the moment
// entered, and the box that must stop it, if one does.
struct BookDateCase {
    const char *what;
    // checkedOut counts only together with checkIn, because it fills in the check-out time of that
    // same row.
    bool checkIn, checkedOut;
    int periods;
    int daysBack; // the new booking moment: that many days before now, at 05:30
    QString box;  // the box that ends it (contains); empty: it succeeds
};
} // namespace

// The booking-date change: refused with a check-out, a second period, a future value; without the
// first check-in the whole change is rolled back; otherwise the booking, its check-in and the
// period that started before the new moment move together.
TEST_P(JurisdictionTest, BookingDateChange) {
    const QList<BookDateCase> cases{
        {"moves", true, false, 1, 1, {}},
        {"no first check-in", false, false, 0, 1,
         QStringLiteral(
             "Failed to update check in date for the booking record. [RowsAffected = 0] / procedure: "
             "TfrmTvxInmRecView.ChangeBookDate")},
        {"checked out", true, true, 0, 1,
         QStringLiteral("System can't change the booking date for inmates with check outs.")},
        {"two periods", true, false, 2, 1,
         QStringLiteral(
             "System can't change the booking date for inmates with multiple Jurisdiction records.")},
        {"future", true, false, 0, -2,
         QStringLiteral("The Booking date and time may not be set in the future.")},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    // Read once, before any case has run. Each round puts these values back, so a case that
    // succeeds does not shift the starting point of the next one.
    const QVariant oldStamp = bookingValue("B1", "BOOKTIMESTAMP"), oldDate = bookingValue("B1", "BOOKDATE"),
                   oldTime = bookingValue("B1", "BOOKTIME");
    for (const BookDateCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for all bookings, not just B1, so each case starts from exactly the rows it adds
        // itself.
        jail->execute(QStringLiteral("DELETE FROM CheckInOut"));
        jail->execute(QStringLiteral("DELETE FROM JurisdictionHistory"));
        jail->execute(
            QStringLiteral("UPDATE TARVEX SET BOOKTIMESTAMP = :T, BOOKDATE = :D, BOOKTIME = :H WHERE "
                           "BOOKNO = 'B1'"),
            {{QStringLiteral("T"), oldStamp},
             {QStringLiteral("D"), oldDate},
             {QStringLiteral("H"), oldTime}});
        // The rows were changed behind the program's back, so its list is read again before B1 is
        // selected.
        frmTvxMainMenu->actRefreshInfo->trigger();
        if (c.checkIn)
            jail->execute(
                QStringLiteral(
                    "INSERT INTO CheckInOut (BookNo, CheckInTime, CheckInReasonCode, CheckOutTime, "
                    "UniqueKey) VALUES ('B1', :T, -1, :O, :K)"),
                {{QStringLiteral("T"), oldStamp},
                 {QStringLiteral("O"), c.checkedOut ? QVariant(QDateTime::currentDateTime()) : QVariant()},
                 {QStringLiteral("K"), NewUniqueKey()}});
        for (int i = 0; i < c.periods; ++i)
            period(bookDay.addDays(-3 - i), i ? "FED" : "OC", i ? bookDay.addDays(-3) : QDate());
        // With daysBack 1 this is yesterday at 05:30. With -2 the minus signs cancel and it lies
        // two days ahead, which is the future case.
        const QDateTime value(QDate::currentDate().addDays(-c.daysBack), QTime(5, 30));
        // A check-out is refused at once, before the warning and the entry window. In the other
        // cases both come first, and a refusal follows only after the new moment has been entered.
        const bool asked = !c.checkedOut;
        ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            ASSERT_TRUE(rv->actChangeBookDate->isEnabled());
            ui::ScriptedResponder boxes;
            ui::ModalDriver driver;
            if (asked) {
                boxes.expect(ui::BoxIcon::Information,
                             QStringLiteral(
                                 "Changing the Book Date/Time may affect sentencing information.\r\n\r\nAre "
                                 "you sure you want to continue?"),
                             ui::Yes);
                driver.then("frmTimeStampEntry", [&](ui::ModalWindow &e) {
                    EXPECT_EQ(e.title(), QStringLiteral("New Booking"));
                    e.setDateTime("dtpDateTime", value);
                    e.click("btnOK");
                });
            }
            // Added after the warning, because boxes are expected in the order in which they
            // appear.
            if (!c.box.isEmpty()) boxes.expectContaining(c.box);
            rv->actChangeBookDate->trigger();
            if (asked) driver.verify();
            boxes.verify();
            if (c.box.isEmpty()) {
                // The view is still open here, so this checks the row in memory: it must show the
                // new moment on success and the old one after a refusal or a rollback.
                EXPECT_EQ(dtmTarvex->tblTarvex->value(QStringLiteral("BOOKTIMESTAMP")).toDateTime(), value);
            } else {
                EXPECT_EQ(dtmTarvex->tblTarvex->value(QStringLiteral("BOOKTIMESTAMP")).toDateTime(),
                          oldStamp.toDateTime());
            }
            w.click("btnCloseCancel");
        });
        if (c.box.isEmpty()) {
            EXPECT_EQ(bookingValue("B1", "BOOKTIMESTAMP").toDateTime(), value);
            // One moment is stored three ways: whole in the stamp, as midnight of the day in
            // BOOKDATE, and as a clock time in BOOKTIME. Only the time part of the last is
            // compared, since its day means nothing.
            EXPECT_EQ(bookingValue("B1", "BOOKDATE").toDateTime(), QDateTime(value.date(), QTime(0, 0)));
            EXPECT_EQ(bookingValue("B1", "BOOKTIME").toDateTime().time(), QTime(5, 30));
            EXPECT_EQ(jail->scalar(QStringLiteral("SELECT CheckInTime FROM CheckInOut WHERE BookNo = 'B1'"))
                          .toDateTime(),
                      value);
            const QList<QVariantList> p = periods();
            ASSERT_EQ(p.size(), 1);
            // The period was written with a start three days before the old booking day, so
            // finding the new day here shows that it was moved along.
            EXPECT_EQ(p[0][1].toDateTime().date(), value.date());
            EXPECT_EQ(auditRows(QStringLiteral("Change Booking Number"), etUpdate), 1);
        } else {
            // In the case without a check-in the booking's own update comes undone again; the old
            // stamp in the database is the proof of the rollback.
            EXPECT_EQ(bookingValue("B1", "BOOKTIMESTAMP").toDateTime(), oldStamp.toDateTime());
        }
    }
}

// Runs every test above once for each database the test setup offers, with the backend's name in
// the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, JurisdictionTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
