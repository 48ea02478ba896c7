#pragma once
// The roster of a chosen day: the facility's bookings (current and released) in jail that day,
// each with the hours it spent checked out during the day.
#include "KvxReportModule.h"
#include <QDate>
#include <QHash>

class IReportMaster;
class IUserInformation;
class IPrimaryAgencyInfoProvider;
namespace db {
class Connection;
class DataSet;
} // namespace db

class TdmRosterReportChooseDate : public TKvxReportModule {
    Q_OBJECT
public:
    TdmRosterReportChooseDate(IReportMaster *Master, IUserInformation *UserInfo, IPrimaryAgencyInfoProvider *Provider,
                              QObject *owner = nullptr);
    ~TdmRosterReportChooseDate() override;

    IReportMaster *ReportMaster;
    IUserInformation *FUserInfo;
    IPrimaryAgencyInfoProvider *PrimaryAgencyProvider;
    QDate FReportDate;
    QString FCachedUserName;
    db::DataSet *qryInmateRosterForDate;

    // The minutes each booking of the day was out (bookings not out are not listed).
    QHash<QString, int> MinutesOut;

    void SetDbConnection(db::Connection *Connection);
    void PrintForDate(const QDate &Day);
};

// The menu's entry: asks the day (today by default), then prints; exceptions go to the caller.
void RunChooseDateRosterReport(IReportMaster *Master, IUserInformation *UserInfo, IPrimaryAgencyInfoProvider *Provider);
