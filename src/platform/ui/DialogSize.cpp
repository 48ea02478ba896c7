#include "DialogSize.h"
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QWidget>
#include <algorithm>

namespace ui {

namespace {
// What a title bar takes beside the title: the window's icon, its buttons and the spacing.
constexpr int kTitleBarRoom = 100;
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

void fixDialogSize(QWidget *dialog, int minWidth) {
    dialog->ensurePolished();
    if (QLayout *l = dialog->layout()) l->activate();
    const int width =
        dialog->minimumWidth() == dialog->maximumWidth()
            ? dialog->minimumWidth()
            : std::max({dialog->sizeHint().width(), dialog->minimumWidth(), minWidth, titleBarWidth(dialog)});
    int height = dialog->hasHeightForWidth() ? dialog->heightForWidth(width) : -1;
    if (height < 0) height = dialog->sizeHint().height();
    dialog->setFixedSize(width, std::max(height, dialog->minimumHeight()));
}

} // namespace ui
