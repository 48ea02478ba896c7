#pragma once
// A signature box: who signs, the state of the signature (not accepted, editing, accepted), the
// pad's connection and the Edit, Accept and Clear buttons. The pad itself is driven by the
// descendant.
#include <QFrame>
#include <functional>

class QLabel;
class QPushButton;

enum TSignatureStatus { mtAccepted = 0, mtNotAccepted = 1, mtEditing = 2 };

class TfraSignatureBase : public QFrame {
    Q_OBJECT
public:
    TfraSignatureBase(QWidget *owner, int comPort);
    ~TfraSignatureBase() override;

    bool FrameSelected() const { return FFrameSelected; }
    virtual void SetFrameSelected(bool selected);
    TSignatureStatus SignatureStatus() const { return FSignatureSatus; }
    void SetSignatureStatus(TSignatureStatus status);
    QString CaptureLabelCaption() const { return FCaptureLabelCaption; }
    void SetCaptureLabelCaption(const QString &caption);
    bool SignaturePadActive() const { return FSignaturePadActive; }
    void SetSignaturePadActive(bool active);
    // Told when the box is entered or one of its buttons pressed while it is not selected.
    std::function<void(TfraSignatureBase *)> UpdateSelected;

    // The signature as a BMP image; empty when there is none.
    virtual QByteArray GetSignatureBMPStream() = 0;
    // The text binding the signature to ExportedFile; empty when there is none.
    virtual QString GetBindingInformation() = 0;

    QString SignatureField, BindingField, ExportedFile;
    int SignatureType = 0;
    int SignaturePosition = 0;
    int ComPort = 0;
    bool FirstSignature = false;
    // The site's binding key (SignatureBinding.h); without one no binding text is made.
    QByteArray BindingKey;
    bool HasFocus() const;

    QLabel *lblCaptureName;
    QFrame *pnlSignature;
    QLabel *RzConnectionStatus, *RzSignatureStatus;
    QPushButton *pbEditing, *pbAccept, *pbClear;

    // The buttons' work; the pad box adds the pad's.
    virtual void pbEditingClick();
    virtual void pbAcceptClick();
    virtual void pbClearClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *e) override;
    void childEvent(QChildEvent *e) override;
    void entered();
    void buttonPressed();

    bool FFrameSelected = false;
    TSignatureStatus FSignatureSatus = mtNotAccepted;
    QString FCaptureLabelCaption;
    bool FSignaturePadActive = false;
};
