#include "platform/ui/InputMask.h"
#include "QtPrint.h"
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace ui;

// Digits typed into an empty masked box fill it from its first blank, wherever in the box the
// click landed: on its left edge, on a separator, in the middle, past the blanks.
TEST(InputMask, TypingIntoAnEmptyBoxStartsAtItsFirstBlankWhereverTheClickLanded) {
    struct Box {
        const char *mask, *typed, *wanted;
    };
    const QList<Box> boxes = {{"99/99/9999;_", "03141988", "03/14/1988"},
                              {"999-99-9999; ", "123456789", "123-45-6789"}};
    for (const Box &b : boxes) {
        QLineEdit edit;
        setInputMask(&edit, QLatin1String(b.mask));
        edit.resize(220, edit.sizeHint().height());
        edit.show();
        const int y = edit.height() / 2;
        for (int x : {3, 12, 30, edit.width() / 2, edit.width() - 4}) {
            edit.clear();
            edit.clearFocus();
            QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(x, y));
            QTest::keyClicks(&edit, QLatin1String(b.typed));
            EXPECT_EQ(edit.text(), b.wanted) << b.mask << " clicked at x " << x;
        }
    }
}

// A box partly typed: a click past what is entered goes on after it, a click within it stays
// there (a digit typed replaces the one under the cursor).
TEST(InputMask, AClickPastWhatIsEnteredGoesOnAfterItAndOneWithinItStays) {
    QLineEdit edit;
    setInputMask(&edit, QStringLiteral("99/99/9999;_"));
    edit.resize(220, edit.sizeHint().height());
    edit.show();
    const int y = edit.height() / 2;
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(3, y));
    QTest::keyClicks(&edit, "0314");
    EXPECT_EQ(edit.displayText(), "03/14/____");
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(edit.width() - 4, y));
    QTest::keyClicks(&edit, "1988");
    EXPECT_EQ(edit.text(), "03/14/1988");

    int dayStart = 0; // before the day's first digit
    while (dayStart < edit.width() && edit.cursorPositionAt(QPoint(dayStart, y)) != 3)
        ++dayStart;
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(dayStart, y));
    EXPECT_EQ(edit.cursorPosition(), 3);
    QTest::keyClicks(&edit, "2");
    EXPECT_EQ(edit.text(), "03/24/1988");
}
