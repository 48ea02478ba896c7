// The Release tab's CIC Wanted Persons page against a fake CIC service on the loopback address.
#include "FakeCicService.h"
#include "RecordViewFixture.h"
#include "cic/CicClient.h"
#include "cic/CicWorkingMessageForm.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/ui/DataSetModel.h"
#include "recordview/fraTvxGenericGrid.h"
#include "recordview/fraTvxInmRecView.h"
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace rvtest {
namespace {

using tvxtest::FakeCicService;

// The text is shared by both failure cases: with no service configured it is the whole message,
// and after a refused query it is only the start, followed by the reason in brackets.
const QString kLinkProblem = QStringLiteral("There was a problem establishing a link to the CIC Service. "
                                            "Please verify your Web Services configuration is "
                                            "correct and try again.");

// Runs the page against the fake service with its own wait times and request timeout. Those
// settings are reached through global functions and outlive a test, so the fixture keeps the old
// values in `saved` and `savedTimeout` and puts them back afterwards.
class CicWantedTest : public RecordViewFixture {
protected:
    void SetUp() override {
        RecordViewFixture::SetUp();
        // Both old values must be read before they are overwritten, or TearDown would restore the
        // test's own settings.
        saved = CicWaitTimes();
        CicWaitTimes() = TCicWaitTimes{50, 5000, 5000, 2000};
        savedTimeout = CicRequestTimeoutMs();
        SetCicRequestTimeoutMs(5000);
    }
    void TearDown() override {
        // The base fixture is taken down first, so the test's wait times still hold while that
        // runs.
        RecordViewFixture::TearDown();
        CicWaitTimes() = saved;
        SetCicRequestTimeoutMs(savedTimeout);
    }
    // Points all four services at the one fake, each under its own path, which is why the tests
    // see requests such as "/cic/login" and "/switch/query". The first test calls it before the
    // record view opens, the second only while the view is already open.
    void configure() {
        const char *const rows[][2] = {{"CIC_WEB_SERVICE_URL", "cic"},
                                       {"CONFIG_WEB_SERVICE_URL", "config"},
                                       {"MESSAGING_WEB_SERVICE_URL", "messaging"},
                                       {"SWITCH_WEB_SERVICE_URL", "switch"}};
        for (const auto &r : rows)
            jail->execute(
                QStringLiteral("INSERT INTO CfgWebServices (ServiceName, ServiceAddress) VALUES (:N, :A)"),
                {{QStringLiteral("N"), QLatin1String(r[0])},
                 {QStringLiteral("A"), fake.url(QLatin1String(r[1]))}});
    }
    // B1's record view on the CIC page of its Release tab; `step` runs there.
    void onCicPage(const std::function<void(TfrmTvxInmRecView *, ui::ModalWindow &)> &step) {
        // A failed start or selection returns from this helper alone, and `step` never runs. The
        // calling test goes on, so what it captured in `step` is still empty and its later checks
        // fail too.
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            rv->NavigateTabs(tabRelease);
            ASSERT_TRUE(rv->fraTvxInmRecView1->pgRelease->isTabVisible(2));
            // A failed ASSERT inside `step` only leaves `step`. Control comes back here and the
            // record view is still closed, so the modal call can end.
            step(rv, w);
            // Skipped when `step` has already closed the record view.
            if (rv->isVisible()) w.click("btnCloseCancel");
        });
    }
    // Clicks nothing: the window has to go away by itself within 20 seconds. qWaitFor keeps events
    // running meanwhile, and the QPointer turns null if the window is deleted during the wait, so
    // a deleted window counts as closed.
    static ui::ModalDriver::Step waitWindowStep() {
        return [](ui::ModalWindow &w) {
            QPointer<QWidget> window = w.widget();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window || !window->isVisible(); }, 20000));
        };
    }

    FakeCicService fake;
    TCicWaitTimes saved;
    int savedTimeout = 0;
};

TEST_P(CicWantedTest, WantedCheckListsTheReplyAndShowsItsFullText) {
    const QString reply = QStringLiteral("NCIC: NO RECORD ADAMS,ANN\nSTATE: NO RECORD");
    // The reply has two lines, so the later comparisons also prove that the line break survives.
    // REQ-1 is the key expected in the CICRequest table at the end.
    fake.scriptWanted(QStringLiteral("REQ-1"), {FakeCicService::message("REQ-1", "RESP-1", reply)});
    configure();
    // Filled inside the modal windows and checked after they have closed, when their controls can
    // no longer be read.
    QString sentName, sentBirthDate, shownText, signedInPassword;
    onCicPage([&](TfrmTvxInmRecView *rv, ui::ModalWindow &w) {
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        signedInPassword = dtmAccess->Password();
        f->pgRelease->setCurrentIndex(2);
        ASSERT_TRUE(dtmTarvex->cicService);
        EXPECT_TRUE(f->btnCicWanted->isEnabled());
        // The list starts empty, so the single row found later comes from this check.
        EXPECT_EQ(dtmTarvex->qryCicReplies->recordCount(), 0);
        {
            // The steps are in place before the click because the modal windows open, and are
            // answered, inside it. The block ends this driver before the next one is made for the
            // return text.
            ui::ModalDriver driver;
            driver.then("frmCicWorkingMessageForm", waitWindowStep());
            driver.then("frmCicQueryView", [&](ui::ModalWindow &q) {
                sentName = q.text("edtName");
                sentBirthDate = q.text("edtBirthDate");
                q.click("btnSend");
            });
            w.click("btnCicWanted");
            driver.verify();
        }
        EXPECT_TRUE(f->btnCicWanted->isEnabled());
        EXPECT_FALSE(f->lblCicRefreshed->text().isEmpty());
        QTableView *grid = f->fraCicReplies->wwDBGrid1;
        auto *model = qobject_cast<ui::DataSetModel *>(grid->model());
        // Fatal, since the following lines read row 0.
        ASSERT_EQ(model->rowCount(), 1);
        EXPECT_EQ(model->index(0, model->columnOf("CicText")).data().toString(), reply);
        EXPECT_EQ(model->index(0, model->columnOf("MessageType")).data().toString(), "NCIC");
        EXPECT_FALSE(model->index(0, model->columnOf("ReplyDate")).data().toString().isEmpty());

        ui::ModalDriver driver;
        driver.then("frmCicReturnText", [&](ui::ModalWindow &t) {
            EXPECT_EQ(t.title(), "CIC Return Text");
            shownText = t.find<QPlainTextEdit>("memCicText")->toPlainText();
            EXPECT_TRUE(t.find<QPlainTextEdit>("memCicText")->isReadOnly());
            t.click("btnOK");
        });
        // The click goes to the viewport because visualRect gives viewport coordinates; sent to
        // the grid itself, it would be off by the headers.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                           grid->visualRect(model->index(0, model->columnOf("CicText"))).center());
        driver.verify();
    });
    EXPECT_EQ(sentName, "ADAMS,ANN,");
    // Only the year is checked, which leaves the date format open.
    EXPECT_TRUE(sentBirthDate.contains("1980")) << sentBirthDate.toStdString();
    EXPECT_EQ(shownText, reply);

    const QList<QVariantList> rows =
        jail->rows(QStringLiteral("SELECT CICRequest_FKey, EmpMast_FKey, Inmate_FKey FROM CICRequest"));
    ASSERT_EQ(rows.size(), 1);
    // One check leaves one request, tied to the officer by number and to the inmate by key.
    EXPECT_EQ(rows[0], (QVariantList{"REQ-1", kPerNo, "KB1"}));
    // The officer's password goes to the sign-in of the configured service and nowhere else.
    const QList<FakeCicService::Request> login = fake.requestsTo("/cic/login");
    ASSERT_EQ(login.size(), 1);
    const QString password = login[0].json().value("Password").toString();
    // The password must match exactly what the sign-in holds. Against the fixture's constant only
    // the letters count, not their case.
    EXPECT_EQ(password, signedInPassword);
    EXPECT_EQ(password.toUpper(), kPassword.toUpper());
    EXPECT_EQ(login[0].json().value("UserName").toString().toUpper(), kUser);
    // Body and query are both compared in upper case, so the password is found whatever its letter
    // case. The sign-in request is skipped because it has to carry it.
    for (const FakeCicService::Request &r : fake.requests()) {
        if (r.path == "/cic/login") continue;
        EXPECT_FALSE(r.body.toUpper().contains(kPassword.toUpper().toUtf8())) << r.path.toStdString();
        EXPECT_FALSE(r.query.toString().toUpper().contains(kPassword.toUpper())) << r.path.toStdString();
    }
}

TEST_P(CicWantedTest, AMissingOrFailingServiceIsToldAndNeverHoldsUpTheRelease) {
    fake.scriptWanted(QStringLiteral("REQ-2"), {});
    // Set up in advance, but it plays no part until configure() gives the page an address to send
    // to.
    fake.on("/switch/query", FakeCicService::Answer{500, {}});
    onCicPage([&](TfrmTvxInmRecView *rv, ui::ModalWindow &w) {
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        {
            // Not configured: told when the page is first shown; the check stays off, the release does not.
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Error, kLinkProblem);
            f->pgRelease->setCurrentIndex(2);
            boxes.verify();
            EXPECT_FALSE(dtmTarvex->cicService);
            EXPECT_FALSE(f->btnCicWanted->isEnabled());
            EXPECT_TRUE(rv->acReleaseInmate->isEnabled());
            f->btnRefreshReplies->click(); // the list still refreshes
            EXPECT_TRUE(dtmTarvex->qryCicReplies->isActive());
            EXPECT_EQ(dtmTarvex->qryCicReplies->recordCount(), 0);
        }
        {
            // Shown again in the same record view, by its page or by the tab: tried again, told once.
            ui::ScriptedResponder quiet;
            // Page 0 comes first because selecting the page that is already current gives no
            // change signal, and the page would not be shown anew.
            f->pgRelease->setCurrentIndex(0);
            f->pgRelease->setCurrentIndex(2);
            // The second way back: the Release tab is left and reopened while its inner page stays
            // on index 2.
            rv->NavigateTabs(tabInfo);
            rv->NavigateTabs(tabRelease);
            quiet.verify();
            EXPECT_FALSE(dtmTarvex->cicService);
            EXPECT_FALSE(f->btnCicWanted->isEnabled());
        }
        // Configured, and the page shown again: a new service; the switch then refuses the query,
        // the officer is told why and the check goes off.
        configure();
        f->pgRelease->setCurrentIndex(0);
        f->pgRelease->setCurrentIndex(2);
        ASSERT_TRUE(f->btnCicWanted->isEnabled());
        ui::ScriptedResponder boxes;
        // Only the start is compared: the known sentence, two line breaks and the opening of the
        // reason. The rest of the reason is left open.
        boxes.expectContaining(kLinkProblem + QStringLiteral("\r\n\r\n[The CIC service at "));
        ui::ModalDriver driver;
        driver.then("frmCicWorkingMessageForm", waitWindowStep());
        driver.then("frmCicQueryView", [](ui::ModalWindow &q) { q.click("btnSend"); });
        w.click("btnCicWanted");
        driver.verify();
        boxes.verify();
        // Here the service object exists and reports that it is not ok, whereas without
        // configuration the pointer itself was null. The button is off in both cases.
        EXPECT_FALSE(dtmTarvex->cicService->GetIsServiceOk());
        EXPECT_FALSE(f->btnCicWanted->isEnabled());
        EXPECT_TRUE(rv->acReleaseInmate->isEnabled());
    });
    // A refused query leaves no request behind, unlike the answered one in the test above, which
    // leaves one row.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM CICRequest")).toInt(), 0);
}

// Every test above runs once for each database backend, and backendName gives each run its name.
INSTANTIATE_TEST_SUITE_P(Backends, CicWantedTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
} // namespace rvtest
