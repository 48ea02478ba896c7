#pragma once
// The camera window's device choice: the local capture devices and the agency's network cameras
// in one list, the local device's input, size and subtype, and each network camera's address and
// credentials; network cameras are added and deleted here and written when the dialog closes with OK.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TKvxIPCameraSettings;
namespace db {
class Connection;
}

extern const char *const kAddIPCameraItem; // "<Add IP Camera>"

class TfrmVideoCaptureConfig : public QDialog {
    Q_OBJECT
public:
    // `cfg` and `agencyAbbrev` as TKvxIPCameraSettings takes them (none: the signed-in user's).
    explicit TfrmVideoCaptureConfig(QWidget *owner = nullptr, db::Connection *cfg = nullptr,
                                    const QString &agencyAbbrev = QString());
    ~TfrmVideoCaptureConfig() override;

    QString DeviceName() const { return FDeviceName; }
    void SetDeviceName(const QString &name);
    // The connected local devices, one per line.
    void SetVideoDevicesText(const QString &lines);
    QStringList VideoDevices() const;
    int VideoDevice() const;
    void SetVideoDevice(int index);
    void SetVideoInputs(const QStringList &items, int index);
    void SetVideoSizes(const QStringList &items, int index);
    void SetVideoSubtypes(const QStringList &items, int index);
    int VideoInput() const;
    int VideoSize() const;
    int VideoSubtype() const;
    TKvxIPCameraSettings *IPCameras() const { return FIPCameras.get(); }
    bool IsIpCamera() const { return FIsIpCamera; }
    std::function<void(int)> OnVideoDeviceChanged;

    QComboBox *cbVideoDevice = nullptr, *cbVideoInput = nullptr, *cbVideoSize = nullptr, *cbVideoSubtype = nullptr;
    QLabel *lblVideoDevice = nullptr, *lblVideoInput = nullptr, *lblVideoSize = nullptr, *lblVideoSubtype = nullptr;
    QFrame *pnlCameraConfig = nullptr, *pnlIPConfig = nullptr;
    QLineEdit *edtURL = nullptr, *edtUserName = nullptr, *edtPassword = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnDeleteIPCamera = nullptr;
    QTimer *ComboBoxTimer = nullptr;

    void cbVideoDeviceChange(int index);
    void btnDeleteIPCameraClick();
    void UpdatePanels();
    void accept() override;
    void reject() override;

    // The new camera's name ("Enter Camera Name"); false when cancelled.
    virtual bool InputCameraName(QString &name);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void rebuildDeviceList();
    void selectDeviceName();
    void addCamera();
    void storeEdits();
    void fillList(QComboBox *box, QLabel *label, const QStringList &items, int index);

    std::unique_ptr<TKvxIPCameraSettings> FIPCameras;
    QString FDeviceName, FOriginalDeviceName;
    bool FIsIpCamera = false;
    QString FVideoGrabberDevices;
    int FPreviousIndex = 0;
};
