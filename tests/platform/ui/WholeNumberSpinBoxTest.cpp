// A quantity box (a spin box of 1 to 10,000) takes what is typed under the whole-number rule: the
// text stays as typed while the officer types, the value is held as soon as it reads as one in
// range, and leaving the box (Tab, Enter, a click elsewhere, a shortcut, a step) takes it, or
// refuses it with a word, the value from before back in the box and the focus kept there.
#include "platform/ui/WholeNumberSpinBox.h"
#include "QtPrint.h"
#include "harness/ScriptedResponder.h"
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// A quantity box showing 5 between two other boxes, over OK (the default button), in a window with
// a shortcut (Ctrl+S) that notes the quantity it found; the window active so that the focus moves
// as an officer's does.
struct QuantityInWindow {
    QDialog window;
    QLineEdit *before, *after;
    WholeNumberSpinBox *box;
    QPushButton *ok;
    bool accepted = false;
    QList<int> shortcutSaw;

    QuantityInWindow() {
        before = new QLineEdit(&window);
        before->setGeometry(10, 10, 220, 26);
        box = new WholeNumberSpinBox(QStringLiteral("quantity"), &window);
        box->setRange(1, 10000);
        box->setValue(5);
        box->setGeometry(10, 50, 220, 26);
        after = new QLineEdit(&window);
        after->setGeometry(10, 90, 220, 26);
        ok = new QPushButton(QStringLiteral("&OK"), &window);
        ok->setDefault(true);
        ok->setGeometry(10, 130, 80, 26);
        QObject::connect(ok, &QPushButton::clicked, &window, [this] { accepted = true; });
        auto *save = new QAction(&window);
        save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        window.addAction(save);
        QObject::connect(save, &QAction::triggered, &window, [this] { shortcutSaw << box->value(); });
        window.resize(300, 170);
        window.show();
        QApplication::setActiveWindow(&window);
        box->setFocus(Qt::TabFocusReason);
    }
    void type(const QString &text) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
};

struct Way {
    const char *name;
    std::function<void(QuantityInWindow &)> leave;
    // Where the focus goes when the typing is taken; nullptr: it stays in the box.
    std::function<QWidget *(QuantityInWindow &)> goesTo;
};

const QList<Way> &ways() {
    static const QList<Way> all = {
        {"Tab", [](QuantityInWindow &w) { QTest::keyClick(w.box, Qt::Key_Tab); },
         [](QuantityInWindow &w) -> QWidget * { return w.after; }},
        {"Shift+Tab", [](QuantityInWindow &w) { QTest::keyClick(w.box, Qt::Key_Backtab, Qt::ShiftModifier); },
         [](QuantityInWindow &w) -> QWidget * { return w.before; }},
        {"Enter", [](QuantityInWindow &w) { QTest::keyClick(w.box, Qt::Key_Return); },
         [](QuantityInWindow &) -> QWidget * { return nullptr; }},
        {"a click on another box", [](QuantityInWindow &w) { QTest::mouseClick(w.after, Qt::LeftButton); },
         [](QuantityInWindow &w) -> QWidget * { return w.after; }},
        {"a click on OK", [](QuantityInWindow &w) { QTest::mouseClick(w.ok, Qt::LeftButton); },
         [](QuantityInWindow &w) -> QWidget * { return w.ok; }},
        {"a shortcut", [](QuantityInWindow &w) { QTest::keyClick(w.box, Qt::Key_S, Qt::ControlModifier); },
         [](QuantityInWindow &) -> QWidget * { return nullptr; }},
        {"OK's letter",
         [](QuantityInWindow &w) {
             QTest::keyClick(w.box, Qt::Key_O, Qt::AltModifier);
             QTest::qWait(300); // a button's letter clicks it after a moment
         },
         [](QuantityInWindow &) -> QWidget * { return nullptr; }},
    };
    return all;
}

} // namespace

TEST(WholeNumberSpinBox, WhatIsTypedIsTakenAsMeantOrRefusedWithAWord) {
    const QString range = QStringLiteral("Enter a whole number from 1 to 10,000.");
    const struct {
        const char *typed;
        int held;  // what the box holds while the text stands as typed
        int taken; // 0: refused
        QString refusal;
    } cases[] = {
        {"250", 250, 250, {}},
        {"1,200", 1200, 1200, {}},
        {" 12 ", 12, 12, {}},
        {"10000", 10000, 10000, {}},
        {"10001", 1000, 0, QStringLiteral("'10001' is not a quantity. ") + range},
        {"0", 5, 0, QStringLiteral("'0' is not a quantity. ") + range},
        {"12a", 12, 0, QStringLiteral("'12a' is not a quantity. ") + range},
        {"1,20", 1, 0, QStringLiteral("'1,20' is not a quantity. ") + range},
        {"-3", 5, 0, QStringLiteral("'-3' is not a quantity. ") + range},
        {"", 5, 0, QStringLiteral("A quantity must be entered.")},
    };
    for (const auto &c : cases)
        for (const Way &way : ways()) {
            const std::string what = std::string("'") + c.typed + "', " + way.name;
            SCOPED_TRACE(what);
            ui::ScriptedResponder boxes;
            if (c.taken == 0) boxes.expect(ui::BoxIcon::Warning, c.refusal);
            QuantityInWindow w;
            w.type(QLatin1String(c.typed));
            EXPECT_EQ(w.box->text(), QLatin1String(c.typed)) << "shown as typed";
            EXPECT_EQ(w.box->value(), c.held);
            EXPECT_TRUE(w.box->isTyping());
            way.leave(w);
            QCoreApplication::processEvents(); // a word the box says once control returns
            boxes.verify();
            EXPECT_FALSE(w.box->isTyping());
            if (c.taken == 0) {
                EXPECT_EQ(w.box->value(), 5);
                EXPECT_EQ(w.box->text(), "5");
                EXPECT_TRUE(w.box->hasFocus()) << "the focus stays in the box";
                EXPECT_EQ(w.box->findChild<QLineEdit *>()->selectedText(), "5");
                EXPECT_FALSE(w.accepted) << "Enter's default button or the click was done";
                EXPECT_TRUE(w.shortcutSaw.isEmpty()) << "the shortcut was done";
                continue;
            }
            EXPECT_EQ(w.box->value(), c.taken);
            EXPECT_EQ(w.box->text(), QString::number(c.taken));
            QWidget *to = way.goesTo(w);
            EXPECT_EQ(QApplication::focusWidget(), to ? to : w.box);
            const bool okClicked = QLatin1String(way.name) == QLatin1String("Enter") ||
                                   QLatin1String(way.name) == QLatin1String("a click on OK") ||
                                   QLatin1String(way.name) == QLatin1String("OK's letter");
            EXPECT_EQ(w.accepted, okClicked);
            if (QLatin1String(way.name) == QLatin1String("a shortcut")) {
                EXPECT_EQ(w.shortcutSaw, QList<int>{c.taken}) << "the shortcut acts on the value typed";
            }
        }
}

// A step (an arrow key, a step arrow) acts on the value typed, or not at all; a menu opened over
// the box leaves the typing going on.
TEST(WholeNumberSpinBox, AStepActsOnTheValueTypedAndAMenuLeavesTheTypingGoingOn) {
    {
        QuantityInWindow w;
        w.type(QStringLiteral("1,200"));
        QTest::keyClick(w.box, Qt::Key_Up);
        EXPECT_EQ(w.box->value(), 1201);
        EXPECT_EQ(w.box->text(), "1201");
    }
    for (bool arrow : {false, true}) {
        SCOPED_TRACE(arrow ? "the step arrow" : "the Up key");
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Warning,
                     QStringLiteral("'10001' is not a quantity. Enter a whole number from 1 to 10,000."));
        QuantityInWindow w;
        w.type(QStringLiteral("10001"));
        if (arrow)
            QTest::mouseClick(w.box, Qt::LeftButton, {}, QPoint(w.box->width() - 4, 4));
        else
            QTest::keyClick(w.box, Qt::Key_Up);
        QCoreApplication::processEvents();
        boxes.verify();
        EXPECT_EQ(w.box->value(), 5);
        EXPECT_EQ(w.box->text(), "5");
        EXPECT_TRUE(w.box->hasFocus());
    }
    ui::ScriptedResponder none;
    QuantityInWindow w;
    w.type(QStringLiteral("12a"));
    QMenu menu(w.box);
    menu.addAction(QStringLiteral("Copy"));
    menu.popup(w.box->mapToGlobal(QPoint(5, 5)));
    QTRY_VERIFY(menu.isVisible());
    EXPECT_TRUE(w.box->isTyping());
    EXPECT_EQ(w.box->text(), "12a");
    menu.close();
    none.verify();
    EXPECT_TRUE(w.box->isTyping());
    EXPECT_EQ(w.box->text(), "12a");
}
