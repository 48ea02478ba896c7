/*
 * Collects a range of days and, unless only dates are wanted, of times, and keeps it as
 * fixed-format text. Each show empties the four result texts; btnOkClick checks the editors, fills
 * the texts and closes with 1. Readers turn the texts back into dates and times through the Parse
 * functions, which use the same two format constants as the writing side. The results must
 * therefore be read before the window is shown again.
 */
#include "foundation/forms/frmDateTimeEntry.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TfrmDateTimeEntry *frmDateTimeEntry = nullptr;

// These are Qt patterns, where MM is the month and mm the minutes. The editors below take another
// notation, with mm for the month and nn for the minutes, so the strings cannot be swapped.
const QString TfrmDateTimeEntry::RangeDateFormat = QStringLiteral("MM/dd/yyyy");
const QString TfrmDateTimeEntry::RangeTimeFormat = QStringLiteral("HH:mm");

// Parsing is strict after the trim: "03/07/2024" gives 7 March 2024, while "3/7/2024" or an empty
// text gives an invalid date.
QDate TfrmDateTimeEntry::ParseRangeDate(const QString &text) {
    return QDate::fromString(text.trimmed(), RangeDateFormat);
}

QTime TfrmDateTimeEntry::ParseRangeTime(const QString &text) {
    return QTime::fromString(text.trimmed(), RangeTimeFormat);
}

TfrmDateTimeEntry::TfrmDateTimeEntry(QWidget *owner)
    : TEntryDialog(owner, QStringLiteral("frmDateTimeEntry"), QStringLiteral("Select a Date and Time Range"),
                   8) {
    auto editor = [this](const QString &name, ui::DateTimeEdit::Kind kind, const QString &format) {
        ui::DateTimeEdit *e = newDateTimeEdit(name, kind, format);
        e->setMinimumWidth(110);
        return e;
    };
    lblFrom = newLabel(QStringLiteral("lblFrom"), QStringLiteral("From:"));
    lblTo = newLabel(QStringLiteral("lblTo"), QStringLiteral("To:"));
    lblDate = newLabel(QStringLiteral("lblDate"), QStringLiteral("Date:"));
    lblTime = newLabel(QStringLiteral("lblTime"), QStringLiteral("Time:"));
    edtFromDate =
        editor(QStringLiteral("edtFromDate"), ui::DateTimeEdit::Kind::Date, QStringLiteral("mm/dd/yyyy"));
    edtToDate =
        editor(QStringLiteral("edtToDate"), ui::DateTimeEdit::Kind::Date, QStringLiteral("mm/dd/yyyy"));
    edtFromTime =
        editor(QStringLiteral("edtFromTime"), ui::DateTimeEdit::Kind::Time, QStringLiteral("hh:nn"));
    edtToTime = editor(QStringLiteral("edtToTime"), ui::DateTimeEdit::Kind::Time, QStringLiteral("hh:nn"));

    // Two columns of editors under their headings.
    QGridLayout *g = grid();
    g->setHorizontalSpacing(10);
    // Room beyond the editors' own (a long title) is shared by the two columns alike.
    g->setColumnStretch(2, 1);
    g->addWidget(lblFrom, 0, 1);
    g->addWidget(lblTo, 0, 2);
    g->addWidget(lblDate, 1, 0);
    g->addWidget(edtFromDate, 1, 1);
    g->addWidget(edtToDate, 1, 2);
    g->addWidget(lblTime, 2, 0);
    g->addWidget(edtFromTime, 2, 1);
    g->addWidget(edtToTime, 2, 2);
    addButtons(
        btnOk, btnCancel, [this] { btnOkClick(); }, {}, QStringLiteral("btnOk"), QStringLiteral("Ok"));
    g->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmDateTimeEntry::SetDatesOnly(bool datesOnly) {
    m_datesOnly = datesOnly;
    lblTime->setVisible(!datesOnly);
    edtFromTime->setVisible(!datesOnly);
    edtToTime->setVisible(!datesOnly);
    if (datesOnly) setWindowTitle(QStringLiteral("Select a Date Range"));
}

void TfrmDateTimeEntry::showEvent(QShowEvent *e) {
    // Dropping the old texts here means that a cancelled run leaves them empty, and the typed
    // accessors then return invalid values instead of the previous range.
    xsDateStart.clear();
    xsDateEnd.clear();
    xsTimeStart.clear();
    xsTimeEnd.clear();
    TEntryDialog::showEvent(e);
    edtFromDate->setFocus();
}

void TfrmDateTimeEntry::btnOkClick() {
    try {
        if (edtFromDate->isNull() || edtToDate->isNull()) {
            ui::MessageBox::warning(QStringLiteral("Range of days must be entered."));
            return;
        }
        // The times are refused when both are empty. One alone passes: 08:00 with no ending time
        // gives xsTimeStart "08:00" and an empty xsTimeEnd, so readers must cope with an invalid
        // QTime on either side.
        if (!m_datesOnly && edtFromTime->isNull() && edtToTime->isNull()) {
            ui::MessageBox::warning(QStringLiteral("Range of times must be entered."));
            return;
        }
        xsDateStart = edtFromDate->dateValue().toString(RangeDateFormat);
        xsDateEnd = edtToDate->dateValue().toString(RangeDateFormat);
        // The boxes' texts, in the fixed format the readers parse.
        xsTimeStart = m_datesOnly || edtFromTime->isNull()
                          ? QString()
                          : edtFromTime->timeValue().toString(RangeTimeFormat);
        xsTimeEnd =
            m_datesOnly || edtToTime->isNull() ? QString() : edtToTime->timeValue().toString(RangeTimeFormat);
        done(1);
    } catch (const std::exception &e) {
        // An exception before done(1) is reported and leaves the window open for another try.
        reportError(e, QStringLiteral("TfrmDateTimeEntry.btnOkClick"));
    }
}
