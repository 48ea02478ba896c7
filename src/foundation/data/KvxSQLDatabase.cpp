/*
 * A database connection that gets its connection string from a configuration object, looked up by
 * program ID. Changing either the ID or the configuration refreshes the string, or blanks it when
 * one of them is taken away, and beforeConnect asks once more so that a changed configuration
 * takes effect at the next connect.
 */
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/config/PelorinIni.h"

TKvxSQLDatabase::TKvxSQLDatabase(QObject *owner) : db::Connection(owner) {
    setConnectionString(QString());
}

void TKvxSQLDatabase::SetProgramName(const QString &id) {
    const bool had = !m_programName.isEmpty();
    m_programName = id;
    if (!id.isEmpty())
        RefreshConnectString();
    else if (had)
        setConnectionString(QString());
}

void TKvxSQLDatabase::SetKvxConfigInfo(TKvxCustomConfigInfo *config) {
    m_config = config;
    if (m_programName.isEmpty()) return;
    if (config)
        RefreshConnectString();
    else
        setConnectionString(QString());
}

void TKvxSQLDatabase::RefreshConnectString() {
    if (m_config) setConnectionString(m_config->GetConnectString(m_programName));
}

void TKvxSQLDatabase::beforeConnect() {
    RefreshConnectString();
}

QString TKvxSQLDatabase::HelpFilePath() const {
    return m_config ? m_config->GetHelpPath(m_programName) : QString();
}

QString TKvxSQLDatabase::LogFilePath() const {
    return m_config ? m_config->GetLogPath(m_programName) : QString();
}

TKvxSQLDatabase *TKvxSQLDatabase::Create(QObject *owner, const QString &name, const QString &programId,
                                         TKvxCustomConfigInfo *config) {
    auto *c = new TKvxSQLDatabase(owner);
    c->setObjectName(name);
    c->SetProgramName(programId);
    // Setting the configuration last means the string is asked for once: without a configuration,
    // SetProgramName above has nothing to ask.
    c->SetKvxConfigInfo(config);
    return c;
}

TKvxMSQuery *TKvxSQLDatabase::CreateDataSet(QObject *owner) {
    return new TKvxMSQuery(owner, this);
}
