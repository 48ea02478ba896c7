#include "NoKeptDialogSettings.h"
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace ui {

namespace {
// The folder user-scope settings go to now (Qt has no getter for it).
QString userSettingsFolder() {
    return QFileInfo(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tvx")).fileName())
        .absolutePath();
}

void setUserSettingsFolder(const QString &folder) {
    for (QSettings::Format f : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(f, QSettings::UserScope, folder);
}
} // namespace

NoKeptDialogSettings::NoKeptDialogSettings()
    : m_previous(userSettingsFolder()), m_folder(std::make_unique<QTemporaryDir>()) {
    // Without a private folder nothing may be written at all: a path below a file is one no
    // settings file can be made in.
    setUserSettingsFolder(m_folder->isValid() ? m_folder->path() : QStringLiteral("/dev/null/no-settings"));
}

NoKeptDialogSettings::~NoKeptDialogSettings() {
    setUserSettingsFolder(m_previous);
}

} // namespace ui
