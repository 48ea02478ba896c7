/*
 * Runs a modal prompt for a starting and an ending day. EnterDateRange seeds both pickers from the
 * caller's own variables, runs the window and writes the pickers back into the same variables, so
 * the two dates are input and output at once.
 */
#include "foundation/forms/frmDateRangeEntry.h"
#include "platform/ui/DateTimeEdit.h"
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TfrmDateRangeEntry::TfrmDateRangeEntry(QWidget *owner)
    : TEntryDialog(owner, QStringLiteral("frmDateRangeEntry")) {
    lblInstructions = addInstructions();
    dtpStartDate =
        addDateTimeRow(lblStartDate, QStringLiteral("lblStartDate"), QStringLiteral("Starting Date:"),
                       QStringLiteral("dtpStartDate"), ui::DateTimeEdit::Kind::Date, QStringLiteral("ddddd"));
    dtpEndDate =
        addDateTimeRow(lblEndDate, QStringLiteral("lblEndDate"), QStringLiteral("Ending Date:"),
                       QStringLiteral("dtpEndDate"), ui::DateTimeEdit::Kind::Date, QStringLiteral("ddddd"));
    addButtons(btnOK, btnCancel);
    // The window grows with the wrapped instruction text, never shrinks below its design size.
    grid()->setSizeConstraint(QLayout::SetFixedSize);
    // heightForWidth in showEvent needs a settled width to work out how tall the wrapped text is.
    lblInstructions->setFixedWidth(300);
}

void TfrmDateRangeEntry::showEvent(QShowEvent *e) {
    // The instruction label takes the height of its wrapped text; the rows below move down.
    lblInstructions->setMinimumHeight(lblInstructions->heightForWidth(lblInstructions->width()));
    adjustSize();
    TEntryDialog::showEvent(e);
}

int EnterDateRange(const QString &caption, const QString &instructions, QDate &startDate, QDate &endDate) {
    TfrmDateRangeEntry frm;
    frm.setWindowTitle(caption);
    frm.lblInstructions->setText(instructions);
    // Today stands in for each invalid date separately: a valid start with an invalid end opens on
    // that start and today.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    frm.dtpStartDate->setValue(today);
    frm.dtpEndDate->setValue(today);
    if (startDate.isValid()) frm.dtpStartDate->setValue(QDateTime(startDate, QTime(0, 0)));
    if (endDate.isValid()) frm.dtpEndDate->setValue(QDateTime(endDate, QTime(0, 0)));
    const int result = frm.exec();
    // A caller that wants its old dates after a cancel must keep its own copy, since both are
    // overwritten here.
    startDate = frm.dtpStartDate->dateValue();
    endDate = frm.dtpEndDate->dateValue();
    return result;
}
