#pragma once
// The site options that every workstation shares: table SharedIni of the configuration database,
// one row per group and identifier, the value held as text. Every read names its own default, so
// that a missing row (or a database that cannot be read) never stops anything.
//
//   Booleans  "1" or any case of "TRUE" read true, "0" or any case of "FALSE" false; any other
//             text (a missing row, "", "YES", " 1") reads as the caller's default.
//   Integers  decimal digits; anything that is not an integer reads as the caller's default.
//
// Failures: a read that fails shows the error and answers the caller's default; a write that
// fails shows the error and answers false, so that a settings screen can keep its changes
// on the screen. Nothing is raised to the caller.
//
// A write is one statement that inserts the row or updates the one already there, backed by the
// unique index on (VariableGroup, VariableId): two workstations creating the same option at the
// same moment leave one row.
#include <QObject>
#include <QString>
#include <exception>

class TKvxConfigInfo;
class TKvxSQLDatabase;
class TKvxMSQuery;

class TdtmSharedINI : public QObject {
    Q_OBJECT
public:
    explicit TdtmSharedINI(QObject *owner = nullptr);
    ~TdtmSharedINI() override;

    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbCFG = nullptr; // program ID "CFG"
    TKvxMSQuery *qryGetVariableValue = nullptr;
    TKvxMSQuery *qryCountVariableId = nullptr;
    TKvxMSQuery *qryInsertVariableValue = nullptr; // inserts, or updates the existing row

    QString GetStringValue(const QString &VariableGroup, const QString &VariableId,
                           const QString &DefaultValue);
    bool GetBooleanValue(const QString &VariableGroup, const QString &VariableId, bool DefaultValue);
    int GetIntegerValue(const QString &VariableGroup, const QString &VariableId, int DefaultValue);
    // True when the row exists; also true when the check itself fails (after showing the error),
    // so that a caller never takes a row it could not see for a missing one.
    bool CheckIfExist(const QString &VariableGroup, const QString &VariableId);

    // Each answers whether the value was stored.
    bool WriteVariableValue(const QString &VariableGroup, const QString &VariableId,
                            const QString &VariableValue);
    bool WriteStringValue(const QString &VariableGroup, const QString &VariableId,
                          const QString &VariableValue);
    bool WriteIntegerValue(const QString &VariableGroup, const QString &VariableId, int VariableValue);
    // "TRUE" / "FALSE".
    bool WriteBooleanValue(const QString &VariableGroup, const QString &VariableId, bool VariableValue);
    // The decimal digits: an option stored as an enumeration's ordinal.
    bool WriteBooleanValue(const QString &VariableGroup, const QString &VariableId, int VariableValue);
};

extern TdtmSharedINI *dtmSharedINI;

// The identifier of an option that differs per workstation: "Option (COMPUTER)", with this
// computer's name.
QString WorkstationVariableId(const QString &optionName);

// The insert-or-update of one option row (:VariableGroup, :VariableId, :VariableValue).
QString SharedIniUpsertSql();

namespace db {
class DataSet;
}
// Opens the option query with :VariableGroup and :VariableId and reads the first row's
// VariableValue into `value` (when given); false when there is no row. The query is closed
// again; a database error propagates.
bool ReadSharedIniRow(db::DataSet &query, const QString &group, const QString &id, QString *value);
// Stores the value through the insert-or-update query (SharedIniUpsertSql) on its connection;
// answers whether it was stored. A failure is reported as below, naming `procedure`.
bool WriteSharedIniRow(db::DataSet &upsert, const QString &group, const QString &id, const QString &value,
                       const QString &procedure);
// How the settings readers and writers report a failure: the query (when given) is closed and
// the message is shown with " / Procedure : " and the routine's name in an error box.
void ReportSharedIniFailure(db::DataSet *query, const std::exception &e, const QString &procedure);
