#include "foundation/forms/frmDateTimeRangeEntry.h"
#include "platform/ui/DateTimeEdit.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TfrmDateTimeRangeEntry::TfrmDateTimeRangeEntry(QWidget *owner)
    : TVtxThemeForm(owner,
                    Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmDateTimeRangeEntry"));
    lblInstructions = new QLabel(this);
    lblInstructions->setObjectName(QStringLiteral("lblInstructions"));
    lblInstructions->setWordWrap(true);
    lblStart = new QLabel(QStringLiteral("Starting Date + Time:"), this);
    lblStart->setObjectName(QStringLiteral("lblStart"));
    dtpStart = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::DateTime, this);
    dtpStart->setObjectName(QStringLiteral("dtpStart"));
    dtpStart->setSiteFormat(QStringLiteral("ddddd t"));
    lblStart->setBuddy(dtpStart);
    lblEnd = new QLabel(QStringLiteral("Ending Date + Time:"), this);
    lblEnd->setObjectName(QStringLiteral("lblEnd"));
    dtpEnd = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::DateTime, this);
    dtpEnd->setObjectName(QStringLiteral("dtpEnd"));
    dtpEnd->setSiteFormat(QStringLiteral("ddddd t"));
    lblEnd->setBuddy(dtpEnd);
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
    grid->addWidget(lblStart, 1, 0);
    grid->addWidget(dtpStart, 1, 1);
    grid->addWidget(lblEnd, 2, 0);
    grid->addWidget(dtpEnd, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    setFixedWidth(360);

    connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TfrmDateTimeRangeEntry::showEvent(QShowEvent *e) {
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
    dtpStart->setValue(minute);
    dtpEnd->setValue(minute);
    TVtxThemeForm::showEvent(e);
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
