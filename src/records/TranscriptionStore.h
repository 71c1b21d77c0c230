#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include "records/HistoryRecord.h"

class Clock;
class HistoryDatabase;
class QDateTime;
class QSqlDatabase;

// The finished dictations of the history store: saved with their folded
// text, listed newest first, searched case- and accent-insensitively.
//
// The store is written only by the history's writer thread: a new record is
// kept in memory and listed with the stored ones until the writer reports
// it written, and a record whose deletion is on its way there is no longer
// listed. The instance belongs to the main thread; the static write*
// operations run on the writer's own connection.
class TranscriptionStore {
public:
    TranscriptionStore(HistoryDatabase& database, Clock& clock);

    // A new record (id, text, language, timestamp now, duration, word
    // count), kept in memory until written.
    HistoryRecord add(const QString& text, const QString& language, double duration);
    int unsavedCount() const { return int(m_unsaved.size()); }
    // Not yet written, oldest first.
    const QList<HistoryRecord>& unsaved() const { return m_unsaved; }
    // The writer wrote these records: they leave memory. Returns those of
    // them that were deleted meanwhile (by id or by a clear), whose rows
    // must go again.
    QList<QUuid> written(const QList<QUuid>& ids);

    // Drops a record kept in memory; false when none has that id.
    bool dropUnsaved(const QUuid& id);
    // Drops every record kept in memory; false when there was none.
    bool dropAllUnsaved();
    // A deletion of a stored record is on its way to the writer, and came
    // back: meanwhile the record is not listed.
    void deleting(const QUuid& id) { m_deleting.insert(id); }
    void deleted(const QUuid& id) { m_deleting.remove(id); }
    void clearing() { ++m_clearing; }
    void cleared() { --m_clearing; }

    // What a read of the store on another connection must be corrected by:
    // the records kept in memory and those on their way out. Taken on the
    // main thread, applied on any (shownFrom).
    struct Pending {
        QList<HistoryRecord> unsaved;
        QSet<QUuid> deleting;
        bool clearing = false;
    };
    Pending pending() const { return {m_unsaved, m_deleting, m_clearing > 0}; }
    static QList<HistoryRecord> shownFrom(const Pending& pending, QList<HistoryRecord> stored,
                                          const QString& query, int limit, int offset = 0);

    // Stored records merged with kept ones that match `query` (all for an
    // empty one), newest first; a limit of 0 or less means no limit. A
    // record both kept and stored (written, not yet reported) is listed once.
    static QList<HistoryRecord> merged(const QList<HistoryRecord>& unsaved,
                                       QList<HistoryRecord> stored, const QString& query,
                                       int limit, int offset = 0);
    // Newest first; a limit of 0 or less means no limit.
    QList<HistoryRecord> fetch(int limit, int offset);
    // An empty query returns every record.
    QList<HistoryRecord> search(const QString& query);
    // The same search on a connection of its own, safe on any thread.
    static QList<HistoryRecord> searchStore(const QString& databasePath, const QString& query,
                                            const QDateTime& now, int limit);

    // The writer's side, on its own connection. What one try of writing
    // records did: whether the store opened, and the ids written.
    struct WriteResult {
        bool opened = false;
        QList<QUuid> written;
    };
    // Oldest first, each in a transaction of its own: a record the store
    // refuses does not hold back the rest, but another connection's lock
    // (which holds back every one) ends the try.
    static WriteResult writeRecords(HistoryDatabase& database, const QList<HistoryRecord>& records);
    // The rows deleted; -1 when the store refused.
    static int deleteRecord(HistoryDatabase& database, const QUuid& id);
    static int deleteAll(HistoryDatabase& database);

    // Gives every stored record its folded text (older stores).
    static bool foldExistingTexts(const QSqlDatabase& db, QString* error);
    static int wordCount(const QString& text);
    static QString foldForSearch(const QString& text);

private:
    static QList<HistoryRecord> searchOn(const QSqlDatabase& db, bool hasContains,
                                         const QString& query, const QDateTime& now, int limit);
    // What a read of the store shows now: without the records on their way
    // out, merged with those kept in memory.
    QList<HistoryRecord> shown(QList<HistoryRecord> stored, const QString& query, int limit,
                               int offset) const;

    static bool insert(HistoryDatabase& database, const HistoryRecord& record, bool* busy);

    HistoryDatabase& m_database;
    Clock& m_clock;
    // Not yet written, oldest first.
    QList<HistoryRecord> m_unsaved;
    // Stored records whose deletion the writer has not reported yet.
    QSet<QUuid> m_deleting;
    // Clears the writer has not reported yet: the stored records are gone.
    int m_clearing = 0;
};
