#pragma once
// What the booking module offers report modules and detail frames without their knowing the
// module itself: the signed-in user, where audit rows go, and the jail connection and facility.
#include <QString>

namespace db {
class Connection;
class DataSet;
} // namespace db

struct TUserInformation {
    QString UserName;
    QString UserId;
};

struct TFacilityInformation {
    QString FacilityName;
    QString FacilityId;
};

class IUserInformation {
public:
    virtual ~IUserInformation() = default;
    virtual void GetCurrentUser(TUserInformation &user) = 0;
};

class ITransLogData {
public:
    virtual ~ITransLogData() = default;
    virtual QString GetLogModuleName() = 0;
    virtual db::DataSet *GetLogTable() = 0;
};

class IReportMaster {
public:
    virtual ~IReportMaster() = default;
    virtual db::Connection *GetDatabaseConnection() = 0;
    virtual void GetFacility(TFacilityInformation &facility) = 0;
};

// The main window's inmate tabs and status bar as the booking module writes them; the main window
// registers itself (TdtmTarvex::SetInmateListDisplay).
class IInmateListDisplay {
public:
    virtual ~IInmateListDisplay() = default;
    virtual void SetInmateTabCaption(int tabIndex, const QString &caption) = 0;
    virtual void SetStatusPanelText(int panel, const QString &text) = 0;
    virtual void SelectInmateTab(int tabIndex) = 0;
    // After a release: the released tab, searched for that booking.
    virtual void ShowReleasedBooking(const QString &bookNo) { (void)bookNo; }
};
