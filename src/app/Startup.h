#pragma once
// The start-up order: every process-wide module is created into its global behind a splash step,
// then the main window, whose creation signs the user in. Abandoned start-up frees everything in
// the reverse order (dtmAccess last, which signs the user out).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

namespace db {
class Connection;
}

class QObject;
class QWidget;
class TfrmSplash;

// One entry of the start-up order: the splash caption and the module created into its global.
struct TStartupStep {
    QString Caption; // empty: created right after the entry before it, without a splash step
    QString Global;  // the global's name
    // Creates the module into its global (owner: the application). Empty: the module of this slot
    // is not part of the program yet; the step is still shown.
    std::function<void(QObject *owner)> Create;
    // Frees the module and clears its global; nothing happens when the global is empty.
    std::function<void()> Free;
};

template <class T> TStartupStep StartupModule(const char *caption, const char *global, T *&ref) {
    TStartupStep s;
    s.Caption = QString::fromLatin1(caption);
    s.Global = QString::fromLatin1(global);
    s.Create = [&ref](QObject *owner) { ref = new T(owner); };
    s.Free = [&ref] { delete std::exchange(ref, nullptr); };
    return s;
}

// A slot whose module is not in the program yet: the caption is kept, nothing is created.
TStartupStep StartupSlot(const char *caption, const char *global);

// Steps 1 to 19 of the start-up order (with the modules created without a step of their own).
QList<TStartupStep> StartupModules();
// The steps shown against this maximum: twenty steps leave the bar at 90.
constexpr int kStartupMaxSteps = 22;
inline const char *const kMainWindowCaption = "Main Menu";

// The main window's creation (step 20), which frees the splash and signs the user in. It answers
// the window, or nullptr when start-up was abandoned (then it sets the user-abort flag, or tells
// the application to terminate). The default is the program's main window, TfrmTvxMainMenu, made
// with the program's arguments; tests register their own (nullptr restores the default).
using TMainWindowFactory = std::function<QWidget *()>;
void RegisterMainWindow(TMainWindowFactory factory);
// The arguments the program was started with, without the program name: a login name first
// fills in the sign-in dialog.
void SetProgramArguments(const QStringList &arguments);
// The default of step 20: the main window with the program's arguments.
QWidget *CreateProgramMainWindow();
// The application's main window while it lives.
QWidget *MainWindow();

// Start-up abandoned (sign-in cancelled or refused, run right missing, facility choice cancelled).
bool StartupUserAbort();
void SetStartupUserAbort(bool value);

// The program entry after the application object exists: splash, modules, main window.
class TProgramStartup {
public:
    explicit TProgramStartup(QList<TStartupStep> steps = StartupModules());
    ~TProgramStartup();
    TProgramStartup(const TProgramStartup &) = delete;
    TProgramStartup &operator=(const TProgramStartup &) = delete;

    enum class Outcome {
        Ready,     // the main window stands: run the message loop
        UserAbort, // abandoned; the abort teardown has run
        Failed,    // an exception ended start-up; reported, and everything created is freed
    };
    // The data layer's definitions (LoadDataDefinitions), then splash, steps 1 to 20, the
    // user-abort check; tears down when start-up does not go on.
    Outcome Start();
    // Start-up abandoned: logs the booking module's CIC service out, then frees everything.
    void AbortTeardown();
    // Frees the main window, the splash and every module, last created first.
    void FreeAll();

    const QList<TStartupStep> &Steps() const { return m_steps; }

private:
    void createModules();
    QList<TStartupStep> m_steps;
    std::unique_ptr<db::Connection> m_programList; // the site's program list, open while the program runs
};

// Steps 2 to 8 of the program entry and the normal end; the program's exit code. `arguments`
// are the program's, without its name.
int RunProgram(const QStringList &arguments = {});
