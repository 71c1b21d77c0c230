/*
 * Small test helpers: polling the event loop, whole-file reads and writes, running a program to
 * its end, and sending signals to processes.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "platform/DebugLog.h"
#include <signal.h>

namespace testsupport {

bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        // One last check after the deadline, so a condition met just then still counts.
        if (t.elapsed() > timeoutMs) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

void processEvents(int ms) {
    QElapsedTimer t;
    t.start();
    // With ms at 0 the body runs once and never sleeps.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (ms > 0) QThread::msleep(1);
    } while (t.elapsed() < ms);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(data);
}

QByteArray runProgram(const QString& program, const QStringList& args, int* exitCode,
                      const QByteArray& input) {
    QProcess p;
    p.start(program, args);
    if (!input.isEmpty()) p.write(input);
    // Closing the input even when it is empty lets a program that reads its input see the end of
    // it.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // A crash or kill reports -1 instead of the exit code.
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

QString debugLogText() { return QString::fromUtf8(readFile(DebugLog::path())); }

bool hasDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }
bool hasPulse() { return !qEnvironmentVariableIsEmpty("ORMIL_TEST_MIC_FIFO"); }

bool signalProcess(qint64 pid, int signal) {
    // A pid of 0 or less is refused, since kill() would take it as a process group.
    return pid > 0 && ::kill(pid_t(pid), signal) == 0;
}

bool signalProcess(const QProcess& process, int signal) {
    return signalProcess(process.processId(), signal);
}

}  // namespace testsupport
