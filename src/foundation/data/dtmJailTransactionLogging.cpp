/*
 * Builds the jail connection and a query bound to it, which is given a name but no SQL here.
 * Configuration comes first because the connection is created from it, and the query last because
 * it needs the connection.
 */
#include "foundation/data/dtmJailTransactionLogging.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/config/PelorinIni.h"

TdtmJailTransactionLogging *dtmJailTransactionLogging = nullptr;

TdtmJailTransactionLogging::TdtmJailTransactionLogging(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmJailTransactionLogging"));
    KvxConfigInfo = new TKvxConfigInfo(this);
    dbJAIL = TKvxSQLDatabase::Create(this, QStringLiteral("dbJAIL"), QStringLiteral("JAIL"), KvxConfigInfo);
    qryUnknownLogTable = new TKvxMSQuery(this, dbJAIL);
    qryUnknownLogTable->setObjectName(QStringLiteral("qryUnknownLogTable"));
}

TdtmJailTransactionLogging::~TdtmJailTransactionLogging() {
    // Clears the global only if it refers to this instance.
    if (dtmJailTransactionLogging == this) dtmJailTransactionLogging = nullptr;
}
