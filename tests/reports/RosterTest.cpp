/*
 * Prints the inmate rosters against a test site on each backend and checks the documents by the
 * texts of their elements. The fixture catches previewed documents instead of showing them, and
 * helpers insert bookings, cases and charges, so a test fills the tables, prints, then looks at
 * the newest document. Besides contents, order and totals, the tests cover the fit of long texts
 * in their boxes, the audit rows, and the treatment of sealed cases on screen and in exports.
 * Message boxes are scripted: an expected box is queued before the call that raises it.
 */
#include "support/LayoutFit.h"
#include "QtPrint.h"
#include "ReportMasterStub.h"
#include "TestSite.h"
#include "foundation/config/PelorinIni.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"
#include "platform/report/Devices.h"
#include "platform/report/PdfFile.h"
#include "platform/report/PreviewWindow.h"
#include "reports/RosterReportChooseDateDataModule.h"
#include "reports/dmBookDateActOrInActLongRpt.h"
#include "reports/dmInmNameLongRpt.h"
#include "reports/dmInmNameShortRpt.h"
#include "reports/dmInmNameWithPictureRpt.h"
#include "reports/dmInmateReleaseDateLongRpt.h"
#include "reports/dmInmateReleaseDateLongRptByJuris.h"
#include "reports/dmWeekenderAbsenceRpt.h"
#include "support/ExportedTexts.h"
#include <QFontMetricsF>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace db;
using report::TextEntry;

namespace {

// TARVEX holds the current bookings and TVXHISTO the released ones; the tests choose the table
// through the first argument of booking().
class RosterTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        // The site comes first: the search path and the connection are both taken from it.
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        TPelorinIni::SetExecutablePathForSearch(site->appDir() + "/tarvex");
        jail = site->open("JAIL");
        previous = report::setPreviewHandler([this](const report::Document &d, const report::PreviewOptions &) {
            docs.push_back(d);
        });
        // Asks for the flag at each call, so a test can grant or withdraw the sealed right between
        // two prints with the same module.
        SetReportSealedRightForTests([this] { return seesSealed; });
    }
    void TearDown() override {
        // Handler and right both refer to this fixture, so they are reset before its members go.
        // The connection is closed before its site.
        report::setPreviewHandler(previous);
        SetReportSealedRightForTests({});
        jail.reset();
        site.reset();
        TPelorinIni::SetExecutablePathForSearch(QString());
    }

    // released goes into NAMERELEAS. Without releasedAt both release columns stay NULL, as for an
    // inmate still in jail.
    void booking(const QString &table, const QString &bookNo, const QString &last, const QString &faci, int released,
                 const QDateTime &booked, const QDateTime &releasedAt = {}) {
        // Date and time are stored apart, the time on the base date 1899-12-30. The unique key is
        // filled with zeros to 22 characters, and B1 alone gets a cell.
        jail->execute(QStringLiteral("INSERT INTO %1 (BOOKNO, KORVID, UNIQUEKEY, LNAME, FNAME, MNAME, FACICODE, "
                                     "FACILITY, NAMERELEAS, BOOKDATE, BOOKTIME, CELLNO, CLASSCODE, SEX, RACE, AGE, "
                                     "RELDATE, RELTIME) VALUES (:B, :K, :U, :L, 'ANN', 'M', :F, :FD, :R, :BD, :BT, :C, "
                                     "NULL, 'F', 'W', 30, :RD, :RT)")
                          .arg(table),
                      {{"B", bookNo},
                       {"K", "K" + bookNo},
                       {"U", "U" + bookNo.rightJustified(21, '0')},
                       {"L", last},
                       {"F", faci},
                       {"FD", faci + " Facility"},
                       {"R", released},
                       {"BD", QDateTime(booked.date(), QTime(0, 0))},
                       {"BT", QDateTime(QDate(1899, 12, 30), booked.time())},
                       {"C", bookNo == "B1" ? QVariant("A-101") : QVariant()},
                       {"RD", releasedAt.isValid() ? QVariant(QDateTime(releasedAt.date(), QTime(0, 0))) : QVariant()},
                       {"RT", releasedAt.isValid() ? QVariant(QDateTime(QDate(1899, 12, 30), releasedAt.time())) : QVariant()}});
    }
    // The case number gives the court case number, so C1 prints as CC-C1. An empty status is
    // stored as NULL, and each case has a bond of 2500.
    void kase(const QString &bookNo, const QString &caseNo, bool active, bool sealed, const QString &status = {}) {
        // caseInt rises with each case across all bookings, which keeps both CASEINT and the
        // unique key distinct.
        jail->execute("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, ACTIVE, SEAL, AGENCY, AGENCYNAME, "
                      "COURTCASENUM, BONDLEO, BONDLEOAUTH, BONDLEOAMOUNT, STATUS, UNIQUEKEY) VALUES (:B, :C, :I, :K, "
                      ":A, :S, 'WCSO', 'WESTBROOK SO', :CC, 1, 'SGT ROE', 2500, :ST, :U)",
                      {{"B", bookNo},
                       {"C", caseNo},
                       {"I", ++caseInt},
                       {"K", "K" + bookNo},
                       {"A", active},
                       {"S", sealed},
                       {"CC", "CC-" + caseNo},
                       {"ST", status.isEmpty() ? QVariant() : QVariant(status)},
                       {"U", "C" + QString::number(caseInt).rightJustified(21, '0')}});
    }
    // Pass a null QVariant as the amount for a charge without bond. bookNo and caseNo must be
    // those given to kase(), as they tie the charge to its case.
    void charge(const QString &bookNo, const QString &caseNo, const QString &chargeNo, const QVariant &amount,
                const QString &desc) {
        jail->execute("INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, FSN, FSDESC, FCICCODEV, "
                      "BONDCHARGEAMOUNT, UNIQUEKEY) VALUES (:B, :C, :N, :I, :K, '2913.02', :D, 'THEFT', :A, :U)",
                      {{"B", bookNo},
                       {"C", caseNo},
                       {"N", chargeNo},
                       {"I", ++chargeInt},
                       {"K", "K" + bookNo},
                       {"D", desc},
                       {"A", amount},
                       {"U", "H" + QString::number(chargeInt).rightJustified(21, '0')}});
    }
    // Counts rows of the jail reports module and leaves the rest of the log aside.
    int auditRows() {
        return jail->rows("SELECT NOTE2 FROM JAILTRANSLOG WHERE NOTE1 = 'Jail Reports Module'").size();
    }
    // A negative doc means the newest document. With no document yet the index wraps round and
    // at() throws, so the test fails with an exception instead of reading past the end.
    std::vector<TextEntry> entries(const QString &element, int doc = -1) const {
        std::vector<TextEntry> out;
        for (const TextEntry &e : report::textEntries(docs.at(doc < 0 ? docs.size() - 1 : size_t(doc))))
            if (e.element == element) out.push_back(e);
        return out;
    }
    QStringList texts(const QString &element, int doc = -1) const {
        QStringList out;
        for (const TextEntry &e : entries(element, doc)) out << e.text;
        return out;
    }

    // Two facilities. MAIN: SMITH (B1) with an open case (charges 100.00 and none) and a closed
    // one (50.25); ADAMS (B2) without cases; BAKER (B3) checked out, with a sealed case (75.00).
    // EAST: DOE (B4) with one case.
    void currentRoster() {
        // All four share one booking time, so the order in the report comes from facility and
        // name.
        const QDateTime t(QDate(2024, 1, 31), QTime(8, 15, 30));
        booking("TARVEX", "B1", "SMITH", "MAIN", 0, t);
        booking("TARVEX", "B2", "ADAMS", "MAIN", 0, t);
        booking("TARVEX", "B3", "BAKER", "MAIN", 1, t);
        booking("TARVEX", "B4", "DOE", "EAST", 0, t);
        kase("B1", "C1", true, false, "HOLD-OTHER");
        charge("B1", "C1", "1", "100.00", "THEFT OF A MOTOR VEHICLE");
        charge("B1", "C1", "2", QVariant(), "RESISTING ARREST");
        kase("B1", "C2", false, false);
        charge("B1", "C2", "1", "50.25", "TRESPASS");
        kase("B3", "C3", true, true);
        charge("B3", "C3", "1", "75.00", "SEALED CHARGE");
        kase("B4", "C4", true, false);
        charge("B4", "C4", "1", "10.00", "DISORDERLY CONDUCT");
    }
    // Sets xsCaseActive on each call, so a case filter from an earlier print does not stay in the
    // module.
    void printLong(TdtmInmNameLongRpt &m, bool include, const QString &cases = {}) {
        Params p;
        p.set("FaciCode1", "MAIN");
        p.set("FaciCode2", "EAST");
        m.xsCaseActive = cases;
        m.PrintInmateLong(false, "AND ( FaciCode = :FaciCode1 OR FaciCode = :FaciCode2)", p, include);
    }

    // Declared before the connection, and so destroyed after it if a test ends early.
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> jail;
    std::vector<report::Document> docs;
    report::PreviewHandler previous;
    bool seesSealed = false;
    // Last numbers given out by kase() and charge().
    int caseInt = 0, chargeInt = 0;
};

// Five prints from one module over the same data: open and closed cases, open ones only,
// checked-out inmates without and with the sealed right, and a facility without records.
TEST_P(RosterTest, LongRosterGroupsTotalsAndAudit) {
    currentRoster();
    TdtmInmNameLongRpt m;
    m.xsTvxUserName = "jdoe";
    m.xsFacilityID = "MAIN";
    ui::ScriptedResponder boxes;
    printLong(m, false);
    ASSERT_EQ(docs.size(), 1u);
    // Facilities in code order, each on its own page with its own count (bookings with a case).
    EXPECT_EQ(texts("txtName"), (QStringList{"DOE, ANN M", "ADAMS, ANN M", "SMITH, ANN M"}));
    const auto names = entries("txtName");
    EXPECT_NE(names[0].page, names[1].page);
    EXPECT_EQ(names[1].page, names[2].page);
    QStringList totals;
    for (const TextEntry &e : entries("txtTotalInmates")) totals << QString("%1:%2").arg(e.page).arg(e.text);
    // MAIN lists ADAMS and SMITH but counts 1, since ADAMS has no case.
    EXPECT_EQ(totals, (QStringList{"1:Total Inmates: 1", "2:Total Inmates: 1"}));
    // ADAMS has no case: no case header elements for him; the cases of SMITH and DOE print.
    EXPECT_EQ(texts("txtCourtCaseNum"), (QStringList{"CC-C4", "CC-C1", "CC-C2"}));
    // Comes from C1's status HOLD-OTHER; the other cases have no status.
    EXPECT_EQ(texts("txtHold"), QStringList{"*** Hold For Another Agency ***"});
    EXPECT_EQ(texts("txtBondAmount").first(), "$2,500.00");
    // SMITH's second charge has no amount and prints as $0.00.
    EXPECT_EQ(texts("txtChargeBond"), (QStringList{"$10.00", "$100.00", "$0.00", "$50.25"}));
    // One total per case: C4 has 10.00, C1 has 100.00 plus nothing, C2 has 50.25.
    EXPECT_EQ(texts("varCaseBondTotal"), (QStringList{"$10.00", "$100.00", "$50.25"}));
    // One total per booking, in the order of the names: DOE 10.00, ADAMS 0.00 without cases, SMITH
    // 100.00 + 50.25 = 150.25.
    EXPECT_EQ(texts("varBookingBondTotal"), (QStringList{"$10.00", "$0.00", "$150.25"}));
    EXPECT_EQ(texts("sysPageSet").first(), "Page 1 of 2");
    EXPECT_EQ(texts("txtUserName").first(), "jdoe");
    EXPECT_EQ(texts("lblSealedCase").size(), 0);
    const auto audit = jail->rows("SELECT NOTE2, EVENT_TABLE, EVENT, USER_ID FROM JAILTRANSLOG WHERE NOTE1 = 'Jail Reports Module'");
    ASSERT_EQ(audit.size(), 1);
    EXPECT_EQ(audit[0][0].toString(), "Inmate Reports, By Name, Long (Cases/Charges) Report ");
    // Trimmed because the column may come back padded with blanks.
    EXPECT_EQ(audit[0][1].toString().trimmed(), "TVXCASE");
    EXPECT_EQ(audit[0][2].toInt(), 17);
    EXPECT_EQ(audit[0][3].toString().trimmed(), "jdoe");

    // Open cases only: the closed case is gone, SMITH still counts.
    printLong(m, false, " AND C.Active = 1 ");
    EXPECT_EQ(texts("txtCourtCaseNum"), (QStringList{"CC-C4", "CC-C1"}));
    EXPECT_EQ(texts("txtTotalInmates").last(), "Total Inmates: 1");

    // Checked-out inmates included: BAKER's sealed case is left out with its charge and amount,
    // so he is listed without cases and not counted.
    printLong(m, true);
    EXPECT_TRUE(texts("txtName").contains("BAKER, ANN M"));
    EXPECT_TRUE(texts("lblSealedCase").isEmpty());
    EXPECT_FALSE(texts("txtFSDesc").contains("SEALED CHARGE"));
    EXPECT_FALSE(texts("txtCourtCaseNum").contains("CC-C3"));
    EXPECT_FALSE(texts("varBookingBondTotal").contains("$75.00"));
    // MAIN now lists three names, yet SMITH alone has a case that may be shown.
    EXPECT_EQ(texts("txtTotalInmates").last(), "Total Inmates: 1");
    // With the sealed right the case prints as any other.
    seesSealed = true;
    printLong(m, true);
    EXPECT_TRUE(texts("txtFSDesc").contains("SEALED CHARGE"));
    EXPECT_TRUE(texts("txtCourtCaseNum").contains("CC-C3"));
    // SMITH and BAKER.
    EXPECT_EQ(texts("txtTotalInmates").last(), "Total Inmates: 2");
    EXPECT_TRUE(texts("lblSealedCase").isEmpty());
    EXPECT_TRUE(texts("varBookingBondTotal").contains("$75.00"));
    // One row for each of the four prints so far.
    EXPECT_EQ(auditRows(), 4);
    EXPECT_TRUE(boxes.shown().isEmpty());

    // Nothing found: the information text, no print, no audit row.
    boxes.expect("No record were found for Active Inmates By Name Long");
    Params none;
    // This condition names a single parameter, so FaciCode2 is not bound.
    none.set("FaciCode1", "NONE");
    m.PrintInmateLong(false, "AND ( FaciCode = :FaciCode1)", none, true);
    // Document and audit counts are both unchanged.
    EXPECT_EQ(docs.size(), 4u);
    EXPECT_EQ(auditRows(), 4);
}

// Every text of the rosters shows whole in its box and stands a blank apart from its neighbours on
// the line, at the longest values a site holds (those of the demo site: 15-character booking and
// index numbers, the agency's name as jurisdiction and demanding agency, the longest cell, name,
// facility, charge, case status and custody).
TEST_P(RosterTest, EveryTextFitsItsBox) {
    const QDateTime t(QDate(2024, 1, 31), QTime(8, 15, 30));
    // Numbers of full length: the helper's index number adds a letter, so the row is renumbered.
    booking("TARVEX", "HCSO26TVN00013", "RODRIGUEZ", "MAIN", 0, t);
    // Released on 02/01/2024 at 08:15:30, the day used for the release date rosters and the roster
    // of a day below.
    booking("TVXHISTO", "HCSO25TVN00011", "RODRIGUEZ", "MAIN", 1, t, t.addDays(1));
    // The update has no WHERE and changes the whole table, which is fine while each holds a single
    // row. Both get the same values, so current and released rosters are tested with equal
    // lengths. The appended 7 brings the numbers to 15 characters.
    for (const char *table : {"TARVEX", "TVXHISTO"})
        jail->execute(
            QStringLiteral("UPDATE %1 SET BOOKNO = BOOKNO || '7', KORVID = 'HCSO26MNI000111', "
                           "FNAME = 'STEPHANIE', MNAME = 'CHRISTINE', CELLNO = 'C-C1-C108*C', "
                           "CLASSCODE = 'MAX', CLASSCODEDESC = 'MAXIMUM CUSTODY', WORKRELTYPE = 'DAY', "
                           "TRUSTY = 1, TRUSTYSTATUS = 'KIT', HIGHOBSERVATION = 1, HOLD = 1, "
                           "WORKRELEASE = 1, WEEKENER = 1, ADULT = 1, RACE = 'W', SEX = 'F', AGE = 100, "
                           "FACILITY = 'Harlan County Detention Ctr', OCA_ID = 'HC2600417', "
                           "JURISDICTION = 'HARLAN COUNTY SHERIFF''S OFFICE', INMATESTATUS = 'SC', "
                           "DOB = :DOB, RELDEMANDAGNCYDESC = 'HARLAN COUNTY SHERIFF''S OFFICE'")
                .arg(QLatin1String(table)),
            {{"DOB", QDateTime(QDate(2007, 3, 18), QTime(0, 0))}});
    // The officer who set the bond, by a name as long as its column holds.
    const QString authority = "ACTING DEPUTY SHERIFF WATCH COMMANDER ON DUTY NORTH PRECINCT";
    // The name has 60 characters. Should the column change its size, the test stops here instead
    // of going on with a text that is no longer the longest.
    ASSERT_EQ(authority.size(), db::findColumnDef("TVXCASE", "BONDLEOAUTH")->size);
    // The numbers as they read after the update, with the 7 at the end; the cases would not join
    // the bookings otherwise.
    for (const char *bookNo : {"HCSO26TVN000137", "HCSO25TVN000117"}) {
        kase(bookNo, "CASE0001", true, false, "OPEN");
        // Replaces the short values kase() has written. The bond of 1234567 makes the amounts wide
        // too.
        jail->execute("UPDATE TVXCASE SET AGENCY = 'HCSO', AGENCYNAME = 'HARLAN COUNTY SHERIFF''S OFFICE', "
                      "COURTCASENUM = '2026-CRB-372192', STATUSDESC = 'AWAITING GRAND JURY', "
                      "BONDLEOAMOUNT = 1234567, BONDLEOAUTH = :A WHERE BOOKNO = :B",
                      {{"B", bookNo}, {"A", authority}});
        // An amount as large as the bond, so that the charge line is tested at full width.
        charge(bookNo, "CASE0001", "CHRG0001", "1234567.00", "OPERATING VEHICLE UNDER THE INFLUENCE");
    }
    // Out of the jail for most of the release day.
    jail->execute(
        "INSERT INTO CheckOutIn (BookNo, CheckOutTime, CheckOutReasonCode, CheckInTime, CheckInReasonCode, "
        "UniqueKey) VALUES ('HCSO26TVN000137', :O, 1, :I, 1, 'CO1')",
        {{"O", QDateTime(QDate(2024, 2, 1), QTime(1, 0))},
         {"I", QDateTime(QDate(2024, 2, 1), QTime(23, 0))}});

    // Layout checks run after all the printing, so each document is kept with its name and its
    // index in docs.
    std::vector<std::pair<QString, size_t>> printed; // what each document is
    // Expects one new document per run. If none came, nothing is recorded, and the later loop does
    // not take another report's document for it.
    auto print = [&](const QString &what, const std::function<void()> &run) {
        const size_t before = docs.size();
        run();
        EXPECT_EQ(docs.size(), before + 1) << what.toStdString();
        if (docs.size() > before) printed.emplace_back(what, docs.size() - 1);
    };
    ui::ScriptedResponder boxes;
    Params p;
    p.set("FaciCode1", "MAIN");
    TdtmInmNameLongRpt names;
    names.xsTvxUserName = "jdoe";
    // printLong binds MAIN and EAST; the one current booking is in MAIN.
    print("roster by name", [&] { printLong(names, false); });
    print("released roster by name",
          [&] { names.PrintInmateLong(true, "AND ( FaciCode = :FaciCode1)", p, true); });
    for (bool released : {false, true}) {
        TdtmInmNameShortRpt shortRoster;
        shortRoster.xbInActive = released;
        print(released ? "released short roster by name" : "short roster by name",
              [&] { shortRoster.PrintShort("AND ( FaciCode = :FaciCode1)", p, true); });
    }
    TdtmBookDateActOrInActLongRpt booked;
    booked.xsFacilityID = "MAIN";
    // The question is answered with No. The current booking is not checked out, so it still
    // prints.
    boxes.expect("Include checked out inmates?", ui::No);
    print("by booking date",
          [&] { booked.PrintRange(roBoth, "01/31/2024", "00:00", "01/31/2024", "23:59"); });
    TdtmInmateReleaseDateLongRpt released;
    released.xsFacilityID = "MAIN";
    TdtmInmateReleaseDateLongRptByJuris byJurisdiction;
    byJurisdiction.xsFacilityID = "MAIN";
    // The range is the release day, so both forms find the TVXHISTO booking.
    for (bool shortForm : {false, true}) {
        print(shortForm ? "by release date, short" : "by release date",
              [&] { released.PrintRange(shortForm, "02/01/2024", "00:00", "02/01/2024", "23:59"); });
        print(shortForm ? "by release date and jurisdiction, short" : "by release date and jurisdiction",
              [&] { byJurisdiction.PrintRange(shortForm, "02/01/2024", "00:00", "02/01/2024", "23:59"); });
    }
    // Here the range is the booking day, which the two tables share.
    for (bool releasedOnes : {false, true}) {
        TdtmInmNameWithPictureRpt pictures;
        pictures.xsUserName = "jdoe";
        pictures.xsDateStart = pictures.xsDateEnd = "01/31/2024";
        pictures.xsTimeStart = "00:00";
        pictures.xsTimeEnd = "23:59";
        pictures.xbInActive = releasedOnes;
        print(releasedOnes ? "released picture roster" : "picture roster",
              [&] { pictures.PrintRoster("AND ( FaciCode = :FaciCode1)", p, true); });
    }
    ReportMasterStub master;
    master.c = jail.get();
    // The absence from 01:00 to 23:00 falls on this day, giving the hours column 22 hours to
    // print.
    print("roster of a day", [&] {
        TdmRosterReportChooseDate day(&master, &master, &master);
        day.PrintForDate(QDate(2024, 2, 1));
    });
    TdtmWeekenderAbsenceRpt weekenders;
    weekenders.xsFacilityID = "MAIN";
    // The booking is found because the update above set WEEKENER to 1.
    print("weekender roster",
          [&] { weekenders.PrintWeekenderRoster(wrBoth, "01/31/2024", "00:00", "01/31/2024", "23:59"); });
    // The jurisdiction wraps in the rosters by name: the site's other jurisdictions, among them the
    // longest that stays on one line, keep their blank from the custody level as well.
    for (const char *jurisdiction :
         {"HOLBROOK COUNTY", "MARLOW COUNTY", "STATE DEPT OF CORRECTIONS", "U.S. MARSHALS SERVICE"}) {
        // Both tables change together, as each jurisdiction is printed for the current and the
        // released roster.
        for (const char *table : {"TARVEX", "TVXHISTO"})
            jail->execute(QStringLiteral("UPDATE %1 SET JURISDICTION = :J").arg(QLatin1String(table)),
                          {{"J", jurisdiction}});
        // The jurisdiction is part of the name, which keeps the traces and the file names of these
        // prints apart.
        print(QStringLiteral("roster by name, %1").arg(QLatin1String(jurisdiction)),
              [&] { printLong(names, false); });
        print(QStringLiteral("released roster by name, %1").arg(QLatin1String(jurisdiction)),
              [&] { names.PrintInmateLong(true, "AND ( FaciCode = :FaciCode1)", p, true); });
    }
    boxes.verify();
    for (const auto &[what, i] : printed) {
        SCOPED_TRACE(what.toStdString());
        // texts() takes an int, because a negative value stands for the newest document.
        const QStringList numbers = texts("txtBookNo", int(i));
        // Makes sure the inmate is in the document: a roster without rows would have no long text
        // to misplace and would pass the layout check.
        EXPECT_TRUE(numbers.contains("HCSO26TVN000137") || numbers.contains("HCSO25TVN000117"))
            << numbers.join(' ').toStdString();
        // Compared with an empty list, so a failure prints the faults found.
        EXPECT_EQ(layoutfit::layoutFaults(docs[i]), QStringList{});
        // The rosters with cases print who set the bond whole.
        const QStringList bondBy = texts("txtBondBy", int(i)) + texts("txtBondGivenBy", int(i));
        // Selects the long rosters by name, booking date and release date. The name has to be
        // tested for "short" as well, since "short roster by name" also contains "roster by name".
        // The picture, day and weekender rosters fall through.
        if (!what.contains("short") && (what.contains("roster by name") || what.startsWith("by "))) {
            EXPECT_FALSE(bondBy.isEmpty());
            for (const QString &t : bondBy)
                EXPECT_EQ(t, authority);
        }
        // With the variable set, each document is also written there as a PDF for looking at;
        // "roster by name" becomes roster-by-name.pdf. Without it nothing is written.
        if (const QString dir = qEnvironmentVariable("TVX_ROSTER_PDF_DIR"); !dir.isEmpty())
            report::writePdf(docs[i], QStringLiteral("%1/%2.pdf").arg(dir, QString(what).replace(' ', '-')));
    }
    // The rosters by name, their jurisdiction wrapped, are drawn by the program's own PDF writer:
    // Qt's takes several times as long over a roster of hundreds of pages.
    QTemporaryDir pdfs;
    for (const auto &[what, i] : printed) {
        // startsWith leaves out the short forms, whose names begin with "short" or "released
        // short".
        if (what.startsWith("roster by name") || what.startsWith("released roster by name")) {
            // The result has three states, and both false and an empty optional fail the
            // comparison. The same file is overwritten on each turn.
            EXPECT_EQ(report::writeDirectPdf(docs[i], pdfs.filePath("roster.pdf"), 600, nullptr),
                      std::optional<bool>(true))
                << what.toStdString();
        }
    }
}

// The released counterpart reads TVXHISTO and differs in title, totals and audit text.
TEST_P(RosterTest, InactiveLongRoster) {
    booking("TVXHISTO", "R1", "GREEN", "MAIN", 1, QDateTime(QDate(2023, 3, 1), QTime(9, 0)));
    // The case is closed and prints all the same, as no filter on active cases is set.
    kase("R1", "C9", false, false);
    charge("R1", "C9", "1", "20.00", "PETTY THEFT");
    TdtmInmNameLongRpt m;
    Params p;
    p.set("FaciCode1", "MAIN");
    m.PrintInmateLong(true, "AND ( FaciCode = :FaciCode1)", p, true);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("lblTitle"), QStringList{"Inactive Inmate Roster with Cases/Charges"});
    // Two blanks before the number here, one in the roster of current inmates.
    EXPECT_EQ(texts("txtTotalInmates"), QStringList{"Total Inmates:  1"});
    EXPECT_EQ(texts("txtKorvid"), QStringList{"KR1"});
    EXPECT_EQ(texts("txtChargeBond"), QStringList{"$20.00"});
    // The charge shows its bond, but this roster has no total per case.
    EXPECT_TRUE(texts("varCaseBondTotal").isEmpty());
    // The audit text begins with "Inactive", unlike that of the current roster.
    EXPECT_EQ(jail->rows("SELECT NOTE2 FROM JAILTRANSLOG").value(0).value(0).toString(),
              "Inactive Inmate Reports, By Name, Long (Cases/Charges) Report ");
}

TEST_P(RosterTest, BookingDateRosterRangesCountsAndItalics) {
    const QDate day(2024, 1, 31);
    // Five bookings around the minute 08:15. B1 at 08:15:30 and R1 at 08:15:00 are within it, B3
    // at 08:16:00 is just past it, B2 is in it but checked out, and B5 belongs to another
    // facility.
    booking("TARVEX", "B1", "SMITH", "MAIN", 0, QDateTime(day, QTime(8, 15, 30)));
    booking("TARVEX", "B2", "OUT", "MAIN", 1, QDateTime(day, QTime(8, 15, 10)));
    booking("TARVEX", "B3", "LATE", "MAIN", 0, QDateTime(day, QTime(8, 16, 0)));
    booking("TVXHISTO", "R1", "GONE", "MAIN", 1, QDateTime(day, QTime(8, 15, 0)));
    booking("TARVEX", "B5", "OTHERFAC", "EAST", 0, QDateTime(day, QTime(8, 15, 0)));
    kase("B1", "C1", true, false);
    charge("B1", "C1", "1", QVariant(), "LOITERING");
    TdtmBookDateActOrInActLongRpt m;
    // The trailing blank is deliberate: the facility must be found with it.
    m.xsFacilityID = "MAIN ";
    ui::ScriptedResponder boxes;
    boxes.expect("Include checked out inmates?", ui::No);
    // Start and end are the same minute, which covers 08:15:00 up to, but not including, 08:16:00.
    m.PrintRange(roBoth, "01/31/2024", "08:15", "01/31/2024", "08:15");
    ASSERT_EQ(docs.size(), 1u);
    // The whole end minute counts; the checked-out booking is left out; both kinds are listed.
    EXPECT_EQ(texts("txtBookNo"), (QStringList{"R1", "B1"}));
    EXPECT_EQ(texts("lblTitle"), QStringList{"All Inmates By Booking Date with Cases/Charges"});
    EXPECT_EQ(texts("varDayCountText"), QStringList{"2"});
    // The charge has no amount; it prints as zero and so does the total of its case.
    EXPECT_EQ(texts("txtChargeBond"), QStringList{"$0.00"});
    EXPECT_EQ(texts("varCaseBondTotal"), QStringList{"$0.00"});
    EXPECT_EQ(texts("txtCaseNo"), QStringList{"C1"});
    for (const report::DrawItem &item : docs[0].pages[0].items) {
        if (item.element != "txtName") continue;
        // Released inmates are set in italics to tell them apart in the mixed list: GONE is, SMITH
        // is not.
        EXPECT_EQ(item.font.italic(), item.text.startsWith("GONE")) << item.text.toStdString();
    }
    // This roster writes no row under the module's name in the log.
    EXPECT_EQ(auditRows(), 0);

    // Current only, checked-out inmates included; no question for released ones.
    boxes.expect("Include checked out inmates?", ui::Yes);
    m.PrintRange(roActive, "01/31/2024", "08:00", "01/31/2024", "09:00");
    EXPECT_EQ(texts("txtBookNo"), (QStringList{"B3", "B2", "B1"})); // by name within the day
    // No answer is queued for this call, because released inmates raise no question.
    m.PrintRange(roInactive, "01/31/2024", "08:00", "01/31/2024", "09:00");
    EXPECT_EQ(texts("txtBookNo"), QStringList{"R1"});
    boxes.expect("There are no records that match your search.");
    // Nobody was booked on this day: the message appears and no document is added.
    m.PrintRange(roInactive, "02/01/2024", "08:00", "02/01/2024", "09:00");
    // A time that is no time: the error box, then the statement fails and says so.
    boxes.expect(ui::BoxIcon::Error, "The date/time selected is not a valid date/time.");
    // The second box is the failing statement's; its text is left open.
    boxes.expectAny();
    m.PrintRange(roInactive, "01/31/2024", "", "01/31/2024", "09:00");
    // Three of the five calls printed: both kinds, current ones and released ones.
    EXPECT_EQ(docs.size(), 3u);
    boxes.verify();
}

TEST_P(RosterTest, ReleaseDateRosterShortAndLong) {
    const QDate day(2024, 2, 10);
    // Release times around a range that ends on 02/11 at 12:00: R1 and R2 on the first day, R3 at
    // 09:00 on the second, R4 at 12:01, one minute too late. The booking dates lie before the
    // range and play no part.
    booking("TVXHISTO", "R1", "FIRST", "MAIN", 1, QDateTime(day.addDays(-5), QTime(7, 0)), QDateTime(day, QTime(10, 0)));
    booking("TVXHISTO", "R2", "SECOND", "MAIN", 1, QDateTime(day.addDays(-3), QTime(7, 0)), QDateTime(day, QTime(12, 0)));
    booking("TVXHISTO", "R3", "NEXTDAY", "MAIN", 1, QDateTime(day.addDays(-3), QTime(7, 0)), QDateTime(day.addDays(1), QTime(9, 0)));
    booking("TVXHISTO", "R4", "AFTER", "MAIN", 1, QDateTime(day.addDays(-3), QTime(7, 0)), QDateTime(day.addDays(1), QTime(12, 1)));
    kase("R1", "C1", false, false);
    charge("R1", "C1", "1", "5.00", "A");
    charge("R1", "C1", "2", "7.50", "B");
    TdtmInmateReleaseDateLongRpt m;
    m.xsFacilityID = "MAIN";
    // Short form first. The range spans two days, so the limits must be compared with date and
    // time together.
    m.PrintRange(true, "02/10/2024", "00:00", "02/11/2024", "12:00");
    ASSERT_EQ(docs.size(), 1u);
    // Released at the end minute itself: included; a minute later: not.
    EXPECT_EQ(texts("txtBookNo"), (QStringList{"R1", "R2", "R3"}));
    // One count per release day: R1 and R2 on the 10th, R3 on the 11th.
    EXPECT_EQ(texts("varDayCountText"), (QStringList{"2", "1"}));
    EXPECT_EQ(texts("lblDay"), (QStringList{"Release Date:", "Release Date:"}));
    EXPECT_TRUE(texts("txtDOB").isEmpty());
    EXPECT_EQ(texts("txtFrom"), QStringList{"02/10/2024 00:00"});
    // Long form over the first day alone, which drops R3.
    m.PrintRange(false, "02/10/2024", "00:00", "02/10/2024", "23:59");
    EXPECT_EQ(texts("lblTitle"), QStringList{"Inmates By Release Date with Cases/Charges"});
    EXPECT_EQ(texts("txtBookNo"), (QStringList{"R1", "R2"}));
    // 5.00 + 7.50 for the case of R1. R2 has no case and adds no total.
    EXPECT_EQ(texts("varCaseBondTotal"), QStringList{"$12.50"});
    EXPECT_EQ(texts("varDayCountText"), QStringList{"2"});
}

// The rosters with cases and charges leave a case sealed from the officer out with its charges, on
// screen and in every export; with the sealed right it prints as any other.
TEST_P(RosterTest, DateRostersLeaveSealedCasesOut) {
    const QDate day(2024, 1, 31);
    booking("TARVEX", "B1", "SMITH", "MAIN", 0, QDateTime(day, QTime(8, 15)));
    // Booked and released on the same day, so one range serves the booking date roster and both
    // release date rosters.
    booking("TVXHISTO", "R1", "GONE", "MAIN", 1, QDateTime(day, QTime(7, 0)), QDateTime(day, QTime(10, 0)));
    // booking() leaves ADULT unset, and the roster by jurisdiction leaves out those who are not
    // adults.
    jail->execute("UPDATE TVXHISTO SET ADULT = 1");
    // Each booking gets an open case and a sealed one, told apart by the first letter: OB1 and SB1
    // for B1, OR1 and SR1 for R1.
    for (const char *b : {"B1", "R1"}) {
        kase(b, QStringLiteral("O%1").arg(b), true, false);
        charge(b, QStringLiteral("O%1").arg(b), "1", "1.00", "OPEN CHARGE");
        kase(b, QStringLiteral("S%1").arg(b), true, true);
        charge(b, QStringLiteral("S%1").arg(b), "1", "75.00", "SEALED CHARGE");
    }
    for (bool sees : {false, true}) {
        SCOPED_TRACE(sees ? "with the sealed right" : "without it");
        seesSealed = sees;
        // Emptied for the second pass, so that indexes 0 to 2 again mean the booking date roster,
        // the release date roster and the one by jurisdiction.
        docs.clear();
        ui::ScriptedResponder boxes;
        // Queued once per pass: the booking date roster asks, the two release date rosters do not.
        boxes.expect("Include checked out inmates?", ui::No);
        TdtmBookDateActOrInActLongRpt booked;
        booked.xsFacilityID = "MAIN";
        booked.PrintRange(roBoth, "01/31/2024", "00:00", "01/31/2024", "23:59");
        TdtmInmateReleaseDateLongRpt released;
        released.xsFacilityID = "MAIN";
        released.PrintRange(false, "01/31/2024", "00:00", "01/31/2024", "23:59");
        TdtmInmateReleaseDateLongRptByJuris byJuris;
        byJuris.xsFacilityID = "MAIN";
        byJuris.PrintRange(false, "01/31/2024", "00:00", "01/31/2024", "23:59");
        boxes.verify();
        // In the order of printing. The first roster lists both inmates, GONE before SMITH; the
        // other two have the released one alone.
        const QStringList caseNos[] = {{"OR1", "OB1"}, {"OR1"}, {"OR1"}};
        const QStringList withSealed[] = {{"OR1", "SR1", "OB1", "SB1"}, {"OR1", "SR1"}, {"OR1", "SR1"}};
        // An assertion, as the loop below indexes docs by these three positions.
        ASSERT_EQ(docs.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(texts("txtCaseNo", i), sees ? withSealed[i] : caseNos[i]) << i;
            EXPECT_TRUE(texts("lblSealedCase", i).isEmpty()) << i;
            const auto exported = tvxtest::exportedTexts(docs[size_t(i)]);
            // Without the count, a format that failed to export would just be skipped by the loop.
            EXPECT_EQ(exported.size(), 3u) << "PDF, spreadsheet and RTF";
            for (const auto &[format, text] : exported) {
                SCOPED_TRACE(format.toStdString());
                // Shows that the export was read at all; otherwise an empty text would pass as one
                // without the sealed charge.
                EXPECT_TRUE(text.contains("OPEN CHARGE")) << i;
                EXPECT_EQ(text.contains("SEALED CHARGE"), sees) << i;
            }
        }
    }
}

// Runs the whole suite once for each backend.
INSTANTIATE_TEST_SUITE_P(Backends, RosterTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);

} // namespace
