/*
 * Catches five fatal signals and writes a plain-text report before the process dies.
 * installSignalHandlers prepares what the handler needs while the program is still sound: folder
 * and name in fixed arrays, an alternate stack and a loaded unwinder; setSignalSnapshot keeps the
 * custom text ready. onSignal then builds the file name, has writeFirstReport fill the file,
 * passes its path to the completion callback and ends in dieBy. All of them meet in the file-scope
 * variables, because a handler receives no other context.
 */
#include "SignalHandler.h"
#include "StackTrace.h"
#include <QFile>
#include <atomic>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace crash::detail {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
constexpr size_t kSnapshotSize = 32768;

struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];
bool g_installed = false;
char g_folder[2048];
char g_appName[256];
// The handler reads the copy that g_snapshotIndex names, while setSignalSnapshot fills the other.
char g_snapshot[2][kSnapshotSize];
size_t g_snapshotLen[2];
std::atomic<int> g_snapshotIndex{0};
volatile sig_atomic_t g_inHandler = 0;
std::atomic<bool> g_terminateReported{false};
void (*g_afterFirstWrite)() = nullptr;
void (*g_complete)(const char *, int) = nullptr;
pthread_t g_mainThread;
// Outlives uninstallSignalHandlers, because the installing thread's alternate stack still points
// to it.
void *g_altStack = nullptr;
constexpr size_t kAltStackSize = 1 << 20;

// Output through write(2) only.
struct SafeOut {
    int fd;
    void raw(const char *p, size_t n) {
        // write(2) may take only part of the bytes; an error drops the rest of this piece.
        while (n > 0) {
            const ssize_t w = ::write(fd, p, n);
            if (w <= 0) return;
            p += w;
            n -= size_t(w);
        }
    }
    void s(const char *t) { raw(t, std::strlen(t)); }
    void num(long long v, int width = 0) {
        char buf[32];
        int i = 31;
        buf[i] = 0;
        const bool neg = v < 0;
        // Negating as unsigned keeps the lowest long long from overflowing. num(5, 2) puts '5' in
        // buf[30] and a '0' in front of it to give "05"; a minus sign goes before the padding.
        unsigned long long u =
            neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        do {
            buf[--i] = char('0' + u % 10);
            u /= 10;
        } while (u && i > 1);
        while (31 - i < width && i > 1)
            buf[--i] = '0';
        if (neg) buf[--i] = '-';
        s(buf + i);
    }
    void hex(unsigned long long v) {
        // Room for 16 digits, the 0x prefix and the ending zero. The value 31 gives 'f', then '1',
        // then the prefix: 0x1f.
        char buf[24];
        int i = 23;
        buf[i] = 0;
        do {
            buf[--i] = "0123456789abcdef"[v & 15];
            v >>= 4;
        } while (v && i > 2);
        buf[--i] = 'x';
        buf[--i] = '0';
        s(buf + i);
    }
};

const char *signalName(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV (segmentation fault)";
    case SIGABRT:
        return "SIGABRT (abort)";
    case SIGFPE:
        return "SIGFPE (arithmetic error)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    default:
        return "signal";
    }
}

// Into `out` (at most `cap` bytes with the terminating zero).
void append(char *out, size_t cap, const char *text) {
    // `out` must already be a terminated string. Text that does not fit is cut: "ab" plus "cdef"
    // with cap 5 gives "abcd".
    size_t n = std::strlen(out);
    while (*text && n + 1 < cap)
        out[n++] = *text++;
    out[n] = 0;
}

void writeRegisters(SafeOut &o, void *context) {
#if defined(__x86_64__)
    const auto *uc = static_cast<const ucontext_t *>(context);
    const greg_t *g = uc->uc_mcontext.gregs;
    struct {
        const char *name;
        int index;
    } const regs[] = {{"RIP", REG_RIP}, {"RSP", REG_RSP}, {"RBP", REG_RBP}, {"RAX", REG_RAX},
                      {"RBX", REG_RBX}, {"RCX", REG_RCX}, {"RDX", REG_RDX}, {"RSI", REG_RSI},
                      {"RDI", REG_RDI}, {"R8", REG_R8},   {"R9", REG_R9},   {"R10", REG_R10},
                      {"R11", REG_R11}, {"R12", REG_R12}, {"R13", REG_R13}, {"R14", REG_R14},
                      {"R15", REG_R15}, {"EFL", REG_EFL}};
    for (const auto &r : regs) {
        o.s(r.name);
        o.s(": ");
        o.hex(static_cast<unsigned long long>(g[r.index]));
        o.s("\n");
    }
#elif defined(__aarch64__)
    const auto *uc = static_cast<const ucontext_t *>(context);
    o.s("PC: ");
    o.hex(uc->uc_mcontext.pc);
    o.s("\nSP: ");
    o.hex(uc->uc_mcontext.sp);
    o.s("\n");
    for (int i = 0; i < 31; ++i) {
        o.s("X");
        o.num(i);
        o.s(": ");
        o.hex(uc->uc_mcontext.regs[i]);
        o.s("\n");
    }
#else
    (void)o;
    (void)context;
#endif
}

void writeFirstReport(int fd, int sig, siginfo_t *info, void *context, long long now) {
    SafeOut o{fd};
    char stamp[16];
    utcStamp(now, stamp);
    o.s(g_appName);
    o.s(" crash report\n");
    o.s("Kind: fatal signal\n");
    o.s("Date (UTC): ");
    o.s(stamp);
    o.s("\nSignal: ");
    o.s(signalName(sig));
    o.s(", number ");
    o.num(sig);
    o.s(", code ");
    o.num(info ? info->si_code : 0);
    o.s("\nAddress: ");
    o.hex(info ? reinterpret_cast<unsigned long long>(info->si_addr) : 0);
    o.s("\nProcess: ");
    o.num(::getpid());
    o.s(", thread ");
    o.num(static_cast<long long>(::syscall(SYS_gettid)));
    o.s(pthread_equal(pthread_self(), g_mainThread) ? " (main)\n" : "\n");
    o.s("[Call stack]\n");
    void *frames[kMaxFrames];
    // The facts above are in the file by now, so a second fault during the stack walk does not
    // lose them.
    const int n = backtrace(frames, kMaxFrames);
    // Writes straight to fd, without the malloc that backtrace_symbols needs and whose lock the
    // crashed code may hold.
    backtrace_symbols_fd(frames, n, fd);
    o.s("[Processor]\n");
    writeRegisters(o, context);
    const int i = g_snapshotIndex.load();
    o.raw(g_snapshot[i], g_snapshotLen[i]);
}

// Ends the process by the signal's default action (a handler runs with its signal blocked).
[[noreturn]] void dieBy(int sig) {
    ::signal(sig, SIG_DFL);
    // Until the signal is unblocked, raise() would only leave it pending. _exit is the last
    // resort, with the shell's code for a signal: 139 for signal 11.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

void onSignal(int sig, siginfo_t *info, void *context) {
    // A second crash while reporting the first, or an abort after a reported exception: the report
    // is on disk already.
    if (g_inHandler || g_terminateReported.load()) dieBy(sig);
    g_inHandler = 1;
    const long long now = static_cast<long long>(::time(nullptr));
    // Zeroed, because append() looks for the end of the string. The 64 extra bytes hold the other
    // parts of a name such as App_19700101-000000_42_signal.txt.
    char path[sizeof g_folder + sizeof g_appName + 64] = {};
    char stamp[16];
    utcStamp(now, stamp);
    append(path, sizeof path, g_folder);
    append(path, sizeof path, g_appName);
    append(path, sizeof path, "_");
    append(path, sizeof path, stamp);
    append(path, sizeof path, "_");
    {
        char pid[24];
        int k = 23;
        pid[k] = 0;
        long long p = ::getpid();
        do {
            pid[--k] = char('0' + p % 10);
            p /= 10;
        } while (p && k > 0);
        append(path, sizeof path, pid + k);
    }
    append(path, sizeof path, "_signal.txt");
    // O_EXCL refuses to overwrite an existing report, and 0600 gives access to the owner only.
    // Without a file the completion is skipped as well.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeFirstReport(fd, sig, info, context, now);
        ::fsync(fd);
        ::close(fd);
    }
    if (g_afterFirstWrite) g_afterFirstWrite();
    // The completion may hang (a lock held by the crashed code): the alarm ends the process.
    ::alarm(150);
    if (fd >= 0 && g_complete) g_complete(path, sig);
    dieBy(sig);
}

} // namespace

void utcStamp(long long t, char out[16]) {
    long long days = t / 86400;
    long long secs = t % 86400;
    // Division rounds toward zero, so t = -1 gives day 0 and second -1; this turns it into day -1
    // and second 86399.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01.
    days += 719468;
    // Years run from 1 March, which puts the leap day last, in eras of 400 years or 146097 days.
    // For t = 0: days 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which give d 1, m 1
    // and, after the correction for January and February, y 1970.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = unsigned(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
    const long long parts[] = {y, m, d, secs / 3600, secs % 3600 / 60, secs % 60};
    const int widths[] = {4, 2, 2, 2, 2, 2};
    int pos = 0;
    for (int i = 0; i < 6; ++i) {
        if (i == 3) out[pos++] = '-';
        long long v = parts[i];
        for (int w = widths[i] - 1; w >= 0; --w) {
            out[pos + w] = char('0' + v % 10);
            v /= 10;
        }
        pos += widths[i];
    }
    out[pos] = 0;
}

bool onMainThread() {
    return pthread_equal(pthread_self(), g_mainThread);
}

void setMainThread() {
    g_mainThread = pthread_self();
}

void setSignalSnapshot(const QByteArray &text) {
    // Fills the copy not in use and publishes it last, so a signal in between still finds the old
    // one whole. Text beyond 32768 bytes is cut.
    const int next = 1 - g_snapshotIndex.load();
    const size_t n = std::min(size_t(text.size()), kSnapshotSize);
    std::memcpy(g_snapshot[next], text.constData(), n);
    g_snapshotLen[next] = n;
    g_snapshotIndex.store(next);
}

void setAfterFirstWrite(void (*hook)()) {
    g_afterFirstWrite = hook;
}

void markTerminateReported() {
    g_terminateReported.store(true);
}

void installSignalHandlers(const QString &folder, const QString &applicationName,
                           void (*complete)(const char *, int)) {
    setMainThread();
    g_complete = complete;
    g_inHandler = 0;
    g_terminateReported.store(false);
    QByteArray f = QFile::encodeName(folder);
    if (!f.endsWith('/')) f += '/';
    std::memset(g_folder, 0, sizeof g_folder);
    std::memset(g_appName, 0, sizeof g_appName);
    std::strncpy(g_folder, f.constData(), sizeof g_folder - 1);
    std::strncpy(g_appName, QFile::encodeName(applicationName).constData(), sizeof g_appName - 1);
    // A repeated call refreshes folder, name and flags, but registering again would store onSignal
    // itself as the previous handler.
    if (g_installed) return;
    // backtrace() loads its unwinder on first use; do that now, not inside a handler.
    void *warm[2];
    backtrace(warm, 2);
    if (!g_altStack) g_altStack = ::operator new(kAltStackSize);
    // Lets the handler run when the stack itself is exhausted. sigaltstack counts for the calling
    // thread only, so other threads run the handler on their own stack.
    stack_t ss{};
    ss.ss_sp = g_altStack;
    ss.ss_size = kAltStackSize;
    ::sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_sigaction = onSignal;
    // SA_RESETHAND restores the default action on entry, so a repeat of the same signal ends the
    // process; a different one enters onSignal again and is stopped by g_inHandler.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
        ::sigaction(kSignals[i], &sa, &g_previous[i]);
    g_installed = true;
}

void uninstallSignalHandlers() {
    if (!g_installed) return;
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed = false;
}

} // namespace crash::detail
