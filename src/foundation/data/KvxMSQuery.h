#pragma once
// The datasets of every data module: record locks on edit and delete, refresh before edit,
// trimmed texts. A refused lock raises EKvxDBLockError naming who holds the row.
#include "platform/db/DataSet.h"

class TKvxSQLDatabase;

class EKvxDBLockError : public db::Error {
public:
    EKvxDBLockError(const QString &message, const QString &databaseName, const QString &tableName,
                    const QString &uniqueKey, const QString &computerName, const QString &userName,
                    const QString &programName, const QDateTime &timeLocked);
    QString DatabaseName, TableName, UniqueKey, ComputerName, UserName, ProgramName;
    QDateTime TimeLocked;
};

// The record-lock behaviour shared by the four dataset classes.
class TKvxCustomMSQuery : public db::DataSet {
    Q_OBJECT
public:
    explicit TKvxCustomMSQuery(QObject *owner = nullptr, db::Connection *connection = nullptr);
    ~TKvxCustomMSQuery() override;

    bool RecordLocksMake = true;
    bool &RecordLocksCheck = RecordLocksMake; // the same flag under its second stored name
    QString FLockTableName;                   // the lock this dataset holds now; empty when none
    bool IsLocked();                          // RecordLocksMake and IsRecordLocked(this)
    static QString KvxVersion() { return QStringLiteral("2.1"); }

    // The lock operations (also used by the keyed-lock routines).
    void CreateRecordLock();
    void InsertLockRow(const QString &key);
    void DropRecordLock();
    EKvxDBLockError BuildLockError(const QString &lockName);
    QString LockName(const QString &key) const;
    // The refusal of a post whose record lock was lost while the row was being edited.
    static QString LockLostMessage();

protected:
    void doEdit() override;
    void doDelete() override;
    void doPost() override;
    void doCancel() override;
    void doClose() override;
};

class TKvxMSQuery : public TKvxCustomMSQuery {
    Q_OBJECT
public:
    using TKvxCustomMSQuery::TKvxCustomMSQuery;
};

// A table dataset: SELECT * FROM TableName, ordered by its order fields.
class TKvxMSTable : public TKvxCustomMSQuery {
    Q_OBJECT
public:
    using TKvxCustomMSQuery::TKvxCustomMSQuery;
    void SetTableName(const QString &t) { setTableName(t); }
    QString TableName() const { return tableName(); }
};

// Runs a registered stored procedure with the dataset's parameters.
class TKvxMSStoredProc : public TKvxCustomMSQuery {
    Q_OBJECT
public:
    using TKvxCustomMSQuery::TKvxCustomMSQuery;
    QString StoredProcName;
    void ExecProc();
};

struct TKvxIndexDef {
    QString Name;
    QString Fields; // ";"-separated
    bool CaseInsensitive = true;
    bool Descending = false;
};

// A query bound to a table whose ORDER BY follows a chosen index of the table.
class TKvxMSSearchQuery : public TKvxCustomMSQuery {
    Q_OBJECT
public:
    using TKvxCustomMSQuery::TKvxCustomMSQuery;
    void SetTableName(const QString &table);
    QString TableName() const { return m_table; }
    void SetIndexName(const QString &name);
    QString IndexName() const { return m_indexName; }
    void SetIndexDefs(const QList<TKvxIndexDef> &defs) { m_indexDefs = defs; }
    const QList<TKvxIndexDef> &IndexDefs() const { return m_indexDefs; }
    bool AutoLoadIndexDefs = true;
    void LoadIndexDefs();

private:
    QString m_table;
    QString m_indexName;
    QList<TKvxIndexDef> m_indexDefs;
};

// Workstation facts the lock holder row records.
QString KvxComputerName();
QString KvxUserName();
QString KvxProgramName();
