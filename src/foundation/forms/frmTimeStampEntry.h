#pragma once
// The date-and-time prompt (arrival times, check-in and check-out times, booking-date changes).
#include "foundation/forms/EntryDialog.h"
#include <QDateTime>

class QLabel;
class QPushButton;
namespace ui {
class DateTimeEdit;
}

class TfrmTimeStampEntry : public TEntryDialog {
    Q_OBJECT
public:
    explicit TfrmTimeStampEntry(QWidget *owner = nullptr);

    bool AllowFutureTimes = true;

    QLabel *lblInstructions;
    QLabel *lblDateTime;
    ui::DateTimeEdit *dtpDateTime;
    QPushButton *btnOK;
    QPushButton *btnCancel;

private:
    void btnOKClick();
};

// Each answers the modal result (OK 1, Cancel 2); dateTime receives the picker's value (invalid
// when empty) whatever the result.
int EnterTimeStamp(const QString &caption, const QString &instructions, QDateTime &dateTime);
int EnterTimeStampDefault(const QString &caption, const QString &instructions, QDateTime &dateTime,
                          const QDateTime &defaultValue);
int EnterTimeStampEx(const QString &caption, const QString &instructions, QDateTime &dateTime,
                     const QDateTime &defaultValue, bool allowFutureTimes);
