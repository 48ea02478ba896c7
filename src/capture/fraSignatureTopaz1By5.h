#pragma once
// The signature box of the pad with a one-by-five text display (device type 0), over the pad
// interface: the serial pad where the box's port has one, the on-screen pad everywhere else.
#include "capture/fraSignatureBase.h"
#include "platform/capture/SignaturePad.h"
#include <QDateTime>
#include <memory>

class TfraSignatureTopaz1By5 : public TfraSignatureBase {
    Q_OBJECT
public:
    // Opens the box's pad with OpenSignaturePad unless one is given.
    TfraSignatureTopaz1By5(QWidget *owner, int comPort, std::shared_ptr<capture::SignaturePad> pad = {});
    ~TfraSignatureTopaz1By5() override;

    void SetFrameSelected(bool selected) override;
    QByteArray GetSignatureBMPStream() override;
    QString GetBindingInformation() override;
    void pbEditingClick() override;
    void pbAcceptClick() override;
    void pbClearClick() override;

    capture::SigningArea *SignatureComponent = nullptr;
    capture::SignaturePad *Pad() const { return FPad.get(); }
    bool LCDDevice() const { return FLCDDevice; }
    int NumberOfTablePoints() const;
    void ClearTablet();

    // The image: 422 by 74 pixels, pen 14 tablet units, the time of acceptance stamped.
    bool TimeStamp = true;
    int PenWidth = 14;
    int XSize = 422;
    int YSize = 74;
    // The strokes accepted (empty until then).
    const capture::SignatureStrokes &AcceptedStrokes() const { return FAccepted; }

private:
    void rewritePrompts();
    std::shared_ptr<capture::SignaturePad> FPad;
    bool FLCDDevice = false;
    capture::SignatureStrokes FAccepted;
    QDateTime FAcceptedAt;
};

// The boxes sign with at least this many points and more.
constexpr int kMinimumSignaturePoints = 20;
