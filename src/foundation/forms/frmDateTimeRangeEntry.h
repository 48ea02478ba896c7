#pragma once
// The prompt for a range of moments (date and time each); it always opens at "now".
#include "foundation/forms/EntryDialog.h"
#include <QDateTime>

class QLabel;
class QPushButton;
namespace ui {
class DateTimeEdit;
}

class TfrmDateTimeRangeEntry : public TEntryDialog {
    Q_OBJECT
public:
    explicit TfrmDateTimeRangeEntry(QWidget *owner = nullptr);

    QLabel *lblInstructions;
    QLabel *lblStart;
    ui::DateTimeEdit *dtpStart;
    QLabel *lblEnd;
    ui::DateTimeEdit *dtpEnd;
    QPushButton *btnOK;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *e) override;
};

// The modal result (OK 1, Cancel 2); both values are written back whatever the result.
int EnterDateTimeRange(const QString &caption, const QString &instructions, QDateTime &start, QDateTime &end);
