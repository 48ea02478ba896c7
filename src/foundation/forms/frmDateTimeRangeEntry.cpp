/*
 * Asks for two moments in a modal window that opens with both pickers on the current minute.
 * EnterDateTimeRange does not read the incoming start and end; it overwrites them with what the
 * pickers hold when the window closes.
 */
#include "foundation/forms/frmDateTimeRangeEntry.h"
#include "platform/os/LocalTime.h"
#include "platform/ui/DateTimeEdit.h"
#include <QLabel>
#include <QPushButton>

TfrmDateTimeRangeEntry::TfrmDateTimeRangeEntry(QWidget *owner)
    : TEntryDialog(owner, QStringLiteral("frmDateTimeRangeEntry")) {
    lblInstructions = addInstructions();
    dtpStart = addDateTimeRow(lblStart, QStringLiteral("lblStart"), QStringLiteral("Starting Date + Time:"),
                              QStringLiteral("dtpStart"), ui::DateTimeEdit::Kind::DateTime,
                              QStringLiteral("ddddd t"));
    dtpEnd =
        addDateTimeRow(lblEnd, QStringLiteral("lblEnd"), QStringLiteral("Ending Date + Time:"),
                       QStringLiteral("dtpEnd"), ui::DateTimeEdit::Kind::DateTime, QStringLiteral("ddddd t"));
    addButtons(btnOK, btnCancel);
    setFixedWidth(360);
}

// The pickers are filled on each show, so a value set on them before exec() would be lost.
void TfrmDateTimeRangeEntry::showEvent(QShowEvent *e) {
    const QDateTime now = QDateTime::currentDateTime();
    // One clock reading serves both pickers, so they open equal; two readings could fall on either
    // side of a minute change.
    const QDateTime minute = os::startOfMinute(now);
    dtpStart->setValue(minute);
    dtpEnd->setValue(minute);
    TEntryDialog::showEvent(e);
}

int EnterDateTimeRange(const QString &caption, const QString &instructions, QDateTime &start,
                       QDateTime &end) {
    TfrmDateTimeRangeEntry frm;
    frm.setWindowTitle(caption);
    frm.lblInstructions->setText(instructions);
    const int result = frm.exec();
    start = frm.dtpStart->value();
    end = frm.dtpEnd->value();
    return result;
}
