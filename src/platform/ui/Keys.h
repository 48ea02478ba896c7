#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>

class QShortcut;

namespace ui {

// Both Enter keys (main keyboard and keypad) confirm a field.
inline bool isEnterKey(const QKeyEvent *k) {
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// A button that stands for an action: where its caption's mnemonic is the action's own key, the
// key stays the action's alone (two owners of one key make Qt ignore it). Call after every
// caption change.
inline void leaveKeyToAction(QAbstractButton *button, const QAction *action) {
    if (action->shortcuts().contains(QKeySequence::mnemonic(button->text())))
        button->setShortcut(QKeySequence());
}

// An action whose caption names its key already ("Assign Cell  (Ctrl+C)"): a menu would show the
// key a second time beside it. The key goes to a shortcut of `window` that triggers the action
// while it is enabled; the action itself holds none. A text box with the focus keeps its copy key
// (Ctrl+C copies there), a read-only memo too.
QShortcut *keyNamedInCaption(QAction *action, QWidget *window, const QKeySequence &key);

} // namespace ui
