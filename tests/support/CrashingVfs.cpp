/*
 * Wraps SQLite's default file system so that a forked copy of the process can be ended just before
 * a chosen file change. The file methods forward to the real file stored behind the wrapper's own,
 * and writes, truncations and deletions pass through one shared counter first. The copy reports
 * through a pipe, and the parent judges the run by that text together with the exit code. The
 * counter is armed only in the copy, so the parent's own connections run on undisturbed. A
 * snapshot of the data files puts the site back between runs.
 */
#include "CrashingVfs.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvxtest {

namespace {

// Differs from the 0 and 1 with which the copy ends after its action returned or threw.
constexpr int kCrashExitCode = 77;
sqlite3_vfs *realVfs = nullptr;
sqlite3_vfs crashingVfs;
int armedAt = -1; // -1: not armed
int changes = 0;
int reportFd = -1; // where the forked run tells how it ended

// The wrapper's file: SQLite allocates szOsFile bytes, ours first and the real file's after them.
struct CrashFile {
    // Must stay the first member: SQLite hands back a pointer to it, which is cast to CrashFile.
    sqlite3_file base;
    const char *name; // SQLite keeps it valid until the file is closed
    bool counted;
};

// Adding 1 steps over one whole CrashFile; szOsFile in installCrashingVfs() reserves room for this
// layout.
sqlite3_file *realOf(sqlite3_file *f) {
    return reinterpret_cast<sqlite3_file *>(reinterpret_cast<CrashFile *>(f) + 1);
}

bool countedName(const char *path) {
    if (!path) return false; // a temporary file of SQLite's own
    const char *slash = std::strrchr(path, '/');
    // Compares only the first nine characters, ignoring case, so "tempdb.db-journal" is left out
    // as well.
    return strncasecmp(slash ? slash + 1 : path, "tempdb.db", 9) != 0;
}

// Callers run this before they forward the change, so the k-th one never reaches the file. _exit()
// runs no destructors or exit handlers, which leaves SQLite no chance to roll back or tidy up.
void changing(bool counted, const char *name) {
    if (!counted || armedAt < 0) return;
    // Armed with 3, the first and second change return here and the third ends the process.
    if (++changes < armedAt) return;
    char line[600];
    const int n = std::snprintf(line, sizeof line, "CRASH %s", name ? name : "?");
    // snprintf() returns the length the full text would have had, so a longer name is cut to the
    // 599 characters that the buffer holds.
    if (n > 0) (void)!::write(reportFd, line, size_t(n) < sizeof line ? size_t(n) : sizeof line - 1);
    ::_exit(kCrashExitCode);
}

int xClose(sqlite3_file *f) {
    sqlite3_file *r = realOf(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int xRead(sqlite3_file *f, void *buf, int amount, sqlite3_int64 offset) {
    return realOf(f)->pMethods->xRead(realOf(f), buf, amount, offset);
}
int xWrite(sqlite3_file *f, const void *buf, int amount, sqlite3_int64 offset) {
    const CrashFile *c = reinterpret_cast<CrashFile *>(f);
    changing(c->counted, c->name);
    return realOf(f)->pMethods->xWrite(realOf(f), buf, amount, offset);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 size) {
    const CrashFile *c = reinterpret_cast<CrashFile *>(f);
    changing(c->counted, c->name);
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
// A killed process loses nothing that it handed to the kernel: the syncs, which are there for
// power cuts, are skipped (they would only slow the many runs down).
int xSync(sqlite3_file *, int) {
    return SQLITE_OK;
}
int xFileSize(sqlite3_file *f, sqlite3_int64 *size) {
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int xLock(sqlite3_file *f, int level) {
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int xUnlock(sqlite3_file *f, int level) {
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int xCheckReservedLock(sqlite3_file *f, int *out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int xFileControl(sqlite3_file *f, int op, void *arg) {
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int xSectorSize(sqlite3_file *f) {
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int xDeviceCharacteristics(sqlite3_file *f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
// Shared-memory calls are forwarded without counting.
int xShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out) {
    return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
}
int xShmLock(sqlite3_file *f, int offset, int n, int flags) {
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file *f) {
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int xShmUnmap(sqlite3_file *f, int deleteFlag) {
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
int xFetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out) {
    return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int xUnfetch(sqlite3_file *f, sqlite3_int64 offset, void *p) {
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, p);
}

// One table per version of the real files' methods: SQLite calls no method its version lacks.
constexpr sqlite3_io_methods methodsOfVersion(int version) {
    // The values are positional and must keep the order of the fields in sqlite3_io_methods.
    return {version,  xClose,      xRead,       xWrite,      xTruncate,  xSync,
            xFileSize, xLock,      xUnlock,     xCheckReservedLock,     xFileControl,
            xSectorSize, xDeviceCharacteristics, xShmMap,     xShmLock,   xShmBarrier,
            xShmUnmap, xFetch,     xUnfetch};
}
constexpr sqlite3_io_methods kMethods[] = {methodsOfVersion(1), methodsOfVersion(2), methodsOfVersion(3)};

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags) {
    auto *c = reinterpret_cast<CrashFile *>(f);
    // SQLite calls xClose after an open, even a failed one, exactly when the methods are set. They
    // therefore stay null unless the real file received its own.
    c->base.pMethods = nullptr;
    c->name = name;
    c->counted = countedName(name);
    sqlite3_file *r = realOf(f);
    const int rc = realVfs->xOpen(realVfs, name, r, flags, outFlags);
    if (r->pMethods) {
        const int v = r->pMethods->iVersion;
        // Versions are held within 1 to 3 and then index the table: 2 picks kMethods[1], 4 picks
        // kMethods[2]. Claiming more than the real file has would forward calls to methods it
        // lacks.
        c->base.pMethods = &kMethods[(v < 1 ? 1 : v > 3 ? 3 : v) - 1];
    }
    return rc;
}
int xDelete(sqlite3_vfs *, const char *name, int syncDir) {
    // With a rollback journal in delete mode, removing the journal is what commits, so this count
    // also covers a death just before the commit.
    changing(countedName(name), name);
    (void)syncDir;
    // Passing 0 skips the directory sync, in line with xSync.
    return realVfs->xDelete(realVfs, name, 0);
}
int xAccess(sqlite3_vfs *, const char *name, int flags, int *out) {
    return realVfs->xAccess(realVfs, name, flags, out);
}
int xFullPathname(sqlite3_vfs *, const char *name, int size, char *out) {
    return realVfs->xFullPathname(realVfs, name, size, out);
}

} // namespace

void installCrashingVfs() {
    // A second call would find this wrapper as the default and make it forward to itself.
    if (realVfs) return;
    realVfs = sqlite3_vfs_find(nullptr);
    // Everything but opening, deleting and naming files is the real file system's own.
    crashingVfs = *realVfs;
    crashingVfs.szOsFile = int(sizeof(CrashFile)) + realVfs->szOsFile;
    crashingVfs.zName = "tvxcrash";
    crashingVfs.pNext = nullptr;
    crashingVfs.xOpen = xOpen;
    crashingVfs.xDelete = xDelete;
    crashingVfs.xAccess = xAccess;
    crashingVfs.xFullPathname = xFullPathname;
    // The 1 makes it the default for connections opened from here on without naming a file system.
    sqlite3_vfs_register(&crashingVfs, 1);
}

CrashRun runUntilChange(int k, const std::function<void()> &action) {
    // Text still buffered would be copied into the fork and could be printed twice.
    std::cout << std::flush;
    std::fflush(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        reportFd = fds[1];
        changes = 0;
        armedAt = k;
        int code = 0;
        // An exception must not leave this block, or the copy would carry on with the test beside
        // its parent.
        try {
            action();
        } catch (...) {
            code = 1;
        }
        // Also sent after an exception, but then the exit code is 1 and the parent does not take
        // the run as completed.
        const QByteArray done = "COMPLETED " + QByteArray::number(changes);
        (void)!::write(reportFd, done.constData(), size_t(done.size()));
        ::_exit(code); // nothing of the test's own state is torn down twice
    }
    ::close(fds[1]);
    CrashRun run;
    if (pid < 0) {
        ::close(fds[0]);
        return run;
    }
    // The copy's report, until it ends; one that hangs is killed after a minute.
    QByteArray report;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // Ends when read() returns 0, which needs every write end closed: the parent's was closed
    // above, the copy's closes as it dies. The deadline is looked at only when 100 ms pass without
    // data.
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char buf[512];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            report.append(buf, n);
        } else if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            break;
        }
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Death by a signal, including the kill after the deadline, gives -1, so the run counts as
    // neither crashed nor completed.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.crashed = code == kCrashExitCode && report.startsWith("CRASH ");
    // Cuts off "CRASH ", six characters; the value means something only when crashed is set.
    // "COMPLETED 12" loses ten below and gives 12.
    run.where = QString::fromUtf8(report.mid(6));
    run.completed = code == 0 && report.startsWith("COMPLETED ");
    if (run.completed) run.changes = report.mid(10).toInt();
    return run;
}

// Take the snapshot while no transaction is open: journals are not saved with it. A file that
// cannot be read is left out, and restore() then leaves it alone.
SiteFiles::SiteFiles(const QString &dataDir) : m_dir(dataDir) {
    for (const QFileInfo &fi : QDir(dataDir).entryInfoList({QStringLiteral("*.db")}, QDir::Files)) {
        if (!countedName(fi.fileName().toUtf8().constData())) continue;
        QFile f(fi.absoluteFilePath());
        if (f.open(QIODevice::ReadOnly)) m_files.insert(fi.absoluteFilePath(), f.readAll());
    }
}

void SiteFiles::restore() const {
    // Journals go first, since one left beside a restored file could be rolled back into it at the
    // next access.
    for (const QFileInfo &fi : QDir(m_dir).entryInfoList({QStringLiteral("*.db-journal"), QStringLiteral("*.db-mj*")}, QDir::Files))
        QFile::remove(fi.absoluteFilePath());
    for (auto it = m_files.begin(); it != m_files.end(); ++it) {
        QFile f(it.key());
        // A file that still has its old content is not written at all.
        if (!f.open(QIODevice::ReadWrite) || f.readAll() == it.value()) continue;
        f.resize(0);
        f.seek(0);
        f.write(it.value());
    }
    // The lock store is not in the snapshot, so its rows are deleted through SQLite. Without the
    // create flag, a missing file is not made.
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2((m_dir + QStringLiteral("/tempdb.db")).toUtf8().constData(), &h, SQLITE_OPEN_READWRITE,
                        nullptr) == SQLITE_OK)
        sqlite3_exec(h, "DELETE FROM KvxRecordLocks", nullptr, nullptr, nullptr);
    // Also needed after a failed open, which usually still yields a handle; closing null does
    // nothing.
    sqlite3_close(h);
}

} // namespace tvxtest
