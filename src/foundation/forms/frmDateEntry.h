#pragma once
// The single-date prompt.
#include "foundation/forms/EntryDialog.h"
#include <QDate>

class QLabel;
class QPushButton;
namespace ui {
class DateTimeEdit;
}

class TfrmDateEntry : public TEntryDialog {
    Q_OBJECT
public:
    explicit TfrmDateEntry(QWidget *owner = nullptr);

    QLabel *lblInstructions;
    QLabel *lblDate;
    ui::DateTimeEdit *dtpDate;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};

// The chosen date; an invalid date (the day zero) when cancelled or left empty.
QDate EnterDate(const QString &caption, const QString &instructions, const QDate &defaultValue);
