#include "FocusedTyping.h"
#include "FieldBinders.h"
#include "TypingBox.h"
#include "platform/db/DataSet.h"
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcutEvent>
#include <QStyle>
#include <functional>

namespace ui {

namespace {

// The box the officer types in: the focus widget of `window`, or the box it is part of (a date
// box's inner line edit); nullptr when the focus is in nothing that holds typing.
QWidget *focusedBox(QWidget *window) {
    if (!window) return nullptr;
    for (QWidget *w = window->window()->focusWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (typingBox(w) || w->findChild<FieldBinder *>(QString(), Qt::FindDirectChildrenOnly)) return w;
    return nullptr;
}

bool inside(const QWidget *w, const QWidget *box) {
    for (; w; w = w->parentWidget())
        if (w == box) return true;
    return false;
}

// Takes the typing of `box`. When it is refused, `stop` undoes what the command had begun (an open
// menu, a button held down), before the word where the box lets us say it.
bool take(QWidget *box, const std::function<void()> &stop = {}) {
    if (!box) return true;
    if (TypingBox *typed = typingBox(box)) {
        if (!stop) return typed->settleTyping();
        QString why;
        if (typed->takeTyping(&why)) return true;
        stop();
        typed->sayRefused(why, true);
        return false;
    }
    for (FieldBinder *b : box->findChildren<FieldBinder *>(Qt::FindDirectChildrenOnly))
        if (!b->commit()) {
            if (stop) stop();
            return false;
        }
    return true;
}

// The item a mouse button released over a menu chooses (any button, as the menu takes it).
QAction *chosenByMouse(QMenu *menu, const QMouseEvent *m) {
    QAction *a = menu->actionAt(m->position().toPoint());
    return a && a == menu->activeAction() ? a : nullptr;
}

// The item a key chooses in an open menu: Enter (or Space, where the style says so) the one
// marked, a letter the one item whose mnemonic it is.
QAction *chosenByKey(QMenu *menu, const QKeyEvent *k) {
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return menu->activeAction();
    case Qt::Key_Space:
        if (menu->style()->styleHint(QStyle::SH_Menu_SpaceActivatesItem, nullptr, menu))
            return menu->activeAction();
        break;
    default:
        break;
    }
    const Qt::KeyboardModifiers mods = k->modifiers();
    if ((mods != Qt::NoModifier && mods != Qt::AltModifier && mods != Qt::ShiftModifier) ||
        k->text().size() != 1)
        return nullptr;
    if (mods == Qt::NoModifier && menu->style()->styleHint(QStyle::SH_Menu_KeyboardSearch, nullptr, menu))
        return nullptr;
    const int c = k->text().at(0).toUpper().unicode();
    QAction *found = nullptr;
    for (QAction *a : menu->actions()) {
        if (!a->isVisible()) continue;
        const QKeySequence mnemonic = QKeySequence::mnemonic(a->text());
        if (mnemonic.isEmpty() || (mnemonic[0].toCombined() & 0xffff) != c) continue;
        if (found) return nullptr; // two items share the letter: it moves between them
        found = a;
    }
    return found;
}

bool triggers(const QAction *a) {
    return a && !a->menu() && !a->isSeparator() && a->isEnabled() && a->isVisible();
}

// The window a menu works on: the one of the widget that opened it.
QWidget *windowOf(QMenu *menu) {
    for (QWidget *w = menu->parentWidget(); w; w = w->parentWidget())
        if (!qobject_cast<QMenu *>(w)) return w->window();
    return QApplication::activeWindow();
}

void closeMenus() {
    while (auto *open = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
        if (!open->close()) break;
}

class TakeTypingFirst : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        switch (e->type()) {
        case QEvent::MouseButtonRelease:
            if (auto *menu = qobject_cast<QMenu *>(o))
                return triggers(chosenByMouse(menu, static_cast<QMouseEvent *>(e))) && refusedFor(menu);
            if (auto *bar = qobject_cast<QMenuBar *>(o)) return barItem(bar, static_cast<QMouseEvent *>(e));
            if (auto *button = qobject_cast<QAbstractButton *>(o))
                return buttonClick(button, static_cast<QMouseEvent *>(e));
            break;
        case QEvent::KeyPress:
            if (auto *menu = qobject_cast<QMenu *>(o))
                return triggers(chosenByKey(menu, static_cast<QKeyEvent *>(e))) && refusedFor(menu);
            break;
        case QEvent::Shortcut:
            return shortcut(o, static_cast<QShortcutEvent *>(e));
        default:
            break;
        }
        return false;
    }

private:
    // An item of an open menu: refused, the menus close and the item is not done.
    static bool refusedFor(QMenu *menu) {
        QWidget *box = focusedBox(windowOf(menu));
        if (!box || inside(menu, box)) return false;
        return !take(box, closeMenus);
    }

    // An item of the bar itself (no menu under it) is done as the button is released over it.
    static bool barItem(QMenuBar *bar, QMouseEvent *m) {
        if (m->button() != Qt::LeftButton) return false;
        QAction *a = bar->actionAt(m->position().toPoint());
        if (!triggers(a) || a != bar->activeAction()) return false;
        QPointer<QMenuBar> guard(bar);
        const bool refused = !take(focusedBox(bar->window()), [guard, m] {
            // Released away from every item: the bar lets go of the one pressed.
            if (!guard) return;
            const QPointF away(-10000, -10000);
            QMouseEvent release(QEvent::MouseButtonRelease, away, guard->mapToGlobal(away), m->button(),
                                m->buttons(), m->modifiers());
            QCoreApplication::sendEvent(guard, &release);
        });
        return refused;
    }

    // A button that does not take the focus when clicked leaves the typing going on: it is taken
    // as the button is released over it; refused, the button comes up without a click.
    static bool buttonClick(QAbstractButton *button, QMouseEvent *m) {
        if (m->button() != Qt::LeftButton || (button->focusPolicy() & Qt::ClickFocus) ||
            !button->isEnabled() || !button->isDown() || !button->rect().contains(m->position().toPoint()))
            return false;
        QWidget *box = focusedBox(button->window());
        if (!box || inside(button, box)) return false;
        QPointer<QAbstractButton> guard(button);
        take(box, [guard] {
            if (guard) guard->setDown(false);
        });
        return false; // a button let up is released without a click
    }

    // A shortcut over a bound line edit: what it holds unwritten is written first. Escape leaves
    // the box to the window, and a box that reads its own typing takes it on the key itself.
    static bool shortcut(QObject *o, QShortcutEvent *s) {
        if (s->key() == QKeySequence(Qt::Key_Escape)) return false;
        QWidget *focus = QApplication::focusWidget();
        QWidget *box = focus ? focusedBox(focus->window()) : nullptr;
        if (!box || typingBox(box)) return false;
        if (auto *w = qobject_cast<QWidget *>(o); w && inside(w, box)) return false;
        return !take(box);
    }
};

} // namespace

bool takeFocusedTyping(QWidget *window) {
    return take(focusedBox(window));
}

void takeTypingBeforeCommands() {
    static QPointer<TakeTypingFirst> guard;
    if (guard || !qApp) return;
    guard = new TakeTypingFirst(qApp);
    qApp->installEventFilter(guard);
}

} // namespace ui
