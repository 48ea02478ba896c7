/*
 * Shows a caption and a percentage in one topmost window that is driven through the static
 * _Execute. A run calls it once with bNew, then any number of times to move on, then with bKill; a
 * move without a window changes nothing.
 */
#include "frmProgressBar.h"
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
// Becomes null by itself if the window is destroyed elsewhere, so the tests below hold.
QPointer<TfrmProgressBar> g_window;
} // namespace

TfrmProgressBar::TfrmProgressBar() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmProgressBar"));
    // Closing the window merely hides it; _Execute alone deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    lblCaption = new QLabel(this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    layout->addWidget(lblCaption);
    layout->addWidget(pbProgress);
    resize(360, sizeHint().height());
}

TfrmProgressBar *TfrmProgressBar::Current() {
    return g_window.data();
}

QStringList &TfrmProgressBar::Shown() {
    static QStringList shown;
    return shown;
}

void TfrmProgressBar::setState(const QString &caption, int percent) {
    if (!caption.isEmpty()) {
        setWindowTitle(caption);
        lblCaption->setText(caption);
    }
    // 130 becomes 100 and -5 becomes 0; the record below keeps the limited value.
    pbProgress->setValue(qBound(0, percent, 100));
    Shown() << lblCaption->text() + QLatin1Char('|') + QString::number(pbProgress->value());
}

void TfrmProgressBar::_Execute(const QString &sCaption, bool bNew, bool bKill, int iPercent) {
    if (bNew) {
        delete g_window.data();
        g_window = new TfrmProgressBar();
        g_window->setState(sCaption, iPercent);
        g_window->show();
    } else if (bKill) {
        delete g_window.data();
        g_window = nullptr;
    } else if (g_window) {
        g_window->setState(sCaption, iPercent);
        // Paints at once, without waiting for the event loop.
        g_window->repaint();
    }
    QCoreApplication::processEvents();
}
