#pragma once
// The sentencing module: the site's sentencing settings, and the two booking columns derived from
// the booking's cases: the weekender flag (a part-time case running now) and the release time
// (the latest case end, once every open case is sentenced). The sentence itself is computed by the
// outside sentencing library (utImportSentencingDLLUnit).
#include <QDateTime>
#include <QObject>
#include <QString>

class TKvxConfigInfo;
class TKvxSQLDatabase;
class TKvxMSQuery;
namespace db {
class Connection;
}

class TdtmSentencingNew : public QObject {
    Q_OBJECT
public:
    explicit TdtmSentencingNew(QObject *owner = nullptr);
    ~TdtmSentencingNew() override;

    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbJAIL = nullptr; // program ID "JAIL"
    // All cases of :BookNo with their sentence columns, in sentence order.
    TKvxMSQuery *qryTvxCase_SelectAll = nullptr;
    // The date checks of check-in and check-out, on :BookNo and :CheckOutDateTime, each absence
    // (CheckOutIn) with CheckOutTime, CheckInTime and the reason's text ("Unknown" without one).
    // qryCheckCheckOutTime: the closed absences that contain the moment. qryCheckCheckInTime, for a
    // check-in at the moment: those too, and the closed absences that ended before it but after the
    // booking's open absence began.
    TKvxMSQuery *qryCheckCheckOutTime = nullptr;
    TKvxMSQuery *qryCheckCheckInTime = nullptr;

    // Group Sentencing of the shared settings, read at creation.
    bool xbUseDefaultCTSFromBookingTime = false;
    int xiGoodConductDaysPerMonth = 5;
    int xiGainTimePeriodLength = 25; // 30 less the good-conduct days
    int xiDaysRequiredForWorkCredit = 6;
    bool xbBuiltWithDBConnected = false;

    // WEEKENER of the current booking := it has a part-time case that has started and is not
    // complete; then its release time. Both rows' writes commit together; errors reach the caller.
    void UpdateInmateWeeknerFlagBaseOnPartTimeCases(const QString &sBookno);
    // InmateReleaseTime := the latest case end, or empty while a case is unsentenced or there is
    // none. Expects qryTvxCase_SelectAll open on the booking (SelectAllCases).
    void UpdateInmateReleaseTime(const QString &BookNo);
    void SelectAllCases(const QString &BookNo);
    // The booking's trusty status and its configured description (both empty when none).
    void GetInmateCurrentTrustyTypeAndDescription(const QString &sBookNo, QString &sTrustyType,
                                                  QString &sTrustyTypeDescription);

    // The check-in and check-out statements. CheckInOut holds the booking's stays (a check-in
    // opens a row, a check-out closes it); CheckOutIn its absences (the other way round). The
    // closing statements touch the one open row of the booking and answer how many they changed.
    void CheckInOut_CheckIn(const QString &BookNo, const QString &CheckInOutId, const QDateTime &CheckInTime,
                            int CheckInReasonCode, const QString &CheckInOfficerName,
                            const QString &CheckInOfficerNumber, const QString &UniqueKey);
    int CheckInOut_CheckOut(const QString &BookNo, const QDateTime &CheckOutTime, int CheckOutReasonCode,
                            const QString &CheckOutOfficerName, const QString &CheckOutOfficerNumber);
    void CheckOutIn_CheckOut(const QString &BookNo, const QString &UniqueKey, const QDateTime &CheckOutTime,
                             int CheckOutReasonCode, const QString &CheckOutOfficerName,
                             const QString &CheckOutOfficerNumber, bool ClockStopsFlag);
    // The two check-out statements on a connection of the caller's (its transaction).
    static int CheckInOut_CheckOutOn(db::Connection &c, const QString &BookNo, const QDateTime &CheckOutTime,
                                     int CheckOutReasonCode, const QString &CheckOutOfficerName,
                                     const QString &CheckOutOfficerNumber);
    static void CheckOutIn_CheckOutOn(db::Connection &c, const QString &BookNo, const QString &UniqueKey,
                                      const QDateTime &CheckOutTime, int CheckOutReasonCode,
                                      const QString &CheckOutOfficerName,
                                      const QString &CheckOutOfficerNumber, bool ClockStopsFlag);
    int CheckOutIn_CheckIn(const QString &BookNo, const QDateTime &CheckInTime, int CheckInReasonCode,
                           const QString &CheckInOfficerName, const QString &CheckInOfficerNumber);
};

extern TdtmSentencingNew *dtmSentencingNew;
