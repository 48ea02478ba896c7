/*
 * Fills a jail, a name index and a configuration database with four bookings, B1 to B4, whose
 * values differ just enough for a search to tell them apart, and builds an unopened inmate list
 * query over them. A derived test class runs this SetUp() first, hands the query and the jail
 * connection to what it tests, and reads the rows back with bookNos(). The query works through a
 * raw pointer to the jail connection, so whatever uses either of them has to be gone before
 * TearDown() frees them.
 */
#pragma once
// A site with a few bookings to search, on each backend: TARVEX, TVXCASE, CheckOutIn and CfgCell
// of the jail database, the code tables of the lookup combos, and the alias and nickname tables of
// the name index.
#include "QtPrint.h"
#include "TestSite.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/db/Schema.h"
#include <gtest/gtest.h>

namespace searchtest {

// The inmate list's shape: the select on line 0, the filter's line after WHERE.
inline QStringList listSql() {
    // The text pieces without a comma between them join into one list entry, so the whole inner
    // select is entry 1, Where is entry 2 and the filter's line is entry 3. A comma added inside
    // the select would shift that index, which tests read as sqlLines()[3].
    return {"Select * from",
            "  (SELECT TRIM(LNAME) || ', ' || TRIM(FNAME) AS FullName, BOOKNO, BOOKNO AS sBookNo, BOOKNO AS "
            "caseBookNo, "
            "KORVID, LNAME, FNAME, MNAME, KPFROMCOMMENTS, SSN, DOB, SEX, RACE, JURISDICTIONCODE, CellKey, "
            "CELLNO, "
            "BOOKDATE, "
            "BOOKTIME, "
            "WORKRELEASE, "
            "CHECKEDIN, UNIQUEKEY FROM TARVEX (READUNCOMMITTED)) TarvexMainGrid",
            "Where",
            "  1 = 1",
            "  &UserFilter",
            "ORDER BY BookNo"};
}

class SearchSite : public ::testing::TestWithParam<db::Backend> {
protected:
    // Cells go in before the bookings because a booking stores the key of its cell.
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        conn = site->open("JAIL");
        mni = site->open("MNI");

        QList<int> cells;
        // Dorm B gets two pods, so a search by dorm finds two bookings and the pod narrows them to
        // one.
        for (auto [dorm, pod] : {std::pair{"A", "1"}, std::pair{"B", "2"}, std::pair{"B", "3"}}) {
            conn->execute(
                "INSERT INTO CfgCell (FacilityID, DormCode, Pod, UniqueKey) VALUES ('MAIN', :D, :P, :K)",
                {{"D", dorm}, {"P", pod}, {"K", QString("CELL") + dorm + pod}});
            // The insert names no CellKey, so the key is read back through the unique key (CELLA1,
            // CELLB2, CELLB3) and no test depends on its number.
            cells << conn->scalar("SELECT CellKey FROM CfgCell WHERE UniqueKey = :K",
                                  {{"K", QString("CELL") + dorm + pod}})
                         .toInt();
        }
        // The cell argument counts from 1 in the order of the loop above: 1 is A/1, 2 is B/2, 3 is
        // B/3.
        auto booking = [&](const char *no, const char *korvid, const char *l, const char *f, const char *ssn,
                           QDate dob, const char *sex, int cell, QDate bookDate, QTime bookTime, int work,
                           int in) {
            // A booking time is stored as a timestamp on 1899-12-30, so 10:15 becomes 1899-12-30
            // 10:15. Time values set in the search controls have to use the same day.
            conn->execute(
                "INSERT INTO TARVEX (UNIQUEKEY, BOOKNO, KORVID, LNAME, FNAME, SSN, DOB, SEX, CellKey, "
                "BOOKDATE, BOOKTIME, WORKRELEASE, CHECKEDIN) VALUES (:K, :B, :M, :L, :F, :S, :D, :X, :C, "
                ":BD, :BT, :W, :I)",
                {{"K", QString("K") + no},
                 {"B", no},
                 {"M", korvid},
                 {"L", l},
                 {"F", f},
                 {"S", ssn},
                 {"D", dob.startOfDay()},
                 {"X", sex},
                 {"C", cells[cell - 1]},
                 {"BD", bookDate.startOfDay()},
                 {"BT", QDateTime(QDate(1899, 12, 30), bookTime)},
                 {"W", work},
                 {"I", in}});
        };
        // B1 and B2 share a Soundex code (S530) and the first three digits of their numbers, but
        // differ from the third letter and the fourth digit on.
        booking("B1", "M1", "SMITH", "JOHN", "123-45-6789", QDate(1980, 5, 17), "M", 1, QDate(2024, 3, 5),
                QTime(10, 15), 1, 1);
        booking("B2", "M2", "SMYTHE", "JANE", "123-99-0000", QDate(1991, 1, 2), "F", 2, QDate(2024, 3, 9),
                QTime(22, 40), 0, 0);
        // The apostrophe in the name shows whether a search value is quoted properly.
        booking("B3", "M3", "O'NEIL", "PAT", "555-12-3456", QDate(1975, 7, 30), "M", 3, QDate(2024, 3, 12),
                QTime(8, 5), 0, 1);
        booking("B4", "M4", "JONES", "AL", "987-65-4321", QDate(2001, 11, 11), "M", 1, QDate(2024, 4, 1),
                QTime(23, 59), 0, 1);
        conn->execute(
            "INSERT INTO TVXCASE (UNIQUEKEY, BOOKNO, COURTCASENUM) VALUES ('C1', 'B4', 'CR-24-001'), "
            "('C2', 'B1', 'TR-24-777')");
        // Race and jurisdiction pair B1 with B3 and B2 with B4, so sex has to be added to race to
        // reach a single booking.
        conn->execute("UPDATE TARVEX SET RACE = 'W', JURISDICTIONCODE = 'HCSO' WHERE BOOKNO IN ('B1', 'B3')");
        conn->execute("UPDATE TARVEX SET RACE = 'B', JURISDICTIONCODE = 'PDX' WHERE BOOKNO IN ('B2', 'B4')");
        // B2 is out at court since 10 March; B4 was at the hospital and came back.
        conn->execute(
            "INSERT INTO CFGCHECKINOUTREASONS (CheckInOutReasonCode, CheckInOutReasonString, "
            "ReasonIsForCheckIn, "
            "UniqueKey) VALUES (1, 'Court Appearance', 0, 'R1'), (2, 'Medical Appointment', 0, 'R2'), "
            "(4, 'Returned', 1, 'R4')");
        conn->execute(
            "INSERT INTO CheckOutIn (BookNo, CheckOutTime, CheckOutReasonCode, CheckInTime, UniqueKey) "
            "VALUES (:B2, :T2, 1, NULL, 'O2'), (:B4, :T4, 2, :I4, 'O4')",
            {{"B2", "B2"},
             {"T2", QDateTime(QDate(2024, 3, 10), QTime(9, 0))},
             {"B4", "B4"},
             {"T4", QDateTime(QDate(2024, 4, 2), QTime(8, 0))},
             {"I4", QDateTime(QDate(2024, 4, 2), QTime(15, 0))}});
        cfg = site->open("CFG");
        cfg->execute(
            "INSERT INTO CFGGEND (CODE, DESCRIPT, UNIQUEKEY) VALUES ('M', 'Male', 'G1'), ('F', 'Female', "
            "'G2')");
        cfg->execute(
            "INSERT INTO CFGRACE (CODE, DESCRIPT, UNIQUEKEY) VALUES ('W', 'White', 'R1'), ('B', 'Black', "
            "'R2')");
        cfg->execute("INSERT INTO CFGAGNCY (ORG_ABBREV, ORG, IS_PRIMARY, UNIQUEKEY) VALUES ('HCSO', 'Harlan "
                     "County Sheriff', 1, 'A1'), ('PDX', 'City Police', 0, 'A2')");
        // SMIRNOFF belongs to the person of B3, whose booked name is O'NEIL, so a search for SMI
        // reaches B3 through the alias table alone.
        mni->execute(
            "INSERT INTO MNI_AKA (UniqueKey, KORVID, LNAME, FNAME) VALUES ('A3', 'M3', 'SMIRNOFF', 'PETE'), "
            "('A4', 'M4', 'JONES', 'BO')");
        mni->execute("INSERT INTO MNI_SNAM (UniqueKey, KORVID, STREETNAME) VALUES ('S4', 'M4', 'SLIM')");

        list = std::make_unique<TKvxMSQuery>(nullptr, conn.get());
        list->setSqlLines(listSql());
        list->setMacro("UserFilter", "");
    }
    // The query goes before the connection it points to, and the connections before the site that
    // opened them.
    void TearDown() override {
        list.reset();
        cfg.reset();
        mni.reset();
        conn.reset();
        site.reset();
    }
    // Rows come in booking number order, so expected lists are written ascending. The query must
    // already be open, and the walk leaves it at its end.
    QStringList bookNos() {
        QStringList out;
        for (list->first(); !list->eof(); list->next())
            out << list->fieldByName("BOOKNO")->asString();
        return out;
    }
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<db::Connection> conn, mni, cfg;
    std::unique_ptr<TKvxMSQuery> list;
};

} // namespace searchtest
