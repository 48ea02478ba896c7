#pragma once
// A date, time or date-and-time editor that can also be empty, as the pickers of the prompts and
// the data-aware editors need. Formats are given in the site's tokens ("ddddd" short date, "t"
// short time, "mm/dd/yyyy", "hh:nn" ...) or left to the process-wide short formats.
#include <QDateTimeEdit>

class QDialog;
class QPushButton;

namespace ui {

// A site format ("ddddd t", "mm/dd/yyyy hh:nn") as a Qt display format.
QString qtDisplayFormat(const QString &siteFormat);

class DateTimeEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    enum class Kind { Date, Time, DateTime };

    explicit DateTimeEdit(Kind kind = Kind::Date, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // Site format tokens; empty: the process's short date and/or short time format.
    void setSiteFormat(const QString &format);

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

signals:
    // The value changed by the user (typing, stepping, the calendar, emptying).
    void valueEdited();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    bool focusNextPrevChild(bool next) override;

private:
    void leaveNull();
    QDateTime sentinel() const;
    // The blank text shows for the empty value only: a time box's least value (00:00) is a time.
    void showBlankWhenNull();
    // A digit typed over a shown value overwrites the section it starts, not refused.
    void overwriteSectionFor(QKeyEvent *e);

    Kind m_kind;
    bool m_allowNull = true;
    bool m_programmatic = false;
    bool m_wasNull = true;             // the value before the last change was the empty one
    bool m_leftNullAtMidnight = false; // the last change filled an empty box with a day at 00:00
};

// A small date-and-time prompt's body on `dialog`: the captioned date (with its calendar) and
// time fields over Save (the default) and Cancel, which accept and reject the dialog.
struct DateTimePrompt {
    DateTimeEdit *date = nullptr, *time = nullptr;
    QPushButton *save = nullptr, *cancel = nullptr;
};
DateTimePrompt buildDateTimePrompt(QDialog *dialog, const QString &dateCaption, const QString &timeCaption);

} // namespace ui
