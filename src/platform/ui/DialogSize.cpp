#include "DialogSize.h"
#include <QBoxLayout>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QSpacerItem>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace ui {

namespace {
// What a title bar takes beside the title: the window's icon, its buttons and the spacing.
constexpr int kTitleBarRoom = 100;
// The room a window manager's frame takes at each side of a window.
constexpr int kFrameSide = 2;
// The window's property that keeps its title row, once made.
const char *const kTitleRow = "tvxTitleRow";
// What the title needs, but never past the screen: a title longer than that is cut there.
int titleWidthOnScreen(const QWidget *window) {
    int need = titleBarWidth(window);
    if (const QScreen *screen = window->screen())
        need = std::min(need, screen->availableGeometry().width() - 2);
    return need;
}
} // namespace

int titleBarWidth(const QWidget *window) {
    QString shown = window->windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !shown.endsWith(program))
        shown += (shown.isEmpty() ? QString() : QStringLiteral(" \u2014 ")) + program;
    // The desktop draws the title in its own face, not the window's (a window of fixed-pitch text
    // keeps a title bar like any other): the wider of the two stands for it.
    int widest = 0;
    for (QFont f : {window->font(), QGuiApplication::font()}) {
        f.setBold(true);
        widest = std::max(widest, QFontMetrics(f).horizontalAdvance(shown));
    }
    return widest + kTitleBarRoom;
}

void reserveTitleWidth(QWidget *window) {
    QLayout *l = window->layout();
    const int need = titleWidthOnScreen(window);
    if (!l) {
        window->setMinimumWidth(std::max(window->minimumWidth(), need));
        return;
    }
    const QMargins m = l->contentsMargins();
    const int width = std::max(0, need - m.left() - m.right());
    auto *row = reinterpret_cast<QSpacerItem *>(window->property(kTitleRow).value<quintptr>());
    if (row && l->indexOf(row) >= 0) {
        row->changeSize(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        l->invalidate();
        return;
    }
    row = new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    auto *box = qobject_cast<QBoxLayout *>(l);
    if (auto *grid = qobject_cast<QGridLayout *>(l)) {
        grid->addItem(row, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    } else if (box &&
               (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop)) {
        box->addItem(row);
    } else {
        delete row;
        window->setMinimumWidth(std::max(window->minimumWidth(), need));
        return;
    }
    window->setProperty(kTitleRow, QVariant::fromValue(quintptr(row)));
}

void keepTitleWhole(QWidget *window) {
    const Qt::WindowFlags flags = window->windowFlags();
    const Qt::WindowType type = window->windowType();
    if (!window->isWindow() || flags.testFlag(Qt::FramelessWindowHint) || type == Qt::Popup ||
        type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
        return;
    const int need = titleWidthOnScreen(window);
    if (window->width() >= need) return; // a window wide enough is left as it is
    QLayout *l = window->layout();
    if (window->maximumWidth() < need) {
        if (window->minimumWidth() == window->maximumWidth())
            window->setFixedWidth(need);
        else
            window->setMaximumWidth(need);
    }
    if (l) {
        reserveTitleWidth(window);
        l->activate();
    } else {
        window->setMinimumWidth(std::max(window->minimumWidth(), need));
    }
    if (window->width() < need) window->resize(need, window->height());
}

void widenOver(QWidget *window, const QWidget *under) {
    if (!under || !under->isVisible()) return;
    // `under`, maximised on the workstation, tells the room its screen has.
    const int width = std::min(under->width() - 2 * kFrameSide, window->maximumWidth());
    if (width > window->width()) window->resize(width, window->height());
}

void fixDialogSize(QWidget *dialog, int minWidth) {
    dialog->ensurePolished();
    QLayout *l = dialog->layout();
    if (l && l->sizeConstraint() == QLayout::SetFixedSize) {
        reserveTitleWidth(dialog);
        l->activate();
        return;
    }
    if (l) l->activate();
    const int title = titleWidthOnScreen(dialog);
    const bool fixedWidth = dialog->minimumWidth() == dialog->maximumWidth();
    const int width = fixedWidth
                          ? std::max(dialog->minimumWidth(), title)
                          : std::max({dialog->sizeHint().width(), dialog->minimumWidth(), minWidth, title});
    if (fixedWidth && dialog->minimumHeight() == dialog->maximumHeight()) {
        // A size fixed whole keeps its height.
        dialog->setFixedWidth(width);
        return;
    }
    if (fixedWidth) dialog->setFixedWidth(width);
    if (l) l->activate();
    int height = dialog->hasHeightForWidth() ? dialog->heightForWidth(width) : -1;
    if (height < 0) height = dialog->sizeHint().height();
    dialog->setFixedSize(width, std::max(height, dialog->minimumHeight()));
}

} // namespace ui
