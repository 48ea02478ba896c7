// Read-only boxes drawn on the window's colour, whenever they become read-only, and given back
// their colour when editable again; a colour a box's code chose is left alone.
#include "platform/ui/ReadOnlyLook.h"
#include "platform/ui/DateTimeEdit.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

QColor base(const QWidget &w) {
    return w.palette().color(QPalette::Base);
}
QColor window(const QWidget &w) {
    return w.palette().color(QPalette::Window);
}

} // namespace

TEST(ReadOnlyLook, ReadOnlyBoxesAreDrawnOnTheWindowsColour) {
    ui::drawReadOnlyBoxesReadOnly();
    QWidget form;
    auto *edit = new QLineEdit(&form);
    auto *memo = new QPlainTextEdit(&form);
    auto *date = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date, &form);
    auto *number = new QSpinBox(&form);
    const QColor editable = base(*edit);
    ASSERT_NE(editable, window(*edit));
    for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(memo),
                       static_cast<QWidget *>(date), static_cast<QWidget *>(number)}) {
        SCOPED_TRACE(w->metaObject()->className());
        w->setProperty("readOnly", true);
        EXPECT_EQ(base(*w), window(*w));
        EXPECT_EQ(w->palette().color(QPalette::Disabled, QPalette::Base),
                  w->palette().color(QPalette::Disabled, QPalette::Window));
        w->setProperty("readOnly", false);
        EXPECT_EQ(base(*w), editable);
    }
    // Made read-only before it is shown, as windows build their boxes.
    auto *late = new QLineEdit(&form);
    late->setReadOnly(true);
    form.show();
    EXPECT_EQ(base(*late), window(*late));

    // A box its code coloured keeps the colour, read-only or not.
    QPalette yellow = edit->palette();
    yellow.setColor(QPalette::Base, Qt::yellow);
    edit->setPalette(yellow);
    edit->setReadOnly(true);
    EXPECT_EQ(base(*edit), QColor(Qt::yellow));
    edit->setReadOnly(false);
    memo->setReadOnly(true);
    QPalette marked = memo->palette();
    marked.setColor(QPalette::Base, Qt::yellow);
    memo->setPalette(marked);
    memo->setReadOnly(false);
    EXPECT_EQ(base(*memo), QColor(Qt::yellow));
}
