#pragma once
// Line edits typed through an input mask (a date as digits with its separators in place, an SSN).
// Qt leaves the cursor where a click lands, and in an empty masked box that is mostly past its
// blanks or on a separator, where typed digits are lost or land out of place. Every masked box is
// made through here: a click that lands past what is entered puts the cursor on the first blank
// after it, so typing fills the box from there; a click within what is entered stays where it is.
class QLineEdit;
class QString;

namespace ui {

void setInputMask(QLineEdit *edit, const QString &mask);

} // namespace ui
