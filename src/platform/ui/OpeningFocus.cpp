#include "OpeningFocus.h"
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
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

class FirstBoxOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        // Sent once the window's own show event has run, before QDialog looks for a button to
        // focus and before the window is activated (which would focus the first control of any
        // kind, a button as soon as a box).
        if (e->type() != QEvent::ShowToParent || !o->isWidgetType()) return false;
        auto *d = qobject_cast<QDialog *>(o);
        if (!d || !d->isWindow() || qobject_cast<QMessageBox *>(d) ||
            d->testAttribute(Qt::WA_ShowWithoutActivating))
            return false;
        focusFirstBox(d);
        return false;
    }
};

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

void openDialogsOnTheirFirstBox() {
    static QPointer<FirstBoxOnShow> rule;
    if (rule || !qApp) return;
    rule = new FirstBoxOnShow(qApp);
    qApp->installEventFilter(rule);
}

} // namespace ui
