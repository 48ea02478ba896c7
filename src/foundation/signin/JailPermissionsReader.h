#pragma once
// Sealed-record rights of the signed-in user: only full access ("FA") counts.
class JailPermissionsReader {
public:
    // False when the sign-in module is missing or nobody is signed in.
    static bool HasViewSealedFullAccess();
    static bool HasSetSealedFullAccess();
};
