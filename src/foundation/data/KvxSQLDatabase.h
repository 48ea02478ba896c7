#pragma once
// The one connection class of every data module: it keeps no connection string of its own but
// asks its configuration component for the string of its program ID at every connect.
#include "platform/db/Connection.h"

class TKvxCustomConfigInfo;
class TKvxMSQuery;

struct TKvxSQLDatabaseOptions {
    int DefaultLockTimeout = -1;
    bool KeepDesignConnected = false;
    QString Provider; // carried for stored settings; the backend comes from the connection string
};

class TKvxSQLDatabase : public db::Connection {
    Q_OBJECT
public:
    explicit TKvxSQLDatabase(QObject *owner = nullptr);

    QString ProgramName() const { return m_programName; }
    void SetProgramName(const QString &id);
    TKvxCustomConfigInfo *KvxConfigInfo() const { return m_config; }
    void SetKvxConfigInfo(TKvxCustomConfigInfo *config);
    void RefreshConnectString();

    TKvxSQLDatabaseOptions Options;
    QString HelpFilePath() const;
    QString LogFilePath() const;
    static QString KvxVersion() { return QStringLiteral("2.1"); }

    // A connection of a data module: named, for that program ID, asking that configuration.
    static TKvxSQLDatabase *Create(QObject *owner, const QString &name, const QString &programId,
                                   TKvxCustomConfigInfo *config);

    // A new scratch query bound to this connection, owned by `owner`.
    TKvxMSQuery *CreateDataSet(QObject *owner);

protected:
    void beforeConnect() override;

private:
    QString m_programName;
    TKvxCustomConfigInfo *m_config = nullptr;
};
