#pragma once
// The capture windows behind the attachments frame's scanner, recorder and camera entries,
// registered at start-up.
#include "frmSoundRcr.h"

// `audioInput` stands for the system's microphone when given (tools, tests).
void RegisterCaptureDevices(TfrmSoundRcr::AudioInputFactory audioInput = {});
