/*
 * Places and shows a working window over its owner, or on the primary screen without one, and
 * paints it before the caller's long step blocks the event loop.
 */
#include "foundation/forms/BusyDisplay.h"
#include "foundation/forms/frmWorkingMessageForm.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

TBusyDisplay::TBusyDisplay(QWidget *owner) : FOwner(owner) {
    FWorkingMessageForm = new TfrmWorkingMessageForm(owner);
}

TBusyDisplay::~TBusyDisplay() {
    Hide();
    // The guarded pointer turns null if the window was destroyed earlier, which makes this delete
    // harmless.
    delete FWorkingMessageForm;
}

void TBusyDisplay::Show() {
    TfrmWorkingMessageForm *w = FWorkingMessageForm;
    if (!w) return;
    w->hide();
    QRect over;
    if (FOwner)
        over = QRect(FOwner->mapToGlobal(QPoint(0, 0)), FOwner->size());
    else if (QScreen *s = QGuiApplication::primaryScreen())
        over = s->availableGeometry();
    if (over.isValid()) w->move(over.center() - QPoint(w->width() / 2, w->height() / 2));
    w->show();
    w->raise();
    // Let the window paint before the work starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TBusyDisplay::Hide() {
    if (FWorkingMessageForm) FWorkingMessageForm->hide();
}
