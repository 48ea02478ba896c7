/*
 * Turns a name found in data into a path inside a given folder, or into the reason for refusing
 * it. fileInFolder() judges the text first, then joins it to the folder's canonical path and has
 * the file system resolve links on the way. A file that does not exist is still accepted, so
 * callers must handle a failing open.
 */
#include "platform/files/FolderFile.h"
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace files {

namespace {

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

bool inside(const QString &path, const QString &root) {
    // The slash keeps "/srv/reports" from counting as inside "/srv/rep"; a root of "/" already
    // ends in one.
    return path == root || path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

FolderFile refused(FolderFile::Refusal why) {
    FolderFile f;
    f.refusal = why;
    return f;
}

} // namespace

FolderFile fileInFolder(const QString &folder, const QString &name) {
    if (name.trimmed().isEmpty()) return refused(FolderFile::Empty);
    if (std::any_of(name.begin(), name.end(), isControl)) return refused(FolderFile::ControlCharacters);
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.startsWith(QLatin1Char('/')) || n.contains(QLatin1Char(':')))
        return refused(FolderFile::OutsideFolder);
    const QStringList parts = n.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Whole parts are compared: "a..b" passes, while "x/../y" is refused although it would stay
    // inside.
    if (parts.contains(QStringLiteral(".."))) return refused(FolderFile::OutsideFolder);
    // A name such as "./." means the folder itself and so names no file.
    if (QDir::cleanPath(parts.join(QLatin1Char('/'))) == QLatin1String("."))
        return refused(FolderFile::Empty);

    const QString root = QFileInfo(folder).canonicalFilePath();
    FolderFile f;
    if (root.isEmpty()) {
        // No folder, so no file in it either: the reader finds nothing there.
        f.path = QDir::cleanPath(folder + QLatin1Char('/') + parts.join(QLatin1Char('/')));
        return f;
    }
    f.path = QDir::cleanPath(root + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    // The deepest part that is there (a link counts, dangling or not) must lie inside once every
    // link on its way is followed.
    QString probe = f.path;
    // exists() follows links and is false for a dangling one, so isSymLink() stops the climb
    // there; its canonical path is then empty and the name is refused. With "sub/new.txt" and no
    // "sub", the climb ends at the root, which is inside.
    while (probe.size() > root.size() && !QFileInfo::exists(probe) && !QFileInfo(probe).isSymLink())
        probe = QFileInfo(probe).path();
    const QString real = QFileInfo(probe).canonicalFilePath();
    if (real.isEmpty() || !inside(real, root)) return refused(FolderFile::OutsideFolder);
    return f;
}

QString refusalText(const FolderFile &file, const QString &what, const QString &name) {
    QString shown = name.left(255);
    for (QChar &c : shown)
        if (isControl(c)) c = QLatin1Char('?');
    switch (file.refusal) {
    case FolderFile::None:
        return {};
    case FolderFile::Empty:
        return QStringLiteral("No %1 is named.").arg(what);
    case FolderFile::ControlCharacters:
        return QStringLiteral("The %1 \"%2\" is refused: its name holds control characters.")
            .arg(what, shown);
    case FolderFile::OutsideFolder:
        break;
    }
    // Both texts go in with one arg() call, so a "%2" within a name is not replaced in turn.
    return QStringLiteral("The %1 \"%2\" is refused: it must name a file inside its folder.")
        .arg(what, shown);
}

} // namespace files
