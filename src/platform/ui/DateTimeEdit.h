#pragma once
// A date, time or date-and-time editor that can also be empty, as the pickers of the prompts and
// the data-aware editors need. Formats are given in the site's tokens ("ddddd" short date, "t"
// short time, "mm/dd/yyyy", "hh:nn" ...) or left to the process-wide short formats.
#include "TypingBox.h"
#include "platform/db/Formats.h"
#include <QDateTimeEdit>

class QDialog;
class QPushButton;

namespace ui {

// A site format ("ddddd t", "mm/dd/yyyy hh:nn") as a Qt display format.
QString qtDisplayFormat(const QString &siteFormat);

class DateTimeEdit : public QDateTimeEdit, public TypingBox {
    Q_OBJECT
public:
    enum class Kind { Date, Time, DateTime };

    explicit DateTimeEdit(Kind kind = Kind::Date, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // Site format tokens; empty: the process's short date and/or short time format.
    void setSiteFormat(const QString &format);
    // How a two-digit year typed is read: Past for a date of birth (61 as 1961, never a year to
    // come), Near otherwise.
    void setTwoDigitYears(db::TwoDigitYears years) { m_years = years; }
    db::TwoDigitYears twoDigitYears() const { return m_years; }

    bool isNull() const;
    void setNull();
    // Invalid: empty. A time-only editor keeps only the time of day.
    void setValue(const QDateTime &value);
    QDateTime value() const; // invalid when empty
    QDate dateValue() const { return value().date(); }
    QTime timeValue() const { return value().time(); }
    // Whether Backspace or Delete with all text selected empties the editor (default true).
    void setAllowNull(bool allow) { m_allowNull = allow; }
    bool allowNull() const { return m_allowNull; }

    // The box shows what the officer types, as typed, and holds what it reads as under the one
    // rule for typed dates (db::readDateTimeEntry, in the box's format) as soon as it reads as a
    // value. The typing is taken as ui::TypingBox says: then the box shows its value in its
    // format; or, when the text reads as no value, it is refused.
    bool isTyping() const override { return m_typing; }
    bool takeTyping(QString *refusal = nullptr) override;

signals:
    // The value changed by the user (typing, stepping, the calendar, emptying).
    void valueEdited();
    // The value the user settled on: a typing taken (not each key of it), a step, the calendar,
    // emptying. What one box's value does to another's waits for this: a half-typed date is
    // another date.
    void valueTaken();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    // The base reads its own text (Enter, a step) by the same rule as the typing.
    QValidator::State validate(QString &text, int &pos) const override;
    QDateTime dateTimeFromText(const QString &text) const override;
    bool focusNextPrevChild(bool next) override;

private:
    void leaveNull();
    QDateTime sentinel() const;
    // The blank text shows for the empty value only: a time box's least value (00:00) is a time.
    void showBlankWhenNull();
    // What the box's format reads `text` as, kept as its kind keeps it; invalid when nothing.
    QDateTime readTyped(const QString &text, QString *refusal) const;
    // Typing: `typed` put in where the officer types it; the first key of a typing decides first
    // what of the value shown it types over.
    void type(const QString &typed);
    void startTyping();
    void showValueText();
    void eraseTyped(bool backwards, bool word);
    // Holds what the typed text reads as, once it reads as a value.
    void holdTyped();
    // The value set as the user's, the typed text kept on show.
    void setTypedValue(const QDateTime &v);
    void moveTypingCursor(QKeyEvent *e);
    bool handleTypingKey(QKeyEvent *e);
    void selectAllTyped() override;
    // Where the time starts in the text shown.
    int timeStart() const;

    Kind m_kind;
    QString m_siteFormat;
    db::TwoDigitYears m_years = db::TwoDigitYears::Near;
    bool m_allowNull = true;
    bool m_programmatic = false;
    bool m_wasNull = true;             // the value before the last change was the empty one
    bool m_leftNullAtMidnight = false; // the last change filled an empty box with a day at 00:00
    bool m_typing = false;             // the text shown is what the officer types
    bool m_typedWrite = false;         // the value being set is what the typing reads as
    QDateTime m_beforeTyping;          // the value before the typing (the least value: empty)
    QString m_untouched;               // per character of the text: '1' where still the shown value's
    QDateTime m_given;                 // the moment last set or filled in (a date-and-time box)
};

// A small date-and-time prompt's body on `dialog`: the captioned date (with its calendar) and
// time fields over Save (the default) and Cancel, which accept and reject the dialog.
struct DateTimePrompt {
    DateTimeEdit *date = nullptr, *time = nullptr;
    QPushButton *save = nullptr, *cancel = nullptr;
};
DateTimePrompt buildDateTimePrompt(QDialog *dialog, const QString &dateCaption, const QString &timeCaption);

} // namespace ui
