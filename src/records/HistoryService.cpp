#include "records/HistoryService.h"

#include <QDateTime>
#include <QStandardPaths>

#include "core/L10n.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/Notifier.h"
#include "platform/Threading.h"

using Kind = CollectionStore::Kind;

HistoryService& HistoryService::shared() {
    static HistoryService* instance = new HistoryService(defaultDatabasePath(), Clock::system());
    return *instance;
}

QString HistoryService::defaultDatabasePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Ormil/Ormil.sqlite");
}

HistoryService::HistoryService(QString databasePath, Clock& clock, Notifier* notifier)
    : m_database(std::move(databasePath)),
      m_transcriptions(m_database, clock),
      m_collections(m_database, clock),
      m_clock(clock),
      m_notifier(notifier) {}

HistoryService::~HistoryService() {
    if (m_retryTimer) m_retryTimer->cancel();
    if (const int unsaved = m_transcriptions.unsavedCount())
        debugLog(QStringLiteral("[History] %1 transcriptions could not be written").arg(unsaved));
}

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
        Notifier& notifier = m_notifier ? *m_notifier : Notifier::shared();
        notifier.notify(L10n::historyNotSavedTitle(), L10n::historyNotSavedText());
    }
    if (!m_retryTimer || !m_retryTimer->isActive()) {
        m_retryTimer = m_clock.repeat(unsavedRetrySeconds, &m_timerContext, [this] {
            m_transcriptions.writeUnsaved();
            followUnsaved();
        });
    }
}

void HistoryService::writeUnsavedNow() {
    ORMIL_ASSERT_MAIN_THREAD();
    if (m_transcriptions.unsavedCount() == 0) return;
    m_transcriptions.writeUnsaved();
    followUnsaved();
}

bool HistoryService::isStoreLoaded() {
    ORMIL_ASSERT_MAIN_THREAD();
    return m_database.ensureOpen();
}

// ---- transcriptions ----

void HistoryService::saveTranscription(const QString& text, const QString& language,
                                       double duration) {
    ORMIL_ASSERT_MAIN_THREAD();
    m_transcriptions.save(text, language, duration);
    followUnsaved();
}

QList<HistoryRecord> HistoryService::fetchTranscriptions(int limit, int offset) {
    ORMIL_ASSERT_MAIN_THREAD();
    return m_transcriptions.fetch(limit, offset);
}

QList<HistoryRecord> HistoryService::searchTranscriptions(const QString& query) {
    ORMIL_ASSERT_MAIN_THREAD();
    return m_transcriptions.search(query);
}

QList<HistoryRecord> HistoryService::searchStore(const QString& databasePath, const QString& query,
                                                 const QDateTime& now, int limit) {
    return TranscriptionStore::searchStore(databasePath, query, now, limit);
}

QList<HistoryRecord> HistoryService::withUnsaved(const QList<HistoryRecord>& unsaved,
                                                 QList<HistoryRecord> found, const QString& query,
                                                 int limit) {
    if (unsaved.isEmpty()) return found;
    return TranscriptionStore::merged(unsaved, std::move(found), query, limit);
}

void HistoryService::deleteTranscription(const QUuid& id) {
    ORMIL_ASSERT_MAIN_THREAD();
    m_transcriptions.remove(id);
    followUnsaved();
}

void HistoryService::clearAllTranscriptions() {
    ORMIL_ASSERT_MAIN_THREAD();
    m_transcriptions.clearAll();
    followUnsaved();
}

int HistoryService::wordCount(const QString& text) {
    return TranscriptionStore::wordCount(text);
}

QString HistoryService::foldForSearch(const QString& text) {
    return TranscriptionStore::foldForSearch(text);
}

// ---- dictionary ----

void HistoryService::saveDictionaryEntry(const QString& trigger, const QString& replacement) {
    ORMIL_ASSERT_MAIN_THREAD();
    m_collections.insert(Kind::Dictionary, trigger, replacement);
}
QList<HistoryRecord> HistoryService::fetchDictionary() {
    ORMIL_ASSERT_MAIN_THREAD();
    return m_collections.fetch(Kind::Dictionary);
}
void HistoryService::deleteDictionaryEntry(const QUuid& id) {
    ORMIL_ASSERT_MAIN_THREAD();
    m_collections.remove(Kind::Dictionary, id);
}
void HistoryService::updateDictionaryEntry(const QUuid& id, const QString& trigger,
                                           const QString& replacement) {
    ORMIL_ASSERT_MAIN_THREAD();
    m_collections.update(Kind::Dictionary, id, trigger, replacement);
}
void HistoryService::replaceAllDictionaryEntries(const QList<QPair<QString, QString>>& entries) {
    ORMIL_ASSERT_MAIN_THREAD();
    m_collections.replaceAll(Kind::Dictionary, entries);
}
QString HistoryService::applyDictionary(const QString& text) {
    ORMIL_ASSERT_MAIN_THREAD();
    return m_collections.apply(Kind::Dictionary, text);
}

// ---- snippets ----

void HistoryService::saveSnippet(const QString& shortcut, const QString& text) {
    ORMIL_ASSERT_MAIN_THREAD();
    m_collections.insert(Kind::Snippets, shortcut, text);
}
QList<HistoryRecord> HistoryService::fetchSnippets() {
    ORMIL_ASSERT_MAIN_THREAD();
    return m_collections.fetch(Kind::Snippets);
}
void HistoryService::deleteSnippet(const QUuid& id) {
    ORMIL_ASSERT_MAIN_THREAD();
    m_collections.remove(Kind::Snippets, id);
}
void HistoryService::updateSnippet(const QUuid& id, const QString& shortcut, const QString& text) {
    ORMIL_ASSERT_MAIN_THREAD();
    m_collections.update(Kind::Snippets, id, shortcut, text);
}
void HistoryService::replaceAllSnippets(const QList<QPair<QString, QString>>& entries) {
    ORMIL_ASSERT_MAIN_THREAD();
    m_collections.replaceAll(Kind::Snippets, entries);
}
QString HistoryService::applySnippets(const QString& text) {
    ORMIL_ASSERT_MAIN_THREAD();
    return m_collections.apply(Kind::Snippets, text);
}
