#pragma once

// Another process that opens an SQLite store and holds it with BEGIN
// EXCLUSIVE until released, as a backup tool or a second sqlite3 shell does.
#include <QProcess>
#include <QString>

namespace testsupport {

class StoreLock {
public:
    explicit StoreLock(const QString& path) {
        m_process.start("python3", {"-c", R"(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("BEGIN EXCLUSIVE")
print("locked", flush=True)
sys.stdin.readline()
db.execute("ROLLBACK")
)",
                                    path});
        m_locked = m_process.waitForStarted() && m_process.waitForReadyRead(20000) &&
                   m_process.readLine().trimmed() == "locked";
    }
    ~StoreLock() { release(); }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    bool locked() const { return m_locked; }
    void release() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.write("\n");
        m_process.closeWriteChannel();
        m_process.waitForFinished(20000);
    }

private:
    QProcess m_process;
    bool m_locked = false;
};

}  // namespace testsupport
