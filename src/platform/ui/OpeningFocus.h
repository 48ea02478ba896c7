#pragma once
// A window opens with the focus in its first box, so that an officer can type, Tab and press Enter
// at once, without a click first.
class QWidget;

namespace ui {

// When nothing in `window` has the focus, gives it to the first box in tab order that takes a
// value (typing, a choice, a tick, a grid's row): enabled, shown, reached by Tab and not
// read-only. A window whose code chose a box keeps it. Answers whether the focus was given.
bool focusFirstBox(QWidget *window);

// Applies focusFirstBox to every dialog window of the application as it shows, after its own
// showing (which may choose a box, enable or hide some) and before Qt gives the focus to a button:
// the windows built straight on QDialog open as those on the base forms do. A message box keeps
// its default button; a window shown without activation is left alone. A second call changes
// nothing.
void openDialogsOnTheirFirstBox();

} // namespace ui
