/*
 * Builds a chain in which each object needs the one before it: configuration, jail connection, a
 * query ordered by day, and the source that data-bound controls attach to. The constructor leaves
 * the query closed; rows come once BookNo is set and the query is opened.
 */
#include "dtmWorkLog.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/db/DataSource.h"
#include "platform/db/Formats.h"

// The constructor does not fill this pointer; whoever creates the shared module assigns it.
TdtmWorkLog *dtmWorkLog = nullptr;

TdtmWorkLog::TdtmWorkLog(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmWorkLog"));
    KvxConfigInfo = new TKvxConfigInfo(this);
    dbJAIL = TKvxSQLDatabase::Create(this, QStringLiteral("dbJAIL"), QStringLiteral("JAIL"), KvxConfigInfo);
    qryWorkLog_Select = NewModuleQuery(
        this, "qryWorkLog_Select", dbJAIL,
        QStringLiteral(
            "SELECT BookNo, WorkLogDate, WorkLogId, TrustyType, TrustyTypeDescription, UniqueKey FROM "
            "WorkLog WHERE BookNo = :BookNo ORDER BY WorkLogDate"));
    // Display labels and the day as a short date, set on every opening (fields come with it).
    db::chainEvent(qryWorkLog_Select->afterOpen, [](db::DataSet &d) {
        d.fieldByName(QStringLiteral("WorkLogDate"))->displayLabel = QStringLiteral("Days of Work Credit");
        d.fieldByName(QStringLiteral("WorkLogDate"))->displayFormat = db::displayFormats().shortDateFormat;
        d.fieldByName(QStringLiteral("TrustyType"))->displayLabel = QStringLiteral("Trusty Status");
        d.fieldByName(QStringLiteral("TrustyTypeDescription"))->displayLabel =
            QStringLiteral("Trusty Description");
    });
    dsWorkLog_Select = new db::DataSource(this, qryWorkLog_Select);
    dsWorkLog_Select->setObjectName(QStringLiteral("dsWorkLog_Select"));
}

TdtmWorkLog::~TdtmWorkLog() {
    // Clears the shared pointer only when it names this very object, so destroying a second
    // instance leaves the pointer to the first one intact.
    if (dtmWorkLog == this) dtmWorkLog = nullptr;
}
