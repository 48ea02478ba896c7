// Rosters by name: the short roster of chosen facilities, the picture roster of a booking range,
// the education level report, and the released inmates by release date grouped by jurisdiction;
// read from the text device on both backends.
#include "ReportMasterStub.h"
#include "SiteFixture.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include "platform/report/Devices.h"
#include "platform/report/Document.h"
#include "platform/report/PreviewWindow.h"
#include "reports/RosterReportChooseDateDataModule.h"
#include "reports/dmInmNameShortRpt.h"
#include "reports/dmInmNameWithPictureRpt.h"
#include "reports/dmInmateReleaseDateLongRptByJuris.h"
#include <gtest/gtest.h>

using namespace db;

namespace {

// Starts with AND because the reports append it to a statement that already has a WHERE. Its two
// parameters are bound by both().
const QString kBothFacilities = "AND ( FaciCode = :FaciCode1 OR FaciCode = :FaciCode2)";

// Seeds one set of bookings for the tests below and catches each previewed document in docs, so a
// test prints, then reads the element texts of the newest document. TARVEX takes the R bookings
// and TVXHISTO the released H bookings.
class NameRostersTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        jail = site->open("JAIL");
        // The handler captures this, so TearDown has to put the former one back before the fixture
        // goes.
        previous = report::setPreviewHandler(
            [this](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
        const QDate d(2024, 3, 1);
        // Chosen around the picture roster's range of 03/01 08:00 to 03/02 00:00: R1 lies on its
        // start, R3 on its end, R2 in between and R4 a day and a half past it.
        book("TARVEX", "R1", "ADAMS", "MAIN", 0, QDateTime(d, QTime(8, 0)), "HS");
        book("TARVEX", "R2", "BAKER", "MAIN", 1, QDateTime(d, QTime(23, 59, 30)), "GED"); // checked out
        book("TARVEX", "R3", "COLE", "EAST", 0, QDateTime(d.addDays(1), QTime(0, 0)), "HS");
        book("TARVEX", "R4", "DOE", "MAIN", 0, QDateTime(d.addDays(2), QTime(10, 0)), "HS");
        // All four were booked on 03/01, so the release date tells them apart: the 5th, 4th, 4th
        // and 6th. H2 has no jurisdiction and H3 is a juvenile.
        book("TVXHISTO", "H1", "GONE", "MAIN", 1, QDateTime(d, QTime(12, 0)), "HS", QDate(2024, 3, 5), "CITY");
        book("TVXHISTO", "H2", "HALL", "MAIN", 1, QDateTime(d, QTime(13, 0)), "HS", QDate(2024, 3, 4));
        book("TVXHISTO", "H3", "JUNE", "MAIN", 1, QDateTime(d, QTime(14, 0)), "HS", QDate(2024, 3, 4), "CITY", 0);
        book("TVXHISTO", "H4", "KING", "MAIN", 1, QDateTime(d, QTime(15, 0)), "HS", QDate(2024, 3, 6), "CITY");
    }
    void TearDown() override {
        report::setPreviewHandler(previous);
        // The connection goes before the base class takes the site down.
        jail.reset();
        SiteFixture::TearDown();
    }
    // The out flag goes into NAMERELEAS. Left out, the release date and the jurisdiction are
    // stored as NULL and the inmate is an adult.
    void book(const QString &table, const QString &bookNo, const QString &last, const QString &faci, int out,
              const QDateTime &booked, const QString &education, const QDate &released = {},
              const QVariant &jurisdiction = {}, int adult = 1) {
        // A table name cannot be bound, so arg() puts it into the text while the values that vary
        // are parameters. Date and time go into separate columns: R2 gets BOOKDATE 2024-03-01
        // 00:00 and BOOKTIME 1899-12-30 23:59:30.
        jail->execute(QString("INSERT INTO %1 (BOOKNO, KORVID, UNIQUEKEY, LNAME, FNAME, MNAME, FACICODE, FACILITY, "
                              "NAMERELEAS, BOOKDATE, BOOKTIME, EducationLevel, RELDATE, JURISDICTION, ADULT, SEX, RACE, "
                              "HOLD) VALUES (:B, :K, :U, :L, 'ANN', 'M', :F, :FD, :R, :BD, :BT, :E, :RD, :J, :A, 'F', "
                              "'W', 1)")
                          .arg(table),
                      {{"B", bookNo},
                       {"K", "K" + bookNo},
                       {"U", "U" + bookNo},
                       {"L", last},
                       {"F", faci},
                       {"FD", faci == "MAIN" ? "Main Jail" : "East Annex"},
                       {"R", out},
                       {"BD", QDateTime(booked.date(), QTime(0, 0))},
                       {"BT", QDateTime(QDate(1899, 12, 30), booked.time())},
                       {"E", education},
                       {"RD", released.isValid() ? QVariant(QDateTime(released, QTime(0, 0))) : QVariant()},
                       {"J", jurisdiction},
                       {"A", adult}});
    }
    // Reads the newest document, so at least one must have been printed; the tests assert the
    // count of docs before their first call.
    QStringList texts(const QString &element) const {
        QStringList out;
        for (const report::TextEntry &e : report::textEntries(docs.back()))
            if (e.element == element) out << e.text;
        return out;
    }
    // Sorted by NOTE2 and not by time of writing, so the tests compare counts or rows with equal
    // text.
    QStringList audit() {
        QStringList out;
        for (const QVariantList &r : jail->rows("SELECT NOTE1, NOTE2 FROM JAILTRANSLOG ORDER BY NOTE2"))
            out << r[0].toString() + " / " + r[1].toString();
        return out;
    }
    static Params both() { return {{"FaciCode1", "MAIN"}, {"FaciCode2", "EAST"}}; }

    std::unique_ptr<Connection> jail;
    std::vector<report::Document> docs;
    report::PreviewHandler previous;
};

} // namespace

// Also checks that checked-out inmates can be left out, that released bookings come from the
// history table, and that an empty range stays silent.
TEST_P(NameRostersTest, PictureRosterListsTheBookingsOfTheRangeBothEndsIncluded) {
    ui::ScriptedResponder boxes;
    // A new module for each run, so no setting carries over from the run before.
    const auto run = [&](bool released, bool includeOut, const QString &condition, const Params &p) {
        TdtmInmNameWithPictureRpt m;
        m.xsUserName = "jdoe";
        m.xsDateStart = "03/01/2024";
        m.xsTimeStart = "08:00";
        m.xsDateEnd = "03/02/2024";
        m.xsTimeEnd = "00:00";
        m.xbInActive = released;
        m.PrintRoster(condition, p, includeOut);
    };
    run(false, true, kBothFacilities, both());
    ASSERT_EQ(docs.size(), 1u);
    // Each facility on its own pages with its own count; the booking at the end minute counts.
    EXPECT_EQ(texts("txtName"), (QStringList{"COLE, ANN M", "ADAMS, ANN M", "BAKER, ANN M"}));
    EXPECT_EQ(texts("txtInmCount"), (QStringList{"1", "2"}));
    EXPECT_EQ(texts("txtTrustyStatus").value(0), "N/A");
    EXPECT_EQ(texts("txtCellNo").value(0), "Cell not assigned.");
    EXPECT_EQ(texts("txtFrom"), (QStringList{"03/01/2024 08:00", "03/01/2024 08:00"}));
    EXPECT_EQ(texts("chkHold").value(0), "[X]");
    // Two facilities of one page each, so the last text stands on page 2.
    EXPECT_EQ(report::textEntries(docs.back()).back().page, 2);

    // Present inmates only, every facility (the chooser cancelled).
    run(false, false, QString(), {});
    // BAKER is flagged as checked out and drops, which takes MAIN's count from 2 to 1.
    EXPECT_EQ(texts("txtName"), (QStringList{"COLE, ANN M", "ADAMS, ANN M"}));
    EXPECT_EQ(texts("txtInmCount"), (QStringList{"1", "1"}));
    // Released bookings whatever the answer.
    run(true, false, QString(), {});
    // The four carry the checked-out flag and still print with includeOut false.
    EXPECT_EQ(texts("txtName"), (QStringList{"GONE, ANN M", "HALL, ANN M", "JUNE, ANN M", "KING, ANN M"}));
    EXPECT_TRUE(boxes.shown().isEmpty());
    // One audit row for each of the three prints.
    EXPECT_EQ(audit().size(), 3);
    EXPECT_EQ(audit().value(0), "Jail Reports Module / Inmate Reports, By Name, Specify Date/Time Range with Picture");

    // Nothing booked in the range: no print and no message.
    TdtmInmNameWithPictureRpt m;
    m.xsDateStart = m.xsDateEnd = "01/01/2020";
    m.xsTimeStart = "00:00";
    m.xsTimeEnd = "23:59";
    m.PrintRoster(QString(), {}, true);
    // Still the three documents of the runs above.
    EXPECT_EQ(docs.size(), 3u);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_P(NameRostersTest, EducationLevelGroupsWheneverTheLevelChanges) {
    TdtmEducationLevelRpt m;
    m.xsFacilityID = "MAIN";
    m.PrintEducation("TARVEX");
    ASSERT_EQ(docs.size(), 1u);
    // The rows are sorted by name, not by level, so HS opens a second group after BAKER's GED.
    // COLE is missing because she is in EAST.
    EXPECT_EQ(texts("txtEducationLevel"), (QStringList{"HS", "GED", "HS"}));
    EXPECT_EQ(texts("txtName"), (QStringList{"ADAMS, ANN M", "BAKER, ANN M", "DOE, ANN M"}));
    m.PrintEducation("TVXHISTO");
    // Same module, other table: the four history bookings are all in MAIN.
    EXPECT_EQ(texts("txtName").size(), 4);
    // An empty facility prints an empty report and is audited all the same.
    m.xsFacilityID = "NONE";
    m.PrintEducation("TARVEX");
    EXPECT_EQ(docs.size(), 3u);
    EXPECT_TRUE(texts("txtName").isEmpty());
    EXPECT_EQ(audit(), QStringList(3, "Tarvex Module / Misc Reports, Education Level Report"));
}

TEST_P(NameRostersTest, ShortRosterStartsEachFacilityOnItsOwnNumberedPages) {
    ui::ScriptedResponder boxes;
    TdtmInmNameShortRpt m;
    // The module's own facility is MAIN, yet EAST prints too: the condition passed in chooses the
    // facilities.
    m.xsFacilityID = "MAIN";
    m.PrintShort(kBothFacilities, both(), true);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("txtName"), (QStringList{"COLE, ANN M", "ADAMS, ANN M", "BAKER, ANN M", "DOE, ANN M"}));
    std::vector<int> numbers;
    for (const report::TextEntry &e : report::textEntries(docs.back()))
        if (e.element == "txtName") numbers.push_back(e.pageNumber);
    // pageNumber is the number within the facility, which starts again at 1 for MAIN, whereas page
    // counts through the document.
    EXPECT_EQ(numbers, (std::vector<int>{1, 1, 1, 1}));
    // EAST has R3; MAIN has R1, R2 and R4, with the checked-out R2 counted because the last
    // argument is true.
    EXPECT_EQ(texts("txtInmCount"), (QStringList{"1", "3"}));
    EXPECT_EQ(texts("lblTitle").value(0), "Active Inmate Roster");
    EXPECT_EQ(texts("chkWorkRelease").value(0), "[ ]");

    m.PrintShort("AND ( FaciCode = :FaciCode1)", {{"FaciCode1", "MAIN"}}, false);
    // With false, BAKER is left out and MAIN's count falls from 3 to 2.
    EXPECT_EQ(texts("txtName"), (QStringList{"ADAMS, ANN M", "DOE, ANN M"}));
    EXPECT_EQ(texts("txtInmCount"), QStringList{"2"});
    // Switches the same module to the released bookings. All four print although checked-out
    // inmates are not asked for.
    m.xbInActive = true;
    m.PrintShort("AND ( FaciCode = :FaciCode1)", {{"FaciCode1", "MAIN"}}, false);
    EXPECT_EQ(texts("lblTitle").value(0), "Inactive Inmate Roster");
    EXPECT_EQ(texts("txtInmCount"), QStringList{"4"});
    EXPECT_TRUE(boxes.shown().isEmpty());

    // Must be queued before the print that raises it. No released booking is in EAST.
    boxes.expect("No record were found for Inactive Inmate Roster");
    m.PrintShort("AND ( FaciCode = :FaciCode1)", {{"FaciCode1", "EAST"}}, true);
    boxes.verify();
    // The run without records added neither a document nor an audit row.
    EXPECT_EQ(docs.size(), 3u);
    EXPECT_EQ(audit(), QStringList(3, "Jail Reports Module / Inmate Reports, By Name, Short"));
}

// book() stores the release date at midnight and no release time. H2, released on the 4th,
// therefore meets a start of 00:00 but not one of 00:01, while H1 on the 5th meets the end of
// 00:00 exactly.
TEST_P(NameRostersTest, ReleasesByJurisdictionCompareTheReleaseDateWithTheRangeAsEntered) {
    struct Case {
        QString timeStart;
        QStringList names, jurisdictions;
    };
    // From midnight the releases dated on the start day count; from 00:01 they do not. Juveniles
    // never do.
    for (const Case &c : {Case{"00:00", {"HALL, ANN M", "GONE, ANN M"}, {"", "CITY"}},
                          Case{"00:01", {"GONE, ANN M"}, {"CITY"}}}) {
        TdtmInmateReleaseDateLongRptByJuris m;
        m.xsFacilityID = "MAIN";
        m.PrintRange(true, "03/04/2024", c.timeStart, "03/05/2024", "00:00");
        QStringList names;
        for (const QString &n : texts("txtName")) names << n.trimmed(); // padded to the column
        EXPECT_EQ(names, c.names) << c.timeStart.toStdString();
        EXPECT_EQ(texts("txtOuter"), c.jurisdictions);
        // Each group holds one inmate here, so there are as many counts of 1 as names.
        EXPECT_EQ(texts("varOuterCountText"), QStringList(c.names.size(), "1"));
        EXPECT_EQ(texts("lblTitle"), QStringList{"Inmates By Release Date/Time Grouped by Jurisdiction"});
    }
    TdtmInmateReleaseDateLongRptByJuris m;
    m.xsFacilityID = "MAIN";
    // The long form, with the end moved to the 6th, takes in H4: one inmate without jurisdiction,
    // two under CITY.
    m.PrintRange(false, "03/04/2024", "00:00", "03/06/2024", "23:59");
    EXPECT_EQ(texts("txtBookNo"), (QStringList{"H2", "H1", "H4"}));
    EXPECT_EQ(texts("varOuterCountText"), (QStringList{"1", "2"}));
    EXPECT_EQ(texts("lblTitle"), QStringList{"Inmates By Release Date with Cases/Charges Grouped By Jurisdiction"});

    ui::ScriptedResponder boxes;
    boxes.expect("There are no records that match your search.");
    m.PrintRange(true, "01/01/2020", "00:00", "01/02/2020", "00:00");
    boxes.verify();
    EXPECT_EQ(docs.size(), 3u);
}

// The roster of a chosen day: who was in jail that day, and the hours each was out in it.
TEST_P(NameRostersTest, RosterOfADayCountsTheHoursOutWithinTheDay) {
    // The day H1 was released: H2 and H3 left the day before, H4 leaves the day after.
    const QDate day(2024, 3, 5);
    int n = 0;
    // The counter n gives each row its own key, CO1, CO2 and so on.
    const auto absence = [&](const QString &bookNo, const QDateTime &out, const QDateTime &in, int inReason = 1) {
        jail->execute("INSERT INTO CheckOutIn (BookNo, CheckOutTime, CheckOutReasonCode, CheckInTime, CheckInReasonCode, "
                      "UniqueKey) VALUES (:B, :O, 1, :I, :R, :U)",
                      {{"B", bookNo}, {"O", out}, {"I", in}, {"R", inReason}, {"U", QString("CO%1").arg(++n)}});
    };
    absence("R1", QDateTime(day, QTime(22, 0)), QDateTime(day.addDays(1), QTime(2, 0))); // overnight
    absence("R4", QDateTime(day, QTime(8, 0)), QDateTime(day, QTime(9, 30)));            // 90 minutes
    absence("H1", QDateTime(day, QTime(8, 0)), QDateTime(day, QTime(8, 20)));            // 20 minutes
    absence("H4", QDateTime(day, QTime(8, 0)), QDateTime(day, QTime(10, 30)), 0);        // no check-in reason
    ReportMasterStub master;
    // The stub names MAIN as the facility, so R3 in EAST is in none of the lists below.
    master.c = jail.get();
    const auto run = [&](const QDate &d) {
        TdmRosterReportChooseDate m(&master, &master, &master);
        m.PrintForDate(d);
    };
    run(day);
    ASSERT_EQ(docs.size(), 1u);
    // In jail on the 5th: the facility's current bookings and those released that day or later.
    EXPECT_EQ(texts("txtBookNo"), (QStringList{"R1", "R2", "R4", "H1", "H4"}));
    // R1 was out from 22:00 to midnight, 2 hours within the day. R4's 90 minutes round up to 2 and
    // H1's 20 minutes to nothing; H4's absence has no check-in reason and is not counted.
    EXPECT_EQ(texts("txtHoursOut"), (QStringList{"2", "", "2", "", ""}));
    EXPECT_EQ(texts("txtTotalInmates"), QStringList{"5"});
    EXPECT_EQ(texts("lblTitle"), QStringList{"Inmate Roster Report for 03/05/2024"});
    EXPECT_EQ(texts("txtUserName"), QStringList{"JDOE"});
    // Names of inmates out some part of the day in bold italics; 20 minutes print no hours but
    // mark the name all the same.
    QStringList marked;
    // The font is read from the draw items of the page. KING stays plain, his absence being left
    // out.
    for (const report::DrawItem &item : docs.back().pages[0].items)
        if (item.element == "txtName" && item.font.italic() && item.font.bold()) marked << item.text;
    EXPECT_EQ(marked, (QStringList{"ADAMS, ANN M", "DOE, ANN M", "GONE, ANN M"}));
    // The next morning the overnight absence counts its own 120 minutes.
    run(day.addDays(1));
    // From midnight to 02:00, the rest of the same absence.
    EXPECT_EQ(texts("txtHoursOut").value(0), "2");
    // H1, released on the 5th, is gone; H4 is still listed on the day of release itself.
    EXPECT_EQ(texts("txtBookNo"), (QStringList{"R1", "R2", "R4", "H4"}));

    // The day the booking was made counts; the day before does not.
    run(QDate(2024, 3, 1));
    // R4 was booked on the 3rd and is not there yet.
    EXPECT_EQ(texts("txtBookNo"), (QStringList{"R1", "R2", "H1", "H2", "H3", "H4"}));
    // A missing interface is refused on construction, before anything is printed.
    EXPECT_THROW(TdmRosterReportChooseDate(nullptr, &master, &master), std::exception);
}

// Runs each test once per backend, under the backend's name.
INSTANTIATE_TEST_SUITE_P(Backends, NameRostersTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);
