// A window's commands act on what is being typed in its focused box, whichever way they are given:
// an item of a menu (by mouse, Enter or its letter), an item of the menu bar itself, a tool button
// (which takes no focus when clicked) or a shortcut. Typing the box takes is taken first; typing
// it refuses is refused with its word, once, and the command is not done.
#include "platform/ui/FocusedTyping.h"
#include "QtPrint.h"
#include "TestSite.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/DataSet.h"
#include "platform/db/Formats.h"
#include "platform/db/Schema.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/WholeNumberSpinBox.h"
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace db;

namespace {

const char *kTypingSchema = R"(
database TypingScratch
version 1
table Rows
  UniqueKey  varchar(22) not null
  AGE        int
  SEEN       datetime
  primary key (UniqueKey)
)";

// A window as the program builds them: a menu bar with a File menu and an item of its own, a tool
// bar, a shortcut, a date box, a bound number box and a quantity box. Each command notes what the
// row, the date box and the quantity box held when it ran.
class CommandWindow : public QDialog {
public:
    explicit CommandWindow(DataSet *ds) : row(ds) {
        auto *layout = new QVBoxLayout(this);
        bar = new QMenuBar(this);
        layout->setMenuBar(bar);
        file = bar->addMenu(QStringLiteral("&File"));
        menuSave = command(file, "Save &Row");
        barSave = command(bar, "Save so Far");
        auto *tools = new QToolBar(this);
        layout->addWidget(tools);
        toolSave = command(tools, "Save");
        shortcutSave = command(this, "Save by key");
        shortcutSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        date = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date, this);
        date->setSiteFormat(QStringLiteral("mm/dd/yyyy"));
        ui::bindDateTime(date, ds, QStringLiteral("SEEN"));
        layout->addWidget(date);
        age = new QLineEdit(this);
        ui::bindLineEdit(age, ds, QStringLiteral("AGE"));
        layout->addWidget(age);
        quantity = new ui::WholeNumberSpinBox(QStringLiteral("quantity"), this);
        quantity->setRange(1, 10000);
        layout->addWidget(quantity);
        resize(400, 200);
    }
    QToolButton *toolButton() const {
        return qobject_cast<QToolButton *>(findChild<QToolBar *>()->widgetForAction(toolSave));
    }

    struct Done {
        QString command;
        QDate seen;
        bool typing;
        int quantity;
        bool quantityTyping;
    };
    QList<Done> done;
    DataSet *row;
    QMenuBar *bar;
    QMenu *file;
    QAction *menuSave, *barSave, *toolSave, *shortcutSave;
    ui::DateTimeEdit *date;
    QLineEdit *age;
    ui::WholeNumberSpinBox *quantity;

private:
    QAction *command(QWidget *on, const char *caption) {
        auto *a = new QAction(QLatin1String(caption), on);
        on->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] {
            done.append({a->text(), row->fieldByName(QStringLiteral("SEEN"))->asDateTime().date(),
                         date->isTyping(), quantity->value(), quantity->isTyping()});
        });
        return a;
    }
};

class FocusedTypingTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        ui::takeTypingBeforeCommands();
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        site->addCatalog("TypingScratch");
        conn = site->openCatalog("TypingScratch");
        const DatabaseDef def = parseSchema(kTypingSchema, "typing");
        registerSchema(def);
        buildSchema(*conn, def);
        conn->execute("INSERT INTO Rows (UniqueKey, AGE, SEEN) VALUES ('R1', 40, NULL)");
        q = std::make_unique<DataSet>(conn.get());
        q->setSql("SELECT * FROM Rows");
        q->open();
    }
    void TearDown() override {
        if (q && q->isEditing()) q->cancel();
        q.reset();
        conn.reset();
        site.reset();
    }
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> conn;
    std::unique_ptr<DataSet> q;
};

void openFileMenu(CommandWindow &w) {
    QTest::mouseClick(w.bar, Qt::LeftButton, {}, w.bar->actionGeometry(w.file->menuAction()).center());
    QTRY_VERIFY(w.file->isVisible());
}

} // namespace

TEST_P(FocusedTypingTest, EveryWayOfGivingACommandTakesTheTypingFirst) {
    const struct {
        const char *how;
        bool popup; // a menu opens over the box first (a bound line edit is left then, as Qt leaves it)
        std::function<void(CommandWindow &)> give;
        QAction *CommandWindow::*command;
    } ways[] = {
        {"a menu item by mouse", true,
         [](CommandWindow &w) {
             openFileMenu(w);
             QTest::mouseClick(w.file, Qt::LeftButton, {}, w.file->actionGeometry(w.menuSave).center());
         },
         &CommandWindow::menuSave},
        {"a menu item by Enter", true,
         [](CommandWindow &w) {
             openFileMenu(w);
             w.file->setActiveAction(w.menuSave);
             QTest::keyClick(w.file, Qt::Key_Return);
         },
         &CommandWindow::menuSave},
        {"a menu item by its letter", true,
         [](CommandWindow &w) {
             openFileMenu(w);
             QTest::keyClick(w.file, Qt::Key_R);
         },
         &CommandWindow::menuSave},
        {"the menu bar's own item", false,
         [](CommandWindow &w) {
             QTest::mouseClick(w.bar, Qt::LeftButton, {}, w.bar->actionGeometry(w.barSave).center());
         },
         &CommandWindow::barSave},
        {"a tool button", false, [](CommandWindow &w) { QTest::mouseClick(w.toolButton(), Qt::LeftButton); },
         &CommandWindow::toolSave},
        {"a shortcut", false,
         [](CommandWindow &) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
         },
         &CommandWindow::shortcutSave},
    };
    const QString partDate = QStringLiteral("12/1");
    const QString partWhy = readDateTimeEntry(partDate, QStringLiteral("mm/dd/yyyy")).refusal;
    ASSERT_FALSE(partWhy.isEmpty());
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        CommandWindow w(q.get());
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QAction *command = w.*way.command;

        // A date typed in part: refused with why, once; the command is not done; the box shows
        // its value from before and has the focus again.
        {
            w.date->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(w.date, partDate);
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Warning, partWhy);
            way.give(w);
            QCoreApplication::processEvents(); // a word the box says once control returns
            boxes.verify();
            EXPECT_TRUE(w.done.isEmpty()) << "done over a refused date";
            EXPECT_FALSE(w.date->isTyping());
            EXPECT_TRUE(w.date->isNull());
            EXPECT_EQ(w.focusWidget(), w.date);
            EXPECT_FALSE(w.file->isVisible());
            EXPECT_FALSE(w.row->isEditing());
        }
        // A whole date: taken before the command runs, which finds it in the row.
        {
            QApplication::setActiveWindow(&w); // this platform leaves no window active after a menu
            w.date->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(w.date, QStringLiteral("12/18/2025"));
            ui::ScriptedResponder none;
            way.give(w);
            QCoreApplication::processEvents();
            none.verify();
            ASSERT_EQ(w.done.size(), 1);
            EXPECT_EQ(w.done[0].command, command->text());
            EXPECT_FALSE(w.done[0].typing) << "the command ran while the date was still being typed";
            EXPECT_EQ(w.done[0].seen, QDate(2025, 12, 18));
            EXPECT_EQ(w.date->text(), "12/18/2025");
            w.done.clear();
        }
        // A number box holding what is no number yet: written first, or refused with its word and
        // the command not done. A menu opening over the box has left it already (its word comes
        // then), so the item acts on the value put back.
        if (!way.popup) {
            QApplication::setActiveWindow(&w);
            w.age->setFocus(Qt::TabFocusReason);
            w.age->selectAll();
            QTest::keyClicks(w.age, "x");
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Warning,
                         "'x' is not a valid whole number. Enter a whole number from 0 to 2,147,483,647.");
            way.give(w);
            QCoreApplication::processEvents();
            boxes.verify();
            EXPECT_TRUE(w.done.isEmpty()) << "done over a refused number";
            EXPECT_EQ(w.age->text(), "40");
        }
        // A quantity past the box's range: refused with why, once, the command not done, the
        // quantity from before in the box and the focus in it.
        {
            QApplication::setActiveWindow(&w);
            w.quantity->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(w.quantity, "10001");
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Warning,
                         "'10001' is not a quantity. Enter a whole number from 1 to 10,000.");
            way.give(w);
            QCoreApplication::processEvents();
            boxes.verify();
            EXPECT_TRUE(w.done.isEmpty()) << "done over a refused quantity";
            EXPECT_FALSE(w.quantity->isTyping());
            EXPECT_EQ(w.quantity->value(), 1);
            EXPECT_EQ(w.quantity->text(), "1");
            EXPECT_EQ(w.focusWidget(), w.quantity);
            EXPECT_FALSE(w.file->isVisible());
        }
        // A whole quantity: taken before the command runs.
        {
            QApplication::setActiveWindow(&w);
            w.quantity->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(w.quantity, "1,200");
            ui::ScriptedResponder none;
            way.give(w);
            QCoreApplication::processEvents();
            none.verify();
            ASSERT_EQ(w.done.size(), 1);
            EXPECT_FALSE(w.done[0].quantityTyping)
                << "the command ran while the quantity was still being typed";
            EXPECT_EQ(w.done[0].quantity, 1200);
            EXPECT_EQ(w.quantity->text(), "1200");
            w.done.clear();
        }
        if (w.row->isEditing()) w.row->cancel();
    }
}

// The box's own menu (as its context menu) works on the typing: choosing from it takes nothing.
TEST_P(FocusedTypingTest, TheBoxsOwnMenuLeavesTheTypingGoingOn) {
    CommandWindow w(q.get());
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.date->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(w.date, "12/1");
    QMenu own(w.date->findChild<QLineEdit *>());
    bool chosen = false;
    QAction *item = own.addAction(QStringLiteral("Select All"));
    QObject::connect(item, &QAction::triggered, [&] { chosen = true; });
    own.popup(w.date->mapToGlobal(QPoint(5, 5)));
    QTRY_VERIFY(own.isVisible());
    ui::ScriptedResponder none;
    own.setActiveAction(item);
    QTest::keyClick(&own, Qt::Key_Return);
    none.verify();
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(w.date->isTyping());
    EXPECT_EQ(w.date->text(), "12/1");
}

INSTANTIATE_TEST_SUITE_P(Backends, FocusedTypingTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
