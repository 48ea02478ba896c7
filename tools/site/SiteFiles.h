#pragma once
// The site's own files: what a workstation's folder holds that is the site's, not the
// workstation's, so that every workstation works from the same:
//   Pelorin.Cfg/JailConfig.Ini         date and time formats, interface switches, the incident
//                                      report's signer titles
//   Pelorin.Cfg/TarvexUISettings.ini   interface settings
//   PELORIN.APP/REPORTS/<file>         report files (a site-defined form's <form name>.rpt ...)
// The rest of a folder is the workstation's own: Pelorin.ini (its folders and the server),
// ErrorReporting.ini (it may hold a sender's password), the program, Lib and Help as this build
// installs them, Logs.
//
// A site on SQLite is its one folder: its files are where they are. A site on PostgreSQL keeps
// them on the server (table SiteFiles of KvxAdmin): each create or upgrade of a workstation's
// folder brings the site's copies into it, and putSiteFiles stores the files changed in a folder
// as the site's. A folder remembers what it received in Pelorin.Cfg/SiteFiles.lst, so that a copy
// changed there and not put is kept beside the site's (<name>.changed-here-<date>), not lost.
// Names come from rows we did not write: each is shown escaped, one line each.
#include <QString>
#include <QStringList>

class QTextStream;

namespace site {

// The option file of that name beside the folder's configuration file, its name found without
// regard to letter case as the program finds it; the file to create when there is none.
QString configFilePath(const QString &siteDir, const QString &name);
// Whether the site of the folder is on a PostgreSQL server (its files then kept there).
bool isServerSite(const QString &siteDir);
// The site files' paths in a workstation's folder, as the site stores them.
QStringList siteFileNamesInFolder(const QString &siteDir);
// Whether `name` is the path of a site file ("Pelorin.Cfg/JailConfig.Ini", "PELORIN.APP/REPORTS/x").
bool isSiteFileName(const QString &name);

// The largest site file kept (a report or option file is far smaller).
inline constexpr qint64 kSiteFileLimit = 8 * 1024 * 1024;

// Brings the site's files into the folder of a site on PostgreSQL (nothing on SQLite): a copy the
// folder lacks or that differs from the site's is written; a site file the folder has and the
// site has not becomes the site's first copy. Nothing is written outside the folder: a link in a
// site file's place is kept beside and the site's copy takes its place. A row that cannot be
// brought is said in a line and skipped, and the others still come; an option file that cannot
// be written into the folder then throws, once the rest are brought. Answers the number of files
// written into the folder. Throws db::Error.
int syncSiteFiles(const QString &siteDir, QTextStream *log = nullptr);

// Stores as the site's every site file of the folder that changed there since it received it (or
// that the site has not): the other workstations get them at their next start. A file that the
// site changed meanwhile is not overwritten: it is named and skipped. A file read through a link
// or a folder leading out of the folder is never stored: nothing is, and each is named. Answers
// the paths stored. Nothing on SQLite. Throws db::Error.
QStringList putSiteFiles(const QString &siteDir, QTextStream *log = nullptr);

} // namespace site
