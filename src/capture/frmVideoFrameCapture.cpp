/*
 * Shows live camera frames in a window and keeps one frozen frame as the picture. Frames come from
 * the grabber through FrameReady; Freeze copies the last one into FFrozen, and Save accepts the
 * window with it. The device name decides where settings come from: network cameras are looked up
 * in the configuration dialog's list, local devices in SettingsStorage. Device, angle and format
 * go onto the grabber first, then RestartPreview opens it with them. The first show runs FormShow
 * and then CheckState, and done stores the choices once before it stops the preview.
 */
#include "frmVideoFrameCapture.h"
#include "KvxVideoGrabber.h"
#include "frmVideoCaptureConfig.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "utIPCameraSettings.h"
#include "utVideoSettingsSharedIni.h"
#include <QBuffer>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char *const kCameraMalfunction = "Camera is malfunctioning or is not connected.";

// The angle the kit takes: 0, 180 and 270 as they are, anything else 90.
int kitRotation(int angle) { return angle == 0 || angle == 180 || angle == 270 ? angle : 90; }
} // namespace

// A frame narrower than 4:5 keeps its width, any other keeps its height. 640x480 gives 384x480 at
// x 128; 480x640 gives 480x600 at y 20. An empty frame gives an empty rectangle, which drawFrontal
// tests for.
QRect FrontalCropRect(int w, int h) {
    if (w <= 0 || h <= 0) return {};
    int cw = w, ch = h;
    if (double(w) / h < 0.8)
        ch = qRound(w / 0.8);
    else
        cw = qRound(h * 0.8);
    return QRect((w - cw) / 2, (h - ch) / 2, cw, ch);
}

// The tolerance takes up the rounding to whole pixels: a crop of 481x601 has the ratio 0.8003 and
// passes. The right ratio alone is not enough: 384x480 fails on size.
bool FrontalCropCompliant(const QSize &crop) {
    if (crop.height() <= 0) return false;
    return qAbs(double(crop.width()) / crop.height() - 0.8) < 0.01 && crop.width() >= 480 && crop.height() >= 600;
}

// The angle is first brought to one of the four, so 45 counts as 90 and turns right to 180.
int NextRotation(int angle, bool right) {
    static const int order[] = {0, 90, 180, 270};
    int i = 1;
    for (int k = 0; k < 4; ++k)
        if (order[k] == kitRotation(angle)) i = k;
    // Adding 3 modulo 4 steps back by one without a negative index: 0 to the left is (0 + 3) % 4 =
    // 3, which is 270.
    return order[(i + (right ? 1 : 3)) % 4];
}

// Builds the window and wires it up, but opens no camera; the preview starts in FormShow, so the
// caller can set SettingsStorage and AnsiNistFrontal in between.
TfrmVideoFrameCapture::TfrmVideoFrameCapture(QWidget *owner, db::Connection *cfg, const QString &agencyAbbrev)
    : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmVideoFrameCapture"));
    setWindowTitle(QStringLiteral("Capture Picture From Video"));
    resize(720, 640);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *menus = new QMenuBar(this);
    menus->setObjectName(QStringLiteral("mnuMain"));
    layout->setMenuBar(menus);
    mnuConfig = menus->addMenu(QStringLiteral("Config"));
    mnuConfig->setObjectName(QStringLiteral("mnuConfig"));
    auto action = [this](const char *name, const QString &text, const QKeySequence &keys = {}) {
        auto *a = mnuConfig->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(keys);
        return a;
    };
    actVideoConfiguration = action("actVideoConfiguration", QStringLiteral("&Video Configuration..."),
                                   QKeySequence(Qt::CTRL | Qt::Key_V));
    actVideoFormat = action("actVideoFormat", QStringLiteral("Video Format..."));
    actVideoDisplay = action("actVideoDisplay", QStringLiteral("Video Display..."));
    mnuConfig->addSeparator();
    actRotateRight = action("actRotateRight", QStringLiteral("Rotate &Right"), QKeySequence(Qt::CTRL | Qt::Key_R));
    actRotateLeft = action("actRotateLeft", QStringLiteral("Rotate &Left"), QKeySequence(Qt::CTRL | Qt::Key_L));
    mnuConfig->addSeparator();
    actVideoCardInfo = action("actVideoCardInfo", QStringLiteral("Display Video Card Information..."));

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbVideo"));
    auto button = [&](const char *name, const QString &text) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
        return b;
    };
    btnFreeze = button("btnFreeze", QStringLiteral("&Freeze Video Image"));
    btnLive = button("btnLive", QStringLiteral("&Live Video Image"));
    for (QToolButton *b : {btnFreeze, btnLive}) b->setCheckable(true);
    // The group is exclusive, so checking one button releases the other. Freeze and Live can call
    // setChecked themselves because that does not emit clicked.
    auto *pair = new QButtonGroup(this);
    pair->addButton(btnFreeze);
    pair->addButton(btnLive);
    btnLive->setChecked(true);
    bar->addSeparator();
    btnSave = button("btnSave", QStringLiteral("&Save Video Image"));
    // Only Freeze enables this, and only when it got a frame; Live disables it again.
    btnSave->setEnabled(false);
    btnCancel = button("btnCancel", QStringLiteral("&Cancel Video Image"));
    layout->addWidget(bar);

    pgVideo = new QStackedWidget(this);
    pgVideo->setObjectName(QStringLiteral("pgVideo"));
    auto page = [this](const char *name) {
        auto *l = new QLabel(pgVideo);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(QStringLiteral("background: black; color: white;"));
        // An explicit minimum overrides the label's own hint, which follows its pixmap. Without it
        // the window could not be made smaller than the picture it shows.
        l->setMinimumSize(320, 240);
        pgVideo->addWidget(l);
        return l;
    };
    VideoGrabberView = page("VideoGrabber");
    VideoGrabberView->setWordWrap(true);
    VideoGrabberView->installEventFilter(this);
    imgGrabbedFrame = page("imgGrabbedFrame");
    layout->addWidget(pgVideo, 1);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("sbStatus"));
    status->setSizeGripEnabled(false);
    auto pane = [&](const char *name) {
        auto *l = new QLabel(status);
        l->setObjectName(QLatin1String(name));
        l->setMinimumWidth(180);
        status->addWidget(l);
        return l;
    };
    pnResolution = pane("pnResolution");
    pnAspectRatio = pane("pnAspectRatio");
    pnANSINISTCompliant = pane("pnANSINISTCompliant");
    layout->addWidget(status);

    FGrabber = new TKvxVideoGrabber(this);
    // The angle until useDevice applies a stored one; it stays when a local device is used without
    // SettingsStorage.
    FGrabber->VideoRotation = 90;
    // The mode is tested for each frame inside the callback, so it may be set after construction.
    FGrabber->OnFrameOverlay = [this](QPainter &p, const QSize &size) {
        if (AnsiNistFrontal) drawFrontal(p, size);
    };
    // The picture is scaled to the label, but the panes count the frame's own pixels. In frontal
    // mode they describe the crop: a 1280x960 frame is reported as 768x960.
    connect(FGrabber, &TKvxVideoGrabber::FrameReady, this, [this](const QImage &shown) {
        VideoGrabberView->setPixmap(QPixmap::fromImage(
            shown.scaled(VideoGrabberView->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        if (AnsiNistFrontal)
            UpdateStatusPanes(FrontalCropRect(shown.width(), shown.height()));
        else
            pnResolution->setText(QStringLiteral(" Resolution: %1x%2").arg(shown.width()).arg(shown.height()));
    });
    connect(FGrabber, &TKvxVideoGrabber::DevicesChanged, this, &TfrmVideoFrameCapture::DevicesChanged);

    // Lives as long as the window, not just while it is open: its camera list is what isIpCamera
    // and useDevice read.
    FVideoCaptureConfig = new TfrmVideoCaptureConfig(this, cfg, agencyAbbrev);
    // The dialog lists only connected devices while the grabber's index runs over all of them, so
    // the choice is carried over by name. With A unplugged and B connected, B is 0 in the dialog
    // and 1 in the grabber. The inputs, sizes and subtypes are then filled again for the new
    // device.
    FVideoCaptureConfig->OnVideoDeviceChanged = [this](int index) {
        const QString name = FVideoCaptureConfig->VideoDevices().value(index);
        const int device = FGrabber->VideoDeviceIndex(name);
        if (device >= 0 && device != FGrabber->VideoDevice) {
            FGrabber->SetVideoDevice(device);
            fillDialogLists();
        }
    };

    connect(btnFreeze, &QToolButton::clicked, this, &TfrmVideoFrameCapture::Freeze);
    connect(btnLive, &QToolButton::clicked, this, &TfrmVideoFrameCapture::Live);
    connect(btnSave, &QToolButton::clicked, this, &TfrmVideoFrameCapture::Save);
    connect(btnCancel, &QToolButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(actVideoConfiguration, &QAction::triggered, this, &TfrmVideoFrameCapture::VideoConfiguration);
    // The device's own format choice is the configuration's size and subtype here.
    connect(actVideoFormat, &QAction::triggered, this, &TfrmVideoFrameCapture::VideoConfiguration);
    actVideoDisplay->setToolTip(QStringLiteral("The capture device offers no display settings of its own."));
    connect(actRotateRight, &QAction::triggered, this, [this] { Rotate(true); });
    connect(actRotateLeft, &QAction::triggered, this, [this] { Rotate(false); });
    connect(actVideoCardInfo, &QAction::triggered, this, &TfrmVideoFrameCapture::ShowVideoCardInfo);
    pgVideo->setCurrentWidget(VideoGrabberView);
}

// The grabber is a child object and is deleted only after this body, by the base class. Its
// callbacks use this window, so the preview is stopped while the members still exist.
TfrmVideoFrameCapture::~TfrmVideoFrameCapture() { FGrabber->StopPreview(); }

int TfrmVideoFrameCapture::RotationAngle() const { return FGrabber->VideoRotation; }
// Values outside the four angles become 90, and so does 360: it is not taken as 0.
void TfrmVideoFrameCapture::SetRotationAngle(int angle) { FGrabber->VideoRotation = kitRotation(angle); }
QString TfrmVideoFrameCapture::VideoDeviceName() const { return FDeviceName; }

// The name alone decides, looked up at each call, so the answer can change when the dialog edits
// the list or GetCameras reads it again.
bool TfrmVideoFrameCapture::isIpCamera(const QString &name) const {
    return !name.isEmpty() && FVideoCaptureConfig->IPCameras()->GetIndexByName(name) >= 0;
}

// Each name ends with a line break, the last one too; DevicesChanged searches this same text for
// single names.
QString TfrmVideoFrameCapture::connectedDevices() const {
    QString lines;
    const QStringList all = FGrabber->VideoDevices();
    for (int i = 0; i < all.size(); ++i)
        if (FGrabber->VideoDeviceConnected(i)) lines += all[i] + QStringLiteral("\r\n");
    return lines;
}

// Call it after SetVideoDevice, since the lists and indexes are those of the grabber's current
// device.
void TfrmVideoFrameCapture::fillDialogLists() {
    FVideoCaptureConfig->SetVideoInputs(FGrabber->VideoInputs, FGrabber->VideoInput);
    FVideoCaptureConfig->SetVideoSizes(FGrabber->VideoSizes, FGrabber->VideoSize);
    FVideoCaptureConfig->SetVideoSubtypes(FGrabber->VideoSubtypes, FGrabber->VideoSubtype);
}

void TfrmVideoFrameCapture::giveDevicesToDialog() {
    FVideoCaptureConfig->SetVideoDevicesText(connectedDevices());
    fillDialogLists();
}

// The kit set up for the named device: a network camera with its address, credentials and angle,
// or a local device.
void TfrmVideoFrameCapture::useDevice(const QString &name, bool applyStoredAngle) {
    TKvxIPCameraSettings *cams = FVideoCaptureConfig->IPCameras();
    // Kept for Rotate, done and ShowVideoCardInfo, which use it to tell a network camera from a
    // local device.
    FDeviceName = name;
    if (isIpCamera(name)) {
        const int i = cams->GetIndexByName(name);
        FGrabber->VideoSource = TKvxVideoGrabber::vsIPCamera;
        FGrabber->SynchronousOpening = true;
        FGrabber->IPCameraUserName = cams->GetUserName(i);
        FGrabber->IPCameraPassword = cams->GetPassword(i);
        FGrabber->ConnectionTimeOut = 2000;
        FGrabber->IPCameraURL = cams->GetURL(i);
        // A network camera's angle comes from its own record, whatever applyStoredAngle says.
        SetRotationAngle(cams->GetRotationAngle(i));
    } else if (FGrabber->VideoSource != TKvxVideoGrabber::vsFrames) {
        // A grabber set to vsFrames is left alone here, angle included; only the other sources are
        // switched to the capture device.
        FGrabber->VideoSource = TKvxVideoGrabber::vsCaptureDevice;
        if (applyStoredAngle && SettingsStorage) SetRotationAngle(SettingsStorage->RotationAngle);
    }
    const bool local = !isIpCamera(name);
    actVideoFormat->setEnabled(local);
    actVideoDisplay->setEnabled(false); // no device offers its own display dialog here
}

void TfrmVideoFrameCapture::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    // Show events come again whenever the window reappears, but the stored settings are loaded and
    // the camera opened only the first time. setVisible and done also test this flag.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

// Restores the stored device and its format, or without SettingsStorage keeps the grabber's
// device, taking the first if it has none. The dialog gets its lists before useDevice sets the
// source and angle, and the preview starts last.
void TfrmVideoFrameCapture::FormShow() {
    QString name;
    if (SettingsStorage) {
        SettingsStorage->Load();
        name = SettingsStorage->VideoDeviceName;
        const QStringList devices = FGrabber->VideoDevices();
        if (!isIpCamera(name)) {
            int device = FGrabber->VideoDeviceIndex(name);
            // A stored device that is gone or unplugged gives way to the first in the list, or to
            // -1 when there is none; value(-1) below then yields an empty name.
            if (device < 0 || !FGrabber->VideoDeviceConnected(device)) device = devices.isEmpty() ? -1 : 0;
            // Must come before the three picks, which search the lists of the chosen device.
            FGrabber->SetVideoDevice(device);
            name = devices.value(device);
            // Falls back to the first entry for a name the device does not offer, and to -1 for an
            // empty list.
            auto pick = [](const QStringList &list, const QString &wanted) {
                const int i = TKvxVideoGrabber::IndexOf(list, wanted);
                return i >= 0 ? i : (list.isEmpty() ? -1 : 0);
            };
            FGrabber->VideoInput = pick(FGrabber->VideoInputs, SettingsStorage->VideoInputName);
            FGrabber->VideoSize = pick(FGrabber->VideoSizes, SettingsStorage->VideoSizeName);
            FGrabber->VideoSubtype = pick(FGrabber->VideoSubtypes, SettingsStorage->VideoSubtypeName);
        }
        FVideoCaptureConfig->SetDeviceName(name);
    } else {
        const QStringList devices = FGrabber->VideoDevices();
        if (FGrabber->VideoDevice < 0 && !devices.isEmpty()) FGrabber->SetVideoDevice(0);
        name = devices.value(FGrabber->VideoDevice);
    }
    giveDevicesToDialog();
    useDevice(name, true);
    RestartPreview();
}

void TfrmVideoFrameCapture::setVisible(bool visible) {
    // The base call delivers the first show event, so FormShow has started the preview by the time
    // the state is checked below.
    TVtxThemeForm::setVisible(visible);
    // Checked once the window is on screen: the failure is told over it, not before it appears.
    if (visible && FShown && !FStateChecked) {
        FStateChecked = true;
        CheckState();
    }
}

// Matches the Freeze button and the live page to the grabber's state, where 0 means not running,
// and tells the user about a failure. It only reports; restarting is left to the callers.
bool TfrmVideoFrameCapture::CheckState() {
    const bool running = FGrabber->CurrentState() != 0;
    btnFreeze->setEnabled(running);
    // Cleared only when it holds the failure text. A label has either text or a pixmap, so
    // clearing without the test would wipe a frame already drawn.
    if (running && !VideoGrabberView->text().isEmpty()) VideoGrabberView->clear();
    if (!running) {
        // The black picture says why it is black and what can be done.
        VideoGrabberView->setText(
            QLatin1String(kCameraMalfunction) +
            QStringLiteral("\n\nChoose another camera under Config > Video Configuration..., "
                           "or press Cancel Video Image."));
        ui::MessageBox::error(QLatin1String(kCameraMalfunction));
    }
    return running;
}

// Callers write the device, address or angle to the grabber first and then call this to open it
// again with them.
void TfrmVideoFrameCapture::RestartPreview() {
    FGrabber->StopPreview();
    FGrabber->StartPreview();
    raise();
    activateWindow();
}

void TfrmVideoFrameCapture::VideoConfiguration() {
    // Refreshed at each opening, as devices may have come or gone since the last one.
    FVideoCaptureConfig->SetVideoDevicesText(connectedDevices());
    fillDialogLists();
    FGrabber->StopPreview();
    if (FVideoCaptureConfig->exec() == QDialog::Accepted) {
        const QString name = FVideoCaptureConfig->DeviceName();
        if (!isIpCamera(name)) {
            const int device = FGrabber->VideoDeviceIndex(name);
            // The device may have been unplugged while the dialog was open; its format is then not
            // applied.
            if (device >= 0 && FGrabber->VideoDeviceConnected(device)) {
                // Selected before the indexes below are set, because they refer to this device's
                // lists.
                if (device != FGrabber->VideoDevice) FGrabber->SetVideoDevice(device);
                FGrabber->VideoInput = FVideoCaptureConfig->VideoInput();
                FGrabber->VideoSize = FVideoCaptureConfig->VideoSize();
                FGrabber->VideoSubtype = FVideoCaptureConfig->VideoSubtype();
            }
        }
        useDevice(name, true);
        RestartPreview();
        CheckState();
        return;
    }
    // The preview was stopped for the dialog, so a cancelled one needs the restart too.
    RestartPreview();
}

void TfrmVideoFrameCapture::Freeze() {
    // The click has already checked Freeze; with no running camera the pair is put back to Live
    // and nothing is frozen.
    if (FGrabber->CurrentState() == 0) {
        btnLive->setChecked(true);
        return;
    }
    btnFreeze->setChecked(true);
    // While a still is shown, the device and rotation cannot be changed from the menu; Live opens
    // it again.
    mnuConfig->setEnabled(false);
    QImage frame = FGrabber->GetLastFrameAsBitmap();
    // Cut to the area the guides marked: a 1280x960 frame keeps 768x960 pixels from x 256. Picture
    // and JPEGImage therefore return the crop, not the full frame.
    if (AnsiNistFrontal && !frame.isNull()) frame = frame.copy(FrontalCropRect(frame.width(), frame.height()));
    FFrozen = frame;
    // The cached JPEG belongs to the previous still; JPEGImage encodes again when it finds this
    // empty.
    FJPEGImage.clear();
    // Scaled to the page area: the frozen page has no size of its own until it is shown.
    imgGrabbedFrame->setPixmap(QPixmap::fromImage(
        frame.scaled(pgVideo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    btnSave->setEnabled(!frame.isNull());
    // Paused, not stopped, so that Live can resume the same preview.
    FGrabber->PausePreview();
    pgVideo->setCurrentWidget(imgGrabbedFrame);
}

// Undoes Freeze. Rotate calls it as well, so the button state is set here and not left to the
// click.
void TfrmVideoFrameCapture::Live() {
    btnLive->setChecked(true);
    btnSave->setEnabled(false);
    mnuConfig->setEnabled(true);
    // Without this, Picture and JPEGImage would still return the discarded still after the window
    // is cancelled.
    FFrozen = QImage();
    FJPEGImage.clear();
    FGrabber->ResumePreview();
    pgVideo->setCurrentWidget(VideoGrabberView);
    // Resuming may find the camera gone, which is reported here.
    CheckState();
}

// Accepting leaves FFrozen in place for the caller to read. The button is disabled without a
// frame, so the error branch serves direct calls.
void TfrmVideoFrameCapture::Save() {
    if (!FFrozen.isNull()) {
        done(QDialog::Accepted);
        return;
    }
    ui::MessageBox::error(QStringLiteral("There is no video image to save."));
    done(QDialog::Rejected);
}

// The new angle is set before the restart; Live then drops any still taken at the old angle and
// checks the camera.
void TfrmVideoFrameCapture::Rotate(bool right) {
    SetRotationAngle(NextRotation(RotationAngle(), right));
    RestartPreview();
    Live();
    // A network camera keeps its angle for every workstation, at once.
    if (isIpCamera(FDeviceName)) {
        // If storing fails, the error is shown and the preview keeps the new angle.
        try {
            FVideoCaptureConfig->IPCameras()->UpdateRotationAngle(FDeviceName, RotationAngle());
        } catch (const std::exception &e) {
            ui::MessageBox::error(QString::fromUtf8(e.what()));
        }
    }
}

void TfrmVideoFrameCapture::ShowVideoCardInfo() {
    // A device index of -1 falls outside the list and gives the "(none)" text.
    const QString text = isIpCamera(FDeviceName)
                             ? QStringLiteral("IP Camera: ") + FDeviceName
                             : FGrabber->VideoDevices().value(FGrabber->VideoDevice, QStringLiteral("(none)"));
    ui::MessageBox::information(text);
}

// Runs when local devices come or go. The ignored names are walked over a copy, so removing one
// inside the loop cannot disturb it.
void TfrmVideoFrameCapture::DevicesChanged() {
    const QString connected = connectedDevices();
    TKvxIPCameraSettings *cams = FVideoCaptureConfig->IPCameras();
    // A local camera that left frees the network camera of its name.
    for (const QString &ignored : QStringList(cams->FIgnoreCameras))
        if (!TKvxIPCameraSettings::TokenInDelimString(connected, ignored)) cams->RemoveIgnoredCamera(ignored);
    // Read again after the ignored names are trimmed and before isIpCamera asks the list.
    cams->GetCameras();
    const QString previous = FDeviceName;
    if (!isIpCamera(previous)) {
        // Positions may have shifted, so the device is found again by name; if it has left, the
        // first one is taken, or -1 when none remain.
        const int device = FGrabber->VideoDeviceIndex(previous);
        FGrabber->SetVideoDevice(device >= 0 ? device : (FGrabber->VideoDevices().isEmpty() ? -1 : 0));
    }
    giveDevicesToDialog();
    RestartPreview();
}

// Hatches what Freeze will cut off and draws the pose guides inside the crop.
void TfrmVideoFrameCapture::drawFrontal(QPainter &p, const QSize &size) {
    const QRect crop = FrontalCropRect(size.width(), size.height());
    if (crop.isEmpty()) return;
    const QBrush hatch(Qt::white, Qt::BDiagPattern);
    // QRect::right() is the last column inside, hence the added and subtracted 1. For 640x480 the
    // crop covers columns 128 to 511, and the bands are 128 wide, starting at 0 and 512.
    if (crop.width() < size.width()) {
        p.fillRect(QRect(0, 0, crop.left(), size.height()), hatch);
        p.fillRect(QRect(crop.right() + 1, 0, size.width() - crop.right() - 1, size.height()), hatch);
    } else {
        p.fillRect(QRect(0, 0, size.width(), crop.top()), hatch);
        p.fillRect(QRect(0, crop.bottom() + 1, size.width(), size.height() - crop.bottom() - 1), hatch);
    }
    p.setPen(QPen(Qt::green, 1, Qt::DotLine));
    // The eye line lies 45 percent down the crop: at 216 for a crop 480 high.
    const int eyes = crop.top() + crop.height() * 45 / 100;
    p.drawLine(crop.left(), eyes, crop.right(), eyes);
    // Offsets from the crop's left edge: 96, 192 and 288 for a width of 384.
    const int guides[] = {crop.width() / 4, crop.width() / 2, crop.width() * 3 / 4};
    for (int x : guides) p.drawLine(crop.left() + x, crop.top(), crop.left() + x, crop.bottom());
    p.setPen(Qt::yellow);
    // drawText places the baseline, so the ascent is added to put the top of the text 14 pixels
    // above the line.
    p.drawText(QPoint(crop.left() + 3, eyes - 14 + p.fontMetrics().ascent()), QStringLiteral("Eyes"));
    // Sides are the subject's own: someone facing the camera has the right ear on the left of the
    // picture.
    const QString names[] = {QStringLiteral("Right Ear"), QStringLiteral("Nose"), QStringLiteral("Left Ear")};
    for (int i = 0; i < 3; ++i)
        p.drawText(QPoint(crop.left() + guides[i] + 3, crop.bottom() - 14 + p.fontMetrics().ascent()), names[i]);
}

// Expects the crop in frame pixels. All three panes share one verdict, so a 384x480 crop shows the
// ratio 0.80 in red, because its size falls short.
void TfrmVideoFrameCapture::UpdateStatusPanes(const QRect &crop) {
    const double ratio = crop.height() > 0 ? double(crop.width()) / crop.height() : 0.0;
    const bool compliant = FrontalCropCompliant(crop.size());
    pnResolution->setText(QStringLiteral(" Resolution: %1x%2").arg(crop.width()).arg(crop.height()));
    pnAspectRatio->setText(QStringLiteral(" Aspect Ratio: %1").arg(ratio, 3, 'f', 2));
    pnANSINISTCompliant->setText(
        QStringLiteral(" ANSI/NIST Compliant: %1").arg(compliant ? QStringLiteral("Yes") : QStringLiteral("No")));
    for (QLabel *pane : {pnResolution, pnAspectRatio, pnANSINISTCompliant}) SetPaneStyle(pane, compliant);
}

void TfrmVideoFrameCapture::SetPaneStyle(QLabel *pane, bool compliant) {
    pane->setStyleSheet(compliant ? QStringLiteral("color: black; font-weight: normal;")
                                  : QStringLiteral("color: red; font-weight: bold;"));
}

// Encodes on first request and keeps the result until Freeze or Live clears it. Without a still it
// returns an empty array.
QByteArray TfrmVideoFrameCapture::JPEGImage() {
    if (FJPEGImage.isEmpty() && !FFrozen.isNull()) {
        QBuffer buffer(&FJPEGImage);
        buffer.open(QIODevice::WriteOnly);
        FFrozen.save(&buffer, "JPG");
    }
    return FJPEGImage;
}

bool TfrmVideoFrameCapture::eventFilter(QObject *watched, QEvent *event) {
    // A double-click on the live picture tells the grabber's video size, which in frontal mode
    // differs from the crop in the status bar.
    if (watched == VideoGrabberView && event->type() == QEvent::MouseButtonDblClick) {
        ui::MessageBox::information(
            QStringLiteral("%1x%2").arg(FGrabber->VideoWidth()).arg(FGrabber->VideoHeight()));
        return true;
    }
    return TVtxThemeForm::eventFilter(watched, event);
}

void TfrmVideoFrameCapture::done(int result) {
    // The choices are kept for this workstation however the window closes.
    if (!FSettingsSaved && FShown) {
        // Set before the work, so a second call does not store again even if this one fails. A
        // window that was never shown stores nothing, as it never loaded the settings.
        FSettingsSaved = true;
        const int angle = RotationAngle();
        try {
            // A network camera's angle goes to its own record and a local device's to the
            // workstation settings, so neither overwrites the other.
            if (isIpCamera(FDeviceName)) {
                FVideoCaptureConfig->IPCameras()->UpdateRotationAngle(FDeviceName, angle);
            } else if (SettingsStorage) {
                SettingsStorage->RotationAngle = angle;
            }
            if (SettingsStorage) {
                SettingsStorage->VideoDeviceName = FDeviceName;
                // Stored as names because FormShow finds them by name, where an index could point
                // elsewhere on another device. An index of -1 stores an empty name.
                SettingsStorage->VideoInputName = FGrabber->VideoInputs.value(FGrabber->VideoInput);
                SettingsStorage->VideoSizeName = FGrabber->VideoSizes.value(FGrabber->VideoSize);
                SettingsStorage->VideoSubtypeName = FGrabber->VideoSubtypes.value(FGrabber->VideoSubtype);
                SettingsStorage->Save();
            }
        } catch (const std::exception &e) {
            // A failed save is told, but the window still closes.
            ui::MessageBox::error(QString::fromUtf8(e.what()));
        }
    }
    FGrabber->StopPreview();
    TVtxThemeForm::done(result);
}
