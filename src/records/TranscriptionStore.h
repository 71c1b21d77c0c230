#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include "records/HistoryRecord.h"

class Clock;
class HistoryDatabase;
class QDateTime;
class QSqlDatabase;

// The finished dictations of the history store: saved with their folded
// text, listed newest first, searched case- and accent-insensitively. Main
// thread only, except searchStore.
class TranscriptionStore {
public:
    TranscriptionStore(HistoryDatabase& database, Clock& clock);

    // A record that cannot be written now (a full or read-only disk, a
    // store that does not open) is kept in memory, listed with the stored
    // ones, and written by the next save or writeUnsaved().
    void save(const QString& text, const QString& language, double duration);
    // Writes the records kept in memory, oldest first, each in a
    // transaction of its own; true when none is left.
    bool writeUnsaved();
    int unsavedCount() const { return int(m_unsaved.size()); }
    const QList<HistoryRecord>& unsaved() const { return m_unsaved; }
    // Stored records merged with kept ones that match `query` (all for an
    // empty one), newest first; a limit of 0 or less means no limit.
    static QList<HistoryRecord> merged(const QList<HistoryRecord>& unsaved,
                                       QList<HistoryRecord> stored, const QString& query,
                                       int limit, int offset = 0);
    // Newest first; a limit of 0 or less means no limit.
    QList<HistoryRecord> fetch(int limit, int offset);
    void remove(const QUuid& id);
    void clearAll();
    // An empty query returns every record.
    QList<HistoryRecord> search(const QString& query);
    // The same search on a connection of its own, safe on any thread.
    static QList<HistoryRecord> searchStore(const QString& databasePath, const QString& query,
                                            const QDateTime& now, int limit);

    // Gives every stored record its folded text (older stores).
    static bool foldExistingTexts(const QSqlDatabase& db, QString* error);
    static int wordCount(const QString& text);
    static QString foldForSearch(const QString& text);

private:
    static QList<HistoryRecord> searchOn(const QSqlDatabase& db, bool hasContains,
                                         const QString& query, const QDateTime& now, int limit);

    bool insert(const HistoryRecord& record);
    QList<HistoryRecord> withUnsaved(QList<HistoryRecord> stored, const QString& query, int limit,
                                     int offset) const {
        return merged(m_unsaved, std::move(stored), query, limit, offset);
    }

    HistoryDatabase& m_database;
    Clock& m_clock;
    // Not yet written, oldest first.
    QList<HistoryRecord> m_unsaved;
};
