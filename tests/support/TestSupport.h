#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <functional>

namespace testsupport {

// This test's private folder; HOME, the XDG folders, TMPDIR, the debug log
// and the settings file all live under it (a fresh one for every test, in a
// whole-program run as in CTest's one test per process).
QString root();

// Runs `reset` before every test, once its fresh folders are in place: for
// process-wide state of a library that the test support does not link.
void atEveryTestStart(std::function<void()> reset);

// Processes events until pred() holds or the deadline passes (generous by
// default: a condition that never comes fails the test, it never hangs it).
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 20000);

// Spins the event loop for roughly ms (for letting queued calls run).
void processEvents(int ms = 0);

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& data);

// Runs a program to its end and returns its standard output.
QByteArray runProgram(const QString& program, const QStringList& args, int* exitCode = nullptr,
                      const QByteArray& input = {});

// The debug log of this test process.
QString debugLogText();

// A test that mounts, fills a disk or changes /mnt begins with
// ORMIL_IN_PRIVATE_MOUNT_NAMESPACE(): the test runs again in a child process
// under `unshare --mount --propagation private` (its result is this test's),
// where the mounts it makes are seen by no other process on the machine.
// Needs root; skipped without it.
#define ORMIL_IN_PRIVATE_MOUNT_NAMESPACE()                              \
    do {                                                                \
        if (!testsupport::insidePrivateMountNamespace()) {              \
            if (!testsupport::canMakeMountNamespace())                  \
                GTEST_SKIP() << "a private mount namespace needs root"; \
            testsupport::runThisTestInPrivateMountNamespace();          \
            return;                                                     \
        }                                                               \
    } while (0)
bool insidePrivateMountNamespace();
bool canMakeMountNamespace();
void runThisTestInPrivateMountNamespace();
// Mounts a tmpfs of `sizeKb` at `folder` (made first); with `readOnly`, or
// later through remount(), read-only. Only inside a private namespace.
bool mountTmpfs(const QString& folder, int sizeKb, bool readOnly = false);
bool remount(const QString& folder, bool readOnly);
// Fills the file system of `folder` with one file until no byte is left;
// returns the file, whose removal gives the space back.
QString fillDisk(const QString& folder);

// True when the test environment of scripts/with-test-env is present.
bool hasDisplay();
bool hasPulse();

}  // namespace testsupport
