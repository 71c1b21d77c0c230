#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class OggOpusStream;

// One recording while it grows: the samples the capture pushes, their live
// Ogg Opus encoding and peak, and the 60 s windows streamed to the service
// while the user still speaks. The recorder makes one per recording and
// hands it, with the finished file, to the dispatch, which takes the
// encoding from it.
//
// push() comes from the capture thread; the windows are cut on the main
// thread; the dispatch's worker reads the encoding once the capture stopped.
class LiveRecording {
public:
    // Hands one window (a 16 kHz mono WAV) to the streaming session; its
    // upload, and its normalisation when `normalize` is set, run on the
    // session's worker.
    using StreamWindow = std::function<void(
        const QByteArray& wav, int index, const QString& language, const QString& provider,
        const std::optional<QString>& translateTo, bool normalize)>;

    // What the recording was started with, read from the settings at its
    // start.
    struct Options {
        int opusBitrate = 0;
        QString language;
        QString provider;
        // The translate key started it: its windows carry the target, and
        // the whole recording, when sent, asks for the translation.
        bool translate = false;
        std::optional<QString> translateTo;
        bool normalization = true;
    };

    // In bytes of 16 kHz 16-bit mono PCM.
    static constexpr qint64 windowStepBytes = 1536000;  // 48 s between window starts
    static constexpr qint64 windowBytes = 1920000;      // 60 s per window
    static constexpr qint64 leastLastWindowBytes = 32000;
    // The live encoding covers this much; a longer recording is sent as WAV.
    static constexpr double encodingMaxSeconds = 60.0;
    static constexpr qint64 encodingSlackBytes = 32000;

    LiveRecording(Options options, StreamWindow streamWindow);
    ~LiveRecording();
    LiveRecording(const LiveRecording&) = delete;
    LiveRecording& operator=(const LiveRecording&) = delete;

    const Options& options() const { return m_options; }

    // Capture thread: the next block of samples, in order.
    void push(const char* pcm, qint64 bytes);
    // Bytes pushed so far.
    qint64 pushedBytes() const;

    // Main thread: hands on the windows that are whole (one per call while
    // recording); `force` at the end also cuts the last, shorter ones, as
    // long as more than a second lies beyond a window's start.
    void emitReadyWindows(bool force);
    int streamedWindows() const { return m_streamedWindows; }

    // The largest absolute sample pushed so far (-32768 counts as 32767),
    // before any gain: once the capture stopped, the whole recording's.
    int peak() const;
    bool hasEncoder() const;
    // Encodes the part of the file beyond what was pushed (a recorder that
    // wrote more than it pushed); an odd last byte waits.
    void catchUpWithFile(const QString& path);
    qint64 encodedBytes() const;
    // The whole encoding; nothing when it has no packet. The encoder is gone
    // afterwards, as after dropEncoder().
    std::optional<QByteArray> finishEncoding();
    void dropEncoder();
    // Once the capture stopped: the recording ends after its first `bytes`,
    // as the finished file at `path` was cut. An encoding that went further
    // is dropped (the file is encoded instead); the peak is the file's.
    void cutTo(qint64 bytes, const QString& path);

    // The peak of the PCM payload of a WAV file that may still be growing;
    // 0 when unreadable or without a "data" chunk. With a known peak of the
    // payload's first `fromByte` bytes only the rest of the file is read.
    static int peakOfWAVFile(const QString& path, qint64 fromByte = 0, int peakSoFar = 0);

private:
    void encodeLocked(const QByteArray& pcm);

    const Options m_options;
    const StreamWindow m_streamWindow;
    int m_streamedWindows = 0;

    mutable std::mutex m_mutex;
    std::unique_ptr<OggOpusStream> m_encoder;
    qint64 m_encodedBytes = 0;
    int m_peak = 0;
    QByteArray m_odd;   // an odd last byte, waiting for its pair
    QByteArray m_kept;  // the pushed bytes from m_keptFrom on, for the windows
    qint64 m_keptFrom = 0;
};
