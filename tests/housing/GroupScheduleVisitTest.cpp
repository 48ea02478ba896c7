// Group visit scheduling: visitors marked across inmates, the date and time asked, the visitors
// already scheduled that day left out after the question, and the whole group written at once.
#include "HousingFixture.h"
#include "InjectedFailure.h"
#include "NameIndexRows.h"
#include "foundation/data/TransLog.h"
#include "foundation/data/UniqueKey.h"
#include "housing/frmGroupScheduleVisit.h"
#include "platform/db/Formats.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/MessageBox.h"
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>

using namespace housingtest;

namespace {

// Each test seeds rows in the jail database, calls start(), opens the form with OpenList, marks
// visitors through the grid and then presses a button. The form works on two datasets of
// dtmTarvex: moving in the inmates dataset decides which visitors the second one holds, and mark()
// relies on this. Pressing the schedule button blocks in a modal dialog and in message boxes, so
// the answers are scripted with ScriptedResponder and ModalDriver before the click. The tests
// share one fixed clock and one seeded visit, and scheduled() reads back from the database what
// the form wrote.
class GroupScheduleVisitTest : public HousingFixture {
protected:
    void SetUp() override {
        // One person can hold several rows: P1 has V1 for B1 and V2 for B2. Choices go by
        // UNIQUEKEY, not by person, so marking both counts as two visitors.
        HousingFixture::SetUp();
        // P1 visits B1 (V1) and B2 (V2); P2 visits B2 (V3); B3 is a juvenile with visitor V4.
        for (const auto &[key, book, person, last] : {std::tuple{"V1", "B1", "P1", "SMITH"},
                                                       {"V2", "B2", "P1", "SMITH"},
                                                       {"V3", "B2", "P2", "JONES"},
                                                       {"V4", "B3", "P3", "YOUNG"}})
            jail->execute(QStringLiteral("INSERT INTO TVXVISIT (UNIQUEKEY, INM_BOOKNO, VKORVID, LNAME, FNAME, ALLOWED, "
                                         "STATUS) VALUES (:K, :B, :P, :L, 'AL', 1, 1)"),
                          {{QStringLiteral("K"), QLatin1String(key)},
                           {QStringLiteral("B"), QLatin1String(book)},
                           {QStringLiteral("P"), QLatin1String(person)},
                           {QStringLiteral("L"), QLatin1String(last)}});
        jail->execute(QStringLiteral("UPDATE TARVEX SET JUVENILE = 1 WHERE BOOKNO = 'B3'"));
        // A day other than the machine's own: a date taken from the system clock instead of the
        // one set below would be two days off and fail the dialog's date check.
        day = QDate::currentDate().addDays(2);
        // The lambda holds its own copy of the day, so the clock does not depend on this fixture
        // object. At 14:20 the dialog offers 15:00, the time that scheduled() looks for.
        TdtmTarvex::SetClock([d = day] { return QDateTime(d, QTime(14, 20)); });
        // V3 is already expected at 10:00 that day.
        jail->execute(QStringLiteral("INSERT INTO TvxVisitScheduled (UniqueKey, TvxVisitFKey, ScheduledDateTime, "
                                     "ConfirmedNoShow) VALUES ('S0', 'V3', :D, 0)"),
                      {{QStringLiteral("D"), QDateTime(day, QTime(10, 0))}});
    }
    // The clock is static and would outlive the test, so it is taken back before the base fixture
    // is torn down.
    void TearDown() override {
        TdtmTarvex::SetClock(nullptr);
        HousingFixture::TearDown();
    }
    // Marks the visitors of `bookNo` whose keys are given, as the officer does in the lower grid.
    static void mark(TfrmGroupScheduleVisit &w, const char *bookNo, const QStringList &keys) {
        // The move to the inmate comes first, because the visitors dataset read below must hold
        // his visitors. A failed ASSERT leaves only this helper; a caller that must stop too wraps
        // the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(dtmTarvex->qryGroupScheduleVisitInmates->locate("BookNo", QLatin1String(bookNo)));
        db::DataSet *v = dtmTarvex->qryGroupScheduleVisitVisitors;
        ASSERT_TRUE(v->isActive());
        // Row r of the dataset is taken as row r of the grid. Select adds to the marks already
        // there instead of replacing them, so V2 and V3 can both be marked in one call. A key that
        // this inmate does not have is passed over silently.
        for (int r = 0; r < v->recordCount(); ++r)
            if (keys.contains(v->valueAt(r, v->fieldByName("UniqueKey")->index()).toString().trimmed()))
                w.grdVisitors->selectionModel()->select(w.grdVisitors->model()->index(r, 0),
                                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Counts visits at exactly 15:00 on the test day. The seeded 10:00 visit of V3 is therefore
    // not counted, and V3 gives 0 although it has a row that day.
    int scheduled(const char *visitor) {
        return jail
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM TvxVisitScheduled WHERE TvxVisitFKey = :V AND "
                                    "ScheduledDateTime = :D"),
                     {{QStringLiteral("V"), QLatin1String(visitor)}, {QStringLiteral("D"), QDateTime(day, QTime(15, 0))}})
            .toInt();
    }
    // Set in SetUp; the clock, the seeded visits and scheduled() are all built on it.
    QDate day;
};

// Marks survive moving between inmates; the officer is told which chosen visitor is already
// scheduled that day and goes on with the others; juveniles are left out for a user without the
// juvenile right.
TEST_P(GroupScheduleVisitTest, SchedulesTheChosenVisitorsLeavingOutTheScheduled) {
    ASSERT_NO_FATAL_FAILURE(start());
    TfrmGroupScheduleVisit w;
    w.OpenList(QStringLiteral("MAIN"), true);
    db::DataSet *inmates = dtmTarvex->qryGroupScheduleVisitInmates;
    EXPECT_EQ(inmates->recordCount(), 2) << "B3 is a juvenile";
    mark(w, "B1", {QStringLiteral("V1")});
    mark(w, "B2", {QStringLiteral("V2"), QStringLiteral("V3")});
    // V1 was marked under B1 and V2 and V3 under B2, so the count of 3 includes a mark whose
    // inmate is no longer the current one.
    EXPECT_EQ(w.lblSelectedVisitors->text(), "Selected Visitors: 3");
    ui::ScriptedResponder boxes;
    // V3 is expected at 10:00 and the group is asked for 15:00: the same day is enough for a
    // clash, the hour need not match. Of 3 chosen, 1 is taken, which leaves the 2 in the question.
    boxes.expect(QStringLiteral("The following inmate's visitor(s) are already scheduled to visit for the selected "
                                "time frame :\r\n\r\nInmate Name: DOE B2 Visitor Name: JONES AL\r\n\r\nDo you want to "
                                "continue to schedule for the remaining 2 visitor(s)?"),
                 ui::Yes);
    boxes.expect(QStringLiteral("The visitation(s) have been successfully scheduled."));
    ui::ModalDriver driver;
    // Runs while the click below is still blocked in the dialog, so it has to be registered
    // beforehand.
    driver.then("frmGroupScheduleVisitDateTime", [&](ui::ModalWindow &d) {
        EXPECT_EQ(d.title(), "Scheduled Visit Date And Time");
        EXPECT_EQ(d.find<ui::DateTimeEdit>("dtpVisitDate")->dateValue(), day);
        EXPECT_EQ(d.find<ui::DateTimeEdit>("dtpVisitTime")->timeValue(), QTime(15, 0));
        d.click("btnSave");
    });
    w.btnScheduleVisit->click();
    driver.verify();
    boxes.verify();
    EXPECT_EQ(scheduled("V1"), 1);
    EXPECT_EQ(scheduled("V2"), 1);
    EXPECT_EQ(scheduled("V3"), 0);
    // A successful save empties the choice, whereas a cancel or a failed save keeps it, as later
    // tests check.
    EXPECT_TRUE(w.FSelectedVisitorsList.isEmpty());
    // One audit row for each visit written, V1 and V2; V3 was left out and leaves no trace here.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE EVENT_TABLE = 'TVXVISITSCHEDULED' "
                                          "AND NOTE2 LIKE 'Group Scheduled Visit Record for: %' AND EVENT = :E"),
                           {{QStringLiteral("E"), int(etAdd)}})
                  .toInt(),
              2);
    // Scheduling the same two again: every one of them is taken now.
    mark(w, "B1", {QStringLiteral("V1")});
    mark(w, "B2", {QStringLiteral("V2")});
    // V1 and V2 now hold the 15:00 visits of the first round, so nobody remains. There is then
    // nothing to continue with, and a plain notice replaces the question.
    boxes.expect(QStringLiteral("All of the selected visitors are already scheduled to visit for the selected time frame."));
    driver.then("frmGroupScheduleVisitDateTime", [](ui::ModalWindow &d) { d.click("btnSave"); });
    w.btnScheduleVisit->click();
    driver.verify();
    boxes.verify();
}

// A juvenile visitor (by the name index's date of birth) of an adult inmate reaches a user whose
// juvenile-view level is "XX" only as "[JUVENILE]": every cell of his row in the visitors grid,
// and his name in the question about visitors already scheduled. Another level reads his name.
TEST_P(GroupScheduleVisitTest, AJuvenileVisitorIsNamedOnlyToTheJuvenileRight) {
    jail->execute(
        QStringLiteral("INSERT INTO TVXVISIT (UNIQUEKEY, INM_BOOKNO, VKORVID, LNAME, FNAME, RELATIONSHIP, "
                       "ALLOWED, STATUS) VALUES ('V5', 'B1', 'P5', 'KIDD', 'AL', 'NEPHEW', 1, 1)"));
    // A visit on the test day makes V5 clash, which is what brings his name into the question.
    jail->execute(QStringLiteral("INSERT INTO TvxVisitScheduled (UniqueKey, TvxVisitFKey, ScheduledDateTime, "
                                 "ConfirmedNoShow) VALUES ('S5', 'V5', :D, 0)"),
                  {{QStringLiteral("D"), QDateTime(day, QTime(10, 0))}});
    std::unique_ptr<db::Connection> mni = site->open(QStringLiteral("MNI"));
    // The visitor row carries no birth date; the person number P5 links it to this index entry,
    // whose age of 15 makes him a juvenile.
    tvxtest::insertPerson(*mni, {QStringLiteral("P5"), QStringLiteral("KIDD"), QStringLiteral("AL"),
                                 QString(), QDate::currentDate().addYears(-15), QString()});
    std::unique_ptr<db::Connection> access = site->open(QStringLiteral("UserAccess"));
    // Both levels run in one test over the same rows, with the program started and freed in each
    // round.
    for (const char *level : {"XX", "LA"}) {
        SCOPED_TRACE(level);
        const bool masked = QLatin1String(level) == QLatin1String("XX");
        const db::Params right{{QStringLiteral("P"), tvxtest::kPerNo},
                               {QStringLiteral("L"), QLatin1String(level)},
                               {QStringLiteral("K"), NewUniqueKey()}};
        // Update first, insert only when no row was changed: the second round finds the row of the
        // first and changes its level instead of adding a duplicate. This precedes start(), so the
        // program begins with the level under test.
        if (access->execute(
                QStringLiteral("UPDATE AccessV4 SET Level = :L WHERE PerNo = :P AND Suite = 'JAIL' AND "
                               "Module = 'ALL_APPS' AND Section = 'VIEWJUV'"),
                right) == 0)
            access->execute(
                QStringLiteral("INSERT INTO AccessV4 (PerNo, Suite, Module, Section, Level, UNIQUEKEY) "
                               "VALUES (:P, 'JAIL', 'ALL_APPS', 'VIEWJUV', :L, :K)"),
                right);
        ASSERT_NO_FATAL_FAILURE(start());
        auto w = std::make_unique<TfrmGroupScheduleVisit>();
        // The flag leaves out juvenile inmates, as for a user without the right. B1 is an adult,
        // so he is listed in both rounds.
        w->OpenList(QStringLiteral("MAIN"), masked);
        ASSERT_NO_FATAL_FAILURE(mark(*w, "B1", {QStringLiteral("V1"), QStringLiteral("V5")}));
        db::DataSet *v = dtmTarvex->qryGroupScheduleVisitVisitors;
        QAbstractItemModel *m = w->grdVisitors->model();
        ASSERT_EQ(m->rowCount(), 2);
        QStringList values;
        // Proves that the row of V5 was really met; otherwise the cell checks could pass without
        // ever testing a masked row.
        bool kidRowSeen = false;
        for (int r = 0; r < m->rowCount(); ++r) {
            // Takes every field of the dataset, including those that the grid may not show, so a
            // name hidden only on screen would still be found.
            for (int f = 0; f < v->fieldCount(); ++f)
                values << v->valueAt(r, f).toString();
            // The row is recognised by its key, which stays readable even when the other details
            // are masked.
            const bool kid =
                v->valueAt(r, v->fieldByName("UniqueKey")->index()).toString() == QLatin1String("V5");
            kidRowSeen = kidRowSeen || kid;
            for (int c = 0; c < m->columnCount(); ++c) {
                const QString cell = m->index(r, c).data().toString().trimmed();
                // Checks both directions: in the "XX" round each cell of V5 must read "[JUVENILE]"
                // and no cell of V1 may; in the "LA" round no cell at all may.
                EXPECT_EQ(cell == QLatin1String("[JUVENILE]"), masked && kid)
                    << "row " << r << " column " << c;
            }
        }
        EXPECT_TRUE(kidRowSeen);
        // The separator keeps neighbouring values apart, so that a value ending in "P" followed by
        // one starting with "5" is not mistaken for "P5".
        const QString text = values.join(QLatin1Char('|'));
        for (const char *secret : {"KIDD", "P5", "NEPHEW"})
            EXPECT_EQ(text.contains(QLatin1String(secret)), !masked) << secret;
        ui::ScriptedResponder boxes;
        // The mask stands for the whole "KIDD AL", first name included. Two are chosen and V5 is
        // taken, so 1 remains. The answer No writes nothing, which leaves V1 free for the second
        // round to meet the same question.
        boxes.expect(
            QStringLiteral("The following inmate's visitor(s) are already scheduled to visit for the "
                           "selected time frame :\r\n\r\nInmate Name: DOE B1 Visitor Name: %1\r\n\r\nDo "
                           "you want to continue to schedule for the remaining 1 visitor(s)?")
                .arg(masked ? QStringLiteral("[JUVENILE]") : QStringLiteral("KIDD AL")),
            ui::No);
        ui::ModalDriver driver;
        driver.then("frmGroupScheduleVisitDateTime", [](ui::ModalWindow &d) { d.click("btnSave"); });
        w->btnScheduleVisit->click();
        driver.verify();
        boxes.verify();
        EXPECT_EQ(scheduled("V1"), 0);
        // The form shows datasets of dtmTarvex, so it is destroyed before the program is freed;
        // the next round then starts anew.
        w.reset();
        startup->FreeAll();
        startup.reset();
    }
}

// A visitor's next visit reads in the site's short date and time in the visitors grid, whichever
// inmate the officer moves to.
TEST_P(GroupScheduleVisitTest, TheNextVisitReadsInTheSitesFormat) {
    // An hour and a minute below ten, so that the expected text, ending in "09:05", also shows the
    // leading zeros.
    jail->execute(QStringLiteral("INSERT INTO TvxVisitScheduled (UniqueKey, TvxVisitFKey, ScheduledDateTime, "
                                 "ConfirmedNoShow) VALUES ('S1', 'V1', :D, 0)"),
                  {{QStringLiteral("D"), QDateTime(day.addDays(1), QTime(9, 5))}});
    ASSERT_NO_FATAL_FAILURE(start());
    TfrmGroupScheduleVisit w;
    w.OpenList(QStringLiteral("MAIN"), false);
    w.show();
    QApplication::processEvents();
    const auto *m = qobject_cast<const ui::DataSetModel *>(w.grdVisitors->model());
    ASSERT_TRUE(m);
    const int column = m->columnOf(QStringLiteral("ScheduledDateTime"));
    // A missing column would make the index useless for the reads below, so the test stops here.
    ASSERT_GE(column, 0);
    EXPECT_EQ(m->headerData(column, Qt::Horizontal).toString(), "Scheduled Date/Time");
    // The two inmates have different visits: V1 of B1 the day after the test day at 09:05, V3 of
    // B2 on the test day at 10:00. The second pass shows that the format survives the visitors
    // being changed for another inmate.
    for (const auto &[book, visitor, at] : {std::tuple{"B1", "SMITH", QDateTime(day.addDays(1), QTime(9, 5))},
                                            {"B2", "JONES", QDateTime(day, QTime(10, 0))}}) {
        SCOPED_TRACE(book);
        ASSERT_TRUE(dtmTarvex->qryGroupScheduleVisitInmates->locate("BookNo", QLatin1String(book)));
        QApplication::processEvents();
        // Collected as a list so that the comparison also fails when the visitor is absent or
        // appears twice.
        QStringList shown;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, m->columnOf(QStringLiteral("LName"))).data().toString().trimmed() ==
                QLatin1String(visitor))
                shown << m->index(r, column).data().toString();
        EXPECT_EQ(shown, QStringList{at.toString(QStringLiteral("MM/dd/yyyy HH:mm"))});
    }
}

// The search boxes take what the officer types (in capitals, as the names are kept) and the dorm;
// a search that finds nobody says so.
TEST_P(GroupScheduleVisitTest, SearchesByNameAndDormAndSaysWhenNobodyMatches) {
    ASSERT_NO_FATAL_FAILURE(start());
    addDormAndCustodyLevel();
    const int cell = addCell("D1", "101", 2, true, 2);
    // B2 alone is put in the new cell, so a search by dorm D1 has exactly one right answer.
    jail->execute(QStringLiteral("UPDATE TARVEX SET CELLKEY = :C WHERE BOOKNO = 'B2'"), {{QStringLiteral("C"), cell}});
    TfrmGroupScheduleVisit w;
    w.OpenList(QStringLiteral("MAIN"), false);
    db::DataSet *inmates = dtmTarvex->qryGroupScheduleVisitInmates;
    // Reads by row number and so leaves the current inmate where he is.
    auto listed = [inmates] {
        QStringList books;
        for (int r = 0; r < inmates->recordCount(); ++r)
            books << inmates->valueAt(r, inmates->fieldByName("BookNo")->index()).toString().trimmed();
        return books;
    };
    // Typed key by key, since setting the text directly could pass by the handling of what is
    // typed; "b2" must arrive as "B2".
    QTest::keyClicks(w.edtFirstName, QStringLiteral("b2"));
    EXPECT_EQ(w.edtFirstName->text(), "B2");
    // Nothing is expected yet: the two searches that find somebody must not show a box.
    ui::ScriptedResponder boxes;
    w.btnSearch->click();
    EXPECT_EQ(listed(), QStringList{"B2"});
    // Clears the first name, so that the dorm search is judged on its own.
    w.btnClearSearch->click();
    w.cmbDormCode->setKeyValue(QStringLiteral("D1"));
    w.btnSearch->click();
    EXPECT_EQ(listed(), QStringList{"B2"});
    w.btnClearSearch->click();
    // SMITH is the last name of visitors V1 and V2, while the inmates here are named DOE. An empty
    // result shows that the box searches inmates, not their visitors.
    QTest::keyClicks(w.edtLastName, QStringLiteral("smith"));
    boxes.expect(ui::BoxIcon::Information, QStringLiteral("No inmate with visitors matches the search."));
    w.btnSearch->click();
    boxes.verify();
    EXPECT_TRUE(listed().isEmpty());
}

// The dorm box shows each dorm's name whole ("D Block", not "D Blocl"), the longest included.
TEST_P(GroupScheduleVisitTest, TheDormBoxShowsEachDormWhole) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Added before the form is opened, so that its dorm box can list them: one short name and one
    // long one.
    jail->execute(
        QStringLiteral("INSERT INTO CFGDORMS (FACILITYID, DORMCODE, DORMDESC, UNIQUEKEY) VALUES "
                       "('MAIN', 'D', 'D Block', 'DORMD'), ('MAIN', 'A', 'A Block - General Population "
                       "(Male)', 'DORMA')"));
    TfrmGroupScheduleVisit w;
    w.OpenList(QStringLiteral("MAIN"), false);
    w.show();
    QApplication::processEvents();
    ui::LookupCombo *dorms = w.cmbDormCode;
    ASSERT_EQ(dorms->count(), 2);
    for (int i = 0; i < dorms->count(); ++i) {
        const QString name = dorms->itemText(i);
        // Home picks the first entry and Down the next, as a user at the keyboard would. The check
        // that follows makes sure that the name measured is the one displayed.
        QTest::keyClick(dorms, i == 0 ? Qt::Key_Home : Qt::Key_Down);
        ASSERT_EQ(dorms->currentText(), name);
        QStyleOptionComboBox opt;
        opt.initFrom(dorms);
        opt.currentText = name;
        // Asks the style for the part of the box that holds the text, without frame and arrow; the
        // width of the whole box would hide a name cut off by the arrow.
        const QRect field =
            dorms->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, dorms);
        EXPECT_GE(field.width(), dorms->fontMetrics().horizontalAdvance(name)) << name.toStdString();
    }
}

// The refusals of the date and time, and of an empty selection.
TEST_P(GroupScheduleVisitTest, RefusesPastTimesAndAnEmptySelection) {
    ASSERT_NO_FATAL_FAILURE(start());
    TfrmGroupScheduleVisit w;
    w.OpenList(QStringLiteral("MAIN"), false);
    // With the flag false the juvenile B3 is listed too: 3 inmates, against 2 in the first test.
    EXPECT_EQ(dtmTarvex->qryGroupScheduleVisitInmates->recordCount(), 3);
    ui::ScriptedResponder boxes;
    // No dialog is scripted here, because an empty selection is refused before the date and time
    // are asked.
    boxes.expect(QStringLiteral("At least one visitor must be selected."));
    w.btnScheduleVisit->click();
    boxes.verify();
    mark(w, "B1", {QStringLiteral("V1")});
    // The limit is the clock's 14:20, and the 14:19 entered below misses it by a single minute.
    boxes.expect(QStringLiteral("The scheduled time frame cannot be before ") +
                 db::dateTimeToString(QDateTime(day, QTime(14, 20))) + QLatin1Char('.'));
    ui::ModalDriver driver;
    driver.then("frmGroupScheduleVisitDateTime", [](ui::ModalWindow &d) {
        d.setTime("dtpVisitTime", QTime(14, 19));
        d.click("btnSave"); // refused, stays open
        d.click("btnCancel");
    });
    w.btnScheduleVisit->click();
    driver.verify();
    boxes.verify();
    // The one row is the seeded S0; neither the refusal nor the cancel wrote anything.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TvxVisitScheduled")).toInt(), 1);
    EXPECT_EQ(w.FSelectedVisitorsList, QStringList{QStringLiteral("V1")}) << "a cancel keeps the choice";
}

// The group is one write: when an audit row cannot be written, no visit of the group is kept.
TEST_P(GroupScheduleVisitTest, TheGroupIsWrittenWhole) {
    ASSERT_NO_FATAL_FAILURE(start());
    TfrmGroupScheduleVisit w;
    w.OpenList(QStringLiteral("MAIN"), false);
    // V1 and V4 have no visit that day, so no question comes up and the save goes straight to
    // writing.
    mark(w, "B1", {QStringLiteral("V1")});
    mark(w, "B3", {QStringLiteral("V4")});
    // Set up only after the start and the marking, so that it is the save that meets the failing
    // audit insert.
    tvxtest::InjectedFailure failure(*jail, QStringLiteral("JailTransLog"), QStringLiteral("INSERT"));
    ui::ScriptedResponder boxes;
    // Two boxes in this order: the audit log's own error, then the error that names the click
    // handler.
    boxes.expect(QLatin1String(kTransLogErrorText));
    boxes.expectContaining(QStringLiteral("TfrmGroupScheduleVisit.btnScheduleVisitClick"));
    ui::ModalDriver driver;
    driver.then("frmGroupScheduleVisitDateTime", [](ui::ModalWindow &d) { d.click("btnSave"); });
    w.btnScheduleVisit->click();
    driver.verify();
    boxes.verify();
    // Both visits are checked because a group that is kept in part would leave one of them behind,
    // whichever audit row failed.
    EXPECT_EQ(scheduled("V1"), 0);
    EXPECT_EQ(scheduled("V4"), 0);
    EXPECT_EQ(w.FSelectedVisitorsList.size(), 2) << "the choice stays for another try";
}

// Runs each test of the suite once for every backend that tvxtest::backends() returns, with the
// backend's name in the test name.
INSTANTIATE_TEST_SUITE_P(Backends, GroupScheduleVisitTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
