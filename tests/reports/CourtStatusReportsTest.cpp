// The court-status lists: inmates with first appearance pending (with the cut-off time of the
// day), inmates on hold, and inmates with case adjustments in a booking range; read from the text
// device on both backends.
#include "support/LayoutFit.h"
#include "SiteFixture.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmSharedINI.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "reports/dmFirstAppearanceRpt.h"
#include "reports/dmInmCaseAdjRpt.h"
#include "reports/dmOnHoldRpt.h"
#include <gtest/gtest.h>

using namespace db;
using report::TextEntry;

namespace {

// The present moment for each test here. The cut-off test builds its cases from this date and
// needs the time to be later than 08:00, so that a cut-off at 08:00 has already passed today.
const QDateTime kCourtNow(QDate(2024, 3, 5), QTime(10, 0));

// Each test fills the JAIL database through the helpers, runs a report module and then reads what
// was printed from docs, where the preview handler puts a copy of each document in place of a
// window. gtest builds a new fixture object for each test, so docs, seesSealed and the two
// counters start afresh. The clock, the preview handler, the sealed right and dtmSharedINI live
// outside the fixture, so TearDown has to put each of them back.
class CourtStatusReportsTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        // Set before the base class set-up, so that set-up already runs on the fixed time.
        TdtmTarvex::SetClock([] { return kCourtNow; });
        SiteFixture::SetUp();
        jail = site->open("JAIL");
        settings = std::make_unique<TdtmSharedINI>();
        // The global only borrows the object. The fixture owns it through settings, and a test
        // that writes a setting through settings changes what the reports read through the global.
        dtmSharedINI = settings.get();
        previous = report::setPreviewHandler(
            [this](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
        // The lambda reads seesSealed each time it is called, so a test can grant or withdraw the
        // right between two reports without registering it again.
        SetReportSealedRightForTests([this] { return seesSealed; });
    }
    void TearDown() override {
        // The handler set in SetUp holds a pointer to this fixture, so it must be gone before the
        // fixture is destroyed. The same holds for the sealed right below.
        report::setPreviewHandler(previous);
        SetReportSealedRightForTests({});
        settings.reset();
        dtmSharedINI = nullptr;
        jail.reset();
        TdtmTarvex::SetClock(nullptr);
        SiteFixture::TearDown();
    }

    // The defaults describe an inmate who passes the ordinary filters: adult, in MAIN, not checked
    // out, not on hold, with no cell. A test changes only the argument it is about. The other keys
    // are derived from bookNo, so a booking number may be used once per test, and the cases and
    // charges rebuild the same "K" + bookNo.
    void book(const QString &bookNo, const QString &last, const QString &faci = "MAIN", int checkedOut = 0,
              const QDateTime &booked = QDateTime(QDate(2024, 3, 1), QTime(9, 0)), int hold = 0,
              int adult = 1, const QVariant &cell = {}) {
        // The booking moment is split over two columns: BOOKDATE holds the day at midnight, and
        // BOOKTIME holds the time on 1899-12-30, the zero day of the Delphi and OLE date type. A
        // query over a booking range has to put the two together again.
        jail->execute(
            "INSERT INTO TARVEX (BOOKNO, KORVID, UNIQUEKEY, LNAME, FNAME, MNAME, FACICODE, FACILITY, "
            "NAMERELEAS, BOOKDATE, BOOKTIME, CELLNO, SEX, RACE, AGE, DOB, HOLD, ADULT, RELDEMANDAGNCYDESC) "
            "VALUES (:B, :K, :U, :L, 'ANN', 'M', :F, 'Main Jail', :R, :BD, :BT, :C, 'F', 'W', 30, :DOB, :H, "
            ":A, 'US MARSHALS')",
            {{"B", bookNo},
             {"K", "K" + bookNo},
             {"U", "U" + bookNo.rightJustified(21, '0')},
             {"L", last},
             {"F", faci},
             {"R", checkedOut},
             {"BD", QDateTime(booked.date(), QTime(0, 0))},
             {"BT", QDateTime(QDate(1899, 12, 30), booked.time())},
             {"C", cell},
             {"DOB", QDateTime(QDate(1990, 7, 4), QTime(0, 0))},
             {"H", hold},
             {"A", adult}});
    }
    // Adds an active case with a law enforcement bond of 2500 by SGT ROE. The defaults leave the
    // first appearance pending and the case unsealed. A null added, court or comments reaches the
    // table as NULL, which is how the tests get at the reports' substitute texts.
    void kase(const QString &bookNo, const QString &caseNo, const QVariant &status, int firstDone = 0,
              int sealed = 0, const QVariant &added = QDateTime(QDate(2024, 3, 1), QTime(9, 0)),
              const QVariant &court = {}, const QVariant &comments = {}) {
        // caseInt is raised in the "I" entry and read again in the "U" entry. This works because
        // the elements of a braced list are evaluated from left to right; moving "U" above "I"
        // would build the key from the previous case's number.
        jail->execute(
            "INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, ACTIVE, SEAL, FIRSTAPPEARANCEDONE, "
            "COURTCASENUM, BONDLEO, BONDLEOAUTH, BONDLEOAMOUNT, STATUS, AddDateTime, COURT, COMMENTS, "
            "AGENCY, ATTORNEYNAME, PUBLICDEFENDERASSIGNED, SENTEND, CaseLength, CaseTimeCredited, "
            "CaseTimeRemaining, CaseTimeServed, CaseTimeWorked, CaseCreditForTimeServed, UNIQUEKEY) "
            "VALUES (:B, :C, :I, :K, 1, :S, :FA, :CC, 1, 'SGT ROE', 2500, :ST, :AD, :CO, :CM, 'WCSO', "
            "'J. LAW', 1, :SE, 3.177083333333, 0.5, 2, 1, 1.5, 0.25, :U)",
            {{"B", bookNo},
             {"C", caseNo},
             {"I", ++caseInt},
             {"K", "K" + bookNo},
             {"S", sealed},
             {"FA", firstDone},
             {"CC", "CC-" + caseNo},
             {"ST", status},
             {"AD", added},
             {"CO", court},
             {"CM", comments},
             {"SE", QDateTime(QDate(2024, 6, 1), QTime(12, 0))},
             {"U", "C" + QString::number(caseInt).rightJustified(21, '0')}});
    }
    // A null amount stands for a charge without a bond. COUNTS is 2 on each charge, yet the totals
    // expected below are plain sums of the amounts, so a report that multiplied by the count would
    // fail. As in kase, the counter must be raised in "I" before "U" reads it.
    void charge(const QString &bookNo, const QString &caseNo, const QString &chargeNo, const QVariant &amount,
                const QString &desc) {
        jail->execute(
            "INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, FSN, FSDESC, FCICCODEV, "
            "COUNTS, BONDCHARGEAMOUNT, UNIQUEKEY) VALUES (:B, :C, :N, :I, :K, '2913.02', :D, 'THEFT', 2, :A, "
            ":U)",
            {{"B", bookNo},
             {"C", caseNo},
             {"N", chargeNo},
             {"I", ++chargeInt},
             {"K", "K" + bookNo},
             {"D", desc},
             {"A", amount},
             {"U", "H" + QString::number(chargeInt).rightJustified(21, '0')}});
    }
    // Takes two rows. The adjustment itself knows only its booking, and the second row ties it to
    // a case. The id goes into both unique keys, so it must differ for each adjustment in a test,
    // even across bookings.
    void adjustment(const QString &bookNo, const QString &caseNo, int id, int kind, double amount,
                    const QVariant &comments = {}) {
        jail->execute(
            "INSERT INTO SENTENCEADJUSTMENTS (BOOKNO, ADJUSTMENTID, AdjusterId, AdjusterName, "
            "AdjustmentAmount, AdjustmentComments, AdjustmentKind, AdjustmentTime, UNIQUEKEY) VALUES (:B, "
            ":I, '0100', 'SGT ROE', :AM, :CM, :K, :T, :U)",
            {{"B", bookNo},
             {"I", id},
             {"AM", amount},
             {"CM", comments},
             {"K", kind},
             {"T", QDateTime(QDate(2024, 3, 4), QTime(14, 30))},
             {"U", "D" + QString::number(id).rightJustified(21, '0')}});
        jail->execute(
            "INSERT INTO SENTENCEADJCASELIST (BOOKNO, CASENO, ADJUSTMENTID, UNIQUEKEY) VALUES (:B, :C, :I, "
            ":U)",
            {{"B", bookNo},
             {"C", caseNo},
             {"I", id},
             {"U", "L" + QString::number(id).rightJustified(21, '0')}});
    }

    // Looks only at the document printed last, in the order the text device gives its entries.
    // docs must not be empty, since back() on an empty vector is undefined; for this reason the
    // tests check docs.size() with ASSERT before they read the first document.
    std::vector<TextEntry> entries(const QString &element) const {
        std::vector<TextEntry> out;
        for (const TextEntry &e : report::textEntries(docs.back()))
            if (e.element == element) out.push_back(e);
        return out;
    }
    // Duplicates and order are kept, so comparing with a list checks how often and in which order
    // an element was printed. An element that was not printed gives an empty list, not an error.
    QStringList texts(const QString &element) const {
        QStringList out;
        for (const TextEntry &e : entries(element))
            out << e.text;
        return out;
    }
    // Tells the reports apart: the first-appearance list leaves one such row per print, while the
    // on-hold and case adjustments lists are expected to leave none.
    int auditRows() {
        return jail->rows("SELECT NOTE2 FROM JAILTRANSLOG WHERE NOTE1 = 'Jail Reports Module'").size();
    }

    std::unique_ptr<Connection> jail;
    std::unique_ptr<TdtmSharedINI> settings;
    std::vector<report::Document> docs;
    report::PreviewHandler previous;
    bool seesSealed = false;
    int caseInt = 0, chargeInt = 0;
};

} // namespace

// Each booking other than B1 misses the list for one reason: B2 is checked out, B3 has no pending
// case, B4 is in another facility, and B5's only pending case is sealed. B1 mixes pending and
// finished cases, so its finished case C4 must drop out while the inmate stays.
TEST_P(CourtStatusReportsTest, FirstAppearanceListsPendingCasesWithHoldsBondsAndTotals) {
    book("B1", "SMITH");
    kase("B1", "C1", "HOLD FOR FBI");
    charge("B1", "C1", "CHRG0001", "100.00", "THEFT OF A MOTOR VEHICLE");
    charge("B1", "C1", "CHRG0002", QVariant(), "RESISTING ARREST");
    kase("B1", "C2", "ON HOLD NOW"); // no charges
    // The lower-case spelling has to count as well: three txtHold entries are expected below, one
    // for each of C1, C2 and C3.
    kase("B1", "C3", "STATE hold");
    charge("B1", "C3", "CHRG0001", "20.50", "TRESPASS");
    kase("B1", "C4", "OPEN", 1); // first appearance done
    charge("B1", "C4", "CHRG0001", "999.00", "DONE CHARGE");
    book("B2", "ADAMS", "MAIN", 1); // checked out
    kase("B2", "C1", "OPEN");
    book("B3", "BAKER"); // only a finished case
    kase("B3", "C1", "OPEN", 1);
    book("B4", "DOE", "EAST");
    kase("B4", "C1", "OPEN");
    book("B5", "COLE", "MAIN", 0, QDateTime(QDate(2024, 3, 2), QTime(13, 5)), 0, 1, "A-101");
    kase("B5", "C1", "OPEN", 0, 1); // sealed
    charge("B5", "C1", "CHRG0001", "75.00", "SEALED CHARGE");
    // The officer who set the first case's bond, by a name as long as its column holds.
    const QString authority = "ACTING DEPUTY SHERIFF WATCH COMMANDER ON DUTY NORTH PRECINCT";
    // Ties the name to the column's declared size. If the column is made wider, the test stops
    // here, where otherwise the layout check would go on with a name that is no longer the longest
    // possible.
    ASSERT_EQ(authority.size(), db::findColumnDef("TVXCASE", "BONDLEOAUTH")->size);
    jail->execute("UPDATE TVXCASE SET BONDLEOAUTH = :A, BONDLEOAMOUNT = 1234567 WHERE BOOKNO = 'B1' AND "
                  "CASENO = 'C1'",
                  {{"A", authority}});

    TdtmFirstAppearanceRpt m;
    m.xsTvxUserName = "jdoe";
    m.xsFacilityID = "MAIN";
    ui::ScriptedResponder boxes;
    m.FirstAppearance();
    ASSERT_EQ(docs.size(), 1u);
    // COLE's one pending case is sealed from the officer: he is not listed.
    EXPECT_EQ(texts("txtName"), QStringList{"SMITH, ANN M"});
    EXPECT_EQ(texts("txtCellNo"), QStringList{"Cell not assigned."});
    EXPECT_EQ(texts("txtDOB").first(), "07/04/1990");
    // SMITH's pending cases, each hold status marked wherever HOLD stands; COLE's sealed case, its
    // charge and amount are left out.
    EXPECT_EQ(texts("txtCaseNo"), (QStringList{"C1", "C2", "C3"}));
    EXPECT_EQ(texts("txtHold").size(), 3);
    EXPECT_TRUE(texts("lblSealedCase").isEmpty());
    EXPECT_FALSE(texts("txtFSDesc").contains("SEALED CHARGE"));
    EXPECT_EQ(texts("txtFSDesc"), (QStringList{"THEFT OF A MOTOR VEHICLE", "RESISTING ARREST", "TRESPASS"}));
    // A charge without a bond amount prints a bare 0 in this list, while the on-hold list prints
    // $0.00 for the same case.
    EXPECT_EQ(texts("txtChargeBond"), (QStringList{"$100.00", "0", "$20.50"}));
    EXPECT_EQ(texts("txtBondBy"), (QStringList{authority, "SGT ROE", "SGT ROE"}));
    EXPECT_EQ(texts("txtBondAmount"), (QStringList{"$1,234,567.00", "$2,500.00", "$2,500.00"}));
    // The longest bond authority and a seven-digit amount are on this page, so an empty fault list
    // means that these widest values still fit.
    EXPECT_EQ(layoutfit::layoutFaults(docs[0]), QStringList{});
    EXPECT_EQ(texts("lblBondLeo").first(), "Bond By LEO");
    EXPECT_EQ(texts("txtAttorney").first(), "J. LAW");
    // The case without charges still prints its header and its (zero) total.
    EXPECT_EQ(texts("varCaseBondTotal"), (QStringList{"$100.00", "$0.00", "$20.50"}));
    // The sum of the three case totals, 100.00 + 0.00 + 20.50. The law enforcement bond amounts,
    // such as the $1,234,567.00 of C1, are printed but not added, and neither is the 999.00 of the
    // finished case C4.
    EXPECT_EQ(texts("varInmateBondTotal"), QStringList{"$120.50"});
    EXPECT_EQ(texts("lblProbableCause").size(), 3);
    EXPECT_EQ(texts("lblTitle"), QStringList{"Inmates With First Appearance Pending"});
    const auto audit =
        jail->rows("SELECT NOTE2, EVENT_TABLE, EVENT, USER_ID FROM JAILTRANSLOG WHERE NOTE1 = 'Jail "
                   "Reports Module'");
    ASSERT_EQ(audit.size(), 1);
    EXPECT_EQ(audit[0][0].toString(), "Misc Reports, First Appearance Report");
    EXPECT_EQ(audit[0][1].toString().trimmed(), "TARVEX");
    EXPECT_EQ(audit[0][2].toInt(), int(etPrint));
    EXPECT_EQ(audit[0][3].toString().trimmed(), "jdoe");
    EXPECT_TRUE(boxes.shown().isEmpty());

    // With the sealed right the case and its amount print.
    seesSealed = true;
    TdtmFirstAppearanceRpt right;
    right.xsFacilityID = "MAIN";
    right.FirstAppearance();
    // The order is by name and not by insertion: COLE was added last but prints first.
    EXPECT_EQ(texts("txtName"), (QStringList{"COLE, ANN M", "SMITH, ANN M"}));
    EXPECT_EQ(texts("txtCellNo"), (QStringList{"A-101", "Cell not assigned."}));
    EXPECT_TRUE(texts("lblSealedCase").isEmpty());
    EXPECT_EQ(texts("varInmateBondTotal"), (QStringList{"$75.00", "$120.50"}));

    // Nothing pending in a facility: the text, no print, no audit row.
    boxes.expect("There are no inmates with first appearance pending.");
    TdtmFirstAppearanceRpt none;
    none.xsFacilityID = "NONE";
    none.FirstAppearance();
    boxes.verify();
    EXPECT_EQ(docs.size(), 2u);
    // One row for each of the two runs that printed.
    EXPECT_EQ(auditRows(), 2);
}

// With the cut-off at 08:00 a booking whose pending cases were all added after it today waits
// for tomorrow's list; one with a case added earlier is listed with all its pending cases.
TEST_P(CourtStatusReportsTest, FirstAppearanceCutOffTimeKeepsTodaysLateBookingsOff) {
    // All three bookings keep the default booking time, days before the clock's date, so only the
    // time at which their cases were added can make the difference.
    book("B1", "LATE");
    kase("B1", "C1", "OPEN", 0, 0, QDateTime(kCourtNow.date(), QTime(9, 30)));
    book("B2", "EARLY");
    kase("B2", "C1", "OPEN", 0, 0, QDateTime(kCourtNow.date().addDays(-1), QTime(22, 0)));
    kase("B2", "C2", "OPEN", 0, 0, QDateTime(kCourtNow.date(), QTime(9, 45)));
    book("B3", "DAWN");
    // Added exactly at the cut-off. DAWN stays on the list, so only a case added later than 08:00
    // counts as late.
    kase("B3", "C1", "OPEN", 0, 0, QDateTime(kCourtNow.date(), QTime(8, 0)));

    // Without the setting every pending case is listed.
    {
        TdtmFirstAppearanceRpt m;
        m.xsFacilityID = "MAIN";
        m.FirstAppearance();
        EXPECT_EQ(texts("txtName"), (QStringList{"DAWN, ANN M", "EARLY, ANN M", "LATE, ANN M"}));
    }
    // The settings are written only after the first run, which therefore shows the list without a
    // cut-off. This key turns the cut-off on; the next one holds the time as HH:MM text.
    settings->WriteBooleanValue("Booking", "FirsAppereanceReportCutOffTimeUsed", true);
    settings->WriteStringValue("Booking", "FirsAppereanceReportCutOffTime", "08:00");
    TdtmFirstAppearanceRpt m;
    m.xsFacilityID = "MAIN";
    m.FirstAppearance();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(texts("txtName"), (QStringList{"DAWN, ANN M", "EARLY, ANN M"}));
    // The first C1 is DAWN's, the other two are EARLY's. EARLY's C2 was added at 09:45, after the
    // cut-off, but prints because C1 from the evening before already puts the booking on the list.
    EXPECT_EQ(texts("txtCaseNo"), (QStringList{"C1", "C1", "C2"}));
}

// Here the hold flag of the booking decides, not the status text of a case. H1 and H2 qualify; H3,
// H4 and H5 each fail one condition: present, on hold, in the facility.
TEST_P(CourtStatusReportsTest, OnHoldListsHeldPresentInmatesWithCasesChargesAndTotals) {
    book("H1", "HELD", "MAIN", 0, QDateTime(QDate(2024, 3, 1), QTime(9, 0)), 1);
    kase("H1", "K1", "OPEN", 0, 0, QVariant(), QVariant(), QVariant());
    charge("H1", "K1", "CHRG0001", "200.00", "ASSAULT");
    charge("H1", "K1", "CHRG0002", QVariant(), "MENACING");
    // The blanks around the comment must be trimmed in print. K2 has no charges and still gets a
    // case total of $0.00.
    kase("H1", "K2", "OPEN", 0, 0, QVariant(), "CIRCUIT COURT", "  call the marshals  ");
    // An inmate on hold without a case is listed all the same, so the report must not depend on
    // finding a case row.
    book("H2", "NOCASE", "MAIN", 0, QDateTime(QDate(2024, 3, 1), QTime(9, 0)), 1);
    book("H3", "AWAY", "MAIN", 1, QDateTime(QDate(2024, 3, 1), QTime(9, 0)), 1); // checked out
    book("H4", "FREE");                                                          // not on hold
    kase("H4", "K1", "OPEN");
    book("H5", "ELSEWHERE", "EAST", 0, QDateTime(QDate(2024, 3, 1), QTime(9, 0)), 1);

    TdtmOnHoldRpt m;
    m.xsTvxUserName = "jdoe";
    m.xsFacilityID = "MAIN";
    ui::ScriptedResponder boxes;
    m.OnHold();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("txtName"), (QStringList{"HELD, ANN M", "NOCASE, ANN M"}));
    EXPECT_EQ(texts("txtDemandAgency").first(), "US MARSHALS");
    EXPECT_EQ(texts("txtClass").first(), "Not assigned. / Not Applicable");
    // Only HELD's cases print their texts; NOCASE's case group stays empty.
    EXPECT_EQ(texts("txtCaseNo"), (QStringList{"K1", "K2"}));
    EXPECT_EQ(texts("txtCourt"), (QStringList{"No court assigned.", "CIRCUIT COURT"}));
    EXPECT_EQ(texts("txtComments"), (QStringList{"No comments available.", "call the marshals"}));
    EXPECT_EQ(texts("txtChargeBond"), (QStringList{"$200.00", "$0.00"}));
    EXPECT_EQ(texts("varCaseBondTotal"), (QStringList{"$200.00", "$0.00"}));
    EXPECT_EQ(texts("txtSentEnd").size(), 2);
    const auto title = entries("lblTitle");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].text, "Inmates On Hold Report");
    EXPECT_GT(docs.back().pages.front().size.width(), docs.back().pages.front().size.height()); // landscape
    EXPECT_EQ(auditRows(), 0);
    EXPECT_TRUE(boxes.shown().isEmpty());

    boxes.expect("No active inmates were found.");
    // The same module object runs again with another facility. It shows the message and prints
    // nothing, so docs keeps its one document.
    m.xsFacilityID = "NONE";
    m.OnHold();
    boxes.verify();
    EXPECT_EQ(docs.size(), 1u);
}

// The booking window is strict at both ends; over several days it takes the days between whole.
TEST_P(CourtStatusReportsTest, CaseAdjustmentsOfAdultPresentInmatesBookedInTheRange) {
    struct B {
        const char *bookNo;
        QDateTime booked;
        int checkedOut = 0, adult = 1;
    };
    const QDate d1(2024, 3, 1), d2(2024, 3, 2), d3(2024, 3, 3);
    // J1 and X1 are booked at noon on the middle day, well inside the second range, so only their
    // flags, not adult and checked out, keep them off.
    const B bookings[] = {
        {"A0", {d1, QTime(8, 0)}},        {"A1", {d1, QTime(7, 59)}},      {"A2", {d1, QTime(8, 30)}},
        {"A3", {d1, QTime(16, 59)}},      {"A4", {d1, QTime(17, 0)}},      {"A5", {d1, QTime(22, 30)}},
        {"A6", {d2, QTime(3, 0)}},        {"A7", {d3, QTime(5, 59)}},      {"A8", {d3, QTime(6, 30)}},
        {"J1", {d2, QTime(12, 0)}, 0, 0}, {"X1", {d2, QTime(12, 0)}, 1, 1}};
    int id = 0;
    for (const B &b : bookings) {
        book(b.bookNo, QStringLiteral("LAST") + b.bookNo, "MAIN", b.checkedOut, b.booked, 0, b.adult);
        kase(b.bookNo, "CASE0001", "OPEN");
        // Each booking gets an adjustment, including those that must not print, so none of them is
        // missing merely for want of one.
        adjustment(b.bookNo, "CASE0001", ++id, 1, 1.0);
    }
    struct Range {
        const char *ds, *ts, *de, *te;
        QStringList bookNos;
    };
    // In the first range A0 at 08:00 and A4 at 17:00 stand exactly on the ends and drop out, while
    // A2 and A3 lie inside. The second runs over midnight twice: A6 at 03:00 on the middle day
    // belongs to it although 03:00 is earlier than 22:00, so the time of day may only be compared
    // on the first and last day. A7 at 05:59 is in, A8 at 06:30 is out. The third takes A1 at
    // 07:59 but not A0 at 08:00.
    const Range ranges[] = {
        {"03/01/2024", "08:00", "03/01/2024", "17:00", {"A2", "A3"}},
        {"03/01/2024", "22:00", "03/03/2024", "06:00", {"A5", "A6", "A7"}},
        {"02/29/2024", "00:00", "03/01/2024", "08:00", {"A1"}},
    };
    TdtmInmCaseAdjRpt m;
    m.xsTvxUserName = "jdoe";
    m.xsFacilityID = "MAIN";
    ui::ScriptedResponder boxes;
    for (const Range &r : ranges) {
        SCOPED_TRACE(QStringLiteral("%1 %2 - %3 %4").arg(r.ds, r.ts, r.de, r.te).toStdString());
        const size_t before = docs.size();
        m.PrintCaseAdjustment(r.ds, r.ts, r.de, r.te);
        ASSERT_EQ(docs.size(), before + 1);
        EXPECT_EQ(texts("txtBookNo"), r.bookNos);
    }
    // These read the document of the last range in the table, so they change with it.
    EXPECT_EQ(texts("txtFrom"), QStringList{"02/29/2024 00:00"});
    EXPECT_EQ(texts("txtTo"), QStringList{"03/01/2024 08:00"});
    EXPECT_EQ(auditRows(), 0);
    EXPECT_TRUE(boxes.shown().isEmpty());

    boxes.expect("No adjustments were found for any active inmates.");
    m.PrintCaseAdjustment("01/01/2020", "00:00", "01/02/2020", "00:00");
    boxes.verify();
}

// The on-hold list and the case adjustments list leave a case sealed from the officer out with its
// charges and adjustments; with the sealed right it prints as any other.
TEST_P(CourtStatusReportsTest, OnHoldAndCaseAdjustmentsLeaveSealedCasesOut) {
    book("H1", "HELD", "MAIN", 0, QDateTime(QDate(2024, 3, 1), QTime(9, 0)), 1, 1);
    kase("H1", "K1", "OPEN");
    kase("H1", "K2", "OPEN", 0, 1); // sealed
    charge("H1", "K2", "CHRG0001", "75.00", "SEALED CHARGE");
    adjustment("H1", "K1", 1, 1, 1.0);
    adjustment("H1", "K2", 2, 1, 1.0);
    for (bool sees : {false, true}) {
        SCOPED_TRACE(sees ? "with the sealed right" : "without it");
        seesSealed = sees;
        // K1 is open to the officer in both passes, so the inmate stays listed and only K2 comes
        // and goes.
        const QStringList cases = sees ? QStringList{"K1", "K2"} : QStringList{"K1"};
        TdtmOnHoldRpt hold;
        hold.xsFacilityID = "MAIN";
        hold.OnHold();
        EXPECT_EQ(texts("txtCaseNo"), cases);
        EXPECT_EQ(texts("txtFSDesc").contains("SEALED CHARGE"), sees);
        EXPECT_TRUE(texts("lblSealedCase").isEmpty());
        TdtmInmCaseAdjRpt adjustments;
        adjustments.xsFacilityID = "MAIN";
        adjustments.PrintCaseAdjustment("02/29/2024", "00:00", "03/02/2024", "00:00");
        EXPECT_EQ(texts("txtCaseNo"), cases);
        EXPECT_TRUE(texts("lblSealedCase").isEmpty());
    }
    // Two reports in each of the two passes.
    EXPECT_EQ(docs.size(), 4u);
}

TEST_P(CourtStatusReportsTest, CaseAdjustmentPrintsTimeFiguresKindsAndComments) {
    book("A1", "ADJ");
    kase("A1", "CASE0001", "OPEN");
    adjustment("A1", "CASE0001", 1, 3, 0.75, "  earned  ");
    adjustment("A1", "CASE0001", 2, 7, 1.0);
    TdtmInmCaseAdjRpt m;
    m.xsFacilityID = "MAIN";
    m.PrintCaseAdjustment("02/29/2024", "00:00", "03/02/2024", "00:00");
    ASSERT_EQ(docs.size(), 1u);
    // The figures are stored as days with a fraction. 3.177083333333 is 3 days and 0.177083 of a
    // day; times 24 that is 4.25 hours, hence 4h 15m.
    EXPECT_EQ(texts("txtCaseLength"), QStringList{"3d 4h 15m"});
    EXPECT_EQ(texts("txtCaseTimeCredited"), QStringList{"0d 12h 0m"});
    // Time worked is shown in hours without a day part: 1.5 days are 36 hours.
    EXPECT_EQ(texts("txtCaseTimeWorked"), QStringList{"36h 0m"});
    EXPECT_EQ(texts("txtCaseCreditForTimeServed"), QStringList{"0d 6h 0m"});
    EXPECT_EQ(texts("txtAdjustmentAmount"), (QStringList{"0d 18h 0m", "1d 0h 0m"}));
    // Kind 3 has a text of its own. For kind 7 the number itself is printed, so a kind without a
    // text does not leave the line blank.
    EXPECT_EQ(texts("txtAdjustmentKind"),
              (QStringList{"Good conduct time EARNED from case time served.", "7"}));
    EXPECT_EQ(texts("txtAdjustmentComments"), (QStringList{"earned", "No comments available."}));
    EXPECT_EQ(texts("txtAdjuster").first(), "SGT ROE 0100");
}

// A TEST_P body runs only through an instantiation; this one repeats each test above for every
// backend in the list.
INSTANTIATE_TEST_SUITE_P(Backends, CourtStatusReportsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
