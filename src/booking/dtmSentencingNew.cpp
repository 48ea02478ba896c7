/*
 * Loads the site's sentencing settings and keeps two columns of the booking row, WEEKENER and
 * InmateReleaseTime, in step with the booking's cases. The constructor builds the queries and then
 * reads the settings. The weekender update runs the count, the flag, the case list and the release
 * time in one transaction and in that order, because the release time looks at the case list just
 * opened. The remaining methods write stays and absences as mirrored pairs: one statement inserts
 * a row without its closing time, and its partner later finds that row by the missing time.
 */
#include "dtmSentencingNew.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/ui/MessageBox.h"
#include <QDateTime>

TdtmSentencingNew *dtmSentencingNew = nullptr;

// The queries and the database are created with this object as parent, and the queries are only
// prepared here, not opened. The shared settings module has to exist already, because the settings
// are read before the constructor returns.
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
    // Both ends count: an absence contains the moments of its check-out and of its check-in.
    const QString absences = QStringLiteral(
        "SELECT O.CheckOutTime, O.CheckInTime, COALESCE(R.CheckInOutReasonString, 'Unknown') AS Reason "
        "FROM CheckOutIn O (READUNCOMMITTED) LEFT JOIN CfgCheckInOutReasons R (READUNCOMMITTED) ON "
        "R.CheckInOutReasonCode = O.CheckOutReasonCode WHERE O.BookNo = :BookNo AND ");
    // Both comparisons include equality. An absence from 09:00 to 11:00 contains 09:00 and 11:00
    // but not 11:01. An absence still open has a null CheckInTime, so the second comparison is
    // never true for it and the row is left out.
    const QString contains =
        QStringLiteral("(O.CheckOutTime <= :CheckOutDateTime AND O.CheckInTime >= :CheckOutDateTime)");
    const QString order = QStringLiteral(" ORDER BY O.CheckOutTime");
    qryCheckCheckOutTime = NewModuleQuery(this, "qryCheckCheckOutTime", dbJAIL, absences + contains + order);
    // The extra branch compares with the latest check-out among the booking's open absences. With
    // one open since 10:00 and a check-in asked for at 12:00, a closed absence from 09:00 to 11:00
    // is listed, since 11:00 lies between the two. Without an open absence MAX is null, the branch
    // matches nothing and only the containment test remains. The outer parentheses keep the OR
    // inside the BookNo condition.
    qryCheckCheckInTime = NewModuleQuery(
        this, "qryCheckCheckInTime", dbJAIL,
        absences +
            QStringLiteral("((O.CheckInTime < :CheckOutDateTime AND O.CheckInTime > (SELECT "
                           "MAX(P.CheckOutTime) FROM CheckOutIn P (READUNCOMMITTED) WHERE P.BookNo = "
                           ":BookNo AND P.CheckInTime IS NULL)) OR ") +
            contains + QStringLiteral(")") + order);
    for (TKvxMSQuery *q : {qryCheckCheckOutTime, qryCheckCheckInTime})
        q->readOnly = true;
    // The guard is given the address of the flag, not its value, so it can be attached before the
    // flag is set below.
    GuardBuiltWithDBConnected(
        qryTvxCase_SelectAll, &xbBuiltWithDBConnected,
        QStringLiteral("dmSentencingNew:  You built the Application with the DB connected, please close \r\n"
                       "and rebuild with DB disconnected."));
    // A failure while reading is shown and the object still gets built. Each setting not yet
    // reached then keeps the initial value from its declaration, for example 6 days for the work
    // credit.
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
        // Derived from the value just read, so it has to follow it: 5 good-conduct days leave a
        // period of 25, and 10 leave 20. Code that changes the days later must recompute this too.
        xiGainTimePeriodLength = 30 - xiGoodConductDaysPerMonth;
        // The name of this setting is stored with its xi prefix, unlike the two above. Shortening
        // it would miss the stored value and silently give the default.
        xiDaysRequiredForWorkCredit =
            dtmSharedINI->GetIntegerValue(group, QStringLiteral("xiDaysRequiredForWorkCredit"), 6);
    } catch (const std::exception &e) {
        ui::MessageBox::message(QString::fromUtf8(e.what()) +
                                QStringLiteral(" Error On: TdtmSentencingNew.DataModuleCreate"));
    }
}

TdtmSentencingNew::~TdtmSentencingNew() {
    // Only the object the global points at clears it, so destroying a second instance leaves the
    // pointer to the first intact.
    if (dtmSentencingNew == this) dtmSentencingNew = nullptr;
}

// Counts the part-time cases that have started by this workstation's clock and are not complete;
// one is enough to set the flag. A case starting tomorrow does not count, and neither does one
// without a start time, since a null never passes the comparison. Nothing re-evaluates the flag
// when a start time is merely reached, so it changes only when this method runs again.
void TdtmSentencingNew::UpdateInmateWeeknerFlagBaseOnPartTimeCases(const QString &sBookno) {
    db::inTransaction(*dbJAIL, [&] {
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
        // Has to come before the release time, which tests whether this list is empty. A list
        // still open on another booking would answer for the wrong one.
        SelectAllCases(sBookno);
        UpdateInmateReleaseTime(sBookno);
    });
}

// Closes first so that the new number takes effect with a fresh read. The dataset stays open
// afterwards, because UpdateInmateReleaseTime relies on it.
void TdtmSentencingNew::SelectAllCases(const QString &BookNo) {
    qryTvxCase_SelectAll->close();
    qryTvxCase_SelectAll->setParam(QStringLiteral("BookNo"), BookNo);
    qryTvxCase_SelectAll->open();
}

// Chooses between clearing the release time and taking the latest case end. With ends on 3 March
// and 9 March the booking gets 9 March; add an active, uncancelled case without an end and it gets
// null. A closed or cancelled case without an end does not hold the time back.
void TdtmSentencingNew::UpdateInmateReleaseTime(const QString &BookNo) {
    const db::Params p{{QStringLiteral("BookNo"), BookNo}};
    const int unsentenced =
        dbJAIL
            ->scalar(QStringLiteral(
                         "SELECT COUNT(*) AS NumberOfUnsentencedCases FROM TVXCASE (READUNCOMMITTED) "
                         "WHERE BOOKNO = :BookNo AND CaseEndTime IS NULL AND CANCEL = 0 AND ACTIVE = 1"),
                     p)
            .toInt();
    // A list that was never opened counts as no cases, so calling this without SelectAllCases
    // clears the release time instead of computing it.
    const bool noCases = !qryTvxCase_SelectAll->isActive() || qryTvxCase_SelectAll->isEmpty();
    // The latest end stays empty when no case has one (rather than becoming the zero date).
    dbJAIL->execute(
        unsentenced > 0 || noCases
            ? QStringLiteral("UPDATE TARVEX SET InmateReleaseTime = NULL WHERE BOOKNO = :BookNo")
            : QStringLiteral("UPDATE TARVEX SET InmateReleaseTime = (SELECT MAX(C.CaseEndTime) FROM "
                             "TVXCASE C WHERE C.BOOKNO = :BookNo) WHERE BOOKNO = :BookNo"),
        p);
}

// The left join keeps the booking's row when its status has no configured entry: the status is
// then returned with an empty description. An unknown booking number gives two empty texts, so
// both outputs are overwritten in every case that does not throw.
void TdtmSentencingNew::GetInmateCurrentTrustyTypeAndDescription(const QString &sBookNo, QString &sTrustyType,
                                                                 QString &sTrustyTypeDescription) {
    const QList<QVariantList> rows = dbJAIL->rows(
        QStringLiteral(
            "SELECT T.TRUSTYSTATUS AS TrustyStatus, C.TRUSTY_STATUS_DESC AS TrustyDescription FROM "
            "TARVEX T (READUNCOMMITTED) LEFT JOIN CFGTRUSTYSTATUS C (READUNCOMMITTED) ON "
            "C.TRUSTY_STATUS = T.TRUSTYSTATUS WHERE T.BOOKNO = :bookno"),
        {{QStringLiteral("bookno"), sBookNo}});
    sTrustyType = rows.isEmpty() ? QString() : rows[0].value(0).toString().trimmed();
    sTrustyTypeDescription = rows.isEmpty() ? QString() : rows[0].value(1).toString().trimmed();
}

// Opens a stay by inserting a row without any check-out columns. CheckInOut_CheckOutOn later
// recognises the stay by its null CheckOutTime. The officer's name is cut to its first 60
// characters before it is bound, here and in the sister statements.
void TdtmSentencingNew::CheckInOut_CheckIn(const QString &BookNo, const QString &CheckInOutId,
                                           const QDateTime &CheckInTime, int CheckInReasonCode,
                                           const QString &CheckInOfficerName,
                                           const QString &CheckInOfficerNumber, const QString &UniqueKey) {
    dbJAIL->execute(
        QStringLiteral("INSERT INTO CheckInOut (BookNo, CheckInOutId, CheckInTime, CheckInReasonCode, "
                       "CheckInOfficerName, CheckInOfficerNumber, UniqueKey) VALUES (:BookNo, "
                       ":CheckInOutId, :CheckInTime, :CheckInReasonCode, :CheckInOfficerName, "
                       ":CheckInOfficerNumber, :UniqueKey)"),
        {{QStringLiteral("BookNo"), BookNo},
         {QStringLiteral("CheckInOutId"), CheckInOutId},
         {QStringLiteral("CheckInTime"), CheckInTime},
         {QStringLiteral("CheckInReasonCode"), CheckInReasonCode},
         {QStringLiteral("CheckInOfficerName"), CheckInOfficerName.left(60)},
         {QStringLiteral("CheckInOfficerNumber"), CheckInOfficerNumber},
         {QStringLiteral("UniqueKey"), UniqueKey}});
}

int TdtmSentencingNew::CheckInOut_CheckOut(const QString &BookNo, const QDateTime &CheckOutTime,
                                           int CheckOutReasonCode, const QString &CheckOutOfficerName,
                                           const QString &CheckOutOfficerNumber) {
    return CheckInOut_CheckOutOn(*dbJAIL, BookNo, CheckOutTime, CheckOutReasonCode, CheckOutOfficerName,
                                 CheckOutOfficerNumber);
}

// Closes by condition rather than by row key: whichever row of the booking has no check-out time
// gets these values. The answer is the number of rows changed, so 0 means that no stay was open,
// which is also what a second call in a row returns.
int TdtmSentencingNew::CheckInOut_CheckOutOn(db::Connection &c, const QString &BookNo,
                                             const QDateTime &CheckOutTime, int CheckOutReasonCode,
                                             const QString &CheckOutOfficerName,
                                             const QString &CheckOutOfficerNumber) {
    return c.execute(
        QStringLiteral(
            "UPDATE CheckInOut SET CheckOutTime = :CheckOutTime, CheckOutReasonCode = "
            ":CheckOutReasonCode, CheckOutOfficerName = :CheckOutOfficerName, CheckOutOfficerNumber = "
            ":CheckOutOfficerNumber WHERE BookNo = :BookNo AND CheckOutTime IS NULL"),
        {{QStringLiteral("CheckOutTime"), CheckOutTime},
         {QStringLiteral("CheckOutReasonCode"), CheckOutReasonCode},
         {QStringLiteral("CheckOutOfficerName"), CheckOutOfficerName.left(60)},
         {QStringLiteral("CheckOutOfficerNumber"), CheckOutOfficerNumber},
         {QStringLiteral("BookNo"), BookNo}});
}

void TdtmSentencingNew::CheckOutIn_CheckOut(const QString &BookNo, const QString &UniqueKey,
                                            const QDateTime &CheckOutTime, int CheckOutReasonCode,
                                            const QString &CheckOutOfficerName,
                                            const QString &CheckOutOfficerNumber, bool ClockStopsFlag) {
    CheckOutIn_CheckOutOn(*dbJAIL, BookNo, UniqueKey, CheckOutTime, CheckOutReasonCode, CheckOutOfficerName,
                          CheckOutOfficerNumber, ClockStopsFlag);
}

// Opens an absence; the check-in columns are left out so that CheckOutIn_CheckIn can find the row
// by its null CheckInTime. Running it on the caller's connection lets it commit or roll back
// together with CheckInOut_CheckOutOn.
void TdtmSentencingNew::CheckOutIn_CheckOutOn(db::Connection &c, const QString &BookNo,
                                              const QString &UniqueKey, const QDateTime &CheckOutTime,
                                              int CheckOutReasonCode, const QString &CheckOutOfficerName,
                                              const QString &CheckOutOfficerNumber, bool ClockStopsFlag) {
    c.execute(QStringLiteral("INSERT INTO CheckOutIn (BookNo, UniqueKey, CheckOutTime, CheckOutReasonCode, "
                             "CheckOutOfficerName, CheckOutOfficerNumber, ClockStopsFlag) VALUES (:BookNo, "
                             ":UniqueKey, :CheckOutTime, :CheckOutReasonCode, :CheckOutOfficerName, "
                             ":CheckOutOfficerNumber, :ClockStopsFlag)"),
              {{QStringLiteral("BookNo"), BookNo},
               {QStringLiteral("UniqueKey"), UniqueKey},
               {QStringLiteral("CheckOutTime"), CheckOutTime},
               {QStringLiteral("CheckOutReasonCode"), CheckOutReasonCode},
               {QStringLiteral("CheckOutOfficerName"), CheckOutOfficerName.left(60)},
               {QStringLiteral("CheckOutOfficerNumber"), CheckOutOfficerNumber},
               {QStringLiteral("ClockStopsFlag"), ClockStopsFlag}});
}

// The counterpart of CheckOutIn_CheckOutOn: fills in the check-in half of the absence that has
// none yet. Always runs on dbJAIL, and 0 tells the caller that the booking had no open absence.
int TdtmSentencingNew::CheckOutIn_CheckIn(const QString &BookNo, const QDateTime &CheckInTime,
                                          int CheckInReasonCode, const QString &CheckInOfficerName,
                                          const QString &CheckInOfficerNumber) {
    return dbJAIL->execute(
        QStringLiteral(
            "UPDATE CheckOutIn SET CheckInTime = :CheckInTime, CheckInReasonCode = :CheckInReasonCode, "
            "CheckInOfficerName = :CheckInOfficerName, CheckInOfficerNumber = :CheckInOfficerNumber "
            "WHERE BookNo = :BookNo AND CheckInTime IS NULL"),
        {{QStringLiteral("CheckInTime"), CheckInTime},
         {QStringLiteral("CheckInReasonCode"), CheckInReasonCode},
         {QStringLiteral("CheckInOfficerName"), CheckInOfficerName.left(60)},
         {QStringLiteral("CheckInOfficerNumber"), CheckInOfficerNumber},
         {QStringLiteral("BookNo"), BookNo}});
}
