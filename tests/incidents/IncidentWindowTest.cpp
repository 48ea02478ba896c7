// The incident window and its dialogs as an officer drives them: rights, signers, the range of
// occurrence, the approval cycle, narratives, statements and the persons chooser.
#include "IncidentFixture.h"
#include "InjectedFailure.h"
#include "LocalZone.h"
#include "NameIndexRows.h"
#include "incidents/IncidentRules.h"
#include "incidents/frmTvxIncident.h"
#include "platform/db/Formats.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/LookupCombo.h"
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QWidget>

using namespace inctest;

// Checks the incident rules first as plain functions with fixed inputs, then drives the incident
// window and its dialogs against a jail database. A window test seeds rows through jail, calls
// start(), and hands run() a step that works the open window, while a ScriptedResponder holds the
// message boxes expected and the answers to give. What was stored and audited is then read back
// with count(), scalar() or auditRows(). The window and the tests share dtmTvxIncident, so a step
// can set a field or change the access level there while the window is open. Rights and seed rows
// go in before the window opens, because the window is expected to show them from the start.
TEST(IncidentActions, RightsTable) {
    // The rows vary one thing at a time. With no persons, delete, statement and MNI record go
    // while edit and add stay. An approved report keeps only statement and approve, even for "FA".
    // In the fourth row an "LA" user whose approve level is "FA" may still approve, so the two
    // levels are judged apart from each other.
    struct Case {
        const char *level, *approveLevel;
        bool approved, persons;
        TIncidentActions want;
    } cases[] = {
        // edit, add person, delete person, statement, MNI record, approve
        {"FA", "FA", false, true, {true, true, true, true, true, true}},
        {"FA", "XX", false, false, {true, true, false, false, false, false}},
        {"FA", "FA", true, true, {false, false, false, true, false, true}},
        {"LA", "FA", false, true, {false, false, false, true, false, true}},
        {"XX", "XX", true, false, {false, false, false, false, false, false}},
    };
    for (const Case &c : cases) {
        const TIncidentActions a =
            IncidentActions(QLatin1String(c.level), QLatin1String(c.approveLevel), c.approved, c.persons);
        // Flattens the six flags into one list, in the order of the table's heading, so that a
        // single comparison covers them and a failure prints both sets of flags.
        const auto row = [](const TIncidentActions &x) {
            return QList<bool>{x.Edit, x.AddPerson, x.DeletePerson, x.Statement, x.MniRecord, x.Approve};
        };
        EXPECT_EQ(row(a), row(c.want))
            << c.level << " " << c.approveLevel << " " << c.approved << " " << c.persons;
    }
}

TEST(IncidentOccurrence, FutureStartOrEndOnly) {
    // The present is passed in as an argument, so the one-minute cases below hold whatever the
    // real clock says.
    const QDateTime now(QDate(2026, 5, 10), QTime(12, 0));
    const QDateTime day(QDate(2026, 5, 10), QTime(0, 0)), noTime;
    // A time of day is held on 30 December 1899, the zero day of OLE dates; the day itself comes
    // in a separate value. The rule has to join the two before it compares them with now.
    auto time = [](int h, int m) { return QDateTime(QDate(1899, 12, 30), QTime(h, m)); };
    // Now is 12:00. An end at 12:00 exactly is not in the future, one at 12:01 is. The third row
    // is future by its start alone, with no end given. The last has a start date without a time,
    // which must not count as future on the present day.
    struct Case {
        QDateTime fromDate, fromTime, toDate, toTime;
        bool future;
    } cases[] = {
        {day, time(11, 0), day, time(12, 0), false},
        {day, time(11, 0), day, time(12, 1), true},         // the end one minute ahead
        {day.addDays(1), time(0, 0), noTime, noTime, true}, // the start tomorrow
        {noTime, noTime, noTime, noTime, false},            // empty dates are never in the future
        {day, noTime, day.addDays(-1), time(23, 59), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IncidentOccurrenceInFuture(c.fromDate, c.fromTime, c.toDate, c.toTime, now), c.future)
            << c.fromDate.toString().toStdString() << " " << c.toTime.toString().toStdString();
}

// In the hour the clock repeats (11/01/2026 01:00-02:00, CDT then CST), a time of it is the
// moment that has come latest: at 01:30 CDT an end at 01:00 is half an hour ago, not in the future.
// The ranges begin in winter, as the clock was read just before.
TEST(IncidentOccurrence, ATimeOfTheRepeatedHourIsTheOneThatHasCome) {
    // Local times are worked out in the zone set here, so the repeated hour exists whatever zone
    // the machine running the test is in.
    tvxtest::LocalZone zone("America/Chicago");
    const QDateTime winter(QDate(2026, 1, 15), QTime(0, 0)), day(QDate(2026, 11, 1), QTime(0, 0));
    auto time = [](int h, int m) { return QDateTime(QDate(1899, 12, 30), QTime(h, m)); };
    // 06:30 UTC is 01:30 CDT, and an hour later, 07:30 UTC, is 01:30 CST. Building both from UTC
    // tells them apart; a local 01:30 on this day would name either one.
    const QDateTime firstPass = QDateTime(QDate(2026, 11, 1), QTime(6, 30), Qt::UTC).toLocalTime();
    const QDateTime secondPass = firstPass.addSecs(3600);
    // At the first 01:30, 01:31 has not come in either pass and is future. At the second 01:30,
    // 01:45 CST is still 15 minutes ahead, but 01:45 CDT passed 45 minutes ago, so it is not.
    // 02:00 comes only once, at 08:00 UTC, half an hour after the second 01:30.
    const struct {
        QDateTime now, toTime;
        bool future;
    } cases[] = {
        {firstPass, time(1, 0), false}, {firstPass, time(1, 30), false},
        {firstPass, time(1, 31), true}, {secondPass, time(1, 45), false}, // the first pass's 01:45
        {secondPass, time(2, 0), true},
    };
    // The start is fixed in January, so only the end can make a case future. Now is printed in UTC
    // because both passes read 01:30 in local time.
    for (const auto &c : cases)
        EXPECT_EQ(IncidentOccurrenceInFuture(winter, time(0, 30), day, c.toTime, c.now), c.future)
            << c.now.toUTC().toString(Qt::ISODate).toStdString() << " " << c.toTime.toString().toStdString();
}

TEST(IncidentNarratives, WhoMayChangeOne) {
    // The two names match without regard to case, and the author needs no rights: "XX" is enough
    // for one's own narrative. For somebody else's, "LA" is refused and "FA" is accepted.
    EXPECT_TRUE(MayChangeNarrative(QStringLiteral("jdoe"), QStringLiteral("JDOE"), QStringLiteral("XX")));
    EXPECT_FALSE(MayChangeNarrative(QStringLiteral("OTHER"), QStringLiteral("JDOE"), QStringLiteral("LA")));
    EXPECT_TRUE(MayChangeNarrative(QStringLiteral("OTHER"), QStringLiteral("JDOE"), QStringLiteral("FA")));
}

// Adds to the incident fixture the helpers the window tests share: opening the window with a step
// on it, seeding narratives, turning to a tab and triggering an action.
class IncidentWindowTest : public IncidentFixture {
protected:
    // Runs the window with `step` on it.
    void run(const std::function<void(ui::ModalWindow &)> &step) {
        // The step is registered before the window opens, because ViewIncidentReport() is modal
        // and returns only once the window has closed. So a step has to end with the window
        // closing: by actExit, by an approval, or by an Escape that is accepted. verify() comes
        // last, when the window is gone.
        ui::ModalDriver driver;
        driver.then("frmTvxIncident", step);
        ViewIncidentReport();
        driver.verify();
    }
    // Adds a narrative to incident JIN1. The key has two uses: it is the row's uniquekey, and its
    // number is the seconds added to 08:00 for the date and time of adding. "2" is thus one second
    // later than "1". Keys have to be numeric, since any other text counts as 0 seconds.
    void narrative(const char *key, const char *author, bool finished) {
        jail->execute(
            QStringLiteral("INSERT INTO TVXINC_NAR (incidentno, type, reptaker, officername, finished, "
                           "adddate, addtime, uniquekey) VALUES ('JIN1', 'I', :A, 'JOHN Q DOE', :F, :D, :D, "
                           ":K)"),
            {{QStringLiteral("A"), QLatin1String(author)},
             {QStringLiteral("F"), finished ? 1 : 0},
             {QStringLiteral("D"),
              QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(QByteArray(key).toInt())},
             {QStringLiteral("K"), QLatin1String(key)}});
    }
    // The tab an officer turns to.
    static void page(ui::ModalWindow &w, const char *tab) {
        // The pages of a tab widget that are not current are hidden, so a step turns to the page
        // before it clicks a button there.
        w.find<QTabWidget>("pgcIncident")->setCurrentWidget(w.find<QWidget>(QLatin1String(tab)));
    }
    // Triggers an action only if it is enabled, so that a step cannot go a way closed to the
    // officer. The assertion returns from this helper alone: after a failure the calling step
    // carries on, and can still close the window.
    static void trigger(ui::ModalWindow &w, const char *action) {
        QAction *a = w.find<QAction>(QLatin1String(action));
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
    }
};

// Opens the same incident three times with a different level or approval. Only "FA" on an
// unapproved report may edit, and even then the fields stay locked until Edit is triggered.
TEST_P(IncidentWindowTest, ReadOnlyUntilEditAndOnlyForFullRights) {
    struct Case {
        const char *level;
        bool approved, canEdit;
    } cases[] = {{"FA", false, true}, {"LA", false, false}, {"FA", true, false}};
    for (const Case &c : cases) {
        // Changed before OpenIncident() below, so that the record is read with the approval this
        // round needs.
        jail->execute(QStringLiteral("UPDATE TVXINCIDE SET COMPLETED = :C"),
                      {{QStringLiteral("C"), c.approved ? 1 : 0}});
        // Started in the first round only. Later rounds keep the same startup, set the level
        // directly and open the incident again.
        if (!startup) start();
        dtmTvxIncident->xsJIAccessLevel = QLatin1String(c.level);
        dtmTvxIncident->OpenIncident(QStringLiteral("JIN1"));
        run([&](ui::ModalWindow &w) {
            EXPECT_EQ(w.find<QLabel>("lblStatus")->text(), c.approved ? "APPROVED" : "UNAPPROVED");
            // Expected in all three rounds, full rights included: the window opens read-only, and
            // the general panel and the narrative button wait for Edit.
            EXPECT_FALSE(w.find<QWidget>("pnlGeneral")->isEnabled());
            EXPECT_FALSE(w.find<QPushButton>("btnAddNarrative")->isEnabled());
            EXPECT_EQ(w.find<QAction>("actEdit")->isEnabled(), c.canEdit) << c.level;
            // Unlike the narrative button, adding and deleting persons do not wait for Edit; they
            // follow the right to edit alone.
            EXPECT_EQ(w.find<QPushButton>("btnAddPerson")->isEnabled(), c.canEdit);
            EXPECT_EQ(w.find<QPushButton>("btnDeletePerson")->isEnabled(), c.canEdit);
            EXPECT_TRUE(w.find<QPushButton>("btnStatement")->isEnabled()) << "a statement can always be read";
            if (c.canEdit) {
                trigger(w, "actEdit");
                EXPECT_TRUE(w.find<QWidget>("pnlGeneral")->isEnabled());
                EXPECT_TRUE(w.find<QPushButton>("btnAddNarrative")->isEnabled());
                EXPECT_TRUE(w.find<QPushButton>("btnAddCharge")->isEnabled());
            }
            EXPECT_TRUE(w.title().contains(QStringLiteral("Book No # [B1 ]"))) << w.title().toStdString();
            w.find<QAction>("actExit")->trigger();
        });
    }
}

TEST_P(IncidentWindowTest, EmptySignerLabelHidesItsRow) {
    // The settings file goes beside the site's own ini file, and before start(), so that the
    // window finds the labels when it opens.
    QFile ini(QFileInfo(site->iniPath()).absolutePath() + QStringLiteral("/JailConfig.Ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[REPORTS]\r\nSupervisorSignatureLabel=\r\nLieutenantSignatureLabel=Watch Lieutenant\r\n");
    ini.close();
    start();
    run([](ui::ModalWindow &w) {
        // isVisibleTo() asks whether a widget would show along with the window, so it finds one
        // that was hidden itself or through a parent. The label, the number's label, the combo and
        // the number must go together; one left behind would make half a row.
        for (const char *name :
             {"lblSupervisor", "lblSupervisorPerNo", "cboSupervisor", "edtSupervisorPerNo"})
            EXPECT_FALSE(w.find<QWidget>(QLatin1String(name))->isVisibleTo(w.widget())) << name;
        // The lieutenant's row is the counter-example: a label with text keeps its row and becomes
        // its caption. The reporting officer has no entry in the file written above.
        EXPECT_TRUE(w.find<QWidget>("cboLieutenant")->isVisibleTo(w.widget()));
        EXPECT_EQ(w.find<QLabel>("lblLieutenant")->text(), "Watch Lieutenant");
        EXPECT_EQ(w.find<QLabel>("lblReportingOfficer")->text(), "Not Applicable");
        w.find<QAction>("actExit")->trigger();
    });
}

TEST_P(IncidentWindowTest, FutureOccurrenceKeepsTheWindowOpenUntilCorrected) {
    start();
    ui::ScriptedResponder r;
    // One box is expected although exit is triggered twice: the first is refused with this
    // message, the second has to pass without one.
    r.expect(QStringLiteral(
        "You have entered at least one future date/time for the Range of Occurrence.  Incident "
        "dates cannot be in the future!"));
    run([&](ui::ModalWindow &w) {
        trigger(w, "actEdit");
        db::DataSet *i = dtmTvxIncident->tblIncide;
        // A day ahead: a time of the coming hour may name a moment that has come (where the clock
        // goes back an hour).
        const QDateTime soon = QDateTime::currentDateTime().addDays(1);
        // The values are set on the dataset and not typed, so this test is about the check on
        // leaving, not about the entry fields.
        i->edit();
        // Date and time are separate fields: the date goes in at midnight, the time on 30 December
        // 1899. Only together do they name the moment 24 hours ahead.
        i->fieldByName(QStringLiteral("INCDATE2"))->setValue(QDateTime(soon.date(), QTime(0, 0)));
        i->fieldByName(QStringLiteral("INCTIMETO"))->setValue(QDateTime(QDate(1899, 12, 30), soon.time()));
        i->fieldByName(QStringLiteral("SHORTDESC"))->setValue(QStringLiteral("FIGHT"));
        // With a change pending, the exit action says that it saves. In Qt texts "&&" stands for a
        // plain ampersand, and the single "&" marks the shortcut letter.
        EXPECT_EQ(w.find<QAction>("actExit")->text(), "Save && E&xit");
        w.find<QAction>("actExit")->trigger();
        // The refusal must neither close the window nor end the edit, or the officer would lose
        // what was entered, the short description included.
        EXPECT_TRUE(w.widget()->isVisible());
        EXPECT_TRUE(i->isEditing());
        // Only the date is corrected. The time of day stays as it was set and is harmless on a
        // past date.
        i->fieldByName(QStringLiteral("INCDATE2"))->setValue(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        w.find<QAction>("actExit")->trigger();
    });
    r.verify();
    // The description was entered before the refused exit, so finding it stored shows that the
    // whole edit survived until the second one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCIDE WHERE SHORTDESC = 'FIGHT'")), 1);
}

// Escape over a date being typed into the range of occurrence, before anything else was changed:
// one typed in part is refused with why and the window stays; a whole one is stored as the window
// closes.
TEST_P(IncidentWindowTest, EscapeTakesTheDateBeingTyped) {
    start();
    ui::ScriptedResponder r;
    // The expected text is asked of the function that reads date entries, so the test follows its
    // wording for the partial entry "12/1" and does not repeat it.
    r.expect(ui::BoxIcon::Warning,
             db::readDateTimeEntry(QStringLiteral("12/1"), QStringLiteral("ddddd")).refusal);
    // Noted in the step and checked after the window has closed. Without it, a window that closed
    // at the first Escape would be harder to tell from one that stayed.
    bool stayed = false;
    run([&](ui::ModalWindow &w) {
        trigger(w, "actEdit");
        auto *to = w.find<ui::DateTimeEdit>("edtINCDATE2");
        to->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(to, QStringLiteral("12/1"));
        w.key(Qt::Key_Escape);
        stayed = w.widget()->isVisible();
        // The refused entry must not leave a half-read date behind as the field's value.
        EXPECT_TRUE(to->isNull());
        // Selects what the field still shows, so that the whole date replaces it and is not typed
        // on to the end of "12/1".
        QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(to, QStringLiteral("01/02/2020"));
        // This Escape is accepted and closes the window, so the step needs no exit action.
        w.key(Qt::Key_Escape);
    });
    r.verify();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT INCDATE2 FROM TVXINCIDE WHERE INCIDENTNO = 'JIN1'"))
                  .toDateTime()
                  .date(),
              QDate(2020, 1, 2));
}

// Four rounds on one incident: refused for want of rights, refused for an unfinished narrative,
// declined at the confirmation, and approved. The approving round has to be last, because the
// approval stays in the database.
TEST_P(IncidentWindowTest, ApprovalNeedsRightsAndFinishedNarratives) {
    struct Case {
        const char *level;
        bool unfinished;
        int answer; // to the confirmation
        QString refusal;
        bool approved;
    } cases[] = {
        {"LA", false, 0, QStringLiteral("You do not have rights to approve reports."), false},
        {"FA", true, 0,
         QStringLiteral("All narratives must be marked finished before the report can be approved."), false},
        {"FA", false, ui::No, QString(), false},
        {"FA", false, ui::Yes, QString(), true},
    };
    narrative("1", "JDOE", true);
    start();
    for (const Case &c : cases) {
        // Narrative 1 is finished and stays throughout. Only narrative 2 is removed and put back,
        // so that each round starts with exactly the narratives it names.
        jail->execute(QStringLiteral("DELETE FROM TVXINC_NAR WHERE uniquekey = '2'"));
        if (c.unfinished) narrative("2", "OTHER", false);
        dtmTvxIncident->xsJIAccessLevel = QLatin1String(c.level);
        // The narratives and the level have changed since the last round, so the incident is
        // opened again.
        dtmTvxIncident->OpenIncident(QStringLiteral("JIN1"));
        ui::ScriptedResponder r;
        // A refused round expects the refusal and no confirmation, so rights and narratives have
        // to be checked before the question is put.
        if (!c.refusal.isEmpty())
            r.expect(c.refusal);
        else
            r.expectContaining(
                QStringLiteral("This option will mark the report Approved and close the report window."),
                c.answer);
        run([&](ui::ModalWindow &w) {
            // trigger() insists that the action is enabled, for "LA" as well: missing rights are
            // told by a message here, not by a greyed action. Only the answer Yes closes the
            // window, so the other rounds leave by the exit action.
            trigger(w, "actMarkApproved");
            if (!c.approved) {
                EXPECT_EQ(w.find<QLabel>("lblStatus")->text(), "UNAPPROVED");
                w.find<QAction>("actExit")->trigger();
            }
        });
        r.verify();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCIDE WHERE COMPLETED = 1")),
                  c.approved ? 1 : 0)
            << c.level << c.unfinished << c.answer;
    }
    // The approver's own number has to be stored with the approval, not just the completed mark.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCIDE WHERE APPROVEDBYPERNO = :P"),
                    {{QStringLiteral("P"), tvxtest::kPerNo}}),
              1);
}

TEST_P(IncidentWindowTest, NewNarrativesAreInitialThenSupplementAndNeedTypeAndOfficer) {
    start();
    ui::ScriptedResponder r;
    // The first attempt to leave the editor brings up this refusal; the second, with an officer
    // given, must bring up none.
    r.expect(QStringLiteral("Officer Name cannot be blank."));
    run([&](ui::ModalWindow &w) {
        trigger(w, "actEdit");
        // The editor is modal over the incident window, so it gets its own driver, set up before
        // the button that opens it is clicked.
        ui::ModalDriver editor;
        editor.then("frmTvxIncNarrative", [&](ui::ModalWindow &n) {
            EXPECT_EQ(n.find<QComboBox>("cboType")->currentText(), "INITIAL");
            n.find<QPlainTextEdit>("memNarrative")->setPlainText(QStringLiteral("He swung first."));
            // Escape with no officer: nothing is stored and the editor stays.
            n.key(Qt::Key_Escape);
            EXPECT_TRUE(n.widget()->isVisible());
            // The refused Escape must not have written a row already, or a narrative without an
            // officer would be left in the table.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINC_NAR")), 0);
            // Supplies the missing officer through the dataset the editor works on. The combo's
            // own path is taken in the finish mark test.
            dtmTvxIncident->qryIncNar->fieldByName(QStringLiteral("officername"))
                ->setValue(QStringLiteral("JOHN Q DOE"));
            n.click("btnClose");
        });
        page(w, "tabNarrative");
        w.click("btnAddNarrative");
        editor.verify();
        EXPECT_EQ(
            count(QStringLiteral("SELECT COUNT(*) FROM TVXINC_NAR WHERE type = 'I' AND finished = 0 AND "
                                 "narrative = 'He swung first.'")),
            1);
        // With an initial narrative stored, the next one offered is a supplement, type "S".
        EXPECT_EQ(dtmTvxIncident->NextNarrativeType(), QStringLiteral("S"));
        w.find<QAction>("actExit")->trigger();
    });
    r.verify();
}

// A narrative is marked finished without editing it first; the narrative tab says whether every
// narrative is finished; the reporting officer chosen is the one stored, with his number.
TEST_P(IncidentWindowTest, NarrativeFinishMarkStatusAndOfficer) {
    narrative("1", "JDOE", false);
    // The employee goes in before start(), so that he is there when the editor's officer list is
    // filled. His number, 0700, is what the stored narrative has to carry in the end.
    site->open(QStringLiteral("EMPMAST"))
        ->execute(
            QStringLiteral("INSERT INTO EMPMAST (PERNO, LNAME, FNAME, NAME, HIDE, ISAPPARATUS, UNIQUEKEY) "
                           "VALUES ('0700', 'ROSS', 'KIM', 'ROSS, KIM', 0, 0, 'EMPNARRATIVE0000000001')"));
    start();
    ui::ScriptedResponder r;
    r.expect(QStringLiteral("This narrative is marked Unfinished.\nMark this narrative Finished?"), ui::Yes);
    run([&](ui::ModalWindow &w) {
        page(w, "tabNarrative");
        auto *status = w.find<QLabel>("lblNarrativeStatus");
        EXPECT_EQ(status->text(), "Not Finished");
        {
            // Each editor driver has a block of its own, so the first is finished and gone before
            // the second is set up for the same window name.
            ui::ModalDriver editor;
            editor.then("frmTvxIncNarrative", [&](ui::ModalWindow &n) {
                // Done without Edit on the incident window, which is only triggered further down.
                // The tab's status must turn to "All Finished" as soon as the editor closes.
                trigger(n, "actMarkFinished");
                n.click("btnClose");
            });
            w.click("btnViewNarrative");
            editor.verify();
        }
        EXPECT_EQ(status->text(), "All Finished");
        trigger(w, "actEdit");
        {
            ui::ModalDriver editor;
            editor.then("frmTvxIncNarrative", [&](ui::ModalWindow &n) {
                auto *officer = n.find<ui::LookupCombo>("cboOfficer");
                officer->setCurrentIndex(officer->findText(QStringLiteral("ROSS, KIM")));
                // QComboBox sends activated() only for a choice made by the user, not for
                // setCurrentIndex(), so the test sends it itself. Without it, code that waits for
                // that signal would not learn of the new officer.
                emit officer->activated(officer->currentIndex());
                n.click("btnClose");
            });
            w.click("btnAddNarrative");
            editor.verify();
        }
        // The narrative just added is unfinished, and one such is enough to turn the status back.
        EXPECT_EQ(status->text(), "Not Finished");
        w.find<QAction>("actExit")->trigger();
    });
    r.verify();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINC_NAR WHERE uniquekey = '1' AND finished = 1")),
              1);
    // Name and number have to be stored together: "ROSS, KIM" is the text picked, and 0700 comes
    // from his employee row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINC_NAR WHERE officername = 'ROSS, KIM' AND "
                                   "officerperno = '0700'")),
              1);
    EXPECT_EQ(auditRows(QStringLiteral("Mark Narrative Finished"), etFinish), 1);
}

// Where an incident happened is one of the site's places; a movement an older report names stays
// shown for it.
TEST_P(IncidentWindowTest, LocationsAreThePlacesAndTheOneChosen) {
    // Three entries: Yard is a place, Court and Hospital are movements. The incident then names
    // Hospital, so Yard is offered as a place, Hospital because it was chosen, and Court not at
    // all.
    jail->execute(
        QStringLiteral("INSERT INTO CFGMOVE (MOVEMENT, DESCRIPT, IsMovement, UNIQUEKEY) VALUES ('YARD', "
                       "'Yard', 0, 'LOC1'), ('CRT', 'Court', 1, 'MOV1'), ('HOSP', 'Hospital', 1, 'MOV2')"));
    jail->execute(QStringLiteral("UPDATE TVXINCIDE SET FK_CFGMOVE = 'MOV2'"));
    start();
    run([](ui::ModalWindow &w) {
        auto *location = w.find<QComboBox>("cboLocation");
        QStringList offered;
        for (int i = 0; i < location->count(); ++i)
            offered << location->itemText(i);
        // The list is compared whole, so an extra entry, a doubled one or a changed order fails as
        // well.
        EXPECT_EQ(offered, (QStringList{QStringLiteral("Hospital"), QStringLiteral("Yard")}));
        EXPECT_EQ(location->currentText(), "Hospital");
        w.find<QAction>("actExit")->trigger();
    });
}

TEST_P(IncidentWindowTest, ReopeningAnApprovedReportForANarrative) {
    narrative("1", "JDOE", true);
    // The report starts approved, with an approver's number and name, so that reopening has
    // something to clear.
    jail->execute(
        QStringLiteral("UPDATE TVXINCIDE SET COMPLETED = 1, APPROVEDBYPERNO = '0100', APPROVEDBYALLNAME = "
                       "'JOHN Q DOE'"));
    start();
    ui::ScriptedResponder r;
    // Two questions in this order: the report has to be unapproved before its finished narrative
    // can be reopened. Both are answered Yes, and both come from the one click on
    // btnEditNarrative.
    r.expect(QStringLiteral(
                 "This report is APPROVED, Editing will require Re-approval\nMark this report Unapproved?"),
             ui::Yes)
        .expect(QStringLiteral("This narrative is marked Finished.\nMark Unfinished?"), ui::Yes);
    run([&](ui::ModalWindow &w) {
        ui::ModalDriver editor;
        editor.then("frmTvxIncNarrative", [&](ui::ModalWindow &n) {
            EXPECT_FALSE(n.find<QPushButton>("btnUndo")->isEnabled());
            n.click("btnEditNarrative");
            EXPECT_FALSE(n.find<QPlainTextEdit>("memNarrative")->isReadOnly());
            n.click("btnClose");
        });
        page(w, "tabNarrative");
        w.click("btnViewNarrative");
        editor.verify();
        // The incident window behind the editor has to show the new state without being opened
        // again.
        EXPECT_EQ(w.find<QLabel>("lblStatus")->text(), "UNAPPROVED");
        w.find<QAction>("actExit")->trigger();
    });
    r.verify();
    // Reopening takes the approver's number away with the mark. COALESCE lets either a null or an
    // empty text pass as cleared.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCIDE WHERE COMPLETED = 0 AND "
                                   "COALESCE(APPROVEDBYPERNO, '') = ''")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINC_NAR WHERE finished = 0")), 1);
    EXPECT_EQ(auditRows(QStringLiteral("Edit/View Narrative"), etView), 1);
}

TEST_P(IncidentWindowTest, AFailedNarrativeDeleteIsToldAndTheNarrativeKept) {
    narrative("1", "JDOE", false);
    start();
    // Makes deletes from the narrative table fail on this connection. It is set up after start()
    // and before the window opens, so that the delete asked for below is the one to meet it.
    tvxtest::InjectedFailure fail(*jail, QStringLiteral("TVXINC_NAR"), QStringLiteral("DELETE"));
    ui::ScriptedResponder r;
    // The delete is confirmed twice before it is tried; the third box is the database's error
    // shown to the officer.
    r.expect(QStringLiteral("Delete Selected Narrative record?"), ui::Yes)
        .expect(QStringLiteral("Are you Sure?"), ui::Yes)
        .expectContaining(QStringLiteral("injected failure"));
    run([&](ui::ModalWindow &w) {
        trigger(w, "actEdit");
        page(w, "tabNarrative");
        w.click("btnDeleteNarrative");
        // The list in the window has to keep the narrative too. If it dropped the row while the
        // table still held it, the officer would take it for deleted.
        EXPECT_EQ(dtmTvxIncident->qryIncNar->recordCount(), 1);
        w.find<QAction>("actExit")->trigger();
    });
    r.verify();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINC_NAR")), 1);
}

// The statement dialog opens for both levels, but only "FA" may edit in it. An "LA" user finds the
// edit button disabled and a plain close button.
TEST_P(IncidentWindowTest, StatementEditedByFullUsersOnly) {
    start(QStringLiteral("JIN1"), QStringLiteral("LA"));
    run([&](ui::ModalWindow &w) {
        ui::ModalDriver statement;
        statement.then("frmIncStatement", [](ui::ModalWindow &s) {
            EXPECT_EQ(s.title(), "STATEMENT FROM [ ADAMS, ANN    ON INCIDENT NUMBER [JIN1 ]");
            EXPECT_FALSE(s.find<QPushButton>("btnEdit")->isEnabled());
            EXPECT_EQ(s.find<QPushButton>("btnClose")->text(), "&Close");
            s.click("btnClose");
        });
        page(w, "tabPersons");
        w.click("btnStatement");
        statement.verify();
        // The level is raised while the incident window stays open, so the dialog has to look at
        // the rights each time it opens. The same driver serves again once its first part is
        // verified.
        dtmTvxIncident->xsJIAccessLevel = QStringLiteral("FA");
        statement.then("frmIncStatement", [](ui::ModalWindow &s) {
            s.click("btnEdit");
            // Once editing has begun, closing the dialog means saving, and the button says so; the
            // click below is what stores the text.
            EXPECT_EQ(s.find<QPushButton>("btnClose")->text(), "Save && E&xit");
            s.find<QPlainTextEdit>("memStatement")->setPlainText(QStringLiteral("I saw nothing."));
            s.click("btnClose");
        });
        w.click("btnStatement");
        statement.verify();
        w.find<QAction>("actExit")->trigger();
    });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCPER WHERE STATEMENT = 'I saw nothing.'")), 1);
    EXPECT_EQ(auditRows(QStringLiteral("Edit Statement Person Involved"), etUpdate), 1);
}

TEST_P(IncidentWindowTest, CancellingTheChooserAddsNothingAndSaysSo) {
    start();
    run([&](ui::ModalWindow &w) {
        ui::ModalDriver chooser;
        chooser.then("frmPersonsSelection", [](ui::ModalWindow &p) { p.click("btnCancel"); });
        page(w, "tabPersons");
        w.click("btnAddPerson");
        chooser.verify();
        w.find<QAction>("actExit")->trigger();
    });
    // A cancelled choice leaves an audit row of its own, and none that claims a person was added.
    EXPECT_EQ(auditRows(QStringLiteral("Cancel Add Persons Involved"), etCancel), 1);
    EXPECT_EQ(auditRows(QStringLiteral("Add Persons Involved"), etAdd), 0);
}

TEST_P(IncidentWindowTest, ChoosingAnOfficerThroughTheChooser) {
    start();
    run([&](ui::ModalWindow &w) {
        ui::ModalDriver chooser;
        // Two dialogs follow one another: the first asks what kind of person, the second searches
        // for one. The steps are registered in the order in which the dialogs appear.
        chooser.then("frmPersonsSelection", [](ui::ModalWindow &p) {
            p.setChecked("rbOfficer", true);
            p.click("btnOk");
        });
        chooser.then("dlgPersonSearch", [](ui::ModalWindow &s) {
            s.setText("edtSearch", tvxtest::kPerNo);
            s.click("btnOK");
        });
        page(w, "tabPersons");
        w.click("btnAddPerson");
        chooser.verify();
        // The incident already had one person, so the officer makes two. The row added has to be
        // the current one, with type "O".
        EXPECT_EQ(dtmTvxIncident->qryIncPer->recordCount(), 2);
        EXPECT_EQ(CurrentRowText(dtmTvxIncident->qryIncPer, "PERSONTYPE"), QStringLiteral("O"));
        w.find<QAction>("actExit")->trigger();
    });
    EXPECT_EQ(auditRows(QStringLiteral("Add Persons Involved"), etAdd), 1);
    EXPECT_EQ(auditRows(QStringLiteral("Cancel Add Persons Involved"), etCancel), 0);
}

// The chooser's searches bring a juvenile inmate (current or released, by his booking's flag) and
// a juvenile visitor (by the name index's date of birth) to a user whose juvenile-view level is
// "XX" only as "[JUVENILE]", and choosing such a row is refused: adding would copy his name into
// the report and its event. Another level lists and adds them by name.
TEST_P(IncidentWindowTest, TheChoosersSearchesHoldJuvenilesToTheJuvenileRight) {
    // Sets up one juvenile of each kind: a current inmate, B2, a released one, H9, and below a
    // visitor, MV1. B2 gets a known number as well, to look for in what the searches read.
    jail->execute(QStringLiteral("UPDATE TARVEX SET JUVENILE = 1, SSN = '222-22-2222' WHERE BOOKNO = 'B2'"));
    booking("H9", "M9", "CARTER", "CY", 1, 0, "TVXHISTO");
    jail->execute(QStringLiteral("UPDATE TVXHISTO SET JUVENILE = 1 WHERE BOOKNO = 'H9'"));
    std::unique_ptr<db::Connection> mni = site->open(QStringLiteral("MNI"));
    // Two visitors to the same inmate, who differ for the rule only in age: one is 15, the other
    // 40. The adult shows that a masked search still lists the others by name.
    for (const auto &v : {std::pair{"MV1", "KIDD"}, std::pair{"MV2", "GROWNUP"}}) {
        jail->execute(
            QStringLiteral("INSERT INTO TVXVISIT (UNIQUEKEY, INM_BOOKNO, INM_KORVID, VKORVID, LNAME, "
                           "FNAME) VALUES (:K, 'B1', 'M1', :P, :L, 'LOU')"),
            {{QStringLiteral("K"), QStringLiteral("K") + QLatin1String(v.first)},
             {QStringLiteral("P"), QLatin1String(v.first)},
             {QStringLiteral("L"), QLatin1String(v.second)}});
        // The birth date is counted back from today, so the ages, and with them the outcome, stay
        // the same whenever the test runs.
        const int age = QLatin1String(v.first) == QLatin1String("MV1") ? 15 : 40;
        tvxtest::insertPerson(*mni, {QLatin1String(v.first), QLatin1String(v.second), QStringLiteral("LOU"),
                                     QString(), QDate::currentDate().addYears(-age), QString()});
    }
    const struct {
        const char *radio, *search, *name, *number, *adult;
        bool released;
    } searches[] = {{"rbInmate", "dlgInmateSearch", "BAKER", "M2", "ADAMS", false},
                    {"rbInmate", "dlgInmateSearch", "CARTER", "M9", "ADAMS", true},
                    {"rbVisitor", "dlgPersonSearch", "KIDD", "MV1", "GROWNUP", false}};
    // The same three searches run for "XX", which has to see masked rows, and for "LA", which has
    // to see names. The second round shows that the masking comes from the level and not from the
    // data.
    for (const char *level : {"XX", "LA"}) {
        const bool masked = QLatin1String(level) == QLatin1String("XX");
        setRight("ALL_APPS", "VIEWJUV", level);
        for (const auto &c : searches) {
            SCOPED_TRACE(std::string(level) + " " + c.name);
            // Removes the persons that earlier rounds added and keeps the fixture's own row in
            // each table, so the totals checked at the end of a round start from one.
            jail->execute(QStringLiteral("DELETE FROM TVXINCPER WHERE UNIQUEKEY <> 'IPKEY1'"));
            jail->execute(QStringLiteral("DELETE FROM TVXEVNPER WHERE UNIQUEKEY <> 'EPKEY1'"));
            start();
            bool juvenileListed = false, adultSeen = false;
            run([&](ui::ModalWindow &w) {
                ui::ModalDriver chooser;
                chooser.then("frmPersonsSelection", [&](ui::ModalWindow &p) {
                    p.setChecked(c.radio, true);
                    p.click("btnOk");
                });
                chooser.then(c.search, [&](ui::ModalWindow &s) {
                    if (c.released) {
                        // This question comes up inside the search, so it has a responder of its
                        // own, verified before the list is read.
                        ui::ScriptedResponder ask;
                        ask.expect(
                            QStringLiteral("Released Inmates will now be included. Add Released Inmates? "),
                            ui::Yes);
                        s.click("btnShowReleased");
                        ask.verify();
                    }
                    auto *grid = s.find<QTableView>("grdLookup");
                    QAbstractItemModel *m = grid->model();
                    // Both inmate searches, released ones included, read tblTarvex; the visitor
                    // search has its own query. The pointer is taken to look at the data behind
                    // the grid as well as at its cells.
                    const db::DataSet *list =
                        c.released || QLatin1String(c.radio) == QLatin1String("rbInmate")
                            ? static_cast<db::DataSet *>(dtmTvxIncident->tblTarvex)
                            : dtmTvxIncident->qrySelectVisitorNames;
                    QStringList everything;
                    int juvenileRow = -1;
                    for (int r = 0; r < m->rowCount(); ++r) {
                        QStringList cells;
                        for (int col = 0; col < m->columnCount(); ++col)
                            cells << m->index(r, col).data().toString().trimmed();
                        // Reads each field of the dataset, not just the columns the grid shows. A
                        // name or number masked on screen but still present in a hidden field
                        // would be found here.
                        for (int f = 0; f < list->fieldCount(); ++f)
                            everything << list->valueAt(r, f).toString();
                        // A masked row has "[JUVENILE]" in each of its cells. For "XX" that is how
                        // the juvenile's row is recognised, as his name must not appear; for "LA"
                        // it is found by name.
                        const bool all = cells.count(QStringLiteral("[JUVENILE]")) == cells.size();
                        if (masked ? all : cells.contains(QLatin1String(c.name))) juvenileRow = r;
                        if (!masked) {
                            EXPECT_FALSE(cells.contains(QStringLiteral("[JUVENILE]")));
                        }
                        adultSeen = adultSeen || cells.contains(QLatin1String(c.adult));
                    }
                    const QString text = everything.join(QLatin1Char('|'));
                    for (const char *secret : {c.name, c.number})
                        EXPECT_EQ(text.contains(QLatin1String(secret)), !masked) << secret;
                    // The juvenile inmate B2's number is read by no inmate search of this user.
                    EXPECT_EQ(text.contains(QStringLiteral("222-22-2222")),
                              !masked && QLatin1String(c.radio) == QLatin1String("rbInmate"));
                    juvenileListed = juvenileRow >= 0;
                    // Without the row there is nothing to choose. The dialog is rejected so that
                    // the windows can close, and the missing row is reported after the run.
                    if (!juvenileListed) {
                        s.reject();
                        return;
                    }
                    // Clicks the row in the grid, as an officer would, so that the choice reaches
                    // the dialog by way of the selection.
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                      grid->visualRect(m->index(juvenileRow, 1)).center());
                    s.click("btnOK");
                });
                // Set up before the button that opens the chooser. In the "XX" round one refusal
                // has to appear after OK; in the "LA" round nothing is expected here.
                ui::ScriptedResponder boxes;
                if (masked)
                    boxes.expect(
                        ui::BoxIcon::Information,
                        QStringLiteral("Only users with appropriate security rights can view juvenile "
                                       "records."));
                page(w, "tabPersons");
                w.click("btnAddPerson");
                chooser.verify();
                boxes.verify();
                w.find<QAction>("actExit")->trigger();
            });
            EXPECT_TRUE(juvenileListed);
            EXPECT_TRUE(adultSeen) << "an adult is listed by name";
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCPER WHERE INCIDENTNO = 'JIN1' AND "
                                           "PERKORVID = :P AND LNAME = :L"),
                            {{QStringLiteral("P"), QLatin1String(c.number)},
                             {QStringLiteral("L"), QLatin1String(c.name)}}),
                      masked ? 0 : 1);
            // Counts the whole table too, so that a person added under a masked name or another
            // number is not missed by the narrower count above.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCPER")), masked ? 1 : 2);
            // Adding a person also writes him to the incident's event, so the refusal has to hold
            // for that table as well.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXEVNPER WHERE PERKORVID = :P"),
                            {{QStringLiteral("P"), QLatin1String(c.number)}}),
                      masked ? 0 : 1);
            // Ends this round's startup, so that the next start() begins afresh with the right
            // then set.
            startup->FreeAll();
            startup.reset();
        }
    }
}

// A juvenile person involved, by his own booking's flag or (a visitor) by the name index's date of
// birth, reaches a user whose juvenile-view level is "XX" only as "[JUVENILE]": every cell of his
// row and every value the window is given. His statement, his removal and his index record are
// refused and audited as refused. An adult inmate young by the index but booked as an adult and an
// officer are shown as any person; another level shows everybody.
TEST_P(IncidentWindowTest, AJuvenilePersonInvolvedReachesAUserWithoutTheJuvenileRightOnlyMasked) {
    jail->execute(QStringLiteral("UPDATE TARVEX SET JUVENILE = 1 WHERE BOOKNO = 'B2'"));
    // Three persons join ADAMS, the fixture's own: a juvenile inmate, a visitor and an officer,
    // which makes the four rows checked below.
    jail->execute(QStringLiteral(
        "INSERT INTO TVXINCPER (INCIDENTNO, PERSONTYPE, PERKORVID, INVOLVED_BOOKNO, LNAME, FNAME, UNIQUEKEY) "
        "VALUES ('JIN1', 'I', 'M2', 'B2', 'BAKER', 'BOB', 'IPKEY2'), ('JIN1', 'V', 'MV1', NULL, 'KIDD', "
        "'LOU', 'IPKEY3'), ('JIN1', 'O', 'P77', NULL, 'GUARD', 'GUS', 'IPKEY4')"));
    // What each person must show or hide: number, last name, SSN and statement. The values differ
    // from row to row, so a leak can be traced to its person; the city, added below, is the same
    // for all.
    const struct {
        const char *key, *number, *last, *ssn, *statement;
        bool juvenile;
    } rows[] = {{"IPKEY1", "M1", "ADAMS", "111-11-1111", "OWN WORDS", false},
                {"IPKEY2", "M2", "BAKER", "222-22-2222", "BOOKED AS A JUVENILE", true},
                {"IPKEY3", "MV1", "KIDD", "333-33-3333", "YOUNG WITNESS", true},
                {"IPKEY4", "P77", "GUARD", "444-44-4444", "OFFICER WORDS", false}};
    for (const auto &r : rows)
        jail->execute(
            QStringLiteral("UPDATE TVXINCPER SET SSN = :S, STATEMENT = :T, CITY = 'SPRINGFIELD' WHERE "
                           "UNIQUEKEY = :K"),
            {{QStringLiteral("S"), QLatin1String(r.ssn)},
             {QStringLiteral("T"), QLatin1String(r.statement)},
             {QStringLiteral("K"), QLatin1String(r.key)}});
    // ADAMS is young by the index but booked as an adult; the officer is no index person.
    std::unique_ptr<db::Connection> mni = site->open(QStringLiteral("MNI"));
    // All three are 15 by the index, but only the visitor MV1 may be masked for it. M2 gets no
    // index entry here, so it is his booking's flag that has to mask him.
    for (const char *no : {"M1", "MV1", "P77"})
        tvxtest::insertPerson(*mni, {QLatin1String(no), QStringLiteral("ANY"), QStringLiteral("ONE"),
                                     QString(), QDate::currentDate().addYears(-15), QString()});
    const QString refusal =
        QStringLiteral("Only users with appropriate security rights can view juvenile records.");
    for (const char *level : {"XX", "LA"}) {
        SCOPED_TRACE(level);
        const bool masked = QLatin1String(level) == QLatin1String("XX");
        setRight("ALL_APPS", "VIEWJUV", level);
        start();
        run([&](ui::ModalWindow &w) {
            page(w, "tabPersons");
            auto *grid = w.find<QTableView>("grdPersons");
            QAbstractItemModel *m = grid->model();
            db::DataSet *persons = dtmTvxIncident->qryIncPer;
            ASSERT_EQ(m->rowCount(), 4);
            int bakerRow = -1;
            for (int r = 0; r < m->rowCount(); ++r) {
                // The row's key is not masked, so the rows can be matched to the table above
                // whatever order they come in.
                const QString key =
                    persons->valueAt(r, persons->fieldByName(QStringLiteral("UNIQUEKEY"))->index())
                        .toString();
                QStringList values;
                for (int f = 0; f < persons->fieldCount(); ++f)
                    values << persons->valueAt(r, f).toString();
                const QString all = values.join(QLatin1Char('|'));
                for (const auto &row : rows) {
                    if (QLatin1String(row.key) != key) continue;
                    if (QLatin1String(row.last) == QLatin1String("BAKER")) bakerRow = r;
                    const bool hidden = masked && row.juvenile;
                    // The same five texts have to be absent from a hidden row and present in any
                    // other, which also guards against masking too much.
                    for (const char *secret : {row.number, row.last, row.ssn, row.statement, "SPRINGFIELD"})
                        EXPECT_EQ(all.contains(QLatin1String(secret)), !hidden) << row.key << " " << secret;
                    for (int c = 0; c < m->columnCount(); ++c) {
                        const QString cell = m->index(r, c).data().toString();
                        EXPECT_EQ(cell == QLatin1String("[JUVENILE]"), hidden) << row.key << " column " << c;
                    }
                    // The first cell of a person shown openly is in italics; that of a masked row
                    // is not.
                    EXPECT_EQ(m->index(r, 0).data(Qt::FontRole).value<QFont>().italic(), !hidden) << row.key;
                }
            }
            // Stops here if BAKER's row was not found, since the click below needs a valid row
            // number.
            ASSERT_GE(bakerRow, 0);
            trigger(w, "actEdit");
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(m->index(bakerRow, 2)).center());
            // The buttons act on the current row, so the test makes sure that the click landed on
            // BAKER before it tries them. Otherwise a refusal or a deletion could concern another
            // person.
            ASSERT_EQ(CurrentRowText(persons, "UNIQUEKEY"), "IPKEY2");
            if (masked) {
                ui::ScriptedResponder boxes;
                // Each of the three ways to the person's data has to be refused with the same
                // message, even with the incident being edited.
                for (const char *button : {"btnStatement", "btnDeletePerson", "btnMNIRecord"}) {
                    boxes.expect(ui::BoxIcon::Information, refusal);
                    w.click(button);
                }
                boxes.verify();
            } else {
                // With the right, the same row opens its statement under his name and with its own
                // text.
                ui::ModalDriver statement;
                statement.then("frmIncStatement", [](ui::ModalWindow &st) {
                    EXPECT_EQ(st.title(), "STATEMENT FROM [ BAKER, BOB    ON INCIDENT NUMBER [JIN1 ]");
                    EXPECT_EQ(st.find<QPlainTextEdit>("memStatement")->toPlainText(), "BOOKED AS A JUVENILE");
                    st.click("btnClose");
                });
                w.click("btnStatement");
                statement.verify();
            }
            w.find<QAction>("actExit")->trigger();
        });
        // The refused attempts leave audit rows marked as refused, only in the "XX" round. A plain
        // delete entry must not appear in either round, and all four persons stay.
        EXPECT_EQ(auditRows(QStringLiteral("View Statement Person Involved (refused)"), etView),
                  masked ? 1 : 0);
        EXPECT_EQ(auditRows(QStringLiteral("Delete Persons Involved (refused)"), etDelete), masked ? 1 : 0);
        EXPECT_EQ(auditRows(QStringLiteral("Delete Persons Involved"), etDelete), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCPER WHERE INCIDENTNO = 'JIN1'")), 4);
        startup->FreeAll();
        startup.reset();
        // Empties the audit log, so that the counts of the next round are not raised by this one.
        jail->execute(QStringLiteral("DELETE FROM JailTransLog"));
    }
}

// The incident's primary inmate, a juvenile by his booking's flag, reaches a user whose
// juvenile-view level is "XX" only as "[JUVENILE]" in the caption and the header's book number;
// another level, or an adult primary inmate, shows his name and book number. A change the masked
// user saves to the incident leaves the primary inmate's own columns as they were.
TEST_P(IncidentWindowTest, AJuvenilePrimaryInmateShowsMaskedToAUserWithoutTheJuvenileRight) {
    // The second and third cases each change one thing from the first: the level, then the
    // juvenile flag. Both have to show the name, so only the two together mask it.
    const struct {
        int juvenile;
        const char *level;
        bool masked;
    } cases[] = {{1, "XX", true}, {1, "LA", false}, {0, "XX", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.level) + (c.juvenile ? " juvenile" : " adult"));
        jail->execute(QStringLiteral("UPDATE TARVEX SET JUVENILE = :J WHERE BOOKNO = 'B1'"),
                      {{QStringLiteral("J"), c.juvenile}});
        setRight("ALL_APPS", "VIEWJUV", c.level);
        start();
        run([&](ui::ModalWindow &w) {
            const QString title = w.title();
            EXPECT_EQ(title.contains(QStringLiteral("ADAMS")), !c.masked) << title.toStdString();
            EXPECT_EQ(title.contains(QStringLiteral("B1")), !c.masked) << title.toStdString();
            // The masked caption is compared as a whole: the inmate's name and his book number are
            // each replaced by "[JUVENILE]" and the rest of the wording stays.
            if (c.masked)
                EXPECT_EQ(title, "Incident Report For Inmate: [[JUVENILE]] Book No # [[JUVENILE] ]");
            else
                EXPECT_TRUE(title.contains(QStringLiteral("Book No # [B1 ]"))) << title.toStdString();
            EXPECT_EQ(w.find<QLineEdit>("edtBookNo")->text(), c.masked ? "[JUVENILE]" : "B1");
            trigger(w, "actEdit");
            db::DataSet *i = dtmTvxIncident->tblIncide;
            // Triggering Edit may already have put the record into editing, so edit() is called
            // only where it has not.
            if (!i->isEditing()) i->edit();
            i->fieldByName(QStringLiteral("SHORTDESC"))->setValue(QStringLiteral("CHANGED"));
            i->post();
            w.find<QAction>("actExit")->trigger();
        });
        // The condition names the inmate's real book number, number and last name next to the
        // change. Had the save written the masked texts back over them, no row would match.
        EXPECT_EQ(
            count(QStringLiteral("SELECT COUNT(*) FROM TVXINCIDE WHERE INCIDENTNO = 'JIN1' AND BOOKNO = "
                                 "'B1' AND KORVID = 'M1' AND INMATELNAME = 'ADAMS' AND SHORTDESC = "
                                 "'CHANGED'")),
            1);
        startup->FreeAll();
        startup.reset();
    }
}

// Runs each TEST_P above once for every backend that tvxtest::backends() returns, named after it.
// The plain TESTs at the top use no database and run only once.
INSTANTIATE_TEST_SUITE_P(Backends, IncidentWindowTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
