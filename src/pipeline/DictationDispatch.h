#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "pipeline/LiveRecording.h"
#include "pipeline/RecordingLimits.h"

class AppState;
class Notifier;
class OverlayControl;
class SettingsStore;
class SoundService;

// A recording whose capture has stopped, handed from the recorder to the
// dispatch; the file belongs to the dispatch from here on.
struct FinishedRecording {
    QString audioURL;
    double duration = 0;
    std::shared_ptr<LiveRecording> live;
};

// What a dispatch knows before its worker starts, all read on the main
// thread.
struct DictationDispatchRequest {
    QString audioURL;
    double duration = 0;
    // Of the upload of the whole recording.
    QString language;
    QString provider;
    QString tone;
    std::optional<QString> translateTo;
    // The translate key's target was read for this upload: logged when
    // the payload is ready.
    bool translateKeyTarget = false;
    std::shared_ptr<LiveRecording> live;
    bool normalization = true;
    int opusBitrate = 0;
    // The normaliser reads its own switch (thread-safe).
    const SettingsStore* settings = nullptr;
    // A streamed dictation: the windows' joined text is asked for first
    // (in the windows' language); without one the gate runs here.
    bool streamed = false;
    QString streamLanguage;
};

// How a dispatch ended, handed back to the main thread.
struct DictationDispatchOutcome {
    enum class Result { streamedText, silent, tooShort, readFailure, transcribed, uploadFailed };
    Result result = Result::readFailure;
    QString text;     // streamedText, transcribed
    QString failure;  // uploadFailed: the user-facing description
    int peak = 0;     // silent
    QByteArray payload;
    QString format;
};

// One finished recording on its way to the speech service. start() reads
// on the main thread what the dispatch needs of it (settings, the tone, the
// translation target); run() does the slow part on a worker (the streamed
// windows' text, the gate of a streamed dictation that fell back, the
// payload, the upload); its outcome comes back to the main thread once,
// where end() delivers the text, shows the failure or queues the audio.
class DictationDispatch {
public:
    using Request = DictationDispatchRequest;
    using Outcome = DictationDispatchOutcome;
    using Result = Outcome::Result;

    using FinishStreaming =
        std::function<std::optional<QString>(const QString& toneStyle, const QString& language)>;
    using Transcribe =
        std::function<QString(const QByteArray& audioData, const QString& language,
                              const QString& provider, const QString& toneStyle,
                              const QString& format, const std::optional<QString>& translateTo)>;
    using EncodeOpus =
        std::function<std::optional<QByteArray>(const QString& wavPath, int bitrate)>;
    using EncodeAAC =
        std::function<std::optional<QByteArray>(const QString& wavPath, const QString& m4aPath)>;
    using ReportError = std::function<void(const QString& category, const QString& code,
                                           const QString& message, const QJsonObject& context)>;
    using SaveFailedTranscription = std::function<void(
        const QByteArray& audioData, const QString& audioFormat, const QString& language,
        const QString& provider, const QString& toneStyle, double duration, const QString& error,
        const QString& recording)>;
    using Deliver =
        std::function<void(const QString& text, const QString& language, double duration)>;

    // What every dispatch uses; all required (checked by check()).
    struct Services {
        // The outcome is handled only while this object exists.
        QPointer<QObject> context;
        AppState* appState = nullptr;
        OverlayControl* overlay = nullptr;
        SoundService* sounds = nullptr;
        Notifier* notifier = nullptr;
        SettingsStore* settings = nullptr;
        // The joined text of the streamed windows (blocking; nothing when
        // empty).
        FinishStreaming finishStreaming;
        // One upload of a whole recording; blocking, called off the main
        // thread. Throws a std::exception whose what() is the failure's
        // user-facing description (UTF-8).
        Transcribe transcribe;
        // The encoders of a re-encode (blocking, off the main thread).
        EncodeOpus encodeOpus;
        EncodeAAC encodeAAC;
        // The tone of the dictation about to be sent.
        std::function<QString()> resolveTone;
        // Keeps a failed upload's audio for a later retry (main thread), and
        // deletes the recording once the audio is kept (off the main
        // thread); one that could not be kept stays.
        SaveFailedTranscription saveFailedTranscription;
        // Files a client error report (any thread).
        ReportError reportError;
        // Hands a dictation's text to whoever delivers transcripts (main
        // thread); the file is deleted after it returns.
        Deliver deliver;
    };
    // Throws std::invalid_argument naming the first service missing.
    static void check(const Services& services);

    // Main thread: takes over a finished recording; its file is deleted on
    // every path but a failed upload the retry queue could not take.
    static void start(std::shared_ptr<const Services> services, FinishedRecording recording);

    DictationDispatch(Request request, std::shared_ptr<const Services> services);

    // Worker thread.
    Outcome run();

    const Request& request() const { return m_request; }

    // Peaks of the gate, and the shortest recording that is sent.
    static constexpr int silencePeak = 100;
    static constexpr double minimumDuration = RecordingLimits::minimumDuration;

    // The gate before a recording is sent whole: silent (peak at most 100)
    // or too short, logged and the file deleted; nothing when it may go.
    // The main thread runs it for a dictation sent whole at once, the
    // worker for a streamed one that fell back.
    static std::optional<Outcome> gate(const QString& audioURL, double duration,
                                       const LiveRecording* live);

    // Compresses the WAV file into a file beside it and returns that file:
    // Ogg Opus, or AAC when Opus gives nothing. Throws std::exception.
    static QString convertToAAC(const QString& wavURL, int bitrate, const Services& services);

private:
    // Starts the worker; its outcome comes back to end().
    static void launch(std::shared_ptr<const Services> services, Request request);
    // Main thread: what becomes of the outcome.
    static void end(const Services& services, const Request& request, const Outcome& outcome);
    static void showHint(const Services& services, const QString& counterKey, const QString& title,
                         const QString& body);
    // Whether the audio is in the retry queue now (the recording may go).
    static void uploadFailed(const Services& services, const Request& request,
                             const Outcome& outcome);

    // The streamed windows' text, or nothing when the collection is empty.
    std::optional<QString> finishStream();
    // One function per choice of what is sent; each false when it has no
    // payload and the next choice is tried.
    bool payloadAsLongWAV(Outcome& outcome);
    bool payloadFromLiveEncoding(Outcome& outcome);
    bool payloadReencoded(Outcome& outcome);
    bool payloadAsWAV(Outcome& outcome, const char* failureLog);
    bool choosePayload(Outcome& outcome);
    Outcome upload(Outcome outcome);

    Request m_request;
    std::shared_ptr<const Services> m_services;
};
