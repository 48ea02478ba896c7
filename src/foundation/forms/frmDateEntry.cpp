/*
 * Asks for one day in a modal window and hands it back as a QDate.
 */
#include "foundation/forms/frmDateEntry.h"
#include "platform/ui/DateTimeEdit.h"
#include <QLabel>
#include <QPushButton>

TfrmDateEntry::TfrmDateEntry(QWidget *owner) : TEntryDialog(owner, QStringLiteral("frmDateEntry")) {
    lblInstructions = addInstructions();
    dtpDate =
        addDateTimeRow(lblDate, QStringLiteral("lblDate"), QStringLiteral("Date:"), QStringLiteral("dtpDate"),
                       ui::DateTimeEdit::Kind::Date, QStringLiteral("ddddd"));
    addButtons(btnOK, btnCancel);
    setFixedWidth(300);
}

QDate EnterDate(const QString &caption, const QString &instructions, const QDate &defaultValue) {
    TfrmDateEntry frm;
    frm.setWindowTitle(caption);
    frm.lblInstructions->setText(instructions);
    // Today goes in first, so an invalid defaultValue still leaves the picker filled; a valid one
    // replaces it on the next line.
    frm.dtpDate->setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    if (defaultValue.isValid()) frm.dtpDate->setValue(QDateTime(defaultValue, QTime(0, 0)));
    // Callers tell a cancel by isValid() on the returned date.
    if (frm.exec() != 1) return QDate();
    return frm.dtpDate->dateValue();
}
