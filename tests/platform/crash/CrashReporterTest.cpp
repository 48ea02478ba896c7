#include "platform/crash/CrashReporter.h"
#include "CrashTestSupport.h"
#include "QtPrint.h"
#include "harness/ScriptedResponder.h"
#include "platform/crash/Senders.h"
#include "platform/crash/ZipWriter.h"
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>
#include <QWidget>
#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/resource.h>

using crashtest::filesEndingWith;
using crashtest::readZip;

// Exception classes of the tests: one registered as expected, one derived from it.
struct TestLockError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct DerivedLockError : TestLockError {
    using TestLockError::TestLockError;
};
struct TestCancel : std::exception {};

// Named functions, so that the call stack in a report can be checked for them (not static: the
// stack names exported functions).
[[gnu::noinline]] void crashTestThrowUnexpected(const char *what) {
    throw std::runtime_error(what);
}
volatile int *crashTestNull = nullptr;
volatile int crashTestZero = 0, crashTestSeven = 7;
// Called through a variable, so that the compiler does not move the call out of the function.
void (*volatile crashTestAbort)() = std::abort;
[[gnu::noinline]] void crashTestEscape() noexcept {
    crashTestThrowUnexpected("nobody catches this");
}
[[gnu::noinline]] void crashChildFault(const QString &kind) {
    if (kind == "segv")
        *crashTestNull = 1;
    else if (kind == "uncaught")
        crashTestEscape();
    else if (kind == "abort" || kind == "second")
        crashTestAbort();
    else if (kind == "fpe")
        crashTestZero = crashTestSeven / crashTestZero;
    crashTestZero = 0; // keeps the calls above from becoming jumps that leave this frame
}

namespace {

const char *kSmtpSecret = "Smtp-Secret-71";
const char *kWebSecret = "Web-Secret-93";

// An object whose events throw what the test tells it.
class Thrower : public QObject {
public:
    std::function<void()> action;
    bool event(QEvent *e) override {
        if (e->type() == QEvent::User && action) action();
        return QObject::event(e);
    }
};

// Catches the addresses the desktop is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

// Warnings and other log output while it lives.
class LogCapture {
public:
    LogCapture() {
        lines().clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            std::lock_guard<std::mutex> lock(mutex());
            lines() << m;
        });
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QString all() const {
        std::lock_guard<std::mutex> lock(mutex());
        return lines().join('\n');
    }

private:
    static QStringList &lines() {
        static QStringList l;
        return l;
    }
    static std::mutex &mutex() {
        static std::mutex m;
        return m;
    }
    QtMessageHandler m_previous = nullptr;
};

class CrashReporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        crash::Options o;
        o.reportFolder = dir.path();
        o.applicationName = "tvxtest";
        o.handleSignals = false; // the signal path runs in child processes below
        crash::install(o);
        crash::setCustomDataProvider([] {
            return QStringList{"KVXUserName=JSMITH", "KVXAgencyName=COUNTY SHERIFF"};
        });
        crash::setSettingsProvider([this] { return settings; });
        crash::setExpectedExceptionHandler([this](const QString &m) { expectedMessages << m; });
        // Passwords are configured in every case; none may reach a report or the log.
        settings.smtpUserId = "mailer";
        settings.smtpPassword = kSmtpSecret;
        settings.webUser = "uploader";
        settings.webPassword = kWebSecret;
        settings.screenshot = false;
    }
    void TearDown() override {
        crash::waitForSends(20000);
        crash::uninstall();
        crash::clearExceptionTypes();
        crash::setCustomDataProvider({});
        crash::setSettingsProvider({});
        crash::setExpectedExceptionHandler({});
    }
    // Delivers an event whose handler runs `action`, through the reporter's event guard.
    void deliver(const std::function<void()> &action) {
        Thrower t;
        t.setObjectName("thrower");
        t.action = action;
        QEvent e(QEvent::User);
        crash::guardedCall([&] { return QCoreApplication::sendEvent(&t, &e); }, "test event");
    }
    QString onlyZip() {
        const QStringList zips = filesEndingWith(dir.path(), ".zip");
        EXPECT_EQ(zips.size(), 1) << zips.join(" ").toStdString();
        return zips.isEmpty() ? QString() : dir.filePath(zips.first());
    }
    QTemporaryDir dir;
    crash::SendSettings settings;
    QStringList expectedMessages;
};

} // namespace

TEST_F(CrashReporterTest, AnExceptionEscapingAnEventHandlerGivesOneZippedReport) {
    LogCapture log;
    ui::ScriptedResponder boxes;
    boxes.expectContaining("Unit number 42 failed");
    deliver([] { crashTestThrowUnexpected("Unit number 42 failed"); });
    boxes.verify();

    const QString zip = onlyZip();
    ASSERT_FALSE(zip.isEmpty());
    EXPECT_TRUE(filesEndingWith(dir.path(), ".txt").isEmpty()) << "the first write stays beside the archive";
    EXPECT_TRUE(QFileInfo(zip).fileName().startsWith("tvxtest_"));
    EXPECT_EQ(crash::lastReport().path, zip);
    // The box tells where the report is.
    EXPECT_TRUE(boxes.last().box.text.contains(QFileInfo(zip).fileName()))
        << boxes.last().box.text.toStdString();

    bool ok = false;
    const auto entries = readZip(zip, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(entries.contains("report.txt"));
    EXPECT_FALSE(entries.contains("screenshot.png"));
    const QString report = QString::fromUtf8(entries["report.txt"]);
    EXPECT_TRUE(report.contains("Exception type: std::runtime_error")) << report.toStdString();
    EXPECT_TRUE(report.contains("Message: Unit number 42 failed"));
    EXPECT_TRUE(report.contains("Where: test event"));
    // The stack is the one of the throw, not of the place that caught it.
    const int stack = int(report.indexOf("[Call stack]"));
    const int thrower = int(report.indexOf("crashTestThrowUnexpected"));
    EXPECT_GT(thrower, stack) << report.toStdString();
    EXPECT_TRUE(report.contains("[Custom data]\nKVXUserName=JSMITH\nKVXAgencyName=COUNTY SHERIFF\n"))
        << report.toStdString();
    for (const char *section : {"[Application]", "[Computer]", "[Operating system]", "[Memory and disk]",
                                "[Network]", "[Modules]", "[Processes]", "[Sending]"})
        EXPECT_TRUE(report.contains(section)) << section;
    for (const char *secret : {kSmtpSecret, kWebSecret}) {
        EXPECT_FALSE(report.contains(secret)) << secret;
        EXPECT_FALSE(log.all().contains(secret)) << secret;
    }
}

TEST_F(CrashReporterTest, ExpectedClassesAreMatchedByExactClass) {
    crash::addExpectedType(typeid(TestLockError));
    crash::addSilentType(typeid(TestCancel));
    ui::ScriptedResponder boxes;

    // The expected class takes the program's ordinary road: no report, no reporter box.
    deliver([] { throw TestLockError("The requested lock could not be granted."); });
    EXPECT_EQ(expectedMessages, QStringList{"The requested lock could not be granted."});
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // A silent cancel produces nothing at all.
    deliver([] { throw TestCancel(); });
    EXPECT_EQ(expectedMessages.size(), 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // A subclass of an expected class is reported.
    boxes.expectContaining("derived lock error");
    deliver([] { throw DerivedLockError("derived lock error"); });
    boxes.verify();
    const auto entries = readZip(onlyZip());
    EXPECT_TRUE(QString::fromUtf8(entries["report.txt"]).contains("Exception type: DerivedLockError"));
    EXPECT_EQ(expectedMessages.size(), 1);
}

TEST_F(CrashReporterTest, TheSameErrorFromTheSamePlaceIsReportedOnce) {
    ui::ScriptedResponder boxes;
    boxes.expectContaining("first error");
    boxes.expectContaining("first error", ui::Ok);
    for (int i = 0; i < 2; ++i)
        deliver([] { crashTestThrowUnexpected("first error"); });
    EXPECT_EQ(filesEndingWith(dir.path(), ".zip").size(), 1);
    // From the second error on the box offers to end the program.
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].box.buttons, (QList<int>{ui::Ok}));
    EXPECT_EQ(boxes.shown()[1].box.buttons, (QList<int>{ui::Ok, ui::Abort}));

    boxes.expectContaining("another error", ui::Ok);
    deliver([] { crashTestThrowUnexpected("another error"); });
    boxes.verify();
    EXPECT_EQ(filesEndingWith(dir.path(), ".zip").size(), 2);
}

TEST_F(CrashReporterTest, AFailingSettingsOrDataProviderStillLeavesTheReport) {
    crash::setSettingsProvider(
        []() -> crash::SendSettings { throw std::runtime_error("PELORIN.INI not found."); });
    crash::setCustomDataProvider([]() -> QStringList { throw std::runtime_error("no fields"); });
    ui::ScriptedResponder boxes;
    boxes.expectContaining("provider case");
    deliver([] { crashTestThrowUnexpected("provider case"); });
    boxes.verify();
    const QString report = QString::fromUtf8(readZip(onlyZip())["report.txt"]);
    EXPECT_TRUE(report.contains("Message: provider case"));
    EXPECT_TRUE(report.contains("the sending settings could not be read: PELORIN.INI not found."))
        << report.toStdString();
    EXPECT_FALSE(crash::lastReport().sendAttempted);
}

TEST_F(CrashReporterTest, TheScreenshotShowsTheActiveWindowWhenAllowed) {
    QWidget w;
    w.setObjectName("frmShown");
    w.setWindowTitle("Inmate Record");
    w.resize(320, 200);
    w.show();
    w.activateWindow();
    QCoreApplication::processEvents();
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed);
        for (const QString &f : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(f));
        settings.screenshot = allowed;
        ui::ScriptedResponder boxes;
        boxes.expectAny();
        deliver([allowed] { crashTestThrowUnexpected(allowed ? "with picture" : "without picture"); });
        const auto entries = readZip(onlyZip());
        ASSERT_EQ(entries.contains("screenshot.png"), allowed);
        if (allowed) {
            const QImage img = QImage::fromData(entries["screenshot.png"], "PNG");
            EXPECT_EQ(img.width(), qRound(320 * w.devicePixelRatioF()));
            EXPECT_EQ(img.height(), qRound(200 * w.devicePixelRatioF()));
        }
        EXPECT_TRUE(QString::fromUtf8(entries["report.txt"]).contains("Active form: QWidget \"frmShown\""));
    }
}

TEST_F(CrashReporterTest, TheReportIsUploadedByHttpToTheConfiguredAddress) {
    crashtest::HttpServer server;
    settings.method = crash::SendHttp;
    settings.url = QString("127.0.0.1:%1/reports/in").arg(server.port());
    settings.webUser.clear();
    ui::ScriptedResponder boxes;
    boxes.expectAny();
    deliver([] { crashTestThrowUnexpected("upload me"); });
    ASSERT_TRUE(crash::waitForSends(30000));
    const crash::ReportResult r = crash::lastReport();
    EXPECT_TRUE(r.sendAttempted && r.sendFinished);
    EXPECT_TRUE(r.sent) << r.sendError.toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray req = server.requests().first();
    EXPECT_TRUE(req.startsWith("POST /reports/in HTTP/1.1\r\n")) << req.left(200).toStdString();
    EXPECT_TRUE(req.contains("multipart/form-data"));
    EXPECT_TRUE(req.contains("filename=\"" + QFileInfo(r.path).fileName().toUtf8() + "\""));
    QFile zip(r.path);
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    EXPECT_TRUE(req.contains(zip.readAll())) << "the archive travels whole";
    EXPECT_FALSE(req.contains(kWebSecret));
    const QString report = QString::fromUtf8(readZip(r.path)["report.txt"]);
    EXPECT_TRUE(report.contains(
        QString("method 4 (HTTP upload) to http://127.0.0.1:%1/reports/in").arg(server.port())))
        << report.toStdString();
}

TEST_F(CrashReporterTest, APasswordNeverTravelsInClearOverHttp) {
    // The server asks for Basic authentication, which would show the password: it is refused.
    crashtest::HttpServer server("401 Unauthorized", "WWW-Authenticate: Basic realm=\"reports\"\r\n");
    settings.method = crash::SendHttp;
    settings.url = QString("http://127.0.0.1:%1/in").arg(server.port());
    LogCapture log;
    ui::ScriptedResponder boxes;
    boxes.expectAny();
    deliver([] { crashTestThrowUnexpected("secret upload"); });
    ASSERT_TRUE(crash::waitForSends(30000));
    const crash::ReportResult r = crash::lastReport();
    EXPECT_TRUE(r.sendFinished);
    EXPECT_FALSE(r.sent);
    EXPECT_FALSE(r.sendError.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(r.path)) << "an unsent report stays saved";
    ASSERT_GE(server.requests().size(), 1);
    for (const QByteArray &req : server.requests()) {
        EXPECT_FALSE(req.contains(kWebSecret));
        EXPECT_FALSE(req.toLower().contains("authorization: basic"));
    }
    EXPECT_TRUE(log.all().contains("was not sent")) << log.all().toStdString();
    EXPECT_FALSE(log.all().contains(kWebSecret));
}

TEST_F(CrashReporterTest, AnUntrustedCertificateIsRefused) {
    const QString openssl = QStandardPaths::findExecutable("openssl");
    if (openssl.isEmpty()) GTEST_SKIP() << "openssl is not installed";
    QTemporaryDir tls;
    QProcess gen;
    gen.start(openssl,
              {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
               "-keyout", tls.filePath("key.pem"), "-out", tls.filePath("cert.pem")});
    ASSERT_TRUE(gen.waitForFinished(60000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    QProcess server;
    server.start(openssl, {"s_server", "-quiet", "-www", "-accept", QString("127.0.0.1:%1").arg(port),
                           "-cert", tls.filePath("cert.pem"), "-key", tls.filePath("key.pem")});
    ASSERT_TRUE(server.waitForStarted(10000));
    for (int i = 0; i < 100; ++i) { // until it listens
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(100)) break;
        QThread::msleep(50);
    }
    QTemporaryDir work;
    const QString zip = work.filePath("r.zip");
    ASSERT_TRUE(crash::writeZip(zip, {{"report.txt", "x"}}, QDateTime::currentDateTime()));
    crash::SendSettings s;
    s.method = crash::SendHttps;
    s.url = QString("127.0.0.1:%1/in").arg(port);
    const crash::SendResult r = crash::sendOverNetwork(s, zip);
    server.kill();
    server.waitForFinished(5000);
    EXPECT_FALSE(r.sent);
    EXPECT_TRUE(r.error.contains("certificate", Qt::CaseInsensitive)) << r.error.toStdString();
}

TEST(CrashReportFolder, OnlyItsOwnerCanListOrReadIt) {
    QTemporaryDir dir;
    const QString existing = dir.path() + "/Existing";
    ASSERT_TRUE(QDir().mkpath(existing));
    QFile::setPermissions(existing, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                        QFileDevice::ReadOther | QFileDevice::ExeOther);
    for (const QString &folder : {dir.path() + "/New/CrashReports", existing}) {
        crash::Options o;
        o.reportFolder = folder;
        o.handleSignals = false;
        crash::install(o);
        const QFileDevice::Permissions p = QFileInfo(folder).permissions();
        crash::uninstall();
        EXPECT_TRUE(p.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            << folder.toStdString();
        EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther))
            << folder.toStdString() << " " << std::hex << int(p);
    }
}

TEST(CrashUploadAddress, FollowsMethodPortAndUrl) {
    struct {
        int method;
        const char *url;
        int webPort;
        const char *expected;
    } cases[] = {
        {crash::SendHttp, "reports.example.org/in", 0, "http://reports.example.org:80/in"},
        {crash::SendHttps, "reports.example.org/in", 0, "https://reports.example.org:443/in"},
        {crash::SendHttps, "http://reports.example.org/in", 0, "https://reports.example.org:443/in"},
        {crash::SendHttps, "reports.example.org:8443/in", 0, "https://reports.example.org:8443/in"},
        {crash::SendHttp, "reports.example.org:8443/in", 8080, "http://reports.example.org:8080/in"},
        {crash::SendFtp, "ftp.example.org/crash", 0, "ftp://ftp.example.org:21/crash"},
        {crash::SendHttp, "", 0, ""},
    };
    for (const auto &c : cases) {
        crash::SendSettings s;
        s.method = c.method;
        s.url = c.url;
        s.webPort = c.webPort;
        EXPECT_EQ(crash::uploadUrl(s).toString(), QString(c.expected)) << c.method << " " << c.url;
    }
    // Credentials written into the address are taken out of it.
    crash::SendSettings s;
    s.method = crash::SendHttp;
    s.url = "http://bob:hidden@reports.example.org/in";
    QString user, password;
    const QUrl u = crash::uploadUrl(s, &user, &password);
    EXPECT_EQ(u.toString(), "http://reports.example.org:80/in");
    EXPECT_EQ(user, "bob");
    EXPECT_EQ(password, "hidden");
    EXPECT_FALSE(crash::describeSending(s).contains("hidden"));
}

TEST(CrashSending, IncompleteSettingsSendNothing) {
    struct {
        int method;
        const char *dest, *from, *host, *url;
        bool sends;
    } cases[] = {
        {crash::SendNone, "a@example.org", "b@example.org", "mail", "h/x", false},
        {crash::SendMailProgram, "a@example.org", "", "", "", true},
        {crash::SendMailProgram, "", "", "", "", false},
        {crash::SendDirectSmtp, "a@example.org", "", "", "", false},
        {crash::SendDirectSmtp, "a@example.org", "b@example.org", "", "", true},
        {crash::SendSmtpServer, "a@example.org", "b@example.org", "", "", false},
        {crash::SendSmtpServer, "a@example.org", "b@example.org", "mail.example.org", "", true},
        {crash::SendHttp, "", "", "", "", false},
        {crash::SendHttps, "", "", "", "reports.example.org", true},
        {crash::SendFtp, "", "", "", "ftp.example.org/in", true},
        {7, "a@example.org", "b@example.org", "mail", "h/x", false},
    };
    for (const auto &c : cases) {
        crash::SendSettings s;
        s.method = c.method;
        s.emailDestAddress = c.dest;
        s.smtpFrom = c.from;
        s.smtpHost = c.host;
        s.url = c.url;
        EXPECT_EQ(crash::sendsReport(s), c.sends) << c.method << " " << c.dest << " " << c.url;
    }
}

TEST_F(CrashReporterTest, TheMailProgramGetsTheAddressAndTheReportPath) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("mailto", &catcher, "open");
    settings.method = crash::SendMailProgram;
    settings.emailDestAddress = "support@county.example";
    settings.subject = "Technical support from: tarvex";
    settings.message = "An untrapped exception occured & more";
    ui::ScriptedResponder boxes;
    boxes.expectAny();
    deliver([] { crashTestThrowUnexpected("mail me"); });
    QDesktopServices::unsetUrlHandler("mailto");
    ASSERT_EQ(catcher.urls.size(), 1);
    const QUrl u = catcher.urls.first();
    EXPECT_EQ(u.scheme(), "mailto");
    EXPECT_EQ(u.path(), "support@county.example");
    const QUrlQuery q(u);
    EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), "Technical support from: tarvex");
    const QString body = q.queryItemValue("body", QUrl::FullyDecoded);
    EXPECT_TRUE(body.startsWith("An untrapped exception occured & more")) << body.toStdString();
    EXPECT_TRUE(body.endsWith(crash::lastReport().path)) << body.toStdString();
    EXPECT_TRUE(crash::lastReport().sent);
}

// ---------------------------------------------------------------------------------------------
// Fatal signals, in a child process (this test program run again with only the test below).

TEST(CrashChild, DISABLED_DiesOfASignal) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    crash::Options o;
    o.reportFolder = qEnvironmentVariable("TVX_CRASH_DIR");
    o.applicationName = "tvxchild";
    crash::install(o);
    crash::setCustomDataProvider([] { return QStringList{"KVXUserName=CHILDUSER", "KVXState=TX"}; });
    crash::SendSettings s;
    s.method = crash::SendNone;
    s.webPassword = kWebSecret;
    crash::setSettingsProvider([s] { return s; });
    const QString kind = qEnvironmentVariable("TVX_CRASH_KIND");
    if (kind == "second") // the completion itself crashes after the first write
        crash::setAfterFirstWriteHook([] { *crashTestNull = 2; });
    crashChildFault(kind);
}

namespace {

struct ChildRun {
    QProcess::ExitStatus status;
    QString stderrText;
};

ChildRun runChild(const QString &folder, const QString &kind) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TVX_CRASH_DIR", folder);
    env.insert("TVX_CRASH_KIND", kind);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=CrashChild.DISABLED_DiesOfASignal"});
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitStatus(), QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

TEST(CrashSignals, AFatalSignalLeavesAZippedReport) {
    struct {
        const char *kind, *signal;
    } cases[] = {{"segv", "SIGSEGV"}, {"abort", "SIGABRT"}, {"fpe", "SIGFPE"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        QTemporaryDir dir;
        const ChildRun run = runChild(dir.path(), c.kind);
        EXPECT_EQ(run.status, QProcess::CrashExit) << run.stderrText.toStdString();
        const QStringList zips = filesEndingWith(dir.path(), ".zip");
        ASSERT_EQ(zips.size(), 1) << QDir(dir.path()).entryList().join(' ').toStdString()
                                  << run.stderrText.toStdString();
        EXPECT_TRUE(filesEndingWith(dir.path(), ".txt").isEmpty());
        bool ok = false;
        const QString report = QString::fromUtf8(readZip(dir.filePath(zips.first()), &ok)["report.txt"]);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(report.contains(QString("Signal: ") + c.signal)) << report.toStdString();
        const int stack = int(report.indexOf("[Call stack]"));
        EXPECT_GT(int(report.indexOf("crashChildFault(QString const&)")), stack) << report.toStdString();
        EXPECT_TRUE(report.contains("[Processor]"));
        EXPECT_TRUE(report.contains("KVXUserName=CHILDUSER\nKVXState=TX\n"));
        EXPECT_TRUE(report.contains("[Modules]")) << "the completion ran";
        EXPECT_FALSE(report.contains(kWebSecret));
    }
}

TEST(CrashSignals, AnUncaughtExceptionIsReportedOnceWithItsThrow) {
    QTemporaryDir dir;
    const ChildRun run = runChild(dir.path(), "uncaught");
    EXPECT_EQ(run.status, QProcess::CrashExit);
    // The report of the exception; the abort that follows adds none of its own.
    const QStringList zips = filesEndingWith(dir.path(), ".zip");
    ASSERT_EQ(zips.size(), 1) << QDir(dir.path()).entryList().join(' ').toStdString();
    EXPECT_TRUE(filesEndingWith(dir.path(), ".txt").isEmpty());
    const QString report = QString::fromUtf8(readZip(dir.filePath(zips.first()))["report.txt"]);
    EXPECT_TRUE(report.contains("Exception type: std::runtime_error")) << report.toStdString();
    EXPECT_TRUE(report.contains("Message: nobody catches this"));
    EXPECT_TRUE(report.contains("Where: uncaught (program terminated)"));
    EXPECT_GT(int(report.indexOf("crashTestThrowUnexpected")), int(report.indexOf("[Call stack]")));
    EXPECT_TRUE(report.contains("KVXUserName=CHILDUSER"));
}

TEST(CrashSignals, ACrashWhileCompletingKeepsTheFirstReport) {
    QTemporaryDir dir;
    const ChildRun run = runChild(dir.path(), "second");
    EXPECT_EQ(run.status, QProcess::CrashExit);
    const QStringList txt = filesEndingWith(dir.path(), ".txt");
    ASSERT_EQ(txt.size(), 1) << QDir(dir.path()).entryList().join(' ').toStdString();
    EXPECT_TRUE(filesEndingWith(dir.path(), ".zip").isEmpty());
    QFile f(dir.filePath(txt.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(report.contains("Signal: SIGABRT")) << report.toStdString();
    // The plain first write names functions as the linker does; the test function is there.
    EXPECT_TRUE(report.contains("crashChildFault")) << report.toStdString();
    EXPECT_TRUE(report.contains("KVXUserName=CHILDUSER"));
    EXPECT_TRUE(report.contains("[Operating system]"));
}

#include "CrashReporterTest.moc"
