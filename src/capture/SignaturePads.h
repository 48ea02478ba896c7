#pragma once
// The pad behind a signature box. Boxes on one serial port share its pad; every other box gets an
// on-screen pad of its own, so that signing works at every workstation.
#include "platform/capture/SignaturePad.h"
#include <functional>
#include <memory>

using TSignaturePadFactory = std::function<std::shared_ptr<capture::SignaturePad>(int comPort)>;

// The pad of a box configured on `comPort`: the serial pad there when the port is configured (a
// number above 0) and the pad answers; otherwise the on-screen pad, unless the site switched it
// off (JailReports/OnScreenSignatures), in which case a pad that is not connected.
std::shared_ptr<capture::SignaturePad> OpenSignaturePad(int comPort);
// Puts another way of opening pads in place (tests, tools); null restores the program's own.
// Answers the one that was in place.
TSignaturePadFactory SetSignaturePadFactory(TSignaturePadFactory factory);
