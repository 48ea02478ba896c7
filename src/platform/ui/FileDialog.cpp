/*
 * Runs a file dialog that starts in the folder a replaceable pair of callbacks remembers, and
 * passes them the folder of an accepted choice.
 */
#include "FileDialog.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ui {

namespace {
// Shared by every dialog; either callback may be unset, so it is tested before each call.
FolderMemory &memory() {
    static FolderMemory m;
    return m;
}

bool isFolder(const QString &path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}
} // namespace

void setFolderMemory(FolderMemory m) {
    memory() = std::move(m);
}

QString fileDialogFolder() {
    if (memory().read) {
        const QString last = memory().read();
        // A remembered folder that has since been deleted or unmounted falls through to the
        // documents folder, then to home.
        if (isFolder(last)) return QDir::cleanPath(last);
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (isFolder(documents)) return documents;
    return QDir::homePath();
}

// The start folder is read here, so a memory installed after construction does not move this
// dialog.
FileDialog::FileDialog(QWidget *parent, const QString &caption, const QString &filter)
    : m_dialog(parent, caption, fileDialogFolder(), filter) {}

QStringList FileDialog::exec() {
    if (m_dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = m_dialog.selectedFiles();
    if (!files.isEmpty() && memory().write) {
        // The first file stands for the whole selection: /a/b/x.txt stores /a/b. A cancelled
        // dialog has already returned an empty list and stores nothing.
        const QString folder = QFileInfo(files.first()).absolutePath();
        if (isFolder(folder)) memory().write(folder);
    }
    return files;
}

} // namespace ui
