#pragma once
// Turns typed letters into upper case as they are typed (user names, passwords).
#include <QValidator>

namespace ui {

class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override {
        input = input.toUpper();
        return Acceptable;
    }
    void fixup(QString &input) const override { input = input.toUpper(); }
};

} // namespace ui
