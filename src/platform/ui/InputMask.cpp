#include "InputMask.h"
#include "RefusedKeys.h"
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace ui {

namespace {

const QString kFilterName = QStringLiteral("maskedClicks");

// Where the mask's characters end and its blank character follows (";_"), or its size.
int maskEnd(const QString &mask) {
    for (int i = 0; i < mask.size(); ++i) {
        if (mask[i] == QLatin1Char('\\'))
            ++i;
        else if (mask[i] == QLatin1Char(';'))
            return i;
    }
    return int(mask.size());
}

// The mask's own characters before its blank character, with their escapes and case marks.
struct MaskChar {
    QChar c;
    bool input;
};
QList<MaskChar> maskChars(const QString &mask) {
    static const QString inputs = QStringLiteral("AaNnXx9D0d#HhBb");
    QList<MaskChar> out;
    const int end = maskEnd(mask);
    for (int i = 0; i < end; ++i) {
        if (mask[i] == QLatin1Char('\\')) {
            if (++i < end) out.append({mask[i], false});
        } else if (mask[i] != QLatin1Char('>') && mask[i] != QLatin1Char('<') && mask[i] != QLatin1Char('!')) {
            out.append({mask[i], inputs.contains(mask[i])});
        }
    }
    return out;
}

// Which positions of the shown text take input, by the mask's own characters ("99/99/9999;_").
QList<bool> inputPositions(const QString &mask) {
    QList<bool> out;
    for (const MaskChar &m : maskChars(mask))
        out << m.input;
    return out;
}

// The first blank after the last entered character; the end when the box is full.
int firstFreePosition(const QLineEdit *edit) {
    const QString mask = edit->inputMask();
    const int end = maskEnd(mask);
    const QChar blank = end + 1 < mask.size() ? mask[end + 1] : QLatin1Char(' ');
    const QList<bool> input = inputPositions(mask);
    const QString shown = edit->displayText();
    const int n = int(qMin(input.size(), shown.size()));
    int last = -1;
    for (int i = 0; i < n; ++i)
        if (input[i] && shown[i] != blank) last = i;
    for (int i = last + 1; i < n; ++i)
        if (input[i]) return i;
    return int(shown.size());
}

class MaskedClicks : public QObject {
public:
    explicit MaskedClicks(QLineEdit *edit) : QObject(edit), m_edit(edit) {
        setObjectName(kFilterName);
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The release comes after the press has placed the cursor; the release itself moves it
        // no further. A drag or a double click that selected text is left alone.
        if (watched == m_edit && event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && !m_edit->hasSelectedText() &&
            !m_edit->inputMask().isEmpty()) {
            const int free = firstFreePosition(m_edit);
            if (m_edit->cursorPosition() > free) m_edit->setCursorPosition(free);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit *m_edit;
};

} // namespace

void setInputMask(QLineEdit *edit, const QString &mask) {
    edit->setInputMask(mask);
    if (!edit->findChild<QObject *>(kFilterName, Qt::FindDirectChildrenOnly)) new MaskedClicks(edit);
    sayRefusedKeys(edit);
}

bool isMaskSeparator(const QLineEdit *edit, QChar c) {
    for (const MaskChar &m : maskChars(edit->inputMask()))
        if (!m.input && m.c == c) return true;
    return false;
}

bool maskTakesDigitsOnly(const QLineEdit *edit) {
    static const QString digits = QStringLiteral("9D0d#");
    bool any = false;
    for (const MaskChar &m : maskChars(edit->inputMask()))
        if (m.input) {
            if (!digits.contains(m.c)) return false;
            any = true;
        }
    return any;
}

bool maskIsFull(const QLineEdit *edit) {
    return firstFreePosition(edit) >= edit->displayText().size();
}

} // namespace ui
