/*
 * Sets up the jail connection by hand, giving it its program name and configuration before a query
 * is bound to it. The query receives a name but no SQL here.
 */
#include "dtmJailTransactionLogging.h"
#include "KvxMSQuery.h"
#include "KvxSQLDatabase.h"
#include "PelorinIni.h"

TdtmJailTransactionLogging *dtmJailTransactionLogging = nullptr;

TdtmJailTransactionLogging::TdtmJailTransactionLogging(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmJailTransactionLogging"));
    KvxConfigInfo = new TKvxConfigInfo(this);
    dbJAIL = new TKvxSQLDatabase(this);
    dbJAIL->setObjectName(QStringLiteral("dbJAIL"));
    dbJAIL->SetProgramName(QStringLiteral("JAIL"));
    dbJAIL->SetKvxConfigInfo(KvxConfigInfo);
    qryUnknownLogTable = new TKvxMSQuery(this, dbJAIL);
    qryUnknownLogTable->setObjectName(QStringLiteral("qryUnknownLogTable"));
}

TdtmJailTransactionLogging::~TdtmJailTransactionLogging() {
    // A second instance may be destroyed without disturbing the global, which is cleared only by
    // the one it refers to.
    if (dtmJailTransactionLogging == this) dtmJailTransactionLogging = nullptr;
}
