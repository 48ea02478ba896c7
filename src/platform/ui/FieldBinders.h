#pragma once
// Binders tie an editor to a field of a dataset: the editor shows the current row's value, and a
// change by the user puts the dataset into edit (Edit() when it is browsing, which reads the row
// again and takes its record lock) and writes the value with Field::setValue. A refused edit (a
// lock held elsewhere, a read-only dataset) is shown in an error box and the editor shows the
// field's value again. A read-only editor never puts the dataset into edit.
//
// The officer's change acts on what the editors showed: when the row read again shows other
// values in them (another workstation saved the row meanwhile), the edit is given up, the
// editors show what is stored, the officer is told (kChangedElsewhereText) and the change is not
// applied. Otherwise the editor typed into keeps its selection and cursor.
//
//   ui::bindLineEdit(edtLName, &dtmTarvex->tblTarvex, "LNAME");
//   ui::bindCheckBox(chkFederal, &dtmTarvex->tblTarvex, "FEDERAL");
//
// Each binder is a child of its editor and lives as long as it.
#include "platform/db/Money.h"
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace db {
class DataSet;
class Field;
} // namespace db

namespace ui {

inline constexpr const char *kChangedElsewhereText =
    "This record was changed at another workstation and now shows what is stored. Please check it and "
    "make your change again.";

class DateTimeEdit;
class EntryForms;
class LookupCombo;

class FieldBinder : public QObject {
    Q_OBJECT
public:
    FieldBinder(QWidget *editor, db::DataSet *dataSet, const QString &fieldName);
    ~FieldBinder() override;

    db::DataSet *dataSet() const { return m_ds; }
    QString fieldName() const { return m_fieldName; }
    db::Field *field() const; // nullptr while the dataset is closed or lacks the field
    QWidget *editor() const { return m_editor; }

    // Shows the current value again.
    void refresh();
    // Writes an edit that is still pending (typed text that did not convert yet). False after an
    // error box when the value is refused.
    bool commit();

protected:
    // Shows the value; `f` is null while there is no row to show.
    virtual void showValue(const db::Field *f) = 0;
    virtual bool hasPendingEdit() const { return false; }
    virtual bool writePending() { return true; }

    // Puts the dataset into edit when it browses. False when refused (after the error box).
    bool beginEdit();
    // beginEdit, then the value; false (after an error box, with the old value shown) when refused.
    bool writeValue(const QVariant &value);
    // The same for typed text (Field::setAsString).
    bool writeText(const QString &text);
    // For an editor's event filter: true when a key that edits the text must be dropped (the field
    // is read-only, or the edit was refused); otherwise the edit is begun before the key lands.
    bool dropsKey(QObject *watched, QEvent *event);
    bool isShowing() const { return m_showing; }
    // The field may be written through this editor: it is writable and the editor not read-only.
    bool canEdit() const;
    void showError(const std::exception &e);
    // beginEdit, then `store`; false (after an error box, with the old value shown) when refused.
    bool write(const std::function<void(db::Field &)> &store);

    QPointer<QWidget> m_editor;
    QPointer<db::DataSet> m_ds;
    const db::DataSet *m_boundTo; // m_ds as it was bound, which a dataset gone no longer answers
    QString m_fieldName;

private:
    void updateEnabled();
    bool m_showing = false;
    bool m_writing = false;
};

// The one rule for an amount an officer types (bond, fine, cash, fees): read in the site's currency
// format (db::Money::fromCurrencyText), never negative, within the money type's range (the
// numeric(19,4) columns hold more), rounded to four places. An empty box is no amount: null, as
// the money columns default and every sum and check counts it. `refusal` says why text is refused
// and is empty when it is taken.
struct MoneyEntry {
    std::optional<db::Money> value;
    QString refusal;
};
MoneyEntry readMoneyEntry(const QString &text);
// The box's text for an amount: the site's currency format, with every place that is stored.
QString moneyEntryText(const std::optional<db::Money> &value);

// The one rule for a whole number an officer types (days, a count): digits, either not grouped or
// grouped by three with the site's thousand separator throughout, blanks around them allowed; a
// minus sign only where `least` is negative. An empty box is no value (null). Anything else, and a
// number outside least..most, is refused. `what` says what the text is not, with its article ("a
// count"); empty: "a valid whole number".
struct WholeNumberEntry {
    std::optional<qint64> value;
    QString refusal;
};
WholeNumberEntry readWholeNumber(const QString &text, qint64 least, qint64 most, const QString &what = {});

// What an entry rule makes of typed text: the value to write (null: no value), or why the text is
// refused (empty when it is taken).
struct RuledEntry {
    QVariant value;
    QString refusal;
};

// A line edit under an entry rule (an amount, a zip code): text the rule takes is written as it is
// typed; text it refuses is not. Leaving the box, or posting or leaving the row, with refused text
// puts back the value from before the typing, shows it, says why (a warning) and puts the cursor
// back in the box; the post or move is refused too, so a save stops there. The warning for a box
// that was left comes once control returns to the event loop, so that a save clicked meanwhile
// reports it instead, and only once.
class RuledBinder : public FieldBinder {
    Q_OBJECT
protected:
    RuledBinder(QLineEdit *edit, db::DataSet *ds, const QString &field);
    // `edit` is the box typed into that `editor` holds (a combo's line edit), or null when nothing
    // is typed into it.
    RuledBinder(QWidget *editor, QLineEdit *edit, db::DataSet *ds, const QString &field);

    virtual RuledEntry read(const QString &text) const = 0;
    // The field's value in the rule's terms (what is put back), how it is written and shown.
    virtual QVariant valueOf(const db::Field &f) const;
    virtual void store(db::Field &f, const QVariant &value) const;
    virtual QString textOf(const db::Field &f) const;

    void showValue(const db::Field *f) override;
    bool hasPendingEdit() const override { return m_pending; }
    bool writePending() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // What is typed, read under the rule: written when taken, held back when refused.
    void typed(const QString &text);
    // The value shown again is what the box holds: what was typed is over.
    void forgetTyping() { m_pending = m_typing = false; }

private:
    QLineEdit *edit() const;
    void finished();
    void warnLater();
    void putBack();
    // Puts back the value from before the typing and shows it; answers why the text was refused.
    QString refuse();
    QPointer<QLineEdit> m_edit;
    bool m_pending = false; // the box holds refused text
    bool m_typing = false;  // typed into since the value was last shown or settled
    QVariant m_before;
};

// Line edit: typed text is written under the rule of the field's type (as above: what is taken
// is written as it is typed, what is refused is not and is put back with a word): a whole number
// under the whole-number rule, never negative and within what its column holds; a fraction, a date
// or yes/no as the field converts it; text as typed. A text box holds the column's size; a key past
// it is refused with a word (ui::sayRefusedKeys). It holds one line: a line break pasted into it
// becomes a blank (so in every one-line box below). Trailing blanks, which a dataset that trims
// text does not give back, are not written.
class LineEditBinder : public RuledBinder {
    Q_OBJECT
public:
    LineEditBinder(QLineEdit *edit, db::DataSet *ds, const QString &field);

protected:
    RuledEntry read(const QString &text) const override;
    void store(db::Field &f, const QVariant &value) const override;
    void showValue(const db::Field *f) override;
};

// Money box: a line edit on a money field under the money rule above.
class MoneyBinder : public RuledBinder {
    Q_OBJECT
public:
    MoneyBinder(QLineEdit *edit, db::DataSet *ds, const QString &field);

protected:
    RuledEntry read(const QString &text) const override;
    QVariant valueOf(const db::Field &f) const override;
    void store(db::Field &f, const QVariant &value) const override;
    QString textOf(const db::Field &f) const override;
};

// A box of a few forms of digits (ui::EntryForms): the separators are put in as one types, a whole
// form is written in its kept form, anything else is refused as above, a form longer than the
// column too. The box takes more than the column, so that nothing typed is cut off unseen.
class EntryFormsBinder : public RuledBinder {
    Q_OBJECT
public:
    EntryFormsBinder(QLineEdit *edit, db::DataSet *ds, const QString &field, const EntryForms &forms);

protected:
    RuledEntry read(const QString &text) const override;

private:
    std::shared_ptr<const EntryForms> m_forms;
};

// A box of a whole number within bounds the window sets (a count of 1 to 9999), under the
// whole-number rule above; what it refuses is refused as above. `what` names the entry in the
// refusal ("count").
class WholeNumberBinder : public RuledBinder {
    Q_OBJECT
public:
    WholeNumberBinder(QLineEdit *edit, db::DataSet *ds, const QString &field, const QString &what, int least,
                      int most);

protected:
    RuledEntry read(const QString &text) const override;

private:
    QString m_what;
    int m_least, m_most;
};

class MemoBinder : public FieldBinder {
    Q_OBJECT
public:
    MemoBinder(QPlainTextEdit *memo, db::DataSet *ds, const QString &field);

protected:
    void showValue(const db::Field *f) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *memo() const;
};

// Check box: a null value shows the undecided state; a click makes it checked or unchecked. The
// values written are true/false unless set otherwise (for example "Y"/"N" text columns).
class CheckBoxBinder : public FieldBinder {
    Q_OBJECT
public:
    CheckBoxBinder(QCheckBox *box, db::DataSet *ds, const QString &field);
    void setValues(const QVariant &checked, const QVariant &unchecked);

protected:
    void showValue(const db::Field *f) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCheckBox *box() const;
    QVariant m_checked = true;
    QVariant m_unchecked = false;
};

// Combo box: the field holds the chosen item's data when items carry data, else its text. An
// editable combo takes what is typed as a line edit does (LineEditBinder), an item of text chosen
// from its list as if typed.
class ComboBinder : public RuledBinder {
    Q_OBJECT
public:
    ComboBinder(QComboBox *combo, db::DataSet *ds, const QString &field);

protected:
    RuledEntry read(const QString &text) const override;
    void store(db::Field &f, const QVariant &value) const override;
    void showValue(const db::Field *f) override;

private:
    QComboBox *combo() const;
};

// Lookup combo: the field receives the key of the row chosen in the list dataset.
class LookupComboBinder : public FieldBinder {
    Q_OBJECT
public:
    LookupComboBinder(LookupCombo *combo, db::DataSet *ds, const QString &field);

protected:
    void showValue(const db::Field *f) override;

private:
    LookupCombo *combo() const;
};

// Date, time or date-and-time editor. Time-only editors write the time on the base day that the
// data layer uses for time columns.
class DateTimeBinder : public FieldBinder {
    Q_OBJECT
public:
    DateTimeBinder(DateTimeEdit *edit, db::DataSet *ds, const QString &field);

protected:
    void showValue(const db::Field *f) override;

private:
    DateTimeEdit *edit() const;
};

LineEditBinder *bindLineEdit(QLineEdit *edit, db::DataSet *ds, const QString &field);
MoneyBinder *bindMoney(QLineEdit *edit, db::DataSet *ds, const QString &field);
EntryFormsBinder *bindEntryForms(QLineEdit *edit, db::DataSet *ds, const QString &field,
                                 const EntryForms &forms);
WholeNumberBinder *bindWholeNumber(QLineEdit *edit, db::DataSet *ds, const QString &field,
                                   const QString &what, int least, int most);
MemoBinder *bindMemo(QPlainTextEdit *memo, db::DataSet *ds, const QString &field);
CheckBoxBinder *bindCheckBox(QCheckBox *box, db::DataSet *ds, const QString &field);
ComboBinder *bindCombo(QComboBox *combo, db::DataSet *ds, const QString &field);
LookupComboBinder *bindLookupCombo(LookupCombo *combo, db::DataSet *ds, const QString &field);
DateTimeBinder *bindDateTime(DateTimeEdit *edit, db::DataSet *ds, const QString &field);

} // namespace ui
