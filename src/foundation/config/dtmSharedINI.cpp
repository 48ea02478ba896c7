/*
 * Reads and writes rows of the shared settings table, found by group and id, with free functions
 * that other modules can use and a TdtmSharedINI object on top of them. Reads pass through
 * keptreads, and a successful write forgets the kept answer for that row so the next read goes to
 * the server. The typed getters build on GetStringValue and the typed writers on
 * WriteVariableValue, so all values are stored as text. Database errors are shown to the user and
 * turned into a default or a fixed answer instead of being thrown on.
 */
#include "foundation/config/dtmSharedINI.h"

#include "foundation/config/PelorinIni.h"
#include "foundation/data/KeptReads.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/procedures/ServerFunctions.h"
#include "platform/db/BoolText.h"
#include "platform/ui/MessageBox.h"

// One statement, so that two workstations writing a new option at once leave one row.
QString SharedIniUpsertSql() {
    // The conflict clause depends on a unique constraint over VariableGroup and VariableId. An
    // existing row keeps its UniqueKey, since that column is not in the update list. Group and id
    // are rewritten too, so where the match ignores case the row takes the spelling of the latest
    // write.
    return QStringLiteral("INSERT INTO SharedIni (VariableGroup, VariableId, VariableValue, UniqueKey)\n"
                          "VALUES (:VariableGroup, :VariableId, :VariableValue, "
                          "kvxadmin.dbo.fnkvx_GetUniqueID(NEWID()))\n"
                          "ON CONFLICT (VariableGroup, VariableId) DO UPDATE SET VariableGroup = "
                          "excluded.VariableGroup, VariableId = excluded.VariableId, VariableValue = "
                          "excluded.VariableValue");
}

TdtmSharedINI *dtmSharedINI = nullptr;

// Answers whether a row exists and fills `value` just when it does. The query must have the
// parameters VariableGroup and VariableId and return a VariableValue column. Errors are passed to
// the caller, who is expected to close the query, as ReportSharedIniFailure does.
bool ReadSharedIniRow(db::DataSet &query, const QString &group, const QString &id, QString *value) {
    const QVariant row = keptreads::read(query.connection(), {QStringLiteral("SharedIni"), group, id}, [&] {
        // Closed first so that open runs the statement with the new parameters and does not stay
        // on the rows of the last read.
        query.close();
        query.setParam(QStringLiteral("VariableGroup"), group);
        query.setParam(QStringLiteral("VariableId"), id);
        query.open();
        // No row is an answer of its own (invalid); an empty or null value is an empty text.
        const QVariant read =
            query.isEmpty() ? QVariant() : QVariant(query.fieldByName(QStringLiteral("VariableValue"))->asString());
        query.close();
        return read;
    });
    // A null `value` is allowed, for callers that ask just about existence.
    if (row.isValid() && value) *value = row.toString();
    return row.isValid();
}

// The statement is run on the connection and the dataset is not opened; `upsert` serves as the
// holder of SQL and parameters. The key is forgotten after the statement succeeds, and its parts
// must match those in ReadSharedIniRow, or readers would go on getting the old value.
bool WriteSharedIniRow(db::DataSet &upsert, const QString &group, const QString &id, const QString &value,
                       const QString &procedure) {
    try {
        upsert.setParam(QStringLiteral("VariableGroup"), group);
        upsert.setParam(QStringLiteral("VariableId"), id);
        upsert.setParam(QStringLiteral("VariableValue"), value);
        upsert.connection()->execute(upsert.sql(), upsert.params());
        // The next read asks the server again.
        keptreads::forget(keptreads::key(upsert.connection(), {QStringLiteral("SharedIni"), group, id}));
        return true;
    } catch (const std::exception &e) {
        ReportSharedIniFailure(nullptr, e, procedure);
        return false;
    }
}

// `query` may be null when there is no open dataset to tidy up, as after a failed write.
void ReportSharedIniFailure(db::DataSet *query, const std::exception &e, const QString &procedure) {
    if (query) {
        try {
            // An error while closing is swallowed so that the user sees the first failure, which
            // is the one that explains the problem.
            query->close();
        } catch (...) {
        }
    }
    ui::MessageBox::error(QString::fromUtf8(e.what()) + QStringLiteral(" / Procedure : ") + procedure);
}

TdtmSharedINI::TdtmSharedINI(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmSharedINI"));
    // The insert statement calls the unique-key server function.
    RegisterServerFunctions();
    KvxConfigInfo = new TKvxConfigInfo(this);
    KvxConfigInfo->setObjectName(QStringLiteral("KvxConfigInfo"));
    dbCFG = new TKvxSQLDatabase(this);
    dbCFG->setObjectName(QStringLiteral("dbCFG"));
    dbCFG->SetProgramName(QStringLiteral("CFG"));
    dbCFG->SetKvxConfigInfo(KvxConfigInfo);

    auto query = [this](const char *name, const QString &sql) {
        auto *q = new TKvxMSQuery(this, dbCFG);
        q->setObjectName(QLatin1String(name));
        // These flags apply to all three queries, the upsert included. Its write still goes
        // through, because WriteSharedIniRow runs the SQL on the connection and does not edit the
        // dataset.
        q->RecordLocksMake = false;
        q->readOnly = true;
        q->setSql(sql);
        return q;
    };
    qryGetVariableValue =
        query("qryGetVariableValue",
              QStringLiteral("Select [VariableGroup], [VariableId], [VariableValue], [UNIQUEKEY] "
                             "from SharedINI where VariableGroup = :VariableGroup and VariableId "
                             "= :VariableId"));
    qryCountVariableId = query(
        "qryCountVariableId", QStringLiteral("Select Count(VariableId) as VariableCount from SharedINI where "
                                             "VariableGroup = :VariableGroup and VariableId = :VariableId"));
    // One statement, so that two workstations writing a new option at once leave one row.
    qryInsertVariableValue = query("qryInsertVariableValue", SharedIniUpsertSql());
}

TdtmSharedINI::~TdtmSharedINI() {
    // An instance that is not the shared one leaves the global pointer untouched.
    if (dtmSharedINI == this) dtmSharedINI = nullptr;
}

QString TdtmSharedINI::GetStringValue(const QString &VariableGroup, const QString &VariableId,
                                      const QString &DefaultValue) {
    try {
        QString value;
        // An empty or null value is an answer of its own, not the default.
        return ReadSharedIniRow(*qryGetVariableValue, VariableGroup, VariableId, &value) ? value
                                                                                         : DefaultValue;
    } catch (const std::exception &e) {
        ReportSharedIniFailure(qryGetVariableValue, e, QStringLiteral("TdtmSharedINI.GetStringValue"));
        return DefaultValue;
    }
}

bool TdtmSharedINI::GetBooleanValue(const QString &VariableGroup, const QString &VariableId,
                                    bool DefaultValue) {
    // An empty default is passed down, so a missing row or a failed read reaches the conversion as
    // an empty text. A text the accepted spellings do not cover gives DefaultValue.
    const QString s = GetStringValue(VariableGroup, VariableId, QString());
    return db::boolFromText(s,
                            db::BoolSpelling::Words | db::BoolSpelling::ZeroOne | db::BoolSpelling::Untrimmed)
        .value_or(DefaultValue);
}

int TdtmSharedINI::GetIntegerValue(const QString &VariableGroup, const QString &VariableId,
                                   int DefaultValue) {
    const QString s = GetStringValue(VariableGroup, VariableId, QString());
    // Unlike GetStringValue, an empty stored value counts as no answer here. "42" gives 42, while
    // "42x" or a number too large for int gives DefaultValue.
    if (s.isEmpty()) return DefaultValue;
    bool ok = false;
    const int v = s.toInt(&ok, 10);
    return ok ? v : DefaultValue;
}

bool TdtmSharedINI::CheckIfExist(const QString &VariableGroup, const QString &VariableId) {
    TKvxMSQuery *q = qryCountVariableId;
    // Asks the server on each call, since it does not go through keptreads. The count returns one
    // row even when nothing matches, so the field can be read without testing for an empty result.
    try {
        q->close();
        q->setParam(QStringLiteral("VariableGroup"), VariableGroup);
        q->setParam(QStringLiteral("VariableId"), VariableId);
        q->open();
        const bool exists = q->fieldByName(QStringLiteral("VariableCount"))->asInteger() > 0;
        q->close();
        return exists;
    } catch (const std::exception &e) {
        ReportSharedIniFailure(q, e, QStringLiteral("TdtmSharedINI.CheckIfExist"));
        // A failed check claims the setting exists, so that a caller does not write a fresh value
        // over a row it merely could not read.
        return true;
    }
}

bool TdtmSharedINI::WriteVariableValue(const QString &VariableGroup, const QString &VariableId,
                                       const QString &VariableValue) {
    return WriteSharedIniRow(*qryInsertVariableValue, VariableGroup, VariableId, VariableValue,
                             QStringLiteral("TdtmSharedINI.WriteVariableValue"));
}

bool TdtmSharedINI::WriteStringValue(const QString &VariableGroup, const QString &VariableId,
                                     const QString &VariableValue) {
    return WriteVariableValue(VariableGroup, VariableId, VariableValue);
}

bool TdtmSharedINI::WriteIntegerValue(const QString &VariableGroup, const QString &VariableId,
                                      int VariableValue) {
    // Stored as plain decimal digits, the form GetIntegerValue reads back.
    return WriteVariableValue(VariableGroup, VariableId, QString::number(VariableValue));
}

// The type of the argument selects the overload and with it the stored text: passing true stores
// "TRUE", while passing 1 stores "1" through the int version below.
bool TdtmSharedINI::WriteBooleanValue(const QString &VariableGroup, const QString &VariableId,
                                      bool VariableValue) {
    return WriteVariableValue(VariableGroup, VariableId,
                              VariableValue ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

// Stores the number as given and does not reduce it to 0 or 1, so 5 is stored as "5".
bool TdtmSharedINI::WriteBooleanValue(const QString &VariableGroup, const QString &VariableId,
                                      int VariableValue) {
    return WriteVariableValue(VariableGroup, VariableId, QString::number(VariableValue));
}

// Makes an option specific to one computer by putting its name into the id: "Printer" on a
// computer named DESK7 becomes "Printer (DESK7)". Both parts are filled in by one arg call, so a
// "%2" inside the option name is not replaced.
QString WorkstationVariableId(const QString &optionName) {
    return QStringLiteral("%1 (%2)").arg(optionName, KvxComputerName());
}
