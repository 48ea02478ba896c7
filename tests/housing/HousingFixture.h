/*
 * Prepares a jail database with known rows, starts the real program on it and gives tests helpers
 * to drive its windows and read back what was stored. SetUp only fills the database; a test adds
 * further cells, rights or rows and then calls start(), which signs in and sets the current
 * facility. The helpers share the jail connection, so their reads bypass the program's own data
 * sets. Cells and beds are addressed by the keys that addCell() and bed() return. A movement
 * failure can be switched on and off to see how the program copes with a failed insert.
 */
#pragma once
// The program started on a test site with one facility, two dorms of cells with beds and three
// current bookings (B1, B2, B3), signed in as a user with full rights.
#include "QtPrint.h"
#include "SiteFixture.h"
#include "app/Startup.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/UniqueKey.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "housing/dtmCell.h"
#include "housing/frmTvxCellAssigment.h"
#include "platform/ui/Application.h"
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace housingtest {

// Texts of the cell dialog's rules that assignment and reservation share.
inline const QString kHold =
    QStringLiteral("This Cell is currently on Maintenance Hold and can't be assign.");
inline const QString kReservedOther = QStringLiteral(
    "The cell is already reserved for another inmate.  Do you want to cancel the previous reservation?");
inline const QString kNoRights = QStringLiteral("You do not have access rights to overwrite reserved cells.");
// The name in the second pair of brackets is the LevelName that addDormAndCustodyLevel() inserts,
// so the two must be changed together.
inline const QString kCustodyHead =
    QStringLiteral("This Inmate is classified as [Minimum]. This cell is classified as [Maximum Security].");

// A box a rule shows and the answer it gets; an empty text stands for the confirmation, which
// names the bed ("Link: ...").
struct Box {
    QString text;
    int answer;
};
// Queues the boxes in the order of the list. The confirmation is matched by a part of its text,
// because the rest depends on the bed chosen.
inline void script(ui::ScriptedResponder &boxes, const QList<Box> &list) {
    for (const Box &b : list)
        if (b.text.isEmpty())
            boxes.expectContaining(QStringLiteral("Link: "), b.answer);
        else
            boxes.expect(b.text, b.answer);
}

// Derived fixtures extend SetUp and TearDown and must call these versions, in SetUp first and in
// TearDown last.
class HousingFixture : public tvxtest::SiteFixture {
protected:
    // The base creates the site that the connection is opened on, and the user must exist before
    // start() signs in.
    void SetUp() override {
        SiteFixture::SetUp();
        addUser(tvxtest::kUser, true);
        jail = site->open(QStringLiteral("JAIL"));
        jail->execute(
            QStringLiteral("INSERT INTO CFGFACI (FACILITYID, FACILITYDESC, UNIQUEKEY) VALUES ('MAIN', "
                           "'Main Jail', 'FACIMAIN')"));
        // One hour back puts the bookings in the past. Date and time are both taken from this one
        // value, so a run at 00:30 stores yesterday's date with 23:30 and the columns still agree.
        const QDateTime at = QDateTime::currentDateTime().addSecs(-3600);
        // The keys follow from the number: B1 gets the unique key KB1 and the person number MB1.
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
    // Program first, database last. A test that never called start() has no startup object, hence
    // the check. The registered main window and the terminated flag are global and would otherwise
    // carry over into the next test of the same process.
    void TearDown() override {
        if (startup) startup->FreeAll();
        startup.reset();
        RegisterMainWindow(nullptr);
        ui::resetApplicationTerminated();
        jail.reset();
        SiteFixture::TearDown();
    }

    // The driver must be set before Start(), which opens the login dialog. Callers wrap this in
    // ASSERT_NO_FATAL_FAILURE, because a failed ASSERT ends this function alone.
    void start() {
        ui::ModalDriver driver;
        driver.then("frmLoginDialog", tvxtest::signInStep());
        startup = std::make_unique<TProgramStartup>();
        ASSERT_EQ(startup->Start(), TProgramStartup::Outcome::Ready);
        driver.verify();
        ASSERT_NE(dtmCell, nullptr);
        // The facility is set directly and not picked in a window; the code must match the
        // FACILITYID inserted in SetUp.
        dtmTarvex->xsFacilityID = QStringLiteral("MAIN");
        dtmTarvex->xsFacilityDesc = QStringLiteral("Main Jail");
    }

    // Dorm D1 "East Wing" and the custody level '1' "Maximum Security" of high observation.
    void addDormAndCustodyLevel() {
        jail->execute(
            QStringLiteral("INSERT INTO CFGDORMS (FACILITYID, DORMCODE, DORMDESC, UNIQUEKEY) VALUES ('MAIN', "
                           "'D1', 'East Wing', 'DORM1')"));
        // The unique key '1' is the value by which a cell or booking can refer to this level.
        jail->execute(
            QStringLiteral("INSERT INTO CfgCustodyLevels (LevelName, HIGHOBSERVATION, UniqueKey) VALUES "
                           "('Maximum Security', 1, '1')"));
    }
    // B2's keep-away list holds B1.
    void b2KeepsB1Away() {
        // The row runs one way and names the other inmate by person number, MB1, not by booking
        // number. B1 gets no row of its own.
        jail->execute(
            QStringLiteral("INSERT INTO TVXKPFROM (BOOKNO, KORVID, KPF_MNINO, UNIQUEKEY) VALUES ('B2', "
                           "'MB2', 'MB1', 'KPF1')"));
    }
    // A cell of dorm `dorm` with `beds` beds named 1, 2, ...; answers its key.
    int addCell(const char *dorm, const char *cellNo, int allow, bool allowMany, int beds) {
        // The new cell starts with nobody in it (OnCell 0) and always in pod P.
        jail->execute(
            QStringLiteral("INSERT INTO CfgCell (FacilityID, Facility, DormCode, Pod, CellNo, Allow, "
                           "AllowMany, OnCell, UNIQUEKEY) VALUES ('MAIN', 'Main Jail', :D, 'P', :C, :A, "
                           ":M, 0, :K)"),
            {{QStringLiteral("D"), QLatin1String(dorm)},
             {QStringLiteral("C"), QLatin1String(cellNo)},
             {QStringLiteral("A"), allow},
             {QStringLiteral("M"), allowMany},
             {QStringLiteral("K"), NewUniqueKey()}});
        // The insert gives no CellKey, so the database assigns it and it is read back by cell
        // number. The number must therefore be unique among a test's cells, even across dorms.
        const int key = jail->scalar(QStringLiteral("SELECT CellKey FROM CfgCell WHERE CellNo = :C"),
                                     {{QStringLiteral("C"), QLatin1String(cellNo)}})
                            .toInt();
        // Two beds give the names "1" and "2", both available; with 0 the cell has no beds.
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
    // Turns a bed's name within a cell into its BedNo, the key that bedFree() takes.
    int bed(int cellKey, int n) {
        return jail
            ->scalar(QStringLiteral("SELECT BedNo FROM CfgBed WHERE CellKey = :K AND BedDesc = :B"),
                     {{QStringLiteral("K"), cellKey}, {QStringLiteral("B"), QString::number(n)}})
            .toInt();
    }
    // Reads the occupancy the program stored in the cell and does not count bookings, so a counter
    // that was not updated shows up.
    int onCell(int cellKey) {
        return jail
            ->scalar(QStringLiteral("SELECT OnCell FROM CfgCell WHERE CellKey = :K"),
                     {{QStringLiteral("K"), cellKey}})
            .toInt();
    }
    // Expects the key from bed(), not the bed's name.
    bool bedFree(int bedKey) {
        return jail
            ->scalar(QStringLiteral("SELECT Available FROM CfgBed WHERE BedNo = :B"),
                     {{QStringLiteral("B"), bedKey}})
            .toBool();
    }
    // SQL can bind a value but not a column name, so the column goes into the statement's text and
    // the booking number is bound.
    QVariant booking(const char *bookNo, const char *column) {
        // Column names come from the tests' own fixed texts.
        return jail->scalar(
            QStringLiteral("SELECT %1 FROM TARVEX WHERE BOOKNO = :B").arg(QLatin1String(column)),
            {{QStringLiteral("B"), QLatin1String(bookNo)}});
    }
    // The cell movements of a booking, oldest first, as "DEST|COMPLETE|CANCELED".
    QStringList moves(const char *bookNo) {
        // The two flags pass through toInt(), so a completed move reads "D1-P-101*1|1|0" whether
        // the backend returns a number or a boolean.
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

    // ok is what the program's call returned; closedByItself tells whether the button alone closed
    // the dialog.
    struct DialogRun {
        bool ok = false, closedByItself = false;
    };
    // The cell dialog for the booking, assigning or reserving: picks the cell and bed (bed 0:
    // none), presses the button, closes the dialog when the rules left it open.
    DialogRun runCellDialog(bool reserving, const char *bookNo, const char *cellNo, int bedDesc) {
        // The dialog takes its booking from this field, so it is set before the dialog opens.
        dtmTarvex->xsTvxNO = QLatin1String(bookNo);
        DialogRun run;
        ui::ModalDriver driver;
        driver.then("frmTvxCellAssigment", [&](ui::ModalWindow &w) {
            auto *d = qobject_cast<TfrmTvxCellAssigment *>(w.widget());
            ASSERT_NE(d, nullptr);
            // The caption confirms that the dialog was opened in the mode asked for.
            EXPECT_EQ(w.text("btnAssign"),
                      reserving ? QStringLiteral("&Reserve") : QStringLiteral("&Assign"));
            // Bed names repeat from cell to cell, so the cell is made current before a bed is
            // looked up by name.
            ASSERT_TRUE(d->QryCfgCell->locate(QStringLiteral("CELLNO"), QLatin1String(cellNo)));
            if (bedDesc > 0) {
                ASSERT_TRUE(d->qryCfgBed->locate(QStringLiteral("BedDesc"), QString::number(bedDesc)));
            }
            w.click("btnAssign");
            // Must be read before the close below, after which the dialog is hidden in either
            // case.
            run.closedByItself = !d->isVisible();
            if (d->isVisible()) w.click("btnClose");
        });
        run.ok = reserving ? ViewCellAssignmentForReserve() : ViewCellAssignmentForAssign();
        driver.verify();
        return run;
    }

    // Every later insert of a movement whose DEST starts with `dest` fails, until healed.
    void failMovesStartingWith(const char *dest) {
        QSqlQuery q(jail->sqlDatabase());
        // A dest of "D1" gives the pattern "D1%". It is written into the statement because a
        // trigger definition cannot take bound values.
        const QString pattern = QLatin1String(dest) + QLatin1Char('%');
        // SQLite keeps condition and error inside the trigger. PostgreSQL needs a function for the
        // trigger to call, so two objects are created there. In both, the insert is refused before
        // the row is stored.
        if (site->backend() == db::Backend::SQLite) {
            ASSERT_TRUE(
                q.exec(QStringLiteral("CREATE TRIGGER fail_move BEFORE INSERT ON TVXMOVE WHEN NEW.DEST "
                                      "LIKE '%1' BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                           .arg(pattern)))
                << q.lastError().text().toStdString();
        } else {
            ASSERT_TRUE(
                q.exec(QStringLiteral("CREATE FUNCTION jail.fail_move() RETURNS trigger LANGUAGE plpgsql AS "
                                      "$$ BEGIN IF NEW.dest LIKE '%1' THEN RAISE EXCEPTION 'injected "
                                      "failure'; END IF; RETURN NEW; END $$")
                           .arg(pattern)))
                << q.lastError().text().toStdString();
            ASSERT_TRUE(
                q.exec(QStringLiteral("CREATE TRIGGER fail_move BEFORE INSERT ON jail.tvxmove FOR EACH ROW "
                                      "EXECUTE FUNCTION jail.fail_move()")))
                << q.lastError().text().toStdString();
        }
    }
    // Undoes failMovesStartingWith() and fails if that was not called before.
    void healMoves() {
        QSqlQuery q(jail->sqlDatabase());
        // PostgreSQL wants the table named when a trigger is dropped, and refuses to drop the
        // function while the trigger still uses it, so the trigger goes first.
        ASSERT_TRUE(q.exec(site->backend() == db::Backend::SQLite
                               ? QStringLiteral("DROP TRIGGER fail_move")
                               : QStringLiteral("DROP TRIGGER fail_move ON jail.tvxmove")));
        if (site->backend() != db::Backend::SQLite) {
            ASSERT_TRUE(q.exec(QStringLiteral("DROP FUNCTION jail.fail_move()")));
        }
    }

    std::unique_ptr<db::Connection> jail;
    // Empty until start() is called.
    std::unique_ptr<TProgramStartup> startup;
};

} // namespace housingtest
