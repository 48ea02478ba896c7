/*
 * Sets up the CFG connection and two read-only queries on the agency table, one listing agencies
 * by name and one counting incomplete entries. The connection is configured step by step before
 * the queries are attached to it. Neither query is opened by the constructor; InvalidRecordCount
 * opens its own when called.
 */
#include "dtmJailCfg2.h"
#include "KvxMSQuery.h"
#include "KvxSQLDatabase.h"
#include "PelorinIni.h"

TdtmJailCfg2 *dtmJailCfg2 = nullptr;

TdtmJailCfg2::TdtmJailCfg2(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmJailCfg2"));
    KvxConfigInfo = new TKvxConfigInfo(this);
    dbCfg = new TKvxSQLDatabase(this);
    dbCfg->setObjectName(QStringLiteral("dbCfg"));
    dbCfg->SetProgramName(QStringLiteral("CFG"));
    dbCfg->SetKvxConfigInfo(KvxConfigInfo);
    dbCfg->Options.Provider = QStringLiteral("SQLNCLI.1");
    xbBuiltWithDBConnected = dbCfg->isOpen();
    qryCfgAgncy_Select = new TKvxMSQuery(this, dbCfg);
    qryCfgAgncy_Select->setObjectName(QStringLiteral("qryCfgAgncy_Select"));
    qryCfgAgncy_Select->setSql(
        QStringLiteral("SELECT Org , Org_Abbrev, UniqueKey FROM Cfg.Dbo.CfgAgncy ORDER BY Org"));
    qryCfgAgncy_Select->readOnly = true;
    qryCfgAgncy_InvalidRecordCount = new TKvxMSQuery(this, dbCfg);
    qryCfgAgncy_InvalidRecordCount->setObjectName(QStringLiteral("qryCfgAgncy_InvalidRecordCount"));
    // NULL and the empty string are tested separately, because in SQL a comparison of NULL with ''
    // is not true and such rows would be missed.
    qryCfgAgncy_InvalidRecordCount->setSql(QStringLiteral(
        "SELECT COUNT(*) AS InvalidRecordCount FROM Cfg.Dbo.CfgAgncy WHERE Org IS NULL OR Org = '' "
        "OR Org_Abbrev IS NULL OR Org_Abbrev = ''"));
    qryCfgAgncy_InvalidRecordCount->readOnly = true;
}

TdtmJailCfg2::~TdtmJailCfg2() {
    if (dtmJailCfg2 == this) dtmJailCfg2 = nullptr;
}

int TdtmJailCfg2::InvalidRecordCount() {
    // Closing first makes every call count afresh. COUNT(*) without grouping returns one row even
    // for an empty table, so the field can be read without an emptiness check.
    qryCfgAgncy_InvalidRecordCount->close();
    qryCfgAgncy_InvalidRecordCount->open();
    const int n =
        int(qryCfgAgncy_InvalidRecordCount->fieldByName(QStringLiteral("InvalidRecordCount"))->asInteger());
    qryCfgAgncy_InvalidRecordCount->close();
    return n;
}
