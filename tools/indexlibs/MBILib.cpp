// Entry points of the business index library, with the plain C calling convention its callers bind
// by name.
#include "IndexLookup.h"

#define INDEXLIB_EXPORT extern "C" __attribute__((visibility("default")))

INDEXLIB_EXPORT void SetAppHandle(std::uintptr_t handle) {
    indexlib::setOwnerHandle(handle);
}

// businessNo empty: search; a KORVBID: open that business. Only businesses of the type whose
// UniqueKey is businessType are listed and added. The chosen KORVBID goes into result (25 bytes).
INDEXLIB_EXPORT void MasterBusinessIndex_LinkedByType(const char *businessNo, const char *userName,
                                                      const char *caller, const char *businessType,
                                                      char *result) {
    indexlib::LookupRequest r;
    r.business = true;
    r.key = indexlib::fromCaller(businessNo);
    r.userName = indexlib::fromCaller(userName);
    r.caller = indexlib::fromCaller(caller);
    r.businessType = indexlib::fromCaller(businessType);
    indexlib::writeAnswer(indexlib::runLookup(r), result);
}
