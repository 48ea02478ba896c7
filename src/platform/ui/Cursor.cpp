/*
 * Maps one cursor setting onto Qt's stack of override cursors, using at most one entry: the first
 * other shape pushes it, further shapes change it, the arrow pops it. WaitCursor saves and
 * restores the setting, so instances can nest.
 */
#include "Cursor.h"
#include <QCursor>
#include <QGuiApplication>

namespace ui {

namespace {
Qt::CursorShape g_shape = Qt::ArrowCursor;
bool g_pushed = false;
} // namespace

void setScreenCursor(Qt::CursorShape shape) {
    if (shape == g_shape) return;
    g_shape = shape;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) return;
    if (shape == Qt::ArrowCursor) {
        // Pops only an entry pushed here, leaving others' override cursors alone.
        if (g_pushed) QGuiApplication::restoreOverrideCursor();
        g_pushed = false;
    } else if (g_pushed) {
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(shape));
        g_pushed = true;
    }
}

Qt::CursorShape screenCursor() {
    return g_shape;
}

WaitCursor::WaitCursor() : m_previous(screenCursor()) {
    setScreenCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    setScreenCursor(m_previous);
}

} // namespace ui
