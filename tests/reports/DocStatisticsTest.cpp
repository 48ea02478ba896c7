// The state corrections statistics: the population of now by the status of each booking's highest
// case, and the service's snapshots over a range; counts read from the text device. Two
// workstations printing it at once each get their own facility's counts.
#include "SiteFixture.h"
#include "foundation/config/PelorinIni.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "reports/DocStatisticsReport.h"
#include "reports/KvxReportModule.h"
#include "support/ChildWorkstation.h"
#include "support/ExportedTexts.h"
#include <gtest/gtest.h>
#include <iostream>

using namespace db;

namespace {

// The line breaks and the blanks before them are part of the text the scripted responder is given,
// so a change of wording in the report must be made here too.
const char *const kTakesTime = "Please be aware that this report may take some time \r\nbased on the amount of "
                               "statistical data available. Do you want to \r\ncontinue?";

// Keeps the printed order and gives an empty list for an element that is not in the document.
// figures relies on the order to match up the columns.
QStringList texts(const report::Document &doc, const QString &element) {
    QStringList out;
    for (const report::TextEntry &e : report::textEntries(doc))
        if (e.element == element) out << e.text;
    return out;
}

// One facility's statistics of now, as the report prints them: per line status, total, F/M/U and
// the race columns.
QStringList figures(const report::Document &doc) {
    // Each list has one entry per status line, in print order, so index i means the same line in
    // all of them. Only races is longer, with one entry per line and race.
    const QStringList status = texts(doc, "lblStatus"), total = texts(doc, "lblTotal"), f = texts(doc, "lblCountF"),
                      m = texts(doc, "lblCountM"), u = texts(doc, "lblCountU"), races = texts(doc, "lblRaceCount");
    QStringList out;
    const int n = status.size();
    const int r = n ? int(races.size() / n) : 0;
    for (int i = 0; i < n; ++i)
        out << status[i].trimmed() + " | " + total.value(i) + " | " + f.value(i) + " " + m.value(i) + " " +
                   u.value(i) + " | " + QStringList(races.mid(i * r, r)).join(' ');
    return out;
}

// Replaces the race and case status tables, so the columns W, B, U and the ranking do not depend
// on what the site was created with.
void fillSite(Connection &jail, Connection &cfg) {
    cfg.execute("DELETE FROM CFGRACE");
    int k = 0;
    for (const char *code : {"W", "B", "U"})
        cfg.execute("INSERT INTO CFGRACE (CODE, DESCRIPT, UNIQUEKEY) VALUES (:C, :C, :U)",
                    {{"C", code}, {"U", QString("R%1").arg(++k, 21, 10, QChar('0'))}});
    jail.execute("DELETE FROM CFGCASST");
    // The lowest level ranks highest: a booking with PRE and SENT counts under SENT. A status that
    // is not in this table, such as XX, has no rank and cannot place a booking on a line.
    for (const auto &[code, level] : {std::pair{"SENT", 1}, {"PRE", 2}, {"HOLD", 3}})
        jail.execute("INSERT INTO CFGCASST (CASE_STATUS_CODE, DESCRIPT, LEVEL, UNIQUEKEY) VALUES (:C, :C, :L, :U)",
                     {{"C", code}, {"L", level}, {"U", QString("S") + code}});
}

// Shared by all tests in the process and not set back, so case numbers and keys do not repeat.
int caseInt = 0;

// Adds one case for each entry of statuses, in that order, so a test can put the highest-ranked
// case first or last. A null status is stored with a null description too.
void book(Connection &jail, const QString &bookNo, const QString &faci, int adult, int juvenile, const QVariant &sex,
          const QVariant &race, const QList<QVariant> &statuses, int checkedOut = 0) {
    jail.execute("INSERT INTO TARVEX (BOOKNO, KORVID, UNIQUEKEY, LNAME, FACICODE, NAMERELEAS, SEX, RACE, ADULT, "
                 "JUVENILE) VALUES (:B, :B, :U, 'DOE', :F, :R, :S, :RA, :A, :J)",
                 {{"B", bookNo},
                  {"U", "U" + bookNo.rightJustified(21, '0')},
                  {"F", faci},
                  {"R", checkedOut},
                  {"S", sex},
                  {"RA", race},
                  {"A", adult},
                  {"J", juvenile}});
    for (const QVariant &s : statuses) {
        ++caseInt;
        jail.execute("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, STATUS, STATUSDESC, UNIQUEKEY) VALUES (:B, :C, "
                     ":I, :S, :D, :U)",
                     {{"B", bookNo},
                      {"C", QString("C%1").arg(caseInt)},
                      {"I", caseInt},
                      {"S", s},
                      {"D", s.isNull() ? QVariant() : QVariant(s.toString() + " DESC")},
                      {"U", QString("C%1").arg(caseInt, 21, 10, QChar('0'))}});
    }
}

// The population of two facilities: MAIN with every rule the counting has, EAST with two inmates.
void population(Connection &jail) {
    const QVariant none;
    book(jail, "B1", "MAIN", 1, 0, "F", "W", {"PRE", "SENT"}); // highest case: SENT
    book(jail, "B2", "MAIN", 1, 0, "M", "B", {"PRE", "PRE"});  // once under PRE
    book(jail, "B3", "MAIN", 1, 0, none, none, {"PRE"});        // no sex, no race: U and U
    book(jail, "B4", "MAIN", 1, 0, "M", "W", {"XX"});           // status not ranked: not counted
    book(jail, "B5", "MAIN", 0, 0, "F", "B", {"HOLD"});         // other
    book(jail, "B6", "MAIN", 0, 1, "M", "W", {"PRE"});          // juvenile
    book(jail, "B7", "MAIN", 1, 0, "M", "W", {"PRE"}, 1);       // checked out
    book(jail, "B9", "MAIN", 1, 0, "M", "W", {none});           // no status at all
    book(jail, "E1", "EAST", 1, 0, "F", "W", {"SENT"});
    book(jail, "E2", "EAST", 1, 0, "F", "B", {"SENT", "HOLD"});
}

// Three sections follow one another, which is why PRE appears twice. Adults: B2 and B3 under PRE,
// one male and one of unknown sex, races B and U, then B1 under SENT. B5, neither adult nor
// juvenile, gives the HOLD line, and juvenile B6 the last. B4, B7 and B9 are in no figure.
const QStringList kMainFigures = {"PRE -- PRE DESC | 2 | 0 1 1 | 0 1 1", "SENT -- SENT DESC | 1 | 1 0 0 | 1 0 0",
                                  "HOLD -- HOLD DESC | 1 | 1 0 0 | 0 1 0", "PRE -- PRE DESC | 1 | 0 1 0 | 1 0 0"};
// E1 and E2 are both female, one W and one B. E2 also has a HOLD case, but SENT outranks it.
const QStringList kEastFigures = {"SENT -- SENT DESC | 2 | 2 0 0 | 1 1 0"};

// Prepares the lookup tables and captures each printed document in docs; the tests add bookings
// and snapshots themselves. Whether the snapshot table holds rows matters to each of them, because
// an empty one makes the report ask a second question and count today's population instead.
class DocStatisticsTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        jail = site->open("JAIL");
        cfg = site->open("CFG");
        fillSite(*jail, *cfg);
        previous = report::setPreviewHandler(
            [this](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
    }
    void TearDown() override {
        report::setPreviewHandler(previous);
        cfg.reset();
        jail.reset();
        SiteFixture::TearDown();
    }
    int SnapshotRows() { return jail->scalar("SELECT COUNT(*) FROM TVXDOCTOTALS").toInt(); }
    // The rows come sorted by their text, not by time, so the expected lists must be in
    // alphabetical order whatever the order of the runs.
    QStringList audit() {
        QStringList out;
        for (const QVariantList &r : jail->rows("SELECT NOTE2, EVENT_TABLE FROM JAILTRANSLOG WHERE NOTE2 LIKE 'Misc Reports, DOC%' ORDER BY NOTE2"))
            out << r[0].toString() + " / " + r[1].toString().trimmed();
        return out;
    }
    // Writes a row as the service would, for a booking number that has no row in TARVEX or
    // TVXCASE. Such a snapshot still counts with its own status, sex and race.
    void snapshot(const QVariant &status, int adult, int juvenile, const QVariant &sex, const QVariant &race,
                  const QDateTime &at) {
        static int n = 0;
        ++n;
        jail->execute("INSERT INTO TVXDOCTOTALS (BOOKNO, STATUS, STATUSDESC, JUVENILE, ADULT, SEX, RACE, SCANDATE, "
                      "UNIQUEKEY) VALUES (:B, :S, :D, :J, :A, :X, :R, :T, :U)",
                      {{"B", QString("S%1").arg(n)},
                       {"S", status},
                       {"D", status.toString() + " DESC"},
                       {"J", juvenile},
                       {"A", adult},
                       {"X", sex},
                       {"R", race},
                       {"T", at},
                       {"U", QString("T%1").arg(n, 21, 10, QChar('0'))}});
    }

    std::unique_ptr<Connection> jail, cfg;
    std::vector<report::Document> docs;
    report::PreviewHandler previous;
};

} // namespace

TEST_P(DocStatisticsTest, WithoutSnapshotsCountsTodaysPopulationByHighestCase) {
    population(*jail);
    // Without snapshots both entry points give the same figures. The range passed in the second
    // pass has no effect on them; only the title and the audit text differ.
    for (bool asOfNow : {true, false}) {
        ui::ScriptedResponder boxes;
        boxes.expect(kTakesTime, ui::Yes).expectContaining("has not collected any historical DOC data", ui::Yes);
        TDocStatisticsReport m;
        // The trailing blank is part of the check: the facility must still match the MAIN stored
        // with the bookings.
        m.xsFacilityID = "MAIN ";
        m.xsFacilityDesc = "Main Jail";
        if (asOfNow)
            m.AsOfNowReport();
        else
            m.DateRangeReport(QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 31), QTime(23, 59)));
        boxes.verify();
        ASSERT_EQ(docs.size(), asOfNow ? 1u : 2u);
        EXPECT_EQ(figures(docs.back()), kMainFigures);
        EXPECT_EQ(texts(docs.back(), "lblRaceCode"), (QStringList{"W", "B", "U"}));
        // Adults without a heading, then one heading per further section.
        EXPECT_EQ(texts(docs.back(), "lblSection"), (QStringList{"Other", "Juveniles"}));
        EXPECT_EQ(texts(docs.back(), "lblTitle").value(0),
                  asOfNow ? "DOC Report As of Now" : "DOC Report (Based on DOC JailService)");
    }
    EXPECT_EQ(texts(docs.front(), "lblFacility"), QStringList{"Main Jail"});
    EXPECT_EQ(audit(), (QStringList{"Misc Reports, DOC, AsOfNow Report / TVXCASE",
                                    "Misc Reports, DOC, Based on DOC JailService Report / TVXCASE"}));

    // A No to either question ends the report: no print, no audit row.
    for (int no : {0, 1}) {
        ui::ScriptedResponder boxes;
        // With a No here the second question must not come up, so it is added to the script only
        // for the other pass.
        boxes.expect(kTakesTime, no == 0 ? ui::No : ui::Yes);
        if (no == 1) boxes.expectContaining("has not collected any historical DOC data", ui::No);
        TDocStatisticsReport m;
        m.xsFacilityID = "MAIN";
        m.AsOfNowReport();
        boxes.verify();
    }
    EXPECT_EQ(docs.size(), 2u);
    EXPECT_EQ(audit().size(), 2);
}

TEST_P(DocStatisticsTest, SnapshotsAreCountedWithinTheRangeBothEndsIncluded) {
    const QDate d(2024, 3, 1);
    snapshot("PRE", 1, 0, "F", "W", QDateTime(d, QTime(0, 0)));                   // at the start
    snapshot("PRE", 1, 0, "M", QVariant(), QDateTime(d.addDays(30), QTime(23, 59))); // at the end
    snapshot("SENT", 1, 0, QVariant(), "B", QDateTime(d.addDays(14), QTime(6, 0)));
    // Thirty seconds past the end. The range stops at 23:59:00 exactly and does not take in the
    // rest of that minute.
    snapshot("PRE", 1, 0, "M", "W", QDateTime(d.addDays(30), QTime(23, 59, 30)));  // after the end minute
    snapshot("PRE", 0, 1, "F", "U", QDateTime(d.addDays(31), QTime(0, 0)));        // the next day
    snapshot("HOLD", 1, 0, "F", "W", QDateTime(d.addDays(-1), QTime(23, 59)));     // the day before

    TDocStatisticsReport m;
    m.xsFacilityID = "MAIN";
    ui::ScriptedResponder boxes;
    boxes.expect(kTakesTime, ui::Yes);
    m.DateRangeReport(QDateTime(d, QTime(0, 0)), QDateTime(d.addDays(30), QTime(23, 59)));
    boxes.verify();
    ASSERT_EQ(docs.size(), 1u);
    // The two PRE rows at the ends of the range are one female and one male, races W and none, so
    // the missing race goes to column U. The SENT row has no sex and counts as U there.
    EXPECT_EQ(figures(docs.back()),
              (QStringList{"PRE -- PRE DESC | 2 | 1 1 0 | 1 0 1", "SENT -- SENT DESC | 1 | 0 0 1 | 0 1 0"}));
    EXPECT_TRUE(texts(docs.back(), "lblSection").isEmpty());
    // Only the first ten characters, the date, are compared.
    EXPECT_EQ(texts(docs.back(), "txtFrom").value(0).left(10), "03/01/2024");

    // A range without snapshots: the text and nothing printed.
    boxes.expect(kTakesTime, ui::Yes).expect("There are no inmates available within the specified date range.");
    m.DateRangeReport(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QDateTime(QDate(2020, 1, 31), QTime(23, 59)));
    boxes.verify();
    EXPECT_EQ(docs.size(), 1u);

    // As of now with snapshots: the lines of every snapshot up to today, counted over the
    // population of now.
    population(*jail);
    boxes.expect(kTakesTime, ui::Yes);
    m.AsOfNowReport();
    boxes.verify();
    ASSERT_EQ(docs.size(), 2u);
    // The snapshots decide which lines exist, and the population of now fills them. Adult HOLD has
    // a snapshot but no adult under it today, so it prints with zeros. B5 appears nowhere, because
    // no snapshot falls in the section for inmates who are neither adult nor juvenile.
    EXPECT_EQ(figures(docs.back()),
              (QStringList{"HOLD -- HOLD DESC | 0 | 0 0 0 | 0 0 0", "PRE -- PRE DESC | 2 | 0 1 1 | 0 1 1",
                           "SENT -- SENT DESC | 1 | 1 0 0 | 1 0 0", "PRE -- PRE DESC | 1 | 0 1 0 | 1 0 0"}));
}

// A case sealed from the officer takes no part in the statistics, on screen or in an export: a
// booking counts under its highest case he may see, or on the "Unknown" line when every ranked
// case of it is sealed; a snapshot of a booking with a sealed case keeps its status only when a
// case he may see has it.
TEST_P(DocStatisticsTest, SealedCasesAreCountedOnlyAsTheOfficerMaySeeThem) {
    // Takes the right away again when the test is left, also when an ASSERT returns early. Nothing
    // in the fixture's TearDown does this.
    struct ForgetRight {
        ~ForgetRight() { SetReportSealedRightForTests({}); }
    } forget;
    book(*jail, "B1", "MAIN", 1, 0, "F", "W", {"SENT", "PRE"});
    book(*jail, "B2", "MAIN", 1, 0, "M", "B", {"SENT", "XX"}); // its one ranked case sealed
    book(*jail, "B3", "MAIN", 1, 0, "M", "W", {"HOLD"});
    // Sealing comes after the bookings are made and changes the description as well, so a leak can
    // be told from the word SECRET in any output.
    jail->execute("UPDATE TVXCASE SET SEAL = 1, STATUSDESC = 'SECRET' WHERE STATUS = 'SENT'");
    // The rows without snapshots must come first, since the snapshots added for the third row stay
    // for the fourth. Without the right, B1 falls back from SENT to PRE, and B2, left with only
    // the unranked XX, goes to Unknown. In the third row B1's SENT snapshot goes to Unknown as
    // well, which makes two there. B3 has no snapshot, so HOLD is missing from the last two rows.
    const struct {
        bool sees, snapshots;
        QStringList figures;
    } rows[] = {
        {false,
         false,
         {"HOLD -- HOLD DESC | 1 | 0 1 0 | 1 0 0", "PRE -- PRE DESC | 1 | 1 0 0 | 1 0 0",
          "Unknown | 1 | 0 1 0 | 0 1 0"}},
        {true, false, {"HOLD -- HOLD DESC | 1 | 0 1 0 | 1 0 0", "SENT -- SECRET | 2 | 1 1 0 | 1 1 0"}},
        {false, true, {"PRE -- PRE DESC | 1 | 1 0 0 | 1 0 0", "Unknown | 2 | 1 1 0 | 1 1 0"}},
        {true, true, {"PRE -- PRE DESC | 1 | 1 0 0 | 1 0 0", "SENT -- SECRET | 2 | 1 1 0 | 1 1 0"}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << r.sees << r.snapshots);
        SetReportSealedRightForTests([sees = r.sees] { return sees; });
        // Runs once, when the first row with snapshots is reached. B1 gets two snapshots, one for
        // each of its statuses, so it counts twice in those rows.
        if (r.snapshots && SnapshotRows() == 0) {
            const QDateTime at(QDate(2024, 3, 2), QTime(6, 0));
            for (const auto &[bookNo, status, sex, race] :
                 {std::tuple{"B1", "PRE", "F", "W"}, {"B1", "SENT", "F", "W"}, {"B2", "SENT", "M", "B"}})
                jail->execute(
                    "INSERT INTO TVXDOCTOTALS (BOOKNO, STATUS, STATUSDESC, JUVENILE, ADULT, SEX, RACE, "
                    "SCANDATE, UNIQUEKEY) VALUES (:B, :S, :D, 0, 1, :X, :R, :T, :U)",
                    {{"B", bookNo},
                     {"S", status},
                     {"D", QString(status) == "PRE" ? "PRE DESC" : "SECRET"},
                     {"X", sex},
                     {"R", race},
                     {"T", at},
                     {"U", QString("T%1%2").arg(bookNo, status).rightJustified(22, '0')}});
        }
        // Each row prints one document, and the size check below expects only that one.
        docs.clear();
        ui::ScriptedResponder boxes;
        boxes.expect(kTakesTime, ui::Yes);
        if (!r.snapshots) boxes.expectContaining("has not collected any historical DOC data", ui::Yes);
        TDocStatisticsReport m;
        m.xsFacilityID = "MAIN";
        m.DateRangeReport(QDateTime(QDate(2024, 3, 1), QTime(0, 0)),
                          QDateTime(QDate(2024, 3, 31), QTime(23, 59)));
        boxes.verify();
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(figures(docs.back()), r.figures);
        const auto exported = tvxtest::exportedTexts(docs.back());
        EXPECT_EQ(exported.size(), 3u) << "PDF, spreadsheet and RTF";
        for (const auto &[format, text] : exported) {
            SCOPED_TRACE(format.toStdString());
            // A heading that is there in every case. It shows that text was really read from the
            // export, without which the missing words below would prove nothing.
            EXPECT_TRUE(text.contains("Population Data"));
            EXPECT_EQ(text.contains("SECRET"), r.sees);
            EXPECT_EQ(text.contains("SENT"), r.sees);
        }
    }
}

// Run only as the child of the test below: prints one facility's statistics over and over.
TEST(DocStatisticsChild, DISABLED_PrintsEastOverAndOver) {
    TPelorinIni::SetExecutablePathForSearch(qEnvironmentVariable("TVX_DOC_APP") + "/tarvex");
    std::vector<report::Document> docs;
    report::setPreviewHandler([&docs](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
    // Holds the child until the parent says GO, so that both begin printing at about the same time
    // and their runs overlap.
    tvxtest::childWaitForGo();
    for (int i = 0; i < 15; ++i) {
        ui::ScriptedResponder boxes;
        boxes.expectAny(ui::Yes).expectAny(ui::Yes);
        TDocStatisticsReport m;
        m.xsFacilityID = "EAST";
        m.AsOfNowReport();
        ASSERT_EQ(docs.size(), size_t(i + 1));
        ASSERT_EQ(figures(docs.back()), kEastFigures) << "run " << i;
    }
    // std::endl also flushes, so the word reaches the waiting parent at once and does not stay in
    // the buffer.
    std::cout << "DONE" << std::endl;
}

TEST_P(DocStatisticsTest, TwoWorkstationsPrintingAtOnceKeepTheirOwnCounts) {
    // Both facilities must be filled before the child starts, as the child only reads the
    // bookings.
    population(*jail);
    tvxtest::ChildWorkstation other("DocStatisticsChild.DISABLED_PrintsEastOverAndOver",
                                    {{"TVX_DOC_APP", site->appDir()}});
    ASSERT_TRUE(other.waitFor("READY"));
    other.say("GO");
    for (int i = 0; i < 15; ++i) {
        ui::ScriptedResponder boxes;
        boxes.expectAny(ui::Yes).expectAny(ui::Yes);
        TDocStatisticsReport m;
        m.xsFacilityID = "MAIN";
        m.AsOfNowReport();
        // Counts mixed in from EAST would raise the SENT line here, while the child checks its own
        // figures for the opposite case. ASSERT stops at the first run that differs, and the
        // message names it.
        ASSERT_EQ(figures(docs.back()), kMainFigures) << "run " << i;
    }
    EXPECT_TRUE(other.waitFor("DONE"));
    EXPECT_TRUE(other.finished()) << other.output().toStdString();
    // Fifteen prints on each side, all logged in the one JAIL database; a print that failed to
    // leave its row would show here.
    EXPECT_EQ(audit().size(), 30);
}

// Applies to the fixture's tests only. The child is a plain TEST and takes its backend from the
// folder it is given.
INSTANTIATE_TEST_SUITE_P(Backends, DocStatisticsTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);
