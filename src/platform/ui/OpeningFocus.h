#pragma once
// A window opens with the focus in its first box, so that an officer can type, Tab and press Enter
// at once, without a click first.
class QWidget;

namespace ui {

// When nothing in `window` has the focus, gives it to the first box in tab order that takes a
// value (typing, a choice, a tick, a grid's row): enabled, shown, reached by Tab and not
// read-only. A window whose code chose a box keeps it. Answers whether the focus was given.
bool focusFirstBox(QWidget *window);

} // namespace ui
