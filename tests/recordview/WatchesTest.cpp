// Watches of the Classification tab: adding one with its kind, suspending and resuming it with an
// officer log entry each (numbered, coded as configured, stored with the watch's state), the
// rights and states that offer each command, and completing it.
#include "../support/GridFit.h"
#include "../support/SharedIniRows.h"
#include "RecordViewFixture.h"
#include "foundation/data/TransLog.h"
#include "recordview/fraTvxGenericGrid.h"
#include "recordview/fraTvxInmRecView.h"
#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

using namespace rvtest;

namespace {

const char *const kNoCodeText = "The watch suspension status cannot be changed.  The log code to use for "
                                "suspension/unsuspension has not been set in Jail Configuration.  ";

class WatchesTest : public RecordViewFixture {
protected:
    void SetUp() override {
        RecordViewFixture::SetUp();
        cfg = site->open(QStringLiteral("CFG"));
        tvxtest::StorePrimaryAgency(*cfg);
        for (const char *sql :
             {"INSERT INTO CfgWatchType (Description, Code, TimeInterval, UniqueKey) VALUES "
              "('SUICIDE WATCH', 'SW', 15, 'WT1'), ('MEDICAL WATCH', 'MW', 30, 'WT2')",
              "INSERT INTO CfgLog (LogCode, CodeDesc, ConsulateNotificationLogCode, UniqueKey) VALUES "
              "('WS', 'WATCH SUSPENDED', 0, 'LOGWS'), ('WU', 'WATCH RESUMED', 0, 'LOGWU')",
              "INSERT INTO TvxWatchLog (BookNo, KorvId, WatchTypeFKey, WatchStart, WatchStartPerNo, Suspend, "
              "Complete, UNIQUEKEY) VALUES ('B1', 'MB1', 'WT2', '2024-03-01 08:00:00', '0100', 0, 0, 'W1')"})
            jail->execute(QLatin1String(sql));
        for (const char *section : {"SUSPEND_WATCH", "COMPLETE_WATCH"})
            setRight("TARVEX", section, "FA");
    }
    void TearDown() override {
        cfg.reset();
        RecordViewFixture::TearDown();
    }
    void configureCodes() {
        tvxtest::StoreSetting(*cfg, QStringLiteral("Tarvex"), QStringLiteral("WatchSuspendLogCodeKey"),
                              QStringLiteral("LOGWS"));
        tvxtest::StoreSetting(*cfg, QStringLiteral("Tarvex"), QStringLiteral("WatchUnsuspendLogCodeKey"),
                              QStringLiteral("LOGWU"));
    }
    // B1's record view on the Classification tab.
    void onB1(const std::function<void(TfrmTvxInmRecView *, ui::ModalWindow &)> &step, int tab = 0,
              const char *bookNo = "B1") {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(select(tab, bookNo));
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            rv->NavigateTabs(tabClassification);
            rv->UpdateActions();
            step(rv, w);
            w.click("btnCloseCancel");
        });
    }
    QVariant watch(const char *key, const char *column) {
        return jail->scalar(QStringLiteral("SELECT %1 FROM TvxWatchLog WHERE UNIQUEKEY = :K").arg(QLatin1String(column)),
                            {{QStringLiteral("K"), QLatin1String(key)}});
    }
    QList<QVariantList> logEntries() {
        return jail->rows(QStringLiteral("SELECT JailLogNo, LogCode, CodeDesc, LogEntry, WatchLogFKey, DoormsCode, "
                                         "CellNo, PerNo, UserName, Officer FROM TVXLOG ORDER BY JailLogNo"));
    }
    std::unique_ptr<db::Connection> cfg;
};

// A new watch takes the kind chosen in its dialog, the officer and the moment, and is logged as
// added; the dialog refuses to save without a kind, and Cancel leaves nothing.
TEST_P(WatchesTest, AddWatchWithItsKind) {
    ui::ScriptedResponder boxes;
    onB1([&](TfrmTvxInmRecView *rv, ui::ModalWindow &) {
        ASSERT_TRUE(rv->actAddWatch->isEnabled());
        ui::ModalDriver driver;
        driver.then("frmWatchType", [&](ui::ModalWindow &d) {
            EXPECT_EQ(d.title(), "Watch Types");
            EXPECT_FALSE(d.find<QPushButton>("btnSave")->isEnabled());
            d.click("btnCancel");
        });
        rv->actAddWatchExecute();
        driver.verify();
        EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TvxWatchLog")).toInt(), 1);

        driver.then("frmWatchType", [&](ui::ModalWindow &d) {
            boxes.expect(ui::BoxIcon::Information, QStringLiteral("A watch type must be selected to save the record."));
            d.accept();
            d.selectItem("dlkpWatchType", QStringLiteral("SUICIDE WATCH"));
            EXPECT_TRUE(d.find<QPushButton>("btnSave")->isEnabled());
            d.click("btnSave");
        });
        rv->actAddWatchExecute();
        driver.verify();
    });
    boxes.verify();
    const auto rows = jail->rows(QStringLiteral("SELECT UNIQUEKEY, BookNo, KorvId, WatchTypeFKey, WatchStartPerNo, "
                                                "Suspend, Complete, WatchStart FROM TvxWatchLog WHERE UNIQUEKEY <> 'W1'"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][1].toString(), "B1");
    EXPECT_EQ(rows[0][2].toString(), "MB1");
    EXPECT_EQ(rows[0][3].toString(), "WT1");
    EXPECT_EQ(rows[0][4].toString(), kPerNo);
    EXPECT_EQ(rows[0][5].toInt() + rows[0][6].toInt(), 0);
    EXPECT_TRUE(rows[0][7].toDateTime().isValid());
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Add Watch' AND EVENT = "
                                          ":E AND KEY1 = 'B1' AND KEY2 = 'MB1' AND KEY3 = :K AND EVENT_TABLE = "
                                          "'TvxWatchLog'"),
                            {{QStringLiteral("E"), int(etAdd)}, {QStringLiteral("K"), rows[0][0]}})
                  .toInt(),
              1);
}

// A watch added to a booking that had none shows whole in the list (its start date and time not
// cut to the empty list's widths, no column pushed past the grid's edge) while the grid has room.
TEST_P(WatchesTest, AWatchAddedToAnEmptyListShowsWhole) {
    jail->execute(QStringLiteral("DELETE FROM TvxWatchLog"));
    onB1([&](TfrmTvxInmRecView *rv, ui::ModalWindow &) {
        QTableView *grid = rv->fraTvxInmRecView1->fraWatches->wwDBGrid1;
        ASSERT_TRUE(grid->isVisible());
        ASSERT_EQ(grid->model()->rowCount(), 0);
        ui::ModalDriver driver;
        driver.then("frmWatchType", [&](ui::ModalWindow &d) {
            // The new row stands in the list behind the dialog with its start.
            EXPECT_EQ(grid->model()->rowCount(), 1);
            EXPECT_EQ(tvxtest::cutColumns(grid), QStringList()) << "while the kind is chosen";
            d.selectItem("dlkpWatchType", QStringLiteral("SUICIDE WATCH"));
            d.click("btnSave");
        });
        rv->fraTvxInmRecView1->btnAddWatch->click();
        driver.verify();
        ASSERT_EQ(grid->model()->rowCount(), 1);
        EXPECT_EQ(tvxtest::cutColumns(grid), QStringList());
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "the grid has room for the watch";
    });
}

// Without the configured codes (none, or a key naming no code) a watch is never suspended and
// nothing is written.
TEST_P(WatchesTest, WithoutConfiguredCodesNothingChanges) {
    ui::ScriptedResponder boxes;
    onB1([&](TfrmTvxInmRecView *rv, ui::ModalWindow &) {
        for (const char *key : {"", "NOSUCHCODE"}) {
            SCOPED_TRACE(key);
            if (*key)
                tvxtest::StoreSetting(*cfg, QStringLiteral("Tarvex"), QStringLiteral("WatchSuspendLogCodeKey"),
                                      QLatin1String(key));
            boxes.expect(ui::BoxIcon::Information, QLatin1String(kNoCodeText));
            ASSERT_TRUE(rv->actSuspendWatch->isEnabled());
            rv->actSuspendWatch->trigger();
        }
    });
    boxes.verify();
    EXPECT_EQ(watch("W1", "Suspend").toInt(), 0);
    EXPECT_TRUE(logEntries().isEmpty());
}

// Suspending asks the reason (Cancel leaves everything as it was) and writes an entry with its own
// number, the suspension code and the reason; resuming asks nothing and writes an entry of the
// resume code with no text. The caption follows the state. A booking without a cell gets no dorm.
TEST_P(WatchesTest, SuspendAndResumeEachWriteAnOfficerLogEntry) {
    configureCodes();
    onB1([&](TfrmTvxInmRecView *rv, ui::ModalWindow &) {
        EXPECT_EQ(rv->actSuspendWatch->text(), "S&uspend");
        ui::ModalDriver driver;
        driver.then("frmMemoEntry", [](ui::ModalWindow &m) {
            EXPECT_EQ(m.title(), "Suspend Watch Log Reason");
            EXPECT_EQ(m.widget()->size(), QSize(800, 600));
            m.click("btnCancel");
        });
        rv->actSuspendWatch->trigger();
        driver.verify();
        EXPECT_EQ(watch("W1", "Suspend").toInt(), 0);
        EXPECT_TRUE(logEntries().isEmpty());

        driver.then("frmMemoEntry", [](ui::ModalWindow &m) {
            m.setText("memEntry", QStringLiteral("Taken to the infirmary."));
            m.click("btnOK");
        });
        rv->actSuspendWatch->trigger();
        driver.verify();
        EXPECT_EQ(watch("W1", "Suspend").toInt(), 1);
        rv->UpdateActions();
        EXPECT_EQ(rv->actSuspendWatch->text(), "UnS&uspend");
        EXPECT_EQ(rv->fraTvxInmRecView1->btnSuspendWatch->text(), "UnS&uspend");

        rv->actSuspendWatch->trigger(); // no window: resuming asks nothing
        EXPECT_EQ(watch("W1", "Suspend").toInt(), 0);
        rv->UpdateActions();
        EXPECT_EQ(rv->actSuspendWatch->text(), "S&uspend");
    });
    const auto entries = logEntries();
    ASSERT_EQ(entries.size(), 2);
    // The entry names the officer by the employee record's name, not by the login.
    const QString officer = site->open(QStringLiteral("EmpMast"))
                                ->scalar(QStringLiteral("SELECT NAME FROM EmpMast WHERE PERNO = :P"),
                                         {{QStringLiteral("P"), kPerNo}})
                                .toString()
                                .trimmed();
    ASSERT_FALSE(officer.isEmpty());
    EXPECT_NE(entries[0][0].toString(), entries[1][0].toString());
    const struct {
        const char *code, *desc, *text;
    } expected[] = {{"WS", "WATCH SUSPENDED", "Taken to the infirmary."}, {"WU", "WATCH RESUMED", ""}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(entries[i][0].toString().isEmpty());
        EXPECT_EQ(entries[i][1].toString(), QLatin1String(expected[i].code));
        EXPECT_EQ(entries[i][2].toString(), QLatin1String(expected[i].desc));
        EXPECT_EQ(entries[i][3].toString(), QLatin1String(expected[i].text));
        EXPECT_EQ(entries[i][4].toString(), "W1");
        EXPECT_TRUE(entries[i][5].isNull());
        EXPECT_TRUE(entries[i][6].isNull());
        EXPECT_EQ(entries[i][7].toString(), kPerNo);
        EXPECT_EQ(entries[i][8].toString(), kUser);
        EXPECT_EQ(entries[i][9].toString().trimmed(), officer);
    }
    EXPECT_EQ(cfg->scalar(QStringLiteral("SELECT COALESCE(SUM(LASTNUMBER), 0) FROM CfgNextNumber WHERE TYPE = 'JLG'"))
                  .toInt(),
              2);
}

// A booking in a cell of a dorm: the entry carries the dorm and the cell.
TEST_P(WatchesTest, TheEntryCarriesTheDormOfTheBookingsCell) {
    configureCodes();
    jail->execute(QStringLiteral("INSERT INTO CFGDORMS (FACILITYID, DORMCODE, DORMDESC, UNIQUEKEY) VALUES ('MAIN', "
                                 "'D1', 'EAST DORM', 'DORMD1')"));
    jail->execute(QStringLiteral("INSERT INTO CfgCell (FacilityID, DormCode, UniqueKey) VALUES ('MAIN', 'D1', 'CELL1')"));
    const QVariant cellKey = jail->scalar(QStringLiteral("SELECT CellKey FROM CfgCell WHERE UniqueKey = 'CELL1'"));
    jail->execute(QStringLiteral("UPDATE TARVEX SET CELLKEY = :C, CELLNO = 'E-101' WHERE BOOKNO = 'B1'"),
                  {{QStringLiteral("C"), cellKey}});
    onB1([&](TfrmTvxInmRecView *rv, ui::ModalWindow &) {
        jail->execute(QStringLiteral("UPDATE TvxWatchLog SET Suspend = 1 WHERE UNIQUEKEY = 'W1'"));
        ReopenKeepPosition(dtmTarvex->qryTvxWatchLog);
        rv->actSuspendWatch->trigger();
    });
    const auto entries = logEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0][5].toString(), "D1");
    EXPECT_EQ(entries[0][6].toString(), "E-101");
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT DoormsDesc FROM TVXLOG")).toString(), "EAST DORM");
}

QString commandState(TfrmTvxInmRecView *rv) {
    QString s;
    for (QAction *a : {rv->actAddWatch, rv->actEditWatch, rv->actSuspendWatch, rv->actWatchComplete, rv->actPrintWatch})
        s += a->isEnabled() ? '1' : '0';
    return s + ' ' + rv->actSuspendWatch->text();
}

// Which commands each state and right offers (add, edit, suspend, complete, print): without the
// suspend right the command is greyed and reads "S&uspend" even on a suspended watch; a complete
// watch can only be printed, and completing stamps its end.
TEST_P(WatchesTest, CommandsFollowTheStateAndTheRights) {
    setRight("TARVEX", "SUSPEND_WATCH", "XX");
    jail->execute(QStringLiteral("UPDATE TvxWatchLog SET Suspend = 1 WHERE UNIQUEKEY = 'W1'"));
    onB1([&](TfrmTvxInmRecView *rv, ui::ModalWindow &) {
        EXPECT_EQ(commandState(rv), "11011 S&uspend");
        rv->actWatchCompleteExecute();
        rv->UpdateActions();
        EXPECT_EQ(commandState(rv), "10001 S&uspend");
    });
    EXPECT_EQ(watch("W1", "Complete").toInt(), 1);
    EXPECT_TRUE(watch("W1", "WatchEnd").toDateTime().isValid());
    EXPECT_EQ(watch("W1", "WatchEndPerNo").toString(), kPerNo);
}

// A released booking's watches can be printed, not changed.
TEST_P(WatchesTest, AReleasedBookingsWatchesArePrintedOnly) {
    jail->execute(QStringLiteral("INSERT INTO TvxWatchLog (BookNo, KorvId, WatchTypeFKey, WatchStart, Suspend, "
                                 "Complete, UNIQUEKEY) VALUES ('H1', 'MH1', 'WT1', '2024-03-01 08:00:00', 0, 0, 'WH')"));
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Information,
                 QStringLiteral("Only users with appropriate security rights can make post release changes."));
    onB1([&](TfrmTvxInmRecView *rv, ui::ModalWindow &) { EXPECT_EQ(commandState(rv), "00001 S&uspend"); }, 4, "H1");
    boxes.verify();
}

// A booking without watches shows an empty grid, also after an added watch is cancelled: no blank
// row standing for a watch that is not there.
TEST_P(WatchesTest, WithoutWatchesTheGridHasNoRows) {
    jail->execute(QStringLiteral("DELETE FROM TvxWatchLog"));
    onB1([&](TfrmTvxInmRecView *rv, ui::ModalWindow &) {
        QTableView *grid = rv->fraTvxInmRecView1->fraWatches->wwDBGrid1;
        EXPECT_EQ(grid->model()->rowCount(), 0);
        EXPECT_EQ(commandState(rv), "10000 S&uspend");
        ui::ModalDriver driver;
        driver.then("frmWatchType", [](ui::ModalWindow &d) { d.click("btnCancel"); });
        rv->actAddWatchExecute();
        driver.verify();
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->model()->rowCount(), 0);
        EXPECT_EQ(grid->verticalHeader()->count(), 0) << "rows the grid shows";
        EXPECT_EQ(commandState(rv), "10000 S&uspend");
    });
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TvxWatchLog")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, WatchesTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);

} // namespace
