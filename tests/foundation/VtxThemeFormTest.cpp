/*
 * Tests how a themed form takes over the system message font, keeps the size differences its
 * controls were designed with, themes trees and calendars, and sizes itself to its title. The
 * fixture supplies the system font through a static provider, so the sizes do not depend on the
 * desktop the tests run on. A small sample form is built with known design fonts;
 * AfterConstruction or the first show then applies the theme, and the tests read the resulting
 * sizes.
 */
#include "foundation/forms/VtxThemeForm.h"
#include "QtPrint.h"
#include "ScreenFit.h"
#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The system message font for the test, and the designer's fonts of a small form.
class ThemeFormTest : public ::testing::Test {
protected:
    void SetUp() override { setSystemPoints(12); }
    // The provider is static and outlives the test. Clearing it keeps this test's font from
    // reaching later ones.
    void TearDown() override { VtxThemeSupport::SetSystemMessageFontProvider({}); }
    void setSystemPoints(double pt) {
        // Only the provider changes here. A form takes up the new size when AfterConstruction runs
        // or a font change event reaches it.
        VtxThemeSupport::SetSystemMessageFontProvider([pt] {
            QFont f(QApplication::font().family());
            f.setPointSizeF(pt);
            return f;
        });
    }
    static QFont designFont(double pt) {
        QFont f(QApplication::font().family());
        f.setPointSizeF(pt);
        return f;
    }

    struct Form {
        TVtxThemeForm form;
        QLabel *big, *plain, *courier, *inGroup;
        QGroupBox *group;
        QTextEdit *rich;
        Form() {
            // The form's 8 points are the base for the others: big is 4 above it, group 2 and
            // inGroup 3. plain sets no font and inherits. The widgets belong to the form, so the
            // raw pointers last as long as it does.
            form.setFont(designFont(8));
            big = new QLabel("Big", &form);
            big->setFont(designFont(12));
            plain = new QLabel("Follows the form", &form);
            courier = new QLabel("Fixed", &form);
            QFont c("Courier New");
            c.setPointSizeF(10);
            courier->setFont(c);
            group = new QGroupBox("Group", &form);
            group->setFont(designFont(10));
            inGroup = new QLabel("Inside", group);
            inGroup->setFont(designFont(11));
            rich = new QTextEdit(&form);
            rich->setFont(designFont(14));
        }
    };
};

} // namespace

TEST_F(ThemeFormTest, SystemFontIsClampedAndOwnFontsShiftBySameAmount) {
    Form f;
    // The form goes from 8 to 9 points, so each control that takes part gains 1 point.
    f.form.AfterConstruction();
    EXPECT_DOUBLE_EQ(f.form.font().pointSizeF(), 9);   // 12 clamped to 9
    EXPECT_DOUBLE_EQ(f.big->font().pointSizeF(), 13);  // designed at form + 4
    EXPECT_DOUBLE_EQ(f.plain->font().pointSizeF(), 9); // follows the form, not shifted twice
    EXPECT_DOUBLE_EQ(f.group->font().pointSizeF(), 11);
    EXPECT_DOUBLE_EQ(f.inGroup->font().pointSizeF(), 12); // nested controls shift too
    EXPECT_EQ(f.courier->font().family(), QFont("Courier New").family());
    EXPECT_DOUBLE_EQ(f.courier->font().pointSizeF(), 10); // another face keeps face and size
    EXPECT_DOUBLE_EQ(f.rich->font().pointSizeF(), 14);    // rich text keeps its fonts
}

TEST_F(ThemeFormTest, ClampWorksBothWays) {
    struct Case {
        double system, form;
    };
    for (const Case &c : QList<Case>{{12, 9}, {6, 8}, {8.5, 8.5}, {9, 9}, {8, 8}}) {
        setSystemPoints(c.system);
        Form f;
        f.form.AfterConstruction();
        EXPECT_DOUBLE_EQ(f.form.font().pointSizeF(), c.form) << c.system;
        // The design size plus the form's change: 8.5 gives 12 + 8.5 - 8 = 12.5, while 6 is raised
        // to 8 and leaves big at 12.
        EXPECT_DOUBLE_EQ(f.big->font().pointSizeF(), 12 + c.form - 8) << c.system;
    }
}

TEST_F(ThemeFormTest, RunsOnceBeforeTheFirstShowAndAgainWhenTheDesktopFontChanges) {
    Form f;
    f.form.show();
    EXPECT_DOUBLE_EQ(f.form.font().pointSizeF(), 9);
    f.form.AfterConstruction(); // already done: nothing shifts again
    EXPECT_DOUBLE_EQ(f.big->font().pointSizeF(), 13);

    setSystemPoints(6);
    QEvent change(QEvent::ApplicationFontChange);
    // The event goes straight to the form and is handled before sendEvent returns. The form drops
    // from 9 to 8, so big goes from 13 back to 12.
    QCoreApplication::sendEvent(&f.form, &change);
    EXPECT_DOUBLE_EQ(f.form.font().pointSizeF(), 8);
    EXPECT_DOUBLE_EQ(f.big->font().pointSizeF(), 12);
    EXPECT_DOUBLE_EQ(f.plain->font().pointSizeF(), 8);
    f.form.hide();
}

TEST_F(ThemeFormTest, TreesAndCalendarsAreThemed) {
    const QPalette keep = QApplication::palette();
    QPalette grey = keep;
    grey.setColor(QPalette::Base, QColor(230, 230, 230));
    QApplication::setPalette(grey);
    {
        // The inner block destroys the form and its widgets before the application palette is put
        // back.
        TVtxThemeForm form;
        auto *tree = new QTreeView(&form);
        auto *date = new QDateTimeEdit(&form);
        date->setCalendarPopup(true);
        // The calendar starts with a white base of its own, so the grey found later shows that
        // theming replaced it.
        QPalette white = date->calendarWidget()->palette();
        white.setColor(QPalette::Base, Qt::white);
        date->calendarWidget()->setPalette(white);
        form.AfterConstruction();
        EXPECT_TRUE(tree->isAnimated());
        EXPECT_TRUE(tree->allColumnsShowFocus());
        EXPECT_EQ(date->calendarWidget()->palette().color(QPalette::Base), QColor(230, 230, 230));
    }
    QApplication::setPalette(keep);
}

TEST_F(ThemeFormTest, ClosingTheWindowAnswersCancel) {
    TVtxThemeForm form;
    form.show();
    form.reject();
    // QDialog::Rejected is 0, so the result of a plain QDialog would not pass here.
    EXPECT_EQ(form.result(), 2);
}

TEST_F(ThemeFormTest, StartupFormsStandOnTheirOwn) {
    TVtxStartupForm splash;
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::Window));
    // Qt::Tool contains the Window bit, so the check above would also pass for a tool window.
    EXPECT_FALSE(splash.windowFlags().testFlag(Qt::Tool));
    TVtxMainThemeForm main;
    main.setFont(designFont(8));
    auto *l = new QLabel("x", &main);
    l->setFont(designFont(10));
    main.AfterConstruction();
    EXPECT_DOUBLE_EQ(main.font().pointSizeF(), 9);
    EXPECT_DOUBLE_EQ(l->font().pointSizeF(), 11);
}

// A window with a title bar is as wide as its whole title as it shows, however its size was made:
// by its layout, fixed in code, fixed by its layout; a window without a title bar keeps its size.
TEST_F(ThemeFormTest, AWindowIsAsWideAsItsWholeTitle) {
    const QString keep = QGuiApplication::applicationDisplayName();
    // Qt can add the display name to the title as shown, which makes the title wider, so the test
    // sets a known one.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tarvex Module"));
    struct Case {
        const char *what;
        std::function<void(TVtxThemeForm &)> make;
    };
    const QList<Case> cases = {
        {"sized by its layout",
         [](TVtxThemeForm &f) {
             auto *g = new QGridLayout(&f);
             g->addWidget(new QLabel(QStringLiteral("From"), &f), 0, 0);
             g->addWidget(new QPushButton(QStringLiteral("&Ok"), &f), 1, 1);
         }},
        {"width fixed in code",
         [](TVtxThemeForm &f) {
             auto *v = new QVBoxLayout(&f);
             v->addWidget(new QPushButton(QStringLiteral("&Ok"), &f));
             f.setFixedWidth(150);
         }},
        {"size fixed by its layout",
         [](TVtxThemeForm &f) {
             auto *v = new QVBoxLayout(&f);
             v->addWidget(new QPushButton(QStringLiteral("&Ok"), &f));
             v->setSizeConstraint(QLayout::SetFixedSize);
         }},
        {"no layout", [](TVtxThemeForm &f) { f.resize(120, 60); }},
    };
    for (const Case &c : cases) {
        TVtxThemeForm form;
        c.make(form);
        // The title comes after the size was made, so even the fixed width of 150 has to give way
        // to it.
        form.setWindowTitle(QStringLiteral("Select Dorm and Date/Time Range"));
        form.show();
        EXPECT_GE(form.width(), tvxtest::titleBarNeeds(&form)) << c.what;
        EXPECT_GE(form.minimumWidth(), tvxtest::titleBarNeeds(&form))
            << c.what << ": it cannot be made narrower";
    }
    // A title longer than the screen is wide is cut there: the window stays on the screen.
    TVtxThemeForm wide;
    new QVBoxLayout(&wide);
    // Each of the 40 blanks becomes a word and a blank, 240 characters in all.
    wide.setWindowTitle(QString(40, QLatin1Char(' ')).replace(QLatin1String(" "), QLatin1String("Title ")));
    wide.show();
    EXPECT_EQ(wide.width(), wide.screen()->availableGeometry().width() - 2);
    TVtxThemeForm bare(nullptr, Qt::FramelessWindowHint);
    bare.setWindowTitle(QStringLiteral("Select Dorm and Date/Time Range"));
    bare.setFixedSize(189, 39);
    bare.show();
    EXPECT_EQ(bare.size(), QSize(189, 39)) << "no title bar, nothing to keep whole";
    QGuiApplication::setApplicationDisplayName(keep);
}
