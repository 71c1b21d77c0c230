/*
 * Keeps finished dictations and the dictionary and snippet collections: reads go straight to the
 * stores over the main connection, and every write becomes a job on the serial writer queue, run
 * there on the writer's own connection. Each job returns an outcome closure. Outcomes are queued
 * under a mutex and run on the main thread in the order asked, where they settle the stores'
 * pending state and post data-changed notices. m_writerJobs counts jobs whose outcome has not been
 * taken in yet, and finishWrites waits on it. Dictations that fail to write stay in memory, and a
 * repeating timer retries them until none are left.
 */
#include "records/HistoryService.h"

#include <QDateTime>
#include <QStandardPaths>
#include <utility>

#include "core/L10n.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/Notifier.h"
#include "platform/NotificationCenter.h"
#include "platform/Threading.h"
#include "records/HistoryServiceSql.h"

using Kind = CollectionStore::Kind;

HistoryService& HistoryService::shared() {
    // The instance is never deleted, so the destructor's final drain of the writer only runs for
    // instances constructed directly.
    static HistoryService* instance = new HistoryService(defaultDatabasePath(), Clock::system(), Notifier::shared());
    return *instance;
}

QString HistoryService::defaultDatabasePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Ormil/Ormil.sqlite");
}

// Members initialise in declaration order, not the order written here. m_database is declared
// first, so it copies databasePath before m_writeDatabase moves from it, and m_transcriptions and
// m_collections get a connection that is already constructed.
HistoryService::HistoryService(QString databasePath, Clock& clock, Notifier& notifier)
    : m_database(databasePath),
      m_transcriptions(m_database, clock),
      m_collections(m_database, clock),
      m_clock(clock),
      m_notifier(notifier),
      // Its changes are posted from here, once each, when they are taken in.
      m_writeDatabase(std::make_unique<HistoryDatabase>(std::move(databasePath),
                                                        HistoryDatabase::Role::writer)),
      m_writer(QStringLiteral("history.store")),
      m_guard(&m_timerContext) {}

// The retry timer is cancelled first so writeUnsaved cannot start new jobs during teardown. The
// writer's connection is only reset after finishWrites has emptied the queue and every outcome has
// run.
HistoryService::~HistoryService() {
    if (m_retryTimer) m_retryTimer->cancel();
    m_retryTimer.reset();
    finishWrites();
    // The writer's connection is closed on the thread it belongs to.
    m_writer.sync([this] { m_writeDatabase.reset(); });
    if (const int unsaved = m_transcriptions.unsavedCount())
        debugLog(QStringLiteral("[History] %1 transcriptions could not be written").arg(unsaved));
}

// The count goes up on the main thread before the job is queued, so finishWrites never sees zero
// while a job is still pending.
void HistoryService::onWriter(std::function<std::function<void()>(HistoryDatabase&)> job) {
    ++m_writerJobs;
    m_writer.async([this, job = std::move(job)] {
        std::function<void()> outcome;
        try {
            outcome = job(*m_writeDatabase);
        } catch (const std::exception& e) {
            debugLog(QStringLiteral("[History] Store write failed: ") + QString::fromUtf8(e.what()));
        }
        {
            std::lock_guard<std::mutex> lock(m_outcomesMutex);
            // An outcome is pushed even when the job threw; it is then empty. Each job is still
            // matched by exactly one decrement in takeOutcomes.
            m_outcomes.push_back(std::move(outcome));
        }
        // Each job posts one drain. One drain may take in several outcomes, and the drains posted
        // after it then find the deque empty and return.
        runOnMain(m_guard, [this] { takeOutcomes(); });
    });
}

// The lock is held only while popping, and the outcome runs outside it. An outcome can therefore
// call onWriter, whose job pushes to this deque from the writer thread, without waiting on a lock
// held here.
void HistoryService::takeOutcomes() {
    for (;;) {
        std::function<void()> outcome;
        {
            std::lock_guard<std::mutex> lock(m_outcomesMutex);
            if (m_outcomes.empty()) return;
            outcome = std::move(m_outcomes.front());
            m_outcomes.pop_front();
        }
        // The count drops before the outcome runs. If the outcome queues a follow-up job, the
        // count goes back up before finishWrites checks it again.
        --m_writerJobs;
        if (outcome) outcome();
    }
}

void HistoryService::finishWrites() {
    ORMIL_ASSERT_MAIN_THREAD();
    // An outcome may ask the writer for more (a record deleted while it was
    // being written): until nothing is left.
    while (m_writerJobs > 0) {
        m_writer.drain();
        takeOutcomes();
    }
}

// With nothing left unsaved, this stops the timer and logs a recovery only if a failure was
// reported before. Otherwise it tells the user once per run of failures and makes sure the retry
// timer is running.
void HistoryService::followUnsaved() {
    if (m_transcriptions.unsavedCount() == 0) {
        if (m_retryTimer) m_retryTimer->cancel();
        m_retryTimer.reset();
        if (m_toldUnsaved) debugLog(QStringLiteral("[History] Kept transcriptions written"));
        m_toldUnsaved = false;
        return;
    }
    if (!m_toldUnsaved) {
        m_toldUnsaved = true;
        debugLog(
            QStringLiteral("[History] Cannot write the history store, keeping "
                           "transcriptions in memory"));
        m_notifier.notify(L10n::historyNotSavedTitle(), L10n::historyNotSavedText());
    }
    // The timer is replaced only when none is active, so repeated failures never stack timers.
    if (!m_retryTimer || !m_retryTimer->isActive())
        m_retryTimer =
            m_clock.repeat(unsavedRetrySeconds, &m_timerContext, [this] { writeUnsaved(); });
}

// Only one write of unsaved dictations is in flight at a time. A call during one sets
// m_writeUnsavedAgain, and the outcome then starts exactly one more try, however many calls
// arrived meanwhile.
void HistoryService::writeUnsaved() {
    if (m_writingUnsaved) {
        m_writeUnsavedAgain = true;
        return;
    }
    if (m_transcriptions.unsavedCount() == 0) return;
    m_writingUnsaved = true;
    // This snapshot is what the writer tries. Dictations saved after this point wait for the
    // follow-up try.
    const QList<HistoryRecord> records = m_transcriptions.unsaved();
    onWriter([this, records](HistoryDatabase& database) {
        const TranscriptionStore::WriteResult result =
            TranscriptionStore::writeRecords(database, records);
        // The ids are collected on the writer thread so the outcome can tell which records this
        // try covered.
        QList<QUuid> tried;
        for (const HistoryRecord& r : records) tried.append(r.value(QStringLiteral("id")).toUuid());
        return [this, result, tried] {
            m_writingUnsaved = false;
            // Deleted or cleared while they were being written: they go again.
            for (const QUuid& id : m_transcriptions.written(result.written)) deleteStored(id);
            // The writer opened a store the main connection could not (a
            // disk that came back): it is read from now on.
            if (result.opened && !m_database.isLoaded()) m_database.retryOpen();
            bool failed = false;
            QSet<QUuid> kept;
            // kept is read after written() has marked this try's successes, so it holds only
            // dictations that are still unsaved.
            for (const HistoryRecord& r : m_transcriptions.unsaved())
                kept.insert(r.value(QStringLiteral("id")).toUuid());
            for (const QUuid& id : tried) {
                if (!kept.contains(id)) {
                    // Dropped meanwhile and not written: nothing to delete.
                    if (!result.written.contains(id)) m_transcriptions.deleted(id);
                    continue;
                }
                // Any tried record that is still unsaved counts as a failure. Its first failure is
                // logged once, through m_firstTry.
                failed = true;
                if (m_firstTry.remove(id))
                    debugLog(result.opened
                                 ? QStringLiteral("[CoreData] Transcription kept in memory until "
                                                  "the store can be written")
                                 : QStringLiteral("[CoreData] Store NOT loaded, transcription "
                                                  "kept in memory until it can be written"));
            }
            for (const QUuid& id : result.written) m_firstTry.remove(id);
            // Example: a save arrives during a successful try. Here again is true and failed is
            // false, so followUnsaved is skipped, the next try's outcome calls it, and this try
            // starts that next one.
            const bool again = std::exchange(m_writeUnsavedAgain, false);
            if (failed || !again) followUnsaved();
            if (again) writeUnsaved();
        };
    });
}

// This starts a try if none is in flight and then waits until all writer work, including any
// follow-up try, has been taken in.
void HistoryService::writeUnsavedNow() {
    ORMIL_ASSERT_MAIN_THREAD();
    writeUnsaved();
    finishWrites();
}

bool HistoryService::isStoreLoaded() {
    ORMIL_ASSERT_MAIN_THREAD();
    return m_database.ensureOpen();
}

// ---- transcriptions ----

void HistoryService::saveTranscription(const QString& text, const QString& language,
                                       double duration) {
    ORMIL_ASSERT_MAIN_THREAD();
    // A save that comes before anything else opened the store opens it.
    const bool loaded = m_database.ensureOpen();
    debugLog(QStringLiteral("[CoreData] saveTranscription called, isStoreLoaded=") +
             historysql::boolText(loaded));
    const HistoryRecord record = m_transcriptions.add(text, language, duration);
    // The id is marked as not tried yet, so only its first failed write gets logged.
    m_firstTry.insert(record.value(QStringLiteral("id")).toUuid());
    // Listed from now on, with the stored records.
    NotificationCenter::shared().postDataChanged();
    // If a try is already in flight, this only flags one more, which will pick up this record.
    writeUnsaved();
}

QList<HistoryRecord> HistoryService::fetchTranscriptions(int limit, int offset) {
    ORMIL_ASSERT_MAIN_THREAD();
    return m_transcriptions.fetch(limit, offset);
}

QList<HistoryRecord> HistoryService::searchTranscriptions(const QString& query) {
    ORMIL_ASSERT_MAIN_THREAD();
    return m_transcriptions.search(query);
}

// This needs no instance or main thread; it delegates to TranscriptionStore.
QList<HistoryRecord> HistoryService::searchStore(const QString& databasePath, const QString& query,
                                                 const QDateTime& now, int limit) {
    return TranscriptionStore::searchStore(databasePath, query, now, limit);
}

QList<HistoryRecord> HistoryService::shownFrom(const TranscriptionStore::Pending& pending,
                                               QList<HistoryRecord> found, const QString& query,
                                               int limit) {
    return TranscriptionStore::shownFrom(pending, std::move(found), query, limit);
}

void HistoryService::deleteTranscription(const QUuid& id) {
    ORMIL_ASSERT_MAIN_THREAD();
    // The dictation was only in memory. If a try holds it, it is marked deleting so the outcome,
    // finding it neither kept nor written, clears that mark. If it was written meanwhile,
    // written() returns it for deleteStored.
    if (m_transcriptions.dropUnsaved(id)) {
        // It may be in the writer's hands right now: not listed meanwhile.
        if (m_writingUnsaved) m_transcriptions.deleting(id);
        m_firstTry.remove(id);
        NotificationCenter::shared().postDataChanged();
        // The last one kept gone: nothing left to try again.
        if (m_transcriptions.unsavedCount() == 0) followUnsaved();
        return;
    }
    deleteStored(id);
}

// The record stays hidden until the outcome calls deleted(). If the delete failed, changed is 0
// and no notice is posted, yet the record is listed again.
void HistoryService::deleteStored(const QUuid& id) {
    m_transcriptions.deleting(id);
    onWriter([this, id](HistoryDatabase& database) {
        const int changed = TranscriptionStore::deleteRecord(database, id);
        return [this, id, changed] {
            m_transcriptions.deleted(id);
            // Also when it failed: the record is listed again.
            if (changed != 0) NotificationCenter::shared().postDataChanged();
        };
    });
}

// Dictations held only in memory are dropped at once. The file's rows are hidden by clearing()
// until the writer's deleteAll outcome calls cleared().
void HistoryService::clearAllTranscriptions() {
    ORMIL_ASSERT_MAIN_THREAD();
    if (m_transcriptions.dropAllUnsaved()) {
        m_firstTry.clear();
        NotificationCenter::shared().postDataChanged();
        followUnsaved();  // nothing left to try again
    }
    m_transcriptions.clearing();
    onWriter([this](HistoryDatabase& database) {
        const int changed = TranscriptionStore::deleteAll(database);
        return [this, changed] {
            m_transcriptions.cleared();
            if (changed != 0) NotificationCenter::shared().postDataChanged();
        };
    });
}

int HistoryService::wordCount(const QString& text) {
    return TranscriptionStore::wordCount(text);
}

QString HistoryService::foldForSearch(const QString& text) {
    return TranscriptionStore::foldForSearch(text);
}

// ---- dictionary and snippets ----

void HistoryService::changeCollection(const CollectionStore::Change& change) {
    // No ticket means the change needs no write. With a ticket, the change stays applied to what
    // is listed until done() releases it.
    const std::optional<quint64> ticket = m_collections.ask(change);
    if (!ticket) return;
    onWriter([this, change, ticket = *ticket](HistoryDatabase& database) {
        const int changed = CollectionStore::write(database, change);
        return [this, ticket, changed] {
            m_collections.done(ticket);
            // Also when it was refused: the collection listed meanwhile
            // comes back as it was.
            if (changed != 0) NotificationCenter::shared().postDataChanged();
        };
    });
}

// ---- dictionary ----

void HistoryService::saveDictionaryEntry(const QString& trigger, const QString& replacement) {
    ORMIL_ASSERT_MAIN_THREAD();
    changeCollection(m_collections.insert(Kind::Dictionary, trigger, replacement));
}
QList<HistoryRecord> HistoryService::fetchDictionary() {
    ORMIL_ASSERT_MAIN_THREAD();
    return m_collections.fetch(Kind::Dictionary);
}
void HistoryService::deleteDictionaryEntry(const QUuid& id) {
    ORMIL_ASSERT_MAIN_THREAD();
    changeCollection(CollectionStore::remove(Kind::Dictionary, id));
}
void HistoryService::updateDictionaryEntry(const QUuid& id, const QString& trigger,
                                           const QString& replacement) {
    ORMIL_ASSERT_MAIN_THREAD();
    changeCollection(CollectionStore::update(Kind::Dictionary, id, trigger, replacement));
}
void HistoryService::replaceAllDictionaryEntries(const QList<QPair<QString, QString>>& entries) {
    ORMIL_ASSERT_MAIN_THREAD();
    changeCollection(m_collections.replaceAll(Kind::Dictionary, entries));
}
QString HistoryService::applyDictionary(const QString& text) {
    ORMIL_ASSERT_MAIN_THREAD();
    return m_collections.apply(Kind::Dictionary, text);
}

// ---- snippets ----

void HistoryService::saveSnippet(const QString& shortcut, const QString& text) {
    ORMIL_ASSERT_MAIN_THREAD();
    changeCollection(m_collections.insert(Kind::Snippets, shortcut, text));
}
QList<HistoryRecord> HistoryService::fetchSnippets() {
    ORMIL_ASSERT_MAIN_THREAD();
    return m_collections.fetch(Kind::Snippets);
}
void HistoryService::deleteSnippet(const QUuid& id) {
    ORMIL_ASSERT_MAIN_THREAD();
    changeCollection(CollectionStore::remove(Kind::Snippets, id));
}
void HistoryService::updateSnippet(const QUuid& id, const QString& shortcut, const QString& text) {
    ORMIL_ASSERT_MAIN_THREAD();
    changeCollection(CollectionStore::update(Kind::Snippets, id, shortcut, text));
}
void HistoryService::replaceAllSnippets(const QList<QPair<QString, QString>>& entries) {
    ORMIL_ASSERT_MAIN_THREAD();
    changeCollection(m_collections.replaceAll(Kind::Snippets, entries));
}
QString HistoryService::applySnippets(const QString& text) {
    ORMIL_ASSERT_MAIN_THREAD();
    return m_collections.apply(Kind::Snippets, text);
}
