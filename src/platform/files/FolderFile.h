#pragma once
// File names taken from data we did not write (configuration rows that a site, another program or
// a damaged table fills) each name a file inside one folder of ours, and never reach a file
// outside it: not through "..", an absolute path, a drive, nor a link leading out.
#include <QString>

namespace files {

struct FolderFile {
    enum Refusal { None, Empty, ControlCharacters, OutsideFolder };
    QString path; // the file inside the folder, when accepted
    Refusal refusal = None;
    bool ok() const { return refusal == None; }
};

// `name` inside `folder`. "\" separates as "/" does (the rows come from Windows sites too).
// Refused when empty, holding a control character (NUL included), absolute, holding a drive or
// stream colon or a ".." part, or when the file or a folder on its way is a link whose target,
// after canonicalisation, lies outside `folder` (a dangling link too).
FolderFile fileInFolder(const QString &folder, const QString &name);

// The refusal for the officer, `what` naming the kind of file ("report file"):
// No report file is named. / The report file "x" is refused: it must name a file inside its folder.
QString refusalText(const FolderFile &file, const QString &what, const QString &name);

} // namespace files
