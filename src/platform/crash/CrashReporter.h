#pragma once
// Our crash reporter: unexpected exceptions that escape an event handler (through
// GuardedApplication) or that a catch block hands over (reportCurrentException), and fatal signals,
// produce one zipped report with the call stack of the throw or fault, system facts, the program's
// custom fields and, where allowed, a screenshot of the active window. The report is always saved
// in the report folder; it is then sent as the program's settings provider says.
//
//   crash::Options o;
//   o.reportFolder = ...;                       // default: the user's data folder + CrashReports
//   crash::install(o);
//   crash::setSettingsProvider([] { return readMySettings(); });
//   crash::setCustomDataProvider([] { return QStringList{"KVXUserName=JSMITH"}; });
//   crash::addExpectedType(typeid(MyLockError)); // exact class: subclasses are still reported
//
// The fatal-signal path first writes a plain-text report with async-signal-safe calls only, then
// completes it (zip, facts, sending); a crash while completing leaves the plain-text report.
#include <QApplication>
#include <QString>
#include <QStringList>
#include <functional>
#include <typeinfo>

namespace crash {

// How a report leaves the workstation. Values outside 0..6 send nothing.
enum SendMethod : int {
    SendNone = 0,
    SendMailProgram = 1, // the desktop's mail handler, with a mailto: address
    SendDirectSmtp = 2,  // SMTP to the mail exchanger of the destination's domain
    SendSmtpServer = 3,  // SMTP through a configured server
    SendHttp = 4,
    SendHttps = 5,
    SendFtp = 6,
};

struct SendSettings {
    int method = SendNone;
    QString emailDestAddress, subject, message, smtpFrom, smtpHost;
    int smtpPort = 25;
    QString smtpUserId, smtpPassword;
    QString url;
    QString webUser, webPassword;
    int webPort = 0; // 0: the port in the URL, else the method's standard port
    bool screenshot = true;
    QString note; // written into the report (why nothing is sent ...); never a secret
};

struct Options {
    QString reportFolder;    // empty: <user data folder>/CrashReports
    QString applicationName; // empty: the executable's name without extension
    bool handleSignals = true;
};

// What became of one report.
struct ReportResult {
    QString path; // the zipped report, or the plain-text report when zipping failed
    bool sendAttempted = false;
    bool sendFinished = false;
    bool sent = false;
    QString sendError; // free of secrets
};

void install(const Options &options);
void uninstall();
bool isInstalled();
QString reportFolder();

// Exception classes that produce no report (exact class). Silent classes produce nothing at all:
// they cancel an operation without a message.
void addExpectedType(const std::type_info &type);
void addSilentType(const std::type_info &type);
void clearExceptionTypes();
bool isExpectedType(const std::type_info &type);
bool isSilentType(const std::type_info &type);

// Asked once per report for the sending settings; an exception thrown here leaves the report
// saved and unsent, its message noted in the report.
using SettingsProvider = std::function<SendSettings()>;
void setSettingsProvider(SettingsProvider provider);
// The report's custom-data lines ("name=value").
using CustomDataProvider = std::function<QStringList()>;
void setCustomDataProvider(CustomDataProvider provider);
// Refreshes the copy of the custom data that the fatal-signal path writes; call after a change.
void customDataChanged();
// The program's ordinary road for an expected exception that escaped an event handler (the
// default shows its message in an error box).
void setExpectedExceptionHandler(std::function<void(const QString &message)> handler);

enum class Outcome { Reported, Duplicate, Expected, Silent, NoException };
// The standard notification: reports the exception being handled (call inside a catch block) and
// tells the user. `where` names the place that caught it.
Outcome reportCurrentException(const QString &where = {});
// Runs `call` and reports what escapes it as an event handler's exception would be.
bool guardedCall(const std::function<bool()> &call, const QString &where = {});

ReportResult lastReport();
// Waits for the senders still running (true when none is left).
bool waitForSends(int msecs);

// The application class the program creates: every event goes through notify().
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Tests: runs right after the first, plain-text write of a fatal-signal report.
void setAfterFirstWriteHook(void (*hook)());

} // namespace crash
