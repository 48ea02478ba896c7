/*
 * Checks the look and lifetime of the working-message window that TBusyDisplay puts over an owner
 * widget. The display and its owner may go in either order, so one test ends the display first and
 * the other the owner. Showing the window leaves the wait cursor set, so each test puts the arrow
 * back at its end.
 */
#include "foundation/forms/BusyDisplay.h"
#include "QtPrint.h"
#include "foundation/forms/frmWorkingMessageForm.h"
#include "platform/ui/Cursor.h"
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <gtest/gtest.h>

TEST(BusyDisplay, ShowsTheWorkingWindowCentredOverItsOwner) {
    QDialog owner;
    owner.setGeometry(200, 150, 600, 400);
    owner.show();
    {
        TBusyDisplay busy(&owner);
        TfrmWorkingMessageForm *w = busy.window();
        ASSERT_TRUE(w);
        EXPECT_FALSE(w->isVisible());
        busy.Show();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->size(), QSize(189, 39));
        EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "cannot be resized";
        EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
        const QPoint ownerCentre = owner.mapToGlobal(QPoint(owner.width() / 2, owner.height() / 2));
        // Halving in whole pixels can put the two centres one pixel apart on each axis, hence the
        // tolerance of 2.
        EXPECT_LE((w->geometry().center() - ownerCentre).manhattanLength(), 2);
        EXPECT_EQ(w->lblWorking->text(), "Working...");
        EXPECT_EQ(w->pnlMessage->geometry(), w->pnlShadow->rect().adjusted(2, 2, -2, -2));
        EXPECT_EQ(ui::screenCursor(), Qt::WaitCursor) << "the caller resets it when done";
        busy.Hide();
        EXPECT_FALSE(w->isVisible());
        busy.Show();
        EXPECT_TRUE(w->isVisible());
    }
    ui::setScreenCursor(Qt::ArrowCursor);
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_NE(top->objectName(), "frmWorkingMessageForm") << "freed with the display";
}

TEST(BusyDisplay, SurvivesItsOwnerClosingFirst) {
    auto *owner = new QDialog;
    auto busy = std::make_unique<TBusyDisplay>(owner);
    busy->Show();
    delete owner; // takes the window with it
    EXPECT_EQ(busy->window(), nullptr);
    // The window is gone by now, so both calls have to cope with a null window().
    busy->Show();
    busy->Hide();
    busy.reset();
    ui::setScreenCursor(Qt::ArrowCursor);
}
