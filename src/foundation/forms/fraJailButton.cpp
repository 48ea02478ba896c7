/*
 * Draws its own close and cancel images and puts them on a single tool button that ends the
 * surrounding dialog. The constructor prepares the images and the button, SetButtonType picks
 * image, caption and result for a type, and a click passes that result to the dialog. The result
 * is kept in FModalResult, which the host may also set itself.
 */
#include "foundation/forms/fraJailButton.h"
#include <QDialog>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The four images: a dark cross for close, a red circle with a bar for cancel, each with a greyed
// copy for the disabled button.
QPixmap drawImage(bool cancel, bool disabled) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink =
        disabled ? QColor(160, 160, 160) : (cancel ? QColor(200, 30, 30) : QColor(40, 60, 110));
    QPen pen(ink, 3.2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    if (cancel) {
        p.drawEllipse(QRectF(3.5, 3.5, 17, 17));
        p.drawLine(QPointF(7, 17), QPointF(17, 7));
    } else {
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    }
    return pm;
}
} // namespace

TfraJailButton::TfraJailButton(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("fraJailButton"));
    ilButton = {drawImage(false, false), drawImage(false, true), drawImage(true, false),
                drawImage(true, true)};
    bbButton = new QToolButton(this);
    bbButton->setObjectName(QStringLiteral("bbButton"));
    bbButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bbButton->setIconSize(QSize(24, 24));
    bbButton->setMinimumSize(75, 50);
    bbButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(bbButton);
    connect(bbButton, &QToolButton::clicked, this, &TfraJailButton::bbButtonClick);
    // FButtonType is still btNone here, so the call gets past the same-type check. It has to come
    // last, as it uses both ilButton and bbButton.
    SetButtonType(btClose);
}

void TfraJailButton::SetButtonType(TJailButtonType type) {
    // Asking for the current type again changes nothing, so a result given through SetModalResult
    // survives it.
    if (type == FButtonType) return;
    FButtonType = type;
    QIcon icon;
    QString caption;
    int result = 0;
    switch (type) {
    case btNone:
        caption = QStringLiteral("Not Set");
        result = 0;
        break;
    case btClose:
        icon.addPixmap(ilButton[0], QIcon::Normal);
        icon.addPixmap(ilButton[1], QIcon::Disabled);
        caption = QStringLiteral("&Close");
        result = 3; // the abort result, as the hosts expect
        break;
    case btCancel:
        icon.addPixmap(ilButton[2], QIcon::Normal);
        icon.addPixmap(ilButton[3], QIcon::Disabled);
        caption = QStringLiteral("&Cancel");
        result = 2;
        break;
    }
    bbButton->setIcon(icon);
    bbButton->setText(caption);
    // With AppSetsModalResults on, only the look changes and the host's result stays.
    if (!AppSetsModalResults) FModalResult = result;
}

// window() finds the top-level widget however deeply the frame is nested. If that is not a
// QDialog, the click has no effect.
void TfraJailButton::bbButtonClick() {
    if (FModalResult == 0) return;
    if (auto *dlg = qobject_cast<QDialog *>(window())) dlg->done(FModalResult);
}
