#pragma once
// What the boxes that read their own typing share (a date box, a whole-number spin box): the box
// shows what the officer types, as typed, and takes it when it is left, on Enter, Tab, a step or a
// shortcut. A typing the box refuses puts back the value from before it; the box says why (a
// warning), keeps the focus, and what left it (a click, Enter's default button, a shortcut) is not
// done.
#include <QString>
#include <functional>
#include <optional>

class QAbstractSpinBox;
class QEvent;
class QFocusEvent;
class QWidget;

namespace ui {

class TypingBox {
public:
    virtual bool isTyping() const = 0;
    // Takes the typing now; false, with why it was refused (the value from before put back and
    // selected). True when nothing was being typed.
    virtual bool takeTyping(QString *refusal = nullptr) = 0;
    // The same, saying why at once when refused (for a window that acts on a key before the box).
    bool settleTyping();
    // Says why the typing was refused (a warning) and puts the focus back in the box, all of its
    // text selected: now, or once control returns to the event loop and no other window's question
    // is open (not at all when its window was closed meanwhile).
    void sayRefused(const QString &why, bool now);

protected:
    explicit TypingBox(QAbstractSpinBox *box) : m_box(box) {}
    ~TypingBox() = default;

    // All of the box's text selected, after a refusal.
    virtual void selectAllTyped();
    // For the box's event(), before its base: while typing, a shortcut acts on the value typed or
    // not at all, and Tab takes the typing at once (a refused one keeps the focus here). What
    // event() answers when the event was dealt with here; `base` is the base class's event().
    std::optional<bool> typingEvent(QEvent *e, const std::function<bool(QEvent *)> &base);
    // For a step (a key, an arrow, the wheel) or Enter: the typing taken first; true when it was
    // refused, said at once, and `e` is accepted and must go no further.
    bool refusedBefore(QEvent *e);
    // For focusOutEvent, in place of the base's (`base`): a menu or the calendar opened over the box
    // leaves the typing going on, shown as typed (the base would show the value instead); any other
    // way out takes it: refused, the click that left the box is not done and why is said once
    // control returns.
    void typingLeft(QFocusEvent *e, const std::function<void(QFocusEvent *)> &base);
    // Shows the typed text quietly (the base's own reading of its text does not run), the cursor at
    // `cursor` and the selection from `anchor` (-1: none).
    void showTyped(const QString &text, int cursor, int anchor = -1);

private:
    QAbstractSpinBox *m_box;
    // The key of a shortcut refused over refused typing: it comes to the box next and types nothing.
    int m_refusedKey = 0;
    Qt::KeyboardModifiers m_refusedModifiers;
};

// The box `w` as one that reads its own typing, or nullptr.
TypingBox *typingBox(QWidget *w);

} // namespace ui
