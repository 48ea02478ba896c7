#pragma once
// Read-only boxes (line edits, memos, date and number boxes) are drawn on the window's colour in
// every window, as shown values are, so that a box that takes no typing never looks as if it did.
// A box whose own code gave it a colour of its own keeps it; a box made editable again gets back
// the colour it had.
namespace ui {

// Installs the look for the whole application; a second call changes nothing.
void drawReadOnlyBoxesReadOnly();

} // namespace ui
