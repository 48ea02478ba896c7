#pragma once
// What an officer is typing in a box is taken before any way of saving acts on the window: a menu
// item, a tool button, a shortcut or a window's own save. The box is left as leaving it would:
// the typing is taken, or refused with a word and the focus back in the box, and then the command
// is not done.
class QWidget;

namespace ui {

// Takes the typing of the box that has the focus in `window` as leaving the box does: the typing
// of a box that reads its own (a date box, a whole-number spin box) is read, or refused (the value
// from before put back, why said, the focus back in it); a bound box writes what it holds
// unwritten, or says why not. False when refused, after the word
// was said once; true when nothing was being typed.
bool takeFocusedTyping(QWidget *window);

// Installs, once for the application, the guard that takes the typing first (as above) when a
// menu item is chosen by mouse or key (the menu bar's own items too), a button that takes no focus
// when clicked is clicked (tool buttons), or a shortcut other than Escape acts over a bound line
// edit (a date box or a whole-number spin box takes its typing on the key itself). When the typing is refused, the item,
// button or shortcut is not done. A box's own context menu and buttons work on its typing and are
// left alone. A second call changes nothing.
void takeTypingBeforeCommands();

} // namespace ui
