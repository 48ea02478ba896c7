#pragma once
// Files and addresses handed to the desktop, and what the platform knows about where a file lies.
#include <QString>
#include <QUrl>

namespace desktop {

// Opens a local file with the desktop's handler for its type (help files, documents).
bool openFile(const QString &path);
// Opens an address (mailto:, http:) with the desktop's handler.
bool openUrl(const QUrl &url);

// Whether a path lies on another computer: it begins with two slashes or two backslashes (a
// share named the Windows way), or it lies on a network filesystem mount (NFS, SMB/CIFS, AFS,
// Ceph, Lustre, or a FUSE filesystem such as sshfs or a desktop's network share).
bool isNetworkPath(const QString &path);
// Whether a filesystem type as the mount table names it ("nfs4", "cifs", "fuse.sshfs") is one
// that reaches another computer.
bool isNetworkFileSystemType(const QString &type);
// The mount table's type of the filesystem holding the path ("ext4", "nfs4" ...); empty when
// unknown.
QString fileSystemType(const QString &path);

// A temporary folder of this user's own (created with owner-only access), for files the program
// copies or extracts; empty when it cannot be made safely.
QString userTempFolder();

} // namespace desktop
