#pragma once
// Texts that show an '&' meant as a keyboard mnemonic literally: a label without a buddy (only a
// label with one draws the '&' as an underline and takes the key), a window title, a grid's column
// heading or a drop-down's item. Each window is looked at as it is shown; a fault fails the running
// test with the window and the text.
#include <QString>
#include <QStringList>

class QWidget;

namespace tvxtest {

// One line per text that shows a mnemonic '&' ("frmX/lblOrder: Order &By").
QStringList literalMnemonics(QWidget *window);

// Installs the check on every window the test program shows.
void failOnLiteralMnemonics();

} // namespace tvxtest
