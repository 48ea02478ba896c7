#include "DialogSize.h"
#include <QLayout>
#include <QWidget>
#include <algorithm>

namespace ui {

void fixDialogSize(QWidget *dialog, int minWidth) {
    dialog->ensurePolished();
    if (QLayout *l = dialog->layout()) l->activate();
    const int width = dialog->minimumWidth() == dialog->maximumWidth()
                          ? dialog->minimumWidth()
                          : std::max({dialog->sizeHint().width(), dialog->minimumWidth(), minWidth});
    int height = dialog->hasHeightForWidth() ? dialog->heightForWidth(width) : -1;
    if (height < 0) height = dialog->sizeHint().height();
    dialog->setFixedSize(width, std::max(height, dialog->minimumHeight()));
}

} // namespace ui
