#pragma once
// What the desktop knows about file types: the command line of the default application for an
// extension, from the freedesktop.org associations (mimeapps.list and the desktop entries).
#include <QList>
#include <QString>

namespace ui {

// The Exec line of the default application for files ending in `extension` (".pdf"), as written
// in its desktop entry ("/usr/bin/evince %U"); empty when no application is associated.
QString defaultOpenCommand(const QString &extension);

// The shared libraries loaded in this process: file name, version (from the file name, empty when
// it carries none) and full path. `ok` is false when the list cannot be taken on this platform.
struct LoadedModule {
    QString name;
    QString version;
    QString path;
};
QList<LoadedModule> loadedModules(bool *ok = nullptr);

} // namespace ui
