// Events from the record view's Events tab: adding (numbered per booking, with the booking's inmate
// as first person), the rights, deleting an owning event with everything tied to it or a copy,
// persons involved and their copies on other bookings, the incident narrative, warnings and the
// event report read from the report engine's text device.
#include "InjectedFailure.h"
#include "NameIndexRows.h"
#include "RecordViewFixture.h"
#include "SharedIniRows.h"
#include "SignedPrintouts.h"
#include "booking/EventRecords.h"
#include "details/fraEvents.h"
#include "details/frmEvnPersonsSelection.h"
#include "details/frmTicketSelection.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KeptReads.h"
#include "foundation/data/TransLog.h"
#include "platform/report/Devices.h"
#include "platform/report/Engine.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/ui/DateTimeEdit.h"
#include "recordview/fraTvxGenericGrid.h"
#include "recordview/fraTvxInmRecView.h"
#include "reports/dmTvxInmateDetailsEventReport.h"
#include <QComboBox>
#include <QGroupBox>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace rvtest;

namespace {

// The whole text is handed to boxes.expect, not just a part of it, so it has to stay in step with
// the question the delete shows, down to the line break, the double spaces and the blank at the
// end. Only an owning event brings this question; a copy is deleted without one, and an approved
// incident report refuses before it.
const char *const kOwnerDeleteQuestion =
    "Deleting the original inmate event will result in all inmates events \r\nbeing deleted.  Do you want to "
    "continue? ";

// Tests work in one of two ways. holdB1 sets up the data module alone and the test calls its
// methods directly; onEvents starts the program, opens the booking's record view and hands the
// window to a step. Both end up working on the global dtmTarvex. Because onEvents starts the
// program itself, a test that calls it more than once ends the earlier run first with
// startup->FreeAll() and startup.reset(). Rows are checked through jail, the test's own
// connection.
class EventsTest : public RecordViewFixture {
protected:
    // The base SetUp has to run first, since the insert goes through jail, which it provides.
    void SetUp() override {
        RecordViewFixture::SetUp();
        // With IsMovement at 0 this row is a place and not a movement. Tests refer to it by its
        // key, LOC1, and expect to see its DESCRIPT, "Day room", in lists, grids and the printed
        // report.
        jail->execute(QStringLiteral("INSERT INTO CFGMOVE (MOVEMENT, DESCRIPT, IsMovement, UNIQUEKEY) VALUES "
                                     "('DAYROOM', 'Day room', 0, 'LOC1')"));
    }

    // An event stored as the program stores it: number, booking, person, kind flags.
    void addEvent(const char *bookNo, const char *korvid, const char *no, int seq, const char *key,
                  const char *link = nullptr, const char *comments = nullptr, int useOfForce = 0) {
        // The row is written directly, with no numbering and no audit row, so the caller has to
        // keep `no` and `seq` in step ("EVN0002" with 2). A null `link` makes an owning event; a
        // copy carries the owner's key, as in addEvent("B2", "MB2", "EVN0001", 1, "E2", "E1"),
        // which is B2's copy of E1. The officer and date are filled in but LOCATION is left out,
        // so an incident report cannot be added until a test sets it.
        jail->execute(QStringLiteral("INSERT INTO TVXEVENT (BOOKNO, KORVID, EVENTNO, EVENTINT, LINK_TO_TVXEVNPER, "
                                     "COMMENTS, USEOFFORCE, REPOFFNAME, REPOFFNO, OCCURFROMD, UNIQUEKEY) VALUES (:B, "
                                     ":K, :N, :I, :L, :C, :U, 'OFFICER ONE', 'P1', :D, :KEY)"),
                      {{QStringLiteral("B"), QLatin1String(bookNo)},
                       {QStringLiteral("K"), QLatin1String(korvid)},
                       {QStringLiteral("N"), QLatin1String(no)},
                       {QStringLiteral("I"), seq},
                       {QStringLiteral("L"), link ? QVariant(QLatin1String(link)) : QVariant()},
                       {QStringLiteral("C"), comments ? QVariant(QLatin1String(comments)) : QVariant()},
                       {QStringLiteral("U"), useOfForce},
                       {QStringLiteral("D"), QDateTime(QDate(2026, 3, 4), QTime(0, 0))},
                       {QStringLiteral("KEY"), QLatin1String(key)}});
    }
    // A person of the event `eventKey`: own booking `involved` (inmates), marked copied or not.
    void addPerson(const char *eventKey, const char *type, const char *perKorvid, const char *involved,
                   const char *linkToTvx, int generated, const char *key) {
        // INVOVLED_BOOKNO is the column's real spelling in TVXEVNPER, while TVXINCPER has
        // INVOLVED_BOOKNO. `linkToTvx` is the booking that owns the event, and `involved` stays
        // null for officers and visitors, who have no booking. LINKTOEVN is EVN0001 whatever the
        // event, and the fixed name is why the delete question reads "[LAST, FIRST ]" wherever a
        // test has not changed it.
        jail->execute(QStringLiteral("INSERT INTO TVXEVNPER (EVNT_UNIQUEKEY, PERSONTYPE, PERKORVID, INVOVLED_BOOKNO, "
                                     "LINKTOTVX, LINKTOEVN, LNAME, FNAME, EVNT_GENERATED, UNIQUEKEY) VALUES (:E, :T, "
                                     ":P, :I, :L, 'EVN0001', 'LAST', 'FIRST', :G, :K)"),
                      {{QStringLiteral("E"), QLatin1String(eventKey)},
                       {QStringLiteral("T"), QLatin1String(type)},
                       {QStringLiteral("P"), QLatin1String(perKorvid)},
                       {QStringLiteral("I"), involved ? QVariant(QLatin1String(involved)) : QVariant()},
                       {QStringLiteral("L"), QLatin1String(linkToTvx)},
                       {QStringLiteral("G"), generated},
                       {QStringLiteral("K"), QLatin1String(key)}});
    }
    int count(const QString &sql) { return jail->scalar(sql).toInt(); }
    // A person of the name index, by number, last name and date of birth.
    void addNamedPerson(const char *korvid, const char *last, const QDate &dob) {
        // The name index is a database of its own, so this opens a separate connection that closes
        // again when the helper returns. What callers are after is the date of birth: it is what
        // makes a visitor, who has no booking to carry a flag, a juvenile.
        std::unique_ptr<db::Connection> mni = site->open(QStringLiteral("MNI"));
        tvxtest::insertPerson(*mni, {QLatin1String(korvid), QLatin1String(last), QStringLiteral("FIRST"),
                                     QString(), dob, QString()});
    }

    // B1 held as the record view holds it, its events open, with every right.
    void holdB1() {
        // A fatal failure inside a helper only returns from that helper. The macro makes this one
        // return as well, so that the lines below do not go on with a data module that was not set
        // up; callers wrap holdB1 in the same way.
        ASSERT_NO_FATAL_FAILURE(holdCasesOfB1());
        TdtmTarvex *t = dtmTarvex;
        // The right and the facility are assigned on the data module itself. MAIN is the value
        // that later appears as the FACICODE of a warning.
        t->xsTvxINSIDAccessLevel = QStringLiteral("FA");
        t->xsFacilityID = QStringLiteral("MAIN");
        // The events are read at this moment, and most tests add theirs afterwards. A test that
        // needs qryEvent to show such rows reopens it with ReopenKeepPosition or ReopenWithParam
        // before it locates one.
        ReopenWithParam(t->qryEvent, QStringLiteral("BookNo"), QStringLiteral("B1"));
    }

    // B1's record view on its Events tab.
    void onEvents(const std::function<void(ui::ModalWindow &, TfrmTvxInmRecView *)> &step,
                  const char *bookNo = "B1", int listTab = 0) {
        // `listTab` is the list in which the booking is looked up: 0 for the current bookings B1
        // and B2, 4 for H1. The start happens here, so rights and rows that the run depends on are
        // written before onEvents is called.
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(select(listTab, bookNo));
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            rv->NavigateTabs(tabEvents);
            // Steps look at once at which buttons are enabled, so the actions are brought up to
            // date after the change of tab and before the step runs.
            rv->UpdateActions();
            step(w, rv);
            // An ASSERT that fails inside `step` returns from the step only, so this click is
            // still reached and the modal window does not stay open.
            w.click("btnCloseCancel");
        });
    }
};

// Adding from the tab: the question, the numbered event with the inmate as its first person, the
// audit row, and the frame opening closed until "&Edit Record". A second add takes the next number.
TEST_P(EventsTest, AddStoresANumberedEventWithTheInmateAsFirstPerson) {
    onEvents([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        QPushButton *add = rv->fraTvxInmRecView1->btnAddEvent;
        ASSERT_TRUE(add->isEnabled());
        // The responder and the driver are new on each pass, so each verify covers exactly one
        // add. Pass 0 expects EVN0001 in the title and pass 1 EVN0002, with the warning count at 0
        // both times because warnings are counted per event.
        for (int i = 0; i < 2; ++i) {
            ui::ScriptedResponder boxes;
            boxes.expect(QStringLiteral("Add new EVENT record?"), ui::Yes);
            ui::ModalDriver driver;
            driver.then("frmDetails", [i](ui::ModalWindow &h) {
                EXPECT_TRUE(h.title().startsWith(QStringLiteral("Event Record # [EVN000%1]").arg(i + 1)))
                    << h.title().toStdString();
                EXPECT_FALSE(h.find<QGroupBox>("gbInfo")->isEnabled());
                EXPECT_TRUE(h.find<QPushButton>("btnEditRecord")->isEnabled());
                EXPECT_EQ(h.find<QPushButton>("btnWarnings")->text(), "[0] Infraction Warnings");
                h.click("btnEditRecord");
                EXPECT_TRUE(h.find<QGroupBox>("gbInfo")->isEnabled());
                // Cancel closes the window but does not take the event back: both events are still
                // found in the table below.
                h.click("btnCancel");
            });
            // The click runs the question and the event window to their end before it returns.
            // Both therefore have to be scripted beforehand, and can be verified directly
            // afterwards.
            add->click();
            driver.verify();
            boxes.verify();
        }
    });
    // Sorting by EVENTINT makes index 0 the first add and index 1 the second. The last column,
    // UNIQUEKEY, is generated by the program, so it is read here to find the event's persons.
    const auto events = jail->rows(QStringLiteral("SELECT EVENTNO, EVENTINT, KORVID, INCIDENT, USEOFFORCE, UNIQUEKEY "
                                                  "FROM TVXEVENT WHERE BOOKNO = 'B1' ORDER BY EVENTINT"));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0][0].toString(), "EVN0001");
    EXPECT_EQ(events[1][0].toString(), "EVN0002");
    EXPECT_EQ(events[1][1].toInt(), 2);
    EXPECT_EQ(events[0][2].toString(), "MB1");
    EXPECT_EQ(events[0][3].toInt(), 0);
    EXPECT_EQ(events[0][4].toInt(), 0);
    const auto persons = jail->rows(
        QStringLiteral("SELECT PERSONTYPE, INVOVLED_BOOKNO, LINKTOTVX, LINKTOEVN, PERKORVID, LNAME, EVNT_GENERATED "
                       "FROM TVXEVNPER WHERE EVNT_UNIQUEKEY = :K"),
        {{QStringLiteral("K"), events[0][5]}});
    ASSERT_EQ(persons.size(), 1);
    EXPECT_EQ(persons[0][0].toString(), "I");
    EXPECT_EQ(persons[0][1].toString(), "B1");
    EXPECT_EQ(persons[0][2].toString(), "B1");
    EXPECT_EQ(persons[0][3].toString(), "EVN0001");
    EXPECT_EQ(persons[0][4].toString(), "MB1");
    EXPECT_EQ(persons[0][5].toString(), "ADAMS");
    // The mark for "has his copy" is set from the start for the event's own inmate, since the
    // event already stands on his booking. CopyEventToPersons therefore makes no copy for him,
    // which PersonsGetCopiesAndAPlaceOnTheIncidentReport relies on when it counts two copies for
    // three persons.
    EXPECT_EQ(persons[0][6].toInt(), 1);
    // In an event's audit row KEY1 holds the booking and KEY3 the event number. Asking for EVN0002
    // shows that the second add was logged under its own number and only once.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Add Event Record' AND "
                                   "EVENT_TABLE = 'TVXEVENT' AND KEY1 = 'B1' AND KEY3 = 'EVN0002'")),
              1);
}

// The event and its first person are stored together: a failing person insert leaves no event.
TEST_P(EventsTest, AddStoresNothingWhenThePersonCannotBeStored) {
    ASSERT_NO_FATAL_FAILURE(holdB1());
    // Only inserts into TVXEVNPER are made to fail, so the event's own insert can succeed first
    // and then has to be undone. The failure lasts as long as this object, here to the end of the
    // test.
    tvxtest::InjectedFailure failure(*jail, QStringLiteral("TVXEVNPER"), QStringLiteral("INSERT"));
    ui::ScriptedResponder boxes;
    boxes.expect(QStringLiteral("Add new EVENT record?"), ui::Yes);
    boxes.expectContaining(QStringLiteral("On Procedure: TdtmTarvex.AddEventRec"));
    EXPECT_FALSE(dtmTarvex->AddEventRec());
    boxes.verify();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVENT")), 0);
    // The table being empty is not enough. The open data set must not go on showing an event that
    // was rolled back, or the tab would offer a row that does not exist.
    EXPECT_TRUE(dtmTarvex->qryEvent->isEmpty());
}

// Who may add and delete events: both the program's and the incidents' right at "FA", on a booking
// open to changes. Viewing stays open to all, as do the warnings.
TEST_P(EventsTest, AddAndDeleteFollowBothRights) {
    // The right varied is JAILINSID/RUN. B1 with "FA" may change events and B1 with "RO" may not;
    // H1 is a released booking, found in list 4, and stays closed to changes even with "FA".
    // `changes` is expected alike of the tab's add and delete buttons and of the event window's
    // edit, save and incident buttons.
    const struct {
        const char *insidRun, *bookNo;
        int listTab;
        bool changes;
    } cases[] = {{"FA", "B1", 0, true}, {"RO", "B1", 0, false}, {"FA", "H1", 4, false}};
    // Each booking needs an event of its own for the view button to open. Both can be EVN0001
    // because numbers count per booking.
    addEvent("B1", "MB1", "EVN0001", 1, "E1");
    addEvent("H1", "MH1", "EVN0001", 1, "EH1");
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.bookNo) + " " + c.insidRun);
        setRight("JAILINSID", "RUN", c.insidRun);
        ui::ScriptedResponder boxes;
        // Only the released booking brings this box. The responder is declared outside the step so
        // that it covers the whole run of onEvents, including the opening of the booking.
        if (c.listTab == 4)
            boxes.expect(ui::BoxIcon::Information,
                         QStringLiteral("Only users with appropriate security rights can make post release changes."));
        onEvents(
            [&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
                TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
                EXPECT_EQ(f->btnAddEvent->isEnabled(), c.changes);
                EXPECT_EQ(f->btnDeleteEvent->isEnabled(), c.changes);
                EXPECT_TRUE(f->btnViewEvent->isEnabled());
                ui::ModalDriver driver;
                driver.then("frmDetails", [&](ui::ModalWindow &h) {
                    EXPECT_EQ(h.find<QPushButton>("btnEditRecord")->isEnabled(), c.changes);
                    EXPECT_EQ(h.find<QPushButton>("btnSaveAndExit")->isEnabled(), c.changes);
                    EXPECT_TRUE(h.find<QPushButton>("btnWarnings")->isEnabled()) << "open to every user";
                    // The incident reports register themselves at start-up; the event has none yet.
                    EXPECT_EQ(h.find<QPushButton>("btnAddIncident")->isEnabled(), c.changes);
                    // There is no incident report on these events yet, so there is nothing to
                    // view, whatever the right.
                    EXPECT_FALSE(h.find<QPushButton>("btnViewIncident")->isEnabled());
                    h.click("btnCancel");
                });
                f->btnViewEvent->click();
                driver.verify();
            },
            c.bookNo, c.listTab);
        boxes.verify();
        // The next case needs a fresh start, which onEvents makes itself, so the program of this
        // case is ended here.
        startup->FreeAll();
        startup.reset();
    }
    // One row for each of the three cases: looking at an event is logged for a read-only user and
    // on a released booking too.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'View Event Record'")), 3);
}

// The event frame's incident button and its audit row follow what was stored: a report that could
// not be numbered leaves the event without one, a stored one marks it.
TEST_P(EventsTest, TheIncidentButtonFollowsTheReportStored) {
    addEvent("B1", "MB1", "EVN0001", 1, "E1");
    // addEvent leaves LOCATION empty, and without a place the click would end at "Not all info has
    // been entered." before any number was asked for.
    jail->execute(QStringLiteral("UPDATE TVXEVENT SET LOCATION = 'DAY ROOM' WHERE UNIQUEKEY = 'E1'"));
    std::unique_ptr<db::Connection> cfg = site->open(QStringLiteral("Cfg"));
    cfg->execute(QStringLiteral("DELETE FROM CFGAGNCY")); // no agency: no incident number
    // Reads that were kept could still supply the agency just deleted, so they are dropped to make
    // the first attempt find none.
    keptreads::forgetAll();
    const QString question = QStringLiteral("Add New Incident Report To Global Incidents?");
    onEvents([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        ui::ModalDriver driver;
        driver.then("frmDetails", [&](ui::ModalWindow &h) {
            auto *add = h.find<QPushButton>("btnAddIncident");
            {
                // The question is answered before the number is fetched, so the failed attempt
                // shows three boxes in this order: the question, the reason no number came, and
                // the message that the record could not be numbered. The button then has to look
                // as it did before the click.
                ui::ScriptedResponder boxes;
                boxes.expect(question, ui::Yes);
                boxes.expectContaining(QStringLiteral("Could not obtain next number"));
                boxes.expectContaining(QStringLiteral("Unable to generate a number for this record"));
                add->click();
                boxes.verify();
            }
            EXPECT_EQ(add->text(), "&Add Incident Report");
            EXPECT_TRUE(add->isEnabled());
            EXPECT_FALSE(h.find<QPushButton>("btnViewIncident")->isEnabled());

            // The agency comes back while the same event window stays open. The second click thus
            // shows that the failed attempt left nothing behind that would stop a later one.
            tvxtest::StorePrimaryAgency(*cfg);
            {
                ui::ScriptedResponder boxes;
                boxes.expect(question, ui::Yes);
                boxes.expectContaining(QStringLiteral("There are no Incident Types")); // none on this site
                ui::ModalDriver report;
                // The report is stored before its window is shown. Dismissing that window
                // therefore still leaves a report, which is why the button changes to "Incident
                // Report Exist" and the table holds one row.
                report.then("frmTvxIncident", [](ui::ModalWindow &w) { w.reject(); });
                add->click();
                report.verify();
                boxes.verify();
            }
            EXPECT_EQ(add->text(), "Incident Report Exist");
            EXPECT_TRUE(h.find<QPushButton>("btnViewIncident")->isEnabled());
            h.click("btnCancel");
        });
        rv->fraTvxInmRecView1->btnViewEvent->click();
        driver.verify();
    });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCIDE WHERE EVNT_UNIQUEKEY = 'E1'")), 1);
    // Two clicks but one audit row: the attempt that got no number is not logged as an added
    // report.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Add Incident Report'")), 1);
}

// Deleting an owning event takes its copies, persons, incident report and everything of the report;
// a failure part-way leaves every row in place.
TEST_P(EventsTest, DeletingAnOwningEventTakesEverythingTiedToItOrNothing) {
    // E1 owns the event, E2 is its copy on B2, and E3 is an unrelated event of B1 that has to
    // survive. Of the persons, P1 and P2 belong to E1 and P3 to E3, so a complete delete takes the
    // counts from 3 events and 3 persons to 1 and 1.
    addEvent("B1", "MB1", "EVN0001", 1, "E1");
    addEvent("B2", "MB2", "EVN0001", 1, "E2", "E1");
    addEvent("B1", "MB1", "EVN0002", 2, "E3");
    addPerson("E1", "I", "MB1", "B1", "B1", 1, "P1");
    addPerson("E1", "I", "MB2", "B2", "B1", 1, "P2");
    addPerson("E3", "I", "MB1", "B1", "B1", 1, "P3");
    // The rows hang together in a chain: report I1 points to the event by EVNT_UNIQUEKEY,
    // narrative, charge and attachment point to the report by its number INC1, and the signature
    // S1 points to attachment A1. A delete has to read the number and the attachment keys before
    // it removes the rows they come from.
    jail->execute(QStringLiteral("INSERT INTO TVXINCIDE (EVNT_UNIQUEKEY, BOOKNO, INCIDENTNO, UNIQUEKEY) VALUES "
                                 "('E1', 'B1', 'INC1', 'I1')"));
    jail->execute(QStringLiteral("INSERT INTO TVXINCPER (EVNT_UNIQUEKEY, INCIDENTNO, PERKORVID, UNIQUEKEY) VALUES "
                                 "('E1', 'INC1', 'MB2', 'IP1')"));
    // The report's narrative, charge and signed attachment go with it; another report's stay.
    for (const char *sql :
         {"INSERT INTO TVXINC_NAR (incidentno, uniquekey) VALUES ('INC1', 'N1'), ('INC2', 'N2')",
          "INSERT INTO TVXINCCHG (INCIDENTNO, UNIQUEKEY) VALUES ('INC1', 'C1'), ('INC2', 'C2')",
          "INSERT INTO TvxAttachments (AttachedToFKey, FileName, UniqueKey) VALUES "
          "('INC1', 'a.txt', 'A1'), ('INC2', 'b.txt', 'A2')",
          "INSERT INTO AttachmentSignatures (UniqueKey, AttachmentFKey) VALUES ('S1', 'A1'), "
          "('S2', 'A2')"})
        jail->execute(QLatin1String(sql));
    // The counts come in the order events, persons, incident reports, persons on reports; the
    // expected lists below follow it.
    auto rowsOf = [this] {
        return QList<int>{count(QStringLiteral("SELECT COUNT(*) FROM TVXEVENT")),
                          count(QStringLiteral("SELECT COUNT(*) FROM TVXEVNPER")),
                          count(QStringLiteral("SELECT COUNT(*) FROM TVXINCIDE")),
                          count(QStringLiteral("SELECT COUNT(*) FROM TVXINCPER"))};
    };
    // Each of these tables starts with one row for INC1 and one for INC2. A total of 2 means
    // nothing went, 1 means only INC1's row went, and 0 would mean that another report was hit.
    auto reportRowsOf = [this] {
        QList<int> rows;
        for (const char *table : {"TVXINC_NAR", "TVXINCCHG", "TvxAttachments", "AttachmentSignatures"})
            rows << count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        return rows;
    };
    onEvents([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        // B1 has two events, E1 and E3, and the delete works on the current row, so the right one
        // is chosen first.
        ASSERT_TRUE(dtmTarvex->qryEvent->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("E1")));
        {
            ui::ScriptedResponder boxes;
            boxes.expect(QLatin1String(kOwnerDeleteQuestion), ui::No);
            rv->fraTvxInmRecView1->btnDeleteEvent->click();
            boxes.verify();
        }
        {
            // The failure sits on deletes from TVXEVENT, so whatever the delete removes from other
            // tables before that point has to be rolled back. It is confined to this block so that
            // the third attempt runs without it.
            tvxtest::InjectedFailure failure(*jail, QStringLiteral("TVXEVENT"), QStringLiteral("DELETE"));
            ui::ScriptedResponder boxes;
            boxes.expect(QLatin1String(kOwnerDeleteQuestion), ui::Yes);
            boxes.expectContaining(QStringLiteral("procedure: TfrmTvxInmRecView.actDeleteEventExecute"));
            rv->fraTvxInmRecView1->btnDeleteEvent->click();
            boxes.verify();
        }
        EXPECT_EQ(rowsOf(), (QList<int>{3, 3, 1, 1})) << "nothing of the delete was kept";
        EXPECT_EQ(reportRowsOf(), (QList<int>{2, 2, 2, 2})) << "nothing of the report went";
        // The row is located again rather than trusting whichever one the failed delete left
        // current.
        ASSERT_TRUE(dtmTarvex->qryEvent->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("E1")));
        ui::ScriptedResponder boxes;
        boxes.expect(QLatin1String(kOwnerDeleteQuestion), ui::Yes);
        rv->fraTvxInmRecView1->btnDeleteEvent->click();
        boxes.verify();
        EXPECT_EQ(reportRowsOf(), (QList<int>{1, 1, 1, 1})) << "only the other report's rows stay";
        // E3 is what remains of B1's events; the list has to show that without being reopened by
        // the test.
        EXPECT_EQ(dtmTarvex->qryEvent->recordCount(), 1);
    });
    EXPECT_EQ(rowsOf(), (QList<int>{1, 1, 0, 0})) << "only the other event and its person stay";
    // Only the delete done is logged as one; the declined one says so, the failed one left nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Delete Event Record'")),
              1);
    // Three attempts leave two audit rows: the declined one under its own note, with the event
    // number in KEY3, and the completed one. The failed attempt adds none to the count above.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Delete Event Record (declined)' "
                  "AND KEY3 = 'EVN0001'")),
              1);
}

// Deleting a copy takes only its person off the owning event and its incident report; without the
// delete right nothing goes, and the audit row says the delete was refused.
TEST_P(EventsTest, DeletingACopyOrWithoutTheRight) {
    addEvent("B1", "MB1", "EVN0001", 1, "E1");
    addEvent("B2", "MB2", "EVN0001", 1, "E2", "E1");
    addPerson("E1", "I", "MB1", "B1", "B1", 1, "P1");
    addPerson("E1", "I", "MB2", "B2", "B1", 1, "P2");
    // Both inmates stand on the same report, so the delete has to pick the row by person. Removing
    // B2's copy takes IP1 (MB2) and leaves IP2 (MB1), hence the count of 1 at the end.
    jail->execute(QStringLiteral("INSERT INTO TVXINCPER (EVNT_UNIQUEKEY, INCIDENTNO, PERKORVID, UNIQUEKEY) VALUES "
                                 "('E1', 'INC1', 'MB2', 'IP1'), ('E1', 'INC1', 'MB1', 'IP2')"));
    // B2 back in its cell, so that its events may be changed.
    jail->execute(QStringLiteral("UPDATE TARVEX SET CHECKEDIN = 1, NAMERELEAS = 0 WHERE BOOKNO = 'B2'"));
    // This right is separate from JAILINSID/RUN: the button can still be clicked, and the refusal
    // comes from the delete itself as a warning box.
    setRight("TARVEX", "TVXDELETEEVENTS", "RO");
    onEvents([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Warning, QStringLiteral("You do not have access rights to delete events."));
        rv->fraTvxInmRecView1->btnDeleteEvent->click();
        boxes.verify();
    }, "B2");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVENT")), 2);
    // The refusal has a note of its own, "Delete Event Record (refused)", so counting the plain
    // note tells completed deletes from attempted ones.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Delete Event Record'")),
              0);
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Delete Event Record (refused)'")),
              1);
    startup->FreeAll();
    startup.reset();
    setRight("TARVEX", "TVXDELETEEVENTS", "FA");
    onEvents([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        ui::ScriptedResponder boxes; // a copy goes without a question
        rv->fraTvxInmRecView1->btnDeleteEvent->click();
        boxes.verify();
        // The copy was B2's only event, so its list is empty afterwards, while the owning event E1
        // stays on B1.
        EXPECT_TRUE(dtmTarvex->qryEvent->isEmpty());
    }, "B2");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVENT WHERE UNIQUEKEY = 'E1'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVENT WHERE UNIQUEKEY = 'E2'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Delete Event Record'")),
              1);
    // The copy's person is not stored under the copy's key E2 but under the owner's key E1. He has
    // to be found there by his own number, MB2, and the owner's inmate MB1 must stay.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVNPER WHERE PERKORVID = 'MB2'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVNPER WHERE PERKORVID = 'MB1'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCPER")), 1);
}

// An event whose incident report is approved (completed, or signed by an approver) keeps the
// report, its persons and everything of it: deleting the owning event, or another inmate's copy
// that would take his person and statement off the report, is refused with the incident window's
// text, before any question, and audited as refused. Nothing of the event goes either.
TEST_P(EventsTest, AnApprovedIncidentReportIsNeverDeletedThroughItsEvent) {
    addEvent("B1", "MB1", "EVN0001", 1, "E1");
    addEvent("B2", "MB2", "EVN0001", 1, "E2", "E1");
    addPerson("E1", "I", "MB1", "B1", "B1", 1, "P1");
    addPerson("E1", "I", "MB2", "B2", "B1", 1, "P2");
    jail->execute(QStringLiteral("UPDATE TARVEX SET CHECKEDIN = 1, NAMERELEAS = 0 WHERE BOOKNO = 'B2'"));
    for (const char *sql :
         {"INSERT INTO TVXINCIDE (EVNT_UNIQUEKEY, BOOKNO, INCIDENTNO, COMPLETED, UNIQUEKEY) VALUES ('E1', "
          "'B1', "
          "'INC1', 0, 'I1')",
          "INSERT INTO TVXINCPER (EVNT_UNIQUEKEY, INCIDENTNO, PERKORVID, STATEMENT, UNIQUEKEY) VALUES "
          "('E1', 'INC1', 'MB1', NULL, 'IP1'), ('E1', 'INC1', 'MB2', 'I saw it.', 'IP2')",
          "INSERT INTO TVXINC_NAR (incidentno, finished, uniquekey) VALUES ('INC1', 1, 'N1')",
          "INSERT INTO TVXINCCHG (INCIDENTNO, UNIQUEKEY) VALUES ('INC1', 'C1')",
          "INSERT INTO TvxAttachments (AttachedToFKey, FileName, UniqueKey) VALUES ('INC1', 'a.txt', 'A1')",
          "INSERT INTO AttachmentSignatures (UniqueKey, AttachmentFKey) VALUES ('S1', 'A1')"})
        jail->execute(QLatin1String(sql));
    // Eight tables are counted so that a refusal that had already removed something anywhere down
    // the chain would show. The order matches `all` below: 2 events, 2 persons, 1 report, 2
    // persons on it, then one each of narrative, charge, attachment and signature.
    auto rowsOf = [this] {
        QList<int> rows;
        for (const char *table : {"TVXEVENT", "TVXEVNPER", "TVXINCIDE", "TVXINCPER", "TVXINC_NAR",
                                  "TVXINCCHG", "TvxAttachments", "AttachmentSignatures"})
            rows << count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        return rows;
    };
    const QList<int> all{2, 2, 1, 2, 1, 1, 1, 1};
    // Either mark is enough alone: COMPLETED = 1 with an empty approver gives "completed", and
    // COMPLETED = 0 with approver P100 gives "approved". The status word goes into the expected
    // message.
    const struct {
        int completed;
        const char *approver;
        const char *status;
    } approvals[] = {{1, "", "completed"}, {0, "P100", "approved"}};
    int refusals = 0;
    for (const auto &a : approvals) {
        SCOPED_TRACE(a.status);
        // Both columns are written on each pass, so the second case does not inherit COMPLETED = 1
        // from the first.
        jail->execute(QStringLiteral("UPDATE TVXINCIDE SET COMPLETED = :C, APPROVEDBYPERNO = :A"),
                      {{QStringLiteral("C"), a.completed}, {QStringLiteral("A"), QLatin1String(a.approver)}});
        const QString refusal =
            QStringLiteral("You cannot delete Incident #: [INC1] !\nThis incident report is in ") +
            QLatin1String(a.status) + QStringLiteral(" status.");
        // B1 holds the owning event and B2 the copy. Both deletes meet the same refusal, because
        // the copy's delete would also take a row off the report.
        for (const char *bookNo : {"B1", "B2"}) {
            SCOPED_TRACE(bookNo);
            onEvents(
                [&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
                    ui::ScriptedResponder boxes; // no question: the refusal comes first
                    boxes.expect(ui::BoxIcon::Warning, refusal);
                    rv->fraTvxInmRecView1->btnDeleteEvent->click();
                    boxes.verify();
                    EXPECT_EQ(dtmTarvex->qryEvent->recordCount(), 1);
                },
                bookNo);
            startup->FreeAll();
            startup.reset();
            // The audit table is not cleared between runs, so the expected number grows with each:
            // two kinds of approval on two bookings reach 4.
            ++refusals;
            EXPECT_EQ(rowsOf(), all) << "nothing went";
            EXPECT_EQ(count(QStringLiteral(
                          "SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Delete Event Record (refused)'")),
                      refusals);
            EXPECT_EQ(count(QStringLiteral(
                          "SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Delete Event Record'")),
                      0);
        }
    }
}

// The event editor's removal of a person goes by the same rule: the owning inmate (whose removal
// takes the event) and another inmate on an approved report stay, with the incident window's text;
// once the report is unapproved both go, also while the event is open for editing in that editor.
TEST_P(EventsTest, RemovingPersonsLeavesAnApprovedReportAlone) {
    ASSERT_NO_FATAL_FAILURE(holdB1());
    TdtmTarvex *t = dtmTarvex;
    addEvent("B1", "MB1", "EVN0001", 1, "E1");
    addEvent("B2", "MB2", "EVN0001", 1, "E2", "E1");
    addPerson("E1", "I", "MB1", "B1", "B1", 1, "P1");
    addPerson("E1", "I", "MB2", "B2", "B1", 1, "P2");
    // This report counts as approved through its approver alone; COMPLETED is not set.
    jail->execute(
        QStringLiteral("INSERT INTO TVXINCIDE (EVNT_UNIQUEKEY, BOOKNO, INCIDENTNO, APPROVEDBYPERNO, "
                       "UNIQUEKEY) VALUES ('E1', 'B1', 'INC1', 'P100', 'I1')"));
    // Only MB2 is entered on the report. That is why one TVXINCPER row is expected while the
    // removals are refused, and none after P2 is removed.
    jail->execute(
        QStringLiteral("INSERT INTO TVXINCPER (EVNT_UNIQUEKEY, INCIDENTNO, PERKORVID, UNIQUEKEY) VALUES "
                       "('E1', 'INC1', 'MB2', 'IP2')"));
    const QString refusal =
        QStringLiteral("You cannot delete Incident #: [INC1] !\nThis incident report is in approved status.");
    // xsTvxEVNNO supplies the number in the delete question. xsTvxMNINO says whose booking the
    // event is seen from: with MB1, the owner, removing P1 means deleting the event, whereas from
    // another member's booking it would be refused outright.
    t->xsTvxEVNNO = QStringLiteral("EVN0001");
    t->xsTvxMNINO = QStringLiteral("MB1");
    // holdB1 read the events before these were added, so without a reopen the locate below would
    // not find E1.
    ReopenWithParam(t->qryEvent, QStringLiteral("BookNo"), QStringLiteral("B1"));
    ASSERT_TRUE(t->qryEvent->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("E1")));
    t->qryEvent->edit(); // the event editor holds the event it shows
    ReopenWithParam(t->qryEvnPer, QStringLiteral("EVNT_UNIQUEKEY"), QStringLiteral("E1"));
    // The two go different ways. For P2 the question is asked first and the refusal follows the
    // Yes; for P1, the owning inmate, the refusal comes with no question before it.
    for (const char *person : {"P2", "P1"}) {
        SCOPED_TRACE(person);
        ASSERT_TRUE(t->qryEvnPer->locate(QStringLiteral("UNIQUEKEY"), QLatin1String(person)));
        ui::ScriptedResponder boxes;
        if (QLatin1String(person) == QLatin1String("P2"))
            boxes.expect(QStringLiteral("Delete person: [LAST, FIRST ]  from Event#: [EVN0001] ?"), ui::Yes);
        boxes.expect(ui::BoxIcon::Warning, refusal);
        // The return value only says that nothing was removed. This output tells why, so that the
        // caller can log a refusal as different from a declined question.
        std::optional<TransAttempt> notDone;
        EXPECT_FALSE(t->DeleteIncPerson(&notDone));
        boxes.verify();
        EXPECT_EQ(notDone, std::optional<TransAttempt>(TransAttempt::Refused));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVENT")), 2);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVNPER")), 2);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCPER")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCIDE")), 1);
    }
    // With the approver gone and COMPLETED not set, the same two removals are now allowed. P2 has
    // to go first, because removing P1 takes the whole event and its persons.
    jail->execute(QStringLiteral("UPDATE TVXINCIDE SET APPROVEDBYPERNO = NULL"));
    ASSERT_TRUE(t->qryEvnPer->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("P2")));
    {
        ui::ScriptedResponder boxes;
        boxes.expect(QStringLiteral("Delete person: [LAST, FIRST ]  from Event#: [EVN0001] ?"), ui::Yes);
        EXPECT_TRUE(t->DeleteIncPerson());
        boxes.verify();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCPER")), 0) << "his place on the report";
    ASSERT_TRUE(t->qryEvnPer->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("P1")));
    {
        ui::ScriptedResponder boxes;
        boxes.expectContaining(
            QStringLiteral("Deleting this inmate will cause this event and incident to be deleted."),
            ui::Yes);
        EXPECT_TRUE(t->DeleteIncPerson());
        boxes.verify();
    }
    // The owner's removal has the reach of deleting the owning event: event, copies and report all
    // go, although it was started from a person row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVENT")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCIDE")), 0);
    EXPECT_TRUE(KeptLockKeys().isEmpty()) << "every lock was given back";
}

// Through the event editor itself: with the event open for editing, removing its own inmate while
// the report is approved is refused with the incident window's text and audited as refused; once
// unapproved, the inmate goes with the event (the editor's own hold on the event is no obstacle)
// and the editor closes.
TEST_P(EventsTest, TheEventEditorsRemovalKeepsAnApprovedReportAndSaysSo) {
    addEvent("B1", "MB1", "EVN0001", 1, "E1");
    addPerson("E1", "I", "MB1", "B1", "B1", 1, "P1");
    jail->execute(
        QStringLiteral("INSERT INTO TVXINCIDE (EVNT_UNIQUEKEY, BOOKNO, INCIDENTNO, LINK_EVNTNO, COMPLETED, "
                       "UNIQUEKEY) VALUES ('E1', 'B1', 'INC1', 'EVN0001', 1, 'I1')"));
    // Each call is a complete run: start, open the event, try the removal, end the program.
    // `approved` has to match the report's COMPLETED value at the time, since it decides which box
    // is expected.
    auto removeOwnInmate = [&](bool approved) {
        onEvents([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
            ui::ModalDriver driver;
            driver.then("frmDetails", [&](ui::ModalWindow &h) {
                h.click("btnEditRecord");
                // The check makes sure that the editor really holds the event in edit state, as
                // that is the situation under test; the removal then has to get past the editor's
                // own hold.
                ASSERT_TRUE(dtmTarvex->qryEvent->isEditing());
                ASSERT_TRUE(dtmTarvex->qryEvnPer->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("P1")));
                ui::ScriptedResponder boxes;
                if (approved) {
                    boxes.expect(
                        ui::BoxIcon::Warning,
                        QStringLiteral("You cannot delete Incident #: [INC1] !\nThis incident report is in "
                                       "completed status."));
                } else {
                    boxes.expectContaining(
                        QStringLiteral(
                            "Deleting this inmate will cause this event and incident to be deleted."),
                        ui::Yes);
                }
                h.click("btnDeletePerson");
                boxes.verify();
                if (approved) h.click("btnCancel"); // else the editor closed with its event
            });
            rv->fraTvxInmRecView1->btnViewEvent->click();
            driver.verify();
        });
        startup->FreeAll();
        startup.reset();
    };
    // The refused run has to come first, because the second one deletes the event both of them
    // work on.
    removeOwnInmate(true);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVENT")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVNPER")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCIDE")), 1);
    // Removals through the editor are logged under "Delete Event Person Involved", with
    // "(refused)" added when nothing went, and not under the note of the event delete.
    EXPECT_EQ(
        count(QStringLiteral(
            "SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Delete Event Person Involved (refused)'")),
        1);
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Delete Event Person Involved'")),
              0);
    jail->execute(QStringLiteral("UPDATE TVXINCIDE SET COMPLETED = 0"));
    removeOwnInmate(false);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVENT")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCIDE")), 0);
    // The event went too, but what the user did was remove a person, and that is what the audit
    // shows.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Delete Event Person Involved'")),
              1);
}

// A row of the event or of its incident report that another workstation holds (the report's
// narrative, charge, attachment, person or report row open in the incident window; another inmate's
// copy or person row open on his booking) refuses the delete with the lock's message: nothing goes,
// the refusal is audited, and no lock stays behind. Once the row is let go the delete goes through.
TEST_P(EventsTest, ARowHeldElsewhereRefusesTheEventDeleteAndNothingGoes) {
    // B2's copy E2 and person row P2 are there so that rows belonging to another booking can be
    // held as well as those of B1.
    addEvent("B1", "MB1", "EVN0001", 1, "E1");
    addEvent("B2", "MB2", "EVN0001", 1, "E2", "E1");
    addPerson("E1", "I", "MB1", "B1", "B1", 1, "P1");
    addPerson("E1", "I", "MB2", "B2", "B1", 1, "P2");
    jail->execute(QStringLiteral("UPDATE TARVEX SET CHECKEDIN = 1, NAMERELEAS = 0 WHERE BOOKNO = 'B2'"));
    for (const char *sql :
         {"INSERT INTO TVXINCIDE (EVNT_UNIQUEKEY, BOOKNO, INCIDENTNO, COMPLETED, UNIQUEKEY) VALUES ('E1', "
          "'B1', "
          "'INC1', 0, 'I1')",
          "INSERT INTO TVXINCPER (EVNT_UNIQUEKEY, INCIDENTNO, PERKORVID, UNIQUEKEY) VALUES ('E1', 'INC1', "
          "'MB2', "
          "'IP2')",
          "INSERT INTO TVXINC_NAR (incidentno, uniquekey) VALUES ('INC1', 'N1')",
          "INSERT INTO TVXINCCHG (INCIDENTNO, UNIQUEKEY) VALUES ('INC1', 'C1')",
          "INSERT INTO TvxAttachments (AttachedToFKey, FileName, UniqueKey) VALUES ('INC1', 'a.txt', 'A1')"})
        jail->execute(QLatin1String(sql));
    auto rowsOf = [this] {
        QList<int> rows;
        for (const char *table :
             {"TVXEVENT", "TVXEVNPER", "TVXINCIDE", "TVXINCPER", "TVXINC_NAR", "TVXINCCHG", "TvxAttachments"})
            rows << count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        return rows;
    };
    const QList<int> all{2, 2, 1, 1, 1, 1, 1};
    // The first seven cases delete the owning event from B1 and hold one row in each of the seven
    // tables in turn, so the delete has to lock all of them. The last two delete the copy from B2,
    // which needs the lock on the copy itself and on MB2's row of the report.
    const struct {
        const char *table, *key, *bookNo; // the row held, and the booking whose event is deleted
    } held[] = {{"TVXINC_NAR", "N1", "B1"}, {"TVXINCCHG", "C1", "B1"},  {"TvxAttachments", "A1", "B1"},
                {"TVXINCPER", "IP2", "B1"}, {"TVXINCIDE", "I1", "B1"},  {"TVXEVENT", "E2", "B1"},
                {"TVXEVNPER", "P2", "B1"},  {"TVXINCPER", "IP2", "B2"}, {"TVXEVENT", "E2", "B2"}};
    int refusals = 0;
    for (const auto &h : held) {
        SCOPED_TRACE(std::string(h.table) + " " + h.key + " from " + h.bookNo);
        // A separate query that puts the row into edit plays the other workstation: it keeps the
        // row locked until cancel() below. One matching row is required, or the case would hold
        // nothing and prove nothing.
        TKvxMSQuery holder(nullptr, jail.get());
        holder.setSql(QStringLiteral("SELECT * FROM %1 WHERE UniqueKey = '%2'")
                          .arg(QLatin1String(h.table), QLatin1String(h.key)));
        holder.open();
        ASSERT_EQ(holder.recordCount(), 1);
        holder.edit();
        onEvents(
            [&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
                ui::ScriptedResponder boxes;
                // Only the owning event asks first, so for B1 the lock message follows the Yes,
                // while for B2 it is the only box.
                if (QLatin1String(h.bookNo) == QLatin1String("B1"))
                    boxes.expect(QLatin1String(kOwnerDeleteQuestion), ui::Yes);
                boxes.expectContaining(QStringLiteral("The requested lock could not be granted."));
                rv->fraTvxInmRecView1->btnDeleteEvent->click();
                boxes.verify();
                // This is checked while `holder` still has its row, so it speaks of the locks the
                // delete took on other rows before it met the held one. Left behind, they would
                // block those rows for everybody else.
                EXPECT_TRUE(KeptLockKeys().isEmpty()) << "the locks taken before the refusal were given back";
            },
            h.bookNo);
        startup->FreeAll();
        startup.reset();
        // The row is let go before the next case, so each case has exactly one held row and the
        // final delete meets none.
        holder.cancel();
        // The count is cumulative, reaching 9 after the last case, since each refusal adds one
        // audit row and none are cleared.
        ++refusals;
        EXPECT_EQ(rowsOf(), all) << "nothing went";
        EXPECT_EQ(count(QStringLiteral(
                      "SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Delete Event Record (refused)'")),
                  refusals);
    }
    // All rows are free now, and the same delete that was refused goes through. This shows that
    // the earlier refusals came from the held rows alone and left no lock in the way.
    onEvents([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        ui::ScriptedResponder boxes;
        boxes.expect(QLatin1String(kOwnerDeleteQuestion), ui::Yes);
        rv->fraTvxInmRecView1->btnDeleteEvent->click();
        boxes.verify();
        EXPECT_TRUE(KeptLockKeys().isEmpty()) << "the locks of the rows deleted were given back";
    });
    EXPECT_EQ(rowsOf(), (QList<int>{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Delete Event Record'")),
              1);
}

// Where an event happened is one of the site's places, not a movement; a place chosen shows in the
// Incidents tab's Location column as it does on the Events tab.
TEST_P(EventsTest, LocationsAreThePlacesAndTheIncidentsTabShowsTheOneChosen) {
    // CFGMOVE holds places and movements in one table, told apart by IsMovement. "Court" has 1 and
    // must not be offered as a location.
    jail->execute(QStringLiteral("INSERT INTO CFGMOVE (MOVEMENT, DESCRIPT, IsMovement, UNIQUEKEY) VALUES "
                                 "('CRT', 'Court', 1, 'MOV1')"));
    addEvent("B1", "MB1", "EVN0001", 1, "E1");
    // The report stores the place by its key in FK_CFGMOVE, so the tab has to look up LOC1 to show
    // "Day room".
    jail->execute(
        QStringLiteral("INSERT INTO TVXINCIDE (EVNT_UNIQUEKEY, BOOKNO, KORVID, INCIDENTNO, FK_CFGMOVE, "
                       "COMPLETED, UNIQUEKEY) VALUES ('E1', 'B1', 'MB1', 'INC1', 'LOC1', 0, 'I1')"));
    onEvents([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        ui::ModalDriver driver;
        driver.then("frmDetails", [&](ui::ModalWindow &h) {
            auto *location = h.find<QComboBox>("cbLocation");
            QStringList offered;
            for (int i = 0; i < location->count(); ++i)
                offered << location->itemText(i);
            // The whole list is compared, so neither the movement nor an empty entry may be in it.
            EXPECT_EQ(offered, QStringList{QStringLiteral("Day room")});
            h.click("btnCancel");
        });
        rv->fraTvxInmRecView1->btnViewEvent->click();
        driver.verify();
        rv->NavigateTabs(tabIncidents);
        QAbstractItemModel *m = rv->fraTvxInmRecView1->fraIncidents->wwDBGrid1->model();
        ASSERT_EQ(m->rowCount(), 1);
        // The column is found by its heading, since its position is not what is tested; -1 stands
        // for "not there" and stops the test before the cell is read.
        int column = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == QLatin1String("Location")) column = c;
        ASSERT_GE(column, 0);
        EXPECT_EQ(m->index(0, column).data().toString().trimmed(), "Day room");
    });
}

// The Incidents tab lists an incident where the booking's person is involved although another
// inmate is its primary person. That primary inmate, a juvenile by his booking's flag, shows as
// "[JUVENILE]" in the Inmate column (and nowhere else in the list's answer) to a user whose
// juvenile-view level is "XX"; another level shows his name, and an adult primary inmate shows
// by name either way.
TEST_P(EventsTest, TheIncidentsTabShowsAJuvenilePrimaryInmateOnlyToTheJuvenileRight) {
    jail->execute(QStringLiteral("UPDATE TARVEX SET JUVENILE = 1 WHERE BOOKNO = 'B2'"));
    // INC1 belongs to B2 and has the juvenile as its primary inmate; INC2 is B1's own, with an
    // adult. The names in the two rows differ from those on the bookings, so whatever is found in
    // the list can be traced back to the report.
    jail->execute(
        QStringLiteral(
            "INSERT INTO TVXINCIDE (BOOKNO, KORVID, PRIMARYTYPE, INCIDENTNO, INMATELNAME, INMATEFNAME, "
            "INMATEALLNAME, INCDATE, COMPLETED, UNIQUEKEY) VALUES ('B2', 'MB2', 'I', 'INC1', 'YOUNGER', "
            "'YURI', "
            "'YOUNGER,YURI', :D1, 0, 'I1'), ('B1', 'MB1', 'I', 'INC2', 'ELDER', 'ED', 'ELDER,ED', :D2, 0, "
            "'I2')"),
        {{QStringLiteral("D1"), QDateTime(QDate(2026, 3, 5), QTime(0, 0))},
         {QStringLiteral("D2"), QDateTime(QDate(2026, 3, 4), QTime(0, 0))}});
    // This row alone brings INC1 into B1's list: MB1 is entered on it with B1 as the involved
    // booking, although the report itself belongs to B2.
    jail->execute(
        QStringLiteral("INSERT INTO TVXINCPER (INCIDENTNO, PERSONTYPE, PERKORVID, INVOLVED_BOOKNO, "
                       "LNAME, FNAME, UNIQUEKEY) VALUES ('INC1', 'I', 'MB1', 'B1', 'ANY', 'ONE', 'P1')"));
    for (const char *level : {"XX", "LA"}) {
        SCOPED_TRACE(level);
        const bool masked = QLatin1String(level) == QLatin1String("XX");
        // The level is stored before onEvents starts the program, so each pass runs from its start
        // with the level it tests.
        setRight("ALL_APPS", "VIEWJUV", level);
        onEvents([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
            rv->NavigateTabs(tabIncidents);
            QAbstractItemModel *m = rv->fraTvxInmRecView1->fraIncidents->wwDBGrid1->model();
            ASSERT_EQ(m->rowCount(), 2);
            int inmate = -1, number = -1;
            for (int c = 0; c < m->columnCount(); ++c) {
                const QString h = m->headerData(c, Qt::Horizontal).toString();
                if (h == QLatin1String("Inmate")) inmate = c;
                if (h == QLatin1String("Incident No")) number = c;
            }
            ASSERT_GE(inmate, 0);
            ASSERT_GE(number, 0);
            // Keyed by incident number, so the check does not depend on the order in which the
            // list is sorted.
            QMap<QString, QString> shown;
            for (int r = 0; r < m->rowCount(); ++r)
                shown[m->index(r, number).data().toString().trimmed()] =
                    m->index(r, inmate).data().toString().trimmed();
            EXPECT_EQ(shown.value(QStringLiteral("INC1")), masked ? "[JUVENILE]" : "YOUNGER,YURI");
            EXPECT_EQ(shown.value(QStringLiteral("INC2")), "ELDER,ED");
            // Beyond the visible cells, each field of the query's answer is searched. A name that
            // is masked in the grid but still delivered in a hidden field would fail here.
            db::DataSet *list = rv->qryMainGridIncidents;
            QStringList answer;
            for (int r = 0; r < list->recordCount(); ++r)
                for (int f = 0; f < list->fieldCount(); ++f)
                    answer << list->valueAt(r, f).toString();
            EXPECT_EQ(answer.join(QLatin1Char('|')).contains(QStringLiteral("YOUNGER")), !masked);
        });
        startup->FreeAll();
        startup.reset();
    }
}

// The place chosen in the event window shows in the Events tab's Location column as soon as the
// event is saved: for a new event and for one whose place is changed.
TEST_P(EventsTest, TheLocationSavedShowsOnTheTabAtOnce) {
    // A second place is needed so that the later change, from "Day room" to "Gymnasium", can be
    // told from the value stored first.
    jail->execute(QStringLiteral("INSERT INTO CFGMOVE (MOVEMENT, DESCRIPT, IsMovement, UNIQUEKEY) VALUES "
                                 "('GYM', 'Gymnasium', 0, 'LOC2')"));
    onEvents([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        // The grid's model is fetched once, before there is any event. Reading through it after
        // each save checks that the tab refreshes itself, with no help from the test.
        QAbstractItemModel *m = rv->fraTvxInmRecView1->fraEvents->wwDBGrid1->model();
        // It reads the first row, so it needs at least one event, hence the row count check before
        // its first use. A missing column gives a telling text that fails the comparison instead
        // of an empty one.
        auto shownLocation = [m] {
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->headerData(c, Qt::Horizontal).toString() == QLatin1String("Location"))
                    return m->index(0, c).data().toString().trimmed();
            return QStringLiteral("<no Location column>");
        };
        // The window as the officer fills it: the place, and what a save needs besides.
        auto fill = [](const char *place) {
            // This returns the action for the driver, so the same steps serve the new event and
            // the changed one. Editing is opened first because the fields stay closed until then,
            // and the officer list is checked because its first entry is used.
            return [place](ui::ModalWindow &h) {
                h.click("btnEditRecord");
                h.setDate("dtpOccurFromDate", QDate(2026, 3, 4));
                auto *officer = h.find<QComboBox>("cbRepOffName");
                ASSERT_GT(officer->count(), 0);
                h.selectItem("cbRepOffName", officer->itemText(0));
                h.selectItem("cbLocation", QLatin1String(place));
                h.click("btnSaveAndExit");
            };
        };
        {
            ui::ScriptedResponder boxes;
            boxes.expect(QStringLiteral("Add new EVENT record?"), ui::Yes);
            ui::ModalDriver driver;
            driver.then("frmDetails", fill("Day room"));
            rv->fraTvxInmRecView1->btnAddEvent->click();
            driver.verify();
            boxes.verify();
        }
        ASSERT_EQ(m->rowCount(), 1);
        EXPECT_EQ(shownLocation(), "Day room");
        ui::ModalDriver driver;
        driver.then("frmDetails", fill("Gymnasium"));
        rv->fraTvxInmRecView1->btnViewEvent->click();
        driver.verify();
        EXPECT_EQ(shownLocation(), "Gymnasium");
    });
    // The column stores the place's key and not its description: choosing "Gymnasium" has to leave
    // LOC2.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT FK_CFGMOVE FROM TVXEVENT WHERE BOOKNO = 'B1'")).toString(),
              "LOC2");
}

// An incident report asked for on an event that lacks what it needs: the box, then the Record
// page open for editing with the cursor in the first field still wanted, whichever page was shown.
TEST_P(EventsTest, MissingInfoPutsTheCursorInTheFirstFieldWanted) {
    // The cases show which field comes first. E1 lacks only the place, which addEvent leaves out.
    // E2 has the officer's name but no number, which still counts as no officer. E3 lacks both
    // date and officer name, and the cursor has to go to the date, so the date is asked for before
    // the officer.
    const struct {
        const char *key, *update, *field;
    } cases[] = {
        {"E1", nullptr, "cbLocation"},
        {"E2", "LOCATION = 'YARD', REPOFFNO = NULL", "cbRepOffName"},
        {"E3", "LOCATION = 'YARD', REPOFFNAME = NULL, OCCURFROMD = NULL", "dtpOccurFromDate"},
    };
    int n = 0;
    for (const auto &c : cases) {
        ++n;
        // The text behind qPrintable lives only until the end of this statement, which is enough
        // because addEvent has stored it by then.
        addEvent("B1", "MB1", qPrintable(QStringLiteral("EVN000%1").arg(n)), n, c.key);
        if (c.update)
            jail->execute(
                QStringLiteral("UPDATE TVXEVENT SET %1 WHERE UNIQUEKEY = :K").arg(QLatin1String(c.update)),
                {{QStringLiteral("K"), QLatin1String(c.key)}});
    }
    onEvents([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.field);
            ASSERT_TRUE(dtmTarvex->qryEvent->locate(QStringLiteral("UNIQUEKEY"), QLatin1String(c.key)));
            ui::ModalDriver driver;
            driver.then("frmDetails", [&](ui::ModalWindow &h) {
                // Starting from another page shows that the window turns back to page 0 itself;
                // otherwise the cursor would land in a field nobody can see. The group box is then
                // open although "&Edit Record" was not clicked.
                h.find<QTabWidget>("pgEvents")->setCurrentIndex(2);
                ui::ScriptedResponder boxes;
                boxes.expect(ui::BoxIcon::Information, QStringLiteral("Not all info has been entered."));
                h.click("btnAddIncident");
                boxes.verify();
                EXPECT_EQ(h.find<QTabWidget>("pgEvents")->currentIndex(), 0);
                EXPECT_TRUE(h.find<QGroupBox>("gbInfo")->isEnabled());
                QWidget *wanted = h.find<QWidget>(QLatin1String(c.field));
                // The window's own focusWidget is asked because it remembers the child last given
                // the focus even when the window is not the active one, as can happen in a test
                // run.
                QWidget *focus = h.widget()->focusWidget();
                // A combo box or date field may pass the focus to an inner editor, so a child of
                // the wanted field counts too.
                EXPECT_TRUE(focus && (focus == wanted || wanted->isAncestorOf(focus)))
                    << (focus ? focus->objectName().toStdString() : "no focus");
                h.click("btnCancel");
            });
            rv->fraTvxInmRecView1->btnViewEvent->click();
            driver.verify();
        }
    });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCIDE")), 0);
}

// An event's stored times and dates as the officer meets them: a time of 00:00 shows as such, and a
// date typed over the one shown (after Ctrl+A, or Home) replaces it and is what is saved.
TEST_P(EventsTest, OccurDateTypedOverTheShownOneIsSaved) {
    addEvent("B1", "MB1", "EVN0001", 1, "E1");
    // Midnight on 30 December 1899 is the zero value of the date-time type used on Windows, so
    // this time can easily be taken for "no time entered". It has to be shown as a time all the
    // same.
    jail->execute(QStringLiteral("UPDATE TVXEVENT SET OCCURFROMT = :T WHERE UNIQUEKEY = 'E1'"),
                  {{QStringLiteral("T"), QDateTime(QDate(1899, 12, 30), QTime(0, 0))}});
    onEvents([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        ui::ModalDriver driver;
        driver.then("frmDetails", [&](ui::ModalWindow &h) {
            // The expected text is built with the field's own display format, so the check holds
            // for whichever format it uses.
            EXPECT_EQ(h.text("dtpOccurFromTime"),
                      QTime(0, 0).toString(h.find<QDateTimeEdit>("dtpOccurFromTime")->displayFormat()));
            h.click("btnEditRecord");
            auto *date = h.find<ui::DateTimeEdit>("dtpOccurFromDate");
            ASSERT_EQ(date->dateValue(), QDate(2026, 3, 4));
            date->setFocus();
            // With the whole text selected, the digits replace it and run on from month to day to
            // year without separators: 03141988 has to become 1988-03-14.
            QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(date, "03141988");
            EXPECT_EQ(date->dateValue().toString(Qt::ISODate), "1988-03-14") << date->text().toStdString();
            // Home is the other way in: typing from the start overwrites the date just entered,
            // and 05201990 gives 1990-05-20. This second date is the one that must be stored.
            QTest::keyClick(date, Qt::Key_Home);
            QTest::keyClicks(date, "05201990");
            EXPECT_EQ(date->dateValue().toString(Qt::ISODate), "1990-05-20") << date->text().toStdString();
            // The save leaves the window open, so Cancel is still needed to close it; the date is
            // already stored by then and stays.
            h.click("btnSaveSoFar");
            h.click("btnCancel");
        });
        rv->fraTvxInmRecView1->btnViewEvent->click();
        driver.verify();
    });
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT OCCURFROMD FROM TVXEVENT WHERE UNIQUEKEY = 'E1'"))
                  .toDateTime()
                  .date()
                  .toString(Qt::ISODate),
              "1990-05-20");
}

// The inmates' search finds an inmate by the name an officer types.
TEST_P(EventsTest, SearchForInmatesFindsByName) {
    ASSERT_NO_FATAL_FAILURE(holdB1());
    addEvent("B1", "MB1", "EVN0001", 1, "E1");
    jail->execute(QStringLiteral("UPDATE TARVEX SET CHECKEDIN = 1, NAMERELEAS = 0 WHERE BOOKNO = 'B2'"));
    TdtmTarvex *t = dtmTarvex;
    // The event was added after holdB1 had read the list, so the list is read again before the
    // persons window works with it.
    ReopenKeepPosition(t->qryEvent);
    t->xsTvxEVNNO = QStringLiteral("EVN0001");
    TfrmEvnPersonsSelection persons;
    // This key says which event the chosen person is added to; the count at the end looks for him
    // under it.
    persons.xsEvent_UniqueKey = QStringLiteral("E1");
    ui::ModalDriver driver;
    driver.then("dlgPersonSearch", [](ui::ModalWindow &d) {
        // Part of the name is enough: "BAK" has to find BAKER, the inmate of B2. The OK button
        // being enabled is taken as the sign of a hit.
        d.setText("edtSearch", "BAK");
        const bool found = d.find<QPushButton>("btnOK")->isEnabled();
        EXPECT_TRUE(found) << "typing a name finds the inmate";
        // With no hit the dialog is rejected, so that the test ends with a failure instead of
        // waiting in an open modal window.
        if (found)
            d.click("btnOK");
        else
            d.reject();
    });
    persons.Button1Click();
    driver.verify();
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM TVXEVNPER WHERE EVNT_UNIQUEKEY = 'E1' AND PERKORVID = 'MB2' "
                  "AND INVOVLED_BOOKNO = 'B2'")),
              1);
}

// The "Persons" searches bring a juvenile inmate (by his booking's flag) and a juvenile visitor (by
// the name index's date of birth) to a user whose juvenile-view level is "XX" only as
// "[JUVENILE]", and choosing such a row is refused: adding would copy his name into the event.
// Another level lists and adds them by name.
TEST_P(EventsTest, ThePersonsSearchesHoldJuvenilesToTheJuvenileRight) {
    ASSERT_NO_FATAL_FAILURE(holdB1());
    addEvent("B1", "MB1", "EVN0001", 1, "E1");
    // The SSN is filled in so that there is one more private value to look for in what the search
    // returns.
    jail->execute(QStringLiteral("UPDATE TARVEX SET CHECKEDIN = 1, NAMERELEAS = 0, JUVENILE = 1, SSN = "
                                 "'222-22-2222' WHERE BOOKNO = 'B2'"));
    // The visitor search draws on visits, so both visitors get one to B1. MV1 is the juvenile KIDD
    // and MV2 the adult GROWNUP.
    for (const auto &v : {std::pair{"VK1", "MV1"}, std::pair{"VK2", "MV2"}})
        jail->execute(
            QStringLiteral("INSERT INTO TVXVISIT (UNIQUEKEY, INM_BOOKNO, INM_KORVID, VKORVID, LNAME, "
                           "FNAME) VALUES (:K, 'B1', 'MB1', :P, :L, 'LOU')"),
            {{QStringLiteral("K"), QLatin1String(v.first)},
             {QStringLiteral("P"), QLatin1String(v.second)},
             {QStringLiteral("L"), QLatin1String(v.second) == QLatin1String("MV1")
                                       ? QStringLiteral("KIDD")
                                       : QStringLiteral("GROWNUP")}});
    // The dates are counted back from today, 15 and 40 years, so the two stay a juvenile and an
    // adult whenever the test runs.
    addNamedPerson("MV1", "KIDD", QDate::currentDate().addYears(-15));
    addNamedPerson("MV2", "GROWNUP", QDate::currentDate().addYears(-40));
    TdtmTarvex *t = dtmTarvex;
    ReopenKeepPosition(t->qryEvent);
    t->xsTvxEVNNO = QStringLiteral("EVN0001");
    // One line for each kind of search: the button to choose, the juvenile's name, one more
    // private value, his number, and an adult who has to be listed by name at either level. The
    // visit has no SSN here, so the visitor's name stands in both places.
    const struct {
        const char *radio, *name, *secret, *number, *adult;
    } searches[] = {{"rbInmate", "BAKER", "222-22-2222", "MB2", "ADAMS"},
                    {"rbVisitor", "KIDD", "KIDD", "MV1", "GROWNUP"}};
    for (const char *level : {"XX", "LA"}) {
        const bool masked = QLatin1String(level) == QLatin1String("XX");
        setRight("ALL_APPS", "VIEWJUV", level);
        for (const auto &c : searches) {
            SCOPED_TRACE(std::string(level) + " " + c.radio);
            // Persons added by an earlier pass are removed, so the counts at the end speak of this
            // pass alone.
            jail->execute(QStringLiteral("DELETE FROM TVXEVNPER"));
            TfrmEvnPersonsSelection persons;
            persons.xsEvent_UniqueKey = QStringLiteral("E1");
            persons.findChild<QRadioButton *>(QLatin1String(c.radio))->setChecked(true);
            int juvenileRow = -1, rows = 0;
            bool adultSeen = false;
            ui::ModalDriver driver;
            driver.then("dlgPersonSearch", [&](ui::ModalWindow &d) {
                auto *grid = d.find<QTableView>("grdLookup");
                QAbstractItemModel *m = grid->model();
                // The grid gives the visible cells and this data set gives all the fields behind
                // them. Both are read, because masking the cells alone would still hand the values
                // to the program.
                db::DataSet *list = t->qryEvntPersonSelect;
                rows = m->rowCount();
                QStringList everything;
                for (int r = 0; r < m->rowCount(); ++r) {
                    QStringList cells;
                    for (int col = 0; col < m->columnCount(); ++col)
                        cells << m->index(r, col).data().toString().trimmed();
                    for (int f = 0; f < list->fieldCount(); ++f)
                        everything << list->valueAt(r, f).toString();
                    // A masked row can no longer be recognised by its name, so it is found by all
                    // its cells reading "[JUVENILE]". At the other level the name identifies it.
                    const bool all = cells.count(QStringLiteral("[JUVENILE]")) == cells.size();
                    if (masked ? all : cells.contains(QLatin1String(c.name))) juvenileRow = r;
                    if (!masked) {
                        EXPECT_FALSE(cells.contains(QStringLiteral("[JUVENILE]")));
                    }
                    adultSeen = adultSeen || cells.contains(QLatin1String(c.adult));
                }
                const QString text = everything.join(QLatin1Char('|'));
                for (const char *secret : {c.name, c.secret, c.number})
                    EXPECT_EQ(text.contains(QLatin1String(secret)), !masked) << secret;
                // ADD_FAILURE is used with an explicit reject, because an ASSERT would return from
                // here with the dialog still open.
                if (juvenileRow < 0) {
                    ADD_FAILURE() << "no row of the juvenile";
                    d.reject();
                    return;
                }
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(m->index(juvenileRow, 1)).center());
                d.click("btnOK");
            });
            ui::ScriptedResponder boxes;
            if (masked)
                boxes.expect(
                    ui::BoxIcon::Information,
                    QStringLiteral("Only users with appropriate security rights can view juvenile records."));
            persons.Button1->click();
            driver.verify();
            boxes.verify();
            EXPECT_EQ(rows, 2);
            EXPECT_TRUE(adultSeen) << "an adult is listed by name";
            // The refusal has to reach the outer window as well: it ends as rejected, and no
            // person is stored. At the other level exactly one is, under his real name.
            EXPECT_EQ(persons.result(), masked ? QDialog::Rejected : QDialog::Accepted);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVNPER WHERE EVNT_UNIQUEKEY = 'E1' AND "
                                           "PERKORVID = '%1' AND LNAME = '%2'")
                                .arg(QLatin1String(c.number), QLatin1String(c.name))),
                      masked ? 0 : 1);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVNPER")), masked ? 0 : 1);
        }
    }
}

// Persons added to an event get their copies: an inmate's on his own booking in its own sequence,
// an officer's on no booking; a second run copies nobody twice. The incident report question is
// asked per person not on it yet, and again after No.
TEST_P(EventsTest, PersonsGetCopiesAndAPlaceOnTheIncidentReport) {
    ASSERT_NO_FATAL_FAILURE(holdB1());
    // B2 already has its first event, so the copy it gets later has to be number 2 there, although
    // the owning event is number 1 on B1.
    addEvent("B2", "MB2", "EVN0001", 1, "OLD");
    TdtmTarvex *t = dtmTarvex;
    {
        ui::ScriptedResponder boxes;
        boxes.expect(QStringLiteral("Add new EVENT record?"), ui::Yes);
        ASSERT_TRUE(t->AddEventRec());
        boxes.verify();
    }
    // The key is generated by AddEventRec, so it is read back here; persons, the report and the
    // copies are all tied to it below.
    const QString key = t->qryEvent->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
    t->xsEVNT_UNIQUEKEY = key;
    t->qryEvent->edit();
    // The comments are stored before the copies are made, since a copy takes over what the event
    // holds at that time.
    t->qryEvent->fieldByName(QStringLiteral("COMMENTS"))->setValue(QStringLiteral("FIGHT IN DAY ROOM"));
    t->qryEvent->post();
    // The last name has 28 characters and the event's person table keeps 20, so
    // OFFICERLASTNAMEOFTHIRTYCHARS has to be stored as OFFICERLASTNAMEOFTHI instead of failing the
    // insert.
    site->open(QStringLiteral("EMPMAST"))
        ->execute(QStringLiteral("INSERT INTO EMPMAST (PERNO, LNAME, FNAME, HIDE, ISAPPARATUS, UNIQUEKEY) VALUES "
                                 "('P77', 'OFFICERLASTNAMEOFTHIRTYCHARS', 'OSCAR', 0, 0, 'EMP77')"));
    ASSERT_TRUE(t->AddEventPerson(TEventPersonType::Inmate, QStringLiteral("B2"), key));
    ASSERT_TRUE(t->AddEventPerson(TEventPersonType::Officer, QStringLiteral("P77"), key));
    EXPECT_TRUE(t->EventPersonListed(key, QStringLiteral("MB2")));
    // A number that no visitor has gives false, and no person is added for it.
    EXPECT_FALSE(t->AddEventPerson(TEventPersonType::Visitor, QStringLiteral("NOBODY"), key));
    // Persons are walked in the order they were entered, to the second: the officer entered
    // later, so that the inmate is asked first even when both came in the same second.
    jail->execute(QStringLiteral("UPDATE TVXEVNPER SET ST_DATE = :D WHERE PERKORVID = 'P77'"),
                  {{QStringLiteral("D"), QDate::currentDate().addDays(1)}});
    jail->execute(QStringLiteral("INSERT INTO TVXINCIDE (EVNT_UNIQUEKEY, BOOKNO, INCIDENTNO, UNIQUEKEY) VALUES (:K, "
                                 "'B1', 'INC9', 'I9')"),
                  {{QStringLiteral("K"), key}});
    {
        ui::ScriptedResponder boxes;
        // Two questions, and not three, for an event of three persons: its own inmate MB1 is not
        // asked about. Yes is for MB2 and No for the officer P77, for whom the text says "this
        // inmate" too.
        boxes.expect(QStringLiteral("Add this inmate to incident report INC9 ?"), ui::Yes);
        boxes.expect(QStringLiteral("Add this inmate to incident report INC9 ?"), ui::No);
        t->CopyEventToPersons(key);
        boxes.verify();
    }
    // Sorted by KORVID, so MB2's copy comes first and P77's second.
    const auto copies = jail->rows(QStringLiteral("SELECT BOOKNO, KORVID, EVENTNO, COMMENTS, REPOFFNAME FROM TVXEVENT "
                                                  "WHERE LINK_TO_TVXEVNPER = :K ORDER BY KORVID"),
                                   {{QStringLiteral("K"), key}});
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[0][0].toString(), "B2");
    EXPECT_EQ(copies[0][2].toString(), "EVN0002") << "numbered in the person's own booking";
    EXPECT_EQ(copies[0][3].toString(), "FIGHT IN DAY ROOM");
    EXPECT_EQ(copies[1][0].toString(), "");
    EXPECT_EQ(copies[1][1].toString(), "P77");
    // MB2's person row records both steps: the copy by EVNT_GENERATED, and his place on the report
    // by INCDNT_GENERATED with the number INC9. These marks are what spares him a second copy and
    // a second question.
    const auto inmate = jail->rows(QStringLiteral("SELECT EVNT_GENERATED, INVOVLED_BOOKNO, LINKTOEVN, LINKTOTVX, "
                                                  "INCDNT_GENERATED, INCIDENTNO FROM TVXEVNPER WHERE PERKORVID = 'MB2'"));
    ASSERT_EQ(inmate.size(), 1);
    EXPECT_EQ(inmate[0][0].toInt(), 1);
    EXPECT_EQ(inmate[0][1].toString(), "B2");
    EXPECT_EQ(inmate[0][2].toString(), "EVN0001");
    EXPECT_EQ(inmate[0][3].toString(), "B1");
    EXPECT_EQ(inmate[0][4].toInt(), 1);
    EXPECT_EQ(inmate[0][5].toString(), "INC9");
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT LNAME FROM TVXEVNPER WHERE PERKORVID = 'P77'")).toString(),
              "OFFICERLASTNAMEOFTHI") << "cut to the column";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCPER WHERE INCIDENTNO = 'INC9' AND PERKORVID = 'MB2' "
                                   "AND INVOLVED_BOOKNO = 'B2'")),
              1);
    {
        ui::ScriptedResponder boxes; // the officer answered No before: asked again
        boxes.expect(QStringLiteral("Add this inmate to incident report INC9 ?"), ui::No);
        // The second run asks about the officer only, because a No leaves no mark while MB2's Yes
        // did. The number of copies stays at 2.
        t->CopyEventToPersons(key);
        boxes.verify();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVENT WHERE LINK_TO_TVXEVNPER IS NOT NULL AND "
                                   "LINK_TO_TVXEVNPER <> ''")),
              2)
        << "nobody copied twice";
}

// The persons grid's "Incident" column: a picture and its word for a person on the incident
// report or copied to another booking, nothing for the others.
TEST_P(EventsTest, PersonsGridMarksIncidentAndCopiedPersons) {
    // The three persons cover the three outcomes. MB1 has neither mark and shows nothing, MB2 has
    // a copy and shows "Event", and P77 has both a copy and a place on the report, where
    // "Incident" wins.
    addEvent("B1", "MB1", "EVN0001", 1, "E1");
    addPerson("E1", "I", "MB1", "B1", "B1", 0, "P1");
    addPerson("E1", "I", "MB2", "B2", "B1", 1, "P2");
    addPerson("E1", "O", "P77", nullptr, "B1", 1, "P3");
    jail->execute(QStringLiteral("UPDATE TVXEVNPER SET INCDNT_GENERATED = 1, IncidentNo = 'INC1' WHERE UNIQUEKEY = 'P3'"));
    onEvents([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        ui::ModalDriver driver;
        driver.then("frmDetails", [&](ui::ModalWindow &h) {
            auto *grid = h.find<QWidget>("fraPersons")->findChild<QTableView *>(QStringLiteral("wwDBGrid1"));
            ASSERT_NE(grid, nullptr);
            QAbstractItemModel *m = grid->model();
            // Keyed by person number, so the order of the rows does not matter.
            QMap<QString, QPair<QString, bool>> marks; // person: word, picture shown
            const int personCol = [m] {
                for (int c = 0; c < m->columnCount(); ++c)
                    if (m->headerData(c, Qt::Horizontal).toString() == "MNI No.") return c;
                return -1;
            }();
            ASSERT_GE(personCol, 0);
            for (int r = 0; r < m->rowCount(); ++r) {
                const QModelIndex mark = m->index(r, 0);
                // The mark is in the first column, where the word is the cell's text and the
                // picture its decoration; both have to be there together or not at all.
                marks[m->index(r, personCol).data().toString()] = {mark.data().toString(),
                                                                   !mark.data(Qt::DecorationRole).isNull()};
                EXPECT_TRUE(m->index(r, personCol).data(Qt::DecorationRole).isNull()) << "other columns: none";
            }
            EXPECT_EQ(marks.value("MB1"), qMakePair(QString(), false));
            EXPECT_EQ(marks.value("MB2"), qMakePair(QStringLiteral("Event"), true));
            EXPECT_EQ(marks.value("P77"), qMakePair(QStringLiteral("Incident"), true));
            h.click("btnCancel");
        });
        rv->fraTvxInmRecView1->btnViewEvent->click();
        driver.verify();
    });
}

// A juvenile person of the event, by his own booking's flag or (a visitor) by the name index's date
// of birth, reaches a user whose juvenile-view level is "XX" only as "[JUVENILE]": every cell of
// his row and every value the window is given; his statement is refused and he is not removed.
// Another level shows him as any person.
TEST_P(EventsTest, AJuvenilePersonReachesAUserWithoutTheJuvenileRightOnlyMasked) {
    addEvent("B1", "MB1", "EVN0001", 1, "E1");
    addPerson("E1", "I", "MB1", "B1", "B1", 1, "P1");
    addPerson("E1", "I", "MB2", "B2", "B1", 1, "P2");
    addPerson("E1", "V", "MV1", nullptr, "B1", 1, "P3");
    addPerson("E1", "O", "P77", nullptr, "B1", 1, "P4");
    // Each person gets a name, an SSN and a statement found on no other row, so a value turning up
    // in the wrong place can be traced to its owner.
    const struct {
        const char *key, *last, *ssn, *statement;
    } rows[] = {{"P1", "ADAMS", "111-11-1111", "OWN WORDS"},
                {"P2", "BAKER", "222-22-2222", "BOOKED AS A JUVENILE"},
                {"P3", "KIDD", "333-33-3333", "YOUNG WITNESS"},
                {"P4", "GUARD", "444-44-4444", "OFFICER WORDS"}};
    for (const auto &r : rows)
        jail->execute(
            QStringLiteral("UPDATE TVXEVNPER SET LNAME = :L, SSN = :S, STATEMENT = :T WHERE UNIQUEKEY = :K"),
            {{QStringLiteral("L"), QLatin1String(r.last)},
             {QStringLiteral("S"), QLatin1String(r.ssn)},
             {QStringLiteral("T"), QLatin1String(r.statement)},
             {QStringLiteral("K"), QLatin1String(r.key)}});
    // B2 is booked as a juvenile although his date of birth says adult; the visitor has no booking.
    jail->execute(QStringLiteral("UPDATE TARVEX SET JUVENILE = 1 WHERE BOOKNO = 'B2'"));
    addNamedPerson("MV1", "KIDD", QDate::currentDate().addYears(-15));
    // The officer gets the same date of birth as the young visitor, yet his row is expected in
    // clear: the index date counts for a visitor and not for an officer's number.
    addNamedPerson("P77", "GUARD", QDate::currentDate().addYears(-15)); // an officer is no index person
    const QStringList juveniles{QStringLiteral("P2"), QStringLiteral("P3")};
    for (const char *level : {"XX", "LA"}) {
        SCOPED_TRACE(level);
        const bool masked = QLatin1String(level) == QLatin1String("XX");
        setRight("ALL_APPS", "VIEWJUV", level);
        // Audit rows of the earlier pass stay in the table, so the count is taken before and only
        // the difference is checked.
        const int refusedBefore = auditRows(QStringLiteral("View Event Person Statement (refused)"));
        onEvents([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
            ui::ModalDriver driver;
            driver.then("frmDetails", [&](ui::ModalWindow &h) {
                auto *grid =
                    h.find<QWidget>("fraPersons")->findChild<QTableView *>(QStringLiteral("wwDBGrid1"));
                ASSERT_NE(grid, nullptr);
                QAbstractItemModel *m = grid->model();
                db::DataSet *persons = dtmTarvex->qryEvnPer;
                ASSERT_EQ(m->rowCount(), 4);
                int juvenileRow = -1;
                for (int r = 0; r < m->rowCount(); ++r) {
                    // UNIQUEKEY is left readable in masked rows, which is how a row is told apart
                    // here. Grid row r and data set row r are taken to be the same person, so the
                    // test relies on both having the same order.
                    const QString key =
                        persons->valueAt(r, persons->fieldByName(QStringLiteral("UNIQUEKEY"))->index())
                            .toString();
                    const bool juvenile = juveniles.contains(key);
                    if (key == QLatin1String("P2")) juvenileRow = r;
                    QStringList values;
                    // All fields are read, including those without a column, so a name, SSN or
                    // statement passed along unseen would be found.
                    for (int f = 0; f < persons->fieldCount(); ++f)
                        values << persons->valueAt(r, f).toString();
                    const QString all = values.join(QLatin1Char('|'));
                    for (const auto &row : rows) {
                        if (QLatin1String(row.key) != key) continue;
                        for (const char *secret : {row.last, row.ssn, row.statement})
                            EXPECT_EQ(all.contains(QLatin1String(secret)), !(masked && juvenile))
                                << key.toStdString() << " " << secret;
                    }
                    for (int c = 0; c < m->columnCount(); ++c) {
                        const QString cell = m->index(r, c).data().toString();
                        if (masked && juvenile)
                            EXPECT_EQ(cell, "[JUVENILE]") << key.toStdString() << " column " << c;
                        else
                            EXPECT_NE(cell, "[JUVENILE]") << key.toStdString() << " column " << c;
                    }
                }
                ASSERT_GE(juvenileRow, 0);
                h.click("btnEditRecord");
                // P2 is picked with the mouse as a user would do it, and the check after the click
                // makes sure that the data set followed. Otherwise the refusals below could be
                // those of another person.
                const QRect at = grid->visualRect(m->index(juvenileRow, 5));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at.center());
                ASSERT_EQ(CurrentRowText(persons, "UNIQUEKEY"), "P2");
                if (masked) {
                    ui::ScriptedResponder boxes;
                    boxes.expect(
                        ui::BoxIcon::Information,
                        QStringLiteral("Only users with appropriate security rights can view juvenile "
                                       "records."));
                    h.click("btnStatement");
                    // The removal is refused before any question about deleting is asked, so this
                    // box is the only one expected for the second click.
                    boxes.expect(
                        ui::BoxIcon::Information,
                        QStringLiteral("Only users with appropriate security rights can view juvenile "
                                       "records."));
                    h.click("btnDeletePerson");
                    boxes.verify();
                } else {
                    ui::ModalDriver statement;
                    statement.then("frmEVNPerStatement", [](ui::ModalWindow &st) {
                        EXPECT_TRUE(st.title().contains(QLatin1String("BAKER"))) << st.title().toStdString();
                        EXPECT_EQ(st.find<QPlainTextEdit>("memStatement")->toPlainText(),
                                  "BOOKED AS A JUVENILE");
                        st.click("btnSaveExit");
                    });
                    h.click("btnStatement");
                    statement.verify();
                }
                h.click("btnCancel");
            });
            rv->fraTvxInmRecView1->btnViewEvent->click();
            driver.verify();
        });
        // Two actions were refused in the masked pass but only the statement is logged under this
        // note, hence 1; with the other level the count does not move.
        EXPECT_EQ(auditRows(QStringLiteral("View Event Person Statement (refused)")) - refusedBefore,
                  masked ? 1 : 0);
        // Four persons are left in both passes, so the refused removal took nobody.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVNPER WHERE EVNT_UNIQUEKEY = 'E1'")), 4);
        startup->FreeAll();
        startup.reset();
    }
}

// After "&Edit Record" the statement opened is that of the person chosen, not of the first.
TEST_P(EventsTest, TheStatementOpenedIsThatOfThePersonChosen) {
    addEvent("B1", "MB1", "EVN0001", 1, "E1");
    addPerson("E1", "I", "MB1", "B1", "B1", 1, "P1");
    addPerson("E1", "I", "MB2", "B2", "B1", 1, "P2");
    jail->execute(QStringLiteral(
        "UPDATE TVXEVNPER SET LNAME = 'ADAMS', STATEMENT = 'FIRST WORDS' WHERE UNIQUEKEY = 'P1'"));
    jail->execute(QStringLiteral(
        "UPDATE TVXEVNPER SET LNAME = 'BAKER', STATEMENT = 'SECOND WORDS' WHERE UNIQUEKEY = 'P2'"));
    onEvents([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        ui::ModalDriver driver;
        driver.then("frmDetails", [&](ui::ModalWindow &h) {
            auto *grid = h.find<QWidget>("fraPersons")->findChild<QTableView *>(QStringLiteral("wwDBGrid1"));
            ASSERT_NE(grid, nullptr);
            // Editing is opened before the row is chosen, which is the order a user follows. Row 1
            // is the second person, P2, so a window that fell back to the first row would show
            // ADAMS and "FIRST WORDS".
            h.click("btnEditRecord");
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(1, 5)).center());
            ui::ModalDriver statement;
            statement.then("frmEVNPerStatement", [](ui::ModalWindow &st) {
                EXPECT_TRUE(st.title().startsWith(QLatin1String("STATEMENT FROM BAKER")))
                    << st.title().toStdString();
                EXPECT_EQ(st.find<QPlainTextEdit>("memStatement")->toPlainText(), "SECOND WORDS");
                st.click("btnSaveExit");
            });
            h.click("btnStatement");
            statement.verify();
            h.click("btnCancel");
        });
        rv->fraTvxInmRecView1->btnViewEvent->click();
        driver.verify();
    });
}

// Removing persons: another person goes with his copy after the question; the owning inmate is
// refused on another member's booking and takes the whole event on his own.
TEST_P(EventsTest, RemovingPersons) {
    ASSERT_NO_FATAL_FAILURE(holdB1());
    TdtmTarvex *t = dtmTarvex;
    addEvent("B1", "MB1", "EVN0001", 1, "E1");
    addEvent("B2", "MB2", "EVN0001", 1, "E2", "E1");
    addPerson("E1", "I", "MB1", "B1", "B1", 1, "P1");
    addPerson("E1", "I", "MB2", "B2", "B1", 1, "P2");
    // DeleteIncPerson takes the person from the current row of qryEvnPer, so these tests open it
    // for E1 and locate the person before each call.
    t->xsTvxEVNNO = QStringLiteral("EVN0001");
    ReopenWithParam(t->qryEvnPer, QStringLiteral("EVNT_UNIQUEKEY"), QStringLiteral("E1"));
    // The owning inmate, seen from B2's copy: refused.
    ASSERT_TRUE(t->qryEvnPer->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("P1")));
    // The event is now seen from MB2's side, while P1 is the inmate who owns it. That mismatch is
    // what brings the refusal; with MB1 below, the same row is accepted.
    t->xsTvxMNINO = QStringLiteral("MB2");
    {
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Warning,
                     QStringLiteral("You are trying to delete the original inmate from another members event record. "
                                    "Please delete this event record from the original members record."));
        EXPECT_FALSE(t->DeleteIncPerson());
        boxes.verify();
    }
    // Back on the owner's own booking, where both removals are allowed.
    t->xsTvxMNINO = QStringLiteral("MB1");
    ASSERT_TRUE(t->qryEvnPer->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("P2")));
    {
        ui::ScriptedResponder boxes;
        boxes.expect(QStringLiteral("Delete person: [LAST, FIRST ]  from Event#: [EVN0001] ?"), ui::Yes);
        EXPECT_TRUE(t->DeleteIncPerson());
        boxes.verify();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVENT WHERE UNIQUEKEY = 'E2'")), 0) << "his copy";
    ASSERT_TRUE(t->qryEvnPer->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("P1")));
    {
        // P1 is the owner, so after the Yes the event goes with him, and no events or persons are
        // left.
        ui::ScriptedResponder boxes;
        boxes.expectContaining(QStringLiteral("Deleting this inmate will cause this event and incident to be deleted."),
                               ui::Yes);
        EXPECT_TRUE(t->DeleteIncPerson());
        boxes.verify();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVENT")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVNPER")), 0);
}

// The narrative handed to an incident report: ten labelled parts, the treatment place by its
// order of precedence.
TEST(EventNarrative, TreatmentPlaceAndLabels) {
    // Together the cases fix the order of precedence: JAILHOSPITAL before EMS, EMS before
    // HOSPITAL_ER, and HOSPITAL_ER before MEDICALCLINIC, with "N/A" when none is set. The test
    // needs no database, which is why it is a plain TEST outside the fixture.
    const struct {
        QList<const char *> on;
        const char *place;
    } cases[] = {{{}, "N/A"},
                 {{"EMS", "HOSPITAL_ER"}, "E.M.S."},
                 {{"EMS", "JAILHOSPITAL", "MEDICALCLINIC"}, "JAIL HOSPITAL"},
                 {{"HOSPITAL_ER", "MEDICALCLINIC"}, "HOSPITAL_ER"},
                 {{"MEDICALCLINIC"}, "MEDICAL CLINIC"}};
    for (const auto &c : cases) {
        // The function asks for each value by column name, so a lambda can stand in for the event
        // record. A column that is not set returns an empty QVariant, and its label is then
        // printed with nothing after it, as part 0 shows.
        const QString text = EventIncidentNarrative([&](const QString &column) -> QVariant {
            for (const char *f : c.on)
                if (column == QLatin1String(f)) return true;
            if (column == QLatin1String("COMMENTS")) return QStringLiteral("SEE LOG");
            return QVariant();
        });
        // A blank line separates the parts. All ten are present even when empty, so a part keeps
        // its position: treatment place at 4, comments at 9.
        const QStringList parts = text.split(QStringLiteral("\r\n\r\n"));
        ASSERT_EQ(parts.size(), 10);
        EXPECT_EQ(parts[0], "INJURIES SUFFERED BY STAFF: ");
        EXPECT_EQ(parts[4], QStringLiteral("WHERE WAS TREATMENT RECEIVED?: ") + QLatin1String(c.place));
        EXPECT_EQ(parts[9], "EVENT COMMENTS: SEE LOG");
    }
}

// Warnings are numbered per event, from TCK001 for each; the count follows what is stored.
TEST_P(EventsTest, WarningsAreNumberedPerEvent) {
    ASSERT_NO_FATAL_FAILURE(holdB1());
    addEvent("B1", "MB1", "EVN0001", 1, "E1");
    addEvent("B1", "MB1", "EVN0002", 2, "E2");
    TdtmTarvex *t = dtmTarvex;
    ReopenKeepPosition(t->qryEvent);
    EXPECT_EQ(t->GetAmountOfTickets(QStringLiteral("B1"), QStringLiteral("EVN0001")), 0);
    // Two warnings for E1 and one for E2 have to give TCK001, TCK002 and again TCK001. A count
    // across the whole booking would give TCK003 for the last.
    for (const char *eventKey : {"E1", "E1", "E2"}) {
        ASSERT_TRUE(t->qryEvent->locate(QStringLiteral("UNIQUEKEY"), QLatin1String(eventKey)));
        // The ticket list is closed first so that rows read for the previous event are not carried
        // into the next one. AddTicketRec only prepares the row; it is stored by the post below.
        t->qryTvxTickets->close();
        ASSERT_TRUE(t->AddTicketRec());
        t->qryTvxTickets->post();
    }
    const auto rows =
        jail->rows(QStringLiteral("SELECT EVENTNO, TICKETNO, LNAME, FACICODE FROM TVXTICKET ORDER BY EVENTNO, TICKETNO"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][1].toString(), "TCK001");
    EXPECT_EQ(rows[1][1].toString(), "TCK002");
    EXPECT_EQ(rows[2][0].toString(), "EVN0002");
    EXPECT_EQ(rows[2][1].toString(), "TCK001");
    EXPECT_EQ(rows[0][2].toString(), "ADAMS");
    EXPECT_EQ(rows[0][3].toString(), "MAIN");
    // The result is 2 and not 3, so only this event's warnings are counted and not all of the
    // booking's.
    EXPECT_EQ(t->GetAmountOfTickets(QStringLiteral("B1"), QStringLiteral("EVN0001")), 2);
    // This booking has no reclassification, and the answer is then an empty text.
    EXPECT_EQ(t->GetLastReclassDate(QStringLiteral("B1")), "");
}

// The event report: one group per event in number order, the use-of-force details only where
// force was used, "No comments available." for missing texts, the witness line as the site says.
TEST_P(EventsTest, EventReportPrintsEachEventAndTheUseOfForceDetails) {
    ASSERT_NO_FATAL_FAILURE(holdB1());
    // The second event is stored before the first, so that printing in number order cannot come
    // out right by chance. It alone has comments and use of force, which lets the checks below
    // tell the two groups apart.
    addEvent("B1", "MB1", "EVN0002", 2, "E2", nullptr, "SECOND", 1);
    addEvent("B1", "MB1", "EVN0001", 1, "E1", nullptr, nullptr, 0);
    // Where it happened, who was involved and what each said; a juvenile's name and statement stay
    // out for a user without the juvenile right.
    addPerson("E1", "I", "MB1", "B1", "B1", 1, "P1");
    // The four persons differ in what may be printed. P1 and the officer are shown; MB2 is a
    // juvenile by his booking's flag and MV1 by his date of birth, so both are kept out.
    addPerson("E1", "O", "P77", nullptr, "B1", 1, "P2");
    addPerson("E1", "I", "MB2", "B2", "B1", 1, "P3");
    jail->execute(QStringLiteral("UPDATE TVXEVNPER SET LNAME = 'GUARD', STATEMENT = 'I SEPARATED THEM' WHERE "
                                 "UNIQUEKEY = 'P2'"));
    jail->execute(QStringLiteral("UPDATE TVXEVNPER SET LNAME = 'YOUNG', STATEMENT = 'HE STARTED IT' WHERE "
                                 "UNIQUEKEY = 'P3'"));
    jail->execute(QStringLiteral("UPDATE TARVEX SET JUVENILE = 1 WHERE BOOKNO = 'B2'"));
    // A visitor has no booking: the name index's date of birth makes him a juvenile.
    addPerson("E1", "V", "MV1", nullptr, "B1", 1, "P4");
    jail->execute(QStringLiteral("UPDATE TVXEVNPER SET LNAME = 'KIDD', STATEMENT = 'I SAW IT ALL' WHERE "
                                 "UNIQUEKEY = 'P4'"));
    addNamedPerson("MV1", "KIDD", QDate::currentDate().addYears(-15));
    TdtmTarvex *t = dtmTarvex;
    // The level is set both on the running data module and in the stored rights, so that the two
    // agree whichever one is read.
    t->xsTvxViewJuvenileInfoAccessLevel = QStringLiteral("XX");
    setRight("ALL_APPS", "VIEWJUV", "XX");
    ReopenKeepPosition(t->qryEvent);
    // The place chosen in the frame and saved, as "&Print Event" then finds the event.
    ASSERT_TRUE(t->qryEvent->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("E1")));
    t->qryEvent->edit();
    t->qryEvent->fieldByName(QStringLiteral("FK_CFGMOVE"))->setValue(QStringLiteral("LOC1"));
    t->qryEvent->post();
    std::vector<report::Document> docs;
    // The handler collects the finished documents instead of opening a preview window. It refers
    // to the local `docs`, so the previous handler is put back right after printing, before `docs`
    // goes out of scope.
    const auto previous = report::setPreviewHandler(
        [&docs](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
    // A new report module is made for each print, so nothing is carried over from the first
    // document when the witness setting is changed in between.
    auto print = [&] {
        TdtmTvxInmateDetailsEventReport m;
        m.xsTvxUserName = t->xsTvxUserName;
        m.PrintEventFromFrame();
    };
    print();
    t->SetShowWitnessSignatures(false);
    print();
    report::setPreviewHandler(previous);
    ASSERT_EQ(docs.size(), 2u);
    const QString text = report::textListing(docs[0]);
    // These two positions bound the first event's group: a text found between them belongs to
    // EVN0001, and one after `second` to EVN0002. The checks on location, officer and use of force
    // all rest on this.
    const int first = text.indexOf(QStringLiteral("EVN0001")), second = text.indexOf(QStringLiteral("EVN0002"));
    ASSERT_GE(first, 0);
    EXPECT_GT(second, first) << "event-number order";
    EXPECT_EQ(text.count(QStringLiteral("Use Of Force Details")), 1);
    EXPECT_GT(text.indexOf(QStringLiteral("Use Of Force Details")), second);
    EXPECT_TRUE(text.contains(QStringLiteral("No comments available."))) << "the first event has no comments";
    EXPECT_TRUE(text.contains(QStringLiteral("SECOND")));
    EXPECT_TRUE(text.contains(QStringLiteral("Incident Report")));
    EXPECT_TRUE(text.contains(QStringLiteral("Witness Signature")));
    EXPECT_FALSE(report::textListing(docs[1]).contains(QStringLiteral("Witness Signature")));
    const int place = text.indexOf(QStringLiteral("Day room")),
              officer = text.indexOf(QStringLiteral("GUARD, FIRST"));
    EXPECT_GT(place, first);
    EXPECT_LT(place, second) << "the first event's location";
    EXPECT_GT(officer, first);
    EXPECT_LT(officer, second) << "the first event's persons";
    EXPECT_GT(text.indexOf(QStringLiteral("I SEPARATED THEM")), officer);
    EXPECT_TRUE(text.contains(QStringLiteral("LAST, FIRST"))) << "the inmate's own row";
    // Names, statements and numbers are all looked for, since any one of them would tell who the
    // juvenile is. The notice checked below is what the reader gets instead.
    for (const char *secret : {"YOUNG", "HE STARTED IT", "MB2", "KIDD", "I SAW IT ALL", "MV1"})
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret;
    EXPECT_TRUE(text.contains(QStringLiteral("NO ACCESS TO VIEW JUVENILE RECORDS")));
    // One row for each of the two prints; the event report is logged under the incidents' note and
    // table.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Inmate Reports, Incidents' AND "
                                   "EVENT_TABLE = 'TVXINCIDE'")),
              2);
}

// Signed from a current booking, the event report carries the witness's, inmate's and officer's
// signatures over their lines, and a minor infraction warning the inmate's and the officer's.
TEST_P(EventsTest, SignedEventReportsAndWarningsPrintTheirSignatures) {
    ASSERT_NO_FATAL_FAILURE(holdB1());
    addEvent("B1", "MB1", "EVN0001", 1, "E1");
    TdtmTarvex *t = dtmTarvex;
    // The booking's data source is named explicitly, because signing depends on which list of
    // bookings is in use, and this one is that of the current bookings.
    t->xsJailDataSourceInUse = t->dtsTarvex;
    ReopenKeepPosition(t->qryEvent);
    ASSERT_TRUE(t->qryEvent->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("E1")));
    // The minor warning printed later needs a stored ticket, so one is added to the event first.
    t->qryTvxTickets->close();
    ASSERT_TRUE(t->AddTicketRec());
    t->qryTvxTickets->post();
    auto cfg = site->open(QStringLiteral("CFG"));
    // These two objects set up which roles sign which printout: three for the event report, two
    // for the warning. The counts passed to `sign` below are the same 3 and 2.
    SignedPrintouts event(*cfg, QStringLiteral("5"),
                          {{QStringLiteral("Witness"), 4}, {QStringLiteral("Inmate"), 1}, {QStringLiteral("Officer"), 2}});
    SignedPrintouts warning(*cfg, QStringLiteral("14"), {{QStringLiteral("Inmate"), 1}, {QStringLiteral("Officer"), 2}});
    // Printing opens the signature window, so the driver has to be ready before print() runs. The
    // responder is shared with SignAndSave, which adds the boxes it expects while signing; the
    // names of the signatures found are handed back to be compared.
    auto sign = [](int expectedBoxes, const std::function<void()> &print) {
        ui::ModalDriver driver;
        ui::ScriptedResponder boxes;
        QStringList signatures;
        driver.then("frmSignatureReporting", [&](ui::ModalWindow &s) {
            SignedPrintouts::SignAndSave(s, boxes, expectedBoxes, &signatures);
        });
        print();
        driver.verify();
        boxes.verify();
        return signatures;
    };
    EXPECT_EQ(sign(3,
                   [t] {
                       TdtmTvxInmateDetailsEventReport m;
                       m.xsTvxUserName = t->xsTvxUserName;
                       m.PrintEventFromFrame();
                   }),
              (QStringList{"imgInmateSignature", "imgOfficerSignature", "imgWitnessSignature"}));
    EXPECT_EQ(sign(2, [] { PrintMinorWarning(false); }), (QStringList{"imgInmateSignature", "imgOfficerSignature"}));
    // One signed document is stored on the booking for each of the two prints.
    EXPECT_EQ(SignedPrintouts::Stored(*jail, "B1").size(), 2);
}

// Each TEST_P above runs once for every database backend listed, so the SQL in the tests and in
// the fixture has to be understood by all of them. EventNarrative is not part of this and runs
// once.
INSTANTIATE_TEST_SUITE_P(Backends, EventsTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);

} // namespace
