#include "WholeNumberSpinBox.h"
#include "FieldBinders.h"
#include "platform/db/DataSet.h" // FieldBinders.h reads its datasets inline
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace ui {

namespace {
WholeNumberEntry readIn(const QSpinBox *box, const QString &what, const QString &text) {
    return readWholeNumber(text, box->minimum(), box->maximum(),
                           what.isEmpty() ? QString() : QStringLiteral("a ") + what);
}
} // namespace

WholeNumberSpinBox::WholeNumberSpinBox(const QString &what, QWidget *parent)
    : QSpinBox(parent), TypingBox(this), m_what(what) {
    // The line edit tells of an edit before the base reads the changed text: the value held here
    // is still the one from before the typing.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (m_typing) return;
        m_typing = true;
        m_before = value();
    });
}

QValidator::State WholeNumberSpinBox::validate(QString &text, int &) const {
    return readIn(this, m_what, text).value ? QValidator::Acceptable : QValidator::Intermediate;
}

void WholeNumberSpinBox::fixup(QString &) const {
    // What was typed stays as typed until it is taken or refused.
}

int WholeNumberSpinBox::valueFromText(const QString &text) const {
    const WholeNumberEntry entry = readIn(this, m_what, text);
    return entry.value ? int(*entry.value) : value();
}

QString WholeNumberSpinBox::textFromValue(int value) const {
    // Digits only: what the box shows reads back as the same value whatever the site's separator.
    return QString::number(value);
}

bool WholeNumberSpinBox::takeTyping(QString *refusal) {
    if (!m_typing) return true;
    m_typing = false;
    const WholeNumberEntry entry = readIn(this, m_what, lineEdit()->text());
    if (entry.value) {
        setValue(int(*entry.value));
        showValueText();
        return true;
    }
    // Refused: the value from before the typing, held and shown again.
    setValue(m_before);
    showValueText();
    selectAllTyped();
    if (refusal)
        *refusal = !entry.refusal.isEmpty() ? entry.refusal
                   : m_what.isEmpty()       ? QStringLiteral("A whole number must be entered.")
                                            : QStringLiteral("A %1 must be entered.").arg(m_what);
    return false;
}

void WholeNumberSpinBox::showValueText() {
    // Quietly: the base reads nothing of it.
    const QSignalBlocker quiet(lineEdit());
    if (const QString shown = textFromValue(value()); lineEdit()->text() != shown) lineEdit()->setText(shown);
}

void WholeNumberSpinBox::stepBy(int steps) {
    // A step from the box's menu too: on the value typed, or not at all.
    if (QString why; !takeTyping(&why)) {
        sayRefused(why, true);
        return;
    }
    QSpinBox::stepBy(steps);
}

bool WholeNumberSpinBox::event(QEvent *e) {
    if (const auto done = typingEvent(e, [this](QEvent *x) { return QSpinBox::event(x); })) return *done;
    return QSpinBox::event(e);
}

void WholeNumberSpinBox::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!isReadOnly() && refusedBefore(e)) return;
        break;
    default:
        break;
    }
    QSpinBox::keyPressEvent(e);
}

void WholeNumberSpinBox::mousePressEvent(QMouseEvent *e) {
    // A step arrow: on the value typed, or not at all.
    if (!isReadOnly() && refusedBefore(e)) return;
    QSpinBox::mousePressEvent(e);
}

void WholeNumberSpinBox::wheelEvent(QWheelEvent *e) {
    if (!isReadOnly() && refusedBefore(e)) return;
    QSpinBox::wheelEvent(e);
}

void WholeNumberSpinBox::focusOutEvent(QFocusEvent *e) {
    typingLeft(e, [this](QFocusEvent *x) { QSpinBox::focusOutEvent(x); });
}

} // namespace ui
