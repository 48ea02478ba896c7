#include "Keys.h"
#include <QApplication>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

namespace ui {

namespace {
// A read-only memo with the focus, which lets a window's shortcut take the copy key (an editable
// one and a line edit keep it themselves): it copies instead.
bool copiedInMemo(const QKeySequence &key) {
    if (!QKeySequence::keyBindings(QKeySequence::Copy).contains(key)) return false;
    QWidget *focus = QApplication::focusWidget();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(focus)) {
        memo->copy();
        return true;
    }
    if (auto *memo = qobject_cast<QTextEdit *>(focus)) {
        memo->copy();
        return true;
    }
    return false;
}
} // namespace

QShortcut *keyNamedInCaption(QAction *action, QWidget *window, const QKeySequence &key) {
    action->setShortcut(QKeySequence());
    auto *shortcut = new QShortcut(key, window);
    shortcut->setObjectName(action->objectName() + QStringLiteral("Key"));
    shortcut->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::enabledChanged, shortcut, &QShortcut::setEnabled);
    QObject::connect(shortcut, &QShortcut::activated, action, [action, key] {
        if (!copiedInMemo(key)) action->trigger();
    });
    return shortcut;
}

} // namespace ui
