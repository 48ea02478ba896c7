/*
 * Holds the request to end in a flag that stays set until reset; meanwhile runMessageLoop()
 * returns 0 without entering exec().
 */
#include "Application.h"
#include <QCoreApplication>

namespace ui {

namespace {
bool g_terminated = false;
}

void terminateApplication() {
    g_terminated = true;
    QCoreApplication::quit();
}

bool applicationTerminated() {
    return g_terminated;
}

void resetApplicationTerminated() {
    g_terminated = false;
}

int runMessageLoop() {
    if (g_terminated) return 0;
    return QCoreApplication::exec();
}

} // namespace ui
