// The visitation waiting list report: its option window's refusals, the facility, dorm and time
// conditions, the two orders and the layout grouped by dorm, read from the text device.
#include "TestSite.h"
#include "foundation/config/PelorinIni.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include "platform/db/Formats.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/DateTimeEdit.h"
#include "reports/frmVisitWaitingListRpt.h"
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace db;

namespace {

class WaitingListReportTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        TPelorinIni::SetExecutablePathForSearch(site->appDir() + "/tarvex");
        jail = site->open("JAIL");
        previous = report::setPreviewHandler(
            [this](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
        today = QDate::currentDate();
        // Dorms come from the officer log of the facility.
        int n = 0;
        for (const auto &[dorm, faci] : {std::pair{"D2", "MAIN"}, {"D1", "MAIN"}, {"D1", "MAIN"}, {"X9", "EAST"}})
            jail->execute("INSERT INTO TVXLOG (JailLogNo, FaciCode, DoormsCode, UNIQUEKEY) VALUES (:N, :F, :D, :U)",
                          {{"N", QString::number(++n)}, {"F", faci}, {"D", dorm}, {"U", QString("L%1").arg(n)}});
        // Inmates: ADAMS in D1, BROWN in D2 (MAIN), CLARK at EAST.
        for (const auto &[book, last, faci, pod, cell] : {std::tuple{"B1", "ADAMS", "MAIN", "D1", "D1-101"},
                                                          {"B2", "BROWN", "MAIN", "D2", "D2-201"},
                                                          {"B3", "CLARK", "EAST", "X9", "X9-1"}})
            jail->execute("INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, LNAME, FNAME, MNAME, FACICODE, FACILITY, POD, CELLNO) "
                          "VALUES (:B, :K, :L, 'ANN', 'M', :F, :FD, :P, :C)",
                          {{"B", book},
                           {"K", QString("K") + book},
                           {"L", last},
                           {"F", faci},
                           {"FD", QString(faci) + " Jail"},
                           {"P", pod},
                           {"C", cell}});
        // Visitors waiting: ZANE for ADAMS (10:15 today), YATES for ADAMS (none), XU for BROWN
        // (10:15:59 today, a no-show at 09:00 before), WEBB for CLARK (other facility).
        for (const auto &[key, book, last] : {std::tuple{"V1", "B1", "ZANE"},
                                              {"V2", "B1", "YATES"},
                                              {"V3", "B2", "XU"},
                                              {"V4", "B3", "WEBB"}}) {
            jail->execute("INSERT INTO TVXVISIT (UNIQUEKEY, INM_BOOKNO, VKORVID, LNAME, FNAME) VALUES (:K, :B, :P, :L, 'BO')",
                          {{"K", key}, {"B", book}, {"P", QString("P") + key}, {"L", last}});
            jail->execute("INSERT INTO TvxVisitWaiting (UniqueKey, TvxVisitFKey) VALUES (:U, :K)",
                          {{"U", QString("W") + key}, {"K", key}});
        }
        visit("S1", "V1", QTime(10, 15), false);
        visit("S2", "V3", QTime(10, 15, 59), false);
        visit("S3", "V3", QTime(9, 0), true);
        visit("S4", "V2", QTime(23, 0), false, -1); // yesterday: not a next visit
    }
    void TearDown() override {
        report::setPreviewHandler(previous);
        jail.reset();
        site.reset();
        TPelorinIni::SetExecutablePathForSearch(QString());
    }
    void visit(const char *key, const char *visitor, const QTime &t, bool noShow, int dayOffset = 0) {
        jail->execute("INSERT INTO TvxVisitScheduled (UniqueKey, TvxVisitFKey, ScheduledDateTime, ConfirmedNoShow) "
                      "VALUES (:K, :V, :D, :N)",
                      {{"K", key}, {"V", visitor}, {"D", QDateTime(today.addDays(dayOffset), t)}, {"N", noShow ? 1 : 0}});
    }
    QStringList texts(const QString &element) const {
        QStringList out;
        for (const report::TextEntry &e : report::textEntries(docs.back()))
            if (e.element == element) out << e.text;
        return out;
    }

    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> jail;
    std::vector<report::Document> docs;
    report::PreviewHandler previous;
    QDate today;
};

// All times, grouped by dorm: every waiting visitor of the facility, scheduled or not, each dorm
// under its own header; the audit row of the print.
TEST_P(WaitingListReportTest, AllTimesGroupedByDorm) {
    TfrmVisitWaitingListRpt w("MAIN", "jdoe");
    ASSERT_TRUE(w.FillDorms());
    EXPECT_EQ(w.cmbDormStart->count(), 3) << "blank, D1, D2";
    EXPECT_EQ(w.cmbDormStart->itemText(1), "D1");
    EXPECT_EQ(w.cmbDormStart->itemText(2), "D2");
    ui::ScriptedResponder boxes;
    w.OkClick();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("lblTitle"), QStringList{"Visitor Waiting List Report"});
    EXPECT_EQ(texts("txtForDorm"), QStringList{"All Dorms"});
    EXPECT_EQ(texts("txtScheduledFrom"), QStringList{"All"});
    EXPECT_EQ(texts("txtDorm"), (QStringList{"D1", "D2"}));
    EXPECT_EQ(texts("txtVisitorName"), (QStringList{"YATES, BO", "ZANE, BO", "XU, BO"}));
    EXPECT_EQ(texts("txtInmateName"), (QStringList{"ADAMS, ANN M", "ADAMS, ANN M", "BROWN, ANN M"}));
    const QString shortTime = db::displayFormats().shortTimeFormat;
    EXPECT_EQ(texts("txtScheduled"),
              (QStringList{"", db::formatDateTime(db::displayFormats().shortDateFormat + ' ' + shortTime,
                                                  QDateTime(today, QTime(10, 15))),
                           db::formatDateTime(db::displayFormats().shortDateFormat + ' ' + shortTime,
                                              QDateTime(today, QTime(10, 15, 59)))}))
        << "the no-show at 09:00 is not the next visit";
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Waiting List Report' AND EVENT_TABLE = "
                           "'TvxVisitWaiting'")
                  .toInt(),
              1);
}

// A time range of 10:15 to 10:15 covers the whole minute; ordered by visitor without dorms; a
// single dorm is refused; a search that finds nothing keeps the window, and a wider one after it
// finds what its own choices find.
TEST_P(WaitingListReportTest, RangesOrdersAndRefusals) {
    TfrmVisitWaitingListRpt w("MAIN", "jdoe");
    ASSERT_TRUE(w.FillDorms());
    ui::ScriptedResponder boxes;
    w.cmbDormStart->setCurrentIndex(1);
    boxes.expect(QStringLiteral("A range of dorms must be entered."));
    w.OkClick();
    boxes.verify();
    EXPECT_TRUE(docs.empty());
    // D2 alone at 10:00 to 10:14: nothing.
    w.cmbDormStart->setCurrentIndex(2);
    w.cmbDormEnd->setCurrentIndex(2);
    w.chkAllTimes->setChecked(false);
    // Typed as officers write them.
    QTest::keyClick(w.dtpTimeStart, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.dtpTimeStart, "10:00 am");
    QTest::keyClick(w.dtpTimeEnd, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.dtpTimeEnd, "10:14");
    EXPECT_EQ(w.dtpTimeStart->time(), QTime(10, 0));
    EXPECT_EQ(w.dtpTimeEnd->time(), QTime(10, 14));
    boxes.expect(QStringLiteral("There are no records that match your search."));
    w.OkClick();
    boxes.verify();
    EXPECT_TRUE(docs.empty());
    // Every dorm, 10:15 to 10:15, by visitor, not grouped.
    w.cmbDormStart->setCurrentIndex(0);
    w.cmbDormEnd->setCurrentIndex(0);
    w.dtpTimeStart->setTime(QTime(10, 15));
    w.dtpTimeEnd->setTime(QTime(10, 15));
    w.rbVisitorName->setChecked(true);
    w.chkGroupByDorm->setChecked(false);
    w.OkClick();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("txtVisitorName"), (QStringList{"XU, BO", "ZANE, BO"}));
    EXPECT_TRUE(texts("txtDorm").isEmpty());
    EXPECT_EQ(texts("txtScheduledFrom"), QStringList{"10:15"});
    EXPECT_EQ(texts("txtScheduledTo"), QStringList{"10:15"});
    EXPECT_EQ(texts("lblCell").size(), texts("lblVisitorName").size());
}

// No dorm in the officer log: the notice, and both lists stay without dorms.
TEST_P(WaitingListReportTest, NoDormsToPrint) {
    TfrmVisitWaitingListRpt w("NONE", "jdoe");
    ui::ScriptedResponder boxes;
    boxes.expect(QStringLiteral("There are no dorms to print."));
    EXPECT_FALSE(w.FillDorms());
    boxes.verify();
    EXPECT_EQ(w.cmbDormEnd->count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, WaitingListReportTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
