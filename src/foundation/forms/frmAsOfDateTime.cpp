#include "foundation/forms/frmAsOfDateTime.h"
#include "foundation/data/JailLib.h"
#include "foundation/forms/frmDateTimeEntry.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TfrmAsOfDateTime::TfrmAsOfDateTime(QWidget *owner)
    : TVtxThemeForm(owner,
                    Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAsOfDateTime"));
    setWindowTitle(QStringLiteral("Select an As of Date/Time Range"));
    lblDate = new QLabel(QStringLiteral("Date:"), this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    edtFromDate = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date, this);
    edtFromDate->setObjectName(QStringLiteral("edtFromDate"));
    edtFromDate->setSiteFormat(QStringLiteral("mm/dd/yyyy"));
    lblDate->setBuddy(edtFromDate);
    lblTime = new QLabel(QStringLiteral("Time:"), this);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    edtFromTime = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Time, this);
    edtFromTime->setObjectName(QStringLiteral("edtFromTime"));
    edtFromTime->setSiteFormat(QStringLiteral("hh:nn"));
    edtFromTime->installEventFilter(this);
    lblTime->setBuddy(edtFromTime);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->addWidget(lblDate, 0, 0);
    grid->addWidget(edtFromDate, 0, 1);
    grid->addWidget(lblTime, 1, 0);
    grid->addWidget(edtFromTime, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    setFixedWidth(320);

    connect(btnOK, &QPushButton::clicked, this, &TfrmAsOfDateTime::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

QDate TfrmAsOfDateTime::AsOfDate() const {
    return TfrmDateTimeEntry::ParseRangeDate(xsAsOfDate);
}
QTime TfrmAsOfDateTime::AsOfTime() const {
    return TfrmDateTimeEntry::ParseRangeTime(xsAsOfTime);
}

void TfrmAsOfDateTime::showEvent(QShowEvent *e) {
    xsAsOfDate.clear();
    xsAsOfTime.clear();
    TVtxThemeForm::showEvent(e);
}

bool TfrmAsOfDateTime::eventFilter(QObject *watched, QEvent *event) {
    // Backspace in the time box clears it.
    if (watched == edtFromTime && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backspace) {
        edtFromTime->setNull();
        return true;
    }
    return TVtxThemeForm::eventFilter(watched, event);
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
        if (xsAsOfTime.isEmpty()) {
            ui::MessageBox::warning(QStringLiteral("A time must be entered."));
            return;
        }
        done(1);
    } catch (const std::exception &e) {
        const QString msg =
            QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: TfrmAsOfDateTime.btnOKClick");
        LogError(QStringLiteral("N/A"), msg);
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(msg);
    }
}
