#pragma once
// Line edits typed through an input mask (a date as digits with its separators in place, an SSN).
// Qt leaves the cursor where a click lands, and in an empty masked box that is mostly past its
// blanks or on a separator, where typed digits are lost or land out of place. Every masked box is
// made through here: a click that lands past what is entered puts the cursor on the first blank
// after it, so typing fills the box from there; a click within what is entered stays where it is.
class QLineEdit;
class QChar;
class QString;

namespace ui {

// Also says why a key the mask does not take is refused (ui::sayRefusedKeys).
void setInputMask(QLineEdit *edit, const QString &mask);

// Of the box's mask: whether `c` is one of its separators, whether its places take only digits,
// and whether every place is filled.
bool isMaskSeparator(const QLineEdit *edit, QChar c);
bool maskTakesDigitsOnly(const QLineEdit *edit);
bool maskIsFull(const QLineEdit *edit);

} // namespace ui
