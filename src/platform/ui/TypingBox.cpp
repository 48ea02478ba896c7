#include "TypingBox.h"
#include "MessageBox.h"
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

namespace ui {

namespace {
// The box's own line edit (QAbstractSpinBox keeps it to itself).
QLineEdit *lineOf(QAbstractSpinBox *box) {
    return box->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
}

// The mouse press being delivered when a box with refused typing was left by it: not carried out
// (the click that would have left the box, pressed a button or picked a row). It lasts until
// control returns to the event loop.
class DropPressUnderway : public QObject {
public:
    DropPressUnderway() : QObject(qApp) {
        qApp->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
        return watched->isWidgetType() &&
               (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick);
    }
};
} // namespace

bool TypingBox::settleTyping() {
    QString why;
    if (takeTyping(&why)) return true;
    sayRefused(why, true);
    return false;
}

void TypingBox::selectAllTyped() {
    m_box->selectAll();
}

void TypingBox::sayRefused(const QString &why, bool now) {
    auto say = [this, why] {
        MessageBox::warning(why);
        m_box->setFocus(Qt::OtherFocusReason);
        selectAllTyped();
    };
    if (now) {
        say();
        return;
    }
    // Once control returns to the event loop, and not over another window's question.
    QTimer::singleShot(0, m_box, [this, why, say] {
        if (!m_box->isVisible()) return; // its window closed meanwhile (Escape, Cancel)
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != m_box->window()) {
            sayRefused(why, false);
            return;
        }
        say();
    });
}

std::optional<bool> TypingBox::typingEvent(QEvent *e, const std::function<bool(QEvent *)> &base) {
    if (e->type() == QEvent::ShortcutOverride) m_refusedKey = 0;
    if (e->type() == QEvent::KeyPress && m_refusedKey) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool refused = k->key() == m_refusedKey && k->modifiers() == m_refusedModifiers;
        m_refusedKey = 0;
        if (refused) {
            k->accept();
            return true;
        }
    }
    if (!isTyping()) return std::nullopt;
    if (e->type() == QEvent::ShortcutOverride) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool done = base(e);
        // A key the box edits with, takes the typing with (Enter, a step, Tab), leaves to the
        // window (Escape), or a modifier pressed on the way to a character (Shift for ':'): no
        // shortcut.
        static const QList<int> notShortcuts = {
            Qt::Key_Return,   Qt::Key_Enter,   Qt::Key_Up,      Qt::Key_Down,    Qt::Key_PageUp,
            Qt::Key_PageDown, Qt::Key_Escape,  Qt::Key_Tab,     Qt::Key_Backtab, Qt::Key_Shift,
            Qt::Key_Control,  Qt::Key_Meta,    Qt::Key_Alt,     Qt::Key_AltGr,   Qt::Key_CapsLock,
            Qt::Key_NumLock,  Qt::Key_Super_L, Qt::Key_Super_R, Qt::Key_Hyper_L, Qt::Key_Hyper_R,
            Qt::Key_unknown};
        if (k->isAccepted() || notShortcuts.contains(k->key())) return done;
        // A shortcut acts on the value typed, or not at all.
        QString why;
        if (takeTyping(&why)) return done;
        // Taken from the shortcuts, the key comes to the box as a key press next.
        k->accept();
        m_refusedKey = k->key();
        m_refusedModifiers = k->modifiers();
        sayRefused(why, false);
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            QString why;
            if (!takeTyping(&why)) {
                k->accept();
                sayRefused(why, true);
                return true;
            }
        }
    }
    return std::nullopt;
}

bool TypingBox::refusedBefore(QEvent *e) {
    QString why;
    if (takeTyping(&why)) return false;
    e->accept();
    sayRefused(why, true);
    return true;
}

void TypingBox::typingLeft(QFocusEvent *e, const std::function<void(QFocusEvent *)> &base) {
    if (!isTyping()) {
        base(e);
        return;
    }
    if (e->reason() == Qt::PopupFocusReason) {
        const QLineEdit *line = lineOf(m_box);
        const QString text = line->text();
        const int cursor = line->cursorPosition();
        const int anchor = !line->hasSelectedText()           ? -1
                           : cursor == line->selectionStart() ? line->selectionEnd()
                                                              : line->selectionStart();
        base(e);
        showTyped(text, cursor, anchor);
        return;
    }
    QString why;
    if (!takeTyping(&why)) {
        if (e->reason() == Qt::MouseFocusReason) new DropPressUnderway;
        sayRefused(why, false);
    }
    base(e);
}

void TypingBox::showTyped(const QString &text, int cursor, int anchor) {
    QLineEdit *line = lineOf(m_box);
    const QSignalBlocker quiet(line);
    if (line->text() != text) line->setText(text);
    if (anchor >= 0 && anchor != cursor)
        line->setSelection(anchor, cursor - anchor);
    else
        line->setCursorPosition(cursor);
}

TypingBox *typingBox(QWidget *w) {
    return dynamic_cast<TypingBox *>(w);
}

} // namespace ui
