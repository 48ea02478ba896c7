/*
 * Turns search criteria held in filter objects into an SQL condition, and saves and restores them
 * as state text. UpdateAllFromControls carries widget contents into the filters. ApplyFilter then
 * collects the conditions through one TFilterSqlWriter, which binds values as parameters or writes
 * them as literals, and puts the joined text under the dataset's WHERE line. A list owns its
 * filters, and a sub-query filter holds a further list, so updates, undo, state and SQL recurse
 * through it. Clearing the modified flag takes the snapshot that UndoChanges goes back to.
 */
#include "utFilter.h"
#include "foundation/data/StringDateHelpers.h"
#include "platform/db/BoolText.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Formats.h"
#include "platform/db/Sql.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/LookupCombo.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <cmath>

namespace {

// Longest title given through SetFieldTitle so far. It is shared by the filters of all lists and
// never shrinks.
int gMaxFieldTitleLength = 0;
// Stands for an unset date wherever a real one must be written, and carries the time of day in
// time-only values.
const QDate kZeroDate(1899, 12, 30);

QString bit(bool b) {
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// A typed value may not carry the characters that frame state strings.
QString stateValue(QString v) {
    v.remove(kStateEntryOpen);
    v.remove(kStateEntryClose);
    v.remove(kStateItemSep);
    return v;
}

// A value as the refusals quote it: control characters are shown as blanks.
QString shown(QString text) {
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control) c = ' ';
    return text;
}

// Throws on unreadable text instead of falling back to false, so a damaged state entry is reported
// rather than loaded as switched off.
bool readBool(const QString &text) {
    if (const std::optional<bool> b =
            db::boolFromText(text, db::BoolSpelling::Words | db::BoolSpelling::Numbers))
        return *b;
    throw ESearchValueError(QStringLiteral("'%1' is not a valid boolean value.").arg(shown(text)));
}

// Reverses shortDate: an unset date is written as the zero date, so that date and anything before
// it comes back as unset, as does blank text.
QDate readDate(const QString &text) {
    if (text.trimmed().isEmpty()) return {};
    const QDateTime d = HasControlCharacters(text) ? QDateTime() : db::parseDateTimeText(text);
    if (!d.isValid()) throw ESearchValueError(QStringLiteral("'%1' is not a valid date.").arg(shown(text)));
    return d.date() <= kZeroDate ? QDate() : d.date();
}

// Keeps only the time part, in milliseconds since midnight. The result is never negative, so the
// -1 that means unset cannot come from here.
int readTime(const QString &text) {
    const QDateTime d = HasControlCharacters(text) ? QDateTime() : db::parseDateTimeText(text);
    if (!d.isValid()) throw ESearchValueError(QStringLiteral("'%1' is not a valid time.").arg(shown(text)));
    return d.time().msecsSinceStartOfDay();
}

// A typed or saved text that a search cannot take: a control character (NUL, a line break, a
// tab), which a paste can bring along. PostgreSQL refuses NUL in a text and SQLite's LIKE ends
// the text there.
void checkTyped(const QString &title, const QString &value) {
    if (HasControlCharacters(value))
        throw ESearchValueError(
            QStringLiteral("The value for %1 holds a character that cannot be searched for (a control "
                           "character, which pasting can bring along). Please type the value again.")
                .arg(title));
}

QString shortDate(const QDate &d) {
    return db::formatDateTime(db::displayFormats().shortDateFormat,
                              (d.isValid() ? d : kZeroDate).startOfDay());
}
// An unset time (negative) is written as midnight.
QString longTime(int ms) {
    return db::formatDateTime(db::displayFormats().longTimeFormat,
                              QDateTime(kZeroDate, QTime::fromMSecsSinceStartOfDay(qMax(ms, 0))));
}

// Cuts a text at the characters that `isCut`, seeing every character in turn, calls separators.
QStringList cutAt(const QString &s, const std::function<bool(QChar)> &isCut) {
    // Starting with one empty item means an empty text gives one empty item, and "a,,b" gives
    // three with the middle one empty.
    QStringList out{QString()};
    for (QChar c : s) {
        if (isCut(c))
            out << QString();
        else
            out.last() += c;
    }
    return out;
}

// The items of a state text: separators inside bracketed entries belong to the entry.
QStringList stateItems(const QString &s) {
    // Depth counts open brackets across calls, which works because cutAt asks about each character
    // once and in order. The brackets stay in the item, so a nested list state reaches its own
    // reader whole.
    int depth = 0;
    return cutAt(s, [&](QChar c) {
        if (c == kStateEntryOpen)
            ++depth;
        else if (c == kStateEntryClose)
            --depth;
        // Testing for <= 0 rather than == 0 keeps the cutting going after an unmatched closing
        // bracket.
        return c == kStateItemSep && depth <= 0;
    });
}

// The items of a typed value list: commas inside quotes belong to the value (a doubled quote
// toggles twice and stays inside).
QStringList listItems(const QString &v) {
    // For example, 'Smith, J',5 gives two items: 'Smith, J' with its quotes still on, and 5.
    bool quoted = false;
    return cutAt(v, [&](QChar c) {
        if (c == '\'') quoted = !quoted;
        return c == ',' && !quoted;
    });
}

// Orders a range: the end the officer did not change moves to the other.
template <class T>
void keepRangeOrdered(T &from, T &to, const T &oldFrom, const T &oldTo, bool force = false) {
    // With 10 to 20 stored, a new 25 to 20 becomes 25 to 25 because only the start moved, and a
    // new 10 to 5 becomes 5 to 5 because only the end moved. If both changed, the start wins. With
    // force the ends are made equal even when they are already in order.
    if (!(from > to) && !force) return;
    if (to == oldTo || from != oldFrom)
        to = from;
    else
        from = to;
}

// Comparable day numbers; the zero date is day 0.
struct Day {
    // Only > and == are defined; the != that keepRangeOrdered uses is derived from == by the C++20
    // rules.
    QDate d;
    qint64 n() const { return d.isValid() ? kZeroDate.daysTo(d) : 0; }
    bool operator>(const Day &o) const { return n() > o.n(); }
    bool operator==(const Day &o) const { return n() == o.n(); }
};

} // namespace

TDateRange CurrentYearRange() {
    const int y = QDate::currentDate().year();
    return {QDate(y, 1, 1), QDate(y, 12, 31)};
}
// Runs from 1 ms to 86,399,999 ms. TTimeRangeFilter::GetFilterStr rounds to whole minutes, which
// takes the start down to 0 and leaves the end as it is.
TTimeRange WholeDayTimeRange() {
    return {1, 24 * 3600 * 1000 - 1};
}
// An end date at or past this one counts as open: TBaseDateRangeFilter::GetDisplayText then shows
// "After" and the start date.
QDate MaxFilterDate() {
    return QDate(9999, 12, 31);
}

// Signals are blocked while the box is written, so handlers connected to it do not take the change
// for a click by the user. A null box is ignored.
void SetCheckedSilently(QCheckBox *box, bool checked) {
    if (!box) return;
    QSignalBlocker b(box);
    box->setChecked(checked);
}

// --- TFilterSqlWriter --------------------------------------------------------------------------

QString TFilterSqlWriter::bind(const QVariant &v) {
    const QString name = QStringLiteral("FLTR_%1").arg(++m_count);
    m_bound->set(name, v);
    return ':' + name;
}

// Without parameters the value goes into the SQL as text. With parameters an unquoted value must
// be a number: "12" is bound as an integer, "1.5" as a double, and "abc" throws.
QString TFilterSqlWriter::text(const QString &value, bool quote) {
    if (!m_bound) return quote ? db::quoted(value) : value;
    if (!quote) {
        bool ok = false;
        // Whole numbers are tried first because a double cannot hold every 64-bit integer exactly.
        const qint64 i = value.trimmed().toLongLong(&ok);
        if (ok) return bind(i);
        const double d = value.trimmed().toDouble(&ok);
        if (ok) return bind(d);
        // Written out unquoted this would be SQL, not a value: refuse it on every backend alike.
        throw ESearchValueError(QStringLiteral("'%1' is not a valid number.").arg(shown(value)));
    }
    return bind(value);
}

// The caller passes the same value in two forms: typed for binding, and as text to be quoted when
// there is nothing to bind to.
QString TFilterSqlWriter::value(const QVariant &bound, const QString &literal) {
    return m_bound ? bind(bound) : db::quoted(literal);
}

// Only the bound form uses the escaped pattern, so only that form carries the ESCAPE clause. The
// two must go together, or the added '!' marks would be searched for as characters.
QString TFilterSqlWriter::like(const QString &pattern, const QString &escaped, bool quote) {
    if (!m_bound) return quote ? db::quoted(pattern) : pattern;
    return bind(escaped) + QStringLiteral(" ESCAPE '!'");
}

// Makes wildcards match themselves under ESCAPE '!': "50%_a!" becomes "50!%!_a!!". The '!' has to
// be doubled too, since it is the escape character.
QString LikeLiteral(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == '!' || c == '%' || c == '_') out += '!';
        out += c;
    }
    return out;
}

// --- TFilter -----------------------------------------------------------------------------------

TFilter::TFilter(const QString &sFieldName) {
    FFieldName = sFieldName;
    FFieldTitle = sFieldName; // titles set later count towards the summary padding, names do not
}

TFilter::~TFilter() = default;

int TFilter::MaxFieldTitleLength() {
    return gMaxFieldTitleLength;
}

// The title follows the name only while it is empty, so renaming a filter that already has a title
// leaves that title alone.
void TFilter::SetFieldName(const QString &v) {
    FFieldName = v;
    if (FFieldTitle.isEmpty()) SetFieldTitle(v);
}

void TFilter::SetFieldTitle(const QString &v) {
    FFieldTitle = v;
    gMaxFieldTitleLength = qMax(gMaxFieldTitleLength, int(v.size()));
}

void TFilter::SetEnabledCheckBox(QCheckBox *box) {
    FEnabledCheckBox = box;
}

// Clearing the flag makes the present switch and value the new undo point; setting it leaves the
// old undo point in place. SnapshotValue lets a subclass store its own value.
void TFilter::DoSetModified(bool v) {
    FModified = v;
    if (!v) {
        FOldEnabled = Enabled();
        SnapshotValue();
    }
}

// A filter that is not Available cannot be switched on here. The controls are set even when
// nothing changed, so that they always match the switch.
void TFilter::DoSetEnabled(bool v) {
    v = v && Available;
    if (FEnabled != v) FModified = true;
    FEnabled = v;
    EnableControls(v);
}

// The writer has no parameters to bind to, so this form carries its values as literals.
QString TFilter::FilterStr() const {
    TFilterSqlWriter w;
    return GetFilterStr(w);
}

QString TFilter::GetStateStr() const {
    return QStringLiteral("Enabled=") + bit(Enabled());
}

// Names arrive in upper case from SetStateStr. Subclasses try their own names first and pass the
// rest down to here; false means that nobody knew the name.
bool TFilter::LoadStateValue(const QString &Name, const QString &Value) {
    if (Name == QLatin1String("ENABLED")) {
        const bool on = readBool(Value);
        // Without this test SetEnabled would quietly leave the filter off, and the loaded search
        // would run without one of its conditions.
        if (on && !Available)
            throw ESearchValueError(
                QStringLiteral("It searches on %1, which this version does not offer.").arg(FFieldTitle));
        SetEnabled(on);
        return true;
    }
    return false;
}

// Items are applied one by one, so those before a bad item stay applied when it throws.
// LoadingState is cleared on both ways out.
void TFilter::SetStateStr(const QString &Value) {
    LoadingState = true;
    try {
        for (const QString &item : stateItems(Value)) {
            // The first '=' parts name and value, so a value may hold further ones:
            // "FieldString=a=b" loads "a=b". An item without '=' is skipped.
            const int eq = int(item.indexOf('='));
            if (eq < 0) continue;
            LoadStateValue(item.left(eq).toUpper(), item.mid(eq + 1));
        }
    } catch (...) {
        LoadingState = false;
        throw;
    }
    LoadingState = false;
}

// SetEnabled can raise FModified, so the flag is cleared after it. The boolean, string and range
// filters restore their value before calling this, for the same reason.
void TFilter::UndoChanges() {
    SetEnabled(FOldEnabled);
    FModified = false;
}

// The callback runs before the check box is read, so the box has the last word on the switch.
// FilterInUse takes the resulting state, which stays off for a filter that is not Available even
// if its box is ticked.
void TFilter::UpdateFromControls() {
    if (OnUpdateFromControls) OnUpdateFromControls(this);
    if (FEnabledCheckBox) {
        SetEnabled(FEnabledCheckBox->isChecked());
        FilterInUse = Enabled();
    }
}

// The box is left alone while FilterInUse is false, as after ResetAllValues; otherwise an update
// would overwrite what it shows.
void TFilter::UpdateControls() {
    if (OnUpdateControls) OnUpdateControls(this);
    if (FEnabledCheckBox && FilterInUse) SetCheckedSilently(FEnabledCheckBox, Enabled());
}

void TFilter::SetGroupsEnabledToDefault(const QList<int> &GroupIndexes) {
    if (GroupIndexes.contains(GroupIndex)) SetEnabledToDefault();
}

// Changes only the box. The filter's own switch follows at the next UpdateFromControls.
void TFilter::SetEnabledCheckBoxToDefault(bool UseDefault) {
    if (FEnabledCheckBox) SetCheckedSilently(FEnabledCheckBox, UseDefault ? DefaultEnabled : false);
}

QString TFilter::ApplyNullOption(const QString &c) const {
    const QString f = FieldName();
    // An empty range restricts nothing, so an OR beside it would not either; written out it would
    // not even parse.
    if (c.isEmpty() && (NullOption == fnoIsNull_Or || NullOption == fnoIsNotNull_Or)) return c;
    // The _Only options drop c altogether, so they give a condition even for an empty range. The
    // _Or options widen it: "F = 1" with fnoIsNull_Or becomes "(F = 1 OR (F IS NULL))".
    switch (NullOption) {
    case fnoIgnoreNulls:
        return c;
    case fnoIsNull_Only:
        return "(" + f + " IS NULL)";
    case fnoIsNotNull_Only:
        return "(" + f + " IS NOT NULL)";
    case fnoIsNull_Or:
        return "(" + c + " OR (" + f + " IS NULL))";
    case fnoIsNotNull_Or:
        return "(" + c + " OR (" + f + " IS NOT NULL))";
    }
    return c;
}

QString TFilter::FormatSummaryLine(const QString &text) const {
    // Lines the colons up two blanks past the longest title: with a longest title of 10, a title
    // of 4 characters gets 8 blanks. A title taken from the field name is not counted and may be
    // longer, hence the floor of 0.
    const int pad = qMax(0, MaxFieldTitleLength() - int(FFieldTitle.size()) + 2);
    return FFieldTitle + QString(pad, ' ') + ": " + text;
}

// --- TBooleanFilter ----------------------------------------------------------------------------

TBooleanFilter::TBooleanFilter(const QString &sFieldName, bool bDefaultBoolean)
    : TFilter(sFieldName), DefaultBoolean(bDefaultBoolean), FOldBoolean(bDefaultBoolean),
      FFieldBoolean(bDefaultBoolean) {}

void TBooleanFilter::SetFieldBoolean(bool v) {
    if (v != FFieldBoolean) FModified = true;
    FFieldBoolean = v;
}

// Writes the field directly; the base call then restores the switch and clears the modified flag.
void TBooleanFilter::UndoChanges() {
    FFieldBoolean = FOldBoolean;
    TFilter::UndoChanges();
}

// The writer is not needed, because the value can only come out as 1 or 0 and is written straight
// into the SQL.
QString TBooleanFilter::GetFilterStr(TFilterSqlWriter &) const {
    return ApplyNullOption(Wrap(FieldName() + " = " + bit(FFieldBoolean)));
}

QString TBooleanFilter::GetStateStr() const {
    return TFilter::GetStateStr() + kStateItemSep + "FieldBoolean=" + bit(FFieldBoolean);
}

bool TBooleanFilter::LoadStateValue(const QString &Name, const QString &Value) {
    if (Name == QLatin1String("FIELDBOOLEAN")) {
        SetFieldBoolean(readBool(Value));
        return true;
    }
    return TFilter::LoadStateValue(Name, Value);
}

// --- TStringFilter -----------------------------------------------------------------------------

TStringFilter::TStringFilter(const QString &sFieldName, const QString &sDefaultString)
    : TFilter(sFieldName), DefaultString(sDefaultString), FOldString(sDefaultString),
      FFieldString(sDefaultString) {}

void TStringFilter::SetFieldString(const QString &v) {
    if (v != FFieldString) FModified = true;
    FFieldString = v;
}

// An attached check box holds the setting, and FUseSoundex counts only when there is none.
bool TStringFilter::UseSoundex() const {
    return FSoundexCheckBox ? FSoundexCheckBox->isChecked() : FUseSoundex;
}

// With a check box attached, only the box changes; FUseSoundex and the modified flag stay as they
// are.
void TStringFilter::SetUseSoundex(bool v) {
    if (FSoundexCheckBox) {
        SetCheckedSilently(FSoundexCheckBox, v);
    } else {
        if (v != FUseSoundex) FModified = true;
        FUseSoundex = v;
    }
}

void TStringFilter::SetCustomEdit(QWidget *edit) {
    FCustomEdit = edit;
    if (edit && CanSetControlProperties) edit->setEnabled(Enabled());
}

void TStringFilter::EnableControls(bool v) {
    if (FCustomEdit && CanSetControlProperties) FCustomEdit->setEnabled(v);
}

void TStringFilter::SnapshotValue() {
    FOldString = FFieldString;
    FOldUseSoundex = UseSoundex();
}

// SetUseSoundex may raise the modified flag, so the base call that clears it has to come last.
void TStringFilter::UndoChanges() {
    FFieldString = FOldString;
    SetUseSoundex(FOldUseSoundex);
    TFilter::UndoChanges();
}

// Goes through the setters, so a value that differs from its default marks the filter as modified.
// The switch is not touched.
void TStringFilter::ResetValue() {
    SetFieldString(DefaultString);
    SetUseSoundex(DefaultUseSoundex);
}

QString TStringFilter::editText() const {
    // Tested before QComboBox because a LookupCombo gives its chosen key through keyValue, not
    // through currentData.
    if (auto *lc = qobject_cast<ui::LookupCombo *>(FCustomEdit.data())) {
        if (UseLookupValue) return lc->keyValue().toString();
        return lc->currentText();
    }
    if (auto *cb = qobject_cast<QComboBox *>(FCustomEdit.data())) {
        // Text typed into an editable combo has no item data, so the visible text is taken even
        // when lookup values are wanted.
        if (UseLookupValue && cb->currentData().isValid()) return cb->currentData().toString();
        return cb->currentText();
    }
    if (auto *le = qobject_cast<QLineEdit *>(FCustomEdit.data())) return le->text();
    // For any other kind of widget the stored value is returned, which makes the SetFieldString
    // call in UpdateFromControls a no-op.
    return FFieldString;
}

void TStringFilter::setEditText(const QString &v) {
    if (auto *lc = qobject_cast<ui::LookupCombo *>(FCustomEdit.data())) {
        QSignalBlocker b(lc);
        if (UseLookupValue) {
            // A key that the list does not hold clears the choice, so the combo does not go on
            // showing the previous one.
            if (v.isEmpty() || !lc->setKeyValue(v)) lc->clearChoice();
        } else {
            lc->setCurrentIndex(lc->findText(v));
        }
    } else if (auto *cb = qobject_cast<QComboBox *>(FCustomEdit.data())) {
        QSignalBlocker b(cb);
        const int i = UseLookupValue ? cb->findData(v) : cb->findText(v);
        cb->setCurrentIndex(i);
        // A value missing from the list is still shown in an editable combo, and editText then
        // reads it back as text. A fixed list shows no choice.
        if (i < 0 && cb->isEditable()) cb->setEditText(v);
    } else if (auto *le = qobject_cast<QLineEdit *>(FCustomEdit.data())) {
        // Setting the same text again would move the cursor to the end and drop the selection.
        // Signals are not blocked here as they are for the combos, so handlers of the line edit do
        // run.
        if (le->text() != v) le->setText(v);
    }
}

void TStringFilter::UpdateFromControls() {
    TFilter::UpdateFromControls();
    if (FCustomEdit) SetFieldString(editText());
}

void TStringFilter::UpdateControls() {
    TFilter::UpdateControls();
    // Stands after the base call, so the enabling check box is updated even when the edit must be
    // left alone.
    if (!CanSetControlProperties) return;
    if (FCustomEdit) setEditText(FFieldString);
}

QString TStringFilter::GetFilterStr(TFilterSqlWriter &w) const {
    const QString f = FieldName();
    const QString v = FFieldString;
    // Past this line an empty value means an exact search for empty fields, as both ExactMatch and
    // not ExcludeIfEmpty must hold.
    if (v.isEmpty() && (ExcludeIfEmpty || !ExactMatch)) return {};
    // Checked only for the bound form. The list's StateStr builds the literal form just to see
    // whether there is a condition, and that does not throw here.
    if (w.binding()) checkTyped(FieldTitle(), v);
    QString r;
    if (!FormatMask.isEmpty()) {
        // The mask's own % and _ are wildcards; the typed value is matched as typed.
        QString m = FormatMask, escaped;
        if (v.isEmpty()) {
            // With no value the whole mask gives way to a lone wildcard, which matches any text
            // but not NULL.
            m = escaped = QStringLiteral("%");
        } else {
            // Both patterns are built side by side. With the mask %[VALUE]% and the value 5%, m
            // becomes %5%% and escaped becomes %5!%%, where the typed percent sign matches only
            // itself.
            QStringList pieces =
                FormatMask.split(QLatin1String("[VALUE]"), Qt::KeepEmptyParts, Qt::CaseSensitive);
            // Only the mask's own '!' is doubled here. Doing it on the pieces, before the value is
            // joined in, keeps the marks added by LikeLiteral from being doubled as well.
            for (QString &piece : pieces)
                piece.replace('!', QLatin1String("!!"));
            escaped = pieces.join(LikeLiteral(v));
            m.replace(QLatin1String("[VALUE]"), v, Qt::CaseSensitive);
        }
        r = f + " LIKE " + w.like(m, escaped, true);
    } else if (MultipleValues) {
        if (!w.binding()) {
            r = f + " IN (" + v + ")";
        } else {
            // Each listed value travels on its own; quotes around an item are the list's, not the value's.
            QStringList parts;
            // The list 1, 'A''B' binds the number 1 and the text A'B. An unquoted item has to be a
            // number, so a word without quotes throws, and so does the empty item after a trailing
            // comma.
            for (QString item : listItems(v)) {
                item = item.trimmed();
                // The length test keeps a lone quote from counting as both the opening and the
                // closing one.
                const bool q = item.size() >= 2 && item.startsWith('\'') && item.endsWith('\'');
                if (q) item = item.mid(1, item.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
                parts << w.text(item, q);
            }
            r = f + " IN (" + parts.join(", ") + ")";
        }
    } else {
        const bool soundex = UseSoundex();
        if (soundex && v.isEmpty()) {
            // There is no sound to compare, so the condition accepts every row, NULL included.
            r = "(" + f + " LIKE '%') OR (" + f + " IS NULL)";
        } else if (v.isEmpty()) {
            // An unquoted field is not compared with '', so only NULL counts as empty there.
            r = UseQuotes ? "(" + f + " = '') or (" + f + " IS NULL)" : f + " IS NULL";
        } else if (soundex) {
            r = "SOUNDEX(" + f + ") = SOUNDEX(" + w.text(v, UseQuotes) + ")";
        } else if (ExactMatch) {
            r = f + " = " + w.text(v, UseQuotes);
        } else {
            // Matches from the start of the field: "Smi" becomes "Smi%", with wildcards inside the
            // typed part escaped in the bound form.
            r = f + " LIKE " + w.like(v + "%", LikeLiteral(v) + "%", UseQuotes);
        }
        // NullOption is applied in this branch only; mask and list conditions are built without
        // it.
        r = ApplyNullOption(r);
    }
    return r.isEmpty() ? r : Wrap(r);
}

QString TStringFilter::GetStateStr() const {
    return TFilter::GetStateStr() + kStateItemSep + "FieldString=" + stateValue(FFieldString) +
           kStateItemSep + "UseSoundex=" + bit(UseSoundex());
}

bool TStringFilter::LoadStateValue(const QString &Name, const QString &Value) {
    if (Name == QLatin1String("FIELDSTRING")) {
        // Checked before the value is stored, so a refused text leaves the current one in place.
        checkTyped(FieldTitle(), Value);
        SetFieldString(Value);
        return true;
    }
    if (Name == QLatin1String("USESOUNDEX")) {
        SetUseSoundex(readBool(Value));
        return true;
    }
    return TFilter::LoadStateValue(Name, Value);
}

// A combo gives its visible text even with UseLookupValue set, so a summary shows the wording and
// not the key. DisplayValue serves when no combo or line edit is attached.
QString TStringFilter::GetDisplayText() const {
    if (FCustomEdit) {
        if (auto *cb = qobject_cast<QComboBox *>(FCustomEdit.data())) return cb->currentText();
        if (auto *le = qobject_cast<QLineEdit *>(FCustomEdit.data())) return le->text();
    }
    return DisplayValue;
}

QString TStringFilter::GetSummary() const {
    // Same rule as at the top of GetFilterStr, so an empty value appears in the summary only when
    // it is itself searched for.
    if (FFieldString.isEmpty() && !(ExactMatch && !ExcludeIfEmpty)) return {};
    QString t = GetDisplayText();
    if (UseSoundex()) t += " (soundex)";
    return FormatSummaryLine(t);
}

// --- date ranges -------------------------------------------------------------------------------

TBaseDateRangeFilter::TBaseDateRangeFilter(const QString &sFieldName, const TDateRange &dr)
    : TFilter(sFieldName), FOldDateRange(dr), FFieldDateRange(dr), FDefaultDateRange(dr) {}

// An unset end counts as day 0, so a start without an end is out of order. Adding a start to an
// empty range gives that single day; clearing the end of 1 to 31 March clears the start too. An
// end without a start is in order and stays.
void TBaseDateRangeFilter::SetFieldDateRange(const TDateRange &v) {
    Day from{v.FromDate}, to{v.ToDate};
    keepRangeOrdered(from, to, Day{FFieldDateRange.FromDate}, Day{FFieldDateRange.ToDate});
    const TDateRange r{from.d, to.d};
    if (!(r == FFieldDateRange)) FModified = true;
    FFieldDateRange = r;
}

void TBaseDateRangeFilter::UndoChanges() {
    FFieldDateRange = FOldDateRange;
    TFilter::UndoChanges();
}

QString TBaseDateRangeFilter::GetFilterStr(TFilterSqlWriter &w) const {
    const TDateRange &r = FFieldDateRange;
    QString c;
    if (r.FromDate.isValid() || r.ToDate.isValid()) {
        // An unset start is written as the zero date, so a range with only an end reads as
        // everything from that date up to the end.
        auto end = [&](const QDate &d) {
            return w.value(QDateTime((d.isValid() ? d : kZeroDate), QTime(0, 0)), shortDate(d));
        };
        // Evaluated in its own statement so that the start always takes the lower parameter
        // number; C++ does not fix the order of calls inside the joined expression below.
        const QString from = end(r.FromDate);
        c = Wrap(FieldName() + " BETWEEN " + from + " AND " + end(r.ToDate));
    }
    return ApplyNullOption(c);
}

// Unset ends are written as the zero date, which readDate turns back into unset.
QString TBaseDateRangeFilter::GetStateStr() const {
    return TFilter::GetStateStr() + kStateItemSep + "FieldDateRange=" + shortDate(FFieldDateRange.FromDate) +
           "," + shortDate(FFieldDateRange.ToDate);
}

bool TBaseDateRangeFilter::LoadStateValue(const QString &Name, const QString &Value) {
    if (Name == QLatin1String("FIELDDATERANGE")) {
        const int comma = int(Value.indexOf(','));
        // Both dates are read before the range is set, so a bad one throws and leaves the old
        // range whole. A value without a comma changes nothing but still counts as handled.
        if (comma >= 0) SetFieldDateRange({readDate(Value.left(comma)), readDate(Value.mid(comma + 1))});
        return true;
    }
    return TFilter::LoadStateValue(Name, Value);
}

QString TBaseDateRangeFilter::GetDisplayText() const {
    const TDateRange &r = FFieldDateRange;
    if (!r.FromDate.isValid() && !r.ToDate.isValid()) return {};
    if (!r.FromDate.isValid()) return "Before " + shortDate(r.ToDate);
    if (r.ToDate.isValid() && r.ToDate >= MaxFilterDate()) return "After " + shortDate(r.FromDate);
    if (r.FromDate == r.ToDate) return shortDate(r.FromDate);
    return shortDate(r.FromDate) + " to " + shortDate(r.ToDate);
}

QString TBaseDateRangeFilter::GetSummary() const {
    if (!FFieldDateRange.FromDate.isValid() && !FFieldDateRange.ToDate.isValid()) return {};
    return FormatSummaryLine(GetDisplayText());
}

void TDateRangeFilter::SetDatePickers(ui::DateTimeEdit *from, ui::DateTimeEdit *to) {
    FFromDatePicker = from;
    FToDatePicker = to;
    EnableControls(Enabled());
}

void TDateRangeFilter::EnableControls(bool v) {
    if (FFromDatePicker) FFromDatePicker->setEnabled(v);
    if (FToDatePicker) FToDatePicker->setEnabled(v);
}

void TDateRangeFilter::UpdateFromControls() {
    TFilter::UpdateFromControls();
    // The range is read only when both pickers are attached.
    if (FFromDatePicker && FToDatePicker) {
        const TDateRange before = FFieldDateRange;
        try {
            SetFieldDateRange({FFromDatePicker->dateValue(), FToDatePicker->dateValue()});
        } catch (...) {
            // The former range is put back and shown again, and the error goes no further, so the
            // list carries on with its next filter.
            FFieldDateRange = before;
            UpdateControls();
        }
    }
}

void TDateRangeFilter::UpdateControls() {
    TFilter::UpdateControls();
    auto put = [](ui::DateTimeEdit *p, const QDate &d) {
        if (!p) return;
        QSignalBlocker b(p);
        if (d.isValid())
            p->setValue(d.startOfDay());
        else
            p->setNull();
    };
    put(FFromDatePicker, FFieldDateRange.FromDate);
    put(FToDatePicker, FFieldDateRange.ToDate);
}

// --- time range --------------------------------------------------------------------------------

TTimeRangeFilter::TTimeRangeFilter(const QString &sFieldName, const TTimeRange &dr)
    : TFilter(sFieldName), DefaultTimeRange(dr), FOldTimeRange(dr), FFieldTimeRange(dr) {}

// Tells whether the start is filled in: the picker decides if there is one, otherwise the stored
// time, where a negative number means unset.
bool TTimeRangeFilter::fromText() const {
    return FFromTimePicker ? !FFromTimePicker->isNull() : FFieldTimeRange.FromTime >= 0;
}
bool TTimeRangeFilter::toText() const {
    return FToTimePicker ? !FToTimePicker->isNull() : FFieldTimeRange.ToTime >= 0;
}

void TTimeRangeFilter::SetFieldTimeRange(const TTimeRange &v) {
    int from = v.FromTime, to = v.ToTime;
    // A filled start with an empty end forces both to the same time. With 08:00 picked and no end,
    // the range becomes 08:00 to 08:00, which GetFilterStr widens to that whole minute.
    keepRangeOrdered(from, to, FFieldTimeRange.FromTime, FFieldTimeRange.ToTime, fromText() && !toText());
    const TTimeRange r{from, to};
    if (!(r == FFieldTimeRange)) FModified = true;
    FFieldTimeRange = r;
}

void TTimeRangeFilter::SetTimePickers(ui::DateTimeEdit *from, ui::DateTimeEdit *to) {
    FFromTimePicker = from;
    FToTimePicker = to;
    EnableControls(Enabled());
}

void TTimeRangeFilter::EnableControls(bool v) {
    if (FFromTimePicker) FFromTimePicker->setEnabled(v);
    if (FToTimePicker) FToTimePicker->setEnabled(v);
}

void TTimeRangeFilter::writePickers() {
    auto put = [](ui::DateTimeEdit *p, int ms) {
        if (!p) return;
        QSignalBlocker b(p);
        if (ms < 0)
            p->setNull();
        else
            p->setValue(QDateTime(kZeroDate, QTime::fromMSecsSinceStartOfDay(ms)));
    };
    put(FFromTimePicker, FFieldTimeRange.FromTime);
    put(FToTimePicker, FFieldTimeRange.ToTime);
}

// Assigned directly, because SetFieldTimeRange looks at what the pickers hold now and could move
// an end of the default.
void TTimeRangeFilter::ResetValue() {
    FModified = FModified || !(FFieldTimeRange == DefaultTimeRange);
    FFieldTimeRange = DefaultTimeRange;
    writePickers();
}
void TTimeRangeFilter::ResetFromValue() {
    FFieldTimeRange.FromTime = DefaultTimeRange.FromTime;
    FModified = true;
    writePickers();
}
void TTimeRangeFilter::ResetToValue() {
    FFieldTimeRange.ToTime = DefaultTimeRange.ToTime;
    FModified = true;
    writePickers();
}

void TTimeRangeFilter::UndoChanges() {
    FFieldTimeRange = FOldTimeRange;
    TFilter::UndoChanges();
}

void TTimeRangeFilter::UpdateFromControls() {
    TFilter::UpdateFromControls();
    if (!FFromTimePicker || !FToTimePicker) return;
    const TTimeRange before = FFieldTimeRange;
    try {
        // An empty picker leaves its end as stored. With both empty the stored range stays, but
        // GetFilterStr then gives no time condition for it.
        const bool f = !FFromTimePicker->isNull(), t = !FToTimePicker->isNull();
        const int ft = f ? FFromTimePicker->timeValue().msecsSinceStartOfDay() : -1;
        const int tt = t ? FToTimePicker->timeValue().msecsSinceStartOfDay() : -1;
        if (f && t)
            SetFieldTimeRange({ft, tt});
        else if (f)
            SetFieldTimeRange({ft, FFieldTimeRange.ToTime});
        else if (t)
            SetFieldTimeRange({FFieldTimeRange.FromTime, tt});
    } catch (...) {
        FFieldTimeRange = before;
        writePickers();
    }
}

void TTimeRangeFilter::UpdateControls() {
    TFilter::UpdateControls();
    writePickers();
}

QString TTimeRangeFilter::GetFilterStr(TFilterSqlWriter &w) const {
    QString c;
    // r is the stored range itself, so the rounding lasts and later state and display texts show
    // it. 08:15:20 (29,720,000 ms) becomes 29,700,000 as a start and 29,759,999 as an end;
    // rounding again gives the same numbers.
    TTimeRange &r = FFieldTimeRange;
    if (r.FromTime >= 0 || r.ToTime >= 0) {
        // Whole minutes: the picked minute counts from its first to its last millisecond.
        if (r.FromTime >= 0) r.FromTime = r.FromTime / 60000 * 60000;
        if (r.ToTime >= 0) r.ToTime = r.ToTime / 60000 * 60000 + 59999;
        // Pickers that are both empty suppress the condition even while a range is still stored.
        if (fromText() || toText()) {
            // Times are compared as moments on the zero date. The date in the literal must stay
            // equal to kZeroDate, or the bound and literal forms would search different days. An
            // unset end counts as midnight.
            auto end = [&](int ms) {
                const int t = qMax(ms, 0);
                return w.value(QDateTime(kZeroDate, QTime::fromMSecsSinceStartOfDay(t)),
                               "1899-12-30 " + longTime(t));
            };
            const QString from = end(r.FromTime);
            c = Wrap(FieldName() + " BETWEEN " + from + " AND " + end(r.ToTime));
        }
    }
    return ApplyNullOption(c);
}

QString TTimeRangeFilter::GetStateStr() const {
    QString s = TFilter::GetStateStr() + kStateItemSep + "FieldTimeRange=";
    // With neither end set the value stays empty; having no comma, it loads back without touching
    // the range.
    if (FFieldTimeRange.FromTime >= 0 || FFieldTimeRange.ToTime >= 0)
        s += longTime(FFieldTimeRange.FromTime) + "," + longTime(FFieldTimeRange.ToTime);
    return s;
}

bool TTimeRangeFilter::LoadStateValue(const QString &Name, const QString &Value) {
    if (Name == QLatin1String("FIELDTIMERANGE")) {
        const int comma = int(Value.indexOf(','));
        if (comma >= 0) SetFieldTimeRange({readTime(Value.left(comma)), readTime(Value.mid(comma + 1))});
        return true;
    }
    return TFilter::LoadStateValue(Name, Value);
}

QString TTimeRangeFilter::GetDisplayText() const {
    return longTime(FFieldTimeRange.FromTime) + " to " + longTime(FFieldTimeRange.ToTime);
}

QString TTimeRangeFilter::GetSummary() const {
    if (FFieldTimeRange.FromTime < 0 || FFieldTimeRange.ToTime < 0) return {};
    return FormatSummaryLine(GetDisplayText());
}

// --- sub-query filter --------------------------------------------------------------------------

TSubQueryFilter::TSubQueryFilter(const QString &sFieldName)
    : TFilter(sFieldName), FSubQueryFilterList(std::make_unique<TSubQueryFilterList>()) {}

TSubQueryFilter::~TSubQueryFilter() = default;

// Modified by its own flag or by a change in any filter of the inner list.
bool TSubQueryFilter::GetModified() const {
    return FModified || FSubQueryFilterList->Modified();
}
void TSubQueryFilter::DoSetModified(bool v) {
    TFilter::DoSetModified(v);
    FSubQueryFilterList->SetModified(v);
}
// The switch is derived: the filter is on as soon as one inner filter is on, and FEnabled is not
// consulted.
bool TSubQueryFilter::GetEnabled() const {
    return FSubQueryFilterList->Enabled();
}
// Switching on gives the inner filters their default switches instead of turning them all on, so
// Enabled still reports off if none of them is on by default.
void TSubQueryFilter::DoSetEnabled(bool v) {
    if (v != Enabled()) FModified = true;
    FEnabled = v;
    if (v)
        FSubQueryFilterList->SetAllEnabledToDefault();
    else
        FSubQueryFilterList->SetEnabled(false);
}

void TSubQueryFilter::UndoChanges() {
    // The base call switches the inner filters to their defaults or off, so it must come before
    // UndoAllChanges, which gives each one its own snapshot back.
    TFilter::UndoChanges();
    FSubQueryFilterList->UndoAllChanges();
}
void TSubQueryFilter::ResetValue() {
    FSubQueryFilterList->ResetAllValues({ftFilter});
}
void TSubQueryFilter::UpdateFromControls() {
    // Reading the own check box can reset the switches of the inner filters, so their controls are
    // read afterwards.
    TFilter::UpdateFromControls();
    FSubQueryFilterList->UpdateAllFromControls();
}
void TSubQueryFilter::UpdateControls() {
    TFilter::UpdateControls();
    FSubQueryFilterList->UpdateAllControls();
}
// Inner filters carry group numbers of their own, so they are asked even when this filter's group
// is not in the list.
void TSubQueryFilter::SetGroupsEnabledToDefault(const QList<int> &GroupIndexes) {
    TFilter::SetGroupsEnabledToDefault(GroupIndexes);
    for (int i = 0; i < FSubQueryFilterList->Count(); ++i)
        FSubQueryFilterList->Items(i)->SetGroupsEnabledToDefault(GroupIndexes);
}
// Only the boxes of the inner filters are set; this filter's own box is not touched.
void TSubQueryFilter::SetEnabledCheckBoxToDefault(bool UseDefault) {
    FSubQueryFilterList->SetAllEnabledCheckBoxToDefault(UseDefault);
}

// A sub-query filter of one page whose sub-filter sits on another page (the court case number)
// must not make its own page look in use: that page's fields would then never be enabled.
bool TSubQueryFilter::EnabledInGroups(const QList<int> &GroupIndexes) const {
    return GroupIndexes.contains(GroupIndex) && FSubQueryFilterList->GetGroupsEnabled(GroupIndexes);
}

// The inner list gets the same writer, so its parameter numbers continue those of the outer
// statement. With no inner condition there is no outer one either.
QString TSubQueryFilter::GetFilterStr(TFilterSqlWriter &w) const {
    const QString sub = FSubQueryFilterList->FinalSQL(w);
    if (sub.isEmpty()) return {};
    return Wrap(FieldName() + " = ANY (" + sub + ")");
}

// The Enabled item has to stay in front: loading it resets the inner switches to their defaults,
// and the nested list state then sets them as saved.
QString TSubQueryFilter::GetStateStr() const {
    return TFilter::GetStateStr() + kStateItemSep + "SubQueryFilterList=" + FSubQueryFilterList->StateStr();
}

bool TSubQueryFilter::LoadStateValue(const QString &Name, const QString &Value) {
    if (Name == QLatin1String("SUBQUERYFILTERLIST")) {
        FSubQueryFilterList->SetStateStr(Value);
        return true;
    }
    return TFilter::LoadStateValue(Name, Value);
}

// The inner filters supply the lines; this filter adds no title of its own.
QString TSubQueryFilter::GetSummary() const {
    return FSubQueryFilterList->Summary();
}

// --- lists -------------------------------------------------------------------------------------

TBaseFilterList::~TBaseFilterList() = default;

int TBaseFilterList::IndexOf(const TFilter *AFilter) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i) == AFilter) return i;
    return -1;
}

// The list takes ownership, so the caller must not delete the filter. The index is clamped: -3
// inserts at the front, and one past the end appends. A null pointer must not be passed, as the
// loops below dereference every item.
void TBaseFilterList::Insert(int Index, TFilter *AFilter) {
    FItems.insert(FItems.begin() + qBound(0, Index, Count()), std::unique_ptr<TFilter>(AFilter));
}

// Erasing the item also destroys the filter, so the pointer passed in must not be used afterwards.
// A filter that is not in the list is ignored.
void TBaseFilterList::Remove(TFilter *AFilter) {
    const int i = IndexOf(AFilter);
    if (i >= 0) FItems.erase(FItems.begin() + i);
}

// Ignores case and returns the first match, so of two filters with the same field name only the
// earlier one can be reached from state text. The list keeps ownership.
TFilter *TBaseFilterList::FindByFieldName(const QString &sFieldName) const {
    for (const auto &f : FItems)
        if (f->FieldName().compare(sFieldName, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

bool TBaseFilterList::IsFiltered(const TSetofFilterType &Value) const {
    for (const auto &f : FItems)
        if (f->Enabled() && Value.contains(f->FilterType)) return true;
    return false;
}

void TBaseFilterList::ResetAllValues(const TSetofFilterType &AFilterTypes) {
    for (const auto &f : FItems) {
        // A filter with Mask set keeps both its value and its FilterInUse flag.
        if (!AFilterTypes.contains(f->FilterType) || f->Mask) continue;
        f->ResetValue();
        f->FilterInUse = false;
    }
}

void TBaseFilterList::UndoAllChanges() {
    for (const auto &f : FItems)
        f->UndoChanges();
}

void TBaseFilterList::UpdateAllFromControls() {
    // Writing a control can fire handlers that ask for an update in turn. The two flags stop such
    // nested calls in both directions.
    if (FUpdatingControls || FUpdatingFromControls) return;
    FUpdatingFromControls = true;
    try {
        for (const auto &f : FItems)
            f->UpdateFromControls();
    } catch (...) {
        // Left set after an exception, the flag would make the list ignore every later update.
        FUpdatingFromControls = false;
        throw;
    }
    FUpdatingFromControls = false;
}

void TBaseFilterList::UpdateAllControls() {
    if (FUpdatingControls || FUpdatingFromControls) return;
    FUpdatingControls = true;
    try {
        for (const auto &f : FItems)
            f->UpdateControls();
    } catch (...) {
        FUpdatingControls = false;
        throw;
    }
    FUpdatingControls = false;
}

bool TBaseFilterList::GetGroupsEnabled(const QList<int> &GroupIndexes) const {
    for (const auto &f : FItems)
        if (f->EnabledInGroups(GroupIndexes)) return true;
    return false;
}

void TBaseFilterList::SetGroupsEnabled(const QList<int> &GroupIndexes, bool Value) {
    for (const auto &f : FItems)
        if (GroupIndexes.contains(f->GroupIndex)) f->SetEnabled(Value);
}

void TBaseFilterList::SetGroupsEnabledToDefault(const QList<int> &GroupIndexes) {
    for (const auto &f : FItems)
        f->SetGroupsEnabledToDefault(GroupIndexes);
}

// Unlike ResetAllValues, this looks at neither FilterType nor Mask, and it leaves FilterInUse
// alone.
void TBaseFilterList::ResetGroupsValues(const QList<int> &GroupIndexes) {
    for (const auto &f : FItems)
        if (GroupIndexes.contains(f->GroupIndex)) f->ResetValue();
}

void TBaseFilterList::SetAllEnabledCheckBoxToDefault(bool UseDefault) {
    for (const auto &f : FItems)
        f->SetEnabledCheckBoxToDefault(UseDefault);
}

void TBaseFilterList::SetAllEnabledToDefault() {
    for (const auto &f : FItems)
        f->SetEnabledToDefault();
}

bool TBaseFilterList::Modified() const {
    for (const auto &f : FItems)
        if (f->Modified()) return true;
    return false;
}
void TBaseFilterList::SetModified(bool v) {
    for (const auto &f : FItems)
        f->SetModified(v);
}
bool TBaseFilterList::Enabled() const {
    for (const auto &f : FItems)
        if (f->Enabled()) return true;
    return false;
}
void TBaseFilterList::SetEnabled(bool v) {
    for (const auto &f : FItems)
        f->SetEnabled(v);
}

// Measures only the filters that are on in this list, whereas the padding in FormatSummaryLine
// uses the longest title set anywhere.
int TBaseFilterList::MaxFieldTitleWidth() const {
    int m = 0;
    for (const auto &f : FItems)
        if (f->Enabled()) m = qMax(m, int(f->FieldTitle().size()));
    return m;
}

QString TBaseFilterList::Summary() const {
    QStringList lines;
    for (const auto &f : FItems) {
        if (!f->Enabled()) continue;
        const QString s = f->Summary();
        if (!s.isEmpty()) lines << s;
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString TBaseFilterList::StateStr() const {
    QString s;
    for (const auto &f : FItems) {
        // A filter that is on but gives no condition is left out as well; on loading, the reset in
        // SetStateStr covers it like any other absent filter.
        if (!f->Enabled() || f->FilterStr().isEmpty()) continue;
        s += kStateEntryOpen + f->FieldName() + kStateItemSep + f->StateStr() + kStateEntryClose;
    }
    return s;
}

void TBaseFilterList::SetStateStr(const QString &Value) {
    QStringList entries;
    // Only outermost entries are collected. Entries of a nested list raise the depth to 2 or more
    // and stay inside the text of their parent, whose filter reads them later.
    int depth = 0, start = -1;
    for (int i = 0; i < Value.size(); ++i) {
        if (Value[i] == kStateEntryOpen) {
            if (depth == 0) start = i + 1;
            ++depth;
        } else if (Value[i] == kStateEntryClose && depth > 0) {
            if (--depth == 0) entries << Value.mid(start, i - start);
        }
    }
    // Filters that the text does not mention must not keep values from the previous search.
    ResetAllValues({ftFilter});
    for (const QString &e : entries) {
        const int sep = int(e.indexOf(kStateItemSep));
        const QString name = sep < 0 ? e : e.left(sep);
        TFilter *f = FindByFieldName(name);
        // Entries for fields that this list does not have are passed over, and the rest still
        // load.
        if (!f) continue;
        // Set again after the reset above, so that UpdateControls writes the loaded switch to the
        // check box.
        f->FilterInUse = true;
        f->SetStateStr(sep < 0 ? QString() : e.mid(sep + 1));
    }
}

QString TBaseFilterList::FilterStr() const {
    TFilterSqlWriter w;
    return GetFilterStr(w);
}

QString TBaseFilterList::GetFilterStr(TFilterSqlWriter &w) const {
    return JoinedFilterStr(w);
}

// Filters in a row with the same GroupIndex share one bracket: A and B in group 1 and C in group 2
// give "(A AND B) AND (C)". Filters of one group have to stand next to each other, because a group
// that comes back later opens a new bracket.
QString TBaseFilterList::JoinedFilterStr(TFilterSqlWriter &w) const {
    QString s;
    // Must differ from every GroupIndex in use, or the first bracket would not be opened.
    int previousGroup = -9999;
    for (int i = 0; i < Count(); ++i) {
        const TFilter *f = Items(i);
        if (!f->Enabled()) continue;
        const QString c = f->FilterStr(w);
        if (c.isEmpty()) continue;
        const bool newGroup = f->GroupIndex != previousGroup;
        const QString opening = newGroup ? QStringLiteral("(") : QString();
        const QString closing = newGroup && !s.isEmpty() ? QStringLiteral(")") : QString();
        QString conj;
        // Conjunction joins a filter to the condition before it. The first filter has none before
        // it, so its fcOr is applied to the join with the second one. The index is the place in
        // the list, counting filters that are off.
        if (!s.isEmpty())
            conj = (f->Conjunction == fcOr || (i == 1 && Items(0)->Conjunction == fcOr))
                       ? QStringLiteral(" OR ")
                       : QStringLiteral(" AND ");
        s += closing + conj + opening + c;
        previousGroup = f->GroupIndex;
    }
    if (!s.isEmpty()) s += ')';
    return s;
}

// The WHERE line needs something after it, so a search without conditions uses
// EntireDataSetCondition.
QString TFilterList::GetFilterStr(TFilterSqlWriter &w) const {
    const QString s = JoinedFilterStr(w);
    return s.isEmpty() ? EntireDataSetCondition : s;
}

void TFilterList::putCondition(const QString &condition, const db::Params &params, bool withLimit) {
    if (!DataSet) throw db::Error(QStringLiteral("The filter list has no dataset."));
    QStringList lines = DataSet->sqlLines();
    int where = -1;
    // WHERE must stand alone on its line, in any case and with any blanks around it; the first
    // such line is used.
    for (int i = 0; i < lines.size() && where < 0; ++i)
        if (lines[i].trimmed().compare(QLatin1String("WHERE"), Qt::CaseInsensitive) == 0) where = i;
    // The line after WHERE belongs to the list; a statement without one cannot be searched.
    if (where < 0) throw db::Error(QStringLiteral("The search statement has no WHERE line."));
    // Replacing the line lets the next search overwrite the condition of the last one instead of
    // adding to it.
    if (where + 1 < lines.size())
        lines[where + 1] = condition;
    else
        lines.append(condition);
    if (withLimit) {
        QString &l0 = lines[0];
        const QString u = l0.trimmed().toUpper();
        // With a limit of 500, "SELECT a" becomes "SELECT TOP 500", followed by the rest of the
        // line. A line that already has TOP is left as it is. The offsets count from the start of
        // the line, so SELECT must not be indented.
        if (ResultsLimit > 0 && u.startsWith(QLatin1String("SELECT")) &&
            !u.startsWith(QLatin1String("SELECT TOP"))) {
            l0 = QStringLiteral("SELECT TOP %1 ").arg(ResultsLimit) + l0.mid(6);
        } else if (ResultsLimit <= 0 && u.startsWith(QLatin1String("SELECT TOP"))) {
            // Position 11 is the first character after "SELECT TOP ", so the blank found is the
            // one behind the number: "SELECT TOP 500 a" goes back to "SELECT a".
            const int blank = int(l0.indexOf(' ', 11));
            if (blank >= 0) l0 = QStringLiteral("SELECT ") + l0.mid(blank + 1);
        }
    }
    // The text goes in first, then the values for the parameters it names, and the dataset is
    // opened last.
    DataSet->setSqlLines(lines);
    for (const db::Param &p : params.items())
        DataSet->setParam(p.name, p.value);
    DataSet->open();
}

void TFilterList::ApplyFilter() {
    db::Params params;
    TFilterSqlWriter w(&params);
    // params is passed by reference, so it holds the values bound by GetFilterStr by the time
    // putCondition reads it, whichever argument is evaluated first.
    putCondition(GetFilterStr(w), params, true);
}

// Passes no limit handling, so a TOP already in the statement stays.
void TFilterList::OpenEmptyDataSet() {
    putCondition(EmptyDataSetCondition, {}, false);
}

QString TSubQueryFilterList::FinalSQL() const {
    TFilterSqlWriter w;
    return FinalSQL(w);
}

QString TSubQueryFilterList::FinalSQL(TFilterSqlWriter &w) const {
    const QString where = JoinedFilterStr(w);
    // With no active inner condition there is no sub-query at all, and the outer filter drops out
    // instead of matching against every row.
    if (where.isEmpty()) return {};
    QString sql = SQL.join('\n');
    // Every &Where is replaced, in any case. If there are several, they repeat the same parameter
    // names and so share the same values.
    sql.replace(QLatin1String("&Where"), where, Qt::CaseInsensitive);
    return sql.trimmed();
}
