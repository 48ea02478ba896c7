// The Related Officer Log tab's View Record and its entry window, and the consulate notification:
// its exact text and its entry stored with the tie to the booking.
#include "../support/SharedIniRows.h"
#include "RecordViewFixture.h"
#include "foundation/data/TransLog.h"
#include "recordview/fraTvxGenericGrid.h"
#include "recordview/fraTvxInmRecView.h"
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace rvtest;

namespace {

// Drives the record view window of booking B1 through its officer log and consulate buttons, then
// checks the outcome both on screen and in the database. Each test first writes its rows through
// the jail connection, then calls onB1, which opens the window and runs the test's own steps
// inside it. Message boxes are answered by a ScriptedResponder and child windows by a ModalDriver,
// and both must be primed before the click that brings them up. The tests read the shared
// dtmTarvex dataset as well, whose current record decides which log entry is opened.
class OfficerLogTest : public RecordViewFixture {
protected:
    // The base goes first because site, used to open the CFG connection, is inherited from it. The
    // primary agency is stored before any window opens.
    void SetUp() override {
        RecordViewFixture::SetUp();
        cfg = site->open(QStringLiteral("CFG"));
        tvxtest::StorePrimaryAgency(*cfg);
    }
    void TearDown() override {
        // Releases the connection before the base class takes down what it was opened from.
        cfg.reset();
        RecordViewFixture::TearDown();
    }
    // Opens the record view on row 0, which must be B1, runs step while the window is up, then
    // closes it. A failed ASSERT inside step leaves only that lambda, so the Close click still
    // runs and the test goes on after onB1.
    void onB1(const std::function<void(TfrmTvxInmRecView *, ui::ModalWindow &)> &step) {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            // Done before the step, since steps check at once whether buttons are enabled.
            rv->UpdateActions();
            step(rv, w);
            w.click("btnCloseCancel");
        });
    }
    // Counts the logged views for one log number. COALESCE makes a NULL KEY3 equal to the empty
    // string, so viewRows("") finds views logged without an entry.
    int viewRows(const char *key3) {
        return jail
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'View Related Officer Log Record' "
                                    "AND EVENT = :E AND KEY1 = 'B1' AND KEY2 = 'MB1' AND COALESCE(KEY3, '') = :K AND "
                                    "EVENT_TABLE = 'JL_TVX_XREF'"),
                     {{QStringLiteral("E"), int(etView)}, {QStringLiteral("K"), QLatin1String(key3)}})
            .toInt();
    }
    std::unique_ptr<db::Connection> cfg;
};

// An empty tab tells so and still logs the view; an entry opens read-only in capitals, closes on
// Escape in its text, and is logged with its number; an entry removed since the list was read
// opens nothing and is logged all the same.
TEST_P(OfficerLogTest, ViewRecord) {
    ui::ScriptedResponder boxes;
    onB1([&](TfrmTvxInmRecView *rv, ui::ModalWindow &) {
        rv->NavigateTabs(tabOfficerLog);
        boxes.expect(ui::BoxIcon::Information, QStringLiteral("There are no records available to view."));
        ASSERT_TRUE(rv->fraTvxInmRecView1->btnViewOfficerLog->isEnabled());
        rv->fraTvxInmRecView1->btnViewOfficerLog->click();
        boxes.verify();
        EXPECT_EQ(viewRows(""), 1);

        // The code, description and officer are stored in lower or mixed case so that the capitals
        // in the window prove a conversion. DATE holds midnight and TIME the full moment, 08:15:00
        // on the same day.
        jail->execute(QStringLiteral("INSERT INTO TVXLOG (JailLogNo, DATE, TIME, LogCode, CodeDesc, Officer, PerNo, "
                                     "Priority, LogEntry, FaciCode, Facility, UNIQUEKEY) VALUES ('JLG7', '2024-03-05 "
                                     "00:00:00', '2024-03-05 08:15:00', 'ws', 'watch suspended', 'Pat Doe', "
                                     "'0100', 1, 'Moved to medical.', 'MAIN', 'Main Jail', 'L7')"));
        // Has no date, time, officer or text; it serves as the entry that is deleted later.
        jail->execute(QStringLiteral("INSERT INTO TVXLOG (JailLogNo, LogCode, UNIQUEKEY) VALUES ('JLG8', 'WS', 'L8')"));
        // The list shows entries through these ties, so a TVXLOG row alone would not appear under
        // B1.
        jail->execute(QStringLiteral("INSERT INTO JL_Tvx_XRef (JAILOGNO, MNINO, BOOKNO, UNIQUEKEY) VALUES ('JLG7', "
                                     "'MB1', 'B1', 'X7'), ('JLG8', 'MB1', 'B1', 'X8')"));
        // The tab was first shown while empty. Going to it again must read the list anew, which
        // the count of 2 confirms.
        rv->NavigateTabs(tabOfficerLog);
        ASSERT_EQ(dtmTarvex->qryJL_TVX_XRef->recordCount(), 2);
        ASSERT_TRUE(dtmTarvex->qryJL_TVX_XRef->locate(QStringLiteral("JAILOGNO"), QStringLiteral("JLG7")));
        // The entry's TIME holds the whole moment; the Time column shows its time alone.
        const QAbstractItemModel *grid = rv->fraTvxInmRecView1->fraOfficerLog->wwDBGrid1->model();
        QStringList shown;
        // Gathers the current row's displayed text from every column, so the checks don't depend
        // on column order and a failure prints the whole row.
        for (int c = 0; c < grid->columnCount(); ++c)
            shown << grid->index(dtmTarvex->qryJL_TVX_XRef->recNo(), c).data().toString();
        EXPECT_TRUE(shown.contains(QStringLiteral("03/05/2024"))) << shown.join('|').toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("08:15:00"))) << shown.join('|').toStdString();
        ui::ModalDriver driver;
        // Set up before the trigger, because the modal window holds up trigger() until it is
        // closed.
        driver.then("frmOfficerLogView", [](ui::ModalWindow &d) {
            EXPECT_EQ(d.title(), "Officer Log Info");
            EXPECT_EQ(d.text("edtJailLogNo"), "JLG7");
            EXPECT_EQ(d.text("edtTime"), "08:15:00");
            EXPECT_EQ(d.text("edtLogCode"), "WS");
            EXPECT_EQ(d.text("edtCodeDesc"), "WATCH SUSPENDED");
            EXPECT_EQ(d.text("edtOfficer"), "PAT DOE");
            EXPECT_TRUE(d.find<QLineEdit>("edtOfficer")->isReadOnly());
            EXPECT_TRUE(d.find<QCheckBox>("chkPriority")->isChecked());
            // Unlike the fields above, the entry's text keeps its stored case.
            EXPECT_EQ(d.find<QPlainTextEdit>("memLogEntry")->toPlainText(), "Moved to medical.");
            d.key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("memLogEntry"));
        });
        rv->actViewOfficerLog->trigger();
        driver.verify();
        EXPECT_EQ(viewRows("JLG7"), 1);

        // An entry removed since the list was read opens nothing.
        jail->execute(QStringLiteral("DELETE FROM TVXLOG WHERE JailLogNo = 'JLG8'"));
        // Only the TVXLOG row is gone. The tie remains and the list has not been read again, so
        // JLG8 can still be located.
        ASSERT_TRUE(dtmTarvex->qryJL_TVX_XRef->locate(QStringLiteral("JAILOGNO"), QStringLiteral("JLG8")));
        rv->actViewOfficerLog->trigger(); // no entry: no window
        EXPECT_EQ(viewRows("JLG8"), 1);
    });
    boxes.verify();
}

// The notification's text line by line, for either result: contact values trimmed, the country
// and its code as stored, the unsuccessful line with its one trailing blank.
TEST_P(OfficerLogTest, ConsulateNotificationIsStoredWithItsTieInOneGo) {
    // The blanks in ' Ana ' and 'Rios ' must vanish, giving "Ana Luz Rios". Notification 1 is what
    // the window shows as "Yes".
    jail->execute(QStringLiteral(
        "INSERT INTO CFGINSCOUNTRYCODE (COUNTRYCODE, COUNTRY, UNIQUEKEY, FirstName, MiddleName, LastName, Street, "
        "City, State, Zipcode, Email, FaxNumber, PhoneNumber, Notification) VALUES ('MX', 'MEXICO', 'CMX', ' Ana ', "
        "'Luz', 'Rios ', '12 Consul Way', 'Tampa', 'FL', '33601', 'consul@mx.example', '555-0102', '555-0101', 1)"));
    // Only CN carries the consulate mark; AA is there to show that an unmarked code is not picked.
    jail->execute(QStringLiteral("INSERT INTO CfgLog (LogCode, CodeDesc, ConsulateNotificationLogCode, UniqueKey) "
                                 "VALUES ('CN', 'CONSULATE NOTIFIED', 1, 'LOGCN'), ('AA', 'OTHER', 0, 'LOGAA')"));
    jail->execute(QStringLiteral("UPDATE TARVEX SET INSCOUNTRYCODE = 'MX' WHERE BOOKNO = 'B1'"));
    // The phone number, 555-0101, comes before the fax number, 555-0102, the reverse of their
    // order in the INSERT.
    const QString head = QStringLiteral("Consulate Notification \r\n\r\nCountry: MEXICO         Country Code: MX\r\n\r\n"
                                        "Ana Luz Rios\r\n12 Consul Way\r\nTampa, FL 33601\r\n555-0101\r\n555-0102\r\n"
                                        "consul@mx.example\r\n\r\n");
    // The order matters: both texts share the same head, so sorting by LogEntry puts "Successful"
    // before "Unsuccessful" and entries[i] matches cases[i].
    const struct {
        const char *button, *line;
    } cases[] = {{"btnSuccessful", "Notification was Successful"}, {"btnUnsuccessful", "Notification was Unsuccessful "}};
    ui::ScriptedResponder boxes;
    onB1([&](TfrmTvxInmRecView *rv, ui::ModalWindow &) {
        QPushButton *button = rv->fraTvxInmRecView1->btnConsulateNotification;
        ASSERT_TRUE(button->isEnabled());
        for (const auto &c : cases) {
            // The question comes up on every click, even after a notification was stored, so each
            // round needs its own answer.
            boxes.expect(ui::BoxIcon::Question,
                         QStringLiteral("The consulate of MEXICO must be notified.  Do you want to record the "
                                        "notification now?"),
                         ui::Yes);
            ui::ModalDriver driver;
            driver.then("frmINSCountrySelection", [&](ui::ModalWindow &d) {
                EXPECT_EQ(d.title(), "Consulate Notification Information");
                EXPECT_EQ(d.text("edtNotification"), "Yes");
                d.click(QLatin1String(c.button));
            });
            button->click();
            driver.verify();
        }
        // Closing the window without a result stores nothing.
        boxes.expect(ui::BoxIcon::Question,
                     QStringLiteral("The consulate of MEXICO must be notified.  Do you want to record the "
                                    "notification now?"),
                     ui::Yes);
        ui::ModalDriver driver;
        driver.then("frmINSCountrySelection", [](ui::ModalWindow &d) { d.reject(); });
        button->click();
        driver.verify();
        // Still 2 after the third round: one tie for each result, none for the rejected window.
        EXPECT_EQ(dtmTarvex->qryJL_TVX_XRef->recordCount(), 2);
    });
    boxes.verify();
    // The join returns only entries tied to B1, so an entry stored without its tie would be
    // missing here.
    const auto entries = jail->rows(QStringLiteral(
        "SELECT L.JailLogNo, L.LogCode, L.CodeDesc, L.LogEntry, L.PerNo, L.DoormsCode, X.MNINO FROM TVXLOG L JOIN "
        "JL_Tvx_XRef X ON X.JAILOGNO = L.JailLogNo AND X.BOOKNO = 'B1' ORDER BY L.LogEntry"));
    // Must be fatal, since the loop below indexes both rows.
    ASSERT_EQ(entries.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].button);
        EXPECT_EQ(entries[i][1].toString(), "CN");
        EXPECT_EQ(entries[i][2].toString(), "CONSULATE NOTIFIED");
        EXPECT_EQ(entries[i][3].toString(), head + QLatin1String(cases[i].line) + QStringLiteral("\r\n"));
        EXPECT_EQ(entries[i][4].toString(), kPerNo);
        EXPECT_TRUE(entries[i][5].isNull());
        EXPECT_EQ(entries[i][6].toString(), "MB1");
    }
    // Each notification gets a log number of its own.
    EXPECT_NE(entries[0][0], entries[1][0]);
    // Plain counts catch what the join hides, such as an untied entry or a tie to another booking.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXLOG")).toInt(), 2);
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM JL_Tvx_XRef")).toInt(), 2);
}

// Without a log code marked for consulate notifications the officer is told and nothing is stored.
TEST_P(OfficerLogTest, ConsulateNotificationNeedsItsLogCode) {
    // The contact columns are left out and this test adds no CfgLog row, so the lookup finds no
    // marked code.
    jail->execute(QStringLiteral("INSERT INTO CFGINSCOUNTRYCODE (COUNTRYCODE, COUNTRY, UNIQUEKEY, Notification) "
                                 "VALUES ('MX', 'MEXICO', 'CMX', 1)"));
    jail->execute(QStringLiteral("UPDATE TARVEX SET INSCOUNTRYCODE = 'MX' WHERE BOOKNO = 'B1'"));
    ui::ScriptedResponder boxes;
    onB1([&](TfrmTvxInmRecView *rv, ui::ModalWindow &) {
        EXPECT_TRUE(rv->GetValidConsulateNotificationLogCode().isEmpty());
        boxes.expect(ui::BoxIcon::Question,
                     QStringLiteral("The consulate of MEXICO must be notified.  Do you want to record the "
                                    "notification now?"),
                     ui::Yes);
        // Queued second: the missing code is reported only after the officer answers Yes. No
        // ModalDriver is set up, as the country window is not expected.
        boxes.expect(ui::BoxIcon::Warning,
                     QStringLiteral("The consulate notification cannot be recorded.  No log code has been marked for "
                                    "consulate notifications in Jail Configuration."));
        rv->fraTvxInmRecView1->btnConsulateNotification->click();
    });
    boxes.verify();
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM JL_Tvx_XRef")).toInt(), 0);
}

// Runs each test once per backend, so the SQL written here has to work on all of them.
INSTANTIATE_TEST_SUITE_P(Backends, OfficerLogTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);

} // namespace
