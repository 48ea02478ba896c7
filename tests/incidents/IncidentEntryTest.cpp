// The ways into an incident report: raising one from an inmate event (an existing report offered,
// a new one numbered and stored with the event's persons in one step) and opening one by event or
// by number.
#include "../support/SharedIniRows.h"
#include "IncidentFixture.h"
#include "InjectedFailure.h"
#include "booking/EventRecords.h"
#include "foundation/data/KeptReads.h"
#include <QLineEdit>
#include <QPushButton>

using namespace inctest;

namespace {

// These texts go whole into boxes.expect, so their line breaks, spacing and missing blanks (as in
// "retry.If") are part of what is expected. Tidying one up here makes it differ from the message
// the program shows.
const char *const kLinkedQuestion = "This incident is linked to the Global Incident Reports.\r\n\r\nDo you "
                                    "want to view this report for edit?";
const char *const kOthersQuestion =
    "There are other persons involved on this Event in addition to the primary one "
    "\r\n do you want to export them to the Incident Report?";
const char *const kExportDone = "The export is complete. The new Incident Report will be open for edit now.";
const char *const kNumberFailure =
    "Unable to generate a number for this record, please ensure system Date and Time "
    "is correct and retry.If this error persists, contact your system administrator";

} // namespace

// Adds the configuration and employee connections to what the base fixture provides. Event EVKEY1
// already has report JIN1 there; the set-up below adds EVKEY2, an event without one, so both the
// linked and the unlinked road can be tested.
class IncidentEntryTest : public IncidentFixture {
protected:
    // The base set-up runs first because site and jail, used right after it, come from the base
    // class.
    void SetUp() override {
        IncidentFixture::SetUp();
        cfg = site->open(QStringLiteral("CFG"));
        emp = site->open(QStringLiteral("EMPMAST"));
        // The employee's NAME equals the reporting officer's name in fromEvent, but his PERNO 0777
        // differs from the 0100 given there. A test can therefore tell a lookup by name from one
        // by number.
        emp->execute(
            QStringLiteral("INSERT INTO EMPMAST (PERNO, NAME, LNAME, FNAME, MNAME, UNIQUEKEY) VALUES "
                           "('0777', 'DOE, JOHN Q', 'DOE', 'JOHN', 'Q', 'EMP0777')"));
        // Event E2 of booking B1, not yet on a report.
        jail->execute(QStringLiteral(
            "INSERT INTO TVXEVENT (EVENTNO, EVENTINT, BOOKNO, KORVID, INFO, INCIDENT, COMMENTS, LOCATION, "
            "UNIQUEKEY) VALUES ('EVN0002', 2, 'B1', 'M1', 0, 1, 'CONTRABAND FOUND', 'CELL 4', 'EVKEY2')"));
    }
    // Both connections were opened through site, so they are released before the base class takes
    // down its own part.
    void TearDown() override {
        cfg.reset();
        emp.reset();
        IncidentFixture::TearDown();
    }
    // A person of event E2.
    void eventPerson(const char *key, const char *type, const char *korvid, const char *last,
                     const char *statement = nullptr) {
        jail->execute(
            QStringLiteral("INSERT INTO TVXEVNPER (PERSONTYPE, LINKTOEVN, EVNT_UNIQUEKEY, LINKTOTVX, "
                           "LINKINMNI, PERKORVID, INVOVLED_BOOKNO, LNAME, FNAME, STATEMENT, "
                           "EVNT_GENERATED, INCDNT_GENERATED, UNIQUEKEY) VALUES (:T, 'EVN0002', "
                           "'EVKEY2', 'B1', 'M1', :M, :B, :L, 'X', :S, 1, 0, :K)"),
            {{QStringLiteral("T"), QLatin1String(type)},
             {QStringLiteral("M"), QLatin1String(korvid)},
             {QStringLiteral("B"),
              QString::fromLatin1(type) == QLatin1String("I") ? QVariant("B9") : QVariant()},
             {QStringLiteral("L"), QLatin1String(last)},
             {QStringLiteral("S"), statement ? QVariant(QLatin1String(statement)) : QVariant()},
             {QStringLiteral("K"), QLatin1String(key)}});
    }
    // Builds the request that the event side hands over. Key and number must belong to the same
    // event, since nothing here checks them against each other; the other values are fixed, and
    // the tests compare stored rows with them.
    static TIncidentFromEvent fromEvent(const char *eventKey, const char *eventNo) {
        TIncidentFromEvent a;
        a.EventKey = QLatin1String(eventKey);
        a.EventNo = QLatin1String(eventNo);
        a.BookNo = QStringLiteral("B1");
        a.MNINo = QStringLiteral("M1");
        a.AccessLevel = QStringLiteral("FA");
        a.UserName = tvxtest::kUser;
        a.InmLName = QStringLiteral("ADAMS");
        a.InmFName = QStringLiteral("ANN");
        a.InmMName = QStringLiteral("MARIE");
        a.Location = QStringLiteral("CELL 4");
        a.RepOffName = QStringLiteral("DOE, JOHN Q");
        a.RepOffNo = QStringLiteral("0100");
        a.SupOffName = QStringLiteral("ROE, JANE");
        a.SupOffNo = QStringLiteral("0200");
        a.PhysicalAddress = QStringLiteral("1 MAIN ST");
        a.City = QStringLiteral("TOWN");
        a.Height = QStringLiteral("507");
        a.Weight = 140;
        a.FaciCode = QStringLiteral("MAIN");
        a.FaciDesc = QStringLiteral("Main Jail");
        a.Narrative = QStringLiteral("EVENT COMMENTS: CONTRABAND FOUND");
        // Date and time travel in two separate values. The first carries 1 March 2026 with a
        // midnight time, the second carries 14:30 on 30 December 1899, the day zero of
        // Delphi-style date values. Only the date of the one and the time of the other mean
        // anything.
        a.OccurFromD = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
        a.OccurFromT = QDateTime(QDate(1899, 12, 30), QTime(14, 30));
        return a;
    }
    // Gives an empty string when the event has no report, which the case without a number relies
    // on. Trimming keeps padding in the stored number from upsetting comparisons.
    QString incidentOf(const char *eventKey) {
        return jail
            ->scalar(QStringLiteral("SELECT INCIDENTNO FROM TVXINCIDE WHERE EVNT_UNIQUEKEY = :K"),
                     {{QStringLiteral("K"), QLatin1String(eventKey)}})
            .toString()
            .trimmed();
    }
    std::unique_ptr<db::Connection> cfg, emp;
};

// The roads of raising a report from an event: what is asked, what is stored, what opens.
TEST_P(IncidentEntryTest, RaisingAReportFromAnEvent) {
    // An answer of 0 means that the question is not expected. incidentsAfter counts the whole
    // table including JIN1, so 1 means nothing was added and 2 means one new report. personsOnNew
    // counts the persons on the new report alone.
    struct Case {
        const char *name, *eventKey;
        bool agency, primaryRow, others;
        int othersAnswer, linkedAnswer;
        bool result, window;
        int incidentsAfter, personsOnNew;
    } cases[] = {
        {"linked, declined", "EVKEY1", true, true, false, 0, ui::No, false, false, 1, 0},
        {"linked, opened", "EVKEY1", true, true, false, 0, ui::Yes, true, true, 1, 0},
        {"only the inmate", "EVKEY2", true, true, false, 0, 0, true, true, 2, 1},
        {"others exported", "EVKEY2", true, true, true, ui::Yes, 0, true, true, 2, 3},
        {"others kept back", "EVKEY2", true, true, true, ui::No, 0, true, true, 2, 1},
        {"no inmate row, others exported", "EVKEY2", true, false, true, ui::Yes, 0, true, true, 2, 2},
        {"no number", "EVKEY2", false, true, true, ui::Yes, 0, false, false, 1, 0},
    };
    // Start-up happens once for the whole table of cases, so state left by one case would reach
    // the next unless the loop clears it. The module pointer is read only after start().
    start();
    TdtmTvxIncident *m = dtmTvxIncident;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with no persons on EVKEY2 and with JIN1 as the only report. Without
        // this the second raising from EVKEY2 would find the report of the first and ask the
        // linked question instead.
        jail->execute(QStringLiteral("DELETE FROM TVXEVNPER WHERE EVNT_UNIQUEKEY = 'EVKEY2'"));
        for (const char *t : {"TVXINCPER", "TVXINCIDE"})
            jail->execute(QStringLiteral("DELETE FROM %1 WHERE INCIDENTNO <> 'JIN1'").arg(QLatin1String(t)));
        // The agency row is removed and the kept reads are forgotten together. Otherwise the last
        // case, which needs the agency to be missing, could still be served with a row read in an
        // earlier case.
        cfg->execute(QStringLiteral("DELETE FROM CFGAGNCY"));
        keptreads::forgetAll();
        if (c.agency) tvxtest::StorePrimaryAgency(*cfg);
        if (c.primaryRow) eventPerson("EP21", "I", "M1", "ADAMS", "I SAW NOTHING");
        if (c.others) {
            eventPerson("EP22", "O", "0100", "DOE", "SEARCHED THE CELL");
            eventPerson("EP23", "V", "V7", "VISITOR");
        }
        // The script depends on the case. In the one without a number, for example, the question
        // about the others is answered Yes, then two failure messages follow and the export
        // message must not come.
        ui::ScriptedResponder boxes;
        if (QLatin1String(c.eventKey) == QLatin1String("EVKEY1"))
            boxes.expect(QLatin1String(kLinkedQuestion), c.linkedAnswer);
        if (c.others) boxes.expect(QLatin1String(kOthersQuestion), c.othersAnswer);
        if (!c.agency) {
            boxes.expectContaining(QStringLiteral("Could not obtain next number"));
            boxes.expect(QLatin1String(kNumberFailure));
        }
        // The closing message belongs to an export that was agreed to and succeeded, so it needs
        // an agency, other persons and the answer Yes all at once.
        if (c.agency && c.others && c.othersAnswer == ui::Yes) boxes.expect(QLatin1String(kExportDone));
        QString shownNo;
        bool result = false;
        {
            // The window step has to be queued before the call below, because the window is modal
            // and the handler runs while that call is still waiting. When no window is expected no
            // step is queued and shownNo stays empty.
            ui::ModalDriver driver;
            if (c.window)
                driver.then("frmTvxIncident", [&](ui::ModalWindow &w) {
                    shownNo = w.find<QLineEdit>("edtIncidentNo")->text().trimmed();
                    // Raised or opened for edit: it opens editing, as it says.
                    EXPECT_TRUE(w.find<QWidget>("pnlGeneral")->isEnabled());
                    EXPECT_TRUE(w.find<QPushButton>("btnAddNarrative")->isEnabled());
                    w.reject();
                });
            // Comparing the key with a QLatin1String compares the characters; two plain char
            // pointers would be compared by address.
            result = m->AddIncidentFromOutside(
                fromEvent(c.eventKey, c.eventKey == QLatin1String("EVKEY1") ? "EVN0001" : "EVN0002"));
            driver.verify();
        }
        boxes.verify();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCIDE")), c.incidentsAfter);
        // The linked cases raise nothing new, so they end here: either JIN1 was shown or no window
        // opened at all.
        if (QLatin1String(c.eventKey) == QLatin1String("EVKEY1")) {
            if (c.window) {
                EXPECT_EQ(shownNo, QStringLiteral("JIN1"));
            }
            continue;
        }
        const QString no = incidentOf("EVKEY2");
        if (!c.agency) {
            EXPECT_TRUE(no.isEmpty());
            // The event record's audit row takes no earlier report's number.
            EXPECT_TRUE(EventIncidentLinks().LastIncidentNo().isEmpty());
            // The answer was Yes, yet no person may be marked as exported, because there is no
            // report they could have gone to.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVNPER WHERE INCDNT_GENERATED = 1 AND "
                                           "EVNT_UNIQUEKEY = 'EVKEY2'")),
                      0);
            continue;
        }
        // The number is generated, so only its JIN part is checked here; the window must then show
        // exactly the number that was stored.
        EXPECT_TRUE(no.contains(QLatin1String("JIN"))) << no.toStdString();
        EXPECT_EQ(shownNo, no);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCPER WHERE INCIDENTNO = :N"),
                        {{QStringLiteral("N"), no}}),
                  c.personsOnNew);
        // The event's persons that went onto the report are marked with its number.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVNPER WHERE INCIDENTNO = :N AND "
                                       "INCDNT_GENERATED = 1"),
                        {{QStringLiteral("N"), no}}),
                  c.personsOnNew);
    }
}

// What a new report takes over from the event, the booking and the employee list.
TEST_P(IncidentEntryTest, ANewReportIsFilledFromTheEvent) {
    // Numbering needs the primary agency. Without it no report would be raised, as the case
    // without a number above shows.
    tvxtest::StorePrimaryAgency(*cfg);
    eventPerson("EP21", "I", "M1", "ADAMS", "I SAW NOTHING");
    eventPerson("EP22", "O", "0100", "DOE", "SEARCHED THE CELL");
    start();
    ui::ScriptedResponder boxes;
    boxes.expect(QLatin1String(kOthersQuestion), ui::Yes).expect(QLatin1String(kExportDone));
    ui::ModalDriver driver;
    // The window is closed at once without any input, so the rows read below hold what raising the
    // report stored, and rejecting the window must not remove them.
    driver.then("frmTvxIncident", [](ui::ModalWindow &w) { w.reject(); });
    // The request is kept in a variable because its narrative is compared with the stored one
    // further down.
    TIncidentFromEvent a = fromEvent("EVKEY2", "EVN0002");
    ASSERT_TRUE(dtmTvxIncident->AddIncidentFromOutside(a));
    driver.verify();
    const QString no = incidentOf("EVKEY2");
    QStringList columns;
    // The column names are fetched along with the row so that a mismatch in the loop below names
    // the column instead of an index.
    const QList<QVariantList> rows = jail->rows(
        QStringLiteral(
            "SELECT BOOKNO, KORVID, LINK_EVNTNO, INMATEALLNAME, INCLOCATION, REPOFFICERALLNAME, "
            "OFFPERNO, REPTOFFLNAME, REPTOFFFNAME, REPTOFFMNAME, REPTSUPALLNAME, SUPPERNO, FACICODE, "
            "FACILITY, PRIMARYTYPE, COMPLETED, NARRATIVE, INCDATE, INCTIME FROM TVXINCIDE WHERE "
            "INCIDENTNO = :N"),
        {{QStringLiteral("N"), no}}, &columns);
    ASSERT_EQ(rows.size(), 1);
    const QVariantList &r = rows.first();
    // These values match the first 15 selected columns by position, 0 to 14, and the checks after
    // the loop use 15 to 18. A column added to the query shifts them all. The inmate's name is
    // joined with a comma and no blank after it; the officer's parts DOE, JOHN and Q come from the
    // employee list, while his number stays the 0100 of the request.
    const QStringList want{"B1",  "M1",   "EVN0002", "ADAMS,ANN MARIE", "CELL 4", "DOE, JOHN Q", "0100",
                           "DOE", "JOHN", "Q",       "ROE, JANE",       "0200",   "MAIN",        "Main Jail",
                           "I"};
    for (int i = 0; i < want.size(); ++i)
        EXPECT_EQ(r.value(i).toString().trimmed(), want.at(i)) << columns.value(i).toStdString();
    EXPECT_FALSE(r.value(15).toBool());
    EXPECT_EQ(r.value(16).toString(), a.Narrative);
    // Only the date of INCDATE and the time of INCTIME are compared, because the other half of
    // each has no meaning.
    EXPECT_EQ(r.value(17).toDateTime().date(), QDate(2026, 3, 1));
    EXPECT_EQ(r.value(18).toDateTime().time(), QTime(14, 30));
    // The primary person: the booking's description; the other: the event row's.
    const QList<QVariantList> persons = jail->rows(
        QStringLiteral(
            "SELECT PERKORVID, PERSONTYPE, LINKTOJB, LINKINMNI, ADDRESS, HEIGHT, WEIGHT, STATEMENT, "
            "INVOLVED_BOOKNO FROM TVXINCPER WHERE INCIDENTNO = :N ORDER BY PERKORVID"),
        {{QStringLiteral("N"), no}});
    // Sorting by PERKORVID fixes the positions: "0100" comes before "M1", so the officer is row 0
    // and the inmate row 1.
    ASSERT_EQ(persons.size(), 2);
    EXPECT_EQ(persons[0].value(0).toString(), "0100");
    EXPECT_EQ(persons[0].value(1).toString(), "O");
    EXPECT_EQ(persons[0].value(7).toString(), "SEARCHED THE CELL");
    EXPECT_EQ(persons[1].value(0).toString(), "M1");
    EXPECT_EQ(persons[1].value(2).toString(), "B1");
    EXPECT_EQ(persons[1].value(4).toString(), "1 MAIN ST");
    EXPECT_EQ(persons[1].value(5).toString(), "507");
    EXPECT_EQ(persons[1].value(6).toInt(), 140);
    EXPECT_EQ(persons[1].value(7).toString(), "I SAW NOTHING");
    // The involved booking comes from the inmate's event row, B9, and not from the booking B1 that
    // the report is raised for.
    EXPECT_EQ(persons[1].value(8).toString(), "B9");
}

// A reporting officer whose name no employee carries keeps empty name parts.
TEST_P(IncidentEntryTest, UnknownReportingOfficerLeavesHisNamePartsEmpty) {
    tvxtest::StorePrimaryAgency(*cfg);
    start();
    TIncidentFromEvent a = fromEvent("EVKEY2", "EVN0002");
    a.RepOffName = QStringLiteral("NOBODY, KNOWN");
    // Called directly, this stores the report and returns its number without opening a window, so
    // no message or window script is needed. The event has no person rows here, and a report is
    // still made.
    const QString no = dtmTvxIncident->CreateIncidentFromEvent(a, false);
    ASSERT_FALSE(no.isEmpty());
    // If no row is found, value(0) yields an empty list and the checks fail normally instead of
    // reading past the end.
    const QVariantList r =
        jail->rows(QStringLiteral(
                       "SELECT REPOFFICERALLNAME, OFFPERNO, REPTOFFLNAME, REPTOFFFNAME FROM TVXINCIDE "
                       "WHERE INCIDENTNO = :N"),
                   {{QStringLiteral("N"), no}})
            .value(0);
    EXPECT_EQ(r.value(0).toString(), "NOBODY, KNOWN");
    EXPECT_EQ(r.value(1).toString(), "0100");
    // The name parts must be null, not empty strings. A missing row would also read as null, but
    // the two checks before this one rule that out.
    EXPECT_TRUE(r.value(2).isNull());
    EXPECT_TRUE(r.value(3).isNull());
}

// A failure while the last person is copied takes the whole report with it.
TEST_P(IncidentEntryTest, AFailureInTheMiddleLeavesNothing) {
    tvxtest::StorePrimaryAgency(*cfg);
    eventPerson("EP21", "I", "M1", "ADAMS");
    eventPerson("EP22", "O", "0100", "DOE");
    start();
    TdtmTvxIncident *m = dtmTvxIncident;
    {
        // The incident row and the inmate are stored, the event's persons marked; then a person fails.
        tvxtest::InjectedFailure fail(*jail, QStringLiteral("TVXINCPER"), QStringLiteral("INSERT"));
        // The exception has to reach the caller; a call that swallowed it and returned an empty
        // number would fail this test.
        EXPECT_THROW(m->CreateIncidentFromEvent(fromEvent("EVKEY2", "EVN0002"), true), std::exception);
    }
    // The one row in each table is the fixture's own, so a count of 2 would mean that part of the
    // failed report was left behind.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCIDE")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCPER")), 1);
    // Flag and number are checked with OR because either one left behind would show that the
    // marking was not undone completely.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVNPER WHERE EVNT_UNIQUEKEY = 'EVKEY2' AND "
                                   "(INCDNT_GENERATED = 1 OR INCIDENTNO IS NOT NULL)")),
              0);
    // The event's persons are free again for the next try.
    const QString no = m->CreateIncidentFromEvent(fromEvent("EVKEY2", "EVN0002"), true);
    // The second try stores both the inmate and the officer, since passing true takes the other
    // persons along.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCPER WHERE INCIDENTNO = :N"),
                    {{QStringLiteral("N"), no}}),
              2);
}

// Opening a report by event or by number; the audit row follows the window.
TEST_P(IncidentEntryTest, OpeningAReportByEventOrNumber) {
    // Each case gives either an event key or a report number and leaves the other empty. The first
    // two must lead to the same report, JIN1; the third names an event that has none.
    struct Case {
        const char *eventKey, *incidentNo;
        bool window;
    } cases[] = {{"EVKEY1", "", true}, {"", "JIN1", true}, {"EVKEY2", "", false}};
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.eventKey) + "/" + c.incidentNo);
        // Audit rows pile up from case to case, so the count is taken afresh before each call. If
        // the first case goes from 0 to 1, the second starts at 1 and must end at 2.
        const int audits = auditRows(QStringLiteral("View Incident Record From Tarvex Linked Event"), etView);
        ui::ScriptedResponder boxes;
        if (!c.window) boxes.expect(QStringLiteral("There is no incident report linked to this event."));
        QString shownNo;
        {
            ui::ModalDriver driver;
            if (c.window)
                driver.then("frmTvxIncident", [&](ui::ModalWindow &w) {
                    shownNo = w.find<QLineEdit>("edtIncidentNo")->text().trimmed();
                    w.reject();
                });
            dtmTvxIncident->ViewIncidentFromOutside(
                tvxtest::kUser, QStringLiteral("B1"), QStringLiteral("M1"), QStringLiteral("MAIN"),
                QStringLiteral("FA"), QLatin1String(c.eventKey), QLatin1String(c.incidentNo));
            driver.verify();
        }
        boxes.verify();
        // When no window opens the handler never runs, so shownNo must still be empty.
        EXPECT_EQ(shownNo, c.window ? QStringLiteral("JIN1") : QString());
        EXPECT_EQ(auditRows(QStringLiteral("View Incident Record From Tarvex Linked Event"), etView),
                  audits + (c.window ? 1 : 0));
        if (c.window) {
            // Comparing with the running total works because both opening cases show JIN1. A row
            // logged under another key, such as the event's, would leave this count too low.
            EXPECT_EQ(
                count(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'View Incident Record "
                                     "From Tarvex Linked Event' AND KEY1 = 'JIN1'")),
                audits + 1);
        }
    }
    // Start-up made both ways reachable from the event record.
    EXPECT_TRUE(bool(EventIncidentLinks().ViewIncidentFromOutside));
    EXPECT_TRUE(bool(EventIncidentLinks().AddIncidentFromOutside));
}

// Every test above runs once for each database backend, with set-up and tear-down around each run,
// so the SQL in this fixture has to be valid on all of them.
INSTANTIATE_TEST_SUITE_P(Backends, IncidentEntryTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
