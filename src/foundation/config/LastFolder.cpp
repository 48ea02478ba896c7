/*
 * Gives the file dialogs one function to read and one to write the last folder, stored in the
 * shared settings under the signed-in user's name. Both look up the user and the settings on each
 * call, so registering may come before sign-in.
 */
#include "LastFolder.h"
#include "dtmSharedINI.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/ui/FileDialog.h"

namespace {
// The officer signed in, or nothing.
QString signedInUser() {
    return dtmAccess ? dtmAccess->UserName().trimmed().toUpper() : QString();
}
// What the settings' value column holds.
constexpr int kLongestFolder = 2000;
} // namespace

QString LastFolderVariableId(const QString &userName) {
    return WorkstationVariableId(QStringLiteral("LastFolder ") + userName.trimmed().toUpper());
}

void RegisterLastFolderMemory() {
    ui::FolderMemory m;
    m.read = [] {
        const QString user = signedInUser();
        if (!dtmSharedINI || user.isEmpty()) return QString();
        return dtmSharedINI->GetStringValue(QLatin1String(kLastFolderGroup), LastFolderVariableId(user),
                                            QString());
    };
    m.write = [](const QString &folder) {
        const QString user = signedInUser();
        // A longer path is skipped, not cut, since a cut path would name a different folder.
        if (!dtmSharedINI || user.isEmpty() || folder.size() > kLongestFolder) return;
        dtmSharedINI->WriteStringValue(QLatin1String(kLastFolderGroup), LastFolderVariableId(user), folder);
    };
    ui::setFolderMemory(std::move(m));
}
