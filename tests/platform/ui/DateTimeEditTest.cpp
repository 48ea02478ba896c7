#include "platform/ui/DateTimeEdit.h"
#include "LocalZone.h"
#include "QtPrint.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Formats.h"
#include "platform/ui/Cursor.h"
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace ui;

TEST(DateTimeEdit, SiteFormatsBecomeQtDisplayFormats) {
    const db::DisplayFormats keep = db::displayFormats();
    db::displayFormats().shortDateFormat = "mm/dd/yyyy";
    db::displayFormats().shortTimeFormat = "hh:nn";
    struct Case {
        QString site, qt;
    };
    const QList<Case> cases = {
        {"mm/dd/yyyy", "MM/dd/yyyy"},
        {"m/d/yy", "M/d/yy"},
        {"ddddd", "MM/dd/yyyy"},
        {"t", "HH:mm"},
        {"ddddd t", "MM/dd/yyyy HH:mm"},
        {"hh:nn:ss", "HH:mm:ss"},
        {"h:nn am/pm", "h:mm AP"},
        {"hh:mm", "HH:mm"}, // m after an hour is the minute
        {"dddd, mmmm d, yyyy", "dddd, MMMM d, yyyy"},
        {"yyyy-mm-dd 'at' hh:nn", "yyyy-MM-dd 'at' HH:mm"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qtDisplayFormat(c.site), c.qt) << c.site.toStdString();
    db::displayFormats() = keep;
}

TEST(DateTimeEdit, CanBeEmptyAndKeepsOnlyItsKindOfValue) {
    DateTimeEdit date(DateTimeEdit::Kind::Date);
    EXPECT_TRUE(date.isNull());
    EXPECT_FALSE(date.value().isValid());
    date.setValue(QDateTime(QDate(2023, 7, 4), QTime(13, 45)));
    EXPECT_FALSE(date.isNull());
    EXPECT_EQ(date.value(), QDateTime(QDate(2023, 7, 4), QTime(0, 0)));
    date.setValue(QDateTime());
    EXPECT_TRUE(date.isNull());
    EXPECT_EQ(date.text().trimmed(), "");

    DateTimeEdit time(DateTimeEdit::Kind::Time);
    time.setValue(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_FALSE(time.isNull()) << "midnight is a time, not an empty box";
    EXPECT_EQ(time.timeValue(), QTime(0, 0));
    time.setValue(QDateTime(QDate(2020, 1, 1), QTime(23, 59)));
    EXPECT_EQ(time.timeValue(), QTime(23, 59));
}

TEST(DateTimeEdit, UserEditsAreSignalledAndBackspaceOnAllTextEmptiesIt) {
    DateTimeEdit e(DateTimeEdit::Kind::Date);
    QSignalSpy edited(&e, &DateTimeEdit::valueEdited);
    e.setValue(QDateTime(QDate(2023, 7, 4), QTime(0, 0)));
    EXPECT_EQ(edited.count(), 0) << "a value set by code is no user edit";
    e.selectAll();
    QKeyEvent bs(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(&e, &bs);
    EXPECT_TRUE(e.isNull());
    EXPECT_EQ(edited.count(), 1);
    // Typing into an empty box starts from today.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(&e, &up);
    EXPECT_FALSE(e.isNull());
    EXPECT_EQ(e.dateValue(), QDate::currentDate());
}

// A date-and-time box as an officer fills it: a time typed after the shown one (the cursor at its
// end) replaces it, and a day picked for an empty box comes at the time of day now.
TEST(DateTimeEdit, ATimeTypedAtTheEndAndADayPickedForAnEmptyBox) {
    DateTimeEdit e(DateTimeEdit::Kind::DateTime);
    e.setValue(QDateTime(QDate(2026, 12, 17), QTime(7, 35)));
    e.show();
    QLineEdit *line = e.findChild<QLineEdit *>();
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() - 3, line->height() / 2));
    ASSERT_EQ(line->cursorPosition(), line->text().size());
    QTest::keyClicks(&e, "05:30");
    EXPECT_EQ(e.value(), QDateTime(QDate(2026, 12, 17), QTime(5, 30)));
    // Still typing the minutes: the digit goes on where the cursor is.
    e.setValue(QDateTime(QDate(2026, 12, 17), QTime(7, 35)));
    e.setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(&e, "9:4");
    QTest::keyClicks(&e, "5");
    EXPECT_EQ(e.value(), QDateTime(QDate(2026, 12, 17), QTime(9, 45)));

    e.setNull();
    const QTime before = QTime::currentTime();
    e.calendarWidget()->setSelectedDate(QDate(2026, 12, 15)); // as a click in the calendar
    const QTime after = QTime::currentTime();
    EXPECT_EQ(e.dateValue(), QDate(2026, 12, 15));
    EXPECT_GE(e.timeValue(), QTime(before.hour(), before.minute()));
    EXPECT_LE(e.timeValue(), after);
}

// A time box's least value is a time: 00:00 shows as such, while the empty value (and only it)
// shows blank, in a time box as in a date box, whether code, typing or the step arrows set it.
TEST(DateTimeEdit, OnlyTheEmptyValueShowsBlank) {
    DateTimeEdit time(DateTimeEdit::Kind::Time);
    time.setSiteFormat("hh:nn");
    time.show();
    EXPECT_TRUE(time.isNull());
    EXPECT_EQ(time.text().trimmed(), "");
    time.setValue(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_FALSE(time.isNull());
    EXPECT_EQ(time.text(), "00:00");
    time.setNull();
    EXPECT_EQ(time.text().trimmed(), "");
    time.setValue(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(time.text(), "00:00") << "midnight set again after the box was emptied";

    // Typed: 01:00 becomes 00:00 and shows it; emptied, it is blank again.
    time.setValue(QDateTime(QDate(1899, 12, 30), QTime(1, 0)));
    time.setFocus();
    time.setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(&time, "00");
    EXPECT_EQ(time.timeValue(), QTime(0, 0));
    EXPECT_FALSE(time.isNull());
    EXPECT_EQ(time.text(), "00:00");
    time.selectAll();
    QTest::keyClick(&time, Qt::Key_Backspace);
    EXPECT_TRUE(time.isNull());
    EXPECT_EQ(time.text().trimmed(), "");

    // The step arrows of the empty box start from now, as the arrow keys do: stepping back never
    // lands on the empty value.
    QStyleOptionSpinBox opt;
    opt.initFrom(&time);
    opt.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    opt.buttonSymbols = time.buttonSymbols();
    opt.frame = true;
    const QRect up = time.style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, &time);
    const QRect down = time.style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxDown, &time);
    ASSERT_TRUE(up.isValid() && down.isValid());
    const QTime before = QTime::currentTime();
    QTest::mouseClick(&time, Qt::LeftButton, {}, up.center());
    EXPECT_FALSE(time.isNull());
    EXPECT_GE(time.timeValue(), QTime(before.hour(), before.minute()));
    for (int i = 0; i < 30; ++i)
        QTest::mouseClick(&time, Qt::LeftButton, {}, down.center());
    EXPECT_FALSE(time.isNull());
    EXPECT_FALSE(time.text().trimmed().isEmpty());

    // A date box keeps its least value as the empty one.
    DateTimeEdit date(DateTimeEdit::Kind::Date);
    date.setSiteFormat("mm/dd/yyyy");
    date.setValue(QDateTime(QDate(2023, 7, 4), QTime(0, 0)));
    EXPECT_EQ(date.text(), "07/04/2023");
    date.setDateTime(date.minimumDateTime());
    EXPECT_TRUE(date.isNull());
    EXPECT_EQ(date.text().trimmed(), "");
}

// A value typed over the one a box shows replaces it, however the officer got to its start: all of
// it selected (Ctrl+A), Home, or a click at the start of a section.
TEST(DateTimeEdit, AValueTypedOverTheShownOneReplacesIt) {
    struct Way {
        const char *name;
        std::function<void(DateTimeEdit &, QLineEdit *)> reach;
    };
    const QList<Way> ways = {
        {"Ctrl+A", [](DateTimeEdit &e, QLineEdit *) { QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier); }},
        {"Home", [](DateTimeEdit &e, QLineEdit *) { QTest::keyClick(&e, Qt::Key_Home); }},
        {"click at the left edge",
         [](DateTimeEdit &, QLineEdit *line) {
             QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(2, line->height() / 2));
         }},
    };
    struct Box {
        DateTimeEdit::Kind kind;
        const char *format;
        QDateTime shown;
        const char *typed;
        QDateTime wanted;
    };
    const QList<Box> boxes = {
        {DateTimeEdit::Kind::Date, "mm/dd/yyyy", QDateTime(QDate(2023, 7, 4), QTime(0, 0)), "03141988",
         QDateTime(QDate(1988, 3, 14), QTime(0, 0))},
        {DateTimeEdit::Kind::DateTime, "mm/dd/yyyy hh:nn", QDateTime(QDate(2023, 7, 4), QTime(13, 45)),
         "031419880530", QDateTime(QDate(1988, 3, 14), QTime(5, 30))},
    };
    for (const Box &b : boxes)
        for (const Way &w : ways) {
            DateTimeEdit e(b.kind);
            e.setSiteFormat(b.format);
            e.setValue(b.shown);
            e.show();
            e.setFocus();
            QLineEdit *line = e.findChild<QLineEdit *>();
            line->setCursorPosition(line->text().size());
            w.reach(e, line);
            QTest::keyClicks(&e, b.typed);
            EXPECT_EQ(e.value().toString(Qt::ISODate), b.wanted.toString(Qt::ISODate))
                << w.name << " in " << b.format << ": " << line->text().toStdString();
        }

    // A time, after Home.
    DateTimeEdit time(DateTimeEdit::Kind::Time);
    time.setSiteFormat("hh:nn");
    time.setValue(QDateTime(QDate(1899, 12, 30), QTime(13, 45)));
    time.show();
    time.setFocus();
    QTest::keyClick(&time, Qt::Key_Home);
    QTest::keyClicks(&time, "0530");
    EXPECT_EQ(time.timeValue().toString(), "05:30:00");

    // A value set by code while an officer types in an empty box: the text gives way to it.
    DateTimeEdit empty(DateTimeEdit::Kind::Time);
    empty.setSiteFormat("hh:nn");
    empty.show();
    empty.setFocus();
    QTest::keyClicks(&empty, "12:");
    empty.setNull();
    EXPECT_FALSE(empty.isTyping());
    EXPECT_EQ(empty.text().trimmed(), "");
    QTest::keyClicks(&empty, "930");
    empty.setValue(QDateTime(QDate(2000, 1, 1), QTime(9, 30))); // what it reads as, given back
    EXPECT_TRUE(empty.isTyping());
    EXPECT_EQ(empty.text(), "930");
    empty.setValue(QDateTime(QDate(2000, 1, 1), QTime(10, 0)));
    EXPECT_FALSE(empty.isTyping());
    EXPECT_EQ(empty.text(), "10:00");

    // Within a section the digit still goes where the cursor is: 07/04 becomes 07/05.
    DateTimeEdit date(DateTimeEdit::Kind::Date);
    date.setSiteFormat("mm/dd/yyyy");
    date.setValue(QDateTime(QDate(2023, 7, 4), QTime(0, 0)));
    date.show();
    date.setFocus();
    date.findChild<QLineEdit *>()->setCursorPosition(4);
    QTest::keyClick(&date, Qt::Key_Backspace);
    QTest::keyClicks(&date, "5");
    EXPECT_EQ(date.dateValue(), QDate(2023, 7, 5));

    // At the start of a section (a click before the day), the digits replace it; a separator typed
    // where the shown one stands steps over it; a section selected is typed over.
    DateTimeEdit both(DateTimeEdit::Kind::DateTime);
    both.setSiteFormat("mm/dd/yyyy hh:nn");
    both.setValue(QDateTime(QDate(2023, 7, 4), QTime(13, 45)));
    both.show();
    both.setFocus();
    both.findChild<QLineEdit *>()->setCursorPosition(3);
    QTest::keyClicks(&both, "18/2024");
    EXPECT_EQ(both.value().toString(Qt::ISODate), "2024-07-18T13:45:00");
    both.setSelectedSection(QDateTimeEdit::MinuteSection);
    QTest::keyClicks(&both, "05");
    EXPECT_EQ(both.value().toString(Qt::ISODate), "2024-07-18T13:05:00");
}

namespace {

// A date box in a window beside another box, the window active so that the focus moves as an
// officer's does.
struct BoxInWindow {
    QDialog window;
    DateTimeEdit *box;
    QLineEdit *other;
    QPushButton *ok;
    bool accepted = false;

    BoxInWindow(DateTimeEdit::Kind kind, const QString &format, const QDateTime &shown) {
        box = new DateTimeEdit(kind, &window);
        box->setSiteFormat(format);
        box->setValue(shown);
        box->setGeometry(10, 10, 220, 26);
        other = new QLineEdit(&window);
        other->setGeometry(10, 50, 220, 26);
        ok = new QPushButton(QStringLiteral("OK"), &window);
        ok->setDefault(true);
        ok->setGeometry(10, 90, 80, 26);
        QObject::connect(ok, &QPushButton::clicked, &window, [this] { accepted = true; });
        window.resize(300, 130);
        window.show();
        QApplication::setActiveWindow(&window);
        box->setFocus(Qt::OtherFocusReason);
    }
    QLineEdit *line() const { return box->findChild<QLineEdit *>(); }
    void leave() {
        QTest::mouseClick(other, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
};

// Typed as on a keyboard: Shift pressed and let go around ':' and capitals.
void typeOnKeyboard(QWidget *w, const QString &text) {
    for (const QChar c : text) {
        if (c == QLatin1Char(':') || c.isUpper())
            QTest::keyClick(w, c.toLatin1(), Qt::ShiftModifier);
        else
            QTest::keyClick(w, c.toLatin1());
    }
}

struct Way {
    const char *name;
    std::function<void(BoxInWindow &)> reach;
};

const QList<Way> &waysIn() {
    static const QList<Way> ways = {
        {"Ctrl+A", [](BoxInWindow &b) { QTest::keyClick(b.box, Qt::Key_A, Qt::ControlModifier); }},
        {"Home", [](BoxInWindow &b) { QTest::keyClick(b.box, Qt::Key_Home); }},
        {"Home after a value typed",
         [](BoxInWindow &b) {
             QTest::keyClick(b.box, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(b.box, b.box->text());
             QTest::keyClick(b.box, Qt::Key_Home);
         }},
        {"a click at its left edge",
         [](BoxInWindow &b) {
             QTest::mouseClick(b.line(), Qt::LeftButton, {}, QPoint(3, b.line()->height() / 2));
         }},
        {"a click inside",
         [](BoxInWindow &b) {
             const QString shown = b.line()->text();
             const int x = b.line()->fontMetrics().horizontalAdvance(shown.left(shown.size() / 2 + 1)) + 1;
             QTest::mouseClick(b.line(), Qt::LeftButton, {}, QPoint(x, b.line()->height() / 2));
             EXPECT_GT(b.line()->cursorPosition(), 0);
             EXPECT_LT(b.line()->cursorPosition(), shown.size());
         }},
        {"a click at its end",
         [](BoxInWindow &b) {
             QTest::mouseClick(b.line(), Qt::LeftButton, {},
                               QPoint(b.line()->width() - 3, b.line()->height() / 2));
         }},
        {"Tab",
         [](BoxInWindow &b) {
             b.other->setFocus();
             QTest::keyClick(b.other, Qt::Key_Backtab, Qt::ShiftModifier); // round to the box
         }},
    };
    return ways;
}

} // namespace

// What an officer types is what the box holds and shows once left: with or without the separators
// and leading zeros, a two-digit year as meant, a 12-hour time with its AM or
// PM, in the format the site sets; into an empty box or over the value shown, however reached.
TEST(DateTimeEdit, TheValueTypedIsTheValueHeldAndShown) {
    using K = DateTimeEdit::Kind;
    const QDate d(2026, 12, 18);
    struct Case {
        K kind;
        const char *format, *typed;
        QDateTime wanted;
        const char *shown;
    };
    const QList<Case> cases = {
        {K::Date, "mm/dd/yyyy", "12/18/2026", QDateTime(d, QTime(0, 0)), "12/18/2026"},
        {K::Date, "mm/dd/yyyy", "12182026", QDateTime(d, QTime(0, 0)), "12/18/2026"},
        {K::Date, "mm/dd/yyyy", "12/18/26", QDateTime(d, QTime(0, 0)), "12/18/2026"},
        {K::Date, "mm/dd/yyyy", "121826", QDateTime(d, QTime(0, 0)), "12/18/2026"},
        {K::Date, "mm/dd/yyyy", "1/5/2026", QDateTime(QDate(2026, 1, 5), QTime(0, 0)), "01/05/2026"},
        {K::Date, "mm/dd/yyyy", "3/4/80", QDateTime(QDate(1980, 3, 4), QTime(0, 0)), "03/04/1980"},
        {K::Date, "yyyy-mm-dd", "2026-12-18", QDateTime(d, QTime(0, 0)), "2026-12-18"},
        {K::Date, "yyyy-mm-dd", "20261218", QDateTime(d, QTime(0, 0)), "2026-12-18"},
        {K::Date, "yyyy-mm-dd", "2026-1-5", QDateTime(QDate(2026, 1, 5), QTime(0, 0)), "2026-01-05"},
        {K::DateTime, "mm/dd/yyyy hh:nn", "12/18/2026 14:30", QDateTime(d, QTime(14, 30)),
         "12/18/2026 14:30"},
        {K::DateTime, "mm/dd/yyyy hh:nn", "121820261430", QDateTime(d, QTime(14, 30)), "12/18/2026 14:30"},
        {K::DateTime, "mm/dd/yyyy hh:nn", "12/18/26 2:30 pm", QDateTime(d, QTime(14, 30)),
         "12/18/2026 14:30"},
        {K::DateTime, "mm/dd/yyyy hh:nn am/pm", "12/18/2026 2:30 PM", QDateTime(d, QTime(14, 30)),
         "12/18/2026 02:30 PM"},
        {K::DateTime, "mm/dd/yyyy hh:nn am/pm", "12/18/2026 14:30", QDateTime(d, QTime(14, 30)),
         "12/18/2026 02:30 PM"},
        {K::DateTime, "mm/dd/yyyy hh:nn am/pm", "12182026 1215a", QDateTime(d, QTime(0, 15)),
         "12/18/2026 12:15 AM"},
        {K::Time, "h:nn am/pm", "2:30 pm", QDateTime(QDate(2000, 1, 1), QTime(14, 30)), "2:30 PM"},
        {K::Time, "h:nn am/pm", "1430", QDateTime(QDate(2000, 1, 1), QTime(14, 30)), "2:30 PM"},
        {K::Time, "hh:nn", "930", QDateTime(QDate(2000, 1, 1), QTime(9, 30)), "09:30"},
    };
    const QDateTime shownBefore(QDate(2023, 7, 4), QTime(13, 45));
    for (const Case &c : cases) {
        const QDateTime wanted = c.kind == K::Time ? QDateTime(QDate(2000, 1, 1), c.wanted.time()) : c.wanted;
        auto check = [&](BoxInWindow &b, const char *way) {
            typeOnKeyboard(b.box, QLatin1String(c.typed));
            EXPECT_EQ(b.box->value().toString(Qt::ISODate), wanted.toString(Qt::ISODate))
                << c.typed << " in " << c.format << ", " << way << ", while typed";
            b.leave();
            EXPECT_EQ(b.box->value().toString(Qt::ISODate), wanted.toString(Qt::ISODate))
                << c.typed << " in " << c.format << ", " << way;
            EXPECT_EQ(b.box->text(), QLatin1String(c.shown)) << c.typed << " in " << c.format << ", " << way;
        };
        {
            ui::ScriptedResponder boxes;
            BoxInWindow b(c.kind, QLatin1String(c.format), QDateTime());
            check(b, "empty");
            boxes.verify();
        }
        for (const Way &w : waysIn()) {
            ui::ScriptedResponder boxes;
            BoxInWindow b(c.kind, QLatin1String(c.format), shownBefore);
            w.reach(b);
            check(b, w.name);
            boxes.verify();
        }
    }
}

// A two-digit year typed is the year meant: in a date of birth box a year that has come (never one
// to come), in any other date box one of the eighty years before this one or the nineteen after.
TEST(DateTimeEdit, ATwoDigitYearIsTheYearMeant) {
    using K = DateTimeEdit::Kind;
    const int now = QDate::currentDate().year();
    const auto yy = [](int year) { return QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0')); };
    struct Case {
        db::TwoDigitYears years;
        int meant;
    };
    const QList<Case> cases = {
        {db::TwoDigitYears::Past, now - 65}, {db::TwoDigitYears::Past, now - 90},
        {db::TwoDigitYears::Near, now - 70}, {db::TwoDigitYears::Near, now + 10},
        {db::TwoDigitYears::Past, now - 1},
    };
    for (const Case &c : cases) {
        for (const QString &typed : {"3/7/" + yy(c.meant), "0307" + yy(c.meant)}) {
            ui::ScriptedResponder boxes;
            BoxInWindow b(K::Date, QStringLiteral("mm/dd/yyyy"), QDateTime());
            b.box->setTwoDigitYears(c.years);
            typeOnKeyboard(b.box, typed);
            QTest::keyClick(b.box, Qt::Key_Tab);
            EXPECT_EQ(b.box->dateValue(), QDate(c.meant, 3, 7)) << s(typed);
            EXPECT_EQ(b.box->text(), QStringLiteral("03/07/%1").arg(c.meant)) << s(typed);
            boxes.verify();
        }
    }
}

// What reads as no value, or as another value than the one typed could be, is refused with a word
// when the box is left, on Enter too: the box shows and holds what it held before, keeps the
// focus, and the window's default button is not pressed.
TEST(DateTimeEdit, WhatReadsAsNoValueIsRefusedWithAWord) {
    using K = DateTimeEdit::Kind;
    struct Case {
        K kind;
        const char *format, *typed, *example;
    };
    const QString day = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
    const QList<Case> cases = {
        {K::Date, "mm/dd/yyyy", "13/45/2026", "date"},
        {K::Date, "mm/dd/yyyy", "12/18/202", "date"},
        {K::Date, "mm/dd/yyyy", "1182026", "date"}, // 1/18 or 11/8
        {K::Date, "mm/dd/yyyy", "02/30/2026", "date"},
        {K::Date, "mm/dd/yyyy", "12/18/2026 14:30", "date"},
        {K::Date, "mm/dd/yyyy", "12/18", "date"},
        {K::DateTime, "mm/dd/yyyy hh:nn", "12/18/2026", "date and time"},
        {K::DateTime, "mm/dd/yyyy hh:nn", "12/18/2026 25:10", "date and time"},
        {K::Time, "hh:nn am/pm", "2:30", "time"}, // morning or afternoon
        {K::Time, "hh:nn", "14:30 x", "time"},
    };
    for (const Case &c : cases)
        for (const QDateTime &before : {QDateTime(), QDateTime(QDate(2023, 7, 4), QTime(13, 45))}) {
            const QDateTime held =
                c.kind == K::Time && before.isValid()   ? QDateTime(QDate(2000, 1, 1), before.time())
                : c.kind == K::Date && before.isValid() ? QDateTime(before.date(), QTime(0, 0))
                                                        : before;
            for (bool enter : {false, true}) {
                const std::string what = std::string(c.typed) + " in " + c.format +
                                         (enter ? ", Enter" : ", left") +
                                         (before.isValid() ? " over a value" : " into an empty box");
                ui::ScriptedResponder boxes;
                boxes.expectContaining(QStringLiteral("'%1' is not a valid %2. Enter a %2 such as ")
                                           .arg(QLatin1String(c.typed), QLatin1String(c.example)));
                BoxInWindow b(c.kind, QLatin1String(c.format), before);
                const QString shown = b.box->text();
                QTest::keyClick(b.box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(b.box, QLatin1String(c.typed));
                if (enter)
                    QTest::keyClick(b.box, Qt::Key_Return);
                else
                    b.leave();
                QCoreApplication::processEvents();
                boxes.verify();
                EXPECT_EQ(b.box->value().toString(Qt::ISODate), held.toString(Qt::ISODate)) << what;
                EXPECT_EQ(b.box->text(), shown) << what;
                EXPECT_TRUE(b.box->hasFocus()) << what;
                EXPECT_FALSE(b.accepted) << what;
            }
        }
}

// In the hour the clock repeats in autumn (11/02/2025 and 11/01/2099 01:00-02:00 come as CDT, then
// as CST) a date and time names two moments: the box keeps the one it was given, in either pass,
// and a time typed is the latest moment that has come, or the earlier when neither has.
TEST(DateTimeEdit, AMomentOfTheRepeatedHourIsTheOneGivenOrTyped) {
    tvxtest::LocalZone zone("America/Chicago");
    const auto utc = [](int year, int hour, int minute) {
        return QDateTime(QDate(year, 11, year == 2025 ? 2 : 1), QTime(hour, minute), Qt::UTC).toLocalTime();
    };
    DateTimeEdit e(DateTimeEdit::Kind::DateTime);
    e.setSiteFormat("mm/dd/yyyy hh:nn");
    for (const QDateTime &given : {utc(2025, 6, 30), utc(2025, 7, 30)}) {
        e.setValue(given);
        EXPECT_EQ(e.text(), "11/02/2025 01:30");
        EXPECT_EQ(e.value(), given) << given.toUTC().toString(Qt::ISODate).toStdString();
    }
    e.show();
    e.setFocus();
    const struct {
        const char *typed;
        QDateTime meant;
    } typed[] = {
        {"110220250145", utc(2025, 7, 45)}, // both passes have come: the second
        {"110120990145", utc(2099, 6, 45)}, // neither has: the first
    };
    for (const auto &t : typed) {
        e.setValue(utc(2025, 5, 0));
        QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&e, t.typed);
        EXPECT_EQ(e.value(), t.meant)
            << t.typed << " read as " << e.value().toUTC().toString(Qt::ISODate).toStdString();
    }
}

// Tab and Shift+Tab leave a box showing a value at once for the box after or before it, never
// stepping through its month, day, year and hour first: the value stays as shown, or as typed.
TEST(DateTimeEdit, TabGoesOnToTheNextBoxAtOnce) {
    using K = DateTimeEdit::Kind;
    struct Case {
        K kind;
        const char *format;
        QDateTime shown;
        const char *typed; // nothing: tabbed through untouched
        QDateTime wanted;
        const char *wantedText;
    };
    const QDateTime shown(QDate(2023, 7, 4), QTime(13, 45));
    const QList<Case> cases = {
        {K::Date, "mm/dd/yyyy", shown, "", QDateTime(shown.date(), QTime(0, 0)), "07/04/2023"},
        {K::DateTime, "mm/dd/yyyy hh:nn", shown, "", shown, "07/04/2023 13:45"},
        {K::Time, "hh:nn", shown, "", QDateTime(QDate(2000, 1, 1), shown.time()), "13:45"},
        {K::Date, "mm/dd/yyyy", shown, "12182026", QDateTime(QDate(2026, 12, 18), QTime(0, 0)), "12/18/2026"},
        {K::DateTime, "mm/dd/yyyy hh:nn", shown, "12/18/2026 14:30",
         QDateTime(QDate(2026, 12, 18), QTime(14, 30)), "12/18/2026 14:30"},
        {K::Date, "mm/dd/yyyy", QDateTime(), "12/18/26", QDateTime(QDate(2026, 12, 18), QTime(0, 0)),
         "12/18/2026"},
    };
    for (const Case &c : cases)
        for (bool clicked : {false, true})
            for (bool forward : {true, false}) {
                const std::string what =
                    std::string(c.format) + (clicked ? ", clicked at its end" : ", tabbed to") +
                    (*c.typed ? ", typed " : ", untouched") + c.typed + (forward ? ", Tab" : ", Shift+Tab");
                ui::ScriptedResponder boxes;
                QDialog window;
                auto *before = new QLineEdit(&window);
                auto *box = new DateTimeEdit(c.kind, &window);
                auto *after = new QLineEdit(&window);
                before->setObjectName(QStringLiteral("before"));
                after->setObjectName(QStringLiteral("after"));
                box->setSiteFormat(QLatin1String(c.format));
                box->setValue(c.shown);
                before->setGeometry(10, 10, 220, 26);
                box->setGeometry(10, 50, 220, 26);
                after->setGeometry(10, 90, 220, 26);
                window.resize(300, 130);
                window.show();
                QApplication::setActiveWindow(&window);
                QLineEdit *line = box->findChild<QLineEdit *>();
                if (clicked)
                    QTest::mouseClick(line, Qt::LeftButton, {},
                                      QPoint(line->width() - 3, line->height() / 2));
                else
                    box->setFocus(Qt::TabFocusReason);
                ASSERT_EQ(QApplication::focusWidget(), box) << what;
                if (*c.typed) {
                    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                    typeOnKeyboard(box, QLatin1String(c.typed));
                }
                if (forward)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                else
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
                QCoreApplication::processEvents();
                boxes.verify();
                ASSERT_TRUE(QApplication::focusWidget()) << what;
                EXPECT_EQ(QApplication::focusWidget()->objectName(), QString(forward ? "after" : "before"))
                    << what;
                EXPECT_EQ(box->value().toString(Qt::ISODate), c.wanted.toString(Qt::ISODate)) << what;
                EXPECT_EQ(box->text(), QLatin1String(c.wantedText)) << what;
            }

    // What reads as no date is refused with its word; the box keeps the focus and its value.
    for (bool forward : {true, false}) {
        ui::ScriptedResponder boxes;
        boxes.expectContaining(QStringLiteral("'13/45/2026' is not a valid date."));
        BoxInWindow b(K::Date, QStringLiteral("mm/dd/yyyy"), shown);
        QTest::keyClick(b.box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(b.box, QStringLiteral("13/45/2026"));
        if (forward)
            QTest::keyClick(b.box, Qt::Key_Tab);
        else
            QTest::keyClick(b.box, Qt::Key_Backtab, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        boxes.verify();
        EXPECT_TRUE(b.box->hasFocus()) << (forward ? "Tab" : "Shift+Tab");
        EXPECT_EQ(b.box->dateValue(), shown.date()) << (forward ? "Tab" : "Shift+Tab");
        EXPECT_EQ(b.box->text(), QStringLiteral("07/04/2023")) << (forward ? "Tab" : "Shift+Tab");
    }
}

TEST(Cursor, WaitCursorPutsBackWhatWasSetBefore) {
    ASSERT_EQ(screenCursor(), Qt::ArrowCursor);
    {
        WaitCursor outer;
        EXPECT_EQ(screenCursor(), Qt::WaitCursor);
        ASSERT_TRUE(QGuiApplication::overrideCursor());
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            WaitCursor inner;
            setScreenCursor(Qt::ArrowCursor); // a handler resets it while failing
        }
        EXPECT_EQ(screenCursor(), Qt::WaitCursor);
    }
    EXPECT_EQ(screenCursor(), Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
