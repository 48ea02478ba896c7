/*
 * Lets the user set when a disallowance ends, on a modal window that edits a copy of the caller's
 * values in its controls. The values go in before the window runs, the Ok button passes through
 * the checks in accept(), and only an accepted window is read back into the caller's record.
 */
#include "fmJVDisallowedExpiration.h"
#include "booking/dtmTarvex.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TfrmJVDisallowedExpiration::TfrmJVDisallowedExpiration(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmJVDisallowedExpiration"));
    setWindowTitle(QStringLiteral("Disallowed Visitation Expiration"));
    auto *l = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    dtpExpirationDate = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date, this);
    dtpExpirationDate->setObjectName(QStringLiteral("dtpExpirationDate"));
    dtpExpirationTime = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Time, this);
    dtpExpirationTime->setObjectName(QStringLiteral("dtpExpirationTime"));
    reComment = new QTextEdit(this);
    reComment->setObjectName(QStringLiteral("reComment"));
    reComment->setAcceptRichText(false);
    form->addRow(QStringLiteral("Expiration Date: "), dtpExpirationDate);
    form->addRow(QStringLiteral("Expiration Time: "), dtpExpirationTime);
    l->addLayout(form);
    l->addWidget(new QLabel(QStringLiteral("Comment:"), this));
    l->addWidget(reComment, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(btnOk);
    row->addWidget(btnCancel);
    l->addLayout(row);
    connect(btnOk, &QPushButton::clicked, this, &TfrmJVDisallowedExpiration::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(380, 260);
}

// Returning without the base call keeps the window open with the entries as typed, so the user can
// correct them.
void TfrmJVDisallowedExpiration::accept() {
    if (dtpExpirationDate->isNull() || dtpExpirationTime->isNull()) {
        ui::MessageBox::warning(QStringLiteral("Expiration Date and Time must be entered."));
        return;
    }
    // Only the day is compared, not the time: on 10 March, 10 March 23:59 is refused while 11
    // March 00:00 passes.
    if (dtpExpirationDate->dateValue() <= TdtmTarvex::Now().date()) {
        ui::MessageBox::warning(QStringLiteral("Expiration Date must be set to a date in the future."));
        return;
    }
    TVtxThemeForm::accept();
}

void ShowDisallowedExpiration(TDisallowProperties &Properties, bool &Canceled) {
    TfrmJVDisallowedExpiration w;
    // A zero date or time shows empty.
    auto preset = [](ui::DateTimeEdit *e, const QDateTime &v, bool timeOnly) {
        // The day test is skipped for a time, because times are carried on 30 December 1899 and
        // would otherwise all show empty. A valid midnight therefore shows as a time.
        const bool zero = !v.isValid() || (!timeOnly && v.date() <= QDate(1899, 12, 30));
        if (zero)
            e->setNull();
        else
            e->setValue(v);
    };
    preset(w.dtpExpirationDate, Properties.ExpirationDate, false);
    preset(w.dtpExpirationTime, Properties.ExpirationTime, true);
    w.reComment->setPlainText(Properties.Comments);
    Canceled = w.exec() != QDialog::Accepted;
    if (Canceled) return;
    // accept() has refused empty fields by now. The day is stored at midnight and the time on the
    // zero day, so 14:30 becomes 1899-12-30 14:30 and neither value alone is the full moment.
    Properties.ExpirationDate = QDateTime(w.dtpExpirationDate->dateValue(), QTime(0, 0));
    Properties.ExpirationTime = QDateTime(QDate(1899, 12, 30), w.dtpExpirationTime->timeValue());
    Properties.Comments = w.reComment->toPlainText();
}
