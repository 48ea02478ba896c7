// Program entry: the units' set-up, the application object, then the start-up order.
#include "Startup.h"
#include "foundation/config/KvxCustomErrorInfo.h"
#include "foundation/forms/KvxHtmlHelp.h"
#include "platform/crash/CrashReporter.h"

#ifndef TVX_VERSION
// Used only when the build defines no TVX_VERSION of its own.
#define TVX_VERSION "0.0.0"
#endif

// Error reporting is set up first and finalized last, so it spans the HTML help and the whole
// program run.
int main(int argc, char **argv) {
    crash::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvex Module"));
    QApplication::setApplicationVersion(QStringLiteral(TVX_VERSION));
    InitializeErrorReporting();
    InitializeHtmlHelp();
    // mid(1) drops the program name, as RunProgram expects.
    const int code = RunProgram(QCoreApplication::arguments().mid(1));
    FinalizeHtmlHelp();
    FinalizeErrorReporting();
    return code;
}
