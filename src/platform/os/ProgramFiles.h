#pragma once
// Names the operating system gives this process: the computer's network name and the files of
// the loaded modules (the program itself or a shared library).
#include <QString>
#include <functional>

namespace os {

// The computer's network name (the host name up to its first dot); empty when the system refuses.
QString computerName();
// Tests stand in a refusing or differently named system (nullptr: the real one).
void setComputerNameProvider(std::function<QString()> provider);

// The full file name of the loaded module (program or shared library) that holds `address`;
// empty when the system cannot tell.
QString modulePath(const void *address);
// The full file name of the running program; empty when the system cannot tell.
QString programPath();

} // namespace os
