#pragma once
// The check-in/out module: the rules and the transaction of one check-in or check-out of a current
// booking. Callers create it for one operation (it is then also the global dmCheckInOut) and free
// it afterwards.
//
// CheckInOut holds a booking's stays (a check-in opens a row, the next check-out closes it) and
// CheckOutIn its absences (the other way round). A check-out marks the booking row out and either
// keeps cell and bed or gives them up; a check-in marks it in again. Each runs in one transaction
// on the jail session, the cell and property writers included. The booking row is changed only
// while it is still in the state the operation expects (checked in for a check-out and the other
// way round): of two workstations acting on one inmate at once, one succeeds and the other is told
// "Another user has checked ..." with nothing of its own stored.
#include "booking/CheckInOutInterfaces.h"
#include <QObject>
#include <functional>

class TKvxMSQuery;
namespace db {
class Connection;
}

class TdmCheckInOut : public QObject, public ICheckInOut {
    Q_OBJECT
public:
    explicit TdmCheckInOut(QObject *owner = nullptr);
    ~TdmCheckInOut() override;

    // Reasons users may choose (codes 1 and up) for :ReasonIsForCheckIn, by their text.
    TKvxMSQuery *qryCfgCheckInOutReasons_Select = nullptr;
    TKvxMSQuery *qryLatestIn = nullptr;  // the newest stay of :BookNo
    TKvxMSQuery *qryLatestOut = nullptr; // the newest absence of :BookNo

    bool TryGetCheckInReason(TReasonInfo &CheckInReason, QWidget *parent) override;
    bool TryGetCheckOutReason(TReasonInfo &CheckOutReason, QWidget *parent) override;
    TCheckInResult CanCheckInInmate(const QString &BookNo, const QDateTime &CheckInTime) override;
    TCheckInResult CanCheckOutInmate(const QString &BookNo, const QDateTime &CheckOutTime) override;
    bool CheckInInmate(db::DataSet *InmateSource, const TReasonInfo &CheckInReason,
                       const QDateTime &CheckInTime) override;
    bool CheckOutInmate(db::DataSet *InmateSource, const TReasonInfo &CheckOutReason,
                        const QDateTime &CheckOutTime, bool ReleaseProperty) override;

    // The writes of one check-out on `c`, inside the caller's transaction, for booking `bookNo`
    // (the row source on that inmate) in `facility`, by the officer named. Raises when the booking row is
    // no longer checked in there, when the property cannot be released, and on any failure.
    static void CheckOutOnConnection(db::Connection &c, db::DataSet *InmateSource, const QString &bookNo,
                                     const QString &facility, const QString &mniNo,
                                     const TReasonInfo &CheckOutReason, const QDateTime &CheckOutTime,
                                     bool ReleaseProperty, const QString &officerName,
                                     const QString &officerNo);

    // The text shown when another workstation changed the booking first ("in" or "out").
    static QString AnotherUserText(const QString &inOrOut, const QString &name);

private:
    bool tryGetReason(TReasonInfo &reason, QWidget *parent, bool checkIn);
    void lookUpOfficer();
    void tellAnotherUserFirst(const QString &inOrOut);
    bool runGuarded(db::DataSet *InmateSource, const QString &inOrOut,
                    const std::function<void(db::Connection &, const QString &)> &work);

    QString FUserLongName, FUserPerNo;
    db::DataSet *FInmateSource = nullptr;
};

extern TdmCheckInOut *dmCheckInOut;

// A new module into dmCheckInOut, for start-up's registration.
std::unique_ptr<ICheckInOut> NewCheckInOutModule();
