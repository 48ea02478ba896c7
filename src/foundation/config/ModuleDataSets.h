#pragma once
// What the configuration modules do alike when they make their datasets: a named query or table
// on one of their connections, the new row's unique key, and the built-with-live-connections
// guard on the first scroll.
#include <QString>
#include <functional>

class QObject;
class TKvxMSQuery;
class TKvxMSTable;

namespace db {
class Connection;
class DataSet;
} // namespace db

// A query named `name` on the connection, with its SQL when one is given.
TKvxMSQuery *NewModuleQuery(QObject *owner, const char *name, db::Connection *connection,
                            const QString &sql = {});
// A table dataset named `name`, ordered by `order` (empty: no order).
TKvxMSTable *NewModuleTable(QObject *owner, const char *name, db::Connection *connection,
                            const char *tableName, const char *order);

// The after-insert handler of the configuration datasets: the UniqueKey field, found without
// regard to case, gets a new key; a dataset without that field is left alone.
void SetNewUniqueKey(db::DataSet &dataSet);

// The warning of a module that was saved with its connections open.
extern const char *const kBuiltWithDBConnectedText;
// Shows `message` in a warning box and ends the program: through `end` when given, else the
// platform's way.
void BuiltWithDBConnectedExit(const QString &message = QLatin1String(kBuiltWithDBConnectedText),
                              const std::function<void()> &end = {});
// Hooks the guard to the dataset's scroll, after what the scroll did already: while
// `*builtWithDBConnected` is set, a scroll ends the program as BuiltWithDBConnectedExit does.
void GuardBuiltWithDBConnected(db::DataSet *dataSet, const bool *builtWithDBConnected,
                               const QString &message = QLatin1String(kBuiltWithDBConnectedText),
                               const std::function<void()> &end = {});
