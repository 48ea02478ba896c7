/*
 * Explains rejected input in a label placed beside the line edit. Each edit gets one helper object
 * as its child; the helper's event filter notes a key press before the edit handles it, so when
 * inputRejected fires, word() can tell from that key and the edit's state what was refused.
 * rejected() then shows the text, and a timer, the loss of focus or hiding the edit takes it away.
 */
#include "RefusedKeys.h"
#include "InputMask.h"
#include <QBasicTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimerEvent>
#include <QToolTip>

namespace ui {

namespace {

const QString kHelperName = QStringLiteral("refusedKeys");
const QString kWordName = QStringLiteral("lblRefusedKey");
constexpr int kShownMs = 4000;

class RefusedKeys : public QObject {
public:
    explicit RefusedKeys(QLineEdit *edit) : QObject(edit), m_edit(edit) {
        setObjectName(kHelperName);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::inputRejected, this, &RefusedKeys::rejected);
    }
    void setWhy(const QString &why) { m_why = why; }

protected:
    void timerEvent(QTimerEvent *event) override {
        if (event->timerId() == m_hide.timerId())
            hideWord();
        else
            QObject::timerEvent(event);
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_edit) {
            if (event->type() == QEvent::KeyPress) {
                auto *k = static_cast<QKeyEvent *>(event);
                m_pasting = k->matches(QKeySequence::Paste);
                m_key = k->text();
            } else if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) {
                hideWord();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString word() const {
        const int size = m_edit->maxLength();
        const bool masked = !m_edit->inputMask().isEmpty();
        // Selected text makes room, since typing replaces it: 5 of 5 characters with none selected
        // is full, with one selected it is not.
        const bool full =
            masked ? maskIsFull(m_edit) : m_edit->text().size() >= size && !m_edit->hasSelectedText();
        // Checked before the key, as a paste shortcut usually carries no printable text and would
        // end in silence below.
        if (m_pasting)
            return full ? QStringLiteral("The box holds %1 characters: the rest of what was pasted was not taken.")
                              .arg(size)
                        : QStringLiteral("What was pasted was not taken: the box does not take it here.");
        if (m_key.isEmpty() || !m_key[0].isPrint()) return {};
        if (masked && isMaskSeparator(m_edit, m_key[0])) return {}; // the mask stands in for it
        const QString key = QStringLiteral("'%1' was not taken: ").arg(m_key);
        if (full)
            return key + (masked ? QStringLiteral("the box is full.")
                                 : QStringLiteral("the box holds %1 characters.").arg(size));
        // Reached only when there is room, so a full box never blames the validator.
        if (!m_why.isEmpty()) return m_why.arg(m_key);
        if (masked && maskTakesDigitsOnly(m_edit)) return key + QStringLiteral("the box takes digits.");
        return key + QStringLiteral("the box does not take it here.");
    }

    void rejected() {
        const QString text = word();
        if (text.isEmpty()) return;
        QWidget *window = m_edit->window();
        // One label per window, shared by its boxes, so a new word replaces the one before.
        auto *label = window->findChild<QLabel *>(kWordName, Qt::FindDirectChildrenOnly);
        if (!label) {
            label = new QLabel(window);
            label->setObjectName(kWordName);
            label->setAutoFillBackground(true);
            label->setPalette(QToolTip::palette());
            label->setFrameShape(QFrame::Box);
            label->setMargin(3);
        }
        label->setText(text);
        // Sized to the text first, because the placing below uses its width and height.
        label->adjustSize();
        // Under the box, or over it where the window ends first; within the window's width.
        QPoint at = m_edit->mapTo(window, QPoint(0, m_edit->height()));
        // A box 24 high with its lower edge at 290, a label 20 high, a window 300 high: 310 is
        // past the end, so the label moves to 246 and ends where the box begins.
        if (at.y() + label->height() > window->height()) at.ry() -= m_edit->height() + label->height();
        at.setX(qMax(0, qMin(at.x(), window->width() - label->width())));
        label->move(at);
        label->raise();
        label->show();
        m_shown = label;
        // Starting again restarts the count, so a second refusal is shown for the full time.
        m_hide.start(kShownMs, this);
    }

    void hideWord() {
        if (m_shown) m_shown->hide();
        m_shown = nullptr;
        m_hide.stop();
    }

    QLineEdit *m_edit;
    QString m_why;
    QString m_key;
    bool m_pasting = false;
    QBasicTimer m_hide; // no object of its own: every bound box has one of these helpers
    QPointer<QLabel> m_shown;
};

RefusedKeys *helperOf(QLineEdit *edit) {
    // The cast below relies on no other direct child of the edit bearing this name.
    if (QObject *h = edit->findChild<QObject *>(kHelperName, Qt::FindDirectChildrenOnly))
        return static_cast<RefusedKeys *>(h);
    return new RefusedKeys(edit);
}

} // namespace

void sayRefusedKeys(QLineEdit *edit, const QString &why) {
    helperOf(edit)->setWhy(why);
}

void sayRefusedKeys(QLineEdit *edit) {
    // A reason set earlier stays.
    helperOf(edit);
}

void setMaxLength(QLineEdit *edit, int size) {
    edit->setMaxLength(size);
    sayRefusedKeys(edit);
}

} // namespace ui
