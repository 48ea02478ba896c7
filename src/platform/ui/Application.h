#pragma once
// Telling the application to end: a request made before the message loop runs is kept, so the
// loop, once entered, ends at once (a bare QCoreApplication::quit() would be lost then).
namespace ui {

void terminateApplication();
bool applicationTerminated();
// Forgets a request (a new start in the same process, as tests make).
void resetApplicationTerminated();
// Runs the message loop unless the application was told to end already; its exit code.
int runMessageLoop();

} // namespace ui
