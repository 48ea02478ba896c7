// The scanner and the recorder as the attachments frame reaches them: a real scan through SANE's
// test device and a recording from a sound source the test feeds, each stored as an attachment.
#include "TestSite.h"
#include "capture/CaptureDevices.h"
#include "capture/CaptureInterfaces.h"
#include "capture/fraAttachments.h"
#include "capture/frmScanImage.h"
#include "capture/frmSoundRcr.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "platform/report/Devices.h"
#include "platform/report/Document.h"
#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>

namespace {

// SANE reads its configuration from this folder: only the test backend, whose devices it lists.
// Set before the first use of SANE in the process.
const QTemporaryDir &saneConfig() {
    // A function static, so the folder outlives each test and SANE finds the same configuration
    // for as long as the process runs.
    static QTemporaryDir dir;
    // The initialiser runs on the first call alone; later calls reuse its result, so the file is
    // written once. The QFile closes when the lambda returns, which puts the bytes on disk before
    // SANE is asked for anything.
    static const bool written = [] {
        QFile f(dir.filePath("dll.conf"));
        return f.open(QIODevice::WriteOnly) && f.write("test\n") > 0;
    }();
    EXPECT_TRUE(written);
    qputenv("SANE_CONFIG_DIR", dir.path().toLocal8Bit());
    return dir;
}

// `seconds` of 8-bit samples, each byte telling where it came from.
QByteArray samples(double seconds, char value) { return QByteArray(qsizetype(seconds * 22050), value); }

// A microphone that has delivered everything at once: the test decides what was "said".
TfrmSoundRcr::AudioInputFactory feeding(QList<QByteArray> *takes) {
    // The lambda keeps the pointer, not a copy of the list, so the list must outlive the recorder
    // that calls it. Each call uses up one take: with {a, b}, Record reads a and Append reads b.
    return [takes](QObject *owner) -> QIODevice * {
        // A null device is how the tests play a computer without a microphone; an empty list gives
        // it on the first call.
        if (takes->isEmpty()) return nullptr;
        // Parented to the recorder's object, so the buffer is freed with its owner and the test
        // does not delete it.
        auto *b = new QBuffer(owner);
        b->setData(takes->takeFirst());
        b->open(QIODevice::ReadOnly);
        return b;
    };
}

// The data chunk of a WAVE file of the recorder's format; empty when the header is not that.
QByteArray waveData(const QByteArray &wav) {
    // The fixed header is 58 bytes: 12 for RIFF, 8 + 18 for the format chunk, 8 + 4 for the fact
    // chunk and 8 for the data chunk's own header. Anything shorter could not be read at the
    // offsets below.
    if (wav.size() < 58 || !wav.startsWith("RIFF") || wav.mid(8, 8) != "WAVEfmt ") return {};
    // The format chunk's body starts after the 12-byte RIFF header and the chunk's 8-byte name and
    // size. Counted from there: format tag at 0 (1 is PCM), channels at 2, sample rate at 4, bits
    // per sample at 14.
    const char *f = wav.constData() + 20;
    if (qFromLittleEndian<quint16>(f) != 1 || qFromLittleEndian<quint16>(f + 2) != 1 ||
        qFromLittleEndian<quint32>(f + 4) != 22050 || qFromLittleEndian<quint16>(f + 14) != 8)
        return {};
    if (wav.mid(50, 4) != "data") return {};
    // The length comes from the header, at offset 54. mid() stops at the end of the array, so a
    // file cut short gives fewer bytes than declared and fails the caller's comparison instead of
    // reading past the end.
    return wav.mid(58, qFromLittleEndian<quint32>(wav.constData() + 54));
}

// Runs each test once per database backend on a fresh site, with an attachments frame bound to the
// owner key B9. Tests register devices, drive the frame's modal windows and then read back what
// reached the table.
class CaptureWindowsTest : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override {
        // Comes before anything else, as the tests go on to register the scanner and SANE must see
        // its configuration folder by then.
        saneConfig();
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        jail = site->open("JAIL");
        frame = std::make_unique<TfraAttachments>();
        frame->resize(900, 400);
        frame->show();
        frame->SetConnection(jail.get());
        frame->SetTableName("TvxAttachments");
        // The same key that stored() filters on; change one and the other must follow, or the
        // tests find no rows.
        frame->SetAttachedToFKey("B9");
        frame->SetUserFKey("OFF1");
    }
    // The registered sound source points at a list local to the test body, which is gone by now,
    // so the registrations are taken back before anything else. Then the frame goes before the
    // connection it uses, and the connection before its site.
    void TearDown() override {
        RegisterScannerCapture(nullptr);
        RegisterCameraCapture(nullptr);
        RegisterAudioCapture(nullptr);
        frame.reset();
        jail.reset();
        site.reset();
    }
    // Column order matters to the callers: 0 is the file name, 1 the comments, 2 the stored bytes.
    QList<QVariantList> stored() {
        return jail->rows("SELECT FileName, Comments, Attachment FROM TvxAttachments WHERE AttachedToFKey = 'B9'");
    }
    // Declared in the order of dependence, so that if TearDown did not run, the destructors would
    // still release frame, connection and site in that order.
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<db::Connection> jail;
    std::unique_ptr<TfraAttachments> frame;
};

// The outer trigger blocks in the modal window while the driver's step scans, checks and saves
// from inside it. The stored row is read only after that window has closed.
TEST_P(CaptureWindowsTest, APageScannedOnTheTestDeviceIsStoredAsAJpegAttachment) {
    // No sound is needed here: the sound entry comes alive because a source is registered, not
    // because it has something to deliver.
    QList<QByteArray> none;
    RegisterCaptureDevices(feeding(&none));
    // The frame was built before the devices were registered, so its actions have to be refreshed.
    frame->UpdateButtons();
    ASSERT_TRUE(frame->actAddImageFromScanner->isEnabled()) << "the scanner entry comes alive";
    ASSERT_TRUE(frame->actPicture->isEnabled());
    ASSERT_TRUE(frame->actSound->isEnabled());

    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    driver.setPatience(20000);
    QSize scanned;
    // Queued now and run once the window opens. An ASSERT that fails in here leaves this step
    // alone, not the test, so the checks after the trigger still run.
    driver.then("frmScanImage", [&](ui::ModalWindow &w) {
        auto *form = qobject_cast<TfrmScanImage *>(w.widget());
        EXPECT_EQ(form->windowTitle(), "Scan Image - [ Selected Scanner: Noname - Model: frontend-tester ]");
        EXPECT_FALSE(form->actSaveImage->isEnabled()) << "nothing scanned yet";
        EXPECT_FALSE(form->actClearImage->isEnabled());
        ASSERT_TRUE(form->actScanImage->isEnabled());
        // The scan has finished when trigger() returns; the picture is read on the next line
        // without waiting.
        form->actScanImage->trigger();
        ASSERT_FALSE(form->Picture().isNull());
        // Kept for comparison with the stored image, whose dimensions survive JPEG compression
        // although its exact pixels may not.
        scanned = form->Picture().size();
        // At the document resolution, not the device's thumbnail default.
        EXPECT_GT(scanned.width(), 300);
        EXPECT_GT(scanned.height(), 300);
        EXPECT_TRUE(form->actSaveImage->isEnabled());
        EXPECT_TRUE(form->actCopyPictureToClipboard->isEnabled());
        EXPECT_FALSE(form->JPEGImage().isEmpty());
        form->actSaveImage->trigger();
    });
    // Must be scripted before the trigger, because the question is asked while that call is still
    // running. The answer has no extension; the stored name gains ".jpg".
    boxes.expect("Enter a filename for the scanned image attachment.", ui::Answer{ui::Ok, "Court order"});
    frame->actAddImageFromScanner->trigger();
    driver.verify();
    boxes.verify();

    const auto rows = stored();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "Court order.jpg");
    QImage image;
    ASSERT_TRUE(image.loadFromData(rows[0][2].toByteArray(), "JPG")) << "the stored bytes are a JPEG";
    EXPECT_EQ(image.size(), scanned);
    // A limit instead of an exact 0, since JPEG may shift a pixel's value slightly.
    EXPECT_LT(qGray(image.pixel(image.width() / 2, image.height() / 2)), 40) << "the test device's black page";
}

TEST_P(CaptureWindowsTest, WithoutAScannerTheWindowSaysNoneAndLetsTheOfficerLeave) {
    TfrmScanImage form;
    // An empty list stands for a computer where no scanner was found.
    form.SetSources({});
    EXPECT_EQ(form.windowTitle(), "Scan Image - [ Selected Scanner: NONE - Model: NONE ]");
    EXPECT_FALSE(form.actScanImage->isEnabled());
    EXPECT_FALSE(form.actSaveImage->isEnabled());
    EXPECT_TRUE(form.actCancel->isEnabled());
    ui::ScriptedResponder boxes;
    boxes.expect("No image to print");
    form.actPrintImagePortrait->trigger();
    boxes.verify();

    // A cancelled choice leaves no scanner, even where one is connected.
    form.SetSources(scan::devices());
    // Found devices make scanning possible without a choice, so the cancel below has a selection
    // to take away.
    ASSERT_TRUE(form.actScanImage->isEnabled());
    ui::ModalDriver driver;
    driver.then("frmSelectScanner", [](ui::ModalWindow &w) { w.click("btnCancel"); });
    form.actSelectScanner->trigger();
    driver.verify();
    // -1 means no source is selected; the title and the scan action have to agree with it.
    EXPECT_EQ(form.SelectedSource(), -1);
    EXPECT_EQ(form.windowTitle(), "Scan Image - [ Selected Scanner: NONE - Model: NONE ]");
    EXPECT_FALSE(form.actScanImage->isEnabled());
}

TEST_P(CaptureWindowsTest, TheScannedPagePrintsFittedOnOnePageInTheChosenOrientation) {
    TfrmScanImage form;
    form.SetSources(scan::devices());
    form.actScanImage->trigger();
    ASSERT_FALSE(form.Picture().isNull());
    std::vector<report::Document> printed;
    // The handler collects the documents instead of printing them. It refers to a local vector, so
    // the previous one is put back before the first ASSERT that could leave the test early.
    const auto previous = report::setPrintHandler([&](const report::Document &d) {
        printed.push_back(d);
        return true;
    });
    // Landscape goes first: the checks at the end rely on printed[0] being landscape and
    // printed[1] portrait.
    form.actPrintImageLandscape->trigger();
    form.actPrintImagePortrait->trigger();
    report::setPrintHandler(previous);
    ASSERT_EQ(printed.size(), 2u);
    for (const report::Document &d : printed) {
        EXPECT_EQ(d.title, "Scanned Image");
        ASSERT_EQ(d.pages.size(), 1u);
        ASSERT_EQ(d.pages[0].items.size(), 1u);
        const report::DrawItem &item = d.pages[0].items[0];
        EXPECT_EQ(item.kind, report::DrawItem::Kind::Image);
        EXPECT_TRUE(QRectF(QPointF(0, 0), d.pages[0].size).contains(item.rect));
        // Fitting must not stretch the picture. A 200 by 300 scan has the ratio 0.667: drawn at
        // 100 by 150 it passes, at 100 by 155 the ratio is 0.645 and it fails.
        EXPECT_NEAR(item.rect.width() / item.rect.height(),
                    double(form.Picture().width()) / form.Picture().height(), 0.01);
    }
    EXPECT_GT(printed[0].pages[0].size.width(), printed[0].pages[0].size.height()) << "landscape";
    EXPECT_LT(printed[1].pages[0].size.width(), printed[1].pages[0].size.height()) << "portrait";
    form.actClearImage->trigger();
    EXPECT_TRUE(form.Picture().isNull());
    EXPECT_FALSE(form.actSaveImage->isEnabled());
}

TEST_P(CaptureWindowsTest, ARecordingWithAnAppendIsStoredAsAWaveAttachmentWithItsComments) {
    // Not whole milliseconds: the append must keep the odd samples of the first take.
    QList<QByteArray> takes{samples(2.0001, 'a'), samples(1, 'b')};
    RegisterCaptureDevices(feeding(&takes));
    frame->UpdateButtons();
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    // Record takes the first buffer and Append the second, so the stored sound must be the a
    // samples followed directly by the b samples.
    driver.then("frmSoundRcr", [&](ui::ModalWindow &w) {
        auto *form = qobject_cast<TfrmSoundRcr *>(w.widget());
        EXPECT_EQ(form->windowTitle(), "Audio Recorder");
        for (const char *off : {"btnSave", "btnStop", "btnPlay", "btnPause", "btnAppend", "btnClear"})
            EXPECT_FALSE(w.find<QPushButton>(off)->isEnabled()) << off;
        EXPECT_EQ(form->edFilename->text(), "AudioFile.wav");
        w.click("btnRecord");
        EXPECT_EQ(form->Player()->mode(), TKvxWavePlayer::mpRecording);
        EXPECT_TRUE(form->btnStop->isEnabled());
        // Save is already offered while recording, whereas Record itself is off until Stop.
        EXPECT_TRUE(form->btnSave->isEnabled());
        EXPECT_FALSE(form->btnRecord->isEnabled());
        w.click("btnStop");
        // 2.0001 seconds make 44102 samples, just over 2000 ms, shown as 00:02. The append adds
        // 22050, which gives 66152 samples and 00:03.
        EXPECT_EQ(form->lblLength->text(), "00:02");
        for (const char *on : {"btnRecord", "btnAppend", "btnClear", "btnPlay", "btnSave"})
            EXPECT_TRUE(w.find<QPushButton>(on)->isEnabled()) << on;
        w.click("btnAppend");
        w.click("btnStop");
        EXPECT_EQ(form->lblLength->text(), "00:03");
        // A foreign extension is replaced, not kept: the row is expected as "Phone call.wav".
        w.setText("edFilename", "Phone call.mp3");
        form->mmComments->setPlainText("Inmate's call to the bondsman");
        w.click("btnSave");
    });
    frame->actSoundExecute();
    driver.verify();
    boxes.verify();

    const auto rows = stored();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "Phone call.wav");
    EXPECT_EQ(rows[0][1].toString(), "Inmate's call to the bondsman");
    // Compared byte for byte. Joined at a whole millisecond, the first take would end at 44100
    // samples and lose two of its 44102.
    EXPECT_EQ(waveData(rows[0][2].toByteArray()), samples(2.0001, 'a') + samples(1, 'b'));
}

// The empty list makes the source return null, so Record must report it and leave the buttons as
// they were, with Record ready for another attempt.
TEST_P(CaptureWindowsTest, WithoutAMicrophoneRecordSaysSoAndNothingIsStored) {
    QList<QByteArray> none;
    RegisterCaptureDevices(feeding(&none));
    frame->UpdateButtons();
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    driver.then("frmSoundRcr", [&](ui::ModalWindow &w) {
        boxes.expectContaining("No microphone is connected to this computer");
        w.click("btnRecord");
        EXPECT_TRUE(w.find<QPushButton>("btnRecord")->isEnabled()) << "the officer may try again";
        EXPECT_FALSE(w.find<QPushButton>("btnSave")->isEnabled());
        EXPECT_FALSE(w.find<QPushButton>("btnStop")->isEnabled());
        w.click("btnCancel");
    });
    frame->actSoundExecute();
    driver.verify();
    boxes.verify();
    EXPECT_TRUE(stored().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, CaptureWindowsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

// --- the recorder on its own --------------------------------------------------------------------

TEST(SoundRecorder, TimeIsShownAsMinutesAndSecondsRoundedToTheNearestSecond) {
    // Half a second rounds up: 499 gives 00:00 and 500 gives 00:01. Rounding comes before the
    // split, so 59600 carries into 01:00. 6000000 ms is 100 minutes, more than two digits hold,
    // and is expected as 00:00.
    const struct {
        qint64 ms;
        const char *text;
    } cases[] = {{0, "00:00"},       {499, "00:00"},       {500, "00:01"},    {59499, "00:59"},
                 {59600, "01:00"},   {65400, "01:05"},     {3599499, "59:59"}, {6000000, "00:00"}};
    for (const auto &c : cases) EXPECT_EQ(MediaTimeText(c.ms), c.text) << c.ms;
}

TEST(SoundRecorder, TheBlankRecordingIsTheFiftyEightByteWaveOfTheRecorderFormat) {
    const QByteArray b = BlankWave();
    ASSERT_EQ(b.size(), 58);
    EXPECT_EQ(b.left(4), "RIFF");
    // The RIFF size leaves out its own 8 bytes of name and size: 58 - 8 = 50.
    EXPECT_EQ(qFromLittleEndian<quint32>(b.constData() + 4), 50u);
    EXPECT_EQ(b.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(qFromLittleEndian<quint32>(b.constData() + 16), 18u);
    EXPECT_EQ(qFromLittleEndian<quint16>(b.constData() + 36), 9u) << "the extra-size field";
    // The format chunk's body starts at 20 and is 18 bytes long, so the next chunk begins at 38;
    // its 8 + 4 bytes put the data chunk at 50.
    EXPECT_EQ(b.mid(38, 4), "fact");
    EXPECT_EQ(b.mid(50, 4), "data");
    EXPECT_EQ(qFromLittleEndian<quint32>(b.constData() + 54), 0u);
    // waveData also returns empty for a header it rejects, which is why the fields are checked one
    // by one above.
    EXPECT_TRUE(waveData(b).isEmpty());
}

TEST(SoundRecorder, TheNameGetsTheWaveExtensionAndAForbiddenNameKeepsTheWindowOpen) {
    const struct {
        const char *typed, *file;
    } cases[] = {{"AudioFile.wav", "AudioFile.wav"}, {"Visit", "Visit.wav"}, {"Visit.mp3", "Visit.wav"}};
    for (const auto &c : cases) {
        QList<QByteArray> takes{samples(0.5, 'x')};
        TfrmSoundRcr form(nullptr, feeding(&takes));
        const QString folder = form.Filepath();
        // With the name emptied first, the Save button stays off after Stop although there is a
        // recording.
        form.edFilename->setText("");
        form.btnRecordClick();
        form.btnStopClick();
        EXPECT_FALSE(form.btnSave->isEnabled()) << "no name, no save";
        form.edFilename->setText(c.typed);
        EXPECT_TRUE(form.btnSave->isEnabled());
        form.btnSaveClick();
        // The form is never run as a modal window here; saving sets the result all the same.
        EXPECT_EQ(form.result(), QDialog::Accepted) << c.typed;
        EXPECT_EQ(form.Filename(), folder + "/" + c.file);
        // Read while the form is still alive, because the window removes its folder when it goes.
        QFile f(form.Filename());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.typed;
        EXPECT_EQ(waveData(f.readAll()), samples(0.5, 'x'));
    }
    QList<QByteArray> takes{samples(0.5, 'x')};
    // Declared outside the block so that the folder can still be looked for after the form is
    // destroyed.
    QString folder;
    {
        TfrmSoundRcr form(nullptr, feeding(&takes));
        folder = form.Filepath();
        ASSERT_TRUE(QDir(folder).exists());
        form.btnRecordClick();
        form.btnStopClick();
        form.edFilename->setText("cell:4");
        ui::ScriptedResponder boxes;
        boxes.expectContaining("A filename cannot contain");
        form.btnSaveClick();
        boxes.verify();
        EXPECT_EQ(form.result(), 0) << "still open";
        // Clear starts over: nothing recorded, nothing to save.
        form.btnClearClick();
        EXPECT_FALSE(form.Recorded());
        EXPECT_FALSE(form.btnSave->isEnabled());
        EXPECT_EQ(form.lblLength->text(), "00:00");
    }
    EXPECT_FALSE(QDir(folder).exists()) << "the window removes its folder";
}

TEST(SoundRecorder, WindowsOpenedAtOnceKeepTheirOwnFolders) {
    // Within one millionth of a day: the names would be equal but for the numbering.
    QList<QByteArray> a{samples(0.3, 'a')}, b{samples(0.3, 'b')};
    // Held by pointer so that it can be destroyed while the second window is still open.
    auto first = std::make_unique<TfrmSoundRcr>(nullptr, feeding(&a));
    TfrmSoundRcr second(nullptr, feeding(&b));
    ASSERT_NE(first->Filepath(), second.Filepath());
    second.btnRecordClick();
    second.btnStopClick();
    const QString blank = second.Filepath() + "/AudioFile.wav";
    ASSERT_TRUE(QFile::exists(blank));
    first.reset();
    EXPECT_TRUE(QFile::exists(blank)) << "the other window's recording stays";
}

TEST(SoundRecorder, PlaybackRunsToTheEndAndStopsByItself) {
    QList<QByteArray> takes{samples(0.3, 'p')};
    TfrmSoundRcr form(nullptr, feeding(&takes));
    form.btnRecordClick();
    form.btnStopClick();
    form.btnPlayClick();
    EXPECT_EQ(form.Player()->mode(), TKvxWavePlayer::mpPlaying);
    EXPECT_TRUE(form.btnPause->isEnabled());
    EXPECT_FALSE(form.btnRecord->isEnabled());
    // Keeps the event loop running while it waits, which playback needs to advance. The take is
    // 6615 samples, 300 ms, well inside the 5 seconds allowed.
    QTRY_COMPARE_WITH_TIMEOUT(int(form.Player()->mode()), int(TKvxWavePlayer::mpStopped), 5000);
    EXPECT_TRUE(form.btnPlay->isEnabled());
    EXPECT_TRUE(form.btnRecord->isEnabled());
    EXPECT_FALSE(form.btnStop->isEnabled());
    EXPECT_EQ(form.Player()->Position(), 0);
}

} // namespace
