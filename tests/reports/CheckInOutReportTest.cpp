/*
 * Fills a site database with bookings and their check-outs, runs the check-in/out log, the absence
 * reports, the weekender rosters, the single inmate's log and the checked-out reason window on it,
 * and compares the printed texts. Documents sent to the preview gather in docs; texts() reads the
 * newest, and the size of docs shows whether a call printed. Expected message boxes are queued
 * before the call that raises them. Many rows are there to be left out, by facility, table, reason
 * or a few seconds, so the seeded values and the expected lists have to change together.
 */
#include "TestSite.h"
#include "booking/BookingInterfaces.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/KvxMSQuery.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include "platform/db/Formats.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/DateTimeEdit.h"
#include "reports/CheckedOutReasonReport.h"
#include "reports/dmCheckInOutReport.h"
#include "reports/dmInmCheckInOutLog.h"
#include "reports/dmWeekenderAbsenceRpt.h"
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace db;

namespace {

// All moments hang on this fixed day, so the expected texts can be written out in full.
const QDate kDay(2024, 3, 1);

// Day 1 is kDay itself: at(2, 9, 0) is 03/02/2024 09:00. The seconds matter in the range tests,
// which work in whole minutes.
QDateTime at(int day, int h, int m, int s = 0) {
    return QDateTime(kDay.addDays(day - 1), QTime(h, m, s));
}

// Each test gets its own site with a known table of reasons and adds the bookings and check-outs
// it needs through the helpers below.
class CheckInOutReportTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        TPelorinIni::SetExecutablePathForSearch(site->appDir() + "/tarvex");
        jail = site->open("JAIL");
        previous = report::setPreviewHandler(
            [this](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
        // The formats are shared by the whole process and one test changes them, so a copy is kept
        // for TearDown.
        savedFormats = displayFormats();
        // Clears whatever reasons the site came with, so the five below are the only ones. Code 99
        // stays unknown, and the tests use it for that.
        jail->execute("DELETE FROM CFGCHECKINOUTREASONS");
        int key = 0;
        // Code 4 is the only check-in reason. The text stored for -3 differs on purpose from the
        // "In For Weekend" the reason window shows, so a report that printed the stored text would
        // be noticed.
        for (const auto &[code, text, in] : {std::tuple{1, "Court Appearance", 0},
                                             {2, "Medical", 0},
                                             {4, "Returned", 1},
                                             {-4, "Out For Weekend", 0},
                                             {-3, "Stored Text", 0}})
            jail->execute("INSERT INTO CFGCHECKINOUTREASONS (CheckInOutReasonCode, CheckInOutReasonString, "
                          "ReasonIsForCheckIn, UniqueKey) VALUES (:C, :S, :I, :U)",
                          {{"C", code}, {"S", text}, {"I", in}, {"U", QString("R%1").arg(++key)}});
    }
    void TearDown() override {
        // Must happen even though the site is thrown away, since the formats do not belong to it
        // and would carry over into the next test.
        displayFormats() = savedFormats;
        report::setPreviewHandler(previous);
        jail.reset();
        site.reset();
        TPelorinIni::SetExecutablePathForSearch(QString());
    }

    // The table decides whether a booking is current (TARVEX) or released (TVXHISTO). Several
    // columns follow from the other arguments: CHECKEDIN is the opposite of out, HOLD is set when
    // the number ends in 1, only B1 has a cell and only B2 is female. Renaming a booking in a test
    // can therefore change what is printed for it.
    void booking(const QString &table, const QString &bookNo, const QString &last, const QString &faci,
                 bool weekender, bool out, const QDateTime &booked = at(1, 6, 0)) {
        // The unique key is filled with zeros to a fixed 22 characters, "U" and 21 more. The
        // booking moment is split into the day at midnight and the time on 1899-12-30.
        jail->execute(
            QStringLiteral(
                "INSERT INTO %1 (BOOKNO, KORVID, UNIQUEKEY, LNAME, FNAME, MNAME, FACICODE, "
                "FACILITY, NAMERELEAS, CHECKEDIN, WEEKENER, HOLD, BOOKDATE, BOOKTIME, CELLNO, SEX, DOB) "
                "VALUES (:B, :K, :U, :L, 'ANN', 'M', :F, :FD, :R, :CI, :W, :H, :BD, :BT, :C, :S, "
                ":D)")
                .arg(table),
            {{"B", bookNo},
             {"K", "K" + bookNo},
             {"U", "U" + bookNo.rightJustified(21, '0')},
             {"L", last},
             {"F", faci},
             {"FD", faci + " Facility"},
             {"R", out},
             {"CI", !out},
             {"W", weekender},
             {"H", bookNo.endsWith('1')},
             {"BD", QDateTime(booked.date(), QTime(0, 0))},
             {"BT", QDateTime(QDate(1899, 12, 30), booked.time())},
             {"C", bookNo == "B1" ? QVariant("A-101") : QVariant()},
             {"S", bookNo == "B2" ? "F" : "M"},
             {"D", QDateTime(QDate(1990, 5, 17), QTime(0, 0))}});
    }
    // An absence as the check-out/check-in actions keep it.
    void absence(const QString &bookNo, const QDateTime &out, int reason) {
        // Goes into CheckOutIn, not the CheckInOut table that checkOut() fills; the checked-out
        // reason test uses this one.
        jail->execute("INSERT INTO CheckOutIn (BookNo, CheckOutTime, CheckOutReasonCode, UniqueKey) "
                      "VALUES (:B, :O, :R, :U)",
                      {{"B", bookNo}, {"O", out}, {"R", reason}, {"U", QString("A%1").arg(++rows)}});
    }
    // Without a valid in, the four check-in columns are null, which is how a row still out looks.
    // With one, the reason is 4, "Returned", unless another is given.
    void checkOut(const QString &bookNo, const QDateTime &out, int outReason, const QDateTime &in = {},
                  int inReason = 4) {
        // The counter is raised for the id and read again for the key. Items in a braced list are
        // evaluated from left to right, so both carry the same number, such as I1 and C1.
        jail->execute(
            "INSERT INTO CheckInOut (BookNo, CheckInOutId, CheckOutTime, CheckOutReasonCode, "
            "CheckOutOfficerName, CheckOutOfficerNumber, CheckInTime, CheckInReasonCode, "
            "CheckInOfficerName, CheckInOfficerNumber, UniqueKey) VALUES (:B, :I, :O, :OR, 'SGT OUT', "
            "'O-7', :N, :NR, :NO, :NN, :U)",
            {{"B", bookNo},
             {"I", QString("I%1").arg(++rows)},
             {"O", out},
             {"OR", outReason},
             {"N", in.isValid() ? QVariant(in) : QVariant()},
             {"NR", in.isValid() ? QVariant(inReason) : QVariant()},
             {"NO", in.isValid() ? QVariant("CPL IN") : QVariant()},
             {"NN", in.isValid() ? QVariant("I-3") : QVariant()},
             {"U", QString("C%1").arg(rows)}});
    }
    // Gives one text per time the element was printed, in print order. An element left off the
    // page gives an empty list, while one printed blank gives an empty string, and the tests tell
    // the two apart. After a call that printed nothing, this still reads the document before it.
    QStringList texts(const QString &element) const {
        QStringList out;
        for (const report::TextEntry &e : report::textEntries(docs.back()))
            if (e.element == element) out << e.text;
        return out;
    }

    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> jail;
    // Only ever added to during a test, so each size checked is the count of all prints so far.
    std::vector<report::Document> docs;
    report::PreviewHandler previous;
    DisplayFormats savedFormats;
    // Shared by absence() and checkOut() to keep their keys unique within a test.
    int rows = 0;
};

// Current bookings of the facility only, booking by booking in name order, each booking's rows by
// check-in time with the row still out first; ranges take whole minutes and both ends.
TEST_P(CheckInOutReportTest, AllInmatesLogAndItsRanges) {
    // B3 belongs to another facility and H1 is released. Their rows fall in the same minute as the
    // ranges below, so only the facility and the table can keep them out.
    booking("TARVEX", "B1", "SMITH", "MAIN", false, true);
    booking("TARVEX", "B2", "ADAMS", "MAIN", false, false);
    booking("TARVEX", "B3", "EAST", "EAST", false, false);
    booking("TVXHISTO", "H1", "GONE", "MAIN", false, false);
    // The seconds place these rows around 08:00: B1 goes out at 08:00:30, while B2 goes out at
    // 07:59:59 and is back at 08:00:45.
    checkOut("B1", at(1, 8, 0, 30), 1, at(1, 12, 0));
    checkOut("B1", at(2, 9, 0), 99); // still out, a reason the table does not know
    checkOut("B2", at(1, 7, 59, 59), 1, at(1, 8, 0, 45));
    checkOut("B3", at(1, 8, 0, 10), 1, at(1, 8, 0, 20));
    checkOut("H1", at(1, 8, 0, 10), 1, at(1, 8, 0, 20));
    TdtmCheckInOutReport m;
    m.xsTvxUserName = "jdoe";
    m.xsFacilityID = "MAIN";
    ui::ScriptedResponder boxes;

    m.PrintRange(cirAllRows);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("lblTitle"), QStringList{"Check In/Out Report - All Inmates"});
    // The booking number is printed once per booking, the times once per row: B2 has one row and
    // B1 two, which makes three times for two numbers.
    EXPECT_EQ(texts("txtBookNo"), (QStringList{"B2", "B1"}));
    EXPECT_EQ(texts("txtLName"), (QStringList{"ADAMS", "SMITH"}));
    // Seconds are cut off, not rounded, so 07:59:59 prints as 07:59.
    EXPECT_EQ(texts("txtCheckOutTime"),
              (QStringList{"03/01/2024 07:59", "03/02/2024 09:00", "03/01/2024 08:00"}));
    EXPECT_EQ(texts("txtCheckInTime"), (QStringList{"03/01/2024 08:00", "", "03/01/2024 12:00"}));
    // Reason 99 has no text, but its row is kept and the reason printed blank.
    EXPECT_EQ(texts("txtCheckOutReason"), (QStringList{"Court Appearance", "", "Court Appearance"}));
    EXPECT_EQ(texts("txtCheckInReason"), (QStringList{"Returned", "", "Returned"}));
    EXPECT_EQ(texts("txtCheckOutOfficerName").first(), "SGT OUT");
    EXPECT_EQ(texts("txtCheckInOfficerNumber").first(), "I-3");
    EXPECT_TRUE(texts("lblStart").isEmpty());
    EXPECT_TRUE(texts("txtStart").isEmpty());
    EXPECT_EQ(texts("txtUserName").first(), "jdoe");
    EXPECT_EQ(texts("txtFacility"), QStringList{"MAIN Facility"});

    // Check-ins from 08:00 to 08:00: the whole minute, the row still out never.
    m.PrintRange(cirByCheckInTime, "03/01/2024", "08:00", "03/01/2024", "08:00");
    EXPECT_EQ(texts("lblTitle"), QStringList{"Check In/Out Report - All Inmates - By Check In Time"});
    // B2 came in at 08:00:45. It is found only because the end of 08:00 reaches through the whole
    // minute; an end at 08:00:00 would miss it.
    EXPECT_EQ(texts("txtBookNo"), QStringList{"B2"});
    EXPECT_EQ(texts("txtStart"), QStringList{"03/01/2024 08:00"});
    EXPECT_EQ(texts("txtEnd"), QStringList{"03/01/2024 08:00"});
    // Check-outs in the same minute: SMITH's, not ADAMS's a second before.
    m.PrintRange(cirByCheckOutTime, "03/01/2024", "08:00", "03/01/2024", "08:00");
    EXPECT_EQ(texts("lblTitle"), QStringList{"Check In/Out Report - All Inmates - By Check Out Time"});
    EXPECT_EQ(texts("txtCheckOutTime"), QStringList{"03/01/2024 08:00"});
    // The row still out is in a check-out range that covers it.
    m.PrintRange(cirByCheckOutTime, "03/02/2024", "00:00", "03/02/2024", "23:59");
    EXPECT_EQ(texts("txtCheckOutTime"), QStringList{"03/02/2024 09:00"});
    EXPECT_EQ(docs.size(), 4u);

    // The site's formats.
    displayFormats().shortDateFormat = "yyyy-mm-dd";
    // In this format mm is the month, where Qt's own patterns would read minutes. The range texts
    // are still given as month/day/year: the format changes what is printed, not how these
    // arguments are read.
    m.PrintRange(cirByCheckOutTime, "03/02/2024", "00:00", "03/02/2024", "23:59");
    EXPECT_EQ(texts("txtCheckOutTime"), QStringList{"2024-03-02 09:00"});
    EXPECT_EQ(texts("txtStart"), QStringList{"2024-03-02 00:00"});

    // Nothing found: each routine's own text and no print.
    boxes.expect(ui::BoxIcon::Information, "No Check Ins found for the specified time period.");
    // No row comes in on 5 March, so the box queued above is answered during this call and docs
    // does not grow.
    m.PrintRange(cirByCheckInTime, "03/05/2024", "00:00", "03/05/2024", "23:59");
    boxes.expect(ui::BoxIcon::Information, "No Check Outs found for the specified time period.");
    m.PrintRange(cirByCheckOutTime, "03/05/2024", "00:00", "03/05/2024", "23:59");
    m.xsFacilityID = "NONE";
    boxes.expect(ui::BoxIcon::Information, "No Check Ins\\Outs found for the specified time period.");
    m.PrintRange(cirAllRows);
    // A range text that is no date: the error box, nothing opened.
    boxes.expect(ui::BoxIcon::Error, "The date/time selected is not a valid date/time.");
    // Only the start is wrong, with a month 13; the end is a proper date. The call returns
    // normally after the box.
    m.PrintRange(cirByCheckInTime, "13/45/2024", "00:00", "03/05/2024", "23:59");
    boxes.verify();
    // Five prints: the full log, three ranges and the one repeated in the other format.
    EXPECT_EQ(docs.size(), 5u);
    // The query must be left closed, so that the module can be used again after a refused range.
    EXPECT_FALSE(m.qryCheckInOut_SelectByCheckInTime->isActive());
}

// Inmates out now, once each with the latest check-out; weekenders, straight timers or all.
TEST_P(CheckInOutReportTest, AbsenceReports) {
    booking("TARVEX", "B1", "SMITH", "MAIN", true, true);
    booking("TARVEX", "B2", "ADAMS", "MAIN", false, true);
    booking("TARVEX", "B3", "BAKER", "MAIN", true, false); // in: not absent
    booking("TARVEX", "B4", "UNKNOWN", "MAIN", true, true);
    booking("TARVEX", "B5", "EAST", "EAST", true, true);
    // B1 has an earlier absence that ended. Only the one of 3 March at 18:00 may be printed, and
    // the booking must count once.
    checkOut("B1", at(1, 8, 0), 1, at(1, 9, 0));
    checkOut("B1", at(3, 18, 0), -4);
    checkOut("B2", at(2, 7, 30), 1);
    checkOut("B3", at(1, 8, 0), 1, at(1, 9, 0));
    checkOut("B4", at(2, 8, 0), 99); // reason not in the table: left out
    checkOut("B5", at(2, 8, 0), 1);
    TdtmWeekenderAbsenceRpt m;
    m.xsTvxUserName = "jdoe";
    // The trailing blank is deliberate: the facility has to match "MAIN" all the same.
    m.xsFacilityID = "MAIN ";
    ui::ScriptedResponder boxes;

    // The argument picks the group: 1 weekenders, 2 straight timers, 3 both. B4 is a weekender and
    // out, but its unknown reason drops it here, whereas the check-in/out log keeps such a row
    // with a blank reason.
    m.WeekenderPrint(1);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("lblTitle"), QStringList{"Weekender Absence Report"});
    EXPECT_EQ(texts("txtBookNo"), QStringList{"B1"});
    EXPECT_EQ(texts("txtDateTime"), QStringList{"03/03/2024 18:00"});
    EXPECT_EQ(texts("txtReason"), QStringList{"Out For Weekend"});
    EXPECT_EQ(texts("txtOfficerName"), QStringList{"SGT OUT"});
    EXPECT_EQ(texts("txtOfficerNo"), QStringList{"O-7"});
    EXPECT_EQ(texts("txtCell"), QStringList{"A-101"});
    EXPECT_EQ(texts("txtName"), QStringList{"SMITH, ANN M"});
    EXPECT_EQ(texts("txtInmatesAbsent"), QStringList{"1"});

    m.WeekenderPrint(2);
    EXPECT_EQ(texts("lblTitle"), QStringList{"Straight Timer's Absence Report"});
    EXPECT_EQ(texts("txtBookNo"), QStringList{"B2"});
    // B2 was stored without a cell, and the report prints this text in place of the null.
    EXPECT_EQ(texts("txtCell"), QStringList{"Cell not assigned."});

    m.WeekenderPrint(3);
    EXPECT_EQ(texts("lblTitle"), QStringList{"All Inmates Absence Report"});
    EXPECT_EQ(texts("txtBookNo"), (QStringList{"B2", "B1"})); // by the latest check-out
    // Two inmates, though B1 has two check-out rows: the total counts people, not rows.
    EXPECT_EQ(texts("txtInmatesAbsent"), QStringList{"2"});

    m.xsFacilityID = "NONE";
    boxes.expect(ui::BoxIcon::Warning, "There are no absent inmates");
    m.WeekenderPrint(3);
    boxes.verify();
    EXPECT_EQ(docs.size(), 3u);
    EXPECT_FALSE(m.qryEverybody->isActive());
}

// Weekenders booked in the range: current, released or both, in name order.
TEST_P(CheckInOutReportTest, WeekenderRosters) {
    // The booking times sit at the edges of the ranges: H1 at the very start, W1 inside the last
    // minute and W2 at 08:01:00, just past it. N1 is no weekender and E1 is in another facility,
    // so neither may appear in any roster.
    booking("TARVEX", "W1", "WEEKS", "MAIN", true, false, at(1, 8, 0, 50));
    booking("TARVEX", "W2", "LATER", "MAIN", true, true, at(1, 8, 1));
    booking("TARVEX", "N1", "STRAIGHT", "MAIN", false, false, at(1, 8, 0));
    booking("TARVEX", "E1", "EAST", "EAST", true, false, at(1, 8, 0));
    booking("TVXHISTO", "H1", "ALDER", "MAIN", true, false, at(1, 7, 0));
    TdtmWeekenderAbsenceRpt m;
    m.xsFacilityID = "MAIN";
    ui::ScriptedResponder boxes;

    m.PrintWeekenderRoster(wrActive, "03/01/2024", "07:00", "03/01/2024", "08:00");
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("lblTitle"), QStringList{"Active Weekenders"});
    EXPECT_EQ(texts("txtBookNo"), QStringList{"W1"}); // 08:00:50 is in the end minute
    EXPECT_EQ(texts("txtTotal"), QStringList{"1"});
    EXPECT_EQ(texts("txtFrom"), QStringList{"03/01/2024 07:00"});
    EXPECT_EQ(texts("txtTo"), QStringList{"03/01/2024 08:00"});
    // Check boxes are read back as "[X]" or "[ ]". The hold is set because the number W1 ends in
    // 1.
    EXPECT_EQ(texts("chkHold"), QStringList{"[X]"});
    EXPECT_EQ(texts("chkCheckedIn"), QStringList{"[X]"});
    EXPECT_EQ(texts("txtBookDate"), QStringList{"03/01/2024"});

    m.PrintWeekenderRoster(wrInactive, "03/01/2024", "07:00", "03/01/2024", "08:00");
    EXPECT_EQ(texts("lblTitle"), QStringList{"Inactive Weekenders"});
    // H1 was booked at 07:00 exactly, so the start of the range is included.
    EXPECT_EQ(texts("txtBookNo"), QStringList{"H1"});

    m.PrintWeekenderRoster(wrBoth, "03/01/2024", "07:00", "03/01/2024", "08:01");
    EXPECT_EQ(texts("lblTitle"), QStringList{"Active/Inactive Weekenders"});
    // Moving the end by one minute brings in W2. The order follows the last names ALDER, LATER,
    // WEEKS and not the booking times. W2 is the one stored as out, hence its empty box.
    EXPECT_EQ(texts("txtBookNo"), (QStringList{"H1", "W2", "W1"}));
    EXPECT_EQ(texts("chkCheckedIn"), (QStringList{"[X]", "[ ]", "[X]"}));

    boxes.expect(ui::BoxIcon::Information, "No weekenders found in this date range");
    m.PrintWeekenderRoster(wrBoth, "03/02/2024", "07:00", "03/02/2024", "08:00");
    boxes.verify();
    EXPECT_EQ(docs.size(), 3u);
}

// One booking's rows, newest first; the booking read from the released table when asked; the
// range labels only with a range.
TEST_P(CheckInOutReportTest, InmateLog) {
    // B2 gets no rows at all, for the message at the end. H1 exists only in the released table.
    booking("TARVEX", "B1", "SMITH", "MAIN", true, false);
    booking("TVXHISTO", "H1", "GONE", "MAIN", false, false);
    booking("TARVEX", "B2", "NOLOG", "MAIN", false, false);
    checkOut("B1", at(1, 8, 0, 30), 1, at(1, 12, 0));
    checkOut("B1", at(2, 9, 0), 99, at(2, 9, 30));
    checkOut("B1", at(3, 9, 0), -4, at(3, 9, 20, 59));
    checkOut("H1", at(1, 7, 0), 1, at(1, 8, 0));
    TdtmInmCheckInOutLog m;
    ui::ScriptedResponder boxes;

    m.PrintLog(clAll, false, "B1");
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("lblTitle"), QStringList{"Check-In/Check-Out Log"});
    EXPECT_EQ(texts("txtName"), QStringList{"SMITH, ANN M"});
    EXPECT_EQ(texts("txtKorvid"), QStringList{"KB1"});
    EXPECT_EQ(texts("txtCheckInTime"),
              (QStringList{"03/03/2024 09:20", "03/02/2024 09:30", "03/01/2024 12:00"}));
    // The middle row has the unknown reason 99 and prints blank, as in the facility log.
    EXPECT_EQ(texts("txtCheckOutReason"), (QStringList{"Out For Weekend", "", "Court Appearance"}));
    // Empty because the headings are left off the page altogether, not because they print blank.
    EXPECT_TRUE(texts("RptInmCheckInOutLog_FromHeading").isEmpty());

    // Released booking: read from TVXHISTO; not found in TARVEX.
    m.PrintLog(clAll, true, "H1");
    EXPECT_EQ(texts("txtName"), QStringList{"GONE, ANN M"});
    m.PrintLog(clAll, false, "H1");
    // The rows are found by booking number whichever table is asked for, so a document is still
    // printed. Only the name is missing, because TARVEX holds no H1.
    EXPECT_EQ(texts("txtName"), QStringList{""});

    // Check-ins of one minute: the whole minute.
    m.PrintLog(clByCheckIn, false, "B1", "03/03/2024", "09:20", "03/03/2024", "09:20");
    // The check-in was at 09:20:59, the last second of the minute.
    EXPECT_EQ(texts("txtCheckInTime"), QStringList{"03/03/2024 09:20"});
    EXPECT_EQ(texts("RptInmCheckInOutLog_FromHeading"), QStringList{"From:"});
    EXPECT_EQ(texts("RptInmCheckInOutLog_FromDate"), QStringList{"03/03/2024"});
    EXPECT_EQ(texts("RptInmCheckInOutLog_ToTime"), QStringList{"09:20"});
    // Check-outs: exact to the minute entered, newest first by check-out.
    m.PrintLog(clByCheckOut, false, "B1", "03/01/2024", "08:01", "03/03/2024", "09:00");
    // The start of 08:01 leaves out the check-out at 08:00:30, and the end of 09:00 takes in the
    // one at exactly 09:00.
    EXPECT_EQ(texts("txtCheckOutTime"), (QStringList{"03/03/2024 09:00", "03/02/2024 09:00"}));
    EXPECT_EQ(docs.size(), 5u);

    // One message serves both cases below: a booking with no rows, and a range that none of its
    // rows falls in.
    const QString none = "This inmate has no check-in/out information.";
    boxes.expect(ui::BoxIcon::Question, none);
    m.PrintLog(clAll, false, "B2");
    boxes.expect(ui::BoxIcon::Question, none);
    m.PrintLog(clByCheckIn, false, "B1", "03/05/2024", "00:00", "03/05/2024", "23:59");
    boxes.expect(ui::BoxIcon::Error, "The date/time selected is not a valid date/time.");
    // Hour 25 brings up the error box and then an exception that reaches the caller.
    // TdtmCheckInOutReport::PrintRange differs here: it shows the same box and returns.
    EXPECT_THROW(m.PrintLog(clByCheckOut, false, "B1", "03/05/2024", "25:00", "03/05/2024", "23:59"),
                 std::exception);
    boxes.verify();
    EXPECT_EQ(docs.size(), 5u);
    EXPECT_FALSE(m.qryGeneric2->isActive());
}

// Stands in for the application around the reason window by answering all three interfaces from
// one object. The connection is borrowed, not owned; it has to be set before the window is built
// and must stay open as long as the window is used.
struct Master : IReportMaster, IUserInformation, IPrimaryAgencyInfoProvider {
    Connection *connection = nullptr;
    Connection *GetDatabaseConnection() override { return connection; }
    // The description is what the report prints as the facility; the code is the one the bookings
    // carry.
    void GetFacility(TFacilityInformation &f) override { f = {"Main Street Jail", "MAIN"}; }
    void GetCurrentUser(TUserInformation &u) override { u = {"jdoe", "7"}; }
    // Null means there is no logo, and the report has to print without one.
    const QImage *GetLogoAsJpeg() override { return nullptr; }
    // The blanks at both ends are deliberate: the printed name is expected without them.
    QString GetAgencyName() override { return " HARLAN COUNTY SHERIFF "; }
};

// Check-outs of current bookings by reason and inmate: the ticked reasons, the range from 00:00 of
// the earlier date to 00:00 of the later one, the system codes by their fixed names.
TEST_P(CheckInOutReportTest, CheckedOutReasonReport) {
    booking("TARVEX", "B1", "SMITH", "MAIN", true, true);
    booking("TARVEX", "B2", "ADAMS", "MAIN", false, true);
    booking("TARVEX", "E1", "EAST", "EAST", false, true);
    booking("TVXHISTO", "H1", "GONE", "MAIN", false, false);
    // At 00:00 of the starting date, the first moment of the range. The -3 row below is at 00:00
    // of the ending date, the last moment still included.
    absence("B1", at(1, 0, 0), 1);
    absence("B2", at(1, 12, 0), 2);
    absence("B1", at(2, 0, 0), -3);
    absence("B1", at(2, 10, 0), -4); // after 00:00 of the ending date
    absence("B2", at(1, 13, 0), 99); // a reason the table does not know
    absence("E1", at(1, 12, 0), 1);
    absence("H1", at(1, 12, 0), 1);
    Master master;
    master.connection = jail.get();
    // The same object fills all three roles the constructor asks for.
    TfrmCheckedOutReport w(&master, &master, &master);
    QStringList items;
    for (int i = 0; i < w.clbCheckedOutReasons->count(); ++i)
        items << w.clbCheckedOutReasons->item(i)->text();
    // The reasons are listed by name, and "Returned" is missing because it is for check-ins. The
    // positions matter further down, where item(2) is "Medical".
    EXPECT_EQ(items, (QStringList{"Court Appearance", "In For Weekend", "Medical", "Out For Weekend"}));
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Error, "You must select at least one Checked Out Reason for the report.");
    w.btnPrint->click();
    EXPECT_TRUE(docs.empty());

    // Every reason, the dates given the wrong way round, typed as officers write them.
    w.btnSelectAll->click();
    // Selecting everything first makes the typed text replace the date already there.
    QTest::keyClick(w.dtpStartingDate, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.dtpStartingDate, "3/2/2024");
    QTest::keyClick(w.dtpEndingDate, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.dtpEndingDate, "030124");
    // Both ways of typing are understood: 3/2/2024 is 2 March and 030124 is 1 March 2024. The
    // fields keep the wrong order; only the printed start and end are exchanged.
    EXPECT_EQ(w.dtpStartingDate->date(), kDay.addDays(1));
    EXPECT_EQ(w.dtpEndingDate->date(), kDay);
    w.btnPrint->click();
    ASSERT_EQ(docs.size(), 1u);
    // Three of the seven absences remain. The -4 row is ten hours past the end, reason 99 is not
    // in the list, E1 is in another facility and H1 is released.
    EXPECT_EQ(texts("txtReason"), (QStringList{"Court Appearance", "In For Weekend", "Medical"}));
    EXPECT_EQ(texts("txtName"), (QStringList{"SMITH, ANN M", "SMITH, ANN M", "ADAMS, ANN M"}));
    EXPECT_EQ(texts("txtCheckOutDate"),
              (QStringList{"03/01/2024 00:00", "03/02/2024 00:00", "03/01/2024 12:00"}));
    EXPECT_EQ(texts("txtSex"), (QStringList{"Male", "Male", "Female"}));
    EXPECT_EQ(texts("txtDOB").first(), "05/17/1990");
    EXPECT_EQ(texts("txtStart"), QStringList{"03/01/2024"});
    EXPECT_EQ(texts("txtEnd"), QStringList{"03/02/2024"});
    EXPECT_EQ(texts("lblAgencyName"), QStringList{"HARLAN COUNTY SHERIFF"});
    EXPECT_EQ(texts("txtFacility"), QStringList{"Main Street Jail"});
    EXPECT_EQ(texts("txtUserName").first(), "jdoe");

    // All but one: the others only; then one alone.
    w.clbCheckedOutReasons->item(2)->setCheckState(Qt::Unchecked);
    w.btnPrint->click();
    // With "Medical" unticked, the one row of B2 that had a known reason is gone.
    EXPECT_EQ(texts("txtReason"), (QStringList{"Court Appearance", "In For Weekend"}));
    w.btnClearAll->click();
    w.clbCheckedOutReasons->item(2)->setCheckState(Qt::Checked);
    w.btnPrint->click();
    EXPECT_EQ(texts("txtBookNo"), QStringList{"B2"});
    // The same day on both ends: check-outs at 00:00 of it only.
    w.btnSelectAll->click();
    // The ending date still holds 1 March from the typing above, so the range now starts and ends
    // at the same midnight. The absence at 12:00 that day falls outside it.
    w.dtpStartingDate->setDate(kDay);
    w.btnPrint->click();
    EXPECT_EQ(texts("txtCheckOutDate"), QStringList{"03/01/2024 00:00"});
    EXPECT_EQ(docs.size(), 4u);
    // Both ends move to 10 March, after the last absence stored.
    w.dtpStartingDate->setDate(kDay.addDays(9));
    w.dtpEndingDate->setDate(kDay.addDays(9));
    boxes.expect(ui::BoxIcon::Information, "There are no check out records that match the report criteria.");
    w.btnPrint->click();
    boxes.verify();
    EXPECT_EQ(docs.size(), 4u);
    EXPECT_FALSE(w.qryCheckedOutInmates->isActive());

    // Without a report master or agency the window does not open.
    try {
        // The null master has to be refused with an exception before a window opens. If nothing is
        // thrown, ADD_FAILURE makes the test fail.
        SetupCheckedOutReport(nullptr, &master, &master);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "Invalid arguments. SetupCheckedOutReport");
    }
}

// Runs every test above once for each backend the test site offers and names each run after its
// backend.
INSTANTIATE_TEST_SUITE_P(Backends, CheckInOutReportTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
