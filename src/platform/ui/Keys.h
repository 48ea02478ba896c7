#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>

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

} // namespace ui
