// The speech client: construction, the uploads of a finished recording
// (whole, or in windows when long), the windows streamed while a recording
// runs, and the facade of the text requests.
#include "service/TranscriptionService.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUuid>
#include <QtEndian>
#include <climits>
#include <cstring>

#include "audio/AudioNormalizer.h"
#include "audio/AudioFormat.h"
#include "core/AppState.h"
#include "core/L10n.h"
#include "core/OverlayControl.h"
#include "platform/Characters.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/PrivateFiles.h"
#include "platform/Required.h"
#include "platform/SettingsStore.h"
#include "platform/Threading.h"
#include "service/AnswerLimits.h"
#include "service/ChunkedUpload.h"
#include "service/HttpClient.h"
#include "service/HttpMultipart.h"
#include "service/StreamingSession.h"
#include "service/TextRequests.h"
#include "service/TranscriptionSupport.h"
#include "service/TranscriptionWire.h"

using namespace transcription;

TranscriptionService::TranscriptionService(SettingsStore& settings, Collaborators collaborators)
    : m_settings(settings), m_c(std::move(collaborators)) {
    requireCollaborators("TranscriptionService", "http", m_c.http, "clock", m_c.clock, "overlay",
                         m_c.overlay, "appState", m_c.appState, "auth.accessToken",
                         m_c.auth.accessToken, "auth.refresh", m_c.auth.refresh, "toneOverride",
                         m_c.toneOverride, "apiBase", m_c.apiBase, "encoders.opus",
                         m_c.encoders.opus, "encoders.aac", m_c.encoders.aac);
    m_http = m_c.http;
    m_clock = m_c.clock;
    // Without a supplied generator, each call makes "ormil-" followed by a new uppercase UUID, so
    // every multipart body gets its own boundary.
    if (!m_c.boundary)
        m_c.boundary = [] {
            return "ormil-" +
                   QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
        };
    // TextRequests gets a function rather than a fixed URL, so endpoint() is worked out again from
    // apiBase on every request. The function holds this, which m_text, a member, cannot outlive.
    m_text = std::make_unique<TextRequests>(*m_http, m_c.auth, [this] { return endpoint(); });
}

TranscriptionService::~TranscriptionService() {
    std::unique_lock lock(m_backgroundMutex);
    // Blocks until every job started by startBackground has finished, because those jobs use this.
    m_backgroundDone.wait(lock, [this] { return m_background == 0; });
}

namespace {
TranscriptionService::Collaborators& sharedCollaborators() {
    // Kept in a function-local static so that setSharedCollaborators can fill it before shared()
    // first reads it.
    static TranscriptionService::Collaborators collaborators;
    return collaborators;
}
}  // namespace

void TranscriptionService::setSharedCollaborators(Collaborators collaborators) {
    sharedCollaborators() = std::move(collaborators);
}

TranscriptionService& TranscriptionService::shared() {
    // Built on the first call from whatever collaborators were set by then; a later
    // setSharedCollaborators does not reach this instance.
    static TranscriptionService* instance =
        new TranscriptionService(SettingsStore::shared(), sharedCollaborators());
    return *instance;
}

QString TranscriptionService::appVersion() {
    static const QString version = QStringLiteral(ORMIL_VERSION);
    return version;
}

QString TranscriptionService::endpoint() const {
    return m_c.apiBase() + QStringLiteral("/transcribe");
}

void TranscriptionService::startBackground(std::function<void()> job) {
    {
        std::lock_guard lock(m_backgroundMutex);
        // The count goes up before the job is queued, so a destructor that runs before the job
        // starts still waits for it.
        ++m_background;
    }
    runAsync([this, job = std::move(job)] {
        // Counted down however the job ends: the destructor waits for it.
        struct Done {
            TranscriptionService* service;
            ~Done() {
                std::lock_guard lock(service->m_backgroundMutex);
                if (--service->m_background == 0) service->m_backgroundDone.notify_all();
            }
        } done{this};
        job();
    });
}

void TranscriptionService::warmUpConnection() {
    const QString url = m_c.apiBase() + QStringLiteral("/api/download/version");
    try {
        // An apiBase that checkURL rejects makes the warm-up do nothing, without a log line.
        HttpClient::checkURL(url);
    } catch (const HttpError&) {
        return;
    }
    // The answer itself is discarded; only whether the request succeeded is logged.
    startBackground([this, url] {
        HttpRequest request;
        request.url = url;
        request.timeout = 10;
        AnswerLimitsTable::apply(request, AnswerKind::connectionCheck);
        try {
            m_http->send(request);
            debugLog("[Transcription] Прогрев соединения: готово");
        } catch (const HttpError& e) {
            debugLog("[Transcription] Прогрев соединения: не удался (" + e.description() + ")");
        }
    });
}

QString TranscriptionService::transcribe(const QByteArray& audioData, const QString& language,
                                         const QString& provider, const QString& toneStyle,
                                         const QString& format,
                                         const std::optional<QString>& translateTo) {
    QByteArray upload = audioData;
    QString uploadFormat = format;
    if (format == QLatin1String("wav")) {
        // Only WAV input is looked at. A data chunk of at least chunkedFromBytes bytes is sent in
        // windows; any other format goes up exactly as given.
        if (auto chunk = AudioFormat::parseDataChunk(audioData); chunk && chunk->size >= chunkedFromBytes) {
            debugLog(
                QStringLiteral("[Transcription] data chunk %1B (~%2s) > %3s → chunked (offset=%4)")
                    .arg(chunk->size)
                    .arg(chunk->size / AudioFormat::bytesPerSecond)
                    .arg(AudioFormat::chunkThresholdSeconds)
                    .arg(chunk->offset));
            return transcribeChunked(audioData, chunk->offset, chunk->size, language, provider,
                                     toneStyle, translateTo);
        }
        // If compression fails, the original WAV is sent with format "wav".
        if (auto compressed = compressToM4A(audioData)) {
            debugLog(QStringLiteral("[Transcription] Одиночная отправка сжата: %1 → %2 bytes (%3x)")
                         .arg(audioData.size())
                         .arg(compressed->size())
                         .arg(QString::asprintf(
                             "%.1f", double(audioData.size()) /
                                         double(std::max<qsizetype>(compressed->size(), 1)))));
            // The Opus encoder's output starts with the Ogg magic "OggS"; anything else came from
            // the AAC encoder.
            uploadFormat =
                compressed->startsWith("OggS") ? QStringLiteral("ogg") : QStringLiteral("m4a");
            upload = *compressed;
        }
    }
    return sendTranscription(upload, language, provider, toneStyle, uploadFormat, translateTo,
                             false, 0);
}

// Despite the name, Opus is tried first and AAC only if Opus gives nothing. Both temporary files
// are removed by Cleanup on every return path. A missing temp path, a failed write, an empty AAC
// result or no AAC result all return nullopt.
std::optional<QByteArray> TranscriptionService::compressToM4A(const QByteArray& wav) const {
    const QString wavPath = PrivateFiles::temporaryPath(QStringLiteral("ormil_chunk_"), ".wav");
    if (wavPath.isEmpty()) return std::nullopt;
    // chopped(4) drops the ".wav" suffix, so both files share one stem.
    const QString m4aPath = wavPath.chopped(4) + ".m4a";
    struct Cleanup {
        QString a, b;
        ~Cleanup() {
            QFile::remove(a);
            QFile::remove(b);
        }
    } cleanup{wavPath, m4aPath};

    if (!PrivateFiles::writeFile(wavPath, wav)) return std::nullopt;
    if (auto ogg = m_c.encoders.opus(wavPath, AudioFormat::opusBitrate(m_settings));
        ogg && !ogg->isEmpty())
        return ogg;
    debugLog("[Transcription] Opus не закодировался — откатываемся на AAC");
    // Made private before the encoder opens it, which keeps the mode.
    if (!PrivateFiles::writeFile(m4aPath, {})) return std::nullopt;
    auto m4a = m_c.encoders.aac(wavPath, m4aPath);
    // An empty encoder result counts as a failure, so callers fall back to sending the WAV.
    if (m4a && m4a->isEmpty()) return std::nullopt;
    return m4a;
}

// ------------------------------------------------------------- uploads

QString TranscriptionService::sendTranscription(const QByteArray& audioData,
                                                const QString& language, const QString& provider,
                                                const QString& toneStyle, const QString& format,
                                                const std::optional<QString>& translateTo,
                                                bool isRetry, int networkAttempt,
                                                const std::shared_ptr<HttpCancelToken>& cancel) {
    try {
        // Checked before anything is sent, so a bad apiBase surfaces as invalidURL rather than as
        // a transport error.
        HttpClient::checkURL(endpoint());
    } catch (const HttpError&) {
        throw TranscriptionError::invalidURL();
    }
    debugLog(QStringLiteral("[Transcription] Sending %1 bytes").arg(audioData.size()));
    debugLog(QStringLiteral("[Transcription] language=%1 provider=%2 tone=%3 translate=%4")
                 .arg(language, provider, toneStyle,
                      translateTo ? *translateTo : QStringLiteral("off")));
    try {
        return sendOnce(audioData, language, provider, toneStyle, format, translateTo, isRetry,
                        cancel);
    } catch (const TranscriptionError& e) {
        debugLog("[Transcription] Error: " + e.errorDescription());
        // TranscriptionErrors, including those from a nested retry, pass through unchanged after
        // being logged.
        throw;
    } catch (const HttpError& e) {
        constexpr int pauses = int(std::size(retryPauses));
        // Each transient error waits retryPauses[networkAttempt] and then recurses with the
        // attempt one higher. With three pauses, the upload is sent at most four times before
        // networkError is thrown.
        if (e.isTransient() && networkAttempt < pauses) {
            const double pause = retryPauses[networkAttempt];
            debugLog(
                QStringLiteral("[Transcription] Обрыв связи (код %1), попытка %2 из %3 через %4с")
                    .arg(transportCode(e.kind()))
                    .arg(networkAttempt + 1)
                    .arg(pauses)
                    .arg(QString::number(pause, 'f', 1)));
            // The pause blocks the calling thread and does not watch the cancel token.
            m_clock->sleep(pause);
            return sendTranscription(audioData, language, provider, toneStyle, format, translateTo,
                                     isRetry, networkAttempt + 1, cancel);
        }
        debugLog("[Transcription] Network error: " + e.description());
        throw TranscriptionError::networkError(e.description());
    } catch (const WireDecodingError& e) {
        debugLog("[Transcription] Network error: " + e.description());
        throw TranscriptionError::networkError(e.description());
    }
}

QString TranscriptionService::sendOnce(const QByteArray& audioData, const QString& language,
                                       const QString& provider, const QString& toneStyle,
                                       const QString& format,
                                       const std::optional<QString>& translateTo, bool isRetry,
                                       const std::shared_ptr<HttpCancelToken>& cancel) {
    HttpRequest request;
    request.method = "POST";
    request.url = endpoint();
    request.timeout = requestTimeout;
    request.totalTimeout = resourceTimeout;
    AnswerLimitsTable::apply(request, AnswerKind::transcript);
    request.cancelToken = cancel;
    // With no token, or an empty one, the request is still sent, just without an Authorization
    // header.
    const std::optional<QString> token = m_c.auth.accessToken();
    if (token && !token->isEmpty()) {
        request.headers.set("Authorization", "Bearer " + token->toUtf8());
        debugLog("[Transcription] Using Bearer auth");
    } else {
        debugLog("[Transcription] No auth token, sending without auth");
    }

    MultipartFormData form(m_c.boundary());
    request.headers.set("Content-Type", form.contentType());
    // The file name carries the format as its extension.
    form.addFile("audio", "a." + format.toUtf8(), "application/octet-stream", audioData);
    form.addField("format", format.toUtf8());
    form.addField("language", language.toUtf8());
    form.addField("provider", provider.toUtf8());
    form.addField("tone_style", toneStyle.toUtf8());
    // cultured_filter follows the replaceProfanity setting, not any argument.
    form.addField("cultured_filter", m_settings.boolean(SettingsKeys::replaceProfanity) ? "true" : "false");
    // custom_prompt is sent only when the tone override gives a non-empty prompt.
    if (auto prompt = m_c.toneOverride(toneStyle); prompt && !prompt->isEmpty())
        form.addField("custom_prompt", prompt->toUtf8());
    if (translateTo && !translateTo->isEmpty())
        form.addField("translate_to", translateTo->toUtf8());
    form.addField("app", "linux");
    form.addField("app_version", appVersion().toUtf8());
    request.body = form.body();
    debugLog(QStringLiteral("[Transcription] Request body size: %1 bytes (звук %2)")
                 .arg(request.body.size())
                 .arg(audioData.size()));

    const HttpResponse response = m_http->send(request);
    debugLog(QStringLiteral("[Transcription] Response status: %1").arg(response.status));
    if (auto text = utf8Text(response.body))
        debugLog("[Transcription] Response body: " + Characters::leading(*text, 500));

    switch (response.status) {
        case 200: {
            const auto decoded = TranscriptionAPIResponse::decode(response.body);
            // The word counters are published from any 200 answer that carries both counters, even
            // one reporting failure.
            if (decoded.weekly_words_used && decoded.weekly_words_limit)
                publishWordCounters(*decoded.weekly_words_used, *decoded.weekly_words_limit);
            if (decoded.success && decoded.text) {
                debugLog("[Transcription] Success: " + Characters::leading(*decoded.text, 80));
                return *decoded.text;
            }
            throw TranscriptionError::serverError(
                decoded.error.value_or(QStringLiteral("Transcription failed")));
        }
        case 429:
            throw TranscriptionError::wordLimitReached();
        case 401:
            // Only 401 leaves the switch; it leads to one token refresh and one retry.
            break;
        default:
            throw TranscriptionError::serverError(httpFailureMessage(response));
    }
    // A 401 on the retry that followed a refresh ends the session, so each upload refreshes the
    // token at most once.
    if (isRetry) throw TranscriptionError::sessionExpired();

    debugLog("[Transcription] 401 — attempting token refresh");
    // An empty result means the refresh worked. A rejected refresh ends the session; any other
    // refresh failure is reported as a network error.
    if (const auto failure = m_c.auth.refresh()) {
        if (failure->rejected) {
            debugLog("[Transcription] Token refresh rejected: " + failure->description);
            throw TranscriptionError::sessionExpired();
        }
        debugLog("[Transcription] Token refresh failed (temporary): " + failure->description);
        throw TranscriptionError::networkError(failure->description);
    }
    debugLog("[Transcription] Token refreshed, retrying");
    // The retry starts over at networkAttempt 0, and sendOnce reads the new access token again.
    return sendTranscription(audioData, language, provider, toneStyle, format, translateTo, true, 0,
                             cancel);
}

void TranscriptionService::publishWordCounters(qint64 used, qint64 limit) {
    // The state may be gone by the time the main thread gets here.
    const QPointer<AppState> state(m_c.appState);
    // Scheduled, not awaited: the text may reach the caller first.
    runOnMain([state, used, limit] {
        if (!state) return;
        // The counters are clamped to the int range; for example, 5000000000 becomes INT_MAX.
        const auto toInt = [](qint64 v) { return int(std::clamp<qint64>(v, INT_MIN, INT_MAX)); };
        state->updateUsageStats(toInt(used), toInt(limit));
    });
}

// Compresses once, then makes up to three attempts, each through sendTranscription with its own
// network retries. After failed attempt 1 it pauses 0.5 s and after attempt 2 it pauses 1.0 s.
// index counts from 0 and is logged plus one; total is -1 for streamed windows.
QString TranscriptionService::sendChunkWithRetry(const QByteArray& wav, qint64 index, qint64 total,
                                                 const QString& language, const QString& provider,
                                                 const QString& toneStyle,
                                                 const std::optional<QString>& translateTo,
                                                 const std::shared_ptr<HttpCancelToken>& cancel) {
    const auto cancelled = [&] { return cancel && cancel->isCancelled(); };
    const auto cancelledError = [] {
        return TranscriptionError::networkError(HttpError(HttpErrorKind::cancelled).description());
    };
    // A window cancelled before it starts does no compression work.
    if (cancelled()) throw cancelledError();

    QByteArray payload = wav;
    QString format = QStringLiteral("wav");
    if (auto compressed = compressToM4A(wav)) {
        debugLog(QStringLiteral("[Transcription] Chunk %1 сжат: %2 → %3 bytes (%4x)")
                     .arg(index + 1)
                     .arg(wav.size())
                     .arg(compressed->size())
                     .arg(QString::asprintf(
                         "%.1f",
                         double(wav.size()) / double(std::max<qsizetype>(compressed->size(), 1)))));
        format = compressed->startsWith("OggS") ? QStringLiteral("ogg") : QStringLiteral("m4a");
        payload = *compressed;
    } else {
        debugLog(QStringLiteral("[Transcription] Chunk %1: сжатие не удалось, отправляем WAV")
                     .arg(index + 1));
    }

    constexpr int attempts = 3;
    std::optional<TranscriptionError> last;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        // A cancelled window (another window of its recording failed) stops
        // here rather than sending what nobody will read.
        if (cancelled()) throw last ? *last : cancelledError();
        debugLog(QStringLiteral("[Transcription] Chunk %1/%2 попытка %3/%4: %5 bytes (%6)")
                     .arg(index + 1)
                     .arg(total)
                     .arg(attempt)
                     .arg(attempts)
                     .arg(payload.size())
                     .arg(format));
        try {
            QString text = sendTranscription(payload, language, provider, toneStyle, format,
                                             translateTo, false, 0, cancel);
            debugLog(QStringLiteral("[Transcription] Chunk %1 OK (попытка %2): \"%3\"")
                         .arg(index + 1)
                         .arg(attempt)
                         .arg(Characters::leading(text, 60)));
            return text;
        } catch (const TranscriptionError& e) {
            last = e;
            debugLog(QStringLiteral("[Transcription] Chunk %1 попытка %2 FAILED: %3")
                         .arg(index + 1)
                         .arg(attempt)
                         .arg(e.errorDescription()));
            // No pause follows the last attempt or a cancellation.
            if (attempt < attempts && !cancelled()) m_clock->sleep(attempt * 0.5);
        }
    }
    // Reached only after three caught failures, so last holds the third one. Other exception types
    // leave the loop directly.
    throw *last;
}

std::vector<QByteArray> TranscriptionService::splitWAVIntoChunks(const QByteArray& wavData,
                                                                 qint64 dataOffset,
                                                                 qint64 dataSize) {
    std::vector<QByteArray> windows;
    // Fewer than 2 bytes give no windows. An odd trailing byte is never part of a window.
    if (dataSize < 2) return windows;
    const qint64 totalSamples = dataSize / 2;
    for (qint64 start = 0;; start += stepSamples) {
        // Windows are windowSamples long and start every stepSamples; the last one takes whatever
        // remains. Example: with 100 samples, a window of 40 and a step of 30, the windows are
        // 0..40, 30..70 and 60..100, and the loop stops because 60+40 reaches 100.
        const qint64 count = std::min(totalSamples - start, windowSamples);
        windows.push_back(AudioFormat::createWAVChunk(wavData, dataOffset, start, count));
        debugLog(QStringLiteral("[Transcription] Window %1: samples %2..%3 (%4s)")
                     .arg(windows.size())
                     .arg(start)
                     .arg(start + count)
                     .arg(QString::asprintf("%.1f", double(count) / AudioFormat::sampleRate)));
        if (start + windowSamples >= totalSamples) break;
    }
    return windows;
}

QString TranscriptionService::transcribeChunked(const QByteArray& audioData, qint64 dataOffset,
                                                qint64 dataSize, const QString& language,
                                                const QString& provider, const QString& toneStyle,
                                                const std::optional<QString>& translateTo) {
    const std::vector<QByteArray> windows = splitWAVIntoChunks(audioData, dataOffset, dataSize);
    const int n = int(windows.size());
    debugLog(QStringLiteral("[Transcription] Split audio into %1 chunks").arg(n));

    // At most maxChunksInFlight windows are sent at once. Each is sent with tone "none", so the
    // tone is applied only once, to the joined text.
    ChunkedUpload upload(n, maxChunksInFlight,
                         [&](int i, const std::shared_ptr<HttpCancelToken>& cancel) {
                             return sendChunkWithRetry(windows[size_t(i)], i, n, language, provider,
                                                       QStringLiteral("none"), translateTo, cancel);
                         });
    QStringList ordered;
    for (const QString& text : upload.run()) ordered << text;
    // The texts run() returns are joined by dedupJoin.
    const QString joined = dedupJoin(ordered);
    debugLog(QStringLiteral("[Transcription] Chunked complete: %1 окон, %2 chars (dedup)")
                 .arg(n)
                 .arg(Characters::count(joined)));
    // A join that is empty or only whitespace becomes the no-speech error rather than an empty
    // result.
    if (joined.trimmed().isEmpty())
        throw TranscriptionError::serverError(L10n::errorNoSpeechDetected());
    // An empty tone or "none" skips post-processing entirely.
    if (toneStyle.isEmpty() || toneStyle == QLatin1String("none")) return joined;
    return applyTone(joined, toneStyle, language, true);
}

QString TranscriptionService::applyTone(const QString& joined, const QString& toneStyle,
                                        const QString& language, bool logOutcome) {
    // Post-processing runs with the tone override's prompt and the profanity filter off.
    try {
        const QString result = withPostProcessOverlay([&] {
            return postProcess(joined, toneStyle, m_c.toneOverride(toneStyle), false, language);
        });
        // An empty or whitespace-only result is ignored, so a failed tone never erases the
        // transcript.
        if (result.trimmed().isEmpty()) return joined;
        if (logOutcome)
            debugLog(QStringLiteral(
                         "[Transcription] Тон «%1» применён к собранному тексту (%2 → %3 chars)")
                         .arg(toneStyle)
                         .arg(Characters::count(joined))
                         .arg(Characters::count(result)));
        return result;
    } catch (const std::exception& e) {
        // Any std::exception also falls back to the joined text; logOutcome only decides whether
        // this is logged.
        if (logOutcome)
            debugLog("[Transcription] Тон не применился (" + describeError(e) +
                     ") — отдаём как есть");
        return joined;
    }
}

// ------------------------------------------------- windows streamed while recording

void TranscriptionService::beginStreaming() {
    {
        std::lock_guard lock(m_streamingMutex);
        // A new session replaces any earlier one; windows of the earlier session are no longer
        // collected by finishStreaming.
        m_streaming = std::make_shared<StreamingSession>();
    }
    debugLog("[Streaming] Сессия начата — окна пойдут по мере записи");
}

void TranscriptionService::streamWindow(const QByteArray& wav, qint64 index,
                                        const QString& language, const QString& provider,
                                        const std::optional<QString>& translateTo,
                                        bool normalize) {
    std::shared_ptr<StreamingSession> session;
    {
        std::lock_guard lock(m_streamingMutex);
        // The session pointer is copied under the lock and used outside it, so adding a window
        // does not hold m_streamingMutex.
        session = m_streaming;
    }
    // Without a session begun, the window is dropped silently.
    if (!session) return;
    session->addWindow(
        index,
        [this, wav, index, language, provider, translateTo, normalize]() -> std::optional<QString> {
            // The window is sent without a cancel token and with total -1. Any exception becomes
            // nullopt for this window, which is handed to the session instead of being thrown.
            try {
                const QByteArray body = normalize ? AudioNormalizer::normalizeAudio(wav) : wav;
                return sendChunkWithRetry(body, index, -1, language, provider,
                                          QStringLiteral("none"), translateTo);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        },
        [this](std::function<void()> job) { startBackground(std::move(job)); });
    debugLog(QStringLiteral("[Streaming] Окно %1 отправлено во время записи (%2 bytes)")
                 .arg(index + 1)
                 .arg(wav.size()));
}

std::optional<QString> TranscriptionService::finishStreaming(const QString& toneStyle,
                                                             const QString& language) {
    std::shared_ptr<StreamingSession> session;
    {
        std::lock_guard lock(m_streamingMutex);
        // The swap takes the session and leaves none behind, so later streamWindow calls are
        // dropped and a second finishStreaming returns nullopt.
        session.swap(m_streaming);
    }
    if (!session) return std::nullopt;
    const std::optional<QStringList> texts = session->joinTexts();
    // When joinTexts gives no texts, no text is returned.
    if (!texts) return std::nullopt;

    QString joined = dedupJoin(*texts);
    debugLog(QStringLiteral("[Streaming] Собрано %1 окон, %2 символов")
                 .arg(texts->size())
                 .arg(Characters::count(joined)));
    // The tone is applied only to a non-empty join; an empty result, with or without the tone,
    // returns nullopt.
    if (!joined.trimmed().isEmpty() && !toneStyle.isEmpty() && toneStyle != QLatin1String("none"))
        joined = applyTone(joined, toneStyle, language, false);
    if (joined.trimmed().isEmpty()) return std::nullopt;
    return joined;
}

QString TranscriptionService::dedupJoin(const QStringList& texts) {
    return transcription::dedupJoin(texts);
}

// ------------------------------------------------------------- text requests

QString TranscriptionService::postProcess(const QString& text, const QString& toneStyle,
                                          const std::optional<QString>& customPrompt,
                                          bool culturedFilter, const QString& language,
                                          std::optional<bool> sameLanguage,
                                          std::optional<bool> dontChangeMeaning, bool isRetry) {
    // Matches postProcessStrict except for the last argument, which is false here;
    // postProcessStrict passes true and never a retry.
    return m_text->postProcess(text, toneStyle, customPrompt, culturedFilter, language,
                               sameLanguage, dontChangeMeaning, isRetry, false);
}

QString TranscriptionService::postProcessStrict(const QString& text, const QString& toneStyle,
                                                const std::optional<QString>& customPrompt,
                                                bool culturedFilter, const QString& language,
                                                std::optional<bool> sameLanguage,
                                                std::optional<bool> dontChangeMeaning) {
    return m_text->postProcess(text, toneStyle, customPrompt, culturedFilter, language,
                               sameLanguage, dontChangeMeaning, false, true);
}

std::optional<QString> TranscriptionService::translateArbitraryText(const QString& text,
                                                                    const QString& targetLanguage,
                                                                    bool literal, bool isRetry) {
    return m_text->translate(text, targetLanguage, literal, isRetry);
}

struct TranscriptionService::PostProcessWatcher {
    // The mutex guards stopped and timer, which both the calling thread and the main thread touch.
    std::mutex mutex;
    bool stopped = false;
    ClockTimerPtr timer;
};

std::shared_ptr<TranscriptionService::PostProcessWatcher>
TranscriptionService::startPostProcessWatcher() {
    // The watcher is shared with the main-thread tasks, so it lives as long as any of them needs
    // it.
    auto watcher = std::make_shared<PostProcessWatcher>();
    Clock* clock = m_clock;
    OverlayControl* overlay = m_c.overlay;
    // The overlay and the clock's timers live on the main thread.
    runOnMainNowOrQueued([watcher, clock, overlay] {
        std::lock_guard lock(watcher->mutex);
        // stopped is checked here as well, because stopPostProcessWatcher may run before this task
        // reaches the main thread; in that case no timer is ever made.
        if (watcher->stopped) return;
        // After 1.5 s the overlay switches to postProcessing, but only if the watcher is still
        // running and the overlay is still in the processing state.
        watcher->timer = clock->schedule(1.5, nullptr, [watcher, overlay] {
            {
                std::lock_guard lock(watcher->mutex);
                // The lock is released before the overlay is touched.
                if (watcher->stopped) return;
            }
            if (overlay->currentState() != OverlayState::processing) return;
            debugLog("[Transcription] Постобработка затянулась — показываю надпись в островке");
            overlay->show(OverlayState::postProcessing);
        });
    });
    return watcher;
}

void TranscriptionService::stopPostProcessWatcher(
    const std::shared_ptr<PostProcessWatcher>& watcher) {
    {
        std::lock_guard lock(watcher->mutex);
        // Setting stopped at once makes a timer that fires later return without showing anything,
        // even before the cancel below runs on the main thread.
        watcher->stopped = true;
    }
    runOnMainNowOrQueued([watcher] {
        std::lock_guard lock(watcher->mutex);
        if (watcher->timer) watcher->timer->cancel();
    });
}
