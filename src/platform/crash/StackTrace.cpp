/*
 * Records the call stack of throws while recording is on, and turns stacks into readable text.
 * __cxa_throw stands in front of the runtime's function: it notes type and stack in a record of
 * the throwing thread, then hands over to the real one. lastThrowFrames later gives that stack
 * back on the same thread, and symbolize makes numbered, demangled lines of it.
 */
#include "StackTrace.h"
#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

namespace crash::detail {

namespace {

std::atomic<bool> g_recording{false};

struct ThrowRecord {
    const void *type = nullptr;
    Frames frames;
};
// Each recorded throw overwrites its thread's record, so lastThrowFrames must run on the thread
// that threw.
thread_local ThrowRecord t_lastThrow;

} // namespace

Frames currentFrames() {
    Frames f;
    f.count = backtrace(f.addr, kMaxFrames);
    return f;
}

void setThrowRecording(bool on) {
    g_recording.store(on);
}

bool lastThrowFrames(const std::type_info *type, Frames &out) {
    if (!type || !t_lastThrow.type || t_lastThrow.frames.count == 0) return false;
    // A throw of another type since then, for instance inside a catch block, has replaced the
    // record; its stack would mislead.
    if (*static_cast<const std::type_info *>(t_lastThrow.type) != *type) return false;
    out = t_lastThrow.frames;
    return true;
}

QString demangle(const char *mangledName) {
    if (!mangledName || !*mangledName) return {};
    int status = 0;
    char *d = abi::__cxa_demangle(mangledName, nullptr, nullptr, &status);
    if (status != 0 || !d) return QString::fromLatin1(mangledName);
    QString s = QString::fromUtf8(d);
    std::free(d);
    return s;
}

QString demangleLine(const QString &line) {
    // "path(symbol+0x1f) [0x...]": only the symbol part is mangled.
    const int open = int(line.indexOf(QLatin1Char('(')));
    const int plus = int(line.indexOf(QLatin1Char('+'), open + 1));
    const int close = int(line.indexOf(QLatin1Char(')'), open + 1));
    if (open < 0 || close < 0) return line;
    // In "app(_Z3foov+0x1f)" the symbol runs from 4 up to the plus at 11 and becomes foo(). In
    // "app(+0x1f)" there is no symbol and the line stays as it is.
    const int end = (plus > open && plus < close) ? plus : close;
    if (end == open + 1) return line;
    const QByteArray sym = line.mid(open + 1, end - open - 1).toLatin1();
    return line.left(open + 1) + demangle(sym.constData()) + line.mid(end);
}

QStringList symbolize(const Frames &frames) {
    QStringList out;
    if (frames.count <= 0) return out;
    char **names = backtrace_symbols(frames.addr, frames.count);
    for (int i = 0; i < frames.count; ++i) {
        const QString raw = names ? QString::fromLocal8Bit(names[i])
                                  : QStringLiteral("[0x%1]").arg(quintptr(frames.addr[i]), 0, 16);
        out << QStringLiteral("#%1 %2").arg(i, 2).arg(demangleLine(raw));
    }
    // backtrace_symbols returns one block for all strings, so one free suffices, and a null is
    // allowed.
    std::free(names);
    return out;
}

} // namespace crash::detail

// Every throw of the process passes here first, so that the stack of the throw is known when the
// exception is reported somewhere else. GCC's own declaration takes the type as void *.
extern "C" [[noreturn]] void __cxa_throw(void *object, void *type, void (*destructor)(void *)) {
    using Throw = void (*)(void *, void *, void (*)(void *));
    // RTLD_NEXT finds the definition behind this one; calling __cxa_throw by name would come back
    // here.
    static const Throw next = reinterpret_cast<Throw>(dlsym(RTLD_NEXT, "__cxa_throw"));
    if (crash::detail::g_recording.load(std::memory_order_relaxed)) {
        auto &r = crash::detail::t_lastThrow;
        r.type = type;
        r.frames.count = backtrace(r.frames.addr, crash::detail::kMaxFrames);
    }
    if (!next) std::abort();
    next(object, type, destructor);
    __builtin_unreachable();
}
