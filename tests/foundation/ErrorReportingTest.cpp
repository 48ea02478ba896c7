/*
 * Checks error reporting from its settings to the finished report. The tests write small
 * configuration trees into temporary folders, read them back as send settings and compare the
 * upload address, the sending decision and the custom data lines. The last test runs the whole
 * chain: errors thrown on purpose go through the notifier, and the zipped report and the log are
 * then searched. The executable path, the message handler and the global error info object are
 * process-wide, so a test that changes one restores or clears it before it ends.
 */
#include "QtPrint.h"
#include "foundation/config/KvxCustomErrorInfo.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/KvxMSQuery.h"
#include "harness/ScriptedResponder.h"
#include "platform/crash/Senders.h"
#include "platform/db/Connection.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <mutex>

namespace {

// Creates the folder chain first, so callers can name deep paths in an empty temporary folder.
// WriteOnly truncates, so a path written twice keeps no keys from the earlier text. ASSERT_TRUE
// needs a void function, and on failure it leaves only this helper; the calling test runs on.
void writeConfigFile(const QString &path, const QString &text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// An archive that can't be opened, or one without report.txt, gives an empty string, so the
// caller's searches for expected text fail. In the loop, minizip returns 0 at the end of the entry
// and a negative code on error, and either one stops it.
QString reportText(const QString &zipPath) {
    unzFile z = unzOpen64(QFile::encodeName(zipPath).constData());
    if (!z) return {};
    QByteArray data;
    if (unzLocateFile(z, "report.txt", 1) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK) {
        char buf[8192];
        int n;
        while ((n = unzReadCurrentFile(z, buf, sizeof buf)) > 0)
            data.append(buf, n);
        unzCloseCurrentFile(z);
    }
    unzClose(z);
    return QString::fromUtf8(data);
}

QStringList zipsIn(const QString &folder) {
    return QDir(folder).entryList({"*.zip"}, QDir::Files);
}

} // namespace

// Method falls back to 4 and SMTPPort to 25 when the value is missing or not a number. The upload
// port follows the method, 80 for 4, 443 for 5 and 21 for 6, unless WebPort holds a number: 8080
// wins, while x leaves 443. Section and key names match in any letter case.
TEST(ErrorReportingIni, ReadsMethodPortsAndDefaults) {
    struct {
        const char *ini;
        int method;
        int smtpPort;
        int urlPort; // the upload address's port, -1 without an address
        bool screenshot;
    } cases[] = {
        {"[ErrorReporting]\n", 4, 25, -1, true}, // a file without keys: HTTP, but no address to send to
        {"[ErrorReporting]\nMethod=abc\nURL=reports.example.org/in\n", 4, 25, 80, true},
        {"[ErrorReporting]\nMethod=5\nURL=reports.example.org/in\n", 5, 25, 443, true},
        {"[ErrorReporting]\nMethod=6\nURL=ftp.example.org/in\n", 6, 25, 21, true},
        {"[ErrorReporting]\nMethod=4\nURL=reports.example.org/in\nWebPort=8080\n", 4, 25, 8080, true},
        {"[ErrorReporting]\nMethod=5\nURL=reports.example.org/in\nWebPort=x\n", 5, 25, 443, true},
        {"[ERRORREPORTING]\nmethod=3\nSMTPPort=587\nScreenshot=0\n", 3, 587, -1, false},
        {"[ErrorReporting]\nMethod=2\nSMTPPort=none\n", 2, 25, -1, true},
        {"[ErrorReporting]\nMethod=0\n", 0, 25, -1, true},
    };
    QTemporaryDir tmp;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ini);
        const QString path = tmp.filePath("ErrorReporting.ini");
        writeConfigFile(path, c.ini);
        const crash::SendSettings s = ReadErrorReportingIni(path, "tarvex");
        EXPECT_EQ(s.method, c.method);
        EXPECT_EQ(s.smtpPort, c.smtpPort);
        const QUrl url = crash::uploadUrl(s);
        // QUrl::port() answers -1 when the address has no explicit port, so 80, 443 and 21 come
        // out only if uploadUrl writes the port into the address itself.
        EXPECT_EQ(url.isValid() ? url.port() : -1, c.urlPort);
        EXPECT_EQ(s.screenshot, c.screenshot);
    }
}

TEST(ErrorReportingIni, TextsAndTheirDefaults) {
    QTemporaryDir tmp;
    const QString path = tmp.filePath("ErrorReporting.ini");
    writeConfigFile(path, "[ErrorReporting]\nMethod=3\n");
    crash::SendSettings s = ReadErrorReportingIni(path, "tarvex");
    EXPECT_EQ(s.subject, "Technical support from: tarvex");
    EXPECT_EQ(s.message, "An untrapped exception occured, see attached log and screenshot for more details.");
    // No built-in destination: without a configured one nothing is sent.
    EXPECT_TRUE(s.emailDestAddress.isEmpty());
    EXPECT_TRUE(s.smtpHost.isEmpty());
    EXPECT_TRUE(s.url.isEmpty());
    EXPECT_FALSE(crash::sendsReport(s));

    writeConfigFile(path,
                    "[ErrorReporting]\nMethod=3\nEmailDestAddress=it@county.example\nSubject=Crash\n"
                    "Message=See the report.\nSMTPFrom=jail@county.example\nSMTPHost=mail.county.example\n"
                    "SMTPUserID=jailmail\nSMTPPassword=pw1\nURL=u\nWebUser=wu\nWebPassword=pw2\n");
    s = ReadErrorReportingIni(path, "tarvex");
    EXPECT_EQ(s.emailDestAddress, "it@county.example");
    EXPECT_EQ(s.subject, "Crash");
    EXPECT_EQ(s.message, "See the report.");
    EXPECT_EQ(s.smtpFrom, "jail@county.example");
    EXPECT_EQ(s.smtpHost, "mail.county.example");
    EXPECT_EQ(s.smtpUserId, "jailmail");
    EXPECT_EQ(s.smtpPassword, "pw1");
    EXPECT_EQ(s.webUser, "wu");
    EXPECT_EQ(s.webPassword, "pw2");
    EXPECT_TRUE(crash::sendsReport(s));
    // The file has no SMTPPort, so the default 25 shows here. The user ID and the password are in
    // the settings but must stay out of this text.
    const QString d = crash::describeSending(s);
    EXPECT_EQ(d, "method 3 (SMTP server) through mail.county.example:25 to it@county.example");
}

TEST(ErrorReportingIni, LiesBesideTheSharedConfigurationFile) {
    QTemporaryDir tmp;
    const QString exe = tmp.filePath("Apps/Pelorin.App/Jail/tarvex");
    writeConfigFile(exe, "");
    writeConfigFile(tmp.filePath("Apps/Pelorin.Cfg/Pelorin.ini"), "[DataProvider]\nConnStr=x\n");
    TPelorinIni::SetExecutablePathForSearch(exe);
    // Without the file: saved on this workstation only.
    crash::SendSettings s = ErrorReportingSettings();
    EXPECT_EQ(s.method, crash::SendNone);
    EXPECT_TRUE(s.note.contains("ErrorReporting.ini not found")) << s.note.toStdString();
    EXPECT_FALSE(crash::sendsReport(s));
    // Found whatever its letter case.
    writeConfigFile(tmp.filePath("Apps/Pelorin.Cfg/errorreporting.INI"),
                    "[ErrorReporting]\nMethod=6\nURL=ftp.x/in\n");
    s = ErrorReportingSettings();
    EXPECT_EQ(s.method, crash::SendFtp);
    EXPECT_EQ(s.url, "ftp.x/in");
    // An executable without a shared configuration file: the search's error.
    TPelorinIni::SetExecutablePathForSearch(tmp.filePath("Elsewhere/tarvex"));
    // A configuration folder at the filesystem root could still satisfy the search, so the
    // exception is expected only on a machine without one.
    if (!QFileInfo::exists("/Pelorin.Cfg") && !QFileInfo::exists("/PELORIN.CFG")) {
        EXPECT_THROW(ErrorReportingSettings(), EIniFileException);
    }
    TPelorinIni::SetExecutablePathForSearch(QString());
}

TEST(CustomErrorInfo, SetAndGetFieldValues) {
    // The value is trimmed first and cut to max afterwards: "  TX  " with max 2 is stored as TX,
    // while cutting first would keep just two spaces. A max of 0 means no limit, and spaces inside
    // the value stay.
    struct {
        const char *name, *value;
        int max;
        const char *stored;
    } cases[] = {
        {"KVXState", "  TX  ", 2, "TX"},
        {"KVXState", " Texas ", 2, "Te"},
        {"KVXFullName", "  John  Q  Public ", 0, "John  Q  Public"},
        {"KVXAgencyAbbrev", "AB", 4, "AB"},
    };
    // The second round starts with the name already listed in lower case at position 1. The set
    // has to find it despite the case and overwrite "old"; adding it again would make three names.
    for (bool existed : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + "=" + c.value + (existed ? " (present)" : " (new)"));
            TKvxCustomErrorInfo info;
            ASSERT_TRUE(info.FOwnFieldLists);
            if (existed) {
                *info.FFieldNames = QStringList{"KVXPerNo", QString(c.name).toLower()};
                *info.FFieldValues = QStringList{"123", "old"};
            }
            info.SetFieldValue(c.name, c.value, c.max);
            EXPECT_EQ(info.GetFieldValue(c.name), QString(c.stored));
            EXPECT_EQ(info.FFieldNames->size(), existed ? 2 : 1) << "the name is not added twice";
            EXPECT_EQ(info.FFieldNames->size(), info.FFieldValues->size());
        }
    }
}

TEST(CustomErrorInfo, WorksOnListsItDoesNotOwn) {
    QStringList names{"KVXPerNo", "KVXUserName", "KVXState"};
    QStringList values{"P100"}; // shorter than the names
    {
        TKvxCustomErrorInfo info(&names, &values);
        EXPECT_FALSE(info.FOwnFieldLists);
        EXPECT_EQ(info.PerNo(), "P100");
        EXPECT_EQ(info.UserName(), "") << "a value list shorter than the names answers empty";
        EXPECT_EQ(info.GetFieldValue("kvxperno"), "P100");
        EXPECT_EQ(info.GetFieldValue("Missing"), "");
        // KVXState is at position 2 while only position 0 has a value, so position 1 is filled
        // with an empty string to keep names and values paired by position.
        info.SetState("Texas");
        EXPECT_EQ(info.State(), "Te");
        EXPECT_EQ(values, (QStringList{"P100", "", "Te"}));
        info.SetUserName("A_VERY_LONG_LOGIN_NAME_INDEED");
        EXPECT_EQ(info.UserName(), "A_VERY_LONG_LOGIN_NA");
    }
    EXPECT_EQ(names.size(), 3) << "the lists outlive the object";
}

TEST(CustomErrorInfo, CustomDataFollowsTheFieldTable) {
    QTemporaryDir reports;
    InitializeErrorReporting(reports.path());
    // Before sign-in: the two UNKNOWN fields only.
    EXPECT_EQ(ErrorReportCustomData(), (QStringList{"KVXUserName=UNKNOWN", "KVXAgencyName=UNKNOWN"}));
    // In the table's order, cut to each field's length, then trimmed; unknown names are left out.
    SetErrorReportFields({"kvxstate", "Other", "KVXPerNo", "KVXAgencyAbbrev", "KVXFullName"},
                         {" TX", "x", "12345678901234567890", "AB CD", "Jane Doe"});
    EXPECT_EQ(ErrorReportCustomData(), (QStringList{"KVXPerNo=123456789012345", "KVXFullName=Jane Doe",
                                                    "KVXAgencyAbbrev=AB C", "KVXState=T"}));
    // A value list too short for a name leaves that field out.
    SetErrorReportFields({"KVXPerNo", "KVXUserName"}, {"7"});
    EXPECT_EQ(ErrorReportCustomData(), QStringList{"KVXPerNo=7"});
    FinalizeErrorReporting();
    EXPECT_EQ(KvxCustomErrorInfo, nullptr);
}

// The whole road: a site with ErrorReporting.ini and its passwords, an expected lock refusal and
// an unexpected error.
TEST(ErrorReporting, ReportsUnexpectedErrorsOnlyAndKeepsPasswordsOut) {
    QTemporaryDir tmp;
    const QString exe = tmp.filePath("Apps/Pelorin.App/Jail/tarvex");
    writeConfigFile(exe, "");
    writeConfigFile(tmp.filePath("Apps/Pelorin.Cfg/Pelorin.ini"), "[DataProvider]\nConnStr=x\n");
    quint16 closedPort = 0;
    {
        // Port 0 lets the system pick a free port. The server closes when the block ends, which
        // leaves a port number that refuses the upload.
        QTcpServer probe; // a port on this machine where nothing listens
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    writeConfigFile(
        tmp.filePath("Apps/Pelorin.Cfg/ErrorReporting.ini"),
        QString(
            "[ErrorReporting]\nMethod=4\nURL=http://127.0.0.1:%1/in\nWebUser=upl\nWebPassword=WebPw-5521\n"
            "SMTPUserID=m\nSMTPPassword=SmtpPw-8812\nScreenshot=0\n")
            .arg(closedPort));
    TPelorinIni::SetExecutablePathForSearch(exe);
    // A message handler is a plain function pointer, so the lambda can't capture and reaches the
    // log through statics. Messages may come from several threads, hence the mutex; the statics
    // outlive a repeated run in one process, hence the clear.
    static QStringList log;
    static std::mutex logMutex;
    log.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            std::lock_guard<std::mutex> lock(logMutex);
            log << m;
        });
    const QString reports = tmp.filePath("reports");
    InitializeErrorReporting(reports);
    KvxCustomErrorInfo->SetPerNo("P-77");
    {
        ui::ScriptedResponder boxes;
        // The lock refusal is told as it is and produces no report.
        boxes.expect(ui::BoxIcon::Error, "The requested lock could not be granted.");
        // NotifyCurrentException receives only a place name, so it has to be called inside the
        // catch block, while the exception is still current.
        try {
            throw EKvxDBLockError("The requested lock could not be granted.", "JAIL", "TARVEX", "K", "PC",
                                  "U", "P", QDateTime());
        } catch (...) {
            NotifyCurrentException("test");
        }
        EXPECT_TRUE(zipsIn(reports).isEmpty());
        // A silent cancel: nothing at all.
        try {
            // The single zip counted at the end also shows that this step wrote none.
            throw db::Abort();
        } catch (...) {
            NotifyCurrentException("test");
        }
        boxes.expectContaining("Booking number out of range");
        try {
            throw db::Error("Booking number out of range");
        } catch (...) {
            NotifyCurrentException("TdtmAccess.Login");
        }
        boxes.verify();
    }
    // Sending has to end before lastReport is read and reporting is shut down. The message handler
    // goes back only after the shutdown, so lines logged during it are still collected.
    ASSERT_TRUE(crash::waitForSends(30000));
    const crash::ReportResult r = crash::lastReport();
    FinalizeErrorReporting();
    qInstallMessageHandler(previous);
    TPelorinIni::SetExecutablePathForSearch(QString());

    ASSERT_EQ(zipsIn(reports).size(), 1);
    EXPECT_TRUE(r.sendAttempted);
    EXPECT_FALSE(r.sent) << "nothing listens there";
    const QString report = reportText(r.path);
    EXPECT_TRUE(report.contains("Exception type: db::Error")) << report.toStdString();
    EXPECT_TRUE(report.contains("Where: TdtmAccess.Login"));
    // KVXPerNo was set after the two UNKNOWN fields were already there, yet it comes first,
    // because the section follows the field table and not the order of setting.
    EXPECT_TRUE(
        report.contains("[Custom data]\nKVXPerNo=P-77\nKVXUserName=UNKNOWN\nKVXAgencyName=UNKNOWN\n"));
    EXPECT_TRUE(report.contains(QString("method 4 (HTTP upload) to http://127.0.0.1:%1/in").arg(closedPort)));
    const QString logText = log.join('\n');
    EXPECT_TRUE(logText.contains("was not sent")) << logText.toStdString();
    // The description of the sending goes into the report and the failure into the log, so both
    // are searched. The SMTP password counts too, although method 4 does not use SMTP.
    for (const char *secret : {"WebPw-5521", "SmtpPw-8812"}) {
        EXPECT_FALSE(report.contains(secret)) << secret;
        EXPECT_FALSE(logText.contains(secret)) << secret;
    }
}
