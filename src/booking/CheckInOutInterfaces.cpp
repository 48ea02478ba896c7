/*
 * Keeps one process-wide check-in/out link, which start-up replaces by move and callers read by
 * reference.
 */
#include "CheckInOutInterfaces.h"

namespace {
TCheckInOutLink &registeredCheckInOut() {
    static TCheckInOutLink link;
    return link;
}
} // namespace

void SetCheckInOutLink(TCheckInOutLink link) {
    registeredCheckInOut() = std::move(link);
}

const TCheckInOutLink &CheckInOutLink() {
    return registeredCheckInOut();
}
