/*
 * Finds the command line that opens a file type by default, and lists the program and shared
 * libraries mapped into this process. For a command, the extension becomes a MIME type, the type a
 * desktop id from the association lists, and the id a desktop entry whose Exec value is returned
 * untouched. Directories are searched with the user's own before the system's, and the first hit
 * wins, so the order of the lists is the precedence. Nothing is cached: every call reads the files
 * again.
 */
#include "Desktop.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QTextStream>

namespace ui {

namespace {

// The values of one group of a key file (desktop entry or mimeapps.list).
QString keyFileValue(const QString &path, const QString &group, const QString &key) {
    // An unopenable file gives the same empty string as an absent key, so callers can try a list
    // of paths without checking which exist.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&f);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        if (!inGroup || line.startsWith(QLatin1Char('#'))) continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // Only the first "=" splits the line, so a value may hold more of them. The key must match
        // whole: "Name[de]=X" is no answer for "Name".
        if (eq > 0 && line.left(eq).trimmed() == key) return line.mid(eq + 1).trimmed();
    }
    return {};
}

QStringList configDirs() {
    QStringList dirs;
    const QString home =
        qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    dirs << home;
    const QString sys = qEnvironmentVariable("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    dirs << sys.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return dirs;
}

QStringList applicationDirs() {
    QStringList dirs;
    const QString home =
        qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    dirs << home + QStringLiteral("/applications");
    // With both variables unset the result is ~/.local/share/applications,
    // /usr/local/share/applications, /usr/share/applications.
    const QString sys = qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString &d : sys.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        dirs << d + QStringLiteral("/applications");
    return dirs;
}

QString defaultDesktopId(const QString &mime) {
    QStringList lists;
    for (const QString &d : configDirs())
        lists << d + QStringLiteral("/mimeapps.list");
    for (const QString &d : applicationDirs())
        lists << d + QStringLiteral("/mimeapps.list");
    for (const QString &l : lists) {
        const QString v = keyFileValue(l, QStringLiteral("Default Applications"), mime);
        // A value may name several ids, as in "a.desktop;b.desktop;". Only the first non-empty one
        // is taken, and a list without one passes the search on.
        const QString first = v.split(QLatin1Char(';'), Qt::SkipEmptyParts).value(0).trimmed();
        if (!first.isEmpty()) return first;
    }
    // Reached only when no mimeapps.list names a default. The cache tells which applications can
    // open the type, not which one was chosen, so it must stay behind the explicit lists.
    for (const QString &d : applicationDirs()) {
        const QString v =
            keyFileValue(d + QStringLiteral("/mimeinfo.cache"), QStringLiteral("MIME Cache"), mime);
        const QString first = v.split(QLatin1Char(';'), Qt::SkipEmptyParts).value(0).trimmed();
        if (!first.isEmpty()) return first;
    }
    return {};
}

} // namespace

QString defaultOpenCommand(const QString &extension) {
    QString ext = extension.trimmed();
    if (ext.isEmpty()) return {};
    if (!ext.startsWith(QLatin1Char('.'))) ext.prepend(QLatin1Char('.'));
    // MatchExtension judges by the name alone, so the made-up "file.pdf" need not exist. An
    // unknown extension yields the default type, which is refused below.
    const QMimeType mime =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("file") + ext, QMimeDatabase::MatchExtension);
    if (!mime.isValid() || mime.isDefault()) return {};
    // Associations may be filed under an older alias of the type, so the aliases are tried after
    // the proper name.
    QStringList names{mime.name()};
    names << mime.aliases();
    for (const QString &name : names) {
        const QString id = defaultDesktopId(name);
        if (id.isEmpty()) continue;
        for (const QString &d : applicationDirs()) {
            // Desktop ids map "-" to sub-folders too (kde-foo.desktop in kde/foo.desktop).
            for (const QString &candidate :
                 {d + QLatin1Char('/') + id,
                  d + QLatin1Char('/') + QString(id).replace(QLatin1Char('-'), QLatin1Char('/'))}) {
                if (!QFileInfo::exists(candidate)) continue;
                const QString exec =
                    keyFileValue(candidate, QStringLiteral("Desktop Entry"), QStringLiteral("Exec"));
                if (!exec.isEmpty()) return exec;
            }
        }
    }
    return {};
}

QList<LoadedModule> loadedModules(bool *ok) {
    QList<LoadedModule> out;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (ok) *ok = false;
        return out;
    }
    QSet<QString> seen;
    const QString exe = QCoreApplication::applicationFilePath();
    if (!exe.isEmpty()) {
        // The program itself goes first with the application's version, and is marked as seen so
        // that its own mappings do not list it again.
        seen.insert(exe);
        out.append({QFileInfo(exe).fileName(), QCoreApplication::applicationVersion(), exe});
    }
    // /proc files report no size: read until the end rather than asking where the end is.
    const QStringList lines = QString::fromLocal8Bit(maps.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // A mapping's path is the last column and the first to hold a slash; anonymous mappings
        // have none. One library has several mappings, hence the check against `seen`.
        const int slash = line.indexOf(QLatin1Char('/'));
        if (slash < 0) continue;
        const QString path = line.mid(slash).trimmed();
        if (seen.contains(path) || !path.contains(QLatin1String(".so"))) continue;
        seen.insert(path);
        const QString name = QFileInfo(path).fileName();
        // For "libssl.so.3" the match is at 6, so the version starts at 10 and is "3". "libfoo.so"
        // has no ".so." and gets an empty version.
        const int so = name.indexOf(QLatin1String(".so."));
        out.append({name, so >= 0 ? name.mid(so + 4) : QString(), path});
    }
    if (ok) *ok = true;
    return out;
}

} // namespace ui
