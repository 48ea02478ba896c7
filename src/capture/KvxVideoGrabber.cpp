/*
 * Turns pictures from a local camera, a network camera or GiveFrame into one preview. Whatever the
 * source, they meet in acceptImage, which rotates them, keeps a copy without guides and emits
 * FrameReady. StartPreview stops what was running and opens the source in VideoSource; for a local
 * camera, SetVideoDevice should have filled the format lists before. Network replies are cut into
 * pictures by readStream, and streamFinished asks for the next one. Failures to open or read a
 * source are left as text in FLastError.
 */
#include "KvxVideoGrabber.h"
#include <QAuthenticator>
#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QTimer>
#include <QTransform>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

namespace {
QString grabberSizeText(const QSize &s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }
QList<QCameraDevice> grabberCameras() { return QMediaDevices::videoInputs(); }
} // namespace

TKvxVideoGrabber::TKvxVideoGrabber(QObject *parent) : QObject(parent) {
    // One sink serves every preview, while the camera and session are made anew each time; its
    // connection to onFrame is therefore made only once.
    FSink = new QVideoSink(this);
    connect(FSink, &QVideoSink::videoFrameChanged, this, &TKvxVideoGrabber::onFrame);
    auto *devices = new QMediaDevices(this);
    connect(devices, &QMediaDevices::videoInputsChanged, this, &TKvxVideoGrabber::DevicesChanged);
}

// Stops first, so that a running request cannot call back into a half-destroyed object.
TKvxVideoGrabber::~TKvxVideoGrabber() { StopPreview(); }

QStringList TKvxVideoGrabber::VideoDevices() const {
    QStringList names;
    for (const QCameraDevice &d : grabberCameras()) names << d.description();
    return names;
}

int TKvxVideoGrabber::VideoDeviceIndex(const QString &name) const { return IndexOf(VideoDevices(), name); }

bool TKvxVideoGrabber::VideoDeviceConnected(int index) const { return index >= 0 && index < grabberCameras().size(); }

// An empty name means no choice and gives -1. Of several devices with the same description the
// first is found.
int TKvxVideoGrabber::IndexOf(const QStringList &list, const QString &name) {
    return name.isEmpty() ? -1 : int(list.indexOf(name));
}

// Lists each size and pixel format once. Formats of 640x480 in A, 640x480 in B and 1280x720 in A
// give two sizes and two subtypes, so a chosen pair, here 1280x720 in B, need not exist. An index
// out of range leaves the lists empty and the selections at -1.
void TKvxVideoGrabber::SetVideoDevice(int index) {
    VideoDevice = index;
    VideoInputs.clear();
    VideoSizes.clear();
    VideoSubtypes.clear();
    const QList<QCameraDevice> all = grabberCameras();
    if (index >= 0 && index < all.size()) {
        VideoInputs << all[index].description();
        for (const QCameraFormat &f : all[index].videoFormats()) {
            const QString size = grabberSizeText(f.resolution());
            if (!VideoSizes.contains(size)) VideoSizes << size;
            const QString subtype = QVideoFrameFormat::pixelFormatToString(f.pixelFormat());
            if (!VideoSubtypes.contains(subtype)) VideoSubtypes << subtype;
        }
    }
    VideoInput = VideoInputs.isEmpty() ? -1 : 0;
    VideoSize = VideoSizes.isEmpty() ? -1 : 0;
    VideoSubtype = VideoSubtypes.isEmpty() ? -1 : 0;
}

void TKvxVideoGrabber::StartPreview() {
    StopPreview();
    FLastError.clear();
    // Cleared so that CurrentState cannot count a picture from an earlier preview as a sign that
    // the new one runs.
    FLastFrame = QImage();
    FStarted = true;
    FPaused = false;
    if (VideoSource == vsCaptureDevice) {
        const QList<QCameraDevice> all = grabberCameras();
        // Checked against a fresh list, since the device may have been unplugged after it was
        // chosen.
        if (VideoDevice < 0 || VideoDevice >= all.size()) {
            FLastError = QStringLiteral("No video capture device is connected to this computer.");
            return;
        }
        FCamera = new QCamera(all[VideoDevice], this);
        // A selection of -1 reads as empty text: an empty subtype accepts any pixel format, while
        // an empty size matches none and leaves the camera its own default.
        const QString size = VideoSizes.value(VideoSize), subtype = VideoSubtypes.value(VideoSubtype);
        for (const QCameraFormat &f : all[VideoDevice].videoFormats())
            if (grabberSizeText(f.resolution()) == size &&
                (subtype.isEmpty() || QVideoFrameFormat::pixelFormatToString(f.pixelFormat()) == subtype)) {
                // The first match wins, so among formats that differ only in frame rate the
                // device's own order decides.
                FCamera->setCameraFormat(f);
                break;
            }
        FSession = new QMediaCaptureSession(this);
        FSession->setCamera(FCamera);
        FSession->setVideoSink(FSink);
        connect(FCamera, &QCamera::errorOccurred, this,
                [this](QCamera::Error, const QString &text) { FLastError = text; });
        FCamera->start();
    } else if (VideoSource == vsIPCamera) {
        startStream();
        if (SynchronousOpening) {
            // Waits for whichever comes first: a picture, the end of the reply or the timeout.
            // Other events are handled meanwhile, so the caller's slots can run before
            // StartPreview returns.
            QEventLoop wait;
            QTimer::singleShot(ConnectionTimeOut, &wait, &QEventLoop::quit);
            connect(this, &TKvxVideoGrabber::FrameReady, &wait, &QEventLoop::quit);
            if (FReply) connect(FReply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
            // With a rejected address there is no reply, and waiting would only use up the
            // timeout.
            if (FLastFrame.isNull() && FReply) wait.exec();
        }
    }
}

void TKvxVideoGrabber::StopPreview() {
    FStarted = false;
    FPaused = false;
    if (FReply) {
        // Aborting makes the reply emit finished; without the disconnect, streamFinished would
        // take a deliberate stop for a failure. Deletion is deferred because this may run inside
        // one of the reply's own signals.
        disconnect(FReply, nullptr, this, nullptr);
        FReply->abort();
        FReply->deleteLater();
        FReply = nullptr;
    }
    FStreamOk = false;
    FStreamBuffer.clear();
    if (FCamera) FCamera->stop();
    // The session goes before the camera it refers to. FLastFrame is kept, so the last picture and
    // its size can still be read after a stop.
    delete std::exchange(FSession, nullptr);
    delete std::exchange(FCamera, nullptr);
}

// Pausing only drops pictures; the camera or network request keeps running, so resuming shows the
// next picture without reopening anything.
void TKvxVideoGrabber::PausePreview() { FPaused = true; }
void TKvxVideoGrabber::ResumePreview() { FPaused = false; }

// Answers 1 only when the source delivers, not merely when it was started: a network camera needs
// both a 200 reply and a first picture.
int TKvxVideoGrabber::CurrentState() const {
    if (!FStarted) return 0;
    switch (VideoSource) {
    case vsCaptureDevice:
        return FCamera && FCamera->isActive() ? 1 : 0;
    case vsIPCamera:
        return FStreamOk && !FLastFrame.isNull() ? 1 : 0;
    case vsFrames:
        return 1;
    }
    return 0;
}

int TKvxVideoGrabber::VideoWidth() const { return FLastFrame.width(); }
int TKvxVideoGrabber::VideoHeight() const { return FLastFrame.height(); }

void TKvxVideoGrabber::GiveFrame(const QImage &image) { acceptImage(image); }

void TKvxVideoGrabber::onFrame(const QVideoFrame &frame) {
    // Tested here as well as in acceptImage to spare converting frames that would be dropped.
    if (!FStarted || FPaused || !frame.isValid()) return;
    acceptImage(frame.toImage());
}

void TKvxVideoGrabber::acceptImage(const QImage &image) {
    if (!FStarted || FPaused || image.isNull()) return;
    // Degrees: a 640x480 picture turned by 90 is kept as 480x640, and VideoWidth then answers 480.
    QImage rotated = VideoRotation ? image.transformed(QTransform().rotate(VideoRotation)) : image;
    // The kept frame is the picture without the guides.
    FLastFrame = rotated.convertToFormat(QImage::Format_RGB32);
    // Shares its pixels with FLastFrame until the painter writes to it; Qt then copies them, so
    // the guides never reach the kept picture.
    QImage shown = FLastFrame;
    if (OnFrameOverlay) {
        QPainter p(&shown);
        OnFrameOverlay(p, shown.size());
    }
    emit FrameReady(shown);
}

// --- network cameras --------------------------------------------------------------------------

void TKvxVideoGrabber::startStream() {
    const QUrl url(IPCameraURL.trimmed());
    // The prefix test lets https through as well. On refusal FReply stays null, which tells
    // StartPreview not to wait.
    if (!url.isValid() || url.scheme().isEmpty() || !url.scheme().startsWith(QLatin1String("http"))) {
        FLastError = QStringLiteral("The camera's address is not a web address.");
        return;
    }
    // The manager is kept across requests; connecting the handler each time would make it run
    // several times for one question.
    if (!FNet) {
        FNet = new QNetworkAccessManager(this);
        connect(FNet, &QNetworkAccessManager::authenticationRequired, this,
                [this](QNetworkReply *reply, QAuthenticator *auth) {
                    // Answered once: a second question means the credentials were refused. Only
                    // the configured camera gets them.
                    if (FAuthTries++ > 0 || IPCameraUserName.isEmpty()) return;
                    if (!reply->url().matches(FCameraUrl, QUrl::RemovePath | QUrl::RemoveQuery |
                                                              QUrl::RemoveFragment | QUrl::RemoveUserInfo))
                        return;
                    auth->setUser(IPCameraUserName);
                    auth->setPassword(IPCameraPassword);
                });
    }
    // Counted for each request, so every new one may answer the camera's question once.
    FAuthTries = 0;
    FCameraUrl = url;
    FReplyHadPicture = false;
    QNetworkRequest request(url);
    // The same milliseconds limit the synchronous wait in StartPreview; here they end a request on
    // which no data moves.
    request.setTransferTimeout(ConnectionTimeOut);
    // A cached answer would show the same picture again and again.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The camera's credentials must not follow it elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    FReply = FNet->get(request);
    connect(FReply, &QNetworkReply::readyRead, this, &TKvxVideoGrabber::readStream);
    connect(FReply, &QNetworkReply::finished, this, &TKvxVideoGrabber::streamFinished);
}

// Every complete JPEG picture in what arrived, whether the camera sends a stream of them (between
// multipart boundaries) or one picture per request.
void TKvxVideoGrabber::readStream() {
    if (!FReply) return;
    if (FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) FStreamOk = true;
    FStreamBuffer.append(FReply->readAll());
    QImage latest;
    for (;;) {
        // Pictures are cut out by the JPEG start and end markers. With a start at 40 and an end at
        // 5040, 5002 bytes are decoded and 5042 removed, which also drops the multipart text in
        // front.
        const qsizetype start = FStreamBuffer.indexOf("\xFF\xD8");
        if (start < 0) {
            FStreamBuffer.clear();
            break;
        }
        const qsizetype end = FStreamBuffer.indexOf("\xFF\xD9", start + 2);
        if (end < 0) {
            // The picture is still arriving: it is kept from its start marker for the next read.
            FStreamBuffer.remove(0, start);
            break;
        }
        QImage picture;
        picture.loadFromData(FStreamBuffer.mid(start, end + 2 - start), "JPG");
        // Only the newest picture of a read is shown, so a slow display does not fall behind. One
        // that cannot be decoded is skipped.
        if (!picture.isNull()) latest = picture;
        FStreamBuffer.remove(0, end + 2);
    }
    if (FStreamBuffer.size() > 8 * 1024 * 1024) FStreamBuffer.clear(); // no picture ends: start over
    if (!latest.isNull()) {
        // Set even while paused, when acceptImage drops the picture, so a camera giving one
        // picture per request is still asked again.
        FReplyHadPicture = true;
        acceptImage(latest);
    }
}

void TKvxVideoGrabber::streamFinished() {
    if (!FReply) return;
    // Takes in the last bytes first, since the picture that decides success may be among them.
    readStream();
    // Cleared so that the delayed restart below finds no request running.
    QNetworkReply *reply = std::exchange(FReply, nullptr);
    const bool ok = reply->error() == QNetworkReply::NoError && FReplyHadPicture;
    if (!ok) {
        FStreamOk = false;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The 401 is tested first because Qt reports it as an error too, and it would otherwise
        // read as no answer.
        FLastError = status == 401 ? QStringLiteral("The camera refused the user name and password.")
                     : reply->error() == QNetworkReply::NoError
                         ? QStringLiteral("The camera answered without a picture.")
                         : QStringLiteral("The camera did not answer.");
    }
    reply->deleteLater();
    // A camera that answers one picture per request is asked again while the preview runs; one
    // that failed or sent no picture is asked again only when the preview is started again.
    if (ok && FStarted && VideoSource == vsIPCamera) QTimer::singleShot(0, this, [this] {
        // Runs from the event loop rather than directly, so requests do not nest. Both conditions
        // are tested again because the preview may have been stopped or restarted in between.
        if (FStarted && !FReply) startStream();
    });
}
