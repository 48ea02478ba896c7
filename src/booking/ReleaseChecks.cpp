// Questions asked of a booking before a release or check-out.
#include "dtmTarvex.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/db/DataSet.h"
#include "platform/ui/MessageBox.h"

bool TdtmTarvex::CheckIfCasesPending() {
    try {
        qryGeneric->close();
        qryGeneric->setSql(QStringLiteral(
            "SELECT COUNT(BOOKNO) AS Expr FROM TVXCASE (READUNCOMMITTED) WHERE BOOKNO = :BOOKNO "
            "AND ACTIVE = 1 AND CANCEL = 0"));
        qryGeneric->setParam(QStringLiteral("BOOKNO"), xsTvxNO.trimmed());
        qryGeneric->open();
        const bool pending = qryGeneric->fieldByName(QStringLiteral("Expr"))->asInteger() != 0;
        qryGeneric->close();
        // The booking row's flag follows the cases each time the question is asked.
        SetInmateCasePendingFlag(pending, xsTvxMNINO, xsTvxNO);
        return pending;
    } catch (const std::exception &e) {
        qryGeneric->close();
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" On: TdtmTarvex.CheckIfCasesPending"));
        return false;
    }
}

bool TdtmTarvex::InmateVictimsNeedToBeNotify(const QString &sBookNo) {
    try {
        qryGeneric->close();
        qryGeneric->setSql(QStringLiteral("SELECT BOOKNO FROM TVXVICTIM (READUNCOMMITTED) WHERE BOOKNO = "
                                          ":BOOKNO AND NOTIFYOFREL = :NOTIFYOFREL"));
        qryGeneric->setParam(QStringLiteral("BOOKNO"), sBookNo);
        qryGeneric->setParam(QStringLiteral("NOTIFYOFREL"), true);
        qryGeneric->open();
        const bool nobody = qryGeneric->isEmpty();
        qryGeneric->close();
        return nobody;
    } catch (const std::exception &e) {
        qryGeneric->close();
        ui::MessageBox::error(QString::fromUtf8(e.what()) +
                              QStringLiteral(" Error On TdtmTarvex.InmateVictimsNeedToBeNotify"));
        return false;
    }
}
