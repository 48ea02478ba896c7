/*
 * Seeds a site database with one open and one released booking, then signs the program in and puts
 * a chosen booking into the data module as held. SetUp only writes rows; a test calls start()
 * itself, so it can add rows before the program runs. Previews land in docs for texts() to read,
 * and auditRows() counts log rows over the same connection that seeded the data. TearDown puts
 * back the process-wide preview handler and clock.
 */
#pragma once
// The program started on a test site and signed in, with booking B1 (current, facility MAIN) held
// as the record view holds it, and H1 released at facility EAST.
#include "SiteFixture.h"
#include "app/Startup.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/Application.h"
#include <gtest/gtest.h>

namespace sctest {

class ScreeningFixture : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        addUser(tvxtest::kUser, true);
        jail = site->open(QStringLiteral("JAIL"));
        jail->execute(QStringLiteral("INSERT INTO CFGFACI (FACILITYID, FACILITYDESC, UNIQUEKEY) VALUES ('MAIN', "
                                     "'Main Jail', 'FACIMAIN')"));
        // Booked two hours ago: the main list shows it at once.
        const QDateTime booked = QDateTime::currentDateTime().addSecs(-7200);
        // All three values derive from one moment, so they agree even when two hours ago was
        // yesterday. A booking at 09:15 gives BD with time 00:00, BT as 09:15 on 1899-12-30, and
        // TS with both parts.
        jail->execute(QStringLiteral(
            "INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, MNAME, FACICODE, FACILITY, CELLNO, "
            "HOUSENO, STREET, CITY, STATE, ZIP, NAMERELEAS, CHECKEDIN, BOOKDATE, BOOKTIME, BOOKTIMESTAMP) VALUES "
            "('B1', 'KB1', 'MB1', 'ADAMS', 'ANN', 'LEE', 'MAIN', 'Main Jail', 'A-101', '12', 'ELM ST', "
            "'SPRINGFIELD', 'IL', '62701', 0, 1, :BD, :BT, :TS)"),
            {{"BD", QDateTime(booked.date(), QTime(0, 0))},
             {"BT", QDateTime(QDate(1899, 12, 30), booked.time())},
             {"TS", booked}});
        // The keys follow the K and M prefixes that start() builds, so start("H1", true) finds
        // this row.
        jail->execute(QStringLiteral(
            "INSERT INTO TVXHISTO (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, FACICODE, NAMERELEAS, CHECKEDIN) "
            "VALUES ('H1', 'KH1', 'MH1', 'HILL', 'HAL', 'EAST', 1, 0)"));
        // The handler captures this, so TearDown must put the previous one back before the fixture
        // is destroyed.
        previous = report::setPreviewHandler(
            [this](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
    }
    void TearDown() override {
        report::setPreviewHandler(previous);
        TdtmTarvex::SetClock(nullptr);
        // startup is null when a test ends without reaching start().
        if (startup) startup->FreeAll();
        startup.reset();
        ui::resetApplicationTerminated();
        jail.reset();
        SiteFixture::TearDown();
    }

    // Signed in on the one facility, the booking held.
    void start(const QString &bookNo = QStringLiteral("B1"), bool released = false) {
        {
            // Start() blocks in the login dialog, so the step that answers it is queued first.
            ui::ModalDriver driver;
            driver.then("frmLoginDialog", tvxtest::signInStep());
            startup = std::make_unique<TProgramStartup>();
            // A failed ASSERT leaves only start(), so callers wrap the call in
            // ASSERT_NO_FATAL_FAILURE to stop as well.
            ASSERT_EQ(startup->Start(), TProgramStartup::Outcome::Ready);
            driver.verify();
        }
        TdtmTarvex *t = dtmTarvex;
        t->xsTvxNO = bookNo;
        t->xsTvxMNINO = QStringLiteral("M") + bookNo;
        t->xsInmateFullName = QStringLiteral("ADAMS ANN");
        TKvxMSQuery *b = released ? t->qryTvxHisto : t->tblTarvex;
        // Closed first so that the reopening uses the new parameters: "B1" selects UNIQUEKEY
        // "KB1".
        b->close();
        b->setParam(QStringLiteral("BOOKNO"), bookNo);
        b->setParam(QStringLiteral("UNIQUEKEY"), QStringLiteral("K") + bookNo);
        b->open();
        t->xsJailTableInUse = b;
        t->xbIsRelease = released;
        t->xbViewMode = false;
        t->xsTvxAccessLevel = QStringLiteral("FA");
    }

    // A negative event counts the note under every event; the count is not limited to one booking.
    int auditRows(const QString &note, int event = -1) {
        QString sql = QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = :A");
        db::Params p{{QStringLiteral("A"), note}};
        if (event >= 0) {
            sql += QStringLiteral(" AND EVENT = :E");
            p.set(QStringLiteral("E"), event);
        }
        return jail->scalar(sql, p).toInt();
    }
    // The texts of an element of the last printout, in print order.
    QStringList texts(const QString &element) const {
        // With no printout the list is empty, and value(0) on it gives an empty string rather than
        // failing.
        QStringList out;
        if (docs.empty()) return out;
        for (const report::TextEntry &e : report::textEntries(docs.back()))
            if (e.element == element) out << e.text;
        return out;
    }

    std::unique_ptr<db::Connection> jail;
    std::unique_ptr<TProgramStartup> startup;
    std::vector<report::Document> docs;
    report::PreviewHandler previous;
};

} // namespace sctest
