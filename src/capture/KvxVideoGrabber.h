#pragma once
// The video kit behind the camera window: live video from a local capture device (Qt Multimedia)
// or from a network camera (JPEG pictures or a motion-JPEG stream over HTTP), rotated, with an
// overlay drawn on each frame, and the last frame kept. Frames may also be given by the caller
// (tests, tools). Everything runs on the main thread.
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QAuthenticator;
class QCamera;
class QMediaCaptureSession;
class QNetworkAccessManager;
class QNetworkReply;
class QPainter;
class QVideoFrame;
class QVideoSink;

class TKvxVideoGrabber : public QObject {
    Q_OBJECT
public:
    enum Source { vsCaptureDevice, vsIPCamera, vsFrames };
    explicit TKvxVideoGrabber(QObject *parent = nullptr);
    ~TKvxVideoGrabber() override;

    Source VideoSource = vsCaptureDevice;

    // Local capture devices, by their descriptions.
    QStringList VideoDevices() const;
    int VideoDeviceIndex(const QString &name) const; // -1 unknown
    bool VideoDeviceConnected(int index) const;
    int VideoDevice = -1;
    void SetVideoDevice(int index); // fills the lists below for that device
    // A capture device has no separate inputs here; sizes and subtypes are its formats.
    QStringList VideoInputs, VideoSizes, VideoSubtypes;
    int VideoInput = -1, VideoSize = -1, VideoSubtype = -1;
    static int IndexOf(const QStringList &list, const QString &name); // -1 unknown

    // Network camera: its address, the credentials answered when it asks, and how long the start
    // waits for its first picture (synchronous opening).
    QString IPCameraURL;
    QString IPCameraUserName, IPCameraPassword; // never logged or shown
    int ConnectionTimeOut = 2000;               // milliseconds
    bool SynchronousOpening = true;

    // 0, 90, 180 or 270 degrees.
    int VideoRotation = 90;

    void StartPreview();
    void StopPreview();
    void PausePreview();
    void ResumePreview();
    // 0 when not running.
    int CurrentState() const;
    bool Paused() const { return FPaused; }
    int VideoWidth() const;  // of the rotated picture
    int VideoHeight() const;
    QImage GetLastFrameAsBitmap() const { return FLastFrame; }
    // Why the last start failed, for the officer (never with the camera's credentials).
    QString LastError() const { return FLastError; }

    // The sink local devices draw into; the caller may give frames through it too (vsFrames).
    QVideoSink *VideoSink() const { return FSink; }
    void GiveFrame(const QImage &image);

    // Drawn on each rotated frame before it is shown (the frontal guides).
    std::function<void(QPainter &, const QSize &)> OnFrameOverlay;

signals:
    void FrameReady(const QImage &shown); // the rotated frame with its overlay
    void DevicesChanged();

private:
    void onFrame(const QVideoFrame &frame);
    void acceptImage(const QImage &image);
    void startStream();
    void readStream();
    void streamFinished();

    QVideoSink *FSink = nullptr;
    QCamera *FCamera = nullptr;
    QMediaCaptureSession *FSession = nullptr;
    QNetworkAccessManager *FNet = nullptr;
    QNetworkReply *FReply = nullptr;
    QByteArray FStreamBuffer, FBoundary;
    QImage FLastFrame;
    QString FLastError;
    QUrl FCameraUrl;
    bool FStarted = false, FPaused = false, FStreamOk = false, FReplyHadPicture = false;
    int FAuthTries = 0;
};
