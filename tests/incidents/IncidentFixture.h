/*
 * Seeds the jail and access-rights databases with a small set of linked rows and runs the program
 * against them. SetUp writes through two direct connections before any program code runs; a test
 * then adds its own rows or rights and calls start(), which signs in through the normal start-up
 * and opens an incident in the global dtmTvxIncident. Rows or rights that sign-in or the opened
 * incident should see therefore have to be in place before start(). Checks read back through the
 * direct connection, so they show what reached the database and not what the module holds in
 * memory. TearDown releases the program first and the connections after it.
 */
#pragma once
// The program started on a test site and signed in as an officer with full rights to the incident
// module: booking B1 (MAIN, checked in) with its event E1 and that event's inmate, booking B2 of
// another inmate, and incident JIN1 raised from E1 with B1's inmate as its primary person.
#include "SiteFixture.h"
#include "app/Startup.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/UniqueKey.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "incidents/dtmTvxIncident.h"
#include "platform/db/Connection.h"
#include "platform/ui/Application.h"
#include <gtest/gtest.h>

namespace inctest {

// The test parameter comes from SiteFixture, so suites built on this class use TEST_P and need an
// INSTANTIATE_TEST_SUITE_P of their own.
class IncidentFixture : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        addUser(tvxtest::kUser, true);
        jail = site->open(QStringLiteral("JAIL"));
        userAccess = site->open(QStringLiteral("UserAccess"));
        jail->execute(
            QStringLiteral("INSERT INTO CFGFACI (FACILITYID, FACILITYDESC, UNIQUEKEY) VALUES ('MAIN', "
                           "'Main Jail', 'FACIMAIN')"));
        // Both bookings go to the default table TARVEX and facility MAIN; their unique keys come
        // out as KB1 and KB2.
        booking("B1", "M1", "ADAMS", "ANN", 0, 1);
        booking("B2", "M2", "BAKER", "BOB", 0, 1);
        // EVKEY1 ties the rows below to this event through their EVNT_UNIQUEKEY, and the event
        // link test looks the incident up by it.
        jail->execute(QStringLiteral(
            "INSERT INTO TVXEVENT (EVENTNO, EVENTINT, BOOKNO, KORVID, INFO, INCIDENT, DISCIPLINE, GAIN, "
            "GAINDAYS, "
            "LOSSDAYS, COMMENTS, LOCATION, UNIQUEKEY) VALUES ('EVN0001', 1, 'B1', 'M1', 0, 1, 1, 1, 5, 10, "
            "'FIGHT IN DAYROOM', 'DAYROOM', 'EVKEY1')"));
        // INCDNT_GENERATED = 1 together with INCIDENTNO marks this person as being on a report.
        // The deletion test expects both marks to be gone afterwards.
        jail->execute(QStringLiteral(
            "INSERT INTO TVXEVNPER (PERSONTYPE, LINKTOEVN, EVNT_UNIQUEKEY, LINKTOTVX, LINKINMNI, PERKORVID, "
            "INVOVLED_BOOKNO, LNAME, FNAME, EVNT_GENERATED, INCDNT_GENERATED, INCIDENTNO, UNIQUEKEY) VALUES "
            "('I', "
            "'EVN0001', 'EVKEY1', 'B1', 'M1', 'M1', 'B1', 'ADAMS', 'ANN', 1, 1, 'JIN1', 'EPKEY1')"));
        // COMPLETED is 0 and no approver is set, the state in which a deletion gets as far as its
        // questions. The middle name stays NULL, so the full name reads "ADAMS ANN".
        jail->execute(QStringLiteral("INSERT INTO TVXINCIDE (INCIDENTNO, KORVID, BOOKNO, PRIMARYTYPE, "
                                     "LINK_EVNTNO, EVNT_UNIQUEKEY, FACICODE, "
                                     "INMATELNAME, INMATEFNAME, COMPLETED, UNIQUEKEY) VALUES ('JIN1', 'M1', "
                                     "'B1', 'I', 'EVN0001', 'EVKEY1', "
                                     "'MAIN', 'ADAMS', 'ANN', 0, 'INCKEY1')"));
        jail->execute(QStringLiteral(
            "INSERT INTO TVXINCPER (INCIDENTNO, PERSONTYPE, PERKORVID, LINKTOJB, LINKINMNI, LINKTOEVN, "
            "EVNT_UNIQUEKEY, INVOLVED_BOOKNO, LNAME, FNAME, UNIQUEKEY) VALUES ('JIN1', 'I', 'M1', 'B1', "
            "'M1', "
            "'EVN0001', 'EVKEY1', 'B1', 'ADAMS', 'ANN', 'IPKEY1')"));
        jail->execute(
            QStringLiteral("INSERT INTO CfgIncidentTypes (UniqueKey, Description) VALUES ('T1', 'ASSAULT'), "
                           "('T2', 'CONTRABAND')"));
        // A test that needs another level calls setRight again before start(); that changes the
        // existing row and adds no second one.
        setRight("JAILINSID", "APPROVEREPORT", "FA");
        setRight("JAILINSID", "DEL_PRIMARY_INM", "FA");
        setRight("JAILINSID", "ADD_PRIMARY_INM", "FA");
    }
    // startup is null when a test never called start() or has already released the program itself,
    // hence the check. The program goes before the connections, and the base class comes last.
    void TearDown() override {
        if (startup) startup->FreeAll();
        startup.reset();
        // This state belongs to the process and not to the fixture, so it is cleared for the next
        // test that runs in the same process.
        ui::resetApplicationTerminated();
        jail.reset();
        userAccess.reset();
        SiteFixture::TearDown();
    }

    // The table name is put into the text because SQL cannot bind it as a parameter; all the
    // values are bound. Pass "TVXHISTO" as the table for a released booking kept in the history.
    void booking(const char *no, const char *korvid, const char *last, const char *first, int released,
                 int checkedIn, const char *table = "TARVEX", const char *facility = "MAIN") {
        // All three time columns derive from this one value, so they agree even across midnight: a
        // run at 01:00 gives yesterday's date and 23:00. BOOKDATE takes the day at 00:00, BOOKTIME
        // the time on 30 December 1899, BOOKTIMESTAMP both together.
        const QDateTime booked = QDateTime::currentDateTime().addSecs(-7200);
        jail->execute(
            QStringLiteral(
                "INSERT INTO %1 (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, FACICODE, NAMERELEAS, "
                "CHECKEDIN, WEIGHT, BOOKDATE, BOOKTIME, BOOKTIMESTAMP) VALUES (:B, :K, :M, :L, :F, :FAC, :R, "
                ":C, 150, :BD, :BT, :TS)")
                .arg(QLatin1String(table)),
            {{QStringLiteral("B"), QLatin1String(no)},
             {QStringLiteral("K"), QStringLiteral("K") + QLatin1String(no)},
             {QStringLiteral("M"), QLatin1String(korvid)},
             {QStringLiteral("L"), QLatin1String(last)},
             {QStringLiteral("F"), QLatin1String(first)},
             {QStringLiteral("FAC"), QLatin1String(facility)},
             {QStringLiteral("R"), released},
             {QStringLiteral("C"), checkedIn},
             // Booked two hours ago: the main list shows it at once.
             {QStringLiteral("BD"), QDateTime(booked.date(), QTime(0, 0))},
             {QStringLiteral("BT"), QDateTime(QDate(1899, 12, 30), booked.time())},
             {QStringLiteral("TS"), booked}});
    }

    // Sets the signed-in user's level for one section of the JAIL suite. The update is tried first
    // and the insert runs only when it matched no row, so repeated calls leave one row per
    // section. The new key K matters to the insert alone.
    void setRight(const char *module, const char *section, const char *level) {
        const db::Params p{
            {QStringLiteral("P"), tvxtest::kPerNo},       {QStringLiteral("S"), QStringLiteral("JAIL")},
            {QStringLiteral("M"), QLatin1String(module)}, {QStringLiteral("C"), QLatin1String(section)},
            {QStringLiteral("L"), QLatin1String(level)},  {QStringLiteral("K"), NewUniqueKey()}};
        if (userAccess->execute(
                QStringLiteral("UPDATE AccessV4 SET Level = :L WHERE PerNo = :P AND Suite = :S AND "
                               "Module = :M AND Section = :C"),
                p) == 0)
            userAccess->execute(
                QStringLiteral("INSERT INTO AccessV4 (PerNo, Suite, Module, Section, Level, UNIQUEKEY) "
                               "VALUES (:P, :S, :M, :C, :L, :K)"),
                p);
    }

    // Signed in; the incident module holds incident `no` as the entry operations leave it.
    void start(const QString &no = QStringLiteral("JIN1"), const QString &level = QStringLiteral("FA")) {
        {
            // The answer to the login dialog is scripted beforehand because Start() does not
            // return while the modal dialog waits. The inner block ends the driver before the
            // test's own dialogs begin.
            ui::ModalDriver driver;
            driver.then("frmLoginDialog", tvxtest::signInStep());
            startup = std::make_unique<TProgramStartup>();
            // An ASSERT macro returns from the function it stands in, so start() has to stay void.
            ASSERT_EQ(startup->Start(), TProgramStartup::Outcome::Ready);
            driver.verify();
        }
        ASSERT_NE(dtmTvxIncident, nullptr);
        TdtmTvxIncident *m = dtmTvxIncident;
        m->xsJIUserName = tvxtest::kUser;
        m->xsJIAccessLevel = level;
        m->xsFACICODE = QStringLiteral("MAIN");
        m->xsABookNo = QStringLiteral("B1");
        m->OpenIncident(no);
    }

    // A NULL result converts to 0, the same as no rows counted.
    int count(const QString &sql, const db::Params &p = {}) { return jail->scalar(sql, p).toInt(); }
    int auditRows(const QString &note, int event) {
        return count(
            QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = :N AND EVENT = :E AND NOTE1 = "
                           "'Jail Incident Module'"),
            {{QStringLiteral("N"), note}, {QStringLiteral("E"), event}});
    }

    std::unique_ptr<db::Connection> jail, userAccess;
    std::unique_ptr<TProgramStartup> startup;
};

} // namespace inctest
