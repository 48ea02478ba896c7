/*
 * Reports an exception to the error log and the user, restoring the arrow cursor first and logging
 * an empty user name while dtmTarvex is null.
 */
#include "HandlerFault.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/JailLib.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

void ShowHandlerFault(const std::exception &e, const QString &procedure) {
    ui::setScreenCursor(Qt::ArrowCursor);
    const QString text = messageOf(e) + QStringLiteral(" / procedure: ") + procedure;
    LogError(dtmTarvex ? dtmTarvex->xsTvxUserName : QString(), text);
    ui::MessageBox::warning(text);
}
