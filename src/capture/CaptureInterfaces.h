#pragma once
// The capture devices the attachments frame adds from: a scanner, a camera (still images) and an
// audio recorder. Each is a window of its own that the capture windows register at start-up;
// until one is registered the frame's entry for it is greyed.
#include <QString>
#include <memory>

class QImage;
class QWidget;

// Shows the device's window modally; true with the image when the user accepted one.
class IImageCapture {
public:
    virtual ~IImageCapture() = default;
    virtual bool CaptureImage(QWidget *parent, QImage &image) = 0;
};

// Shows the recorder modally; true with the recorded file's path and the recorder's comments.
class IAudioCapture {
public:
    virtual ~IAudioCapture() = default;
    virtual bool RecordAudio(QWidget *parent, QString &filePath, QString &comments) = 0;
};

void RegisterScannerCapture(std::shared_ptr<IImageCapture> scanner);
void RegisterCameraCapture(std::shared_ptr<IImageCapture> camera);
void RegisterAudioCapture(std::shared_ptr<IAudioCapture> recorder);
// Null while none is registered.
IImageCapture *ScannerCapture();
IImageCapture *CameraCapture();
IAudioCapture *AudioCapture();
