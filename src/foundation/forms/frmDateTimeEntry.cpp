#include "foundation/forms/frmDateTimeEntry.h"
#include "foundation/data/JailLib.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TfrmDateTimeEntry *frmDateTimeEntry = nullptr;

const QString TfrmDateTimeEntry::RangeDateFormat = QStringLiteral("MM/dd/yyyy");
const QString TfrmDateTimeEntry::RangeTimeFormat = QStringLiteral("HH:mm");

QDate TfrmDateTimeEntry::ParseRangeDate(const QString &text) {
    return QDate::fromString(text.trimmed(), RangeDateFormat);
}

QTime TfrmDateTimeEntry::ParseRangeTime(const QString &text) {
    return QTime::fromString(text.trimmed(), RangeTimeFormat);
}

TfrmDateTimeEntry::TfrmDateTimeEntry(QWidget *owner)
    : TVtxThemeForm(owner,
                    Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmDateTimeEntry"));
    setWindowTitle(QStringLiteral("Select a Date and Time Range"));
    auto label = [this](const QString &name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    auto editor = [this](const QString &name, ui::DateTimeEdit::Kind kind, const QString &format) {
        auto *e = new ui::DateTimeEdit(kind, this);
        e->setObjectName(name);
        e->setSiteFormat(format);
        e->setMinimumWidth(110);
        return e;
    };
    lblFrom = label(QStringLiteral("lblFrom"), QStringLiteral("From:"));
    lblTo = label(QStringLiteral("lblTo"), QStringLiteral("To:"));
    lblDate = label(QStringLiteral("lblDate"), QStringLiteral("Date:"));
    lblTime = label(QStringLiteral("lblTime"), QStringLiteral("Time:"));
    edtFromDate =
        editor(QStringLiteral("edtFromDate"), ui::DateTimeEdit::Kind::Date, QStringLiteral("mm/dd/yyyy"));
    edtToDate =
        editor(QStringLiteral("edtToDate"), ui::DateTimeEdit::Kind::Date, QStringLiteral("mm/dd/yyyy"));
    edtFromTime =
        editor(QStringLiteral("edtFromTime"), ui::DateTimeEdit::Kind::Time, QStringLiteral("hh:nn"));
    edtToTime = editor(QStringLiteral("edtToTime"), ui::DateTimeEdit::Kind::Time, QStringLiteral("hh:nn"));
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(lblFrom, 0, 1);
    grid->addWidget(lblTo, 0, 2);
    grid->addWidget(lblDate, 1, 0);
    grid->addWidget(edtFromDate, 1, 1);
    grid->addWidget(edtToDate, 1, 2);
    grid->addWidget(lblTime, 2, 0);
    grid->addWidget(edtFromTime, 2, 1);
    grid->addWidget(edtToTime, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOk, &QPushButton::clicked, this, &TfrmDateTimeEntry::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TfrmDateTimeEntry::SetDatesOnly(bool datesOnly) {
    m_datesOnly = datesOnly;
    lblTime->setVisible(!datesOnly);
    edtFromTime->setVisible(!datesOnly);
    edtToTime->setVisible(!datesOnly);
    if (datesOnly) setWindowTitle(QStringLiteral("Select a Date Range"));
}

void TfrmDateTimeEntry::showEvent(QShowEvent *e) {
    xsDateStart.clear();
    xsDateEnd.clear();
    xsTimeStart.clear();
    xsTimeEnd.clear();
    TVtxThemeForm::showEvent(e);
    edtFromDate->setFocus();
}

void TfrmDateTimeEntry::btnOkClick() {
    try {
        if (edtFromDate->isNull() || edtToDate->isNull()) {
            ui::MessageBox::warning(QStringLiteral("Range of days must be entered."));
            return;
        }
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
        const QString msg =
            QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: TfrmDateTimeEntry.btnOkClick");
        LogError(QStringLiteral("N/A"), msg);
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(msg);
    }
}
