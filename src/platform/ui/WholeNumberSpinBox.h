#pragma once
// A spin box of a whole number within its range (a quantity of 1 to 10,000) under the one rule for
// typed whole numbers (ui::readWholeNumber): it shows what the officer types, as typed, whatever
// it is, and holds the value as soon as the text reads as one in range. The typing is taken as
// ui::TypingBox says: then the box shows its value; or, when the text reads as no value in range
// (an emptied box too), it is refused with a word that names what the box holds.
#include "TypingBox.h"
#include <QSpinBox>

namespace ui {

class WholeNumberSpinBox : public QSpinBox, public TypingBox {
    Q_OBJECT
public:
    // `what` names what the box holds, for the refusal ("quantity").
    explicit WholeNumberSpinBox(const QString &what, QWidget *parent = nullptr);

    bool isTyping() const override { return m_typing; }
    bool takeTyping(QString *refusal = nullptr) override;
    void stepBy(int steps) override;

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    // Any text may stand in the box; it holds a value only when the text reads as one.
    QValidator::State validate(QString &text, int &pos) const override;
    void fixup(QString &text) const override;
    int valueFromText(const QString &text) const override;
    QString textFromValue(int value) const override;

private:
    void showValueText();
    QString m_what;
    bool m_typing = false; // the text shown is what the officer types
    int m_before = 0;      // the value before the typing
};

} // namespace ui
