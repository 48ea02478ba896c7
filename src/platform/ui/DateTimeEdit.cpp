#include "DateTimeEdit.h"
#include "platform/db/Formats.h"
#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>

namespace ui {

namespace {
// The value that stands for "empty": shown as the special (blank) text.
const QDate kNullDate(1753, 1, 1);
const QDate kTimeDate(2000, 1, 1);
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

DateTimeEdit::DateTimeEdit(Kind kind, QWidget *parent) : QDateTimeEdit(parent), m_kind(kind) {
    setMinimumDateTime(sentinel());
    setSpecialValueText(QStringLiteral(" "));
    setCalendarPopup(kind != Kind::Time);
    setSiteFormat(QString());
    setNull();
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &v) {
        const bool wasNull = m_wasNull;
        m_wasNull = v == sentinel();
        showBlankWhenNull();
        m_leftNullAtMidnight = !m_programmatic && wasNull && !m_wasNull && v.time() == QTime(0, 0);
        if (!m_programmatic) emit valueEdited();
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
    m_programmatic = true;
    setDateTime(sentinel());
    m_programmatic = false;
    m_wasNull = true;
    showBlankWhenNull();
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
    m_programmatic = true;
    setDateTime(v);
    m_programmatic = false;
    showBlankWhenNull();
}

QDateTime DateTimeEdit::value() const {
    if (isNull()) return {};
    QDateTime v = dateTime();
    if (m_kind == Kind::Date) v.setTime(QTime(0, 0));
    return v;
}

void DateTimeEdit::leaveNull() {
    if (!isNull()) return;
    const QDateTime now = QDateTime::currentDateTime();
    QDateTime start =
        m_kind == Kind::Time   ? QDateTime(kTimeDate, QTime(now.time().hour(), now.time().minute()))
        : m_kind == Kind::Date ? QDateTime(now.date(), QTime(0, 0))
                               : QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()));
    setDateTime(start);
    setSelectedSection(sectionAt(0));
}

void DateTimeEdit::keyPressEvent(QKeyEvent *e) {
    // A read-only box is neither emptied nor filled from now: the base moves the cursor only.
    if (isReadOnly()) {
        QDateTimeEdit::keyPressEvent(e);
        return;
    }
    const int k = e->key();
    if ((k == Qt::Key_Backspace || k == Qt::Key_Delete) && m_allowNull) {
        if (isNull() || lineEdit()->selectedText() == lineEdit()->text()) {
            if (!isNull()) {
                setDateTime(sentinel());
            }
            e->accept();
            return;
        }
    }
    if (isNull() && (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown ||
                     (!e->text().isEmpty() && e->text()[0].isLetterOrNumber()))) {
        leaveNull();
        if (e->text().isEmpty() || !e->text()[0].isLetterOrNumber()) {
            e->accept();
            return;
        }
    } else if (m_kind != Kind::Date && !e->text().isEmpty() && e->text()[0].isDigit() &&
               (displayedSections() & HourSection) && !lineEdit()->hasSelectedText() &&
               lineEdit()->cursorPosition() == lineEdit()->text().size() &&
               sectionText(currentSection()).size() >= 2) {
        // A digit after the whole time, whose last section is full: the officer types a new time,
        // which starts at the hour instead of being refused.
        setSelectedSection(HourSection);
    } else if (!isNull()) {
        overwriteSectionFor(e);
    }
    QDateTimeEdit::keyPressEvent(e);
}

void DateTimeEdit::overwriteSectionFor(QKeyEvent *e) {
    if (e->text().isEmpty() || !e->text()[0].isDigit() ||
        (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return;
    QLineEdit *line = lineEdit();
    const QString text = line->text();
    if (line->hasSelectedText()) {
        // All of it selected (Ctrl+A): a new value typed from its first section.
        if (line->selectedText() == text) setSelectedSection(sectionAt(0));
        return;
    }
    // At the start of a section (Home, a click before it): the digits replace it; a full section
    // would refuse one inserted.
    const int pos = line->cursorPosition();
    if (pos < text.size() && text[pos].isDigit() && (pos == 0 || !text[pos - 1].isDigit()))
        setSelectedSection(currentSection());
}

void DateTimeEdit::mousePressEvent(QMouseEvent *e) {
    if (isReadOnly()) {
        QDateTimeEdit::mousePressEvent(e);
        return;
    }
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
    if (isNull() && !isReadOnly()) leaveNull();
    QDateTimeEdit::wheelEvent(e);
}

bool DateTimeEdit::focusNextPrevChild(bool next) {
    // Tab steps through the sections of a shown value; an empty box shows none, and stepping would
    // keep the focus in it for ever: Tab goes on to the next box.
    if (isNull()) return QAbstractSpinBox::focusNextPrevChild(next);
    return QDateTimeEdit::focusNextPrevChild(next);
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
