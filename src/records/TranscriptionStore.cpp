/*
 * Keeps the history's dictations. New records are held in memory as "unsaved", and the writer
 * thread's static write, delete and fold operations run on their own connection. Reads merge
 * stored rows with that pending state, so the list reflects work the writer has not reported yet:
 * unsaved records are added, deleted ids are hidden, and a pending clear hides every stored row.
 * Each stored text also gets a case- and accent-folded copy in transcription_text, keyed by the
 * transcriptions rowid, which the search queries match against. The instance is meant for one
 * thread; searchStore opens its own connection for any other.
 */
#include "records/TranscriptionStore.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>

#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "records/HistoryDatabase.h"
#include "records/HistoryServiceSql.h"

using namespace historysql;

TranscriptionStore::TranscriptionStore(HistoryDatabase& database, Clock& clock)
    : m_database(database), m_clock(clock) {}

// Nothing is written here. The record only joins m_unsaved, and the writer later receives it
// through unsaved() or pending() and reports it with written().
HistoryRecord TranscriptionStore::add(const QString& text, const QString& language,
                                      double duration) {
    HistoryRecord record;
    record.insert(QStringLiteral("id"), QUuid::createUuid());
    record.insert(QStringLiteral("text"), text);
    record.insert(QStringLiteral("language"), language);
    // The time comes from the injected Clock, not QDateTime, so both the sort order and the "now"
    // used for rows without a time follow the same clock.
    record.insert(QStringLiteral("timestamp"), m_clock.currentDateTime());
    record.insert(QStringLiteral("duration"), duration);
    record.insert(QStringLiteral("wordCount"), wordCount(text));
    // Appending keeps m_unsaved oldest first, which merged depends on when it walks the list
    // backwards to put the newest first.
    m_unsaved.append(record);
    return record;
}

// Each id is removed from memory. An id with nothing to remove was dropped meanwhile by
// dropUnsaved or dropAllUnsaved, so its row now exists in the store although the user removed it,
// and the id goes back to the caller. Duplicate ids in the input report the second occurrence as
// gone.
QList<QUuid> TranscriptionStore::written(const QList<QUuid>& ids) {
    QList<QUuid> gone;
    for (const QUuid& id : ids)
        if (m_unsaved.removeIf([&](const HistoryRecord& r) {
                return r.value(QStringLiteral("id")).toUuid() == id;
            }) == 0)
            gone.append(id);
    return gone;
}

// The return value tells the caller whether the id was still only in memory. When it was not, the
// record is stored (or being written) and needs deleting() plus a writer delete instead.
bool TranscriptionStore::dropUnsaved(const QUuid& id) {
    return m_unsaved.removeIf([&](const HistoryRecord& r) {
        return r.value(QStringLiteral("id")).toUuid() == id;
    }) > 0;
}

bool TranscriptionStore::dropAllUnsaved() {
    if (m_unsaved.isEmpty()) return false;
    m_unsaved.clear();
    return true;
}

// The caller's list decides the order, so oldest-first input gives oldest-first rows. An empty
// list returns opened = false without touching the database, so callers must not read that flag as
// a failed open when nothing was given.
TranscriptionStore::WriteResult TranscriptionStore::writeRecords(
    HistoryDatabase& database, const QList<HistoryRecord>& records) {
    WriteResult result;
    if (records.isEmpty()) return result;
    result.opened = database.retryOpen();
    if (!result.opened) return result;
    for (const HistoryRecord& record : records) {
        // Starts false for each record because insert sets it only on failure.
        bool busy = false;
        if (insert(database, record, &busy)) {
            debugLog(QStringLiteral("[CoreData] Transcription saved OK"));
            result.written.append(record.value(QStringLiteral("id")).toUuid());
        } else if (busy) {
            break;
        }
    }
    return result;
}

// Both inserts run in one database.write callback, so the folded copy never exists without its
// row. On either failure the error text is set and false is returned, and *busy tells a lock apart
// from other refusals.
bool TranscriptionStore::insert(HistoryDatabase& database, const HistoryRecord& record,
                                bool* busy) {
    return database.write([&](int& changes, QString& error) {
        QSqlQuery q(database.connection());
        q.prepare(QStringLiteral(
            "INSERT INTO transcriptions (id, text, language, timestamp, duration, wordCount) "
            "VALUES (?, ?, ?, ?, ?, ?)"));
        const QString text = record.value(QStringLiteral("text")).toString();
        // The id is stored as text through idText, which is also how deleteRecord matches it.
        q.addBindValue(idText(record.value(QStringLiteral("id")).toUuid()));
        q.addBindValue(text);
        q.addBindValue(record.value(QStringLiteral("language")).toString());
        q.addBindValue(toStoredTime(record.value(QStringLiteral("timestamp")).toDateTime()));
        q.addBindValue(record.value(QStringLiteral("duration")).toDouble());
        q.addBindValue(record.value(QStringLiteral("wordCount")).toInt());
        if (!q.exec()) {
            error = errorText(q);
            *busy = HistoryDatabase::isBusy(q.lastError());
            return false;
        }
        QSqlQuery index(database.connection());
        index.prepare(
            QStringLiteral("INSERT INTO transcription_text (id, searchText) VALUES (?, ?)"));
        // The search table is keyed by the new row's rowid, not by the UUID. This is the value
        // searchOn joins on through transcriptions.rowid.
        index.addBindValue(q.lastInsertId());
        index.addBindValue(foldForSearch(text));
        if (!index.exec()) {
            error = errorText(index);
            *busy = HistoryDatabase::isBusy(index.lastError());
            return false;
        }
        // One change reported per saved record, whether or not the text row is counted.
        changes = 1;
        return true;
    });
}

// Both inputs are filtered by the same folded query, the unsaved ones here and the stored ones by
// the SQL that produced them. Paging is applied only after the merge, so offset and limit count
// the combined list.
QList<HistoryRecord> TranscriptionStore::merged(const QList<HistoryRecord>& unsaved,
                                                QList<HistoryRecord> stored, const QString& query,
                                                int limit, int offset) {
    const QString folded = foldForSearch(query);
    QList<HistoryRecord> all;
    QSet<QUuid> kept;
    // Newest first, and before stored records of the same time: they came later.
    for (auto it = unsaved.crbegin(); it != unsaved.crend(); ++it) {
        // Every unsaved id is recorded, even one that does not match the query. Its stored copy
        // has the same text, so it would not match either, and skipping it keeps one record from
        // showing up twice.
        kept.insert(it->value(QStringLiteral("id")).toUuid());
        if (query.isEmpty() ||
            foldForSearch(it->value(QStringLiteral("text")).toString()).contains(folded))
            all.append(*it);
    }
    for (HistoryRecord& r : stored)
        if (!kept.contains(r.value(QStringLiteral("id")).toUuid())) all.append(std::move(r));
    // A stable sort keeps equal timestamps in insertion order, which places unsaved records ahead
    // of stored ones of the same time.
    std::stable_sort(all.begin(), all.end(), [](const HistoryRecord& a, const HistoryRecord& b) {
        return a.value(QStringLiteral("timestamp")).toDateTime() >
               b.value(QStringLiteral("timestamp")).toDateTime();
    });
    // Clamps the offset. For example, -5 becomes 0, and 50 with 30 records becomes 30, which
    // yields an empty page.
    const qsizetype from = qMin<qsizetype>(qMax(0, offset), all.size());
    // A limit of 0 or less passes -1, so mid returns everything from the offset on.
    return all.mid(from, limit > 0 ? limit : -1);
}

// `now` stands in for a record without a time.
static HistoryRecord transcriptionRecord(const QSqlQuery& q, const QDateTime& now) {
    // Columns are read by position, so both SELECTs must list id, text, language, timestamp,
    // duration, wordCount in that order.
    HistoryRecord r;
    r.insert(QStringLiteral("id"), uuidOrFresh(q.value(0)));
    r.insert(QStringLiteral("text"), stringOrEmpty(q.value(1)));
    const QVariant language = q.value(2);
    // A NULL language reads as "unknown". An empty string stays empty.
    r.insert(QStringLiteral("language"),
             language.isNull() ? QStringLiteral("unknown") : language.toString());
    r.insert(QStringLiteral("timestamp"), fromStoredTime(q.value(3), now));
    r.insert(QStringLiteral("duration"), q.value(4).toDouble());
    r.insert(QStringLiteral("wordCount"), q.value(5).toInt());
    return r;
}

// Static, so a read done off the main thread can be corrected with a Pending snapshot taken
// earlier.
QList<HistoryRecord> TranscriptionStore::shownFrom(const Pending& pending,
                                                   QList<HistoryRecord> stored,
                                                   const QString& query, int limit, int offset) {
    // A clear on its way hides every stored row. Unsaved records added after it still show.
    if (pending.clearing) stored.clear();
    if (!pending.deleting.isEmpty())
        stored.removeIf([&](const HistoryRecord& r) {
            return pending.deleting.contains(r.value(QStringLiteral("id")).toUuid());
        });
    return merged(pending.unsaved, std::move(stored), query, limit, offset);
}

QList<HistoryRecord> TranscriptionStore::shown(QList<HistoryRecord> stored,
                                               const QString& query, int limit,
                                               int offset) const {
    return shownFrom(pending(), std::move(stored), query, limit, offset);
}

// Returns a page newest first, and still returns unsaved records when the store fails to open or
// the query fails.
QList<HistoryRecord> TranscriptionStore::fetch(int limit, int offset) {
    const bool loaded = m_database.ensureOpen();
    debugLog(QStringLiteral("[CoreData] fetchTranscriptions called, isStoreLoaded=") +
             boolText(loaded));
    QList<HistoryRecord> out;
    // With records kept in memory or on their way out, the page is cut
    // after they are taken into account.
    const bool adjusting = !m_unsaved.isEmpty() || !m_deleting.isEmpty() || m_clearing > 0;
    if (!loaded) {
        debugLog(QStringLiteral("[CoreData] fetchTranscriptions FAILED: the store is not loaded"));
        // With nothing unsaved there is nothing to show, so the failure returns empty. Otherwise
        // out stays empty and the merge below lists the unsaved records alone.
        if (m_unsaved.isEmpty()) return {};
    } else if (m_clearing == 0) {
        QSqlQuery q(m_database.connection());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral(
            "SELECT id, text, language, timestamp, duration, wordCount FROM transcriptions "
            "ORDER BY timestamp DESC, rowid DESC LIMIT ? OFFSET ?"));
        // While adjusting, rows are fetched from the start and the page is cut later. For example,
        // limit 20, offset 40 and 3 pending deletions ask for 63 rows at offset 0. Hiding up to 3
        // of them still leaves the rows needed for positions 40 to 59. A limit of 0 or less binds
        // -1, which SQLite reads as no limit.
        q.addBindValue(limit > 0 ? limit + (adjusting ? qMax(0, offset) + int(m_deleting.size())
                                                      : 0)
                                 : -1);
        // Unadjusted reads let SQLite apply the offset itself, and negative offsets become 0.
        q.addBindValue(adjusting ? 0 : qMax(0, offset));
        if (!q.exec()) {
            debugLog(QStringLiteral("[CoreData] fetchTranscriptions FAILED: ") + errorText(q));
            if (m_unsaved.isEmpty()) return {};
        } else {
            const QDateTime now = m_clock.currentDateTime();
            while (q.next()) out.append(transcriptionRecord(q, now));
        }
    }
    // The query already filtered nothing, so an empty query text makes merged keep every unsaved
    // record.
    if (adjusting) out = shown(std::move(out), QString(), limit, offset);
    debugLog(QStringLiteral("[CoreData] fetchTranscriptions: %1 results").arg(out.size()));
    return out;
}

// Unlike fetch, search has no paging: limit 0 makes searchOn use the index branches and return
// every match, and shown then merges all matching unsaved records.
QList<HistoryRecord> TranscriptionStore::search(const QString& query) {
    QList<HistoryRecord> stored;
    if (!m_database.ensureOpen())
        printLine(QStringLiteral("Failed to search transcriptions: the store is not loaded"));
    else if (m_clearing == 0)
        stored = searchOn(m_database.connection(), m_database.hasContains(), query,
                          m_clock.currentDateTime(), 0);
    return shown(std::move(stored), query, 0, 0);
}

// The caller passes "now" and a database path instead of using the instance, so this can run where
// the main thread's connection and clock must not be touched. It returns an empty list on failure.
QList<HistoryRecord> TranscriptionStore::searchStore(const QString& databasePath,
                                                     const QString& query, const QDateTime& now,
                                                     int limit) {
    // A connection belongs to the thread that opened it: one per call.
    const QString name =
        HistoryDatabase::uniqueConnectionName(QStringLiteral("ormil-history-search-"));
    QList<HistoryRecord> out;
    {
        // The block scope destroys this handle before removeDatabase, because Qt warns about, and
        // cannot cleanly remove, a connection that still has live handles.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databasePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        // The file is checked first because SQLite creates a missing database file on open, which
        // would leave an empty store behind.
        if (!QFileInfo::exists(databasePath) || !db.open()) {
            printLine(QStringLiteral("Failed to search transcriptions: the store is not loaded"));
        } else {
            QSqlQuery(db).exec(QStringLiteral("PRAGMA mmap_size = 268435456"));
            out = searchOn(db, HistoryDatabase::registerContains(db), query, now, limit);
            db.close();
        }
    }
    // Removing the connection name frees it, and the unique prefix keeps concurrent calls from
    // colliding.
    QSqlDatabase::removeDatabase(name);
    return out;
}

// Builds one SELECT whose filter depends on the query and limit. An empty query gets no WHERE, and
// a failed statement is logged and yields an empty list.
QList<HistoryRecord> TranscriptionStore::searchOn(const QSqlDatabase& db, bool hasContains,
                                                  const QString& query, const QDateTime& now,
                                                  int limit) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString folded = foldForSearch(query);
    QString sql = QStringLiteral(
        "SELECT id, text, language, timestamp, duration, wordCount FROM transcriptions ");
    QString argument;
    // With a limit, the correlated EXISTS is tested row by row in timestamp order and stops once
    // the limit is met. ormil_contains is used when the connection registered it, otherwise instr.
    if (!query.isEmpty() && limit > 0) {
        // The newest few: the records are walked newest first and each
        // folded text is tested until enough matched, so a query that
        // matches most records stops early.
        sql += hasContains
                   ? QStringLiteral(
                         "WHERE EXISTS (SELECT 1 FROM transcription_text t WHERE "
                         "t.id = transcriptions.rowid AND ormil_contains(t.searchText, ?)) ")
                   : QStringLiteral(
                         "WHERE EXISTS (SELECT 1 FROM transcription_text t WHERE "
                         "t.id = transcriptions.rowid AND instr(t.searchText, ?) > 0) ");
        argument = folded;
    } else if (!query.isEmpty()) {
        // Three characters or more: the trigram index finds the substring
        // (quoted, so the query is taken literally). Shorter queries have no
        // trigram and scan the folded texts.
        if (folded.toUcs4().size() >= 3) {
            // The FTS MATCH with a quoted string searches for the phrase rather than parsing
            // operators.
            sql += QStringLiteral(
                "WHERE rowid IN (SELECT rowid FROM transcription_search WHERE "
                "transcription_search MATCH ?) ");
            // Inner double quotes are doubled. For example, the folded text say "hi" becomes "say
            // ""hi""".
            argument = QLatin1Char('"') +
                       QString(folded).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                       QLatin1Char('"');
        } else {
            // A plain byte search over the folded texts (SQLite's own instr
            // steps through them one byte at a time).
            sql += hasContains ? QStringLiteral(
                                     "WHERE rowid IN (SELECT id FROM transcription_text "
                                     "WHERE ormil_contains(searchText, ?)) ")
                               : QStringLiteral(
                                     "WHERE rowid IN (SELECT id FROM transcription_text "
                                     "WHERE instr(searchText, ?) > 0) ");
            argument = folded;
        }
    }
    sql += QStringLiteral("ORDER BY timestamp DESC, rowid DESC");
    // The limit is an int formatted into the SQL, not bound. A limit of 0 or less adds no LIMIT
    // clause.
    if (limit > 0) sql += QStringLiteral(" LIMIT %1").arg(limit);
    q.prepare(sql);
    // Every non-empty query set argument in one of the branches above. An empty query has no
    // placeholder to bind.
    if (!query.isEmpty()) q.addBindValue(argument);
    if (!q.exec()) {
        printLine(QStringLiteral("Failed to search transcriptions: ") + errorText(q));
        return {};
    }
    QList<HistoryRecord> out;
    while (q.next()) out.append(transcriptionRecord(q, now));
    return out;
}

// Returns the number of rows removed: 0 when the id was already gone, and -1 when the store did
// not open or the statement failed.
int TranscriptionStore::deleteRecord(HistoryDatabase& database, const QUuid& id) {
    if (!database.retryOpen()) {
        printLine(QStringLiteral("❌ Failed to delete transcription: the store is not loaded"));
        return -1;
    }
    int changed = 0;
    return database.writeStatement(QStringLiteral("DELETE FROM transcriptions WHERE id = ?"),
                                   {idText(id)}, &changed)
               ? changed
               : -1;
}

// Same return rules as deleteRecord, counting every row the DELETE removed.
int TranscriptionStore::deleteAll(HistoryDatabase& database) {
    if (!database.retryOpen()) {
        printLine(QStringLiteral("Failed to clear transcriptions: the store is not loaded"));
        return -1;
    }
    int changed = 0;
    return database.writeStatement(QStringLiteral("DELETE FROM transcriptions"), {}, &changed)
               ? changed
               : -1;
}

// Brings transcription_text in line with transcriptions: orphan text rows go first, then each row
// without a folded copy gets one. It stops at the first failure, with *error set.
bool TranscriptionStore::foldExistingTexts(const QSqlDatabase& db, QString* error) {
    QSqlQuery orphans(db);
    // Orphans are removed before the missing rows are added. A reused rowid could otherwise keep
    // an old folded text that no longer matches its row.
    if (!orphans.exec(QStringLiteral("DELETE FROM transcription_text WHERE id NOT IN (SELECT "
                                     "rowid FROM transcriptions)"))) {
        *error = errorText(orphans);
        return false;
    }
    QSqlQuery missing(db);
    missing.setForwardOnly(true);
    if (!missing.exec(QStringLiteral("SELECT rowid, text FROM transcriptions WHERE rowid NOT IN "
                                     "(SELECT id FROM transcription_text)"))) {
        *error = errorText(missing);
        return false;
    }
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO transcription_text (id, searchText) VALUES (?, ?)"));
    int folded = 0;
    // One prepared insert serves every missing row, taking each row's rowid and its folded text.
    while (missing.next()) {
        insert.addBindValue(missing.value(0));
        insert.addBindValue(foldForSearch(stringOrEmpty(missing.value(1))));
        if (!insert.exec()) {
            *error = errorText(insert);
            return false;
        }
        ++folded;
    }
    if (folded > 0)
        debugLog(QStringLiteral("[CoreData] Search texts folded for %1 stored transcriptions")
                     .arg(folded));
    return true;
}

// Splits on the space character only, skipping empty parts. "  hello  world " counts 2, and "a\nb"
// counts 1, because tabs and newlines do not separate words.
int TranscriptionStore::wordCount(const QString& text) {
    return int(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

// Used both for stored folded texts and for queries, so both sides are compared in the same form.
QString TranscriptionStore::foldForSearch(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar ch : decomposed) {
        const QChar::Category cat = ch.category();
        // After NFKD decomposition, accents are separate non-spacing marks. For example, "Café"
        // becomes "Cafe" plus U+0301, the mark is dropped, and case folding below gives "cafe".
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing) continue;
        out.append(ch);
    }
    // Case folding runs after the marks are gone, so an uppercase accented letter ends the same as
    // its lowercase one.
    return out.toCaseFolded();
}
