// The version resource of the program (and of the tools that show its windows): read by the
// splash, the sign-in's module version and the about box.
#include "platform/os/VersionResource.h"

#ifndef TVX_VERSION
#define TVX_VERSION "0.0.0"
#endif

TVX_VERSION_RESOURCE("Tarvex", "Jail Booking and Inmate Management", TVX_VERSION);
