/*
 * Exercises the time stamp dialog through its three entry functions: one with a default and a
 * choice about future times, one with a default, and one with neither. A scripted step sets or
 * reads the picker and presses a button; the call then gives 1 for an accepted time and 2 for a
 * cancelled one, and the picker's value lands in the by-reference argument in both cases. The
 * first test depends on the clock, so it works out its moments from the current time just before
 * each dialog opens.
 */
#include "foundation/forms/frmTimeStampEntry.h"
#include "QtPrint.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "platform/os/LocalTime.h"
#include "platform/ui/DateTimeEdit.h"
#include <QThread>
#include <QLabel>
#include <gtest/gtest.h>

namespace {
// The whole minute `minutes` from this one, moved on (ahead) or back (ago) to the nearest that its
// clock reading, typed now, names: in the hour the clock repeats, a reading names a moment of each
// pass, and a typed one is read as the latest that has come.
QDateTime minuteFromNow(int minutes) {
    // Seconds are dropped first, so 0 gives the minute now running, which has already begun and is
    // not in the future.
    QDateTime t = os::startOfMinute(QDateTime::currentDateTime()).addSecs(60 * minutes);
    // For 0 the walk goes back, as for a negative count, so the current minute cannot be pushed
    // into the future.
    while (os::localMoment(t.date(), t.time()) != t)
        t = t.addSecs(minutes > 0 ? 60 : -60);
    return t;
}
} // namespace

TEST(frmTimeStampEntry, FutureTimesAreRefusedOnlyWhenAsked) {
    struct Case {
        const char *what;
        bool allowFuture;
        int minutesAhead;
        bool refused;
    };
    const QList<Case> cases = {
        {"one minute ahead, refused", false, 1, true},
        {"the current minute", false, 0, false},
        {"an hour ago", false, -60, false},
        {"a day ahead, allowed", true, 24 * 60, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // "Ahead" is counted in whole minutes: a case must not straddle the turn of a minute.
        while (QTime::currentTime().second() >= 58)
            QThread::msleep(200);
        // The wait above leaves time to finish within the minute: at 10:15:59 "one minute ahead"
        // would be 10:16, which a second later is no longer in the future.
        const QDateTime wanted = minuteFromNow(c.minutesAhead);
        ui::ScriptedResponder boxes;
        if (c.refused) boxes.expect(ui::BoxIcon::None, "Entered Date/Time cannot be in the future");
        ui::ModalDriver driver;
        driver.then("frmTimeStampEntry", [&](ui::ModalWindow &w) {
            w.setDateTime("dtpDateTime", wanted);
            w.click("btnOK");
        });
        if (c.refused) driver.then("frmTimeStampEntry", [](ui::ModalWindow &w) { w.click("btnCancel"); });
        // Starts null, so the comparison below shows that the dialog wrote to it, also when it was
        // cancelled after a refusal.
        QDateTime got;
        const int r = EnterTimeStampEx("Check In", "Enter the time the inmate came back.", got, QDateTime(),
                                       c.allowFuture);
        EXPECT_EQ(r, c.refused ? 2 : 1);
        EXPECT_EQ(got, wanted) << "the picker's value, whatever the result";
    }
}

TEST(frmTimeStampEntry, ShowsCaptionInstructionsAndDefault) {
    const QDateTime arrival(QDate(2024, 5, 6), QTime(22, 15));
    QString title, instructions, label;
    QDateTime shown;
    ui::ModalDriver driver;
    driver.then("frmTimeStampEntry", [&](ui::ModalWindow &w) {
        title = w.title();
        instructions = w.find<QLabel>("lblInstructions")->text();
        label = w.find<QLabel>("lblDateTime")->text();
        shown = w.find<ui::DateTimeEdit>("dtpDateTime")->value();
        // The picker is not touched, so OK has to return the default just as it was shown.
        w.click("btnOK");
    });
    QDateTime got;
    EXPECT_EQ(EnterTimeStampDefault("Arrival", "Date and time of arrival", got, arrival), 1);
    EXPECT_EQ(title, "Arrival");
    EXPECT_EQ(instructions, "Date and time of arrival");
    EXPECT_EQ(label, "Date and Time:");
    EXPECT_EQ(shown, arrival);
    EXPECT_EQ(got, arrival);
}

TEST(frmTimeStampEntry, StartsEmptyWithoutADefaultAndWillNotAcceptEmpty) {
    bool startedEmpty = false;
    ui::ScriptedResponder boxes;
    boxes.expect("A date and time must be entered.");
    ui::ModalDriver driver;
    driver
        .then("frmTimeStampEntry",
              [&](ui::ModalWindow &w) {
                  startedEmpty = w.find<ui::DateTimeEdit>("dtpDateTime")->isNull();
                  w.click("btnOK");
              })
        .then("frmTimeStampEntry", [](ui::ModalWindow &w) { w.key(Qt::Key_Escape); });
    // Starts valid, so an invalid value afterwards shows that the empty picker was written over
    // it, although Escape cancelled the dialog.
    QDateTime got = QDateTime::currentDateTime();
    EXPECT_EQ(EnterTimeStamp("Check Out", "When?", got), 2);
    EXPECT_TRUE(startedEmpty);
    EXPECT_FALSE(got.isValid());
}
