#include "ScreenFit.h"
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace tvxtest {

testing::AssertionResult fitsWorkstationScreen(QWidget *window) {
    window->ensurePolished(); // the window's font is set as it is polished
    if (QLayout *l = window->layout()) l->activate();
    const auto within = [](QSize s) {
        return s.width() <= kWorkstationClient.width() && s.height() <= kWorkstationClient.height();
    };
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    const QString name = window->objectName();
    if (!within(least))
        return testing::AssertionFailure() << qPrintable(name) << " cannot be made smaller than " << least.width()
                                           << "x" << least.height();
    if (!window->isMaximized() && !within(window->size()))
        return testing::AssertionFailure() << qPrintable(name) << " opens at " << window->width() << "x"
                                           << window->height();
    return testing::AssertionSuccess();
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
    return qMin(widest + 100, screen);
}

} // namespace tvxtest
