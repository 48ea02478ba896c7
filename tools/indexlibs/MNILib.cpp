// Entry points of the person index library, with the plain C calling convention its callers bind
// by name.
#include "IndexLookup.h"

#define INDEXLIB_EXPORT extern "C" __attribute__((visibility("default")))

INDEXLIB_EXPORT void SetAppHandle(std::uintptr_t handle) {
    indexlib::setOwnerHandle(handle);
}

// personNo empty: search; a KORVID: open that person. The chosen KORVID goes into result (25 bytes).
INDEXLIB_EXPORT void MasterNameIndex_Linked(const char *personNo, const char *userName, const char *caller,
                                            char *result) {
    indexlib::LookupRequest r;
    r.key = indexlib::fromCaller(personNo);
    r.userName = indexlib::fromCaller(userName);
    r.caller = indexlib::fromCaller(caller);
    indexlib::writeAnswer(indexlib::runLookup(r), result);
}
