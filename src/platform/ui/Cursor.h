#pragma once
// The program-wide cursor as one setting, as the screens expect: the hourglass while busy, the
// normal arrow otherwise. Handlers reset it to the arrow when they fail.
#include <Qt>

namespace ui {

void setScreenCursor(Qt::CursorShape shape); // Qt::ArrowCursor: the normal cursor
Qt::CursorShape screenCursor();

// Shows the hourglass while it lives and puts back whatever cursor was set before.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    Qt::CursorShape m_previous;
};

} // namespace ui
