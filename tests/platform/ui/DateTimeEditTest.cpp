#include "platform/ui/DateTimeEdit.h"
#include "QtPrint.h"
#include "platform/db/Formats.h"
#include "platform/ui/Cursor.h"
#include <QCalendarWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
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
