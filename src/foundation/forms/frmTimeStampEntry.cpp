#include "foundation/forms/frmTimeStampEntry.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TfrmTimeStampEntry::TfrmTimeStampEntry(QWidget *owner)
    : TVtxThemeForm(owner,
                    Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmTimeStampEntry"));
    lblInstructions = new QLabel(this);
    lblInstructions->setObjectName(QStringLiteral("lblInstructions"));
    lblInstructions->setWordWrap(true);
    lblDateTime = new QLabel(QStringLiteral("Date and Time:"), this);
    lblDateTime->setObjectName(QStringLiteral("lblDateTime"));
    dtpDateTime = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::DateTime, this);
    dtpDateTime->setObjectName(QStringLiteral("dtpDateTime"));
    dtpDateTime->setSiteFormat(QStringLiteral("ddddd t"));
    lblDateTime->setBuddy(dtpDateTime);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    grid->addWidget(lblInstructions, 0, 0, 1, 2);
    grid->addWidget(lblDateTime, 1, 0);
    grid->addWidget(dtpDateTime, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    setFixedWidth(340);

    connect(btnOK, &QPushButton::clicked, this, &TfrmTimeStampEntry::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TfrmTimeStampEntry::btnOKClick() {
    const QDateTime v = dtpDateTime->value();
    if (!v.isValid()) {
        // An OK without a moment would record the day zero as the time.
        ui::MessageBox::message(QStringLiteral("A date and time must be entered."));
        dtpDateTime->setFocus();
        return;
    }
    if (!AllowFutureTimes && v > QDateTime::currentDateTime()) {
        ui::MessageBox::message(QStringLiteral("Entered Date/Time cannot be in the future"));
        return;
    }
    done(1);
}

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
    if (defaultValue.isValid())
        frm.dtpDateTime->setValue(defaultValue);
    else
        frm.dtpDateTime->setNull();
    const int result = frm.exec();
    dateTime = frm.dtpDateTime->value();
    return result;
}
