#pragma once
// The days an inmate worked between two dates, five dates to a line, with their total.
#include "KvxReportModule.h"

class TfrmInMateDaysWorked : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TfrmInMateDaysWorked(QObject *owner = nullptr);
    ~TfrmInMateDaysWorked() override;

    TKvxMSQuery *qryWorkLog = nullptr; // the booking's work days between :StartDate and :EndDate

    // Reads the days and previews them; false after the warning "No work days found for Book
    // Number ..." when there are none.
    // `labels`: book number, name (last, first middle), MNI number, cell, trusty status and its
    // description; the dates are the date prompt's texts.
    struct Labels {
        QString BookNo, Name, PersonNo, CellNo, Category, Description;
    };
    bool PrintDaysWorked(const Labels &w, const QString &dateStart, const QString &dateEnd);
};
