// The small prompts are as wide as their whole title, with the program's name the desktop adds to
// it, in bold beside the title bar's icon and buttons (about 100 pixels): the window manager cuts a
// title wider than its window.
#include "QtPrint.h"
#include "ScreenFit.h"
#include "foundation/forms/frmAsOfDateTime.h"
#include "foundation/forms/frmDateEntry.h"
#include "foundation/forms/frmDateRangeEntry.h"
#include "foundation/forms/frmDateTimeEntry.h"
#include "foundation/forms/frmDateTimeRangeEntry.h"
#include "foundation/forms/frmMakeADecision.h"
#include "foundation/forms/frmTimeStampEntry.h"
#include "harness/ModalDriver.h"
#include <QGuiApplication>
#include <functional>
#include <gtest/gtest.h>

// Each prompt is opened as its callers open it, measured while it is on the screen, and then
// dismissed.
TEST(PromptTitles, EveryPromptIsAsWideAsItsWholeTitle) {
    // The display name belongs to the whole application and is part of the title, so it is fixed
    // for the test and restored at the end.
    const QString keep = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tarvex Module"));
    // The name tells the driver which window to wait for; open does not return until that window
    // is closed.
    struct Case {
        const char *window;
        std::function<void()> open;
    };
    const QList<Case> cases = {
        {"frmTimeStampEntry",
         [] {
             QDateTime dt;
             EnterTimeStamp("Check Inmate Out of the Facility", "Enter the time the inmate left.", dt);
         }},
        {"frmDateEntry", [] { EnterDate("Projected Release Date", "Enter the date.", QDate(2024, 3, 1)); }},
        {"frmDateRangeEntry",
         [] {
             QDate from(2024, 3, 1), to(2024, 3, 31);
             EnterDateRange("Released Inmates By Release Date", "Enter the range.", from, to);
         }},
        {"frmDateTimeRangeEntry",
         [] {
             QDateTime from, to;
             EnterDateTimeRange("Check-Out Log By Date and Time", "Enter the range.", from, to);
         }},
        {"frmDateTimeEntry",
         [] {
             TfrmDateTimeEntry frm;
             frm.exec();
         }},
        {"frmDateTimeEntry",
         [] {
             TfrmDateTimeEntry frm;
             // The same window with another layout, so its width is checked separately.
             frm.SetDatesOnly(true);
             frm.exec();
         }},
        {"frmAsOfDateTime",
         [] {
             TfrmAsOfDateTime frm;
             frm.exec();
         }},
        {"frmMakeADecision",
         [] { MakeADecision("Release Property", "To the inmate or a relative?", "&Inmate", "&Relative"); }},
    };
    for (const Case &c : cases) {
        int width = 0, wanted = 0;
        QString title;
        ui::ModalDriver driver;
        // The step is set before the prompt opens, because it has to run while open is blocked in
        // the prompt's event loop. The captured locals stay alive until then.
        driver.then(QLatin1String(c.window), [&](ui::ModalWindow &w) {
            width = w.widget()->width();
            wanted = tvxtest::titleBarNeeds(w.widget());
            title = w.title();
            // Without this the prompt would stay open and the test would never go on.
            w.reject();
        });
        c.open();
        // A prompt that never appeared would leave both widths at 0, which the comparison below
        // accepts, so the driver has to confirm its step.
        driver.verify();
        EXPECT_GE(width, wanted) << c.window << " \"" << title.toStdString() << "\"";
    }
    QGuiApplication::setApplicationDisplayName(keep);
}

// Widened for its title, the range prompt shares the room between its two columns alike.
TEST(PromptTitles, TheRangePromptWidenedForItsTitleKeepsItsColumnsAlike) {
    const QString keep = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tarvex Module"));
    // Both layouts are tried, since leaving out the times changes what the two columns hold.
    for (bool datesOnly : {false, true}) {
        int from = 0, to = 0;
        ui::ModalDriver driver;
        driver.then("frmDateTimeEntry", [&](ui::ModalWindow &w) {
            // The widths are read from the date fields, one in each column, before the prompt
            // closes.
            from = w.find<QWidget>("edtFromDate")->width();
            to = w.find<QWidget>("edtToDate")->width();
            w.reject();
        });
        TfrmDateTimeEntry frm;
        frm.SetDatesOnly(datesOnly);
        frm.exec();
        driver.verify();
        EXPECT_EQ(from, to) << (datesOnly ? "dates only" : "dates and times");
    }
    QGuiApplication::setApplicationDisplayName(keep);
}
