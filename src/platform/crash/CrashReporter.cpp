/*
 * Turns exceptions and fatal signals into report files, packs them and sends them on. Errors
 * arrive by three routes: reportCurrentException for those caught in event handlers or guarded
 * calls, onTerminate for uncaught ones, and completeSignalReport for signals. Each route has a
 * plain-text file on disk first, then adds the slower facts and hands over to finishReport, which
 * zips and sends. The latest result is shared with the sender threads under its own mutex. install
 * must run before reports are written; until then errors that are not silent or expected are only
 * shown in a box.
 */
#include "CrashReporter.h"
#include "Senders.h"
#include "SignalHandler.h"
#include "StackTrace.h"
#include "SystemFacts.h"
#include "ZipWriter.h"
#include "platform/ui/MessageBox.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <atomic>
#include <chrono>
#include <curl/curl.h>
#include <cxxabi.h>
#include <exception>
#include <mutex>
#include <thread>
#include <typeindex>
#include <unistd.h>
#include <vector>

namespace crash {

namespace {

// The settings of install, the registered types and providers, and the memory of what was already
// reported. Types and providers may be registered before install, which leaves them alone and
// resets only the report memory and its own settings.
struct State {
    bool installed = false;
    QString folder;
    QString appName;
    SettingsProvider settings;
    CustomDataProvider customData;
    std::function<void(const QString &)> expectedHandler;
    std::vector<std::type_index> expected, silent;
    QStringList staticFacts;
    QSet<QString> reportedKeys;
    // A key enters this set before its report is written and enters reportOfKey only afterwards,
    // so for a while a key can be known without a path.
    QHash<QString, QString> reportOfKey;
    int reportCount = 0;
    int depth = 0;
    // Not reset by a second install, so file names made by one process keep differing even within
    // the same second.
    int sequence = 0;
    std::terminate_handler previousTerminate = nullptr;
};

State &state() {
    static State s;
    return s;
}

std::mutex g_lastMutex;
// Recursive because the custom data provider runs while a report is being written under this lock,
// and an error it reports on the same thread comes back here. A plain mutex would deadlock.
std::recursive_mutex g_reportMutex;
ReportResult g_last;
std::atomic<int> g_runningSenders{0};

void setLast(const ReportResult &r) {
    std::lock_guard<std::mutex> lock(g_lastMutex);
    g_last = r;
}

// The message of the exception being handled.
QString currentMessage() {
    // The bare rethrow needs an exception that is being handled; without one it ends in
    // std::terminate. reportCurrentException checks for one first, and onTerminate rethrows into a
    // catch block before calling.
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("(no message)");
    }
}

QString typeName(const std::type_info &t) {
    return detail::demangle(t.name());
}

// Compares the exact thrown type, not its bases: registering std::runtime_error does not cover a
// thrown std::range_error.
bool contains(const std::vector<std::type_index> &list, const std::type_info &t) {
    for (const std::type_index &i : list)
        if (i == std::type_index(t)) return true;
    return false;
}

// A missing or throwing provider costs the report only its own lines, which matters because this
// runs before the first write of an exception report.
QStringList safeCustomData() {
    try {
        if (state().customData) return state().customData();
    } catch (...) {
    }
    return {};
}

// A provider that throws yields default settings with the reason in note, so the report is still
// completed.
SendSettings safeSettings() {
    SendSettings s;
    try {
        if (state().settings) s = state().settings();
    } catch (const std::exception &e) {
        s = SendSettings{};
        s.note =
            QStringLiteral("the sending settings could not be read: %1").arg(QString::fromUtf8(e.what()));
    } catch (...) {
        s = SendSettings{};
        s.note = QStringLiteral("the sending settings could not be read");
    }
    return s;
}

// Gives the path without extension, for example folder/App_stamp_4711_1 for the first report of
// process 4711.
QString reportBase() {
    char stamp[16];
    detail::utcStamp(QDateTime::currentSecsSinceEpoch(), stamp);
    return QStringLiteral("%1/%2_%3_%4_%5")
        .arg(state().folder, state().appName, QString::fromLatin1(stamp))
        .arg(::getpid())
        .arg(++state().sequence);
}

// Reports name people and places: only their owner reads them.
void ownerOnly(const QString &path) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool writeText(const QString &path, const QByteArray &text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // The permissions are narrowed before the first byte is written, so the content is not
    // readable by others in between. The flush belongs to the success check, since QFile buffers
    // and a full disk may show only then.
    ownerOnly(path);
    const bool ok = f.write(text) == text.size() && f.flush();
    f.close();
    return ok;
}

// What every report adds after its first write: the sending, the facts of the moment, modules,
// processes. Each part on its own, so that one failing part loses no other.
QStringList completion(const SendSettings &settings) {
    QStringList out;
    out << QStringLiteral("[Sending]") << describeSending(settings);
    auto add = [&](const char *title, const std::function<QStringList()> &part) {
        try {
            // The heading goes in before the part runs, so a part that throws leaves its heading
            // followed by "(not available)". A null title adds no heading.
            if (title) out << QString::fromLatin1(title);
            out << part();
        } catch (...) {
            out << QStringLiteral("(not available)");
        }
    };
    add(nullptr, [] { return detail::momentFacts(detail::onMainThread()); });
    add("[Modules]", [] { return detail::moduleLines(); });
    add("[Processes]", [] { return detail::processLines(); });
    return out;
}

void startNetworkSend(const SendSettings &settings, const QString &zip) {
    // Counted before the thread starts, so a waitForSends called right afterwards already sees
    // this send. Settings and path are captured by value because the detached thread outlives the
    // call.
    ++g_runningSenders;
    std::thread([settings, zip] {
        const SendResult r = sendOverNetwork(settings, zip);
        {
            std::lock_guard<std::mutex> lock(g_lastMutex);
            // A newer report may have replaced g_last while this one was being sent; its result
            // must not receive this outcome.
            if (g_last.path == zip) {
                g_last.sendFinished = true;
                g_last.sent = r.sent;
                g_last.sendError = r.error;
            }
        }
        if (!r.sent)
            qWarning("Crash report %s was not sent: %s", qPrintable(QFileInfo(zip).fileName()),
                     qPrintable(r.error));
        // Lowered last, after the outcome is stored, so when waitForSends sees zero, lastReport
        // already has it.
        --g_runningSenders;
    }).detach();
}

// Zips the report text (and the screenshot) beside the plain-text first write, removes that
// file once the archive is complete, and sends the archive. `background` sends on a thread of
// its own; otherwise the send finishes before this returns.
ReportResult finishReport(const QString &textPath, const QByteArray &text, const QByteArray &png,
                          const SendSettings &settings, bool background) {
    ReportResult r;
    r.path = textPath;
    QString zip = textPath;
    zip.replace(QRegularExpression(QStringLiteral("\\.txt$")), QStringLiteral(".zip"));
    QList<ZipEntry> entries{{QStringLiteral("report.txt"), text}};
    if (!png.isEmpty()) entries.append({QStringLiteral("screenshot.png"), png});
    QString error;
    if (writeZip(zip, entries, QDateTime::currentDateTime(), &error)) {
        ownerOnly(zip);
        QFile::remove(textPath);
        r.path = zip;
    } else {
        qWarning("Crash report could not be zipped (%s); it stays as %s", qPrintable(error),
                 qPrintable(textPath));
        // The file still holds only the first write, so it is written again with the completed
        // text. The path then stays the .txt one and the check below returns without sending.
        writeText(textPath, text);
    }
    setLast(r);
    if (r.path != zip || !sendsReport(settings)) return r;
    r.sendAttempted = true;
    if (settings.method == SendMailProgram) {
        if (!detail::onMainThread()) return r;
        const SendResult s = openMailProgram(settings, zip);
        r.sendFinished = true;
        r.sent = s.sent;
        r.sendError = s.error;
        setLast(r);
        return r;
    }
    // Stored before the sender starts. Stored afterwards, it could overwrite an outcome that a
    // quick send had already recorded.
    setLast(r);
    if (background) {
        startNetworkSend(settings, zip);
        return r;
    }
    const SendResult s = sendOverNetwork(settings, zip);
    r.sendFinished = true;
    r.sent = s.sent;
    r.sendError = s.error;
    setLast(r);
    return r;
}

// Empty bytes mean no picture: it was not wanted, this is not the main thread, or taking it
// failed. finishReport then leaves the screenshot out of the archive.
QByteArray screenshotFor(const SendSettings &settings) {
    if (!settings.screenshot || !detail::onMainThread()) return {};
    try {
        return detail::screenshotPng();
    } catch (...) {
        return {};
    }
}

// A whole exception report; answers its result. The plain-text first write comes before
// anything that could fail.
ReportResult writeExceptionReport(const std::type_info &type, const QString &message, const QString &where,
                                  const detail::Frames &frames, bool background) {
    const QString base = reportBase();
    QStringList a;
    a << QStringLiteral("%1 crash report").arg(state().appName);
    a << QStringLiteral("Kind: exception");
    a << QStringLiteral("Date: %1").arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
    a << QStringLiteral("Exception type: %1").arg(typeName(type));
    a << QStringLiteral("Message: %1").arg(message);
    if (!where.isEmpty()) a << QStringLiteral("Where: %1").arg(where);
    a << QStringLiteral("Thread: %1")
             .arg(detail::onMainThread() ? QStringLiteral("main") : QStringLiteral("other"));
    a << QStringLiteral("[Call stack]") << detail::symbolize(frames);
    a << QStringLiteral("[Custom data]") << safeCustomData();
    a << state().staticFacts;
    QByteArray text = a.join(QLatin1Char('\n')).toUtf8() + '\n';
    const QString txt = base + QStringLiteral(".txt");
    writeText(txt, text);
    // Prepared before the risky part, so that if collecting the settings, facts or screenshot
    // throws, the answer still names the first write on disk.
    ReportResult r;
    r.path = txt;
    setLast(r);
    try {
        const SendSettings settings = safeSettings();
        text += completion(settings).join(QLatin1Char('\n')).toUtf8() + '\n';
        return finishReport(txt, text, screenshotFor(settings), settings, background);
    } catch (...) {
        return r;
    }
}

// Completes a fatal-signal report after its first write (called from the signal handler).
void completeSignalReport(const char *textPathRaw, int) {
    try {
        const QString textPath = QFile::decodeName(textPathRaw);
        QFile f(textPath);
        if (!f.open(QIODevice::ReadOnly)) return;
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        f.close();
        // The stack as the first write has it: demangle its function names.
        bool inStack = false;
        // A heading switches the state: "[Call stack]" turns demangling on and the next line
        // starting with a bracket turns it off, so other sections stay untouched.
        for (QString &l : lines) {
            if (l.startsWith(QLatin1Char('[')))
                inStack = l == QLatin1String("[Call stack]");
            else if (inStack)
                l = detail::demangleLine(l);
        }
        const SendSettings settings = safeSettings();
        QByteArray text = lines.join(QLatin1Char('\n')).toUtf8();
        if (!text.endsWith('\n')) text += '\n';
        text += completion(settings).join(QLatin1Char('\n')).toUtf8() + '\n';
        // Sends in place, because a detached thread would not outlive a process that a fatal
        // signal is ending.
        finishReport(textPath, text, screenshotFor(settings), settings, false);
    } catch (...) {
    }
}

// Collects the custom data ahead of time for the signal route. Exception reports ask the provider
// afresh, but a signal report has the data as of the last refresh, so customDataChanged must be
// called whenever it changes.
void refreshSnapshot() {
    QStringList s;
    s << QStringLiteral("[Custom data]") << safeCustomData() << state().staticFacts;
    detail::setSignalSnapshot(s.join(QLatin1Char('\n')).toUtf8() + '\n');
}

// Writes a report unless nothing is installed, no exception is active or its type is silent;
// expected types are reported here too. Each case ends in abort, so the report is sent in place
// and not on a thread.
[[noreturn]] void onTerminate() {
    if (std::current_exception() && state().installed) {
        const std::type_info *t = abi::__cxa_current_exception_type();
        if (t && !contains(state().silent, *t)) {
            detail::Frames frames;
            if (!detail::lastThrowFrames(t, frames)) frames = detail::currentFrames();
            try {
                QString message;
                try {
                    std::rethrow_exception(std::current_exception());
                } catch (...) {
                    message = currentMessage();
                }
                writeExceptionReport(*t, message, QStringLiteral("uncaught (program terminated)"), frames,
                                     false);
                detail::markTerminateReported();
            } catch (...) {
            }
        }
    }
    std::abort();
}

bool onGuiThread() {
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Gives text such as: event 2 to QPushButton "okButton". A null event shows as -1, and the name is
// left out when the receiver has none.
QString describeEvent(QObject *receiver, QEvent *event) {
    QString s = QStringLiteral("event %1 to ").arg(event ? int(event->type()) : -1);
    if (!receiver) return s + QStringLiteral("nothing");
    s += QString::fromLatin1(receiver->metaObject()->className());
    if (!receiver->objectName().isEmpty()) s += QStringLiteral(" \"%1\"").arg(receiver->objectName());
    return s;
}

void tellUser(const QString &message, const QString &reportPath) {
    QString text = message;
    if (!reportPath.isEmpty())
        text += QStringLiteral("\r\n\r\nAn error report was saved as \"%1\".")
                    .arg(QDir::toNativeSeparators(reportPath));
    // From the second error on the user may end the program.
    if (state().reportCount > 1) {
        text += QStringLiteral("\r\n\r\nChoose Abort to end the program.");
        if (ui::MessageBox::ask(ui::BoxIcon::Error, text, {ui::Ok, ui::Abort}, ui::Ok) == ui::Abort) {
            // _Exit runs no destructors and cuts off running threads, so sends in progress get up
            // to ten seconds first.
            waitForSends(10000);
            std::_Exit(EXIT_FAILURE);
        }
        return;
    }
    ui::MessageBox::error(text);
}

} // namespace

// May be called again to change folder or name. That also forgets the reported errors, so one seen
// before gets a new report.
void install(const Options &options) {
    State &s = state();
    s.folder = options.reportFolder;
    if (s.folder.isEmpty())
        s.folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                   QStringLiteral("/CrashReports");
    s.folder = QDir::cleanPath(s.folder);
    QDir().mkpath(s.folder);
    // Reports name people and places: only their owner may list or read the folder.
    QFile::setPermissions(s.folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    s.appName = options.applicationName;
    if (s.appName.isEmpty())
        s.appName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (s.appName.isEmpty()) s.appName = QStringLiteral("program");
    s.staticFacts = detail::staticFacts();
    s.reportedKeys.clear();
    s.reportOfKey.clear();
    s.reportCount = 0;
    static std::once_flag curlOnce;
    // curl's global setup belongs before any sender thread uses the library, and once is enough
    // for the process.
    std::call_once(curlOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    detail::setMainThread();
    detail::setThrowRecording(true);
    // Only the first install saves the old handler. A second one would save onTerminate itself,
    // and uninstall would then restore that.
    if (!s.installed) s.previousTerminate = std::set_terminate(onTerminate);
    if (options.handleSignals) detail::installSignalHandlers(s.folder, s.appName, completeSignalReport);
    s.installed = true;
    refreshSnapshot();
}

void uninstall() {
    State &s = state();
    if (!s.installed) return;
    // Waits at most 30 seconds for running sends, then goes on whether or not they ended.
    // Registered types and providers are kept for a later install.
    waitForSends(30000);
    detail::uninstallSignalHandlers();
    detail::setThrowRecording(false);
    std::set_terminate(s.previousTerminate);
    s.installed = false;
}

bool isInstalled() {
    return state().installed;
}
QString reportFolder() {
    return state().folder;
}

void addExpectedType(const std::type_info &type) {
    if (!contains(state().expected, type)) state().expected.emplace_back(type);
}
void addSilentType(const std::type_info &type) {
    if (!contains(state().silent, type)) state().silent.emplace_back(type);
}
void clearExceptionTypes() {
    state().expected.clear();
    state().silent.clear();
}
bool isExpectedType(const std::type_info &type) {
    return contains(state().expected, type);
}
bool isSilentType(const std::type_info &type) {
    return contains(state().silent, type);
}

void setSettingsProvider(SettingsProvider provider) {
    state().settings = std::move(provider);
}

void setCustomDataProvider(CustomDataProvider provider) {
    state().customData = std::move(provider);
    customDataChanged();
}

void customDataChanged() {
    if (state().installed) refreshSnapshot();
}

void setExpectedExceptionHandler(std::function<void(const QString &)> handler) {
    state().expectedHandler = std::move(handler);
}

// Must be called while an exception is being handled, as in a catch block. Silent types are tested
// before expected ones, so a type in both lists is silent.
Outcome reportCurrentException(const QString &where) {
    const std::type_info *t = abi::__cxa_current_exception_type();
    if (!t) return Outcome::NoException;
    State &s = state();
    if (contains(s.silent, *t)) return Outcome::Silent;
    const QString message = currentMessage();
    // Boxes belong to the GUI thread; another thread's error is reported without one.
    const bool gui = onGuiThread();
    if (contains(s.expected, *t)) {
        // The handler runs on whichever thread caught the error; only the fallback box is limited
        // to the GUI thread.
        if (s.expectedHandler)
            s.expectedHandler(message);
        else if (gui)
            ui::MessageBox::error(message);
        return Outcome::Expected;
    }
    if (!s.installed) {
        if (gui) ui::MessageBox::error(message);
        return Outcome::NoException;
    }
    detail::Frames frames;
    // By the time of the catch the throwing functions have been unwound, so the frames recorded at
    // the throw are preferred and the current stack is the fallback.
    if (!detail::lastThrowFrames(t, frames)) frames = detail::currentFrames();
    QString path;
    bool duplicate = false;
    {
        std::lock_guard<std::recursive_mutex> lock(g_reportMutex);
        // The same error from the same place is reported once.
        const QString key = typeName(*t) + QLatin1Char('\x1c') + message + QLatin1Char('\x1c') +
                            QString::number(quintptr(frames.count > 1 ? frames.addr[1] : nullptr), 16);
        // Repeats count as well, so the same error seen twice already brings the Abort choice in
        // tellUser.
        ++s.reportCount;
        // Type, message and the address in frame 1 must all agree. Messages "row 5" and "row 6"
        // from one place therefore make two reports.
        duplicate = s.reportedKeys.contains(key);
        if (duplicate) {
            path = s.reportOfKey.value(key);
        } else {
            // Entered before writing: if the custom data provider reports this same error during
            // the write, the inner call finds a duplicate, with an empty path, and does not
            // recurse without end.
            s.reportedKeys.insert(key);
            path = writeExceptionReport(*t, message, where, frames, true).path;
            s.reportOfKey.insert(key, path);
        }
    }
    // An error inside the box of another error is reported, but not shown in a second box.
    if (gui && s.depth == 0) {
        // The box opens after the report lock is released, so other threads can go on reporting
        // while it waits for the user.
        ++s.depth;
        tellUser(message, path);
        --s.depth;
    }
    return duplicate ? Outcome::Duplicate : Outcome::Reported;
}

// False means either that the call answered false or that it threw; the caller cannot tell which.
bool guardedCall(const std::function<bool()> &call, const QString &where) {
    try {
        return call();
    } catch (...) {
        reportCurrentException(where);
        return false;
    }
}

// Gives a copy. After a background send it may still show sendFinished false; ask again once
// waitForSends answers true.
ReportResult lastReport() {
    std::lock_guard<std::mutex> lock(g_lastMutex);
    return g_last;
}

// Polls every 10 ms and stops no send. With 0 it only asks: true when none is running, false at
// once otherwise.
bool waitForSends(int msecs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(msecs);
    while (g_runningSenders.load() > 0) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

// Events pass through here on their way to their receivers, so an exception from a handler is
// caught before it unwinds through Qt's event loop. The event then counts as not handled and the
// program goes on.
bool GuardedApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException(describeEvent(receiver, event));
        return false;
    }
}

void setAfterFirstWriteHook(void (*hook)()) {
    detail::setAfterFirstWrite(hook);
}

} // namespace crash
