/*
 * Measures live windows against a small workstation screen and reports misfits as gtest failures
 * with the sizes found. One check compares the smallest and current sizes with kWorkstationClient.
 * Another walks the visible scroll boxes and turns the tab pages one by one, recursing into each
 * and gathering its findings in one list. The last function only computes a width from the title
 * text and changes nothing on the window.
 */
#include "ScreenFit.h"
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QWidget>

namespace tvxtest {

testing::AssertionResult fitsWorkstationScreen(QWidget *window) {
    window->ensurePolished(); // the window's font is set as it is polished
    // Activating the layout applies its pending changes, so the minimum sizes read below are
    // current.
    if (QLayout *l = window->layout()) l->activate();
    const auto within = [](QSize s) {
        return s.width() <= kWorkstationClient.width() && s.height() <= kWorkstationClient.height();
    };
    // Either an explicit minimum or the layout's own can hold the window open, so the larger
    // counts in each dimension: 1300x750 fails on height alone, as 750 exceeds 743.
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    const QString name = window->objectName();
    if (!within(least))
        return testing::AssertionFailure() << qPrintable(name) << " cannot be made smaller than " << least.width()
                                           << "x" << least.height();
    // A maximized window takes its size from the screen the test runs on, so that size is not held
    // against it.
    if (!window->isMaximized() && !within(window->size()))
        return testing::AssertionFailure() << qPrintable(name) << " opens at " << window->width() << "x"
                                           << window->height();
    return testing::AssertionSuccess();
}

namespace {

// The scroll boxes shown under `root` whose content is wider than their view; the tab controls
// shown there have each of their pages looked at.
void sidewaysScrolled(QWidget *root, const QString &where, QStringList &found) {
    // Turning a page leaves layout events pending; until they run, the widths read below could be
    // stale.
    QApplication::processEvents();
    for (QScrollArea *s : root->findChildren<QScrollArea *>()) {
        // Boxes on pages not in front are skipped here and measured when the recursion shows their
        // page.
        if (!s->isVisible() || !s->widget()) continue;
        const int content = s->widget()->width();
        const int view = s->viewport()->width();
        QWidget *named = s;
        while (named && named->objectName().isEmpty())
            named = named->parentWidget();
        if (content > view)
            found << QStringLiteral("%1%2 is %3 wide in a view of %4")
                         .arg(where, named ? named->objectName() : QStringLiteral("a scroll box"))
                         .arg(content)
                         .arg(view);
    }
    for (QTabWidget *tabs : root->findChildren<QTabWidget *>()) {
        if (!tabs->isVisible()) continue;
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            // The page in front was already covered through `root`, nested tab controls included.
            if (i == was) continue;
            tabs->setCurrentIndex(i);
            const QString page = where + tabs->tabText(i) + QStringLiteral(": ");
            if (tabs->currentIndex() != i) {
                found << page + QStringLiteral("cannot be shown");
                continue;
            }
            sidewaysScrolled(tabs->widget(i), page, found);
        }
        tabs->setCurrentIndex(was);
    }
}

} // namespace

testing::AssertionResult needsNoSidewaysScrolling(QWidget *window) {
    if (!window->isVisible()) return testing::AssertionFailure() << "the window is not shown";
    QStringList found;
    sidewaysScrolled(window, QString(), found);
    // Boxes without names that share a named ancestor and the same widths give identical texts.
    found.removeDuplicates();
    if (found.isEmpty()) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << qPrintable(window->objectName()) << " at " << window->width() << "x" << window->height() << ": "
           << qPrintable(found.join(QStringLiteral("; ")));
}

int titleBarNeeds(const QWidget *window) {
    QString shown = window->windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !shown.endsWith(program)) shown += QStringLiteral(" \u2014 ") + program;
    int widest = 0;
    for (QFont f : {window->font(), QGuiApplication::font()}) {
        f.setBold(true);
        widest = qMax(widest, QFontMetrics(f).horizontalAdvance(shown));
    }
    // A title longer than the screen is wide is cut there whatever the window does.
    const int screen = window->screen() ? window->screen()->availableGeometry().width() - 2 : widest + 100;
    // On a screen 1366 wide the cap is 1364: a title 500 wide needs 600, one 1300 wide gets 1364
    // rather than 1400.
    return qMin(widest + 100, screen);
}

} // namespace tvxtest
