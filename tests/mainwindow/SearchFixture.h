#pragma once
// A site with a few bookings to search, on each backend: TARVEX, TVXCASE and CfgCell of the jail
// database, and the alias and nickname tables of the name index (test-only: that schema has no
// tables yet).
#include "QtPrint.h"
#include "TestSite.h"
#include "foundation/KvxMSQuery.h"
#include "platform/db/Schema.h"
#include <gtest/gtest.h>

namespace searchtest {

// The inmate list's shape: the select on line 0, the filter's line after WHERE.
inline QStringList listSql() {
    return {"Select * from",
            "  (SELECT TRIM(LNAME) || ', ' || TRIM(FNAME) AS FullName, BOOKNO, BOOKNO AS sBookNo, BOOKNO AS "
            "caseBookNo, "
            "KORVID, LNAME, FNAME, MNAME, KPFROMCOMMENTS, SSN, DOB, SEX, CellKey, CELLNO, BOOKDATE, "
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
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        conn = site->open("JAIL");
        mni = site->open("MNI");
        auto text = [&](int n) { return db::columnSql({"", "varchar", n, false, {}}, GetParam()); };
        mni->execute("CREATE TABLE MNI_AKA (KORVID " + text(15) + ", LNAME " + text(30) + ", FNAME " +
                     text(30) + ", MNAME " + text(30) + ")");
        mni->execute("CREATE TABLE MNI_SNAM (KORVID " + text(15) + ", STREETNAME " + text(30) + ")");

        QList<int> cells;
        for (auto [dorm, pod] : {std::pair{"A", "1"}, std::pair{"B", "2"}, std::pair{"B", "3"}}) {
            conn->execute(
                "INSERT INTO CfgCell (FacilityID, DormCode, Pod, UniqueKey) VALUES ('MAIN', :D, :P, :K)",
                {{"D", dorm}, {"P", pod}, {"K", QString("CELL") + dorm + pod}});
            cells << conn->scalar("SELECT CellKey FROM CfgCell WHERE UniqueKey = :K",
                                  {{"K", QString("CELL") + dorm + pod}})
                         .toInt();
        }
        auto booking = [&](const char *no, const char *korvid, const char *l, const char *f, const char *ssn,
                           QDate dob, const char *sex, int cell, QDate bookDate, QTime bookTime, int work,
                           int in) {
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
        booking("B1", "M1", "SMITH", "JOHN", "123-45-6789", QDate(1980, 5, 17), "M", 1, QDate(2024, 3, 5),
                QTime(10, 15), 1, 1);
        booking("B2", "M2", "SMYTHE", "JANE", "123-99-0000", QDate(1991, 1, 2), "F", 2, QDate(2024, 3, 9),
                QTime(22, 40), 0, 0);
        booking("B3", "M3", "O'NEIL", "PAT", "555-12-3456", QDate(1975, 7, 30), "M", 3, QDate(2024, 3, 12),
                QTime(8, 5), 0, 1);
        booking("B4", "M4", "JONES", "AL", "987-65-4321", QDate(2001, 11, 11), "M", 1, QDate(2024, 4, 1),
                QTime(23, 59), 0, 1);
        conn->execute(
            "INSERT INTO TVXCASE (UNIQUEKEY, BOOKNO, COURTCASENUM) VALUES ('C1', 'B4', 'CR-24-001'), "
            "('C2', 'B1', 'TR-24-777')");
        mni->execute("INSERT INTO MNI_AKA (KORVID, LNAME, FNAME) VALUES ('M3', 'SMIRNOFF', 'PETE'), ('M4', "
                     "'JONES', 'BO')");
        mni->execute("INSERT INTO MNI_SNAM (KORVID, STREETNAME) VALUES ('M4', 'SLIM')");

        list = std::make_unique<TKvxMSQuery>(nullptr, conn.get());
        list->setSqlLines(listSql());
        list->setMacro("UserFilter", "");
    }
    void TearDown() override {
        list.reset();
        mni.reset();
        conn.reset();
        site.reset();
    }
    QStringList bookNos() {
        QStringList out;
        for (list->first(); !list->eof(); list->next())
            out << list->fieldByName("BOOKNO")->asString();
        return out;
    }
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<db::Connection> conn, mni;
    std::unique_ptr<TKvxMSQuery> list;
};

} // namespace searchtest
