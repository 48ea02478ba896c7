/*
 * Puts a modal window behind each capture interface and registers one object for each device.
 * Every request builds its window on the stack, runs it and copies the result out before the
 * window is destroyed. A cancelled window returns false and leaves the caller's output arguments
 * as they were.
 */
#include "CaptureDevices.h"
#include "CaptureInterfaces.h"
#include "frmScanImage.h"
#include "frmSoundRcr.h"
#include "frmVideoFrameCapture.h"
#include "utVideoSettingsSharedIni.h"
#include "platform/db/Connection.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace {
class TKvxScannerCapture : public IImageCapture {
public:
    bool CaptureImage(QWidget *parent, QImage &image) override {
        TfrmScanImage window(parent);
        // A window can be accepted without a picture, so that is tested too; true therefore always
        // comes with a usable image.
        if (window.exec() != QDialog::Accepted || window.Picture().isNull()) return false;
        image = window.Picture();
        return true;
    }
};

class TKvxCameraCapture : public IImageCapture {
public:
    bool CaptureImage(QWidget *parent, QImage &image) override {
        // Declared before the window, and so destroyed after it: the window holds a plain pointer
        // to these settings.
        TKvxVideoSettingsSharedIni settings;
        TfrmVideoFrameCapture window(parent);
        window.SettingsStorage = &settings;
        if (window.exec() != QDialog::Accepted || window.Picture().isNull()) return false;
        image = window.Picture();
        return true;
    }
};

// The recorder removes its private folder when it closes: the finished file is moved to a folder
// of this object's own, kept until the next recording (or the end of the program), so the frame
// can store it.
class TKvxAudioCapture : public IAudioCapture {
public:
    explicit TKvxAudioCapture(TfrmSoundRcr::AudioInputFactory input) : m_input(std::move(input)) {}
    bool RecordAudio(QWidget *parent, QString &filePath, QString &comments) override {
        // Deletes the previous recording's folder at once, even if this recording is then
        // cancelled, so a path from an earlier call must have been used by now.
        m_folder.reset();
        // The factory is passed from the member without being moved out, so it serves later
        // recordings as well.
        TfrmSoundRcr window(parent, m_input);
        if (window.exec() != QDialog::Accepted) return false;
        m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tvx-audio-XXXXXX"));
        const QString kept = m_folder->filePath(QFileInfo(window.Filename()).fileName());
        // Has to happen while the window still exists, because its folder and the recorded file go
        // with it.
        if (!m_folder->isValid() || !QFile::rename(window.Filename(), kept))
            throw db::Error(QStringLiteral("Unable to save the audio file. \n\rPlease check the filename."));
        filePath = kept;
        comments = window.Comments();
        return true;
    }

private:
    TfrmSoundRcr::AudioInputFactory m_input;
    std::unique_ptr<QTemporaryDir> m_folder;
};
} // namespace

// Calling this again replaces the registered devices, and the old recorder object takes its kept
// recording folder with it.
void RegisterCaptureDevices(TfrmSoundRcr::AudioInputFactory audioInput) {
    RegisterScannerCapture(std::make_shared<TKvxScannerCapture>());
    RegisterCameraCapture(std::make_shared<TKvxCameraCapture>());
    RegisterAudioCapture(std::make_shared<TKvxAudioCapture>(std::move(audioInput)));
}
