// A window built straight on QDialog opens with the focus in its first box that takes a value, as
// the windows on the base forms do: not on a button, a read-only or a greyed box, nor on nothing.
// A focus the window's own code chose stays; a window without a box keeps Qt's choice.
#include "platform/ui/OpeningFocus.h"
#include "harness/ModalDriver.h"
#include "platform/ui/DateTimeEdit.h"
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Its controls in tab order from a list of kinds; `shown` runs in its own show event.
class Window : public QDialog {
public:
    explicit Window(const QStringList &controls) {
        setObjectName(QStringLiteral("wndOpening"));
        auto *layout = new QVBoxLayout(this);
        for (const QString &c : controls) {
            QWidget *w = nullptr;
            if (c.startsWith(QLatin1String("btn"))) {
                auto *b = new QPushButton(c.mid(3), this);
                if (c == QLatin1String("btnOK")) b->setDefault(true);
                w = b;
            } else if (c.startsWith(QLatin1String("cb"))) {
                auto *cb = new QComboBox(this);
                cb->addItems({QStringLiteral("A"), QStringLiteral("B")});
                w = cb;
            } else if (c.startsWith(QLatin1String("dtp"))) {
                w = new DateTimeEdit(DateTimeEdit::Kind::Date, this);
            } else {
                auto *e = new QLineEdit(this);
                e->setReadOnly(c.startsWith(QLatin1String("ro")));
                e->setEnabled(!c.startsWith(QLatin1String("off")));
                w = e;
            }
            w->setObjectName(c);
            layout->addWidget(w);
        }
    }
    std::function<void(Window &)> shown;

protected:
    void showEvent(QShowEvent *e) override {
        QDialog::showEvent(e);
        if (shown) shown(*this);
    }
};

QString focusedIn(QWidget *window) {
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    QWidget *f = QApplication::focusWidget();
    return f ? f->objectName() : QStringLiteral("(nothing)");
}

} // namespace

TEST(OpeningFocus, ADialogOpensWithTheFocusInItsFirstBox) {
    openDialogsOnTheirFirstBox();
    struct Case {
        const char *name;
        QStringList controls;
        std::function<void(Window &)> built, shown; // the window's own code
        QString focused;
    };
    const QList<Case> cases = {
        {"buttons, a read-only and a greyed box before it",
         {"btnPick", "roFacility", "offOCA", "dtpDate", "edtName", "btnOK", "btnCancel"},
         {},
         {},
         "dtpDate"},
        {"a default button and a button first",
         {"btnCancel", "cbAgency", "edtComments", "btnOK"},
         {},
         {},
         "cbAgency"},
        {"the first box greyed by the window's own showing",
         {"btnPick", "edtAgency", "edtComments", "btnOK"},
         {},
         [](Window &w) { w.findChild<QWidget *>("edtAgency")->setEnabled(false); },
         "edtComments"},
        {"a box chosen as it is built",
         {"edtAgency", "edtComments", "btnOK"},
         [](Window &w) { w.findChild<QWidget *>("edtComments")->setFocus(); },
         {},
         "edtComments"},
        {"a button chosen by its own showing",
         {"edtAgency", "btnPick", "btnOK"},
         {},
         [](Window &w) { w.findChild<QWidget *>("btnPick")->setFocus(); },
         "btnPick"},
        {"no box: the default button", {"btnPick", "btnOK"}, {}, {}, "btnOK"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window window(c.controls);
        if (c.built) c.built(window);
        window.shown = c.shown;
        QString focused;
        ModalDriver driver;
        driver.then("wndOpening", [&](ModalWindow &w) {
            focused = focusedIn(w.widget());
            w.reject();
        });
        window.exec();
        driver.verify();
        EXPECT_EQ(focused, c.focused);
    }
}
