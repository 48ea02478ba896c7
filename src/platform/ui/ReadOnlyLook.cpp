/*
 * Gives read-only line edits, text edits and spin boxes the window's colour through one event
 * filter on the application. The filter passes a box and its state to showAs, which recolours it
 * and stores the earlier palette in a dynamic property of the box. That property is the only
 * record of the change: while it is set, the box counts as drawn read-only.
 */
#include "ReadOnlyLook.h"
#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace ui {

namespace {

// The box's base colours from before it was drawn read-only.
constexpr const char *kEditableBase = "tvxEditableBase";
constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

// Whether `o` is a box that can be read-only, and whether it is.
bool readOnlyBox(QObject *o, bool &readOnly) {
    if (auto *e = qobject_cast<QLineEdit *>(o))
        readOnly = e->isReadOnly();
    else if (auto *p = qobject_cast<QPlainTextEdit *>(o))
        readOnly = p->isReadOnly();
    else if (auto *t = qobject_cast<QTextEdit *>(o))
        readOnly = t->isReadOnly();
    else if (auto *s = qobject_cast<QAbstractSpinBox *>(o))
        readOnly = s->isReadOnly();
    else
        return false;
    return true;
}

void showAs(QWidget *w, bool readOnly) {
    QPalette p = w->palette();
    const QVariant editable = w->property(kEditableBase);
    if (readOnly) {
        // Already drawn: saving again would store the window's colour as the editable one.
        if (editable.isValid()) return;
        // A colour the box's code chose (a mark, a state's colour) is not ours to change.
        const QPalette around = w->parentWidget() ? w->parentWidget()->palette() : QApplication::palette(w);
        if (p.color(QPalette::Base) != around.color(QPalette::Base)) return;
        w->setProperty(kEditableBase, p);
        for (const QPalette::ColorGroup g : kGroups)
            p.setColor(g, QPalette::Base, p.color(g, QPalette::Window));
        w->setPalette(p);
    } else if (editable.isValid()) {
        // An invalid variant removes the property, so a later read-only turn saves the colours
        // afresh.
        w->setProperty(kEditableBase, QVariant());
        if (p.color(QPalette::Base) != p.color(QPalette::Window)) return; // coloured by its code since
        const QPalette before = editable.value<QPalette>();
        // Only the base goes back, so other palette changes made meanwhile stay.
        for (const QPalette::ColorGroup g : kGroups)
            p.setColor(g, QPalette::Base, before.color(g, QPalette::Base));
        w->setPalette(p);
    }
}

class ReadOnlyLook : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        const QEvent::Type t = e->type();
        // Polish, sent before a widget first shows, catches a box made read-only before the filter
        // was installed.
        if (t != QEvent::ReadOnlyChange && t != QEvent::Polish) return false;
        if (bool readOnly = false; o->isWidgetType() && readOnlyBox(o, readOnly))
            showAs(static_cast<QWidget *>(o), readOnly);
        return false;
    }
};

} // namespace

void drawReadOnlyBoxesReadOnly() {
    static QPointer<ReadOnlyLook> look;
    // The pointer clears itself when the application deletes the filter; without an application
    // there is nothing to install on.
    if (look || !qApp) return;
    look = new ReadOnlyLook(qApp);
    qApp->installEventFilter(look);
}

} // namespace ui
