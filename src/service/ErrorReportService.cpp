/*
 * Keeps client error events in a JSON-lines file and posts them in batches to the service's errors
 * endpoint. `report()` appends under `m_fileLock` and trims the file to the newest `maxQueue`
 * lines. The timers set by `start()` run `sendPending()` on the pool: it takes up to `maxBatch` of
 * the oldest lines and posts them with the stored access token, refreshing once on 401, and after
 * a 200 it removes just those lines. `m_sending` lets one run proceed at a time, and `m_asyncRuns`
 * lets the destructor wait for pool runs still using the object.
 */
#include "service/ErrorReportService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QSysInfo>

#include "platform/Characters.h"
#include "platform/PrivateFiles.h"
#include "platform/SafeFile.h"
#include "platform/SettingsStore.h"
#include "platform/SharedInstance.h"
#include "platform/Threading.h"
#include "service/AnswerLimits.h"
#include "service/HttpServiceConfig.h"

namespace {

constexpr double kPostTimeout = 15;
constexpr int kMessageCharacters = 300;

QString osVersion() {
    return QSysInfo::prettyProductName() + " (kernel " + QSysInfo::kernelVersion() + ")";
}

}  // namespace

namespace {
SharedInstance<ErrorReportService> g_shared("ErrorReportService");
}

ErrorReportService& ErrorReportService::shared() {
    return g_shared.get();
}

void ErrorReportService::wireShared(std::function<ErrorReportService*()> make) {
    g_shared.install(std::move(make));
}

ErrorReportService::ErrorReportService(SettingsStore& settings, Clock& clock, Account account,
                                       HttpSend send, const QString& apiBase, QString queueFile)
    : m_settings(settings),
      m_clock(clock),
      m_account(std::move(account)),
      m_send(std::move(send)),
      m_apiURL(apiBase + "/client-events/errors"),
      m_queueFile(std::move(queueFile)) {}

// Pool tasks started by `sendPendingAsync()` use `this`, so destruction blocks until each has
// decremented `m_asyncRuns`.
ErrorReportService::~ErrorReportService() {
    std::unique_lock lock(m_runsLock);
    m_runsDone.wait(lock, [this] { return m_asyncRuns == 0; });
}

QString ErrorReportService::defaultQueueFile() {
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Ormil";
    PrivateFiles::ensureDir(dir);
    return dir + "/errors-queue.jsonl";
}

bool ErrorReportService::enabled() const {
    // A setting that was never written counts as enabled.
    if (!m_settings.contains(SettingsKeys::sendErrorReports)) return true;
    return m_settings.boolean(SettingsKeys::sendErrorReports);
}

void ErrorReportService::start() {
    // The timers are made on the main thread; the `m_timer` check makes a repeated call do
    // nothing.
    runOnMainNowOrQueued([this] {
        if (m_timer) return;
        m_timer = m_clock.repeat(sendInterval, this, [this] { sendPendingAsync(); });
        // A separate one-shot timer gives the early first run, apart from the repeating interval.
        m_firstSend = m_clock.schedule(firstSendDelay, this, [this] { sendPendingAsync(); });
    });
}

void ErrorReportService::sendPendingAsync() {
    {
        std::lock_guard lock(m_runsLock);
        // Counted before the task is queued, so the destructor cannot slip in between queuing and
        // the task's start.
        ++m_asyncRuns;
    }
    runAsync([this] {
        sendPending();
        std::lock_guard lock(m_runsLock);
        --m_asyncRuns;
        m_runsDone.notify_all();
    });
}

void ErrorReportService::report(const QString& category, const QString& code,
                                const std::optional<QString>& message,
                                const std::optional<QJsonObject>& context) {
    if (!enabled()) return;
    QJsonObject event{
        {"ts", m_clock.currentDateTime().toUTC().toString("yyyy-MM-ddTHH:mm:ssZ")},
        {"app", "linux"},
        {"app_version", QStringLiteral(ORMIL_VERSION)},
        {"os_version", osVersion()},
        {"category", category},
        {"code", code},
    };
    if (message) event.insert("message", Characters::leading(*message, kMessageCharacters));
    if (context) event.insert("context", *context);
    const QString line = QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact));

    std::lock_guard lock(m_fileLock);
    QStringList lines = readLinesLocked();
    lines.append(line);
    // Keeps the newest `maxQueue` lines: with 200 queued, a 201st event drops the oldest one.
    if (lines.size() > maxQueue) lines.erase(lines.begin(), lines.end() - maxQueue);
    writeLinesLocked(lines);
}

QStringList ErrorReportService::queuedLines() const {
    std::lock_guard lock(m_fileLock);
    return readLinesLocked();
}

QStringList ErrorReportService::readLinesLocked() const {
    QFile file(m_queueFile);
    // A missing or unreadable file reads as an empty queue.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void ErrorReportService::writeLinesLocked(const QStringList& lines) const {
    if (lines.isEmpty()) {
        // An empty queue removes the file rather than leaving an empty one.
        QFile::remove(m_queueFile);
        return;
    }
    PrivateFiles::ensureDir(QFileInfo(m_queueFile).absolutePath());
    // Events can quote dictated text and error details: private to the user.
    // A queue that cannot be written keeps its earlier events.
    SafeFile::replace(m_queueFile, (lines.join('\n') + '\n').toUtf8(), 0600);
}

void ErrorReportService::removeSentLines(const QStringList& sent) {
    // By content, not by position: lines the cap dropped meanwhile, or that
    // arrived after the batch was taken, are never mistaken for sent ones.
    std::lock_guard lock(m_fileLock);
    QStringList lines = readLinesLocked();
    bool changed = false;
    for (const QString& line : sent) {
        const qsizetype at = lines.indexOf(line);
        if (at < 0) continue;
        lines.removeAt(at);
        changed = true;
    }
    if (changed) writeLinesLocked(lines);
}

void ErrorReportService::sendPending() {
    // `exchange` returns the earlier value, so a run already in progress makes this one return at
    // once; `Done` clears the flag on every return path.
    if (m_sending.exchange(true)) return;
    struct Done {
        std::atomic<bool>& flag;
        ~Done() { flag.store(false); }
    } done{m_sending};

    if (!enabled()) return;
    const auto token = m_account.readToken(QStringLiteral("access_token")).token;
    if (!token) return;

    QStringList taken;
    {
        std::lock_guard lock(m_fileLock);
        taken = readLinesLocked().mid(0, maxBatch);
    }
    if (taken.isEmpty()) return;
    QJsonArray events;
    for (const QString& line : taken) {
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8());
        // Lines that are not JSON objects are left out of the body but stay in `taken`, so a
        // successful post removes them too.
        if (doc.isObject()) events.append(doc.object());
    }
    // A batch made only of unreadable lines is dropped without sending, so it cannot hold up the
    // lines behind it.
    if (events.isEmpty()) {
        removeSentLines(taken);
        return;
    }
    try {
        int status = postBatch(events, *token);
        // One retry after a refresh; a refresh that throws lands in the catch and leaves the batch
        // queued.
        if (status == 401) {
            m_account.refreshAccessToken();
            const auto fresh = m_account.readToken(QStringLiteral("access_token")).token;
            if (!fresh) return;
            status = postBatch(events, *fresh);
        }
        // Any status other than 200 leaves the batch for a later run.
        if (status == 200) removeSentLines(taken);
    } catch (...) {
        // Silent: the batch stays queued for the next run.
    }
}

int ErrorReportService::postBatch(const QJsonArray& events, const QString& token) {
    HttpRequest request;
    request.method = "POST";
    request.url = m_apiURL;
    request.timeout = kPostTimeout;
    AnswerLimitsTable::apply(request, AnswerKind::errorReport);
    request.headers.set("Content-Type", "application/json");
    request.headers.set("Authorization", "Bearer " + token.toUtf8());
    // The body is one object whose "events" array holds the batch.
    request.body = QJsonDocument(QJsonObject{{"events", events}}).toJson(QJsonDocument::Compact);
    return m_send(request).status;
}
