#pragma once
// The three looks a page control offers in its View menu.
class QTabWidget;

namespace ui {

enum class TabStyle { Tabs, Buttons, Flat };

void setTabStyle(QTabWidget *tabs, TabStyle style);

} // namespace ui
