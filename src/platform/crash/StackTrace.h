#pragma once
// Call stacks for crash reports: taken with the C library's backtrace() and turned into
// demangled lines. The stack of the last throw on each thread is kept, so that a report made
// where the exception was caught still shows where it was thrown.
#include <QString>
#include <QStringList>
#include <typeinfo>

namespace crash::detail {

constexpr int kMaxFrames = 64;

struct Frames {
    void *addr[kMaxFrames];
    int count = 0;
};

// The current thread's stack (without this function's frame).
Frames currentFrames();
// The stack recorded when the exception of that exact type was last thrown on this thread.
bool lastThrowFrames(const std::type_info *type, Frames &out);
void setThrowRecording(bool on);

// Lines "module(function+offset) [address]" with the function names demangled.
QStringList symbolize(const Frames &frames);
QString demangleLine(const QString &line);
QString demangle(const char *mangledName);

} // namespace crash::detail
