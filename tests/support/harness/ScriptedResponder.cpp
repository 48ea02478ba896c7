/*
 * Stands in for the message boxes: installed as the responder, it answers each box at once from a
 * queue of expected entries. The expect functions append entries, respond() takes the oldest one
 * for each box and compares it, and the outcome goes into the list behind shown(), texts() and
 * last(). A mismatch is reported and given a neutral answer so that the tested code can go on.
 * Entries still queued at the end are failures too.
 */
#include "ScriptedResponder.h"

namespace ui {

namespace {
QString iconName(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Warning:
        return QStringLiteral("warning");
    case BoxIcon::Error:
        return QStringLiteral("error");
    case BoxIcon::Information:
        return QStringLiteral("information");
    case BoxIcon::Question:
        return QStringLiteral("question");
    case BoxIcon::None:
        break;
    }
    return QStringLiteral("plain");
}

// The answer for a box that went wrong: a message gets its escape button, a prompt is cancelled
// with its value unchanged, and any other box gets 0, which lies outside the choices counted from
// 1.
Answer safeAnswer(const Box &box) {
    Answer a;
    switch (box.type) {
    case Box::Type::Message:
        a.result = box.escapeButton;
        break;
    case Box::Type::TextPrompt:
        a.result = Cancel;
        a.text = box.value;
        break;
    default:
        a.result = 0;
        break;
    }
    return a;
}
} // namespace

ScriptedResponder::ScriptedResponder(FailureHandler onFailure) : m_onFailure(std::move(onFailure)) {
    // The responder replaced here is put back by the destructor, so nested responders must end in
    // reverse order of their making.
    m_previous = setResponder(this);
}

ScriptedResponder::~ScriptedResponder() {
    setResponder(m_previous);
    verify();
}

ScriptedResponder &ScriptedResponder::expect(const QString &text, int result) {
    Answer a;
    a.result = result;
    return expect(text, a);
}

ScriptedResponder &ScriptedResponder::expect(BoxIcon icon, const QString &text, int result) {
    Entry e;
    e.icon = icon;
    e.text = text;
    e.answer.result = result;
    m_script.append(e);
    return *this;
}

ScriptedResponder &ScriptedResponder::expect(const QString &text, const Answer &answer) {
    Entry e;
    e.text = text;
    e.answer = answer;
    m_script.append(e);
    return *this;
}

ScriptedResponder &ScriptedResponder::expectContaining(const QString &part, int result) {
    Entry e;
    e.text = part;
    e.match = Entry::Match::Contains;
    e.answer.result = result;
    m_script.append(e);
    return *this;
}

ScriptedResponder &ScriptedResponder::expectAny(int result) {
    Entry e;
    e.match = Entry::Match::Any;
    e.answer.result = result;
    m_script.append(e);
    return *this;
}

QStringList ScriptedResponder::texts() const {
    QStringList out;
    for (const Record &r : m_shown)
        out << r.box.text;
    return out;
}

// With nothing shown yet this answers a shared blank record, whose expected flag is true.
// Otherwise the reference points into the list and should not be kept across another box.
const ScriptedResponder::Record &ScriptedResponder::last() const {
    static const Record none;
    return m_shown.isEmpty() ? none : m_shown.last();
}

int ScriptedResponder::unexpectedCount() const {
    int n = 0;
    for (const Record &r : m_shown)
        if (!r.expected) ++n;
    return n;
}

void ScriptedResponder::verify() {
    // Emptied before reporting, so a second call, such as the destructor's, finds nothing left.
    const QList<Entry> left = m_script;
    m_script.clear();
    for (const Entry &e : left) {
        QString what =
            e.match == Entry::Match::Any ? QStringLiteral("any box") : QStringLiteral("\"%1\"").arg(e.text);
        fail(QStringLiteral("Expected box never shown: %1").arg(what));
    }
}

QString ScriptedResponder::describe(const Box &box) {
    return QStringLiteral("%1 box \"%2\" (caption \"%3\")").arg(iconName(box.icon), box.text, box.caption);
}

void ScriptedResponder::fail(const QString &message) {
    if (m_onFailure)
        m_onFailure(message);
    else
        reportTestFailure(message);
}

Answer ScriptedResponder::respond(const Box &box) {
    Record rec;
    rec.box = box;
    if (m_script.isEmpty()) {
        rec.expected = false;
        rec.answer = safeAnswer(box);
        // Recorded before the failure is reported, so the box is already in shown() when the
        // handler runs.
        m_shown.append(rec);
        fail(QStringLiteral("Unexpected %1").arg(describe(box)));
        return rec.answer;
    }
    // The entry is used up even if it does not match, so one wrong box does not hold back the
    // entries after it.
    const Entry e = m_script.takeFirst();
    bool ok = true;
    if (e.match == Entry::Match::Exact) ok = box.text == e.text;
    if (e.match == Entry::Match::Contains) ok = box.text.contains(e.text);
    if (ok && e.icon && *e.icon != box.icon) ok = false;
    if (!ok) {
        rec.expected = false;
        rec.answer = safeAnswer(box);
        m_shown.append(rec);
        fail(QStringLiteral("Expected %1box \"%2\", got %3")
                 .arg(e.icon ? iconName(*e.icon) + QLatin1Char(' ') : QString(), e.text, describe(box)));
        return rec.answer;
    }
    rec.answer = e.answer;
    // A message must offer the scripted button, and a row or column takes a number counted from 1:
    // with three choices 1 to 3 fit, 0 and 4 do not. Other boxes take any result.
    const bool fits = box.type == Box::Type::Message ? box.buttons.contains(rec.answer.result)
                      : (box.type == Box::Type::ButtonRow || box.type == Box::Type::ButtonColumn)
                          ? rec.answer.result >= 1 && rec.answer.result <= box.choices.size()
                          : true;
    if (!fits) {
        rec.expected = false;
        rec.answer = safeAnswer(box);
        m_shown.append(rec);
        fail(QStringLiteral("Scripted answer %1 is not a button of %2")
                 .arg(e.answer.result)
                 .arg(describe(box)));
        return rec.answer;
    }
    // A null text means the script gave none, so Ok keeps the value the prompt proposed. An empty
    // but non-null text stays, as if the user had cleared the field.
    if (box.type == Box::Type::TextPrompt && rec.answer.result == Ok && rec.answer.text.isNull())
        rec.answer.text = box.value;
    m_shown.append(rec);
    return rec.answer;
}

} // namespace ui
