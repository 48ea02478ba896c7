#pragma once
// Small prompts whose contents do not stretch are fixed at the size their contents ask for: a
// window manager draws a resize strip under the bottom edge of a window that can be resized, and
// stretching such a prompt only adds empty space.
class QWidget;

namespace ui {

// Fixes `dialog` at its contents' size, at least `minWidth` wide; a width already fixed stays, and
// the height is the one the contents need at that width.
void fixDialogSize(QWidget *dialog, int minWidth = 0);

} // namespace ui
