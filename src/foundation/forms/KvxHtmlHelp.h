#pragma once
// The help dispatcher: the application's help requests open the help file with the desktop's
// handler. A compiled help file that is not there is replaced by the help pages of the same name
// ending in ".html" (or ".htm") beside it, which the site set-up installs. A compiled help file
// (".chm") on another computer is first copied into this user's temporary folder and opened from
// there; the copy is reused while it exists and deleted when the program ends.
//
// "On another computer" here: a path that begins with two slashes or two backslashes (a share
// named the Windows way, e.g. from a configured HelpPath), or a file on a network filesystem
// mount (NFS, SMB/CIFS, AFS, Ceph, Lustre, sshfs and other network FUSE filesystems), as
// desktop::isNetworkPath decides.
#include <QMap>
#include <QString>
#include <functional>

class QWidget;

// Help commands of the application (the request) and of the viewer.
constexpr int HELP_CONTEXT = 1; // a context (topic) request; any other command asks for contents
constexpr int HELP_CONTENTS = 3;
constexpr int HH_DISPLAY_TOPIC = 0;
constexpr int HH_DISPLAY_TOC = 1;

struct TKvxTempHelpInfo {
    QString TempFileName;          // the local copy
    quintptr HelpWindowHandle = 0; // the viewer window, when the desktop tells it (it does not here)
};

class TKvxHtmlHelp {
public:
    TKvxHtmlHelp();
    // Deletes every copy.
    ~TKvxHtmlHelp();
    TKvxHtmlHelp(const TKvxHtmlHelp &) = delete;
    TKvxHtmlHelp &operator=(const TKvxHtmlHelp &) = delete;

    // The application's help handler: ".HLP" files are left to the platform (callHelp set);
    // everything else opens here. Always true (the request counts as handled).
    bool ApplicationOnHelp(int command, qintptr data, bool &callHelp);
    void OpenHTMLHelpFile(QWidget *owner, const QString &fileName, int command, qintptr data);

    // Full path of each network help file asked for -> its local copy.
    QMap<QString, TKvxTempHelpInfo> slTempFiles;
    // Where copies go; empty: GetTempDirectory().
    QString TempFolder;

private:
    QString tempFolder() const;
    void view(const QString &file);
};

// The process-wide dispatcher (InitializeHtmlHelp creates it, FinalizeHtmlHelp frees it).
extern TKvxHtmlHelp *KvxHtmlHelp;

// Copies a file in blocks of 4096 bytes and gives the copy the source's date and permissions.
// 0 on success; 1 source unreadable, 2 destination not created (it must not exist yet),
// 3 read error, 4 write error, 5 date or permissions not transferred. A failed copy is removed.
int CopyFileWithDate(const QString &source, const QString &destination);

// This user's temporary folder, optionally with a trailing delimiter.
QString GetTempDirectory(bool trailingDelimiter = false);

// The application's help file and its help request, which goes to the installed handler. A
// request the handler leaves to the platform (".HLP") opens the file with the desktop.
QString ApplicationHelpFile();
void SetApplicationHelpFile(const QString &fileName);
using ApplicationHelpHandler = std::function<bool(int command, qintptr data, bool &callHelp)>;
void SetApplicationHelpHandler(ApplicationHelpHandler handler);
bool ApplicationHelpCommand(int command, qintptr data = 0);

void InitializeHtmlHelp();
// Removes the handler, then deletes the copies.
void FinalizeHtmlHelp();
