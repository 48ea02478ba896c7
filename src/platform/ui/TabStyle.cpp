/*
 * Tabs keeps the page frame, Buttons drops it, and Flat drops the tab bar's base too.
 */
#include "TabStyle.h"
#include <QTabBar>
#include <QTabWidget>

namespace ui {

void setTabStyle(QTabWidget *tabs, TabStyle style) {
    tabs->setDocumentMode(style != TabStyle::Tabs);
    // Must come second: setDocumentMode sets the tab bar's base itself.
    tabs->tabBar()->setDrawBase(style != TabStyle::Flat);
}

} // namespace ui
