// Who is where: the listing by dorm, the listing by cell (with empty beds, by name or by bed, with
// or without pictures), the work-release and inmate-worker lists; rows and counts read from the
// text device on both backends.
#include "support/LayoutFit.h"
#include "SiteFixture.h"
#include "foundation/forms/frmCellNoRange.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "reports/dmDormListReport.h"
#include "reports/dmInmListByCell.h"
#include "reports/dmWorkReleaseReport.h"
#include <gtest/gtest.h>

using namespace db;

namespace {

const QString kCheckedOut = "Include checked out inmates?";
const QString kNewPage = "Would you like the report to make a new page after a group is printed?";
const QString kEmptyCells = "Include Empty Cells?";

// Seeds one small jail for every test and catches what the reports print. SetUp replaces the
// preview handler, so a finished report lands in docs; a test runs a report, then reads the last
// document with texts() and the audit trail with auditNotes(). Cells and beds must be stored
// before book() is called, since it looks up their keys.
class HousingRostersTest : public tvxtest::SiteFixture {
protected:
    // Runs once before the first test of the suite, so the function is registered before any
    // roster is printed.
    static void SetUpTestSuite() { RegisterCellDescriptionFunction(); }
    void SetUp() override {
        SiteFixture::SetUp();
        jail = site->open("JAIL");
        // The old handler is kept so that TearDown can put it back. The lambda holds this fixture,
        // so it must not stay installed after the fixture is gone.
        previous = report::setPreviewHandler(
            [this](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
        // Two cells of pod P1 (101 with two beds, 102 with one) and one of pod P2.
        for (const auto &[cell, pod] : {std::pair{"101", "P1"}, {"102", "P1"}, {"201", "P2"}}) {
            jail->execute("INSERT INTO CfgCell (FacilityID, Facility, DormCode, Pod, CellNo, UNIQUEKEY) VALUES ('MAIN', "
                          "'Main Jail', 'D1', :P, :C, :U)",
                          {{"P", pod}, {"C", cell}, {"U", QString("CELL%1").arg(cell).leftJustified(22, '0')}});
            const int key = jail->scalar("SELECT CellKey FROM CfgCell WHERE CellNo = :C", {{"C", cell}}).toInt();
            for (const char *bed : {"1", "2"}) {
                // Only cell 101 gets a second bed. The beds are then 101*1, 101*2, 102*1 and
                // 201*1, and the bookings below leave 102*1 empty.
                if (QString(cell) != "101" && QString(bed) == "2") continue;
                jail->execute("INSERT INTO CfgBed (CellKey, CellNo, BedDesc, UniqueKey) VALUES (:K, :C, :B, :U)",
                              {{"K", key}, {"C", cell}, {"B", bed}, {"U", QString("BED%1%2").arg(cell, bed).leftJustified(22, '0')}});
            }
        }
        book("T1", "ADAMS", "101", "1", "P1", 0);
        book("T2", "BAKER", "101", "2", "P1", 1); // checked out
        book("T3", "COLE", "201", "1", "P2", 0);
        book("T4", "DOE", QString(), QString(), QString(), 0); // no cell
        book("T5", "EVANS", QString(), QString(), QString(), 0, "EAST");
        // A released booking lives in TVXHISTO, not in TARVEX, so it turns up only where a test
        // asks for released inmates. It has no middle name, hence the printed GONE, GUS.
        jail->execute("INSERT INTO TVXHISTO (BOOKNO, KORVID, UNIQUEKEY, LNAME, FNAME, FACICODE, FACILITY, NAMERELEAS, "
                      "BOOKDATE, POD, CELLNO) VALUES ('H1', 'KH1', 'UH1', 'GONE', 'GUS', 'MAIN', 'Main Jail', 1, :D, "
                      "'P1', 'D1-P1-101*1')",
                      {{"D", QDateTime(QDate(2024, 1, 2), QTime(0, 0))}});
    }
    void TearDown() override {
        report::setPreviewHandler(previous);
        jail.reset();
        SiteFixture::TearDown();
    }

    // Stores a current booking of ANN M with the given last name. checkedOut goes into NAMERELEAS,
    // where 1 stands for checked out. An empty cell leaves the cell key, bed key and cell text
    // null, which is how an inmate without a cell is stored.
    void book(const QString &bookNo, const QString &last, const QString &cell, const QString &bed, const QString &pod,
              int checkedOut, const QString &faci = "MAIN") {
        QVariant cellKey, bedKey, cellNo;
        if (!cell.isEmpty()) {
            cellKey = jail->scalar("SELECT CellKey FROM CfgCell WHERE CellNo = :C", {{"C", cell}});
            // BED holds the key of the bed, not its label: the label 1 is looked up within the
            // cell, because other cells have a bed 1 too.
            bedKey = jail->scalar("SELECT BedNo FROM CfgBed WHERE CellKey = :K AND BedDesc = :B",
                                  {{"K", cellKey}, {"B", bed}}).toString();
            // The composed text is dorm, pod, cell and bed, for example D1-P1-101*1, the form in
            // which the tests also give a range.
            cellNo = QString("D1-%1-%2*%3").arg(pod, cell, bed);
        }
        jail->execute("INSERT INTO TARVEX (BOOKNO, KORVID, UNIQUEKEY, LNAME, FNAME, MNAME, FACICODE, FACILITY, "
                      "NAMERELEAS, BOOKDATE, POD, CELLKEY, BED, CELLNO, SEX, RACE, AGE, CLASSCODE, CLASSCODEDESC) "
                      "VALUES (:B, :K, :U, :L, 'ANN', 'M', :F, 'Main Jail', :R, :D, :P, :CK, :BD, :C, 'F', 'W', 30, "
                      "NULL, NULL)",
                      {{"B", bookNo},
                       {"K", "K" + bookNo},
                       {"U", "U" + bookNo.rightJustified(21, '0')},
                       {"L", last},
                       {"F", faci},
                       {"R", checkedOut},
                       {"D", QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
                       {"P", pod.isEmpty() ? QVariant() : QVariant(pod)},
                       {"CK", cellKey},
                       {"BD", bedKey},
                       {"C", cellNo}});
    }
    // Collects the texts of one report element from the last printed document, in the order the
    // device lists them. It needs at least one document, so a test asserts its first print before
    // calling this.
    QStringList texts(const QString &element) const {
        QStringList out;
        for (const report::TextEntry &e : report::textEntries(docs.back()))
            if (e.element == element) out << e.text;
        return out;
    }
    QStringList auditNotes() {
        QStringList out;
        for (const QVariantList &r : jail->rows("SELECT NOTE2 FROM JAILTRANSLOG WHERE NOTE1 = 'Jail Reports Module' ORDER BY NOTE2"))
            out << r[0].toString();
        return out;
    }

    std::unique_ptr<Connection> jail;
    // Grows by one document per print and is not cleared within a test, so the expected sizes add
    // up over the steps.
    std::vector<report::Document> docs;
    report::PreviewHandler previous;
};

} // namespace

// Runs the dorm list in three ways on the same data: with cell groups, by dorm alone, and for
// released bookings. Each step has its own responder and report object, so answers and flags do
// not carry over.
TEST_P(HousingRostersTest, DormListGroupsByDormAndCellAndCountsTheFlags) {
    {
        ui::ScriptedResponder boxes;
        boxes.expect(kCheckedOut, ui::Yes).expect(kNewPage, ui::No);
        TdtmDormListReport m;
        m.xsFacilityID = "MAIN";
        m.DormListWithGroup();
        boxes.verify();
    }
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("txtName"), (QStringList{"DOE, ANN M", "ADAMS, ANN M", "* BAKER, ANN M", "COLE, ANN M"}));
    EXPECT_EQ(texts("txtCellHeader"), (QStringList{"Cell not assigned.", "D1-P1-101", "D1-P2-201"}));
    EXPECT_EQ(texts("txtDorm"), (QStringList{"", "P1", "P2"}));
    EXPECT_EQ(texts("txtClassDesc").value(0), "N/A");
    // The counts follow the three dorm groups: no pod, P1 and P2. P1 holds ADAMS, who is in, and
    // BAKER, who is out, so it shows 1 and 1; together 3 in and 1 out make the total of 4.
    EXPECT_EQ(texts("varDormCheckedOut"), (QStringList{"0", "1", "0"}));
    EXPECT_EQ(texts("varDormIn"), (QStringList{"1", "1", "1"}));
    EXPECT_EQ(texts("varSummaryTotal"), QStringList{"4"});
    EXPECT_EQ(texts("varSummaryCheckedOut"), QStringList{"1"});
    EXPECT_EQ(texts("varTotalInmates"), QStringList{"4"});
    EXPECT_EQ(texts("lblTitle"), QStringList{"Inmate Listing by Dorm"});
    EXPECT_EQ(texts("lblCheckedOutNote").value(0), "* Checked out inmate names are italicized and noted with an asterisk");

    // Present inmates only, dorm only, each dorm on its own page.
    {
        ui::ScriptedResponder boxes;
        boxes.expect(kCheckedOut, ui::No).expect(kNewPage, ui::Yes);
        TdtmDormListReport m;
        m.xsFacilityID = "MAIN";
        m.DormListWithNoCell();
        boxes.verify();
    }
    EXPECT_EQ(texts("txtName"), (QStringList{"DOE, ANN M", "ADAMS, ANN M", "COLE, ANN M"}));
    EXPECT_EQ(texts("txtClassDesc").value(0), "Not Applicable");
    EXPECT_EQ(texts("varSummaryTotal"), QStringList{"3"});
    // With a new page per group, the three groups take three pages, so the last text of the
    // document stands on page 3.
    EXPECT_EQ(report::textEntries(docs.back()).back().page, 3);

    // Released bookings: no question about checked-out inmates; still printed when empty.
    for (const QString &faci : {QString("MAIN"), QString("NONE")}) {
        ui::ScriptedResponder boxes;
        boxes.expect(kNewPage, ui::No);
        TdtmDormListReport m;
        m.xsFacilityID = faci;
        // Clearing xbActive turns the report to the released bookings, so GONE is listed and the
        // current bookings are not.
        m.xbActive = false;
        m.DormListWithGroup();
        boxes.verify();
        EXPECT_EQ(texts("txtName"), faci == "MAIN" ? QStringList{"* GONE, GUS"} : QStringList{}) << faci.toStdString();
    }
    // Two prints above plus one for MAIN and one for NONE: the empty facility still gives a
    // document.
    EXPECT_EQ(docs.size(), 4u);
}

TEST_P(HousingRostersTest, DormListWithPicturesPrintsABlockPerInmate) {
    ui::ScriptedResponder boxes;
    boxes.expect(kCheckedOut, ui::Yes).expect(kNewPage, ui::No);
    TdtmDormListReport m;
    m.xsFacilityID = "MAIN";
    m.DormListWithPictures();
    boxes.verify();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("txtName").size(), 4);
    // The blocks come in the same order as the rows of the plain list: T4 without a cell, then
    // cell 101, then cell 201.
    EXPECT_EQ(texts("txtBookNo"), (QStringList{"T4", "T1", "T2", "T3"}));
    EXPECT_EQ(texts("txtClass").value(0), "Not Applicable ");
    EXPECT_EQ(texts("varCellCheckedOut"), (QStringList{"0", "1", "0"}));
    EXPECT_EQ(texts("lblCellCheckedOut").value(0), "Inmates Checked Out of Cell:");
    EXPECT_EQ(texts("lblDormCheckedOut").value(0), "Inmates Checked Out of Dorm:");
}

TEST_P(HousingRostersTest, CellRosterWithEmptyBedsListsEveryConfiguredBed) {
    {
        ui::ScriptedResponder boxes;
        boxes.expect(kCheckedOut, ui::No).expect(kEmptyCells, ui::Yes);
        TdtmInmListByCell m(false);
        m.xsFacilityID = "MAIN";
        m.PrintRange(true, {}, {});
        boxes.verify();
    }
    ASSERT_EQ(docs.size(), 1u);
    // The checked-out occupant of a configured bed stays; the empty bed shows its composed text.
    EXPECT_EQ(texts("txtCellNo"),
              (QStringList{"Cell not assigned.", "D1-P1-101*1", "D1-P1-101*2", "MAIN*D1*102*1", "D1-P2-201*1"}));
    // Five rows for four inmates: DOE without a cell plus the four configured beds, with no name
    // beside the empty bed 102*1.
    EXPECT_EQ(texts("txtName"), (QStringList{"DOE, ANN M", "ADAMS, ANN M", "* BAKER, ANN M", "", "COLE, ANN M"}));
    EXPECT_EQ(texts("txtClass").value(3), ""); // the empty bed has no classification
    EXPECT_EQ(texts("txtClass").value(0), "Not assigned. ");
    EXPECT_EQ(texts("varSummaryTotal"), QStringList{"4"});
    EXPECT_EQ(texts("varSummaryCheckedOut"), QStringList{"1"});
    EXPECT_EQ(texts("varSummaryIn"), QStringList{"3"});
    EXPECT_EQ(texts("lblTitle"), QStringList{"Listing by All Cells - Empty Beds Included"});
    EXPECT_TRUE(texts("lblFromCell").isEmpty());
    EXPECT_EQ(auditNotes(), QStringList{"Inmate Reports, By Cell Report without Inmate Picture"});

    // By name over a range: no question about empty cells; grouped by the cell without its bed.
    {
        ui::ScriptedResponder boxes;
        boxes.expect(kCheckedOut, ui::Yes);
        TdtmInmListByCell m(false);
        m.xsFacilityID = "MAIN";
        m.xbSortAlpha = true;
        // The range runs over bed texts: from *1 to *9 takes in both beds of cell 101 and leaves
        // out COLE in 201.
        m.PrintRange(false, "D1-P1-101*1", "D1-P1-101*9");
        boxes.verify();
    }
    EXPECT_EQ(texts("txtName"), (QStringList{"ADAMS, ANN M", "* BAKER, ANN M"}));
    EXPECT_EQ(texts("txtCellHeader"), QStringList{"D1-P1-101"});
    EXPECT_EQ(texts("lblTitle"), QStringList{"Listing by Specified Cells"});
    EXPECT_EQ(texts("txtFromCell"), QStringList{"D1-P1-101*1"});

    // Nothing in the range: the text, no print.
    ui::ScriptedResponder boxes;
    boxes.expect(kCheckedOut, ui::Yes).expect(kEmptyCells, ui::No).expect("No inmates were found for the selected criteria.");
    TdtmInmListByCell m(true);
    m.xsFacilityID = "MAIN";
    m.PrintRange(false, "X", "Y");
    boxes.verify();
    EXPECT_EQ(docs.size(), 2u);
}

TEST_P(HousingRostersTest, CellRosterWithPicturesShowsAnEmptyBedInPlaceOfAnInmate) {
    ui::ScriptedResponder boxes;
    boxes.expect(kCheckedOut, ui::Yes).expect(kEmptyCells, ui::Yes);
    TdtmInmListByCell m(true);
    m.xsFacilityID = "MAIN";
    m.PrintRange(true, {}, {});
    boxes.verify();
    ASSERT_EQ(docs.size(), 1u);
    // Bed 102*1 is the one without an occupant, so it alone gets the empty-bed block; the four
    // bookings keep theirs.
    EXPECT_EQ(texts("txtEmptyBed"), QStringList{"MAIN*D1*102*1"});
    EXPECT_EQ(texts("lblEmptyBed"), QStringList{"Cell Not Assigned: "});
    EXPECT_EQ(texts("txtBookNo"), (QStringList{"T4", "T1", "T2", "T3"}));
    EXPECT_EQ(texts("txtClass").value(0), "Not assigned. ");
    EXPECT_EQ(texts("lblTitle"), QStringList{"Listing by All Cells with Inmate Picture - Empty Beds Included"});
    EXPECT_EQ(auditNotes(), QStringList{"Inmate Reports, By Cell Report with Inmate Picture "});
}

TEST_P(HousingRostersTest, WorkReleaseAndInmateWorkersGroupTheirInmates) {
    // These flags set up both lists: T1 and T2 share a work-release type, T3 has none. T2 is
    // checked out, so neither list should show that booking.
    jail->execute("UPDATE TARVEX SET WORKRELEASE = 1, WORKRELTYPE = 'DAY' WHERE BOOKNO IN ('T1', 'T2')");
    jail->execute("UPDATE TARVEX SET WORKRELEASE = 1 WHERE BOOKNO = 'T3'");
    jail->execute("UPDATE TARVEX SET TRUSTY = 1, TRUSTYSTATUS = 'A' WHERE BOOKNO IN ('T1', 'T2', 'T4')");
    jail->execute("UPDATE TARVEX SET NAMERELEAS = NULL WHERE BOOKNO = 'T4'"); // present all the same
    jail->execute("UPDATE TARVEX SET TRUSTY = 1, CLASSCODE = 'MIN', CLASSCODEDESC = 'MINIMUM' WHERE BOOKNO = 'T3'");
    ui::ScriptedResponder boxes;
    TdtmWorkReleaseReport w;
    w.xsFacilityID = "MAIN";
    w.WorkRelease();
    ASSERT_EQ(docs.size(), 1u);
    // The missing type forms a group of its own, with an empty heading, ahead of DAY; that is why
    // COLE comes before ADAMS.
    EXPECT_EQ(texts("txtType"), (QStringList{"", "DAY"}));
    EXPECT_EQ(texts("txtName"), (QStringList{"COLE, ANN M", "ADAMS, ANN M"}));
    EXPECT_EQ(texts("lblTitle"), QStringList{"Work Release Report"});

    // The trailing blank in the facility code must not keep the MAIN inmates from being found.
    PrintTrustyInmateWorkers("clerk", "MAIN ");
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(texts("txtClassCode"), (QStringList{"Classification Code not assigned.", "MIN"}));
    EXPECT_EQ(texts("txtName"), (QStringList{"ADAMS, ANN M", "DOE, ANN M", "COLE, ANN M"}));
    EXPECT_EQ(texts("txtTrustyStatus").value(0), "A");
    EXPECT_EQ(texts("txtUserName"), QStringList{"clerk"});
    // The global report pointer must be null again after the call, so no later code reaches a
    // report that has ended.
    EXPECT_EQ(dtmTrustyInmateWorkersReport, nullptr);
    EXPECT_EQ(auditNotes(), (QStringList{"Jail Reports Inmate Workers", "Work Release Reports, , "}));
    EXPECT_TRUE(boxes.shown().isEmpty());

    // Nobody: the texts, no print.
    boxes.expect("There are no inmates with Work Release status assigned.")
        .expect("There are no inmates with Inmate Worker status assigned.");
    w.xsFacilityID = "EAST";
    w.WorkRelease();
    PrintTrustyInmateWorkers("clerk", "EAST");
    boxes.verify();
    EXPECT_EQ(docs.size(), 2u);
}

// Every text of the housing rosters shows whole in its box and stands a blank apart from its
// neighbours on the line, at the longest values a site holds (those of the demo site).
TEST_P(HousingRostersTest, EveryTextFitsItsBox) {
    // There is no WHERE, so all bookings get the long values. SUBSTR(BOOKNO, 2, 1) takes the digit
    // of T1 to T5, which keeps the numbers distinct: T1 becomes HCSO26TVN000131. Both expressions
    // read the booking number as it was before the update.
    jail->execute(
        "UPDATE TARVEX SET LNAME = 'RODRIGUEZ', FNAME = 'STEPHANIE', MNAME = 'CHRISTINE', "
        "FACILITY = 'Harlan County Detention Ctr', CLASSCODE = 'MAX', CLASSCODEDESC = 'MAXIMUM CUSTODY', "
        "KORVID = 'HCSO26MNI00011' || SUBSTR(BOOKNO, 2, 1), "
        "BOOKNO = 'HCSO26TVN00013' || SUBSTR(BOOKNO, 2, 1), DOB = :DOB, AGE = 100, WORKRELEASE = 1, "
        "WORKRELTYPE = 'DAY', TRUSTY = 1, TRUSTYSTATUS = 'KIT', "
        "HOLD = 1, RELDEMANDAGNCYDESC = 'HARLAN COUNTY SHERIFF''S OFFICE', "
        "JURISDICTION = 'HARLAN COUNTY SHERIFF''S OFFICE'",
        {{"DOB", QDateTime(QDate(2007, 3, 18), QTime(0, 0))}});
    ui::ScriptedResponder boxes;
    // Holds positions in docs rather than pointers, because docs may move its elements when it
    // grows.
    std::vector<std::pair<const char *, size_t>> printed;
    // Runs one report and records it only if it added a document, so a failed print is reported by
    // name and the loop at the end does not check an older document in its place.
    auto print = [&](const char *what, const std::function<void()> &run) {
        const size_t before = docs.size();
        run();
        EXPECT_EQ(docs.size(), before + 1) << what;
        if (docs.size() > before) printed.emplace_back(what, docs.size() - 1);
    };
    for (bool pictures : {false, true}) {
        boxes.expect(kCheckedOut, ui::Yes).expect(kNewPage, ui::No);
        TdtmDormListReport dorms;
        dorms.xsFacilityID = "MAIN";
        print(pictures ? "dorm list with pictures" : "dorm list",
              [&] { pictures ? dorms.DormListWithPictures() : dorms.DormListWithGroup(); });
        boxes.expect(kCheckedOut, ui::Yes).expect(kEmptyCells, ui::Yes);
        TdtmInmListByCell cells(pictures);
        cells.xsFacilityID = "MAIN";
        print(pictures ? "cell roster with pictures" : "cell roster",
              [&] { cells.PrintRange(true, {}, {}); });
    }
    TdtmWorkReleaseReport work;
    work.xsFacilityID = "MAIN";
    print("work release", [&] { work.WorkRelease(); });
    print("inmate workers", [&] { PrintTrustyInmateWorkers("clerk", "MAIN"); });
    boxes.verify();
    for (const auto &[what, i] : printed) {
        SCOPED_TRACE(what);
        EXPECT_EQ(layoutfit::layoutFaults(docs[i]), QStringList{});
        // Writes the documents out for viewing only when the variable names a folder; the file
        // name comes from the label, for example cell-roster-with-pictures.pdf.
        if (const QString dir = qEnvironmentVariable("TVX_ROSTER_PDF_DIR"); !dir.isEmpty())
            report::writePdf(docs[i], QStringLiteral("%1/%2.pdf").arg(dir, QString(what).replace(' ', '-')));
    }
}

// Runs each test above once per database backend, with the backend in the test name.
INSTANTIATE_TEST_SUITE_P(Backends, HousingRostersTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);
