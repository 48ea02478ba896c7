/*
 * Builds a fixed-size frameless window from nested layers: the blue form, a grey panel, a light
 * sunken panel and a bold centred label. The constructor sets colours and the outer sizes; the
 * inner panel and the label get their geometry when the form is shown, each from the widget around
 * it. Showing the form also turns the screen cursor into the wait cursor, which this class does
 * not set back.
 */
#include "foundation/forms/frmWorkingMessageForm.h"
#include "platform/ui/Cursor.h"
#include <QFrame>
#include <QLabel>

namespace {
const QColor kBlue(0, 0, 160);
const QColor kShadow(128, 128, 128);
} // namespace

TfrmWorkingMessageForm::TfrmWorkingMessageForm(QWidget *owner)
    : TVtxThemeForm(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmWorkingMessageForm"));
    // Keeps the focus in the window the user was working in when this one appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(189, 39);
    QPalette p = palette();
    p.setColor(QPalette::Window, kBlue);
    setPalette(p);
    setAutoFillBackground(true);

    pnlShadow = new QFrame(this);
    pnlShadow->setObjectName(QStringLiteral("pnlShadow"));
    QPalette sp = pnlShadow->palette();
    sp.setColor(QPalette::Window, kShadow);
    pnlShadow->setPalette(sp);
    // Without auto fill a child widget does not paint its own Window colour, and the grey would
    // not show.
    pnlShadow->setAutoFillBackground(true);
    // Leaves a blue border of 4 pixels on each side: 189 - 8 = 181 and 39 - 8 = 31.
    pnlShadow->setGeometry(4, 4, 181, 31);

    pnlMessage = new QFrame(pnlShadow);
    pnlMessage->setObjectName(QStringLiteral("pnlMessage"));
    pnlMessage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlMessage->setLineWidth(1);
    QPalette mp = pnlMessage->palette();
    mp.setColor(QPalette::Window, QColor(240, 240, 240));
    pnlMessage->setPalette(mp);
    pnlMessage->setAutoFillBackground(true);

    lblWorking = new QLabel(QStringLiteral("Working..."), pnlMessage);
    lblWorking->setObjectName(QStringLiteral("lblWorking"));
    lblWorking->setAlignment(Qt::AlignCenter);
    QPalette lp = lblWorking->palette();
    lp.setColor(QPalette::WindowText, kBlue);
    lblWorking->setPalette(lp);
    QFont f = lblWorking->font();
    f.setBold(true);
    lblWorking->setFont(f);
}

void TfrmWorkingMessageForm::showEvent(QShowEvent *e) {
    // The message panel fills the shadow panel less 2 pixels each way.
    pnlMessage->setGeometry(2, 2, pnlShadow->width() - 4, pnlShadow->height() - 4);
    lblWorking->setGeometry(0, 0, pnlMessage->width(), pnlMessage->height());
    ui::setScreenCursor(Qt::WaitCursor);
    TVtxThemeForm::showEvent(e);
}
