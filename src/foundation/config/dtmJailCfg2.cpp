/*
 * Builds a data module over the agency table of the CFG database: one read-only query lists the
 * agencies by name for bound controls, another counts incomplete rows. Both share one connection
 * and one flag recording whether it was open during construction.
 */
#include "foundation/config/dtmJailCfg2.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "platform/db/DataSource.h"

TdtmJailCfg2 *dtmJailCfg2 = nullptr;

TdtmJailCfg2::TdtmJailCfg2(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmJailCfg2"));
    KvxConfigInfo = new TKvxConfigInfo(this);
    dbCfg = TKvxSQLDatabase::Create(this, QStringLiteral("dbCfg"), QStringLiteral("CFG"), KvxConfigInfo);
    dbCfg->Options.Provider = QStringLiteral("SQLNCLI.1");
    // Read before any query exists, so it keeps the state at construction and does not follow
    // later connects or disconnects.
    xbBuiltWithDBConnected = dbCfg->isOpen();
    qryCfgAgncy_Select = NewModuleQuery(
        this, "qryCfgAgncy_Select", dbCfg,
        QStringLiteral("SELECT Org , Org_Abbrev, UniqueKey FROM Cfg.Dbo.CfgAgncy ORDER BY Org"));
    qryCfgAgncy_Select->readOnly = true;
    dsCfgAgncy = new db::DataSource(this, qryCfgAgncy_Select);
    dsCfgAgncy->setObjectName(QStringLiteral("dsCfgAgncy"));
    qryCfgAgncy_InvalidRecordCount = NewModuleQuery(
        this, "qryCfgAgncy_InvalidRecordCount", dbCfg,
        QStringLiteral("SELECT COUNT(*) AS InvalidRecordCount FROM Cfg.Dbo.CfgAgncy WHERE Org IS NULL OR "
                       "Org = '' OR Org_Abbrev IS NULL OR Org_Abbrev = ''"));
    qryCfgAgncy_InvalidRecordCount->readOnly = true;
    // Both guards get the flag's address, not a copy, so they share this module's single value.
    for (db::DataSet *d : {static_cast<db::DataSet *>(qryCfgAgncy_Select),
                           static_cast<db::DataSet *>(qryCfgAgncy_InvalidRecordCount)})
        GuardBuiltWithDBConnected(d, &xbBuiltWithDBConnected,
                                  QStringLiteral("dmJailCfgs:  ") + QLatin1String(kBuiltWithDBConnectedText));
}

TdtmJailCfg2::~TdtmJailCfg2() {
    // A second instance being destroyed leaves the global pointer to the first intact.
    if (dtmJailCfg2 == this) dtmJailCfg2 = nullptr;
}

int TdtmJailCfg2::InvalidRecordCount() {
    // Closing first makes the open run the count again instead of keeping an earlier result.
    qryCfgAgncy_InvalidRecordCount->close();
    qryCfgAgncy_InvalidRecordCount->open();
    // An aggregate without GROUP BY yields one row even for an empty table, giving 0; a row
    // lacking both name and abbreviation counts once.
    const int n =
        int(qryCfgAgncy_InvalidRecordCount->fieldByName(QStringLiteral("InvalidRecordCount"))->asInteger());
    qryCfgAgncy_InvalidRecordCount->close();
    return n;
}
