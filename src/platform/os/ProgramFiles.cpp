/*
 * Asks the system for the host name and for the file that a code address was loaded from; a failed
 * call gives an empty string. modulePath and programPath lean on each other: on Windows the
 * program is looked up through the address of programPath itself, elsewhere a relative module name
 * is replaced by the program's path.
 */
#include "ProgramFiles.h"
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <climits>
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace os {

namespace {
std::function<QString()> &nameProvider() {
    static std::function<QString()> p;
    return p;
}

QString systemComputerName() {
#ifdef Q_OS_WIN
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &size)) return {};
    return QString::fromWCharArray(name, int(size));
#else
    char name[HOST_NAME_MAX + 1] = {};
    // One byte less than the array is offered, so the zeroed last byte still ends a name that
    // fills it.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    const QString full = QString::fromLocal8Bit(name);
    return full.section(QLatin1Char('.'), 0, 0);
#endif
}
} // namespace

QString computerName() {
    if (nameProvider()) return nameProvider()();
    return systemComputerName();
}

void setComputerNameProvider(std::function<QString()> provider) {
    nameProvider() = std::move(provider);
}

QString modulePath(const void *address) {
#ifdef Q_OS_WIN
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return {};
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    // A result of MAX_PATH means that the name was cut, and a partial path is not returned.
    if (n == 0 || n >= MAX_PATH) return {};
    return QString::fromWCharArray(path, int(n));
#else
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname) return {};
    const QString name = QString::fromLocal8Bit(info.dli_fname);
    // The main program is reported by the name it was started with, which may be relative.
    if (!QFileInfo(name).isAbsolute()) return programPath();
    return name;
#endif
}

QString programPath() {
#ifdef Q_OS_WIN
    return modulePath(reinterpret_cast<const void *>(&programPath));
#else
    char path[PATH_MAX + 1] = {};
    const ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    if (n <= 0) return {};
    // readlink writes no closing null, so the length goes along.
    return QString::fromLocal8Bit(path, int(n));
#endif
}

} // namespace os
