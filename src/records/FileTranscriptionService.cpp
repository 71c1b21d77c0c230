/*
 * Implements the file transcription client: it decodes the service's JSON answers into limits and
 * jobs, formats a job's fields for display, and makes the blocking GET and multipart upload calls.
 * Each network call reads the access token from its collaborators, checks the URL and sends the
 * request through the HTTP client. On a first 401 it calls the refresh collaborator and retries
 * once with isRetry set. Decoders turn any WireDecodingError into an empty optional, so callers
 * never see an exception. The shared instance is built on first use by the factory that
 * wireShared() installed, and the FileUpload is created on first use on the main thread.
 */
#include "records/FileTranscriptionService.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>
#include <cmath>
#include <limits>

#include "audio/MediaAudioExtractor.h"
#include "platform/DebugLog.h"
#include "platform/Required.h"
#include "platform/SharedInstance.h"
#include "platform/Threading.h"
#include "records/FileUpload.h"
#include "service/AnswerLimits.h"
#include "service/HttpClient.h"
#include "service/WireReader.h"

namespace {

const QString kTag = QStringLiteral("[FileTranscribe] ");

// Used by both decode and decodeList. A missing or mistyped required key throws from the reader
// and each caller catches it, so one bad job in a list makes the whole list come back empty.
FileTranscriptionService::FileJob jobFrom(const WireReader& f) {
    FileTranscriptionService::FileJob job;
    job.id = f.string("id");
    job.status = f.string("status");
    job.progress = f.integer("progress");
    job.filename = f.string("filename");
    job.duration_seconds = f.integer("duration_seconds");
    job.text = f.optionalString("text");
    job.error = f.optionalString("error");
    job.created_at = f.optionalString("created_at");
    return job;
}

// detail.message of a failed upload's body, when it has that shape.
std::optional<QString> errorDetailMessage(const QByteArray& body) {
    // Any decoding failure, including a detail that is not readable as an object, gives nothing,
    // so the upload falls back to a message built from the status.
    try {
        const QJsonValue detail = WireReader(body).present("detail");
        if (detail.isUndefined()) return std::nullopt;
        const WireReader inner(detail);
        inner.optionalString("error");
        return inner.optionalString("message");
    } catch (const WireDecodingError&) {
        return std::nullopt;
    }
}

// Saturates instead of truncating: 5,000,000,000 becomes 2,147,483,647, and -5,000,000,000 becomes
// the int minimum.
int clampToInt(qint64 value) {
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

}  // namespace

// ---------------------------------------------------------------- wire types

std::optional<FileTranscriptionService::FileLimits> FileTranscriptionService::FileLimits::decode(
    const QByteArray& body) {
    // Every field is required. The first missing or mistyped one ends the decode with nothing
    // rather than with a partly filled struct.
    try {
        const WireReader f(body);
        FileLimits limits;
        limits.feature_enabled = f.boolean("feature_enabled");
        limits.daily_minutes_limit = f.integer("daily_minutes_limit");
        limits.daily_minutes_used = f.integer("daily_minutes_used");
        limits.daily_minutes_remaining = f.integer("daily_minutes_remaining");
        limits.max_file_size_mb = f.integer("max_file_size_mb");
        limits.service_available = f.boolean("service_available");
        return limits;
    } catch (const WireDecodingError&) {
        return std::nullopt;
    }
}

::FileLimits FileTranscriptionService::FileLimits::toAppState() const {
    ::FileLimits out;
    out.featureEnabled = feature_enabled;
    // AppState keeps ints, so each qint64 count is clamped into int range rather than cast.
    out.dailyMinutesLimit = clampToInt(daily_minutes_limit);
    out.dailyMinutesUsed = clampToInt(daily_minutes_used);
    out.dailyMinutesRemaining = clampToInt(daily_minutes_remaining);
    out.maxFileSizeMb = clampToInt(max_file_size_mb);
    out.serviceAvailable = service_available;
    return out;
}

std::optional<FileTranscriptionService::FileJob> FileTranscriptionService::FileJob::decode(
    const QByteArray& body) {
    try {
        return jobFrom(WireReader(body));
    } catch (const WireDecodingError&) {
        return std::nullopt;
    }
}

std::optional<QList<FileTranscriptionService::FileJob>>
FileTranscriptionService::FileJob::decodeList(const QByteArray& body) {
    try {
        const QJsonValue jobs = WireReader(body).present("jobs");
        // A body without jobs, or with jobs that is not an array, is refused the same way as a
        // malformed job.
        if (!jobs.isArray()) throw WireReader::mismatch("jobs");
        QList<FileJob> out;
        for (const QJsonValue& job : jobs.toArray()) out.append(jobFrom(WireReader(job)));
        return out;
    } catch (const WireDecodingError&) {
        return std::nullopt;
    }
}

QString FileTranscriptionService::FileJob::displayText() const {
    // Only the exact status "error" shows the error text; every other status shows the transcript,
    // or an empty string without one.
    if (status == QLatin1String("error")) return error.value_or(QStringLiteral("Error"));
    return text.value_or(QString());
}

std::optional<QDateTime> FileTranscriptionService::FileJob::createdDate() const {
    if (!created_at) return std::nullopt;
    // Static, so the pattern is compiled once. It is anchored, so a zone suffix such as "Z" or
    // "+00:00", or a fraction that is not exactly six digits, makes the date unreadable.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{6}))?$"));
    const QRegularExpressionMatch m = pattern.match(*created_at);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // QTime holds milliseconds, so only the first three of the six fraction digits are kept:
    // ".123456" gives 123 ms.
    const int millis = m.captured(7).isEmpty() ? 0 : m.captured(7).left(3).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), millis);
    // The pattern accepts values that QDate and QTime reject, such as month 13 or hour 25; these
    // give nothing instead of an invalid date.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

QString FileTranscriptionService::FileJob::formattedDate() const {
    const std::optional<QDateTime> date = createdDate();
    if (!date) return {};
    // The stored time is UTC and is converted to local time for display: a created_at of
    // "2024-01-05T23:30:00" shown in UTC+2 reads "06.01.2024 01:30".
    return date->toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString FileTranscriptionService::FileJob::formattedDuration() const {
    const qint64 s = std::max<qint64>(0, duration_seconds);
    // Minutes are not split into hours, and seconds are zero-padded to two digits: 3725 seconds
    // gives "62:05" and 5 seconds gives "0:05".
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// ------------------------------------------------------------------ service

namespace {
SharedInstance<FileTranscriptionService> g_shared("FileTranscriptionService");
}

FileTranscriptionService& FileTranscriptionService::shared() {
    return g_shared.get();
}

void FileTranscriptionService::wireShared(std::function<FileTranscriptionService*()> make) {
    g_shared.install(std::move(make));
}

FileTranscriptionService::~FileTranscriptionService() = default;

FileUpload& FileTranscriptionService::fileUpload() {
    ORMIL_ASSERT_MAIN_THREAD();
    // Created lazily and owned by the service, so it outlives any page that shows it.
    if (!m_upload) m_upload = std::make_unique<FileUpload>(*this);
    return *m_upload;
}

FileTranscriptionService::FileTranscriptionService(Collaborators c) : m_c(std::move(c)) {
    // Checks the four required collaborators by name; boundary is optional and gets the default
    // below.
    requireCollaborators("FileTranscriptionService", "http", m_c.http, "accessToken",
                         m_c.accessToken, "refresh", m_c.refresh, "apiBase", m_c.apiBase);
    // The default makes a new boundary on each call, so every upload attempt, a retry included,
    // uses its own boundary.
    if (!m_c.boundary)
        m_c.boundary = [] {
            return "OrmilBoundary-" +
                   QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
        };
}

QString FileTranscriptionService::base() const {
    // Trailing slashes are stripped so that paths beginning with '/' join without a doubled slash:
    // "api//" becomes "api".
    QString b = m_c.apiBase();
    while (b.endsWith('/')) b.chop(1);
    return b;
}

qint64 FileTranscriptionService::sizeLimitBytes(qint64 megabytes) {
    // Checked before multiplying because signed overflow is undefined behaviour: any value above
    // max/1048576 saturates. For example, 100 MB gives 104,857,600 bytes.
    constexpr qint64 kMiB = 1048576;
    if (megabytes > std::numeric_limits<qint64>::max() / kMiB)
        return std::numeric_limits<qint64>::max();
    if (megabytes < std::numeric_limits<qint64>::min() / kMiB)
        return std::numeric_limits<qint64>::min();
    return megabytes * kMiB;
}

QByteArray FileTranscriptionService::dispositionFileName(const QString& name) {
    QByteArray out;
    // Works byte by byte on the UTF-8 form, so non-ASCII characters pass through unchanged. Their
    // bytes are all 0x80 or above and can never equal the three encoded bytes.
    for (char c : name.toUtf8()) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

std::optional<QByteArray> FileTranscriptionService::httpGet(const QString& path, bool isRetry) {
    const std::optional<QString> token = m_c.accessToken();
    // Without a token, no request is made.
    if (!token) return std::nullopt;
    HttpRequest request;
    request.url = base() + path;
    try {
        // A URL that the client refuses ends the call with nothing before anything is sent.
        HttpClient::checkURL(request.url);
    } catch (const HttpError&) {
        return std::nullopt;
    }
    request.timeout = 60;
    // The job list can be much larger than a single job, so it gets the userItems answer limits.
    // Every other path, limits included, uses the fileJob limits.
    AnswerLimitsTable::apply(request, path == QLatin1String("/transcribe-file/list")
                                          ? AnswerKind::userItems
                                          : AnswerKind::fileJob);
    request.headers.set("Authorization", "Bearer " + token->toUtf8());
    HttpResponse response;
    try {
        response = m_c.http->send(request);
    } catch (const HttpError& e) {
        debugLog(kTag + QStringLiteral("GET ") + path + QStringLiteral(" error: ") +
                 e.description());
        return std::nullopt;
    }
    // Only one retry: the retry passes isRetry, so a second 401 falls through to the failure log.
    // The refresh's outcome is not checked; the retry simply reads the token again.
    if (response.status == 401 && !isRetry) {
        m_c.refresh();
        return httpGet(path, true);
    }
    // Only 200 counts as success here, whereas upload accepts any success status.
    if (response.status == 200) return response.body;
    debugLog(kTag + QStringLiteral("GET ") + path + QStringLiteral(" failed: ") +
             QString::number(response.status));
    return std::nullopt;
}

std::optional<FileTranscriptionService::FileLimits> FileTranscriptionService::getLimits() {
    const std::optional<QByteArray> body =
        httpGet(QStringLiteral("/transcribe-file/limits"), false);
    if (!body) return std::nullopt;
    return FileLimits::decode(*body);
}

std::optional<QList<FileTranscriptionService::FileJob>> FileTranscriptionService::getJobs() {
    const std::optional<QByteArray> body = httpGet(QStringLiteral("/transcribe-file/list"), false);
    if (!body) return std::nullopt;
    return FileJob::decodeList(*body);
}

FileTranscriptionService::UploadResult FileTranscriptionService::upload(
    const QString& filePath, const QString& language, const std::optional<QString>& displayFileName,
    bool isRetry) {
    const QString notAuthenticated = QStringLiteral("Not authenticated");
    const std::optional<QString> token = m_c.accessToken();
    if (!token) return {std::nullopt, notAuthenticated};
    HttpRequest request;
    request.method = "POST";
    request.url = base() + QStringLiteral("/transcribe-file");
    try {
        HttpClient::checkURL(request.url);
    } catch (const HttpError&) {
        // A URL that the client refuses is reported with the same message as a missing token.
        return {std::nullopt, notAuthenticated};
    }

    // Taken once per attempt and used in both the body and the Content-Type header, which must
    // carry the same boundary.
    const QByteArray boundary = m_c.boundary();
    // displayFileName lets extracted audio go up under the original video's name.
    const QString name = displayFileName ? *displayFileName : QFileInfo(filePath).fileName();
    auto body = std::make_shared<HttpStreamBody>();
    // The multipart framing is a language field and then the headers of the file part. The file's
    // bytes follow from disk, and the closing boundary ends the body.
    body->addBytes(
        "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"language\"\r\n\r\n" +
        language.toUtf8() + "\r\n" + "--" + boundary + "\r\n" +
        "Content-Disposition: form-data; name=\"file\"; filename=\"" + dispositionFileName(name) +
        "\"\r\n" + "Content-Type: application/octet-stream\r\n\r\n");
    // An unreadable file stops the call before any request is sent.
    if (!body->addFile(filePath)) return {std::nullopt, QStringLiteral("Cannot read file")};
    body->addBytes("\r\n--" + boundary + "--\r\n");
    request.streamBody = body;
    // Much longer than the GET timeout, because the whole file travels in this one request.
    request.timeout = 900;
    // The answer limits depend on the size of the complete body, framing included.
    AnswerLimitsTable::applyToUpload(request, body->size());
    request.headers.set("Authorization", "Bearer " + token->toUtf8());
    request.headers.set("Content-Type", "multipart/form-data; boundary=" + boundary);

    HttpResponse response;
    try {
        response = m_c.http->send(request);
    } catch (const HttpError& e) {
        debugLog(kTag + QStringLiteral("upload error: ") + e.description());
        return {std::nullopt, e.description()};
    }
    // As in httpGet, there is one refresh and one retry; the retry rebuilds the body and takes a
    // new boundary.
    if (response.status == 401 && !isRetry) {
        m_c.refresh();
        return upload(filePath, language, displayFileName, true);
    }
    if (!response.isSuccess()) {
        const std::optional<QString> message = errorDetailMessage(response.body);
        const QString status = QString::number(response.status);
        debugLog(kTag + QStringLiteral("upload failed ") + status + QStringLiteral(": ") +
                 message.value_or(QStringLiteral("?")));
        // The server's detail.message is preferred; without one, a 413 status gives "Server error
        // (413)".
        return {std::nullopt,
                message.value_or(QStringLiteral("Server error (") + status + QStringLiteral(")"))};
    }
    // A success whose body does not decode as a job still returns no error, only an empty job.
    std::optional<FileJob> job = FileJob::decode(response.body);
    debugLog(kTag + QStringLiteral("upload OK: job=") + (job ? job->id : QStringLiteral("?")));
    return {std::move(job), std::nullopt};
}

std::optional<QByteArray> FileTranscriptionService::extractOpusAudio(
    const QString& filePath, const std::function<void(double)>& onProgress) {
    return MediaAudioExtractor::extractOpusAudio(filePath, onProgress);
}
