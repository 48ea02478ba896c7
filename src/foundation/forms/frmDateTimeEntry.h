#pragma once
// The range of days and times that reports ask for. Its result texts are fixed-format: the dates
// "mm/dd/yyyy" (MM/dd/yyyy) and the times "hh:nn" (24-hour HH:mm), whatever the site's formats;
// readers must use ParseRangeDate / ParseRangeTime (or the typed accessors), never the site's
// changeable formats. The window stays in frmDateTimeEntry while a report that prints its range
// labels runs.
#include "foundation/forms/EntryDialog.h"
#include <QDate>
#include <QTime>

class QLabel;
class QPushButton;
namespace ui {
class DateTimeEdit;
}

class TfrmDateTimeEntry : public TEntryDialog {
    Q_OBJECT
public:
    explicit TfrmDateTimeEntry(QWidget *owner = nullptr);

    // Dates only: the time row is hidden and not required (caption "Select a Date Range").
    void SetDatesOnly(bool datesOnly);
    bool DatesOnly() const { return m_datesOnly; }

    QString xsDateStart;
    QString xsDateEnd;
    QString xsTimeStart;
    QString xsTimeEnd;

    QDate DateStart() const { return ParseRangeDate(xsDateStart); }
    QDate DateEnd() const { return ParseRangeDate(xsDateEnd); }
    QTime TimeStart() const { return ParseRangeTime(xsTimeStart); } // invalid when empty
    QTime TimeEnd() const { return ParseRangeTime(xsTimeEnd); }

    static const QString RangeDateFormat; // "MM/dd/yyyy"
    static const QString RangeTimeFormat; // "HH:mm"
    static QDate ParseRangeDate(const QString &text);
    static QTime ParseRangeTime(const QString &text);

    QLabel *lblFrom;
    QLabel *lblTo;
    QLabel *lblDate;
    QLabel *lblTime;
    ui::DateTimeEdit *edtFromDate;
    ui::DateTimeEdit *edtToDate;
    ui::DateTimeEdit *edtFromTime;
    ui::DateTimeEdit *edtToTime;
    QPushButton *btnOk;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void btnOkClick();
    bool m_datesOnly = false;
};

extern TfrmDateTimeEntry *frmDateTimeEntry;
