/*
 * Loads and saves one workstation's video choices as text in the shared settings. Both directions
 * build each variable name through variable(), so computers can share one section and still keep
 * separate values. The section, keys and defaults are public fields read at the time of the call,
 * so a change to them must come before Load or Save.
 */
#include "utVideoSettingsSharedIni.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/forms/frmSplash.h"
#include <QCoreApplication>

namespace {
TdtmMastCfg *videoMastCfg() {
    if (!dtmMastCfg) dtmMastCfg = new TdtmMastCfg(QCoreApplication::instance());
    return dtmMastCfg;
}
} // namespace

TKvxVideoSettingsSharedIni::TKvxVideoSettingsSharedIni() : ComputerName(GetLocalComputerName()) {}

QString TKvxVideoSettingsSharedIni::variable(const QString &key) const {
    return QStringLiteral("%1 (%2)").arg(key, ComputerName);
}

void TKvxVideoSettingsSharedIni::Load() {
    TdtmMastCfg *m = videoMastCfg();
    bool ok = false;
    // The angle is stored as text: " 180 " gives 180, while "abc" or an empty value fails the
    // conversion and falls back to RotationAngleDefault, 90 unless changed.
    const int angle = m->SharedIniReadString(IniSection, variable(RotationAngleKey),
                                             QString::number(RotationAngleDefault))
                          .trimmed()
                          .toInt(&ok);
    RotationAngle = ok ? angle : RotationAngleDefault;
    VideoDeviceName = m->SharedIniReadString(IniSection, variable(VideoDeviceNameKey), VideoDeviceNameDefault);
    VideoInputName = m->SharedIniReadString(IniSection, variable(VideoInputKey), VideoInputDefault);
    VideoSizeName = m->SharedIniReadString(IniSection, variable(VideoSizeKey), VideoSizeDefault);
    VideoSubtypeName = m->SharedIniReadString(IniSection, variable(VideoSubtypeKey), VideoSubtypeDefault);
}

void TKvxVideoSettingsSharedIni::Save() {
    TdtmMastCfg *m = videoMastCfg();
    m->SharedIniWriteString(IniSection, variable(RotationAngleKey), QString::number(RotationAngle));
    m->SharedIniWriteString(IniSection, variable(VideoDeviceNameKey), VideoDeviceName);
    m->SharedIniWriteString(IniSection, variable(VideoInputKey), VideoInputName);
    m->SharedIniWriteString(IniSection, variable(VideoSizeKey), VideoSizeName);
    m->SharedIniWriteString(IniSection, variable(VideoSubtypeKey), VideoSubtypeName);
}
