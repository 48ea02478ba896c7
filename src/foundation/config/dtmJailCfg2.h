#pragma once
// The agencies of the configuration database for the jurisdiction screens.
#include <QObject>

class TKvxConfigInfo;
class TKvxSQLDatabase;
class TKvxMSQuery;
namespace db {
class DataSource;
}

class TdtmJailCfg2 : public QObject {
    Q_OBJECT
public:
    explicit TdtmJailCfg2(QObject *owner = nullptr);
    ~TdtmJailCfg2() override;

    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbCfg = nullptr;                      // "CFG"
    TKvxMSQuery *qryCfgAgncy_Select = nullptr;             // Org, Org_Abbrev, UniqueKey by Org
    db::DataSource *dsCfgAgncy = nullptr;                  // over qryCfgAgncy_Select
    TKvxMSQuery *qryCfgAgncy_InvalidRecordCount = nullptr; // InvalidRecordCount
    bool xbBuiltWithDBConnected = false;

    // Agencies whose name or abbreviation is empty.
    int InvalidRecordCount();
};

extern TdtmJailCfg2 *dtmJailCfg2;
