#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/Threading.h"
#include "records/CollectionStore.h"
#include "records/HistoryDatabase.h"
#include "records/HistoryRecord.h"
#include "records/TranscriptionStore.h"

class Clock;
class ClockTimer;
class Notifier;
class QDateTime;

// The local store of finished dictations, the personal dictionary and the
// voice snippets: one SQLite file, schema built in code, one transaction per
// operation. Main thread only. Nothing throws: failures are logged and the
// operation returns an empty result or changes nothing. Every write that
// changed something posts ormilDataChanged once, after the call returned.
// A facade over the two stores that share one connection for reading: the
// dictations (TranscriptionStore) and the dictionary and snippets
// (CollectionStore).
//
// Every write (dictations, the dictionary, the snippets) is made by a writer
// thread of the store's own, on a second connection: another program's lock
// on the file (a backup, a second sqlite3 shell) or a slow disk never holds
// up the main thread and so never the paste. Until the writer has made a
// change it is listed on top of what the store holds: a dictation is kept
// in memory, a deleted one is no longer listed, an edited entry applies.
class HistoryService {
public:
    // The process-wide store in "~/.local/share/Ormil/Ormil.sqlite".
    static HistoryService& shared();
    static QString defaultDatabasePath();

    // How often dictations that could not be written are tried again.
    static constexpr double unsavedRetrySeconds = 30;

    // `notifier`: where the user is told that dictations cannot be saved.
    HistoryService(QString databasePath, Clock& clock, Notifier& notifier);
    ~HistoryService();
    HistoryService(const HistoryService&) = delete;
    HistoryService& operator=(const HistoryService&) = delete;

    // Opens the store on first use; a failed open is not retried.
    bool isStoreLoaded();
    QString databasePath() const { return m_database.path(); }

    // Returns at once; the writer writes the dictation. One that cannot be
    // written (a full or read-only disk, a store locked by another program)
    // stays in memory and listed, is tried again every unsavedRetrySeconds
    // and at every save until it is written; the user is told once.
    void saveTranscription(const QString& text, const QString& language, double duration);
    // Dictations not written yet: on their way to the writer or kept.
    int unsavedTranscriptions() const { return m_transcriptions.unsavedCount(); }
    // Tries to write the kept dictations now and waits for the writer (at
    // quit: the disk may have come back since the last try).
    void writeUnsavedNow();
    // Waits until the writer has done what it was asked so far, and takes
    // its outcomes in (at quit and in tests; never during a dictation).
    void finishWrites();
    // Newest first; a limit of 0 or less means no limit.
    QList<HistoryRecord> fetchTranscriptions(int limit, int offset = 0);
    void deleteTranscription(const QUuid& id);
    void clearAllTranscriptions();
    // Case- and accent-insensitive substring search, newest first; an empty
    // query returns every record.
    QList<HistoryRecord> searchTranscriptions(const QString& query);
    // The same search on a connection of its own, for a worker thread while
    // the store is in use here: safe on any thread, and for a store already
    // opened (and so built) by a HistoryService. `now` stands in for a
    // record without a time. With a limit, only the newest `limit` matches.
    static QList<HistoryRecord> searchStore(const QString& databasePath, const QString& query,
                                            const QDateTime& now, int limit = 0);
    // What such a search must be corrected by, a copy taken here: the
    // dictations kept in memory (not in the file) and those whose deletion
    // or clear the writer has not done yet (still in it). shownFrom applies
    // it to what the search found, on any thread.
    TranscriptionStore::Pending pendingTranscriptions() const { return m_transcriptions.pending(); }
    static QList<HistoryRecord> shownFrom(const TranscriptionStore::Pending& pending,
                                          QList<HistoryRecord> found, const QString& query,
                                          int limit);

    void saveDictionaryEntry(const QString& trigger, const QString& replacement);
    // Sorted by trigger in plain code-point order (capitals first).
    QList<HistoryRecord> fetchDictionary();
    void deleteDictionaryEntry(const QUuid& id);
    void updateDictionaryEntry(const QUuid& id, const QString& trigger, const QString& replacement);
    void replaceAllDictionaryEntries(const QList<QPair<QString, QString>>& entries);

    void saveSnippet(const QString& shortcut, const QString& text);
    QList<HistoryRecord> fetchSnippets();
    void deleteSnippet(const QUuid& id);
    void updateSnippet(const QUuid& id, const QString& shortcut, const QString& text);
    void replaceAllSnippets(const QList<QPair<QString, QString>>& snippets);

    // Replace every whole-word, case-insensitive occurrence of each trigger
    // (shortcut) by its replacement (text), entries in ascending trigger
    // order, each working on the previous result. A replacement is a template
    // (CollectionStore): "$0" is the word as typed, a backslash quotes.
    QString applyDictionary(const QString& text);
    QString applySnippets(const QString& text);

    // Words separated by U+0020 only; runs of spaces count once.
    static int wordCount(const QString& text);
    // The form both stored texts and queries take for searching.
    static QString foldForSearch(const QString& text);

private:
    void followUnsaved();
    // Hands the dictations not yet written to the writer, unless a try is
    // on its way (then one more follows it).
    void writeUnsaved();
    void unsavedWritten(const TranscriptionStore::WriteResult& result);
    // Runs job on the writer thread with the writer's connection; what it
    // returns runs on the main thread afterwards, in the order asked.
    void onWriter(std::function<std::function<void()>(HistoryDatabase&)> job);
    void takeOutcomes();
    void deleteStored(const QUuid& id);
    void changeCollection(const CollectionStore::Change& change);

    HistoryDatabase m_database;
    TranscriptionStore m_transcriptions;
    CollectionStore m_collections;
    Clock& m_clock;
    Notifier& m_notifier;
    QObject m_timerContext;
    std::shared_ptr<ClockTimer> m_retryTimer;
    bool m_toldUnsaved = false;

    // The writer: its thread, and its connection (used there alone).
    std::unique_ptr<HistoryDatabase> m_writeDatabase;
    SerialQueue m_writer;
    QPointer<QObject> m_guard;
    std::mutex m_outcomesMutex;
    std::deque<std::function<void()>> m_outcomes;
    // Jobs asked of the writer whose outcome has not been taken in yet.
    int m_writerJobs = 0;
    bool m_writingUnsaved = false;
    bool m_writeUnsavedAgain = false;
    // Dictations saved and not tried yet: their first failure is logged.
    QSet<QUuid> m_firstTry;
};
