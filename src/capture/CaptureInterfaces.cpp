/*
 * Holds the registered capture devices in one static record that shares their ownership and lends
 * out plain pointers, which callers must not delete.
 */
#include "CaptureInterfaces.h"

namespace {
struct Devices {
    std::shared_ptr<IImageCapture> scanner, camera;
    std::shared_ptr<IAudioCapture> recorder;
};
// Created on first use, so registration does not depend on the order of static initialisation.
Devices &devices() {
    static Devices d;
    return d;
}
} // namespace

void RegisterScannerCapture(std::shared_ptr<IImageCapture> scanner) { devices().scanner = std::move(scanner); }
void RegisterCameraCapture(std::shared_ptr<IImageCapture> camera) { devices().camera = std::move(camera); }
void RegisterAudioCapture(std::shared_ptr<IAudioCapture> recorder) { devices().recorder = std::move(recorder); }
IImageCapture *ScannerCapture() { return devices().scanner.get(); }
IImageCapture *CameraCapture() { return devices().camera.get(); }
IAudioCapture *AudioCapture() { return devices().recorder.get(); }
