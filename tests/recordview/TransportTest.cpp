// Transport records from the record view's Transportation tab: adding, viewing, completing or
// canceling and deleting a movement through the detail host, the rules of the transport frame,
// the audit rows, and the cell history of the booking.
#include "NameIndexRows.h"
#include "RecordViewFixture.h"
#include "details/fraTrasportation.h"
#include "foundation/data/TransLog.h"
#include "platform/ui/LookupDialog.h"
#include "recordview/fraTvxGenericGrid.h"
#include "recordview/fraTvxInmRecView.h"
#include "support/ChildWorkstation.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace rvtest;

namespace {

// Three expectations in the completing test share this text. They match it word for word, so a
// change of wording in the program has to be followed here.
const char *const kPastQuestion = "Move date is in the past, are you sure you want to continue?";
// A court's city of the full 30 characters it may have.
const char *const kCourtCity = "NORTH SPRINGFIELD HEIGHTS EAST";

// Adds the configuration rows that the transport frame picks from to the fixture's booking B1, and
// gives the tests one way to seed a movement, to open the Transportation tab and to read back what
// was stored and logged. It takes the backend as its parameter through the fixture, so a test here
// must be a TEST_P.
class TransportTest : public RecordViewFixture {
protected:
    // The base goes first, because the inserts below run on the jail connection that it sets up.
    void SetUp() override {
        RecordViewFixture::SetUp();
        // One row has IsMovement 1 and the other 0. The pair lets the add test see the filter at
        // work: COURT must be among the destinations and INTERNAL must not.
        jail->execute(
            QStringLiteral("INSERT INTO CFGMOVE (MOVEMENT, DESCRIPT, IsMovement, UNIQUEKEY) VALUES "
                           "('COURT', 'Court appearance', 1, 'MV1'), ('INTERNAL', 'Not a move', 0, 'MV2')"));
        // The court carries the city and the state that the add test expects in the movement after
        // choosing CIRCUIT. The city is bound from kCourtCity, so the seeded and the expected text
        // cannot drift apart.
        jail->execute(
            QStringLiteral("INSERT INTO CFGCOURT (COURT, CITY, STATE, UNIQUEKEY) VALUES ('CIRCUIT', :C, "
                           "'IL', 'CT1')"),
            {{QStringLiteral("C"), QLatin1String(kCourtCity)}});
        jail->execute(QStringLiteral("INSERT INTO CFGJUDGE (JUDGE, UNIQUEKEY) VALUES ('JUDY', 'JG1')"));
    }
    // A movement of B1 entered and scheduled an hour ago, canceled.
    void addMove(const char *moveNo, int moveInt, const char *key, const char *type = "O") {
        // Day and time are both taken from the one shifted value, so they agree across midnight. A
        // run at 14:30 gives today at 13:30, and a run at 00:20 gives yesterday at 23:20.
        const QDateTime past = QDateTime::currentDateTime().addSecs(-3600);
        // DATE and SCHMOVDATE share :D, and TIME and SCHMOVTIME share :TM. The day is stored at
        // midnight and the clock time on the fixed date 1899-12-30, so each column varies in its
        // own half. CANCELED 1 with COMPLETE 0 is the state from which the completing test starts.
        // The type falls to "O" unless a test passes another, as the cell history does with "C".
        jail->execute(
            QStringLiteral("INSERT INTO TVXMOVE (BOOKNO, KORVID, MOVENO, MOVEINT, MOVETYPE, DEST, DATE, "
                           "TIME, SCHMOVDATE, SCHMOVTIME, CANCELED, COMPLETE, UNIQUEKEY) VALUES ('B1', "
                           "'MB1', :N, :I, :T, 'COURT', :D, :TM, :D, :TM, 1, 0, :K)"),
            {{QStringLiteral("N"), QLatin1String(moveNo)},
             {QStringLiteral("I"), moveInt},
             {QStringLiteral("T"), QLatin1String(type)},
             {QStringLiteral("D"), QDateTime(past.date(), QTime(0, 0))},
             {QStringLiteral("TM"), QDateTime(QDate(1899, 12, 30), past.time())},
             {QStringLiteral("K"), QLatin1String(key)}});
    }
    // B1's record view on its Transportation tab.
    void onTransportation(const std::function<void(ui::ModalWindow &, TfrmTvxInmRecView *)> &step) {
        // A fatal assertion inside start() or select() returns from that function alone. The macro
        // makes this helper return as well, so no step runs without a selected booking.
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
        // The step runs inside the callback, while the record view is open. The click on
        // btnCloseCancel comes after it, so a step must leave the view open and close whatever
        // windows it opened itself. Checks placed after onTransportation see the database once the
        // view has been closed.
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            rv->NavigateTabs(tabTransportation);
            // The button states are worked out by hand after the change of tab, because the steps
            // begin by asserting that Add or Delete is enabled.
            rv->UpdateActions();
            step(w, rv);
            w.click("btnCloseCancel");
        });
    }
    // Reads one column of a movement from the table itself, not from the frame's fields, so it
    // tells what has been stored even while the detail window is open. A column name cannot be
    // bound as a parameter and is put into the text instead, so pass literals only; the key is
    // bound.
    QVariant move(const char *key, const char *column) {
        return jail->scalar(
            QStringLiteral("SELECT %1 FROM TVXMOVE WHERE UNIQUEKEY = :K").arg(QLatin1String(column)),
            {{QStringLiteral("K"), QLatin1String(key)}});
    }
    // Counts the log rows of one action for B1 and MB1. COALESCE turns a null KEY3 into an empty
    // text, so an empty moveNo finds the rows logged without a movement number, as adds are. A
    // plain comparison would skip the null ones, since null equals nothing in SQL.
    int moveLogRows(const char *action, int event, const QString &moveNo) {
        return jail
            ->scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = :A AND EVENT = :E AND KEY1 = "
                         "'B1' AND KEY2 = 'MB1' AND COALESCE(KEY3, '') = :K AND EVENT_TABLE = 'TVXMOVE'"),
                     {{QStringLiteral("A"), QLatin1String(action)},
                      {QStringLiteral("E"), event},
                      {QStringLiteral("K"), moveNo}})
            .toInt();
    }
};

// Adding: the question, the host captioned with the new number, only movement destinations on
// offer, the court's whole city and state copied, and the row stored as the officer's transport record.
TEST_P(TransportTest, AddStoresATransportRecordAndLogsTheAdd) {
    onTransportation([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        QPushButton *add = rv->fraTvxInmRecView1->btnAddMove;
        ASSERT_TRUE(add->isEnabled());
        // The answer and the window's script are both queued before the click, because the click
        // goes through the question and the detail window before it returns. The two verify calls
        // afterwards fail the test if an expected box or window did not come.
        ui::ScriptedResponder boxes;
        boxes.expect(QStringLiteral("Add new MOVE record?"), ui::Yes);
        ui::ModalDriver driver;
        driver.then("frmDetails", [](ui::ModalWindow &h) {
            // No movement exists yet, so the first number is MOV0001, and the title shows it
            // before anything has been saved.
            EXPECT_EQ(h.title(), QStringLiteral("Transportation Record # [MOV0001] / Inmate: [") +
                                     dtmTarvex->xsInmateFullName + QStringLiteral("] Book No # [B1 ]"));
            auto *dest = h.find<QComboBox>("cbDestination");
            // findText gives -1 for a text that is not in the list, so 0 or more means offered and
            // below 0 means left out.
            EXPECT_GE(dest->findText("COURT"), 0);
            EXPECT_LT(dest->findText("INTERNAL"), 0) << "only movements are offered";
            EXPECT_EQ(h.text("edtLastName"), "ADAMS");
            EXPECT_EQ(h.find<QToolButton>("bbButton")->text(), "&Cancel");
            EXPECT_FALSE(h.find<QGroupBox>("gbInfo")->isEnabled());
            // The information group is disabled until this click, so it has to come before the
            // destination, court and date are set.
            h.click("btnEditTransportation");
            h.selectItem("cbDestination", "COURT");
            // Choosing the court is what fills the city box. The state is copied as well and is
            // checked later in the stored row.
            h.selectItem("cbCourt", "CIRCUIT");
            EXPECT_EQ(h.text("edtCity"), kCourtCity) << "the whole city";
            // Two days ahead keeps the schedule out of the past. The script expects the add
            // question alone, so the question about a past date must not come up here.
            h.setDate("dtpSchDate", QDate::currentDate().addDays(2));
            h.click("btnSaveAndExit");
        });
        add->click();
        driver.verify();
        boxes.verify();
    });
    const auto rows = jail->rows(QStringLiteral("SELECT MOVENO, MOVEINT, MOVETYPE, DEST, COURT, CITY, STATE, "
                                                "FACICODE, CANCELED, CreatedByFKey FROM TVXMOVE "
                                                "WHERE BOOKNO = 'B1'"));
    // Fatal on purpose, since the lines below index the first row and would read past the end of
    // an empty result.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "MOV0001");
    EXPECT_EQ(rows[0][1].toInt(), 1);
    EXPECT_EQ(rows[0][2].toString(), "O");
    EXPECT_EQ(rows[0][3].toString(), "COURT");
    EXPECT_EQ(rows[0][4].toString(), "CIRCUIT");
    EXPECT_EQ(rows[0][5].toString(), kCourtCity);
    EXPECT_EQ(rows[0][6].toString(), "IL");
    // The script did not enter the facility, the type O or the number, so these checks cover what
    // the program fills in by itself.
    EXPECT_EQ(rows[0][7].toString(), "MAIN");
    EXPECT_EQ(rows[0][8].toInt(), 0);
    EXPECT_FALSE(rows[0][9].toString().isEmpty()) << "the creating officer";
    // The log row carries no movement number, although the window's title already showed one, so
    // the search is for an empty KEY3.
    EXPECT_EQ(moveLogRows("Add Move Record", etAdd, QStringLiteral("")), 1);
}

// The add question answered No, and Cancel in the host: nothing is stored either way; the add
// was logged before each.
TEST_P(TransportTest, DecliningOrCancellingStoresNothing) {
    onTransportation([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        QPushButton *add = rv->fraTvxInmRecView1->btnAddMove;
        {
            // The No case has a responder of its own and no window script, because no detail
            // window is to open after that answer.
            ui::ScriptedResponder boxes;
            boxes.expect(QStringLiteral("Add new MOVE record?"), ui::No);
            add->click();
            boxes.verify();
        }
        ui::ScriptedResponder boxes;
        boxes.expect(QStringLiteral("Add new MOVE record?"), ui::Yes);
        ui::ModalDriver driver;
        // A destination is chosen before Cancel so that there is an unsaved change to drop. Cancel
        // drops it without a further question, as the responder expects only the one for adding.
        driver.then("frmDetails", [](ui::ModalWindow &h) {
            h.click("btnEditTransportation");
            h.selectItem("cbDestination", "COURT");
            h.click("bbButton");
        });
        add->click();
        driver.verify();
        boxes.verify();
    });
    // The count covers the whole table, which holds no movements before this test, so even a row
    // stored under another booking would show.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXMOVE")).toInt(), 0);
    // One row for the click answered No and one for the click answered Yes, which shows that the
    // log is written whatever the outcome.
    EXPECT_EQ(moveLogRows("Add Move Record", etAdd, QStringLiteral("")), 2);
}

// Viewing a canceled movement: editing, ticking Completed unticks Canceled; a past schedule asks
// before saving (No keeps it unsaved and editing, Yes saves); Save And Exit after No closes
// without storing.
TEST_P(TransportTest, CompletingACanceledMoveAsksAboutThePastDate) {
    // T1 starts with CANCELED 1 and COMPLETE 0, so ticking Completed has a tick to take away, and
    // its schedule an hour ago brings up the question.
    addMove("MOV0001", 1, "T1");
    onTransportation([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        ui::ModalDriver driver;
        driver.then("frmDetails", [&](ui::ModalWindow &h) {
            // An existing movement opens for reading: both the group and the save button wait for
            // the Edit click.
            EXPECT_FALSE(h.find<QGroupBox>("gbInfo")->isEnabled());
            EXPECT_FALSE(h.find<QPushButton>("btnSaveSoFar")->isEnabled());
            h.click("btnEditTransportation");
            h.setChecked("chkCompleted", true);
            EXPECT_FALSE(h.find<QCheckBox>("chkCanceled")->isChecked());
            {
                // The first answer gets a block of its own, so its responder is gone before the
                // one for the second answer is made.
                ui::ScriptedResponder boxes;
                boxes.expect(QLatin1String(kPastQuestion), ui::No);
                h.click("btnSaveSoFar");
                boxes.verify();
            }
            // This reads the table while the window is still open. The tick shows on the screen by
            // now, but the stored row must keep COMPLETE 0.
            EXPECT_EQ(move("T1", "COMPLETE").toInt(), 0) << "No saves nothing";
            EXPECT_TRUE(h.find<QPushButton>("btnSaveSoFar")->isEnabled()) << "still editing";
            // The same save is tried again with the other answer. Since the window stayed in
            // editing after No, neither a new Edit click nor a new tick is needed.
            ui::ScriptedResponder boxes;
            boxes.expect(QLatin1String(kPastQuestion), ui::Yes);
            h.click("btnSaveSoFar");
            boxes.verify();
            // The button changes from Cancel to Close once the save has left nothing to drop.
            EXPECT_EQ(h.find<QToolButton>("bbButton")->text(), "&Close");
            h.click("bbButton");
        });
        rv->fraTvxInmRecView1->btnViewMove->click();
        driver.verify();
        // The two flags have swapped: T1 went from canceled and not completed to completed and not
        // canceled.
        EXPECT_EQ(move("T1", "COMPLETE").toInt(), 1);
        EXPECT_EQ(move("T1", "CANCELED").toInt(), 0);

        // The second viewing tries the opposite change, canceling the completed movement. Had it
        // been stored, CANCELED would read 1 below. The script has no closing click, because
        // btnSaveAndExit closes the window even after No.
        driver.then("frmDetails", [&](ui::ModalWindow &h) {
            h.click("btnEditTransportation");
            h.setChecked("chkCanceled", true);
            ui::ScriptedResponder boxes;
            boxes.expect(QLatin1String(kPastQuestion), ui::No);
            h.click("btnSaveAndExit");
            boxes.verify();
        });
        rv->fraTvxInmRecView1->btnViewMove->click();
        driver.verify();
    });
    EXPECT_EQ(move("T1", "COMPLETE").toInt(), 1) << "Save And Exit after No stores nothing";
    EXPECT_EQ(move("T1", "CANCELED").toInt(), 0);
    // Two viewings give two rows. Here the log does carry the number, since the movement exists
    // when it is opened.
    EXPECT_EQ(moveLogRows("View Move Record", etView, QStringLiteral("MOV0001")), 2);
}

// Deleting asks; No keeps the row, Yes removes it; each attempt is logged with the movement.
TEST_P(TransportTest, DeleteAsksAndLogs) {
    addMove("MOV0001", 1, "T1");
    onTransportation([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        QPushButton *del = rv->fraTvxInmRecView1->btnDeleteMove;
        ASSERT_TRUE(del->isEnabled());
        const QString question =
            QStringLiteral("Are you sure you want to delete the selected Movement \r\nRecord?");
        // No has to come first, because Yes removes the only row and would leave nothing for a
        // second attempt. The selection survives the No, so the same button works again without
        // choosing the row anew.
        for (int answer : {ui::No, ui::Yes}) {
            ui::ScriptedResponder boxes;
            boxes.expect(question, answer);
            del->click();
            boxes.verify();
        }
    });
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXMOVE")).toInt(), 0);
    // Both attempts count, the declined one included.
    EXPECT_EQ(moveLogRows("Delete Move Record", etDelete, QStringLiteral("MOV0001")), 2);
}

// Run only as the child of the test below: another workstation editing movement T1.
TEST(TransportChild, DISABLED_HoldsTheMove) {
    // The DISABLED_ prefix keeps this out of a normal run, so it runs only when a process asks for
    // disabled tests. It is a plain TEST, so its name has no backend suffix, and the database to
    // use comes in through the environment variable.
    db::Connection c;
    c.setConnectionString(qEnvironmentVariable("TVX_MOVE_CHILD_CS"));
    TKvxMSQuery q(nullptr, &c);
    q.setSql(QStringLiteral("SELECT * FROM TVXMOVE WHERE UNIQUEKEY = 'T1'"));
    q.open();
    // A failure here returns before LOCKED is printed, so the parent does not take the row for
    // held.
    ASSERT_EQ(q.recordCount(), 1);
    // Putting the row into edit takes the lock. The word is printed only after that, and endl
    // flushes it at once; text left in the buffer would keep the parent waiting.
    q.edit();
    std::cout << "LOCKED" << std::endl;
    // The query stays in edit, and the lock with it, until the parent says GO. Then the function
    // ends, and the query goes before the connection it uses, because it was declared later.
    tvxtest::childWaitForGo();
}

// A movement another workstation is editing is not deleted: the lock's refusal is shown, and the
// delete goes through once the other workstation lets go.
TEST_P(TransportTest, DeleteOfAMoveHeldElsewhereIsRefused) {
    // The movement must be stored before the child starts, since the child opens T1 and expects
    // exactly one row.
    addMove("MOV0001", 1, "T1");
    tvxtest::ChildWorkstation other(
        QStringLiteral("TransportChild.DISABLED_HoldsTheMove"),
        {{QStringLiteral("TVX_MOVE_CHILD_CS"), site->connectionString(QStringLiteral("JAIL"))}});
    // Without this wait the delete could run before the child has its lock, and would then
    // succeed.
    ASSERT_TRUE(other.waitFor(QStringLiteral("LOCKED")));
    const QString question =
        QStringLiteral("Are you sure you want to delete the selected Movement \r\nRecord?");
    onTransportation([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        QPushButton *del = rv->fraTvxInmRecView1->btnDeleteMove;
        ASSERT_TRUE(del->isEnabled());
        ui::ScriptedResponder boxes;
        boxes.expect(question, ui::Yes);
        // The refusal comes after the question has been answered Yes, so the two boxes are
        // expected in this order. Only a part of the refusal is matched here; its ending is
        // checked below.
        boxes.expectContaining(QStringLiteral("The requested lock could not be granted."));
        del->click();
        boxes.verify();
        // The last box is read only if one was shown, so a run without boxes ends in the failure
        // of verify and not in a read from an empty list.
        if (!boxes.shown().isEmpty()) {
            EXPECT_TRUE(boxes.last().box.text.endsWith(
                QStringLiteral(" / Procedure : TdtmTarvex.DeleteTransportationRec")))
                << boxes.last().box.text.toStdString();
        }
        // The refused delete must leave the row in place while the child still holds it.
        EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXMOVE")).toInt(), 1);

        // Waiting for the child's end after GO makes sure that its lock is gone before the second
        // click. The same responder is then given the question alone, as no refusal may follow.
        other.say("GO");
        EXPECT_TRUE(other.finished());
        boxes.expect(question, ui::Yes);
        del->click();
        boxes.verify();
    });
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXMOVE")).toInt(), 0);
}

// The frame's rules, each case on a movement of B1: who may edit, complete and cancel, and how a
// juvenile kept-away person is shown.
struct RuleCase {
    // Shown by SCOPED_TRACE with a failing check, so the case can be told from the others in the
    // loop.
    const char *name;
    // The table below fills these fields by position: five access levels, two states of the
    // booking and the view, then four expected results. A field added or moved here has to be
    // moved in each row as well.
    const char *editLevel, *tarvexRunLevel, *completeLevel, *cancelLevel, *viewJuvenile;
    bool released, readOnly;
    bool canEdit, canComplete, canCancel, masked;
};

// A suite name of its own on the same fixture. It inherits the seeding and the helpers but not the
// tests of TransportTest, and it needs its own instantiation at the end.
class TransportRulesTest : public TransportTest {};

TEST_P(TransportRulesTest, EnablingAndMaskingFollowTheRights) {
    addMove("MOV0001", 1, "T1");
    // The row names booking B2, and the update below makes that booking a juvenile's. Whether
    // BAKER is masked then depends on the viewer's right alone.
    jail->execute(
        QStringLiteral("INSERT INTO TVXKPFROM (BOOKNO, KORVID, KPF_BOOKNO, KPF_MNINO, LNAME, FACILITY, "
                       "UNIQUEKEY) VALUES ('B1', 'MB1', 'B2', 'MB2', 'BAKER', 'Main Jail', 'KP1')"));
    jail->execute(QStringLiteral("UPDATE TARVEX SET JUVENILE = 1 WHERE BOOKNO = 'B2'"));
    ASSERT_NO_FATAL_FAILURE(start());
    // No record view selects the booking in this test, so the ids of the booking and the person
    // are set by hand before the frame is filled.
    dtmTarvex->xsTvxNO = QStringLiteral("B1");
    dtmTarvex->xsTvxMNINO = QStringLiteral("MB1");
    // Each row after the first differs from "full" in one input, so a failure points to one rule.
    // Four of them switch off editing alone: the edit right, the booking program's level, a
    // released booking and a read-only view. In these, completing and canceling stay allowed;
    // "released booking", for example, expects false, true, true.
    const RuleCase cases[] = {
        {"full", "FA", "FA", "FA", "FA", "FA", false, false, true, true, true, false},
        {"no edit right", "LA", "FA", "FA", "FA", "FA", false, false, false, true, true, false},
        {"booking program below full", "FA", "LA", "FA", "FA", "FA", false, false, false, true, true, false},
        {"released booking", "FA", "FA", "FA", "FA", "FA", true, false, false, true, true, false},
        {"read-only record view", "FA", "FA", "FA", "FA", "FA", false, true, false, true, true, false},
        {"no complete right", "FA", "FA", "LA", "FA", "FA", false, false, true, false, true, false},
        {"no cancel right", "FA", "FA", "FA", "XX", "FA", false, false, true, true, false, false},
        {"juvenile hidden", "FA", "FA", "FA", "FA", "XX", false, false, true, true, true, true},
    };
    for (const RuleCase &c : cases) {
        SCOPED_TRACE(c.name);
        // All five rights are set anew in each round, so nothing carries over from the case
        // before. They are set before the frame is made and its security worked out.
        setRight("JAILTRANS", "EDIT", c.editLevel);
        setRight("TARVEX", "RUN", c.tarvexRunLevel);
        setRight("JAILTRANS", "MARK_COMPLETE", c.completeLevel);
        setRight("JAILTRANS", "MARK_CANCEL", c.cancelLevel);
        setRight("ALL_APPS", "VIEWJUV", c.viewJuvenile);
        // The frame is a child of this dialog and is destroyed with it at the end of the round, so
        // each case starts with a fresh one.
        QDialog host;
        auto *f = new TfraTrasportation(&host);
        // The record is loaded first and the rights are applied to it afterwards. A failed load
        // ends the test, because the checks below need the loaded row.
        ASSERT_TRUE(f->InitializeMoveRecordForViewing(QStringLiteral("T1"), QStringLiteral("B1"),
                                                      QStringLiteral("MB1")));
        f->InitializeMoveRecordSecurity(dtmTarvex->xsTvxUserName, c.released, c.readOnly, true);
        EXPECT_EQ(f->btnEditTransportation->isEnabled(), c.canEdit);
        // Usable once editing has enabled their group.
        EXPECT_EQ(f->chkCompleted->isEnabledTo(f->gbInfo), c.canComplete);
        // A disabled group disables its children, so isEnabled() would be false whatever the
        // right. isEnabledTo leaves the group's own state out and shows the box's own.
        EXPECT_EQ(f->chkCanceled->isEnabledTo(f->gbInfo), c.canCancel);
        ui::DataSetModel *keep = f->fraKeepFrom->Model();
        ASSERT_EQ(keep->rowCount(), 1);
        // Finds the column by its title, so the checks do not depend on the order of columns. A
        // missing title gives "<no column>", which cannot be mistaken for the blank that a masked
        // facility shows.
        auto cell = [&](const char *title) {
            for (int col = 0; col < keep->columnCount(); ++col)
                if (keep->headerData(col, Qt::Horizontal).toString() == QLatin1String(title))
                    return keep->data(keep->index(0, col)).toString();
            return QStringLiteral("<no column>");
        };
        EXPECT_EQ(cell("Last Name"), c.masked ? "[JUVENILE]" : "BAKER");
        // The label goes into the name, while the facility is left blank.
        EXPECT_EQ(cell("Facility"), c.masked ? "" : "Main Jail");
    }
}

// A kept-away person's own booking decides, and where the row names none (the other side's row
// of a pair, or a person not in jail) the name index's date of birth: a juvenile either way comes
// masked to a user without the juvenile right, every value of his row, and "&View Keep From" stays
// off on him.
TEST_P(TransportRulesTest, AJuvenileWithoutABookingOnTheRowIsMaskedToo) {
    addMove("MOV0001", 1, "T1");
    // Dates of birth come from the name index, a separate database from the jail's, so the two
    // persons are inserted through a connection of their own.
    std::unique_ptr<db::Connection> mni = site->open(QStringLiteral("MNI"));
    // The age is counted back from today, so this person is fifteen whenever the test runs. The
    // other one's fixed date in 1970 keeps him an adult.
    tvxtest::insertPerson(*mni, {"MJ3", "YOUNGER", "YAN", "", QDate::currentDate().addYears(-15), ""});
    tvxtest::insertPerson(*mni, {"MA4", "OLDER", "OLA", "", QDate(1970, 1, 1), ""});
    // The two rows hold both forms of a missing booking, a null and an empty text. The first one's
    // comment repeats the name, so masking the name column alone would still give it away.
    jail->execute(QStringLiteral(
        "INSERT INTO TVXKPFROM (BOOKNO, KORVID, KPF_BOOKNO, KPF_MNINO, LNAME, FACILITY, CELLNO, "
        "COMMENTS, UNIQUEKEY) VALUES ('B1', 'MB1', NULL, 'MJ3', 'YOUNGER', 'Main Jail', 'C-3', "
        "'THREATENED YOUNGER', 'KP1'), ('B1', 'MB1', '', 'MA4', 'OLDER', 'Main Jail', 'C-4', "
        "'ARGUED', 'KP2')"));
    setRight("ALL_APPS", "VIEWJUV", "XX");
    ASSERT_NO_FATAL_FAILURE(start());
    dtmTarvex->xsTvxNO = QStringLiteral("B1");
    dtmTarvex->xsTvxMNINO = QStringLiteral("MB1");
    QDialog host;
    auto *f = new TfraTrasportation(&host);
    ASSERT_TRUE(
        f->InitializeMoveRecordForViewing(QStringLiteral("T1"), QStringLiteral("B1"), QStringLiteral("MB1")));
    f->InitializeMoveRecordSecurity(dtmTarvex->xsTvxUserName, false, false, true);
    db::DataSet *rows = f->qryKeepFrom;
    ui::DataSetModel *keep = f->fraKeepFrom->Model();
    // The juvenile's row is masked but not dropped, so both rows are in the list.
    ASSERT_EQ(keep->rowCount(), 2);
    for (const char *key : {"KP1", "KP2"}) {
        SCOPED_TRACE(key);
        const bool juvenile = QLatin1String(key) == QLatin1String("KP1");
        // The search for KP1 must succeed, so the row's key keeps its value while the personal
        // values are masked.
        ASSERT_TRUE(rows->locate(QStringLiteral("UNIQUEKEY"), QLatin1String(key)));
        // The button depends on the current row, so its state is worked out again after each move
        // of the cursor.
        f->UpdateActions();
        EXPECT_EQ(f->btnViewKeepFrom->isEnabled(), !juvenile);
        // The values are taken from the data set below the grid, because a name hidden only in the
        // display would still be there to read. recNo serves directly as the row index, here and
        // in the grid's model.
        QStringList values;
        for (int c = 0; c < rows->fieldCount(); ++c)
            values << rows->valueAt(rows->recNo(), c).toString();
        // The separator keeps two neighboring values from running together into a false match. The
        // adult's row holds none of these texts, so the same check fits both rounds.
        for (const char *secret : {"YOUNGER", "MJ3", "C-3", "THREATENED"})
            EXPECT_FALSE(values.join('|').contains(QLatin1String(secret))) << secret;
        // In the grid, a juvenile's facility is blank and each other column shows the label. For
        // the adult no column may show it.
        for (int col = 0; col < keep->columnCount(); ++col) {
            const QString cell = keep->data(keep->index(rows->recNo(), col)).toString();
            const bool facility =
                keep->headerData(col, Qt::Horizontal).toString() == QLatin1String("Facility");
            if (juvenile)
                EXPECT_EQ(cell, facility ? QString() : QStringLiteral("[JUVENILE]")) << "column " << col;
            else
                EXPECT_NE(cell, "[JUVENILE]") << "column " << col;
        }
    }
}

// The cell history: "There is no history available." without cell movements; otherwise the list
// of the booking's cell movements, newest first, under the history caption, which is put back.
TEST_P(TransportTest, CellHistoryListsTheCellMovements) {
    onTransportation([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        // Kept for comparison at the end, since the window's caption changes while the list is
        // open.
        const QString caption = rv->windowTitle();
        {
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Information, QStringLiteral("There is no history available."));
            rv->actCellHistory->trigger();
            boxes.verify();
        }
        // The movements are added while the record view is open, after the first trigger found
        // none. The second trigger must therefore read the table again.
        addMove("MOV0001", 1, "C1", "C");
        addMove("MOV0002", 2, "C2", "C");
        // Only C2 gets this destination; C1 keeps COURT. The text in the first row of the list
        // thus tells which of the two is on top.
        jail->execute(
            QStringLiteral(
                "UPDATE TVXMOVE SET DEST = 'Move To Cell - D1-101', DATE = :D WHERE UNIQUEKEY = 'C2'"),
            {{QStringLiteral("D"), QDateTime(QDate::currentDate(), QTime(0, 0))}});
        // A movement of type O on the same booking. The table now holds three movements, and the
        // list must show two.
        addMove("MOV0003", 3, "O1");
        ui::ModalDriver driver;
        driver.then("dlstCellHistory", [&](ui::ModalWindow &d) {
            // The caption changes on the record view behind the list, so it can be checked only
            // while the list is open.
            EXPECT_EQ(rv->windowTitle(), "Cell Movements History");
            auto *grid = d.find<QTableView>("grdLookup");
            EXPECT_EQ(grid->model()->rowCount(), 2) << "cell movements only";
            EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "Move To Cell - D1-101")
                << "newest first";
            // The list is closed without a choice, and the caption must come back all the same.
            d.reject();
        });
        rv->actCellHistory->trigger();
        driver.verify();
        EXPECT_EQ(rv->windowTitle(), caption);
    });
}

// Runs each test of the suite once for each backend and names the runs by it. An instantiation
// covers the suite it names and not the classes derived from it, which is why the rules suite has
// another one below.
INSTANTIATE_TEST_SUITE_P(Backends, TransportTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
INSTANTIATE_TEST_SUITE_P(Backends, TransportRulesTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
