/*
 * Carries a finished recording from the main thread to the speech service and back. start reads
 * the settings, tone and translation target on the main thread. It then either flushes the
 * remaining streamed windows or runs the silence and length gate. launch runs run() on a worker
 * through runAsync and hands the Outcome to end() on the main thread. On the worker, run returns
 * the streamed text; otherwise it gates a streamed fallback, chooses a payload (the live Ogg
 * encoding, an Opus or AAC re-encode, or the WAV itself) and uploads it. end decides per result
 * what is delivered, shown or played, and whether the file is removed.
 */
#include "pipeline/DictationDispatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

#include "audio/AudioFormat.h"
#include "audio/AudioNormalizer.h"
#include "core/AppState.h"
#include "core/L10n.h"
#include "core/OverlayControl.h"
#include "pipeline/SoundService.h"
#include "platform/DebugLog.h"
#include "platform/Notifier.h"
#include "platform/PrivateFiles.h"
#include "platform/Required.h"
#include "platform/SettingsStore.h"
#include "platform/Threading.h"

namespace {

// With normalisation on, a live peak inside this range makes choosePayload skip the live encoding
// and re-encode the normalised file.
constexpr int kQuietPeakLow = 251;
constexpr int kQuietPeakHigh = 4914;
// Subtracted from the file size before that size is compared with the bytes the live encoder has
// taken in.
constexpr qint64 kLiveEncodingHeaderSlack = 4096;

QString ratio(qint64 from, qint64 to) {
    // A divisor below 2 is replaced by 1, so an empty output gives no division by zero. For
    // example, ratio(32000, 8000) is "4.0" and ratio(1000, 0) is "1000.0".
    return QString::asprintf("%.1f", double(from) / double(to < 2 ? 1 : to));
}

QString withExtension(const QString& path, const QString& extension) {
    const QFileInfo info(path);
    // completeBaseName drops only the last suffix: "rec.1.wav" with "ogg" becomes "rec.1.ogg" in
    // the same directory.
    return info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + extension);
}

std::optional<QByteArray> readWhole(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

qint64 fileSize(const QString& path) {
    const QFileInfo info(path);
    // A missing file counts as 0 bytes.
    return info.exists() ? info.size() : 0;
}

bool normalizationOn(const SettingsStore& settings) {
    const QString key = SettingsKeys::audioNormalization;
    // Normalisation is on unless the key holds an explicit false; a missing or non-boolean value
    // leaves it on.
    return !(settings.isBool(key) && !settings.boolean(key));
}

}  // namespace

void DictationDispatch::check(const Services& s) {
    requireCollaborators("DictationDispatch", "context", s.context.data(), "appState", s.appState,
                         "overlay", s.overlay, "sounds", s.sounds, "notifier", s.notifier,
                         "settings", s.settings, "finishStreaming", s.finishStreaming, "transcribe",
                         s.transcribe, "encodeOpus", s.encodeOpus, "encodeAAC", s.encodeAAC,
                         "resolveTone", s.resolveTone, "saveFailedTranscription",
                         s.saveFailedTranscription, "reportError", s.reportError, "deliver",
                         s.deliver);
}

DictationDispatch::DictationDispatch(Request request, std::shared_ptr<const Services> services)
    : m_request(std::move(request)), m_services(std::move(services)) {}

void DictationDispatch::start(std::shared_ptr<const Services> services,
                              FinishedRecording recording) {
    const QString& audioURL = recording.audioURL;
    const double duration = recording.duration;
    debugLog(QStringLiteral("[Audio] sendToTranscription: url=") + audioURL +
             QStringLiteral(", duration=") + logNumber(duration));
    const SettingsStore& s = *services->settings;
    Request request;
    request.audioURL = audioURL;
    request.duration = duration;
    request.language = s.stringOrDefault(SettingsKeys::recognitionLanguage);
    request.provider = s.stringOrDefault(SettingsKeys::provider);
    request.normalization = normalizationOn(s);
    request.opusBitrate = AudioFormat::opusBitrate(s);
    request.settings = &s;
    LiveRecording* live = recording.live.get();
    // The streamed path is taken only when at least one window went out; otherwise the recording
    // is gated and sent whole.
    if (live && live->streamedWindows() >= 1) {
        // The last windows go out from what the recorder pushed; the
        // streamed text is asked for on the worker, which sends the whole
        // recording itself when the collection is empty. The windows
        // already carry the translation target.
        live->emitReadyWindows(true);
        request.streamed = true;
        request.streamLanguage = live->options().language;
        request.translateTo = live->options().translateTo;
    } else {
        // A rejected recording never reaches a worker. gate has already deleted its file, and end
        // only shows the result.
        if (const auto rejected = gate(audioURL, duration, live)) {
            end(*services, request, *rejected);
            return;
        }
        // Only the whole-send path is marked as processing here. A streamed dictation is marked by
        // run() on the worker, and only when it falls back.
        services->appState->setIsProcessing(true);
        if (live && live->options().translate) {
            request.translateTo = live->options().translateTo;
            request.translateKeyTarget = true;
        }
    }
    // The tone is resolved on the main thread for both paths. live is moved only after its options
    // have been read above.
    request.tone = services->resolveTone();
    request.live = std::move(recording.live);
    launch(std::move(services), std::move(request));
}

void DictationDispatch::launch(std::shared_ptr<const Services> services, Request request) {
    // The job is shared by the worker lambda and the completion lambda, so it lives until both
    // have run.
    auto job = std::make_shared<DictationDispatch>(std::move(request), services);
    // Delivered while the application runs: the recording's file is removed
    // after a streamed text even when the context is gone by then.
    runAsync(
        QCoreApplication::instance(), [job] { return job->run(); },
        [services, job](const Outcome& outcome) {
            if (services->context)
                end(*services, job->request(), outcome);
            else if (outcome.result == Result::streamedText)
                QFile::remove(job->request().audioURL);
        });
}

void DictationDispatch::end(const Services& services, const Request& request,
                            const Outcome& outcome) {
    switch (outcome.result) {
        case Result::streamedText:
            // The streamed text is delivered in the windows' language, and the file is removed
            // only after deliver returns.
            services.deliver(outcome.text, request.streamLanguage, request.duration);
            QFile::remove(request.audioURL);
            return;
        // Silent and too-short results remove no file here, because gate already deleted it.
        case Result::silent:
            services.overlay->show(OverlayState::error);
            showHint(services, SettingsKeys::silentHintsShown, L10n::nothingHeardTitle(),
                     L10n::nothingHeardHint());
            return;
        case Result::tooShort:
            services.overlay->show(OverlayState::error);
            showHint(services, SettingsKeys::shortPressHintsShown, L10n::tooShortTitle(),
                     L10n::tooShortHint());
            return;
        case Result::readFailure:
            // This path resets isProcessing itself, since no text is delivered.
            services.appState->setLastError(QStringLiteral("Failed to read audio file"));
            services.appState->setIsProcessing(false);
            services.overlay->show(OverlayState::error);
            services.sounds->playErrorSound();
            QFile::remove(request.audioURL);
            return;
        case Result::transcribed:
            // A whole upload is delivered in the recognition language read in start, not the
            // stream language.
            services.deliver(outcome.text, request.language, request.duration);
            QFile::remove(request.audioURL);
            return;
        case Result::uploadFailed:
            // A recording whose upload the quit cut short is left for the
            // next start, which adopts it as interrupted.
            if (BackgroundWork::quitting()) {
                debugLog(
                    QStringLiteral("[Audio] Upload ended by the quit; the recording stays "
                                   "for the next start"));
                return;
            }
            uploadFailed(services, request, outcome);
            return;
    }
}

void DictationDispatch::showHint(const Services& services, const QString& counterKey,
                                 const QString& title, const QString& body) {
    SettingsStore& s = *services.settings;
    const qint64 shown = s.integer(counterKey);
    // The counter allows notifications at 0, 1 and 2, incrementing each time. From 3 on nothing is
    // shown, so each hint appears at most three times.
    if (shown > 2) return;
    s.set(counterKey, shown + 1);
    services.notifier->notify(title, body);
}

void DictationDispatch::uploadFailed(const Services& services, const Request& request,
                                     const Outcome& outcome) {
    // The queue deletes the recording once it has kept the audio; one it
    // could not keep is left for the next start, which adopts it as
    // interrupted.
    services.saveFailedTranscription(outcome.payload, outcome.format, request.language,
                                     request.provider, request.tone, request.duration,
                                     outcome.failure, request.audioURL);
    services.appState->setLastError(QStringLiteral("Transcription failed — saved for retry"));
    services.appState->setIsProcessing(false);
    services.overlay->show(OverlayState::error);
    services.sounds->playErrorSound();
}

std::optional<DictationDispatch::Outcome> DictationDispatch::gate(const QString& audioURL,
                                                                  double duration,
                                                                  const LiveRecording* live) {
    // The recorder pushed every sample to the live recording before its stop
    // completed: its peak is the whole recording's.
    const int peak = live ? live->peak() : LiveRecording::peakOfWAVFile(audioURL);
    Outcome outcome;
    // Silence is checked before length, so a short silent recording reports silent. A peak of 100
    // is silent; 101 passes on to the duration check.
    if (peak <= silencePeak) {
        debugLog(QStringLiteral("[Audio] Речи не слышно (пик %1) — не отправляем").arg(peak));
        outcome.result = Result::silent;
        outcome.peak = peak;
    } else if (duration <= minimumDuration) {
        debugLog(QStringLiteral("[Audio] Duration too short (") + logNumber(duration) +
                 QStringLiteral("), skipping"));
        outcome.result = Result::tooShort;
    } else {
        // A recording that passes keeps its file for the upload.
        return std::nullopt;
    }
    // Both rejections delete the file before returning.
    QFile::remove(audioURL);
    return outcome;
}

DictationDispatch::Outcome DictationDispatch::run() {
    if (m_request.streamed) {
        // An empty or absent streamed text falls through to the gate and then the whole-recording
        // upload.
        if (std::optional<QString> text = finishStream())
            return Outcome{Result::streamedText, *text, {}, 0, {}, {}};
        if (auto rejected = gate(m_request.audioURL, m_request.duration, m_request.live.get()))
            return *rejected;
        // Sent whole after all: the main thread shows it as processing.
        AppState* appState = m_services->appState;
        // The processing flag is set on the main thread, through the same context that guards the
        // outcome.
        runOnMain(m_services->context, [appState] { appState->setIsProcessing(true); });
    }
    Outcome outcome;
    // The recording stays on disk until its text is delivered or its audio
    // is in the retry queue: a run killed meanwhile leaves it for the next
    // start to adopt.
    if (!choosePayload(outcome)) return Outcome{Result::readFailure, {}, {}, 0, {}, {}};
    debugLog(QStringLiteral("[Audio] Sending ") + outcome.format + QStringLiteral(": ") +
             QString::number(outcome.payload.size()) + QStringLiteral(" bytes"));
    if (m_request.translateKeyTarget && m_request.translateTo)
        debugLog(QStringLiteral("[Audio] Translate hotkey active → translateTo=") +
                 *m_request.translateTo);
    // Drops this dispatch's reference to the live recording before the blocking upload starts.
    m_request.live.reset();
    return upload(std::move(outcome));
}

std::optional<QString> DictationDispatch::finishStream() {
    const std::optional<QString> text =
        m_services->finishStreaming(m_request.tone, m_request.streamLanguage);
    if (text && !text->isEmpty()) {
        debugLog(QStringLiteral("[Streaming] Готово потоково: %1 символов").arg(text->size()));
        return text;
    }
    debugLog(QStringLiteral("[Streaming] Потоковый сбор пуст — падаем на обычный путь"));
    return std::nullopt;
}

bool DictationDispatch::choosePayload(Outcome& outcome) {
    LiveRecording* live = m_request.live.get();
    const QString& url = m_request.audioURL;
    // A recording over encodingMaxSeconds is always sent as WAV, without live catch-up or
    // re-encoding.
    const bool shortEnough = m_request.duration <= LiveRecording::encodingMaxSeconds;
    // The rest of the file goes into the live encoding before any gain is
    // applied to the file, so the encoding is of the raw recording only and
    // its peak covers all of it.
    if (shortEnough && live) live->catchUpWithFile(url);
    // Request settings may be null; the overload without settings is then used.
    if (m_request.settings)
        AudioNormalizer::normalizeWAVFileIfNeeded(url, *m_request.settings);
    else
        AudioNormalizer::normalizeWAVFileIfNeeded(url);
    if (!shortEnough) return payloadAsLongWAV(outcome);

    bool done = false;
    // Example: with normalisation on, a peak of 300 leaves done false and forces a re-encode of
    // the normalised file. A peak of 5000 uses the live encoding when an encoder exists.
    if (m_request.normalization && live && live->peak() >= kQuietPeakLow &&
        live->peak() <= kQuietPeakHigh) {
        debugLog(QStringLiteral("[Audio] Тихая запись (пик %1) — пережимаем с усилением")
                     .arg(live->peak()));
    } else if (live && live->hasEncoder()) {
        done = payloadFromLiveEncoding(outcome);
    }
    // The encoder is dropped whichever branch ran, including after finishEncoding.
    if (live) live->dropEncoder();
    // Any live-encoding failure falls through to the re-encode, which itself falls back to WAV.
    return done || payloadReencoded(outcome);
}

bool DictationDispatch::payloadAsLongWAV(Outcome& outcome) {
    debugLog(QStringLiteral("[Audio] Duration ") + QString::asprintf("%.1f", m_request.duration) +
             QStringLiteral("s > 60s — keeping WAV for chunked transcription"));
    return payloadAsWAV(outcome, "[Audio] Failed to read WAV file!");
}

bool DictationDispatch::payloadFromLiveEncoding(Outcome& outcome) {
    LiveRecording& live = *m_request.live;
    const qint64 length = fileSize(m_request.audioURL);
    // Example: a 4,000,000-byte file expects 3,995,904 encoded bytes. If 3,990,000 arrived,
    // missing is 5,904, which is then compared with encodingSlackBytes.
    const qint64 expected = std::max<qint64>(length - kLiveEncodingHeaderSlack, 0);
    const qint64 encoded = live.encodedBytes();
    const qint64 missing = expected - encoded;
    // Files of at most 4096 bytes skip the completeness check entirely.
    if (length - kLiveEncodingHeaderSlack >= 1 && missing > LiveRecording::encodingSlackBytes) {
        debugLog(QStringLiteral("[Audio] Сжатие по ходу неполное: не дошло %1 байт (%2с) — "
                                "пережимаем целиком")
                     .arg(missing)
                     .arg(QString::asprintf("%.1f", double(missing) / 32000.0)));
        return false;
    }
    const QByteArray ogg = live.finishEncoding().value_or(QByteArray());
    // An empty or failed finish returns false, so choosePayload re-encodes.
    if (ogg.isEmpty()) return false;
    outcome.payload = ogg;
    outcome.format = QStringLiteral("ogg");
    debugLog(QStringLiteral("[Audio] Сжато по ходу записи: %1 bytes → %2 bytes "
                            "(%3x), ждать не пришлось")
                 .arg(length)
                 .arg(ogg.size())
                 .arg(ratio(length, ogg.size())));
    debugLog(QStringLiteral("[Audio] Сжато по ходу: вся запись на месте (%1 из %2 байт)")
                 .arg(encoded)
                 .arg(expected));
    return true;
}

bool DictationDispatch::payloadReencoded(Outcome& outcome) {
    const QString& url = m_request.audioURL;
    try {
        // Any exception, whether from conversion or from reading the result, sends the WAV
        // instead.
        const QString compressed = convertToAAC(url, m_request.opusBitrate, *m_services);
        const auto bytes = readWhole(compressed);
        // The compressed file is removed as soon as it has been read, before the read result is
        // checked.
        QFile::remove(compressed);
        if (!bytes) throw std::runtime_error("compressed file unreadable");
        debugLog(QStringLiteral("[Audio] AAC compression: %1 bytes → %2 bytes (%3x)")
                     .arg(fileSize(url))
                     .arg(bytes->size())
                     .arg(ratio(fileSize(url), bytes->size())));
        outcome.payload = *bytes;
        // The format follows the extension that convertToAAC chose.
        outcome.format = compressed.endsWith(QStringLiteral(".ogg")) ? QStringLiteral("ogg")
                                                                     : QStringLiteral("m4a");
        return true;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("[Audio] AAC conversion failed, using WAV: ") +
                 QString::fromUtf8(e.what()));
        return payloadAsWAV(outcome, "[Audio] Failed to read audio file!");
    }
}

bool DictationDispatch::payloadAsWAV(Outcome& outcome, const char* failureLog) {
    // Reads the file after normalisation, so any gain applied to it is included.
    auto wav = readWhole(m_request.audioURL);
    if (!wav) {
        debugLog(QString::fromUtf8(failureLog));
        return false;
    }
    outcome.payload = std::move(*wav);
    outcome.format = QStringLiteral("wav");
    return true;
}

QString DictationDispatch::convertToAAC(const QString& wavURL, int bitrate,
                                        const Services& services) {
    const auto opus = services.encodeOpus(wavURL, bitrate);
    // Opus is preferred; absent or empty Opus output moves on to AAC.
    if (opus && !opus->isEmpty()) {
        const QString target = withExtension(wavURL, QStringLiteral("ogg"));
        if (!PrivateFiles::writeFile(target, *opus))
            throw std::runtime_error(("cannot write " + target).toStdString());
        return target;
    }
    const QString target = withExtension(wavURL, QStringLiteral("m4a"));
    // Made private before the encoder opens it, which keeps the mode.
    if (!PrivateFiles::writeFile(target, {}))
        throw std::runtime_error(("cannot write " + target).toStdString());
    // The encoder writes into target. Its returned bytes are only checked for being non-empty, and
    // the path is what gets returned.
    const auto aac = services.encodeAAC(wavURL, target);
    if (aac && !aac->isEmpty()) return target;
    // The empty placeholder is removed before throwing, so no stray m4a stays beside the WAV.
    QFile::remove(target);
    throw std::runtime_error("AAC encode failed");
}

DictationDispatch::Outcome DictationDispatch::upload(Outcome outcome) {
    try {
        outcome.text =
            m_services->transcribe(outcome.payload, m_request.language, m_request.provider,
                                   m_request.tone, outcome.format, m_request.translateTo);
        outcome.result = Result::transcribed;
    } catch (const std::exception& e) {
        // The payload and format stay in the outcome, so end can hand the audio to the retry
        // queue.
        outcome.result = Result::uploadFailed;
        outcome.failure = QString::fromUtf8(e.what());
        // No report is filed while quitting; end likewise leaves the recording for the next start
        // in that case.
        if (!BackgroundWork::quitting())
            m_services->reportError(
                QStringLiteral("transcription"), QStringLiteral("transcription_failed"),
                outcome.failure,
                QJsonObject{{QStringLiteral("audio_seconds"), qint64(m_request.duration)}});
    }
    return outcome;
}
