/*
 * Answers whether the signed-in user holds "FA" on one TARVEX section of JAIL; both public checks
 * go through hasFullAccess, which asks the sign-in module anew on each call and keeps nothing.
 */
#include "foundation/signin/JailPermissionsReader.h"
#include "foundation/signin/dtmAccess.h"

namespace {
bool hasFullAccess(const char *section) {
    if (!dtmAccess) return false;
    const QString user = dtmAccess->UserName();
    if (user.trimmed().isEmpty()) return false;
    return dtmAccess->GetAccessLevel(user, QStringLiteral("JAIL"), QStringLiteral("TARVEX"),
                                     QLatin1String(section)) == QLatin1String("FA");
}
} // namespace

bool JailPermissionsReader::HasViewSealedFullAccess() {
    return hasFullAccess("VIEW_SEALED");
}

bool JailPermissionsReader::HasSetSealedFullAccess() {
    return hasFullAccess("SEAL");
}
