/*
 * One lookup per platform: GetUserNameW on Windows, elsewhere the password database entry of the
 * effective user id.
 */
#include "LoginName.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#include <vector>
#endif

namespace os {

QString processLoginName() {
#ifdef Q_OS_WIN
    wchar_t name[257];
    DWORD size = 257;
    if (!GetUserNameW(name, &size) || size == 0) return {};
    // The reported size counts the closing null: "smith" comes back as 6, of which 5 are kept.
    return QString::fromWCharArray(name, int(size) - 1);
#else
    long max = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size_t(max > 0 ? max : 16384));
    passwd pw{};
    passwd *result = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &result) != 0 || !result || !result->pw_name)
        return {};
    return QString::fromLocal8Bit(result->pw_name);
#endif
}

} // namespace os
