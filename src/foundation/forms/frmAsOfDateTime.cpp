/*
 * Asks for a date and a time and hands them back as two texts. The boxes are filled with the
 * present when the dialog is built, showEvent empties the results, and btnOKClick fills them from
 * the boxes. AsOfDate and AsOfTime parse the texts through TfrmDateTimeEntry, whose format
 * constants also write them, so writing and reading must change together.
 */
#include "foundation/forms/frmAsOfDateTime.h"
#include "foundation/forms/frmDateTimeEntry.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TfrmAsOfDateTime::TfrmAsOfDateTime(QWidget *owner)
    : TEntryDialog(owner, QStringLiteral("frmAsOfDateTime"),
                   QStringLiteral("Select an As of Date/Time Range"), 8) {
    edtFromDate = addDateTimeRow(lblDate, QStringLiteral("lblDate"), QStringLiteral("Date:"),
                                 QStringLiteral("edtFromDate"), ui::DateTimeEdit::Kind::Date,
                                 QStringLiteral("mm/dd/yyyy"));
    edtFromTime =
        addDateTimeRow(lblTime, QStringLiteral("lblTime"), QStringLiteral("Time:"),
                       QStringLiteral("edtFromTime"), ui::DateTimeEdit::Kind::Time, QStringLiteral("hh:nn"));
    edtFromTime->installEventFilter(this);
    // Counts are mostly asked for the present moment: the boxes start at now, to the minute.
    const QDateTime now = QDateTime::currentDateTime();
    edtFromDate->setValue(QDateTime(now.date(), QTime(0, 0)));
    // Both boxes use the one clock reading, so they agree even around midnight. At 14:37:52 this
    // box gets 14:37.
    edtFromTime->setValue(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())));
    addButtons(btnOK, btnCancel, [this] { btnOKClick(); });
    setFixedWidth(320);
}

QDate TfrmAsOfDateTime::AsOfDate() const {
    return TfrmDateTimeEntry::ParseRangeDate(xsAsOfDate);
}
QTime TfrmAsOfDateTime::AsOfTime() const {
    return TfrmDateTimeEntry::ParseRangeTime(xsAsOfTime);
}

// A dialog that is shown again and then cancelled must not hand out the texts of its previous run.
void TfrmAsOfDateTime::showEvent(QShowEvent *e) {
    xsAsOfDate.clear();
    xsAsOfTime.clear();
    TEntryDialog::showEvent(e);
}

bool TfrmAsOfDateTime::eventFilter(QObject *watched, QEvent *event) {
    // Backspace in the time box clears it.
    if (watched == edtFromTime && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backspace) {
        edtFromTime->setNull();
        // Swallows the key, so the box does not handle the backspace itself after being cleared.
        return true;
    }
    return TEntryDialog::eventFilter(watched, event);
}

void TfrmAsOfDateTime::btnOKClick() {
    try {
        xsAsOfDate = edtFromDate->isNull()
                         ? QString()
                         : edtFromDate->dateValue().toString(TfrmDateTimeEntry::RangeDateFormat);
        if (xsAsOfDate.isEmpty()) {
            ui::MessageBox::warning(QStringLiteral("An as of date must be entered."));
            return;
        }
        xsAsOfTime = edtFromTime->isNull()
                         ? QString()
                         : edtFromTime->timeValue().toString(TfrmDateTimeEntry::RangeTimeFormat);
        // By now xsAsOfDate is already filled, so a date text alone does not mean the dialog was
        // accepted; the result 1 does.
        if (xsAsOfTime.isEmpty()) {
            ui::MessageBox::warning(QStringLiteral("A time must be entered."));
            return;
        }
        done(1);
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("TfrmAsOfDateTime.btnOKClick"));
    }
}
