#pragma once
// Small prompts whose contents do not stretch are fixed at the size their contents ask for: a
// window manager draws a resize strip under the bottom edge of a window that can be resized, and
// stretching such a prompt only adds empty space. However small, a window is as wide as its whole
// title: the window manager cuts a title wider than the window.
class QWidget;

namespace ui {

// Fixes `dialog` at its contents' size, at least `minWidth` wide and as wide as its title bar
// needs. A width already fixed stays unless the title needs more; a size the dialog's layout
// fixes is left to the layout, with a row as wide as the title.
void fixDialogSize(QWidget *dialog, int minWidth = 0);

// The width a window's title bar needs to show its whole title: the title with the program's name
// that the desktop adds to it, in bold, beside the window's icon and buttons.
int titleBarWidth(const QWidget *window);

// For a window whose layout sizes it (a layout that fixes the window's size, a message box): an
// empty row of the layout as wide as the title bar needs; set again when the title changed.
void reserveTitleWidth(QWidget *window);

// Widens a window that has a title bar to what its title needs, as it is shown: a row as wide as
// the title in a layout that sizes it, a width fixed in the window lifted to it, the least width
// raised to it otherwise; never wider than the screen. Windows without a title bar are left alone.
void keepTitleWhole(QWidget *window);

// A window laid out at a set size for a smaller screen that opens over `under` (the main window it
// is opened from): as wide as that window, its frame's sides within it, where that is wider, so
// that its lists and boxes have the room the workstation's screen gives; its height stays. Left as
// it is without a shown `under`.
void widenOver(QWidget *window, const QWidget *under);

} // namespace ui
