/*
 * Hands files and addresses to the desktop, tells whether a path reaches another computer, and
 * provides a private temporary folder. isNetworkPath() takes the cheap answers first: two leading
 * slashes, then the filesystem's magic number. Only for FUSE, or when statfs() fails, does it look
 * up the type name in the mount table and judge that. The lookups start from the nearest existing
 * folder, so a file yet to be created can be asked about too.
 */
#include "OpenFile.h"
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace desktop {

namespace {

// statfs() magic numbers of filesystems that reach another computer.
bool isNetworkMagic(unsigned long magic) {
    switch (magic) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x564CUL:     // NCP
    case 0x73757245UL: // Coda
    case 0x5346414FUL: // AFS
    case 0x6B414653UL: // kAFS
    case 0x00C36400UL: // Ceph
    case 0x0BD00BD0UL: // Lustre
        return true;
    default:
        return false;
    }
}
// FUSE filesystems share this number whether they are local or remote, so it cannot join the list
// above; the type name has to decide.
constexpr unsigned long kFuseMagic = 0x65735546UL;

// The mount table's escapes (\040 for a blank ...).
QString unescapeMount(const QString &s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        // "\040" is read as octal 40, which is 32, a blank; the step of 3 and the loop's own pass
        // its four characters. A backslash without three octal digits after it is copied as it
        // stands.
        if (s[i] == QLatin1Char('\\') && i + 3 < s.size()) {
            bool ok = false;
            const int c = s.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += QChar(c);
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

QString existingPath(const QString &path) {
    QFileInfo fi(path);
    QString p = fi.absoluteFilePath();
    // Climbs to the nearest part that exists: "/mnt/a/new/x.txt" becomes "/mnt/a" when "new" is
    // missing. The root is its own parent, which ends the climb.
    while (!p.isEmpty() && !QFileInfo::exists(p)) {
        const QString up = QFileInfo(p).absolutePath();
        if (up == p) break;
        p = up;
    }
    // Links are followed, so that the mount of the target counts and not that of the link.
    const QString c = QFileInfo(p).canonicalFilePath();
    return c.isEmpty() ? p : c;
}

} // namespace

bool openFile(const QString &path) {
    // fromLocalFile() keeps characters such as "#" and "%" as part of the file name instead of
    // reading them as URL syntax.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool openUrl(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}

bool isNetworkFileSystemType(const QString &type) {
    static const QSet<QString> kinds{
        QStringLiteral("nfs"),
        QStringLiteral("nfs4"),
        QStringLiteral("cifs"),
        QStringLiteral("smb"),
        QStringLiteral("smb3"),
        QStringLiteral("smbfs"),
        QStringLiteral("ncpfs"),
        QStringLiteral("ncp"),
        QStringLiteral("afs"),
        QStringLiteral("coda"),
        QStringLiteral("ceph"),
        QStringLiteral("lustre"),
        QStringLiteral("davfs"),
        QStringLiteral("glusterfs"),
        QStringLiteral("fuse.sshfs"),
        QStringLiteral("fuse.glusterfs"),
        QStringLiteral("fuse.s3fs"),
        QStringLiteral("fuse.rclone"),
        QStringLiteral("fuse.gvfsd-fuse"),
        QStringLiteral("fuse.smbnetfs"),
        QStringLiteral("fuse.curlftpfs"),
        QStringLiteral("fuse.ceph-fuse"),
        QStringLiteral("fuse.davfs2"),
        QStringLiteral("fuse.gcsfuse"),
    };
    return kinds.contains(type.trimmed().toLower());
}

QString fileSystemType(const QString &path) {
    const QString target = existingPath(path);
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (target.isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
    QString best, bestType;
    // id parent major:minor root mount-point options [optional fields] - type source super-options
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QStringList fields = QString::fromLocal8Bit(raw).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The number of optional fields varies, so the type is found from the dash. In "41 28 0:52
        // / /srv/data rw shared:9 - nfs4 host:/x rw" the mount point is field 4, the dash field 7
        // and the type field 8.
        const int dash = int(fields.indexOf(QStringLiteral("-")));
        if (fields.size() < 5 || dash < 0 || dash + 1 >= fields.size()) continue;
        const QString mp = unescapeMount(fields[4]);
        // The added slash keeps a mount on "/mnt/data" from claiming "/mnt/database". The root is
        // tested by itself, as "//" would match nothing.
        const bool under =
            mp == QLatin1String("/") || target == mp || target.startsWith(mp + QLatin1Char('/'));
        // The longest mount point wins. At equal length it is the same mount point again, and the
        // later line replaces the earlier.
        if (under && mp.size() >= best.size()) {
            best = mp;
            bestType = fields[dash + 1];
        }
    }
    return bestType;
}

bool isNetworkPath(const QString &path) {
    const QString p = path.trimmed();
    auto sep = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    if (p.size() >= 2 && sep(p[0]) && sep(p[1])) return true;
    const QString target = existingPath(p);
    if (target.isEmpty()) return false;
    struct statfs st {};
    if (statfs(QFile::encodeName(target).constData(), &st) == 0) {
        // Where f_type is a signed 32-bit type, 0xFF534D42 would be sign-extended in a 64-bit
        // value and miss its case; the mask cuts it back.
        const unsigned long magic = static_cast<unsigned long>(st.f_type) & 0xFFFFFFFFUL;
        if (isNetworkMagic(magic)) return true;
        // Other numbers count as local without a look at the mount table, so a new kernel
        // filesystem needs its number in isNetworkMagic(), not just its name in the set.
        if (magic != kFuseMagic) return false;
    }
    return isNetworkFileSystemType(fileSystemType(target));
}

QString userTempFolder() {
    const QString dir = QDir::tempPath() + QStringLiteral("/tarvex-%1").arg(geteuid());
    const QByteArray d = QFile::encodeName(dir);
    // An existing folder is accepted here and examined below. lstat() judges a link itself, not
    // its target.
    if (::mkdir(d.constData(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    // Someone else's folder, or a link planted under that name, is not ours to write into.
    if (::lstat(d.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return {};
    // A folder with mode 0755 gives 055 here and is narrowed to 0700; if that fails, no folder is
    // returned.
    if ((st.st_mode & 077) != 0 && ::chmod(d.constData(), 0700) != 0) return {};
    return dir;
}

} // namespace desktop
