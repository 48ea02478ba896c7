#include "OpeningFocus.h"
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

namespace ui {

namespace {

// A box where the officer enters or chooses a value; buttons and read-only boxes are not.
bool takesValue(QWidget *w) {
    if (auto *e = qobject_cast<QLineEdit *>(w)) return !e->isReadOnly();
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w)) return !s->isReadOnly();
    if (auto *p = qobject_cast<QPlainTextEdit *>(w)) return !p->isReadOnly();
    if (auto *t = qobject_cast<QTextEdit *>(w)) return !t->isReadOnly();
    return qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w) ||
           qobject_cast<QAbstractItemView *>(w);
}

bool canHaveFocus(QWidget *w, QWidget *window) {
    return w->isEnabled() && w->isVisibleTo(window);
}

} // namespace

bool focusFirstBox(QWidget *window) {
    if (!window) return false;
    if (QWidget *chosen = window->focusWidget(); chosen && canHaveFocus(chosen, window)) return false;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        // A box's inner editor stands behind the box (its focus proxy) and is met as the box.
        if (w->window() != window || w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus)) continue;
        if (!canHaveFocus(w, window) || !takesValue(w)) continue;
        w->setFocus(Qt::OtherFocusReason);
        // Drawn as a focus the keyboard moved (a drop-down's frame too), so the officer sees
        // where the keys go before the first Tab.
        window->setAttribute(Qt::WA_KeyboardFocusChange);
        return true;
    }
    return false;
}

} // namespace ui
