/*
 * Drives the date and time range dialog with scripted steps and checks its refusals, its result
 * texts and the parsers for those texts. A step is queued with driver.then before exec() and runs
 * while the dialog is showing, so what it learns is carried out through captured locals. In these
 * tests exec() gives 1 for an accepted range and 2 for a cancelled one. The texts use one fixed
 * layout, month first and a 24-hour clock, which the last test parses back.
 */
#include "foundation/forms/frmDateTimeEntry.h"
#include "QtPrint.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Formats.h"
#include "platform/ui/DateTimeEdit.h"
#include <gtest/gtest.h>

namespace {
struct Entry {
    QDate from, to;
    QTime fromTime, toTime;
};
// An invalid date or time stands for a field nobody typed in: it is skipped, and the dialog keeps
// whatever it opened with.
void fill(ui::ModalWindow &w, const Entry &e) {
    if (e.from.isValid()) w.setDate("edtFromDate", e.from);
    if (e.to.isValid()) w.setDate("edtToDate", e.to);
    if (e.fromTime.isValid()) w.setTime("edtFromTime", e.fromTime);
    if (e.toTime.isValid()) w.setTime("edtToTime", e.toTime);
}
} // namespace

TEST(frmDateTimeEntry, OkChecksTheRangeAndGivesFixedFormatTexts) {
    const QDate d1(2024, 3, 1), d2(2024, 3, 31);
    struct Case {
        const char *what;
        bool datesOnly;
        Entry entry;
        QString refusal; // empty: accepted
        // In the order the check below gathers them: start date, end date, start time, end time.
        QStringList texts;
    };
    const QList<Case> cases = {
        {"no dates", false, {{}, {}, QTime(6, 0), QTime(18, 0)}, "Range of days must be entered.", {}},
        {"one date", false, {d1, {}, QTime(6, 0), QTime(18, 0)}, "Range of days must be entered.", {}},
        {"dates without times", false, {d1, d2, {}, {}}, "Range of times must be entered.", {}},
        {"dates and times",
         false,
         {d1, d2, QTime(6, 5), QTime(18, 0)},
         "",
         {"03/01/2024", "03/31/2024", "06:05", "18:00"}},
        {"one time is enough",
         false,
         {d1, d2, QTime(7, 0), {}},
         "",
         {"03/01/2024", "03/31/2024", "07:00", ""}},
        {"dates only", true, {d1, d2, {}, {}}, "", {"03/01/2024", "03/31/2024", "", ""}},
    };
    // The formats are shared by the whole program and changed in place below, so a copy is kept to
    // put back. The checks in between are EXPECTs, which do not leave the function, so a failed
    // one still reaches the restore.
    const db::DisplayFormats keep = db::displayFormats();
    db::displayFormats().shortDateFormat = "dd.mm.yyyy"; // the site's format never reaches the texts
    db::displayFormats().shortTimeFormat = "h:nn am/pm";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TfrmDateTimeEntry frm;
        frm.SetDatesOnly(c.datesOnly);
        ui::ScriptedResponder boxes;
        ui::ModalDriver driver;
        driver.then("frmDateTimeEntry", [&](ui::ModalWindow &w) {
            fill(w, c.entry);
            w.click("btnOk");
        });
        if (!c.refusal.isEmpty()) {
            boxes.expect(ui::BoxIcon::Warning, c.refusal);
            // A refused OK leaves the dialog open, so a second step has to end exec(); its Cancel
            // gives the 2 expected below.
            driver.then("frmDateTimeEntry", [](ui::ModalWindow &w) { w.click("btnCancel"); });
        }
        const int r = frm.exec();
        EXPECT_EQ(r, c.refusal.isEmpty() ? 1 : 2);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(QStringList({frm.xsDateStart, frm.xsDateEnd, frm.xsTimeStart, frm.xsTimeEnd}), c.texts);
            EXPECT_EQ(frm.DateStart(), d1);
            EXPECT_EQ(frm.DateEnd(), d2);
            EXPECT_EQ(frm.TimeStart(),
                      c.entry.fromTime.isValid() && !c.datesOnly ? c.entry.fromTime : QTime());
        }
    }
    db::displayFormats() = keep;
}

TEST(frmDateTimeEntry, CaptionsAndClearedResultsOnShow) {
    TfrmDateTimeEntry frm;
    EXPECT_EQ(frm.windowTitle(), "Select a Date and Time Range");
    frm.xsDateStart = "stale";
    frm.xsTimeEnd = "stale";
    // Starts with a text of its own so that a step that did not run cannot pass for cleared
    // results.
    QString cleared = "unset";
    bool timeRowShown = false;
    ui::ModalDriver driver;
    driver.then("frmDateTimeEntry", [&](ui::ModalWindow &w) {
        cleared = frm.xsDateStart + frm.xsTimeEnd;
        // Read inside the step, because isVisible() is true only while the dialog around the field
        // is showing too.
        timeRowShown = w.find<QWidget>("edtFromTime")->isVisible();
        w.click("btnCancel");
    });
    EXPECT_EQ(frm.exec(), 2);
    EXPECT_EQ(cleared, "");
    EXPECT_TRUE(timeRowShown);

    TfrmDateTimeEntry datesOnly;
    datesOnly.SetDatesOnly(true);
    EXPECT_EQ(datesOnly.windowTitle(), "Select a Date Range");
    // This dialog is not shown, so isVisible() would be false either way; isHidden() tells that
    // the field itself was hidden.
    EXPECT_TRUE(datesOnly.edtFromTime->isHidden());
}

TEST(frmDateTimeEntry, ReadersParseTheFixedFormat) {
    // The month comes first, hence 1 March; the same day written day first with dots gives an
    // invalid date, not a guess.
    EXPECT_EQ(TfrmDateTimeEntry::ParseRangeDate("03/01/2024"), QDate(2024, 3, 1));
    EXPECT_FALSE(TfrmDateTimeEntry::ParseRangeDate("01.03.2024").isValid());
    EXPECT_FALSE(TfrmDateTimeEntry::ParseRangeDate("").isValid());
    EXPECT_EQ(TfrmDateTimeEntry::ParseRangeTime("18:05"), QTime(18, 5));
    EXPECT_FALSE(TfrmDateTimeEntry::ParseRangeTime("").isValid());
}
