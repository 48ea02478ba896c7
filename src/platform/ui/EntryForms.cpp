#include "EntryForms.h"
#include <utility>

namespace ui {

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isSlot(QChar c) {
    return c == QLatin1Char('9');
}

// Lays `text` into the beginning of `form`. Where the text has a digit or a later separator
// instead of the form's separators, the skipped separators are put in. The number put in, or -1
// when the form does not take the text.
int layInto(const QString &form, QString &text, int &cursor) {
    int put = 0;
    int i = 0;
    for (int j = 0; j < text.size(); ++i, ++j) {
        if (i >= form.size()) return -1;
        const QChar c = text[j];
        if (isSlot(form[i])) {
            if (!isDigit(c)) return -1;
            continue;
        }
        if (c == form[i]) continue;
        // The form's separators up to its next digit: put in those before what was typed.
        int k = i;
        while (k < form.size() && !isSlot(form[k]) && form[k] != c)
            ++k;
        if (k >= form.size() || (isSlot(form[k]) && !isDigit(c))) return -1;
        text.insert(j, form.mid(i, k - i));
        if (j < cursor) cursor += k - i;
        put += k - i;
        j += k - i;
        i = k;
        if (isSlot(form[i]) != isDigit(c)) return -1;
    }
    return put;
}

// The digits of `text` in the places of `form`'s digits.
QString fill(const QString &form, const QString &text) {
    QString out = form;
    int j = 0;
    for (QChar &c : out) {
        if (!isSlot(c)) continue;
        while (j < text.size() && !isDigit(text[j]))
            ++j;
        c = j < text.size() ? text[j++] : QLatin1Char(' ');
    }
    return out;
}

bool isWhole(const QString &form, const QString &text) {
    if (form.size() != text.size()) return false;
    for (int i = 0; i < form.size(); ++i)
        if (isSlot(form[i]) ? !isDigit(text[i]) : form[i] != text[i]) return false;
    return true;
}

} // namespace

EntryForms::EntryForms(QString what, QString howTo, QList<Form> forms)
    : m_what(std::move(what)), m_howTo(std::move(howTo)), m_forms(std::move(forms)) {}

void EntryForms::lay(QString &text, int &cursor) const {
    QString best;
    int bestCursor = cursor;
    int fewest = -1;
    for (const Form &f : m_forms) {
        QString t = text;
        int c = cursor;
        const int put = layInto(f.typed, t, c);
        if (put == 0) return; // begins a form as typed
        if (put > 0 && (fewest < 0 || put < fewest)) {
            fewest = put;
            best = t;
            bestCursor = c;
        }
    }
    if (fewest < 0) return;
    text = best;
    cursor = bestCursor;
}

EntryForms::Checked EntryForms::check(const QString &text, int size) const {
    if (text.trimmed().isEmpty()) return {};
    for (const Form &f : m_forms) {
        if (!isWhole(f.typed, text)) continue;
        const QString kept = f.stored.isEmpty() ? text : fill(f.stored, text);
        if (size > 0 && kept.size() > size)
            return {
                {},
                QStringLiteral("'%1' is longer than the %2 characters that are kept.").arg(text).arg(size)};
        return {kept, {}};
    }
    return {{}, QStringLiteral("'%1' is not a %2. %3").arg(text, m_what, m_howTo)};
}

EntryFormsValidator::EntryFormsValidator(EntryForms forms, QObject *parent)
    : QValidator(parent), m_forms(std::move(forms)) {}

QValidator::State EntryFormsValidator::validate(QString &input, int &pos) const {
    m_forms.lay(input, pos);
    return Acceptable;
}

} // namespace ui
