#pragma once
// The work log's data module: its own jail connection and the days of work credit of a booking.
#include <QObject>

class TKvxConfigInfo;
class TKvxSQLDatabase;
class TKvxMSQuery;
namespace db {
class DataSource;
}

class TdtmWorkLog : public QObject {
    Q_OBJECT
public:
    explicit TdtmWorkLog(QObject *owner = nullptr);
    ~TdtmWorkLog() override;

    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbJAIL = nullptr;        // "JAIL"
    TKvxMSQuery *qryWorkLog_Select = nullptr; // the rows of :BookNo by day
    db::DataSource *dsWorkLog_Select = nullptr;
};

extern TdtmWorkLog *dtmWorkLog;
