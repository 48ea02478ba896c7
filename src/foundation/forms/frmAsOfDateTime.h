#pragma once
// The "as of" moment that reports ask for. Its result texts are fixed-format like those of the
// date range prompt: "mm/dd/yyyy" (MM/dd/yyyy) and "hh:nn" (HH:mm); read them with AsOfDate() and
// AsOfTime().
#include "foundation/forms/EntryDialog.h"
#include <QDate>
#include <QTime>

class QLabel;
class QPushButton;
namespace ui {
class DateTimeEdit;
}

class TfrmAsOfDateTime : public TEntryDialog {
    Q_OBJECT
public:
    explicit TfrmAsOfDateTime(QWidget *owner = nullptr);

    QString xsAsOfDate;
    QString xsAsOfTime;
    QDate AsOfDate() const;
    QTime AsOfTime() const;

    QLabel *lblDate;
    QLabel *lblTime;
    ui::DateTimeEdit *edtFromDate;
    ui::DateTimeEdit *edtFromTime;
    QPushButton *btnOK;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void btnOKClick();
};
