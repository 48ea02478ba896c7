// The work log through the record view's Work Log button, on each backend: the day rules and
// their texts, ranges and their confirmation, deleting one or all days with their audit rows,
// the editing rights, and a range that fails part way.
#include "HousingFixture.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/KvxMSQuery.h"
#include "harness/ScriptedResponder.h"
#include "housing/dtmWorkLog.h"
#include "housing/frmWorkLog.h"
#include "mainwindow/frmTvxMainMenu.h"
#include "platform/db/Formats.h"
#include "recordview/frmTvxInmRecView.h"
#include <QAction>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>

using namespace housingtest;

namespace {

// The box texts are compared as a whole, including the double spaces between sentences.
const QString kDayTaken = QStringLiteral("The inmate has already been assigned a work log record for the "
                                         "selected date.  Please select another date.");
const QString kRangeTaken =
    QStringLiteral("The inmate has already been assigned a work log record between the "
                   "selected dates.  Please select another date range.");
const QString kBeforeBooking = QStringLiteral("A work log entry cannot be added before the inmate's book "
                                              "date.  Please ensure this is the correct inmate.");
const QString kDeleteOne = QStringLiteral("Are you sure you want to delete the selected Work Log record?");
const QString kDeleteAll =
    QStringLiteral("You are about to remove ALL Work Log records for the inmate.\r\nContinue?");

// The days all lie in March 2026, so a case can be read by its day number; B1's book date is
// day(3).
QDate day(int d) {
    return QDate(2026, 3, d);
}

// Opens B1's work log the way a user does and checks the result in the window, the WorkLog table
// and the audit table. Days and rights that a test needs beforehand are written directly to the
// databases before start().
class WorkLogTest : public HousingFixture {
protected:
    void SetUp() override {
        HousingFixture::SetUp();
        // The rights are kept in a database of their own, apart from the jail data.
        userAccess = site->open(QStringLiteral("UserAccess"));
        // The record view closes only on a booking with what it requires.
        jail->execute(
            QStringLiteral("UPDATE TARVEX SET BOOKDATE = :D, JURISDICTION = 'HOME COUNTY', INMATESTATUS = "
                           "'SE', SEX = 'M', ADULT = 1 WHERE BOOKNO = 'B1'"),
            {{QStringLiteral("D"), QDateTime(day(3), QTime(0, 0))}});
        // "Kitchen " carries a trailing space on purpose: the prompts and the stored days are
        // expected to show "Kitchen" without it. The code also serves as the unique key.
        for (const auto &[code, desc] : {std::pair{"KIT", "Kitchen "}, std::pair{"LAU", "Laundry"}})
            jail->execute(
                QStringLiteral("INSERT INTO CFGTRUSTYSTATUS (TRUSTY_STATUS, TRUSTY_STATUS_DESC, UniqueKey) "
                               "VALUES (:C, :D, :C)"),
                {{QStringLiteral("C"), QLatin1String(code)}, {QStringLiteral("D"), QLatin1String(desc)}});
    }
    // Closes the extra connection before the base class takes down what it was opened from.
    void TearDown() override {
        userAccess.reset();
        HousingFixture::TearDown();
    }
    // Changes the test user's level for editing work records. It must come before start(), since a
    // later change would not be noticed during the same sign-in.
    void setEditRight(const char *level) {
        userAccess->execute(
            QStringLiteral("UPDATE AccessV4 SET Level = :L WHERE PerNo = :P AND Suite = 'JAIL' AND "
                           "Module = 'TARVEX' AND UPPER(Section) = 'EDITWORKRECORDS'"),
            {{QStringLiteral("L"), QLatin1String(level)}, {QStringLiteral("P"), tvxtest::kPerNo}});
    }
    // Writes a day past the window, so neither its rules nor its audit apply and later audit
    // counts hold only what the window did. The key fills both WorkLogId and UniqueKey and must
    // differ for each day.
    void addDay(const QDate &d, const char *key) {
        jail->execute(
            QStringLiteral("INSERT INTO WorkLog (BookNo, WorkLogDate, WorkLogId, TrustyType, "
                           "TrustyTypeDescription, UniqueKey) VALUES ('B1', :D, :K, 'KIT', 'Kitchen', :K)"),
            {{QStringLiteral("D"), QDateTime(d, QTime(0, 0))}, {QStringLiteral("K"), QLatin1String(key)}});
    }
    // The work log of B1 opened from its record view; `step` runs in it.
    void inWorkLog(const std::function<void(ui::ModalWindow &, TfrmWorkLog &)> &step,
                   const char *programLevel = "FA") {
        // The view action opens the inmate on the grid's current row, so B1 has to be made current
        // first.
        ASSERT_TRUE(dtmTarvex->qryTarvex_MainGrid->locate(QStringLiteral("BOOKNO"), QStringLiteral("B1")));
        ui::ModalDriver view;
        view.then("frmTvxInmRecView", [&](ui::ModalWindow &v) {
            // The level is changed once the record view is open, and UpdateActions() makes the
            // view take it up.
            dtmTarvex->xsTvxAccessLevel = QLatin1String(programLevel);
            qobject_cast<TfrmTvxInmRecView *>(v.widget())->UpdateActions();
            auto *button = v.find<QPushButton>("btnWorkLog");
            // The button must stay enabled at a lower level too, because the log may still be read
            // without editing.
            ASSERT_TRUE(button->isEnabled());
            // The work log opens from inside the record view's step, so it needs a driver of its
            // own, queued before the click.
            ui::ModalDriver log;
            log.then("frmWorkLog", [&](ui::ModalWindow &w) {
                auto *f = qobject_cast<TfrmWorkLog *>(w.widget());
                ASSERT_NE(f, nullptr);
                step(w, *f);
                // Closes the log if the step left it open, also after a failed ASSERT in the step;
                // otherwise the click below would not return.
                if (f->isVisible()) w.click("bbClose");
            });
            button->click();
            log.verify();
            // The level is kept in dtmTarvex and outlives the window, so it is put back before the
            // view closes and before a test opens the log again.
            dtmTarvex->xsTvxAccessLevel = QStringLiteral("FA");
            v.click("btnCloseCancel");
        });
        ASSERT_TRUE(frmTvxMainMenu->actViewInmate->isEnabled());
        frmTvxMainMenu->actViewInmate->trigger();
        view.verify();
    }
    // Steps for the prompts of an insert: the date (or range), then the status chosen ("" cancels).
    static void insertDate(ui::ModalWindow &w, const QDate &d, const char *status) {
        // Queues the windows in the order they come up: the date, then the status look-up. With a
        // null status no look-up is queued, which suits a date that is refused first.
        ui::ModalDriver prompts;
        prompts.then("frmDateEntry", [d](ui::ModalWindow &p) {
            p.setDate("dtpDate", d);
            p.click("btnOK");
        });
        // Null and empty differ: null means that the look-up must not come, "" that it comes and
        // is cancelled.
        if (status) prompts.then(chooseStatus(status));
        w.click("bbInsert");
        prompts.verify();
    }
    // Same scheme as insertDate, with two dates in one window. The dates are not checked here, so
    // a test can pass an end before the start.
    static void insertRange(ui::ModalWindow &w, const QDate &from, const QDate &to, const char *status) {
        ui::ModalDriver prompts;
        prompts.then("frmDateRangeEntry", [from, to](ui::ModalWindow &p) {
            p.setDate("dtpStartDate", from);
            p.setDate("dtpEndDate", to);
            p.click("btnOK");
        });
        if (status) prompts.then(chooseStatus(status));
        w.click("bbInsertRange");
        prompts.verify();
    }
    // Must not be given null, since the first character is read; callers test for that before.
    static ui::ModalDriver::Step chooseStatus(const char *status) {
        return [status](ui::ModalWindow &p) {
            if (!*status) {
                p.click("btnCancel");
                return;
            }
            // The look-up takes the current row of this shared query, so locating the code has the
            // effect of picking it in the grid.
            ASSERT_TRUE(dtmJAILCFG->qryCFGTRUSTYSTATUS->locate(QStringLiteral("TRUSTY_STATUS"),
                                                               QLatin1String(status)));
            p.click("btnOK");
        };
    }
    // B1's days as "yyyy-MM-dd type description".
    QStringList days() {
        // Reads the table itself, sorted by date, so the order of insertion does not matter. The
        // description is not trimmed, so a stray space would fail the comparison.
        QStringList out;
        for (const QVariantList &r :
             jail->rows(QStringLiteral("SELECT WorkLogDate, TrustyType, TrustyTypeDescription "
                                       "FROM WorkLog WHERE BookNo = 'B1' ORDER BY WorkLogDate")))
            out << r.value(0).toDateTime().date().toString(Qt::ISODate) + ' ' + r.value(1).toString() + ' ' +
                       r.value(2).toString();
        return out;
    }
    // Counts B1's audit rows for a table, note and event. Without a date rows of any day count;
    // with one, only those of that day.
    int audit(const char *table, const char *note, int event, const QDate &d = {}) {
        QString sql =
            QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE EVENT_TABLE = :T AND NOTE2 = :N AND "
                           "EVENT = :E AND KEY1 = 'B1'");
        db::Params p{{QStringLiteral("T"), QLatin1String(table)},
                     {QStringLiteral("N"), QLatin1String(note)},
                     {QStringLiteral("E"), event}};
        // KEY2 holds the day as text in the program's short date format, so the date is formatted
        // the same way, as 03/05/2026 for day(5). The invalid time counts as midnight.
        if (d.isValid()) {
            sql += QStringLiteral(" AND KEY2 = :D");
            p.set(QStringLiteral("D"),
                  db::formatDateTime(db::displayFormats().shortDateFormat, QDateTime(d, QTime())));
        }
        return jail->scalar(sql, p).toInt();
    }
    // The four editing buttons must agree, while closing stays possible. The check for one row
    // relies on the caller having added exactly one day, and shows that a reader without rights
    // still sees it.
    static void expectEditing(TfrmWorkLog &f, bool enabled) {
        for (QPushButton *b : {f.bbInsert, f.bbInsertRange, f.bbDelete, f.bbDeleteAll})
            EXPECT_EQ(b->isEnabled(), enabled) << b->objectName().toStdString();
        EXPECT_TRUE(f.bbClose->isEnabled());
        EXPECT_EQ(f.dbgWorkLog->model()->rowCount(), 1);
    }
    // Open from SetUp to TearDown; setEditRight() writes through it.
    std::unique_ptr<db::Connection> userAccess;
};

// Each insert with its prompts and boxes; what the log holds after it.
TEST_P(WorkLogTest, DaysAreAddedByTheRulesWithTheirTexts) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The question states the number of days and the type. It is expected for three days, while
    // the case with two days goes through without it.
    const QString threeDays =
        QStringLiteral("You are about to give this inmate 3 new Work Log records and they all "
                       "will be of type \"KIT - Kitchen\".\r\n\r\nContinue?");
    // One expected message box and the button that answers it.
    struct Box {
        QString text;
        int answer;
    };
    // The cases build on each other: "after" is the whole log once the case has run, so a refused
    // or cancelled case repeats the list before it. A single day uses "from" and leaves "to"
    // empty. Changing the order changes the expected lists.
    struct Case {
        const char *name;
        bool range;
        QDate from, to;
        const char *status; // nullptr: no look-up comes; "": cancelled
        QList<Box> boxes;
        QStringList after;
    } cases[] = {
        {"one day", false, day(5), {}, "KIT", {}, {"2026-03-05 KIT Kitchen"}},
        {"the same day again", false, day(5), {}, nullptr, {{kDayTaken, ui::Ok}}, {"2026-03-05 KIT Kitchen"}},
        {"before the book date",
         false,
         day(2),
         {},
         nullptr,
         {{kBeforeBooking, ui::Ok}},
         {"2026-03-05 KIT Kitchen"}},
        {"status not chosen", false, day(4), {}, "", {}, {"2026-03-05 KIT Kitchen"}},
        {"a range holding a logged day",
         true,
         day(4),
         day(6),
         nullptr,
         {{kRangeTaken, ui::Ok}},
         {"2026-03-05 KIT Kitchen"}},
        {"a range starting before the book date",
         true,
         day(2),
         day(4),
         nullptr,
         {{kBeforeBooking, ui::Ok}},
         {"2026-03-05 KIT Kitchen"}},
        {"two days: no question",
         true,
         day(6),
         day(7),
         "LAU",
         {},
         {"2026-03-05 KIT Kitchen", "2026-03-06 LAU Laundry", "2026-03-07 LAU Laundry"}},
        {"three days, cancelled",
         true,
         day(10),
         day(12),
         "KIT",
         {{threeDays, ui::Cancel}},
         {"2026-03-05 KIT Kitchen", "2026-03-06 LAU Laundry", "2026-03-07 LAU Laundry"}},
        {"three days",
         true,
         day(10),
         day(12),
         "KIT",
         {{threeDays, ui::Yes}},
         {"2026-03-05 KIT Kitchen", "2026-03-06 LAU Laundry", "2026-03-07 LAU Laundry",
          "2026-03-10 KIT Kitchen", "2026-03-11 KIT Kitchen", "2026-03-12 KIT Kitchen"}},
        {"end before start",
         true,
         day(20),
         day(19),
         nullptr,
         {{"Starting Date must be less than Ending Date. / procedure: TfrmWorkLog.bbInsertRangeClick",
           ui::Ok}},
         {"2026-03-05 KIT Kitchen", "2026-03-06 LAU Laundry", "2026-03-07 LAU Laundry",
          "2026-03-10 KIT Kitchen", "2026-03-11 KIT Kitchen", "2026-03-12 KIT Kitchen"}},
    };
    inWorkLog([&](ui::ModalWindow &w, TfrmWorkLog &f) {
        // B1 starts without any days, which the first case relies on.
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Work Log for B1 DOE - 0 record(s)."));
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            // A new responder for each case, so a box left over from one case cannot be taken for
            // one of the next.
            ui::ScriptedResponder boxes;
            for (const Box &b : c.boxes)
                boxes.expect(b.text, b.answer);
            if (c.range)
                insertRange(w, c.from, c.to, c.status);
            else
                insertDate(w, c.from, c.status);
            boxes.verify();
            EXPECT_EQ(days(), c.after);
            // The grid and the title must follow the table after each case, refused ones included,
            // without the window being reopened.
            EXPECT_EQ(f.dbgWorkLog->model()->rowCount(), c.after.size());
            EXPECT_EQ(f.windowTitle(),
                      QStringLiteral("Work Log for B1 DOE - %1 record(s).").arg(c.after.size()));
        }
        // The grid shows the day as a short date under its title.
        EXPECT_EQ(f.dbgWorkLog->model()->headerData(0, Qt::Horizontal).toString(),
                  QStringLiteral("Days of Work Credit"));
        EXPECT_EQ(f.dbgWorkLog->model()->index(0, 0).data().toString(), QStringLiteral("03/05/2026"));
    });
    // A single day is audited under WORKLOG, a range under TVXWORKLOG, so the two are counted
    // apart.
    EXPECT_EQ(audit("WORKLOG", "Insert Date (Work Log)", etAdd, day(5)), 1);
    // Five rows: two for the 6th and 7th and three for the 10th to the 12th. Refused and cancelled
    // ranges add none.
    EXPECT_EQ(audit("TVXWORKLOG", "Insert Date Range (Work Log)", etAdd), 5);
    EXPECT_EQ(audit("TVXWORKLOG", "Insert Date Range (Work Log)", etAdd, day(11)), 1);
    // Each day has its own keys.
    EXPECT_EQ(jail->scalar(QStringLiteral(
                               "SELECT COUNT(DISTINCT WorkLogId) + COUNT(DISTINCT UniqueKey) FROM WorkLog"))
                  .toInt(),
              12);
}

// A range whose third day cannot be written adds none of its days.
TEST_P(WorkLogTest, ARangeThatFailsPartWayAddsNoDay) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Uses the connection of the jail database to plant a trigger that rejects one date, so the
    // failure comes from the database and not from the window's own rules.
    QSqlQuery q(jail->sqlDatabase());
    // Here the stored date is matched as text by its beginning, whatever time follows it.
    if (site->backend() == db::Backend::SQLite) {
        ASSERT_TRUE(q.exec(
            QStringLiteral("CREATE TRIGGER fail_day BEFORE INSERT ON WorkLog WHEN NEW.WorkLogDate LIKE "
                           "'2026-03-12%' BEGIN SELECT RAISE(ABORT, 'injected failure'); END")))
            << q.lastError().text().toStdString();
    } else {
        // PostgreSQL needs a function for the trigger to call. The cast to a date drops the time,
        // and returning NEW lets the other days through.
        ASSERT_TRUE(
            q.exec(QStringLiteral("CREATE FUNCTION jail.fail_day() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                  "BEGIN IF NEW.worklogdate::date = DATE '2026-03-12' THEN RAISE EXCEPTION "
                                  "'injected failure'; END IF; RETURN NEW; END $$")))
            << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(
            QStringLiteral("CREATE TRIGGER fail_day BEFORE INSERT ON jail.worklog FOR EACH ROW EXECUTE "
                           "FUNCTION jail.fail_day()")))
            << q.lastError().text().toStdString();
    }
    inWorkLog([&](ui::ModalWindow &w, TfrmWorkLog &f) {
        ui::ScriptedResponder boxes;
        // The 10th to the 13th are four days and the 12th is the third, so two days have been
        // written before the failure and one is still to come.
        boxes.expect(
            QStringLiteral("You are about to give this inmate 4 new Work Log records and they all will be "
                           "of type \"LAU - Laundry\".\r\n\r\nContinue?"),
            ui::Yes);
        // Only the injected text is looked for, as the rest of the message depends on the backend.
        boxes.expectContaining(QStringLiteral("injected failure"));
        insertRange(w, day(10), day(13), "LAU");
        boxes.verify();
        EXPECT_EQ(f.dbgWorkLog->model()->rowCount(), 0);
    });
    EXPECT_TRUE(days().isEmpty());
    // The audit rows of the first two days must be gone together with the days.
    EXPECT_EQ(audit("TVXWORKLOG", "Insert Date Range (Work Log)", etAdd), 0);
}

// Each deletion is first declined and then confirmed. The single one takes the day that is current
// in the grid, the other takes what is left, and both write an audit row for each day removed.
TEST_P(WorkLogTest, DeletingOneOrAllDaysAsksAndAuditsEachDay) {
    addDay(day(5), "W5");
    addDay(day(6), "W6");
    addDay(day(7), "W7");
    ASSERT_NO_FATAL_FAILURE(start());
    inWorkLog([&](ui::ModalWindow &w, TfrmWorkLog &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Work Log for B1 DOE - 3 record(s)."));
        // W6 is the middle day, so deleting the first or last row by mistake would show in the
        // audit.
        ASSERT_TRUE(dtmWorkLog->qryWorkLog_Select->locate(QStringLiteral("UniqueKey"), QStringLiteral("W6")));
        // The title is checked after both answers: two records left of three means that "No"
        // deleted nothing and "Yes" exactly one.
        for (int answer : {int(ui::No), int(ui::Yes)}) {
            ui::ScriptedResponder boxes;
            boxes.expect(kDeleteOne, answer);
            w.click("bbDelete");
            boxes.verify();
        }
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Work Log for B1 DOE - 2 record(s)."));
        for (int answer : {int(ui::Cancel), int(ui::Yes)}) {
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Warning, kDeleteAll, answer);
            w.click("bbDeleteAll");
            boxes.verify();
            // Checked right after the cancel, because the zero at the end could not tell which
            // answer had emptied the log.
            if (answer == ui::Cancel) {
                EXPECT_EQ(days().size(), 2);
            }
        }
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Work Log for B1 DOE - 0 record(s)."));
    });
    EXPECT_TRUE(days().isEmpty());
    // The single deletion and the clearing carry different notes. The total of two for the
    // clearing shows that the 6th, already gone, is not audited again.
    EXPECT_EQ(audit("TVXWORKLOG", "Delete Date (Work Log)", etDelete, day(6)), 1);
    EXPECT_EQ(audit("TVXWORKLOG", "Delete Date Range (Work Log)", etDelete, day(5)), 1);
    EXPECT_EQ(audit("TVXWORKLOG", "Delete Date Range (Work Log)", etDelete, day(7)), 1);
    EXPECT_EQ(audit("TVXWORKLOG", "Delete Date Range (Work Log)", etDelete), 2);
}

// Editing needs "FA" on the work-log right and on the program; the days are shown either way.
TEST_P(WorkLogTest, EditingNeedsTheProgramLevel) {
    addDay(day(5), "W5");
    ASSERT_NO_FATAL_FAILURE(start());
    // Each pass opens the record view anew with its level; the log holds the same single day in
    // both.
    for (const auto &[program, enabled] : {std::pair{"FA", true}, std::pair{"LA", false}}) {
        SCOPED_TRACE(program);
        inWorkLog([&](ui::ModalWindow &, TfrmWorkLog &f) { expectEditing(f, enabled); }, program);
    }
}

// The program level stays at its default "FA" here, so the disabled buttons can come only from the
// work-log right.
TEST_P(WorkLogTest, EditingNeedsTheWorkLogRight) {
    addDay(day(5), "W5");
    setEditRight("LA"); // read once per sign-in
    ASSERT_NO_FATAL_FAILURE(start());
    inWorkLog([&](ui::ModalWindow &, TfrmWorkLog &f) { expectEditing(f, false); });
}

// Gives this suite the same set of backends; the failing range above needs a trigger written for
// each kind.
INSTANTIATE_TEST_SUITE_P(Backends, WorkLogTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
