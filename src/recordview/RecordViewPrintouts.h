#pragma once
// The record view's printouts whose layouts live in the reports subsystem above it: start-up
// registers them here. An entry whose printout is not registered is greyed.
#include <QList>
#include <QString>
#include <functional>

namespace db {
class DataSet;
}

// The per-inmate report modules the record view feeds from its scratch datasets.
enum class TInmateReport { FaceSheet, Movements, CaseAdjustments, Visitors, Classification, Events };

// What the Days Worked printout shows of the booking, and the dates asked.
struct TDaysWorked {
    QString BookNo, FirstName, LastName, MiddleName, PersonNo, CellNo, TrustyStatus, TrustyStatusDesc, UserName;
    QString DateStart, DateEnd; // the date prompt's texts
};

struct TRecordViewPrintouts {
    // The watch log report's selection window (facility, dorm, watch key, user, dorm choice shown).
    std::function<void(const QString &facility, const QString &dorm, const QString &watchKey,
                       const QString &userName, bool showDorm)>
        WatchLog;
    // The related officer log report of a booking: the selection window when `logNo` is empty,
    // else that one entry printed at once.
    std::function<void(const QString &bookNo, const QString &logNo, const QString &userName, bool released)>
        RelatedOfficerLog;
    // A report module over the datasets the record view opened (the booking header first, then
    // the detail rows in the module's order); `currentBookNo` set when the booking is a current
    // one, whose printout may be signed. The module lives for the one print; failures propagate.
    std::function<void(TInmateReport report, const QList<db::DataSet *> &data, const QString &currentBookNo)>
        InmateReport;
    // The issued property of the booking the booking module shows: reads, logs and prints itself.
    std::function<void()> IssuedProperty;
    // The days the inmate worked between the dates: false when there were none (after the
    // warning).
    std::function<bool(const TDaysWorked &)> DaysWorked;
};

void SetRecordViewPrintouts(TRecordViewPrintouts printouts);
const TRecordViewPrintouts &RecordViewPrintouts();
