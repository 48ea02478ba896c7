#pragma once
// The facts a crash report tells about the program and the workstation.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace crash::detail {

// Facts that do not change while the program runs (taken once, at installation): application,
// computer, user, operating system, processor.
QStringList staticFacts();
// Facts of the moment: memory, disk, up-time, display, network, active window and control.
QStringList momentFacts(bool onGuiThread);
// The modules (shared libraries) and this user's processes.
QStringList moduleLines();
QStringList processLines();
// A PNG of the active window (else the topmost visible window); empty when there is none.
QByteArray screenshotPng();

QString computerName();
QString loginName();

} // namespace crash::detail
