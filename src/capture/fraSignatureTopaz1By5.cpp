/*
 * Runs one signature box on top of a pad, taking it from editing to accepted or cleared while the
 * pad's capturing, the drawing area and the kept strokes change with it. Editing turns capturing
 * on, accepting copies the pad's strokes and the time into the box, and clearing drops that copy.
 * The image and the binding text are built from the copy and not from the pad. The binding text
 * also needs ExportedFile and BindingKey set beforehand, so it comes after the export.
 */
#include "capture/fraSignatureTopaz1By5.h"
#include "capture/SignatureBinding.h"
#include "capture/SignaturePads.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QFile>
#include <QLayout>
#include <QPushButton>

TfraSignatureTopaz1By5::TfraSignatureTopaz1By5(QWidget *owner, int comPort, std::shared_ptr<capture::SignaturePad> pad)
    : TfraSignatureBase(owner, comPort) {
    try {
        FPad = pad ? std::move(pad) : OpenSignaturePad(comPort);
        SignatureComponent = new capture::SigningArea(pnlSignature);
        SignatureComponent->setFixedSize(345, 89);
        SignatureComponent->setPad(FPad.get());
        SignatureComponent->installEventFilter(this);
        pnlSignature->layout()->addWidget(SignatureComponent);
        pnlSignature->layout()->setAlignment(SignatureComponent, Qt::AlignCenter);
        // The active mark is set here, and only for a connected pad. The handlers test it before
        // they touch FPad, which may be null.
        if (FPad && FPad->isConnected()) {
            FLCDDevice = FPad->hasLcd();
            SetSignaturePadActive(true);
            if (FLCDDevice) FPad->clearLcd();
            else FPad->clearTablet();
        }
    } catch (const std::exception &e) {
        // The failure leaves as a runtime_error with its text kept; AddSignatureFrames catches it
        // and decides whether to show it.
        throw std::runtime_error(
            (QStringLiteral("There was an unknown error creating the signature.  Please \r\ncontact your system "
                            "administrator.  Error: ") +
             QString::fromUtf8(e.what()))
                .toStdString());
    }
}

TfraSignatureTopaz1By5::~TfraSignatureTopaz1By5() {
    // The first box leaves the pad idle for the next signing.
    if (FPad && SignaturePadActive() && SignaturePosition == 1) {
        if (FLCDDevice) FPad->clearLcd();
        FPad->setCapturing(false);
        FPad->reset();
    }
}

int TfraSignatureTopaz1By5::NumberOfTablePoints() const {
    return FPad ? FPad->numberOfTabletPoints() : 0;
}

void TfraSignatureTopaz1By5::ClearTablet() {
    if (FPad) FPad->clearTablet();
}

void TfraSignatureTopaz1By5::rewritePrompts() {
    // FLCDDevice is set only once FPad was found present and connected, so this test also guards
    // the pointer.
    if (!FLCDDevice) return;
    FPad->clearLcd();
    FPad->showPrompts();
}

void TfraSignatureTopaz1By5::pbEditingClick() {
    ui::setScreenCursor(Qt::WaitCursor);
    TfraSignatureBase::pbEditingClick();
    if (SignaturePadActive()) {
        if (FLCDDevice) FPad->showPrompts();
        FPad->clearTablet();
        ui::setScreenCursor(Qt::ArrowCursor);
        FPad->setCapturing(true);
        SignatureComponent->setLive(true);
        SignatureComponent->setFocus();
    }
    ui::setScreenCursor(Qt::ArrowCursor);
}

void TfraSignatureTopaz1By5::pbAcceptClick() {
    // The comparison is strict: 20 points are refused, 21 are enough.
    if (SignaturePadActive() && NumberOfTablePoints() > kMinimumSignaturePoints) {
        // The copy is taken before capturing stops and the display is rewritten, because the image
        // and binding are made from it later.
        FAccepted = FPad->strokes();
        FAcceptedAt = QDateTime::currentDateTime();
        SignatureComponent->setStrokes(FAccepted, FPad->logicalSize());
        SignatureComponent->setLive(false);
        TfraSignatureBase::pbAcceptClick();
        FPad->setCapturing(false);
        rewritePrompts();
    } else {
        ui::MessageBox::information(QStringLiteral("Please enter a signature to accept."));
    }
}

void TfraSignatureTopaz1By5::pbClearClick() {
    TfraSignatureBase::pbClearClick();
    FAccepted.clear();
    if (SignaturePadActive()) {
        SignatureComponent->setStrokes({}, FPad->logicalSize());
        SignatureComponent->setLive(false);
        FPad->setCapturing(false);
        FPad->clearTablet();
        rewritePrompts();
    }
}

void TfraSignatureTopaz1By5::SetFrameSelected(bool selected) {
    TfraSignatureBase::SetFrameSelected(selected);
    // Leaving a box being signed ends its signing: accepted when the signer says so, else cleared.
    if (selected || SignatureStatus() != mtEditing) return;
    // With 20 points or fewer there is nothing that could be accepted, so the box is cleared
    // without a question.
    if (SignaturePadActive() && NumberOfTablePoints() > kMinimumSignaturePoints) {
        if (ui::MessageBox::confirm(QStringLiteral("Do you want to accept the ") + CaptureLabelCaption() +
                                    QStringLiteral(" signature?")))
            pbAccept->click();
        else
            pbClear->click();
    } else {
        pbClear->click();
    }
}

QByteArray TfraSignatureTopaz1By5::GetSignatureBMPStream() {
    // Points are summed over all strokes: strokes of 12 and 9 points make 21 and give an image, 12
    // and 8 make 20 and give an empty array.
    int points = 0;
    for (const QPolygon &s : FAccepted)
        points += int(s.size());
    if (!SignaturePadActive() || points <= kMinimumSignaturePoints) return {};
    FPad->setCapturing(false);
    const QString stamp = TimeStamp ? FAcceptedAt.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")) : QString();
    return capture::BmpBytes(capture::SignatureImage(FAccepted, FPad->logicalSize(), QSize(XSize, YSize), PenWidth, stamp));
}

QString TfraSignatureTopaz1By5::GetBindingInformation() {
    // A missing export, no accepted strokes or a file that will not open gives an empty string,
    // not an error.
    if (!SignaturePadActive() || ExportedFile.isEmpty() || FAccepted.isEmpty()) return {};
    QFile f(ExportedFile);
    if (!f.open(QIODevice::ReadOnly)) return {};
    FPad->setCapturing(false);
    return capture::BindingText(BindingKey, f.readAll(), FAccepted);
}
