#pragma once
// The camera window: live video from a local capture device or a network camera, rotated; a frame
// frozen and kept as the picture. In frontal-portrait mode a crop guide after the frontal pose
// proportions is drawn, frozen frames are cut to it and the status bar tells whether the crop
// meets the size and ratio a frontal portrait needs.
#include "foundation/forms/VtxThemeForm.h"
#include <QImage>
#include <QRect>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class TfrmVideoCaptureConfig;
class TKvxVideoGrabber;
class TKvxVideoSettingsStorage;
namespace db {
class Connection;
}

// The frontal crop of a w x h frame: 4:5, as large as fits, centred.
QRect FrontalCropRect(int w, int h);
// Whether a crop meets the frontal portrait's ratio (0.8 within 0.01) and size (480 x 600 at least).
bool FrontalCropCompliant(const QSize &crop);
// The next rotation: 0 -> 90 -> 180 -> 270 -> 0 to the right, the other way to the left.
int NextRotation(int angle, bool right);

class TfrmVideoFrameCapture : public TVtxThemeForm {
    Q_OBJECT
public:
    // `cfg` and `agencyAbbrev` reach the network camera list (none: the signed-in user's).
    explicit TfrmVideoFrameCapture(QWidget *owner = nullptr, db::Connection *cfg = nullptr,
                                   const QString &agencyAbbrev = QString());
    ~TfrmVideoFrameCapture() override;

    TKvxVideoSettingsStorage *SettingsStorage = nullptr; // not owned; may be absent
    bool AnsiNistFrontal = false;
    int RotationAngle() const;
    void SetRotationAngle(int angle);
    QString VideoDeviceName() const;
    QByteArray JPEGImage();
    QImage Picture() const { return FFrozen; }
    TKvxVideoGrabber *VideoGrabber() const { return FGrabber; }
    TfrmVideoCaptureConfig *VideoCaptureConfig() const { return FVideoCaptureConfig; }

    virtual void UpdateStatusPanes(const QRect &crop);
    virtual void SetPaneStyle(QLabel *pane, bool compliant);
    virtual void RestartPreview();

    QStackedWidget *pgVideo = nullptr;
    QLabel *VideoGrabberView = nullptr, *imgGrabbedFrame = nullptr;
    QToolButton *btnFreeze = nullptr, *btnLive = nullptr, *btnSave = nullptr, *btnCancel = nullptr;
    QLabel *pnResolution = nullptr, *pnAspectRatio = nullptr, *pnANSINISTCompliant = nullptr;
    QMenu *mnuConfig = nullptr;
    QAction *actVideoConfiguration = nullptr, *actVideoFormat = nullptr, *actVideoDisplay = nullptr,
            *actRotateRight = nullptr, *actRotateLeft = nullptr, *actVideoCardInfo = nullptr;

    void FormShow();
    void VideoConfiguration();
    void Freeze();
    void Live();
    void Save();
    void Rotate(bool right);
    void ShowVideoCardInfo();
    void DevicesChanged();
    // The officer's answer to a failure, and the start checks' report.
    bool CheckState();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString connectedDevices() const;
    void giveDevicesToDialog();
    void fillDialogLists();
    void useDevice(const QString &name, bool applyStoredAngle);
    bool isIpCamera(const QString &name) const;
    void drawFrontal(QPainter &p, const QSize &size);

    TfrmVideoCaptureConfig *FVideoCaptureConfig = nullptr;
    TKvxVideoGrabber *FGrabber = nullptr;
    QString FDeviceName;
    QImage FFrozen;
    QByteArray FJPEGImage;
    bool FShown = false;
    bool FStateChecked = false;
    bool FSettingsSaved = false;
};
