#pragma once
// Rows of the configuration database that tests store: shared settings and the primary agency.
#include "foundation/data/KeptReads.h"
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
    // Stored as another workstation stores it: this one sees it at once, not after its kept reads age.
    keptreads::forgetAll();
}

// The site's primary agency, which numbering and the officer log draw on; kept when the site has one.
inline void StorePrimaryAgency(db::Connection &cfg) {
    if (cfg.scalar(QStringLiteral("SELECT COUNT(*) FROM CFGAGNCY")).toInt() == 0)
        cfg.execute(QStringLiteral("INSERT INTO CFGAGNCY (ORG_ABBREV, ORG, IS_PRIMARY, UNIQUEKEY) VALUES "
                                   "('LCSO', 'County', 1, 'AGENCYAAAAAAAAAAAAAAA1')"));
    keptreads::forgetAll();
}

} // namespace tvxtest
