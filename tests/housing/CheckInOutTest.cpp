// Single check-in and check-out of the selected inmate through the main window, on each backend:
// the enabling rules and captions, the questions, the reason and time prompts, the refusals with
// their texts, what a check-out and a check-in write (cell kept or given up), another
// workstation's check-out first, and the commissary rule after a check-out.
#include "../support/ChildWorkstation.h"
#include "GridFit.h"
#include "HousingFixture.h"
#include "LocalZone.h"
#include "booking/CheckInOutInterfaces.h"
#include "booking/dtmSentencingNew.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KeptReads.h"
#include "foundation/data/KvxMSQuery.h"
#include "harness/ScriptedResponder.h"
#include "housing/dmCheckInOut.h"
#include "housing/frmCheckInGroup.h"
#include "housing/frmCheckInOut.h"
#include "housing/frmGroupCheckOut.h"
#include "housing/frmProgressBar.h"
#include "mainwindow/InmateListQuery.h"
#include "mainwindow/frmTvxMainMenu.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/LookupDialog.h"
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <iostream>

using namespace housingtest;

namespace {

const QString kAnotherUserOut =
    QStringLiteral("Another user has checked out inmate [DOE, B1 Q]. The inmate will be updated.");

// Chooses that reason in the reason dialog.
void pickReason(ui::ModalWindow &w, const char *reason) {
    auto *d = qobject_cast<ui::LookupDialog *>(w.widget());
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->dataSet()->locate(QStringLiteral("CheckInOutReasonString"), QLatin1String(reason)));
    w.click("btnOK");
}

// A moment as text with its offset from UTC, which a local time alone lacks in the repeated hour.
QString withOffset(const QDateTime &t) {
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate);
}

class CheckInOutTest : public HousingFixture {
protected:
    void SetUp() override {
        HousingFixture::SetUp();
        base = tvxtest::historyBase();
        struct R {
            int code;
            const char *text;
            int forIn, stops, keeps;
        } reasons[] = {{-1, "Booked", 1, 0, 0},
                       {1, "COURT", 0, 0, 1},
                       {2, "LEAVE", 0, 1, 0},
                       {3, "BACK", 1, 0, 0},
                       {-2, "Released", 0, 0, 0}};
        for (const R &r : reasons)
            jail->execute(
                QStringLiteral("INSERT INTO CfgCheckInOutReasons (CheckInOutReasonCode, "
                               "CheckInOutReasonString, ReasonIsForCheckIn, ClockStopsOnCheckOutFlag, "
                               "KeepCell, UniqueKey) VALUES (:C, :T, :I, :S, :K, :U)"),
                {{QStringLiteral("C"), r.code},
                 {QStringLiteral("T"), QLatin1String(r.text)},
                 {QStringLiteral("I"), r.forIn},
                 {QStringLiteral("S"), r.stops},
                 {QStringLiteral("K"), r.keeps},
                 {QStringLiteral("U"), NewUniqueKey()}});
        // Weekenders, booked an hour ago, checked in at the booking three hours back in the stays.
        jail->execute(QStringLiteral("UPDATE TARVEX SET WEEKENER = 1, MNAME = 'Q'"));
        for (const char *b : {"B1", "B2", "B3"})
            addStay(b, base.addSecs(-3 * 3600));
        cell = addCell("D1", "201", 2, false, 2);
    }

    void addStay(const char *bookNo, const QDateTime &in) {
        jail->execute(
            QStringLiteral("INSERT INTO CheckInOut (BookNo, CheckInOutId, CheckInTime, CheckInReasonCode, "
                           "UniqueKey) VALUES (:B, :I, :T, -1, :K)"),
            {{QStringLiteral("B"), QLatin1String(bookNo)},
             {QStringLiteral("I"), NewUniqueKey()},
             {QStringLiteral("T"), in},
             {QStringLiteral("K"), NewUniqueKey()}});
    }

    // Started with B1 housed in bed 1 of cell 201, on the weekenders tab with B1 selected.
    void startHoused() {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NE(frmTvxMainMenu, nullptr);
        dtmCell->MoveInmateToCell(QStringLiteral("B1"), cell, bed(cell, 1));
        ASSERT_NO_FATAL_FAILURE(select(itWeekenders, "B1"));
    }
    static void select(int tab, const char *bookNo) {
        frmTvxMainMenu->pgctrlInmates->setCurrentIndex(tab);
        frmTvxMainMenu->MainMenuFilter();
        ASSERT_TRUE(dtmTarvex->qryTarvex_MainGrid->locate(QStringLiteral("BOOKNO"), QLatin1String(bookNo)));
        frmTvxMainMenu->UpdateActions();
    }

    // The reason dialog's step: chooses the reason (nullptr: Cancel) and keeps what it showed.
    ui::ModalDriver::Step reasonStep(const char *reason) {
        return [this, reason](ui::ModalWindow &w) {
            auto *d = qobject_cast<ui::LookupDialog *>(w.widget());
            ASSERT_NE(d, nullptr);
            shownReasons.clear();
            for (int r = 0; r < d->grid()->model()->rowCount(); ++r)
                shownReasons << d->grid()->model()->index(r, 0).data().toString().trimmed();
            reasonTitle = w.title();
            reasonHeaders.clear();
            reasonFlags.clear();
            for (int c = 0; c < d->grid()->model()->columnCount(); ++c) {
                reasonHeaders << d->grid()->model()->headerData(c, Qt::Horizontal).toString();
                if (c > 0) reasonFlags << tvxtest::yesNoCells(d->grid(), c).join(QLatin1Char('|'));
            }
            if (!reason) {
                w.click("btnCancel");
                return;
            }
            pickReason(w, reason);
        };
    }
    static ui::ModalDriver::Step timeStep(const QDateTime &at, const QString &caption) {
        return [at, caption](ui::ModalWindow &w) {
            EXPECT_EQ(w.title(), caption);
            w.setDateTime("dtpDateTime", at);
            w.click("btnOK");
        };
    }
    // Runs the action with the reason and time given (no reason: the dialog is not expected).
    void run(QAction *action, const char *reason, const QDateTime &at, bool checkIn,
             bool expectDialogs = true) {
        ui::ModalDriver driver;
        if (expectDialogs) {
            driver.then("dlgCheckInOutReason", reasonStep(reason));
            if (reason) driver.then("frmTimeStampEntry", timeStep(at, checkIn ? "Check In" : "Check Out"));
        }
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        driver.verify();
    }
    void checkOut(const char *reason, const QDateTime &at, bool expectDialogs = true) {
        run(frmTvxMainMenu->actInmateCheckOut, reason, at, false, expectDialogs);
    }
    void checkIn(const char *reason, const QDateTime &at, bool expectDialogs = true) {
        run(frmTvxMainMenu->actInmateCheckIn, reason, at, true, expectDialogs);
    }

    // The booking's stays and absences as "in|reason|out|reason" and "out|reason|stops|in|reason".
    QStringList history(const char *table, const char *bookNo) {
        const bool stays = QLatin1String(table) == QLatin1String("CheckInOut");
        const QString sql =
            stays
                ? QStringLiteral(
                      "SELECT CheckInTime, CheckInReasonCode, CheckOutTime, CheckOutReasonCode, "
                      "CheckInOfficerNumber, CheckOutOfficerNumber FROM CheckInOut WHERE BookNo = :B "
                      "ORDER BY CheckInTime")
                : QStringLiteral("SELECT CheckOutTime, CheckOutReasonCode, ClockStopsFlag, CheckInTime, "
                                 "CheckInReasonCode FROM CheckOutIn WHERE BookNo = :B ORDER BY CheckOutTime");
        // The two times of each row: the first column and the third (stays) or fourth (absences).
        const int otherTime = stays ? 2 : 3;
        QStringList out;
        for (const QVariantList &r : jail->rows(sql, {{QStringLiteral("B"), QLatin1String(bookNo)}})) {
            QStringList f;
            for (int i = 0; i < r.size(); ++i)
                f << (r[i].isNull()                      ? QStringLiteral("-")
                      : i == 0 || i == otherTime         ? hm(r[i].toDateTime())
                      : r[i].typeId() == QMetaType::Bool ? QString::number(r[i].toInt())
                                                         : r[i].toString().trimmed());
            out << f.join('|');
        }
        return out;
    }
    static QString hm(const QDateTime &t) { return t.toString(QStringLiteral("hh:mm")); }

    // More weekenders B4.. of the same facility, each checked in with a stay like the others.
    void addBookings(int from, int to) {
        for (int i = from; i <= to; ++i) {
            const QString b = QStringLiteral("B%1").arg(i);
            jail->execute(
                QStringLiteral(
                    "INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, MNAME, FACICODE, "
                    "FACILITY, NAMERELEAS, CHECKEDIN, WEEKENER) VALUES (:B, :K, :M, 'DOE', :B, 'Q', "
                    "'MAIN', 'Main Jail', 0, 1, 1)"),
                {{QStringLiteral("B"), b},
                 {QStringLiteral("K"), QStringLiteral("K") + b},
                 {QStringLiteral("M"), QStringLiteral("M") + b}});
            addStay(b.toLatin1().constData(), base.addSecs(-3 * 3600));
        }
    }
    // The booking checked out at `out` for COURT (the stay closed, the absence open), as a
    // check-out leaves it.
    void checkedOut(const QString &bookNo, const QDateTime &out) {
        const db::Params p{{QStringLiteral("B"), bookNo}, {QStringLiteral("T"), out}};
        jail->execute(QStringLiteral("UPDATE TARVEX SET CHECKEDIN = 0, NAMERELEAS = 1 WHERE BOOKNO = :B"), p);
        jail->execute(QStringLiteral("UPDATE CheckInOut SET CheckOutTime = :T, CheckOutReasonCode = 1 WHERE "
                                     "BookNo = :B AND CheckOutTime IS NULL"),
                      p);
        jail->execute(
            QStringLiteral("INSERT INTO CheckOutIn (BookNo, UniqueKey, CheckOutTime, CheckOutReasonCode, "
                           "ClockStopsFlag) VALUES (:B, :K, :T, 1, 0)"),
            {{QStringLiteral("B"), bookNo},
             {QStringLiteral("T"), out},
             {QStringLiteral("K"), NewUniqueKey()}});
    }
    // A closed absence of the booking, from `out` to `in`.
    void pastAbsence(const char *bookNo, const QDateTime &out, const QDateTime &in) {
        jail->execute(
            QStringLiteral("INSERT INTO CheckOutIn (BookNo, UniqueKey, CheckOutTime, CheckOutReasonCode, "
                           "ClockStopsFlag, CheckInTime, CheckInReasonCode) VALUES (:B, :K, :O, 2, 1, "
                           ":I, 3)"),
            {{QStringLiteral("B"), QLatin1String(bookNo)},
             {QStringLiteral("K"), NewUniqueKey()},
             {QStringLiteral("O"), out},
             {QStringLiteral("I"), in}});
    }
    // Everything the history and the booking row hold of the booking, to compare before and after.
    QStringList state(const char *bookNo) {
        QStringList out = history("CheckInOut", bookNo) + history("CheckOutIn", bookNo) + moves(bookNo);
        for (const char *c : {"CHECKEDIN", "NAMERELEAS", "CELLKEY", "CELLNO"})
            out << booking(bookNo, c).toString();
        return out;
    }
    // The group check-in window from the main window: marks every row (or those `mark` names), runs
    // it with BACK at `at`, and closes the window when the run leaves it open.
    void groupCheckIn(const QDateTime &at, const std::function<void(TfrmCheckInGroup &)> &beforeRun = {},
                      bool expectDialogs = true) {
        frmTvxMainMenu->UpdateActions();
        ASSERT_TRUE(frmTvxMainMenu->actGroupCheckIn->isEnabled());
        ui::ModalDriver driver;
        driver.then("frmCheckInGroup", [&](ui::ModalWindow &w) {
            auto *f = qobject_cast<TfrmCheckInGroup *>(w.widget());
            ASSERT_NE(f, nullptr);
            w.click("btnSelectAll");
            if (beforeRun) beforeRun(*f);
            w.click("btnCheckIn");
            groupWindowClosedItself = !f->isVisible();
            if (f->isVisible()) w.click("btnClose");
        });
        if (expectDialogs) {
            driver.then("dlgCheckInOutReason", reasonStep("BACK"));
            driver.then("frmTimeStampEntry", timeStep(at, "Check In"));
        }
        frmTvxMainMenu->actGroupCheckIn->trigger();
        driver.verify();
    }
    // Every UPDATE of the booking's absences fails, inside whatever transaction runs it.
    void failAbsenceUpdatesOf(const char *bookNo) {
        QSqlQuery q(jail->sqlDatabase());
        if (site->backend() == db::Backend::SQLite) {
            ASSERT_TRUE(
                q.exec(QStringLiteral("CREATE TRIGGER fail_absence BEFORE UPDATE ON CheckOutIn WHEN "
                                      "OLD.BookNo = '%1' BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                           .arg(QLatin1String(bookNo))))
                << q.lastError().text().toStdString();
        } else {
            ASSERT_TRUE(
                q.exec(QStringLiteral("CREATE FUNCTION jail.fail_absence() RETURNS trigger LANGUAGE plpgsql "
                                      "AS $$ BEGIN IF OLD.bookno = '%1' THEN RAISE EXCEPTION 'injected "
                                      "failure'; END IF; RETURN NEW; END $$")
                           .arg(QLatin1String(bookNo))))
                << q.lastError().text().toStdString();
            ASSERT_TRUE(
                q.exec(QStringLiteral("CREATE TRIGGER fail_absence BEFORE UPDATE ON jail.checkoutin FOR EACH "
                                      "ROW EXECUTE FUNCTION jail.fail_absence()")))
                << q.lastError().text().toStdString();
        }
    }

    bool groupWindowClosedItself = false;
    // The minute the test began (or, where the clock went back lately, the minute before the hour
    // it repeated): every time it enters is whole minutes before it.
    QDateTime base;
    int cell = 0;
    QStringList shownReasons, reasonHeaders, reasonFlags;
    QString reasonTitle;
};

// Who may check in or out on which tab, and the captions named after the selected inmate.
TEST_P(CheckInOutTest, EnablingRulesAndCaptions) {
    ASSERT_NO_FATAL_FAILURE(start());
    jail->execute(QStringLiteral("UPDATE TARVEX SET CHECKEDIN = 0, NAMERELEAS = 1 WHERE BOOKNO = 'B2'"));
    jail->execute(QStringLiteral("UPDATE TARVEX SET WEEKENER = 0 WHERE BOOKNO = 'B3'"));
    struct Case {
        int tab;
        const char *bookNo;
        bool allowOthers;
        const char *outLevel, *inLevel;
        bool outOn, inOn;
    } cases[] = {
        {itWeekenders, "B1", false, "LA", "LA", true, false},
        {itWeekenders, "B2", false, "LA", "LA", false, true},
        {itWeekenders, "B1", false, "XX", "FA", false, false},
        {itWeekenders, "B2", false, "FA", "XX", false, false},
        {itAllInmates, "B3", false, "FA", "FA", false, false},
        {itAllInmates, "B3", true, "FA", "FA", true, false},
        {itAllInmates, "B2", true, "FA", "FA", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << " " << c.bookNo << " others " << c.allowOthers
                                        << " out " << c.outLevel << " in " << c.inLevel);
        ASSERT_NO_FATAL_FAILURE(select(c.tab, c.bookNo));
        dtmTarvex->xbAllowNonWeekenersInmatesCkeckInOut = c.allowOthers;
        frmTvxMainMenu->xsAccessToCheckOutInmate = QLatin1String(c.outLevel);
        frmTvxMainMenu->xsAccessToCheckInInmate = QLatin1String(c.inLevel);
        frmTvxMainMenu->UpdateActions();
        EXPECT_EQ(frmTvxMainMenu->actInmateCheckOut->isEnabled(), c.outOn);
        EXPECT_EQ(frmTvxMainMenu->actInmateCheckIn->isEnabled(), c.inOn);
        EXPECT_EQ(frmTvxMainMenu->actInmateCheckOut->text(),
                  QStringLiteral("Check [ DOE, %1 Q ] Out").arg(QLatin1String(c.bookNo)));
        EXPECT_EQ(frmTvxMainMenu->actInmateCheckIn->text(),
                  QStringLiteral("Check [ DOE, %1 Q ] In").arg(QLatin1String(c.bookNo)));
        EXPECT_EQ(frmTvxMainMenu->ViewXXLog->title(),
                  QStringLiteral("[ DOE, %1 Q ]").arg(QLatin1String(c.bookNo)));
    }
    // Never on the released tab, whatever the setting.
    {
        ui::ScriptedResponder boxes; // no released booking: looking further back is declined
        boxes.expectContaining(QStringLiteral("Match not found for the search criteria."), ui::No);
        frmTvxMainMenu->pgctrlInmates->setCurrentIndex(itReleased);
        boxes.verify();
    }
    dtmTarvex->xbAllowNonWeekenersInmatesCkeckInOut = true;
    frmTvxMainMenu->UpdateActions();
    EXPECT_FALSE(frmTvxMainMenu->actInmateCheckOut->isEnabled());
    EXPECT_FALSE(frmTvxMainMenu->actInmateCheckIn->isEnabled());
}

// A keep-cell check-out leaves cell, bed and count alone and records the absence; the check-in
// back closes it, writes "Checked In Cell" and opens a new stay.
TEST_P(CheckInOutTest, KeepCellCheckOutAndCheckInBack) {
    ASSERT_NO_FATAL_FAILURE(startHoused());
    const QString cellNo = booking("B1", "CELLNO").toString().trimmed();
    const int movesBefore = int(moves("B1").size());
    const QDateTime out = base.addSecs(-3600), back = base.addSecs(-1800);
    {
        ui::ScriptedResponder boxes;
        ASSERT_NO_FATAL_FAILURE(checkOut("COURT", out));
        boxes.verify();
    }
    EXPECT_EQ(reasonTitle, "Reason for Check Out");
    EXPECT_EQ(reasonHeaders, QStringList({"Reason", "Sentencing Clock Stops?", "Inmate Keeps Cell?"}));
    EXPECT_EQ(shownReasons, QStringList({"COURT", "LEAVE"})) << "check-out reasons of code 1 and up, by text";
    EXPECT_EQ(reasonFlags, QStringList({"box off|box on", "box on|box off"}))
        << "clock stops, keeps the cell";
    EXPECT_EQ(booking("B1", "CHECKEDIN").toInt(), 0);
    EXPECT_EQ(booking("B1", "NAMERELEAS").toInt(), 1);
    EXPECT_EQ(booking("B1", "CELLKEY").toInt(), cell);
    EXPECT_EQ(booking("B1", "CELLNO").toString().trimmed(), cellNo);
    EXPECT_EQ(onCell(cell), 1);
    EXPECT_FALSE(bedFree(bed(cell, 1)));
    QStringList m = moves("B1");
    ASSERT_EQ(m.size(), movesBefore + 1);
    EXPECT_EQ(m.last(), QStringLiteral("Checked Out Of Cell - %1|1|0").arg(cellNo));
    const QString stayIn = hm(base.addSecs(-3 * 3600));
    EXPECT_EQ(history("CheckInOut", "B1"),
              QStringList({QStringLiteral("%1|-1|%2|1|-|0100").arg(stayIn, hm(out))}));
    EXPECT_EQ(history("CheckOutIn", "B1"), QStringList({QStringLiteral("%1|1|0|-|-").arg(hm(out))}));
    // The list follows at once: B1 is out now.
    EXPECT_FALSE(dtmTarvex->qryTarvex_MainGrid->fieldByName(QStringLiteral("CHECKEDIN"))->asBoolean());
    EXPECT_TRUE(frmTvxMainMenu->actInmateCheckIn->isEnabled());

    {
        ui::ScriptedResponder boxes;
        ASSERT_NO_FATAL_FAILURE(checkIn("BACK", back));
        boxes.verify();
    }
    EXPECT_EQ(reasonTitle, "Reason for Check In");
    EXPECT_EQ(reasonHeaders, QStringList({"Reason"}));
    EXPECT_EQ(shownReasons, QStringList({"BACK"}));
    EXPECT_EQ(booking("B1", "CHECKEDIN").toInt(), 1);
    EXPECT_EQ(booking("B1", "NAMERELEAS").toInt(), 0);
    m = moves("B1");
    ASSERT_EQ(m.size(), movesBefore + 2);
    EXPECT_EQ(m.last(), QStringLiteral("Checked In Cell - %1|1|0").arg(cellNo));
    EXPECT_EQ(history("CheckInOut", "B1"),
              QStringList({QStringLiteral("%1|-1|%2|1|-|0100").arg(stayIn, hm(out)),
                           QStringLiteral("%1|3|-|-|0100|-").arg(hm(back))}));
    EXPECT_EQ(history("CheckOutIn", "B1"),
              QStringList({QStringLiteral("%1|1|0|%2|3").arg(hm(out), hm(back))}));
    EXPECT_EQ(onCell(cell), 1);
}

// An officer known by one name alone (the site's first user "ADMIN", with no first or middle
// name) is written as that name on the stay and the absence, out and back.
TEST_P(CheckInOutTest, AnOfficerOfOneNameIsWrittenAsThatName) {
    site->open(QStringLiteral("EMPMAST"))
        ->execute(
            QStringLiteral("UPDATE EmpMast SET FNAME = '', MNAME = NULL, LNAME = 'ADMIN' WHERE PERNO = :P"),
            {{QStringLiteral("P"), tvxtest::kPerNo}});
    keptreads::forgetAll();
    ASSERT_NO_FATAL_FAILURE(startHoused());
    {
        ui::ScriptedResponder boxes;
        ASSERT_NO_FATAL_FAILURE(checkOut("COURT", base.addSecs(-3600)));
        ASSERT_NO_FATAL_FAILURE(checkIn("BACK", base.addSecs(-1800)));
        boxes.verify();
    }
    const auto names = [this](const char *table) {
        QStringList out;
        for (const QVariantList &r : jail->rows(
                 QStringLiteral("SELECT CheckOutOfficerName, CheckInOfficerName FROM %1 WHERE BookNo = "
                                "'B1' ORDER BY CheckInTime")
                     .arg(QLatin1String(table))))
            out << (r[0].isNull() ? QStringLiteral("-") : r[0].toString()) + QLatin1Char('|') +
                       (r[1].isNull() ? QStringLiteral("-") : r[1].toString());
        return out;
    };
    EXPECT_EQ(names("CheckInOut"), QStringList({"ADMIN|-", "-|ADMIN"})) << "the stay closed, the next begun";
    EXPECT_EQ(names("CheckOutIn"), QStringList({"ADMIN|ADMIN"}));
}

// A check-out whose reason gives up the cell: "Remove From Cell", the count and the bed freed,
// the eight place columns emptied, the keep-away copy cleared; the check-in back writes no movement.
TEST_P(CheckInOutTest, CheckOutGivingUpTheCell) {
    ASSERT_NO_FATAL_FAILURE(startHoused());
    jail->execute(
        QStringLiteral("INSERT INTO TVXKPFROM (BOOKNO, KORVID, KPF_MNINO, FACILITY, CELLNO, UNIQUEKEY) "
                       "VALUES ('B2', 'MB2', 'MB1', 'Main Jail', 'X', 'KPF1')"));
    const QString cellNo = booking("B1", "CELLNO").toString().trimmed();
    const int movesBefore = int(moves("B1").size());
    const QDateTime out = base.addSecs(-3600);
    {
        ui::ScriptedResponder boxes;
        ASSERT_NO_FATAL_FAILURE(checkOut("LEAVE", out));
        boxes.verify();
    }
    EXPECT_EQ(booking("B1", "CHECKEDIN").toInt(), 0);
    for (const char *column : {"CELLKEY", "CELLLOCATION", "PHASE", "FLOOR", "BED", "TOWER", "POD", "CELLNO"})
        EXPECT_TRUE(booking("B1", column).isNull()) << column;
    EXPECT_EQ(onCell(cell), 0);
    EXPECT_TRUE(bedFree(bed(cell, 1)));
    EXPECT_EQ(
        jail->scalar(QStringLiteral("SELECT CELLNO FROM TVXKPFROM WHERE UNIQUEKEY = 'KPF1'")).toString(), "");
    QStringList m = moves("B1");
    ASSERT_EQ(m.size(), movesBefore + 1);
    EXPECT_EQ(m.last(), QStringLiteral("Remove From Cell - %1|1|0").arg(cellNo));
    EXPECT_EQ(history("CheckOutIn", "B1"), QStringList({QStringLiteral("%1|2|1|-|-").arg(hm(out))}))
        << "the reason stops the clock";

    ASSERT_NO_FATAL_FAILURE(checkIn("BACK", base.addSecs(-60)));
    EXPECT_EQ(booking("B1", "CHECKEDIN").toInt(), 1);
    EXPECT_TRUE(booking("B1", "CELLKEY").isNull()) << "back without a cell";
    EXPECT_EQ(moves("B1").size(), movesBefore + 1);
}

// A cell counter that cannot be written leaves the whole check-out undone: the inmate is still in,
// in the same bed, with no movement written.
TEST_P(CheckInOutTest, AFailingCellCounterUndoesTheCheckOut) {
    ASSERT_NO_FATAL_FAILURE(startHoused());
    const int movesBefore = int(moves("B1").size());
    QSqlQuery q(jail->sqlDatabase());
    if (site->backend() == db::Backend::SQLite) {
        ASSERT_TRUE(
            q.exec(QStringLiteral("CREATE TRIGGER fail_count BEFORE UPDATE OF OnCell ON CfgCell BEGIN "
                                  "SELECT RAISE(ABORT, 'injected failure'); END")))
            << q.lastError().text().toStdString();
    } else {
        ASSERT_TRUE(
            q.exec(QStringLiteral("CREATE FUNCTION jail.fail_count() RETURNS trigger LANGUAGE plpgsql "
                                  "AS $$ BEGIN RAISE EXCEPTION 'injected failure'; END $$")))
            << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER fail_count BEFORE UPDATE OF oncell ON jail.cfgcell "
                                          "FOR EACH ROW EXECUTE FUNCTION jail.fail_count()")))
            << q.lastError().text().toStdString();
    }
    {
        ui::ScriptedResponder boxes;
        boxes.expectContaining(QStringLiteral("injected failure"));
        ASSERT_NO_FATAL_FAILURE(checkOut("LEAVE", base.addSecs(-3600)));
        boxes.verify();
    }
    EXPECT_EQ(booking("B1", "CHECKEDIN").toInt(), 1);
    EXPECT_EQ(booking("B1", "CELLKEY").toInt(), cell);
    EXPECT_EQ(onCell(cell), 1);
    EXPECT_FALSE(bedFree(bed(cell, 1)));
    EXPECT_EQ(moves("B1").size(), movesBefore);
    EXPECT_TRUE(history("CheckOutIn", "B1").isEmpty());
}

// The questions before a check-out, each with the inmate's full name: No ends it without a change;
// No to the property question still checks out, without releasing the property.
TEST_P(CheckInOutTest, QuestionsBeforeTheCheckOut) {
    auto mni = site->open(QStringLiteral("MNI"));
    mni->execute(QStringLiteral("INSERT INTO MNI (KORVID, WARACT, UNIQUEKEY) VALUES ('MB1', 1, 'MNI1')"));
    jail->execute(
        QStringLiteral("INSERT INTO TVXCASE (BOOKNO, CASENO, ACTIVE, CANCEL, UNIQUEKEY) VALUES ('B2', "
                       "'C1', 1, 0, 'CASE1')"));
    jail->execute(
        QStringLiteral("INSERT INTO TVXVICTIM (BOOKNO, NOTIFYOFREL, UNIQUEKEY) VALUES ('B3', 1, 'VIC1')"));
    jail->execute(
        QStringLiteral("INSERT INTO TVXIPROP (BOOKNO, PROPERTYNO, PROPRELEASE, UNIQUEKEY) VALUES ('B3', "
                       "'PROP0001', 0, 'PROP1')"));
    ASSERT_NO_FATAL_FAILURE(start());
    const QString warrants =
        QStringLiteral("DOE B1 Q has pending warrants. Do you still want to Check [OUT]?");
    const QString cases = QStringLiteral("DOE B2 Q has cases pending. Do you still want to Check [OUT]?");
    const QString victims =
        QStringLiteral("DOE B3 Q has victims that need to be notified.  Do you still want to Check [OUT]?");
    const QString property = QStringLiteral(
        "DOE B3 Q has property that has not been released. Do you want to release property to inmate? If you "
        "select Yes, property will automatically be released to the inmate.");
    struct Case {
        const char *bookNo;
        QList<std::pair<QString, int>> boxes;
        bool dialogs, checkedOut;
    } table[] = {
        {"B1", {{warrants, ui::No}}, false, false},
        {"B2", {{cases, ui::No}}, false, false},
        {"B3", {{victims, ui::No}}, false, false},
        {"B3", {{victims, ui::Yes}, {property, ui::No}}, true, true},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.bookNo);
        ASSERT_NO_FATAL_FAILURE(select(itWeekenders, c.bookNo));
        ui::ScriptedResponder boxes;
        for (const auto &[text, answer] : c.boxes)
            boxes.expect(ui::BoxIcon::Question, text, answer);
        ASSERT_NO_FATAL_FAILURE(checkOut("COURT", base.addSecs(-600), c.dialogs));
        boxes.verify();
        EXPECT_EQ(booking(c.bookNo, "CHECKEDIN").toInt(), c.checkedOut ? 0 : 1);
        EXPECT_EQ(history("CheckOutIn", c.bookNo).size(), c.checkedOut ? 1 : 0);
    }
    EXPECT_EQ(booking("B2", "CASESPEND").toInt(), 1) << "the question keeps the booking's flag";
    EXPECT_EQ(
        jail->scalar(QStringLiteral("SELECT PROPRELEASE FROM TVXIPROP WHERE UNIQUEKEY = 'PROP1'")).toInt(),
        0);
}

// The refusals of the rules, each an error box that changes nothing; a cancelled reason or time
// ends without a message.
TEST_P(CheckInOutTest, RefusalsAndCancels) {
    ASSERT_NO_FATAL_FAILURE(start());
    const QDateTime stayIn = base.addSecs(-3 * 3600);
    jail->execute(QStringLiteral("DELETE FROM CheckInOut WHERE BookNo = 'B3'"));
    // B2 is out since two hours; B1's stays say out while the booking row says in.
    jail->execute(QStringLiteral("UPDATE TARVEX SET CHECKEDIN = 0, NAMERELEAS = 1 WHERE BOOKNO = 'B2'"));
    jail->execute(
        QStringLiteral("UPDATE CheckInOut SET CheckOutTime = :T, CheckOutReasonCode = 1 WHERE BookNo = 'B2'"),
        {{QStringLiteral("T"), base.addSecs(-2 * 3600)}});
    struct Case {
        const char *what, *bookNo;
        bool checkIn;
        QDateTime at;
        QString text;
    } cases[] = {
        {"no stay at all", "B3", false, base.addSecs(-60), "This inmate's check in history is incorrect."},
        {"out at the stay's check-in", "B1", false, stayIn,
         "Check out time must be after last check in time."},
        {"in at the check-out time", "B2", true, base.addSecs(-2 * 3600),
         "Check in time must be after last check out time."},
        {"in without a stay", "B3", true, base.addSecs(-60), "This inmate's check in history is incorrect."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        jail->execute(QStringLiteral("UPDATE TARVEX SET CHECKEDIN = :IN WHERE BOOKNO = 'B3'"),
                      {{QStringLiteral("IN"), c.checkIn ? 0 : 1}});
        ASSERT_NO_FATAL_FAILURE(select(itWeekenders, c.bookNo));
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Error, c.text);
        ASSERT_NO_FATAL_FAILURE(c.checkIn ? checkIn("BACK", c.at) : checkOut("COURT", c.at));
        boxes.verify();
        EXPECT_EQ(booking(c.bookNo, "CHECKEDIN").toInt(), c.checkIn ? 0 : 1);
    }
    // The stays say B1 is out already.
    jail->execute(QStringLiteral("UPDATE CheckInOut SET CheckOutTime = :T WHERE BookNo = 'B1'"),
                  {{QStringLiteral("T"), base.addSecs(-2 * 3600)}});
    ASSERT_NO_FATAL_FAILURE(select(itWeekenders, "B1"));
    {
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Error, "This inmate is already checked out.");
        ASSERT_NO_FATAL_FAILURE(checkOut("COURT", base.addSecs(-60)));
        boxes.verify();
    }
    // Cancelling the reason, or the time, changes nothing and says nothing.
    jail->execute(QStringLiteral("UPDATE CheckInOut SET CheckOutTime = NULL WHERE BookNo = 'B1'"));
    {
        ui::ScriptedResponder boxes;
        ASSERT_NO_FATAL_FAILURE(checkOut(nullptr, {}));
        ui::ModalDriver driver;
        driver.then("dlgCheckInOutReason", reasonStep("COURT"));
        driver.then("frmTimeStampEntry", [](ui::ModalWindow &w) { w.click("btnCancel"); });
        frmTvxMainMenu->actInmateCheckOut->trigger();
        driver.verify();
        boxes.verify();
    }
    EXPECT_EQ(booking("B1", "CHECKEDIN").toInt(), 1);
    EXPECT_TRUE(history("CheckOutIn", "B1").isEmpty());
}

// Where the clock goes back (11/01/2026 02:00 CDT is 01:00 CST), an inmate out at 01:50 CDT is back
// twenty minutes later, at 01:10 CST: the stored readings run backwards, the moments do not. The
// stay began in winter.
TEST_P(CheckInOutTest, ACheckInAfterTheClockWentBackFollowsTheCheckOut) {
    tvxtest::LocalZone zone("America/Chicago");
    const QDateTime out = QDateTime(QDate(2026, 11, 1), QTime(6, 50), Qt::UTC).toLocalTime();
    const QDateTime back = out.addSecs(20 * 60);
    TdtmTarvex::SetClock([back] { return back.addSecs(120); });
    const auto realClock = qScopeGuard([] { TdtmTarvex::SetClock(nullptr); });
    ASSERT_NO_FATAL_FAILURE(start());
    jail->execute(
        QStringLiteral("UPDATE CheckInOut SET CheckInTime = :I, CheckOutTime = :O WHERE BookNo = 'B1'"),
        {{QStringLiteral("I"), QDateTime(QDate(2026, 1, 15), QTime(8, 0))}, {QStringLiteral("O"), out}});
    TdmCheckInOut module;
    EXPECT_EQ(module.CanCheckInInmate(QStringLiteral("B1"), back), cirOk);
    EXPECT_EQ(module.CanCheckInInmate(QStringLiteral("B1"), out.addSecs(-60)), cirBadTime);
}

// Another workstation checks B1 out between this one's checks and its write: the guarded update
// finds the row changed, the officer is told, and nothing of this check-out is stored. Afterwards
// the main window answers that the inmate is out already.
TEST_P(CheckInOutTest, AnotherWorkstationCheckedOutFirst) {
    ASSERT_NO_FATAL_FAILURE(startHoused());
    jail->execute(
        QStringLiteral("INSERT INTO TVXIPROP (BOOKNO, PROPERTYNO, PROPRELEASE, UNIQUEKEY) VALUES ('B1', "
                       "'PROP0001', 0, 'PROP1')"));
    const QStringList movesBefore = moves("B1");
    TdmCheckInOut module;
    dtmTarvex->xsTvxNO = QStringLiteral("B1");
    dtmTarvex->xsTvxMNINO = QStringLiteral("MB1");
    const QDateTime at = base.addSecs(-600);
    ASSERT_EQ(module.CanCheckOutInmate(QStringLiteral("B1"), at), cirOk);
    // The other workstation's check-out, committed.
    jail->execute(QStringLiteral("UPDATE TARVEX SET CHECKEDIN = 0, NAMERELEAS = 1 WHERE BOOKNO = 'B1'"));
    TReasonInfo leave;
    leave.ReasonCode = 2;
    {
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Error, kAnotherUserOut);
        EXPECT_FALSE(module.CheckOutInmate(dtmTarvex->qryTarvex_MainGrid, leave, at, true));
        boxes.verify();
    }
    EXPECT_EQ(moves("B1"), movesBefore);
    EXPECT_EQ(onCell(cell), 1);
    EXPECT_FALSE(bedFree(bed(cell, 1)));
    EXPECT_EQ(booking("B1", "CELLKEY").toInt(), cell);
    EXPECT_TRUE(history("CheckOutIn", "B1").isEmpty());
    EXPECT_EQ(
        jail->scalar(QStringLiteral("SELECT COUNT(*) FROM CheckInOut WHERE BookNo = 'B1' AND CheckOutTime "
                                    "IS NULL"))
            .toInt(),
        1);
    EXPECT_EQ(
        jail->scalar(QStringLiteral("SELECT PROPRELEASE FROM TVXIPROP WHERE UNIQUEKEY = 'PROP1'")).toInt(),
        0);
    // The main window reads the row again and answers.
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Information, "Inmate is already Checked Out.");
    frmTvxMainMenu->actInmateCheckOut->trigger();
    boxes.verify();
}

// Run only as the child of the test below: another workstation, the program started on the
// parent's site and signed in as another officer, checking B1 in or out through its main window
// at the time given, when told to.
TEST(CheckInOutChild, DISABLED_ChecksB1InOrOut) {
    const QString program = qEnvironmentVariable("TVX_CIO_APP");
    if (program.isEmpty()) GTEST_SKIP() << "run by CheckInOutTest";
    const bool checkIn = qEnvironmentVariable("TVX_CIO_WAY") == QLatin1String("IN");
    TPelorinIni::SetExecutablePathForSearch(program);
    auto startup = std::make_unique<TProgramStartup>();
    {
        ui::ModalDriver driver;
        driver.then("frmLoginDialog", tvxtest::signInStep(QStringLiteral("SECOND")));
        ASSERT_EQ(startup->Start(), TProgramStartup::Outcome::Ready);
        driver.verify();
    }
    frmTvxMainMenu->pgctrlInmates->setCurrentIndex(itWeekenders);
    ASSERT_TRUE(dtmTarvex->qryTarvex_MainGrid->locate(QStringLiteral("BOOKNO"), QStringLiteral("B1")));
    tvxtest::childWaitForGo();
    ui::ScriptedResponder boxes; // nothing to ask or refuse: the other one goes through
    ui::ModalDriver driver;
    driver.then("dlgCheckInOutReason",
                [checkIn](ui::ModalWindow &w) { pickReason(w, checkIn ? "BACK" : "COURT"); });
    driver.then("frmTimeStampEntry", [](ui::ModalWindow &w) {
        w.setDateTime("dtpDateTime",
                      QDateTime::fromString(qEnvironmentVariable("TVX_CIO_AT"), Qt::ISODate).toLocalTime());
        w.click("btnOK");
    });
    frmTvxMainMenu->UpdateActions();
    QAction *action = checkIn ? frmTvxMainMenu->actInmateCheckIn : frmTvxMainMenu->actInmateCheckOut;
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    driver.verify();
    boxes.verify();
    std::cout << "DONE" << std::endl;
    startup->FreeAll();
}

// Two workstations check B1 out (then in) at once, and the other's lands while this one's reason
// is asked: this one is refused with the rules' text, and then lists B1 and counts the tabs as
// stored.
TEST_P(CheckInOutTest, ARefusalForAnotherWorkstationsCheckShowsWhatIsStored) {
    addUser(QStringLiteral("SECOND"), true);
    const struct {
        const char *way;
        bool checkIn;
        const char *refusal, *weekenders, *all;
        int minutesAgo; // when the other workstation's happened
    } cases[] = {{"OUT", false, "This inmate is already checked out.",
                  "Weekenders In (2) / Weekenders Out (1)", "All Inmates In (2) / Out (1)", 10},
                 {"IN", true, "This inmate is already checked in.", "Weekenders In (3) / Weekenders Out (0)",
                  "All Inmates In (3) / Out (0)", 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(select(itWeekenders, "B1"));
        tvxtest::ChildWorkstation other(
            QStringLiteral("CheckInOutChild.DISABLED_ChecksB1InOrOut"),
            {{QStringLiteral("TVX_CIO_APP"), site->appDir() + QStringLiteral("/tarvex")},
             {QStringLiteral("TVX_CIO_WAY"), QLatin1String(c.way)},
             {QStringLiteral("TVX_CIO_AT"), withOffset(base.addSecs(-60 * c.minutesAgo))}});
        ASSERT_TRUE(other.waitFor(QStringLiteral("READY"), 120));
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Error, QLatin1String(c.refusal));
        ui::ModalDriver driver;
        driver.then("dlgCheckInOutReason", [&](ui::ModalWindow &w) {
            other.say("GO");
            ASSERT_TRUE(other.waitFor(QStringLiteral("DONE"), 120));
            pickReason(w, c.checkIn ? "BACK" : "COURT");
        });
        driver.then("frmTimeStampEntry",
                    timeStep(base.addSecs(-2 * 60), c.checkIn ? "Check In" : "Check Out"));
        frmTvxMainMenu->UpdateActions();
        QAction *action = c.checkIn ? frmTvxMainMenu->actInmateCheckIn : frmTvxMainMenu->actInmateCheckOut;
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        driver.verify();
        boxes.verify();
        EXPECT_TRUE(other.finished()) << other.output().toStdString();
        EXPECT_EQ(booking("B1", "CHECKEDIN").toBool(), c.checkIn) << "the other workstation's";
        // The list and the counts as stored.
        db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
        ASSERT_EQ(list->fieldByName(QStringLiteral("BOOKNO"))->asString().trimmed(), QStringLiteral("B1"));
        EXPECT_EQ(list->fieldByName(QStringLiteral("CHECKEDIN"))->asBoolean(), c.checkIn);
        EXPECT_EQ(frmTvxMainMenu->pgctrlInmates->tabText(itWeekenders), QString::fromLatin1(c.weekenders));
        EXPECT_EQ(frmTvxMainMenu->pgctrlInmates->tabText(0), QString::fromLatin1(c.all));
        frmTvxMainMenu->UpdateActions();
        EXPECT_EQ(frmTvxMainMenu->actInmateCheckIn->isEnabled(), !c.checkIn);
        EXPECT_EQ(frmTvxMainMenu->actInmateCheckOut->isEnabled(), c.checkIn);
        startup->FreeAll();
        startup.reset();
        RegisterMainWindow(nullptr);
    }
}

// The commissary rule after a single check-out: only with SynchInterfaceDataWhenInmateCheckOut,
// and then by SynchInterfaceInmateCheckOutWhenX and whether the property was released with it.
TEST_P(CheckInOutTest, CommissaryRuleAfterCheckOut) {
    QTemporaryDir vendorDir;
    ASSERT_TRUE(vendorDir.isValid());
    jail->execute(
        QStringLiteral("INSERT INTO CFGVENDOR (VENDORNO, ACTIVE, INTERFACETYPE, INTERFACE_DLL, FILEPATH, "
                       "UNIQUEKEY) VALUES ('V1', 1, 'Synch', 'KvxCommissaryVendor.dll', :P, 'V1')"),
        {{QStringLiteral("P"), vendorDir.path()}});
    ASSERT_NO_FATAL_FAILURE(startHoused());
    const QString file = vendorDir.filePath(QStringLiteral("VendorInmates.txt"));
    struct Case {
        bool synch;
        int whenX;
        bool releaseProperty, sent;
    } cases[] = {{false, 2, true, false}, {true, 2, false, true}, {true, 0, true, true},
                 {true, 0, false, false}, {true, 1, false, true}, {true, 1, true, false},
                 {true, 3, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "synch " << c.synch << " when " << c.whenX << " release " << c.releaseProperty);
        QFile::remove(file);
        // B1 in again, with unreleased property.
        jail->execute(QStringLiteral("DELETE FROM CheckInOut WHERE BookNo = 'B1'"));
        jail->execute(QStringLiteral("DELETE FROM CheckOutIn WHERE BookNo = 'B1'"));
        jail->execute(QStringLiteral("DELETE FROM TVXIPROP WHERE BookNo = 'B1'"));
        jail->execute(QStringLiteral("UPDATE TARVEX SET CHECKEDIN = 1, NAMERELEAS = 0 WHERE BOOKNO = 'B1'"));
        jail->execute(
            QStringLiteral("INSERT INTO TVXIPROP (BOOKNO, PROPERTYNO, PROPRELEASE, UNIQUEKEY) VALUES "
                           "('B1', 'PROP0001', 0, 'PROP1')"));
        addStay("B1", base.addSecs(-3 * 3600));
        dtmSharedINI->WriteBooleanValue(QStringLiteral("Commissary"),
                                        QStringLiteral("SynchInterfaceDataWhenInmateCheckOut"), c.synch);
        dtmSharedINI->WriteIntegerValue(QStringLiteral("Commissary"),
                                        QStringLiteral("SynchInterfaceInmateCheckOutWhenX"), c.whenX);
        ASSERT_NO_FATAL_FAILURE(select(itWeekenders, "B1"));
        ui::ScriptedResponder boxes;
        boxes.expectContaining(QStringLiteral("has property that has not been released"),
                               c.releaseProperty ? ui::Yes : ui::No);
        ASSERT_NO_FATAL_FAILURE(checkOut("COURT", base.addSecs(-600)));
        boxes.verify();
        EXPECT_EQ(booking("B1", "CHECKEDIN").toInt(), 0);
        EXPECT_EQ(jail->scalar(QStringLiteral("SELECT PROPRELEASE FROM TVXIPROP WHERE UNIQUEKEY = 'PROP1'"))
                      .toInt(),
                  c.releaseProperty ? 1 : 0);
        QFile f(file);
        EXPECT_EQ(f.exists(), c.sent);
        if (c.sent && f.open(QIODevice::ReadOnly)) {
            const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), 1);
            EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\t1"))) << "triggered by the check-out";
        }
    }
}

// A group check-out checks each inmate out in a transaction of its own: a failure at the third
// inmate (its bed is not a whole number) ends the run there with the window's message, the two
// before it out of their cells and the third untouched.
TEST_P(CheckInOutTest, GroupCheckOutStopsAtAFailingInmate) {
    ASSERT_NO_FATAL_FAILURE(start());
    const int other = addCell("D1", "202", 2, false, 2);
    dtmCell->MoveInmateToCell(QStringLiteral("B1"), cell, bed(cell, 1));
    dtmCell->MoveInmateToCell(QStringLiteral("B2"), cell, bed(cell, 2));
    dtmCell->MoveInmateToCell(QStringLiteral("B3"), other, bed(other, 1));
    jail->execute(QStringLiteral("UPDATE TARVEX SET BED = 'X' WHERE BOOKNO = 'B3'"));
    const QStringList thirdMoves = moves("B3");
    frmTvxMainMenu->UpdateActions();
    ASSERT_TRUE(frmTvxMainMenu->actGroupCheckOut->isEnabled());
    ui::ScriptedResponder boxes;
    boxes.expect(
        ui::BoxIcon::Warning,
        QStringLiteral("'X' is not a valid integer value / procedure: TfrmGroupCheckInOut.CheckOut"));
    ui::ModalDriver driver;
    driver.then("frmGroupCheckOut", [](ui::ModalWindow &w) {
        w.click("btnSelectAll");
        w.click("btnCheckOut");
    });
    driver.then("dlgCheckInOutReason", reasonStep("LEAVE"));
    driver.then("frmTimeStampEntry", timeStep(base.addSecs(-600), "Check Out"));
    frmTvxMainMenu->actGroupCheckOut->trigger();
    driver.verify();
    boxes.verify();
    for (const char *b : {"B1", "B2"}) {
        EXPECT_EQ(booking(b, "CHECKEDIN").toInt(), 0) << b;
        EXPECT_TRUE(booking(b, "CELLKEY").isNull()) << b;
        EXPECT_EQ(history("CheckOutIn", b).size(), 1) << b;
    }
    EXPECT_EQ(onCell(cell), 0);
    EXPECT_TRUE(bedFree(bed(cell, 1)));
    EXPECT_TRUE(bedFree(bed(cell, 2)));
    EXPECT_EQ(booking("B3", "CHECKEDIN").toInt(), 1);
    EXPECT_EQ(booking("B3", "CELLKEY").toInt(), other);
    EXPECT_EQ(onCell(other), 1);
    EXPECT_FALSE(bedFree(bed(other, 1)));
    EXPECT_EQ(moves("B3"), thirdMoves);
    EXPECT_TRUE(history("CheckOutIn", "B3").isEmpty());
}

// Every selected inmate's time is tested first: one refused checks out nobody, names that inmate
// and keeps the window open.
TEST_P(CheckInOutTest, GroupCheckOutRefusedForOneChecksOutNobody) {
    ASSERT_NO_FATAL_FAILURE(start());
    jail->execute(QStringLiteral("UPDATE CheckInOut SET CheckInTime = :T WHERE BookNo = 'B2'"),
                  {{QStringLiteral("T"), base.addSecs(-300)}});
    ui::ScriptedResponder boxes;
    boxes.expect(
        QStringLiteral("The check out time must be after the latest check in time. Could not check out "
                       "the following inmates: \r\n\r\nB2 DOE, B2 Q\r\n"));
    ui::ModalDriver driver;
    driver.then("frmGroupCheckOut", [](ui::ModalWindow &w) {
        w.click("btnSelectAll");
        w.click("btnCheckOut");
        w.click("btnClose");
    });
    driver.then("dlgCheckInOutReason", reasonStep("COURT"));
    driver.then("frmTimeStampEntry", timeStep(base.addSecs(-600), "Check Out"));
    frmTvxMainMenu->actGroupCheckOut->trigger();
    driver.verify();
    boxes.verify();
    for (const char *b : {"B1", "B2", "B3"})
        EXPECT_EQ(booking(b, "CHECKEDIN").toInt(), 1) << b;
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM CheckOutIn")).toInt(), 0);
}

// A group check-in writes each inmate in a transaction of its own: a failure inside the third
// inmate's check-in (its absence cannot be closed) leaves that inmate exactly as before, including
// the cell movement written earlier in the same transaction; the two before it are in, and the run
// ends there with the window's message and the window left open.
TEST_P(CheckInOutTest, GroupCheckInFailingThirdInmateIsLeftAsBefore) {
    addBookings(4, 4);
    ASSERT_NO_FATAL_FAILURE(start());
    dtmCell->MoveInmateToCell(QStringLiteral("B3"), cell, bed(cell, 1)); // kept while out
    for (const char *b : {"B1", "B2", "B3", "B4"})
        checkedOut(QLatin1String(b), base.addSecs(-2 * 3600));
    ASSERT_NO_FATAL_FAILURE(failAbsenceUpdatesOf("B3"));
    const QStringList third = state("B3"), fourth = state("B4");
    const QDateTime at = base.addSecs(-60);
    ui::ScriptedResponder boxes;
    boxes.expectContaining(QStringLiteral(" / procedure: TCheckInGroupForm.CheckIn"));
    ASSERT_NO_FATAL_FAILURE(groupCheckIn(at));
    boxes.verify();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].box.icon, ui::BoxIcon::Warning);
    EXPECT_TRUE(boxes.shown()[0].box.text.contains(QStringLiteral("injected failure")));
    EXPECT_FALSE(groupWindowClosedItself);
    const QString out = hm(base.addSecs(-2 * 3600)), stayIn = hm(base.addSecs(-3 * 3600));
    for (const char *b : {"B1", "B2"}) {
        SCOPED_TRACE(b);
        EXPECT_EQ(booking(b, "CHECKEDIN").toInt(), 1);
        EXPECT_EQ(booking(b, "NAMERELEAS").toInt(), 0);
        EXPECT_EQ(history("CheckOutIn", b), QStringList({QStringLiteral("%1|1|0|%2|3").arg(out, hm(at))}));
        EXPECT_EQ(history("CheckInOut", b), QStringList({QStringLiteral("%1|-1|%2|1|-|-").arg(stayIn, out),
                                                         QStringLiteral("%1|3|-|-|0100|-").arg(hm(at))}));
    }
    EXPECT_EQ(state("B3"), third);
    EXPECT_EQ(state("B4"), fourth) << "the run ends at the failing inmate";
}

// Another workstation checks the third inmate in while the window is open: that inmate gets the
// module's message and keeps the other workstation's state, the run goes on with the fourth, and the
// report counts only the inmates this run checked in.
TEST_P(CheckInOutTest, GroupCheckInGoesOnAfterAnotherWorkstationsCheckIn) {
    addBookings(4, 4);
    ASSERT_NO_FATAL_FAILURE(start());
    for (const char *b : {"B1", "B2", "B3", "B4"})
        checkedOut(QLatin1String(b), base.addSecs(-2 * 3600));
    QStringList third;
    ui::ScriptedResponder boxes;
    boxes.expect(
        ui::BoxIcon::Error,
        QStringLiteral("Another user has checked in inmate [DOE, B3 Q]. The inmate will be updated."));
    boxes.expect(ui::BoxIcon::Information, QStringLiteral("Successfully checked in 3 inmate(s)."));
    ASSERT_NO_FATAL_FAILURE(groupCheckIn(base.addSecs(-60), [&](TfrmCheckInGroup &) {
        jail->execute(QStringLiteral("UPDATE TARVEX SET CHECKEDIN = 1, NAMERELEAS = 0 WHERE BOOKNO = 'B3'"));
        third = state("B3");
    }));
    boxes.verify();
    EXPECT_TRUE(groupWindowClosedItself);
    EXPECT_EQ(state("B3"), third);
    for (const char *b : {"B1", "B2", "B4"}) {
        EXPECT_EQ(booking(b, "CHECKEDIN").toInt(), 1) << b;
        EXPECT_EQ(history("CheckInOut", b).size(), 2) << b;
    }
}

// The date checks: a check-in time inside a closed absence, or after a closed absence that ended
// after the open one began, stops the whole run and names those inmates; an absence that ended
// before the open one began does not count. The check-out check finds the absences that contain
// the moment, both ends included.
TEST_P(CheckInOutTest, GroupCheckInOverlappingAbsencesStopTheRun) {
    ASSERT_NO_FATAL_FAILURE(start());
    for (const char *b : {"B1", "B2", "B3"})
        checkedOut(QLatin1String(b), base.addSecs(-2 * 3600));
    pastAbsence("B1", base.addSecs(-20 * 60), base.addSecs(-5 * 60));    // contains the time
    pastAbsence("B2", base.addSecs(-90 * 60), base.addSecs(-30 * 60));   // after the open check-out
    pastAbsence("B3", base.addSecs(-6 * 3600), base.addSecs(-5 * 3600)); // before it
    QStringList before;
    for (const char *b : {"B1", "B2", "B3"})
        before << state(b);
    ui::ScriptedResponder boxes;
    boxes.expect(
        ui::BoxIcon::Warning,
        QStringLiteral("The following inmate(s) were Checked Out during the selected time period: "
                       "\r\n\r\nB1 DOE, B1 Q\r\nB2 DOE, B2 Q\r\n\r\nPlease select a new date and time "
                       "or remove the inmates from the selection."));
    ASSERT_NO_FATAL_FAILURE(groupCheckIn(base.addSecs(-10 * 60)));
    boxes.verify();
    EXPECT_FALSE(groupWindowClosedItself);
    QStringList after;
    for (const char *b : {"B1", "B2", "B3"})
        after << state(b);
    EXPECT_EQ(after, before) << "nobody is checked in";

    TKvxMSQuery *q = dtmSentencingNew->qryCheckCheckOutTime;
    jail->execute(QStringLiteral("DELETE FROM CfgCheckInOutReasons WHERE CheckInOutReasonCode = 2"));
    const struct {
        int minutesBefore;
        bool found;
    } moments[] = {{21, false}, {20, true}, {12, true}, {5, true}, {4, false}};
    for (const auto &m : moments) {
        SCOPED_TRACE(m.minutesBefore);
        q->close();
        q->setParam(QStringLiteral("BookNo"), QStringLiteral("B1"));
        q->setParam(QStringLiteral("CheckOutDateTime"), base.addSecs(-60 * m.minutesBefore));
        q->open();
        ASSERT_EQ(q->recordCount(), m.found ? 1 : 0) << "the open absence contains no moment";
        if (m.found) {
            EXPECT_EQ(q->fieldByName(QStringLiteral("Reason"))->asString(), "Unknown");
        }
        q->close();
    }
}

// A check-in time before one inmate's check-out: the others are checked in, the report names the
// refused inmate, and the window stays open.
TEST_P(CheckInOutTest, GroupCheckInBeforeOneCheckOutChecksInTheOthers) {
    ASSERT_NO_FATAL_FAILURE(start());
    checkedOut(QStringLiteral("B1"), base.addSecs(-30 * 60));
    checkedOut(QStringLiteral("B2"), base.addSecs(-2 * 3600));
    checkedOut(QStringLiteral("B3"), base.addSecs(-2 * 3600));
    ui::ScriptedResponder boxes;
    boxes.expect(
        ui::BoxIcon::Information,
        QStringLiteral("Successfully checked in 2 inmate(s).\r\n\r\nCould not check in the following 1 "
                       "inmate(s) because the check in time is before their check out time.\r\nDOE, B1 Q"));
    ASSERT_NO_FATAL_FAILURE(groupCheckIn(base.addSecs(-3600), [](TfrmCheckInGroup &f) {
        f.edtLastName->setText(QStringLiteral("DOE"));
        f.actSearch->trigger();
        EXPECT_EQ(f.MarkedCount(), 3) << "the marks outlive a search that lists their rows";
    }));
    boxes.verify();
    EXPECT_FALSE(groupWindowClosedItself);
    EXPECT_EQ(booking("B1", "CHECKEDIN").toInt(), 0);
    EXPECT_EQ(history("CheckOutIn", "B1"),
              QStringList({QStringLiteral("%1|1|0|-|-").arg(hm(base.addSecs(-1800)))}));
    EXPECT_EQ(booking("B2", "CHECKEDIN").toInt(), 1);
    EXPECT_EQ(booking("B3", "CHECKEDIN").toInt(), 1);
}

// Ten inmates run without the progress window; eleven show it from 0 to 100 and close it.
TEST_P(CheckInOutTest, GroupCheckInProgressFromElevenInmates) {
    addBookings(4, 11);
    ASSERT_NO_FATAL_FAILURE(start());
    for (int i = 1; i <= 10; ++i)
        checkedOut(QStringLiteral("B%1").arg(i), base.addSecs(-2 * 3600));
    const qsizetype shownBefore = TfrmProgressBar::Shown().size();
    {
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Information, QStringLiteral("Successfully checked in 10 inmate(s)."));
        ASSERT_NO_FATAL_FAILURE(groupCheckIn(base.addSecs(-3600)));
        boxes.verify();
    }
    EXPECT_EQ(TfrmProgressBar::Shown().size(), shownBefore);
    for (int i = 1; i <= 11; ++i)
        checkedOut(QStringLiteral("B%1").arg(i), base.addSecs(-30 * 60));
    {
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Information, QStringLiteral("Successfully checked in 11 inmate(s)."));
        ASSERT_NO_FATAL_FAILURE(groupCheckIn(base.addSecs(-60)));
        boxes.verify();
    }
    const QStringList shown = TfrmProgressBar::Shown().mid(shownBefore);
    ASSERT_EQ(shown.size(), 13);
    EXPECT_EQ(shown.first(), "0 of 11 inmates checked in.|0");
    EXPECT_EQ(shown[1], "1 of 11 inmates checked in.|9");
    EXPECT_EQ(shown[6], "6 of 11 inmates checked in.|55");
    EXPECT_EQ(shown.last(), "11 of 11 inmates checked in.|100");
    EXPECT_EQ(TfrmProgressBar::Current(), nullptr);
}

// The group check-out's search: names typed (a quote is only a character), the dorm, the weekender
// box; the selection survives searches and sorts, an inmate is selected once however often marked,
// and the lower grid's Delete takes an inmate off.
TEST_P(CheckInOutTest, GroupCheckOutSearchKeepsTheSelection) {
    addDormAndCustodyLevel();
    ASSERT_NO_FATAL_FAILURE(start());
    dtmCell->MoveInmateToCell(QStringLiteral("B1"), cell, bed(cell, 1));
    jail->execute(QStringLiteral("UPDATE TARVEX SET WEEKENER = 0 WHERE BOOKNO = 'B3'"));
    ui::ModalDriver driver;
    driver.then("frmGroupCheckOut", [&](ui::ModalWindow &w) {
        auto *f = qobject_cast<TfrmGroupCheckOut *>(w.widget());
        ASSERT_NE(f, nullptr);
        db::DataSet *list = f->List();
        const auto listed = [list] {
            QStringList out;
            for (int r = 0; r < list->recordCount(); ++r)
                out << TGroupCheckInOutForm::ValueAt(list, r, "BookNo").toString().trimmed();
            return out;
        };
        const auto search = [&](const QString &last, const QString &first, const QString &dorm,
                                bool weekenders) {
            f->ClearSearch();
            f->edtLastName->setText(last);
            f->edtFirstName->setText(first);
            if (!dorm.isEmpty()) f->cmbDormCode->setKeyValue(dorm);
            f->chkWeekender->setChecked(weekenders);
            f->actSearch->trigger();
        };
        EXPECT_EQ(w.text("lblCount"), "0 Selected");
        search(QStringLiteral("O'BRIEN"), {}, {}, false);
        EXPECT_EQ(listed(), QStringList());
        search(QStringLiteral("doe"), QStringLiteral("B1"), {}, false);
        ASSERT_EQ(listed(), QStringList({"B1"}));
        f->dgrInmates->selectRow(0);
        EXPECT_EQ(w.text("lblAction"), "Inmate B1 DOE, B1 Q added.");
        EXPECT_EQ(w.text("lblCount"), "1 Inmate Selected");
        search({}, {}, {}, false);
        ASSERT_EQ(listed(), QStringList({"B1", "B2", "B3"}));
        EXPECT_EQ(f->MarkedKeys(), QSet<QString>({"KB1"})) << "marked again after the search";
        f->dgrInmates->selectionModel()->select(f->dgrInmates->model()->index(1, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        f->dgrInmates->selectionModel()->select(f->dgrInmates->model()->index(0, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        EXPECT_EQ(f->SelectedBookNos(), QStringList({"B1", "B2"}));
        EXPECT_EQ(w.text("lblCount"), "2 Inmates Selected");
        search({}, {}, QStringLiteral("D1"), false);
        EXPECT_EQ(listed(), QStringList({"B1"})) << "the dorm of B1's cell";
        search({}, {}, {}, true);
        EXPECT_EQ(listed(), QStringList({"B1", "B2"})) << "weekenders only";
        for (int click = 0; click < 2; ++click) // by booking number, then the other way round
            emit f->dgrInmates->horizontalHeader()->sectionClicked(0);
        EXPECT_EQ(listed(), QStringList({"B2", "B1"}));
        EXPECT_EQ(f->MarkedKeys(), QSet<QString>({"KB1", "KB2"})) << "marked again after the sort";
        EXPECT_EQ(f->SelectedBookNos(), QStringList({"B1", "B2"}));
        f->RemoveSelected(QStringLiteral("B1"));
        EXPECT_EQ(w.text("lblAction"), "Inmate B1 DOE, B1 Q removed.");
        EXPECT_EQ(f->vrtSelectedInmates->recordCount(), 1);
        w.click("btnClearSelected");
        EXPECT_EQ(w.text("lblAction"), "1 inmates removed.");
        EXPECT_EQ(w.text("lblCount"), "0 Inmates Selected");
        w.click("btnSelectAll");
        EXPECT_EQ(w.text("lblAction"), "2 inmates added.");
        w.click("btnClose");
    });
    frmTvxMainMenu->UpdateActions();
    frmTvxMainMenu->actGroupCheckOut->trigger();
    driver.verify();
    for (const char *b : {"B1", "B2", "B3"})
        EXPECT_EQ(booking(b, "CHECKEDIN").toInt(), 1) << b;
}

// The log of the selected inmate: newest stay first with its reasons and days out; Delete only on
// stays other than the booking's first check-in and the release's check-out, and only with the
// right; the log of all inmates by name, without Delete.
TEST_P(CheckInOutTest, CheckInOutLogWindow) {
    ASSERT_NO_FATAL_FAILURE(start());
    const QDateTime day = QDateTime(base.date().addDays(-3), QTime(8, 0));
    jail->execute(
        QStringLiteral("UPDATE CheckInOut SET CheckInTime = :I, CheckOutTime = :O, CheckOutReasonCode = 1 "
                       "WHERE BookNo = 'B1'"),
        {{QStringLiteral("I"), day}, {QStringLiteral("O"), day.addSecs(3600)}});
    const auto stay = [&](const char *key, const QDateTime &in, const QVariant &out, int outReason) {
        jail->execute(
            QStringLiteral("INSERT INTO CheckInOut (BookNo, CheckInOutId, CheckInTime, CheckInReasonCode, "
                           "CheckOutTime, CheckOutReasonCode, CheckInOfficerName, UniqueKey) VALUES "
                           "('B1', :K, :I, 3, :O, :R, 'SMITH', :K)"),
            {{QStringLiteral("K"), QLatin1String(key)},
             {QStringLiteral("I"), in},
             {QStringLiteral("O"), out},
             {QStringLiteral("R"), outReason}});
    };
    stay("STAY2", day.addDays(1), day.addDays(2).addSecs(3600), 2);
    stay("STAY3", day.addDays(2).addSecs(7200), day.addDays(3), -2);
    ASSERT_NO_FATAL_FAILURE(select(itWeekenders, "B1"));
    const auto runLog = [&](const char *level, const std::function<void(TfrmCheckInOut &)> &check) {
        frmTvxMainMenu->xsAccessToDeleteCheckInOutRecords = QLatin1String(level);
        ui::ModalDriver driver;
        driver.then("frmCheckInOut", [&](ui::ModalWindow &w) {
            auto *f = qobject_cast<TfrmCheckInOut *>(w.widget());
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(w.title(), "Check In/Out");
            check(*f);
            w.click("btnClose");
        });
        frmTvxMainMenu->actViewCheckInOutInmateLog->trigger();
        driver.verify();
    };
    runLog("FA", [&](TfrmCheckInOut &f) {
        db::DataSet *log = dtmTarvex->qryCheckInOutLog;
        QAbstractItemModel *m = f.dgrCheckInOut->model();
        QStringList titles;
        for (int c = 0; c < m->columnCount(); ++c)
            titles << m->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(titles,
                  QStringList({"Check In Time", "Reason", "Officer Name", "Officer Number", "Check Out Time",
                               "Reason", "Officer Name", "Officer Number", "Total Days"}));
        ASSERT_EQ(m->rowCount(), 3);
        QStringList rows;
        for (int r = 0; r < 3; ++r)
            rows << m->index(r, 1).data().toString() + "|" + m->index(r, 5).data().toString() + "|" +
                        m->index(r, 8).data().toString();
        EXPECT_EQ(rows, QStringList({"BACK|Released|1", "BACK|LEAVE|1", "Booked|COURT|0"}));
        EXPECT_EQ(m->index(2, 0).data().toString(),
                  day.toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral(" 08:00"));
        const bool deletable[] = {false, true, false}; // the release's check-out, a stay, the first check-in
        for (int r = 0; r < 3; ++r) {
            log->setRecNo(r);
            EXPECT_EQ(f.btnDelete->isEnabled(), deletable[r]) << r;
        }
        log->setRecNo(1);
        ui::ScriptedResponder boxes;
        boxes.expect(QStringLiteral("Are you sure you want to delete the selected check in/out record?"),
                     ui::Yes);
        f.btnDelete->click();
        boxes.verify();
        EXPECT_EQ(m->rowCount(), 2);
    });
    EXPECT_EQ(
        jail->scalar(QStringLiteral("SELECT COUNT(*) FROM CheckInOut WHERE UniqueKey = 'STAY2'")).toInt(), 0);
    stay("STAY2", day.addDays(1), day.addDays(2).addSecs(3600), 2);
    runLog("LA", [](TfrmCheckInOut &f) {
        dtmTarvex->qryCheckInOutLog->setRecNo(1);
        EXPECT_FALSE(f.btnDelete->isEnabled()) << "no delete right";
    });

    ui::ModalDriver driver;
    driver.then("frmCheckInOut", [&](ui::ModalWindow &w) {
        auto *f = qobject_cast<TfrmCheckInOut *>(w.widget());
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->btnDelete->isVisible());
        QAbstractItemModel *m = f->dgrCheckInOut->model();
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Last");
        QStringList firsts;
        for (int r = 0; r < m->rowCount(); ++r)
            firsts << m->index(r, 1).data().toString();
        EXPECT_EQ(firsts, QStringList({"B1", "B1", "B1", "B2", "B3"}));
        w.click("btnClose");
    });
    frmTvxMainMenu->actViewAllInmatesCheckInAndOut->trigger();
    driver.verify();

    jail->execute(QStringLiteral("DELETE FROM CheckInOut"));
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Information, QStringLiteral("This inmate has no check in/out information."));
    boxes.expect(ui::BoxIcon::Information,
                 QStringLiteral("There are no inmates that have check in/out information."));
    frmTvxMainMenu->actViewCheckInOutInmateLog->trigger();
    frmTvxMainMenu->actViewAllInmatesCheckInAndOut->trigger();
    boxes.verify();
}

// The log of all inmates: Last, First and Middle under the title "Inmate Name", and the officers'
// names, the times and the days whole beside them at the window's size.
TEST_P(CheckInOutTest, AllInmatesLogShowsItsColumnsWhole) {
    ASSERT_NO_FATAL_FAILURE(start());
    jail->execute(
        QStringLiteral("UPDATE CheckInOut SET CheckInOfficerName = 'DEP LUKE BRANNIGAN', "
                       "CheckInOfficerNumber = '1052', CheckOutTime = :O, CheckOutReasonCode = 1, "
                       "CheckOutOfficerName = 'SGT MARGARET WHITFIELD', CheckOutOfficerNumber = '1090' "
                       "WHERE BookNo = 'B1'"),
        {{QStringLiteral("O"), base}});
    ui::ModalDriver driver;
    driver.then("frmCheckInOut", [&](ui::ModalWindow &w) {
        auto *f = qobject_cast<TfrmCheckInOut *>(w.widget());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(tvxtest::titleBandFault(f->dgrCheckInOut, 0, 2), QString());
        EXPECT_EQ(tvxtest::fitFaults(f->dgrCheckInOut), QStringList());
        EXPECT_EQ(tvxtest::cutColumns(f->dgrCheckInOut), QStringList());
        w.click("btnClose");
    });
    frmTvxMainMenu->actViewAllInmatesCheckInAndOut->trigger();
    driver.verify();
}

INSTANTIATE_TEST_SUITE_P(Backends, CheckInOutTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
