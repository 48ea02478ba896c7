#pragma once
// The file dialogs open where the signed-in officer last chose a file on this workstation (not
// where another officer sharing the computer did): the folder is kept in the site's settings, one
// row per officer and computer, as the other options that differ per workstation are.
#include <QString>

// The option's identifier for that officer on this computer: "LastFolder ADMIN (COMPUTER)".
QString LastFolderVariableId(const QString &userName);
// The group the rows are kept in.
inline constexpr const char *kLastFolderGroup = "FileDialogs";

// Tells the file dialogs to read and keep the folder through dtmSharedINI for the officer signed
// in at the time; without a signed-in officer nothing is read or kept.
void RegisterLastFolderMemory();
