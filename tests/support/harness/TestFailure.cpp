/*
 * Holds one process-wide handler in a function-local static, created at first use; without a
 * handler, a failure ends the process through qFatal().
 */
#include "TestFailure.h"
#include <QtGlobal>

namespace ui {

namespace {
FailureHandler &handlerSlot() {
    static FailureHandler h;
    return h;
}
} // namespace

void setTestFailureHandler(FailureHandler handler) {
    handlerSlot() = std::move(handler);
}

void reportTestFailure(const QString &message) {
    if (handlerSlot()) {
        handlerSlot()(message);
        return;
    }
    qFatal("%s", qPrintable(message));
}

} // namespace ui
