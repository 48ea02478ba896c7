#pragma once
// The prompt for a range of dates.
#include "foundation/forms/EntryDialog.h"
#include <QDate>

class QLabel;
class QPushButton;
namespace ui {
class DateTimeEdit;
}

class TfrmDateRangeEntry : public TEntryDialog {
    Q_OBJECT
public:
    explicit TfrmDateRangeEntry(QWidget *owner = nullptr);

    QLabel *lblInstructions;
    QLabel *lblStartDate;
    ui::DateTimeEdit *dtpStartDate;
    QLabel *lblEndDate;
    ui::DateTimeEdit *dtpEndDate;
    QPushButton *btnOK;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *e) override;
};

// The modal result (OK 1, Cancel 2); both dates are written back whatever the result (invalid
// when a picker was left empty).
int EnterDateRange(const QString &caption, const QString &instructions, QDate &startDate, QDate &endDate);
