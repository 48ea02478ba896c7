#pragma once
// The scanner window: acquires one page from a scanner (SANE), shows it, prints it or copies it to
// the clipboard, and hands it to the attachments frame as a JPEG when the user saves.
#include "foundation/forms/VtxThemeForm.h"
#include "platform/capture/Scanner.h"
#include <QByteArray>
#include <QImage>
#include <QList>

class QAction;
class QMenu;
class QToolButton;
class TKvxImageView;

class TfrmScanImage : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmScanImage(QWidget *owner = nullptr);

    // The shown picture as JPEG bytes (the library's default quality); empty without a picture.
    QByteArray JPEGImage();
    QImage Picture() const;
    int SelectedSource() const { return FSelectedSource; }

    // The devices offered for selection (the system's list at creation; tests may set their own).
    void SetSources(const QList<scan::DeviceInfo> &sources);

    QAction *actSelectScanner = nullptr, *actScanImage = nullptr, *actPrintImagePortrait = nullptr,
            *actPrintImageLandscape = nullptr, *actCenter = nullptr, *actBestFit = nullptr,
            *actCopyPictureToClipboard = nullptr, *actClearImage = nullptr, *actSaveImage = nullptr,
            *actCancel = nullptr;
    QToolButton *btnScanningOptions = nullptr;
    QMenu *pmOptions = nullptr;
    TKvxImageView *imgScannedImage = nullptr;

    void actSelectScannerExecute();
    void actScanImageExecute();
    void PrintImage(bool landscape);
    void UpdateCaption();
    void UpdateActions();

    // The source selection; the chosen index or -1 (tests answer it through the modal driver).
    virtual int SelectSource();

private:
    bool sourceExists() const;
    void setPicture(const QImage &image);

    QList<scan::DeviceInfo> FSources;
    int FSelectedSource = 0;
    QByteArray FJPEGImage;
    bool FScanning = false;
};
