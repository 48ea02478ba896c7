#include "foundation/forms/frmDateEntry.h"
#include "platform/ui/DateTimeEdit.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TfrmDateEntry::TfrmDateEntry(QWidget *owner)
    : TVtxThemeForm(owner,
                    Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmDateEntry"));
    lblInstructions = new QLabel(this);
    lblInstructions->setObjectName(QStringLiteral("lblInstructions"));
    lblInstructions->setWordWrap(true);
    lblDate = new QLabel(QStringLiteral("Date:"), this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    dtpDate = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date, this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setSiteFormat(QStringLiteral("ddddd"));
    lblDate->setBuddy(dtpDate);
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
    grid->addWidget(lblDate, 1, 0);
    grid->addWidget(dtpDate, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    setFixedWidth(300);

    connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

QDate EnterDate(const QString &caption, const QString &instructions, const QDate &defaultValue) {
    TfrmDateEntry frm;
    frm.setWindowTitle(caption);
    frm.lblInstructions->setText(instructions);
    frm.dtpDate->setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    if (defaultValue.isValid()) frm.dtpDate->setValue(QDateTime(defaultValue, QTime(0, 0)));
    if (frm.exec() != 1) return QDate();
    return frm.dtpDate->dateValue();
}
