/*
 * Builds the SQL conditions that keep sealed cases from a user without the right; they share the
 * parameter SEESSEALED, which Bind must set before the statement runs.
 */
#include "foundation/signin/SealedCases.h"
#include "foundation/signin/JailPermissionsReader.h"
#include "platform/db/DataSet.h"
#include "platform/db/Params.h"

namespace sealedcases {

QString CaseVisible(const QString &c) {
    // A NULL SEAL counts as not sealed.
    return QStringLiteral("(:SEESSEALED = 1 OR COALESCE(%1.SEAL, 0) = 0)").arg(c);
}

QString CaseHidden(const QString &c) {
    return QStringLiteral("(:SEESSEALED = 0 AND %1.SEAL = 1)").arg(c);
}

QString OfCaseVisible(const QString &g) {
    // A row whose case is not found stays visible.
    return QStringLiteral("(:SEESSEALED = 1 OR NOT EXISTS (SELECT 1 FROM TVXCASE SK (READUNCOMMITTED) WHERE "
                          "SK.BOOKNO = %1.BOOKNO AND SK.CASENO = %1.CASENO AND SK.SEAL = 1))")
        .arg(g);
}

QString RankedCasesAllHidden(const QString &b) {
    const QString ranked = QStringLiteral(
        "EXISTS (SELECT 1 FROM TVXCASE RK (READUNCOMMITTED) JOIN CFGCASST RS (READUNCOMMITTED) ON "
        "RS.CASE_STATUS_CODE = RK.STATUS WHERE RK.BOOKNO = %1.BOOKNO%2)");
    // True when a ranked case exists but none is visible, so a booking without ranked cases does
    // not qualify. The text has no outer parentheses: put some round it before negating it.
    return ranked.arg(b, QString()) + QStringLiteral(" AND NOT ") +
           ranked.arg(b, QStringLiteral(" AND ") + CaseVisible(QStringLiteral("RK")));
}

bool UserSees() {
    return JailPermissionsReader::HasViewSealedFullAccess();
}

void Bind(db::DataSet &d, bool sees) {
    d.setParam(QLatin1String(kParam), sees ? 1 : 0);
}

void Bind(db::Params &p, bool sees) {
    p.set(QLatin1String(kParam), sees ? 1 : 0);
}

} // namespace sealedcases
