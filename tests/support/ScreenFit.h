#pragma once
// Whether a window can be used on the smallest workstation screen, 1366x768, under a window
// manager's title bar and borders: it opens no larger than that and can be made that small (its
// layout does not hold it bigger), so that every button stays on the screen.
#include <QSize>
#include <gtest/gtest.h>

class QWidget;

namespace tvxtest {

// The room a window's own area has on that screen.
inline constexpr QSize kWorkstationClient{1366 - 2, 768 - 25};

testing::AssertionResult fitsWorkstationScreen(QWidget *window);

// At the size the window has, every page of its tab controls (each shown in turn) shows its
// controls without sideways scrolling: no scroll box holds content wider than its view.
testing::AssertionResult needsNoSidewaysScrolling(QWidget *window);
// The width a window needs for the window manager to show its whole title: the title with the
// program's name the desktop adds to it (unless it ends with it), in bold, in the window's face or
// the desktop's whichever is wider, beside the title bar's icon and buttons (about 100 pixels); no
// more than the screen's width, where a longer title is cut whatever the window does.
int titleBarNeeds(const QWidget *window);

} // namespace tvxtest
