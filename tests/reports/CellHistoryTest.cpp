// The cell history report: its options window's refusals and dorm checking, and which stays of
// the chosen cells a range lists, with their moments in and out.
#include "QtPrint.h"
#include "TestSite.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/forms/frmCellNoRange.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include "platform/db/Formats.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "reports/frmCellHistoryRpt.h"
#include <QListWidget>
#include <gtest/gtest.h>

using namespace db;

namespace {

// Each test runs once per backend on a new site that fill() has stocked. Documents sent to the
// preview land in docs, and the tests read the report back from there. Stored moments, ranges and
// expected texts are all counted from today, so a date changed in fill() has to be carried through
// to the ranges and lines the tests expect.
class CellHistoryTest : public ::testing::TestWithParam<Backend> {
protected:
    // Runs once before the first test of the suite, not before each test as SetUp does.
    static void SetUpTestSuite() { RegisterCellDescriptionFunction(); }
    void SetUp() override {
        // The site comes first because the search path and the connection are both taken from it;
        // fill() comes last because it writes through that connection.
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        TPelorinIni::SetExecutablePathForSearch(site->appDir() + "/tarvex");
        jail = site->open("JAIL");
        // The call hands back the handler it replaces, which TearDown needs to put things back as
        // they were.
        previous = report::setPreviewHandler(
            [this](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
        fill();
    }
    void TearDown() override {
        // The handler goes first, since the one set in SetUp captures this fixture and must not
        // outlive it. The connection is then dropped before the site that opened it.
        report::setPreviewHandler(previous);
        jail.reset();
        site.reset();
        TPelorinIni::SetExecutablePathForSearch(QString());
    }

    // Offsets count days from today, negative for the past: day(-5, 9, 1) is 09:01 five days ago.
    // With no time given it is midnight.
    QDateTime day(int offset, int hour = 0, int minute = 0) const {
        return QDateTime(today.addDays(offset), QTime(hour, minute));
    }
    // The number alone finds the cell because fill() uses no cell number twice, not even in
    // different dorms.
    int cell(const char *no) {
        return jail->scalar("SELECT CellKey FROM CfgCell WHERE CellNo = :N", {{"N", QLatin1String(no)}})
            .toInt();
    }
    // Writes one movement row. For B1, move 1 to cell 101, DEST becomes "Move To Cell - D1-101"
    // and the key "MVB11". The cell must already exist, as its key is looked up here; complete = 0
    // makes the row an open one.
    void move(const char *bookNo, int moveInt, const char *dest, const char *cellNo, const QDateTime &at,
              int complete = 1) {
        // The moment is split over two columns: DATE holds the day at midnight, TIME holds the
        // clock time on 1899-12-30. A reader has to join the two to get the moment back.
        jail->execute("INSERT INTO TVXMOVE (BOOKNO, MOVEINT, MOVETYPE, DEST, CELLKEY, DATE, TIME, COMPLETE, "
                      "UNIQUEKEY) VALUES (:B, :I, 'C', :D, :C, :DT, :TM, :CO, :K)",
                      {{"B", QLatin1String(bookNo)},
                       {"I", moveInt},
                       {"D", QLatin1String(dest) + QStringLiteral(" - D1-") + QLatin1String(cellNo)},
                       {"C", cell(cellNo)},
                       {"DT", QDateTime(at.date(), QTime(0, 0))},
                       {"TM", QDateTime(QDate(1899, 12, 30), at.time())},
                       {"CO", complete},
                       {"K", QStringLiteral("MV%1%2").arg(QLatin1String(bookNo)).arg(moveInt)}});
    }

    // Dorm D1 (East) with cells 101 and 102, dorm D2 (West) with 201. SMITH moved from 101 to 102
    // and is still there; ADAMS was released from 101 without a removal; BAKER's stay in 201
    // ended before the range; COLE moves into 102 after it; an open (reservation) row counts not.
    void fill() {
        jail->execute(
            "INSERT INTO CFGDORMS (FACILITYID, DORMCODE, DORMDESC, UNIQUEKEY) VALUES ('MAIN', 'D1', 'East', "
            "'DORM1'), ('MAIN', 'D2', 'West', 'DORM2')");
        for (const auto &[dorm, no] : {std::pair{"D1", "101"}, {"D1", "102"}, {"D2", "201"}})
            jail->execute(
                "INSERT INTO CfgCell (FacilityID, Facility, DormCode, CellNo, Allow, UNIQUEKEY) VALUES "
                "('MAIN', 'Main Jail', :D, :N, 4, :K)",
                {{"D", QLatin1String(dorm)},
                 {"N", QLatin1String(no)},
                 {"K", QStringLiteral("CELL") + QLatin1String(no)}});
        // The table name is put into the statement text because a placeholder can stand only for a
        // value. The one TVXHISTO row also gets a release two days ago at 14:30, again split into
        // day and time; the others have no release at all.
        for (const auto &[table, no, last] : {std::tuple{"TARVEX", "B1", "SMITH"},
                                              {"TVXHISTO", "B2", "ADAMS"},
                                              {"TARVEX", "B3", "BAKER"},
                                              {"TARVEX", "B4", "COLE"}})
            jail->execute(
                QStringLiteral("INSERT INTO %1 (BOOKNO, KORVID, UNIQUEKEY, LNAME, FNAME, MNAME, FACICODE, "
                               "NAMERELEAS, RELDATE, RELTIME) VALUES (:B, :K, :U, :L, 'ANN', 'M', 'MAIN', "
                               ":R, :RD, :RT)")
                    .arg(QLatin1String(table)),
                {{"B", QLatin1String(no)},
                 {"K", QStringLiteral("K") + QLatin1String(no)},
                 {"U", QStringLiteral("U") + QLatin1String(no)},
                 {"L", QLatin1String(last)},
                 {"R", qstrcmp(table, "TVXHISTO") == 0},
                 {"RD", qstrcmp(table, "TVXHISTO") == 0 ? QVariant(day(-2)) : QVariant()},
                 {"RT", qstrcmp(table, "TVXHISTO") == 0
                            ? QVariant(QDateTime(QDate(1899, 12, 30), QTime(14, 30)))
                            : QVariant()}});
        // B1 leaves 101 at 09:00 and enters 102 a minute later, which gives one closed stay and
        // one still open. The reservation of 201 is the only row with COMPLETE 0.
        move("B1", 1, "Move To Cell", "101", day(-10, 8, 15));
        move("B1", 2, "Remove From Cell", "101", day(-5, 9, 0));
        move("B1", 3, "Move To Cell", "102", day(-5, 9, 1));
        move("B1", 4, "Reserve Cell", "201", day(-3), 0);
        // No removal follows this move, so the end of the stay can come only from the release of
        // B2, at day(-2, 14, 30).
        move("B2", 1, "Move To Cell", "101", day(-4, 11, 20));
        // This stay runs from 30 to 20 days ago: outside the range of -7 to -1, inside that of -30
        // to -6.
        move("B3", 1, "Move To Cell", "201", day(-30));
        move("B3", 2, "Remove From Cell", "201", day(-20));
        move("B4", 1, "Move To Cell", "102", day(0, 7, 0));
    }

    // The options window for MAIN: `choose` sets it up and prints; the boxes as scripted.
    bool run(const std::function<void(ui::ModalWindow &)> &choose) {
        // The steps are queued before the window is opened, because the call below returns only
        // once the modal window has closed. The result is true when the steps printed and false
        // when they cancelled.
        ui::ModalDriver driver;
        driver.then("frmCellHistoryRpt", choose);
        const bool printed = SetupCellHistoryReport(QStringLiteral("JDOE"), QStringLiteral("MAIN"));
        driver.verify();
        return printed;
    }
    // Both ends are day offsets, so -7 and -1 give the seven days that end yesterday. The date is
    // passed in because a static method cannot reach the fixture's today.
    static void range(ui::ModalWindow &w, int from, int to, const QDate &today) {
        w.setDate("dtpFrom", today.addDays(from));
        w.setDate("dtpTo", today.addDays(to));
    }
    // The text must match one entry in full: a dorm reads "West - [D2]", a cell "- D2-201". A
    // failed ASSERT leaves only this helper, and the calling test carries on.
    static void check(ui::ModalWindow &w, const QString &text) {
        auto *list = w.find<QListWidget>("clbCells");
        const auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << s(text);
        found.first()->setCheckState(Qt::Checked);
    }
    // "cell|book|in|out" per detail line of the last document.
    QStringList lines() const {
        QStringList out;
        QString cellText;
        QStringList row;
        // Relies on the order of the entries. The cell text is kept until the next one appears, so
        // it serves all stays under it; the booking number starts a row and the date out completes
        // it. An open stay has an empty date out and so ends in a bare "|". At least one document
        // must have been printed.
        for (const report::TextEntry &e : report::textEntries(docs.back())) {
            if (e.element == "txtCellDescription") cellText = e.text;
            if (e.element == "txtBookNo") row = {cellText, e.text};
            if (e.element == "txtMoveDate") row << e.text;
            if (e.element == "txtRemoveDate") out << (row << e.text).join('|');
        }
        return out;
    }
    // Builds the expected text with the display formats in force, so the tests do not depend on
    // one fixed date format.
    QString at(const QDateTime &dt) const {
        return formatDateTime(displayFormats().shortDateFormat, dt) + ' ' +
               formatDateTime(displayFormats().shortTimeFormat, dt);
    }

    // Read once per test, so rows and ranges agree even if midnight passes while the test runs.
    const QDate today = QDate::currentDate();
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> jail;
    std::vector<report::Document> docs;
    report::PreviewHandler previous;
};

// All cells over the week before today: SMITH's stay in 101 ended by his removal and his stay in
// 102 still open; ADAMS left 101 at his release; BAKER's and COLE's stays lie outside the range.
TEST_P(CellHistoryTest, ListsTheStaysThatTouchTheRange) {
    EXPECT_TRUE(run([&](ui::ModalWindow &w) {
        range(w, -7, -1, today);
        w.click("btnSelectAll");
        w.click("btnPrint");
    }));
    // Has to stop the test on failure, because lines() reads the last document and there would be
    // none.
    ASSERT_EQ(docs.size(), 1u);
    // The first stay began ten days ago, before the range opens, yet it is listed with its true
    // moment in: touching the range is enough, and the moments are not cut to it.
    EXPECT_EQ(lines(), (QStringList{"D1-101|B1|" + at(day(-10, 8, 15)) + "|" + at(day(-5, 9, 0)),
                                    "D1-101|B2|" + at(day(-4, 11, 20)) + "|" + at(day(-2, 14, 30)),
                                    "D1-102|B1|" + at(day(-5, 9, 1)) + "|"}));
    const QString listing = report::textListing(docs.back());
    for (const char *text : {"Cell History Report", "Booking No", "Date In", "Date Out", "SMITH, ANN M"})
        EXPECT_TRUE(listing.contains(QLatin1String(text))) << text;
}

// Checking a dorm checks its cells only; a range that ends before a stay began leaves it out.
TEST_P(CellHistoryTest, ADormStandsForItsCells) {
    EXPECT_TRUE(run([&](ui::ModalWindow &w) {
        range(w, -30, -6, today);
        check(w, "West - [D2]");
        auto *list = w.find<QListWidget>("clbCells");
        // Only the dorm entry was ticked; the tick on its cell must have followed from it, while
        // the cell of the other dorm stays clear.
        EXPECT_EQ(list->findItems("- D2-201", Qt::MatchExactly).first()->checkState(), Qt::Checked);
        EXPECT_EQ(list->findItems("- D1-101", Qt::MatchExactly).first()->checkState(), Qt::Unchecked);
        w.click("btnPrint");
    }));
    EXPECT_EQ(lines(), QStringList{"D2-201|B3|" + at(day(-30)) + "|" + at(day(-20))});
}

// The refusals, each leaving the window open for another choice.
TEST_P(CellHistoryTest, RefusalsKeepTheWindowOpen) {
    // The first case has no cell ticked either, so the dates must be checked before the cells. The
    // second changes nothing, which means the dates the window opens with have to pass.
    const struct {
        const char *text;
        std::function<void(ui::ModalWindow &)> choose;
    } cases[] = {
        {"A range of dates must be entered.", [](ui::ModalWindow &w) { w.clearDate("dtpTo"); }},
        {"A cell must be selected.", [](ui::ModalWindow &) {}},
        {"There are no records that match your search.",
         [this](ui::ModalWindow &w) {
             // Ends 40 days ago, ten days before the earliest move in fill(), so no stay can touch
             // it even with every cell ticked.
             range(w, -60, -40, today);
             w.click("btnSelectAll");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ui::ScriptedResponder boxes;
        boxes.expect(QLatin1String(c.text));
        EXPECT_FALSE(run([&](ui::ModalWindow &w) {
            c.choose(w);
            w.click("btnPrint");
            // The refusal has been answered by now and the window must still be there. Cancelling
            // then closes it, which lets run() return false.
            EXPECT_TRUE(w.widget()->isVisible());
            w.click("btnCancel");
        }));
        boxes.verify();
    }
    EXPECT_TRUE(docs.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, CellHistoryTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
