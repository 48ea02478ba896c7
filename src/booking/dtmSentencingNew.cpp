#include "dtmSentencingNew.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/ui/MessageBox.h"
#include <QDateTime>

TdtmSentencingNew *dtmSentencingNew = nullptr;

TdtmSentencingNew::TdtmSentencingNew(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmSentencingNew"));
    KvxConfigInfo = new TKvxConfigInfo(this);
    KvxConfigInfo->setObjectName(QStringLiteral("KvxConfigInfo"));
    dbJAIL = TKvxSQLDatabase::Create(this, QStringLiteral("dbJAIL"), QStringLiteral("JAIL"), KvxConfigInfo);
    qryTvxCase_SelectAll = NewModuleQuery(
        this, "qryTvxCase_SelectAll", dbJAIL,
        QStringLiteral(
            "SELECT BOOKNO, CASENO, ACTIVE, CANCEL, CaseGroup, CaseOrder, CaseStartTime, CaseEndTime, "
            "CasePartTimeFlag, CaseCompleteFlag, CaseLength, CaseTimeServed, CaseTimeWorked, "
            "CaseTimeRemaining, UNIQUEKEY FROM TVXCASE (READUNCOMMITTED) WHERE BOOKNO = :BookNo "
            "ORDER BY CaseGroup, CaseOrder"));
    qryTvxCase_SelectAll->readOnly = true;
    GuardBuiltWithDBConnected(
        qryTvxCase_SelectAll, &xbBuiltWithDBConnected,
        QStringLiteral("dmSentencingNew:  You built the Application with the DB connected, please close \r\n"
                       "and rebuild with DB disconnected."));
    try {
        xbBuiltWithDBConnected = dbJAIL->isOpen();
        const QString group = QStringLiteral("Sentencing");
        xbUseDefaultCTSFromBookingTime =
            dtmSharedINI->GetBooleanValue(group, QStringLiteral("UseDefaultCTSFromBookingTime"), false);
        xiGoodConductDaysPerMonth =
            dtmSharedINI->GetIntegerValue(group, QStringLiteral("GoodConductDaysPerMonth"), 5);
        if (xiGoodConductDaysPerMonth > 20)
            ui::MessageBox::error(
                QStringLiteral("GoodConductDaysPerMonth value is greater than 20.  This is \r\n"
                               "an invalid configuration.  Contact support."));
        xiGainTimePeriodLength = 30 - xiGoodConductDaysPerMonth;
        xiDaysRequiredForWorkCredit =
            dtmSharedINI->GetIntegerValue(group, QStringLiteral("xiDaysRequiredForWorkCredit"), 6);
    } catch (const std::exception &e) {
        ui::MessageBox::message(QString::fromUtf8(e.what()) +
                                QStringLiteral(" Error On: TdtmSentencingNew.DataModuleCreate"));
    }
}

TdtmSentencingNew::~TdtmSentencingNew() {
    if (dtmSentencingNew == this) dtmSentencingNew = nullptr;
}

void TdtmSentencingNew::UpdateInmateWeeknerFlagBaseOnPartTimeCases(const QString &sBookno) {
    const bool own = !dbJAIL->inTransaction();
    if (own) dbJAIL->startTransaction();
    try {
        const int partTime =
            dbJAIL
                ->scalar(
                    QStringLiteral("SELECT COUNT(*) AS PartTimeCaseCount FROM TVXCASE (READUNCOMMITTED) "
                                   "WHERE BOOKNO = :BookNo AND CasePartTimeFlag = 1 AND CaseStartTime <= "
                                   ":CurrentTime AND CaseCompleteFlag = 0"),
                    {{QStringLiteral("BookNo"), sBookno},
                     {QStringLiteral("CurrentTime"), QDateTime::currentDateTime()}})
                .toInt();
        dbJAIL->execute(
            QStringLiteral("UPDATE TARVEX SET WEEKENER = :WeekenderStatus WHERE BOOKNO = :BookNo"),
            {{QStringLiteral("WeekenderStatus"), partTime >= 1}, {QStringLiteral("BookNo"), sBookno}});
        SelectAllCases(sBookno);
        UpdateInmateReleaseTime(sBookno);
        if (own) dbJAIL->commit();
    } catch (...) {
        if (own) dbJAIL->rollback();
        throw;
    }
}

void TdtmSentencingNew::SelectAllCases(const QString &BookNo) {
    qryTvxCase_SelectAll->close();
    qryTvxCase_SelectAll->setParam(QStringLiteral("BookNo"), BookNo);
    qryTvxCase_SelectAll->open();
}

void TdtmSentencingNew::UpdateInmateReleaseTime(const QString &BookNo) {
    const db::Params p{{QStringLiteral("BookNo"), BookNo}};
    const int unsentenced =
        dbJAIL
            ->scalar(QStringLiteral(
                         "SELECT COUNT(*) AS NumberOfUnsentencedCases FROM TVXCASE (READUNCOMMITTED) "
                         "WHERE BOOKNO = :BookNo AND CaseEndTime IS NULL AND CANCEL = 0 AND ACTIVE = 1"),
                     p)
            .toInt();
    const bool noCases = !qryTvxCase_SelectAll->isActive() || qryTvxCase_SelectAll->isEmpty();
    // The latest end stays empty when no case has one (rather than becoming the zero date).
    dbJAIL->execute(
        unsentenced > 0 || noCases
            ? QStringLiteral("UPDATE TARVEX SET InmateReleaseTime = NULL WHERE BOOKNO = :BookNo")
            : QStringLiteral("UPDATE TARVEX SET InmateReleaseTime = (SELECT MAX(C.CaseEndTime) FROM "
                             "TVXCASE C WHERE C.BOOKNO = :BookNo) WHERE BOOKNO = :BookNo"),
        p);
}
