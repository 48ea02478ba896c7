#pragma once
// The printouts of report modules that the record view and the property record frame offer live
// in the reports subsystem above them; start-up registers them here. Until then they are not
// offered.
#include <QString>
#include <functional>

class TKvxMSQuery;
namespace db {
class DataSet;
}

struct TPropertyPrintouts {
    // The property report of a booking: released or current, all its records or the one numbered.
    std::function<void(bool released, bool allRecords, const QString &propertyNo, const QString &bookNo,
                       const QString &facilityID)>
        PropertyReport;
    // The property tag of the booking row's current record.
    std::function<void(db::DataSet &booking)> PropertyTag;
    // The release sheet over the booking header, its cases, their charges and their dispositions,
    // read by the record view (open datasets); to the signing window when the booking is a current
    // one (`currentBookNo` set) whose sheet is signed, else to the printer, or previewed when
    // `askPreview` (asked only for a sheet that is not signed) answers true. The module lives for
    // the one print; failures propagate.
    std::function<void(db::DataSet &header, db::DataSet &cases, db::DataSet &charges,
                       db::DataSet &dispositions, const std::function<bool()> &askPreview,
                       const QString &currentBookNo)>
        ReleaseSheet;
};

void SetPropertyPrintouts(TPropertyPrintouts printouts);
const TPropertyPrintouts &PropertyPrintouts();

// The booking header of a printout on a scratch query: every column of the booking `bookNo` of
// the facility xsFacilityID (trimmed), in TVXHISTO when `history`, else in TARVEX.
void OpenBookingHeader(TKvxMSQuery &q, bool history, const QString &bookNo);

class QTimer;
// For the length of a printout of the record view: the booking module's scratch datasets are
// closed and the arrow cursor is back at its end, on every road; the window's idle updates, which
// reuse those datasets, wait while the preview or the signing window takes events.
class TScratchPrint {
public:
    explicit TScratchPrint(QTimer *idle);
    ~TScratchPrint();
    TScratchPrint(const TScratchPrint &) = delete;
    TScratchPrint &operator=(const TScratchPrint &) = delete;
    // From here until the end the idle updates wait.
    void PauseIdle();

private:
    QTimer *m_idle;
    bool m_paused = false;
};
