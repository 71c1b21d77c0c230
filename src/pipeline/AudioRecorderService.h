#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pipeline/DictationDispatch.h"
#include "pipeline/LiveRecording.h"
#include "platform/AudioCapture.h"
#include "platform/Clock.h"

class AppState;
class Notifier;
class OverlayControl;
class SettingsStore;
class SoundService;

// Records the microphone for one dictation at a time into a temporary WAV
// file, feeds the overlay's level meter, guards the length of a recording
// and hands the finished file, with its live recording, to the dispatch.
class AudioRecorderService : public QObject {
    Q_OBJECT
public:
    // What the recorder uses of the rest of the application; all required
    // but warmUpConnection.
    struct Collaborators {
        Clock* clock = nullptr;
        AppState* appState = nullptr;
        OverlayControl* overlay = nullptr;
        SoundService* sounds = nullptr;
        Notifier* notifier = nullptr;
        SettingsStore* settings = nullptr;
        // Makes the platform recorder for a file; throws AudioCaptureError.
        AudioCaptureFactory makeRecorder;
        // The microphone authorisation status as a number (logged only).
        std::function<int()> microphoneStatus;
        // The folder of the recording files, looked up for each recording
        // (it is made again when something cleared it); empty when there is
        // no private folder.
        std::function<QString()> recordingDirectory;
        // Opens the connection to the speech service ahead of the upload.
        std::function<void()> warmUpConnection;
        // The transcription client's streaming session: a new one per
        // recording, and the windows handed to it as they are cut.
        std::function<void()> beginStreaming;
        LiveRecording::StreamWindow streamWindow;
        // Takes over a finished recording: its file and its live recording.
        std::function<void(FinishedRecording)> dispatch;
    };

    // Throws std::invalid_argument naming the first required collaborator
    // missing.
    explicit AudioRecorderService(Collaborators collaborators, QObject* parent = nullptr);
    ~AudioRecorderService() override;

    static constexpr double maxRecordingSeconds = 1500.0;
    static constexpr double warningBeforeSeconds = 60.0;
    static constexpr double meteringInterval = 0.05;
    // 1500 s of 16 kHz 16-bit mono, the header and about a second of slack:
    // every recording the length cap lets through fits.
    static constexpr qint64 maxAudioBytes =
        qint64(maxRecordingSeconds) * 32000 + 44 + 32000;  // 48,032,044
    // The quietest peak level at the cap that still counts as speech.
    static constexpr float salvagePowerFloor = -50.0f;
    // Whole windows are looked for this often while recording.
    static constexpr double streamInterval = 5.0;
    // How far a recording may reach past a late stop's moment before it is
    // cut there: the microphone opens a little after the start, so a stop
    // on time never finds more.
    static constexpr double lateStopSlack = 0.25;

    // Main thread. `translate`: the translate key started it, so its text
    // comes back translated.
    void startRecording(bool translate = false);
    // `endedAt`: the stop's moment on the clock when it is carried out
    // later (the main thread was busy); what the capture recorded after it
    // is left out of the file and the live recording.
    void stopRecording(std::optional<double> endedAt = std::nullopt);
    void cancelRecording();

    // The meter's mapping of dBFS to the overlay's 0...1.
    static float levelForPower(float power);

    bool isRecording() const;
    std::optional<QString> recordingURL() const { return m_recordingURL; }
    float maxPowerObserved() const { return m_maxPowerObserved; }

    // The live recording of the recording under way (or of the last one,
    // until the next start).
    const LiveRecording* liveRecording() const { return m_live.get(); }
    bool isStreamTimerActive() const { return m_streamTimer && m_streamTimer->isActive(); }

signals:
    // The recording ended without a stop: at the length cap, or broken off
    // (the sound server went away, the disk filled). It was sent or
    // discarded here, so whoever started it must forget it without stopping
    // it again.
    void recordingEndedByRecorder();

private:
    void beginRecording(bool translate);
    std::shared_ptr<LiveRecording> makeLiveRecording(bool translate) const;
    void recorderStarted(quint64 session, const std::optional<QString>& failure);
    void failStart(const QString& reason);
    void reportStartFailure(const QString& reason);
    // Stops the session's recorder; `then` runs on the main thread once its
    // file is finished (at once when the recorder finished it in stop()),
    // with the reason when the microphone never opened. A new recording may
    // start meanwhile.
    void stopRecorder(std::function<void(const std::optional<QString>& failure)> then);
    void dropFinished(AudioCapture* recorder);
    // Stops the recorder and hands what it recorded on, up to `endedAt`.
    void finishRecording(std::optional<double> endedAt = std::nullopt);
    // Leaves out of a finished file and its live recording what was
    // recorded past its first `keepBytes`.
    static void cutRecording(const QString& url, qint64 keepBytes, LiveRecording* live);
    void stoppedRecording(const QString& url, double duration, std::shared_ptr<LiveRecording> live);
    void stoppedAtCap(const std::optional<QString>& url, double duration, float maxPower,
                      std::shared_ptr<LiveRecording> live);
    void handOn(const QString& url, double duration, std::shared_ptr<LiveRecording> live);
    void startMetering();
    void meterTick();
    void startMaxRecordingWatchdog();
    void stopMaxRecordingWatchdog();
    void stopMetering();
    void stopStreamTimer();
    void forceStopAtCap();
    void showRecordingWarning();
    void clearSession();
    void deleteRecordingFile(const std::optional<QString>& path);
    void audioRecorderDidFinishRecording(quint64 session, bool successfully);
    void audioRecorderEncodeErrorDidOccur(quint64 session, const std::optional<QString>& error);
    enum class BreakCause { soundServer, disk };
    void brokeOff(quint64 session, BreakCause cause);

    Collaborators m_c;
    std::unique_ptr<AudioCapture> m_audioRecorder;
    // Counts the recordings begun; a recorder's late report names its own.
    quint64 m_session = 0;
    // Recorders whose stop has not completed yet.
    std::vector<std::unique_ptr<AudioCapture>> m_finishing;
    std::optional<QString> m_recordingURL;
    std::optional<double> m_recordingStartTime;
    ClockTimerPtr m_meteringTimer;
    ClockTimerPtr m_maxRecordingTimer;
    ClockTimerPtr m_recordingWarningTimer;
    ClockTimerPtr m_streamTimer;
    float m_maxPowerObserved = -160.0f;
    qint64 m_meteringLogCounter = 0;
    std::shared_ptr<LiveRecording> m_live;
};
