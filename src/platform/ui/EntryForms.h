#pragma once
// A box whose entry has a few fixed forms of digits and separators: a zip code "99999" or
// "99999-9999", a telephone number "999-9999" or "999-999-9999", a year "9999". Officers type
// the digits and leave the separators out as often as not: as one types, a digit that lands where
// the form has a separator gets the separator put in before it ("402231234" shows "40223-1234").
// What fits no form is left in the box as typed, never dropped; the entry rule (check) says why it
// is refused.
#include <QList>
#include <QString>
#include <QValidator>

namespace ui {

class EntryForms {
public:
    // A form: '9' stands for a digit, every other character for itself. `stored`, when given, is
    // the form the same digits are kept in ("(999) 999-9999" kept as "999-999-9999").
    struct Form {
        QString typed;
        QString stored;
    };
    // `what` names the entry in the refusal ("zip code"); `howTo` follows it ("Enter it as ...").
    EntryForms(QString what, QString howTo, QList<Form> forms);

    // The typed text laid into the forms: left as it is when it already begins a form, otherwise
    // with the separators put in that its digits skipped (the fewest, then the earliest form);
    // unchanged when no form takes it. The cursor moves with what is put in before it.
    void lay(QString &text, int &cursor) const;

    struct Checked {
        QString stored;  // the text to keep; empty: no value
        QString refusal; // why the text is refused; empty when taken
    };
    // Whether `text` is a whole form, and how it is kept in a column of `size` characters (0: any).
    Checked check(const QString &text, int size) const;

private:
    QString m_what, m_howTo;
    QList<Form> m_forms;
};

// Lays what is typed into the forms as one types; refuses nothing, so no key is lost. The entry
// rule is the binder's (bindForms) to apply when the box is left or its row saved.
class EntryFormsValidator : public QValidator {
public:
    EntryFormsValidator(EntryForms forms, QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;

private:
    EntryForms m_forms;
};

} // namespace ui
