/*
 * Runs the CIC service object and its working-message window against a fake HTTP service and a
 * test database, once per database backend. Typically a test scripts the fake's answers, writes
 * the four address rows, constructs TCicService (which reads those rows) and runs a check through
 * ShowCicWorkingMessage. The modal steps and message boxes have to be queued before the check
 * starts, since it returns only after its windows have closed. Afterwards the tests compare the
 * requests the fake received, the rows in CICRequest and CicReplies, and the observers still
 * registered. The last test leaves the window out and drives the service and its observers
 * directly.
 */
#include "CicFixture.h"
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>

namespace cictest {
namespace {

using tvxtest::FakeCicService;

// Adds nothing to the fixture; gtest takes the suite's name from this class, and the instantiation
// at the end refers to it.
class CicServiceTest : public CicFixture {};

// The opening of the error box shown when an observer throws; the observer test appends the
// exception's own text to it.
const QString kLinkProblem = QStringLiteral("There was a problem establishing a link to the CIC Service. "
                                            "Please verify your Web Services configuration is "
                                            "correct and try again.");

// The error names the first service without a row: with two rows, CIC and Config are found and
// Messaging is reported. When all four rows exist but one address is empty, the general "not
// configured" message comes instead.
TEST_P(CicServiceTest, ConstructionFailsAtTheFirstMissingRowThenAtAnEmptyOrUnsafeAddress) {
    struct Case {
        const char *name;
        int rows;               // of the four, in order
        int emptyRow;           // -1: none
        const char *cicAddress; // null: the fake's
        const char *error;      // null: constructed
    } const cases[] = {
        {"no rows", 0, -1, nullptr, "Could not load address for CIC Service Endpoint"},
        {"CIC only", 1, -1, nullptr, "Could not load address for Config Service Endpoint"},
        {"no messaging", 2, -1, nullptr, "Could not load address for Messaging Service Endpoint"},
        {"no switch", 3, -1, nullptr, "Could not load address for Switch Service Endpoint"},
        {"empty messaging", 4, 2, nullptr, "The CIC Service is not configured"},
        {"empty CIC", 4, 0, nullptr, "The CIC Service is not configured"},
        {"plain http elsewhere", 4, -1, "http://cic.example.org/svc",
         "The CIC service address \"http://cic.example.org/svc\" is not an https address"},
        {"all four", 4, -1, nullptr, nullptr},
    };
    // Paired by index with kServiceNames, so the order of both lists must stay the same.
    const char *const paths[] = {"cic", "config", "messaging", "switch"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The database lasts for the whole test, so rows of the previous case would otherwise hide
        // the ones this case leaves out.
        jail->execute(QStringLiteral("DELETE FROM CfgWebServices"));
        QStringList addresses;
        for (int i = 0; i < c.rows; ++i) {
            // With emptyRow at -1 no index matches, and each row gets the fake's address.
            QString a = i == c.emptyRow ? QString() : fake->url(QLatin1String(paths[i]));
            if (i == 0 && c.cicAddress) a = QLatin1String(c.cicAddress);
            addresses << a;
            addService(kServiceNames[i], a);
        }
        // Declared outside the try so that it stays null when the constructor throws; the checks
        // below use that to tell failure from success.
        std::shared_ptr<TCicService> service;
        QString error;
        try {
            service = std::make_shared<TCicService>(*jail);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(error, c.error ? QString::fromUtf8(c.error) : QString());
        EXPECT_EQ(service != nullptr, c.error == nullptr);
        if (service) {
            EXPECT_TRUE(service->GetIsServiceOk());
        }
        // What was read before the failure stays.
        const TCicServiceEndpoints &e = CicServiceEndpoints();
        // In the order of kServiceNames, because the loop compares by index. Only the endpoints
        // that were given a row are compared: "no switch" checks the first three.
        const QStringList read{e.CIC, e.Config, e.Messaging, e.Switch};
        for (int i = 0; i < c.rows; ++i)
            EXPECT_EQ(read[i], addresses[i]) << "endpoint " << i;
    }
    // The fake is the same one for all the cases, so this covers every construction above, failed
    // or not.
    EXPECT_TRUE(fake->requests().isEmpty()) << "construction sends nothing";
}

// The complete successful path: sign-in, query, matching reply, stored rows, sign-out.
TEST_P(CicServiceTest, AnsweredWantedQueryIsRecordedWithItsReplyAndSignsOut) {
    const QString reply = QStringLiteral("NO RECORD FOUND FOR ADAMS,ANN,LEE DOB 05/17/1980");
    // The reply carries the same request id the fake gives the query. That match is what makes the
    // check count as answered; a reply bearing another id does not, as a later test shows.
    fake->scriptWanted(QStringLiteral("REQ-1"),
                       {FakeCicService::message(QStringLiteral("REQ-1"), QStringLiteral("RESP-1"), reply)});
    configure();
    auto service = std::make_shared<TCicService>(*jail);
    // Filled inside the step, because the query window is gone by the time the check returns.
    QMap<QString, QString> shown;
    ui::ModalDriver driver;
    // This step is still running, waiting for its window to close, while the query window opens on
    // top of it and is handled by the next step.
    driver.then("frmCicWorkingMessageForm", waitWindowStep());
    driver.then("frmCicQueryView", [&](ui::ModalWindow &w) {
        for (const char *f : {"edtName", "edtBirthDate", "edtSexCode"})
            shown.insert(QLatin1String(f), w.text(QLatin1String(f)));
        w.click("btnSend");
    });
    const bool answered =
        ShowCicWorkingMessage(service, {"ADAMS", "ANN", "LEE", "05/17/1980", "F", "KB1", "JDOE"}, *jail);
    driver.verify();
    EXPECT_TRUE(answered);
    // Last, first and middle name are joined with commas into one box; the other two values are
    // shown as given.
    EXPECT_EQ(shown, (QMap<QString, QString>{
                         {"edtName", "ADAMS,ANN,LEE"}, {"edtBirthDate", "05/17/1980"}, {"edtSexCode", "F"}}));

    const QList<FakeCicService::Request> login = fake->requestsTo(QStringLiteral("/cic/login"));
    ASSERT_EQ(login.size(), 1);
    EXPECT_EQ(login[0].json().value("UserName").toString(), "JDOE");
    // The session id comes with the answer to the sign-in, so the sign-in itself cannot carry one;
    // the query below must.
    EXPECT_FALSE(login[0].headers.contains("x-cic-session"));
    const QList<FakeCicService::Request> query = fake->requestsTo(QStringLiteral("/switch/query"));
    ASSERT_EQ(query.size(), 1);
    EXPECT_EQ(query[0].json().value("QueryType").toInt(), 16);
    // Comparing the whole object also proves that no further value is sent.
    EXPECT_EQ(query[0].json().value("Values").toObject(),
              (QJsonObject{{"Name", "ADAMS,ANN,LEE"}, {"BirthDate", "05/17/1980"}, {"SexCode", "F"}}));
    EXPECT_EQ(query[0].headers.value("x-cic-session"), "S-1");

    const QList<QVariantList> rows = jail->rows(
        QStringLiteral("SELECT CICRequest_FKey, Inmate_FKey, RequestDate, UniqueKey FROM CICRequest"));
    ASSERT_EQ(rows.size(), 1);
    // The id under which the service accepted the query is stored, beside the inmate key passed to
    // the check and the row's own UniqueKey.
    EXPECT_EQ(rows[0][0].toString(), "REQ-1");
    EXPECT_EQ(rows[0][1].toString(), "KB1");
    EXPECT_TRUE(rows[0][2].toDateTime().isValid());
    EXPECT_EQ(rows[0][3].toString().size(), 22);
    const QList<QVariantList> replies = jail->rows(QStringLiteral(
        "SELECT RequestUniqueFKey, ResponseID, MessageType, CicText, DATETIME FROM CicReplies"));
    ASSERT_EQ(replies.size(), 1);
    // Despite the column's name, the reply is linked by the service's request id, not by the
    // 22-character UniqueKey of the request row.
    EXPECT_EQ(replies[0][0].toString(), "REQ-1");
    EXPECT_EQ(replies[0][1].toString(), "RESP-1");
    EXPECT_EQ(replies[0][2].toString(), "NCIC");
    EXPECT_EQ(replies[0][3].toString(), reply);
    EXPECT_TRUE(replies[0][4].toDateTime().isValid());

    // The sign-out may reach the fake only after the check has returned, so it is awaited, not
    // read at once.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return fake->requestsTo(QStringLiteral("/cic/logout")).size() == 1; }, 5000));
    EXPECT_EQ(service->GetLoginName(), QString());
    EXPECT_EQ(service->ObserverCount(), 0) << "the closed window is no observer any more";
    EXPECT_TRUE(service->GetIsServiceOk());
}

// "ADAMS", "ANN" and an empty middle name give "ADAMS,ANN,": the last comma stays. Empty birth
// date and sex are left out of the object altogether, not sent as empty strings.
TEST_P(CicServiceTest, EmptyBirthDateAndSexSendOnlyTheNameWithItsCommas) {
    fake->scriptWanted(
        QStringLiteral("REQ-7"),
        {FakeCicService::message(QStringLiteral("REQ-7"), QStringLiteral("RESP-7"), QStringLiteral("X"))});
    configure();
    auto service = std::make_shared<TCicService>(*jail);
    ui::ModalDriver driver;
    driver.then("frmCicWorkingMessageForm", waitWindowStep());
    driver.then("frmCicQueryView", [](ui::ModalWindow &w) { w.click("btnSend"); });
    EXPECT_TRUE(ShowCicWorkingMessage(service, {"ADAMS", "ANN", "", "", "", "KB1", "JDOE"}, *jail));
    driver.verify();
    const QList<FakeCicService::Request> query = fake->requestsTo(QStringLiteral("/switch/query"));
    ASSERT_EQ(query.size(), 1);
    EXPECT_EQ(query[0].json().value("Values").toObject(), (QJsonObject{{"Name", "ADAMS,ANN,"}}));
}

// A date of birth the officer types with a two-digit year goes as the year that has come (61 as
// 1961), shown so once the box is left; text that makes no date goes as typed, for the service.
TEST_P(CicServiceTest, ABirthDateTypedWithATwoDigitYearIsSentWhole) {
    // The second case sends without leaving the box: the box still shows "030761" while
    // "03/07/1961" is sent, so the conversion must happen on sending as well as on leaving. "1961"
    // stays as it is on both ways.
    const struct {
        const char *typed, *sent;
        bool leave;
    } cases[] = {{"3/7/61", "03/07/1961", true}, {"030761", "03/07/1961", false}, {"1961", "1961", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        restart();
        fake->scriptWanted("REQ-B", {FakeCicService::message("REQ-B", "RESP-B", QStringLiteral("X"))});
        auto service = std::make_shared<TCicService>(*jail);
        ui::ModalDriver driver;
        QString shown;
        driver.then("frmCicWorkingMessageForm", waitWindowStep());
        driver.then("frmCicQueryView", [&](ui::ModalWindow &w) {
            auto *dob = w.find<QLineEdit>("edtBirthDate");
            // Key clicks and the Tab below depend on the box having the focus, which needs an
            // active window.
            QApplication::setActiveWindow(w.widget());
            dob->setFocus();
            // The box opens holding 05/17/1980; selecting it makes the typed text replace that
            // date instead of being added to it.
            dob->selectAll();
            QTest::keyClicks(dob, c.typed);
            if (c.leave) QTest::keyClick(dob, Qt::Key_Tab);
            // Read before Send, so that it shows the effect of leaving the box alone.
            shown = dob->text();
            w.click("btnSend");
        });
        EXPECT_TRUE(
            ShowCicWorkingMessage(service, {"ADAMS", "ANN", "", "05/17/1980", "", "KB1", "JDOE"}, *jail));
        driver.verify();
        EXPECT_EQ(shown, c.leave ? c.sent : c.typed);
        const QList<FakeCicService::Request> query = fake->requestsTo(QStringLiteral("/switch/query"));
        ASSERT_EQ(query.size(), 1);
        EXPECT_EQ(query[0].json().value("Values").toObject().value("BirthDate").toString(), c.sent);
    }
}

// Every way a check ends without a reply: the result is false, the window leaves no observer
// behind, and a request row exists only when a query was sent.
TEST_P(CicServiceTest, ChecksEndingWithoutAReply) {
    // One way for a check to fail, with the windows it opens and the rows it leaves. The box and
    // raised texts are separate channels: the first is shown to the officer, the second reaches
    // the caller as an exception.
    struct Case {
        const char *name;
        std::function<void(FakeCicService &)> script;
        const char *box; // a plain box the officer is shown, or null
        bool sendQuery;  // the officer sends from the query window (else: no window, or Cancel)
        bool queryWindow;
        int requestRows;
        int replyRows;      // replies are kept whichever request they answer
        const char *raised; // the text part of an error raised to the caller
    } const cases[] = {
        {"reply only for another request",
         [](FakeCicService &f) {
             // The reply is stored, hence one reply row, but it does not answer REQ-2, so the wait
             // runs out and the result is false.
             f.scriptWanted("REQ-2", {FakeCicService::message("REQ-OTHER", "RESP-9", "SOMEONE ELSE")});
         },
         nullptr, true, true, 1, 1, nullptr},
        {"sign-in refused",
         [](FakeCicService &f) {
             f.scriptWanted("REQ-3", {});
             // The refusal comes with HTTP status 200 and is found only in the body, so the status
             // alone cannot tell whether the sign-in succeeded.
             f.on("/cic/login", FakeCicService::Answer{
                                    200, {{"Type", 2}, {"SubType", 2}, {"Message", "Invalid credentials"}}});
         },
         "Error logging in.", false, false, 0, 0, nullptr},
        {"sign-in redirected elsewhere",
         [](FakeCicService &f) {
             f.scriptWanted("REQ-8", {});
             // A 307 asks the client to repeat the same request at the new place, which would hand
             // the sign-in data to another address. The loop checks that nothing arrives there.
             FakeCicService::Answer moved{307, {}};
             moved.location = "/elsewhere/login";
             f.on("/cic/login", moved);
         },
         "Error logging in.", false, false, 0, 0, nullptr},
        {"sign-in never answered",
         [](FakeCicService &f) {
             f.scriptWanted("REQ-4", {});
             f.on("/cic/login", FakeCicService::Answer{200, {}, true});
         },
         "Login timed out.", false, false, 0, 0, nullptr},
        {"query abandoned", [](FakeCicService &f) { f.scriptWanted("REQ-5", {}); }, nullptr, false, true, 0,
         0, nullptr},
        {"query refused by the switch",
         [](FakeCicService &f) {
             f.scriptWanted("REQ-6", {});
             // The query reaches the switch but is not accepted: one request at the fake, no
             // request row, and an error raised to the caller.
             f.on("/switch/query", FakeCicService::Answer{403, {}});
         },
         nullptr, true, true, 0, 0, "/switch/query did not answer"},
    };
    configure();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        c.script(*fake);
        const bool neverSignedIn = c.box && QLatin1String(c.box) == QLatin1String("Login timed out.");
        // Only the case whose sign-in is never answered gets the short 400 ms limit. The others
        // keep 5000, so that a slow machine does not turn them into a login timeout.
        CicWaitTimes() = TCicWaitTimes{50, neverSignedIn ? 400 : 5000, 1500, 500};
        auto service = std::make_shared<TCicService>(*jail);
        ui::ScriptedResponder boxes;
        if (c.box) boxes.expect(QString::fromUtf8(c.box));
        ui::ModalDriver driver;
        driver.then("frmCicWorkingMessageForm", waitWindowStep());
        // A queued step whose window never opens would be left over at driver.verify(), so the
        // step is added only where the window is expected.
        if (c.queryWindow)
            driver.then("frmCicQueryView",
                        [&c](ui::ModalWindow &w) { w.click(c.sendQuery ? "btnSend" : "btnCancel"); });
        const auto [answered, raised] = check(service);
        driver.verify();
        boxes.verify();
        EXPECT_FALSE(answered);
        expectRaised(raised, c.raised);
        EXPECT_EQ(requestRows(), c.requestRows);
        // Counts queries that arrived, not ones accepted: the refused query counts here though it
        // has no request row.
        EXPECT_EQ(fake->requestsTo("/switch/query").size(), c.sendQuery ? 1 : 0);
        EXPECT_TRUE(fake->requestsTo("/elsewhere/login").isEmpty()) << "a redirection is not followed";
        EXPECT_EQ(service->ObserverCount(), 0);
        EXPECT_EQ(replyRows(), c.replyRows);
    }
}

// Makes a valid answer too large: 9 << 20 is 9,437,184 characters, past the 8 MB named in the
// expected error. The rest of the object stays intact, so size is the only reason to reject it.
QJsonObject padded(QJsonObject o) {
    o.insert(QStringLiteral("Padding"), QString(9 << 20, QLatin1Char('x')));
    return o;
}

// Answers that would hold the check too long or fill the workstation's memory are cut off: the
// officer learns why, may cancel the wait for the query's answer, and nothing of a cut answer is
// kept.
TEST_P(CicServiceTest, AnswersCutShortAreNotKept) {
    const QJsonObject accepted{{"RequestId", "REQ-1"},
                               {"MessageType", "QW"},
                               {"Subject", "ADAMS"},
                               {"Time", QDateTime::currentDateTime().toString(Qt::ISODate)}};
    // A reply that would answer REQ-1 if it were taken in, so a false result shows that the cut
    // answer was really dropped.
    const QJsonObject replies{
        {"Messages", QJsonArray{FakeCicService::message("REQ-1", "RESP-1", "NO RECORD")}}};
    // Data keeps trickling in, so a limit on silence alone would not end the request; a deadline
    // for the whole answer has to.
    const auto dripping = [](const QJsonObject &body, int ms) {
        FakeCicService::Answer a{200, body};
        a.dripMs = ms;
        return a;
    };
    // With no length announced, the size limit cannot be applied up front and must be enforced
    // while the answer is being read.
    const auto unsized = [](const QJsonObject &body) {
        FakeCicService::Answer a{200, body};
        a.unsized = true;
        return a;
    };
    enum Wait { none, lasts, cancel }; // the window shown while the query's answer is awaited
    // The deadline and the expected text belong together: 2000 ms gives "within 2 seconds".
    struct Case {
        const char *name;
        const char *path;
        FakeCicService::Answer answer;
        int deadlineMs;
        Wait wait;
        const char *raised; // the text part of an error raised to the caller, or null
        int requestRows;
    } const cases[] = {
        {"query answer too large", "/switch/query", FakeCicService::Answer(200, padded(accepted)), 5000, none,
         "/switch/query sent an answer larger than 8 MB", 0},
        {"query answer dripping past the deadline", "/switch/query", dripping(accepted, 40), 2000, lasts,
         "/switch/query did not answer within 2 seconds", 0},
        {"query answer awaited and cancelled", "/switch/query", FakeCicService::Answer(200, accepted, true),
         5000, cancel, nullptr, 0},
        {"reply too large, its length untold", "/messaging/messages", unsized(padded(replies)), 5000, none,
         nullptr, 1},
        {"reply dripping past the deadline", "/messaging/messages", dripping(replies, 15), 1000, none,
         nullptr, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        fake->scriptWanted(QStringLiteral("REQ-1"), {});
        fake->on(QLatin1String(c.path), c.answer);
        // Applies to this case only through the next pass; the fixture's TearDown restores the
        // value saved before the test.
        SetCicRequestTimeoutMs(c.deadlineMs);
        CicWaitTimes() = TCicWaitTimes{50, 5000, 3000, 2000};
        auto service = std::make_shared<TCicService>(*jail);
        ui::ModalDriver driver;
        driver.then("frmCicWorkingMessageForm", waitWindowStep());
        driver.then("frmCicQueryView", [](ui::ModalWindow &w) { w.click("btnSend"); });
        // With "lasts" the wait window is left alone and must close by itself when the deadline
        // passes; with "cancel" the officer closes it, which raises no error.
        if (c.wait == lasts) driver.then("frmCicWait", waitWindowStep());
        if (c.wait == cancel) driver.then("frmCicWait", [](ui::ModalWindow &w) { w.click("btnCancel"); });
        const auto [answered, raised] = check(service);
        driver.verify();
        EXPECT_FALSE(answered);
        expectRaised(raised, c.raised);
        EXPECT_EQ(requestRows(), c.requestRows);
        EXPECT_EQ(replyRows(), 0);
        EXPECT_EQ(service->ObserverCount(), 0);
    }
}

// Esc on the wait window ends the check at once, and the officer is not left signed in, now or
// by a sign-in answered after the window closed.
TEST_P(CicServiceTest, EscapeWhileWaitingEndsTheCheckSignedOut) {
    // Signing out is expected only where a sign-in was completed: none while it is still under
    // way, one while the reply is awaited.
    struct Case {
        const char *name;
        bool slowSignIn;         // else: signed in, the reply never comes
        const char *reachedPath; // Esc once this request came
        int requestRows, logouts;
    } const cases[] = {
        {"while signing in", true, "/cic/login", 0, 0},
        {"while awaiting the reply", false, "/switch/query", 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        fake->scriptWanted(QStringLiteral("REQ-1"), {});
        if (c.slowSignIn) {
            // A normal, successful sign-in, only sent slowly, so that it is still under way when
            // Esc is pressed.
            FakeCicService::Answer a{200, {{"Type", 1}, {"SubType", 1}, {"Session", "S-1"}}};
            a.dripMs = 10;
            fake->on("/cic/login", a);
        }
        // The 20-second waits lie far beyond the 5 seconds allowed below, so a timeout cannot be
        // mistaken for the effect of Esc.
        CicWaitTimes() = TCicWaitTimes{50, 20000, 20000, 2000};
        auto service = std::make_shared<TCicService>(*jail);
        ui::ModalDriver driver;
        driver.then("frmCicWorkingMessageForm", [&](ui::ModalWindow &w) {
            QPointer<QWidget> window = w.widget();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    // The query reaches the fake before its row is written. Waiting for both keeps
                    // Esc from falling between the two, where the row count would depend on
                    // timing.
                    return !fake->requestsTo(QLatin1String(c.reachedPath)).isEmpty() &&
                           requestRows() == c.requestRows;
                },
                5000));
            QTest::keyClick(window, Qt::Key_Escape);
            // Checked without any further waiting: the window must be closed by the key press
            // itself. The QPointer turns null if the window has been deleted.
            EXPECT_TRUE(!window || !window->isVisible());
        });
        if (!c.slowSignIn) driver.then("frmCicQueryView", [](ui::ModalWindow &w) { w.click("btnSend"); });
        QElapsedTimer took;
        took.start();
        // Ending by Esc is an ordinary false result, with no error raised.
        EXPECT_EQ(check(service), std::make_pair(false, QString()));
        EXPECT_LT(took.elapsed(), 5000);
        driver.verify();
        QTest::qWait(1500); // a sign-in answered late would come in meanwhile
        EXPECT_FALSE(service->GetInitialized());
        // This request follows a completed sign-in. None in the slow case shows that the abandoned
        // sign-in was not carried on after the window closed.
        EXPECT_EQ(fake->requestsTo("/config/queryconfig").size(), c.slowSignIn ? 0 : 1);
        EXPECT_EQ(fake->requestsTo("/cic/logout").size(), c.logouts);
        EXPECT_EQ(requestRows(), c.requestRows);
        EXPECT_EQ(service->ObserverCount(), 0);
    }
}

// The target for observer calls: got logs each call as "response/request", such as "RESP-1/REQ-1",
// and boom fails with a fixed text that the expected box repeats.
struct Recorder {
    QStringList calls;
    void got(const QString &uniqueKey, const QString &queryId) {
        calls << uniqueKey + QLatin1Char('/') + queryId;
    }
    void boom(const QString &, const QString &) { throw EClientError(QStringLiteral("boom")); }
};

// Four registrations, one object twice and one that throws, are followed through two polls of
// messages, to fix who is called, how often and in what order.
TEST_P(CicServiceTest, ObserversAreCalledPerRegistrationAndAFailingOneIsReported) {
    QJsonArray messages{FakeCicService::message("REQ-1", "RESP-1", "ONE"),
                        FakeCicService::message("REQ-9", "RESP-2", "TWO")};
    fake->scriptWanted(QStringLiteral("REQ-1"), messages);
    configure();
    TCicService service(*jail);
    int completions = 0;
    service.SetLoginCompleteEvent([&] { ++completions; });
    service.Login(QStringLiteral("JDOE"), QStringLiteral("secret"), QStringLiteral("IL"));
    EXPECT_EQ(service.GetLoginName(), "JDOE");
    // Login returns before the service is ready: the name is set at once, while the result and the
    // completion event come only with the answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.GetInitialized(); }, 5000));
    EXPECT_EQ(completions, 1);
    const auto login = std::dynamic_pointer_cast<ILoginResult>(service.GetLoginResult());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->GetResultType(), rtSuccess);
    EXPECT_EQ(login->GetSubType(), TLoginResultType::ltSucceeded);
    EXPECT_EQ(login->GetExtendedData().value("Agency"), "TEST");
    EXPECT_EQ(fake->requestsTo("/cic/login")[0].json().value("StateCode").toString(), "IL");

    Recorder a, b, bad;
    // An event is a pair of object and method, and removal goes by both. That is why the removal
    // of boom on a, further down, takes nothing away.
    const auto ofA = TCICNewResponseEvent::Of<Recorder, &Recorder::got>(&a);
    service.AddObserver(ofA);
    service.AddObserver(ofA);
    service.AddObserver(TCICNewResponseEvent::Of<Recorder, &Recorder::boom>(&bad));
    service.AddObserver(TCICNewResponseEvent::Of<Recorder, &Recorder::got>(&b));
    ui::ScriptedResponder boxes;
    const QString failure = kLinkProblem + QStringLiteral("\r\n\r\n[Exception in DidReceiveNewMessage boom]");
    // Two boxes, because the failing observer is called once for each of the two messages.
    boxes.expect(ui::BoxIcon::Error, failure).expect(ui::BoxIcon::Error, failure);
    // PostQuery takes its values from this shared dictionary, so it is cleared and filled before
    // the query is posted.
    service.Facade().GetParamStringDictionary()->Clear();
    service.Facade().GetParamStringDictionary()->Add(QStringLiteral("Name"), QStringLiteral("ADAMS,ANN,"));
    service.Facade().PostQuery(qtQueryWantedPersonByNameAndDOB, QStringLiteral("ADAMS"), QString());
    // b was registered last, so its second call means that the observers before it have already
    // been told of both messages.
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.calls.size() == 2; }, 5000));
    boxes.verify();
    // Two registrations give two calls per message, and RESP-1 goes round completely before
    // RESP-2. The message for REQ-9 is told too, though this service did not send that request.
    EXPECT_EQ(a.calls, (QStringList{"RESP-1/REQ-1", "RESP-1/REQ-1", "RESP-2/REQ-9", "RESP-2/REQ-9"}));
    EXPECT_EQ(b.calls, (QStringList{"RESP-1/REQ-1", "RESP-2/REQ-9"}))
        << "observers after a failing one still hear";
    // A failing observer also marks the service as not ok, although both messages were delivered.
    EXPECT_FALSE(service.GetIsServiceOk());

    // One removal takes one registration; messages already seen are not told again.
    service.RemoveObserver(ofA);
    service.RemoveObserver(TCICNewResponseEvent::Of<Recorder, &Recorder::boom>(&bad));
    service.RemoveObserver(TCICNewResponseEvent::Of<Recorder, &Recorder::boom>(&a)); // never registered
    // Four registrations less one of a's and the failing one leave a once and b once.
    EXPECT_EQ(service.ObserverCount(), 2);
    messages.append(FakeCicService::message("REQ-1", "RESP-3", "THREE"));
    // The fake now returns all three messages again, so the service has to recognise the first two
    // by itself.
    fake->on("/messaging/messages", FakeCicService::Answer{200, {{"Messages", messages}}});
    service.Facade().PostQuery(qtQueryWantedPersonByNameAndDOB, QStringLiteral("ADAMS"), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.calls.size() == 3; }, 5000));
    // Four earlier calls plus one for RESP-3, as a is now registered once.
    EXPECT_EQ(a.calls.size(), 5);
    EXPECT_EQ(a.calls.last(), "RESP-3/REQ-1");
    // One row for each response, though the first two were received again.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM CicReplies")).toInt(), 3);

    service.Logout();
    EXPECT_EQ(service.GetLoginName(), QString());
    EXPECT_FALSE(service.GetInitialized());
}

INSTANTIATE_TEST_SUITE_P(Backends, CicServiceTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
} // namespace cictest
