#pragma once

#include <QKeyEvent>

namespace ui {

// Both Enter keys (main keyboard and keypad) confirm a field.
inline bool isEnterKey(const QKeyEvent *k) {
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

} // namespace ui
