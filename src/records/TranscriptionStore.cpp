#include "records/TranscriptionStore.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>

#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/NotificationCenter.h"
#include "records/HistoryDatabase.h"
#include "records/HistoryServiceSql.h"

using namespace historysql;

TranscriptionStore::TranscriptionStore(HistoryDatabase& database, Clock& clock)
    : m_database(database), m_clock(clock) {}

void TranscriptionStore::save(const QString& text, const QString& language, double duration) {
    // A save that comes before anything else opened the store opens it.
    const bool loaded = m_database.ensureOpen();
    debugLog(QStringLiteral("[CoreData] saveTranscription called, isStoreLoaded=") +
             boolText(loaded));
    HistoryRecord record;
    const QUuid id = QUuid::createUuid();
    record.insert(QStringLiteral("id"), id);
    record.insert(QStringLiteral("text"), text);
    record.insert(QStringLiteral("language"), language);
    record.insert(QStringLiteral("timestamp"), m_clock.currentDateTime());
    record.insert(QStringLiteral("duration"), duration);
    record.insert(QStringLiteral("wordCount"), wordCount(text));
    m_unsaved.append(record);
    writeUnsaved();
    if (!m_unsaved.isEmpty() && m_unsaved.constLast().value(QStringLiteral("id")) == id) {
        debugLog(loaded ? QStringLiteral("[CoreData] Transcription kept in memory until the "
                                         "store can be written")
                        : QStringLiteral("[CoreData] Store NOT loaded, transcription kept in "
                                         "memory until it can be written"));
        // Listed meanwhile: the pages read it with the stored records.
        NotificationCenter::shared().postDataChanged();
    }
}

bool TranscriptionStore::writeUnsaved() {
    if (m_unsaved.isEmpty()) return true;
    if (!m_database.retryOpen()) return false;
    // One at a time: a record the store refuses does not hold back the rest.
    for (auto it = m_unsaved.begin(); it != m_unsaved.end();) {
        if (insert(*it)) {
            debugLog(QStringLiteral("[CoreData] Transcription saved OK"));
            it = m_unsaved.erase(it);
        } else {
            ++it;
        }
    }
    return m_unsaved.isEmpty();
}

bool TranscriptionStore::insert(const HistoryRecord& record) {
    return m_database.write([&](int& changes, QString& error) {
        QSqlQuery q(m_database.connection());
        q.prepare(QStringLiteral(
            "INSERT INTO transcriptions (id, text, language, timestamp, duration, wordCount) "
            "VALUES (?, ?, ?, ?, ?, ?)"));
        const QString text = record.value(QStringLiteral("text")).toString();
        q.addBindValue(idText(record.value(QStringLiteral("id")).toUuid()));
        q.addBindValue(text);
        q.addBindValue(record.value(QStringLiteral("language")).toString());
        q.addBindValue(toStoredTime(record.value(QStringLiteral("timestamp")).toDateTime()));
        q.addBindValue(record.value(QStringLiteral("duration")).toDouble());
        q.addBindValue(record.value(QStringLiteral("wordCount")).toInt());
        if (!q.exec()) {
            error = errorText(q);
            return false;
        }
        QSqlQuery index(m_database.connection());
        index.prepare(
            QStringLiteral("INSERT INTO transcription_text (id, searchText) VALUES (?, ?)"));
        index.addBindValue(q.lastInsertId());
        index.addBindValue(foldForSearch(text));
        if (!index.exec()) {
            error = errorText(index);
            return false;
        }
        changes = 1;
        return true;
    });
}

QList<HistoryRecord> TranscriptionStore::merged(const QList<HistoryRecord>& unsaved,
                                                QList<HistoryRecord> stored, const QString& query,
                                                int limit, int offset) {
    const QString folded = foldForSearch(query);
    QList<HistoryRecord> all;
    // Newest first, and before stored records of the same time: they came later.
    for (auto it = unsaved.crbegin(); it != unsaved.crend(); ++it)
        if (query.isEmpty() ||
            foldForSearch(it->value(QStringLiteral("text")).toString()).contains(folded))
            all.append(*it);
    all.append(std::move(stored));
    std::stable_sort(all.begin(), all.end(), [](const HistoryRecord& a, const HistoryRecord& b) {
        return a.value(QStringLiteral("timestamp")).toDateTime() >
               b.value(QStringLiteral("timestamp")).toDateTime();
    });
    const qsizetype from = qMin<qsizetype>(qMax(0, offset), all.size());
    return all.mid(from, limit > 0 ? limit : -1);
}

// `now` stands in for a record without a time.
static HistoryRecord transcriptionRecord(const QSqlQuery& q, const QDateTime& now) {
    HistoryRecord r;
    r.insert(QStringLiteral("id"), uuidOrFresh(q.value(0)));
    r.insert(QStringLiteral("text"), stringOrEmpty(q.value(1)));
    const QVariant language = q.value(2);
    r.insert(QStringLiteral("language"),
             language.isNull() ? QStringLiteral("unknown") : language.toString());
    r.insert(QStringLiteral("timestamp"), fromStoredTime(q.value(3), now));
    r.insert(QStringLiteral("duration"), q.value(4).toDouble());
    r.insert(QStringLiteral("wordCount"), q.value(5).toInt());
    return r;
}

QList<HistoryRecord> TranscriptionStore::fetch(int limit, int offset) {
    const bool loaded = m_database.ensureOpen();
    debugLog(QStringLiteral("[CoreData] fetchTranscriptions called, isStoreLoaded=") +
             boolText(loaded));
    QList<HistoryRecord> out;
    if (!loaded) {
        debugLog(QStringLiteral("[CoreData] fetchTranscriptions FAILED: the store is not loaded"));
        if (m_unsaved.isEmpty()) return {};
    } else {
        // With records kept in memory the page is cut after the merge.
        const bool merging = !m_unsaved.isEmpty();
        QSqlQuery q(m_database.connection());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral(
            "SELECT id, text, language, timestamp, duration, wordCount FROM transcriptions "
            "ORDER BY timestamp DESC, rowid DESC LIMIT ? OFFSET ?"));
        q.addBindValue(limit > 0 ? limit + (merging ? qMax(0, offset) : 0) : -1);
        q.addBindValue(merging ? 0 : qMax(0, offset));
        if (!q.exec()) {
            debugLog(QStringLiteral("[CoreData] fetchTranscriptions FAILED: ") + errorText(q));
            if (!merging) return {};
        } else {
            const QDateTime now = m_clock.currentDateTime();
            while (q.next()) out.append(transcriptionRecord(q, now));
        }
    }
    if (!m_unsaved.isEmpty()) out = withUnsaved(std::move(out), QString(), limit, offset);
    debugLog(QStringLiteral("[CoreData] fetchTranscriptions: %1 results").arg(out.size()));
    return out;
}

QList<HistoryRecord> TranscriptionStore::search(const QString& query) {
    QList<HistoryRecord> stored;
    if (!m_database.ensureOpen())
        printLine(QStringLiteral("Failed to search transcriptions: the store is not loaded"));
    else
        stored = searchOn(m_database.connection(), m_database.hasContains(), query,
                          m_clock.currentDateTime(), 0);
    return m_unsaved.isEmpty() ? stored : withUnsaved(std::move(stored), query, 0, 0);
}

QList<HistoryRecord> TranscriptionStore::searchStore(const QString& databasePath,
                                                     const QString& query, const QDateTime& now,
                                                     int limit) {
    // A connection belongs to the thread that opened it: one per call.
    const QString name =
        HistoryDatabase::uniqueConnectionName(QStringLiteral("ormil-history-search-"));
    QList<HistoryRecord> out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databasePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        if (!QFileInfo::exists(databasePath) || !db.open()) {
            printLine(QStringLiteral("Failed to search transcriptions: the store is not loaded"));
        } else {
            QSqlQuery(db).exec(QStringLiteral("PRAGMA mmap_size = 268435456"));
            out = searchOn(db, HistoryDatabase::registerContains(db), query, now, limit);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

QList<HistoryRecord> TranscriptionStore::searchOn(const QSqlDatabase& db, bool hasContains,
                                                  const QString& query, const QDateTime& now,
                                                  int limit) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString folded = foldForSearch(query);
    QString sql = QStringLiteral(
        "SELECT id, text, language, timestamp, duration, wordCount FROM transcriptions ");
    QString argument;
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
            sql += QStringLiteral(
                "WHERE rowid IN (SELECT rowid FROM transcription_search WHERE "
                "transcription_search MATCH ?) ");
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
    if (limit > 0) sql += QStringLiteral(" LIMIT %1").arg(limit);
    q.prepare(sql);
    if (!query.isEmpty()) q.addBindValue(argument);
    if (!q.exec()) {
        printLine(QStringLiteral("Failed to search transcriptions: ") + errorText(q));
        return {};
    }
    QList<HistoryRecord> out;
    while (q.next()) out.append(transcriptionRecord(q, now));
    return out;
}

void TranscriptionStore::remove(const QUuid& id) {
    if (m_unsaved.removeIf([&](const HistoryRecord& r) {
            return r.value(QStringLiteral("id")).toUuid() == id;
        }) > 0) {
        NotificationCenter::shared().postDataChanged();
        return;
    }
    if (!m_database.ensureOpen()) {
        printLine(QStringLiteral("❌ Failed to delete transcription: the store is not loaded"));
        return;
    }
    m_database.writeStatement(QStringLiteral("DELETE FROM transcriptions WHERE id = ?"),
                              {idText(id)});
}

void TranscriptionStore::clearAll() {
    if (!m_unsaved.isEmpty()) {
        m_unsaved.clear();
        NotificationCenter::shared().postDataChanged();
    }
    if (!m_database.ensureOpen()) {
        printLine(QStringLiteral("Failed to clear transcriptions: the store is not loaded"));
        return;
    }
    m_database.writeStatement(QStringLiteral("DELETE FROM transcriptions"), {});
}

bool TranscriptionStore::foldExistingTexts(const QSqlDatabase& db, QString* error) {
    QSqlQuery orphans(db);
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

int TranscriptionStore::wordCount(const QString& text) {
    return int(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

QString TranscriptionStore::foldForSearch(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar ch : decomposed) {
        const QChar::Category cat = ch.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing) continue;
        out.append(ch);
    }
    return out.toCaseFolded();
}
