#pragma once
// The keyboard accelerators of one window and who owns each: the shortcuts of its actions and
// shortcut objects, the '&' mnemonics of its visible buttons, labels with a buddy, group boxes, tab
// bars and menu bar titles. Widgets on different pages of one stack (a tab widget's pages) are never
// shown together and do not clash. Mnemonics inside menus act only while their menu is open and are
// left out.
#include <QString>
#include <QStringList>

class QWidget;

namespace tvxtest {

// One line per key that more than one owner claims: "Alt+N: actNewBooking, bbTvxAdd".
QStringList acceleratorClashes(QWidget *window);

// The menu items of a window that would show their key twice: a caption that names the key and,
// beside it, the key of the action's shortcut, as a menu draws it. One line per item:
// "actAssignCell: Assign Cell  (Ctrl+C)   Ctrl+C".
QStringList keysShownTwice(QWidget *window);

// Catches Qt's "Ambiguous shortcut overload" warnings while it lives.
class AmbiguousShortcutWatch {
public:
    AmbiguousShortcutWatch();
    ~AmbiguousShortcutWatch();
    QStringList warnings() const;
};

} // namespace tvxtest
