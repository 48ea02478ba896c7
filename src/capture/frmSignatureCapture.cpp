/*
 * Shows a fixed window that explains where signatures are taken, with Capture and Verify greyed
 * and Close as the one working button. ViewSignatureCapture builds it over the active window, runs
 * it modally and turns an exception into a message and a result of its own.
 */
#include "capture/frmSignatureCapture.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {
// Starts in lower case because it follows a colon in both places that use it, the text and the
// tooltips.
const char *const kSignedWhenPrinted = "signatures are taken when a report that needs them is printed.";
} // namespace

TfrmSignatureCapture::TfrmSignatureCapture(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmSignatureCapture"));
    setWindowTitle(QStringLiteral("Signature Capture And Verification"));
    auto *outer = new QVBoxLayout(this);
    memSignature = new QPlainTextEdit(this);
    memSignature->setObjectName(QStringLiteral("memSignature"));
    memSignature->setFrameShape(QFrame::NoFrame);
    memSignature->setReadOnly(true);
    memSignature->setPlainText(
        QStringLiteral("Capture and Verify are not available in this window: %1\n\nThe Signature Reports "
                       "window then shows the report with a box for each signer, who signs there on the "
                       "signature pad or on the screen; the signed report is kept on the Attachments tab.")
            .arg(QLatin1String(kSignedWhenPrinted)));
    outer->addWidget(memSignature, 1);
    lblStatus = new QLabel(QStringLiteral("N / A"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblStatus->setAlignment(Qt::AlignCenter);
    outer->addWidget(lblStatus);
    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Keeps Enter from pressing a button that merely became the dialog's default.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnCapture = button("btnCapture", QStringLiteral("Capture"));
    btnVerify = button("btnVerify", QStringLiteral("Verify"));
    buttons->addStretch(1);
    btnClose = button("btnClose", QStringLiteral("Close"));
    // These two have no click handler, so enabling them alone would give buttons that do nothing.
    for (QPushButton *b : {btnCapture, btnVerify}) {
        b->setEnabled(false);
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(QStringLiteral("Not available: %1").arg(QLatin1String(kSignedWhenPrinted)));
    }
    outer->addLayout(buttons);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(420, 260);
}

int ViewSignatureCapture() {
    try {
        QWidget *main = qApp->activeWindow();
        // The pointer destroys the window on return, also after an exception; as a child it would
        // otherwise live on until its parent goes.
        auto w = std::make_unique<TfrmSignatureCapture>(main);
        // Centred on the window it was opened from.
        if (main) w->move(main->frameGeometry().center() - w->rect().center());
        // Close rejects the dialog, so the usual answer is 0.
        return w->exec();
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TfrmSignatureCapture.ViewSignatureCapture"));
        // Differs from the dialog results 0 for rejected and 1 for accepted, so a caller can tell
        // a failure from a close.
        return 3;
    }
}
