/*
 * Asks for one moment and refuses an empty one, or a future one where that is not allowed.
 * EnterTimeStamp and EnterTimeStampDefault both go through EnterTimeStampEx, which runs the
 * window; btnOKClick makes the checks and closes with 1 only when they pass.
 */
#include "foundation/forms/frmTimeStampEntry.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include <QLabel>
#include <QPushButton>

TfrmTimeStampEntry::TfrmTimeStampEntry(QWidget *owner)
    : TEntryDialog(owner, QStringLiteral("frmTimeStampEntry")) {
    lblInstructions = addInstructions();
    dtpDateTime = addDateTimeRow(lblDateTime, QStringLiteral("lblDateTime"), QStringLiteral("Date and Time:"),
                                 QStringLiteral("dtpDateTime"), ui::DateTimeEdit::Kind::DateTime,
                                 QStringLiteral("ddddd t"));
    // OK gets its own handler so that a refused entry keeps the window open.
    addButtons(btnOK, btnCancel, [this] { btnOKClick(); });
    setFixedWidth(340);
}

void TfrmTimeStampEntry::btnOKClick() {
    const QDateTime v = dtpDateTime->value();
    if (!v.isValid()) {
        // An OK without a moment would record the day zero as the time.
        ui::MessageBox::message(QStringLiteral("A date and time must be entered."));
        dtpDateTime->setFocus();
        return;
    }
    // The clock is read when OK is pressed, not when the window opened, so time spent in the
    // window counts as past.
    if (!AllowFutureTimes && v > QDateTime::currentDateTime()) {
        ui::MessageBox::message(QStringLiteral("Entered Date/Time cannot be in the future"));
        return;
    }
    done(1);
}

// With no default and future times allowed, the picker opens empty and the user has to enter a
// moment before OK works.
int EnterTimeStamp(const QString &caption, const QString &instructions, QDateTime &dateTime) {
    return EnterTimeStampEx(caption, instructions, dateTime, QDateTime(), true);
}

int EnterTimeStampDefault(const QString &caption, const QString &instructions, QDateTime &dateTime,
                          const QDateTime &defaultValue) {
    return EnterTimeStampEx(caption, instructions, dateTime, defaultValue, true);
}

int EnterTimeStampEx(const QString &caption, const QString &instructions, QDateTime &dateTime,
                     const QDateTime &defaultValue, bool allowFutureTimes) {
    TfrmTimeStampEntry frm;
    frm.setWindowTitle(caption);
    frm.lblInstructions->setText(instructions);
    frm.AllowFutureTimes = allowFutureTimes;
    // The incoming dateTime is not used as a default; only defaultValue is.
    if (defaultValue.isValid())
        frm.dtpDateTime->setValue(defaultValue);
    else
        frm.dtpDateTime->setNull();
    const int result = frm.exec();
    // This is written after a cancel too and may then be invalid, so callers should test the
    // result first.
    dateTime = frm.dtpDateTime->value();
    return result;
}
