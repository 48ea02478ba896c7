/*
 * Creates named queries and tables for an owner, fills in new record keys, and warns and ends when
 * a flag is set. GuardBuiltWithDBConnected ties that check to a data set's scrolling, and
 * BuiltWithDBConnectedExit carries it out.
 */
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/UniqueKey.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"

const char *const kBuiltWithDBConnectedText =
    "You build the Application with the DB connected, please close \r\nand rebuild with DB disconnected !!";

TKvxMSQuery *NewModuleQuery(QObject *owner, const char *name, db::Connection *connection,
                            const QString &sql) {
    auto *q = new TKvxMSQuery(owner, connection);
    q->setObjectName(QLatin1String(name));
    if (!sql.isEmpty()) q->setSql(sql);
    return q;
}

TKvxMSTable *NewModuleTable(QObject *owner, const char *name, db::Connection *connection,
                            const char *tableName, const char *order) {
    auto *t = new TKvxMSTable(owner, connection);
    t->setObjectName(QLatin1String(name));
    t->SetTableName(QLatin1String(tableName));
    t->setOrderFields(QLatin1String(order));
    return t;
}

void SetNewUniqueKey(db::DataSet &dataSet) {
    // A data set without this field is left unchanged.
    if (db::Field *f = dataSet.findField(QStringLiteral("UniqueKey"))) f->setValue(NewUniqueKey());
}

void GuardBuiltWithDBConnected(db::DataSet *dataSet, const bool *builtWithDBConnected,
                               const QString &message, const std::function<void()> &end) {
    // The flag is read through its pointer at each scroll, so it must outlive the handler; message
    // and end are copied.
    db::chainEvent(dataSet->afterScroll, [builtWithDBConnected, message, end](db::DataSet &) {
        if (*builtWithDBConnected) BuiltWithDBConnectedExit(message, end);
    });
}

void BuiltWithDBConnectedExit(const QString &message, const std::function<void()> &end) {
    ui::MessageBox::warning(message);
    // A given end function replaces terminating the application.
    if (end)
        end();
    else
        ui::terminateApplication();
}
