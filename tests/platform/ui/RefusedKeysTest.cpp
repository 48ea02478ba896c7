/*
 * Types and pastes into line edits limited by a length, an input mask or a validator, then checks
 * both the text left in the box and the word shown for what was refused. The first test runs a
 * table of boxes, each in a window of its own; the second carries one box through typing, loss of
 * focus and three pastes, so its steps depend on their order. Both read the word through one
 * lookup by object name.
 */
#include "platform/ui/RefusedKeys.h"
#include "QtPrint.h"
#include "platform/ui/InputMask.h"
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// A missing label and a hidden one both give a null string, which compares equal to "", so "no
// word" needs no case of its own. isVisible() also needs the window shown, so call this only after
// show().
QString shownWord(QWidget &window) {
    auto *l = window.findChild<QLabel *>(QStringLiteral("lblRefusedKey"));
    return l && l->isVisible() ? l->text() : QString();
}

} // namespace

// A key a box does not take is refused with a word under the box; a separator a mask stands in
// for is no refusal, and a box that took every key shows none.
TEST(RefusedKeys, AKeyTheBoxDoesNotTakeIsRefusedWithAWord) {
    struct Box {
        const char *name;
        std::function<void(QLineEdit &)> make;
        const char *typed;
        const char *text;
        const char *word; // "" for none
    };
    // Masked boxes give back their separators but not their blanks: "12a" under 999-99-9999 keeps
    // two digits and reads "12--". Ten digits typed there fill the nine places, and the tenth,
    // '0', is the one refused.
    const QList<Box> boxes = {
        {"full", [](QLineEdit &e) { setMaxLength(&e, 3); }, "abcd", "abc",
         "'d' was not taken: the box holds 3 characters."},
        {"room left", [](QLineEdit &e) { setMaxLength(&e, 3); }, "ab", "ab", ""},
        {"SSN typed with its dashes", [](QLineEdit &e) { setInputMask(&e, QStringLiteral("999-99-9999; ")); },
         "123-45-6789", "123-45-6789", ""},
        {"SSN with a letter", [](QLineEdit &e) { setInputMask(&e, QStringLiteral("999-99-9999; ")); }, "12a",
         "12--", "'a' was not taken: the box takes digits."},
        {"SSN full", [](QLineEdit &e) { setInputMask(&e, QStringLiteral("999-99-9999; ")); }, "1234567890",
         "123-45-6789", "'0' was not taken: the box is full."},
        {"date typed with its slashes", [](QLineEdit &e) { setInputMask(&e, QStringLiteral("99/99/9999;_")); },
         "03/14/1988", "03/14/1988", ""},
        {"validator",
         [](QLineEdit &e) {
             e.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), &e));
             // %1 stands for the refused key. The '2' typed after 'x' is taken, yet the word about
             // 'x' is still expected.
             sayRefusedKeys(&e, QStringLiteral("'%1' was not taken: digits only."));
         },
         "1x2", "12", "'x' was not taken: digits only."},
    };
    for (const Box &b : boxes) {
        QWidget window;
        window.resize(300, 120);
        auto *edit = new QLineEdit(&window);
        b.make(*edit);
        window.show();
        edit->setFocus();
        QTest::keyClicks(edit, QLatin1String(b.typed));
        EXPECT_EQ(edit->text(), QLatin1String(b.text)) << b.name;
        EXPECT_EQ(shownWord(window), QLatin1String(b.word)) << b.name;
    }
}

// The word stays while typing goes on, goes when the box is left, and a paste cut to the box's
// size says so.
TEST(RefusedKeys, TheWordStaysUntilTheBoxIsLeftAndAPasteCutShort) {
    QWidget window;
    window.resize(300, 120);
    auto *edit = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 60);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), edit));
    setMaxLength(edit, 4);
    window.show();
    // Focus moves between the boxes only count in an active window; the check after
    // other->setFocus() relies on them.
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QTest::keyClicks(edit, "1a2");
    EXPECT_EQ(shownWord(window), "'a' was not taken: the box does not take it here.");
    other->setFocus();
    EXPECT_EQ(shownWord(window), "");

    edit->setFocus();
    edit->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(shownWord(window), "");
    // The box already holds "12", so two places are left: "34" goes in and "5" is dropped.
    QGuiApplication::clipboard()->setText(QStringLiteral("345"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "1234");
    EXPECT_EQ(shownWord(window), "The box holds 4 characters: the rest of what was pasted was not taken.");
    edit->clear();
    // Two letters fit the length, so here the validator is what refuses the paste, and the box
    // stays empty.
    QGuiApplication::clipboard()->setText(QStringLiteral("ab"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(shownWord(window), "What was pasted was not taken: the box does not take it here.");
}
