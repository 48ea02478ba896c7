#include "DemoData.h"
#include "CodeTables.h"
#include "SiteBuilder.h"
#include "foundation/procedures/NumberingProcedure.h"
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "support/QtPrint.h"
#include "support/TestSite.h"
#include <QCryptographicHash>
#include <QSet>
#include <QTextStream>
#include <gtest/gtest.h>

using db::Backend;

namespace {

// A fixed reference moment, so that two runs with one seed must give the same rows.
const QDateTime kNow(QDate::currentDate(), QTime(10, 30));

demo::DemoDatabases databasesOf(const tvxtest::TestSite &site) {
    return {site.connectionString("JAIL"), site.connectionString("MNI"), site.connectionString("CFG")};
}

demo::DemoOptions small(quint64 seed) {
    demo::DemoOptions o;
    o.currentBookings = 30;
    o.releasedBookings = 170;
    o.seed = seed;
    o.now = kNow;
    return o;
}

int count(db::Connection &c, const QString &sql, const db::Params &p = {}) {
    return c.scalar(sql, p).toInt();
}

// Every generated row of the site in a fixed order, hashed: equal sites give equal digests.
QByteArray digest(db::Connection &jail) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    const QStringList statements{
        "SELECT BOOKNO, KORVID, UNIQUEKEY, LNAME, FNAME, DOB, BOOKTIMESTAMP, CELLNO, BED, CHECKEDIN, "
        "NAMERELEAS, "
        "WEEKENER, FEDERAL, OTHERCOUNTY, GLBBONDAMOUNT FROM TARVEX ORDER BY BOOKNO",
        "SELECT BOOKNO, KORVID, UNIQUEKEY, RELDATE, RELTIME, ARCHIVED, RELSTATUS FROM TVXHISTO ORDER BY "
        "BOOKNO",
        "SELECT BOOKNO, CASENO, UNIQUEKEY, BONDAMOUNT, COURTCASENUM FROM TVXCASE ORDER BY BOOKNO, CASENO",
        "SELECT BOOKNO, CASENO, CHARGENO, FSDESC, BONDCHARGEAMOUNT, UNIQUEKEY FROM TVXCHARGE ORDER BY "
        "UNIQUEKEY",
        "SELECT KORVID, LNAME, FNAME, DOB, SSN, TARVEX, JAILHIST, WARACT, UNIQUEKEY FROM MNI..MNI ORDER BY "
        "KORVID",
        "SELECT ARRESTNO, KORVID, ARRESTTYPE, WARSTATUS, WARRANTNO, SERVEBY, UNIQUEKEY FROM Arrest..Arrest "
        "ORDER BY "
        "UNIQUEKEY",
        "SELECT BOOKNO, RPTDATE, RPTTIME, GLASSES, UNIQUEKEY FROM TVXMEDI ORDER BY BOOKNO"};
    for (const QString &sql : statements)
        for (const QVariantList &row : jail.rows(sql))
            for (const QVariant &v : row)
                h.addData(v.toString().toUtf8() + '\x1f');
    return h.result();
}

class DemoDataTest : public ::testing::TestWithParam<Backend> {};

TEST_P(DemoDataTest, FillsEveryKindOfBookingWithCasesChargesAndHousing) {
    tvxtest::TestSite site(GetParam());
    const demo::DemoCounts c = demo::generateDemoData(databasesOf(site), small(7));
    auto jail = site.open("JAIL");

    EXPECT_EQ(c.current, 30);
    EXPECT_EQ(c.released, 170);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TARVEX"), c.current);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TVXHISTO"), c.released);
    // Each kind is there, and the counts match the rows the list's tabs count.
    const db::Params f{{"F", c.facilityId}};
    struct Kind {
        const char *what;
        int reported;
        const char *sql;
    };
    for (const Kind &k : std::initializer_list<Kind>{
             {"checked out", c.checkedOut,
              "SELECT COUNT(*) FROM TARVEX WHERE NAMERELEAS = 1 AND CHECKEDIN = 0 AND FACICODE = :F"},
             {"weekenders", c.weekenders, "SELECT COUNT(*) FROM TARVEX WHERE WEEKENER = 1 AND FACICODE = :F"},
             {"federal", c.federal, "SELECT COUNT(*) FROM TARVEX WHERE FEDERAL <> 0 AND FACICODE = :F"},
             {"other jurisdictions", c.otherJurisdiction,
              "SELECT COUNT(*) FROM TARVEX WHERE OTHERCOUNTY <> 0 AND JURISDICTIONCODE <> '' AND FACICODE = "
              ":F"},
             {"archived", c.archived,
              "SELECT COUNT(*) FROM TVXHISTO WHERE ARCHIVED = 1 AND NAMERELEAS = 1"}}) {
        SCOPED_TRACE(k.what);
        EXPECT_GT(k.reported, 0);
        EXPECT_EQ(count(*jail, k.sql, f), k.reported);
    }
    EXPECT_EQ(
        count(*jail,
              "SELECT COUNT(*) FROM TVXHISTO WHERE NAMERELEAS <> 1 OR CHECKEDIN <> 0 OR RELDATE IS NULL"),
        0);
    // Checked-in current bookings are the ones not released.
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TARVEX WHERE CHECKEDIN = 1 AND NAMERELEAS = 0"),
              c.current - c.checkedOut);
    // The checked-out ones left through the program's check-out: each has its stay closed and one
    // open absence; a weekender on weekend leave gave up the cell with a movement, the others kept it.
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CheckOutIn O JOIN TARVEX T ON T.BOOKNO = O.BookNo WHERE "
                           "O.CheckInTime IS NULL AND T.CHECKEDIN = 0"),
              c.checkedOut);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CheckInOut S JOIN TARVEX T ON T.BOOKNO = S.BookNo WHERE "
                           "S.CheckOutTime IS NULL AND T.CHECKEDIN = 0"),
              0);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TARVEX WHERE CHECKEDIN = 0 AND WEEKENER = 1 AND CELLKEY IS "
                           "NOT NULL"),
              0);
    EXPECT_EQ(count(*jail,
                    "SELECT COUNT(*) FROM TVXMOVE M JOIN TARVEX T ON T.BOOKNO = M.BOOKNO WHERE T.CHECKEDIN "
                    "= 0 AND (M.DEST LIKE 'Remove From Cell%' OR M.DEST LIKE 'Checked Out Of Cell%')"),
              c.checkedOut);

    // Every booking has a case, every case a charge, and the booking's bond is its cases' total.
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TVXCASE"), c.cases);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TVXCHARGE"), c.charges);
    EXPECT_EQ(
        count(*jail,
              "SELECT COUNT(*) FROM TARVEX T WHERE NOT EXISTS (SELECT 1 FROM TVXCASE C WHERE C.BOOKNO = "
              "T.BOOKNO)") +
            count(*jail, "SELECT COUNT(*) FROM TVXHISTO T WHERE NOT EXISTS (SELECT 1 FROM TVXCASE C WHERE "
                         "C.BOOKNO = T.BOOKNO)"),
        0);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TVXCASE C WHERE NOT EXISTS (SELECT 1 FROM TVXCHARGE H WHERE "
                           "H.BOOKNO = C.BOOKNO AND H.CASENO = C.CASENO)"),
              0);
    EXPECT_EQ(count(*jail,
                    "SELECT COUNT(*) FROM TARVEX T WHERE ABS(T.GLBBONDAMOUNT - (SELECT SUM(BONDAMOUNT) FROM "
                    "TVXCASE C WHERE C.BOOKNO = T.BOOKNO)) > 0.001"),
              0);
    EXPECT_EQ(
        count(*jail,
              "SELECT COUNT(*) FROM TVXCASE WHERE ABS(BONDAMOUNT - BONDJUDGEAMOUNT - BONDLEOAMOUNT) > 0.001"),
        0);
    // A charge held without bond has no amount (shown as a negative bond otherwise); its case says so.
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TVXCHARGE WHERE BONDCHARGEAMOUNT < 0"), 0);
    EXPECT_GT(count(*jail, "SELECT COUNT(*) FROM TVXCHARGE H JOIN TVXCASE C ON C.BOOKNO = H.BOOKNO AND "
                           "C.CASENO = H.CASENO WHERE H.BONDCHARGEAMOUNT IS NULL AND C.BONDNONE = 1"),
              0);

    // Keys: 22 characters, unique over the booking tables and the persons.
    QSet<QString> keys;
    int rows = 0;
    for (const char *sql :
         {"SELECT UNIQUEKEY FROM TARVEX", "SELECT UNIQUEKEY FROM TVXHISTO", "SELECT UNIQUEKEY FROM TVXCASE",
          "SELECT UNIQUEKEY FROM TVXCHARGE", "SELECT UNIQUEKEY FROM MNI..MNI"})
        for (const QVariantList &r : jail->rows(sql)) {
            EXPECT_EQ(r[0].toString().size(), 22) << s(r[0].toString());
            keys.insert(r[0].toString());
            ++rows;
        }
    EXPECT_EQ(keys.size(), rows);

    // Every booked person is in the name index; those in jail are marked so.
    EXPECT_EQ(
        count(*jail,
              "SELECT COUNT(*) FROM TARVEX T WHERE NOT EXISTS (SELECT 1 FROM MNI..MNI M WHERE M.KORVID = "
              "T.KORVID AND M.TARVEX = 1)"),
        0);
    EXPECT_EQ(
        count(*jail,
              "SELECT COUNT(*) FROM TVXHISTO T WHERE NOT EXISTS (SELECT 1 FROM MNI..MNI M WHERE M.KORVID = "
              "T.KORVID)"),
        0);
    EXPECT_GT(count(*jail, "SELECT COUNT(*) FROM MNI..MNI"),
              count(*jail, "SELECT COUNT(DISTINCT KORVID) FROM TARVEX"));
    EXPECT_EQ(count(*jail,
                    "SELECT COUNT(*) FROM (SELECT KORVID FROM TARVEX GROUP BY KORVID HAVING COUNT(*) > 1) X"),
              0);

    // The bookings' facility is configured, so that the main window offers it.
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CFGFACI WHERE FACILITYID = :F", f), 1);

    // Housing: each booking holds a taken bed of its own cell, and the cells count them; only the
    // weekenders checked out on weekend leave gave theirs up.
    const int onLeave = count(*jail, "SELECT COUNT(*) FROM TARVEX WHERE CELLKEY IS NULL OR BED IS NULL");
    EXPECT_EQ(onLeave, count(*jail, "SELECT COUNT(*) FROM TARVEX WHERE CHECKEDIN = 0 AND WEEKENER = 1"));
    const int housed = c.current - onLeave;
    EXPECT_EQ(
        count(*jail,
              "SELECT COUNT(*) FROM TARVEX T WHERE T.CELLKEY IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
              "CfgBed B "
              "WHERE B.CellKey = T.CELLKEY AND CAST(B.BedNo AS VARCHAR(15)) = T.BED AND B.Available = 0)"),
        0);
    EXPECT_EQ(count(*jail, "SELECT COUNT(DISTINCT BED) FROM TARVEX"), housed);
    EXPECT_EQ(count(*jail, "SELECT SUM(OnCell) FROM CfgCell WHERE FacilityID = :F", f), housed);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CfgBed WHERE Available = 0"), housed);
    // ... housed as the cell dialog houses: the booking shows its cell and bed as the program writes them.
    EXPECT_EQ(count(*jail,
                    "SELECT COUNT(*) FROM TARVEX T JOIN CfgBed B ON CAST(B.BedNo AS VARCHAR(15)) = T.BED "
                    "WHERE T.CELLNO = Jail.DBO.fnkvx_GetCellDescription(T.CELLKEY) || '*' || B.BedDesc "
                    "AND T.CELLLOCATION LIKE '%Bed ' || B.BedDesc"),
              housed);

    // The list's time windows all hold rows: bookings by booking moment, releases by release moment.
    for (int days : {1, 2, 7, 14}) {
        SCOPED_TRACE(days);
        const db::Params since{{"SINCE", kNow.addDays(-days)},
                               {"FROM", kNow.addDays(-days).addSecs(12 * 3600)}};
        // Not only in the last day: each window adds rows of its own.
        const char *const booked =
            "SELECT COUNT(*) FROM TARVEX WHERE BOOKTIMESTAMP >= :SINCE AND BOOKTIMESTAMP < :FROM";
        const char *const released =
            "SELECT COUNT(*) FROM TVXHISTO WHERE dbo.fnkvx_DateTime(RELDATE, RELTIME) >= :SINCE AND "
            "dbo.fnkvx_DateTime(RELDATE, RELTIME) < :FROM";
        if (days == 1) {
            EXPECT_GT(count(*jail, "SELECT COUNT(*) FROM TARVEX WHERE BOOKTIMESTAMP >= :SINCE", since), 0);
            EXPECT_GT(
                count(*jail,
                      "SELECT COUNT(*) FROM TVXHISTO WHERE dbo.fnkvx_DateTime(RELDATE, RELTIME) >= :SINCE",
                      since),
                0);
        } else {
            const db::Params window{{"SINCE", kNow.addDays(-days)},
                                    {"FROM", kNow.addDays(days == 2   ? -1
                                                          : days == 7 ? -2
                                                                      : -7)}};
            EXPECT_GT(count(*jail, booked, window), 0);
            EXPECT_GT(count(*jail, released, window), 0);
        }
    }
    // Nobody was booked as a child: juveniles are only current bookings of persons without earlier
    // stays, and flagged so.
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TVXHISTO WHERE AGE < 18"), 0);
    EXPECT_EQ(count(*jail,
                    "SELECT COUNT(*) FROM TARVEX T WHERE AGE < 18 AND EXISTS (SELECT 1 FROM TVXHISTO H "
                    "WHERE H.KORVID = T.KORVID)"),
              0);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TARVEX WHERE (AGE < 18 AND JUVENILE = 0) OR (AGE >= 18 AND "
                           "JUVENILE = 1)"),
              0);
    // Ages fit the date of birth on the booking day.
    for (const char *sql :
         {"SELECT DOB, BOOKDATE, AGE FROM TARVEX", "SELECT DOB, BOOKDATE, AGE FROM TVXHISTO"})
        for (const QVariantList &r : jail->rows(sql)) {
            const QDate dob = db::parseSqlDateTime(r[0]).date(), booked = db::parseSqlDateTime(r[1]).date();
            const int years =
                booked.year() - dob.year() -
                (booked.month() < dob.month() || (booked.month() == dob.month() && booked.day() < dob.day())
                     ? 1
                     : 0);
            EXPECT_EQ(r[2].toInt(), years) << s(r[0].toString()) << " " << s(r[1].toString());
        }

    // Most current bookings have had their intake medical screening, after booking; the list marks
    // the others as due.
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TVXMEDI"), c.screenings);
    EXPECT_GE(c.screenings, c.current * 8 / 10);
    EXPECT_LT(c.screenings, c.current);
    EXPECT_EQ(count(*jail,
                    "SELECT COUNT(*) FROM TVXMEDI M WHERE NOT EXISTS (SELECT 1 FROM TARVEX T WHERE "
                    "T.BOOKNO = M.BOOKNO AND T.KORVID = M.KORVID AND dbo.fnkvx_DateTime(M.RPTDATE, "
                    "M.RPTTIME) BETWEEN T.BOOKTIMESTAMP AND :NOW)",
                    {{"NOW", kNow}}),
              0);
    EXPECT_EQ(count(*jail,
                    "SELECT COUNT(*) FROM TARVEX WHERE jail.dbo.fnkvx_MedScreeningDue(BOOKNO, :NOW) = 1",
                    {{"NOW", kNow}}),
              c.current - c.screenings);

    // Nothing lies in the future, and bookings end before they are released.
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TARVEX WHERE BOOKTIMESTAMP > :NOW", {{"NOW", kNow}}), 0);
    EXPECT_EQ(count(*jail,
                    "SELECT COUNT(*) FROM TVXHISTO WHERE dbo.fnkvx_DateTime(RELDATE, RELTIME) > :NOW OR "
                    "dbo.fnkvx_DateTime(RELDATE, RELTIME) < BOOKTIMESTAMP",
                    {{"NOW", kNow}}),
              0);
}

// The case editor's lists hold what the demo cases name: officers are employees, arresting
// agencies are agencies of the site, and every current booking's first case has a disposition by
// an employee; bookings name their jurisdiction and officers from the site's lists too.
TEST_P(DemoDataTest, CasesNameWhatTheCaseEditorsListsHold) {
    tvxtest::TestSite site(GetParam());
    demo::generateDemoData(databasesOf(site), small(5));
    auto jail = site.open("JAIL");
    const struct {
        const char *what, *sql;
    } strays[] = {
        {"arresting officer",
         "SELECT COUNT(*) FROM TVXCASE C WHERE NOT EXISTS (SELECT 1 FROM EmpMast..EmpMast E "
         "WHERE E.NAME = C.ARROFFNAME AND E.PERNO = C.ARROFFNO)"},
        {"added by",
         "SELECT COUNT(*) FROM TVXCASE C WHERE NOT EXISTS (SELECT 1 FROM EmpMast..EmpMast E WHERE "
         "E.NAME = C.ADDBY AND E.PERNO = C.ADDBYNO)"},
        {"agency", "SELECT COUNT(*) FROM TVXCASE C WHERE NOT EXISTS (SELECT 1 FROM Cfg..CFGAGNCY A WHERE "
                   "A.ORG_ABBREV = C.AGENCY AND UPPER(A.ORG) = UPPER(C.AGENCYNAME))"},
        {"disposition officer", "SELECT COUNT(*) FROM TVXDISPO D WHERE NOT EXISTS (SELECT 1 FROM "
                                "EmpMast..EmpMast E WHERE E.NAME = D.ENTRYBYOFF AND E.PERNO = D.OFFICERNO)"},
        // The record view requires a jurisdiction and a status: every booking has them, the
        // jurisdiction an agency of the site, held for since booking (closed at release).
        {"booking without jurisdiction or status",
         "SELECT COUNT(*) FROM TARVEX WHERE COALESCE(JURISDICTION, '') = '' OR COALESCE(INMATESTATUS, '') = "
         "'' OR COALESCE(INMATESTATUSDESC, '') = ''"},
        {"released booking without jurisdiction or status",
         "SELECT COUNT(*) FROM TVXHISTO WHERE COALESCE(JURISDICTION, '') = '' OR COALESCE(INMATESTATUS, '') "
         "= ''"},
        {"jurisdiction not an agency",
         "SELECT COUNT(*) FROM TARVEX T WHERE NOT EXISTS (SELECT 1 FROM Cfg..CFGAGNCY A WHERE A.ORG_ABBREV = "
         "T.JURISDICTIONCODE AND UPPER(A.ORG) = UPPER(T.JURISDICTION))"},
        {"current booking without one open billing period",
         "SELECT COUNT(*) FROM TARVEX T WHERE (SELECT COUNT(*) FROM JurisdictionHistory H WHERE H.BookNo = "
         "T.BOOKNO AND H.EndDate IS NULL AND H.JurisdictionCode = T.JURISDICTIONCODE AND H.StartDate = "
         "T.BOOKDATE) <> 1"},
        {"released booking without one closed billing period",
         "SELECT COUNT(*) FROM TVXHISTO T WHERE (SELECT COUNT(*) FROM JurisdictionHistory H WHERE H.BookNo = "
         "T.BOOKNO AND H.EndDate = T.RELDATE AND H.JurisdictionCode = T.JURISDICTIONCODE) <> 1"},
        {"booking officer",
         "SELECT COUNT(*) FROM TARVEX T WHERE NOT EXISTS (SELECT 1 FROM EmpMast..EmpMast E "
         "WHERE E.NAME = T.BOOKBY AND E.PERNO = T.BOOKEDBYNO AND E.HIDE = 0)"},
        {"search officer", "SELECT COUNT(*) FROM TARVEX T WHERE NOT EXISTS (SELECT 1 FROM EmpMast..EmpMast E "
                           "WHERE E.NAME = T.SEARCHBY AND E.PERNO = T.SEARCHEDBYNO AND E.HIDE = 0)"},
        // What the record view recomputes when it closes is what the booking holds already.
        {"weekender without an open part-time case",
         "SELECT COUNT(*) FROM TARVEX T WHERE T.WEEKENER = 1 AND NOT EXISTS (SELECT 1 FROM TVXCASE C WHERE "
         "C.BOOKNO = T.BOOKNO AND C.CasePartTimeFlag = 1 AND C.CaseCompleteFlag = 0 AND C.CaseStartTime = "
         "T.BOOKTIMESTAMP)"},
        {"release time other than the end of the sentence",
         "SELECT COUNT(*) FROM TARVEX T WHERE T.InmateReleaseTime IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
         "TVXCASE C WHERE C.BOOKNO = T.BOOKNO AND C.CaseEndTime = T.InmateReleaseTime)"},
        {"first case without disposition",
         "SELECT COUNT(*) FROM TVXCASE C JOIN TARVEX T ON T.BOOKNO = C.BOOKNO WHERE C.CASEINT = 1 AND NOT "
         "EXISTS (SELECT 1 FROM TVXDISPO D WHERE D.BOOKNO = C.BOOKNO AND D.CASENO = C.CASENO)"},
    };
    for (const auto &s : strays)
        EXPECT_EQ(count(*jail, QLatin1String(s.sql)), 0) << s.what;
    EXPECT_GT(count(*jail, "SELECT COUNT(*) FROM TVXDISPO"), 0);
    // Federal inmates are held for the marshals, the others of no other county for the site.
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TARVEX WHERE FEDERAL = 1 AND JURISDICTIONCODE <> 'USMS'"),
              0);
    EXPECT_GT(count(*jail, "SELECT COUNT(*) FROM TARVEX WHERE FEDERAL = 0 AND OTHERCOUNTY = 0 AND "
                           "JURISDICTIONCODE = 'WCSO'"),
              0);
}

// On the demo site's code tables, a case has the one bond the case editor leaves it, for its
// charges' total, naming the judge or officer who set it; a worker status and a work release type
// go only with their flags, and come from the site's lists.
TEST_P(DemoDataTest, BondsAndWorkersAreWhatTheEditorsLeave) {
    tvxtest::TestSite site(GetParam());
    site::loadCodeTables(site.siteDir(), site::demoCodeTables(), "demo-codes.txt");
    demo::DemoOptions o = small(5);
    o.currentBookings = 150;
    demo::generateDemoData(databasesOf(site), o);
    auto jail = site.open("JAIL");
    const char *const bookings =
        "(SELECT TRUSTY, TRUSTYSTATUS, WORKRELEASE, WORKRELTYPE FROM TARVEX UNION ALL "
        "SELECT TRUSTY, TRUSTYSTATUS, WORKRELEASE, WORKRELTYPE FROM TVXHISTO) B";
    const struct {
        const char *what, *where;
        bool inBookings;
    } strays[] = {
        {"two kinds of bond",
         "(BONDLEO = 1 AND BONDJUD = 1) OR (BONDNONE = 1 AND (BONDLEO = 1 OR BONDJUD = 1))", false},
        {"officer's bond given by nobody", "BONDLEO = 1 AND COALESCE(BONDLEOAUTH, '') = ''", false},
        {"judge's bond by no judge of the site",
         "BONDJUD = 1 AND NOT EXISTS (SELECT 1 FROM CFGJUDGE J WHERE J.JUDGE = C.BONJUDNAME)", false},
        {"bond other than its charges' total",
         "(BONDLEO = 1 OR BONDJUD = 1) AND ABS(BONDAMOUNT - (SELECT SUM(H.BONDCHARGEAMOUNT) FROM TVXCHARGE H "
         "WHERE H.BOOKNO = C.BOOKNO AND H.CASENO = C.CASENO)) > 0.001",
         false},
        {"worker status without the flag", "TRUSTYSTATUS IS NOT NULL AND TRUSTY = 0", true},
        {"worker without a status of the site",
         "TRUSTY = 1 AND NOT EXISTS (SELECT 1 FROM CFGTRUSTYSTATUS S WHERE S.TRUSTY_STATUS = B.TRUSTYSTATUS)",
         true},
        {"work release type without the flag", "WORKRELTYPE IS NOT NULL AND WORKRELEASE = 0", true},
        {"work release without a type of the site",
         "WORKRELEASE = 1 AND NOT EXISTS (SELECT 1 FROM CFGWORKREL W WHERE W.WORKRELTYPE = B.WORKRELTYPE)",
         true},
    };
    for (const auto &s : strays)
        EXPECT_EQ(count(*jail, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                                   .arg(s.inBookings ? QLatin1String(bookings) : QLatin1String("TVXCASE C"),
                                        QLatin1String(s.where))),
                  0)
            << s.what;
    // Each kind is there to be checked.
    for (const char *where : {"BONDLEO = 1", "BONDJUD = 1", "BONDNONE = 1"})
        EXPECT_GT(count(*jail, QStringLiteral("SELECT COUNT(*) FROM TVXCASE WHERE ") + where), 0) << where;
    for (const char *where : {"TRUSTY = 1", "WORKRELEASE = 1"})
        EXPECT_GT(count(*jail, QStringLiteral("SELECT COUNT(*) FROM TARVEX WHERE ") + where), 0) << where;
}

TEST_P(DemoDataTest, NumbersContinueWhereTheGeneratedOnesEnd) {
    tvxtest::TestSite site(GetParam());
    const demo::DemoCounts c = demo::generateDemoData(databasesOf(site), small(3));
    auto jail = site.open("JAIL");
    QSet<QString> numbers;
    for (const char *sql : {"SELECT BOOKNO FROM TARVEX", "SELECT BOOKNO FROM TVXHISTO"})
        for (const QVariantList &r : jail->rows(sql))
            numbers.insert(r[0].toString());
    EXPECT_EQ(numbers.size(), c.current + c.released);
    // The numbering service's layout: agency, year digits of the booking, type, sequence.
    for (const char *sql : {"SELECT BOOKNO, BOOKDATE FROM TARVEX", "SELECT BOOKNO, BOOKDATE FROM TVXHISTO"})
        for (const QVariantList &r : jail->rows(sql)) {
            const QString no = r[0].toString(),
                          year = QString::number(db::parseSqlDateTime(r[1]).date().year() % 100);
            EXPECT_TRUE(no.startsWith(c.agency + year.rightJustified(2, '0') + "TVN") && no.size() == 15)
                << s(no);
        }

    // Numbers the service draws next are new ones, also for the name index.
    RegisterNumberingProcedure();
    auto cfg = site.open("CFG");
    for (const char *type : {"TVN", "MNI"}) {
        SCOPED_TRACE(type);
        db::Params p{
            {"NumberType", QString::fromLatin1(type)}, {"Agency", c.agency}, {"NextNumber", QString()}};
        cfg->callProcedure("kvxsp_GetNextNumber", p);
        ASSERT_EQ(p.value(db::kReturnValue).toInt(), 0) << s(p.value("NextNumber").toString());
        const QString next = p.value("NextNumber").toString();
        if (QLatin1String(type) == QLatin1String("TVN")) {
            EXPECT_FALSE(numbers.contains(next)) << s(next);
            // It sorts after every booking number of this year.
            EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TARVEX WHERE BOOKNO >= :N", {{"N", next}}), 0);
        } else {
            EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM MNI..MNI WHERE KORVID = :N", {{"N", next}}), 0)
                << s(next);
        }
    }
}

// Arrest reports for a few persons in the jail: each names a current booking's person as
// arrestee and has charges; warrants and a report still being written are among them.
TEST_P(DemoDataTest, ArrestReportsOfCurrentBookingsPersons) {
    tvxtest::TestSite site(GetParam());
    demo::generateDemoData(databasesOf(site), small(5));
    auto jail = site.open("JAIL");
    const int reports = count(*jail, "SELECT COUNT(*) FROM Arrest..Arrest");
    EXPECT_GE(reports, 3);
    EXPECT_EQ(count(*jail,
                    "SELECT COUNT(*) FROM Arrest..Arr_Per p WHERE p.CODE = 'A' AND EXISTS (SELECT 1 FROM "
                    "TARVEX t WHERE t.KORVID = p.KORVID AND t.CHECKEDIN = 1)"),
              reports);
    EXPECT_EQ(count(*jail,
                    "SELECT COUNT(*) FROM Arrest..Arrest a WHERE EXISTS (SELECT 1 FROM Arrest..Arr_Afss c "
                    "WHERE c.ARRESTNO = a.ARRESTNO)"),
              reports);
    EXPECT_GT(count(*jail, "SELECT COUNT(*) FROM Arrest..Arrest WHERE ARRESTTYPE = 'W'"), 0);
    EXPECT_GT(count(*jail, "SELECT COUNT(*) FROM Arrest..Arrest WHERE FINISHED IS NULL"), 0);
    EXPECT_GT(count(*jail, "SELECT COUNT(*) FROM Arrest..Arr_Per WHERE CODE = 'V'"), 0);
}

// A few inmates have a warrant not yet served: their name-index row carries the active-warrant
// flag and their arrest database holds the warrant under their person number, numbered, as the
// warrant roster reads them; a served warrant names who served it and flags nothing.
TEST_P(DemoDataTest, AFewInmatesHaveWarrantsNotYetServed) {
    tvxtest::TestSite site(GetParam());
    demo::generateDemoData(databasesOf(site), small(5));
    auto jail = site.open("JAIL");
    const auto wanted = jail->rows(
        "SELECT M.KORVID FROM MNI..MNI M WHERE M.WARACT = 1 AND EXISTS (SELECT 1 FROM TARVEX T WHERE "
        "T.KORVID = M.KORVID AND T.NAMERELEAS = 0) ORDER BY M.KORVID");
    EXPECT_GE(wanted.size(), 2);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM MNI..MNI WHERE WARACT = 1"), int(wanted.size()))
        << "only inmates in the jail";
    for (const QVariantList &w : wanted)
        EXPECT_EQ(count(*jail,
                        "SELECT COUNT(*) FROM Arrest..Arrest WHERE KORVID = :K AND ARRESTTYPE = 'W' AND "
                        "WARSTATUS = 'W' AND WARRANTNO IS NOT NULL AND SERVEBY IS NULL",
                        {{"K", w[0]}}),
                  1)
            << s(w[0].toString());
    // Served warrants: numbered, with the serving officer, their persons not flagged for them.
    EXPECT_GT(count(*jail,
                    "SELECT COUNT(*) FROM Arrest..Arrest WHERE WARSTATUS = 'S' AND WARRANTNO IS NOT NULL "
                    "AND SERVEBY IS NOT NULL"),
              0);
    // Every report names its arrestee, as the report's person list does.
    EXPECT_EQ(count(*jail,
                    "SELECT COUNT(*) FROM Arrest..Arrest A WHERE NOT EXISTS (SELECT 1 FROM Arrest..Arr_Per P "
                    "WHERE P.ARRESTNO = A.ARRESTNO AND P.CODE = 'A' AND P.KORVID = A.KORVID)"),
              0);
}

// A dorm houses one sex, the one its description names: on the demo site's code tables ("A Block -
// General Population (Male)", "B Block - Female", holding and isolation saying none) and on a site
// whose dorms the generator adds. Released bookings kept a cell of their sex too.
TEST_P(DemoDataTest, InmatesLiveInDormsOfTheirSex) {
    for (const bool demoCodes : {true, false}) {
        SCOPED_TRACE(demoCodes ? "demo code tables" : "no code tables");
        tvxtest::TestSite site(GetParam());
        if (demoCodes) site::loadCodeTables(site.siteDir(), site::demoCodeTables(), "demo-codes.txt");
        demo::DemoOptions o = small(5);
        o.currentBookings = 60;
        const demo::DemoCounts c = demo::generateDemoData(databasesOf(site), o);
        auto jail = site.open("JAIL");
        const char *const dormSex =
            "CASE WHEN UPPER(D.DORMDESC) LIKE '%FEMALE%' THEN 'F' WHEN UPPER(D.DORMDESC) LIKE '%MALE%' THEN "
            "'M' ELSE '' END";
        for (const char *table : {"TARVEX", "TVXHISTO"}) {
            SCOPED_TRACE(table);
            const auto rows = jail->rows(
                QStringLiteral("SELECT B.SEX, %1, COUNT(*) FROM %2 B JOIN CfgCell C ON C.CellKey = B.CELLKEY "
                               "JOIN CFGDORMS D ON D.FACILITYID = C.FacilityID AND D.DORMCODE = C.DormCode "
                               "GROUP BY B.SEX, %1")
                    .arg(QLatin1String(dormSex), QLatin1String(table)));
            QHash<QString, int> housed;
            for (const QVariantList &r : rows) {
                EXPECT_EQ(r[0].toString(), r[1].toString())
                    << r[2].toInt() << " of sex " << s(r[0].toString());
                housed[r[0].toString()] += r[2].toInt();
            }
            EXPECT_GT(housed.value("M"), 0);
            EXPECT_GT(housed.value("F"), 0);
            // Every housed booking is counted above: its cell lies in a dorm of the site.
            EXPECT_EQ(
                housed.value("M") + housed.value("F"),
                count(*jail, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CELLKEY IS NOT NULL").arg(table)));
        }
        // Nobody on leave apart, every current inmate has a bed.
        EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TARVEX WHERE CELLKEY IS NULL AND NOT (CHECKEDIN = 0 AND "
                               "WEEKENER = 1)"),
                  0);
        EXPECT_EQ(c.current, 60);
    }
}

// The name index knows where each person was born, lives and works, as the booking does: the face
// sheet prints the current address and the birth place from there, and a new booking copies the
// address, the phone and the work.
TEST_P(DemoDataTest, NameIndexPersonsHaveAnAddressPhoneAndWork) {
    tvxtest::TestSite site(GetParam());
    demo::generateDemoData(databasesOf(site), small(5));
    auto jail = site.open("JAIL");
    const int persons = count(*jail, "SELECT COUNT(*) FROM MNI..MNI");
    EXPECT_GT(persons, 100);
    const struct {
        const char *what, *sql;
    } strays[] = {
        {"person without one current address",
         "SELECT COUNT(*) FROM MNI..MNI M WHERE (SELECT COUNT(*) FROM MNI..MNI_Add A WHERE A.KORVID = "
         "M.KORVID "
         "AND A.CurrentAdd = 1 AND A.HouseNu <> '' AND A.Street <> '' AND A.City <> '' AND A.State <> '' AND "
         "A.Zip <> '' AND A.Date IS NOT NULL) <> 1"},
        {"person without a primary home phone",
         "SELECT COUNT(*) FROM MNI..MNI M WHERE NOT EXISTS (SELECT 1 FROM MNI..MNI_Phone P WHERE P.MNINo = "
         "M.KORVID AND P.PhoneType = 104000 AND P.PrimaryNumber = 1 AND P.Phone <> '')"},
        {"person without a birth place",
         "SELECT COUNT(*) FROM MNI..MNI WHERE COALESCE(B_CITY, '') = '' OR COALESCE(B_STATE, '') = '' OR "
         "COALESCE(B_COUNTY, '') = ''"},
        {"person without an occupation", "SELECT COUNT(*) FROM MNI..MNI M WHERE NOT EXISTS (SELECT 1 FROM "
                                         "MNI..MNI_Occu O WHERE O.KORVID = M.KORVID AND O.Title <> '')"},
        {"booking whose address is not the index's",
         "SELECT COUNT(*) FROM TARVEX T WHERE NOT EXISTS (SELECT 1 FROM MNI..MNI_Add A WHERE A.KORVID = "
         "T.KORVID AND A.CurrentAdd = 1 AND A.HouseNu = T.HOUSENO AND A.Street = T.STREET AND A.City = "
         "T.CITY "
         "AND A.State = T.STATE AND A.Zip = T.ZIP)"},
        {"booking whose phone and employer are not the index's",
         "SELECT COUNT(*) FROM TARVEX T WHERE NOT EXISTS (SELECT 1 FROM MNI..MNI_Phone P JOIN MNI..MNI_Occu "
         "O "
         "ON O.KORVID = P.MNINo WHERE P.MNINo = T.KORVID AND P.Phone = T.PHONENO AND O.Title = T.OCCUPATION "
         "AND COALESCE(O.Business, '') = COALESCE(T.EMPLOYER, ''))"},
    };
    for (const auto &k : strays)
        EXPECT_EQ(count(*jail, QLatin1String(k.sql)), 0) << k.what;
}

// A stored screening was done: every yes/no answer is given (none drawn half-ticked), the vital
// signs are taken, one placement is recommended, and an employee screened.
TEST_P(DemoDataTest, StoredScreeningsHaveEveryAnswer) {
    tvxtest::TestSite site(GetParam());
    const demo::DemoCounts c = demo::generateDemoData(databasesOf(site), small(5));
    ASSERT_GT(c.screenings, 0);
    auto jail = site.open("JAIL");
    const db::TableDef *medi = db::findTableDef("TVXMEDI");
    ASSERT_NE(medi, nullptr);
    int answers = 0;
    for (const db::ColumnDef &col : medi->columns) {
        if (col.type != "bit") continue;
        ++answers;
        EXPECT_EQ(count(*jail, QStringLiteral("SELECT COUNT(*) FROM TVXMEDI WHERE %1 IS NULL").arg(col.name)),
                  0)
            << s(col.name);
    }
    EXPECT_GT(answers, 100);
    EXPECT_EQ(count(*jail,
                    "SELECT COUNT(*) FROM TVXMEDI WHERE PLACEMENT_EMERGENCYROOM + PLACEMENT_GENERALPOP + "
                    "PLACEMENT_INFIRMARY + PLACEMENT_ISOLATION + PLACEMENT_OBSERVATION + "
                    "PLACEMENT_NEXTSICKCALL <> 1"),
              0);
    EXPECT_EQ(count(*jail,
                    "SELECT COUNT(*) FROM TVXMEDI WHERE COALESCE(RESPIRATION, '') = '' OR COALESCE(PULSE, "
                    "'') = '' OR COALESCE(TEMPERATURE, '') = '' OR COALESCE(BLOODPRESSURE, '') = ''"),
              0);
    EXPECT_EQ(count(*jail,
                    "SELECT COUNT(*) FROM TVXMEDI M WHERE CONSCIOUS = 0 OR NORMALBEHAV = 0 OR NOT EXISTS "
                    "(SELECT 1 FROM EmpMast..EmpMast E WHERE E.NAME = M.MEDICALHISTBY AND E.PERNO = "
                    "M.MEDICALHISTBYNO)"),
              0);
    // The women's questions are asked of women only.
    EXPECT_EQ(count(*jail,
                    "SELECT COUNT(*) FROM TVXMEDI M JOIN TARVEX T ON T.BOOKNO = M.BOOKNO WHERE T.SEX <> "
                    "'F' AND (M.DISCHARGE = 1 OR M.FEMALE_ABDOMINALPAIN = 1)"),
              0);
}

TEST_P(DemoDataTest, SameSeedSameSiteOtherSeedOtherSite) {
    tvxtest::TestSite a(GetParam()), b(GetParam()), c(GetParam());
    demo::generateDemoData(databasesOf(a), small(11));
    demo::generateDemoData(databasesOf(b), small(11));
    demo::generateDemoData(databasesOf(c), small(12));
    const QByteArray da = digest(*a.open("JAIL")), db_ = digest(*b.open("JAIL")),
                     dc = digest(*c.open("JAIL"));
    EXPECT_EQ(da.toHex().toStdString(), db_.toHex().toStdString());
    EXPECT_NE(da.toHex().toStdString(), dc.toHex().toStdString());
}

TEST_P(DemoDataTest, RefusesSitesWithBookingsAndSizesOutOfRange) {
    tvxtest::TestSite site(GetParam());
    demo::DemoOptions tooSmall = small(1);
    tooSmall.currentBookings = 10;
    tooSmall.releasedBookings = 39;
    EXPECT_THROW(demo::generateDemoData(databasesOf(site), tooSmall), db::Error);
    demo::DemoOptions tooBig = small(1);
    tooBig.releasedBookings = demo::kMaxBookings;
    EXPECT_THROW(demo::generateDemoData(databasesOf(site), tooBig), db::Error);

    demo::generateDemoData(databasesOf(site), small(1));
    auto jail = site.open("JAIL");
    const QByteArray before = digest(*jail);
    EXPECT_THROW(demo::generateDemoData(databasesOf(site), small(2)), db::Error);
    EXPECT_EQ(digest(*jail).toHex().toStdString(), before.toHex().toStdString());
}

INSTANTIATE_TEST_SUITE_P(Backends, DemoDataTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

// The set-up command's options.
TEST(DemoCommandTest, ArgumentsAreCheckedBeforeAnythingIsWritten) {
    struct Case {
        QStringList args;
        int code;
    };
    for (const Case &k : std::initializer_list<Case>{
             {{"demo"}, 2},
             {{"demo", "--site", "/nonexistent/tvx", "--bookings", "many"}, 2},
             {{"demo", "--site", "/nonexistent/tvx", "--bookings", "100", "--current", "10"}, 2},
             {{"demo", "--site", "/nonexistent/tvx", "--seed", "-3"}, 2},
             {{"demo", "--site", "/nonexistent/tvx", "--bookings", "100"}, 1}, // no site there
         }) {
        QString o, e;
        QTextStream out(&o), err(&e);
        EXPECT_EQ(site::runCommand(k.args, out, err), k.code) << s(k.args.join(' ')) << "\n" << s(e);
    }
}

TEST(DemoCommandTest, BookingsOptionSplitsIntoCurrentAndReleased) {
    for (int total : {50, 3400, 250000}) {
        const demo::DemoOptions o = demo::optionsForTotal(total, 5);
        EXPECT_EQ(o.currentBookings + o.releasedBookings, total);
        EXPECT_GE(o.currentBookings, 8);
        EXPECT_LE(o.currentBookings, 2000);
        EXPECT_EQ(o.seed, 5u);
    }
}

TEST(DemoCommandTest, FillsASiteFromTheCommandLine) {
    tvxtest::TestSite site(Backend::SQLite);
    QString o, e;
    QTextStream out(&o), err(&e);
    ASSERT_EQ(site::runCommand(
                  {"demo", "--site", site.siteDir(), "--current", "12", "--released", "48", "--seed", "9"},
                  out, err),
              0)
        << s(e);
    EXPECT_TRUE(o.contains("12 current bookings")) << s(o);
    auto jail = site.open("JAIL");
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TARVEX"), 12);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TVXHISTO"), 48);

    // Again: refused; with --if-empty (a further workstation's first run) left as it is.
    for (const bool ifEmpty : {false, true}) {
        QString o2, e2;
        QTextStream out2(&o2), err2(&e2);
        QStringList args{"demo", "--site", site.siteDir(), "--current", "12", "--released", "48"};
        if (ifEmpty) args << "--if-empty";
        const int code = site::runCommand(args, out2, err2);
        out2.flush();
        err2.flush();
        EXPECT_EQ(code, ifEmpty ? 0 : 1) << s(e2);
        if (ifEmpty)
            EXPECT_TRUE(o2.contains("The site holds bookings already: no demo data added.")) << s(o2);
        else
            EXPECT_TRUE(e2.contains("holds bookings already")) << s(e2);
    }
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TARVEX"), 12);
}

} // namespace
