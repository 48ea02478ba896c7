#pragma once
// Enter in a window's boxes clicks only the button the window's own code made its default (with
// setDefault); a window without one lets Enter in a box do nothing. Qt would otherwise make a
// dialog's first button, or the last button that had the focus, its default, so that Enter in any
// box clicked a button nobody chose. Enter on a focused button still clicks that button, and
// Escape still closes the window as its cancel.
namespace ui {

// Installs the rule for every dialog of the application; a second call changes nothing.
void giveEnterOnlyToDefaultButtons();

} // namespace ui
