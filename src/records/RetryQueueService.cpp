/*
 * Keeps recordings whose transcription failed so they can be sent again. Each entry's audio has
 * its own file in the storage folder, and a JSON queue file lists the entries. The queue in memory
 * belongs to the main thread. Every audio or queue-file write and delete goes through the serial
 * m_files queue, so they land in the order asked and a retry can drain it before reading audio.
 * save adds entries newest first, capped at maxEntries. retry transcribes on a worker, then
 * removes the entry, updates it, or reports the failure. At start, adoptLeftovers turns files from
 * an interrupted run into entries. Entries older than maxAgeDays are dropped at construction and
 * after adoption.
 */
#include "records/RetryQueueService.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QPointer>
#include <QStandardPaths>
#include <QUuid>
#include <atomic>
#include <exception>
#include <stdexcept>
#include <utility>

#include "core/OverlayControl.h"
#include "core/AppState.h"
#include "platform/DebugLog.h"
#include "platform/WavFileWriter.h"
#include "platform/Clock.h"
#include "platform/linux/InstanceLock.h"
#include "platform/NotificationCenter.h"
#include "platform/PrivateFiles.h"
#include "platform/SafeFile.h"
#include "platform/Required.h"
#include "platform/Threading.h"

namespace {

const QString kQueueFileName = QStringLiteral("failed_queue.json");
// Owner read and write only, applied to every audio file this code writes or adopts.
constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The recorder's files: "ormil_" + UUID + ".wav" (not the probe or chunk files).
const QRegularExpression kRecordingName(
    QStringLiteral("^ormil_[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-"
                   "[0-9A-Fa-f]{12}\\.wav$"));
// Group 1 is the id part of the name and group 2 the extension; adoptQueueFolderFile reads both.
const QRegularExpression kQueueAudioName(
    QStringLiteral("^failed_(.+)\\.(wav|m4a)$"));
constexpr qint64 kWavHeaderBytes = 44;
// Used only to turn a WAV's data length into seconds, as wavDuration does.
constexpr double kRecordingBytesPerSecond = 16000.0 * 2;

// What the bytes of a kept recording are, by their first bytes.
std::optional<QString> sniffAudioFormat(const QByteArray& data, const QString& extension) {
    if (data.startsWith("OggS")) return QStringLiteral("ogg");
    if (data.startsWith("RIFF") && data.mid(8, 4) == "WAVE") return QStringLiteral("wav");
    if (extension == QLatin1String("m4a") && data.mid(4, 4) == "ftyp") return QStringLiteral("m4a");
    return std::nullopt;
}

// Example: a 320044-byte file has (320044 − 44) / 32000 = 10 seconds. A file no longer than the
// header gives 0.
double wavDuration(qint64 size) {
    return std::max<qint64>(0, size - kWavHeaderBytes) / kRecordingBytesPerSecond;
}

// Non-std exceptions have no message, so they get a fixed text instead.
QString describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// The process-wide queue, installed by the application.
std::atomic<RetryQueueService*> g_shared{nullptr};

}  // namespace

RetryQueueService* RetryQueueService::sharedIfMade() {
    return g_shared.load();
}

// Throws if the application has not installed a queue. sharedIfMade returns null in that case
// instead.
RetryQueueService& RetryQueueService::shared() {
    RetryQueueService* queue = g_shared.load();
    if (!queue) throw std::logic_error("RetryQueueService::shared() before the application made it");
    return *queue;
}

void RetryQueueService::setShared(RetryQueueService* queue) {
    g_shared.store(queue);
}

QString RetryQueueService::defaultStorageDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Ormil/failed_audio");
}

// Loading comes before cleanupExpired, so expired entries read from disk are removed and the queue
// file is rewritten at once.
RetryQueueService::RetryQueueService(QString storageDir, Dependencies deps, QObject* parent)
    : QObject(parent),
      m_storageDir(std::move(storageDir)),
      m_deps(std::move(deps)),
      m_files(std::make_shared<SerialQueue>(QStringLiteral("retry-queue.files"))) {
    requireCollaborators("RetryQueueService", "transcribe", m_deps.transcribe, "playErrorSound",
                         m_deps.playErrorSound);
    ensureStorageDir();
    loadQueue();
    cleanupExpired();
}

RetryQueueService::~RetryQueueService() = default;

QString RetryQueueService::queueFilePath() const {
    return m_storageDir + QLatin1Char('/') + kQueueFileName;
}

QString RetryQueueService::audioFilePath(const FailedTranscription& entry) const {
    return m_storageDir + QLatin1Char('/') + entry.audioFileName;
}

void RetryQueueService::ensureStorageDir() {
    ORMIL_ASSERT_MAIN_THREAD();
    PrivateFiles::ensureDir(m_storageDir);
}

// A document that is not an array gives wasArray false and no entries. In an array, each malformed
// element is skipped and flagged, and the readable ones are kept.
RetryQueueService::ParsedQueue RetryQueueService::parseQueueFile(const QByteArray& data) {
    ParsedQueue parsed;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray()) {
        debugLog(QStringLiteral("[RetryQueue] Could not decode ") + kQueueFileName +
                 QStringLiteral(": ") +
                 (doc.isNull() ? parseError.errorString() : QStringLiteral("not an array")));
        parsed.hadUnreadableParts = true;
        return parsed;
    }
    parsed.wasArray = true;
    const QJsonArray array = doc.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString why = QStringLiteral("not an object");
        std::optional<FailedTranscription> entry;
        if (array.at(i).isObject())
            entry = FailedTranscription::fromJson(array.at(i).toObject(), &why);
        if (!entry) {
            // One bad entry costs that entry only, not the whole queue.
            debugLog(QStringLiteral("[RetryQueue] Skipped malformed entry %1: ").arg(i) + why);
            parsed.hadUnreadableParts = true;
            continue;
        }
        parsed.entries.append(*entry);
    }
    return parsed;
}

// A missing or unopenable file leaves the queue empty and does not flag the file.
void RetryQueueService::loadQueue() {
    QFile file(queueFilePath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return;
    ParsedQueue parsed = parseQueueFile(file.readAll());
    // Set even when nothing was readable, so the next write keeps the damaged file aside instead
    // of overwriting it.
    m_keepBadFile = parsed.hadUnreadableParts;
    // A file that is not an array leaves the queue empty; it is not an error here.
    if (!parsed.wasArray) return;
    m_queue = std::move(parsed.entries);
    debugLog(QStringLiteral("[RetryQueue] Loaded %1 entries").arg(m_queue.size()));
}

// Entries created strictly before now minus maxAgeDays are removed, along with their audio files.
void RetryQueueService::cleanupExpired() {
    const double cutoff =
        FailedTranscription::referenceSeconds(m_deps.clock.currentDateTime().addDays(-maxAgeDays));
    QStringList expired;
    for (const FailedTranscription& e : m_queue)
        if (e.createdAt < cutoff) expired << e.id;
    // Removal goes through a separate id list because remove erases from m_queue.
    for (const QString& id : expired) remove(id);
    if (!expired.isEmpty())
        debugLog(QStringLiteral("[RetryQueue] Cleaned up %1 expired entries").arg(expired.size()));
}

void RetryQueueService::writeQueueFile() {
    m_files->async(queueFileWrite());
}

// The JSON is built from m_queue now, on the calling thread, and the file is written later. The
// exchange clears m_keepBadFile, so only the first write after a damaged load keeps the old file
// aside.
std::function<void()> RetryQueueService::queueFileWrite() {
    QJsonArray array;
    for (const FailedTranscription& e : m_queue) array.append(e.toJson());
    return [path = queueFilePath(), bytes = QJsonDocument(array).toJson(QJsonDocument::Compact),
            keepBad = std::exchange(m_keepBadFile, false)] {
        std::optional<SafeFile::KeepAside> keep;
        if (keepBad)
            keep = SafeFile::KeepAside{
                QStringLiteral("[RetryQueue] Kept the unreadable queue file as %1")};
        // Written whole or not at all: a crash mid-write must not lose the queue.
        QString error;
        // The queue in memory stays as it is; the next write tries again.
        if (!SafeFile::replace(path, bytes, 0600, &error, keep))
            debugLog(QStringLiteral("[RetryQueue] Failed to write queue: ") + error);
    };
}

// Queued behind any pending write of the same file, so a delete never runs before the write it
// follows.
void RetryQueueService::deleteAudioFile(const QString& fileName) {
    m_files->async([path = m_storageDir + QLatin1Char('/') + fileName] { QFile::remove(path); });
}

void RetryQueueService::finishFileWrites() {
    m_files->drain();
}

// A call from another thread is re-posted to the main thread and returns false, although the entry
// may still be saved there.
bool RetryQueueService::save(const QByteArray& audioData, const QString& audioFormat,
                             const QString& language, const QString& provider,
                             const QString& toneStyle, double duration, const QString& error,
                             const QString& keptFrom) {
    // The queue lives on the main thread; a caller elsewhere is served there.
    if (!isMainThread()) {
        runOnMain(this, [=, this] {
            save(audioData, audioFormat, language, provider, toneStyle, duration, error, keptFrom);
        });
        return false;
    }
    FailedTranscription entry;
    entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Any format other than "m4a" gets a .wav name, while audioFormat keeps the value as given.
    const QString extension =
        audioFormat == QLatin1String("m4a") ? QStringLiteral("m4a") : QStringLiteral("wav");
    entry.audioFileName = QStringLiteral("failed_") + entry.id + QLatin1Char('.') + extension;
    entry.language = language;
    entry.provider = provider;
    entry.toneStyle = toneStyle;
    entry.duration = duration;
    entry.errorMessage = error;
    entry.createdAt = FailedTranscription::referenceSeconds(m_deps.clock.currentDateTime());
    entry.audioSize = audioData.size();
    entry.audioFormat = audioFormat;

    // The new entry goes in front. Past maxEntries the oldest entries are dropped, and deletion of
    // their audio is queued.
    m_queue.prepend(entry);
    while (m_queue.size() > maxEntries) deleteAudioFile(m_queue.takeLast().audioFileName);
    emit queueChanged();
    // The audio first: the queue file names only audio that is there.
    m_files->async([self = QPointer<RetryQueueService>(this), storageDir = m_storageDir,
                    path = audioFilePath(entry), id = entry.id, audioData, keptFrom,
                    writeQueue = queueFileWrite()] {
        PrivateFiles::ensureDir(storageDir);
        QFile audio(path);
        // The chain stops at the first failing step. A partial file is then removed, and the entry
        // is taken back out on the main thread.
        const bool written = audio.open(QIODevice::WriteOnly) && audio.setPermissions(kPrivate) &&
                             audio.write(audioData) == audioData.size() && audio.flush();
        if (!written) {
            debugLog(QStringLiteral("[RetryQueue] Failed to save audio: ") + audio.errorString());
            audio.close();
            audio.remove();
            runOnMain(self, [self, id] { self->audioNotKept(id); });
            return;
        }
        audio.close();
        writeQueue();
        // The recording's one copy is the queue's now.
        if (!keptFrom.isEmpty()) QFile::remove(keptFrom);
        debugLog(QStringLiteral("[RetryQueue] Saved failed transcription: %1 (%2 bytes)")
                     .arg(id)
                     .arg(audioData.size()));
        NotificationCenter::shared().postDataChanged();
    });
    return true;
}

// Nothing happens if the entry is already gone, for example dropped by the size cap.
void RetryQueueService::audioNotKept(const QString& id) {
    if (m_queue.removeIf([&](const FailedTranscription& e) { return e.id == id; }) == 0) return;
    emit queueChanged();
    writeQueueFile();
}

void RetryQueueService::retry(const QString& id, std::function<void()> done) {
    ORMIL_ASSERT_MAIN_THREAD();
    // done is posted rather than called, so on the early exits it never runs inside retry itself.
    auto finishLater = [this, done] {
        if (done) runOnMain(this, done);
    };
    // Each id runs at most once at a time. m_inFlight is cleared in finishRetry whatever the
    // outcome.
    if (m_inFlight.contains(id)) {
        // The same recording is already on its way; a second send could
        // paste and save the text twice.
        debugLog(QStringLiteral("[RetryQueue] Retry already running for ") + id);
        finishLater();
        return;
    }
    const auto it = std::find_if(m_queue.cbegin(), m_queue.cend(),
                                 [&](const FailedTranscription& e) { return e.id == id; });
    if (it == m_queue.cend()) {
        debugLog(QStringLiteral("[RetryQueue] Entry not found: ") + id);
        finishLater();
        return;
    }
    // A copy, because the queue may change or lose this entry while the worker runs.
    const FailedTranscription entry = *it;
    m_inFlight.insert(id);
    emit retryingChanged();

    const QString path = audioFilePath(entry);
    const auto transcribe = m_deps.transcribe;
    const std::shared_ptr<SerialQueue> files = m_files;
    struct Outcome {
        bool audioMissing = false;
        std::optional<QString> text;
        QString failure;
    };
    // The worker captures only copies and the shared file queue, never this, and reports through
    // Outcome.
    auto work = [entry, path, transcribe, files] {
        Outcome outcome;
        // Its audio may still be on its way to the disk.
        files->drain();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            debugLog(QStringLiteral("[RetryQueue] Audio file not found: ") + entry.audioFileName);
            outcome.audioMissing = true;
            return outcome;
        }
        const QByteArray audio = file.readAll();
        file.close();
        debugLog(QStringLiteral("[RetryQueue] Retrying %1: %2 bytes, lang=%3")
                     .arg(entry.id)
                     .arg(audio.size())
                     .arg(entry.language));
        try {
            outcome.text = transcribe(audio, entry.language, entry.provider, entry.toneStyle,
                                      entry.audioFormat);
        } catch (...) {
            outcome.failure = describe(std::current_exception());
        }
        return outcome;
    };
    // The completion runs after the worker. A missing audio file drops the entry, a text counts as
    // success, and anything else is a failure carrying the caught message.
    runAsync(this, std::move(work), [this, entry, done](const Outcome& outcome) {
        if (outcome.audioMissing)
            remove(entry.id);
        else if (outcome.text)
            retrySucceeded(entry, *outcome.text);
        else
            retryFailed(entry, outcome.failure);
        finishRetry(entry.id, done);
    });
}

// retryingChanged is emitted only if the id was still in flight, and done is called synchronously
// here.
void RetryQueueService::finishRetry(const QString& id, const std::function<void()>& done) {
    if (m_inFlight.remove(id)) emit retryingChanged();
    if (done) done();
}

// With no receiver, the entry and its audio stay queued so the text is not lost.
void RetryQueueService::retrySucceeded(const FailedTranscription& entry, const QString& text) {
    if (!isSignalConnected(QMetaMethod::fromSignal(&RetryQueueService::transcribed))) {
        // Nobody would see the text: the recording stays for a later retry.
        debugLog(QStringLiteral("[RetryQueue] No delivery for ") + entry.id);
        return;
    }
    emit transcribed(text, entry.language, entry.duration);
    remove(entry.id);
    debugLog(QStringLiteral("[RetryQueue] Retry succeeded for ") + entry.id);
}

// If the entry was removed during the retry, nothing is updated, but the user is still shown the
// error.
void RetryQueueService::retryFailed(const FailedTranscription& entry, const QString& description) {
    for (FailedTranscription& live : m_queue) {
        if (live.id != entry.id) continue;
        // Same place, same first-failure date: only the reason is new.
        live.errorMessage = description;
        emit queueChanged();
        writeQueueFile();
        break;
    }
    m_deps.appState.setLastError(QStringLiteral("Retry failed: ") + description);
    m_deps.overlay.show(OverlayState::error);
    m_deps.playErrorSound();
    debugLog(QStringLiteral("[RetryQueue] Retry failed for ") + entry.id + QStringLiteral(": ") +
             description);
}

// Unknown ids are ignored. Otherwise the entry leaves memory first, then its audio delete and the
// queue rewrite are queued in that order.
void RetryQueueService::remove(const QString& id) {
    ORMIL_ASSERT_MAIN_THREAD();
    const auto it = std::find_if(m_queue.begin(), m_queue.end(),
                                 [&](const FailedTranscription& e) { return e.id == id; });
    if (it == m_queue.end()) return;
    const QString fileName = it->audioFileName;
    m_queue.erase(it);
    emit queueChanged();
    deleteAudioFile(fileName);
    writeQueueFile();
    debugLog(QStringLiteral("[RetryQueue] Removed ") + id);
    NotificationCenter::shared().postDataChanged();
}

const QString RetryQueueService::interruptedError = QStringLiteral("Interrupted");

QString RetryQueueService::instanceLockPath() const {
    return m_storageDir + QStringLiteral("/running.lock");
}

// Runs only under an exclusive instance lock. If another copy holds the lock, its temporary files
// may be in use, so nothing is adopted. Either way the lock is then shared and kept in
// m_instanceLock.
int RetryQueueService::adoptLeftovers(const QStringList& tempDirs, const QString& language,
                                      const QString& provider, const QString& toneStyle,
                                      const QString& privateTempDir) {
    ORMIL_ASSERT_MAIN_THREAD();
    if (!m_instanceLock) m_instanceLock = std::make_unique<InstanceLock>(instanceLockPath());
    if (!m_instanceLock->tryExclusive()) {
        debugLog(QStringLiteral("[RetryQueue] Another copy is running: leftovers stay"));
        m_instanceLock->share();
        return 0;
    }
    QList<FailedTranscription> adopted;
    QSet<QString> named;
    // Audio files the queue already lists are not adopted a second time.
    for (const FailedTranscription& e : m_queue) named.insert(e.audioFileName);
    // The names are sorted out by hand before the patterns look at them:
    // most launches find no leftovers, and then no pattern is ever compiled.
    const auto hasShape = [](const QString& name, QLatin1String prefix,
                               std::initializer_list<QLatin1String> suffixes) {
        if (!name.startsWith(prefix)) return false;
        for (const QLatin1String suffix : suffixes)
            if (name.endsWith(suffix)) return true;
        return false;
    };
    // Symbolic links in the storage folder are left out; hidden files are included.
    const QStringList queueFiles =
        QDir(m_storageDir).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : queueFiles) {
        if (named.contains(name) ||
            !hasShape(name, QLatin1String("failed_"),
                        {QLatin1String(".wav"), QLatin1String(".m4a")}) ||
            !kQueueAudioName.match(name).hasMatch())
            continue;
        if (auto e = adoptQueueFolderFile(name)) adopted << *e;
    }
    for (const QString& tempDir : tempDirs) {
        const QDir temp(tempDir);
        for (const QString& name : temp.entryList(QDir::Files | QDir::Hidden)) {
            if (!hasShape(name, QLatin1String("ormil_"), {QLatin1String(".wav")}) ||
                !kRecordingName.match(name).hasMatch())
                continue;
            // Another user's file in a shared folder, or a link planted there,
            // is none of ours.
            const QFileInfo info(temp.filePath(name));
            // Only regular files owned by the current user are taken from the temporary folders.
            if (info.isSymLink() || info.ownerId() != ::getuid()) continue;
            if (auto e = adoptRecording(info.absoluteFilePath())) adopted << *e;
        }
    }
    // Runs after adoption, and clearTemporaryFiles skips recording names, so a recording that
    // could not be adopted stays for the next start.
    if (!privateTempDir.isEmpty()) clearTemporaryFiles(privateTempDir);
    if (!adopted.isEmpty()) {
        // Leftover files carry no settings, so adopted entries get the current language, provider
        // and tone, with the interrupted error text.
        for (FailedTranscription& e : adopted) {
            e.language = language;
            e.provider = provider;
            e.toneStyle = toneStyle;
            e.errorMessage = interruptedError;
        }
        m_queue += adopted;
        // Newest first by creation time. Being a stable sort, equal times keep queued entries
        // ahead of adopted ones.
        std::stable_sort(m_queue.begin(), m_queue.end(),
                         [](const FailedTranscription& a, const FailedTranscription& b) {
                             return a.createdAt > b.createdAt;
                         });
        while (m_queue.size() > maxEntries) deleteAudioFile(m_queue.takeLast().audioFileName);
        emit queueChanged();
        writeQueueFile();
        debugLog(QStringLiteral("[RetryQueue] Adopted %1 interrupted recordings").arg(adopted.size()));
        // Adopted files are dated by their modification time, so some may already be past the age
        // limit.
        cleanupExpired();
        NotificationCenter::shared().postDataChanged();
    }
    m_instanceLock->share();
    return int(adopted.size());
}

// Deletes every file in dir, including hidden and system entries, except names shaped like
// recordings.
void RetryQueueService::clearTemporaryFiles(const QString& dir) {
    // What no running copy uses any more: compressed copies, chunks, a
    // video's sound, the probe. A recording that could not be adopted stays
    // for the next start.
    const QDir temp(dir);
    int removed = 0;
    for (const QString& name : temp.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (kRecordingName.match(name).hasMatch()) continue;
        if (QFile::remove(temp.filePath(name))) ++removed;
    }
    if (removed > 0)
        debugLog(QStringLiteral("[RetryQueue] Deleted %1 temporary files of an earlier run")
                     .arg(removed));
}

std::optional<FailedTranscription> RetryQueueService::adoptQueueFolderFile(const QString& name) {
    const QString path = m_storageDir + QLatin1Char('/') + name;
    // The name already passed kQueueAudioName in adoptLeftovers, so both capture groups are set.
    const QRegularExpressionMatch match = kQueueAudioName.match(name);
    QFile file(path);
    const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const std::optional<QString> format = sniffAudioFormat(data, match.captured(2));
    if (!format) {
        debugLog(QStringLiteral("[RetryQueue] Deleted unreadable leftover ") + name);
        QFile::remove(path);
        return std::nullopt;
    }
    // Recorded speech stays private, whoever left the file.
    QFile::setPermissions(path, kPrivate);
    FailedTranscription e;
    // A name part that is not a UUID gets a new id. The file keeps its name either way, since
    // audioFileName is the name as found.
    const QUuid fromName = QUuid::fromString(match.captured(1));
    e.id = (fromName.isNull() ? QUuid::createUuid() : fromName)
               .toString(QUuid::WithoutBraces)
               .toUpper();
    e.audioFileName = name;
    e.audioFormat = *format;
    e.audioSize = data.size();
    // Only WAV gets a duration from its size; other formats get 0.
    e.duration = *format == QLatin1String("wav") ? wavDuration(data.size()) : 0;
    e.createdAt = FailedTranscription::referenceSeconds(QFileInfo(path).lastModified());
    return e;
}

std::optional<FailedTranscription> RetryQueueService::adoptRecording(const QString& path) {
    QFile file(path);
    QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    const QDateTime modified = QFileInfo(path).lastModified();
    // The recorder writes its header first and patches the sizes when it
    // stops: a recording killed while it recorded has the sizes never
    // patched, one killed while it was sent has them. Either way the samples
    // are what follows the header, whatever the sizes say.
    const QByteArray expected = WavFileWriter::header(16000, 1, 0);
    // The data is what follows the 44-byte header, capped so 36 + pcmBytes still fits the 32-bit
    // RIFF size. A file of 44 bytes or fewer gives pcmBytes ≤ 0 and is deleted.
    const qint64 pcmBytes = std::min<qint64>(data.size() - kWavHeaderBytes, 0xFFFFFFFFLL - 36);
    // Bytes 8 to 35 (format fields) must match a fresh 16 kHz mono header, and "data" must sit at
    // 36. The size fields at 4 and 40 are not checked.
    if (pcmBytes <= 0 || !data.startsWith("RIFF") || data.mid(8, 28) != expected.mid(8, 28) ||
        data.mid(36, 4) != "data") {
        debugLog(QStringLiteral("[RetryQueue] Deleted empty or unreadable recording ") +
                 QFileInfo(path).fileName());
        QFile::remove(path);
        return std::nullopt;
    }
    data.truncate(kWavHeaderBytes + pcmBytes);
    // The header is rewritten with sizes that match the data actually kept.
    data.replace(0, kWavHeaderBytes, WavFileWriter::header(16000, 1, quint32(pcmBytes)));

    ensureStorageDir();
    FailedTranscription e;
    e.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    e.audioFileName = QStringLiteral("failed_") + e.id + QStringLiteral(".wav");
    QFile kept(audioFilePath(e));
    // NewOnly refuses to overwrite an existing file.
    const bool written = kept.open(QIODevice::NewOnly) && kept.setPermissions(kPrivate) &&
                         kept.write(data) == data.size() && kept.flush();
    kept.close();
    if (!written) {
        // The recording stays where it is; the next start tries again.
        debugLog(QStringLiteral("[RetryQueue] Failed to keep an interrupted recording: ") +
                 kept.errorString());
        kept.remove();
        return std::nullopt;
    }
    // The original is removed only after its copy is fully written to the storage folder.
    QFile::remove(path);
    e.audioFormat = QStringLiteral("wav");
    e.audioSize = data.size();
    e.duration = wavDuration(data.size());
    e.createdAt = FailedTranscription::referenceSeconds(modified);
    return e;
}

// Every audio delete is queued before the emptied queue file is written.
void RetryQueueService::clearAll() {
    ORMIL_ASSERT_MAIN_THREAD();
    for (const FailedTranscription& e : m_queue) deleteAudioFile(e.audioFileName);
    m_queue.clear();
    emit queueChanged();
    writeQueueFile();
    debugLog(QStringLiteral("[RetryQueue] Cleared all"));
    NotificationCenter::shared().postDataChanged();
}
