#pragma once
// One shared setting of the configuration database, replacing what the site set-up stored.
#include "foundation/data/UniqueKey.h"
#include "platform/db/Connection.h"
#include <QString>

namespace tvxtest {

inline void StoreSetting(db::Connection &cfg, const QString &group, const QString &key, const QString &value) {
    cfg.execute(QStringLiteral("DELETE FROM SharedIni WHERE VariableGroup = :G AND VariableId = :K"),
                {{QStringLiteral("G"), group}, {QStringLiteral("K"), key}});
    cfg.execute(QStringLiteral("INSERT INTO SharedIni (VariableGroup, VariableId, VariableValue, UniqueKey) "
                               "VALUES (:G, :K, :V, :U)"),
                {{QStringLiteral("G"), group},
                 {QStringLiteral("K"), key},
                 {QStringLiteral("V"), value},
                 {QStringLiteral("U"), NewUniqueKey()}});
}

} // namespace tvxtest
