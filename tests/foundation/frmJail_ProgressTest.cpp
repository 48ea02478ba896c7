/*
 * Checks the bar, caption and cursor of the progress window as it is shown, stepped and closed.
 * The window is not modal, so show() returns at once and no scripted driver is needed.
 */
#include "foundation/forms/frmJail_Progress.h"
#include "QtPrint.h"
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

TEST(frmJail_Progress, StepsOnShowAndAgainOnClose) {
    TfrmJail_Progress frm;
    EXPECT_EQ(frm.windowTitle(), "Loading Inmate Record...");
    EXPECT_EQ(frm.lblProcess->text(), "Starting....");
    EXPECT_EQ(frm.prgJAIL->minimum(), 0);
    EXPECT_EQ(frm.prgJAIL->maximum(), 100);
    EXPECT_EQ(frm.prgJAIL->value(), 50);
    frm.setWindowTitle("Please wait while facility settings are loading.");
    frm.show();
    EXPECT_EQ(frm.prgJAIL->value(), 100);
    EXPECT_EQ(frm.cursor().shape(), Qt::WaitCursor);
    EXPECT_FALSE(frm.isModal());
    frm.close();
    EXPECT_EQ(frm.windowTitle(), "Finishing");
    EXPECT_EQ(frm.prgJAIL->value(), 50) << "past the maximum the bar starts over";
    EXPECT_EQ(frm.cursor().shape(), Qt::ArrowCursor);
}

TEST(frmJail_Progress, CallersSetTheirOwnMaximumAndStep) {
    TfrmJail_Progress frm;
    frm.prgJAIL->setRange(0, 100);
    // Construction leaves the bar at 50; it must start from 0 for the multiples of 20 below to
    // hold.
    frm.prgJAIL->setValue(0);
    frm.Step = 20;
    for (int i = 1; i <= 5; ++i) {
        frm.StepIt();
        EXPECT_EQ(frm.prgJAIL->value(), 20 * i);
    }
    // The sixth step would reach 120, past the maximum, so the bar restarts at one step, 20, and
    // not at 0.
    frm.StepIt();
    EXPECT_EQ(frm.prgJAIL->value(), 20);
}
