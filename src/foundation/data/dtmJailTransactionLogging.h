#pragma once
// The transaction-logging module of the start-up order: its jail connection and a scratch query.
// The audit rows themselves are written by WriteTransLog (TransLog.h).
#include <QObject>

class TKvxConfigInfo;
class TKvxSQLDatabase;
class TKvxMSQuery;

class TdtmJailTransactionLogging : public QObject {
    Q_OBJECT
public:
    explicit TdtmJailTransactionLogging(QObject *owner = nullptr);
    ~TdtmJailTransactionLogging() override;

    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbJAIL = nullptr; // "JAIL"
    TKvxMSQuery *qryUnknownLogTable = nullptr;
};

extern TdtmJailTransactionLogging *dtmJailTransactionLogging;
