// The release of B1 from its record view: every table the release touches checked row by row
// against the booking before it, failures injected at several steps leaving the database as it
// was, another workstation kept away meanwhile, the right, the refusals and the sheet option.
#include "../support/ChildWorkstation.h"
#include "../support/CrashingVfs.h"
#include "../support/SharedIniRows.h"
#include "RecordViewFixture.h"
#include "SignedPrintouts.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/UniqueKey.h"
#include "mainwindow/InmateListQuery.h"
#include "mainwindow/fraTvxSearch.h"
#include "platform/db/Formats.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/LookupCombo.h"
#include "recordview/fraTvxInmRecView.h"
#include "reports/faReportPreviewer.h"
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <iostream>

using namespace rvtest;

namespace {

// The test matches this text whole, both as the expected box and in the hook that recognises it,
// so the line breaks and the double blank before "later" are part of the comparison. Changing one
// character here makes the box count as one nobody expected.
const char *const kSheetQuestion =
    "Do you want to print a Release Sheet?\r\n\r\nIf you don't print a Release Sheet now, you will be able "
    "to "
    "do it  \r\nlater. Select the Inmate On Release Tab Or Weekender Tab\r\nwhichever applies.";
// Raised only for a booking flagged in SexualPredator or SexOffender; the seeded booking has both
// at 0, so a test that wants this question sets the flag first.
const char *const kRegistration =
    "This Inmate has been flagged as a Sexual Predator or Offender, as per Statute "
    "you are required to register this Inmate prior to release.";

// A responder that lets the test act while a box is up (the release is then half done).
class HookedResponder : public ui::ScriptedResponder {
public:
    // Left empty, it does nothing and the responder behaves like its base class. Set, it is called
    // for each box, so a hook meant for one question has to compare the text itself.
    std::function<void(const ui::Box &)> hook;
    // The hook runs before the scripted answer is given. The code that raised the box is still
    // waiting for its answer, so whatever the hook does happens at that exact point of the
    // release, with its transaction open.
    ui::Answer respond(const ui::Box &box) override {
        if (hook) hook(box);
        return ScriptedResponder::respond(box);
    }
};

// The tables a release writes, each in a fixed order: their rows as text.
const char *const kTables[][2] = {{"TARVEX", "UNIQUEKEY"},
                                  {"TVXHISTO", "UNIQUEKEY"},
                                  {"TVXMOVE", "UNIQUEKEY"},
                                  {"CfgCell", "CellKey"},
                                  {"CfgBed", "BedNo"},
                                  {"TvxWatchLog", "UNIQUEKEY"},
                                  {"TVXLOG", "UNIQUEKEY"},
                                  {"TVXVISIT", "UNIQUEKEY"},
                                  {"TVXVSTLOG", "UNIQUEKEY"},
                                  {"CheckInOut", "UniqueKey"},
                                  {"InmateProgramAssignment", "UniqueKey"},
                                  {"TvxIssuedProp", "UniqueKey"},
                                  {"TVXIPROP", "UNIQUEKEY"},
                                  {"TVXPITEMS", "UNIQUEKEY"},
                                  {"JurisdictionHistory", "UniqueKey"},
                                  {"JailTransLog", "UNIQUEKEY"}};

// Each test gets its own site with one booking, B1, that has something in each table a release has
// to close, and a second one, B2, as the control. Tests reach the release through onReleaseTab,
// make the booking releasable with ready(), and queue the expected windows and boxes before they
// trigger it. Effects are then read over the fixture's own connections, past the application's
// data sets.
class ReleaseInmateTest : public RecordViewFixture {
protected:
    // The base class comes first because it makes the site the connections are opened on. The
    // right, the settings and the rows are stored before the main window exists, since
    // onReleaseTab starts the application only later.
    void SetUp() override {
        RecordViewFixture::SetUp();
        mni = site->open(QStringLiteral("MNI"));
        cfg = site->open(QStringLiteral("CFG"));
        tvxtest::StorePrimaryAgency(*cfg); // the officer-log numbers are drawn for it
        setRight("TARVEX", "AUTH_RELEASE", "FA");
        // With "1" the sheet is neither asked about nor printed, so tests that are not about the
        // sheet meet no question from it. Those that are overwrite the value.
        setting("Booking", "PrintReleaseSheet", "1");
        seed();
    }
    void TearDown() override {
        // The environment belongs to the process and outlives the test, so the match results set
        // for the fingerprint test would otherwise still be there for the next one.
        qunsetenv("TVX_FP_STANDIN_MATCHES");
        // Both connections are closed before the base class tears down, the reverse of the order
        // in SetUp, so that neither outlives the site it was opened on.
        cfg.reset();
        mni.reset();
        RecordViewFixture::TearDown();
    }

    // Tests that walk through several option values call this again for the same group and key;
    // the value stored last is the one the next release has to follow.
    void setting(const char *group, const char *key, const char *value) {
        tvxtest::StoreSetting(*cfg, QLatin1String(group), QLatin1String(key), QLatin1String(value));
    }
    void sql(const QString &statement, const db::Params &p = {}) { jail->execute(statement, p); }

    // B1 housed in cell A-1 (bed 1) with a reservation of bed 2, two open watches and a closed
    // one, a visitor in the room, an open stay, a program, issued and stored property, an open
    // billing period; B2 has a watch and moves of its own that must stay as they are.
    void seed() {
        // One moment is used for all the seeded times, so that their distances hold exactly: the
        // stay began two days before it and the watches one day before it.
        const QDateTime now = QDateTime::currentDateTime();
        // A time without a day is stored as a date-time on 30 December 1899; a visit that came in
        // at 09:15 is stored as 1899-12-30 09:15. ready() writes RELTIME the same way.
        const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
        // Both people start as in jail and without a history (TARVEX 1, JAILHIST 0). The release
        // of B1 has to turn MB1 to 0 and 1 and leave MB2 alone.
        mni->execute(
            QStringLiteral("INSERT INTO MNI (MNINO, KORVID, LNAME, TARVEX, JAILHIST, WARACT, UNIQUEKEY) "
                           "VALUES ('MB1', 'MB1', 'ADAMS', 1, 0, 0, 'KMB1')"));
        mni->execute(
            QStringLiteral("INSERT INTO MNI (MNINO, KORVID, LNAME, TARVEX, JAILHIST, WARACT, UNIQUEKEY) "
                           "VALUES ('MB2', 'MB2', 'BAKER', 1, 0, 0, 'KMB2')"));
        sql(QStringLiteral("INSERT INTO CFGDORMS (DORMCODE, DORMDESC, FACILITYID, UNIQUEKEY) VALUES ('D1', "
                           "'North Dorm', 'MAIN', 'DORM1')"));
        // OnCell starts at 2, not 1, so a release that counts one down (to 1) can be told from one
        // that empties the cell (to 0).
        sql(QStringLiteral(
            "INSERT INTO CfgCell (FacilityID, DormCode, CellNo, Allow, OnCell, Available, UniqueKey) "
            "VALUES ('MAIN', 'D1', 'A-1', 4, 2, 1, 'CELLA1')"));
        // The insert gives no CellKey, so the database assigns it; it is read back by the unique
        // key because the beds and the booking refer to the cell by this number.
        cellKey =
            jail->scalar(QStringLiteral("SELECT CellKey FROM CfgCell WHERE UniqueKey = 'CELLA1'")).toInt();
        const db::Params cell{{QStringLiteral("C"), cellKey}};
        sql(QStringLiteral(
                "INSERT INTO CfgBed (CellKey, CellNo, BedDesc, Available, UniqueKey) VALUES (:C, 'A-1', "
                "'1', 0, 'BED1')"),
            cell);
        // The reservation is tied together by two keys: KB1 is the unique key of booking B1, and
        // MVRES that of the move seeded below. Cancelling it has to empty the bed's side and set
        // CANCELED on the move.
        sql(QStringLiteral("INSERT INTO CfgBed (CellKey, CellNo, BedDesc, Available, ReserveBookFKey, "
                           "ReserveMoveFKey, UniqueKey) VALUES (:C, 'A-1', '2', 1, 'KB1', 'MVRES', 'BED2')"),
            cell);
        // BedNo is assigned by the database too. The booking holds it as text, hence the
        // conversion to a string in the update that follows.
        bedKey = jail->scalar(QStringLiteral("SELECT BedNo FROM CfgBed WHERE UniqueKey = 'BED1'")).toInt();
        // The two offender flags are set to 0 explicitly so that no registration question comes up
        // in tests that do not expect one.
        sql(QStringLiteral("UPDATE TARVEX SET CELLKEY = :C, BED = :B, CELLNO = 'A-1', SexualPredator = 0, "
                           "SexOffender = 0 WHERE BOOKNO = 'B1'"),
            {{QStringLiteral("C"), cellKey}, {QStringLiteral("B"), QString::number(bedKey)}});
        // The first tuple fixes the element type that the bare braces after it are converted to.
        // Two of the moves belong to B1, the reserved one among them, so its released count has to
        // go from 0 to 2 while that of B2 stays 0.
        for (const auto &[key, book, korvid] :
             {std::tuple{"MVRES", "B1", "MB1"}, {"MV1", "B1", "MB1"}, {"MV2", "B2", "MB2"}})
            sql(QStringLiteral(
                    "INSERT INTO TVXMOVE (BOOKNO, KORVID, RELEASED, COMPLETE, CANCELED, UNIQUEKEY) "
                    "VALUES (:B, :K, 0, 0, 0, :U)"),
                {{QStringLiteral("B"), QLatin1String(book)},
                 {QStringLiteral("K"), QLatin1String(korvid)},
                 {QStringLiteral("U"), QLatin1String(key)}});
        // W1 and W2 are open and must be closed by the release. W3 is complete already and must
        // get no second log row, and W4 belongs to B2. After the release B1 therefore has three
        // complete watches but only two log rows.
        for (const auto &[key, book, complete] :
             {std::tuple{"W1", "B1", 0}, {"W2", "B1", 0}, {"W3", "B1", 1}, {"W4", "B2", 0}})
            sql(QStringLiteral("INSERT INTO TvxWatchLog (BookNo, WatchType, WatchStart, Suspend, Complete, "
                               "UNIQUEKEY) VALUES (:B, 'SUICIDE', :S, 1, :C, :U)"),
                {{QStringLiteral("B"), QLatin1String(book)},
                 {QStringLiteral("S"), now.addDays(-1)},
                 {QStringLiteral("C"), complete},
                 {QStringLiteral("U"), QLatin1String(key)}});
        // The setting below names this row by its unique key, not by its code. The log rows
        // written for the closed watches must carry the code and the text found through it, WC and
        // Watch Closed.
        sql(QStringLiteral("INSERT INTO CFGLOG (LOGCODE, CODEDESC, UNIQUEKEY) VALUES ('WC', 'Watch Closed', "
                           "'LOGWC')"));
        setting("Tarvex", "WatchReleaseCompleteLogCodeKey", "LOGWC");
        sql(QStringLiteral(
            "INSERT INTO TVXVISIT (INM_BOOKNO, VKORVID, ACTIVE, COMPLETED, UNIQUEKEY) VALUES ('B1', "
            "'MV9', 1, 0, 'VIS1')"));
        // One visit came in an hour ago; the other's time in lies later today than now.
        visitIn = now.time().addSecs(-3600);
        // QTime wraps at midnight: at 00:20 an hour earlier gives 23:20, which is later than now
        // and would make this visit look like the other one. Midnight is used then, so the time in
        // is never after the moment of seeding.
        if (visitIn > now.time()) visitIn = QTime(0, 0);
        sql(QStringLiteral(
                "INSERT INTO TVXVSTLOG (BOOKNO, VKORVID, TIMEIN, ACTIVE, COMPLETED, UNIQUEKEY) VALUES "
                "('B1', 'MV9', :T, 1, 0, 'VL1')"),
            {{QStringLiteral("T"), QDateTime(zero.date(), visitIn)}});
        // At the release this time in still lies ahead. The time out has to be set equal to it,
        // for a total of 00:00:00, because the time now would give a visit that ends before it
        // began.
        sql(QStringLiteral(
                "INSERT INTO TVXVSTLOG (BOOKNO, VKORVID, TIMEIN, ACTIVE, COMPLETED, UNIQUEKEY) VALUES "
                "('B1', 'MV8', :T, 1, 0, 'VL2')"),
            {{QStringLiteral("T"), QDateTime(zero.date(), QTime(23, 59, 59))}});
        // The open stay has no check-out time or reason. The release fills both, and the reason it
        // must write is -2.
        sql(QStringLiteral(
                "INSERT INTO CheckInOut (BookNo, CheckInTime, CheckInReasonCode, UniqueKey) VALUES "
                "('B1', :T, -1, 'CIO1')"),
            {{QStringLiteral("T"), now.addDays(-2)}});
        // This table refers to the booking by its unique key KB1, not by the booking number B1
        // that the visits and the property use.
        sql(QStringLiteral(
            "INSERT INTO InmateProgramAssignment (InmateFKey, ProgramName, Active, UniqueKey) VALUES "
            "('KB1', 'KITCHEN', 1, 'PRG1')"));
        sql(QStringLiteral(
            "INSERT INTO TvxIssuedProp (BookNo, Item, Returned, UniqueKey) VALUES ('B1', 'BLANKET', "
            "0, 'ISS1')"));
        // The property row and the item below share booking and property number 1, but each has a
        // flag of its own. The release has to set both, and the test checks them separately.
        sql(QStringLiteral(
            "INSERT INTO TVXIPROP (BOOKNO, PROPERTYNO, PROPRELEASE, UNIQUEKEY) VALUES ('B1', '1', 0, "
            "'PROP1')"));
        sql(QStringLiteral("INSERT INTO TVXPITEMS (BOOKNO, PROPERTYNO, PROPITEMNO, DESCRIPTION, RELEASE, "
                           "UNIQUEKEY) VALUES ('B1', '1', '1', 'WALLET', 0, 'ITEM1')"));
        // The missing EndDate is what makes this billing period open; the release must end it with
        // the release date and time entered on the booking.
        sql(QStringLiteral(
                "INSERT INTO JurisdictionHistory (BookNo, MNINo, StartDate, JurisdictionCode, UniqueKey) "
                "VALUES ('B1', 'MB1', :D, 'HC', 'JH1')"),
            {{QStringLiteral("D"), QDateTime(now.date().addDays(-2), QTime(0, 0))}});
    }

    // Every row of the tables the release writes, as text, with the person index rows.
    QStringList databaseText() { return databaseText(*jail, *mni); }
    // Two snapshots are compared as lists, so the rows are read in the order of their keys and a
    // mere change of physical order does not show. All columns are taken, which means that a
    // changed stamp counts as a difference as well. Being static with the connections passed in,
    // it needs no fixture state.
    static QStringList databaseText(db::Connection &jail, db::Connection &mni) {
        QStringList out;
        for (const auto &t : kTables) {
            // Table and column names come from the fixed list above.
            QStringList columns;
            const auto rows = jail.rows(
                QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(QLatin1String(t[0]), QLatin1String(t[1])),
                {}, &columns);
            for (const QVariantList &r : rows) {
                QStringList cells;
                // A null is written out as a word of its own, so a column that goes from null to
                // an empty string, or back, shows up as a change.
                for (const QVariant &v : r)
                    cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                out << QLatin1String(t[0]) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
            }
        }
        // Of the person index only the two flags a release changes are compared, with the key that
        // orders them; other columns of MNI can change without being noticed here.
        for (const QVariantList &r :
             mni.rows(QStringLiteral("SELECT KORVID, TARVEX, JAILHIST FROM MNI ORDER BY KORVID")))
            out << QStringLiteral("MNI:%1|%2|%3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        return out;
    }
    // Column names are put in upper case so that a test finds a value whatever case the schema
    // uses: SexualPredator is looked up as SEXUALPREDATOR. A column that does not exist gives an
    // invalid value, which reads as null.
    QMap<QString, QVariant> rowOf(const char *table, const char *bookNo) {
        QStringList columns;
        const auto rows =
            jail->rows(QStringLiteral("SELECT * FROM %1 WHERE BOOKNO = :B").arg(QLatin1String(table)),
                       {{QStringLiteral("B"), QLatin1String(bookNo)}}, &columns);
        QMap<QString, QVariant> m;
        // The map is filled only when exactly one row matches. Tests use an empty map to say that
        // the booking has left a table; two rows for the same booking would give an empty map too.
        if (rows.size() != 1) return m;
        for (int i = 0; i < columns.size(); ++i)
            m.insert(columns[i].toUpper(), rows[0].value(i));
        return m;
    }
    QVariant value(const QString &sql, const db::Params &p = {}) { return jail->scalar(sql, p); }

    // No visitor, property or issued property: the release raises no warning.
    void quiet() {
        // Only the visits and the property go. Watches, moves, the reservation, the stay and the
        // program remain, so a quiet release still has most of its work to do. Tests that call
        // this must not call passWarnings, since the window it waits for does not come.
        for (const char *t : {"TVXVISIT", "TVXVSTLOG", "TvxIssuedProp", "TVXIPROP", "TVXPITEMS"})
            sql(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }
    // B1 current again after a release, for the next case.
    void restoreB1() {
        // Only the columns both tables have are copied, compared without regard to case, so the
        // helper keeps working when one of the tables gains a column. Watches, moves, bed and stay
        // are not reopened: later cases in a loop release a booking whose side rows are closed
        // already.
        const QStringList history = jail->tableColumns(QStringLiteral("TVXHISTO"));
        QStringList common;
        for (const QString &c : jail->tableColumns(QStringLiteral("TARVEX")))
            if (history.contains(c, Qt::CaseInsensitive)) common << c;
        // The column names come from the schema itself.
        sql(QStringLiteral("INSERT INTO TARVEX (%1) SELECT %1 FROM TVXHISTO WHERE BOOKNO = 'B1'")
                .arg(common.join(QLatin1Char(','))));
        // The copy above reads the history row, so it can be deleted only now. Left in place, it
        // would give the next release a second history row for B1, and rowOf would return nothing.
        sql(QStringLiteral("DELETE FROM TVXHISTO WHERE BOOKNO = 'B1'"));
        // The copied row still carries the marks of the release, released and checked out; these
        // two flags and the person's index row below make it a current booking again.
        sql(QStringLiteral("UPDATE TARVEX SET NAMERELEAS = 0, CHECKEDIN = 1 WHERE BOOKNO = 'B1'"));
        mni->execute(QStringLiteral("UPDATE MNI SET TARVEX = 1, JAILHIST = 0 WHERE KORVID = 'MB1'"));
    }

    // B1 ready for release: the release data filled in and posted.
    static void ready() {
        // This writes through the application's own data set, not by SQL, so the open window and
        // the release see the same row. It therefore needs the record view open on B1. The row may
        // or may not be in edit already, and is out of edit afterwards.
        db::DataSet *b = dtmTarvex->tblTarvex;
        if (!b->isEditing()) b->edit();
        auto set = [b](const char *f, const QVariant &v) { b->fieldByName(QLatin1String(f))->setValue(v); };
        // Date and time are taken from a single reading of the clock, so that a test running over
        // midnight cannot combine the old day with the new time.
        const QDateTime now = QDateTime::currentDateTime();
        set("RELDATE", QDateTime(now.date(), QTime(0, 0)));
        set("RELTIME", QDateTime(QDate(1899, 12, 30), now.time()));
        set("RELTIMESERVED", true);
        set("RELSUPNAME", QStringLiteral("SUPER VISOR"));
        set("RELOFFNAME", QStringLiteral("OFF ICER"));
        set("RELOFFNO", QStringLiteral("77"));
        // The row must be saved before a test takes its snapshot: the release data is then part of
        // the state before, and any difference found later comes from the release itself.
        b->post();
    }
    // The warnings the seeded booking raises, let through.
    static void passWarnings(ui::ModalDriver &driver, ui::ScriptedResponder &boxes) {
        // This only queues the answers, so it has to be called before the release is triggered,
        // and both objects must live until it ends. The warnings window is passed first and the
        // question follows. The verify() calls in the tests then show that both really came up.
        driver.then("frmReleaseValidationWarnings", [](ui::ModalWindow &w) { w.click("btnReleaseInmate"); });
        boxes.expect(QStringLiteral("Release this inmate?  Are you sure?"), ui::Yes);
    }

    // B1's record view on its Release tab; `step` runs there. The window is closed afterwards when
    // the release left it open.
    void onReleaseTab(const std::function<void(TfrmTvxInmRecView *)> &step) {
        // Which overload is meant follows from the parameters of the lambda: std::function accepts
        // only a callable that fits its signature. Tests that need clicks or typing take the
        // window as a second parameter.
        onReleaseTab([&](TfrmTvxInmRecView *rv, ui::ModalWindow &) { step(rv); });
    }
    void onReleaseTab(const std::function<void(TfrmTvxInmRecView *, ui::ModalWindow &)> &step) {
        // A test that opens the tab several times starts the application only once. One that has
        // to prepare the main window first can call start() itself, and this step is then skipped.
        if (!frmTvxMainMenu) {
            ASSERT_NO_FATAL_FAILURE(start());
        }
        ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
        // The step runs while the window is open. An ASSERT inside it leaves only the step and not
        // the test, which is why tests carry results out in flags such as released and check them
        // afterwards.
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            rv->NavigateTabs(tabRelease);
            step(rv, w);
            if (rv->isVisible()) {
                // An edit still open is cancelled before the click on Close, so the window has no
                // unsaved change left to deal with and the next test case starts from the stored
                // row.
                if (dtmTarvex->tblTarvex->isEditing()) dtmTarvex->tblTarvex->cancel();
                w.click("btnCloseCancel");
            }
        });
    }

    // The release dates typed by keys into the tab's box on a site whose JailConfig.Ini sets the
    // short date format `siteFormat` (none: the default); each saved with Save So Far.
    struct TypedDate {
        // The text is what is typed key by key, the day is what must be stored, and the last
        // member is the text the box must show after the save. Typed and shown differ when
        // separators or zeros are left out: 1/5/26 comes back as 01/05/2026.
        const char *text;
        QDate day;
        const char *shown;
    };
    void typeReleaseDates(const QString &siteFormat, const QList<TypedDate> &typed) {
        // The display formats are shared by the whole process, and a site file that sets its own
        // changes them. They are kept here and put back at the end, so later tests see the default
        // again.
        const db::DisplayFormats kept = db::displayFormats();
        if (!siteFormat.isEmpty()) {
            // The file is put beside the site's own ini file, and before onReleaseTab, because the
            // formats must be there when the application starts. An empty siteFormat writes no
            // file and leaves the default in force.
            QFile ini(QFileInfo(site->iniPath()).absolutePath() + QStringLiteral("/JailConfig.Ini"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(QStringLiteral("[SYSTEM]\r\nKVXShortDateFormat=%1\r\n").arg(siteFormat).toLatin1());
        }
        onReleaseTab([&](TfrmTvxInmRecView *rv, ui::ModalWindow &w) {
            ui::ScriptedResponder boxes;
            ui::DateTimeEdit *box = rv->fraTvxInmRecView1->edtReleaseDate;
            for (const TypedDate &t : typed) {
                // Qt gives a widget the keyboard focus only in the active window, and in a test
                // run nothing else makes the window active. Without this the setFocus below would
                // not take effect.
                QApplication::setActiveWindow(w.widget());
                // The focus arrives as it does by the Tab key, and the keys are then typed over
                // what the box shows. From the second date on that is the date stored just before,
                // so replacing a value is tested as well as entering one.
                box->setFocus(Qt::TabFocusReason);
                QTest::keyClicks(box, QLatin1String(t.text));
                w.click(QStringLiteral("btnSaveSoFar"));
                // The day is read from the table and not from the data set, which shows that it
                // was really saved, and in the right order of day and month.
                EXPECT_EQ(rowOf("TARVEX", "B1").value(QStringLiteral("RELDATE")).toDateTime().date(), t.day)
                    << t.text;
                EXPECT_EQ(box->text(), QLatin1String(t.shown)) << t.text;
            }
            boxes.verify();
        });
        db::displayFormats() = kept;
    }

    // Extra connections beside the inherited jail one: the person index and the configuration.
    // SetUp opens them for each test and TearDown closes them.
    std::unique_ptr<db::Connection> mni, cfg;
    // Keys the database assigned to the seeded cell and to bed 1, needed to find these rows again
    // after the release.
    int cellKey = 0, bedKey = 0;
    // Time in of the visit VL1. Its time out depends on the clock, so this serves as a lower bound
    // in place of an exact value.
    QTime visitIn;
};

// The whole road: every effect checked against the booking as it stood before the release.
TEST_P(ReleaseInmateTest, ReleasesTheBookingRowByRow) {
    QMap<QString, QVariant> before;
    bool closed = false;
    onReleaseTab([&](TfrmTvxInmRecView *rv) {
        EXPECT_TRUE(rv->acReleaseInmate->isEnabled());
        EXPECT_TRUE(rv->fraTvxInmRecView1->bbReleaseInmate->isEnabled());
        ready();
        // Taken after ready(), so the release date, time and names are among the columns that must
        // arrive unchanged in the history row.
        before = rowOf("TARVEX", "B1");
        ui::ScriptedResponder boxes;
        ui::ModalDriver driver;
        passWarnings(driver, boxes);
        rv->fraTvxInmRecView1->bbReleaseInmate->click();
        driver.verify();
        boxes.verify();
        // Noted while the step is still running and checked outside, where rv should no longer be
        // used because the window may be gone.
        closed = !rv->isVisible();
    });
    EXPECT_TRUE(closed) << "the record view closes after a release";
    // No row lock may be left behind, or other workstations could not edit the person or the
    // bookings after the release.
    EXPECT_TRUE(KeptLockKeys().isEmpty());

    // The booking row moved: the history row equals it but for the release flags (released, no
    // account, checked out) and the stamps.
    EXPECT_TRUE(rowOf("TARVEX", "B1").isEmpty());
    const QMap<QString, QVariant> after = rowOf("TVXHISTO", "B1");
    ASSERT_FALSE(after.isEmpty());
    ASSERT_FALSE(before.isEmpty());
    // The loop goes over the columns of the booking row, not of the history row. A booking column
    // that the history table lacks therefore fails the test, while extra history columns are
    // ignored.
    for (auto it = before.begin(); it != before.end(); ++it) {
        const QString c = it.key();
        if (c == QLatin1String("LASTUPDDATE") || c == QLatin1String("LASTUPDUSERNAME")) continue;
        if (c == QLatin1String("NAMERELEAS")) {
            EXPECT_TRUE(after.value(c).toBool());
        } else if (c == QLatin1String("ACCOUNT") || c == QLatin1String("CHECKEDIN")) {
            EXPECT_FALSE(after.value(c).toBool()) << c.toStdString();
        } else {
            ASSERT_TRUE(after.contains(c)) << c.toStdString();
            EXPECT_EQ(after.value(c).toString(), it.value().toString()) << c.toStdString();
            // A null and an empty string both read as empty text in the line above, so whether the
            // value is null is compared separately.
            EXPECT_EQ(after.value(c).isNull(), it.value().isNull()) << c.toStdString();
        }
    }
    EXPECT_EQ(after.value(QStringLiteral("LASTUPDUSERNAME")).toString(), kUser);

    // The person is out with a history; the moves released (B2's left alone).
    EXPECT_EQ(mni->scalar(QStringLiteral("SELECT TARVEX FROM MNI WHERE KORVID = 'MB1'")).toInt(), 0);
    EXPECT_EQ(mni->scalar(QStringLiteral("SELECT JAILHIST FROM MNI WHERE KORVID = 'MB1'")).toInt(), 1);
    EXPECT_EQ(mni->scalar(QStringLiteral("SELECT TARVEX FROM MNI WHERE KORVID = 'MB2'")).toInt(), 1);
    // Two moves, because the reserved one is marked released as well as cancelled.
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM TVXMOVE WHERE BOOKNO = 'B1' AND RELEASED = 1")).toInt(),
        2);
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM TVXMOVE WHERE BOOKNO = 'B2' AND RELEASED = 1")).toInt(),
        0);
    // The reservation cancelled with its audit row naming the bed.
    EXPECT_TRUE(
        value(QStringLiteral("SELECT ReserveBookFKey FROM CfgBed WHERE UniqueKey = 'BED2'")).isNull());
    EXPECT_EQ(value(QStringLiteral("SELECT CANCELED FROM TVXMOVE WHERE UNIQUEKEY = 'MVRES'")).toInt(), 1);
    // The audit row is found by its note text. Only the third key is left open, since it is put
    // together from the cell and the bed; it just must not be empty.
    const auto audit =
        jail->rows(QStringLiteral("SELECT KEY1, KEY2, KEY3, EVENT_TABLE FROM JailTransLog WHERE "
                                  "NOTE2 = 'Cancel Reservation (Cell Assignment)'"));
    ASSERT_EQ(audit.size(), 1);
    EXPECT_EQ(audit[0][0].toString(), QStringLiteral("B1"));
    EXPECT_EQ(audit[0][1].toString(), QStringLiteral("MB1"));
    EXPECT_FALSE(audit[0][2].toString().isEmpty()) << "the cell and bed of the reservation";
    EXPECT_EQ(audit[0][3].toString(), QStringLiteral("Tarvex/TvxHisto"));
    // Both open watches closed, each with its own officer-log row; B2's watch stays open.
    const auto logs =
        jail->rows(QStringLiteral("SELECT WatchLogFKey, JailLogNo, LogCode, CodeDesc, DoormsCode, "
                                  "DoormsDesc, CellNo, LogEntry FROM TVXLOG ORDER BY WatchLogFKey"));
    // The rows are ordered by the watch they belong to, so the first is for W1 and the second for
    // W2. Two rows also show that W3, closed long before, was not logged again.
    ASSERT_EQ(logs.size(), 2);
    EXPECT_EQ(logs[0][0].toString(), QStringLiteral("W1"));
    EXPECT_EQ(logs[1][0].toString(), QStringLiteral("W2"));
    EXPECT_NE(logs[0][1].toString(), logs[1][1].toString()) << "each row its own number";
    for (const QVariantList &l : logs) {
        EXPECT_EQ(l[2].toString(), QStringLiteral("WC"));
        EXPECT_EQ(l[3].toString(), QStringLiteral("Watch Closed"));
        EXPECT_EQ(l[4].toString(), QStringLiteral("D1"));
        EXPECT_EQ(l[5].toString(), QStringLiteral("North Dorm"));
        EXPECT_EQ(l[6].toString(), QStringLiteral("A-1"));
        EXPECT_EQ(l[7].toString(), QStringLiteral("Watch Closed Automatically Due To Inmate Release"));
    }
    // W3 is complete too but not counted: it was seeded with Suspend 1 and without an officer, and
    // the release must not touch it. Hence two here, although three watches of B1 are now
    // complete.
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM TvxWatchLog WHERE BookNo = 'B1' AND Complete = 1 AND "
                             "Suspend = 0 AND WatchEndPerNo = :P"),
              {{QStringLiteral("P"), kPerNo}})
            .toInt(),
        2);
    EXPECT_EQ(value(QStringLiteral("SELECT Complete FROM TvxWatchLog WHERE UNIQUEKEY = 'W4'")).toInt(), 0);
    // Visits closed; a time in later in the day is taken as the time out.
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM TVXVISIT WHERE ACTIVE = 0 AND COMPLETED = 1")).toInt(), 1);
    const auto vl = jail->rows(QStringLiteral(
        "SELECT UNIQUEKEY, TIMEIN, TIMEOUT, TOTALTIME, ACTIVE, COMPLETED FROM TVXVSTLOG ORDER BY "
        "UNIQUEKEY"));
    ASSERT_EQ(vl.size(), 2);
    // Row 1 is VL2, the visit whose time in was 23:59:59. Columns 1 and 2 are time in and time
    // out, so they must be equal and the total in column 3 zero.
    EXPECT_EQ(vl[1][2].toDateTime(), vl[1][1].toDateTime());
    EXPECT_EQ(vl[1][3].toString(), QStringLiteral("00:00:00"));
    // For VL1 only limits can be given: it ended no earlier than it began, and its total has the
    // eight characters of a time such as 01:00:00.
    EXPECT_GE(vl[0][2].toDateTime().time(), visitIn);
    EXPECT_EQ(vl[0][3].toString().size(), 8);
    for (const QVariantList &v : vl) {
        EXPECT_EQ(v[4].toInt(), 0);
        EXPECT_EQ(v[5].toInt(), 1);
    }
    // The cell counts one less and the bed is free.
    EXPECT_EQ(value(QStringLiteral("SELECT OnCell FROM CfgCell WHERE CellKey = :C"),
                    {{QStringLiteral("C"), cellKey}})
                  .toInt(),
              1);
    EXPECT_EQ(value(QStringLiteral("SELECT Available FROM CfgBed WHERE BedNo = :B"),
                    {{QStringLiteral("B"), bedKey}})
                  .toInt(),
              1);
    // The stay closed with the release's reason; the program, issued and stored property ended.
    EXPECT_EQ(
        value(QStringLiteral("SELECT CheckOutReasonCode FROM CheckInOut WHERE UniqueKey = 'CIO1'")).toInt(),
        -2);
    EXPECT_FALSE(
        value(QStringLiteral("SELECT CheckOutTime FROM CheckInOut WHERE UniqueKey = 'CIO1'")).isNull());
    EXPECT_EQ(
        value(QStringLiteral("SELECT Active FROM InmateProgramAssignment WHERE UniqueKey = 'PRG1'")).toInt(),
        0);
    EXPECT_TRUE(
        value(QStringLiteral("SELECT RemovalReason FROM InmateProgramAssignment WHERE UniqueKey = 'PRG1'"))
            .toString()
            .startsWith(QStringLiteral("Inmate Released by: ")));
    EXPECT_EQ(value(QStringLiteral("SELECT Returned FROM TvxIssuedProp WHERE UniqueKey = 'ISS1'")).toInt(),
              1);
    EXPECT_EQ(value(QStringLiteral("SELECT PROPRELEASE FROM TVXIPROP WHERE UNIQUEKEY = 'PROP1'")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT RELEASE FROM TVXPITEMS WHERE UNIQUEKEY = 'ITEM1'")).toInt(), 1);
    // The billing period ends at the release moment.
    EXPECT_EQ(
        value(QStringLiteral("SELECT EndDate FROM JurisdictionHistory WHERE UniqueKey = 'JH1'")).toDateTime(),
        before.value(QStringLiteral("RELDATE")).toDateTime());
    // Both times are compared to the second, because fractions of a second need not survive in
    // each of the two columns.
    EXPECT_EQ(
        value(QStringLiteral("SELECT EndTime FROM JurisdictionHistory WHERE UniqueKey = 'JH1'"))
            .toDateTime()
            .time()
            .toString(QStringLiteral("hh:mm:ss")),
        before.value(QStringLiteral("RELTIME")).toDateTime().time().toString(QStringLiteral("hh:mm:ss")));

    // The main window shows the released tab, searched for this booking.
    EXPECT_EQ(frmTvxMainMenu->pgctrlInmates->currentIndex(), 4);
    db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    ASSERT_TRUE(list->isActive());
    ASSERT_EQ(list->recordCount(), 1);
    EXPECT_EQ(list->fieldByName(QStringLiteral("BOOKNO"))->asString(), QStringLiteral("B1"));
}

// A site with more released bookings than the released list shows at once, the list set to "All":
// the release brings up the released tab on its booking alone, with no warning of a limited search.
TEST_P(ReleaseInmateTest, TheReleasedTabOpensOnTheBookingAmongMoreThanItLists) {
    quiet();
    const QDateTime old(QDate(2020, 6, 1), QTime(0, 0));
    // The recursive query counts from 1 and goes on while i is below 1100, so it gives exactly the
    // rows R1 to R1100. All are dated in 2020, which puts today's release apart from them.
    sql(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
            "INSERT INTO TVXHISTO (BOOKNO, UNIQUEKEY, KORVID, LNAME, FACICODE, NAMERELEAS, CHECKEDIN, "
            "BOOKDATE, RELDATE) SELECT 'R' || i, 'KR' || i, 'MR' || i, 'EARLIER', 'MAIN', 1, 0, :D, :D "
            "FROM n"),
        {{QStringLiteral("D"), old}});
    // A guard on the test itself: if the limit were raised above the number of rows made here, the
    // list would no longer be cut and the test would show nothing.
    ASSERT_GT(value(QStringLiteral("SELECT COUNT(*) FROM TVXHISTO")).toInt(), kReleasedListLimit);
    // Started here and not by onReleaseTab, because the time window has to be set to All on the
    // main window before the release begins.
    ASSERT_NO_FATAL_FAILURE(start());
    frmTvxMainMenu->SetTimeWindowItem(kTimeWindowAll);
    bool released = false;
    onReleaseTab([&](TfrmTvxInmRecView *rv, ui::ModalWindow &w) {
        ready();
        ui::ScriptedResponder boxes; // a box nobody asked for fails the test
        ui::ModalDriver driver;
        w.click(QStringLiteral("bbReleaseInmate"));
        driver.verify();
        boxes.verify();
        released = !rv->isVisible();
    });
    ASSERT_TRUE(released);
    EXPECT_EQ(frmTvxMainMenu->pgctrlInmates->currentIndex(), int(itReleased));
    db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    ASSERT_TRUE(list->isActive());
    ASSERT_EQ(list->recordCount(), 1);
    EXPECT_EQ(list->fieldByName(QStringLiteral("BOOKNO"))->asString(), QStringLiteral("B1"));
    EXPECT_EQ(frmTvxMainMenu->fraTvxSearch->lblResultCount->text(), QStringLiteral("1"));
}

// Run only as the child of the test below: another workstation that tries to edit B1's row and
// its person while B1 is being released, and again afterwards.
TEST(ReleaseInmateChild, DISABLED_TriesToEditTheBooking) {
    // Makes one attempt on a connection of its own and gives one of three words: GONE when the row
    // is not there, REFUSED when its lock is held elsewhere, EDITED when the edit was granted. The
    // edit is cancelled at once, so the lock is given back and the row stays as it was.
    auto tryEdit = [](const char *programId, const char *sql) {
        db::Connection c;
        c.setConnectionString(qEnvironmentVariable(programId));
        TKvxMSQuery q(nullptr, &c);
        q.setSql(QLatin1String(sql));
        q.open();
        if (q.isEmpty()) return "GONE";
        try {
            q.edit();
            q.cancel();
            return "EDITED";
        } catch (const EKvxDBLockError &) {
            return "REFUSED";
        }
    };
    // Holds the child until the parent says GO, which it does only while the release is waiting in
    // its sheet question.
    tvxtest::childWaitForGo();
    std::cout << "BOOKING-" << tryEdit("TVX_REL_JAIL", "SELECT * FROM TARVEX WHERE BOOKNO = 'B1'")
              << std::endl;
    // The booking is tried before the person, so once the parent has read a line with PERSON- both
    // attempts are over and it may let the release continue.
    std::cout << "PERSON-" << tryEdit("TVX_REL_MNI", "SELECT * FROM MNI WHERE KORVID = 'MB1'") << std::endl;
    // The second GO comes after the release has ended; the same attempt on the person must now be
    // granted.
    tvxtest::childWaitForGo();
    std::cout << "AFTER-" << tryEdit("TVX_REL_MNI", "SELECT * FROM MNI WHERE KORVID = 'MB1'") << std::endl;
}

// Another workstation booked the same person meanwhile: that booking keeps the person in jail.
TEST_P(ReleaseInmateTest, AnotherCurrentBookingOfThePersonKeepsTheIndexInJail) {
    // B9 refers to the same person MB1 as B1 and is not released, so the person still has a
    // current booking once B1 is gone.
    sql(QStringLiteral("INSERT INTO TARVEX (BOOKNO, KORVID, UNIQUEKEY) VALUES ('B9', 'MB1', 'KB9')"));
    onReleaseTab([&](TfrmTvxInmRecView *rv) {
        ready();
        ui::ScriptedResponder boxes;
        ui::ModalDriver driver;
        passWarnings(driver, boxes);
        rv->acReleaseInmate->trigger();
        driver.verify();
        boxes.verify();
    });
    EXPECT_TRUE(rowOf("TARVEX", "B1").isEmpty());
    // The two flags are read as one number. Here 1 * 10 + 0 gives 10: still in jail and no
    // history. An ordinary release would give 0 * 10 + 1, which is 1.
    EXPECT_EQ(mni->scalar(QStringLiteral("SELECT TARVEX * 10 + JAILHIST FROM MNI WHERE KORVID = 'MB1'")).toInt(), 10);
}

TEST_P(ReleaseInmateTest, AnotherWorkstationCannotEditTheBookingDuringTheRelease) {
    // Option 2 makes the release stop and ask about the sheet, which gives the test a moment
    // inside the transaction to let the other workstation try.
    setting("Booking", "PrintReleaseSheet", "2");
    tvxtest::ChildWorkstation other(
        QStringLiteral("ReleaseInmateChild.DISABLED_TriesToEditTheBooking"),
        {{QStringLiteral("TVX_REL_JAIL"), site->connectionString(QStringLiteral("JAIL"))},
         {QStringLiteral("TVX_REL_MNI"), site->connectionString(QStringLiteral("MNI"))}});
    // The child must be waiting at its gate before the release starts; otherwise the time it needs
    // to start would be spent while the question is up.
    ASSERT_TRUE(other.waitFor(QStringLiteral("READY")));
    onReleaseTab([&](TfrmTvxInmRecView *rv) {
        ready();
        HookedResponder boxes;
        ui::ModalDriver driver;
        passWarnings(driver, boxes);
        // The sheet question comes inside the release's transaction, with its locks held.
        boxes.hook = [&](const ui::Box &box) {
            // The hook sees the confirmation queued by passWarnings as well. Without this check
            // the first GO would be said before the transaction, and the second would set off the
            // child's last attempt too early.
            if (box.text != QLatin1String(kSheetQuestion)) return;
            other.say("GO");
            other.waitFor(QStringLiteral("PERSON-"));
        };
        boxes.expect(QLatin1String(kSheetQuestion), ui::No);
        rv->acReleaseInmate->trigger();
        driver.verify();
        boxes.verify();
    });
    other.waitFor(QStringLiteral("PERSON-"));
    EXPECT_TRUE(other.output().contains(QStringLiteral("BOOKING-REFUSED"))) << other.output().toStdString();
    EXPECT_TRUE(other.output().contains(QStringLiteral("PERSON-REFUSED"))) << other.output().toStdString();
    // Released and unlocked: the other workstation may edit the person now.
    EXPECT_TRUE(rowOf("TARVEX", "B1").isEmpty());
    // The release has ended, so its locks must be gone. The child makes its last attempt and then
    // finishes.
    other.say("GO");
    EXPECT_TRUE(other.finished());
    EXPECT_TRUE(other.output().contains(QStringLiteral("AFTER-EDITED"))) << other.output().toStdString();
}

// A failure at any step leaves nothing of the release, tells the officer why, and frees the rows.
TEST_P(ReleaseInmateTest, AFailureAtAnyStepLeavesTheDatabaseAsItWas) {
    const bool sqlite = site->backend() == db::Backend::SQLite;
    struct Step {
        const char *what, *schema, *table, *event;
        // The first five steps fail inside GoReleaseInmate; the billing record is written later by
        // its caller, so its message ends with the other name. The suffix thus shows that the
        // failure came from the intended step.
        const char *suffix; // the part of the message that tells where it failed
    } steps[] = {
        {"the person's flags", "mni", "MNI", "UPDATE", " On: TdtmTarvex.GoReleaseInmate"},
        {"the officer log", "jail", "TVXLOG", "INSERT", " On: TdtmTarvex.GoReleaseInmate"},
        {"the stay's check-out", "jail", "CheckInOut", "UPDATE", " On: TdtmTarvex.GoReleaseInmate"},
        {"the history row", "jail", "TVXHISTO", "INSERT", " On: TdtmTarvex.GoReleaseInmate"},
        {"the booking row's delete", "jail", "TARVEX", "DELETE", " On: TdtmTarvex.GoReleaseInmate"},
        {"the billing record", "jail", "JurisdictionHistory", "UPDATE",
         " On: TfrmTvxInmRecView.acReleaseInmateExecute"},
    };
    // Each pass starts from the booking the pass before failed to release. No repair is made in
    // between, so anything a failed release left behind would also disturb the steps after it.
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        // The trigger has to be created in the database that holds the table: the person index for
        // MNI, the jail for all the others.
        db::Connection *c = QLatin1String(s.schema) == QLatin1String("mni") ? mni.get() : jail.get();
        QSqlQuery q(c->sqlDatabase());
        // SQLite can raise the error in the trigger itself. PostgreSQL needs a function for it,
        // which must exist before the trigger that names it.
        if (sqlite) {
            ASSERT_TRUE(
                q.exec(QStringLiteral("CREATE TRIGGER inject BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, "
                                      "'injected failure'); END")
                           .arg(QLatin1String(s.event), QLatin1String(s.table))))
                << q.lastError().text().toStdString();
        } else {
            ASSERT_TRUE(
                q.exec(QStringLiteral("CREATE FUNCTION %1.inject() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                      "BEGIN RAISE EXCEPTION 'injected failure'; END $$")
                           .arg(QLatin1String(s.schema))))
                << q.lastError().text().toStdString();
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER inject BEFORE %1 ON %2.%3 FOR EACH ROW EXECUTE "
                                              "FUNCTION %2.inject()")
                                   .arg(QLatin1String(s.event), QLatin1String(s.schema),
                                        QString::fromLatin1(s.table).toLower())))
                << q.lastError().text().toStdString();
        }
        QStringList before, after;
        bool stayedOpen = false, editableAgain = false;
        onReleaseTab([&](TfrmTvxInmRecView *rv) {
            ready();
            // Taken after ready() has posted, so the release data is in both snapshots and only
            // what the release itself did could differ.
            before = databaseText();
            ui::ScriptedResponder boxes;
            ui::ModalDriver driver;
            // The warnings must come up again in each pass, which also shows that the visits and
            // the property are still open after the failures before.
            passWarnings(driver, boxes);
            boxes.expectContaining(QStringLiteral("injected failure"));
            rv->acReleaseInmate->trigger();
            driver.verify();
            boxes.verify();
            if (!boxes.shown().isEmpty()) {
                EXPECT_TRUE(boxes.last().box.text.endsWith(QLatin1String(s.suffix)))
                    << boxes.last().box.text.toStdString();
            }
            // Read while the window is still open, before closing it could cancel or change
            // anything.
            after = databaseText();
            stayedOpen = rv->isVisible();
            EXPECT_TRUE(KeptLockKeys().isEmpty());
            // The booking is the same row as before, and may be edited again at once.
            db::DataSet *b = dtmTarvex->tblTarvex;
            EXPECT_EQ(b->recordCount(), 1);
            EXPECT_FALSE(dtmTarvex->xbIsRelease);
            // An edit takes the row's lock. That it is granted shows that the failed release gave
            // its own lock back and left the data set usable.
            b->edit();
            editableAgain = b->isEditing();
            b->cancel();
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(editableAgain);
        EXPECT_EQ(after, before);
        EXPECT_EQ(mni->scalar(QStringLiteral("SELECT TARVEX FROM MNI WHERE KORVID = 'MB1'")).toInt(), 1);
        // The trigger goes before the next step, so that one fails at its own table. On PostgreSQL
        // it must also be dropped before the function, which cannot be removed while a trigger
        // uses it.
        ASSERT_TRUE(q.exec(sqlite
                               ? QStringLiteral("DROP TRIGGER inject")
                               : QStringLiteral("DROP TRIGGER inject ON %1.%2")
                                     .arg(QLatin1String(s.schema), QString::fromLatin1(s.table).toLower())));
        if (!sqlite) {
            ASSERT_TRUE(q.exec(QStringLiteral("DROP FUNCTION %1.inject()").arg(QLatin1String(s.schema))));
        }
    }
}

// The release right and the stops before the transaction: nothing changes and the rows are free.
TEST_P(ReleaseInmateTest, RefusalsChangeNothing) {
    struct Case {
        const char *what, *right;
        // Runs inside the open window after ready() has posted, and before the snapshot, so what
        // it changes does not count as an effect of the refused release. It is empty where the
        // right alone decides.
        std::function<void(ReleaseInmateTest &)> prepare;
        // The boxes expected, in order. The name in the second text has a blank before the bracket
        // because it is put together as last, first and middle name, and the middle name is empty.
        QStringList boxes;
        bool enabled;
    } cases[] = {
        {"limited release right",
         "LA",
         {},
         {"Insufficient rights to release inmate. Only supervisors \rcan release inmates."},
         false},
        {"do not release",
         "FA",
         [](ReleaseInmateTest &) {
             db::DataSet *b = dtmTarvex->tblTarvex;
             b->edit();
             b->fieldByName(QStringLiteral("DONOTREL"))->setValue(true);
             b->post();
         },
         {"Inmate [ADAMS, ANN ] was not released."},
         true},
    };
    quiet();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setRight("TARVEX", "AUTH_RELEASE", c.right);
        // In the first pass there is no main window yet and the start reads the right just stored.
        // In later passes the window is open and has to be told to read it again.
        if (frmTvxMainMenu) frmTvxMainMenu->RefreshAccessLevels();
        QStringList before, after;
        onReleaseTab([&](TfrmTvxInmRecView *rv) {
            EXPECT_EQ(rv->acReleaseInmate->isEnabled(), c.enabled);
            ready();
            if (c.prepare) c.prepare(*this);
            before = databaseText();
            ui::ScriptedResponder boxes;
            ui::ModalDriver driver;
            if (c.enabled)
                driver.then("frmReleaseValidationErrors", [](ui::ModalWindow &w) { w.click("btnOK"); });
            for (const QString &text : c.boxes)
                boxes.expect(text);
            // A disabled QAction ignores trigger(), so the handler is called directly; only then
            // is the check inside it reached in the case with the limited right.
            rv->acReleaseInmateExecute(); // the right holds even when the greyed button is passed by
            driver.verify();
            boxes.verify();
            after = databaseText();
            EXPECT_TRUE(KeptLockKeys().isEmpty());
            EXPECT_TRUE(rv->isVisible());
        });
        EXPECT_EQ(after, before);
        // Clears the flag the second case has set, so that the cases do not depend on their order.
        sql(QStringLiteral("UPDATE TARVEX SET DONOTREL = 0 WHERE BOOKNO = 'B1'"));
    }
}

// The sheet option: 0 prints without asking, 2 asks and prints on Yes, anything else never. The
// sheet printed inside the release reads the booking row still in TARVEX.
TEST_P(ReleaseInmateTest, ReleaseSheetFollowsTheOption) {
    // The print handler collects the documents in place of a printer, and the preview handler
    // fails the test when called. Both setters return the handler that was there before; it is put
    // back at the end because these are settings of the process.
    std::vector<report::Document> printed;
    const report::PrintHandler previousPrint = report::setPrintHandler([&](const report::Document &d) {
        printed.push_back(d);
        return true;
    });
    const report::PreviewHandler previousPreview =
        report::setPreviewHandler([](const report::Document &, const report::PreviewOptions &) {
            ADD_FAILURE() << "no preview was asked for";
        });
    // The release is told that a printer exists, so the result does not depend on the machine the
    // test runs on.
    SetPrinterPresenceForTests([] { return true; });
    struct Case {
        const char *option;
        // The answer doubles as a switch: below 0 no question is queued, and one that came up all
        // the same would be unexpected. The values 1 and 7 stand for options that neither ask nor
        // print.
        int answer; // to the question; -1: not asked
        bool printed;
    } cases[] = {{"0", -1, true}, {"2", ui::Yes, true}, {"2", ui::No, false}, {"1", -1, false}, {"7", -1, false}};
    quiet();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + std::to_string(c.answer));
        setting("Booking", "PrintReleaseSheet", c.option);
        printed.clear();
        bool released = false;
        onReleaseTab([&](TfrmTvxInmRecView *rv) {
            ready();
            ui::ScriptedResponder boxes;
            ui::ModalDriver driver;
            if (c.answer >= 0) boxes.expect(QLatin1String(kSheetQuestion), c.answer);
            // Printing is preceded by an offer of a preview. Declining it is what sends the sheet
            // to the print handler.
            if (c.printed) boxes.expect(QStringLiteral("Show release information report preview?"), ui::No);
            rv->acReleaseInmate->trigger();
            driver.verify();
            boxes.verify();
            released = !rv->isVisible();
        });
        EXPECT_TRUE(released);
        // This has to be an ASSERT, since printed[0] is read below and would be out of range if
        // nothing had been printed.
        ASSERT_EQ(printed.size(), c.printed ? 1u : 0u);
        if (c.printed) {
            // The name is the proof that the report found the booking: a sheet made after the row
            // had left TARVEX would have no inmate to show. Exactly one name entry is expected.
            QStringList names;
            for (const report::TextEntry &e : report::textEntries(printed[0]))
                if (e.element == QLatin1String("txtName")) names << e.text;
            EXPECT_EQ(names, QStringList{QStringLiteral("ADAMS, ANN")});
        }
        // The next option needs B1 as a current booking again.
        restoreB1();
    }
    report::setPrintHandler(previousPrint);
    report::setPreviewHandler(previousPreview);
    SetPrinterPresenceForTests({});
}

// Signing on for the release sheet: the release opens the signing window and asks nothing about a
// preview; with signing off the preview is offered, and No sends the sheet to the printer.
TEST_P(ReleaseInmateTest, ASignedReleaseSheetIsNotOfferedAPreview) {
    std::vector<report::Document> printed;
    const report::PrintHandler previousPrint = report::setPrintHandler([&](const report::Document &d) {
        printed.push_back(d);
        return true;
    });
    const report::PreviewHandler previousPreview =
        report::setPreviewHandler([](const report::Document &, const report::PreviewOptions &) {
            ADD_FAILURE() << "no preview was asked for";
        });
    SetPrinterPresenceForTests([] { return true; });
    SignedPrintouts signing(*cfg, QStringLiteral("10"), {{QStringLiteral("Inmate"), 1}});
    setting("Booking", "PrintReleaseSheet", "0");
    quiet();
    for (const bool signedSheet : {true, false}) {
        SCOPED_TRACE(signedSheet ? "signed" : "not signed");
        // Switches signing on for the first pass and off for the second, before the window is
        // opened, while all other settings stay the same.
        SignedPrintouts::SetCapture(*cfg, signedSheet);
        printed.clear();
        QStringList windows;
        bool released = false;
        onReleaseTab([&](TfrmTvxInmRecView *rv, ui::ModalWindow &w) {
            ready();
            ui::ScriptedResponder boxes;
            ui::ModalDriver driver;
            // Only one of the two is queued. In the signed pass a preview question would be an
            // unexpected box, and in the other pass a signing window would have no handler.
            if (signedSheet)
                driver.then("frmSignatureReporting", [&](ui::ModalWindow &s) {
                    windows << s.name();
                    s.click("pbCancel");
                });
            else
                boxes.expect(QStringLiteral("Show release information report preview?"), ui::No);
            w.click(QStringLiteral("bbReleaseInmate"));
            driver.verify();
            boxes.verify();
            released = !rv->isVisible();
        });
        EXPECT_TRUE(released);
        EXPECT_EQ(windows, signedSheet ? QStringList{"frmSignatureReporting"} : QStringList{});
        // The signing window was cancelled, so nothing is printed, and yet the booking is
        // released: 0 documents when signed, 1 when not.
        EXPECT_EQ(printed.size(), signedSheet ? 0u : 1u);
        restoreB1();
    }
    report::setPrintHandler(previousPrint);
    report::setPreviewHandler(previousPreview);
    SetPrinterPresenceForTests({});
}

// The offender registration before the release: Ok records the officer, Cancel leaves a log row,
// and neither stops the release.
TEST_P(ReleaseInmateTest, RegistrationIsAskedAndNeverStopsTheRelease) {
    struct Case {
        int button; // 1 " Cancel ", 2 " Ok "
        const char *note;
    } cases[] = {{1, "User Canceled Sexual Predator or Offender Registration"},
                 {2, "User Acknowledge Sexual Predator or Offender Registration"}};
    quiet();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.note);
        // The officer's column is emptied in each pass as well, because restoreB1 copies back
        // whatever the release before had written there.
        sql(QStringLiteral(
            "UPDATE TARVEX SET SexualPredator = 1, SexualOffenderOrPredatorRegistrationBy = NULL "
            "WHERE BOOKNO = 'B1'"));
        bool released = false;
        onReleaseTab([&](TfrmTvxInmRecView *rv) {
            ready();
            ui::ScriptedResponder boxes;
            ui::ModalDriver driver;
            boxes.expect(QLatin1String(kRegistration), c.button);
            rv->acReleaseInmate->trigger();
            driver.verify();
            boxes.verify();
            released = !rv->isVisible();
        });
        EXPECT_TRUE(released);
        EXPECT_EQ(auditRows(QLatin1String(c.note), etView), 1);
        const QVariant by =
            value(QStringLiteral("SELECT SexualOffenderOrPredatorRegistrationBy FROM TVXHISTO "
                                 "WHERE BOOKNO = 'B1'"));
        // The column must be empty exactly when the answer was Cancel. Null and an empty string
        // are both taken as empty.
        EXPECT_EQ(by.isNull() || by.toString().isEmpty(), c.button == 1);
        restoreB1();
    }
}

// The fingerprint match: a miss asks again; Cancel stops the release, Yes tries again.
TEST_P(ReleaseInmateTest, FingerprintsAreMatchedBeforeTheRelease) {
    // Stored before the application starts; the ASSERT in the step confirms that the record view
    // has taken it up.
    setting("Tarvex", "CaptureFingerPrints", "TRUE");
    mni->execute(QStringLiteral("INSERT INTO MNIBiometrics (MNINo, UniqueKey) VALUES ('MB1', 'BIO1')"));
    const QString miss = QStringLiteral("A fingerprint was not matched.  Do you want to try again?  "
                                        "\r\n\r\nClick Yes to try to match a fingerprint "
                                        "again.\r\nClick No to skip fingerprint matching and continue "
                                        "release.\r\nClick Cancel to stop releasing "
                                        "the inmate.");
    struct Case {
        // One result for each attempt, 0 a miss and 1 a match. With "0,1" the first attempt
        // misses, Yes starts a second one, and that one matches, so the miss is reported only
        // once.
        const char *matches;
        int retry; // the answer to the miss
        // The cancelled case comes first: it leaves B1 in place, so the second case can release it
        // without a restore in between.
        bool released;
    } cases[] = {{"0", ui::Cancel, false}, {"0,1", ui::Yes, true}};
    quiet();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.matches);
        qputenv("TVX_FP_STANDIN_MATCHES", c.matches);
        bool released = false;
        onReleaseTab([&](TfrmTvxInmRecView *rv) {
            ASSERT_TRUE(rv->CaptureFingerPrints());
            ready();
            ui::ScriptedResponder boxes;
            ui::ModalDriver driver;
            boxes.expect(QStringLiteral("Do you want to match fingerprint(s) for the inmate?"), ui::Yes);
            boxes.expect(miss, c.retry);
            rv->acReleaseInmate->trigger();
            driver.verify();
            boxes.verify();
            released = !rv->isVisible();
            // The locks must be free in both cases, also when the officer stopped the release.
            EXPECT_TRUE(KeptLockKeys().isEmpty());
        });
        EXPECT_EQ(released, c.released);
        EXPECT_EQ(rowOf("TARVEX", "B1").isEmpty(), c.released);
    }
}

// A detail field is on (white) exactly while its box is checked, from the window's opening and
// after a click or the space key; taking the box off empties its fields in the saved row.
TEST_P(ReleaseInmateTest, ReasonBoxesDriveTheirDetailFields) {
    // One box is stored as on and three as off, so the opening of the window can be checked for
    // both states before anything is clicked.
    sql(QStringLiteral("UPDATE TARVEX SET RELROR = 1, RELRORPER = 'KIN', BONDOUT = 0, RELFUR = 0, RELEXT = 0 "
                       "WHERE BOOKNO = 'B1'"));
    struct Detail {
        // Typed and stored differ on purpose: names are stored in capitals, and the amount 1,250.5
        // loses its thousands separator and is stored as 1250.5.
        const char *editor, *column, *typed, *stored;
    };
    struct Case {
        const char *box;
        bool bySpace;
        QList<Detail> details;
    } cases[] = {
        {"chkRelRor", false, {{"edtRorPerson", "RELRORPER", "smith", "SMITH"}}},
        {"chkRelCourtOrder", true, {{"edtCourtAuthority", "RELCOURTAUTH", "judge roy", "JUDGE ROY"}}},
        {"chkRelTransferred", false, {{"edtTransferredTo", "RELTXRTO", "state prison", "STATE PRISON"}}},
        {"chkRelDemandAgency", false, {{"edtDemandingAgency", "RELDEMANDAGNCYDESC", "fbi", "FBI"}}},
        {"chkRelExtradited", true, {{"edtExtraditedTo", "RELEXTTO", "ohio", "OHIO"}}},
        {"chkRelCareCenter", false, {{"edtCareCenter", "RELCARECENTERDESC", "st mary", "ST MARY"}}},
        {"chkBondOut",
         false,
         {{"edtBondOutAmount", "BONDOUTAMOUNT", "1,250.5", "1250.5"}, {"edtPowerNo", "POWERNO", "p-7", "P-7"}}},
        {"chkRelFurlough", true, {{"edtFurloughPerson", "RELFURPER", "aunt may", "AUNT MAY"}}},
    };
    const QColor white(Qt::white), silver(192, 192, 192);
    onReleaseTab([&](TfrmTvxInmRecView *rv, ui::ModalWindow &w) {
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        db::DataSet *b = dtmTarvex->tblTarvex;
        // As the window opened: the stored boxes decide.
        EXPECT_TRUE(f->edtRorPerson->isEnabled());
        EXPECT_EQ(f->edtRorPerson->palette().color(QPalette::Base), white);
        EXPECT_EQ(f->edtRorPerson->text(), QStringLiteral("KIN"));
        // One field from each of the three boxes stored as off: extradited, bond out and furlough.
        for (QWidget *off : {static_cast<QWidget *>(f->edtExtraditedTo), static_cast<QWidget *>(f->edtPowerNo),
                             static_cast<QWidget *>(f->edtFurloughDate)}) {
            EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
            EXPECT_EQ(off->palette().color(QPalette::Base), silver) << off->objectName().toStdString();
        }
        EXPECT_FALSE(f->edtBondOutAmount->isEnabled());
        for (const Case &c : cases) {
            SCOPED_TRACE(c.box);
            auto *box = f->findChild<QCheckBox *>(QLatin1String(c.box));
            ASSERT_TRUE(box);
            auto toggle = [&] {
                if (c.bySpace)
                    w.key(Qt::Key_Space, Qt::NoModifier, QLatin1String(c.box));
                else
                    w.click(QLatin1String(c.box));
            };
            // The first box is on already from the stored row; toggling it without this check
            // would take it off and the fields below would be disabled.
            if (!box->isChecked()) toggle();
            ASSERT_TRUE(box->isChecked());
            for (const Detail &d : c.details) {
                auto *e = f->findChild<QLineEdit *>(QLatin1String(d.editor));
                ASSERT_TRUE(e && e->isEnabled()) << d.editor;
                w.setText(QLatin1String(d.editor), QLatin1String(d.typed));
                w.key(Qt::Key_Tab, Qt::NoModifier, QLatin1String(d.editor)); // leaves the field
                EXPECT_EQ(b->fieldByName(QLatin1String(d.column))->asString(), QLatin1String(d.stored));
                if (e != f->edtBondOutAmount) {
                    EXPECT_EQ(e->palette().color(QPalette::Base), white);
                }
            }
            // The furlough return date and time are not plain line edits, so they cannot be in the
            // list of details and are filled here. They must be emptied together with the person
            // when the box goes off.
            if (QLatin1String(c.box) == QLatin1String("chkRelFurlough")) {
                w.setDate(QStringLiteral("edtFurloughDate"), QDate(2026, 12, 24));
                w.setTime(QStringLiteral("edtFurloughTime"), QTime(18, 30));
                EXPECT_EQ(b->fieldByName(QStringLiteral("RELFURRETD"))->asDate(), QDate(2026, 12, 24));
                EXPECT_EQ(b->fieldByName(QStringLiteral("RELFURRETT"))->asTime(), QTime(18, 30));
            }
            if (QLatin1String(c.box) == QLatin1String("chkBondOut")) {
                // The box shows the amount as money with two decimals, $1,250.50, while the field
                // above holds the plain 1250.5.
                EXPECT_EQ(f->edtBondOutAmount->text(), QStringLiteral("$1,250.50"));
            }
            toggle();
            ASSERT_FALSE(box->isChecked());
            for (const Detail &d : c.details) {
                auto *e = f->findChild<QLineEdit *>(QLatin1String(d.editor));
                EXPECT_FALSE(e->isEnabled()) << d.editor;
                if (e != f->edtBondOutAmount) {
                    EXPECT_EQ(e->palette().color(QPalette::Base), silver);
                }
            }
        }
        EXPECT_FALSE(f->edtFurloughDate->isEnabled());
        EXPECT_FALSE(f->edtFurloughTime->isEnabled());
        // Saved with all the boxes off, so the checks below read what the clearing has really put
        // into the table.
        b->post();
    });
    const QMap<QString, QVariant> row = rowOf("TARVEX", "B1");
    ASSERT_FALSE(row.isEmpty());
    for (const char *column : {"RELRORPER", "RELCOURTAUTH", "RELTXRTO", "RELDEMANDAGNCYDESC", "RELEXTTO",
                               "RELCARECENTERDESC", "RELFURPER", "RELFURRETD", "RELFURRETT"})
        EXPECT_TRUE(row.value(QLatin1String(column)).isNull()) << column;
    // Bond out off: the amount is 0 and the power number empty, not left null.
    EXPECT_FALSE(row.value(QStringLiteral("BONDOUTAMOUNT")).isNull());
    EXPECT_EQ(db::Money::fromVariant(row.value(QStringLiteral("BONDOUTAMOUNT"))), db::Money());
    EXPECT_FALSE(row.value(QStringLiteral("POWERNO")).isNull());
    EXPECT_EQ(row.value(QStringLiteral("POWERNO")).toString().trimmed(), QString());
    EXPECT_EQ(row.value(QStringLiteral("BONDOUT")).toInt(), 0);
}

// The banner counts only the booking's active, not cancelled cases.
TEST_P(ReleaseInmateTest, PendingCasesBanner) {
    struct Case {
        // A null book means that no case row is inserted at all. The B2 entry has an active case
        // that belongs to somebody else and must not raise the banner for B1.
        const char *book;
        int active, cancel;
        const char *banner;
    } cases[] = {{nullptr, 0, 0, "There are no pending cases."},
                 {"B1", 0, 0, "There are no pending cases."},
                 {"B1", 1, 1, "There are no pending cases."},
                 {"B2", 1, 0, "There are no pending cases."},
                 {"B1", 1, 0, "This inmate has pending cases."}};
    int n = 0;
    for (const Case &c : cases) {
        // This is the number of case rows inserted so far and not the number of the pass: the
        // first pass inserts none, so the first two are both traced as 0.
        SCOPED_TRACE(n);
        // Each pass starts with an empty case table, so the banner depends on the single row
        // inserted after this.
        sql(QStringLiteral("DELETE FROM TVXCASE"));
        if (c.book)
            sql(QStringLiteral("INSERT INTO TVXCASE (BOOKNO, CASENO, ACTIVE, CANCEL, UNIQUEKEY) VALUES (:B, 'C1', :A, "
                               ":C, :U)"),
                {{QStringLiteral("B"), QLatin1String(c.book)},
                 {QStringLiteral("A"), c.active},
                 {QStringLiteral("C"), c.cancel},
                 {QStringLiteral("U"), QStringLiteral("CASE%1").arg(++n)}});
        QString banner;
        // The window is opened anew in each pass, so the banner is read as it is set up for the
        // cases stored at that time.
        onReleaseTab([&](TfrmTvxInmRecView *rv) { banner = rv->fraTvxInmRecView1->lblReleaseFlag->text(); });
        EXPECT_EQ(banner, QLatin1String(c.banner));
    }
}

// An officer fills the tab by hand (reason, date, time, officer and supervisor from the lists) and
// releases: the history row holds what was entered.
TEST_P(ReleaseInmateTest, ReleaseDrivenThroughTheTabFields) {
    quiet();
    // Every entry the test makes by hand is emptied first, so a value found in the history row can
    // only have come from the tab.
    sql(QStringLiteral("UPDATE TARVEX SET RELDATE = NULL, RELTIME = NULL, RELOFFNAME = NULL, RELOFFNO = NULL, "
                       "RELSUPNAME = NULL, RELSUPNO = NULL, RELTIMESERVED = 0, BONDOUT = 0 WHERE BOOKNO = 'B1'"));
    std::unique_ptr<db::Connection> emp = site->open(QStringLiteral("EMPMAST"));
    // The lists offer names while the booking also stores numbers. The name is looked up by the
    // number, so that the test can select one and check that the other was filled in.
    const QString officer = emp->scalar(QStringLiteral("SELECT NAME FROM EMPMAST WHERE PERNO = :P"),
                                        {{QStringLiteral("P"), kPerNo}})
                                .toString()
                                .trimmed();
    ASSERT_FALSE(officer.isEmpty());
    // Now, to the minute: after the booking two hours ago.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate day = now.date();
    // The time box works in hours and minutes, so the seconds are dropped here too: 14:37:52
    // becomes 14:37:00, and the stored time can be compared exactly.
    const QTime time(now.time().hour(), now.time().minute());
    bool closed = false;
    onReleaseTab([&](TfrmTvxInmRecView *rv, ui::ModalWindow &w) {
        // First try with nothing entered: the rules stop it and mark the fields.
        {
            ui::ScriptedResponder boxes;
            ui::ModalDriver driver;
            driver.then("frmReleaseValidationErrors", [](ui::ModalWindow &e) { e.click("btnOK"); });
            db::DataSet *b = dtmTarvex->tblTarvex;
            auto text = [b](const char *c) { return b->fieldByName(QLatin1String(c))->asString(); };
            // The name is taken from the row and not written out, so the text follows the seeded
            // data. All three parts are replaced in one call, and an empty middle name leaves just
            // the blank before the bracket.
            boxes.expect(QStringLiteral("Inmate [%1, %2 %3] was not released.")
                             .arg(text("LNAME"), text("FNAME"), text("MNAME")));
            rv->fraTvxInmRecView1->bbReleaseInmate->click();
            driver.verify();
            boxes.verify();
        }
        ASSERT_TRUE(rv->isVisible());
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        // The refused release has to mark what is missing in yellow; after the date is entered
        // further down, its mark must be gone.
        for (QWidget *marked : {static_cast<QWidget *>(f->edtReleaseDate), static_cast<QWidget *>(f->edtReleaseTime),
                                static_cast<QWidget *>(f->dlkpReleaseOfficer)})
            EXPECT_EQ(marked->palette().color(QPalette::Base), QColor(Qt::yellow)) << marked->objectName().toStdString();
        w.click(QStringLiteral("chkRelTimeServed"));
        w.setDate(QStringLiteral("edtReleaseDate"), day);
        w.setTime(QStringLiteral("edtReleaseTime"), time);
        w.selectItem(QStringLiteral("dlkpReleaseOfficer"), officer);
        w.selectItem(QStringLiteral("dlkpReleaseSupervisor"), officer);
        // Only the name was selected in the list; the officer's number has to follow by itself.
        EXPECT_EQ(f->edtReleaseOfficerNo->text(), kPerNo);
        EXPECT_NE(f->edtReleaseDate->palette().color(QPalette::Base), QColor(Qt::yellow));
        // No visitor or property left: no warning to pass.
        ui::ScriptedResponder boxes;
        ui::ModalDriver driver;
        w.click(QStringLiteral("bbReleaseInmate"));
        driver.verify();
        boxes.verify();
        closed = !rv->isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(rowOf("TARVEX", "B1").isEmpty());
    const QMap<QString, QVariant> h = rowOf("TVXHISTO", "B1");
    ASSERT_FALSE(h.isEmpty());
    EXPECT_EQ(h.value(QStringLiteral("RELTIMESERVED")).toInt(), 1);
    EXPECT_EQ(h.value(QStringLiteral("RELDATE")).toDateTime().date(), day);
    EXPECT_EQ(h.value(QStringLiteral("RELTIME")).toDateTime().time(), time);
    EXPECT_EQ(h.value(QStringLiteral("RELOFFNAME")).toString().trimmed(), officer);
    EXPECT_EQ(h.value(QStringLiteral("RELOFFNO")).toString().trimmed(), kPerNo);
    EXPECT_EQ(h.value(QStringLiteral("RELSUPNO")).toString().trimmed(), kPerNo);
}

// The release date typed by keys into the tab's box as the site writes dates (the short date
// format its JailConfig.Ini sets, or the default mm/dd/yyyy), with or without the separators and
// leading zeros, over the date shown: Save So Far stores the day typed, and the box shows it.
TEST_P(ReleaseInmateTest, ReleaseDateTypedInTheSitesFormatIsTheDayStored) {
    // The three entries are the full form, the digits without separators, and the form without
    // leading zeros. Each one is typed over the date before it, and all must come back in the full
    // form.
    typeReleaseDates(QStringLiteral("yyyy-MM-dd"), {{"2026-12-18", QDate(2026, 12, 18), "2026-12-18"},
                                                    {"20261217", QDate(2026, 12, 17), "2026-12-17"},
                                                    {"2026-1-5", QDate(2026, 1, 5), "2026-01-05"}});
}

TEST_P(ReleaseInmateTest, ReleaseDateTypedInTheDefaultFormatIsTheDayStored) {
    // Here the digits 121726 are month, day and a two-digit year, which has to be read as 2026.
    typeReleaseDates(QString(), {{"12/18/2026", QDate(2026, 12, 18), "12/18/2026"},
                                 {"121726", QDate(2026, 12, 17), "12/17/2026"},
                                 {"1/5/26", QDate(2026, 1, 5), "01/05/2026"}});
    // The release time by a click into the empty box, with its PM.
    onReleaseTab([&](TfrmTvxInmRecView *rv, ui::ModalWindow &w) {
        ui::ScriptedResponder boxes;
        ui::DateTimeEdit *box = rv->fraTvxInmRecView1->edtReleaseTime;
        QApplication::setActiveWindow(w.widget());
        // The editor is made of several widgets, and the click has to land on the line edit inside
        // it, here in its middle, as an officer would click into the box.
        QLineEdit *line = box->findChild<QLineEdit *>();
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() / 2, line->height() / 2));
        QTest::keyClicks(box, "2:30 pm");
        // The typed text stays as it is until the save; after it the box shows 14:30, which proves
        // that the pm was taken into account.
        EXPECT_EQ(box->text(), "2:30 pm");
        w.click(QStringLiteral("btnSaveSoFar"));
        EXPECT_EQ(rowOf("TARVEX", "B1").value(QStringLiteral("RELTIME")).toDateTime().time(), QTime(14, 30));
        EXPECT_EQ(box->text(), "14:30");
        boxes.verify();
    });
}

// Runs each test of the fixture once for every backend the test setup offers, with the backend in
// the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, ReleaseInmateTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

// A workstation killed in the middle of a release, on SQLite, whose commit across the jail, the
// person index and the configuration is the data layer's own (PostgreSQL's is the server's).
class ReleaseInmateCrashTest : public ReleaseInmateTest {
protected:
    void SetUp() override {
        // This must come before the base class opens its first connection, because SQLite binds a
        // connection to its file layer when it is opened; those opened earlier would not be
        // covered.
        tvxtest::installCrashingVfs();
        ReleaseInmateTest::SetUp();
    }
};

struct Fact {
    // The value is compared as text, with <null> for a null. Before and after must differ in each
    // entry: otherwise a fact could not tell the two states apart, and a torn release might pass
    // for a whole one.
    const char *what, *sql, *before, *after;
};
// What B1's release changes, as read from the site before it and after it.
const Fact kReleaseFacts[] = {
    {"booking row, history row",
     "SELECT (SELECT COUNT(*) FROM TARVEX WHERE BOOKNO = 'B1') * 10 + (SELECT COUNT(*) FROM TVXHISTO "
     "WHERE BOOKNO = 'B1')",
     "10", "1"},
    {"index in jail, history", "SELECT TARVEX * 10 + JAILHIST FROM MNI..MNI WHERE KORVID = 'MB1'", "10", "1"},
    {"moves released", "SELECT COUNT(*) FROM TVXMOVE WHERE BOOKNO = 'B1' AND RELEASED = 1", "0", "2"},
    {"cell count", "SELECT OnCell FROM CfgCell WHERE UniqueKey = 'CELLA1'", "2", "1"},
    {"bed free", "SELECT Available FROM CfgBed WHERE UniqueKey = 'BED1'", "0", "1"},
    {"reservation", "SELECT COUNT(*) FROM CfgBed WHERE ReserveBookFKey IS NOT NULL", "1", "0"},
    {"watches closed", "SELECT COUNT(*) FROM TvxWatchLog WHERE BookNo = 'B1' AND Complete = 1", "1", "3"},
    {"officer log rows", "SELECT COUNT(*) FROM TVXLOG", "0", "2"},
    {"officer log numbers", "SELECT COALESCE(SUM(LASTNUMBER), 0) FROM Cfg..CfgNextNumber WHERE TYPE = 'JLG'",
     "0", "2"},
    {"visits closed", "SELECT COUNT(*) FROM TVXVISIT WHERE ACTIVE = 1", "1", "0"},
    {"stay checked out", "SELECT CheckOutReasonCode FROM CheckInOut WHERE UniqueKey = 'CIO1'", "<null>", "-2"},
    {"program ended", "SELECT Active FROM InmateProgramAssignment WHERE UniqueKey = 'PRG1'", "1", "0"},
    {"issued property returned", "SELECT Returned FROM TvxIssuedProp WHERE UniqueKey = 'ISS1'", "0", "1"},
    {"property released", "SELECT PROPRELEASE FROM TVXIPROP WHERE UNIQUEKEY = 'PROP1'", "0", "1"},
    {"billing period ended",
     "SELECT COUNT(*) FROM JurisdictionHistory WHERE UniqueKey = 'JH1' AND EndDate IS NOT NULL", "0", "1"},
};

// "before" when every fact reads its value from before the release, "after" when every one reads
// its value from after it, else what each read.
QString releaseOutcome(db::Connection &jail) {
    // All facts are read over the jail connection, also those from the person index and the
    // configuration. A kill between the commits of two databases would give some old and some new
    // values; neither flag survives that, and the list of readings is returned for the message.
    bool before = true, after = true;
    QStringList read;
    for (const Fact &f : kReleaseFacts) {
        const QVariant v = jail.scalar(QLatin1String(f.sql));
        const QString text = v.isNull() ? QStringLiteral("<null>") : v.toString();
        before = before && text == QLatin1String(f.before);
        after = after && text == QLatin1String(f.after);
        read << QLatin1String(f.what) + QStringLiteral(": ") + text;
    }
    return before ? QStringLiteral("before") : after ? QStringLiteral("after") : read.join(QStringLiteral("; "));
}

// The release killed at each change of a site file in turn, from the first to none: the site,
// read again, holds the whole release or none of it.
TEST_P(ReleaseInmateCrashTest, AKillAtAnyChangeLeavesTheReleaseWholeOrAbsent) {
    // The second counter is also the end of the loop: it stays 0 until a run gets through without
    // being killed, and then holds the number of changes that run made.
    int crashes = 0, completedAfter = 0;
    onReleaseTab([&](TfrmTvxInmRecView *rv) {
        ready();
        const QStringList before = databaseText();
        // The copy of the data files is taken after ready(), like the snapshot above it, so every
        // run starts from the same booking, ready for release.
        const tvxtest::SiteFiles files(site->siteDir() + QStringLiteral("/Data"));
        // k is the change at which the run is killed, raised by one each time. The upper limit
        // only keeps the loop from going on forever if no run ever completes.
        for (int k = 1; k < 5000 && !completedAfter; ++k) {
            SCOPED_TRACE(k);
            const tvxtest::CrashRun run = tvxtest::runUntilChange(k, [&] {
                // The forked copy has none of Qt's painting threads: its windows are not drawn.
                for (QWidget *w : QApplication::topLevelWidgets())
                    w->setUpdatesEnabled(false);
                ui::ScriptedResponder boxes;
                ui::ModalDriver driver;
                passWarnings(driver, boxes);
                rv->acReleaseInmate->trigger();
                // A release that was refused would also run to its end without a kill. Throwing
                // when a box was left over or came unasked keeps it from being counted as a
                // completed one.
                if (boxes.pending() != 0 || boxes.unexpectedCount() != 0) throw std::runtime_error("not released");
            });
            ASSERT_TRUE(run.crashed || run.completed);
            // The site is read only after the run has ended, so what counts is the state another
            // workstation would find after the kill.
            const QString outcome = releaseOutcome(*jail);
            if (run.completed) {
                completedAfter = run.changes;
                EXPECT_EQ(outcome, QStringLiteral("after")) << "the facts read a whole release";
            } else {
                ++crashes;
                // Both results are allowed, because a kill late in the commit may come when the
                // release already counts as done. Only a mixture is an error.
                EXPECT_TRUE(outcome == QLatin1String("before") || outcome == QLatin1String("after"))
                    << "torn by a kill before changing " << run.where.toStdString() << ": " << outcome.toStdString();
                // Nothing of the release at all: every row it writes as it was.
                if (outcome == QLatin1String("before")) {
                    // The facts are a selection; when they say that nothing happened, every row
                    // the release writes is compared as well.
                    EXPECT_EQ(databaseText(), before);
                }
            }
            // Puts the files back for the next run, whether this one was killed or completed.
            files.restore();
        }
    });
    EXPECT_GT(completedAfter, 10) << "the release changes the site's files many times";
    // If a release makes 40 changes, the runs with k from 1 to 40 are killed and the run with 41
    // completes and reports 40 changes. The two numbers are equal only if no kill was missed.
    EXPECT_EQ(crashes, completedAfter);
}

// SQLite alone, since the kills are made in its file layer.
INSTANTIATE_TEST_SUITE_P(Backends, ReleaseInmateCrashTest, ::testing::Values(db::Backend::SQLite),
                         tvxtest::backendName);

} // namespace
