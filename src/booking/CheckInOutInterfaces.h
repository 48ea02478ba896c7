#pragma once
// Check-in and check-out as the main window uses them. The work is done by the housing
// subsystem's check-in/out module (created per operation); start-up registers how to make one,
// so that the main window never includes the housing folder. Without a registration the main
// window's check-in and check-out stay greyed.
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class QWidget;
namespace db {
class DataSet;
}

// The reason chosen in the reason dialog; the two flags only for check-out reasons.
struct TReasonInfo {
    int ReasonCode = 0;
    QString Reason;
    bool KeepCell = false;
    bool StopClock = false;
};

enum TCheckInResult { cirOk, cirNoBookingRecord, cirAlready, cirBadTime };

class ICheckInOut {
public:
    virtual ~ICheckInOut() = default;
    // The reason dialog inside `parent`; true and the record filled when a reason was chosen.
    virtual bool TryGetCheckInReason(TReasonInfo &CheckInReason, QWidget *parent) = 0;
    virtual bool TryGetCheckOutReason(TReasonInfo &CheckOutReason, QWidget *parent) = 0;
    virtual TCheckInResult CanCheckInInmate(const QString &BookNo, const QDateTime &CheckInTime) = 0;
    virtual TCheckInResult CanCheckOutInmate(const QString &BookNo, const QDateTime &CheckOutTime) = 0;
    // One guarded transaction each, for the inmate the row source is on (xsTvxNO and xsTvxMNINO of
    // the booking module set by the caller). True when the inmate was checked in or out; another
    // workstation's change first, or (check-out) property that could not be released, is told,
    // rolled back and answers false; other failures are rolled back and raised.
    virtual bool CheckInInmate(db::DataSet *InmateSource, const TReasonInfo &CheckInReason,
                               const QDateTime &CheckInTime) = 0;
    virtual bool CheckOutInmate(db::DataSet *InmateSource, const TReasonInfo &CheckOutReason,
                                const QDateTime &CheckOutTime, bool ReleaseProperty) = 0;
};

struct TCheckInOutLink {
    // A new check-in/out module for one operation (also held in the housing subsystem's global).
    std::function<std::unique_ptr<ICheckInOut>()> NewModule;
    // Every property record of the booking is released (the cell module's question).
    std::function<bool(const QString &bookNo)> InmatePropertyReleased;
    // The group check-out window.
    std::function<void()> ViewGroupCheckOut;
    // The group check-in window.
    std::function<void()> ViewGroupCheckIn;
    // The check-in/out log of one booking (deleting offered when `canDelete` and not released),
    // and of every current booking.
    std::function<void(const QString &bookNo, bool inmateReleased, bool canDelete)> ViewCheckInOut;
    std::function<void()> ViewCheckInOutAllInmates;
};

void SetCheckInOutLink(TCheckInOutLink link);
const TCheckInOutLink &CheckInOutLink();
