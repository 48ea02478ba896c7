#include "foundation/forms/frmDateEntry.h"
#include "platform/ui/DateTimeEdit.h"
#include <QLabel>
#include <QPushButton>

TfrmDateEntry::TfrmDateEntry(QWidget *owner) : TEntryDialog(owner, QStringLiteral("frmDateEntry")) {
    lblInstructions = addInstructions();
    lblDate = newLabel(QStringLiteral("lblDate"), QStringLiteral("Date:"));
    dtpDate =
        newDateTimeEdit(QStringLiteral("dtpDate"), ui::DateTimeEdit::Kind::Date, QStringLiteral("ddddd"));
    addRow(lblDate, dtpDate);
    addButtons(btnOK, btnCancel);
    setFixedWidth(300);
}

QDate EnterDate(const QString &caption, const QString &instructions, const QDate &defaultValue) {
    TfrmDateEntry frm;
    frm.setWindowTitle(caption);
    frm.lblInstructions->setText(instructions);
    frm.dtpDate->setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    if (defaultValue.isValid()) frm.dtpDate->setValue(QDateTime(defaultValue, QTime(0, 0)));
    if (frm.exec() != 1) return QDate();
    return frm.dtpDate->dateValue();
}
