#pragma once
// The camera window's per-workstation choices (device, input, size, subtype and picture rotation)
// and their store in the shared settings, group "VideoCapture", one variable per value and
// computer: "RotationAngle (PC1)".
#include <QString>

class TKvxVideoSettingsStorage {
public:
    virtual ~TKvxVideoSettingsStorage() = default;
    int RotationAngle = 0;
    QString VideoDeviceName, VideoInputName, VideoSizeName, VideoSubtypeName;
    virtual void Load() = 0;
    virtual void Save() = 0;
};

class TKvxVideoSettingsSharedIni : public TKvxVideoSettingsStorage {
public:
    TKvxVideoSettingsSharedIni();
    void Load() override;
    void Save() override;

    QString IniSection = QStringLiteral("VideoCapture");
    QString RotationAngleKey = QStringLiteral("RotationAngle");
    int RotationAngleDefault = 90;
    QString VideoDeviceNameKey = QStringLiteral("VideoDeviceName");
    QString VideoDeviceNameDefault;
    QString VideoInputKey = QStringLiteral("VideoInput");
    QString VideoInputDefault;
    QString VideoSizeKey = QStringLiteral("VideoSize");
    QString VideoSizeDefault = QStringLiteral("640x480");
    QString VideoSubtypeKey = QStringLiteral("VideoSubtype");
    QString VideoSubtypeDefault;
    QString ComputerName; // this workstation's name at creation

private:
    QString variable(const QString &key) const;
};
