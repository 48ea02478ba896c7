#include "FieldBinders.h"
#include "DateTimeEdit.h"
#include "EntryForms.h"
#include "LookupCombo.h"
#include "MessageBox.h"
#include "RefusedKeys.h"
#include "platform/db/DataSet.h"
#include "platform/db/Formats.h"
#include "platform/db/Schema.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace ui {

namespace {
// Keys that change the text of an editor. Tab is not one: it moves on from every bound box (a
// bound memo passes it on too).
bool editsText(QKeyEvent *k) {
    if (k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut) || k->matches(QKeySequence::Undo) ||
        k->matches(QKeySequence::Redo) || k->matches(QKeySequence::DeleteEndOfWord) ||
        k->matches(QKeySequence::DeleteStartOfWord))
        return true;
    if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) return true;
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString t = k->text();
    return !t.isEmpty() && t[0].isPrint();
}

// A one-line box holds one line: a line break pasted into it, and any other control character a
// line edit shows as a blank, becomes a blank (a CR LF pair one blank). The box is given the same
// text once the edit that brought the break in is over, with the cursor where it was.
QString oneLine(QLineEdit *e, const QString &text, QObject *context) {
    const auto isBreak = [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() == 0x85 ||
               c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    };
    if (std::none_of(text.cbegin(), text.cend(), isBreak)) return text;
    const int cursor = e ? e->cursorPosition() : 0;
    QString line;
    line.reserve(text.size());
    int at = cursor;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            if (i < cursor) --at;
            continue;
        }
        line += isBreak(text[i]) ? QChar(QLatin1Char(' ')) : text[i];
    }
    // Not at once: the box is still telling others of the text as it was edited.
    QTimer::singleShot(0, context, [box = QPointer<QLineEdit>(e), text, line, at] {
        if (!box || box->text() != text) return;
        box->setText(line);
        box->setCursorPosition(at);
    });
    return line;
}

// The binders of each dataset, in the order they were made.
QMultiHash<const db::DataSet *, FieldBinder *> &bindersOf() {
    static QMultiHash<const db::DataSet *, FieldBinder *> all;
    return all;
}

// What the editors bound to the dataset show of its stored columns.
QStringList shownValues(const db::DataSet *ds) {
    QStringList out;
    for (const FieldBinder *b : bindersOf().values(ds))
        if (const db::Field *f = b->dataSet() == ds ? b->field() : nullptr; f && !f->isCalculated())
            out << f->displayText();
    return out;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// FieldBinder

FieldBinder::FieldBinder(QWidget *editor, db::DataSet *dataSet, const QString &fieldName)
    : QObject(editor), m_editor(editor), m_ds(dataSet), m_boundTo(dataSet), m_fieldName(fieldName) {
    bindersOf().insert(dataSet, this);
    auto again = [this] {
        if (!m_writing) refresh();
    };
    connect(dataSet, &db::DataSet::dataReset, this, again);
    connect(dataSet, &db::DataSet::currentChanged, this, again);
    connect(dataSet, &db::DataSet::stateChanged, this, again);
    connect(dataSet, &db::DataSet::rowChanged, this, [this](int row) {
        if (!m_writing && m_ds && row == m_ds->recNo()) refresh();
    });
    connect(dataSet, &db::DataSet::fieldChanged, this, [this](db::Field *f) {
        if (!m_writing && f && f->name().compare(m_fieldName, Qt::CaseInsensitive) == 0) refresh();
    });
}

FieldBinder::~FieldBinder() {
    bindersOf().remove(m_boundTo, this);
}

db::Field *FieldBinder::field() const {
    if (!m_ds || !m_ds->isActive()) return nullptr;
    return m_ds->findField(m_fieldName);
}

bool FieldBinder::canEdit() const {
    const db::Field *f = field();
    // Line edits, memos and date boxes all call it readOnly.
    const bool editorReadOnly = m_editor && m_editor->property("readOnly").toBool();
    return f && !f->readOnly && !m_ds->readOnly && !f->isCalculated() && !editorReadOnly;
}

void FieldBinder::refresh() {
    if (!m_editor) return;
    m_showing = true;
    const db::Field *f = field();
    const bool hasRow = f && m_ds->recNo() >= 0;
    showValue(hasRow ? f : nullptr);
    m_showing = false;
}

bool FieldBinder::commit() {
    return hasPendingEdit() ? writePending() : true;
}

void FieldBinder::showError(const std::exception &e) {
    if (dynamic_cast<const db::Abort *>(&e)) return;
    MessageBox::error(QString::fromUtf8(e.what()), applicationTitle());
}

bool FieldBinder::beginEdit() {
    if (!m_ds || !field()) return false;
    if (m_ds->isEditing()) return true;
    if (!canEdit()) {
        refresh();
        return false;
    }
    // A row added here holds no stored values to compare with yet.
    const bool compare = m_ds->rowReadBack();
    const QStringList shown = compare ? shownValues(m_ds) : QStringList();
    try {
        m_ds->edit();
        if (compare && m_ds->isEditing() && shownValues(m_ds) != shown) {
            // Saved elsewhere since it was shown: the officer sees what is stored before changing it.
            m_ds->cancel();
            refresh();
            MessageBox::information(QString::fromLatin1(kChangedElsewhereText));
            return false;
        }
    } catch (const db::Abort &) {
        refresh();
        return false;
    } catch (const std::exception &e) {
        showError(e);
        refresh();
        return false;
    }
    return true;
}

bool FieldBinder::writeValue(const QVariant &value) {
    return write([&value](db::Field &f) { f.setValue(value); });
}

bool FieldBinder::writeText(const QString &text) {
    return write([&text](db::Field &f) { f.setAsString(text); });
}

bool FieldBinder::write(const std::function<void(db::Field &)> &store) {
    if (!canEdit()) {
        refresh();
        return false;
    }
    m_writing = true;
    const bool editing = beginEdit();
    m_writing = false;
    if (!editing) {
        refresh();
        return false;
    }
    m_writing = true;
    try {
        store(*field());
    } catch (const std::exception &e) {
        m_writing = false;
        showError(e);
        refresh();
        return false;
    }
    m_writing = false;
    return true;
}

bool FieldBinder::dropsKey(QObject *watched, QEvent *event) {
    if (watched != m_editor || event->type() != QEvent::KeyPress ||
        !editsText(static_cast<QKeyEvent *>(event)))
        return false;
    if (!field() || !canEdit()) return true; // read-only: the key is dropped
    // Start the edit before the key lands, so that it lands on the row as read again.
    return !m_ds->isEditing() && !beginEdit();
}

// A dataset that trims text gives it back without its trailing blanks, and the box shows it so:
// the row keeps what the box will show.
namespace {
QString withoutTrimmedBlanks(const db::DataSet *ds, const db::Field *f, const QString &text) {
    if (!f || !ds || !ds->trimText ||
        (f->type() != db::FieldType::String && f->type() != db::FieldType::Memo))
        return text;
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == QLatin1Char(' '))
        --n;
    return text.left(n);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Money

MoneyEntry readMoneyEntry(const QString &text) {
    const db::Money::Parsed p = db::Money::fromCurrencyText(text);
    switch (p.status) {
    case db::Money::Parsed::Empty:
        return {};
    case db::Money::Parsed::NotAnAmount:
        return {std::nullopt,
                QStringLiteral("'%1' is not a valid currency value. Enter an amount such as %2.")
                    .arg(text.trimmed(), db::Money::fromUnits(12345600).toCurrencyText())};
    case db::Money::Parsed::OutOfRange:
        return {std::nullopt, QStringLiteral("'%1' is more than the largest amount, %2.")
                                  .arg(text.trimmed(), db::Money::largest().toCurrencyText())};
    case db::Money::Parsed::Amount:
        break;
    }
    if (p.value.units() < 0) return {std::nullopt, QStringLiteral("Negative values are not allowed")};
    return {p.value, {}};
}

QString moneyEntryText(const std::optional<db::Money> &value) {
    return value ? value->toCurrencyText(true) : QString();
}

// ---------------------------------------------------------------------------------------------
// Whole numbers

namespace {
bool asciiDigits(QStringView s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// The digits of a whole number: not grouped, or 1 to 3 digits then groups of exactly three.
bool groupedDigits(QStringView s, QChar group, QString &digits) {
    if (group.isNull() || group.isDigit() || !s.contains(group)) {
        digits = s.toString();
        return asciiDigits(s);
    }
    const QList<QStringView> parts = s.split(group);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const qsizetype n = parts[i].size();
        if (!asciiDigits(parts[i]) || (i == 0 ? n > 3 : n != 3)) return false;
    }
    digits = s.toString().remove(group);
    return true;
}

// A bound as the officer reads it: grouped from five digits on.
QString boundText(qint64 n) {
    QString t = QString::number(n < 0 ? -n : n);
    if (t.size() > 4)
        for (qsizetype at = t.size() - 3; at > 0; at -= 3)
            t.insert(at, db::displayFormats().thousandSeparator);
    return n < 0 ? QLatin1Char('-') + t : t;
}

// What a whole-number field's column holds; an officer's entry is never negative.
std::pair<qint64, qint64> wholeNumberRange(const db::DataSet *ds, const db::Field &f) {
    qint64 most = f.type() == db::FieldType::LargeInt ? std::numeric_limits<qint64>::max()
                                                      : std::numeric_limits<qint32>::max();
    if (const db::ColumnDef *cd = ds ? db::findColumnDef(ds->updateTable(), f.name()) : nullptr) {
        if (cd->type == QLatin1String("smallint"))
            most = std::numeric_limits<qint16>::max();
        else if (cd->type == QLatin1String("int"))
            most = std::numeric_limits<qint32>::max();
        else if (cd->type == QLatin1String("bigint") || cd->type == QLatin1String("autoinc"))
            most = std::numeric_limits<qint64>::max();
    }
    return {0, most};
}
} // namespace

WholeNumberEntry readWholeNumber(const QString &text, qint64 least, qint64 most, const QString &what) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    QStringView number(t);
    const bool negative = least < 0 && number.startsWith(QLatin1Char('-'));
    if (negative) number = number.mid(1);
    QString digits;
    bool ok = groupedDigits(number, db::displayFormats().thousandSeparator, digits);
    // Digits beyond what the type holds do not convert: out of range too.
    qint64 n = ok ? digits.toLongLong(&ok) : 0;
    if (negative) n = -n;
    if (!ok || n < least || n > most)
        return {std::nullopt, QStringLiteral("'%1' is not %2. Enter a whole number from %3 to %4.")
                                  .arg(t, what.isEmpty() ? QStringLiteral("a valid whole number") : what,
                                       boundText(least), boundText(most))};
    return {n, {}};
}

// ---------------------------------------------------------------------------------------------
// RuledBinder

RuledBinder::RuledBinder(QLineEdit *e, db::DataSet *ds, const QString &f) : RuledBinder(e, e, ds, f) {}

RuledBinder::RuledBinder(QWidget *editor, QLineEdit *e, db::DataSet *ds, const QString &f)
    : FieldBinder(editor, ds, f), m_edit(e) {
    if (!e) return;
    editor->installEventFilter(this);
    connect(e, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!isShowing()) typed(oneLine(edit(), text, this));
    });
    connect(e, &QLineEdit::editingFinished, this, &RuledBinder::finished);
    // A row posted or left with refused text in the box: the box's warning becomes the error of
    // the post, which the save that posted shows.
    ds->addPendingEdit(this, [this] {
        if (m_pending && field()) throw db::Error(refuse());
    });
}

QLineEdit *RuledBinder::edit() const {
    return m_edit;
}

QVariant RuledBinder::valueOf(const db::Field &f) const {
    return f.value();
}

void RuledBinder::store(db::Field &f, const QVariant &value) const {
    f.setValue(value);
}

QString RuledBinder::textOf(const db::Field &f) const {
    return f.displayText();
}

void RuledBinder::showValue(const db::Field *f) {
    m_pending = m_typing = false;
    QLineEdit *e = edit();
    if (!e) return;
    const QString text = f ? textOf(*f) : QString();
    if (e->text() != text) e->setText(text);
}

void RuledBinder::typed(const QString &text) {
    const db::Field *f = field();
    if (!f) return;
    if (!m_typing) {
        m_typing = true;
        m_before = valueOf(*f);
    }
    const RuledEntry entry = read(text);
    m_pending = !entry.refusal.isEmpty();
    if (m_pending) return;
    if (!write([this, &entry](db::Field &field) { store(field, entry.value); }))
        m_typing = false; // refused with its box; the value is shown again
}

void RuledBinder::finished() {
    if (m_pending) {
        putBack(); // what runs after the box was left sees the value from before
        warnLater();
        return;
    }
    if (!m_typing) return;
    m_typing = false;
    refresh(); // the value as the site writes it
}

void RuledBinder::warnLater() {
    QTimer::singleShot(0, this, [this] {
        if (!m_pending || !field()) return;
        // Not over another window's question: once that is answered.
        if (QWidget *modal = QApplication::activeModalWidget();
            modal && m_editor && modal != m_editor->window()) {
            warnLater();
            return;
        }
        MessageBox::warning(refuse());
    });
}

void RuledBinder::putBack() {
    db::Field *f = field();
    if (!f || !m_typing) return;
    if (valueOf(*f) == m_before) return;
    const QVariant before = m_before;
    write([this, &before](db::Field &field) { store(field, before); });
}

QString RuledBinder::refuse() {
    const QString why = read(edit() ? edit()->text() : QString()).refusal;
    putBack();
    refresh();
    if (m_editor) m_editor->setFocus();
    if (QLineEdit *e = edit()) e->selectAll();
    return why;
}

bool RuledBinder::writePending() {
    if (!m_pending) return true;
    MessageBox::warning(refuse());
    return false;
}

bool RuledBinder::eventFilter(QObject *watched, QEvent *event) {
    return dropsKey(watched, event) || FieldBinder::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// LineEditBinder

LineEditBinder::LineEditBinder(QLineEdit *e, db::DataSet *ds, const QString &f) : RuledBinder(e, ds, f) {
    sayRefusedKeys(e); // a key past the column's size
    refresh();
}

namespace {
// Text typed for a field, under the rule of its type (LineEditBinder).
RuledEntry readFieldText(const db::DataSet *ds, const db::Field *f, const QString &text) {
    if (!f) return {};
    if (f->type() == db::FieldType::Integer || f->type() == db::FieldType::LargeInt) {
        const auto [least, most] = wholeNumberRange(ds, *f);
        const WholeNumberEntry entry = readWholeNumber(text, least, most);
        return {entry.value ? QVariant(*entry.value) : QVariant(), entry.refusal};
    }
    const QString typed = withoutTrimmedBlanks(ds, f, text);
    // A field that reads its text itself is given the text.
    if (f->onSetText) return {typed, {}};
    try {
        f->valueOfText(typed);
    } catch (const db::Error &e) {
        return {QVariant(), e.message()};
    }
    return {typed, {}};
}

void storeFieldText(db::Field &f, const QVariant &value) {
    // Typed text goes through the field's own reading of it; a value put back as it was.
    if (value.typeId() == QMetaType::QString)
        f.setAsString(value.toString());
    else
        f.setValue(value);
}
} // namespace

RuledEntry LineEditBinder::read(const QString &text) const {
    return readFieldText(m_ds, field(), text);
}

void LineEditBinder::store(db::Field &f, const QVariant &value) const {
    storeFieldText(f, value);
}

void LineEditBinder::showValue(const db::Field *f) {
    QLineEdit *e = qobject_cast<QLineEdit *>(m_editor.data());
    if (e && f && f->type() == db::FieldType::String && m_ds) {
        // Setting the length puts the text in again, which drops the selection and moves the cursor.
        if (const db::ColumnDef *cd = db::findColumnDef(m_ds->updateTable(), f->name());
            cd && cd->size > 0 && e->maxLength() != cd->size)
            e->setMaxLength(cd->size);
    }
    RuledBinder::showValue(f);
}

// ---------------------------------------------------------------------------------------------
// Money

MoneyBinder::MoneyBinder(QLineEdit *e, db::DataSet *ds, const QString &f) : RuledBinder(e, ds, f) {
    refresh();
}

// An amount travels as its count of ten-thousandths; null is no amount.
RuledEntry MoneyBinder::read(const QString &text) const {
    const MoneyEntry entry = readMoneyEntry(text);
    return {entry.value ? QVariant(entry.value->units()) : QVariant(), entry.refusal};
}

QVariant MoneyBinder::valueOf(const db::Field &f) const {
    return f.isNull() ? QVariant() : QVariant(f.asMoney().units());
}

void MoneyBinder::store(db::Field &f, const QVariant &value) const {
    if (value.isNull())
        f.clear();
    else
        f.setMoney(db::Money::fromUnits(value.toLongLong()));
}

QString MoneyBinder::textOf(const db::Field &f) const {
    return moneyEntryText(f.isNull() ? std::nullopt : std::optional(f.asMoney()));
}

// ---------------------------------------------------------------------------------------------
// EntryFormsBinder

EntryFormsBinder::EntryFormsBinder(QLineEdit *e, db::DataSet *ds, const QString &f, const EntryForms &forms)
    : RuledBinder(e, ds, f), m_forms(std::make_shared<const EntryForms>(forms)) {
    e->setValidator(new EntryFormsValidator(forms, e));
    refresh();
}

RuledEntry EntryFormsBinder::read(const QString &text) const {
    int size = 0;
    if (const db::Field *f = field())
        if (const db::ColumnDef *cd = db::findColumnDef(m_ds->updateTable(), f->name())) size = cd->size;
    const EntryForms::Checked c = m_forms->check(text, size);
    return {c.stored.isEmpty() ? QVariant() : QVariant(c.stored), c.refusal};
}

// ---------------------------------------------------------------------------------------------
// WholeNumberBinder

WholeNumberBinder::WholeNumberBinder(QLineEdit *e, db::DataSet *ds, const QString &f, const QString &what,
                                     int least, int most)
    : RuledBinder(e, ds, f), m_what(what), m_least(least), m_most(most) {
    refresh();
}

RuledEntry WholeNumberBinder::read(const QString &text) const {
    const WholeNumberEntry entry = readWholeNumber(text, m_least, m_most, QStringLiteral("a ") + m_what);
    return {entry.value ? QVariant(*entry.value) : QVariant(), entry.refusal};
}

// ---------------------------------------------------------------------------------------------
// MemoBinder

MemoBinder::MemoBinder(QPlainTextEdit *m, db::DataSet *ds, const QString &f) : FieldBinder(m, ds, f) {
    m->installEventFilter(this);
    // Tab goes on to the next box, as from every other box, instead of typing a tab into the value.
    m->setTabChangesFocus(true);
    connect(m, &QPlainTextEdit::textChanged, this, [this] {
        if (isShowing() || !memo()) return;
        // Re-drawn formats (live spelling's underlining) signal a change too: only other text is an edit.
        const QString text = withoutTrimmedBlanks(m_ds, field(), memo()->toPlainText());
        if (const db::Field *f = field(); f && f->asString() == text) return;
        writeText(text);
    });
    refresh();
}

QPlainTextEdit *MemoBinder::memo() const {
    return static_cast<QPlainTextEdit *>(m_editor.data());
}

bool MemoBinder::eventFilter(QObject *watched, QEvent *event) {
    return dropsKey(watched, event) || FieldBinder::eventFilter(watched, event);
}

void MemoBinder::showValue(const db::Field *f) {
    QPlainTextEdit *m = memo();
    if (!m) return;
    const QString text = f ? f->asString() : QString();
    if (m->toPlainText() != text) m->setPlainText(text);
}

// ---------------------------------------------------------------------------------------------
// CheckBoxBinder

CheckBoxBinder::CheckBoxBinder(QCheckBox *b, db::DataSet *ds, const QString &f) : FieldBinder(b, ds, f) {
    b->installEventFilter(this);
    connect(b, &QCheckBox::clicked, this, [this] {
        if (isShowing() || !box()) return;
        box()->setTristate(false);
        writeValue(box()->checkState() == Qt::Checked ? m_checked : m_unchecked);
    });
    refresh();
}

bool CheckBoxBinder::eventFilter(QObject *watched, QEvent *event) {
    // The edit starts as the box is pressed, before it toggles: a press on a row that shows other
    // values when read again is dropped, and neither the box nor what answers its click acts on it.
    const QEvent::Type t = event->type();
    const bool press =
        (t == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) ||
        (t == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space);
    // A disabled box is sent the press too; it does not toggle.
    if (watched == m_editor && press && m_editor->isEnabled() && canEdit() && !m_ds->isEditing() &&
        !beginEdit())
        return true;
    return FieldBinder::eventFilter(watched, event);
}

QCheckBox *CheckBoxBinder::box() const {
    return static_cast<QCheckBox *>(m_editor.data());
}

void CheckBoxBinder::setValues(const QVariant &checked, const QVariant &unchecked) {
    m_checked = checked;
    m_unchecked = unchecked;
    refresh();
}

void CheckBoxBinder::showValue(const db::Field *f) {
    QCheckBox *b = box();
    if (!b) return;
    if (!f || f->isNull()) {
        b->setTristate(true);
        b->setCheckState(Qt::PartiallyChecked);
        return;
    }
    bool on = false;
    if (m_checked.typeId() == QMetaType::Bool)
        on = f->asBoolean() == m_checked.toBool();
    else
        on = f->asString().compare(m_checked.toString(), Qt::CaseInsensitive) == 0;
    b->setTristate(false);
    b->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// ---------------------------------------------------------------------------------------------
// ComboBinder

ComboBinder::ComboBinder(QComboBox *c, db::DataSet *ds, const QString &f)
    : RuledBinder(c, c->isEditable() ? c->lineEdit() : nullptr, ds, f) {
    connect(c, &QComboBox::activated, this, [this](int i) {
        if (isShowing() || !combo() || i < 0) return;
        const QVariant d = combo()->itemData(i);
        if (d.isValid()) {
            forgetTyping();
            writeValue(d);
        } else if (combo()->isEditable()) {
            typed(combo()->itemText(i)); // an item the box put in its list from what was typed too
        } else {
            writeValue(combo()->itemText(i));
        }
    });
    refresh();
}

QComboBox *ComboBinder::combo() const {
    return static_cast<QComboBox *>(m_editor.data());
}

RuledEntry ComboBinder::read(const QString &text) const {
    return readFieldText(m_ds, field(), text);
}

void ComboBinder::store(db::Field &f, const QVariant &value) const {
    storeFieldText(f, value);
}

void ComboBinder::showValue(const db::Field *f) {
    forgetTyping();
    QComboBox *c = combo();
    if (!c) return;
    if (!f || f->isNull()) {
        c->setCurrentIndex(-1);
        if (c->isEditable()) c->setEditText(QString());
        return;
    }
    int found = -1;
    const QVariant v = f->value();
    for (int i = 0; i < c->count() && found < 0; ++i) {
        const QVariant d = c->itemData(i);
        if (d.isValid() ? (d == v || d.toString() == f->asString()) : c->itemText(i) == f->asString())
            found = i;
    }
    const QString text = f->asString();
    if (found >= 0 || !c->isEditable() || text.isEmpty()) {
        c->setCurrentIndex(found);
        if (found < 0 && c->isEditable()) c->setEditText(text);
        return;
    }
    // A value outside the list is shown as the box's text in one change: "no item" would empty the
    // text first, which a handler of the text takes for the officer's (and a box raised meanwhile
    // shows it blank).
    if (c->currentIndex() >= 0) {
        const QSignalBlocker quiet(c->lineEdit());
        c->setCurrentIndex(-1);
    }
    if (c->currentText() != text) c->setEditText(text);
}

// ---------------------------------------------------------------------------------------------
// LookupComboBinder

LookupComboBinder::LookupComboBinder(LookupCombo *c, db::DataSet *ds, const QString &f)
    : FieldBinder(c, ds, f) {
    connect(c, &LookupCombo::choiceMade, this, [this] {
        if (isShowing() || !combo()) return;
        writeValue(combo()->keyValue());
    });
    // When the list is re-read the chosen key must be shown again.
    connect(c, &QComboBox::currentIndexChanged, this, [this] {
        if (!isShowing() && combo() && combo()->count() > 0 && combo()->currentIndex() < 0 && field() &&
            !field()->isNull())
            refresh();
    });
    refresh();
}

LookupCombo *LookupComboBinder::combo() const {
    return static_cast<LookupCombo *>(m_editor.data());
}

void LookupComboBinder::showValue(const db::Field *f) {
    LookupCombo *c = combo();
    if (!c) return;
    if (!f || f->isNull())
        c->clearChoice();
    else
        c->setKeyValue(f->value());
}

// ---------------------------------------------------------------------------------------------
// DateTimeBinder

DateTimeBinder::DateTimeBinder(DateTimeEdit *e, db::DataSet *ds, const QString &f) : FieldBinder(e, ds, f) {
    connect(e, &DateTimeEdit::valueEdited, this, [this] {
        if (isShowing() || !edit()) return;
        const QDateTime v = edit()->value();
        if (!v.isValid()) {
            writeValue(QVariant());
        } else if (edit()->kind() == DateTimeEdit::Kind::Time) {
            writeValue(QDateTime(QDate(1899, 12, 30), v.time()));
        } else {
            writeValue(v);
        }
    });
    // A row posted while the box holds typing: the typing is taken first, or its refusal becomes
    // the error of the post, which the save that posted shows.
    ds->addPendingEdit(this, [this] {
        QString why;
        if (DateTimeEdit *e = edit(); e && e->isTyping() && !e->takeTyping(&why)) throw db::Error(why);
    });
    refresh();
}

DateTimeEdit *DateTimeBinder::edit() const {
    return static_cast<DateTimeEdit *>(m_editor.data());
}

void DateTimeBinder::showValue(const db::Field *f) {
    DateTimeEdit *e = edit();
    if (!e) return;
    if (!f || f->isNull())
        e->setNull();
    else
        e->setValue(f->asDateTime());
}

// ---------------------------------------------------------------------------------------------

LineEditBinder *bindLineEdit(QLineEdit *edit, db::DataSet *ds, const QString &field) {
    return new LineEditBinder(edit, ds, field);
}
MoneyBinder *bindMoney(QLineEdit *edit, db::DataSet *ds, const QString &field) {
    return new MoneyBinder(edit, ds, field);
}
EntryFormsBinder *bindEntryForms(QLineEdit *edit, db::DataSet *ds, const QString &field,
                                 const EntryForms &forms) {
    return new EntryFormsBinder(edit, ds, field, forms);
}
WholeNumberBinder *bindWholeNumber(QLineEdit *edit, db::DataSet *ds, const QString &field,
                                   const QString &what, int least, int most) {
    return new WholeNumberBinder(edit, ds, field, what, least, most);
}
MemoBinder *bindMemo(QPlainTextEdit *memo, db::DataSet *ds, const QString &field) {
    return new MemoBinder(memo, ds, field);
}
CheckBoxBinder *bindCheckBox(QCheckBox *box, db::DataSet *ds, const QString &field) {
    return new CheckBoxBinder(box, ds, field);
}
ComboBinder *bindCombo(QComboBox *combo, db::DataSet *ds, const QString &field) {
    return new ComboBinder(combo, ds, field);
}
LookupComboBinder *bindLookupCombo(LookupCombo *combo, db::DataSet *ds, const QString &field) {
    return new LookupComboBinder(combo, ds, field);
}
DateTimeBinder *bindDateTime(DateTimeEdit *edit, db::DataSet *ds, const QString &field) {
    return new DateTimeBinder(edit, ds, field);
}

} // namespace ui
