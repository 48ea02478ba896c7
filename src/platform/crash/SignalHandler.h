#pragma once
// The fatal-signal side of the crash reporter. The first write of a report uses only
// async-signal-safe calls and data prepared beforehand; the completion (zip, facts, sending) runs
// afterwards under an alarm, so that a hang or a second crash there still leaves the first report.
#include <QByteArray>
#include <QString>

namespace crash::detail {

// `complete` receives the path of the plain-text report after the first write.
void installSignalHandlers(const QString &folder, const QString &applicationName,
                           void (*complete)(const char *textPath, int signal));
void uninstallSignalHandlers();
// The custom data and facts the first write copies into the report.
void setSignalSnapshot(const QByteArray &text);
void setAfterFirstWrite(void (*hook)());
// An exception that ends the program through std::terminate was reported already: the SIGABRT
// that follows writes nothing more.
void markTerminateReported();
// The UTC stamp "yyyyMMdd-HHmmss" of report file names, as the signal path writes it.
void utcStamp(long long secondsSinceEpoch, char out[16]);
// The thread that installed the reporter (the GUI thread).
void setMainThread();
bool onMainThread();

} // namespace crash::detail
