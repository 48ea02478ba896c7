#pragma once
// The audio recorder: records, appends to and plays back a WAVE sound (8-bit mono PCM at 22,050
// samples per second), lets the user name the file and write comments, and leaves the finished
// file in a private temporary folder for the attachments frame, which stores it.
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTimer;
class TKvxWavePlayer;

// The recorder's time display: "mm:ss", rounded to the nearest second (65,400 ms is "01:05").
QString MediaTimeText(qint64 milliseconds);
// The empty recording every recording starts from: a 58-byte WAVE file of the recorder's format.
QByteArray BlankWave();

class TfrmSoundRcr : public QDialog {
    Q_OBJECT
public:
    // Where the sound comes from: a device delivering the recorder's PCM format, owned by the
    // caller of the factory; null when there is no microphone. The default opens the system's
    // audio input.
    using AudioInputFactory = std::function<QIODevice *(QObject *owner)>;

    explicit TfrmSoundRcr(QWidget *owner = nullptr, AudioInputFactory input = {});
    ~TfrmSoundRcr() override;

    QString Comments() const;
    bool CommentsVisible() const { return fCommentsVisible; }
    void SetCommentsVisible(bool visible);
    QString Filepath() const { return fFilePath; }
    QString Filename() const { return fFilename; }
    bool Recorded() const { return FRecorded; }
    TKvxWavePlayer *Player() const { return FPlayer.get(); }

    QLineEdit *edFilename = nullptr;
    QPlainTextEdit *mmComments = nullptr;
    QSlider *barMedia = nullptr;
    QLabel *lblTime = nullptr, *lblLength = nullptr, *lblFilename = nullptr, *lblComments = nullptr;
    QPushButton *btnRecord = nullptr, *btnAppend = nullptr, *btnPlay = nullptr, *btnPause = nullptr,
                *btnStop = nullptr, *btnClear = nullptr, *btnSave = nullptr, *btnCancel = nullptr;
    QTimer *tmrMedia = nullptr;

    void btnRecordClick();
    void btnAppendClick();
    void btnPlayClick();
    void btnPauseClick();
    void btnStopClick();
    void btnClearClick();
    void btnSaveClick();
    void tmrMediaTimer();
    void PlayerNotify(); // the end of an operation

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void reset();
    void showPosition(qint64 ms);
    void showLength();
    void setButtons(std::initializer_list<QPushButton *> on, std::initializer_list<QPushButton *> off);
    void updateSaveButton();

    std::unique_ptr<TKvxWavePlayer> FPlayer;
    QString fFilePath, fTempFilePath, fFilename;
    bool fUseDialogs = false;
    bool fCommentsVisible = true;
    bool FRecorded = false;
    bool FStopTimer = false;
};

// The recorder's media player: one WAVE file of the recorder's format, recorded from an input
// device and played back (to the system's output when there is one; the clock runs either way).
class TKvxWavePlayer : public QObject {
    Q_OBJECT
public:
    enum Mode { mpStopped, mpPlaying, mpRecording, mpPaused };
    explicit TKvxWavePlayer(TfrmSoundRcr::AudioInputFactory input, QObject *parent = nullptr);
    ~TKvxWavePlayer() override;

    QString FileName;
    void Open();  // reads FileName; throws db::Error when it is no WAVE file of the format
    void Close(); // stops; the samples stay until the next Open
    void Save();  // writes the samples to FileName
    // False, with the reason, when there is no input device.
    bool StartRecording(QString *why);
    void Play();
    void Pause();
    void Stop();
    qint64 Position() const; // milliseconds
    void SetPosition(qint64 ms);
    qint64 Length() const;
    Mode mode() const { return FMode; }
    const QByteArray &Samples() const { return FSamples; }
    // Reads what the input delivered so far (the input's readyRead does it too).
    void Pump();

signals:
    void Notify(); // an operation ended (playback reached the end)

private:
    void stopDevices();
    TfrmSoundRcr::AudioInputFactory FInputFactory;
    QIODevice *FInput = nullptr;
    QObject *FSource = nullptr;   // the system's audio source behind FInput, when used
    QObject *FSink = nullptr;     // the system's audio output while playing
    QIODevice *FPlayData = nullptr;
    QTimer *FClock = nullptr;
    QByteArray FSamples;
    qint64 FPosition = 0; // bytes
    qint64 FPlayStart = 0;
    qint64 FPlayStartedAt = 0;
    Mode FMode = mpStopped;
};
