#include "foundation/forms/frmDateRangeEntry.h"
#include "platform/ui/DateTimeEdit.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TfrmDateRangeEntry::TfrmDateRangeEntry(QWidget *owner)
    : TVtxThemeForm(owner,
                    Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmDateRangeEntry"));
    lblInstructions = new QLabel(this);
    lblInstructions->setObjectName(QStringLiteral("lblInstructions"));
    lblInstructions->setWordWrap(true);
    lblStartDate = new QLabel(QStringLiteral("Starting Date:"), this);
    lblStartDate->setObjectName(QStringLiteral("lblStartDate"));
    dtpStartDate = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date, this);
    dtpStartDate->setObjectName(QStringLiteral("dtpStartDate"));
    dtpStartDate->setSiteFormat(QStringLiteral("ddddd"));
    lblStartDate->setBuddy(dtpStartDate);
    lblEndDate = new QLabel(QStringLiteral("Ending Date:"), this);
    lblEndDate->setObjectName(QStringLiteral("lblEndDate"));
    dtpEndDate = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date, this);
    dtpEndDate->setObjectName(QStringLiteral("dtpEndDate"));
    dtpEndDate->setSiteFormat(QStringLiteral("ddddd"));
    lblEndDate->setBuddy(dtpEndDate);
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
    grid->addWidget(lblStartDate, 1, 0);
    grid->addWidget(dtpStartDate, 1, 1);
    grid->addWidget(lblEndDate, 2, 0);
    grid->addWidget(dtpEndDate, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // The window grows with the wrapped instruction text, never shrinks below its design size.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    lblInstructions->setFixedWidth(300);

    connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TfrmDateRangeEntry::showEvent(QShowEvent *e) {
    // The instruction label takes the height of its wrapped text; the rows below move down.
    lblInstructions->setMinimumHeight(lblInstructions->heightForWidth(lblInstructions->width()));
    adjustSize();
    TVtxThemeForm::showEvent(e);
}

int EnterDateRange(const QString &caption, const QString &instructions, QDate &startDate, QDate &endDate) {
    TfrmDateRangeEntry frm;
    frm.setWindowTitle(caption);
    frm.lblInstructions->setText(instructions);
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    frm.dtpStartDate->setValue(today);
    frm.dtpEndDate->setValue(today);
    if (startDate.isValid()) frm.dtpStartDate->setValue(QDateTime(startDate, QTime(0, 0)));
    if (endDate.isValid()) frm.dtpEndDate->setValue(QDateTime(endDate, QTime(0, 0)));
    const int result = frm.exec();
    startDate = frm.dtpStartDate->dateValue();
    endDate = frm.dtpEndDate->dateValue();
    return result;
}
