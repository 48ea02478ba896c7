/*
 * Puts a question with two answers to the user and turns the choice into a bool. MakeADecision
 * fills a fresh window with the caller's texts, centres it and runs it modally; the buttons end it
 * with 1 or 2, and 1 alone counts as true.
 */
#include "foundation/forms/frmMakeADecision.h"
#include "platform/ui/MessageBox.h"
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmMakeADecision::TfrmMakeADecision(QWidget *owner)
    : TVtxThemeForm(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("frmMakeADecision"));
    setWindowTitle(QStringLiteral("Make A Decision"));
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignCenter);
    lblMessage->setMinimumWidth(320);
    btnFirst = new QPushButton(this);
    btnFirst->setObjectName(QStringLiteral("btnFirst"));
    // Enter picks the first button, so it answers true.
    btnFirst->setDefault(true);
    btnSecond = new QPushButton(this);
    btnSecond->setObjectName(QStringLiteral("btnSecond"));

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(14, 14, 14, 12);
    v->setSpacing(14);
    v->addWidget(lblMessage, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnFirst);
    buttons->addSpacing(10);
    buttons->addWidget(btnSecond);
    buttons->addStretch();
    v->addLayout(buttons);
    // The window takes the size its texts need and the user cannot resize it.
    v->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnFirst, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnSecond, &QPushButton::clicked, this, [this] { done(2); });
}

bool MakeADecision(const QString &caption, const QString &message, const QString &firstCaption,
                   const QString &secondCaption) {
    TfrmMakeADecision frm;
    frm.setWindowTitle(caption);
    frm.lblMessage->setText(ui::displayText(message));
    // Qt reads an "&" in a button caption as the mark of a shortcut letter, so a literal one must
    // be doubled by the caller.
    frm.btnFirst->setText(firstCaption);
    frm.btnSecond->setText(secondCaption);
    // The size must be settled before the move, which uses it: a window of 400 by 160 goes 200
    // left of and 80 above the screen's centre.
    frm.adjustSize();
    if (QScreen *s = QGuiApplication::primaryScreen())
        frm.move(s->availableGeometry().center() - QPoint(frm.width() / 2, frm.height() / 2));
    return frm.exec() == 1;
}
