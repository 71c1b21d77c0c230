#include "records/HistoryDatabase.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "platform/DebugLog.h"
#include "platform/NotificationCenter.h"
#include "platform/PrivateFiles.h"
#include "platform/SafeFile.h"
#include "records/HistoryServiceSql.h"
#include "records/TranscriptionStore.h"

using namespace historysql;

namespace {

// 1: the first store. 2: every record has its folded text, the trigram
// index covers exactly those.
constexpr int kSchemaVersion = 2;

QAtomicInteger<int> g_connectionSeq;

// SQLite's answers for a file whose content it cannot read: "database disk
// image is malformed" and "file is not a database".
bool isDamage(const QSqlError& error) {
    constexpr int kCorrupt = 11;
    constexpr int kNotADatabase = 26;
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == kCorrupt || code == kNotADatabase;
}

}  // namespace

QString HistoryDatabase::uniqueConnectionName(const QString& prefix) {
    return prefix + QString::number(g_connectionSeq.fetchAndAddRelaxed(1));
}

HistoryDatabase::HistoryDatabase(QString path, Role role)
    : m_path(std::move(path)),
      m_connection(uniqueConnectionName(QStringLiteral("ormil-history-"))),
      m_role(role) {}

bool HistoryDatabase::isBusy(const QSqlError& error) {
    constexpr int kBusy = 5;
    constexpr int kLocked = 6;
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == kBusy || code == kLocked;
}

HistoryDatabase::~HistoryDatabase() {
    if (m_built) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QSqlDatabase HistoryDatabase::connection() const {
    return QSqlDatabase::database(m_connection, false);
}

bool HistoryDatabase::ensureOpen() {
    if (m_built) return m_loaded;
    m_built = true;
    const bool main = m_role == Role::main;
    if (main)
        debugLog(
        QStringLiteral("[CoreData] Model created programmatically, entities: [\"Transcription\", "
                       "\"DictionaryEntry\", \"Snippet\"]"));
    if (main) debugLog(QStringLiteral("[CoreData] Loading persistent stores..."));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1")
                             .arg(main ? mainBusyTimeoutMs : writerBusyTimeoutMs));

    QString error;
    m_loaded = open(&error);
    if (!main) return m_loaded;
    if (!m_loaded)
        debugLog(QStringLiteral("[CoreData] FAILED to load: ") + error);
    else
        debugLog(QStringLiteral("[CoreData] Store loaded OK: ") + m_path);
    debugLog(QStringLiteral("[CoreData] After loadPersistentStores, isStoreLoaded=") +
             boolText(m_loaded));
    return m_loaded;
}

bool HistoryDatabase::retryOpen() {
    if (!m_built) return ensureOpen();
    if (m_loaded) return true;
    QString error;
    m_loaded = open(&error);
    if (m_loaded && m_role == Role::main)
        debugLog(QStringLiteral("[CoreData] Store loaded OK: ") + m_path);
    return m_loaded;
}

bool HistoryDatabase::open(QString* error) {
    bool damaged = false;
    if (openOnce(error, &damaged)) return true;
    if (!damaged) return false;
    // What the file holds cannot be read: kept for the user (or a tool) to
    // look at, and the dictations from now on go to a fresh store.
    keepDamagedFileAside();
    error->clear();
    return openOnce(error, &damaged);
}

bool HistoryDatabase::openOnce(QString* error, bool* damaged) {
    QSqlDatabase db = connection();
    const QFileInfo info(m_path);
    if (!PrivateFiles::ensureDir(info.absolutePath())) {
        *error = QStringLiteral("cannot create the folder %1").arg(info.absolutePath());
        return false;
    }
    if (!info.exists()) {
        // Dictated text: private to the user from the first byte on.
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (!db.open()) {
        *error = db.lastError().text();
        *damaged = isDamage(db.lastError());
        return false;
    }
    if (!createSchema(error, damaged)) {
        db.close();
        return false;
    }
    m_hasContains = registerContains(db);
    return true;
}

void HistoryDatabase::keepDamagedFileAside() {
    // Its journal goes with it under the name SQLite looks for beside it;
    // the shared-memory index is rebuilt from the journal.
    SafeFile::keepAside(
        m_path, {QStringLiteral("[CoreData] Kept the damaged store as %1, starting a fresh one"),
                 {QStringLiteral("-wal")}});
    QFile::remove(m_path + QStringLiteral("-shm"));
}

bool HistoryDatabase::createSchema(QString* error, bool* damaged) {
    QSqlDatabase db = connection();
    QSqlQuery q(db);
    auto exec = [&](const QString& sql) {
        if (q.exec(sql)) return true;
        *error = errorText(q);
        *damaged = isDamage(q.lastError());
        return false;
    };
    // WAL keeps readers and the one writer apart and makes each commit cheap.
    if (!exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !exec(QStringLiteral("PRAGMA synchronous=NORMAL")) ||
        // Searches read the folded texts of every record: mapped, they are
        // read in place instead of copied page by page into a small cache.
        !exec(QStringLiteral("PRAGMA mmap_size = 268435456")) ||
        !exec(QStringLiteral("PRAGMA user_version")))
        return false;
    const int version = q.next() ? q.value(0).toInt() : 0;
    if (version > kSchemaVersion) {
        *error = QStringLiteral("the store was written by a newer version (%1)").arg(version);
        return false;
    }
    if (version == kSchemaVersion) return true;

    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    bool ok =
        exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS transcriptions (id TEXT NOT NULL, text TEXT NOT NULL, "
            "language TEXT NOT NULL, timestamp REAL NOT NULL, duration REAL NOT NULL DEFAULT 0, "
            "wordCount INTEGER NOT NULL DEFAULT 0)")) &&
        // The folded text of each record under the record's rowid, written
        // with the record: a search compares with it and never folds a
        // stored text again.
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS transcription_text (id INTEGER PRIMARY "
                            "KEY, searchText TEXT NOT NULL)")) &&
        exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS transcriptions_delete AFTER DELETE ON "
                            "transcriptions BEGIN DELETE FROM transcription_text WHERE id = "
                            "OLD.rowid; END")) &&
        exec(QStringLiteral("CREATE INDEX IF NOT EXISTS transcriptions_by_time ON "
                            "transcriptions (timestamp)")) &&
        exec(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS transcriptions_by_id ON transcriptions (id)")) &&
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS dictionary_entries (id TEXT NOT NULL, "
                            "\"trigger\" TEXT NOT NULL, replacement TEXT NOT NULL, "
                            "createdAt REAL NOT NULL)")) &&
        exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS snippets (id TEXT NOT NULL, "
            "shortcut TEXT NOT NULL, text TEXT NOT NULL, createdAt REAL NOT NULL)")) &&
        // The trigram index is made anew below (an older store's may cover
        // other texts); without it, folding the older records is quick.
        exec(QStringLiteral("DROP TRIGGER IF EXISTS transcription_search_delete")) &&
        exec(QStringLiteral("DROP TRIGGER IF EXISTS transcription_text_insert")) &&
        exec(QStringLiteral("DROP TRIGGER IF EXISTS transcription_text_delete")) &&
        exec(QStringLiteral("DROP TABLE IF EXISTS transcription_search"));
    // An older store may hold records without a folded text (or folded
    // texts of records that are gone): made once here, so every record is
    // found from now on.
    if (ok && version > 0) ok = TranscriptionStore::foldExistingTexts(db, error);
    ok = ok &&
         // A trigram index over the folded texts: a substring search of three
         // characters or more is an index lookup instead of a scan. Filled
         // from the folded texts.
         exec(QStringLiteral("CREATE VIRTUAL TABLE transcription_search USING "
                             "fts5(searchText, content = 'transcription_text', content_rowid = "
                             "'id', tokenize = 'trigram case_sensitive 1')")) &&
         exec(QStringLiteral("CREATE TRIGGER transcription_text_insert AFTER INSERT "
                             "ON transcription_text BEGIN INSERT INTO transcription_search "
                             "(rowid, searchText) VALUES (NEW.id, NEW.searchText); END")) &&
         exec(QStringLiteral("CREATE TRIGGER transcription_text_delete AFTER DELETE "
                             "ON transcription_text BEGIN INSERT INTO transcription_search "
                             "(transcription_search, rowid, searchText) VALUES ('delete', "
                             "OLD.id, OLD.searchText); END")) &&
         exec(QStringLiteral("INSERT INTO transcription_search (transcription_search) "
                             "VALUES ('rebuild')")) &&
         exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    if (!ok || !db.commit()) {
        if (ok) *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

bool HistoryDatabase::write(const std::function<bool(int& changes, QString& error)>& body,
                            int* changed) {
    QSqlDatabase db = connection();
    int changes = 0;
    if (changed) *changed = 0;
    QString error;
    if (!db.transaction()) {
        printLine(QStringLiteral("Failed to save context: ") + db.lastError().text());
        return false;
    }
    if (!body(changes, error)) {
        db.rollback();
        printLine(QStringLiteral("Failed to save context: ") + error);
        return false;
    }
    if (changes == 0) {
        db.rollback();
        return true;
    }
    if (!db.commit()) {
        printLine(QStringLiteral("Failed to save context: ") + db.lastError().text());
        db.rollback();
        return false;
    }
    if (changed) *changed = changes;
    if (m_role == Role::main) NotificationCenter::shared().postDataChanged();
    return true;
}

bool HistoryDatabase::writeStatement(const QString& sql, const QVariantList& values,
                                     int* changed) {
    return write([&](int& changes, QString& error) {
        QSqlQuery q(connection());
        q.prepare(sql);
        for (const QVariant& v : values) q.addBindValue(v);
        if (!q.exec()) {
            error = errorText(q);
            return false;
        }
        changes = q.numRowsAffected();
        return true;
    }, changed);
}

qint64 HistoryDatabase::dataVersion() const {
    QSqlQuery version(connection());
    return version.exec(QStringLiteral("PRAGMA data_version")) && version.next()
               ? version.value(0).toLongLong()
               : -1;
}
