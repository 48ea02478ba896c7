#pragma once
// The signature capture and verification window of the record view's Attachments tab. Capturing
// and verifying a signature from here is not offered: both buttons stay greyed, and the window
// says where signatures are taken instead.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmSignatureCapture : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSignatureCapture(QWidget *owner = nullptr);

    QPlainTextEdit *memSignature;
    QLabel *lblStatus;
    QPushButton *btnCapture, *btnVerify, *btnClose;
};

// Shows the window modally and answers its modal result; 3 after a failure, which is shown.
int ViewSignatureCapture();
