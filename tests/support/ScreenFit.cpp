#include "ScreenFit.h"
#include <QLayout>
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

} // namespace tvxtest
