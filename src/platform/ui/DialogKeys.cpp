#include "DialogKeys.h"
#include "Keys.h"
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QPushButton>

namespace ui {

namespace {

bool inDialog(const QWidget *w) {
    return qobject_cast<const QDialog *>(w->window()) != nullptr;
}

// A button Qt would make the default by itself (when it has the focus, or as the first of a
// dialog without a default) becomes an ordinary one; the default the code chose stays.
void noDefaultByItself(QPushButton *b) {
    if (!b->isDefault() && b->autoDefault()) b->setAutoDefault(false);
}

class DefaultButtonKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (!o->isWidgetType()) return false;
        switch (e->type()) {
        case QEvent::Show:
            // Before the dialog looks for a default of its own (after its Show).
            if (auto *d = qobject_cast<QDialog *>(o); d && d->isWindow())
                for (QPushButton *b : d->findChildren<QPushButton *>())
                    if (b->window() == d) noDefaultByItself(b);
            break;
        case QEvent::FocusIn:
            // A button made after its window was shown.
            if (auto *b = qobject_cast<QPushButton *>(o); b && inDialog(b)) noDefaultByItself(b);
            break;
        case QEvent::KeyPress: {
            // The focused button answers Enter itself, as a dialog's buttons do in Qt.
            auto *b = qobject_cast<QPushButton *>(o);
            const auto *k = static_cast<QKeyEvent *>(e);
            if (!b || !isEnterKey(k) || (k->modifiers() & ~Qt::KeypadModifier) || b->autoDefault() ||
                b->isDefault() || !inDialog(b))
                return false;
            if (b->isEnabled()) b->click();
            return true;
        }
        default:
            break;
        }
        return false;
    }
};

} // namespace

void giveEnterOnlyToDefaultButtons() {
    static QPointer<DefaultButtonKeys> rule;
    if (rule || !qApp) return;
    rule = new DefaultButtonKeys(qApp);
    qApp->installEventFilter(rule);
}

} // namespace ui
