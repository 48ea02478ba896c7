/*
 * Holds one agency's IP cameras in memory and carries edits back to the Cfg..CfgIPCamera table.
 * The constructor settles the connection and agency, then GetCameras fills CameraSettings;
 * GetIndexByName turns a name into the index that the URL, user, password and angle getters take.
 * AddCameraAndMark, UpdateCameraInfo and DeleteCameraAndMark change entries and their flags in
 * memory, and CommitChanges turns the flags into SQL. UpdateRotationAngle and UpdateCamera write
 * to the table directly. Names taken out by CheckCameraConflict go to FIgnoreCameras, which
 * GetCameras consults on each load.
 */
#include "utIPCameraSettings.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/signin/dtmAccess.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/db/Connection.h"
#include <QCoreApplication>
#include <QRegularExpression>

namespace {
// Hands back the global dtmAccess and creates it on first need, so callers here need not know
// whether another part has made it yet.
TdtmAccess *ipcAccess() {
    if (!dtmAccess) dtmAccess = new TdtmAccess(QCoreApplication::instance());
    return dtmAccess;
}
// Splits at CR LF, LF or CR and drops empty parts: "Cam1\r\n\r\nCam2\r\n" gives Cam1 and Cam2,
// with no empty name from the final line break.
QStringList ipcLines(const QString &text) {
    QStringList l = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
    return l;
}
} // namespace

TKvxIPCameraSettings::TKvxIPCameraSettings(db::Connection *cfg, const QString &agencyAbbrev)
    : FConnection(cfg), FAgencyAbbrev(agencyAbbrev) {
    // Without a connection an abbreviation passed in is replaced by the primary agency of the
    // signed-in user. With a connection UserName stays empty.
    if (!FConnection) {
        UserName = ipcAccess()->UserName();
        FAgencyAbbrev = ipcAccess()->GetUserPrimaryAgency(UserName).trimmed();
    }
    // Comes last because loading resolves the agency key from FAgencyAbbrev, and agencyKey keeps
    // the first result it gets.
    GetCameras();
}

db::Connection *TKvxIPCameraSettings::connection() const { return FConnection ? FConnection : ipcAccess()->dbCFG; }

QString TKvxIPCameraSettings::agencyKey() {
    if (FAgencyRead) return FAgencyKey;
    db::Connection *c = connection();
    FAgencyKey = c->scalar(QStringLiteral("SELECT TOP 1 UniqueKey FROM Cfg..CfgAgncy WHERE Org_Abbrev = :ABBREV"),
                           {{QStringLiteral("ABBREV"), FAgencyAbbrev}})
                     .toString();
    // When the abbreviation matches no row, or the row has an empty key, the agency flagged as
    // primary is taken instead.
    if (FAgencyKey.isEmpty())
        FAgencyKey = c->scalar(QStringLiteral("SELECT TOP 1 UniqueKey FROM Cfg..CfgAgncy WHERE IS_PRIMARY = 1"))
                         .toString();
    // Set even if both lookups came back empty, so the queries run once per object. A later change
    // of FAgencyAbbrev would have no effect.
    FAgencyRead = true;
    return FAgencyKey;
}

// Rebuilds the list from the table. Marks not yet committed are lost, since each entry starts
// again with its flags off.
void TKvxIPCameraSettings::GetCameras() {
    const QString key = agencyKey();
    const QList<QVariantList> rows = connection()->rows(
        QStringLiteral("SELECT CameraName, CameraURL, UserName, [Password], RotationAngle FROM Cfg..CfgIPCamera "
                       "WHERE AgencyFKey = :AGENCY"),
        {{QStringLiteral("AGENCY"), key}});
    // Cleared after the query has returned, so an exception from it leaves the previous list in
    // place.
    CameraSettings.clear();
    for (const QVariantList &r : rows) {
        TKvxIPCameraInfo info;
        info.CameraName = r.value(0).toString();
        // The comparison is case-sensitive; the name was stored in FIgnoreCameras exactly as it
        // was read from the table.
        if (FIgnoreCameras.contains(info.CameraName)) continue;
        info.CameraURL = r.value(1).toString();
        info.UserName = r.value(2).toString();
        info.Password = r.value(3).toString();
        // A NULL or non-numeric angle becomes 0.
        info.RotationAngle = r.value(4).toInt();
        CameraSettings.append(info);
    }
}

// Deleted entries are left out here but still hold their place in CameraSettings. With A deleted
// and B kept, B is the first line yet has index 1, so go through GetIndexByName rather than the
// line position.
QString TKvxIPCameraSettings::CameraString() const {
    QString s;
    for (const TKvxIPCameraInfo &c : CameraSettings)
        if (!c.IsDeleted) s += c.CameraName + QStringLiteral("\r\n");
    return s;
}

// Entries marked deleted are found too; AddCameraAndMark depends on this to revive one.
int TKvxIPCameraSettings::GetIndexByName(const QString &name) const {
    for (int i = 0; i < CameraSettings.size(); ++i)
        if (CameraSettings[i].CameraName == name) return i;
    return -1;
}

// An index out of range, including the -1 of GetIndexByName, gives an empty string, so the two
// calls can be chained without a check between them.
QString TKvxIPCameraSettings::GetURL(int index) const {
    return index >= 0 && index < CameraSettings.size() ? CameraSettings[index].CameraURL : QString();
}
QString TKvxIPCameraSettings::GetUserName(int index) const {
    return index >= 0 && index < CameraSettings.size() ? CameraSettings[index].UserName : QString();
}
QString TKvxIPCameraSettings::GetPassword(int index) const {
    return index >= 0 && index < CameraSettings.size() ? CameraSettings[index].Password : QString();
}
// An unknown index gives 0, which cannot be told apart from a camera that is not rotated.
int TKvxIPCameraSettings::GetRotationAngle(int index) const {
    return index >= 0 && index < CameraSettings.size() ? CameraSettings[index].RotationAngle : 0;
}

void TKvxIPCameraSettings::UpdateRotationAngle(const QString &name, int angle) {
    const int i = GetIndexByName(name);
    if (i < 0 || CameraSettings[i].RotationAngle == angle) return;
    connection()->execute(QStringLiteral("UPDATE Cfg..CfgIPCamera SET RotationAngle = :NewAngle WHERE CameraName = "
                                         ":CameraName AND AgencyFKey = :AgencyFKey"),
                          {{QStringLiteral("NewAngle"), angle},
                           {QStringLiteral("CameraName"), name},
                           {QStringLiteral("AgencyFKey"), agencyKey()}});
    // Follows the statement on purpose: if the UPDATE throws, the old angle stays here and a
    // repeated call is not stopped by the equality check above.
    CameraSettings[i].RotationAngle = angle;
}

// Writes one row, found by name and agency, and leaves CameraSettings alone. UpdateMarkedCameras
// calls it with values already held there.
void TKvxIPCameraSettings::UpdateCamera(const QString &name, const QString &url, const QString &userName,
                                        const QString &password) {
    connection()->execute(QStringLiteral("UPDATE Cfg..CfgIPCamera SET [CameraURL] = :URL, UserName = :UserName, "
                                         "[Password] = :Password WHERE CameraName = :CameraName AND AgencyFKey = "
                                         ":AgencyFKey"),
                          {{QStringLiteral("URL"), url},
                           {QStringLiteral("UserName"), userName},
                           {QStringLiteral("Password"), password},
                           {QStringLiteral("CameraName"), name},
                           {QStringLiteral("AgencyFKey"), agencyKey()}});
}

// Changes memory only. On a camera that was just added the IsUpdated mark has no effect, because
// its INSERT carries the current values anyway.
void TKvxIPCameraSettings::UpdateCameraInfo(const QString &name, const QString &url, const QString &userName,
                                            const QString &password) {
    const int i = GetIndexByName(name);
    if (i < 0) return;
    TKvxIPCameraInfo &c = CameraSettings[i];
    if (c.CameraURL == url && c.UserName == userName && c.Password == password) return; // nothing changed
    c.CameraURL = url;
    c.UserName = userName;
    c.Password = password;
    c.IsUpdated = true;
}

void TKvxIPCameraSettings::AddCameraAndMark(const QString &name) {
    const int i = GetIndexByName(name);
    if (i >= 0 && CameraSettings[i].IsDeleted) {
        // Deleted and added again in one run: the stored row is kept and rewritten, so that the
        // delete by name does not take the new camera with it.
        TKvxIPCameraInfo &c = CameraSettings[i];
        c.IsDeleted = false;
        c.IsUpdated = true;
        // The revived entry starts blank like a new camera; unless UpdateCameraInfo fills these
        // fields, the UPDATE writes them empty.
        c.CameraURL.clear();
        c.UserName.clear();
        c.Password.clear();
        return;
    }
    TKvxIPCameraInfo c;
    c.CameraName = name;
    c.IsAdded = true;
    CameraSettings.append(c);
}

void TKvxIPCameraSettings::DeleteCameraAndMark(const QString &name) {
    const int i = GetIndexByName(name);
    if (i < 0) return;
    // An added camera has no row yet, so forgetting it is enough. A stored one must stay in the
    // list, or CommitChanges would not know what to delete.
    if (CameraSettings[i].IsAdded)
        CameraSettings.removeAt(i);
    else
        CameraSettings[i].IsDeleted = true;
}

void TKvxIPCameraSettings::UpdateMarkedCameras() {
    for (const TKvxIPCameraInfo &c : std::as_const(CameraSettings))
        if (c.IsUpdated && !c.IsAdded && !c.IsDeleted) UpdateCamera(c.CameraName, c.CameraURL, c.UserName, c.Password);
}

void TKvxIPCameraSettings::CommitChanges() {
    db::Connection *c = connection();
    // Looked up before the transaction begins; UpdateCamera then gets the same cached key inside
    // it.
    const QString agency = agencyKey();
    db::inTransaction(*c, [&] {
        for (const TKvxIPCameraInfo &cam : std::as_const(CameraSettings)) {
            if (!cam.IsAdded || cam.IsDeleted) continue;
            c->execute(QStringLiteral("INSERT INTO Cfg..CfgIPCamera ([CameraName], [CameraURL], [UserName], [Password], "
                                      "[AgencyFKey], [UniqueKey]) VALUES (:CameraName, :URL, :UserName, :Password, "
                                      ":AgencyFKey, :GetUniqueID)"),
                       {{QStringLiteral("CameraName"), cam.CameraName},
                        {QStringLiteral("URL"), cam.CameraURL},
                        {QStringLiteral("UserName"), cam.UserName},
                        {QStringLiteral("Password"), cam.Password},
                        {QStringLiteral("AgencyFKey"), agency},
                        {QStringLiteral("GetUniqueID"), NewUniqueKey()}});
        }
        for (const TKvxIPCameraInfo &cam : std::as_const(CameraSettings))
            if (cam.IsDeleted && !cam.IsAdded)
                c->execute(QStringLiteral("DELETE FROM Cfg..CfgIPCamera WHERE CameraName = :CameraName AND AgencyFKey = "
                                          ":AgencyFKey"),
                           {{QStringLiteral("CameraName"), cam.CameraName}, {QStringLiteral("AgencyFKey"), agency}});
        // UpdateCamera uses connection(), the same connection as c, so these updates belong to the
        // transaction as well.
        UpdateMarkedCameras();
    });
}

void TKvxIPCameraSettings::CheckCameraConflict(const QString &deviceLines) {
    for (int i = 0; i < CameraSettings.size(); ++i) {
        // Copied because removeAt destroys the entry while the name is still needed for the
        // message.
        const QString name = CameraSettings[i].CameraName;
        if (!TokenInDelimString(deviceLines, name)) continue;
        // Remembered before the throw, so that a later GetCameras does not bring the camera back.
        // One conflict is reported per call; a call that returns normally found none.
        FIgnoreCameras.append(name);
        CameraSettings.removeAt(i);
        throw db::Error(QStringLiteral("A name conflict has been found between a camera connected to the computer and "
                                       "an IP Camera named [%1]. Please rename the IP Camera to make it available "
                                       "for use.")
                            .arg(name));
    }
}

// The camera reappears at the next GetCameras, not at once.
void TKvxIPCameraSettings::RemoveIgnoredCamera(const QString &name) { FIgnoreCameras.removeAll(name); }

// Compares whole lines without regard to case and without trimming: "usb cam" matches "USB Cam"
// but not "USB Cam 2".
bool TKvxIPCameraSettings::TokenInDelimString(const QString &lines_, const QString &value) {
    for (const QString &l : ipcLines(lines_))
        if (l.compare(value, Qt::CaseInsensitive) == 0) return true;
    return false;
}
