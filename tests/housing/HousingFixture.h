#pragma once
// The program started on a test site with one facility, two dorms of cells with beds and three
// current bookings (B1, B2, B3), signed in as a user with full rights.
#include "QtPrint.h"
#include "SiteFixture.h"
#include "app/Startup.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/UniqueKey.h"
#include "harness/ModalDriver.h"
#include "housing/dtmCell.h"
#include "platform/ui/Application.h"
#include <gtest/gtest.h>

namespace housingtest {

class HousingFixture : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        addUser(tvxtest::kUser, true);
        jail = site->open(QStringLiteral("JAIL"));
        jail->execute(
            QStringLiteral("INSERT INTO CFGFACI (FACILITYID, FACILITYDESC, UNIQUEKEY) VALUES ('MAIN', "
                           "'Main Jail', 'FACIMAIN')"));
        const QDateTime at = QDateTime::currentDateTime().addSecs(-3600);
        for (const char *b : {"B1", "B2", "B3"})
            jail->execute(
                QStringLiteral(
                    "INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, FACICODE, "
                    "FACILITY, NAMERELEAS, CHECKEDIN, BOOKDATE, BOOKTIME, BOOKTIMESTAMP) VALUES (:NO, :KEY, "
                    ":MNI, 'DOE', :NO, 'MAIN', 'Main Jail', 0, 1, :BD, :BT, :TS)"),
                {{QStringLiteral("NO"), QLatin1String(b)},
                 {QStringLiteral("KEY"), QStringLiteral("K") + QLatin1String(b)},
                 {QStringLiteral("MNI"), QStringLiteral("M") + QLatin1String(b)},
                 {QStringLiteral("BD"), QDateTime(at.date(), QTime(0, 0))},
                 {QStringLiteral("BT"), QDateTime(QDate(1899, 12, 30), at.time())},
                 {QStringLiteral("TS"), at}});
    }
    void TearDown() override {
        if (startup) startup->FreeAll();
        startup.reset();
        RegisterMainWindow(nullptr);
        ui::resetApplicationTerminated();
        jail.reset();
        SiteFixture::TearDown();
    }

    void start() {
        ui::ModalDriver driver;
        driver.then("frmLoginDialog", tvxtest::signInStep());
        startup = std::make_unique<TProgramStartup>();
        ASSERT_EQ(startup->Start(), TProgramStartup::Outcome::Ready);
        driver.verify();
        ASSERT_NE(dtmCell, nullptr);
        dtmTarvex->xsFacilityID = QStringLiteral("MAIN");
        dtmTarvex->xsFacilityDesc = QStringLiteral("Main Jail");
    }

    // A cell of dorm `dorm` with `beds` beds named 1, 2, ...; answers its key.
    int addCell(const char *dorm, const char *cellNo, int allow, bool allowMany, int beds) {
        jail->execute(
            QStringLiteral("INSERT INTO CfgCell (FacilityID, Facility, DormCode, Pod, CellNo, Allow, "
                           "AllowMany, OnCell, UNIQUEKEY) VALUES ('MAIN', 'Main Jail', :D, 'P', :C, :A, "
                           ":M, 0, :K)"),
            {{QStringLiteral("D"), QLatin1String(dorm)},
             {QStringLiteral("C"), QLatin1String(cellNo)},
             {QStringLiteral("A"), allow},
             {QStringLiteral("M"), allowMany},
             {QStringLiteral("K"), NewUniqueKey()}});
        const int key = jail->scalar(QStringLiteral("SELECT CellKey FROM CfgCell WHERE CellNo = :C"),
                                     {{QStringLiteral("C"), QLatin1String(cellNo)}})
                            .toInt();
        for (int i = 1; i <= beds; ++i)
            jail->execute(
                QStringLiteral("INSERT INTO CfgBed (CellKey, CellNo, BedDesc, Available, UniqueKey) VALUES "
                               "(:K, :C, :B, 1, :U)"),
                {{QStringLiteral("K"), key},
                 {QStringLiteral("C"), QLatin1String(cellNo)},
                 {QStringLiteral("B"), QString::number(i)},
                 {QStringLiteral("U"), NewUniqueKey()}});
        return key;
    }
    int bed(int cellKey, int n) {
        return jail
            ->scalar(QStringLiteral("SELECT BedNo FROM CfgBed WHERE CellKey = :K AND BedDesc = :B"),
                     {{QStringLiteral("K"), cellKey}, {QStringLiteral("B"), QString::number(n)}})
            .toInt();
    }
    int onCell(int cellKey) {
        return jail
            ->scalar(QStringLiteral("SELECT OnCell FROM CfgCell WHERE CellKey = :K"),
                     {{QStringLiteral("K"), cellKey}})
            .toInt();
    }
    bool bedFree(int bedKey) {
        return jail
            ->scalar(QStringLiteral("SELECT Available FROM CfgBed WHERE BedNo = :B"),
                     {{QStringLiteral("B"), bedKey}})
            .toBool();
    }
    QVariant booking(const char *bookNo, const char *column) {
        // Column names come from the tests' own fixed texts.
        return jail->scalar(
            QStringLiteral("SELECT %1 FROM TARVEX WHERE BOOKNO = :B").arg(QLatin1String(column)),
            {{QStringLiteral("B"), QLatin1String(bookNo)}});
    }
    // The cell movements of a booking, oldest first, as "DEST|COMPLETE|CANCELED".
    QStringList moves(const char *bookNo) {
        QStringList out;
        for (const QVariantList &r :
             jail->rows(QStringLiteral(
                            "SELECT DEST, COMPLETE, CANCELED FROM TVXMOVE WHERE BOOKNO = :B AND MOVETYPE = "
                            "'C' ORDER BY MOVEINT"),
                        {{QStringLiteral("B"), QLatin1String(bookNo)}}))
            out << QStringLiteral("%1|%2|%3")
                       .arg(r.value(0).toString())
                       .arg(r.value(1).toInt())
                       .arg(r.value(2).toInt());
        return out;
    }

    std::unique_ptr<db::Connection> jail;
    std::unique_ptr<TProgramStartup> startup;
};

} // namespace housingtest
