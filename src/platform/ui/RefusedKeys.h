#pragma once
// A key typed into a line edit that the box does not take (the box is full, its mask's place takes
// a digit, its validator refuses the character) is never lost unseen: a word under the box says
// why, until the box takes the next key, is left, or a few seconds pass. A separator that a mask
// stands in for by itself is taken, not refused.
class QLineEdit;
class QString;

namespace ui {

// `why` is the word for what the box's validator refuses, with %1 for the character; the full box
// and the mask have their own. Once per box; calling again only changes `why`.
void sayRefusedKeys(QLineEdit *edit, const QString &why);
void sayRefusedKeys(QLineEdit *edit);

// The box holds `size` characters; a key past them is refused with a word.
void setMaxLength(QLineEdit *edit, int size);

} // namespace ui
