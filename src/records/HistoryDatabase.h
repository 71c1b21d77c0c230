#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

class QSqlDatabase;
class QSqlError;

// The SQLite file behind the history store and one connection to it: opened
// and built on first use, one transaction per write. One thread only: the
// connection belongs to the thread that opened it (the main thread reads
// through one, the store's writer thread writes through another).
class HistoryDatabase {
public:
    enum class Role {
        // Reads, and writes on the thread that opened it.
        main,
        // The store's writer thread: waits longer for another connection's
        // lock (it holds up no one), and leaves the ormilDataChanged posts
        // and the loading lines of the debug log to whoever takes its
        // outcomes in.
        writer,
    };
    // How long a statement waits for another connection's lock.
    static constexpr int mainBusyTimeoutMs = 2000;
    static constexpr int writerBusyTimeoutMs = 5000;

    explicit HistoryDatabase(QString path, Role role = Role::main);
    ~HistoryDatabase();
    HistoryDatabase(const HistoryDatabase&) = delete;
    HistoryDatabase& operator=(const HistoryDatabase&) = delete;

    QString path() const { return m_path; }
    // Opens the store on first use; a failed open is not retried here.
    // A file that is not a database, or a damaged one, is kept aside as
    // "<name>.bad" and a fresh store is started in its place.
    bool ensureOpen();
    // Tries again to open a store that could not be opened (a read-only or
    // full disk): true once it is open.
    bool retryOpen();
    bool isLoaded() const { return m_loaded; }
    // Whether the connection has ormil_contains (see registerContains).
    bool hasContains() const { return m_hasContains; }
    QSqlDatabase connection() const;

    // Runs body inside one transaction; commits when it returns true. Posts
    // ormilDataChanged when the commit succeeded and rows changed (see
    // Role); *changed (if given) gets the rows changed.
    bool write(const std::function<bool(int& changes, QString& error)>& body,
               int* changed = nullptr);
    // write() of one statement; the rows it touched are the changes.
    bool writeStatement(const QString& sql, const QVariantList& values, int* changed = nullptr);
    // Whether a statement's error is another connection's lock outlasting
    // the busy timeout (SQLITE_BUSY or SQLITE_LOCKED).
    static bool isBusy(const QSqlError& error);

    // SQLite's count of commits by other connections; -1 when unknown.
    qint64 dataVersion() const;

    // A connection name no other connection of the process has.
    static QString uniqueConnectionName(const QString& prefix);
    // Gives the connection ormil_contains(text, part): whether the UTF-8
    // bytes of part occur in text. False when it cannot be added.
    static bool registerContains(const QSqlDatabase& db);

private:
    bool open(QString* error);
    bool openOnce(QString* error, bool* damaged);
    bool createSchema(QString* error, bool* damaged);
    void keepDamagedFileAside();

    QString m_path;
    QString m_connection;
    Role m_role;
    bool m_built = false;
    bool m_loaded = false;
    bool m_hasContains = false;
};
