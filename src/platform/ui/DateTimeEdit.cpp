#include "DateTimeEdit.h"
#include "platform/db/Formats.h"
#include "platform/os/LocalTime.h"
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>
#include <utility>

namespace ui {

namespace {
// The value that stands for "empty": shown as the special (blank) text.
const QDate kNullDate(1753, 1, 1);
const QDate kTimeDate(2000, 1, 1);

bool isWordChar(QChar c) {
    return c.isLetterOrNumber();
}
} // namespace

QString qtDisplayFormat(const QString &siteFormat) {
    // Expand the composite tokens first.
    QString f = siteFormat;
    const db::DisplayFormats &df = db::displayFormats();
    QString out;
    bool lastWasHour = false;
    for (int i = 0; i < f.size();) {
        const QChar c = f[i];
        auto run = [&](QChar ch) {
            int n = 0;
            while (i + n < f.size() && f[i + n].toLower() == ch)
                ++n;
            return n;
        };
        if (c == '\'' || c == '"') {
            int j = f.indexOf(c, i + 1);
            if (j < 0) j = int(f.size());
            out += QLatin1Char('\'') + f.mid(i + 1, j - i - 1) + QLatin1Char('\'');
            i = j + 1;
            continue;
        }
        const QChar lc = c.toLower();
        if (lc == 'd') {
            int n = run('d');
            if (n >= 5) {
                out += qtDisplayFormat(n == 5 ? df.shortDateFormat : df.longDateFormat);
            } else {
                out += QString(n, 'd');
            }
            i += n;
            lastWasHour = false;
        } else if (lc == 'm') {
            int n = run('m');
            out += lastWasHour && n <= 2 ? QString(n, 'm') : QString(n, 'M');
            i += n;
            lastWasHour = false;
        } else if (lc == 'y') {
            int n = run('y');
            out += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            i += n;
        } else if (lc == 'h') {
            int n = run('h');
            const bool ampm = f.mid(i).contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                              f.mid(i).contains(QLatin1String("ampm"), Qt::CaseInsensitive) ||
                              f.mid(i).contains(QLatin1String("a/p"), Qt::CaseInsensitive);
            out += QString(qMin(n, 2), ampm ? 'h' : 'H');
            i += n;
            lastWasHour = true;
        } else if (lc == 'n') {
            int n = run('n');
            out += QString(qMin(n, 2), 'm');
            i += n;
            lastWasHour = false;
        } else if (lc == 's') {
            int n = run('s');
            out += QString(qMin(n, 2), 's');
            i += n;
        } else if (lc == 'z') {
            int n = run('z');
            out += n >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
            i += n;
        } else if (lc == 't' && !(i + 1 < f.size() && f[i + 1].isLetter() && f[i + 1].toLower() != 't')) {
            int n = run('t');
            out += qtDisplayFormat(n >= 2 ? df.longTimeFormat : df.shortTimeFormat);
            i += n;
        } else if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("AP");
            i += 5;
        } else if (f.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("AP");
            i += 4;
        } else if (f.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("ap");
            i += 3;
        } else if (c == '/') {
            out += df.dateSeparator;
            ++i;
        } else if (c == ':') {
            out += df.timeSeparator;
            ++i;
        } else if (c.isLetter()) {
            out += QLatin1Char('\'') + c + QLatin1Char('\'');
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

DateTimeEdit::DateTimeEdit(Kind kind, QWidget *parent)
    : QDateTimeEdit(parent), TypingBox(this), m_kind(kind) {
    setMinimumDateTime(sentinel());
    setSpecialValueText(QStringLiteral(" "));
    setCalendarPopup(kind != Kind::Time);
    setSiteFormat(QString());
    setNull();
    lineEdit()->installEventFilter(this);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &v) {
        // Set by code or a step, not by the typing: what was typed gives way to it.
        if (m_typing && !m_typedWrite) m_typing = false;
        const bool wasNull = m_wasNull;
        m_wasNull = v == sentinel();
        showBlankWhenNull();
        m_leftNullAtMidnight = !m_programmatic && wasNull && !m_wasNull && v.time() == QTime(0, 0);
        if (m_programmatic) return;
        emit valueEdited();
        if (!m_typing) emit valueTaken();
    });
    if (kind == Kind::DateTime) {
        // A day picked in the calendar for an empty box comes at the time of day now, not at
        // midnight (the calendar has set the day when this runs).
        connect(calendarWidget(), &QCalendarWidget::selectionChanged, this, [this] {
            if (!m_leftNullAtMidnight) return;
            m_leftNullAtMidnight = false;
            const QTime now = QTime::currentTime();
            setTime(QTime(now.hour(), now.minute()));
        });
    }
}

QDateTime DateTimeEdit::sentinel() const {
    return QDateTime(kNullDate, QTime(0, 0));
}

void DateTimeEdit::setSiteFormat(const QString &format) {
    QString f = format;
    if (f.isEmpty()) {
        switch (m_kind) {
        case Kind::Date:
            f = QStringLiteral("ddddd");
            break;
        case Kind::Time:
            f = QStringLiteral("t");
            break;
        case Kind::DateTime:
            f = QStringLiteral("ddddd t");
            break;
        }
    }
    m_siteFormat = f;
    setDisplayFormat(qtDisplayFormat(f));
}

bool DateTimeEdit::isNull() const {
    return dateTime() == sentinel();
}

void DateTimeEdit::showBlankWhenNull() {
    // The special text shows at the least value, and a time box's least value follows the day it
    // is kept on: only the empty value may show blank.
    const QString blank = isNull() ? QStringLiteral(" ") : QString();
    if (specialValueText() != blank) setSpecialValueText(blank);
}

void DateTimeEdit::setNull() {
    // Emptied by code: what was being typed gives way.
    const bool typing = std::exchange(m_typing, false);
    m_given = QDateTime();
    m_programmatic = true;
    setDateTime(sentinel());
    m_programmatic = false;
    m_wasNull = true;
    showBlankWhenNull();
    if (typing) showValueText();
}

void DateTimeEdit::setValue(const QDateTime &value) {
    QDateTime v;
    switch (m_kind) {
    case Kind::Time:
        if (value.time().isValid()) v = QDateTime(kTimeDate, value.time());
        break;
    case Kind::Date:
        if (value.date().isValid()) v = QDateTime(value.date(), QTime(0, 0));
        break;
    case Kind::DateTime:
        v = value;
        break;
    }
    if (!v.isValid() || v <= sentinel()) {
        setNull();
        return;
    }
    // The value the typing reads as, given back (a window showing its choices again): the officer
    // goes on typing. Another value: the typing gives way to it.
    if (m_typing && v == dateTime()) return;
    const bool typing = std::exchange(m_typing, false);
    m_given = v;
    m_programmatic = true;
    setDateTime(v);
    m_programmatic = false;
    showBlankWhenNull();
    if (typing) showValueText();
}

QDateTime DateTimeEdit::value() const {
    if (isNull()) return {};
    QDateTime v = dateTime();
    if (m_kind == Kind::Date) v.setTime(QTime(0, 0));
    if (m_kind == Kind::DateTime) {
        // A date and time of the hour the clock repeats in autumn name two moments: the one given
        // stays while the box shows it, another is read as typed.
        if (m_given.isValid() && m_given.date() == v.date() && m_given.time() == v.time()) return m_given;
        const QDateTime typed = os::localMoment(v.date(), v.time());
        if (typed.isValid()) return typed;
    }
    return v;
}

void DateTimeEdit::leaveNull() {
    if (!isNull()) return;
    const QDateTime now = QDateTime::currentDateTime();
    QDateTime start = m_kind == Kind::Time
                          ? QDateTime(kTimeDate, QTime(now.time().hour(), now.time().minute()))
                      : m_kind == Kind::Date ? QDateTime(now.date(), QTime(0, 0))
                                             : os::startOfMinute(now);
    if (m_kind == Kind::DateTime) m_given = start; // this minute, in the pass of the hour it is
    setDateTime(start);
    setSelectedSection(sectionAt(0));
}

QDateTime DateTimeEdit::readTyped(const QString &text, QString *refusal) const {
    const db::DateTimeEntry e = db::readDateTimeEntry(text, m_siteFormat, m_years);
    if (refusal) *refusal = e.refusal;
    if (!e.value.isValid()) return {};
    switch (m_kind) {
    case Kind::Time:
        return QDateTime(kTimeDate, e.value.time());
    case Kind::Date:
        return QDateTime(e.value.date(), QTime(0, 0));
    case Kind::DateTime:
        break;
    }
    return e.value;
}

QValidator::State DateTimeEdit::validate(QString &text, int &pos) const {
    if (readTyped(text, nullptr).isValid()) return QValidator::Acceptable;
    // What is being typed stays as typed: the base would rewrite it into its sections.
    if (m_typing) return QValidator::Intermediate;
    return QDateTimeEdit::validate(text, pos);
}

QDateTime DateTimeEdit::dateTimeFromText(const QString &text) const {
    const QDateTime v = readTyped(text, nullptr);
    return v.isValid() ? v : QDateTimeEdit::dateTimeFromText(text);
}

int DateTimeEdit::timeStart() const {
    const QString f = displayFormat();
    bool quoted = false;
    for (int i = 0; i < f.size(); ++i) {
        if (f[i] == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && (f[i] == QLatin1Char('h') || f[i] == QLatin1Char('H')))
            return int(locale().toString(dateTime(), f.left(i)).size());
    }
    return 0;
}

void DateTimeEdit::showValueText() {
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(isNull() ? specialValueText() : textFromDateTime(dateTime()));
}

void DateTimeEdit::setTypedValue(const QDateTime &v) {
    const QString text = lineEdit()->text();
    const int cursor = lineEdit()->cursorPosition();
    m_typedWrite = true;
    setDateTime(v);
    m_typedWrite = false;
    // The base shows the value in its format; the officer goes on with what is typed, unless
    // what the value was written to refused it and showed another.
    if (m_typing) showTyped(text, cursor);
}

void DateTimeEdit::holdTyped() {
    const QString text = lineEdit()->text();
    if (text.trimmed().isEmpty()) return;
    QDateTime v = readTyped(text, nullptr);
    if (!v.isValid() && m_untouched.size() == text.size()) {
        // What the officer typed reads as a value of its own where the text with the rest of the
        // value shown does not (a whole value typed after a click inside it): that value, shown
        // alone.
        QString alone;
        for (int i = 0; i < text.size(); ++i)
            if (m_untouched[i] != QLatin1Char('1')) alone += text[i];
        if (alone != text && (v = readTyped(alone, nullptr)).isValid()) {
            m_untouched = QString(alone.size(), QLatin1Char('0'));
            showTyped(alone, int(alone.size()));
        }
    }
    if (v.isValid() && v > sentinel() && v != dateTime()) setTypedValue(v);
}

void DateTimeEdit::startTyping() {
    QLineEdit *line = lineEdit();
    const QString shown = isNull() ? QString() : line->text();
    const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    const int end = line->hasSelectedText() ? start + int(line->selectedText().size()) : start;
    m_typing = true;
    m_beforeTyping = dateTime();
    if (shown.isEmpty() || end - start == shown.size() || (start == end && start == 0)) {
        // A new value: over all of it (Ctrl+A, reached by the keyboard), or typed at its start
        // (Home, a click at its left edge).
        m_untouched.clear();
        showTyped(QString(), 0);
    } else if (start == end && end == shown.size() && m_kind != Kind::Date) {
        // After the whole value: a new time.
        const int t = timeStart();
        m_untouched = QString(t, QLatin1Char('1'));
        showTyped(shown.left(t), t);
    } else {
        m_untouched = QString(shown.size(), QLatin1Char('1'));
        showTyped(shown, end, start);
    }
}

void DateTimeEdit::type(const QString &typed) {
    if (typed.isEmpty()) return;
    if (!m_typing) startTyping();
    QLineEdit *line = lineEdit();
    QString text = line->text();
    if (m_untouched.size() != text.size()) m_untouched = QString(text.size(), QLatin1Char('0'));
    int cursor = line->cursorPosition();
    if (line->hasSelectedText()) {
        cursor = line->selectionStart();
        const int n = int(line->selectedText().size());
        text.remove(cursor, n);
        m_untouched.remove(cursor, n);
    } else if (cursor < text.size() && m_untouched[cursor] == QLatin1Char('1')) {
        if (typed.size() == 1 && !isWordChar(typed[0]) && !isWordChar(text[cursor])) {
            // A separator typed where the value shown has one: over it.
            m_untouched[cursor] = QLatin1Char('0');
            showTyped(text, cursor + 1);
            return;
        }
        if (isWordChar(typed[0]) && isWordChar(text[cursor]) &&
            (cursor == 0 || !isWordChar(text[cursor - 1]))) {
            // At the start of a section of the value shown: typed over it.
            int end = cursor;
            while (end < text.size() && m_untouched[end] == QLatin1Char('1') && isWordChar(text[end]))
                ++end;
            text.remove(cursor, end - cursor);
            m_untouched.remove(cursor, end - cursor);
        }
    }
    text.insert(cursor, typed);
    m_untouched.insert(cursor, QString(typed.size(), QLatin1Char('0')));
    showTyped(text, cursor + int(typed.size()));
    holdTyped();
}

void DateTimeEdit::eraseTyped(bool backwards, bool word) {
    QLineEdit *line = lineEdit();
    if (!m_typing) {
        m_typing = true;
        m_beforeTyping = dateTime();
        m_untouched = QString(line->text().size(), QLatin1Char('1'));
    }
    QString text = line->text();
    if (m_untouched.size() != text.size()) m_untouched = QString(text.size(), QLatin1Char('0'));
    int from = line->cursorPosition(), to = from;
    if (line->hasSelectedText()) {
        from = line->selectionStart();
        to = from + int(line->selectedText().size());
    } else if (backwards) {
        if (word) {
            while (from > 0 && !isWordChar(text[from - 1]))
                --from;
            while (from > 0 && isWordChar(text[from - 1]))
                --from;
        } else if (from > 0) {
            --from;
        }
    } else {
        if (word) {
            while (to < text.size() && isWordChar(text[to]))
                ++to;
            while (to < text.size() && !isWordChar(text[to]))
                ++to;
        } else if (to < text.size()) {
            ++to;
        }
    }
    text.remove(from, to - from);
    m_untouched.remove(from, to - from);
    if (text.trimmed().isEmpty() && m_allowNull) {
        // All of it erased: the box is empty.
        m_typing = false;
        if (!isNull()) setDateTime(sentinel());
        showValueText();
        return;
    }
    showTyped(text, from);
    holdTyped();
}

bool DateTimeEdit::takeTyping(QString *refusal) {
    if (!m_typing) return true;
    const QString text = lineEdit()->text();
    m_typing = false;
    QString why;
    const QDateTime v = readTyped(text, &why);
    if (v.isValid() && v > sentinel()) {
        if (v != dateTime()) {
            setDateTime(v);
        } else if (v != m_beforeTyping) {
            emit valueTaken(); // held as typed: settled only now
        }
        showValueText();
        return true;
    }
    if (text.trimmed().isEmpty()) {
        if (m_allowNull) {
            if (!isNull()) setDateTime(sentinel());
            showValueText();
            return true;
        }
        why = m_kind == Kind::Date   ? QStringLiteral("A date must be entered.")
              : m_kind == Kind::Time ? QStringLiteral("A time must be entered.")
                                     : QStringLiteral("A date and time must be entered.");
    }
    // Refused: the value from before the typing, held and shown again.
    if (m_beforeTyping.isValid() && m_beforeTyping != dateTime()) setDateTime(m_beforeTyping);
    showValueText();
    {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->selectAll();
    }
    if (refusal) *refusal = why;
    return false;
}

void DateTimeEdit::selectAllTyped() {
    // Quietly: the base would take the cursor's move for the choice of a section.
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->selectAll();
}

void DateTimeEdit::moveTypingCursor(QKeyEvent *e) {
    QLineEdit *line = lineEdit();
    const QSignalBlocker quiet(line);
    const bool mark = e->modifiers() & Qt::ShiftModifier;
    const bool word = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Left:
        word ? line->cursorWordBackward(mark) : line->cursorBackward(mark);
        break;
    case Qt::Key_Right:
        word ? line->cursorWordForward(mark) : line->cursorForward(mark);
        break;
    case Qt::Key_Home:
        line->home(mark);
        // Back at the start: what is typed now goes over the text as over a value shown, a
        // section at a time, as after Home in a box not yet typed into.
        if (!mark) m_untouched = QString(line->text().size(), QLatin1Char('1'));
        break;
    case Qt::Key_End:
        line->end(mark);
        break;
    default:
        break;
    }
}

bool DateTimeEdit::handleTypingKey(QKeyEvent *e) {
    if (e->matches(QKeySequence::SelectAll)) {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->selectAll();
    } else if (e->matches(QKeySequence::Copy)) {
        lineEdit()->copy();
    } else if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) {
        // Nothing of the typing is undone by halves.
    } else if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Home ||
               e->key() == Qt::Key_End) {
        moveTypingCursor(e);
    } else {
        return false;
    }
    e->accept();
    return true;
}

void DateTimeEdit::keyPressEvent(QKeyEvent *e) {
    // A read-only box is neither emptied nor filled from now: the base moves the cursor only.
    if (isReadOnly()) {
        QDateTimeEdit::keyPressEvent(e);
        return;
    }
    const int k = e->key();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool modified = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (k == Qt::Key_Enter || k == Qt::Key_Return || k == Qt::Key_Up || k == Qt::Key_Down ||
        k == Qt::Key_PageUp || k == Qt::Key_PageDown) {
        if (refusedBefore(e)) return;
        if (k != Qt::Key_Enter && k != Qt::Key_Return && isNull()) {
            // A step from an empty box starts from now.
            leaveNull();
            e->accept();
            return;
        }
        QDateTimeEdit::keyPressEvent(e);
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        QString pasted = QGuiApplication::clipboard()->text();
        while (pasted.endsWith(QLatin1Char('\n')) || pasted.endsWith(QLatin1Char('\r')))
            pasted.chop(1);
        type(pasted);
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::Cut)) {
        if (lineEdit()->hasSelectedText()) {
            lineEdit()->copy();
            eraseTyped(true, false);
        }
        e->accept();
        return;
    }
    if (k == Qt::Key_Backspace || k == Qt::Key_Delete) {
        if (!m_typing && (isNull() || lineEdit()->selectedText() == lineEdit()->text())) {
            if (m_allowNull && !isNull()) setDateTime(sentinel());
            e->accept();
            return;
        }
        eraseTyped(k == Qt::Key_Backspace, ctrl);
        e->accept();
        return;
    }
    if (m_typing && handleTypingKey(e)) return;
    const QString text = e->text();
    if (!modified && !text.isEmpty() && text[0].isPrint()) {
        type(text);
        e->accept();
        return;
    }
    QDateTimeEdit::keyPressEvent(e);
}

bool DateTimeEdit::event(QEvent *e) {
    if (const auto done = typingEvent(e, [this](QEvent *x) { return QDateTimeEdit::event(x); })) return *done;
    return QDateTimeEdit::event(e);
}

bool DateTimeEdit::eventFilter(QObject *watched, QEvent *e) {
    if (watched == lineEdit() && m_typing) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            // Within the typed text the mouse places the cursor as in any box, unseen by the
            // base's sections, which would read the text as its format.
            const QSignalBlocker quiet(lineEdit());
            static_cast<QObject *>(lineEdit())->event(e);
            return true;
        }
        default:
            break;
        }
    }
    return QDateTimeEdit::eventFilter(watched, e);
}

void DateTimeEdit::focusInEvent(QFocusEvent *e) {
    QDateTimeEdit::focusInEvent(e);
    // Reached by the keyboard (or opened on it): all of it selected, so that what is typed is a
    // new value, not a section of the old one.
    const Qt::FocusReason r = e->reason();
    if (r != Qt::MouseFocusReason && r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason &&
        !isNull()) {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->selectAll();
    }
}

void DateTimeEdit::focusOutEvent(QFocusEvent *e) {
    typingLeft(e, [this](QFocusEvent *x) { QDateTimeEdit::focusOutEvent(x); });
}

void DateTimeEdit::mousePressEvent(QMouseEvent *e) {
    if (isReadOnly()) {
        QDateTimeEdit::mousePressEvent(e);
        return;
    }
    // A step arrow or the calendar's button: on the value typed, or not at all.
    if (refusedBefore(e)) return;
    if (isNull() && !calendarPopup() && e->button() == Qt::LeftButton) {
        // A step arrow of an empty box starts from now, as the arrow keys do, never from the
        // least value that stands for empty.
        QStyleOptionSpinBox opt;
        initStyleOption(&opt);
        const QStyle::SubControl hit =
            style()->hitTestComplexControl(QStyle::CC_SpinBox, &opt, e->pos(), this);
        if (hit == QStyle::SC_SpinBoxUp || hit == QStyle::SC_SpinBoxDown) {
            leaveNull();
            e->accept();
            return;
        }
    }
    QDateTimeEdit::mousePressEvent(e);
    if (isNull() && calendarPopup() && calendarWidget()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
        // Today marked, without choosing it for the box.
        const QSignalBlocker quiet(calendarWidget());
        calendarWidget()->setSelectedDate(today);
    }
}

void DateTimeEdit::wheelEvent(QWheelEvent *e) {
    if (!isReadOnly() && refusedBefore(e)) return;
    if (isNull() && !isReadOnly()) leaveNull();
    QDateTimeEdit::wheelEvent(e);
}

bool DateTimeEdit::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab go on to the next or previous box at once, as from any other box: never
    // through the sections of the value shown first (the typing is taken before, in event()).
    return QAbstractSpinBox::focusNextPrevChild(next);
}

DateTimePrompt buildDateTimePrompt(QDialog *dialog, const QString &dateCaption, const QString &timeCaption) {
    DateTimePrompt p;
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(dateCaption, dialog));
    p.date = new DateTimeEdit(DateTimeEdit::Kind::Date, dialog);
    p.date->setObjectName(QStringLiteral("dtpVisitDate"));
    p.date->setCalendarPopup(true);
    layout->addWidget(p.date);
    layout->addWidget(new QLabel(timeCaption, dialog));
    p.time = new DateTimeEdit(DateTimeEdit::Kind::Time, dialog);
    p.time->setObjectName(QStringLiteral("dtpVisitTime"));
    layout->addWidget(p.time);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    p.save = new QPushButton(QStringLiteral("&Save"), dialog);
    p.save->setObjectName(QStringLiteral("btnSave"));
    p.save->setDefault(true);
    p.cancel = new QPushButton(QStringLiteral("&Cancel"), dialog);
    p.cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(p.save);
    buttons->addWidget(p.cancel);
    layout->addLayout(buttons);
    QObject::connect(p.save, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(p.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return p;
}

} // namespace ui
