#pragma once
// Where test helpers (scripted responder, modal driver) report a broken expectation. The test
// program installs a handler that fails the running test; without one a failure ends the process,
// so that a broken expectation can never pass unnoticed.
#include <QString>
#include <functional>

namespace ui {

using FailureHandler = std::function<void(const QString &message)>;

void setTestFailureHandler(FailureHandler handler);
void reportTestFailure(const QString &message);

} // namespace ui
