#pragma once
// The agency's network (IP) cameras, table CfgIPCamera of the configuration database. Changes made
// in the configuration dialog are kept in memory, marked, and written together by CommitChanges.
// A camera's password is a secret: it is never logged or shown.
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

struct TKvxIPCameraInfo {
    QString CameraName, CameraURL, UserName, Password;
    int RotationAngle = 0;
    bool IsDeleted = false, IsAdded = false, IsUpdated = false;
};

class TKvxIPCameraSettings {
public:
    // On the sign-in module's configuration connection with the signed-in user's agency, unless a
    // connection and an agency abbreviation are given.
    explicit TKvxIPCameraSettings(db::Connection *cfg = nullptr, const QString &agencyAbbrev = QString());

    QList<TKvxIPCameraInfo> CameraSettings;
    QStringList FIgnoreCameras;
    QString UserName;
    QString FAgencyKey;

    int CameraCount() const { return int(CameraSettings.size()); }
    // The names of the cameras not marked deleted, each followed by CR LF.
    QString CameraString() const;

    void GetCameras();
    int GetIndexByName(const QString &name) const; // exact; -1 when unknown
    QString GetURL(int index) const;
    QString GetUserName(int index) const;
    QString GetPassword(int index) const;
    int GetRotationAngle(int index) const;
    // Written at once, and only when the camera exists and the angle differs.
    void UpdateRotationAngle(const QString &name, int angle);
    void UpdateCamera(const QString &name, const QString &url, const QString &userName, const QString &password);
    void UpdateCameraInfo(const QString &name, const QString &url, const QString &userName,
                          const QString &password);
    void AddCameraAndMark(const QString &name);
    void DeleteCameraAndMark(const QString &name);
    void UpdateMarkedCameras();
    // Inserts the added, deletes the deleted and updates the updated cameras, in one transaction.
    void CommitChanges();
    // The first camera named like a connected local device leaves the list and raises db::Error
    // with the conflict message.
    void CheckCameraConflict(const QString &deviceLines);
    void RemoveIgnoredCamera(const QString &name);
    static bool TokenInDelimString(const QString &lines, const QString &value);

private:
    db::Connection *connection() const;
    QString agencyKey();

    db::Connection *FConnection = nullptr;
    QString FAgencyAbbrev;
    bool FAgencyRead = false;
};
