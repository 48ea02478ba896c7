/*
 * Records, plays, pauses, appends and saves short sound recordings in a dialog, holding them as
 * 8-bit mono samples and storing them as WAVE files. The window's button handlers drive a player
 * object that keeps all samples in memory together with a position in bytes; the file is touched
 * only when it is opened, saved or renamed. Two timers run: the player's own collects input and
 * detects the end of playback, and the window's refreshes slider and times. Each window works in
 * its own folder, first writing a blank recording there, and removes its files when it is
 * destroyed.
 */
#include "frmSoundRcr.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/forms/KvxHtmlHelp.h"
#include "platform/db/Connection.h"
#include "platform/libs/SharedLibrary.h"
#include "platform/ui/MessageBox.h"
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtEndian>

namespace {
// One byte is one sample because the format is 8-bit mono, so byte counts, sample counts and
// positions in FSamples are interchangeable throughout. Another sample size or channel count would
// break that.
constexpr int kWaveRate = 22050; // samples (and bytes) per second
const char *const kAudioDefaultName = "AudioFile.wav";

// Both conversions round down, so a round trip can lose samples: 22049 bytes give 999 ms, and 999
// ms give back 22027 bytes. Exact positions therefore have to be kept in bytes.
qint64 waveBytesToMs(qint64 bytes) { return bytes * 1000 / kWaveRate; }
qint64 waveMsToBytes(qint64 ms) { return ms * kWaveRate / 1000; }

// Must agree with the header that waveFileBytes writes and waveSamplesOf accepts, since raw device
// bytes go into the file unconverted.
QAudioFormat recorderFormat() {
    QAudioFormat f;
    f.setSampleRate(kWaveRate);
    f.setChannelCount(1);
    f.setSampleFormat(QAudioFormat::UInt8);
    return f;
}

// WAVE numbers are little-endian whatever the machine's own byte order, hence the explicit
// conversion.
void wavePut16(QByteArray &b, quint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void wavePut32(QByteArray &b, quint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// A WAVE file of the recorder's format holding `samples`.
QByteArray waveFileBytes(const QByteArray &samples) {
    QByteArray b;
    b.append("RIFF");
    // The RIFF size counts everything after this field: 4 for "WAVE", 26 for the format chunk, 12
    // for "fact" and 8 for the data header make 50, plus the samples. A blank recording is thus 58
    // bytes long. Adding or resizing a chunk means changing the 50.
    wavePut32(b, quint32(50 + samples.size()));
    b.append("WAVE");
    b.append("fmt ");
    wavePut32(b, 18);
    wavePut16(b, 1); // PCM
    wavePut16(b, 1); // mono
    wavePut32(b, kWaveRate);
    wavePut32(b, kWaveRate); // bytes per second
    wavePut16(b, 1);     // block alignment
    wavePut16(b, 8);     // bits per sample
    wavePut16(b, 9);     // extra size, as the blank recording has it
    b.append("fact");
    wavePut32(b, 4);
    // With one byte per sample, the sample count here equals the byte count in the data header
    // below.
    wavePut32(b, quint32(samples.size()));
    b.append("data");
    wavePut32(b, quint32(samples.size()));
    b.append(samples);
    return b;
}

// The samples of a WAVE file of the recorder's format; false when it is none.
bool waveSamplesOf(const QByteArray &file, QByteArray &samples) {
    // Walks the chunks from offset 12 until "data" is found. In a file made by waveFileBytes the
    // chunks start at 12, 38 and 50, and the samples at 58. `samples` is assigned only on success.
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE") return false;
    qsizetype at = 12;
    bool format = false;
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(file.constData() + at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > file.size()) return false;
            const char *f = file.constData() + body;
            // Accepts just uncompressed mono at the recorder's rate with 8 bits per sample. Other
            // WAVE files are refused, because nothing here resamples or converts.
            format = qFromLittleEndian<quint16>(f) == 1 && qFromLittleEndian<quint16>(f + 2) == 1 &&
                     qFromLittleEndian<quint32>(f + 4) == quint32(kWaveRate) &&
                     qFromLittleEndian<quint16>(f + 14) == 8;
        } else if (id == "data") {
            // The format chunk has to come before the data, otherwise the samples could not be
            // judged.
            if (!format) return false;
            // A data size larger than what the file holds is cut to the bytes present, so a
            // truncated file still opens with what it has.
            samples = file.mid(body, qMin<qsizetype>(size, file.size() - body));
            return true;
        }
        // Chunks are padded to an even length and the pad byte is not in the size: a chunk of 5
        // bytes advances by 6. Unknown chunks such as "fact" are skipped this way.
        at = body + size + (size & 1);
    }
    return false;
}
} // namespace

QString MediaTimeText(qint64 milliseconds) {
    // Rounds to the nearest second before splitting, so the carry reaches the minutes: 59499 ms
    // shows 00:59 and 59500 ms shows 01:00.
    const qint64 t = milliseconds + 500;
    const qint64 minutes = t / 60000, seconds = (t / 1000) % 60;
    // Keeps two digits, so the minutes start again at 00 after 99.
    auto two = [](qint64 n) { return QString::number(n % 100).rightJustified(2, QLatin1Char('0')); };
    return two(minutes) + QLatin1Char(':') + two(seconds);
}

QByteArray BlankWave() { return waveFileBytes({}); }

// --- the player -------------------------------------------------------------------------------

TKvxWavePlayer::TKvxWavePlayer(TfrmSoundRcr::AudioInputFactory input, QObject *parent)
    : QObject(parent), FInputFactory(std::move(input)) {
    FClock = new QTimer(this);
    FClock->setInterval(10);
    connect(FClock, &QTimer::timeout, this, [this] {
        // Position() is capped at Length(), so this becomes true exactly when the clock has
        // covered the whole recording. The end is found by time and not by the sink, which makes
        // it work without an output device too.
        if (FMode == mpPlaying && Position() >= Length()) {
            FPosition = FSamples.size();
            stopDevices();
            // The mode must change before Notify: the window answers with SetPosition(0), which
            // would start playing again if the mode were still mpPlaying.
            FMode = mpStopped;
            emit Notify();
        } else if (FMode == mpRecording) {
            Pump();
        }
    });
}

TKvxWavePlayer::~TKvxWavePlayer() { stopDevices(); }

// Loads the whole file named by FileName, which has to be set first. The samples go through a
// local variable, so a failure throws and leaves the recording in memory as it was.
void TKvxWavePlayer::Open() {
    QFile f(FileName);
    QByteArray samples;
    if (!f.open(QIODevice::ReadOnly) || !waveSamplesOf(f.readAll(), samples))
        throw db::Error(QStringLiteral("Cannot open the recording %1").arg(FileName));
    FSamples = samples;
    FPosition = 0;
    FMode = mpStopped;
}

// Ends recording or playback but keeps FSamples and FPosition; only Open replaces the samples.
void TKvxWavePlayer::Close() {
    if (FMode == mpRecording) Pump();
    stopDevices();
    FMode = mpStopped;
}

void TKvxWavePlayer::Save() {
    // Fetches what the device has delivered since the last tick, so the end of a running recording
    // is not missing from the file.
    if (FMode == mpRecording) Pump();
    QFile f(FileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(waveFileBytes(FSamples)) < 0)
        throw db::Error(QStringLiteral("Cannot write the recording %1").arg(FileName));
}

// Records from FPosition onwards, using the factory's device if there is a factory and the default
// microphone otherwise. `why` may be null.
bool TKvxWavePlayer::StartRecording(QString *why) {
    stopDevices();
    if (FInputFactory) {
        FInput = FInputFactory(this);
    } else {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (!device.isNull()) {
            auto *source = new QAudioSource(device, recorderFormat(), this);
            FSource = source;
            FInput = source->start();
            // A source that did not start is dropped here and handled below like a missing
            // microphone.
            if (!FInput || source->error() != QAudio::NoError) {
                delete std::exchange(FSource, nullptr);
                FInput = nullptr;
            }
        }
    }
    if (!FInput) {
        if (why)
            *why = QStringLiteral("No microphone is connected to this computer, or it cannot record.\r\n"
                                  "Connect a microphone and try again.");
        // Returning before the truncation leaves FSamples and FPosition unchanged when recording
        // cannot start.
        return false;
    }
    FSamples.truncate(FPosition); // recording goes on from the position
    connect(FInput, &QIODevice::readyRead, this, &TKvxWavePlayer::Pump);
    // Pump does nothing in another mode, so the mode is set before the first call below.
    FMode = mpRecording;
    FClock->start();
    Pump();
    return true;
}

// Moves the waiting input to the end of FSamples and the position with it. It is called by
// readyRead, by both timers and before stopping; an extra call with nothing waiting changes
// nothing.
void TKvxWavePlayer::Pump() {
    if (FMode != mpRecording || !FInput) return;
    const QByteArray got = FInput->readAll();
    if (got.isEmpty()) return;
    FSamples.append(got);
    FPosition = FSamples.size();
}

void TKvxWavePlayer::Play() {
    stopDevices();
    // Play at the end starts over from the beginning.
    if (FPosition >= FSamples.size()) FPosition = 0;
    // Position() calculates from these two values while playing, so they are set before the mode
    // changes.
    FPlayStart = FPosition;
    FPlayStartedAt = QDateTime::currentMSecsSinceEpoch();
    const QAudioDevice out = QMediaDevices::defaultAudioOutput();
    if (!out.isNull()) {
        auto *sink = new QAudioSink(out, recorderFormat(), this);
        auto *data = new QBuffer(this);
        // The sink gets its own buffer holding just the part from the position to the end.
        data->setData(FSamples.mid(FPosition));
        data->open(QIODevice::ReadOnly);
        FSink = sink;
        FPlayData = data;
        sink->start(data);
    }
    FMode = mpPlaying;
    FClock->start();
}

void TKvxWavePlayer::Pause() {
    if (FMode != mpPlaying && FMode != mpRecording) return;
    // While playing, FPosition still holds the start and the real position comes from the clock,
    // so it is read before the mode changes. Pausing 1500 ms after a start at 0 stores 33075
    // bytes.
    FPosition = waveMsToBytes(Position());
    if (FMode == mpRecording) Pump();
    stopDevices();
    FMode = mpPaused;
}

void TKvxWavePlayer::Stop() {
    if (FMode == mpRecording) Pump();
    stopDevices();
    FMode = mpStopped;
}

qint64 TKvxWavePlayer::Position() const {
    if (FMode == mpPlaying) {
        // Started at byte 44100 (2000 ms) and asked 750 ms later, this gives 2750 ms, or the
        // length if that is shorter.
        const qint64 ms = waveBytesToMs(FPlayStart) + (QDateTime::currentMSecsSinceEpoch() - FPlayStartedAt);
        return qMin(ms, Length());
    }
    return waveBytesToMs(qMin<qint64>(FPosition, FSamples.size()));
}

void TKvxWavePlayer::SetPosition(qint64 ms) {
    // The end is the last sample, not the last whole millisecond: an append keeps every sample.
    FPosition = ms >= Length() ? FSamples.size() : qBound<qint64>(0, waveMsToBytes(ms), FSamples.size());
    // Moving during playback restarts the output from the new position, because the sink's buffer
    // was cut for the old one.
    if (FMode == mpPlaying) Play();
}

qint64 TKvxWavePlayer::Length() const { return waveBytesToMs(FSamples.size()); }

void TKvxWavePlayer::stopDevices() {
    FClock->stop();
    // Disconnected first, so that a late readyRead cannot reach Pump while the devices are being
    // taken down.
    if (FInput) disconnect(FInput, nullptr, this, nullptr);
    if (auto *source = qobject_cast<QAudioSource *>(FSource)) source->stop();
    if (auto *sink = qobject_cast<QAudioSink *>(FSink)) sink->stop();
    delete std::exchange(FSource, nullptr);
    // The sink reads from FPlayData, so it goes before the buffer.
    delete std::exchange(FSink, nullptr);
    delete std::exchange(FPlayData, nullptr);
    if (FInput && FInput->parent() == this) delete FInput; // a device the factory made for us
    FInput = nullptr;
}

// --- the window -------------------------------------------------------------------------------

TfrmSoundRcr::TfrmSoundRcr(QWidget *owner, AudioInputFactory input) : QDialog(owner) {
    setObjectName(QStringLiteral("frmSoundRcr"));
    setWindowTitle(QStringLiteral("Audio Recorder"));
    FPlayer = std::make_unique<TKvxWavePlayer>(std::move(input));
    connect(FPlayer.get(), &TKvxWavePlayer::Notify, this, &TfrmSoundRcr::PlayerNotify);

    auto *grid = new QGridLayout(this);
    auto named = [this](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    lblFilename = named(new QLabel(QStringLiteral("File name:"), this), "lblFilename");
    edFilename = named(new QLineEdit(QLatin1String(kAudioDefaultName), this), "edFilename");
    lblComments = named(new QLabel(QStringLiteral("Comments:"), this), "lblComments");
    mmComments = named(new QPlainTextEdit(this), "mmComments");
    mmComments->setFixedHeight(80);
    barMedia = named(new QSlider(Qt::Horizontal, this), "barMedia");
    barMedia->setRange(0, 0);
    barMedia->setTickPosition(QSlider::NoTicks);
    lblTime = named(new QLabel(MediaTimeText(0), this), "lblTime");
    lblLength = named(new QLabel(MediaTimeText(0), this), "lblLength");
    grid->addWidget(lblFilename, 0, 0);
    grid->addWidget(edFilename, 0, 1, 1, 3);
    grid->addWidget(lblComments, 1, 0, Qt::AlignTop);
    grid->addWidget(mmComments, 1, 1, 1, 3);
    grid->addWidget(barMedia, 2, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Position:"), this), 3, 0);
    grid->addWidget(lblTime, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Length:"), this), 3, 2, Qt::AlignRight);
    grid->addWidget(lblLength, 3, 3);
    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const QString &text) {
        auto *b = named(new QPushButton(text, this), name);
        // Keeps Enter in the file name field from pressing one of these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnRecord = button("btnRecord", QStringLiteral("Record"));
    btnAppend = button("btnAppend", QStringLiteral("Append"));
    btnPlay = button("btnPlay", QStringLiteral("Play"));
    btnPause = button("btnPause", QStringLiteral("Pause"));
    btnStop = button("btnStop", QStringLiteral("Stop"));
    btnClear = button("btnClear", QStringLiteral("Clear"));
    buttons->addSpacing(16);
    btnSave = button("btnSave", QStringLiteral("Save"));
    btnCancel = button("btnCancel", QStringLiteral("Cancel"));
    grid->addLayout(buttons, 4, 0, 1, 4);
    tmrMedia = new QTimer(this);
    tmrMedia->setObjectName(QStringLiteral("tmrMedia"));
    tmrMedia->setInterval(1);

    connect(btnRecord, &QPushButton::clicked, this, &TfrmSoundRcr::btnRecordClick);
    connect(btnAppend, &QPushButton::clicked, this, &TfrmSoundRcr::btnAppendClick);
    connect(btnPlay, &QPushButton::clicked, this, &TfrmSoundRcr::btnPlayClick);
    connect(btnPause, &QPushButton::clicked, this, &TfrmSoundRcr::btnPauseClick);
    connect(btnStop, &QPushButton::clicked, this, &TfrmSoundRcr::btnStopClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmSoundRcr::btnClearClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmSoundRcr::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tmrMedia, &QTimer::timeout, this, &TfrmSoundRcr::tmrMediaTimer);
    // Dragging changes only the time shown; the player receives the slider's value when Play is
    // pressed.
    connect(barMedia, &QSlider::sliderMoved, this, [this](int v) { showPosition(v); });
    connect(edFilename, &QLineEdit::textChanged, this, [this] { updateSaveButton(); });

    // A folder of this window's own: "Audio" and the moment's day count in millionths. A millionth
    // of a day is 86 ms, so a window opened in the same one (another process of this user) gets
    // a numbered folder rather than sharing, and later removing, the other's recording.
    const QString base = GetTempDirectory(true) + QStringLiteral("Audio") +
                         QString::number(qint64(libs::dayCount(QDateTime::currentDateTime()) * 1000000.0));
    QDir().mkpath(QFileInfo(base).absolutePath());
    // mkdir fails for a folder that already exists, so success means this window created it. The
    // names tried after the first run from _2 to _999.
    fFilePath = base;
    for (int n = 2; !QDir().mkdir(fFilePath) && n < 1000; ++n)
        fFilePath = base + QStringLiteral("_%1").arg(n);
    fTempFilePath = fFilePath;
    setButtons({btnRecord}, {btnAppend, btnPlay, btnPause, btnStop, btnClear, btnSave});
    reset();
    setFixedSize(sizeHint().expandedTo(QSize(520, 0)));
}

TfrmSoundRcr::~TfrmSoundRcr() {
    FPlayer->Close();
    // The saved recording is deleted together with the window, so a caller has to read or copy it
    // while the window still exists. The folder itself goes last, since rmdir removes only an
    // empty one.
    if (!fFilename.isEmpty()) QFile::remove(fFilename);
    QFile::remove(fFilePath + QLatin1Char('/') + QLatin1String(kAudioDefaultName));
    QDir().rmdir(fFilePath);
}

QString TfrmSoundRcr::Comments() const { return mmComments->toPlainText(); }

void TfrmSoundRcr::SetCommentsVisible(bool visible) {
    fCommentsVisible = visible;
    mmComments->setVisible(visible);
    lblComments->setVisible(visible);
}

// Buttons in neither list keep their state. Pausing relies on this: Stop stays enabled from the
// Play before it.
void TfrmSoundRcr::setButtons(std::initializer_list<QPushButton *> on, std::initializer_list<QPushButton *> off) {
    for (QPushButton *b : on) b->setEnabled(true);
    for (QPushButton *b : off) b->setEnabled(false);
}

// Discards the recording in memory by writing a blank file over the default name and opening it,
// which leaves the player stopped with length and position 0. Throws when the file cannot be
// written.
void TfrmSoundRcr::reset() {
    FPlayer->Close();
    const QString blank = fFilePath + QLatin1Char('/') + QLatin1String(kAudioDefaultName);
    QFile f(blank);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(BlankWave()) < 0)
        throw db::Error(QStringLiteral("Cannot write %1").arg(blank));
    f.close();
    FPlayer->FileName = blank;
    FPlayer->Open();
    barMedia->setMaximum(int(FPlayer->Length()));
    showLength();
    showPosition(FPlayer->Position());
}

void TfrmSoundRcr::showPosition(qint64 ms) { lblTime->setText(MediaTimeText(ms)); }

void TfrmSoundRcr::showLength() { lblLength->setText(MediaTimeText(FPlayer->Length())); }

void TfrmSoundRcr::updateSaveButton() {
    // Needs both a name and a recording, so typing a name alone does not enable Save.
    btnSave->setEnabled(!edFilename->text().isEmpty() && FRecorded);
}

void TfrmSoundRcr::btnRecordClick() {
    const bool wasRecorded = FRecorded;
    FRecorded = true;
    setButtons({btnSave, btnStop}, {btnPlay, btnPause, btnClear, btnAppend, btnRecord});
    // With the position back at 0, StartRecording truncates everything and the new recording
    // begins empty.
    reset();
    // The buttons were switched before this, so a click delivered here already meets the recording
    // state.
    QCoreApplication::processEvents();
    QString why;
    if (!FPlayer->StartRecording(&why)) {
        // Nothing to record from: back to where the officer was.
        FRecorded = wasRecorded;
        setButtons({btnRecord}, {btnStop, btnSave});
        updateSaveButton();
        ui::MessageBox::warning(why);
        return;
    }
    barMedia->setMaximum(int(FPlayer->Length()));
    showLength();
    tmrMedia->start();
}

void TfrmSoundRcr::btnAppendClick() {
    setButtons({btnStop}, {btnPlay, btnPause, btnClear, btnAppend, btnRecord});
    // StartRecording cuts the samples at the position, so it must stand at the very end for an
    // append to lose nothing.
    FPlayer->SetPosition(FPlayer->Length());
    showPosition(FPlayer->Position());
    QCoreApplication::processEvents();
    QString why;
    if (!FPlayer->StartRecording(&why)) {
        setButtons({btnRecord, btnAppend, btnClear, btnPlay}, {btnStop});
        ui::MessageBox::warning(why);
        return;
    }
    barMedia->setMaximum(int(FPlayer->Length()));
    showLength();
    tmrMedia->start();
}

void TfrmSoundRcr::btnPlayClick() {
    setButtons({btnPause, btnStop}, {btnRecord, btnAppend, btnClear, btnPlay});
    // The slider counts milliseconds. At its maximum the position becomes the end, and Play then
    // starts from the beginning.
    FPlayer->SetPosition(barMedia->value());
    showPosition(FPlayer->Position());
    QCoreApplication::processEvents();
    tmrMedia->start();
    FPlayer->Play();
}

void TfrmSoundRcr::btnPauseClick() {
    FPlayer->Pause();
    setButtons({btnPlay}, {btnPause, btnClear});
    // The next tick shows the paused position once more and then stops the window's timer.
    FStopTimer = true;
}

void TfrmSoundRcr::btnStopClick() {
    // Stop comes before SetPosition, which would restart the playback if the player were still
    // playing.
    FPlayer->Stop();
    FPlayer->SetPosition(0);
    showPosition(0);
    QCoreApplication::processEvents();
    FStopTimer = true; // one last refresh
    // After a pause the timer has already stopped itself, so it is started again to bring the
    // slider back to 0.
    tmrMedia->start();
    setButtons({btnRecord, btnAppend, btnClear, btnPlay}, {btnStop, btnPause});
    updateSaveButton();
}

void TfrmSoundRcr::btnClearClick() {
    FRecorded = false;
    setButtons({}, {btnClear, btnAppend, btnPlay, btnSave});
    reset();
}

void TfrmSoundRcr::tmrMediaTimer() {
    if (FPlayer->mode() == TKvxWavePlayer::mpRecording) {
        // Collects input first, so that the maximum is raised before the slider is set; a slider
        // value above its maximum would be clipped.
        FPlayer->Pump();
        barMedia->setMaximum(int(FPlayer->Length()));
    }
    barMedia->setValue(int(FPlayer->Position()));
    showPosition(FPlayer->Position());
    showLength();
    if (FStopTimer) {
        FStopTimer = false;
        tmrMedia->stop();
    }
}

void TfrmSoundRcr::PlayerNotify() {
    barMedia->setMaximum(int(FPlayer->Length()));
    showLength();
    // Playback ran to its end: back to the start, as after Stop.
    FPlayer->SetPosition(0);
    showPosition(0);
    FStopTimer = true;
    btnStopClick();
}

void TfrmSoundRcr::btnSaveClick() {
    const QString name = edFilename->text();
    if (FileNameHasInvalidChars(name)) return;
    // Save is enabled during recording as well, so the recording is ended here before it is
    // written. The player still writes to the default name; the chosen name is applied afterwards
    // by renaming.
    FPlayer->Stop();
    FPlayer->Save();
    FPlayer->Close();
    tmrMedia->stop();
    const QString blank = fFilePath + QLatin1Char('/') + QLatin1String(kAudioDefaultName);
    // Only the last extension is replaced: "statement.mp3" becomes "statement.wav", and "a.b.wav"
    // stays "a.b.wav".
    fFilename = fFilePath + QLatin1Char('/') + QFileInfo(name).completeBaseName() + QStringLiteral(".wav");
    if (fFilename != blank && !QFile::rename(blank, fFilename)) {
        // Cleared because no file of that name belongs to this window, and the destructor deletes
        // whatever fFilename names. The window stays open with the samples still in memory, so
        // another name can be tried.
        fFilename.clear();
        ui::MessageBox::warning(QStringLiteral("Unable to save the audio file. \n\rPlease check the filename."));
        return;
    }
    accept();
}

void TfrmSoundRcr::closeEvent(QCloseEvent *e) {
    FPlayer->Close();
    tmrMedia->stop();
    QDialog::closeEvent(e);
}
